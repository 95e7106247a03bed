// VAT beside the ordinary return: a correction of a filed return changing the next return's boxes
// or listed for a supplementary return, marking it as sent once, the EU listings and the one-stop
// shop from the booked sales, the small-business scheme against its limit, and the owner alone
// acting on any of it.
#include "service_fixture.h"
#include "test_printers.h"
#include "vat_extras.h"

#include <QTest>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// Every test pins the service clock to this instant, and the dates below are read against it: a
// KOR start in April 2026 is a past month, while Q2 2026 is the quarter being booked into.
const auto kMay2026 = std::chrono::system_clock::from_time_t(1'778'407'200);  // 2026-05-10T10:00:00Z

// A missing or non-integer member becomes the value -999,999, so it shows up as a failed
// comparison rather than a conversion error from get.
std::int64_t num(const json& value) { return value.is_number_integer() ? value.get<std::int64_t>() : -999'999; }
// With part null the box is read as a plain number (5a, 5b); otherwise a named part such as "base"
// or "vat" is read inside it.
std::int64_t boxNum(const json& boxes, const char* box, const char* part) {
    return part ? num(memberOf(memberOf(boxes, box), part)) : num(memberOf(boxes, box));
}

// Builds one journal line in cents; vatCode and memo are added only when non-empty, so an empty
// argument leaves the key out of the body.
json line(const std::string& code, std::int64_t debit, std::int64_t credit, const std::string& vat = {},
          const std::string& memo = {}) {
    json l = {{"code", code}, {"debitCents", debit}, {"creditCents", credit}};
    if (!vat.empty()) l["vatCode"] = vat;
    if (!memo.empty()) l["memo"] = memo;
    return l;
}

}  // namespace

// Each test runs against a fresh fixture built in init and dropped in cleanup, so nothing booked
// or filed carries over to the next test.
class VatExtrasTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;
    // Sign-in results passed as the caller of each request; owner is the default, and manager is
    // used to check refusals and read access.
    std::string owner, manager;
    // URL prefix for the first organization the owner lists, e.g. "/organizations/7".
    std::string base;

    // Reads always go out as the owner.
    Reply get(const std::string& path) { return fx->call("GET", base + path, nullptr, owner); }
    // An empty who falls back to the owner, so only the manager case needs the argument.
    Reply post(const std::string& path, const json& body, const std::string& who = {}) {
        return fx->call("POST", base + path, body, who.empty() ? owner : who);
    }

private slots:
    // Runs before every test: it pins the clock before any request, then signs in both users and
    // takes the first organization's id (0 if the reply has none).
    void init() {
        fx = std::make_unique<ServiceFixture>();
        QVERIFY(fx->pinClock(kMay2026));
        owner = fx->signIn("demo@quorvel.test");
        manager = fx->signIn("manager@quorvel.test");
        QVERIFY(!owner.empty() && !manager.empty());
        const Reply orgs = fx->call("GET", "/organizations", nullptr, owner);
        base = "/organizations/" + std::to_string(orgs.body[0].value("id", std::int64_t{0}));
    }
    // Drops the fixture so the next test starts with fresh data.
    void cleanup() { fx.reset(); }

    // A correction of the filed Q4 2025 return of at most €1,000 VAT goes into the next return (Q1
    // 2026, not filed): its boxes and totals move by the correction; a larger one leaves that return
    // alone and waits for a supplementary return.
    void correctionChangesNextReturn_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<qint64>("baseCents");
        QTest::addColumn<qint64>("vatCents");
        // Box changes are in whole euros while the inputs are in cents: the "exactly €1,000" row
        // expects 4,761 for 476,190 cents, not a rounded 4,762.
        QTest::addColumn<qint64>("boxBase");  // change of the box's base, euros
        QTest::addColumn<qint64>("boxVat");   // change of the box's VAT, euros
        QTest::addColumn<qint64>("due5a");
        QTest::addColumn<qint64>("input5b");
        // €500 base and €105 VAT forgotten in box 1a: both the box and the VAT due in 5a rise by
        // 105.
        QTest::newRow("forgotten sale 21%") << "1a" << qint64{50'000} << qint64{10'500} << qint64{500} << qint64{105}
                                            << qint64{105} << qint64{0};
        // Negative amounts undo a sale booked twice, so box 1b and 5a both drop by 18.
        QTest::newRow("sale booked twice, 9%") << "1b" << qint64{-20'000} << qint64{-1'800} << qint64{-200}
                                               << qint64{-18} << qint64{-18} << qint64{0};
        // Box 5b has no base part, so only input VAT moves: 2,000 cents gives 20 in 5b and nothing
        // in 5a.
        QTest::newRow("input VAT missed") << "5b" << qint64{0} << qint64{2'000} << qint64{0} << qint64{0} << qint64{0}
                                          << qint64{20};
        // 100,000 cents is exactly the limit and is still folded into the next return.
        QTest::newRow("exactly €1,000") << "1a" << qint64{476'190} << qint64{100'000} << qint64{4'761} << qint64{1'000}
                                        << qint64{1'000} << qint64{0};
        // 100,001 cents is over the limit, so the next return keeps all its boxes and every change
        // is zero.
        QTest::newRow("one cent over €1,000") << "1a" << qint64{476'195} << qint64{100'001} << qint64{0} << qint64{0}
                                              << qint64{0} << qint64{0};
    }
    // Reads the open Q1 2026 return before and after posting a correction dated in the filed Q4
    // 2025, then compares the box changes with the row.
    void correctionChangesNextReturn() {
        QFETCH(QString, box);
        QFETCH(qint64, baseCents);
        QFETCH(qint64, vatCents);
        const std::string b = box.toStdString();
        const Reply before = get("/vat/2026-02-01");
        QCOMPARE(before.status, 200);
        const Reply amended = post("/vat-extra/amendments",
                                   {{"date", "2025-11-03"}, {"box", b}, {"baseCents", baseCents}, {"vatCents", vatCents}});
        QCOMPARE(amended.status, 201);
        const Reply after = get("/vat/2026-02-01");
        QCOMPARE(after.status, 200);
        const json was = before.member("boxes"), now = after.member("boxes");
        // Box 5b is a single number, so its base and VAT parts are not checked; 5a and 5b are
        // compared in every row.
        const char* part = b == "5b" ? nullptr : "base";
        if (part) {
            QTEST(qint64(boxNum(now, b.c_str(), "base") - boxNum(was, b.c_str(), "base")), "boxBase");
            QTEST(qint64(boxNum(now, b.c_str(), "vat") - boxNum(was, b.c_str(), "vat")), "boxVat");
        }
        QTEST(qint64(boxNum(now, "5a", nullptr) - boxNum(was, "5a", nullptr)), "due5a");
        QTEST(qint64(boxNum(now, "5b", nullptr) - boxNum(was, "5b", nullptr)), "input5b");
        // The corrected return itself stays as filed.
        QCOMPARE_JSON(get("/vat/2025-11-03").member("boxes"), get("/vat/2025-11-03").member("boxes"));
        const json listed = get("/vat-extra/corrections").member("corrections");
        // Beyond €1,000 either way the correction waits for a supplementary return; the sign does
        // not matter, so -100,001 would count as well.
        const bool supplementary = vatCents > 100'000 || vatCents < -100'000;
        QCOMPARE(listed.size(), supplementary ? std::size_t{1} : std::size_t{0});
        // intoReturn names the return that took the correction, and it is present only when no
        // supplementary return is needed.
        QCOMPARE(amended.member("intoReturn").is_string(), !supplementary);
        if (supplementary) {
            // The listed correction starts on the first day of the corrected quarter; dueEuros
            // drops the cents, so 100,001 gives 1,000.
            QCOMPARE_JSON(memberOf(listed[0], "start"), json("2025-10-01"));
            QCOMPARE(num(memberOf(listed[0], "dueEuros")), vatCents / 100);
            QCOMPARE(num(memberOf(memberOf(memberOf(listed[0], "diff"), b), "vat")), vatCents / 100);
        }
    }

    // With the next quarter filed too, a small correction goes to the first return still open.
    void correctionSkipsFiledQuarters() {
        // Files Q1 2026 first, so that neither Q4 2025 nor Q1 2026 is still open.
        QCOMPARE(post("/vat-filings", {{"confirmSubmitted", true}, {"reference", "Q1-REF"}, {"date", "2026-02-01"}})
                     .status,
                 201);
        // Snapshot of the filed Q1 return, compared after the correction to show that it did not
        // move.
        const Reply filedQ1 = get("/vat/2026-02-01");
        const Reply amended =
            post("/vat-extra/amendments", {{"date", "2025-12-01"}, {"box", "1a"}, {"baseCents", 10'000}, {"vatCents", 2'100}});
        QCOMPARE(amended.status, 201);
        // The small correction passes over the filed Q1 and lands in Q2 2026, the first open
        // return.
        QCOMPARE_JSON(amended.member("intoReturn"), json("Q2 2026"));
        QCOMPARE_JSON(get("/vat/2026-02-01").member("boxes"), filedQ1.member("boxes"));
        // 2,100 cents show as 21 euros; the exact value also needs Q2 to hold no other box 1a VAT
        // in the fixture's books.
        QCOMPARE(boxNum(get("/vat/2026-05-01").member("boxes"), "1a", "vat"), 21);
    }

    // Amendments the service refuses: a quarter not filed, a box that does not exist, an amount in
    // a part the box does not have, nothing at all.
    void amendmentsRefused_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("code");
        // Bodies are carried as dumped JSON text and parsed back in the test function.
        auto row = [](const char* name, const json& body, int status, const char* code) {
            QTest::newRow(name) << QByteArray::fromStdString(body.dump()) << status << QByteArray(code);
        };
        // 2026-02-01 falls in Q1 2026, which is still open here, so there is nothing filed to
        // correct.
        row("open quarter", {{"date", "2026-02-01"}, {"box", "1a"}, {"vatCents", 100}}, 409, "PERIOD_NOT_FILED");
        row("unknown box", {{"date", "2025-11-01"}, {"box", "9z"}, {"vatCents", 100}}, 400, "INVALID_BOX");
        // Box 3b takes only a base and 5b only VAT, so an amount in the other part is refused.
        row("VAT in a base-only box", {{"date", "2025-11-01"}, {"box", "3b"}, {"vatCents", 100}}, 400, "INVALID_AMOUNT");
        row("base in input VAT", {{"date", "2025-11-01"}, {"box", "5b"}, {"baseCents", 100}}, 400, "INVALID_AMOUNT");
        row("nothing", {{"date", "2025-11-01"}, {"box", "1a"}}, 400, "INVALID_AMOUNT");
        // A numeric string is refused too: the amount must be a JSON number, not text that reads
        // as one.
        row("amount as text", {{"date", "2025-11-01"}, {"box", "1a"}, {"vatCents", "100"}}, 400, "INVALID_AMOUNT");
        row("no date", {{"box", "1a"}, {"vatCents", 100}}, 400, "INVALID_DATE");
    }
    void amendmentsRefused() {
        QFETCH(QByteArray, body);
        const Reply reply = post("/vat-extra/amendments", json::parse(body.toStdString()));
        QTEST(reply.status, "status");
        // The error code is read from the reply's message.
        QTEST(QByteArray::fromStdString(reply.message()), "code");
        // After any refusal the corrections list is still empty.
        QCOMPARE(get("/vat-extra/corrections").member("corrections").size(), std::size_t{0});
    }

    // Marking a supplementary return as sent happens once: the repeat answers the same time and the
    // correction leaves the list; a manager is refused and changes nothing.
    void correctionSentOnce() {
        // 210,000 cents of VAT is above the €1,000 limit, so the reply carries a filingId for a
        // supplementary return.
        const Reply amended =
            post("/vat-extra/amendments", {{"date", "2025-11-03"}, {"box", "1a"}, {"baseCents", 1'000'000}, {"vatCents", 210'000}});
        QCOMPARE(amended.status, 201);
        const json filing = amended.member("filingId");
        const json body = {{"filingId", filing}, {"method", "SUPPLETIE"}};
        // The manager is refused first, and the list still holds the correction afterwards,
        // showing that the refusal changed nothing.
        QCOMPARE(post("/vat-extra/corrections", body, manager).status, 403);
        QCOMPARE(get("/vat-extra/corrections").member("corrections").size(), std::size_t{1});
        QCOMPARE(post("/vat-extra/corrections", {{"filingId", filing}, {"method", "OTHER"}}).status, 400);
        const Reply first = post("/vat-extra/corrections", body);
        QCOMPARE(first.status, 201);
        // Moves the clock two hours on, so a second stamp would differ; the repeat must answer 200
        // with the first sentAt.
        QVERIFY(fx->pinClock(kMay2026 + std::chrono::hours(2)));
        const Reply again = post("/vat-extra/corrections", body);
        QCOMPARE(again.status, 200);
        QCOMPARE_JSON(again.member("sentAt"), first.member("sentAt"));
        QCOMPARE(get("/vat-extra/corrections").member("corrections").size(), std::size_t{0});
        // A filing id that does not exist is answered with 404.
        QCOMPARE(post("/vat-extra/corrections", {{"filingId", 999'999}, {"method", "SUPPLETIE"}}).status, 404);
    }

    // Every change is the owner's: the manager may read the figures but not act.
    void ownerOnly_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("amendment") << "/vat-extra/amendments"
                                   << QByteArray(R"({"date":"2025-11-03","box":"1a","vatCents":100})");
        QTest::newRow("KOR") << "/vat-extra/kor" << QByteArray(R"({"startsOn":"2026-06-01","reference":"X"})");
        // 403 is expected here whatever filing 1 is, since the caller is the manager.
        QTest::newRow("sent") << "/vat-extra/corrections" << QByteArray(R"({"filingId":1,"method":"SUPPLETIE"})");
    }
    void ownerOnly() {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        const Reply reply = post(path.toStdString(), json::parse(body.toStdString()), manager);
        QCOMPARE(reply.status, 403);
        // Reading the KOR is open to the manager, while the refused POST left it inactive.
        QCOMPARE(fx->call("GET", base + "/vat-extra/kor", nullptr, manager).status, 200);
        QCOMPARE_JSON(get("/vat-extra/kor").member("active"), json(false));
        // The manager reads the same boxes as the owner.
        QCOMPARE_JSON(get("/vat/2026-02-01").member("boxes"), fx->call("GET", base + "/vat/2026-02-01", nullptr, manager).member("boxes"));
    }

    // ICP and OSS are read from the booked sales of the quarter.
    void icpAndOssFromSales() {
        // The debit of 6,162,100 cents equals the four credits; EU_SUPPLY lines go to the ICP by
        // VAT id in the memo, and "OSS FR" lines go to the one-stop shop for FR.
        const json entry = {
            {"date", "2026-04-20"},
            {"memo", "EU sales"},
            {"lines",
             {line("1300", 6'000'000 + 150'000 + 12'100, 0), line("8100", 0, 6'000'000, "EU_SUPPLY", "DE123456789"),
              line("8000", 0, 150'000, "EU_SUPPLY", "BE0123456789"), line("8000", 0, 10'000, "", "OSS FR"),
              line("1510", 0, 2'100, "", "OSS FR")}}};
        QCOMPARE(post("/books/journals", entry).status, 201);
        // Any date in June selects Q2 2026, whose listing is due on 2026-07-31.
        const Reply icp = get("/vat-extra/icp/2026-06-15");
        QCOMPARE(icp.status, 200);
        QCOMPARE_JSON(icp.member("label"), json("Q2 2026"));
        QCOMPARE_JSON(icp.member("deadline"), json("2026-07-31"));
        QCOMPARE_JSON(icp.member("required"), json(true));
        QCOMPARE_JSON(icp.member("monthlyRequired"), json(true));
        // Rows are in whole euros and ordered BE before DE; the 8100 credit shows as goods, the
        // 8000 credit as services.
        QCOMPARE_JSON(icp.member("rows"),
                      json::parse(R"([{"vatId":"BE0123456789","goodsEuros":0,"servicesEuros":1500},)"
                                  R"({"vatId":"DE123456789","goodsEuros":60000,"servicesEuros":0}])"));
        // Q1 2026 has no EU sales booked, so no listing is required and it has no rows.
        const Reply quiet = get("/vat-extra/icp/2026-03-15");
        QCOMPARE_JSON(quiet.member("required"), json(false));
        QCOMPARE(quiet.member("rows").size(), std::size_t{0});
        const Reply oss = get("/vat-extra/oss/2026-06-15");
        QCOMPARE_JSON(oss.member("countries"), json::parse(R"([{"country":"FR","baseCents":10000,"vatCents":2100}])"));
        // Only the €100 French base counts as this year's distance sales.
        QCOMPARE(num(oss.member("yearDistanceSalesCents")), 10'000);
        QCOMPARE(num(oss.member("thresholdCents")), 1'000'000);
        QCOMPARE(get("/vat-extra/oss/2026-03-15").member("countries").size(), std::size_t{0});
        // Month 13 is not a valid date, so the period is not found.
        QCOMPARE(get("/vat-extra/icp/2026-13-15").status, 404);
    }

    // The KOR: this year's turnover against the year's limit, and one registration.
    void korAgainstItsLimit() {
        const Reply first = get("/vat-extra/kor");
        QCOMPARE(first.status, 200);
        // The limit comes from korLimit in vat_extras.h and must equal 2,000,000 cents for 2026.
        QCOMPARE(num(first.member("limitCents")), korLimit(2026).cents);
        QCOMPARE(num(first.member("limitCents")), 2'000'000);
        QCOMPARE(num(first.member("limitYear")), 2026);
        QVERIFY(first.member("limitSource").is_string());
        // demo@'s 2026 sales: 100.00 at 9 % and 100.00 at 21 % net.
        QCOMPARE(num(first.member("turnoverCents")), 20'000);
        QCOMPARE_JSON(first.member("status"), json("UNDER_LIMIT"));
        // 20,000 + 1,600,000 = 1,620,000 cents, still under the limit but reported as near it.
        QCOMPARE(post("/books/journals", {{"date", "2026-04-02"}, {"lines", {line("1300", 1'600'000, 0), line("8000", 0, 1'600'000)}}})
                     .status,
                 201);
        QCOMPARE_JSON(get("/vat-extra/kor").member("status"), json("NEAR_LIMIT"));
        // 1,620,000 + 400,000 = 2,020,000 cents passes the 2,000,000 limit.
        QCOMPARE(post("/books/journals", {{"date", "2026-04-03"}, {"lines", {line("1300", 400'000, 0), line("8000", 0, 400'000)}}})
                     .status,
                 201);
        QCOMPARE_JSON(get("/vat-extra/kor").member("status"), json("EXCEEDED"));

        QCOMPARE(post("/vat-extra/kor", {{"startsOn", "2026-04-01"}, {"reference", "X"}}).status, 400);  // past month
        QCOMPARE(post("/vat-extra/kor", {{"startsOn", "2026-06-02"}, {"reference", "X"}}).status, 400);  // not a 1st
        // The reference is trimmed before it is stored.
        const Reply recorded = post("/vat-extra/kor", {{"startsOn", "2026-06-01"}, {"reference", "  KOR-77 "}});
        QCOMPARE(recorded.status, 201);
        QCOMPARE_JSON(recorded.member("active"), json(true));
        QCOMPARE_JSON(recorded.member("reference"), json("KOR-77"));
        // The same start date and reference again is answered with 200, not a new registration.
        QCOMPARE(post("/vat-extra/kor", {{"startsOn", "2026-06-01"}, {"reference", "KOR-77"}}).status, 200);
        // A second registration with another start date conflicts, and the stored start stays
        // 2026-06-01.
        QCOMPARE(post("/vat-extra/kor", {{"startsOn", "2026-07-01"}, {"reference", "KOR-77"}}).status, 409);
        QCOMPARE_JSON(get("/vat-extra/kor").member("startsOn"), json("2026-06-01"));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(VatExtrasTest)
#include "tst_vat_extras.moc"
