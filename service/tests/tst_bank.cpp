// The bank: IBAN check digits, a connection's life (consent, expiry, a pending one abandoned,
// disconnecting), fetching lines that agree with the books, and booking a line so that the bank
// book, the purchases book, the ledger and the VAT return move together.
#include "bank.h"
#include "books.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

#include <set>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

const auto kMay2026 = std::chrono::system_clock::from_time_t(1'778'407'200);  // 2026-05-10T10:00:00Z

std::int64_t centsOf(const json& object, const char* key) {
    const json value = memberOf(object, key);
    return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

// The consent token at the end of an authUrl.
std::string tokenOf(const std::string& authUrl) { return authUrl.substr(authUrl.rfind('/') + 1); }

}  // namespace

class BankTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;
    std::string token;
    std::string base;

    json get(const std::string& path) {
        const Reply reply = fx->call("GET", base + path, nullptr, token);
        if (reply.status != 200) qWarning("GET %s: %d %s", path.c_str(), reply.status, reply.raw.c_str());
        return reply.body;
    }
    Reply post(const std::string& path, const json& body = json::object()) { return fx->call("POST", base + path, body, token); }

    json connections() { return get("/connections").value("connections", json::array()); }

    // Connects "Polderbank" and answers the consent page; the connection's id.
    std::string connect(const char* answer = "approve") {
        const Reply started = post("/connections/bank", {{"institution", "Polderbank"}});
        if (started.status != 201) return {};
        const std::string consent = tokenOf(started.member("authUrl").get<std::string>());
        if (answer) fx->call("POST", "/bank-consent/" + consent + "/" + answer);
        return std::to_string(started.member("id").get<std::int64_t>());
    }

    // The open line whose description holds `part`.
    json openLine(const std::string& part) {
        for (const json& t : get("/bank/transactions?status=OPEN"))
            if (t.value("description", "").find(part) != std::string::npos) return t;
        return nullptr;
    }

    std::int64_t closing(const std::string& code, const std::string& to) {
        const json tb = get("/books/trial-balance?from=2026-01-01&to=" + to);
        for (const json& a : tb.value("accounts", json::array()))
            if (a.value("code", "") == code) return centsOf(a, "closingCents");
        return 0;
    }

private slots:
    void init() {
        fx = std::make_unique<ServiceFixture>();
        QVERIFY(fx->pinClock(kMay2026));
        token = fx->signIn("demo@quorvel.test");
        const Reply orgs = fx->call("GET", "/organizations", nullptr, token);
        base = "/organizations/" + std::to_string(orgs.body[0].value("id", std::int64_t{0}));
    }

    void ibanCheckDigits_data() {
        QTest::addColumn<QString>("iban");
        QTest::addColumn<bool>("valid");
        QTest::newRow("Dutch, compact") << "NL91ABNA0417164300" << true;
        QTest::newRow("Dutch, in groups") << "NL91 ABNA 0417 1643 00" << true;
        QTest::newRow("German") << "DE89370400440532013000" << true;
        QTest::newRow("a digit changed") << "NL91ABNA0417164301" << false;
        QTest::newRow("two digits swapped") << "NL91ABNA0417163400" << false;
        QTest::newRow("Dutch, one digit short") << "NL91ABNA041716430" << false;
        QTest::newRow("Dutch bank code with a digit") << "NL02AB1A0417164300" << false;
        QTest::newRow("no country") << "9191ABNA0417164300" << false;
        QTest::newRow("punctuation") << "NL91-ABNA-0417-1643" << false;
        QTest::newRow("empty") << "" << false;
    }
    void ibanCheckDigits() {
        QFETCH(QString, iban);
        QFETCH(bool, valid);
        QCOMPARE(ibanValid(iban.toStdString()), valid);
    }

    // The generator: every account it names passes the check, references are unique, the same
    // input gives the same lines, and the books' open items come back as payments.
    void generatedLinesAgreeWithTheirInput() {
        GeneratorInput input{7, "2026-03-01", "2026-06-30", 12'345, 16'800,
                             {{41, "Meelfabriek Holland", "MF-1001", "2026-03-15", 10'900}}};
        const auto lines = generateBankLines(input);
        QVERIFY(lines.size() > 20);
        std::set<std::string> references;
        int payouts = 0, vat = 0, invoice = 0;
        for (const GeneratedLine& l : lines) {
            if (!l.iban.empty()) QVERIFY2(ibanValid(l.iban), l.iban.c_str());
            QVERIFY2(references.insert(l.reference).second, l.reference.c_str());
            QVERIFY(l.amountCents != 0);
            if (l.counterparty == "Betaalnet Pinservice") payouts += static_cast<int>(l.amountCents == 12'345);
            if (l.description.find("Omzetbelasting") != std::string::npos) vat += static_cast<int>(l.amountCents == -16'800);
            if (l.description.find("MF-1001") != std::string::npos) {
                invoice += 1;
                QCOMPARE(l.date, std::string("2026-03-15"));
                QCOMPARE(l.amountCents, std::int64_t{-10'900});
            }
        }
        QCOMPARE(payouts, 1);
        QCOMPARE(vat, 1);
        QCOMPARE(invoice, 1);
        QCOMPARE(generateBankLines(input).size(), lines.size());
        QCOMPARE(generateBankLines(input).back().reference, lines.back().reference);
        QCOMPARE(dutchIban("QVBK", 1234567890ULL).size(), std::size_t{18});
    }

    // The provider, the consent page and the 90 days of consent.
    void consentLinksAndRunsOut() {
        const json available = get("/connections").value("available", json::object());
        QCOMPARE_JSON(available["bank"]["providers"], json::array({"ENABLE_BANKING"}));
        QCOMPARE_JSON(available["bank"]["environment"], json("SANDBOX"));
        QVERIFY(get("/connections/banks")["banks"].size() >= 3);

        const Reply started = post("/connections/bank", {{"institution", "Polderbank"}});
        QCOMPARE(started.status, 201);
        QCOMPARE_JSON(started.member("status"), json("PENDING"));
        const std::string url = started.member("authUrl").get<std::string>();
        QVERIFY2(url.rfind(fx->service().origin() + "/pilot-api/bank-consent/", 0) == 0, url.c_str());
        QCOMPARE_JSON(connections()[0]["status"], json("PENDING"));
        // A second connection waits until this one is answered, refused or gone.
        QCOMPARE(post("/connections/bank", {{"institution", "Duinbank"}}).status, 409);

        const Reply page = fx->call("GET", "/bank-consent/" + tokenOf(url));
        QCOMPARE(page.status, 200);
        QVERIFY(page.raw.find("Polderbank") != std::string::npos);
        QVERIFY(page.raw.find("/approve") != std::string::npos);
        QCOMPARE(fx->call("POST", "/bank-consent/" + tokenOf(url) + "/approve").status, 200);
        QCOMPARE(fx->call("POST", "/bank-consent/" + tokenOf(url) + "/approve").status, 409);
        QCOMPARE(fx->call("GET", "/bank-consent/unknown-token").status, 404);

        json linked = connections()[0];
        QCOMPARE_JSON(linked["status"], json("LINKED"));
        QCOMPARE_JSON(linked["consent_expires_at"], json("2026-08-08T10:00:00Z"));
        QCOMPARE(post("/connections/" + linked["id"].dump() + "/sync").status, 200);
        QVERIFY(connections()[0].contains("last_synced_at"));

        // A day before the end it still works; on the day it has run out. (A session does not last
        // that long: sign in again.)
        QVERIFY(fx->pinClock(kMay2026 + std::chrono::hours(24 * 89)));
        token = fx->signIn("demo@quorvel.test");
        QCOMPARE_JSON(connections()[0]["status"], json("LINKED"));
        QVERIFY(fx->pinClock(kMay2026 + std::chrono::hours(24 * 90)));
        token = fx->signIn("demo@quorvel.test");
        QCOMPARE_JSON(connections()[0]["status"], json("EXPIRED"));
        const Reply late = post("/connections/" + linked["id"].dump() + "/sync");
        QCOMPARE(late.status, 409);
        QCOMPARE(late.message(), std::string("CONSENT_EXPIRED"));
        // Expired consent does not stand in the way of a new connection.
        QCOMPARE(post("/connections/bank", {{"institution", "Polderbank"}}).status, 201);
    }

    // A consent abandoned or refused never traps the owner: the pending one can be stopped, and it
    // runs out by itself after an hour.
    void abandonedConsentDoesNotTrap() {
        const std::string pending = connect(nullptr);
        QVERIFY(!pending.empty());
        QCOMPARE(post("/connections/" + pending + "/sync").status, 409);
        QCOMPARE(post("/connections/" + pending + "/disconnect").status, 200);
        QVERIFY(connections().empty());
        QCOMPARE(post("/connections/" + pending + "/disconnect").status, 404);

        const std::string refused = connect("refuse");
        QVERIFY(connections().empty());

        connect(nullptr);
        QVERIFY(fx->pinClock(kMay2026 + std::chrono::minutes(59)));
        QCOMPARE_JSON(connections()[0]["status"], json("PENDING"));
        QVERIFY(fx->pinClock(kMay2026 + std::chrono::minutes(61)));
        QCOMPARE_JSON(connections()[0]["status"], json("EXPIRED"));
        QCOMPARE(post("/connections/bank", {{"institution", "Duinbank"}}).status, 201);
    }

    // Fetching from the day after the books' last bank line: the open invoice, the card payout and
    // the VAT the filed return asks for come back as certain suggestions; a second fetch adds
    // nothing; the month's charges delivered twice wait as a possible duplicate.
    void fetchAgreesWithTheBooks() {
        const std::string id = connect();
        const Reply first = post("/connections/" + id + "/sync");
        QCOMPARE(first.status, 200);
        QCOMPARE_JSON(first.member("from"), json("2026-03-04"));
        QVERIFY(first.member("added").get<int>() > 10);
        QCOMPARE_JSON(first.member("duplicates"), json(1));
        QCOMPARE_JSON(post("/connections/" + id + "/sync").member("added"), json(0));

        const json invoices = get("/invoices/open");
        std::string mf;
        for (const json& i : invoices)
            if (i.value("invoice_number", "") == "MF-1001") mf = i.value("id", "");
        QVERIFY(!mf.empty());

        const json payment = openLine("Factuur MF-1001");
        QCOMPARE_JSON(payment["amount_cents"], json(-10'900));
        QCOMPARE_JSON(payment["suggestion"]["category"], json("SUPPLIER_INVOICE"));
        QCOMPARE_JSON(payment["suggestion"]["confidence"], json("high"));
        QCOMPARE_JSON(payment["suggestion"]["invoiceId"], json(mf));
        QCOMPARE_JSON(payment["bookingBlocked"], json(false));
        const json payout = openLine("Uitbetaling pinbetalingen");
        QCOMPARE_JSON(payout["amount_cents"], json(20'000));
        QCOMPARE_JSON(payout["suggestion"]["category"], json("CARD_SETTLEMENT"));
        QCOMPARE_JSON(payout["suggestion"]["confidence"], json("high"));
        const json vat = openLine("Omzetbelasting");
        QCOMPARE_JSON(vat["suggestion"]["category"], json("VAT_PAYMENT"));
        QCOMPARE_JSON(vat["suggestion"]["confidence"], json("high"));

        int duplicates = 0;
        for (const json& t : get("/bank/transactions?status=OPEN"))
            if (t.value("duplicate", false)) {
                ++duplicates;
                QCOMPARE_JSON(t["bookingBlocked"], json(true));
                QCOMPARE_JSON(t["status"], json("REVIEW_DUPLICATE"));
            }
        QCOMPARE(duplicates, 2);  // the seeded one and the fetched one
    }

    // Booking the invoice's payment and a card payment: the bank line is booked, the invoice paid,
    // the ledger and the VAT return move by exactly the amounts, and the entry balances.
    void bookingMovesEveryBookTogether() {
        post("/connections/" + connect() + "/sync");
        const json payment = openLine("Factuur MF-1001");
        const std::int64_t bank = closing("1100", "2026-06-30"), payables = closing("1600", "2026-06-30");

        Reply booked = post("/bank/transactions/" + payment["id"].get<std::string>() + "/book", payment["suggestion"]);
        QCOMPARE(booked.status, 200);
        QCOMPARE(closing("1100", "2026-06-30"), bank - 10'900);
        QCOMPARE(closing("1600", "2026-06-30"), payables + 10'900);
        bool seen = false;
        for (const json& l : get("/books/bank-lines?from=2026-03-01&to=2026-03-31"))
            if (l.value("description", "").find("MF-1001") != std::string::npos) {
                seen = true;
                QCOMPARE_JSON(l["status"], json("BOOKED"));
                QCOMPARE_JSON(l["invoices"], json("MF-1001"));
            }
        QVERIFY(seen);
        for (const json& i : get("/books/purchase-invoices?from=2026-01-01&to=2026-01-31"))
            if (i.value("invoice_number", "") == "MF-1001") QCOMPARE_JSON(i["remaining_cents"], json(0));
        QVERIFY(openLine("Factuur MF-1001").is_null());
        // Booked once only.
        QCOMPARE(post("/bank/transactions/" + payment["id"].get<std::string>() + "/book", payment["suggestion"]).status, 409);

        // A card payment as a cost of 21 %: the receipt's VAT is input VAT of its quarter.
        json card;
        for (const json& t : get("/bank/transactions?status=OPEN"))
            if (t.value("description", "").rfind("BEA", 0) == 0 && t["booking_date"].get<std::string>() >= "2026-04") card = t;
        QVERIFY(!card.is_null());
        const std::string day = card["booking_date"].get<std::string>().substr(0, 10);
        const std::int64_t gross = -card["amount_cents"].get<std::int64_t>();
        const std::int64_t vatShare = (gross * 21 * 2 + 121) / 242;
        const json before = get("/vat/" + day);
        booked = post("/bank/transactions/" + card["id"].get<std::string>() + "/book",
                      {{"category", "EXPENSE"}, {"expenseCode", "6100"}});
        QCOMPARE(booked.status, 200);
        const json after = get("/vat/" + day);
        QCOMPARE(centsOf(after["cents"], "5b"), centsOf(before["cents"], "5b") + vatShare);
        QCOMPARE(closing("6100", "2026-06-30"), gross - vatShare);
        const json entry = get("/books/journals/" + std::to_string(booked.member("entryId").get<std::int64_t>()));
        std::int64_t debit = 0, credit = 0;
        for (const json& l : entry["lines"]) {
            debit += centsOf(l, "debitCents");
            credit += centsOf(l, "creditCents");
        }
        QCOMPARE(debit, credit);
        QCOMPARE(debit, gross);
        // Now the payment misses its receipt.
        const json missing = get("/bank/missing-documents");
        QCOMPARE(missing.size(), std::size_t{1});
        QCOMPARE_JSON(missing[0]["counterparty"], card["counterparty"]);
        QCOMPARE_JSON(missing[0]["totalCents"], json(gross));
    }

    // What a booking refuses, and that a refusal leaves the line open and the books unchanged.
    void bookingRefusals_data() {
        QTest::addColumn<QString>("line");  // part of the description
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("money out as a payout") << "Factuur MF-1001" << R"({"category":"CARD_SETTLEMENT"})" << 422 << "WRONG_DIRECTION";
        QTest::newRow("unknown category") << "Factuur MF-1001" << R"({"category":"GIFT"})" << 422 << "INVALID_CATEGORY";
        QTest::newRow("invoice missing") << "Factuur MF-1001" << R"({"category":"SUPPLIER_INVOICE"})" << 422 << "INVOICE_REQUIRED";
        QTest::newRow("invoice not open") << "Factuur MF-1001" << R"({"category":"SUPPLIER_INVOICE","invoiceId":"999999"})" << 422
                                          << "INVOICE_NOT_OPEN";
        QTest::newRow("unknown cost type") << "Salaris" << R"({"category":"EXPENSE","expenseCode":"9999"})" << 422
                                           << "INVALID_EXPENSE_CODE";
        QTest::newRow("possible duplicate") << "Kosten zakelijke rekening maart" << R"({"category":"EXPENSE","expenseCode":"6500"})"
                                            << 409 << "POSSIBLE_DUPLICATE";
    }
    void bookingRefusals() {
        QFETCH(QString, line);
        QFETCH(QString, choice);
        QFETCH(int, status);
        QFETCH(QString, code);
        post("/connections/" + connect() + "/sync");
        json target;
        for (const json& t : get("/bank/transactions?status=OPEN"))
            if (t.value("description", "").find(line.toStdString()) != std::string::npos &&
                (code != "POSSIBLE_DUPLICATE" || t.value("duplicate", false)))
                target = t;
        QVERIFY(!target.is_null());
        const std::int64_t bank = closing("1100", "2026-12-31");
        const Reply reply = post("/bank/transactions/" + target["id"].get<std::string>() + "/book", json::parse(choice.toStdString()));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.message(), code.toStdString());
        QCOMPARE(closing("1100", "2026-12-31"), bank);
        QVERIFY(!openLine(line.toStdString()).is_null());
    }

    // A possible duplicate is booked only after the owner says it is a line of its own; removed,
    // it is gone without trace.
    void duplicateIsResolvedByTheOwner() {
        post("/connections/" + connect() + "/sync");
        std::vector<json> duplicates;
        for (const json& t : get("/bank/transactions?status=OPEN"))
            if (t.value("duplicate", false)) duplicates.push_back(t);
        QCOMPARE(duplicates.size(), std::size_t{2});
        const std::string keep = duplicates[0]["id"], drop = duplicates[1]["id"];
        QCOMPARE(post("/bank/transactions/" + keep + "/not-duplicate").status, 200);
        QCOMPARE(post("/bank/transactions/" + keep + "/book", {{"category", "EXPENSE"}, {"expenseCode", "6500"}}).status, 200);
        QCOMPARE(post("/bank/transactions/" + drop + "/remove-duplicate").status, 200);
        QCOMPARE(post("/bank/transactions/" + drop + "/book", {{"category", "EXPENSE"}}).status, 404);
        QCOMPARE(post("/bank/transactions/" + keep + "/remove-duplicate").status, 409);
    }

    // A line in a filed quarter is shown blocked and refused by the journal.
    void filedQuarterRefusesTheBooking() {
        post("/connections/" + connect() + "/sync");
        const json payment = openLine("Factuur MF-1001");
        QCOMPARE(post("/vat-filings", {{"confirmSubmitted", true}, {"reference", "Q1-TEST"}, {"date", "2026-03-01"}}).status, 201);
        QCOMPARE_JSON(openLine("Factuur MF-1001")["bookingBlocked"], json(true));
        const Reply reply = post("/bank/transactions/" + payment["id"].get<std::string>() + "/book", payment["suggestion"]);
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.message(), std::string("PERIOD_FILED"));
    }
};

QTEST_GUILESS_MAIN(BankTest)
#include "tst_bank.moc"
