// Statement files: the lines of an imported file are stored once, recognised by the bank's own
// reference against what was fetched or imported before; a fetch after an import covers the days
// the file did not hold; a refused line stores nothing of the file.
#include "bank.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

#include <map>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

const auto kMay2026 = std::chrono::system_clock::from_time_t(1'778'407'200);  // 2026-05-10T10:00:00Z

std::string tokenOf(const std::string& authUrl) { return authUrl.substr(authUrl.rfind('/') + 1); }

// One of the test seed's businesses with the owner signed in, the clock on 10 May 2026.
struct Business {
    ServiceFixture fx;
    std::string token, base;
    Business() {
        fx.pinClock(kMay2026);
        token = fx.signIn("demo@quorvel.test");
        base = "/organizations/" + std::to_string(fx.call("GET", "/organizations", nullptr, token).body[0].value("id", std::int64_t{0}));
    }
    Reply post(const std::string& path, const json& body = json::object()) { return fx.call("POST", base + path, body, token); }
    // Connected to "Polderbank" with consent given; the connection's id.
    std::string connect() {
        const Reply started = post("/connections/bank", {{"institution", "Polderbank"}});
        fx.call("POST", "/bank-consent/" + tokenOf(started.member("authUrl").get<std::string>()) + "/approve");
        return std::to_string(started.member("id").get<std::int64_t>());
    }
    // The lines with a bank reference, by reference, as the import route takes them.
    std::map<std::string, json> held() {
        std::lock_guard guard(fx.service().lock());
        auto rows = fx.service().store().prepare(
            "SELECT reference, booking_date, counterparty, description, amount_cents, COALESCE(counterparty_iban, ''), "
            "status FROM bank_lines WHERE reference IS NOT NULL ORDER BY id");
        std::map<std::string, json> lines;
        while (rows.step())
            lines[rows.text(0)] = {{"reference", rows.text(0)},    {"date", rows.text(1)},
                                   {"counterparty", rows.text(2)}, {"description", rows.text(3)},
                                   {"amount_cents", rows.integer(4)}, {"iban", rows.text(5)}, {"status", rows.text(6)}};
        return lines;
    }
    std::int64_t count(const std::string& sql) {
        std::lock_guard guard(fx.service().lock());
        auto row = fx.service().store().prepare(sql);
        row.step();
        return row.integer(0);
    }
};

json fileOf(const json& lines) { return {{"fileName", "afschrift.xml"}, {"format", "CAMT053"}, {"lines", lines}}; }

json asSent(json line) {
    line.erase("status");
    return line;
}

}  // namespace

class BankImportTest : public QObject {
    Q_OBJECT

private slots:
    // The account's lines as the bank's fetch delivers them (another service with the same seed):
    // one line of April imported first, then the fetch brings every other line and that one not
    // again; booking it and importing the file again books nothing twice.
    void importThenFetchHoldsEachLineOnce() {
        std::map<std::string, json> fetched;
        {
            Business other;
            QCOMPARE(other.post("/connections/" + other.connect() + "/sync").status, 200);
            fetched = other.held();
        }
        QVERIFY(fetched.size() > 10);
        json salary;
        for (const auto& [reference, line] : fetched)
            if (line["description"].get<std::string>().find("Salaris april") != std::string::npos) salary = asSent(line);
        QVERIFY(salary.is_object());

        Business b;
        const Reply imported = b.post("/bank/import", fileOf(json::array({salary})));
        QCOMPARE(imported.status, 201);
        QCOMPARE_JSON(imported.member("added"), json(1));
        QCOMPARE_JSON(imported.member("known"), json(0));
        const std::string conn = b.connect();
        const Reply sync = b.post("/connections/" + conn + "/sync");
        QCOMPARE(sync.status, 200);
        QCOMPARE_JSON(sync.member("from"), json("2026-03-04"));
        QCOMPARE_JSON(sync.member("added"), json(static_cast<int>(fetched.size()) - 1));
        const std::map<std::string, json> held = b.held();
        QCOMPARE(held.size(), fetched.size());
        for (const auto& [reference, line] : fetched) {
            QVERIFY2(held.count(reference), reference.c_str());
            QCOMPARE_JSON(asSent(held.at(reference)), asSent(line));
        }

        // Booked once; the same file again adds nothing and leaves the booking alone.
        std::string id;
        for (const json& t : b.fx.call("GET", b.base + "/bank/transactions?status=OPEN", nullptr, b.token).body)
            if (t.value("description", "") == salary["description"]) id = t.value("id", "");
        QVERIFY(!id.empty());
        QCOMPARE(b.post("/bank/transactions/" + id + "/book", {{"category", "WAGES"}}).status, 200);
        const std::int64_t entries = b.count("SELECT COUNT(*) FROM journal_entries WHERE source = 'BANK_LINE'");
        const Reply again = b.post("/bank/import", fileOf(json::array({salary})));
        QCOMPARE(again.status, 201);
        QCOMPARE_JSON(again.member("added"), json(0));
        QCOMPARE_JSON(again.member("known"), json(1));
        QCOMPARE_JSON(b.post("/connections/" + conn + "/sync").member("added"), json(0));
        QCOMPARE(b.count("SELECT COUNT(*) FROM journal_entries WHERE source = 'BANK_LINE'"), entries);
        QCOMPARE_JSON(b.held().at(salary["reference"].get<std::string>())["status"], json("BOOKED"));
    }

    // A fetch first, then the bank's file of the same days with one line more: only that one is new.
    void fetchThenImportAddsOnlyTheNewLines() {
        Business b;
        QCOMPARE(b.post("/connections/" + b.connect() + "/sync").status, 200);
        const std::map<std::string, json> fetched = b.held();
        json lines = json::array();
        for (const auto& [reference, line] : fetched) lines.push_back(asSent(line));
        lines.push_back({{"reference", "FILE-0001"}, {"date", "2026-05-09"}, {"counterparty", "Drukkerij Letterzet"},
                         {"iban", "NL91ABNA0417164300"}, {"description", "Factuur 2026-118"}, {"amount_cents", -24'200}});
        const Reply imported = b.post("/bank/import", fileOf(lines));
        QCOMPARE(imported.status, 201);
        QCOMPARE_JSON(imported.member("added"), json(1));
        QCOMPARE_JSON(imported.member("known"), json(static_cast<int>(fetched.size())));
        QCOMPARE(b.held().size(), fetched.size() + 1);
        QCOMPARE_JSON(b.held().at("FILE-0001")["status"], json("OPEN"));
    }

    // A line equal to one held (day, amount, counterparty, description) under another reference
    // waits as a possible duplicate; the same line twice in one file too.
    void equalLineUnderAnotherReferenceIsAPossibleDuplicate() {
        Business b;
        const json line = {{"reference", "A-1"}, {"date", "2026-05-04"}, {"counterparty", "Huisbank Zakelijk"},
                           {"description", "Kosten zakelijke rekening april"}, {"amount_cents", -1'850}};
        json twin = line;
        twin["reference"] = "A-2";
        const Reply imported = b.post("/bank/import", fileOf(json::array({line, twin})));
        QCOMPARE(imported.status, 201);
        QCOMPARE_JSON(imported.member("added"), json(2));
        QCOMPARE_JSON(imported.member("duplicates"), json(1));
        QCOMPARE_JSON(b.held().at("A-1")["status"], json("OPEN"));
        QCOMPARE_JSON(b.held().at("A-2")["status"], json("REVIEW_DUPLICATE"));
    }

    // A refused line stores nothing of the file; the refusal names the line.
    void refusedFileStoresNothing_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const char* good = R"({"reference":"R-1","date":"2026-05-04","counterparty":"X","description":"Y","amount_cents":-100})";
        auto file = [&](const char* second, const char* format = "CAMT053") {
            return QString(R"({"fileName":"a.xml","format":"%1","lines":[%2,%3]})").arg(format, good, second);
        };
        QTest::newRow("no lines") << R"({"fileName":"a.xml","format":"MT940","lines":[]})" << 422 << "NO_LINES";
        QTest::newRow("unknown format") << file(R"({"reference":"R-2","date":"2026-05-04","amount_cents":5})", "CSV") << 422
                                        << "INVALID_FORMAT";
        QTest::newRow("day that does not exist") << file(R"({"reference":"R-2","date":"2026-02-30","amount_cents":5})")
                                                 << 422 << "INVALID_LINE_2";
        QTest::newRow("day as written in the file") << file(R"({"reference":"R-2","date":"260504","amount_cents":5})") << 422
                                                    << "INVALID_LINE_2";
        QTest::newRow("no reference") << file(R"({"date":"2026-05-04","amount_cents":5})") << 422 << "INVALID_LINE_2";
        QTest::newRow("amount in euros") << file(R"({"reference":"R-2","date":"2026-05-04","amount_cents":5.5})") << 422
                                         << "INVALID_LINE_2";
        QTest::newRow("amount of nothing") << file(R"({"reference":"R-2","date":"2026-05-04","amount_cents":0})") << 422
                                           << "INVALID_LINE_2";
        QTest::newRow("IBAN with wrong check digits")
            << file(R"({"reference":"R-2","date":"2026-05-04","amount_cents":5,"iban":"NL92ABNA0417164300"})") << 422
            << "INVALID_LINE_2";
        QTest::newRow("control byte in the description")
            << file(R"({"reference":"R-2","date":"2026-05-04","amount_cents":5,"description":"a\u0007b"})") << 422
            << "INVALID_LINE_2";
        QTest::newRow("line that is no object") << file(R"("R-2")") << 422 << "INVALID_LINE_2";
    }
    void refusedFileStoresNothing() {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        Business b;
        const std::int64_t before = b.count("SELECT COUNT(*) FROM bank_lines");
        const Reply reply = b.post("/bank/import", json::parse(body.toStdString()));
        QCOMPARE(reply.status, status);
        QCOMPARE(QString::fromStdString(reply.message()), code);
        QCOMPARE(b.count("SELECT COUNT(*) FROM bank_lines"), before);
        QCOMPARE(b.count("SELECT COUNT(*) FROM bank_imports"), 0);
    }
};

QTEST_MAIN(BankImportTest)
#include "tst_bank_import.moc"
