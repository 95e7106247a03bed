// Questions: every kind answered changes the books as its answer says (seen through the book
// routes), refused answers carry the code the card shows and change nothing, answered questions
// leave the list, LATER puts one away for a month, hints spend a monthly budget, and keys of
// another business are refused as missing.
#include "books.h"
#include "questions.h"
#include "sales_statements.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// Reads a string member, or gives an empty string when the member is missing or not a string.
std::string textOf(const json& object, const char* key) {
    const json value = memberOf(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// The test partnership (Test VOF Twee) as its owner sees it.
struct Partnership {
    // Each Partnership owns its own ServiceFixture, so each test starts from the seed and its
    // answers stay inside it.
    ServiceFixture f;
    std::string token;
    std::string base;
    std::string today;

    // Signs in as the owner and takes the id of the organization named "Test VOF Twee". base stays
    // empty when no such organization is listed. today is the service clock's day in ISO form,
    // used in bodies and in the book routes' year range.
    Partnership() {
        token = f.signIn("twee@quorvel.test");
        const Reply orgs = f.call("GET", "/organizations", nullptr, token);
        for (const json& org : orgs.body)
            if (org.value("name", "") == "Test VOF Twee") base = "/organizations/" + std::to_string(org.value("id", std::int64_t{0}));
        today = dayOf(f.service().now()).iso();
    }

    // Prefixes the organization's base and adds the owner's token.
    Reply call(const std::string& method, const std::string& path, const json& body = nullptr) {
        return f.call(method, base + path, body, token);
    }
    json questions() {
        // A reply that is not an array, such as an error, reads as an empty list.
        const json list = call("GET", "/questions").body;
        return list.is_array() ? list : json::array();
    }
    // The first open question of a kind; null when there is none.
    json question(const std::string& kind) {
        for (const json& q : questions())
            if (q.value("kind", "") == kind) return q;
        return nullptr;
    }
    // An account's balance (debit minus credit) at today, from the ledger route.
    std::int64_t balance(const std::string& code) {
        // The range covers the whole calendar year of today. An account the route answers 404 for
        // counts as 0, so an account first used by an answer shows its full amount as the move.
        const std::string year = today.substr(0, 4);
        const Reply r = call("GET", "/books/accounts/" + code + "?from=" + year + "-01-01&to=" + year + "-12-31");
        return r.status == 404 ? 0 : memberOf(r.body, "closingCents").get<std::int64_t>();
    }
    std::size_t purchases() {
        const std::string year = today.substr(0, 4);
        // Accepts both a bare array and an object holding "invoices", and counts 0 when neither
        // gives an array.
        const json list = call("GET", "/books/purchase-invoices?from=" + year + "-01-01&to=" + year + "-12-31").body;
        const json invoices = list.is_array() ? list : memberOf(list, "invoices");
        return invoices.is_array() ? invoices.size() : 0;
    }
    // The partners' ids, in order.
    std::vector<std::string> partners() {
        std::vector<std::string> ids;
        // Ids are read as strings from "/partners", in the order the route lists them.
        for (const json& p : memberOf(call("GET", "/partners").body, "partners")) ids.push_back(p.value("id", ""));
        return ids;
    }
};

// "{p0}" and "{p1}" in a body stand for the business's partners, "{other}" for a partner of another
// business.
json filled(json body, const std::vector<std::string>& partners, const std::string& other = "999999") {
    // Walks the body recursively. String values "{p0}", "{p1}" and "{other}" and object keys
    // "{p0}" and "{p1}" are replaced. A placeholder for a partner the business lacks stays as
    // written. Numbers, booleans and null pass through unchanged.
    if (body.is_string()) {
        const std::string text = body.get<std::string>();
        if (text == "{p0}" && !partners.empty()) return partners[0];
        if (text == "{p1}" && partners.size() > 1) return partners[1];
        if (text == "{other}") return other;
        return body;
    }
    if (body.is_object()) {
        json out = json::object();
        for (auto& [key, value] : body.items()) {
            std::string k = key;
            if (k == "{p0}" && !partners.empty()) k = partners[0];
            if (k == "{p1}" && partners.size() > 1) k = partners[1];
            out[k] = filled(value, partners, other);
        }
        return out;
    }
    if (body.is_array()) {
        json out = json::array();
        for (const json& v : body) out.push_back(filled(v, partners, other));
        return out;
    }
    return body;
}

// These accounts are compared before and after each answer. A code a row does not list is expected
// to move by 0, so an unexpected booking on any of them fails the row.
const std::vector<std::string> kWatched = {"0500", "0550", "0551", "1000", "1100", "1300", "1510", "1520",
                                           "1600", "1700", "4010", "6000", "6100", "6500", "8000"};

}  // namespace

// Each slot builds its own Partnership, so no answer from one test or row is seen by another.
class QuestionsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row answers one question of the seed and lists how every watched account moved
    // (debit positive) and how many purchase invoices were added.
    void everyKindChangesTheBooks_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("extras");
        QTest::addColumn<QString>("moves");  // {"code": cents}
        QTest::addColumn<int>("newPurchases");

        // Each moves object lists debits positive and credits negative, and a row's amounts sum to
        // zero like a journal. For example, 12'000 + 2'520 − 14'520 = 0 in the purchase row.
        QTest::newRow("wages without payslips: booked as wages")
            << "WAGES_NO_PAYROLL" << "PAYROLL_FROM_PAYMENTS" << "{}" << R"({"4010": 79250, "1100": -79250})" << 0;
        QTest::newRow("wages before the start: owed at the start, paid off")
            << "WAGES_BEFORE_START" << "OWED_AT_START" << "{}" << R"({"0500": 52000, "1100": -52000})" << 0;
        QTest::newRow("wage list: the open month booked as wages owed")
            << "WAGE_LIST" << "APPLY" << R"({"allAdult": true})" << R"({"4010": 65902, "1700": -65902})" << 0;
        QTest::newRow("unknown payee as employee: wages")
            << "UNKNOWN_PAYEE" << "EMPLOYEE" << "{}" << R"({"4010": 15000, "1100": -15000})" << 0;
        QTest::newRow("unknown payee as partner: private withdrawal")
            << "UNKNOWN_PAYEE" << "PARTNER" << R"({"partnerId": "{p1}"})" << R"({"0551": 15000, "1100": -15000})" << 0;
        QTest::newRow("unknown payee, something else: nothing booked")
            << "UNKNOWN_PAYEE" << "OTHER" << "{}" << "{}" << 0;
        QTest::newRow("partner's costs with a receipt: owed to the partner")
            << "PARTNER_COSTS" << "RECEIPT" << "{}" << R"({"6100": 4595, "0550": -4595})" << 0;
        QTest::newRow("partner's costs were private: nothing booked") << "PARTNER_COSTS" << "PRIVATE" << "{}" << "{}" << 0;
        // NO_INVOICE both books the cost and adds purchase invoices; this seed question adds two.
        QTest::newRow("missing invoice booked without invoice: purchases, paid")
            << "MISSING_INVOICES" << "NO_INVOICE" << R"({"expenseCode": "6500"})" << R"({"6500": 3798, "1100": -3798})" << 2;
        QTest::newRow("missing invoice was private")
            << "MISSING_INVOICES" << "PRIVATE" << R"({"partnerId": "{p0}"})" << R"({"0550": 3798, "1100": -3798})" << 0;
        QTest::newRow("missing invoice to be uploaded: nothing booked yet")
            << "MISSING_INVOICES" << "UPLOAD" << "{}" << "{}" << 0;
        // The net "120,00" with a decimal comma and the VAT "25.20" become 12'000 and 2'520 cents.
        // Together that is the 14'520 credited.
        QTest::newRow("document booked as purchase")
            << "DOCUMENT_REVIEW" << "BOOK"
            << R"({"supplier": "Groothandel Korenaar", "invoiceNumber": "GK-5521", "invoiceDate": "{today}",
                   "lines": [{"rate": "21", "net": "120,00", "vat": "25.20"}], "expenseCode": "6000"})"
            << R"({"6000": 12000, "1520": 2520, "1600": -14520})" << 1;
        // Without deduction, the VAT is not booked apart, so the whole 14'520 lands on the cost
        // account.
        QTest::newRow("document booked without VAT deduction")
            << "DOCUMENT_REVIEW" << "BOOK_NO_VAT"
            << R"({"supplier": "Groothandel Korenaar", "invoiceNumber": "GK-5521", "invoiceDate": "{today}",
                   "lines": [{"rate": "21", "net": "120.00", "vat": "25.20"}], "expenseCode": "6100"})"
            << R"({"6100": 14520, "1600": -14520})" << 1;
        // As a sale, the same 14'520 is split on the credit side into 12'000 and 2'520.
        QTest::newRow("document is a sale") << "DOCUMENT_REVIEW" << "SALE" << "{}"
                                            << R"({"1300": 14520, "8000": -12000, "1510": -2520})" << 0;
        QTest::newRow("document is no purchase") << "DOCUMENT_REVIEW" << "NOT_PURCHASE" << "{}" << "{}" << 0;
        QTest::newRow("incoming: a customer paid") << "INCOMING" << "CUSTOMER_INVOICE" << "{}"
                                                   << R"({"1100": 24200, "1300": -24200})" << 0;
        QTest::newRow("incoming: cash deposited") << "INCOMING" << "CASH_DEPOSIT" << "{}"
                                                  << R"({"1100": 24200, "1000": -24200})" << 0;
        QTest::newRow("incoming: partner capital") << "INCOMING" << "PARTNER_CAPITAL" << R"({"partnerId": "{p0}"})"
                                                   << R"({"1100": 24200, "0550": -24200})" << 0;
        // Spaces around the amount and a decimal comma are accepted, so " 1234,56 " books 123'456
        // cents.
        QTest::newRow("opening bank balance") << "OPENING_BANK" << "AMOUNT" << R"({"amount": " 1234,56 "})"
                                              << R"({"1100": 123456, "0500": -123456})" << 0;
        // A negative opening balance turns the moves around: "-50" credits 5'000 cents to 1100.
        QTest::newRow("opening bank balance overdrawn") << "OPENING_BANK" << "AMOUNT" << R"({"amount": "-50"})"
                                                        << R"({"1100": -5000, "0500": 5000})" << 0;
        // A share may be given as a string or as a number.
        QTest::newRow("partner shares") << "PARTNER_SHARES" << "SET" << R"({"shares": {"{p0}": "40", "{p1}": 60}})" << "{}" << 0;
        // Rows with an empty moves object check that the answer books nothing on any watched
        // account.
        QTest::newRow("partners from the register") << "KVK_PARTNERS" << "ADD" << "{}" << "{}" << 0;
        QTest::newRow("employee details") << "EMPLOYEE_DETAILS" << "SAVE"
                                          << R"({"birthDate": "1990-04-02", "bsn": "123456782",
                                                 "homeAddress": "Dorpsstraat 12a, 1234 AB Ergens"})"
                                          << "{}" << 0;
        QTest::newRow("payout account") << "PAYOUT_ACCOUNT" << "YES" << "{}" << "{}" << 0;
        QTest::newRow("vehicle") << "VEHICLE" << "NO" << "{}" << "{}" << 0;
        QTest::newRow("holiday allowance") << "HOLIDAY_PAYOUT" << "YEARLY" << "{}" << "{}" << 0;
        QTest::newRow("payroll returns filed") << "PAYROLL_TAX_FILED" << "DONT_KNOW" << "{}" << "{}" << 0;
    }
    void everyKindChangesTheBooks() {
        QFETCH(QString, kind);
        QFETCH(QString, option);
        QFETCH(QString, extras);
        QFETCH(QString, moves);
        QFETCH(int, newPurchases);
        Partnership p;
        QVERIFY(!p.base.empty());
        // The question is looked up by kind among the open ones, so each kind a row names has to
        // be open in the seed.
        const json q = p.question(kind.toStdString());
        QVERIFY2(q.is_object(), "the seed has no such question");
        const std::string key = q.value("key", "");
        std::map<std::string, std::int64_t> before;
        // Balances, the invoice count and the list size are taken before answering, so each check
        // is on what the answer alone changed.
        for (const std::string& code : kWatched) before[code] = p.balance(code);
        const std::size_t purchasesBefore = p.purchases();
        const std::size_t openBefore = p.questions().size();

        // "{today}" is replaced in the raw text before parsing; the partner placeholders are
        // filled in afterwards on the parsed body.
        QString body = extras;
        body.replace("{today}", QString::fromStdString(p.today));
        json answer = filled(json::parse(body.toStdString()), p.partners());
        // key and option are set after the extras, so they override the same members if a row's
        // extras hold them.
        answer["key"] = key;
        answer["option"] = option.toStdString();
        const Reply reply = p.call("POST", "/questions/answer", answer);
        QVERIFY2(reply.status == 200, reply.raw.c_str());

        const json expected = json::parse(moves.toStdString());
        // Every watched account is checked, whether the row lists it or not.
        for (const std::string& code : kWatched) {
            const std::int64_t moved = p.balance(code) - before[code];
            const std::int64_t wanted = expected.value(code, std::int64_t{0});
            QVERIFY2(moved == wanted, qPrintable(QString("%1 moved %2, expected %3").arg(code.c_str()).arg(moved).arg(wanted)));
        }
        QCOMPARE(p.purchases(), purchasesBefore + static_cast<std::size_t>(newPurchases));
        // Answered: gone from the list (a register answer opens the shares question instead).
        const json after = p.questions();
        for (const json& other : after) QVERIFY(other.value("key", "") != key);
        // Each answer removes its question. KVK_PARTNERS opens a shares question at the same time,
        // so the count stays the same.
        QCOMPARE(after.size(), openBefore - (kind == "KVK_PARTNERS" ? 0 : 1));
        // Sending the identical answer again is refused as ALREADY_ANSWERED.
        QCOMPARE(p.call("POST", "/questions/answer", answer).message(), std::string("ALREADY_ANSWERED"));
    }

    // What an answer leaves behind besides the journal: the split is used for the year's result,
    // the register's partners join, a bank line once booked cannot be booked twice.
    void answersAreStoredAndUsed() {
        Partnership p;
        const auto ids = p.partners();
        // The seed has exactly two partners.
        QCOMPARE(ids.size(), std::size_t(2));
        // The seed's 33.33 / 66.67 split, then 40 / 60; the result is split by it, the rest of the
        // rounding to the last partner.
        auto shares = [&] {
            std::vector<std::int64_t> out;
            // shareBp holds a share in hundredths of a percent, so 3333 is 33.33 %.
            for (const json& partner : memberOf(p.call("GET", "/partners").body, "partners")) out.push_back(partner.value("shareBp", 0));
            return out;
        };
        QCOMPARE(shares(), (std::vector<std::int64_t>{3333, 6667}));
        // A balanced 1'001-cent journal gives the year a result of 1'001 cents to split.
        const json sale = {{"date", p.today},
                           {"lines", {{{"code", "1000"}, {"debitCents", 1001}, {"creditCents", 0}},
                                      {{"code", "8020"}, {"debitCents", 0}, {"creditCents", 1001}}}}};
        QCOMPARE(p.call("POST", "/books/journals", sale).status, 201);
        QCOMPARE(p.call("POST", "/questions/answer",
                        {{"key", p.question("PARTNER_SHARES").value("key", "")}, {"option", "SET"},
                         {"shares", {{ids[0], "40"}, {ids[1], "60"}}}})
                     .status,
                 200);
        // The strings "40" and "60" are stored as 4000 and 6000.
        QCOMPARE(shares(), (std::vector<std::int64_t>{4000, 6000}));
        const json split = p.call("GET", "/partners").body;
        const std::int64_t result = split.value("resultCents", std::int64_t{0});
        QCOMPARE(result, std::int64_t{1001});
        // 40 % of 1'001 is 400.4, taken as 400. The last partner gets the rest, 1'001 − 400 = 601,
        // rather than 60 % rounded, which would be 600.6.
        QCOMPARE(split["partners"][0].value("profitShareCents", 0), 400);
        QCOMPARE(split["partners"][1].value("profitShareCents", 0), 601);

        // The register answer adds a third partner. The shares question open afterwards lists all
        // three in its facts.
        QCOMPARE(p.call("POST", "/questions/answer", {{"key", p.question("KVK_PARTNERS").value("key", "")}, {"option", "ADD"}}).status, 200);
        QCOMPARE(p.partners().size(), std::size_t(3));
        const json shareQuestion = p.question("PARTNER_SHARES");
        QVERIFY(shareQuestion.is_object());
        QCOMPARE(memberOf(shareQuestion, "facts")["partners"].size(), std::size_t(3));
    }

    // A SAVE with only some details stores them and keeps the question open. It closes only once
    // the BSN, birth date and address are all saved.
    void employeeDetailsStayOpenUntilComplete() {
        Partnership p;
        const std::string key = p.question("EMPLOYEE_DETAILS").value("key", "");
        const Reply partial = p.call("POST", "/questions/answer", {{"key", key}, {"option", "SAVE"}, {"bsn", "111222333"}});
        QCOMPARE(partial.status, 200);
        QCOMPARE_JSON(partial.member("state"), json("OPEN"));
        const json still = p.question("EMPLOYEE_DETAILS");
        // After the BSN alone, facts.missing names the birth date and the address.
        QCOMPARE_JSON(memberOf(still, "facts")["missing"], json({"BIRTH_DATE", "ADDRESS"}));
        // A house number with a separate letter ("3 B") and a postcode without a space ("9876ZX")
        // are accepted.
        const Reply rest = p.call("POST", "/questions/answer",
                                  {{"key", key}, {"option", "SAVE"}, {"birthDate", "1988-11-30"},
                                   {"homeAddress", "Lange Laan 3 B, 9876ZX Verweg"}});
        QCOMPARE_JSON(rest.member("state"), json("ANSWERED"));
        QVERIFY(p.question("EMPLOYEE_DETAILS").is_null());
    }

    // A refused answer names the code the card shows, changes nothing and leaves the question open.
    void refusals_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("code");
        // 50 + 40 = 90, and 50 + "50,5" (decimal comma) = 100.5; both miss 100.
        QTest::newRow("shares below 100") << "PARTNER_SHARES" << R"({"option": "SET", "shares": {"{p0}": "50", "{p1}": "40"}})" << "SHARES_NOT_100";
        QTest::newRow("shares above 100") << "PARTNER_SHARES" << R"({"option": "SET", "shares": {"{p0}": "50", "{p1}": "50,5"}})" << "SHARES_NOT_100";
        // 150 and -50 sum to 100, yet the answer is INVALID_SHARE, so each share's range is
        // checked, not only the total.
        QTest::newRow("a share out of range") << "PARTNER_SHARES" << R"({"option": "SET", "shares": {"{p0}": "150", "{p1}": "-50"}})" << "INVALID_SHARE";
        QTest::newRow("a share of no partner of the business") << "PARTNER_SHARES" << R"({"option": "SET", "shares": {"{p0}": "50", "{p1}": "50", "{other}": "0"}})" << "UNKNOWN_PARTNER";
        QTest::newRow("no shares") << "PARTNER_SHARES" << R"({"option": "SET"})" << "SHARES_NOT_100";
        // For 123456789, the first eight digits weighted 9 down to 2 give 156. Minus 9 that is
        // 147, no multiple of 11.
        QTest::newRow("BSN failing the eleven-test") << "EMPLOYEE_DETAILS" << R"({"option": "SAVE", "bsn": "123456789"})" << "INVALID_BSN";
        QTest::newRow("BSN of eight digits failing it") << "EMPLOYEE_DETAILS" << R"({"option": "SAVE", "bsn": "12345678"})" << "INVALID_BSN";
        // Zeros pass the eleven-test but are refused, as on the payroll route.
        QTest::newRow("BSN of zeros") << "EMPLOYEE_DETAILS" << R"({"option": "SAVE", "bsn": "000000000"})" << "INVALID_BSN";
        QTest::newRow("BSN with a letter") << "EMPLOYEE_DETAILS" << R"({"option": "SAVE", "bsn": "12345678a"})" << "INVALID_BSN";
        QTest::newRow("BSN too long") << "EMPLOYEE_DETAILS" << R"({"option": "SAVE", "bsn": "1234567820"})" << "INVALID_BSN";
        // The address rows each leave out the number, the postcode or the place, or shorten the
        // postcode to three digits.
        QTest::newRow("address without number") << "EMPLOYEE_DETAILS" << R"({"option": "SAVE", "homeAddress": "Dorpsstraat, 1234 AB Ergens"})" << "INVALID_ADDRESS";
        QTest::newRow("address without postcode") << "EMPLOYEE_DETAILS" << R"({"option": "SAVE", "homeAddress": "Dorpsstraat 12"})" << "INVALID_ADDRESS";
        QTest::newRow("address without place") << "EMPLOYEE_DETAILS" << R"({"option": "SAVE", "homeAddress": "Dorpsstraat 12, 1234 AB"})" << "INVALID_ADDRESS";
        QTest::newRow("address with a short postcode") << "EMPLOYEE_DETAILS" << R"({"option": "SAVE", "homeAddress": "Dorpsstraat 12, 123 AB Ergens"})" << "INVALID_ADDRESS";
        // 1990-02-30 is no day in the calendar.
        QTest::newRow("birth date not a day") << "EMPLOYEE_DETAILS" << R"({"option": "SAVE", "birthDate": "1990-02-30"})" << "INVALID_DATE";
        // allAdult must be the boolean true. Missing, false, or the text "true" are all refused.
        QTest::newRow("new people not confirmed adult") << "WAGE_LIST" << R"({"option": "APPLY"})" << "CONFIRM_ADULT";
        QTest::newRow("new people said not adult") << "WAGE_LIST" << R"({"option": "APPLY", "allAdult": false})" << "CONFIRM_ADULT";
        QTest::newRow("adult as text") << "WAGE_LIST" << R"({"option": "APPLY", "allAdult": "true"})" << "CONFIRM_ADULT";
        QTest::newRow("payee partner not chosen") << "UNKNOWN_PAYEE" << R"({"option": "PARTNER"})" << "CHOOSE_PARTNER";
        // A partner of another business is refused the same way as no partner at all.
        QTest::newRow("payee partner of another business") << "UNKNOWN_PAYEE" << R"({"option": "PARTNER", "partnerId": "{other}"})" << "CHOOSE_PARTNER";
        QTest::newRow("capital without partner") << "INCOMING" << R"({"option": "PARTNER_CAPITAL"})" << "CHOOSE_PARTNER";
        QTest::newRow("private without partner") << "MISSING_INVOICES" << R"({"option": "PRIVATE", "partnerId": ""})" << "CHOOSE_PARTNER";
        // An expense code the service does not take as a cost type, here 1100, is refused.
        QTest::newRow("unknown cost type") << "MISSING_INVOICES" << R"({"option": "NO_INVOICE", "expenseCode": "1100"})" << "UNKNOWN_COST_TYPE";
        QTest::newRow("option not offered") << "VEHICLE" << R"({"option": "MAYBE"})" << "UNKNOWN_OPTION";
        QTest::newRow("no option") << "VEHICLE" << R"({})" << "UNKNOWN_OPTION";
        // Text with a euro sign is not read as an amount, though spaces and a decimal comma are.
        QTest::newRow("opening amount not an amount") << "OPENING_BANK" << R"({"option": "AMOUNT", "amount": "€ 12"})" << "INVALID_AMOUNT";
        // 21 % of 120.00 is 25.20, so 12.00 does not fit the rate.
        QTest::newRow("VAT not fitting the rate")
            << "DOCUMENT_REVIEW"
            << R"({"option": "BOOK", "supplier": "X", "invoiceNumber": "1", "invoiceDate": "2026-01-05",
                   "lines": [{"rate": "21", "net": "120.00", "vat": "12.00"}]})"
            << "VAT_RATE_MISMATCH";
        // 19 % of 120.00 is 22.80, which is arithmetically right, yet 19 is refused as a rate.
        QTest::newRow("a rate that does not exist")
            << "DOCUMENT_REVIEW"
            << R"({"option": "BOOK", "supplier": "X", "invoiceNumber": "1", "invoiceDate": "2026-01-05",
                   "lines": [{"rate": "19", "net": "120.00", "vat": "22.80"}]})"
            << "INVALID_RATE";
        // A supplier of only a space counts as no supplier.
        QTest::newRow("no supplier")
            << "DOCUMENT_REVIEW"
            << R"({"option": "BOOK", "supplier": " ", "invoiceNumber": "1", "invoiceDate": "2026-01-05",
                   "lines": [{"rate": "0", "net": "1", "vat": "0"}]})"
            << "INVALID_INVOICE";
        QTest::newRow("no lines")
            << "DOCUMENT_REVIEW"
            << R"({"option": "BOOK", "supplier": "X", "invoiceNumber": "1", "invoiceDate": "2026-01-05", "lines": []})"
            << "LINES_REQUIRED";
        // The seed's review question does not offer CREDIT_NOTE, so choosing it is an unknown
        // option.
        QTest::newRow("credit note not offered without invoices") << "DOCUMENT_REVIEW" << R"({"option": "CREDIT_NOTE", "invoiceId": "1"})" << "UNKNOWN_OPTION";
    }
    void refusals() {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(QString, code);
        Partnership p;
        const json q = p.question(kind.toStdString());
        QVERIFY(q.is_object());
        std::map<std::string, std::int64_t> before;
        for (const std::string& account : kWatched) before[account] = p.balance(account);
        json body = filled(json::parse(answer.toStdString()), p.partners());
        body["key"] = q.value("key", "");
        const Reply reply = p.call("POST", "/questions/answer", body);
        // Every row expects 422, and the message is compared whenever the row gives a code.
        QCOMPARE(reply.status, 422);
        if (!code.isEmpty()) QCOMPARE(QString::fromStdString(reply.message()), code);
        // No watched balance may move, and the question must come back identical, so a refusal
        // leaves no trace.
        for (const std::string& account : kWatched) QCOMPARE(p.balance(account), before[account]);
        QCOMPARE_JSON(p.question(kind.toStdString()), q);
    }

    // A credit note goes back off the invoice it names (one of the question's candidates) and its
    // account, never beyond what is left of it.
    void creditNoteOnACandidate() {
        Partnership p;
        const std::string review = p.question("DOCUMENT_REVIEW").value("key", "");
        // Books the seed document as a 14'520-cent purchase invoice (12'000 net, 2'520 VAT) for
        // the credit notes to go against.
        QCOMPARE(p.call("POST", "/questions/answer",
                        {{"key", review}, {"option", "BOOK"}, {"supplier", "Groothandel Korenaar"}, {"invoiceNumber", "GK-5521"},
                         {"invoiceDate", p.today}, {"lines", {{{"rate", "21"}, {"net", "120.00"}, {"vat", "25.20"}}}},
                         {"expenseCode", "6000"}})
                     .status,
                 200);
        const std::string year = p.today.substr(0, 4);
        // Gives the year's purchase invoice, or null json when the list does not hold exactly one.
        auto invoice = [&] {
            const json list = p.call("GET", "/books/purchase-invoices?from=" + year + "-01-01&to=" + year + "-12-31").body;
            return list.is_array() && list.size() == 1 ? list[0] : json();
        };
        const std::string id = std::to_string(invoice().value("id", std::int64_t{0}));
        // Opens a review question straight in the store, naming the booked invoice as its one
        // candidate and offering CREDIT_NOTE. It returns "q" plus the new question id. The guard
        // ends with the lambda, so the lock is free again before the next call through the
        // service.
        auto credit = [&](const std::string& net, const std::string& vat) {
            std::lock_guard guard(p.f.service().lock());
            Store& db = p.f.service().store();
            // The organization id is the number after the last '/' of base.
            const std::int64_t org = std::stoll(p.base.substr(p.base.rfind('/') + 1));
            const json facts = {{"reading", {{"supplier", "Groothandel Korenaar"}, {"net", net}, {"vat", vat}, {"invoiceDate", p.today}}},
                                {"candidates", {{{"id", id}, {"invoiceNumber", "GK-5521"}, {"date", p.today}, {"grossCents", 14520}}}}};
            return "q" + std::to_string(openQuestion(db, org, "DOCUMENT_REVIEW", facts, json::array({"CREDIT_NOTE", "NOT_PURCHASE"}),
                                                     false, p.f.service().nowIso()));
        };
        // -200.00 and -42.00 make 24'200 cents, more than the 14'520 the invoice holds.
        const std::string tooMuch = credit("-200.00", "-42.00");
        QCOMPARE(p.call("POST", "/questions/answer", {{"key", tooMuch}, {"option", "CREDIT_NOTE"}, {"invoiceId", id}}).message(),
                 std::string("CREDIT_EXCEEDS_INVOICE"));
        const std::string key = credit("-20.00", "-4.20");
        // Invoice id "1" is not the question's candidate, so it is refused as CHOOSE_INVOICE.
        QCOMPARE(p.call("POST", "/questions/answer", {{"key", key}, {"option", "CREDIT_NOTE"}, {"invoiceId", "1"}}).message(),
                 std::string("CHOOSE_INVOICE"));
        const std::int64_t cost = p.balance("6000"), input = p.balance("1520"), payable = p.balance("1600");
        // -20.00 and -4.20 credit 2'420 cents: cost falls by 2'000, input VAT by 420, and the
        // payable is debited 2'420. The invoice then records 2'420 as credited_cents.
        QCOMPARE(p.call("POST", "/questions/answer", {{"key", key}, {"option", "CREDIT_NOTE"}, {"invoiceId", id}}).status, 200);
        QCOMPARE(invoice().value("credited_cents", 0), 2420);
        QCOMPARE(p.balance("6000") - cost, std::int64_t{-2000});
        QCOMPARE(p.balance("1520") - input, std::int64_t{-420});
        QCOMPARE(p.balance("1600") - payable, std::int64_t{2420});
    }

    // LATER hides the question and books nothing. After 29 days it is still hidden; after 31 days
    // it is back with the same key.
    void laterPutsAwayForAMonth() {
        Partnership p;
        const std::string key = p.question("WAGES_NO_PAYROLL").value("key", "");
        const std::int64_t wages = p.balance("4010");
        const Reply later = p.call("POST", "/questions/answer", {{"key", key}, {"option", "LATER"}});
        QCOMPARE_JSON(later.member("state"), json("LATER"));
        QVERIFY(p.question("WAGES_NO_PAYROLL").is_null());
        QCOMPARE(p.balance("4010"), wages);
        // pinClock moves the service clock forward, and the QVERIFY stops the test when the clock
        // cannot be set.
        QVERIFY(p.f.pinClock(p.f.service().now() + std::chrono::hours(24 * 29)));
        QVERIFY(p.question("WAGES_NO_PAYROLL").is_null());
        QVERIFY(p.f.pinClock(p.f.service().now() + std::chrono::hours(24 * 2)));
        // A new token is taken at the moved time before the list is read.
        p.token = p.f.signIn("twee@quorvel.test");
        QCOMPARE(p.question("WAGES_NO_PAYROLL").value("key", ""), key);
    }

    // The list as the banner counts it: requests included, with the record's keys; only members
    // who see the figures read it and only owner and manager answer.
    void listAndAccess() {
        Partnership p;
        const json list = p.questions();
        std::set<std::string> kinds;
        for (const json& q : list) {
            kinds.insert(q.value("kind", ""));
            // Every key starts with "q", followed by the question's id.
            QVERIFY(q.value("key", "").rfind("q", 0) == 0);
            QVERIFY(memberOf(q, "facts").is_object());
            QVERIFY(memberOf(q, "options").is_array());
            QVERIFY(memberOf(q, "hintable").is_boolean());
            QVERIFY(memberOf(q, "group").is_string());
        }
        // DOCUMENT_REQUEST must be listed as well, besides the kinds the answer tests use.
        for (const char* kind : {"PARTNER_SHARES", "EMPLOYEE_DETAILS", "PAYOUT_ACCOUNT", "WAGES_NO_PAYROLL", "WAGES_BEFORE_START",
                                 "WAGE_LIST", "KVK_PARTNERS", "UNKNOWN_PAYEE", "PARTNER_COSTS", "MISSING_INVOICES",
                                 "DOCUMENT_REVIEW", "INCOMING", "VEHICLE", "HOLIDAY_PAYOUT", "PAYROLL_TAX_FILED", "OPENING_BANK",
                                 "DOCUMENT_REQUEST"})
            QVERIFY2(kinds.count(kind), kind);
        // The document to check names a document of this business that can be fetched.
        const json review = memberOf(p.question("DOCUMENT_REVIEW"), "facts");
        // The documentId in the review facts must be fetchable with 200 for this business.
        QCOMPARE(p.call("GET", "/documents/" + textOf(review, "documentId")).status, 200);
        QCOMPARE(textOf(memberOf(review, "reading"), "supplier"), std::string("Groothandel Korenaar"));

        // Keys that are no question of this business: the same 404 as a missing one.
        const std::string key = p.question("VEHICLE").value("key", "");
        std::string drie;
        // drie is the base of the organization named "Test Drie", found among those the same user
        // lists.
        for (const json& org : p.f.call("GET", "/organizations", nullptr, p.token).body)
            if (org.value("name", "") == "Test Drie") drie = "/organizations/" + std::to_string(org.value("id", std::int64_t{0}));
        // Malformed keys, a zero id, a negative id and a number too long for 64 bits all get the
        // same 404 as a key that names no question.
        for (const std::string& wrong : {std::string("q0"), std::string("q"), std::string("x1"), std::string("q1x"),
                                         std::string("q99999999999999999999"), std::string("q-1")}) {
            const Reply r = p.call("POST", "/questions/answer", {{"key", wrong}, {"option", "NO"}});
            QVERIFY2(r.status == 404, wrong.c_str());
        }
        // Leaving the key out is refused by name with KEY_REQUIRED.
        QCOMPARE(p.call("POST", "/questions/answer", {{"option", "NO"}}).message(), std::string("KEY_REQUIRED"));
        // A real key of this business sent through another business's routes gets 404, for answer
        // and hint alike.
        const Reply elsewhere = p.f.call("POST", drie + "/questions/answer", {{"key", key}, {"option", "NO"}}, p.token);
        QCOMPARE(elsewhere.status, 404);
        QCOMPARE(p.f.call("POST", drie + "/questions/hint", {{"key", key}}, p.token).status, 404);
        // The demo user answering on this business's routes also gets 404, and the question is
        // still open afterwards.
        const std::string demo = p.f.signIn("demo@quorvel.test");
        QCOMPARE(p.f.call("POST", p.base + "/questions/answer", {{"key", key}, {"option", "NO"}}, demo).status, 404);
        QVERIFY(p.question("VEHICLE").is_object());
    }

    // Hints: an opinion costs one of the month's hints and is kept on the question (asked again, and
    // in the list, at no cost); with the month's budget spent the answer is "limited"; last month's
    // use does not count.
    void hintBudget() {
        Partnership p;
        const std::string payee = p.question("UNKNOWN_PAYEE").value("key", "");
        const std::string incoming = p.question("INCOMING").value("key", "");
        // The first hint, for the unknown payee, suggests EMPLOYEE. It is then found stored on the
        // question in the list.
        const Reply first = p.call("POST", "/questions/hint", {{"key", payee}});
        QCOMPARE(first.status, 200);
        QCOMPARE_JSON(memberOf(first.member("hint"), "option"), json("EMPLOYEE"));
        QCOMPARE_JSON(memberOf(p.question("UNKNOWN_PAYEE"), "hint"), first.member("hint"));
        std::int64_t org = std::stoll(p.base.substr(p.base.rfind('/') + 1));
        // Adds hint uses straight into the store while holding the service's lock. All rows share
        // one used_at, so only the month column separates counted uses from ignored ones.
        auto use = [&](const std::string& month, int times) {
            std::lock_guard guard(p.f.service().lock());
            for (int i = 0; i < times; ++i)
                p.f.service().store().prepare("INSERT INTO hint_uses(org_id, month, used_at) VALUES(?, ?, '2026-01-01T00:00:00Z')")
                    .bind(1, org).bind(2, month).run();
        };
        const std::string month = p.today.substr(0, 7);
        // A full budget spent in 2000-01 does not stop a hint now.
        use("2000-01", kMonthlyHints);
        QVERIFY(p.call("POST", "/questions/hint", {{"key", incoming}}).member("hint").is_object());
        // The two used above and these: the budget is spent.
        use(month, kMonthlyHints - 2);
        // With the two hints given above plus kMonthlyHints - 2 rows, this month's uses reach
        // kMonthlyHints. A hint for a new question then comes back limited, with a null hint.
        const Reply spent = p.call("POST", "/questions/hint", {{"key", p.question("MISSING_INVOICES").value("key", "")}});
        QCOMPARE_JSON(spent.member("limited"), json(true));
        QVERIFY(spent.member("hint").is_null());
        // The payee's stored hint is still returned after the budget is spent.
        QCOMPARE_JSON(p.call("POST", "/questions/hint", {{"key", payee}}).member("hint"), first.member("hint"));
        // Asking a hint for HOLIDAY_PAYOUT is refused as NOT_HINTABLE.
        QCOMPARE(p.call("POST", "/questions/hint", {{"key", p.question("HOLIDAY_PAYOUT").value("key", "")}}).message(),
                 std::string("NOT_HINTABLE"));
    }
    // A sales statement that is no sales: the owner's NOT_SALES sets it aside (seen in the statements'
    // list) and closes the question; anyone else is refused with OWNER_ONLY and nothing changes.
    void notSalesSetsTheStatementAside() {
        Partnership p;
        const std::int64_t org = std::stoll(p.base.substr(p.base.rfind('/') + 1));
        std::int64_t statement = 0;
        std::string key;
        {
            std::lock_guard lock(p.f.service().lock());
            Store& db = p.f.service().store();
            // The statement is stored in NEEDS_REVIEW, with its figures as JSON text.
            db.prepare("INSERT INTO sales_statements(org_id, kind, state, figures, created_at) VALUES(?, 'SALES_REPORT', "
                       "'NEEDS_REVIEW', ?, ?)")
                .bind(1, org).bind(2, json({{"periodFrom", p.today}, {"periodTo", p.today}, {"gross", "121.00"}}).dump())
                .bind(3, p.f.service().nowIso())
                .run();
            statement = db.lastId();
            // statementRecord puts the statement into the question's facts. The one option offered
            // is NOT_SALES.
            key = "q" + std::to_string(openQuestion(db, org, "SALES_REVIEW", {{"statement", statementRecord(db, org, statement)}},
                                                    json::array({"NOT_SALES"}), false, p.f.service().nowIso()));
            // A manager of the business (a bookkeeper's membership counts as one).
            auto office = db.prepare("SELECT id FROM users WHERE email = 'office@quorvel.test'");
            QVERIFY(office.step());
            db.prepare("INSERT INTO memberships(user_id, org_id, role) VALUES(?, ?, 'MANAGER')").bind(1, office.integer(0)).bind(2, org).run();
        }
        // Finds the statement by its id, compared as a string, or gives "missing" when it is not
        // listed.
        const auto stateOf = [&] {
            for (const json& s : p.call("GET", "/sales-statements").body)
                if (s.value("id", "") == std::to_string(statement)) return s.value("state", "");
            return std::string("missing");
        };
        QCOMPARE(stateOf(), std::string("NEEDS_REVIEW"));

        const std::string manager = p.f.signIn("office@quorvel.test");
        // The manager gets 403 OWNER_ONLY. The statement stays in review and the question stays
        // open.
        const Reply refused = p.f.call("POST", p.base + "/questions/answer", {{"key", key}, {"option", "NOT_SALES"}}, manager);
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.message(), std::string("OWNER_ONLY"));
        QCOMPARE(stateOf(), std::string("NEEDS_REVIEW"));
        QVERIFY(p.question("SALES_REVIEW").is_object());

        // The owner's answer moves the statement to SET_ASIDE and closes the question.
        QCOMPARE(p.call("POST", "/questions/answer", {{"key", key}, {"option", "NOT_SALES"}}).status, 200);
        QCOMPARE(stateOf(), std::string("SET_ASIDE"));
        QVERIFY(p.question("SALES_REVIEW").is_null());
    }
};

QTEST_GUILESS_MAIN(QuestionsTest)
#include "tst_questions.moc"
