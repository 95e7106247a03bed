// The review of an uploaded purchase invoice or receipt: the reading, the booking proposal from the
// supplier's history, one purchase invoice per document with its draft journal entry, the link of
// that entry to a conversation, the explicit approval that posts it, and rejecting a proposal or
// undoing an automatic posting.
//
// Approval is idempotent on its key: an approval repeated with the same key answers what the first
// one did and posts nothing more (the key is looked at before anything else, so a repeat after a
// lost answer is not refused for the revision that the first approval moved on). An approval that
// names an older revision of the review is refused (409 STALE_REVISION).
//
// VAT treatments of an invoice line and how they are booked (net N, VAT V, deductible part p %):
//   INPUT_9, INPUT_21      cost N (code INPUT), input VAT V·p/100 (rounded down), the rest a cost;
//   NO_VAT                 cost N;
//   COST_VAT_9, COST_VAT_21 cost N + V, no VAT deducted;
//   RC_NL_*, RC_EU_*, RC_NONEU_* the supplier charges no VAT (V must be 0): VAT at the rate is
//                          reckoned on N and owed (1512, code REVERSE_CHARGE, EU_PURCHASE or IMPORT:
//                          boxes 2a, 4b, 4a) and deducted again as input VAT (its p %).
// The supplier is owed the gross on 1600.
//
// A line on an asset account may carry "assetMonths" (1 to 600; on any other account it is refused,
// 422 ASSET_ACCOUNT_REQUIRED): the cost it puts on that account is then written off over those
// months once the invoice's entry is posted (the depreciation plan, books.h), and undoing the
// posting reverses the depreciation with it.
#pragma once

#include "reading.h"

namespace quorvel::service {

// Stores (or replaces) the reading of a document.
void storeReading(Store& db, std::int64_t document, const Reading& reading, const std::string& now);

// The analysis of a document as the review shows it: state, provider, result and proposal state.
json analysisOf(Store& db, std::int64_t org, std::int64_t document);

// Books a document's proposal at once, as the owner's setting for this kind of invoice would: the
// invoice is created and posted and the proposal marked AUTO_POSTED (undoable). False when the
// document has no proposal or its day lies in a filed quarter.
bool autoPostProposal(Store& db, std::int64_t org, std::int64_t document, const std::string& now);

// Undoes an automatic posting (409 NOT_AUTO_POSTED when the document has none): a posted entry is
// reversed on `reversalDate` (409 PERIOD_FILED in a filed quarter), the invoice no longer stands for
// the document, and the document waits for a review by hand.
void undoAutoPost(Store& db, std::int64_t org, std::int64_t doc, std::optional<std::int64_t> user,
                  const std::string& now, const std::string& reversalDate);

void installReview(Service& svc);

}  // namespace quorvel::service
