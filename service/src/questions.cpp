/*
 * Answers the bookkeeping questions the service raises for a business: it lists the open ones,
 * applies a chosen option, and gives a fixed suggestion per kind. A question row holds a kind,
 * JSON facts and the options it offers. The answer endpoint loads an open question by its "q<id>"
 * key, checks that the option is offered, and hands it to applyAnswer, which dispatches on the
 * kind. Depending on the kind it posts journal entries, marks bank lines BOOKED, or updates
 * employees, partners, documents, statements or a stored business choice. The returned Outcome
 * decides whether the question closes, is snoozed for thirty days, or stays open with narrowed
 * facts. seedQuestions fills a business with sample bank lines, an employee, a document and a set
 * of questions that use these records.
 */
#include "questions.h"

#include "partners.h"
#include "reading.h"
#include "review.h"
#include "sales_statements.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace quorvel::service {

namespace {

// Non-objects, missing keys and non-string values all give the empty string, so a caller cannot
// tell an absent field from an empty one; many checks below treat empty as "not given".
std::string textAt(const json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An id sent as a number or as its digits; none otherwise.
std::optional<std::int64_t> idIn(const json& object, const char* key) {
    // The contains check comes before operator[] because reading a missing key through operator[]
    // on a const json is not allowed.
    if (!object.is_object() || !object.contains(key)) return std::nullopt;
    return idOf(object[key]);
}

// Ids go out in JSON as decimal text; idIn reads them back whether they arrive as text or as
// numbers.
std::string idText(std::int64_t id) { return std::to_string(id); }

// The cost types an answer may book on.
const std::set<std::string>& costTypes() {
    // expenseCodeOf accepts only these codes; 6400, 6500 and 6600 are also in kExtraAccounts, so
    // ensureQuestionAccounts creates them for the business before any booking.
    static const std::set<std::string> codes = {"6000", "6100", "6300", "6400", "6500", "6600"};
    return codes;
}

// One chart account that the questions book on, with its names in Dutch, English and Arabic and
// its account kind.
struct ExtraAccount {
    const char* code;
    const char* nl;
    const char* en;
    const char* ar;
    const char* kind;
};
// These are inserted with INSERT OR IGNORE, so a code the business already has keeps its own names
// and kind.
const ExtraAccount kExtraAccounts[] = {
    {"1700", "Te betalen nettolonen", "Net wages payable", "صافي الأجور المستحقة", "LIABILITY"},
    {"4010", "Lonen en salarissen", "Wages and salaries", "الأجور والرواتب", "EXPENSE"},
    {"6400", "Platformkosten", "Platform fees", "رسوم المنصات", "EXPENSE"},
    {"6500", "Bank- en betaalkosten", "Bank and payment costs", "تكاليف البنك والدفع", "EXPENSE"},
    {"6600", "Autokosten", "Car costs", "مصاريف السيارة", "EXPENSE"},
};

// Statutory minimum wage per hour, in cents, for on-call employees paid by the hour.
constexpr std::int64_t kMinimumHourlyCents = 1'471;

// ---------------------------------------------------------------------------------------------
// The records the questions are about

json partnersOf(Store& db, std::int64_t org) {
    // Each partner's share is in basis points, where 10 000 is 100 %, the same scale
    // PARTNER_SHARES checks; ids are returned as text.
    auto rows = db.prepare("SELECT id, name, share_bp FROM partners WHERE org_id = ? ORDER BY id");
    rows.bind(1, org);
    json list = json::array();
    while (rows.step()) list.push_back({{"id", idText(rows.integer(0))}, {"name", rows.text(1)}, {"shareBp", rows.integer(2)}});
    return list;
}

// The capital account of a partner of the business; CHOOSE_PARTNER when none is chosen or it is
// no partner of this business.
std::string partnerAccount(Store& db, std::int64_t org, const json& body) {
    // A missing id and an id of another business's partner give the same 422, because the query
    // filters on org_id as well as on id.
    const auto id = idIn(body, "partnerId");
    if (!id) throw HttpError{422, "CHOOSE_PARTNER"};
    auto row = db.prepare("SELECT account_code FROM partners WHERE id = ? AND org_id = ?");
    row.bind(1, *id).bind(2, org);
    if (!row.step()) throw HttpError{422, "CHOOSE_PARTNER"};
    return row.text(0);
}

// Every employee added here is ON_CALL; birth date, BSN and home address are not set here and are
// filled later by an EMPLOYEE_DETAILS answer.
std::int64_t addEmployee(Store& db, std::int64_t org, const std::string& name, const std::string& now) {
    db.prepare("INSERT INTO employees(org_id, name, kind, created_at) VALUES(?, ?, 'ON_CALL', ?)")
        .bind(1, org).bind(2, name).bind(3, now)
        .run();
    // The new row's id is read right after the insert, so no other insert may run between the two
    // calls.
    return db.lastId();
}

// The amount is signed: the seed passes negative cents for money paid out and positive cents for
// money received.
std::int64_t addOpenBankLine(Store& db, std::int64_t org, const Day& day, const std::string& counterparty,
                             const std::string& description, std::int64_t cents) {
    db.prepare("INSERT INTO bank_lines(org_id, booking_date, counterparty, description, amount_cents, status) "
               "VALUES(?,?,?,?,?,'OPEN')")
        .bind(1, org).bind(2, day.iso()).bind(3, counterparty).bind(4, description).bind(5, cents)
        .run();
    return db.lastId();
}

// Builds one entry of a question's "lines" fact; the id goes out as text so bankLinesOf can read
// it back through idIn, and the name is only set when one is given.
json lineFact(std::int64_t id, const Day& day, const std::string& counterparty, const std::string& name,
              std::int64_t cents) {
    json line = {{"id", idText(id)}, {"date", day.iso()}, {"counterparty", counterparty}, {"amountCents", cents}};
    if (!name.empty()) line["name"] = name;
    return line;
}

// ---------------------------------------------------------------------------------------------
// Booking

struct BankLine {
    // The fields are copied from the bank_lines row, with date as the stored booking_date text.
    std::int64_t id;
    std::string date, counterparty;
    std::int64_t cents;
};

// The open bank lines a question names (its facts' "lines", or its "bankLineId"), of this business.
std::vector<BankLine> bankLinesOf(Store& db, std::int64_t org, const json& facts) {
    // Ids are gathered from both places a question may keep them: each object in "lines" and a
    // single "bankLineId".
    std::vector<std::int64_t> ids;
    if (facts.contains("lines") && facts["lines"].is_array())
        for (const json& line : facts["lines"])
            if (const auto id = idIn(line, "id")) ids.push_back(*id);
    if (const auto id = idIn(facts, "bankLineId")) ids.push_back(*id);
    std::vector<BankLine> out;
    for (const std::int64_t id : ids) {
        auto row = db.prepare("SELECT booking_date, counterparty, amount_cents, status FROM bank_lines "
                              "WHERE id = ? AND org_id = ?");
        row.bind(1, id).bind(2, org);
        // Lines that are missing or belong to another business are skipped without error, so an
        // answer may book fewer lines than its facts name.
        if (!row.step()) continue;
        // Every line is checked before any is booked, so one line that is already BOOKED stops the
        // whole answer with 409 and nothing is posted.
        if (row.text(3) == "BOOKED") throw HttpError{409, "ALREADY_BOOKED"};
        out.push_back({id, row.text(0), row.text(1), row.integer(2)});
    }
    return out;
}

// Books a bank line against `account` (money in: bank debit; money out: bank credit).
std::int64_t bookBankLine(Store& db, Journal& journal, const BankLine& line, const std::string& account,
                          const std::string& memo) {
    // The sign picks the side. Money in of 242.00 gives debit 1100 and credit the account, both 24
    // 200 cents; money out of 150.00 gives debit the account and credit 1100, both 15 000 cents.
    const std::int64_t a = line.cents < 0 ? -line.cents : line.cents;
    std::vector<LineIn> lines = line.cents >= 0 ? std::vector<LineIn>{{"1100", a, 0, "", ""}, {account, 0, a, "", ""}}
                                                : std::vector<LineIn>{{account, a, 0, "", ""}, {"1100", 0, a, "", ""}};
    // An empty memo falls back to the counterparty; INCOMING answers pass an empty memo.
    const std::int64_t entry =
        journal.add(EntryIn{line.date, "BANK_LINE", memo.empty() ? line.counterparty : memo, "POSTED", std::nullopt,
                            std::nullopt, std::move(lines)});
    // Setting BOOKED and entry_id ties the line to its entry, and bankLinesOf then refuses the
    // line in any later answer.
    db.prepare("UPDATE bank_lines SET status = 'BOOKED', entry_id = ? WHERE id = ?").bind(1, entry).bind(2, line.id).run();
    return entry;
}

// The caller passes the debit lines for cost and any VAT; this adds the single credit on creditors
// 1600 for net + vat. The entry therefore balances only when the caller's debits also add up to
// net + vat. The return value is the purchase invoice id, not the entry id, which is why callers
// read entry_id back.
std::int64_t addPurchase(Store& db, Journal& journal, std::int64_t org, const std::string& date,
                         const std::string& supplier, const std::string& number, std::int64_t net, std::int64_t vat,
                         std::vector<LineIn> lines, std::optional<std::int64_t> document) {
    const std::int64_t gross = net + vat;
    // The supplier is carried on the creditor line so the 1600 balance can be traced to it.
    lines.push_back({"1600", 0, gross, "", supplier});
    const std::int64_t entry =
        journal.add(EntryIn{date, "PURCHASE_INVOICE", supplier + " " + number, "POSTED", document, std::nullopt, std::move(lines)});
    db.prepare("INSERT INTO purchase_invoices(org_id, entry_id, invoice_date, supplier, invoice_number, net_cents, "
               "vat_cents, gross_cents, document_id) VALUES(?,?,?,?,?,?,?,?,?)")
        .bind(1, org).bind(2, entry).bind(3, date).bind(4, supplier).bind(5, number).bind(6, net).bind(7, vat)
        .bind(8, gross).bind(9, document)
        .run();
    return db.lastId();
}

// Takes a "YYYY-MM" month, goes to the first day of the following month (December rolls over to
// January of the next year) and steps back one day, which also gives 28 or 29 for February. A
// month that does not parse gives 422 INVALID_MONTH.
std::string lastDayOfMonth(const std::string& month) {
    const auto first = parseDay(month + "-01");
    if (!first) throw HttpError{422, "INVALID_MONTH"};
    Day next = first->month == 12 ? Day{first->year + 1, 1, 1} : Day{first->year, first->month + 1, 1};
    return next.plusDays(-1).iso();
}

// A percentage with at most two decimals, 0 to 100, in basis points.
// The Dutch citizen service number: nine digits (eight with a leading zero left off) passing the
// eleven-test: 9·d1 + 8·d2 + … + 2·d8 − d9 is a multiple of 11, and not all zeros.
bool validBsn(std::string bsn) {
    // An eight-digit number gets its leading zero back; the same padding is applied when a BSN is
    // stored. Worked case "111222333": 9+8+7+12+10+8+9+6 = 69, minus the last digit 3 gives 66 =
    // 6·11, so it passes.
    if (bsn.size() == 8) bsn = "0" + bsn;
    if (bsn.size() != 9 || bsn.find_first_not_of("0123456789") != std::string::npos) return false;
    // All zeros gives a weighted sum of 0, a multiple of 11, so it has to be refused on its own.
    if (bsn == "000000000") return false;
    int sum = 0;
    for (int i = 0; i < 8; ++i) sum += (9 - i) * (bsn[static_cast<std::size_t>(i)] - '0');
    sum -= bsn[8] - '0';
    return sum % 11 == 0;
}

// A full Dutch address: street, house number (with any addition), a comma, the postcode and the
// place: "Dorpsstraat 12a, 1234 AB Ergens" or "Dorpsstraat 12 A, 1234AB Ergens".
bool validAddress(const std::string& text) {
    // Only the text before the first comma is split into words on spaces and tabs; the space
    // appended to it flushes the last word into the list.
    if (text.size() > 200) return false;
    const auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    std::vector<std::string> words;
    {
        std::string word;
        for (char c : text.substr(0, comma) + " ") {
            if (c == ' ' || c == '\t') {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word.push_back(c);
            }
        }
    }
    // The house number: the last word that starts with a digit, after at least one word of street,
    // followed by at most one short addition.
    std::size_t number = words.size();
    // The scan runs from the end, so for "Dorpsstraat 12 A" the words are street, "12" and "A",
    // the number sits at index 1 and one separate addition follows it.
    for (std::size_t i = words.size(); i-- > 0;)
        if (std::isdigit(static_cast<unsigned char>(words[i][0]))) {
            number = i;
            break;
        }
    // Index 0 means there is no street word before the number, words.size() means no word starts
    // with a digit, and more than two words from the number onward means more than one addition.
    if (number == 0 || number == words.size() || words.size() - number > 2) return false;
    const std::string& house = words[number];
    std::size_t digits = 0;
    while (digits < house.size() && std::isdigit(static_cast<unsigned char>(house[digits]))) ++digits;
    // The house number may have up to five digits and up to six characters glued after them ("12a"
    // has two digits and a one-letter suffix); a separate addition may also be up to six
    // characters.
    if (digits > 5 || house.size() - digits > 6 || (words.size() - number == 2 && words.back().size() > 6)) return false;
    // After the comma there must be four digits that do not start with 0, at most one space, two
    // letters, then a space and a non-empty place name. "1234AB Ergens" and "1234 AB Ergens" both
    // pass; "1234 AB" alone fails because no place follows. The letters are not checked for case.
    const std::string rest = trimmed(text.substr(comma + 1));
    std::size_t at = 0;
    auto digit = [&](std::size_t i) { return i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])); };
    auto letter = [&](std::size_t i) { return i < rest.size() && std::isalpha(static_cast<unsigned char>(rest[i])); };
    // digit and letter check the index against the length first, so a short postcode fails here
    // without reading past the end; rest[0] is only read after digit(0) has passed.
    if (!digit(0) || rest[0] == '0' || !digit(1) || !digit(2) || !digit(3)) return false;
    at = 4;
    if (at < rest.size() && rest[at] == ' ') ++at;
    if (!letter(at) || !letter(at + 1)) return false;
    at += 2;
    return at < rest.size() && rest[at] == ' ' && !trimmed(rest.substr(at)).empty();
}

// ---------------------------------------------------------------------------------------------
// Answers

struct Question {
    // facts and options are parsed with exceptions turned off, so a stored value that does not
    // parse arrives as a discarded json; the is_object and is_array checks below then treat it as
    // absent.
    std::int64_t id = 0;
    std::string kind;
    json facts, options;
};

// The answer endpoint looks at close first, then snooze, then facts. LATER sets close to false and
// snooze to true; a partial EMPLOYEE_DETAILS answer sets close to false and fills facts.
struct Outcome {
    bool close = true;          // false: the question stays open (LATER snoozes it, a partial answer waits)
    bool snooze = false;
    json facts;                  // replaces the question's facts when set (what is still missing)
    // Ids of the journal entries this answer posted; the endpoint returns them to the client as
    // text.
    std::vector<std::int64_t> entries;
};

// An upsert on (org_id, topic): a business keeps one value per topic, and answering again replaces
// both the value and its time.
void choose(Store& db, std::int64_t org, const std::string& topic, const std::string& value, const std::string& now) {
    db.prepare("INSERT INTO business_choices(org_id, topic, value, chosen_at) VALUES(?,?,?,?) "
               "ON CONFLICT(org_id, topic) DO UPDATE SET value = excluded.value, chosen_at = excluded.chosen_at")
        .bind(1, org).bind(2, topic).bind(3, value).bind(4, now)
        .run();
}

// Every open line the facts still name is booked to the same account with the same memo; when none
// are left, nothing is booked and the question still closes.
void bookLines(Store& db, Journal& journal, std::int64_t org, const json& facts, const std::string& account,
               const std::string& memo, Outcome& out) {
    for (const BankLine& line : bankLinesOf(db, org, facts)) out.entries.push_back(bookBankLine(db, journal, line, account, memo));
}

// rate is the VAT percentage, always 0, 9 or 21 once bookLinesFrom has accepted the line.
struct BookLine {
    int rate = 0;
    std::int64_t net = 0, vat = 0;
};

// The invoice fields of a BOOK or BOOK_NO_VAT answer.
std::vector<BookLine> bookLinesFrom(const json& body) {
    // At least one and at most 50 lines; a missing, non-array or empty "lines" field gives 422
    // LINES_REQUIRED.
    const auto it = body.find("lines");
    if (it == body.end() || !it->is_array() || it->empty() || it->size() > 50) throw HttpError{422, "LINES_REQUIRED"};
    std::vector<BookLine> out;
    for (const json& l : *it) {
        if (!l.is_object()) throw HttpError{422, "LINES_REQUIRED"};
        BookLine line;
        const std::string rate = trimmed(textAt(l, "rate"));
        // The rate must arrive as the text "0", "9" or "21"; a JSON number fails because textAt
        // returns empty for it.
        if (rate != "0" && rate != "9" && rate != "21") throw HttpError{422, "INVALID_RATE"};
        line.rate = std::stoi(rate);
        const auto net = parseDecimalCents(trimmed(textAt(l, "net")), true, true);
        const auto vat = parseDecimalCents(trimmed(textAt(l, "vat")), true, true);
        // net is capped at 10 000 000 000 cents; vat has no cap of its own but must lie within one
        // cent of vatOnNet for the net, which bounds it.
        if (!net || !vat || *net < 0 || *vat < 0 || *net > 100'000'000'00) throw HttpError{422, "INVALID_AMOUNT"};
        // A cent either way is how suppliers round; more is a misread.
        const std::int64_t expected = vatOnNet(*net, line.rate);
        // If vatOnNet gives 2 520 for a net of 12 000 cents at 21 %, then VAT of 2 519 to 2 521
        // cents is accepted and anything else gives 422 VAT_RATE_MISMATCH.
        if (*vat < expected - 1 || *vat > expected + 1) throw HttpError{422, "VAT_RATE_MISMATCH"};
        line.net = *net;
        line.vat = *vat;
        out.push_back(line);
    }
    return out;
}

// The expense code comes from the answer body first, then from the question's facts, then defaults
// to 6100; a code outside costTypes gives 422 even when it came from the facts.
std::string expenseCodeOf(const json& body, const json& facts) {
    std::string code = textAt(body, "expenseCode");
    if (code.empty()) code = textAt(facts, "expenseCode");
    if (code.empty()) code = "6100";
    if (!costTypes().count(code)) throw HttpError{422, "UNKNOWN_COST_TYPE"};
    return code;
}

// The document id in the facts is only used while the document still belongs to this business;
// otherwise the booking goes ahead without a document link.
std::optional<std::int64_t> documentOf(Store& db, std::int64_t org, const json& facts) {
    const auto id = idIn(facts, "documentId");
    if (!id) return std::nullopt;
    auto row = db.prepare("SELECT 1 FROM documents WHERE id = ? AND org_id = ?");
    row.bind(1, *id).bind(2, org);
    return row.step() ? id : std::nullopt;
}

// Handles every DOCUMENT_REVIEW option: BOOK and BOOK_NO_VAT post a purchase invoice from the
// fields in the body, CREDIT_NOTE reverses part of an earlier purchase invoice, SALE posts a sales
// invoice from the reading, and NOT_PURCHASE and DUPLICATE reject the document.
void documentReview(Ctx& ctx, Journal& journal, const Question& q, const std::string& option, Outcome& out) {
    Store& db = ctx.db;
    const auto document = documentOf(db, ctx.org, q.facts);
    if (document) {
        // This check runs before the option is looked at, so once the document is tied to a
        // purchase invoice every option, NOT_PURCHASE and DUPLICATE included, fails with 409.
        auto booked = db.prepare("SELECT 1 FROM purchase_invoices WHERE document_id = ? AND org_id = ?");
        booked.bind(1, *document).bind(2, ctx.org);
        if (booked.step()) throw HttpError{409, "INVOICE_EXISTS"};
    }
    // The reading is the read result seedQuestions stored in the facts; CREDIT_NOTE and SALE take
    // their amounts and date from it, while BOOK and BOOK_NO_VAT take theirs from the body.
    const json reading = q.facts.value("reading", json::object());
    if (option == "BOOK" || option == "BOOK_NO_VAT") {
        const std::string supplier = trimmed(textAt(ctx.body, "supplier"));
        const std::string number = trimmed(textAt(ctx.body, "invoiceNumber"));
        const std::string date = trimmed(textAt(ctx.body, "invoiceDate"));
        if (supplier.empty() || supplier.size() > 200 || number.empty() || number.size() > 100)
            throw HttpError{422, "INVALID_INVOICE"};
        if (!parseDay(date)) throw HttpError{422, "INVALID_DATE"};
        const auto lines = bookLinesFrom(ctx.body);
        const std::string account = expenseCodeOf(ctx.body, q.facts);
        std::vector<LineIn> booked;
        std::int64_t net = 0, vat = 0;
        for (const BookLine& l : lines) {
            if (option == "BOOK") {
                // Worked case, net 12 000 and VAT 2 520 on 6000. BOOK gives debit 6000 12 000 and
                // debit 1520 2 520, with addPurchase adding credit 1600 14 520. BOOK_NO_VAT gives
                // debit 6000 14 520 and the same credit, so no VAT is claimed.
                booked.push_back({account, l.net, 0, l.rate ? "INPUT" : "", ""});
                if (l.vat) booked.push_back({"1520", l.vat, 0, "INPUT", ""});
            } else {
                booked.push_back({account, l.net + l.vat, 0, "", ""});
            }
            net += l.net;
            vat += l.vat;
        }
        // Lines that are each valid but all zero add up to nothing and are refused.
        if (net + vat <= 0) throw HttpError{422, "INVALID_AMOUNT"};
        const std::int64_t invoice = addPurchase(db, journal, ctx.org, date, supplier, number, net, vat, std::move(booked), document);
        // addPurchase returns the invoice id, so the entry it posted is read back from the invoice
        // row.
        auto entry = db.prepare("SELECT entry_id FROM purchase_invoices WHERE id = ?");
        entry.bind(1, invoice);
        if (entry.step()) out.entries.push_back(entry.integer(0));
    } else if (option == "CREDIT_NOTE") {
        // The chosen invoice must be one of the facts' candidates, the up to three most recent
        // purchase invoices when the question was opened, and must still belong to this business.
        const auto invoiceId = idIn(ctx.body, "invoiceId");
        bool candidate = false;
        if (invoiceId && q.facts.contains("candidates") && q.facts["candidates"].is_array())
            for (const json& c : q.facts["candidates"]) candidate = candidate || idIn(c, "id") == invoiceId;
        if (!candidate) throw HttpError{422, "CHOOSE_INVOICE"};
        auto row = db.prepare("SELECT supplier, invoice_number, gross_cents - credited_cents FROM purchase_invoices "
                              "WHERE id = ? AND org_id = ?");
        row.bind(1, *invoiceId).bind(2, ctx.org);
        if (!row.step()) throw HttpError{422, "CHOOSE_INVOICE"};
        const std::string supplier = row.text(0), number = row.text(1);
        // open is the gross amount not yet credited. Worked case: gross 14 520, nothing credited,
        // a note reading 120.00 and 25.20 gives n + v = 14 520 and passes; a second identical note
        // then finds open 0 and fails.
        const std::int64_t open = row.integer(2);
        auto net = parseDecimalCents(textAt(reading, "net"), true, true);
        auto vat = parseDecimalCents(textAt(reading, "vat"), true, true);
        if (!net || !vat) throw HttpError{422, "INVALID_AMOUNT"};
        // Signs are dropped, so a note read with negative amounts and one read with positive
        // amounts book the same way.
        const std::int64_t n = *net < 0 ? -*net : *net, v = *vat < 0 ? -*vat : *vat;
        if (n + v <= 0 || n + v > open) throw HttpError{422, "CREDIT_EXCEEDS_INVOICE"};
        // The cost goes back off the account the invoice was booked on.
        std::string account;
        {
            // Takes the largest debit on the original entry's expense or asset accounts that have
            // no purpose set; when nothing matches, the expense code from the body or facts is
            // used instead.
            auto booked = db.prepare("SELECT a.code FROM purchase_invoices p JOIN journal_lines l ON l.entry_id = p.entry_id "
                                     "JOIN accounts a ON a.id = l.account_id WHERE p.id = ? AND l.debit_cents > 0 "
                                     "AND a.kind IN ('EXPENSE', 'ASSET') AND a.purpose IS NULL ORDER BY l.debit_cents DESC LIMIT 1");
            booked.bind(1, *invoiceId);
            account = booked.step() ? booked.text(0) : expenseCodeOf(ctx.body, q.facts);
        }
        // Mirrors the purchase: debit creditors 1600 for the total, credit the cost account for
        // the net and credit input VAT 1520 for the VAT when there is any.
        std::vector<LineIn> lines = {{"1600", n + v, 0, "", supplier}, {account, 0, n, v ? "INPUT" : "", ""}};
        if (v) lines.push_back({"1520", 0, v, "INPUT", ""});
        // The first ten characters of the read invoice date are used when they form a valid day;
        // otherwise the note is dated today.
        const std::string date = parseDay(textAt(reading, "invoiceDate").substr(0, 10)) ? textAt(reading, "invoiceDate").substr(0, 10)
                                                                                        : dayOf(ctx.svc.now()).iso();
        out.entries.push_back(journal.add(EntryIn{date, "PURCHASE_INVOICE", "Creditnota " + supplier + " " + number,
                                                  "POSTED", document, std::nullopt, std::move(lines)}));
        // Raising credited_cents shrinks what later credit notes on this invoice may take.
        db.prepare("UPDATE purchase_invoices SET credited_cents = credited_cents + ? WHERE id = ?")
            .bind(1, n + v).bind(2, *invoiceId)
            .run();
    } else if (option == "SALE") {
        const auto net = parseDecimalCents(textAt(reading, "net"), true);
        const auto vat = parseDecimalCents(textAt(reading, "vat"), true);
        if (!net || !vat || *net + *vat <= 0) throw HttpError{422, "INVALID_AMOUNT"};
        // The VAT rate is guessed from the ratio, with 15 % as the dividing line. Net 10 000 with
        // VAT 2 100 gives 210 000 > 150 000, so 21 %; VAT 900 gives 90 000, so 9 %.
        const bool high = *vat > 0 && *vat * 100 > *net * 15;  // nearer 21 % than 9 %
        // Debtors 1300 are debited with the total; revenue is credited on 8000 or 8010 and output
        // VAT on 1510 or 1511 by rate, or revenue 8020 alone when the VAT is zero.
        std::vector<LineIn> lines = {{"1300", *net + *vat, 0, "", ""}};
        if (*vat == 0) lines.push_back({"8020", 0, *net, "S0", ""});
        else {
            lines.push_back({high ? "8000" : "8010", 0, *net, high ? "S21" : "S9", ""});
            lines.push_back({high ? "1510" : "1511", 0, *vat, high ? "S21" : "S9", ""});
        }
        const std::string read = textAt(reading, "invoiceDate").substr(0, 10);
        const std::string date = parseDay(read) ? read : dayOf(ctx.svc.now()).iso();
        out.entries.push_back(journal.add(EntryIn{date, "SALES_INVOICE", "Verkoop " + textAt(reading, "supplier"), "POSTED",
                                                  document, std::nullopt, std::move(lines)}));
    }
    // A document that is no purchase is kept but leaves the documents to review; a booked one
    // leaves them through its posted entry.
    if (document && (option == "NOT_PURCHASE" || option == "DUPLICATE"))
        db.prepare("UPDATE documents SET status = 'REJECTED' WHERE id = ?").bind(1, *document).run();
}

// Runs the effect of one offered option on the business's records and reports what it posted and
// whether the question closes. The kinds and options are matched as exact strings, and an option
// with no branch of its own closes the question without booking.
Outcome applyAnswer(Ctx& ctx, const Question& q, const std::string& option) {
    Store& db = ctx.db;
    const std::int64_t org = ctx.org;
    const std::string now = ctx.svc.nowIso();
    // The extra accounts are created first so that every code in kExtraAccounts exists before the
    // journal posts lines on it.
    ensureQuestionAccounts(db, org);
    Journal journal(db, org, now);
    Outcome out;
    const json& facts = q.facts;
    // LATER is handled before the kind is looked at, so it works for any kind that offers it and
    // never books anything.
    if (option == "LATER") {
        out.close = false;
        out.snooze = true;
        return out;
    }
    if (q.kind == "PARTNER_SHARES") {
        // shares maps partner id text to a share. A partner left out counts as 0, a key that is
        // not a partner of this business fails, and the total must be exactly 10 000 (3 333 + 6
        // 667 passes). No share is written until every check has passed.
        const json shares = ctx.body.value("shares", json());
        if (!shares.is_object()) throw HttpError{422, "SHARES_NOT_100"};
        auto partners = db.prepare("SELECT id FROM partners WHERE org_id = ? ORDER BY id");
        partners.bind(1, org);
        std::vector<std::pair<std::int64_t, std::int64_t>> split;
        std::int64_t total = 0;
        while (partners.step()) {
            const std::string id = idText(partners.integer(0));
            // A share that shareBp cannot read gives 422 INVALID_SHARE.
            const auto bp = shares.contains(id) ? shareBp(shares[id]) : std::optional<std::int64_t>(0);
            if (!bp) throw HttpError{422, "INVALID_SHARE"};
            split.emplace_back(partners.integer(0), *bp);
            total += *bp;
        }
        for (const auto& [key, value] : shares.items()) {
            bool known = false;
            for (const auto& s : split) known = known || idText(s.first) == key;
            if (!known) throw HttpError{422, "UNKNOWN_PARTNER"};
        }
        // A business with no partners gets 422 as well, because its total is 0.
        if (split.empty() || total != 10'000) throw HttpError{422, "SHARES_NOT_100"};
        for (const auto& [id, bp] : split)
            db.prepare("UPDATE partners SET share_bp = ? WHERE id = ?").bind(1, bp).bind(2, id).run();
    } else if (q.kind == "EMPLOYEE_DETAILS") {
        // Each of the three fields may be left out; an empty field is bound as NULL below, and
        // COALESCE then keeps the stored value.
        const auto employee = idIn(facts, "employeeId");
        if (!employee) throw HttpError{409, "EMPLOYEE_GONE"};
        const std::string birth = trimmed(textAt(ctx.body, "birthDate"));
        const std::string bsn = trimmed(textAt(ctx.body, "bsn"));
        const std::string address = trimmed(textAt(ctx.body, "homeAddress"));
        if (!birth.empty()) {
            const auto day = parseDay(birth);
            // birth is compared as text, which orders like dates for ISO days: it must not lie
            // before the code's lower bound or after today.
            if (!day || birth < "1900-01-01" || birth > dayOf(ctx.svc.now()).iso()) throw HttpError{422, "INVALID_DATE"};
        }
        if (!bsn.empty() && !validBsn(bsn)) throw HttpError{422, "INVALID_BSN"};
        if (!address.empty() && !validAddress(address)) throw HttpError{422, "INVALID_ADDRESS"};
        // The org_id filter keeps the update to this business's own employee.
        db.prepare("UPDATE employees SET birth_date = COALESCE(?, birth_date), bsn = COALESCE(?, bsn), "
                   "home_address = COALESCE(?, home_address) WHERE id = ? AND org_id = ?")
            .bind(1, birth.empty() ? std::nullopt : std::optional<std::string>(birth))
            .bind(2, bsn.empty() ? std::nullopt : std::optional<std::string>(bsn.size() == 8 ? "0" + bsn : bsn))
            .bind(3, address.empty() ? std::nullopt : std::optional<std::string>(address)).bind(4, *employee).bind(5, org)
            .run();
        // What the question still asks for.
        auto row = db.prepare("SELECT birth_date IS NULL, bsn IS NULL, home_address IS NULL FROM employees WHERE id = ?");
        row.bind(1, *employee);
        // If the employee no longer exists the answer ends with 409 instead of closing.
        if (!row.step()) throw HttpError{409, "EMPLOYEE_GONE"};
        json missing = json::array();
        // Each flag is true while that column is still NULL after the update.
        const bool gaps[] = {row.integer(0) != 0, row.integer(1) != 0, row.integer(2) != 0};
        const char* names[] = {"BIRTH_DATE", "BSN", "ADDRESS"};
        std::set<std::string> asked;
        if (facts.contains("missing") && facts["missing"].is_array())
            for (const json& m : facts["missing"])
                if (m.is_string()) asked.insert(m.get<std::string>());
        // Only the fields the question asked for that are still NULL stay missing. Asked all three
        // and given only a BSN, missing becomes BIRTH_DATE and ADDRESS, and the question stays
        // open with those facts; when nothing is missing it closes.
        for (int i = 0; i < 3; ++i)
            if (gaps[i] && asked.count(names[i])) missing.push_back(names[i]);
        if (!missing.empty()) {
            out.close = false;
            out.facts = facts;
            out.facts["missing"] = missing;
        }
    } else if (q.kind == "PAYOUT_ACCOUNT") {
        // The account holder comes from the facts and the confirmation from the option (YES stores
        // true, NO false); without an employee id nothing is stored, yet the question still
        // closes.
        const auto employee = idIn(facts, "employeeId");
        if (employee)
            db.prepare("UPDATE employees SET payout_holder = ?, payout_confirmed = ? WHERE id = ? AND org_id = ?")
                .bind(1, textAt(facts, "accountHolder")).bind(2, option == "YES").bind(3, *employee).bind(4, org)
                .run();
    } else if (q.kind == "WAGES_NO_PAYROLL") {
        // Net wage payments go straight to wages 4010, with the month from the facts in the memo.
        bookLines(db, journal, org, facts, "4010", "Nettoloon " + textAt(facts, "month"), out);
    } else if (q.kind == "WAGES_BEFORE_START") {
        // The payments are treated as wages owed at the start date. Paying 520.00 gives an opening
        // entry of debit 0500 and credit 1700, each 52 000 cents, and then the bank line debits
        // 1700 and credits 1100, leaving 1700 at zero.
        const auto lines = bankLinesOf(db, org, facts);
        std::int64_t owed = 0;
        for (const BankLine& l : lines) owed += l.cents < 0 ? -l.cents : l.cents;
        const std::string start = textAt(facts, "startDate");
        // The lines are read first, so an already booked line gives 409 ALREADY_BOOKED before a
        // missing start date is reported.
        if (!parseDay(start)) throw HttpError{409, "NO_START_DATE"};
        if (owed > 0)
            out.entries.push_back(journal.add(EntryIn{start, "OPENING", "Lonen " + textAt(facts, "month") + " nog te betalen",
                                                      "POSTED", std::nullopt, std::nullopt,
                                                      {{"0500", owed, 0, "", ""}, {"1700", 0, owed, "", ""}}}));
        for (const BankLine& l : lines) out.entries.push_back(bookBankLine(db, journal, l, "1700", "Loon " + textAt(facts, "month")));
    } else if (q.kind == "WAGE_LIST") {
        // With new people listed, the body must carry allAdult set to true; any other value or
        // type gives 422 CONFIRM_ADULT.
        if (option == "APPLY") {
            std::vector<std::string> fresh;
            if (facts.contains("newPeople") && facts["newPeople"].is_array())
                for (const json& n : facts["newPeople"])
                    if (n.is_string()) fresh.push_back(n.get<std::string>());
            const auto adult = ctx.body.find("allAdult");
            if (!fresh.empty() && (adult == ctx.body.end() || !adult->is_boolean() || !adult->get<bool>()))
                throw HttpError{422, "CONFIRM_ADULT"};
            // The new people are added as employees before the wage postings; the rows are not
            // linked to these employee records.
            for (const std::string& name : fresh) addEmployee(db, org, name, now);
            for (const json& month : facts.value("months", json::array())) {
                // Months marked posted are skipped. A readable net wins over hours, and hours are
                // priced at kMinimumHourlyCents rounded half up: 12 hours give 17 652 cents, so a
                // month with 482.50 net and that row posts 65 902 cents.
                if (!month.is_object() || month.value("posted", false)) continue;
                std::int64_t total = 0;
                for (const json& row : month.value("rows", json::array())) {
                    if (const auto net = parseDecimalCents(textAt(row, "net"), true)) total += *net;
                    else if (row.contains("hours") && row["hours"].is_number() && row["hours"].get<double>() > 0)
                        total += static_cast<std::int64_t>(row["hours"].get<double>() * kMinimumHourlyCents + 0.5);
                }
                // A month with nothing to pay posts nothing.
                if (total <= 0) continue;
                const std::string m = textAt(month, "month");
                // Each month posts one entry on its last day: debit wages 4010 and credit net
                // wages payable 1700.
                out.entries.push_back(journal.add(EntryIn{lastDayOfMonth(m), "PAYROLL", "Lonen " + m, "POSTED", std::nullopt,
                                                          std::nullopt, {{"4010", total, 0, "", ""}, {"1700", 0, total, "", ""}}}));
            }
        }
    } else if (q.kind == "KVK_PARTNERS") {
        // Each non-blank new name becomes a partner with a share of 0, and a fresh PARTNER_SHARES
        // question listing every partner follows so the shares can be set to add up to 100 %
        // again.
        if (option == "ADD") {
            for (const json& n : facts.value("newNames", json::array()))
                if (n.is_string() && !trimmed(n.get<std::string>()).empty()) addPartner(db, org, trimmed(n.get<std::string>()), 0, now);
            openQuestion(db, org, "PARTNER_SHARES", {{"partners", partnersOf(db, org)}}, json::array({"SET"}), false, now);
        }
    } else if (q.kind == "UNKNOWN_PAYEE") {
        // EMPLOYEE adds an employee under the facts' name and books the payments to wages; PARTNER
        // books them to the capital account of the partner chosen in the body; any other option
        // only closes.
        if (option == "EMPLOYEE") {
            addEmployee(db, org, textAt(facts, "name"), now);
            bookLines(db, journal, org, facts, "4010", "Loon " + textAt(facts, "name"), out);
        } else if (option == "PARTNER") {
            bookLines(db, journal, org, facts, partnerAccount(db, org, ctx.body), "Privéopname", out);
        }
    } else if (q.kind == "PARTNER_COSTS") {
        // The partner comes from the facts, not the body, and is wrapped in an object so that
        // partnerAccount applies its usual checks to it. With 4 595 cents and no code in the facts
        // or body, this debits 6100 and credits the partner's account.
        if (option == "RECEIPT") {
            const auto partner = idIn(facts, "partnerId");
            json chosen = {{"partnerId", partner ? idText(*partner) : std::string()}};
            const std::string account = partnerAccount(db, org, chosen);
            const std::int64_t cents = facts.value("amountCents", std::int64_t{0});
            const std::string date = textAt(facts, "date");
            if (cents <= 0 || !parseDay(date)) throw HttpError{409, "NOTHING_TO_BOOK"};
            out.entries.push_back(journal.add(EntryIn{date, "PARTNER_COSTS", "Voorgeschoten: " + textAt(facts, "description"),
                                                      "POSTED", std::nullopt, std::nullopt,
                                                      {{expenseCodeOf(ctx.body, facts), cents, 0, "", ""}, {account, 0, cents, "", ""}}}));
        }
    } else if (q.kind == "MISSING_INVOICES") {
        // Each line gets a purchase invoice numbered after its bank line id with zero VAT, then
        // the bank payment clears creditors. For 24.99: debit the cost account and credit 1600,
        // then debit 1600 and credit 1100, so 1600 nets to zero; the allocation row links the
        // payment to its invoice.
        if (option == "NO_INVOICE") {
            const std::string account = expenseCodeOf(ctx.body, facts);
            for (const BankLine& l : bankLinesOf(db, org, facts)) {
                const std::int64_t gross = l.cents < 0 ? -l.cents : l.cents;
                // The supplier named in the facts wins; without one, each line's own counterparty
                // is used.
                const std::string supplier = textAt(facts, "supplier").empty() ? l.counterparty : textAt(facts, "supplier");
                const std::int64_t invoice = addPurchase(db, journal, org, l.date, supplier, "ZONDER-FACTUUR-" + idText(l.id), gross, 0,
                                                         {{account, gross, 0, "", "Zonder factuur"}}, std::nullopt);
                auto entry = db.prepare("SELECT entry_id FROM purchase_invoices WHERE id = ?");
                entry.bind(1, invoice);
                if (entry.step()) out.entries.push_back(entry.integer(0));
                out.entries.push_back(bookBankLine(db, journal, l, "1600", supplier));
                db.prepare("INSERT INTO bank_allocations(bank_line_id, purchase_invoice_id, amount_cents) VALUES(?,?,?)")
                    .bind(1, l.id).bind(2, invoice).bind(3, gross)
                    .run();
            }
        } else if (option == "PRIVATE") {
            // The payments count as private withdrawals on the capital account of the partner
            // chosen in the body.
            bookLines(db, journal, org, facts, partnerAccount(db, org, ctx.body), "Privé", out);
        }
    } else if (q.kind == "DOCUMENT_REVIEW") {
        documentReview(ctx, journal, q, option, out);
    } else if (q.kind == "INCOMING") {
        // Each option names the account the money received is booked against, for example a
        // customer's payment clears debtors 1300. OTHER and unknown options are absent from the
        // map and only close the question.
        static const std::map<std::string, std::string> accounts = {
            {"CUSTOMER_INVOICE", "1300"}, {"CARD_SETTLEMENT", "1150"}, {"CASH_DEPOSIT", "1000"},
            {"VAT_REFUND", "1530"},       {"SUPPLIER_OVERPAYMENT_REFUND", "1600"}};
        if (option == "PARTNER_CAPITAL") bookLines(db, journal, org, facts, partnerAccount(db, org, ctx.body), "Kapitaalstorting", out);
        else if (const auto it = accounts.find(option); it != accounts.end()) bookLines(db, journal, org, facts, it->second, "", out);
    } else if (q.kind == "SALES_REVIEW") {
        // Only NOT_SALES acts. The statement in the facts must still exist for this business and
        // must not be POSTED, and setting it aside is limited to the owner role.
        if (option == "NOT_SALES") {
            // Setting a statement aside is the owner's call, as on the statement itself.
            if (ctx.role != role::kOwner) throw HttpError{403, "OWNER_ONLY"};
            const auto statement = idIn(facts.value("statement", json::object()), "id");
            if (!statement) throw HttpError{409, "STATEMENT_GONE"};
            auto row = db.prepare("SELECT state FROM sales_statements WHERE id = ? AND org_id = ?");
            row.bind(1, *statement).bind(2, org);
            if (!row.step()) throw HttpError{409, "STATEMENT_GONE"};
            if (row.text(0) == "POSTED") throw HttpError{409, "ALREADY_BOOKED"};
            db.prepare("UPDATE sales_statements SET state = 'SET_ASIDE' WHERE id = ?").bind(1, *statement).run();
        }
    } else if (q.kind == "VEHICLE" || q.kind == "HOLIDAY_PAYOUT" || q.kind == "PAYROLL_TAX_FILED") {
        // These kinds only record the chosen option as the business's choice, with the kind as the
        // topic.
        choose(db, org, q.kind, option, now);
    } else if (q.kind == "OPENING_BANK") {
        // The signed opening balance may reach 10 000 000 000 cents either way. A positive amount
        // debits bank 1100 and credits 0500, a negative one the reverse, dated the day before
        // firstDate. Zero posts nothing but still closes the question.
        const auto cents = parseDecimalCents(trimmed(textAt(ctx.body, "amount")), true, true);
        if (!cents || *cents > 100'000'000'00 || *cents < -100'000'000'00) throw HttpError{422, "INVALID_AMOUNT"};
        const std::string first = textAt(facts, "firstDate");
        if (!parseDay(first)) throw HttpError{409, "NO_START_DATE"};
        const std::int64_t a = *cents < 0 ? -*cents : *cents;
        if (a > 0)
            out.entries.push_back(journal.add(EntryIn{parseDay(first)->plusDays(-1).iso(), "OPENING", "Beginsaldo bank", "POSTED",
                                                      std::nullopt, std::nullopt,
                                                      *cents > 0 ? std::vector<LineIn>{{"1100", a, 0, "", ""}, {"0500", 0, a, "", ""}}
                                                                 : std::vector<LineIn>{{"0500", a, 0, "", ""}, {"1100", 0, a, "", ""}}}));
    }
    // The answers that leave the books to the owner (OTHER, IGNORE, PRIVATE costs, UPLOAD) only close
    // the question.
    return out;
}

// A key is "q" followed by 1 to 18 digits; at most 18 digits always fit an int64, so stoll cannot
// overflow. A question of another business gives the same 404 as a missing one, and with open set
// an answered question gives 409.
Question loadQuestion(Store& db, std::int64_t org, const std::string& key, bool open) {
    if (key.size() < 2 || key.size() > 19 || key[0] != 'q' || key.find_first_not_of("0123456789", 1) != std::string::npos)
        throw HttpError{404, "NOT_FOUND"};
    auto row = db.prepare("SELECT id, kind, facts, options, state FROM questions WHERE id = ? AND org_id = ?");
    row.bind(1, static_cast<std::int64_t>(std::stoll(key.substr(1)))).bind(2, org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    if (open && row.text(4) != "OPEN") throw HttpError{409, "ALREADY_ANSWERED"};
    // The stored JSON is parsed with exceptions turned off; see the note on Question.
    return {row.integer(0), row.text(1), json::parse(row.text(2), nullptr, false), json::parse(row.text(3), nullptr, false)};
}

// An empty key gives 400 KEY_REQUIRED before any lookup.
std::string keyOf(Ctx& ctx) {
    const std::string key = ctx.text("key");
    if (key.empty()) throw HttpError{400, "KEY_REQUIRED"};
    return key;
}

// The service's opinion on a question: what it would answer and why. A fixed rule per kind
// stands in for the model.
json hintFor(const Question& q) {
    // A null option leaves "option" out of the hint, so the client shows advice without a
    // preselected answer.
    auto hint = [](const char* option, const char* confidence, const char* nl, const char* en, const char* ar) {
        json h = {{"confidence", confidence}, {"nl", nl}, {"en", en}, {"ar", ar}};
        if (option) h["option"] = option;
        return h;
    };
    // The suggested expense code is the question's own code, or 6100 when it has none.
    if (q.kind == "MISSING_INVOICES") {
        json h = hint("NO_INVOICE", "medium", "Deze leverancier stuurt zelden een factuur; boek zonder btw-aftrek.",
                      "This supplier rarely sends an invoice; book it without VAT deduction.",
                      "نادرًا ما يرسل هذا المورد فاتورة؛ سجّلها دون خصم ضريبة القيمة المضافة.");
        h["expenseCode"] = textAt(q.facts, "expenseCode").empty() ? "6100" : textAt(q.facts, "expenseCode");
        return h;
    }
    if (q.kind == "DOCUMENT_REVIEW")
        return hint("BOOK", "high", "Het lijkt een gewone inkoopfactuur.", "It looks like an ordinary purchase invoice.",
                    "تبدو فاتورة شراء عادية.");
    if (q.kind == "UNKNOWN_PAYEE")
        return hint("EMPLOYEE", "medium", "Vaste bedragen rond de maandwisseling wijzen op loon.",
                    "Regular amounts around the turn of the month point to wages.",
                    "المبالغ المنتظمة حول بداية الشهر تشير إلى أجور.");
    // The suggestion is the first option the question offers, or OTHER when the options cannot be
    // read; the seeded INCOMING question lists CUSTOMER_INVOICE first.
    if (q.kind == "INCOMING") {
        const std::string first = q.options.is_array() && !q.options.empty() && q.options[0].is_string()
                                      ? q.options[0].get<std::string>()
                                      : std::string("OTHER");
        json h = hint(nullptr, "medium", "De omschrijving lijkt op een betaling van een klant.",
                      "The description looks like a customer's payment.", "يبدو الوصف كدفعة من عميل.");
        h["option"] = first;
        return h;
    }
    if (q.kind == "VEHICLE")
        return hint("NO", "unsure", "Er zijn geen brandstof- of garagekosten gezien.", "No fuel or garage costs were seen.",
                    "لم تُلاحظ تكاليف وقود أو مرآب.");
    // Every kind without a rule of its own gets advice with no option and confidence "unsure".
    return hint(nullptr, "unsure", "Hier kan de app geen advies over geven.", "The app cannot advise on this.",
                "لا يستطيع التطبيق تقديم نصيحة بشأن هذا.");
}

}  // namespace

// One prepared insert is reset and rebound for each account; INSERT OR IGNORE makes the call
// harmless to repeat, which applyAnswer and seedQuestions both rely on when they call it every
// time.
void ensureQuestionAccounts(Store& db, std::int64_t org) {
    auto insert = db.prepare("INSERT OR IGNORE INTO accounts(org_id, code, name_nl, name_en, name_ar, kind) VALUES(?,?,?,?,?,?)");
    for (const auto& a : kExtraAccounts) insert.reset().bind(1, org).bind(2, a.code).bind(3, a.nl).bind(4, a.en).bind(5, a.ar).bind(6, a.kind).run();
}

// facts and options are stored as JSON text; the hintable flag decides whether /questions/hint
// will answer for the question, and group is stored as grp.
std::int64_t openQuestion(Store& db, std::int64_t org, const std::string& kind, const json& facts, const json& options,
                          bool hintable, const std::string& now, const std::string& group) {
    db.prepare("INSERT INTO questions(org_id, kind, grp, facts, options, hintable, created_at) VALUES(?,?,?,?,?,?,?)")
        .bind(1, org).bind(2, kind).bind(3, group).bind(4, facts.dump()).bind(5, options.dump()).bind(6, hintable).bind(7, now)
        .run();
    return db.lastId();
}

// Fills a business with sample records and open questions that point at them; partnership adds the
// partner questions and the partner options of the others.
void seedQuestions(Store& db, std::int64_t org, bool partnership, const Day& today, const std::string& now) {
    ensureQuestionAccounts(db, org);
    // Bank lines in the current month, so that they fall in a quarter that is still open.
    const Day first{today.year, today.month, 1};
    // day(n) never goes past today: on the third of a month, day(5) gives the third itself, and on
    // the first every line falls on the first.
    auto day = [&](int n) { return first.plusDays(std::min(n, today.day - 1)); };
    // Two partners whose shares add up to 10 000, a chamber-register question naming one extra
    // person who is not yet a partner, and a cost paid by the first partner.
    if (partnership) {
        addPartner(db, org, "Sanne Jansen", 3'333, now);
        addPartner(db, org, "Pieter Jansen", 6'667, now);
        openQuestion(db, org, "PARTNER_SHARES", {{"partners", partnersOf(db, org)}}, json::array({"SET"}), false, now);
        openQuestion(db, org, "KVK_PARTNERS", {{"names", {"Sanne Jansen", "Pieter Jansen", "Eva de Graaf"}}, {"newNames", {"Eva de Graaf"}}},
                     json::array({"ADD", "IGNORE"}), false, now);
        // partnersOf orders by id, so [0] is the partner added first.
        const json partner = partnersOf(db, org)[0];
        openQuestion(db, org, "PARTNER_COSTS",
                     {{"partnerId", partner["id"]}, {"partner", partner["name"]}, {"date", day(2).iso()}, {"amountCents", 4'595},
                      {"description", "Printerpapier en inkt"}},
                     json::array({"RECEIPT", "PRIVATE"}), false, now);
    }
    // The partner list is put into the facts of later questions so the client can offer a partner
    // to choose; without a partnership it is an empty array.
    const json shown = partnersOf(db, org);

    // The payout holder is set to a name that differs from the employee's, which is what the
    // PAYOUT_ACCOUNT question asks about.
    const std::int64_t employee = addEmployee(db, org, "Fatima El Amrani", now);
    db.prepare("UPDATE employees SET payout_holder = 'M. El Amrani' WHERE id = ?").bind(1, employee).run();
    openQuestion(db, org, "EMPLOYEE_DETAILS",
                 {{"employeeId", idText(employee)}, {"name", "Fatima El Amrani"}, {"missing", {"BIRTH_DATE", "BSN", "ADDRESS"}}},
                 json::array({"SAVE"}), false, now);
    openQuestion(db, org, "PAYOUT_ACCOUNT",
                 {{"employeeId", idText(employee)}, {"name", "Fatima El Amrani"}, {"accountHolder", "M. El Amrani"}},
                 json::array({"YES", "NO"}), false, now);

    // The "YYYY-MM" text of the current month.
    const std::string month = first.iso().substr(0, 7);
    json wages = json::array();
    for (int i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "Fatima El Amrani" : "Tom Bakker";
        // Negative amounts, as these are wages paid out.
        const std::int64_t cents = i == 0 ? -48'250 : -31'000;
        wages.push_back(lineFact(addOpenBankLine(db, org, day(1), name, "Loon " + month, cents), day(1), name, name, cents));
    }
    openQuestion(db, org, "WAGES_NO_PAYROLL", {{"month", month}, {"lines", wages}}, json::array({"PAYROLL_FROM_PAYMENTS", "LATER"}),
                 false, now);

    const Day start{today.year, 1, 1};
    // The month just before the start of the year, as "YYYY-MM"; the wage owed for it is paid in
    // the current month.
    const std::string before = start.plusDays(-1).iso().substr(0, 7);
    const std::int64_t owedCents = -52'000;
    const json owed = json::array({lineFact(addOpenBankLine(db, org, day(3), "Tom Bakker", "Loon " + before, owedCents), day(3),
                                            "Tom Bakker", "Tom Bakker", owedCents)});
    openQuestion(db, org, "WAGES_BEFORE_START", {{"month", before}, {"startDate", start.iso()}, {"lines", owed}},
                 json::array({"OWED_AT_START", "LATER"}), false, now);

    // The previous month, rolling back into December of the last year in January; its row is
    // marked posted, so APPLY skips it.
    const std::string previous = (today.month == 1 ? Day{today.year - 1, 12, 1} : Day{today.year, today.month - 1, 1}).iso().substr(0, 7);
    openQuestion(db, org, "WAGE_LIST",
                 {{"source", "loonlijst.csv"},
                  {"months",
                   {{{"month", previous}, {"posted", true}, {"rows", {{{"name", "Fatima El Amrani"}, {"employeeId", idText(employee)}, {"net", "482.50"}}}}},
                    {{"month", month},
                     {"posted", false},
                     {"rows",
                      {{{"name", "Fatima El Amrani"}, {"employeeId", idText(employee)}, {"net", "482.50"}},
                       {{"name", "Daan Visser"}, {"hours", 12}}}}}}},
                  {"newPeople", {"Daan Visser"}}},
                 json::array({"APPLY", "IGNORE"}), false, now);

    // A payment out to an unknown name, offered as employee or, in a partnership, as partner.
    const std::int64_t payeeCents = -15'000;
    const json payee = json::array({lineFact(addOpenBankLine(db, org, day(4), "J. de Boer", "Bedankt voor het helpen", payeeCents),
                                             day(4), "J. de Boer", "J. de Boer", payeeCents)});
    openQuestion(db, org, "UNKNOWN_PAYEE", {{"name", "J. de Boer"}, {"lines", payee}, {"partners", shown}},
                 partnership ? json::array({"EMPLOYEE", "PARTNER", "OTHER"}) : json::array({"EMPLOYEE", "OTHER"}), true, now);

    json missing = json::array();
    std::int64_t total = 0;
    for (int i = 0; i < 2; ++i) {
        const std::int64_t cents = i == 0 ? -2'499 : -1'299;
        // Subtracting the negative line amounts makes totalCents the positive sum, 3 798.
        total -= cents;
        missing.push_back(lineFact(addOpenBankLine(db, org, day(5 + i), "Wolkendienst Opslag", "Abonnement", cents), day(5 + i),
                                   "Wolkendienst Opslag", "", cents));
    }
    json missingOptions = json::array({"UPLOAD", "NO_INVOICE"});
    if (partnership) missingOptions.push_back("PRIVATE");
    openQuestion(db, org, "MISSING_INVOICES",
                 {{"supplier", "Wolkendienst Opslag"}, {"lines", missing}, {"totalCents", total}, {"expenseCode", "6100"},
                  {"partners", shown}},
                 missingOptions, true, now);

    // A positive amount: money received, which the INCOMING options book against a
    // counter-account.
    const std::int64_t incomingCents = 24'200;
    const std::int64_t incoming = addOpenBankLine(db, org, day(6), "Hotel Zonnezicht", "Factuur 2026-014", incomingCents);
    json incomingOptions = json::array({"CUSTOMER_INVOICE", "CARD_SETTLEMENT", "CASH_DEPOSIT", "VAT_REFUND",
                                        "SUPPLIER_OVERPAYMENT_REFUND"});
    if (partnership) incomingOptions.push_back("PARTNER_CAPITAL");
    incomingOptions.push_back("OTHER");
    openQuestion(db, org, "INCOMING",
                 {{"bankLineId", idText(incoming)}, {"amountCents", incomingCents}, {"counterparty", "Hotel Zonnezicht"},
                  {"date", day(6).iso()}, {"description", "Factuur 2026-014"}, {"partners", shown}},
                 incomingOptions, true, now);

    // A document to check: one already received and read that waits for its booking, or else a
    // labelled purchase invoice, read as any upload is.
    std::int64_t document = 0;
    // These names are only used when no waiting document is found below.
    std::string fileName = "korenaar-gk-5521.pdf", mime = "application/pdf";
    json reading;
    {
        // Picks the first document, by id, that is received, has a finished reading as a purchase
        // invoice or receipt, and has no purchase invoice yet.
        auto waiting = db.prepare("SELECT d.id, d.file_name, d.mime, r.result FROM documents d "
                                  "JOIN document_readings r ON r.document_id = d.id WHERE d.org_id = ? "
                                  "AND d.status = 'RECEIVED' AND r.state = 'READ' AND r.kind IN ('PURCHASE_INVOICE', 'RECEIPT') "
                                  "AND NOT EXISTS (SELECT 1 FROM purchase_invoices p WHERE p.document_id = d.id) "
                                  "ORDER BY d.id LIMIT 1");
        waiting.bind(1, org);
        if (waiting.step()) {
            document = waiting.integer(0);
            fileName = waiting.text(1);
            mime = waiting.text(2);
            reading = json::parse(waiting.text(3), nullptr, false);
        }
    }
    if (!document) {
        // A minimal PDF whose text holds the invoice fields, with the date written day-month-year
        // from day(7); 120,00 net and 25,20 VAT add up to the 145,20 total.
        const std::string pdf = "%PDF-1.4\nBT (Soort: Factuur) Tj T* (Leverancier: Groothandel Korenaar) Tj T* "
                                "(Factuurnummer: GK-5521) Tj T* (Factuurdatum: " +
                                day(7).iso().substr(8, 2) + "-" + day(7).iso().substr(5, 2) + "-" + day(7).iso().substr(0, 4) +
                                ") Tj T* (Netto 21%: 120,00) Tj T* (Btw 21%: 25,20) Tj T* (Totaal: 145,20) Tj ET\n%%EOF\n";
        db.prepare("INSERT INTO documents(org_id, workflow, file_name, mime, size, content, status, created_at) "
                   "VALUES(?, 'upload', ?, ?, ?, ?, 'RECEIVED', ?)")
            .bind(1, org).bind(2, fileName).bind(3, mime).bind(4, static_cast<std::int64_t>(pdf.size())).bindBlob(5, pdf).bind(6, now)
            .run();
        document = db.lastId();
        // The generated file is read and stored like any upload, and its result becomes the
        // question's reading.
        const Reading read = readDocument(pdf, today);
        storeReading(db, document, read, now);
        reading = read.result;
    }
    // Up to three of the most recent purchase invoices, as candidates for a credit note;
    // CREDIT_NOTE is only offered when there is at least one.
    json candidates = json::array();
    {
        auto rows = db.prepare("SELECT id, invoice_number, invoice_date, gross_cents FROM purchase_invoices WHERE org_id = ? "
                               "ORDER BY invoice_date DESC, id DESC LIMIT 3");
        rows.bind(1, org);
        while (rows.step())
            candidates.push_back({{"id", idText(rows.integer(0))}, {"invoiceNumber", rows.text(1)}, {"date", rows.text(2)},
                                  {"grossCents", rows.integer(3)}});
    }
    json reviewOptions = json::array({"BOOK", "BOOK_NO_VAT"});
    if (!candidates.empty()) reviewOptions.push_back("CREDIT_NOTE");
    for (const char* o : {"SALE", "NOT_PURCHASE", "DUPLICATE"}) reviewOptions.push_back(o);
    openQuestion(db, org, "DOCUMENT_REVIEW",
                 {{"reading", reading}, {"checks", {"CATEGORY_REVIEW"}}, {"documentId", idText(document)}, {"mime", mime},
                  {"fileName", fileName}, {"candidates", candidates}, {"expenseCode", "6000"}},
                 reviewOptions, true, now);

    {
        // All ids are collected before any question is opened, so no insert runs while this select
        // is still stepping.
        auto statements = db.prepare("SELECT id FROM sales_statements WHERE org_id = ? AND state = 'NEEDS_REVIEW' ORDER BY id");
        statements.bind(1, org);
        std::vector<std::int64_t> ids;
        while (statements.step()) ids.push_back(statements.integer(0));
        for (const std::int64_t id : ids)
            openQuestion(db, org, "SALES_REVIEW", {{"statement", statementRecord(db, org, id)}}, json::array({"NOT_SALES"}), false, now);
    }

    // VEHICLE is the only one of these four questions that can be given a hint.
    openQuestion(db, org, "VEHICLE", json::object(), json::array({"YES", "NO"}), true, now);
    openQuestion(db, org, "HOLIDAY_PAYOUT", json::object(), json::array({"MONTHLY", "YEARLY"}), false, now);
    // The year before today's and an owed amount of 184 300 cents are kept as facts for display;
    // answering only stores the choice.
    openQuestion(db, org, "PAYROLL_TAX_FILED", {{"year", today.year - 1}, {"owedCents", 184'300}},
                 json::array({"YES", "NO", "DONT_KNOW"}), false, now);
    // firstDate is the first day of the year, so OPENING_BANK books the balance on the day before
    // it.
    openQuestion(db, org, "OPENING_BANK", {{"firstDate", start.iso()}}, json::array({"AMOUNT"}), false, now);
    // A request to the owner that the questions page leaves out (the banner counts it).
    openQuestion(db, org, "DOCUMENT_REQUEST", {{"what", "KVK_EXTRACT"}}, json::array(), false, now, "REQUEST");
}

// Registers the three question endpoints: listing, answering and asking for a hint.
void installQuestions(Service& svc) {
    // Lists open questions whose snooze has passed or was never set; the ISO time texts are
    // compared as strings, which orders them in time.
    svc.member("GET", "/questions", Roles::figures(), [](Ctx& ctx) -> json {
        auto rows = ctx.db.prepare("SELECT id, kind, grp, facts, options, hintable, hint FROM questions WHERE org_id = ? "
                                   "AND state = 'OPEN' AND (snoozed_until IS NULL OR snoozed_until <= ?) ORDER BY id");
        rows.bind(1, ctx.org).bind(2, ctx.svc.nowIso());
        json list = json::array();
        while (rows.step()) {
            json record = {{"key", "q" + idText(rows.integer(0))},
                           {"kind", rows.text(1)},
                           {"group", rows.text(2)},
                           {"facts", json::parse(rows.text(3), nullptr, false)},
                           {"options", json::parse(rows.text(4), nullptr, false)},
                           {"hintable", rows.integer(5) != 0}};
            // A hint is included only once one has been given and stored.
            if (!rows.isNull(6)) record["hint"] = json::parse(rows.text(6), nullptr, false);
            list.push_back(std::move(record));
        }
        return list;
    });

    // The option must equal one of the question's stored options exactly; anything else gives 422
    // before applyAnswer runs.
    svc.member("POST", "/questions/answer", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const Question q = loadQuestion(ctx.db, ctx.org, keyOf(ctx), true);
        const std::string option = ctx.text("option");
        bool offered = false;
        if (q.options.is_array())
            for (const json& o : q.options) offered = offered || (o.is_string() && o.get<std::string>() == option);
        if (!offered) throw HttpError{422, "UNKNOWN_OPTION"};
        // When applyAnswer throws, none of the state updates below run.
        const Outcome out = applyAnswer(ctx, q, option);
        const std::string now = ctx.svc.nowIso();
        // Closing stores the whole request body as the answer, with the user and the time.
        if (out.close) {
            json answer = ctx.body;
            ctx.db.prepare("UPDATE questions SET state = 'ANSWERED', answer = ?, answered_by = ?, answered_at = ? WHERE id = ?")
                .bind(1, answer.dump()).bind(2, ctx.user->id).bind(3, now).bind(4, q.id)
                .run();
        } else if (out.snooze) {
            // LATER hides the question for thirty days; the listing shows it again once that time
            // has passed.
            ctx.db.prepare("UPDATE questions SET snoozed_until = ? WHERE id = ?")
                .bind(1, isoTime(ctx.svc.now() + std::chrono::hours(24 * 30))).bind(2, q.id)
                .run();
        } else if (!out.facts.is_null()) {
            ctx.db.prepare("UPDATE questions SET facts = ? WHERE id = ?").bind(1, out.facts.dump()).bind(2, q.id).run();
        }
        json entries = json::array();
        for (const std::int64_t e : out.entries) entries.push_back(idText(e));
        // The state is ANSWERED when closed, LATER when snoozed, and OPEN for a partial answer.
        return {{"key", "q" + idText(q.id)},
                {"state", out.close ? "ANSWERED" : out.snooze ? "LATER" : "OPEN"},
                {"entries", entries}};
    });

    // Only open questions marked hintable get a hint; a stored hint is returned again without
    // counting against the monthly allowance.
    svc.member("POST", "/questions/hint", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const Question q = loadQuestion(ctx.db, ctx.org, keyOf(ctx), true);
        auto row = ctx.db.prepare("SELECT hintable, hint FROM questions WHERE id = ?");
        row.bind(1, q.id);
        row.step();
        if (row.integer(0) == 0) throw HttpError{422, "NOT_HINTABLE"};
        // An opinion already given is given again at no cost.
        if (!row.isNull(1)) return {{"hint", json::parse(row.text(1), nullptr, false)}};
        // Uses are counted per business per calendar month, keyed by the "YYYY-MM" of now.
        const std::string month = dayOf(ctx.svc.now()).iso().substr(0, 7);
        auto used = ctx.db.prepare("SELECT COUNT(*) FROM hint_uses WHERE org_id = ? AND month = ?");
        used.bind(1, ctx.org).bind(2, month);
        // At the cap the reply is limited and nothing is recorded or stored.
        if (used.step() && used.integer(0) >= kMonthlyHints) return {{"limited", true}};
        const json hint = hintFor(q);
        // The use is recorded and the hint stored, so asking again returns it through the cached
        // path above.
        ctx.db.prepare("INSERT INTO hint_uses(org_id, month, question_id, used_at) VALUES(?,?,?,?)")
            .bind(1, ctx.org).bind(2, month).bind(3, q.id).bind(4, ctx.svc.nowIso())
            .run();
        ctx.db.prepare("UPDATE questions SET hint = ? WHERE id = ?").bind(1, hint.dump()).bind(2, q.id).run();
        return {{"hint", hint}};
    });
}

}  // namespace quorvel::service
