#include "records.h"

#include "books.h"

#include <algorithm>

namespace quorvel::service {

namespace {

// Revenue (credit minus debit of the revenue accounts), expenses (debit minus credit of the
// expense accounts) and their difference over the booked lines of a period.
json profitAndLoss(Store& db, std::int64_t org, const Day& from, const Day& to) {
    auto rows = db.prepare("SELECT a.kind, COALESCE(SUM(l.credit_cents - l.debit_cents), 0) FROM journal_lines l "
                           "JOIN accounts a ON a.id = l.account_id WHERE l.org_id = ? AND l.booked = 1 "
                           "AND l.entry_date BETWEEN ? AND ? AND a.kind IN ('REVENUE', 'EXPENSE') GROUP BY a.kind");
    rows.bind(1, org).bind(2, from.iso()).bind(3, to.iso());
    std::int64_t revenue = 0, expenses = 0;
    while (rows.step()) {
        if (rows.text(0) == "REVENUE") revenue = rows.integer(1);
        else expenses = -rows.integer(1);
    }
    return {{"from", from.iso()}, {"to", to.iso()}, {"revenue", revenue}, {"expenses", expenses}, {"profit", revenue - expenses}};
}

// Sales invoices are booked on the receivables account, and customers' payments come off that
// account without naming an invoice. What is still to collect is the account's balance, laid on the
// newest invoices first: the oldest are taken as paid first.
json openCustomerInvoices(Store& db, std::int64_t org) {
    std::int64_t balance = 0;
    {
        auto row = db.prepare("SELECT COALESCE(SUM(l.debit_cents - l.credit_cents), 0) FROM journal_lines l "
                              "JOIN accounts a ON a.id = l.account_id "
                              "WHERE l.org_id = ? AND l.booked = 1 AND a.purpose = 'RECEIVABLES'");
        row.bind(1, org);
        row.step();
        balance = row.integer(0);
    }
    struct Invoice {
        std::int64_t entry;
        std::string date, customer;
        std::int64_t gross, remaining = 0;
    };
    std::vector<Invoice> invoices;
    {
        auto rows = db.prepare("SELECT e.id, e.entry_date, COALESCE(e.memo, ''), SUM(l.debit_cents) FROM journal_entries e "
                               "JOIN journal_lines l ON l.entry_id = e.id JOIN accounts a ON a.id = l.account_id "
                               "WHERE e.org_id = ? AND e.status = 'POSTED' AND e.source = 'SALES_INVOICE' "
                               "AND a.purpose = 'RECEIVABLES' GROUP BY e.id ORDER BY e.entry_date, e.id");
        rows.bind(1, org);
        while (rows.step()) {
            std::string customer = rows.text(2);
            static const std::string prefix = "Verkoop ";
            if (customer.rfind(prefix, 0) == 0) customer = customer.substr(prefix.size());
            invoices.push_back({rows.integer(0), rows.text(1), customer, rows.integer(3)});
        }
    }
    for (auto it = invoices.rbegin(); it != invoices.rend() && balance > 0; ++it) {
        it->remaining = std::min(it->gross, balance);
        balance -= it->remaining;
    }
    json list = json::array();
    for (const Invoice& i : invoices) {
        if (i.remaining <= 0) continue;
        json invoice = {{"id", std::to_string(i.entry)}, {"invoice_date", i.date}, {"gross_cents", i.gross},
                        {"remaining_cents", i.remaining}, {"invoice_number", "#" + std::to_string(i.entry)}};
        if (!i.customer.empty()) invoice["customer"] = i.customer;
        list.push_back(std::move(invoice));
    }
    return list;
}

// A purchase invoice paid and then credited (or credited for more than was left to pay): the
// supplier owes the difference back until it is refunded. The credit notes are kept on the invoice
// they correct, so the number shown is that invoice's.
json supplierRefunds(Store& db, std::int64_t org) {
    auto rows = db.prepare(
        "SELECT p.id, p.supplier, p.invoice_number, p.gross_cents, p.credited_cents, "
        "COALESCE((SELECT SUM(x.amount_cents) FROM bank_allocations x WHERE x.purchase_invoice_id = p.id), 0) "
        "FROM purchase_invoices p JOIN journal_entries e ON e.id = p.entry_id "
        "WHERE p.org_id = ? AND e.status = 'POSTED' AND p.credited_cents > 0 ORDER BY p.invoice_date, p.id");
    rows.bind(1, org);
    json list = json::array();
    while (rows.step()) {
        const std::int64_t owed = rows.integer(5) + rows.integer(4) - rows.integer(3);
        if (owed <= 0) continue;
        list.push_back({{"id", std::to_string(rows.integer(0))},
                        {"supplier", rows.text(1)},
                        {"credit_number", rows.text(2)},
                        {"credited_cents", rows.integer(4)},
                        {"remaining_cents", owed}});
    }
    return list;
}

}  // namespace

void installRecords(Service& svc) {
    // The result from 1 January of the year of "date" (today when absent) up to that day.
    svc.member("GET", "/reports/pnl", Roles::figures(), [](Ctx& ctx) -> json {
        const std::string period = ctx.query("period");
        if (!period.empty() && period != "year") throw HttpError{400, "INVALID_PERIOD"};
        const std::string date = ctx.query("date");
        const auto day = date.empty() ? std::optional<Day>(dayOf(ctx.svc.now())) : parseDay(date);
        if (!day) throw HttpError{400, "INVALID_DATE"};
        return profitAndLoss(ctx.db, ctx.org, Day{day->year, 1, 1}, *day);
    });

    svc.member("GET", "/customer-invoices/open", Roles::figures(),
               [](Ctx& ctx) -> json { return openCustomerInvoices(ctx.db, ctx.org); });

    svc.member("GET", "/supplier-credits/refunds/open", Roles::figures(),
               [](Ctx& ctx) -> json { return supplierRefunds(ctx.db, ctx.org); });

    // Credit notes to customers are not kept in these books (sales are corrected on their sales day
    // or by a new sales invoice), so no refund to a customer is ever owed here.
    svc.member("GET", "/customer-credits/refunds/open", Roles::figures(), [](Ctx&) -> json { return json::array(); });
}

}  // namespace quorvel::service
