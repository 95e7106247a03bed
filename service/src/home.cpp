#include "home.h"

#include "auth.h"

namespace quorvel::service {

namespace {

// Income tax is not booked during the year; the overview keeps 30% of this year's profit aside.
constexpr std::int64_t kTaxReservePercent = 30;

// The balance (debit minus credit) of the accounts with one of these purposes, booked up to `to`.
std::int64_t balanceOf(Store& db, std::int64_t org, const std::string& to, std::initializer_list<const char*> purposes) {
    std::string in;
    for (std::size_t i = 0; i < purposes.size(); ++i) in += i ? ", ?" : "?";
    auto row = db.prepare("SELECT COALESCE(SUM(l.debit_cents - l.credit_cents), 0) FROM journal_lines l "
                          "JOIN accounts a ON a.id = l.account_id "
                          "WHERE l.org_id = ? AND l.booked = 1 AND l.entry_date <= ? AND a.purpose IN (" + in + ")");
    row.bind(1, org).bind(2, to);
    int index = 3;
    for (const char* purpose : purposes) row.bind(index++, purpose);
    row.step();
    return row.integer(0);
}

// Revenue minus expenses booked from `from` up to `to`: the result of the profit and loss account.
std::int64_t profitBetween(Store& db, std::int64_t org, const std::string& from, const std::string& to) {
    auto row = db.prepare("SELECT COALESCE(SUM(l.credit_cents - l.debit_cents), 0) FROM journal_lines l "
                          "JOIN accounts a ON a.id = l.account_id "
                          "WHERE l.org_id = ? AND l.booked = 1 AND l.entry_date BETWEEN ? AND ? "
                          "AND a.kind IN ('REVENUE', 'EXPENSE')");
    row.bind(1, org).bind(2, from).bind(3, to);
    row.step();
    return row.integer(0);
}

json vatGroup(Store& db, std::int64_t org, const std::string& to) {
    // Per VAT account, what is owed on it (credit minus debit): VAT charged, input VAT (negative) and
    // the balance of filed returns not yet paid.
    auto rows = db.prepare("SELECT a.code, a.name_en, COALESCE(SUM(l.credit_cents - l.debit_cents), 0) "
                           "FROM accounts a JOIN journal_lines l ON l.account_id = a.id AND l.booked = 1 "
                           "AND l.entry_date <= ? WHERE a.org_id = ? "
                           "AND a.purpose IN ('VAT_DUE', 'VAT_INPUT', 'VAT_SETTLEMENT') GROUP BY a.id ORDER BY a.code");
    rows.bind(1, to).bind(2, org);
    json items = json::array();
    std::int64_t total = 0;
    while (rows.step()) {
        if (rows.integer(2) == 0) continue;
        items.push_back({{"account", rows.text(0)}, {"name", rows.text(1)}, {"cents", rows.integer(2)}});
        total += rows.integer(2);
    }
    return {{"key", "VAT"}, {"cents", std::max<std::int64_t>(total, 0)}, {"items", items}};
}

// Supplier debts: the open part of each purchase invoice (gross, less credit notes and payments
// allocated to it), as stock purchases (an invoice booked on a cost-of-sales account, class 7) or
// operating bills; what the payables account holds beyond the open invoices is listed as
// suppliers to check. When the open invoices add up to more than the payables account holds, the
// books and the invoices disagree and everything goes to the suppliers to check, at the account's
// balance: the total is always what the books owe suppliers.
std::vector<json> supplierGroups(Store& db, std::int64_t org, const std::string& to, std::int64_t payables) {
    auto rows = db.prepare(
        "SELECT p.id, p.invoice_date, p.supplier, p.invoice_number, "
        "p.gross_cents - p.credited_cents - COALESCE((SELECT SUM(b.amount_cents) FROM bank_allocations b "
        "  WHERE b.purchase_invoice_id = p.id), 0) AS open_cents, "
        "EXISTS (SELECT 1 FROM journal_lines l JOIN accounts a ON a.id = l.account_id "
        "  WHERE l.entry_id = p.entry_id AND a.kind = 'EXPENSE' AND a.code LIKE '7%') AS stock "
        "FROM purchase_invoices p JOIN journal_entries e ON e.id = p.entry_id "
        "WHERE p.org_id = ? AND p.invoice_date <= ? AND e.status = 'POSTED' ORDER BY p.invoice_date, p.id");
    rows.bind(1, org).bind(2, to);
    json stock = json::array(), bills = json::array();
    std::int64_t stockCents = 0, billCents = 0;
    while (rows.step()) {
        const std::int64_t open = rows.integer(4);
        if (open <= 0) continue;
        json item = {{"id", rows.integer(0)},
                     {"date", rows.text(1)},
                     {"supplier", rows.text(2)},
                     {"invoiceNumber", rows.text(3)},
                     {"cents", open}};
        if (rows.integer(5)) {
            stock.push_back(std::move(item));
            stockCents += open;
        } else {
            bills.push_back(std::move(item));
            billCents += open;
        }
    }
    std::vector<json> groups;
    if (stockCents + billCents > payables) {
        json items = stock;
        for (auto& bill : bills) items.push_back(bill);
        groups.push_back({{"key", "SUPPLIER_REVIEW"}, {"cents", std::max<std::int64_t>(payables, 0)}, {"items", items}});
        return groups;
    }
    groups.push_back({{"key", "STOCK_PURCHASES"}, {"cents", stockCents}, {"items", stock}});
    groups.push_back({{"key", "OPERATING_BILLS"}, {"cents", billCents}, {"items", bills}});
    groups.push_back({{"key", "SUPPLIER_REVIEW"}, {"cents", payables - stockCents - billCents}, {"items", json::array()}});
    return groups;
}

std::int64_t countOf(Store& db, const char* sql, std::int64_t org) {
    auto row = db.prepare(sql);
    row.bind(1, org);
    return row.step() ? row.integer(0) : 0;
}

}  // namespace

// Every figure is an aggregate over the booked journal lines (POSTED or REVERSED entries, never a
// draft) dated on or before `today`, so the overview agrees with the ledgers and the trial balance:
//   bankCents                balance (debit - credit) of the accounts with purpose BANK;
//   cashCents                the same for purpose CASH; bankAndCashCents is their sum;
//   dueGroups                what the business already owes, by kind (only groups above 0):
//                              VAT                credit - debit of VAT_DUE, VAT_INPUT and
//                                                 VAT_SETTLEMENT (a net refund counts as 0: money
//                                                 not yet received is not there to withdraw);
//                              STOCK_PURCHASES,   the open purchase invoices and the rest of the
//                              OPERATING_BILLS,   PAYABLES balance, see supplierGroups: together
//                              SUPPLIER_REVIEW    credit - debit of the PAYABLES accounts;
//                              CUSTOMER_REFUNDS   a credit balance on the RECEIVABLES accounts;
//                              WAGES              credit - debit of WAGES_PAYABLE (net wages of
//                                                 posted pay months not yet paid);
//                              PAYROLL_TAX        credit - debit of PAYROLL_TAX_PAYABLE (payroll tax
//                                                 and premiums of posted pay months not yet paid);
//                            PENSION does not occur;
//   knownDueCents            the sum of the due groups;
//   preTaxProfitYearCents    revenue minus expenses booked from 1 January of today's year up to
//                            today: the result of the profit and loss account for the year, i.e.
//                            minus the sum of the closing balances of the REVENUE and EXPENSE
//                            accounts in the trial balance from 1 January to today;
//   taxReserveCents          30% of that profit, rounded down to the cent; 0 for a loss;
//   withdrawable.netCents    bankAndCashCents - knownDueCents - taxReserveCents (negative: a
//                            shortfall); "cents" holds the same amount;
//   missing                  unreviewedDocuments: uploaded documents still RECEIVED that no posted
//                            journal entry refers to (a document whose entry is a draft waits for
//                            its approval, and one whose automatic posting was undone waits for a
//                            review by hand: both still count; a document whose sales statement
//                            was set aside does not); openBankLines: bank lines not
//                            BOOKED (OPEN or REVIEW_DUPLICATE);
//   asOf                     today (YYYY-MM-DD), the last day the figures include.
json ownerOverview(Store& db, std::int64_t org, const Day& today) {
    const std::string to = today.iso();
    const std::int64_t bank = balanceOf(db, org, to, {"BANK"});
    const std::int64_t cash = balanceOf(db, org, to, {"CASH"});
    const std::int64_t payables = -balanceOf(db, org, to, {"PAYABLES"});
    const std::int64_t receivables = balanceOf(db, org, to, {"RECEIVABLES"});
    const std::int64_t profit = profitBetween(db, org, Day{today.year, 1, 1}.iso(), to);
    const std::int64_t reserve = profit > 0 ? profit * kTaxReservePercent / 100 : 0;

    std::vector<json> groups = {vatGroup(db, org, to)};
    for (auto& group : supplierGroups(db, org, to, payables)) groups.push_back(std::move(group));
    groups.push_back({{"key", "CUSTOMER_REFUNDS"}, {"cents", receivables < 0 ? -receivables : 0}, {"items", json::array()}});
    groups.push_back({{"key", "WAGES"}, {"cents", -balanceOf(db, org, to, {"WAGES_PAYABLE"})}, {"items", json::array()}});
    groups.push_back({{"key", "PAYROLL_TAX"}, {"cents", -balanceOf(db, org, to, {"PAYROLL_TAX_PAYABLE"})}, {"items", json::array()}});
    json due = json::array();
    std::int64_t known = 0;
    for (auto& group : groups) {
        if (group["cents"].get<std::int64_t>() <= 0) continue;
        known += group["cents"].get<std::int64_t>();
        due.push_back(std::move(group));
    }
    const std::int64_t net = bank + cash - known - reserve;
    const std::int64_t unreviewed = countOf(db,
                                            "SELECT COUNT(*) FROM documents d WHERE d.org_id = ? AND d.status = 'RECEIVED' "
                                            "AND NOT EXISTS (SELECT 1 FROM journal_entries e WHERE e.document_id = d.id "
                                            "AND e.status = 'POSTED') AND NOT EXISTS (SELECT 1 FROM sales_statements s "
                                            "WHERE s.document_id = d.id AND s.state = 'SET_ASIDE')",
                                            org);
    const std::int64_t openLines =
        countOf(db, "SELECT COUNT(*) FROM bank_lines WHERE org_id = ? AND status <> 'BOOKED'", org);
    return {{"asOf", to},
            {"bankCents", bank},
            {"cashCents", cash},
            {"bankAndCashCents", bank + cash},
            {"knownDueCents", known},
            {"dueGroups", due},
            {"preTaxProfitYearCents", profit},
            {"taxReserveCents", reserve},
            {"withdrawable",
             {{"netCents", net}, {"cents", net}, {"bankAndCashCents", bank + cash}, {"knownDueCents", known},
              {"taxReserveCents", reserve}}},
            {"missing", {{"unreviewedDocuments", unreviewed}, {"openBankLines", openLines}}}};
}

void installHome(Service& svc) {
    svc.member("GET", "/owner-overview", Roles::figures(),
               [](Ctx& ctx) -> json { return ownerOverview(ctx.db, ctx.org, dayOf(ctx.svc.now())); });

    // The documents of a business, newest first. The stand-in reads a document as soon as it is
    // received, so a received document is ready for review.
    svc.member("GET", "/documents", Roles::any(), [](Ctx& ctx) -> json {
        auto rows = ctx.db.prepare("SELECT id, file_name, mime, size, status, workflow, created_at FROM documents "
                                   "WHERE org_id = ? ORDER BY created_at DESC, id DESC");
        rows.bind(1, ctx.org);
        json list = json::array();
        while (rows.step()) {
            const std::string status = rows.text(4);
            list.push_back({{"id", rows.integer(0)},
                            {"original_name", rows.text(1)},
                            {"mime", rows.text(2)},
                            {"size", rows.integer(3)},
                            {"status", status},
                            {"workflow", rows.text(5)},
                            {"created_at", rows.text(6)},
                            {"ai_state", status == "RECEIVED" ? "READY_FOR_REVIEW" : status}});
        }
        return list;
    });

    // The control panel is for operators; it opens only with two-step sign-in on (the operator
    // routes refuse the others), so an operator without it is shown why.
    svc.signedIn("GET", "/admin/me", [](Ctx& ctx) -> json {
        const bool admin = ctx.user->userKind == "OPERATOR";
        return {{"admin", admin},
                {"userKind", ctx.user->userKind},
                {"mfaRequired", admin},
                {"mfaEnabled", twoStepEnabled(ctx.db, ctx.user->id)},
                {"activationEnabled", admin}};
    });

    // A request to delete the account and its personal data; handled by people after identity
    // checks. A second request while one is open answers with the open one.
    svc.signedIn("POST", "/auth/account-deletion-requests", [](Ctx& ctx) -> json {
        if (!ctx.body.contains("confirm") || ctx.body["confirm"] != true) throw HttpError{400, "CONFIRM_REQUIRED"};
        auto open = ctx.db.prepare("SELECT id, status, created_at FROM account_deletion_requests "
                                   "WHERE user_id = ? AND status = 'RECEIVED' ORDER BY id LIMIT 1");
        open.bind(1, ctx.user->id);
        if (open.step()) return {{"id", open.integer(0)}, {"status", open.text(1)}, {"createdAt", open.text(2)}};
        ctx.db.prepare("INSERT INTO account_deletion_requests(user_id, status, created_at) VALUES(?, 'RECEIVED', ?)")
            .bind(1, ctx.user->id).bind(2, ctx.svc.nowIso())
            .run();
        ctx.res.status = 201;
        return {{"id", ctx.db.lastId()}, {"status", "RECEIVED"}, {"createdAt", ctx.svc.nowIso()}};
    });

    svc.member("GET", "/export.zip", Roles::owner(), [](Ctx& ctx) -> json {
        ctx.res.set_header("Content-Disposition", "attachment; filename=\"export.zip\"");
        ctx.bytes(exportArchive(ctx.db, ctx.org, dayOf(ctx.svc.now())), "application/zip");
        return nullptr;
    });
}

}  // namespace quorvel::service
