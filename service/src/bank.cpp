// Bank connections, the consent page, fetching, suggestions and booking (see bank.h).
#include "bank.h"

#include "books.h"
#include "crypto.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace quorvel::service {

namespace {

constexpr const char* kProvider = "ENABLE_BANKING";
// Used twice: as the day count in the consent page text and, as hours times 24, for the expires_at
// written when consent is approved. The LINKED branch of expireConnections then compares against
// that stored expires_at.
constexpr int kConsentDays = 90;
// A PENDING connection older than this counts as abandoned in expireConnections, so it no longer
// blocks a new connection for the same business.
constexpr int kPendingMinutes = 60;

// The banks the provider offers for business accounts.
const char* const kBanks[] = {"Polderbank", "Zuiderzee Bank", "Grachtenbank Zakelijk", "Duinbank", "Huisbank"};

std::string lower(std::string s) {
    // The cast to unsigned char matters because std::tolower has undefined behaviour for negative
    // char values, which bytes of non-ASCII UTF-8 text would be. Only ASCII letters change case.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
bool contains(const std::string& haystack, const std::string& needle) {
    // This is a case-insensitive substring test that lower-cases both sides on every call. An
    // empty needle always matches, because find of an empty string returns 0.
    return lower(haystack).find(lower(needle)) != std::string::npos;
}

// Marks what has run out: consent 90 days after it was given, a pending connection after an hour.
void expireConnections(Store& db, std::int64_t org, std::chrono::system_clock::time_point now) {
    // This compares ISO time text, so it needs expires_at and isoTime(now) in the same format. A
    // consent expires at the instant expires_at is reached, not after it.
    db.prepare("UPDATE bank_connections SET status = 'EXPIRED' WHERE org_id = ? AND status = 'LINKED' AND expires_at <= ?")
        .bind(1, org).bind(2, isoTime(now))
        .run();
    // The limit is now minus 60 minutes, so a connection created exactly an hour ago already
    // expires. LINKED and PENDING are handled apart because one runs out by expires_at and the
    // other by created_at.
    db.prepare("UPDATE bank_connections SET status = 'EXPIRED' WHERE org_id = ? AND status = 'PENDING' AND created_at <= ?")
        .bind(1, org).bind(2, isoTime(now - std::chrono::minutes(kPendingMinutes)))
        .run();
}

json connectionRecord(const Stmt& row) {
    // The columns are read by position, so the query must select id, institution, status,
    // last_synced_at and expires_at in that order. The two optional fields are left out of the
    // record when they are null.
    json c = {{"id", row.integer(0)}, {"kind", "BANK"}, {"institution", row.text(1)}, {"status", row.text(2)}};
    if (!row.isNull(3)) c["last_synced_at"] = row.text(3);
    if (!row.isNull(4)) c["consent_expires_at"] = row.text(4);
    return c;
}

// The connection {conn} of this business, or 404.
std::string connectionStatus(Ctx& ctx) {
    // A DISCONNECTED connection answers 404 as if it did not exist. PENDING, LINKED, EXPIRED and
    // REFUSED are all returned, and the caller decides what each allows.
    auto row = ctx.db.prepare("SELECT status FROM bank_connections WHERE id = ? AND org_id = ? AND status <> 'DISCONNECTED'");
    row.bind(1, ctx.id("conn")).bind(2, ctx.org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    return row.text(0);
}

std::int64_t balanceOf(Store& db, std::int64_t org, const char* code) {
    // Only booked journal lines count. Debits minus credits makes an asset such as 1150 positive
    // and a liability such as 1530 negative. COALESCE yields 0 for an account with no lines, so
    // step() always gives a row.
    auto row = db.prepare("SELECT COALESCE(SUM(l.debit_cents - l.credit_cents), 0) FROM journal_lines l "
                          "JOIN accounts a ON a.id = l.account_id WHERE l.org_id = ? AND a.code = ? AND l.booked = 1");
    row.bind(1, org).bind(2, code);
    row.step();
    return row.integer(0);
}

std::vector<OpenInvoice> openInvoices(Store& db, std::int64_t org) {
    auto rows = db.prepare(
        "SELECT p.id, p.supplier, p.invoice_number, p.invoice_date, p.gross_cents - p.credited_cents - "
        "COALESCE((SELECT SUM(x.amount_cents) FROM bank_allocations x WHERE x.purchase_invoice_id = p.id), 0) "
        "FROM purchase_invoices p JOIN journal_entries e ON e.id = p.entry_id "
        "WHERE p.org_id = ? AND e.status = 'POSTED' ORDER BY p.invoice_date, p.id");
    rows.bind(1, org);
    std::vector<OpenInvoice> list;
    while (rows.step()) {
        // Invoices that are fully paid or overpaid drop out here, so callers only ever see a
        // positive remainder.
        if (rows.integer(4) <= 0) continue;
        const auto day = parseDay(rows.text(3));
        // The due date is the invoice day plus 14 days. If the stored day does not parse, the raw
        // text is passed on unchanged.
        list.push_back({rows.integer(0), rows.text(1), rows.text(2), day ? day->plusDays(14).iso() : rows.text(3),
                        rows.integer(4)});
    }
    return list;
}

// ---------------------------------------------------------------------------------------------
// Categories: which way the money goes and where each is booked.

struct Category {
    const char* name;
    // The sign must agree with the bank line's sign: book() refuses a mismatch, and suggestionFor
    // only replays a habit whose direction matches.
    int direction;        // +1 money in, -1 money out
    // A null account is resolved through kCostTypes, which applies to EXPENSE and COST_REFUND.
    const char* account;  // the other side of the bank; nullptr: chosen by the cost type
};
const Category kCategories[] = {
    {"CARD_SETTLEMENT", +1, "1150"},   {"CASH_DEPOSIT", +1, "1000"},      {"CASH_WITHDRAWAL", -1, "1000"},
    {"PARTNER_CAPITAL", +1, "0520"},   {"PARTNER_DRAWING", -1, "0510"},   {"VAT_REFUND", +1, "1530"},
    {"VAT_PAYMENT", -1, "1530"},       {"SUPPLIER_INVOICE", -1, "1600"},  {"EXPENSE", -1, nullptr},
    {"WAGES", -1, "4010"},             {"PAYROLL_TAX", -1, "4020"},       {"PENSION", -1, "4030"},
    {"COST_REFUND", +1, nullptr},      {"SUPPLIER_OVERPAYMENT", -1, "1600"},
    {"SUPPLIER_OVERPAYMENT_REFUND", +1, "1600"},
};

// This is a linear search over the fixed table. An unknown name returns nullptr, which book()
// turns into 422 INVALID_CATEGORY.
const Category* categoryOf(const std::string& name) {
    for (const Category& c : kCategories)
        if (name == c.name) return &c;
    return nullptr;
}

// Cost types: the account each is booked on and the VAT rate its receipts carry.
struct CostType {
    const char* code;
    // The account can differ from the code: cost type 6400 is booked on 4400.
    const char* account;
    // The VAT percentage included in the gross amount. A rate of 0 means book() adds no VAT line.
    int rate;
};
const CostType kCostTypes[] = {{"6000", "6000", 9},  {"6100", "6100", 21}, {"6300", "6300", 21},
                               {"6400", "4400", 21}, {"6500", "4600", 0},  {"6600", "4500", 21}};

const CostType* costTypeOf(const std::string& code) {
    for (const CostType& c : kCostTypes)
        if (code == c.code) return &c;
    return nullptr;
}

// The accounts the payroll categories need, added to a business's chart the first time.
void ensurePayrollAccounts(Store& db, std::int64_t org) {
    struct A {
        const char *code, *nl, *en, *ar;
    };
    const A accounts[] = {{"4010", "Lonen en salarissen", "Wages and salaries", "الأجور والرواتب"},
                          {"4020", "Loonheffingen", "Payroll taxes", "ضرائب الرواتب"},
                          {"4030", "Pensioenpremies", "Pension premiums", "أقساط التقاعد"}};
    // The statement is prepared once and reset before each row. INSERT OR IGNORE lets this run
    // before every payroll booking, because a row the table's constraints reject is skipped
    // instead of failing.
    auto insert = db.prepare("INSERT OR IGNORE INTO accounts(org_id, code, name_nl, name_en, name_ar, kind) "
                             "VALUES(?,?,?,?,?,'EXPENSE')");
    for (const A& a : accounts) insert.reset().bind(1, org).bind(2, a.code).bind(3, a.nl).bind(4, a.en).bind(5, a.ar).run();
}

// What the books tell about each counterparty: the category and cost type its lines were booked as
// last, and how often.
struct Habit {
    std::string category;
    std::string expenseCode;
    // This counts the run of consecutive booked lines with the same category, not a lifetime
    // total. A change of category resets it to 1.
    int times = 0;
};

// This maps a counter account back to a category for booked lines that have no stored category.
// The direction decides between the two categories that share an account. Accounts it cannot place
// give an empty string, and contextOf skips those lines.
std::string categoryForAccount(const std::string& code, bool in) {
    if (code == "1150") return "CARD_SETTLEMENT";
    if (code == "1000") return in ? "CASH_DEPOSIT" : "CASH_WITHDRAWAL";
    if (code == "0510") return "PARTNER_DRAWING";
    if (code == "0520") return "PARTNER_CAPITAL";
    if (code == "1530") return in ? "VAT_REFUND" : "VAT_PAYMENT";
    if (code == "1600") return in ? "SUPPLIER_OVERPAYMENT_REFUND" : "SUPPLIER_INVOICE";
    if (code == "4010") return "WAGES";
    if (code == "4020") return "PAYROLL_TAX";
    if (code == "4030") return "PENSION";
    for (const CostType& c : kCostTypes)
        if (code == c.account) return in ? "COST_REFUND" : "EXPENSE";
    return {};
}

std::string costCodeForAccount(const std::string& account) {
    for (const CostType& c : kCostTypes)
        if (account == c.account) return c.code;
    return {};
}

struct Context {
    // The key is lower-cased so that counterparties differing only in case share one habit.
    std::map<std::string, Habit> habits;  // by lower-case counterparty
    std::vector<OpenInvoice> invoices;
    // This is the booked balance of 1150, the card receipts not yet paid out.
    std::int64_t cardReceipts = 0;
    // The credit balance of 1530 turned positive, i.e. the VAT owed.
    std::int64_t vatToPay = 0;
    // Each pair holds a period's first and last day as YYYY-MM-DD text.
    std::vector<std::pair<std::string, std::string>> filed;  // filed quarters
};

Context contextOf(Store& db, std::int64_t org) {
    Context c;
    auto rows = db.prepare(
        "SELECT b.counterparty, b.amount_cents, b.category, b.expense_code, "
        "(SELECT a.code FROM journal_lines l JOIN accounts a ON a.id = l.account_id "
        " WHERE l.entry_id = b.entry_id AND a.purpose IS NOT 'BANK' AND a.purpose IS NOT 'VAT_INPUT' LIMIT 1) "
        "FROM bank_lines b WHERE b.org_id = ? AND b.status = 'BOOKED' ORDER BY b.booking_date, b.id");
    rows.bind(1, org);
    // Rows come oldest first, so the most recent booking of a counterparty sets its habit. For
    // example, EXPENSE, EXPENSE and then PARTNER_DRAWING leaves PARTNER_DRAWING with times 1.
    while (rows.step()) {
        // An amount of zero counts as money in, the same as in suggestionFor and book().
        const bool in = rows.integer(1) >= 0;
        std::string category = rows.isNull(2) ? categoryForAccount(rows.text(4), in) : rows.text(2);
        if (category.empty()) continue;
        std::string code = rows.isNull(3) ? costCodeForAccount(rows.text(4)) : rows.text(3);
        Habit& h = c.habits[lower(rows.text(0))];
        h.times = h.category == category ? h.times + 1 : 1;
        h.category = std::move(category);
        h.expenseCode = std::move(code);
    }
    c.invoices = openInvoices(db, org);
    c.cardReceipts = balanceOf(db, org, "1150");
    // Negated because VAT owed sits on the credit side of 1530 and so gives a negative
    // debit-minus-credit balance.
    c.vatToPay = -balanceOf(db, org, "1530");
    auto filed = db.prepare("SELECT period_start, period_end FROM vat_filings WHERE org_id = ?");
    filed.bind(1, org);
    while (filed.step()) c.filed.emplace_back(filed.text(0), filed.text(1));
    return c;
}

struct Line {
    std::int64_t id;
    std::string date, counterparty, description, iban, status;
    std::int64_t amount;
};

// The service's suggestion for an open line, or null.
json suggestionFor(const Line& line, const Context& c) {
    const bool in = line.amount >= 0;
    // From here on the amount is positive so it can be compared with invoice remainders and
    // balances. The direction is kept in `in`.
    const std::int64_t amount = in ? line.amount : -line.amount;
    // An open purchase invoice that the payment settles.
    if (!in) {
        const OpenInvoice* bySupplier = nullptr;
        for (const OpenInvoice& inv : c.invoices) {
            if (lower(inv.supplier) != lower(line.counterparty)) continue;
            // A supplier match plus the exact remainder plus the invoice number in the description
            // is treated as certain. Invoices are in invoice-day order, so the earliest such
            // invoice wins.
            if (inv.remainingCents == amount && contains(line.description, inv.number))
                return {{"category", "SUPPLIER_INVOICE"}, {"confidence", "high"}, {"invoiceId", std::to_string(inv.id)}};
            // Without the number, the first invoice of that supplier with the same remainder is
            // kept as a medium guess. The search goes on in case a later invoice also matches the
            // number.
            if (inv.remainingCents == amount && !bySupplier) bySupplier = &inv;
        }
        if (bySupplier)
            return {{"category", "SUPPLIER_INVOICE"}, {"confidence", "medium"}, {"invoiceId", std::to_string(bySupplier->id)}};
    }
    const auto habit = c.habits.find(lower(line.counterparty));
    const Habit* h = habit == c.habits.end() ? nullptr : &habit->second;
    // The tax authority: VAT by the return's balance, payroll tax by its description.
    if (lower(line.counterparty) == "belastingdienst") {
        if (contains(line.description, "loonheffing")) return {{"category", "PAYROLL_TAX"}, {"confidence", "medium"}};
        if (contains(line.description, "omzetbelasting") || contains(line.description, "btw")) {
            // The VAT guess is high only for a payment exactly equal to the VAT owed. For example,
            // a balance of 3500 on 1530 and a payment of 3500 gives high; a refund is always
            // medium.
            const bool exact = !in && c.vatToPay == amount;
            return {{"category", in ? "VAT_REFUND" : "VAT_PAYMENT"}, {"confidence", exact ? "high" : "medium"}};
        }
    }
    if (h) {
        const Category* cat = categoryOf(h->category);
        // A SUPPLIER_INVOICE habit is not replayed, because booking it needs a particular open
        // invoice, which only the invoice match above supplies. The habit is also ignored when its
        // direction differs from this line's.
        if (cat && (cat->direction > 0) == in && h->category != "SUPPLIER_INVOICE") {
            std::string confidence = "medium";
            // A payout no larger than the card receipts in transit; the owner's own account, known.
            if (h->category == "CARD_SETTLEMENT" && amount <= c.cardReceipts) confidence = "high";
            // A drawing is high once the counterparty's last two or more bookings were drawings in
            // a row.
            if (h->category == "PARTNER_DRAWING" && h->times >= 2) confidence = "high";
            json s = {{"category", h->category}, {"confidence", confidence}};
            // The cost type travels with the suggestion only for the two categories whose account
            // depends on it.
            if (!h->expenseCode.empty() && (h->category == "EXPENSE" || h->category == "COST_REFUND"))
                s["expenseCode"] = h->expenseCode;
            return s;
        }
    }
    // A card payment at a shop: a cost, its type by the kind of shop.
    if (!in && line.description.rfind("BEA", 0) == 0) {
        std::string code = "6100";
        if (contains(line.counterparty, "tank")) code = "6600";
        else if (contains(line.counterparty, "groothandel")) code = "6000";
        return {{"category", "EXPENSE"}, {"confidence", "medium"}, {"expenseCode", code}};
    }
    // These keyword rules are the last resort. When none applies, the line has no suggestion and
    // the JSON result is null.
    if (!in && contains(line.description, "salaris")) return {{"category", "WAGES"}, {"confidence", "medium"}};
    if (in && contains(line.description, "retour")) return {{"category", "COST_REFUND"}, {"confidence", "medium"}};
    return nullptr;
}

bool inFiledQuarter(const std::string& date, const Context& c) {
    // YYYY-MM-DD text sorts like the days it names, so plain string comparison decides membership,
    // and both ends count.
    for (const auto& [first, last] : c.filed)
        if (first <= date && date <= last) return true;
    return false;
}

json transactionRecord(const Line& line, const Context& c) {
    // The id is sent as a string, and the day becomes a midnight UTC timestamp.
    json t = {{"id", std::to_string(line.id)}, {"booking_date", line.date + "T00:00:00Z"},
              {"counterparty", line.counterparty}, {"description", line.description},
              {"amount_cents", line.amount},   {"status", line.status}};
    if (!line.iban.empty()) t["counterparty_iban"] = line.iban;
    const bool duplicate = line.status == "REVIEW_DUPLICATE";
    if (duplicate) t["duplicate"] = true;
    // Blocked lines still get their suggestion below, but sureBankLines and book() keep them from
    // being booked straight away.
    t["bookingBlocked"] = duplicate || inFiledQuarter(line.date, c);
    const json s = suggestionFor(line, c);
    if (!s.is_null()) t["suggestion"] = s;
    return t;
}

Line lineOf(const Stmt& row) {
    // This needs the kLineColumns order. A null IBAN becomes an empty string, which
    // transactionRecord then leaves out.
    return {row.integer(0), row.text(1), row.text(2), row.text(3), row.isNull(4) ? std::string() : row.text(4),
            row.text(5), row.integer(6)};
}

constexpr const char* kLineColumns = "id, booking_date, counterparty, description, counterparty_iban, status, amount_cents";

Line openLine(Ctx& ctx) {
    auto row = ctx.db.prepare(std::string("SELECT ") + kLineColumns + " FROM bank_lines WHERE id = ? AND org_id = ?");
    row.bind(1, ctx.id("line")).bind(2, ctx.org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    return lineOf(row);
}

// This reads a field that may arrive as a string or an integer. For example, invoiceId 42 becomes
// "42". A missing field or any other type gives an empty string.
std::string text(const json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    return {};
}

// Books one open line as the choice says; gives the entry's id.
std::int64_t book(Ctx& ctx, const Line& line, const json& choice) {
    // A possible duplicate (REVIEW_DUPLICATE) is refused as well until someone resolves it, so
    // only OPEN lines are booked.
    if (line.status == "BOOKED") throw HttpError{409, "ALREADY_BOOKED"};
    if (line.status != "OPEN") throw HttpError{409, "POSSIBLE_DUPLICATE"};
    const std::string name = text(choice, "category");
    const Category* category = categoryOf(name);
    if (!category) throw HttpError{422, "INVALID_CATEGORY"};
    const bool in = line.amount >= 0;
    // Money in needs a +1 category, and money out a -1 one.
    if ((category->direction > 0) != in) throw HttpError{422, "WRONG_DIRECTION"};
    const std::int64_t amount = in ? line.amount : -line.amount;

    std::vector<LineIn> other;  // the side opposite the bank
    std::optional<std::int64_t> invoice;
    std::string expenseCode;
    if (name == "SUPPLIER_INVOICE") {
        // The invoice must still be open when re-read here, and a partial payment is allowed. For
        // example, a remainder of 5000 accepts 3000 and leaves 2000 once the allocation is
        // recorded below.
        const auto id = idOf(choice.contains("invoiceId") ? choice["invoiceId"] : json());
        if (!id) throw HttpError{422, "INVOICE_REQUIRED"};
        const auto open = openInvoices(ctx.db, ctx.org);
        const auto it = std::find_if(open.begin(), open.end(), [&](const OpenInvoice& i) { return i.id == *id; });
        if (it == open.end()) throw HttpError{422, "INVOICE_NOT_OPEN"};
        if (amount > it->remainingCents) throw HttpError{422, "AMOUNT_ABOVE_INVOICE"};
        invoice = *id;
        other.push_back({"1600", 0, 0, "", it->supplier + " " + it->number});
    } else if (!category->account) {
        expenseCode = text(choice, "expenseCode");
        // When no cost type is given, book() uses 6100, the same default suggestionFor gives card
        // payments at shops.
        if (expenseCode.empty()) expenseCode = "6100";
        const CostType* cost = costTypeOf(expenseCode);
        if (!cost) throw HttpError{422, "INVALID_EXPENSE_CODE"};
        // A receipt's VAT: the part of the gross amount at the cost type's rate is input VAT.
        const std::int64_t vat = (amount * cost->rate * 2 + (100 + cost->rate)) / (2 * (100 + cost->rate));
        // The cost line carries the INPUT VAT code only when the cost type has a rate. A VAT line
        // on 1520 is added only when there is VAT.
        other.push_back({cost->account, 0, 0, cost->rate ? "INPUT" : "", ""});
        if (vat) other.push_back({"1520", 0, 0, "INPUT", ""});
        // Amounts are set below, net on the account and VAT on 1520.
        other[0].debitCents = amount - vat;
        if (vat) other[1].debitCents = vat;
    } else {
        other.push_back({category->account, 0, 0, "", ""});
    }
    // For the invoice and fixed-account branches the whole amount goes on the one counter line.
    // The expense branch has already split its amount.
    if (!other[0].debitCents) other[0].debitCents = amount;
    if (name == "WAGES" || name == "PAYROLL_TAX" || name == "PENSION") ensurePayrollAccounts(ctx.db, ctx.org);

    EntryIn entry;
    entry.date = line.date;
    entry.source = "BANK_LINE";
    entry.memo = line.counterparty + ": " + line.description;
    // Money in is a debit on bank account 1100, and each counter line's amount moves to the credit
    // side. Money out debits the counter lines and credits 1100, so both sides always total the
    // amount.
    if (in) {
        entry.lines.push_back({"1100", amount, 0, "", ""});
        for (LineIn& l : other) entry.lines.push_back({l.code, 0, l.debitCents, l.vatCode, l.memo});
    } else {
        for (LineIn& l : other) entry.lines.push_back(l);
        entry.lines.push_back({"1100", 0, amount, "", ""});
    }
    Journal journal(ctx.db, ctx.org, ctx.svc.nowIso());
    // The line is marked BOOKED only after the entry is added, so a refusal thrown by journal.add
    // leaves the line OPEN.
    const std::int64_t id = journal.add(entry);

    json chosen = {{"category", name}};
    // Only the category and any partnerId or employeeId given are kept with the line. The expense
    // code is stored in its own column and is null for other categories.
    for (const char* key : {"partnerId", "employeeId"})
        if (!text(choice, key).empty()) chosen[key] = text(choice, key);
    ctx.db.prepare("UPDATE bank_lines SET status = 'BOOKED', entry_id = ?, category = ?, expense_code = ?, choice = ? "
                   "WHERE id = ?")
        .bind(1, id).bind(2, name).bind(3, expenseCode.empty() ? std::optional<std::string>() : expenseCode)
        .bind(4, chosen.dump()).bind(5, line.id)
        .run();
    // The allocation lowers the invoice's remainder in openInvoices, so later matches and bookings
    // see the reduced amount.
    if (invoice)
        ctx.db.prepare("INSERT INTO bank_allocations(bank_line_id, purchase_invoice_id, amount_cents) VALUES(?,?,?)")
            .bind(1, line.id).bind(2, *invoice).bind(3, amount)
            .run();
    return id;
}

std::string html(const std::string& s) {
    std::string out;
    // This escapes the characters that could end an element, an attribute or an entity in the
    // page. It is used on the bank's name.
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// The consent page: what the business grants, and the two answers.
std::string consentPage(const std::string& bank, const std::string& token, const std::string& state) {
    std::string body;
    if (state == "PENDING") {
        // The form actions are relative. From /pilot-api/bank-consent/T, the action T/approve
        // resolves to /pilot-api/bank-consent/T/approve, because the last path segment is
        // replaced.
        body = "<p>Quorvel vraagt toegang tot de rekeningen, saldi en transacties van uw zakelijke rekening voor " +
               std::to_string(kConsentDays) + " dagen. Er worden geen betalingen gedaan.</p>"
               "<form method=\"post\" action=\"" + token + "/approve\"><button type=\"submit\">Toestemming geven</button></form>"
               "<form method=\"post\" action=\"" + token + "/refuse\"><button type=\"submit\">Weigeren</button></form>";
    } else if (state == "LINKED") {
        body = "<p>Toestemming gegeven. U kunt terug naar Quorvel.</p>";
    } else {
        // Every state other than PENDING and LINKED, such as REFUSED or EXPIRED, shows the same
        // closing text.
        body = "<p>Geen toestemming gegeven. U kunt terug naar Quorvel.</p>";
    }
    return "<!doctype html><html lang=\"nl\"><head><meta charset=\"utf-8\"><title>" + html(bank) +
           "</title></head><body><h1>" + html(bank) + "</h1>" + body + "</body></html>";
}

// The connection whose consent token this is, still waiting for an answer.
std::optional<std::pair<std::int64_t, std::string>> pendingConsent(Ctx& ctx, std::string& status) {
    // Only the SHA-256 of a token is stored, so the token from the URL is hashed before the
    // lookup. An unknown token gives 404, so the function never returns an empty optional.
    auto row = ctx.db.prepare("SELECT id, institution, status, org_id FROM bank_connections WHERE consent_token_hash = ?");
    row.bind(1, sha256Hex(ctx.segment("token")));
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    const std::int64_t id = row.integer(0), org = row.integer(3);
    std::string bank = row.text(1);
    // The owning business's connections are expired first, and the status is read again
    // afterwards. That way a page opened more than an hour later reads EXPIRED rather than
    // PENDING.
    expireConnections(ctx.db, org, ctx.svc.now());
    auto again = ctx.db.prepare("SELECT status FROM bank_connections WHERE id = ?");
    again.bind(1, id);
    again.step();
    status = again.text(0);
    return std::make_pair(id, bank);
}

}  // namespace

std::vector<SureLine> sureBankLines(Store& db, std::int64_t org) {
    // The context is built once and shared by every line's suggestion.
    const Context context = contextOf(db, org);
    auto rows = db.prepare(std::string("SELECT ") + kLineColumns +
                           " FROM bank_lines WHERE org_id = ? AND status = 'OPEN' ORDER BY booking_date, id");
    rows.bind(1, org);
    std::vector<SureLine> list;
    while (rows.step()) {
        const Line line = lineOf(rows);
        if (inFiledQuarter(line.date, context)) continue;
        json s = suggestionFor(line, context);
        // Lines in filed quarters and lines without a high suggestion are skipped. The line keeps
        // its suggestion so the caller can pass it to bookBankLine as the choice.
        if (s.is_null() || s.value("confidence", "") != "high") continue;
        list.push_back({line.id, line.date, line.counterparty, line.amount, std::move(s)});
    }
    return list;
}

std::int64_t bookBankLine(Ctx& ctx, std::int64_t id, const json& choice) {
    // This is the same lookup as openLine, but with an explicit id instead of the route's {line}
    // segment. The business filter keeps another business's line answering 404.
    auto row = ctx.db.prepare(std::string("SELECT ") + kLineColumns + " FROM bank_lines WHERE id = ? AND org_id = ?");
    row.bind(1, id).bind(2, ctx.org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    return book(ctx, lineOf(row), choice);
}

void installBank(Service& svc) {
    // The provider and the business's connections (only the owner connects a bank).
    svc.member("GET", "/connections", Roles::owner(), [](Ctx& ctx) -> json {
        // Connections are expired before listing so that stale PENDING and LINKED rows are shown
        // as EXPIRED.
        expireConnections(ctx.db, ctx.org, ctx.svc.now());
        auto rows = ctx.db.prepare("SELECT id, institution, status, last_synced_at, expires_at FROM bank_connections "
                                   "WHERE org_id = ? AND status NOT IN ('DISCONNECTED', 'REFUSED') ORDER BY id");
        rows.bind(1, ctx.org);
        json list = json::array();
        while (rows.step()) list.push_back(connectionRecord(rows));
        // The refused and disconnected connections filtered out above are not listed.
        return {{"available", {{"bank", {{"providers", {kProvider}}, {"environment", "SANDBOX"}}}}}, {"connections", list}};
    });

    svc.member("GET", "/connections/banks", Roles::owner(), [](Ctx&) -> json {
        json banks = json::array();
        for (const char* b : kBanks) banks.push_back(b);
        return {{"banks", banks}};
    });

    // Starts a connection: PENDING until the owner answers on the consent page.
    svc.member("POST", "/connections/bank", Roles::owner(), [](Ctx& ctx) -> json {
        const std::string institution = ctx.text("institution");
        // Only the names in kBanks are accepted, with an exact, case-sensitive match.
        if (std::find(std::begin(kBanks), std::end(kBanks), institution) == std::end(kBanks))
            throw HttpError{422, "UNKNOWN_BANK"};
        // Expiring first means a PENDING connection abandoned more than an hour ago no longer
        // causes ALREADY_CONNECTED. A business can hold at most one PENDING or LINKED connection.
        expireConnections(ctx.db, ctx.org, ctx.svc.now());
        {
            auto open = ctx.db.prepare("SELECT 1 FROM bank_connections WHERE org_id = ? AND status IN ('PENDING', 'LINKED')");
            open.bind(1, ctx.org);
            if (open.step()) throw HttpError{409, "ALREADY_CONNECTED"};
        }
        // Only the hash of the token is stored. The raw token appears once, in authUrl, and the
        // consent routes find the connection by hashing it again.
        const std::string token = randomHex(24);
        ctx.db.prepare("INSERT INTO bank_connections(org_id, institution, status, consent_token_hash, created_at) "
                       "VALUES(?, ?, 'PENDING', ?, ?)")
            .bind(1, ctx.org).bind(2, institution).bind(3, sha256Hex(token)).bind(4, ctx.svc.nowIso())
            .run();
        ctx.res.status = 201;
        return {{"id", ctx.db.lastId()},
                {"status", "PENDING"},
                {"authUrl", ctx.svc.origin() + "/pilot-api/bank-consent/" + token}};
    });

    svc.member("POST", "/connections/{conn}/disconnect", Roles::owner(), [](Ctx& ctx) -> json {
        connectionStatus(ctx);
        // The hash is replaced with a value that no sha256Hex output can equal, so the old consent
        // link now gives 404. Appending the id keeps the value different for each row.
        ctx.db.prepare("UPDATE bank_connections SET status = 'DISCONNECTED', consent_token_hash = 'gone-' || id "
                       "WHERE id = ?")
            .bind(1, ctx.id("conn"))
            .run();
        return {{"status", "DISCONNECTED"}};
    });

    // Fetches the account's new lines: see bank.h.
    svc.member("POST", "/connections/{conn}/sync", Roles::owner(), [](Ctx& ctx) -> json {
        expireConnections(ctx.db, ctx.org, ctx.svc.now());
        const std::string status = connectionStatus(ctx);
        // Expired consent and any other non-LINKED state are told apart so that the client can ask
        // for a new consent.
        if (status != "LINKED") throw HttpError{409, status == "EXPIRED" ? "CONSENT_EXPIRED" : "NOT_LINKED"};
        const Day today = dayOf(ctx.svc.now());
        std::string from;
        {
            auto row = ctx.db.prepare("SELECT (SELECT synced_through FROM bank_connections WHERE id = ?), "
                                      "(SELECT MAX(booking_date) FROM bank_lines WHERE org_id = ? AND import_id IS NULL)");
            row.bind(1, ctx.id("conn")).bind(2, ctx.org);
            row.step();
            // The start point is the last fetch's synced_through. Before the first fetch it falls
            // back to the newest line not read from a statement file. With neither, `through` is
            // empty and fails to parse.
            const std::string through = row.isNull(0) ? row.optText(1).value_or("") : row.text(0);
            const auto after = parseDay(through);
            from = after ? after->plusDays(1).iso() : today.plusDays(-89).iso();
            // The window never reaches further back than today minus 89 days, 90 days counting
            // today. For example, a last fetch 120 days ago still starts at today minus 89. ISO
            // day text compares like days, so std::max picks the later one.
            from = std::max(from, today.plusDays(-89).iso());
        }
        const Context context = contextOf(ctx.db, ctx.org);
        GeneratorInput input{ctx.org, from, today.iso(), context.cardReceipts, context.vatToPay, context.invoices};
        auto insert = ctx.db.prepare(
            "INSERT OR IGNORE INTO bank_lines(org_id, booking_date, counterparty, description, amount_cents, status, "
            "reference, counterparty_iban, connection_id) VALUES(?,?,?,?,?,?,?,?,?)");
        auto same = ctx.db.prepare("SELECT 1 FROM bank_lines WHERE org_id = ? AND booking_date = ? AND counterparty = ? "
                                   "AND description = ? AND amount_cents = ?");
        int added = 0, duplicates = 0;
        for (const GeneratedLine& g : generateBankLines(input)) {
            same.reset().bind(1, ctx.org).bind(2, g.date).bind(3, g.counterparty).bind(4, g.description).bind(5, g.amountCents);
            // A line equal in day, counterparty, description and amount to one already held is
            // stored as REVIEW_DUPLICATE rather than dropped.
            const bool duplicate = same.step();
            insert.reset().bind(1, ctx.org).bind(2, g.date).bind(3, g.counterparty).bind(4, g.description)
                .bind(5, g.amountCents).bind(6, duplicate ? "REVIEW_DUPLICATE" : "OPEN").bind(7, g.reference)
                .bind(8, g.iban.empty() ? std::optional<std::string>() : g.iban).bind(9, ctx.id("conn"))
                .run();
            // changes() is 0 when OR IGNORE stored nothing, so such a line counts neither as added
            // nor as a duplicate.
            if (ctx.db.changes() == 0) continue;
            ++added;
            duplicates += duplicate;
        }
        // synced_through is set to today, and the next fetch starts from the day after it.
        ctx.db.prepare("UPDATE bank_connections SET last_synced_at = ?, synced_through = ? WHERE id = ?")
            .bind(1, ctx.svc.nowIso()).bind(2, today.iso()).bind(3, ctx.id("conn"))
            .run();
        return {{"added", added}, {"duplicates", duplicates}, {"from", from}, {"to", today.iso()}};
    });

    // The consent page of the provider's stand-in, for the owner's browser.
    svc.publicRoute("GET", "/bank-consent/{token:text}", [](Ctx& ctx) -> json {
        std::string status;
        const auto consent = pendingConsent(ctx, status);
        // The page is written as raw bytes, and the null result tells the service there is no JSON
        // body.
        ctx.bytes(consentPage(consent->second, ctx.segment("token"), status), "text/html; charset=utf-8");
        return nullptr;
    });
    // The loop registers two routes that differ only in `approve`, which each lambda captures by
    // value.
    for (const char* answer : {"approve", "refuse"}) {
        const bool approve = std::string(answer) == "approve";
        svc.publicRoute("POST", std::string("/bank-consent/{token:text}/") + answer, [approve](Ctx& ctx) -> json {
            std::string status;
            const auto consent = pendingConsent(ctx, status);
            // The status is the one re-read after expiry, so an answer given more than an hour
            // late gets 409.
            if (status != "PENDING") throw HttpError{409, "CONSENT_NOT_PENDING"};
            if (approve) {
                // The consent runs 24 × 90 hours from the moment of approval. The LINKED branch of
                // expireConnections compares against this expires_at.
                ctx.db.prepare("UPDATE bank_connections SET status = 'LINKED', consented_at = ?, expires_at = ? WHERE id = ?")
                    .bind(1, ctx.svc.nowIso()).bind(2, isoTime(ctx.svc.now() + std::chrono::hours(24 * kConsentDays)))
                    .bind(3, consent->first)
                    .run();
            } else {
                ctx.db.prepare("UPDATE bank_connections SET status = 'REFUSED' WHERE id = ?").bind(1, consent->first).run();
            }
            // The page is rendered with the new state, not by reading it back from the database.
            ctx.bytes(consentPage(consent->second, ctx.segment("token"), approve ? "LINKED" : "REFUSED"),
                      "text/html; charset=utf-8");
            return nullptr;
        });
    }

    // Open lines (and possible duplicates) with the service's suggestion.
    svc.member("GET", "/bank/transactions", Roles::figures(), [](Ctx& ctx) -> json {
        const std::string status = ctx.query("status");
        if (!status.empty() && status != "OPEN" && status != "BOOKED") throw HttpError{400, "INVALID_STATUS"};
        const Context context = contextOf(ctx.db, ctx.org);
        auto rows = ctx.db.prepare(std::string("SELECT ") + kLineColumns +
                                   " FROM bank_lines WHERE org_id = ? AND (? = '' OR (? = 'OPEN' AND status <> 'BOOKED') "
                                   "OR status = ?) ORDER BY booking_date, id");
        rows.bind(1, ctx.org).bind(2, status).bind(3, status).bind(4, status);
        json list = json::array();
        while (rows.step()) list.push_back(transactionRecord(lineOf(rows), context));
        return list;
    });

    svc.member("POST", "/bank/transactions/{line}/book", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        // book() repeats the status checks, so a line that is not OPEN gets 409.
        const Line line = openLine(ctx);
        const std::int64_t entry = book(ctx, line, ctx.body);
        return {{"id", std::to_string(line.id)}, {"status", "BOOKED"}, {"entryId", entry}};
    });

    // A possible duplicate: kept as a line of its own after all, or removed (it was never booked).
    svc.member("POST", "/bank/transactions/{line}/not-duplicate", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const Line line = openLine(ctx);
        if (line.status != "REVIEW_DUPLICATE") throw HttpError{409, "NOT_A_DUPLICATE"};
        // The line becomes OPEN and can be booked or suggested like any other.
        ctx.db.prepare("UPDATE bank_lines SET status = 'OPEN' WHERE id = ?").bind(1, line.id).run();
        return {{"id", std::to_string(line.id)}, {"status", "OPEN"}};
    });
    svc.member("POST", "/bank/transactions/{line}/remove-duplicate", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const Line line = openLine(ctx);
        if (line.status != "REVIEW_DUPLICATE") throw HttpError{409, "NOT_A_DUPLICATE"};
        // Deleting is possible only because a REVIEW_DUPLICATE line is never booked, so no entry
        // refers to it.
        ctx.db.prepare("DELETE FROM bank_lines WHERE id = ?").bind(1, line.id).run();
        return {{"id", std::to_string(line.id)}, {"status", "REMOVED"}};
    });

    svc.member("GET", "/invoices/open", Roles::figures(), [](Ctx& ctx) -> json {
        json list = json::array();
        for (const OpenInvoice& i : openInvoices(ctx.db, ctx.org))
            list.push_back({{"id", std::to_string(i.id)}, {"supplier", i.supplier}, {"invoice_number", i.number},
                            {"remaining_cents", i.remainingCents}, {"due_date", i.dueDate}});
        return list;
    });

    // Payments booked as a cost without a document, by counterparty.
    svc.member("GET", "/bank/missing-documents", Roles::figures(), [](Ctx& ctx) -> json {
        auto rows = ctx.db.prepare("SELECT counterparty, booking_date, amount_cents FROM bank_lines "
                                   "WHERE org_id = ? AND status = 'BOOKED' AND category = 'EXPENSE' "
                                   "ORDER BY counterparty, booking_date");
        rows.bind(1, ctx.org);
        json list = json::array();
        while (rows.step()) {
            // Rows arrive sorted by counterparty, so a new group starts whenever the name differs
            // from the last group's.
            if (list.empty() || list.back()["counterparty"] != rows.text(0))
                list.push_back({{"counterparty", rows.text(0)}, {"count", 0}, {"dates", json::array()}, {"totalCents", 0}});
            json& g = list.back();
            g["count"] = g["count"].get<int>() + 1;
            g["dates"].push_back(rows.text(1));
            // Payments are negative, so subtracting them makes the total positive. For example,
            // lines of -1210 and -500 give 1710.
            g["totalCents"] = g["totalCents"].get<std::int64_t>() - rows.integer(2);
        }
        return list;
    });

    // The statement-file import route is registered along with the rest of the bank routes.
    installBankImport(svc);
}

}  // namespace quorvel::service
