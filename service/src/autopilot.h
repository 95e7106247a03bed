// The autopilot: one run books what is clear by itself and records every decision it took, so that
// the owner can see them and undo the run, or one decision of it, exactly.
//
// What is clear: a document whose reading gives a complete invoice or receipt with a proposal from
// the supplier's own history (posted as the automatic-posting setting would, review.h), and then an
// open bank line whose suggestion is certain (booked as the bank's booking route would, bank.h).
// Documents go first, so that a payment of an invoice just posted is matched to it in the same run.
// A subject whose decision was undone once is left to the owner: the autopilot does not take the
// same decision again. A run that took no decision is not recorded.
//
// Undo reverses the run's own postings and nothing else: each posted entry gets its counter-entry on
// the original's own day (so every period's balances and VAT return are as before the run), the bank
// line is open again and the document waits for a review by hand. Postings made in between (by
// hand or by the bank review) stay. A decision whose subject has changed since (booked otherwise,
// reversed by hand) or whose day lies in a quarter filed since is not undone and is answered as
// failed; the other decisions of the run are undone all the same. A run undone once is refused a
// second time (409 ALREADY_UNDONE), and so is a decision undone once.
//
//   GET  /organizations/{org}/autopilot/status  (figures)      {"documents": {"done","total"},
//        "bank": {"total","open"}, "questions", "requests": {"suppliers", "staff"}, "lastRun":
//        {"id","at","items": [{"label","undone","amountCents","key"}]}}; ?lang= nl|en|ar for labels
//   POST /organizations/{org}/autopilot        (bookkeeping)  {"done", "questions", "runId"}
//   POST /organizations/{org}/autopilot/undo   (bookkeeping)  {"runId", "key"?} → {"undone", "failed"}
#pragma once

#include "service.h"

namespace quorvel::service {

void installAutopilot(Service& svc);

}  // namespace quorvel::service
