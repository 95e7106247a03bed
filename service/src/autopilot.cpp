// The autopilot's run, its record and its undo (see autopilot.h).
#include "autopilot.h"

#include "bank.h"
#include "books.h"
#include "review.h"

#include <set>

namespace quorvel::service {

namespace {

// Any other value of lang, or none, gives Dutch labels.
std::string language(const Ctx& ctx) {
    const std::string lang = ctx.query("lang");
    return lang == "en" || lang == "ar" ? lang : "nl";
}

// The reference is the invoice number for DOCUMENT and the line's date for every other kind,
// matching what record stores. Example with lang en: a bank line with counterparty Shop and date D
// reads "Bank line Shop of D booked".
std::string labelOf(const std::string& kind, const std::string& counterparty, const std::string& reference,
                    const std::string& lang) {
    if (kind == "DOCUMENT") {
        if (lang == "en") return "Invoice " + counterparty + " " + reference + " booked";
        if (lang == "ar") return "تم قيد فاتورة " + counterparty + " " + reference;
        return "Factuur " + counterparty + " " + reference + " geboekt";
    }
    if (lang == "en") return "Bank line " + counterparty + " of " + reference + " booked";
    if (lang == "ar") return "تم قيد حركة البنك " + counterparty + " بتاريخ " + reference;
    return "Banklijn " + counterparty + " van " + reference + " geboekt";
}

// The step result is not checked; a COUNT(*) query always yields one row.
std::int64_t countOf(Store& db, const char* sql, std::int64_t org) {
    auto row = db.prepare(sql);
    row.bind(1, org);
    row.step();
    return row.integer(0);
}

std::int64_t openQuestions(Store& db, std::int64_t org) {
    return countOf(db, "SELECT COUNT(*) FROM questions WHERE org_id = ? AND state = 'OPEN'", org);
}

// The amount is stored as given: gross cents of the invoice for documents, the line amount for
// bank lines.
void record(Store& db, std::int64_t run, const char* kind, std::int64_t subject, std::int64_t entry,
            const std::string& counterparty, const std::string& reference, std::int64_t amount) {
    db.prepare("INSERT INTO autopilot_decisions(run_id, kind, subject_id, entry_id, counterparty, reference, amount_cents) "
               "VALUES(?,?,?,?,?,?,?)")
        .bind(1, run).bind(2, kind).bind(3, subject).bind(4, entry).bind(5, counterparty).bind(6, reference)
        .bind(7, amount)
        .run();
}

// Documents whose proposal comes from the supplier's own history, never decided on before.
std::vector<std::int64_t> clearDocuments(Store& db, std::int64_t org) {
    // SQL keeps received documents with no proposal decision and no purchase invoice, in id order;
    // whether the proposal is clear is then decided per document in code.
    auto rows = db.prepare("SELECT d.id FROM documents d WHERE d.org_id = ? AND d.status = 'RECEIVED' "
                           "AND NOT EXISTS (SELECT 1 FROM proposal_decisions p WHERE p.document_id = d.id) "
                           "AND NOT EXISTS (SELECT 1 FROM purchase_invoices i WHERE i.document_id = d.id) ORDER BY d.id");
    rows.bind(1, org);
    std::vector<std::int64_t> list;
    while (rows.step()) list.push_back(rows.integer(0));
    std::vector<std::int64_t> clear;
    for (std::int64_t doc : list) {
        const json analysis = analysisOf(db, org, doc);
        const json proposal = analysis.value("proposal", json::object());
        if (proposal.value("state", "") != "PROPOSED") continue;
        const json p = proposal.value("proposal", json::object());
        // Only a PROPOSED proposal based on SUPPLIER_HISTORY that carries no explicit lines
        // counts; anything else is left for review by hand.
        if (p.value("basis", "") == "SUPPLIER_HISTORY" && !p.contains("lines")) clear.push_back(doc);
    }
    return clear;
}

// Runs the autopilot once; the number of decisions taken.
int runOnce(Ctx& ctx, std::int64_t& runId) {
    // The run row is created only at the first recorded decision, so a run with no decisions
    // writes nothing and runId stays 0.
    auto ensureRun = [&] {
        if (runId) return;
        ctx.db.prepare("INSERT INTO autopilot_runs(org_id, started_by, created_at) VALUES(?,?,?)")
            .bind(1, ctx.org).bind(2, ctx.user->id).bind(3, ctx.svc.nowIso())
            .run();
        runId = ctx.db.lastId();
    };
    int done = 0;
    const std::string now = ctx.svc.nowIso();
    for (std::int64_t doc : clearDocuments(ctx.db, ctx.org)) {
        // A document that autoPostProposal does not post is skipped unrecorded; the purchase
        // invoice is read back afterwards for the entry id and the figures the record needs.
        if (!autoPostProposal(ctx.db, ctx.org, doc, now)) continue;
        auto invoice = ctx.db.prepare("SELECT entry_id, supplier, invoice_number, gross_cents FROM purchase_invoices "
                                      "WHERE org_id = ? AND document_id = ?");
        invoice.bind(1, ctx.org).bind(2, doc);
        if (!invoice.step()) continue;
        ensureRun();
        record(ctx.db, runId, "DOCUMENT", doc, invoice.integer(0), invoice.text(1), invoice.text(2), invoice.integer(3));
        ++done;
    }

    // Bank lines: the suggestions are worked out again after each booking, since a booking changes
    // what is still certain (card takings in transit, what an invoice still asks).
    std::set<std::int64_t> passed;
    {
        // Bank lines whose decision was undone in any earlier run of this organization start out
        // passed, so the autopilot never books them again.
        auto undone = ctx.db.prepare("SELECT d.subject_id FROM autopilot_decisions d JOIN autopilot_runs r ON r.id = d.run_id "
                                     "WHERE r.org_id = ? AND d.kind = 'BANK_LINE' AND d.undone_at IS NOT NULL");
        undone.bind(1, ctx.org);
        while (undone.step()) passed.insert(undone.integer(0));
    }
    // Each pass recomputes the sure lines and takes the first one not yet passed. Its id is added
    // before booking, so a line that fails is not retried; because each pass adds one id, the loop
    // ends once every sure line has been passed.
    for (;;) {
        std::optional<SureLine> next;
        for (SureLine& line : sureBankLines(ctx.db, ctx.org))
            if (!passed.count(line.id)) {
                next = std::move(line);
                break;
            }
        if (!next) break;
        passed.insert(next->id);
        std::int64_t entry = 0;
        try {
            // A savepoint per line means an HttpError undoes only this line's partial writes.
            // ROLLBACK TO leaves the savepoint open, hence the RELEASE after it; other exception
            // types propagate.
            ctx.db.exec("SAVEPOINT autopilot_line");
            entry = bookBankLine(ctx, next->id, next->suggestion);
            ctx.db.exec("RELEASE autopilot_line");
        } catch (const HttpError&) {
            ctx.db.exec("ROLLBACK TO autopilot_line");
            ctx.db.exec("RELEASE autopilot_line");
            continue;
        }
        ensureRun();
        record(ctx.db, runId, "BANK_LINE", next->id, entry, next->counterparty, next->date, next->amountCents);
        ++done;
    }
    return done;
}

// One row of autopilot_decisions; entry is 0 when entry_id is null, through the COALESCE in the
// undo query.
struct Decision {
    std::int64_t id = 0;
    std::string kind;
    std::int64_t subject = 0;
    std::int64_t entry = 0;
    bool undone = false;
};

// Posts the counter-entry of a posted entry on the entry's own day and marks it reversed.
void reverseOnItsDay(Store& db, std::int64_t org, std::int64_t entry, const std::string& now) {
    auto head = db.prepare("SELECT entry_date, status, COALESCE(source, ''), COALESCE(memo, '') FROM journal_entries "
                           "WHERE id = ? AND org_id = ?");
    head.bind(1, entry).bind(2, org);
    // Only a POSTED entry is reversed; one that is missing, belongs to another organization or
    // already has another status gives 409 CHANGED.
    if (!head.step() || head.text(1) != "POSTED") throw HttpError{409, "CHANGED"};
    EntryIn reversal;
    // The counter-entry takes the original's date, source and vat codes, so it lands in the same
    // period as the original.
    reversal.date = head.text(0);
    reversal.source = head.text(2);
    reversal.memo = "Tegenboeking #" + std::to_string(entry) + ": " + head.text(3);
    reversal.reversalOf = entry;
    auto lines = db.prepare("SELECT a.code, l.debit_cents, l.credit_cents, COALESCE(l.vat_code, '') FROM journal_lines l "
                            "JOIN accounts a ON a.id = l.account_id WHERE l.entry_id = ? ORDER BY l.id");
    lines.bind(1, entry);
    while (lines.step()) reversal.lines.push_back({lines.text(0), lines.integer(2), lines.integer(1), lines.text(3), ""});
    Journal journal(db, org, now);
    journal.add(reversal);
    // The original is marked REVERSED only after the counter-entry was added; if add throws, this
    // update is never reached.
    db.prepare("UPDATE journal_entries SET status = 'REVERSED' WHERE id = ?").bind(1, entry).run();
}

// Undoes one decision; throws HttpError when its subject changed since or its day is closed.
void undoDecision(Ctx& ctx, const Decision& d) {
    const std::string now = ctx.svc.nowIso();
    if (d.kind == "BANK_LINE") {
        auto line = ctx.db.prepare("SELECT status, entry_id FROM bank_lines WHERE id = ? AND org_id = ?");
        line.bind(1, d.subject).bind(2, ctx.org);
        // The line must still be BOOKED to the very entry the decision recorded; booked otherwise
        // or reopened, it counts as changed.
        if (!line.step() || line.text(0) != "BOOKED" || line.isNull(1) || line.integer(1) != d.entry)
            throw HttpError{409, "CHANGED"};
        reverseOnItsDay(ctx.db, ctx.org, d.entry, now);
        // The line is reopened with its booking choices cleared and its allocations deleted, so it
        // looks as before the booking.
        ctx.db.prepare("UPDATE bank_lines SET status = 'OPEN', entry_id = NULL, category = NULL, expense_code = NULL, "
                       "choice = NULL WHERE id = ?")
            .bind(1, d.subject)
            .run();
        ctx.db.prepare("DELETE FROM bank_allocations WHERE bank_line_id = ?").bind(1, d.subject).run();
    } else {
        auto invoice = ctx.db.prepare("SELECT p.entry_id, e.entry_date FROM purchase_invoices p "
                                      "JOIN journal_entries e ON e.id = p.entry_id WHERE p.org_id = ? AND p.document_id = ?");
        invoice.bind(1, ctx.org).bind(2, d.subject);
        // The document's purchase invoice must still point at the recorded entry; that entry's
        // date is passed on to undoAutoPost.
        if (!invoice.step() || invoice.integer(0) != d.entry) throw HttpError{409, "CHANGED"};
        undoAutoPost(ctx.db, ctx.org, d.subject, ctx.user->id, now, invoice.text(1));
    }
    // Marked last, inside the caller's savepoint, so an undo that throws leaves undone_at null.
    ctx.db.prepare("UPDATE autopilot_decisions SET undone_at = ? WHERE id = ?").bind(1, now).bind(2, d.id).run();
}

json statusOf(Ctx& ctx) {
    Store& db = ctx.db;
    const std::int64_t org = ctx.org;
    json status = {
        {"documents",
         {{"done", countOf(db, "SELECT COUNT(*) FROM documents WHERE org_id = ? AND status <> 'RECEIVED'", org)},
          {"total", countOf(db, "SELECT COUNT(*) FROM documents WHERE org_id = ?", org)}}},
        {"bank",
         {{"total", countOf(db, "SELECT COUNT(*) FROM bank_lines WHERE org_id = ?", org)},
          {"open", countOf(db, "SELECT COUNT(*) FROM bank_lines WHERE org_id = ? AND status <> 'BOOKED'", org)}}},
        {"questions", openQuestions(db, org)}};

    // What the owner still has to send: invoices of payments booked as a cost without one, and the
    // personal details of employees without a citizen service number.
    json suppliers = json::array(), staff = json::array();
    {
        // Booked expense lines are grouped by counterparty; the sum is negated, so totalCents has
        // the opposite sign of the summed bank amounts.
        auto rows = db.prepare("SELECT counterparty, COUNT(*), -SUM(amount_cents) FROM bank_lines WHERE org_id = ? "
                               "AND status = 'BOOKED' AND category = 'EXPENSE' GROUP BY counterparty ORDER BY counterparty");
        rows.bind(1, org);
        while (rows.step())
            suppliers.push_back({{"counterparty", rows.text(0)}, {"count", rows.integer(1)}, {"totalCents", rows.integer(2)}});
        // Employees not ENDED whose bsn is null or empty.
        auto people = db.prepare("SELECT id, full_name FROM payroll_employees WHERE org_id = ? AND status <> 'ENDED' "
                                 "AND COALESCE(bsn, '') = '' ORDER BY full_name, id");
        people.bind(1, org);
        while (people.step()) staff.push_back({{"id", std::to_string(people.integer(0))}, {"name", people.text(1)}});
    }
    // The requests key appears only when at least one of the two lists has entries.
    if (!suppliers.empty() || !staff.empty()) {
        json requests = json::object();
        if (!suppliers.empty()) requests["suppliers"] = suppliers;
        if (!staff.empty()) requests["staff"] = staff;
        status["requests"] = requests;
    }

    // Only the newest run, by id, is reported.
    auto run = db.prepare("SELECT id, created_at FROM autopilot_runs WHERE org_id = ? ORDER BY id DESC LIMIT 1");
    run.bind(1, org);
    if (run.step()) {
        const std::string lang = language(ctx);
        json items = json::array();
        auto rows = db.prepare("SELECT id, kind, counterparty, reference, amount_cents, undone_at FROM autopilot_decisions "
                               "WHERE run_id = ? ORDER BY id");
        rows.bind(1, run.integer(0));
        while (rows.step()) {
            const bool undone = !rows.isNull(5);
            json item = {{"label", labelOf(rows.text(1), rows.text(2), rows.text(3), lang)},
                         {"undone", undone},
                         {"amountCents", rows.integer(4)}};
            // Undone items get no key, so they cannot be sent back for a single undo; ids go out
            // as strings.
            if (!undone) item["key"] = std::to_string(rows.integer(0));
            items.push_back(item);
        }
        status["lastRun"] = {{"id", std::to_string(run.integer(0))}, {"at", run.text(1)}, {"items", items}};
    }
    return status;
}

}  // namespace

void installAutopilot(Service& svc) {
    svc.member("GET", "/autopilot/status", Roles::figures(), [](Ctx& ctx) -> json { return statusOf(ctx); });

    svc.member("POST", "/autopilot", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        std::int64_t runId = 0;
        const int done = runOnce(ctx, runId);
        json answer = {{"done", done}, {"questions", openQuestions(ctx.db, ctx.org)}};
        // runId is still 0 when no decision was taken, and then the answer carries no runId.
        if (runId) answer["runId"] = std::to_string(runId);
        return answer;
    });

    svc.member("POST", "/autopilot/undo", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const auto runId = idOf(ctx.body.contains("runId") ? ctx.body["runId"] : json());
        if (!runId) throw HttpError{400, "RUN_REQUIRED"};
        auto run = ctx.db.prepare("SELECT undone_at FROM autopilot_runs WHERE id = ? AND org_id = ?");
        run.bind(1, *runId).bind(2, ctx.org);
        if (!run.step()) throw HttpError{404, "NOT_FOUND"};
        const bool runUndone = !run.isNull(0);

        std::optional<std::int64_t> key;
        if (ctx.body.contains("key")) {
            key = idOf(ctx.body["key"]);
            if (!key) throw HttpError{400, "INVALID_KEY"};
        }
        std::vector<Decision> decisions;
        auto rows = ctx.db.prepare("SELECT id, kind, subject_id, COALESCE(entry_id, 0), undone_at IS NOT NULL "
                                   "FROM autopilot_decisions WHERE run_id = ? ORDER BY id DESC");
        rows.bind(1, *runId);
        while (rows.step())
            if (!key || rows.integer(0) == *key)
                decisions.push_back({rows.integer(0), rows.text(1), rows.integer(2), rows.integer(3), rows.integer(4) != 0});
        if (key && decisions.empty()) throw HttpError{404, "NOT_FOUND"};
        // With a key, the refusal depends on that one decision; without one, on the run's mark. A
        // run whose decisions were all undone one by one is not marked, so a whole-run undo still
        // goes ahead and skips each of them.
        if (key ? decisions.front().undone : runUndone) throw HttpError{409, "ALREADY_UNDONE"};

        int undone = 0;
        json failed = json::array();
        for (const Decision& d : decisions) {
            if (d.undone) continue;
            // A decision that fails is rolled back alone and reported with its error code; the
            // loop carries on with the rest.
            try {
                ctx.db.exec("SAVEPOINT autopilot_undo");
                undoDecision(ctx, d);
                ctx.db.exec("RELEASE autopilot_undo");
                ++undone;
            } catch (const HttpError& e) {
                ctx.db.exec("ROLLBACK TO autopilot_undo");
                ctx.db.exec("RELEASE autopilot_undo");
                failed.push_back({{"key", std::to_string(d.id)}, {"code", e.code}});
            }
        }
        // Only a whole-run undo marks the run, and it does so even when some decisions failed.
        if (!key)
            ctx.db.prepare("UPDATE autopilot_runs SET undone_at = ? WHERE id = ?").bind(1, ctx.svc.nowIso()).bind(2, *runId).run();
        return {{"undone", undone}, {"failed", failed}};
    });
}

}  // namespace quorvel::service
