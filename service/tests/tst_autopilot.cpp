// The autopilot: a run books exactly the certain bank lines and records each decision; undoing it
// gives back the books as they were (every account's closing balance in every period), keeps what
// was posted by hand in between, and is refused a second time; a decision whose subject changed or
// whose quarter was filed since is answered as failed while the rest is undone.
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

#include <map>
#include <set>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

const auto kMay2026 = std::chrono::system_clock::from_time_t(1'778'407'200);  // 2026-05-10T10:00:00Z

// The periods whose trial balances are compared: the first quarter, the second so far, the year.
const std::pair<const char*, const char*> kPeriods[] = {
    {"2026-01-01", "2026-03-31"}, {"2026-04-01", "2026-05-10"}, {"2026-01-01", "2026-05-10"}};

using Balances = std::map<std::string, std::int64_t>;  // "from..to code" → closing cents

}  // namespace

class AutopilotTest : public QObject {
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

    void connectAndFetch() {
        const Reply started = post("/connections/bank", {{"institution", "Polderbank"}});
        QCOMPARE(started.status, 201);
        const std::string url = started.member("authUrl").get<std::string>();
        QCOMPARE(fx->call("POST", "/bank-consent/" + url.substr(url.rfind('/') + 1) + "/approve").status, 200);
        QCOMPARE(post("/connections/" + started.member("id").dump() + "/sync").status, 200);
    }

    // Every account's closing balance in each compared period, as the trial balance shows it.
    Balances balances() {
        Balances out;
        for (const auto& [from, to] : kPeriods) {
            const json tb = get(std::string("/books/trial-balance?from=") + from + "&to=" + to);
            for (const json& a : tb.value("accounts", json::array()))
                if (a.value("closingCents", std::int64_t{0}) != 0)
                    out[std::string(from) + ".." + to + " " + a.value("code", "")] = a["closingCents"].get<std::int64_t>();
        }
        return out;
    }

    // Adds a posted entry's lines to the balances of the periods that hold its day.
    void add(Balances& b, std::int64_t entry) {
        const json e = get("/books/journals/" + std::to_string(entry));
        const std::string day = e.value("date", "");
        for (const auto& [from, to] : kPeriods) {
            if (day < from || day > to) continue;
            for (const json& l : e["lines"]) {
                std::int64_t& cents = b[std::string(from) + ".." + to + " " + l.value("code", "")];
                cents += l.value("debitCents", std::int64_t{0}) - l.value("creditCents", std::int64_t{0});
            }
        }
        for (auto it = b.begin(); it != b.end();) it = it->second == 0 ? b.erase(it) : std::next(it);
    }

    std::set<std::string> sureOpenLines() {
        std::set<std::string> ids;
        for (const json& t : get("/bank/transactions?status=OPEN"))
            if (t.contains("suggestion") && t["suggestion"].value("confidence", "") == "high" && !t.value("bookingBlocked", false))
                ids.insert(t.value("id", ""));
        return ids;
    }
    std::set<std::string> openLines() {
        std::set<std::string> ids;
        for (const json& t : get("/bank/transactions?status=OPEN")) ids.insert(t.value("id", ""));
        return ids;
    }

private slots:
    void init() {
        fx = std::make_unique<ServiceFixture>();
        QVERIFY(fx->pinClock(kMay2026));
        token = fx->signIn("demo@quorvel.test");
        const Reply orgs = fx->call("GET", "/organizations", nullptr, token);
        base = "/organizations/" + std::to_string(orgs.body[0].value("id", std::int64_t{0}));
    }

    // The run books the certain lines and nothing else; undone, the books are as before, the hand
    // postings in between stay, the lines are open again, and a second undo is refused.
    void undoRestoresTheBooksAndKeepsHandPostings() {
        connectAndFetch();
        const std::set<std::string> sure = sureOpenLines(), open = openLines();
        QVERIFY(sure.size() >= 3);
        const json statusBefore = get("/autopilot/status");
        QVERIFY(!statusBefore.contains("lastRun"));
        const Balances before = balances();

        const Reply run = post("/autopilot");
        QCOMPARE(run.status, 200);
        const int done = run.member("done").get<int>();
        QVERIFY(done >= int(sure.size()));
        QVERIFY(run.member("questions").is_number_integer());
        // What was certain is booked; what stays open was never certain.
        std::set<std::string> booked;
        for (const std::string& id : open)
            if (!openLines().count(id)) booked.insert(id);
        QCOMPARE(int(booked.size()), done);
        for (const std::string& id : sure) QVERIFY(booked.count(id));
        QVERIFY(sureOpenLines().empty());
        QVERIFY(balances() != before);

        const json status = get("/autopilot/status?lang=en");
        QCOMPARE(status["bank"]["open"].get<int>(), statusBefore["bank"]["open"].get<int>() - done);
        const json& last = status["lastRun"];
        QCOMPARE_JSON(last["id"], run.member("runId"));
        QCOMPARE(last["items"].size(), std::size_t(done));
        for (const json& item : last["items"]) {
            QVERIFY(item.contains("key"));
            QCOMPARE_JSON(item["undone"], json(false));
            QVERIFY(item["label"].get<std::string>().find("booked") != std::string::npos);
        }

        // By hand, between run and undo: an entry in the journal and a bank line booked.
        Balances expected = before;
        const Reply entry = post("/books/journals", {{"date", "2026-04-15"},
                                                     {"memo", "Kas storting"},
                                                     {"lines", {{{"code", "1000"}, {"debitCents", 4'242}},
                                                                {{"code", "8000"}, {"creditCents", 4'242}}}}});
        QCOMPARE(entry.status, 201);
        add(expected, entry.member("id").get<std::int64_t>());
        json card;
        for (const json& t : get("/bank/transactions?status=OPEN"))
            if (t.value("description", "").rfind("BEA", 0) == 0 && !t.value("bookingBlocked", false)) card = t;
        QVERIFY(!card.is_null());
        const Reply hand = post("/bank/transactions/" + card["id"].get<std::string>() + "/book",
                                {{"category", "EXPENSE"}, {"expenseCode", "6100"}});
        QCOMPARE(hand.status, 200);
        add(expected, hand.member("entryId").get<std::int64_t>());

        const Reply undo = post("/autopilot/undo", {{"runId", last["id"]}});
        QCOMPARE(undo.status, 200);
        QCOMPARE_JSON(undo.member("undone"), json(done));
        QCOMPARE_JSON(undo.member("failed"), json::array());
        QCOMPARE(balances(), expected);
        std::set<std::string> openNow = openLines();
        for (const std::string& id : booked) QVERIFY(openNow.count(id));
        QVERIFY(!openNow.count(card["id"].get<std::string>()));
        const json afterUndo = get("/autopilot/status")["lastRun"]["items"];
        for (const json& item : afterUndo) {
            QCOMPARE_JSON(item["undone"], json(true));
            QVERIFY(!item.contains("key"));
        }

        const Reply again = post("/autopilot/undo", {{"runId", last["id"]}});
        QCOMPARE(again.status, 409);
        QCOMPARE(again.message(), std::string("ALREADY_UNDONE"));
        QCOMPARE(balances(), expected);
        // The undone decisions are left to the owner: a new run does not take them again.
        QCOMPARE_JSON(post("/autopilot").member("done"), json(0));
        QCOMPARE(balances(), expected);
    }

    // One decision undone on its own: only its line opens again; the rest of the run follows later.
    void oneDecisionAtATime() {
        connectAndFetch();
        const Reply run = post("/autopilot");
        const int done = run.member("done").get<int>();
        QVERIFY(done >= 2);
        const json items = get("/autopilot/status")["lastRun"]["items"];
        const std::set<std::string> openBefore = openLines();
        const Reply one = post("/autopilot/undo", {{"runId", run.member("runId")}, {"key", items[0]["key"]}});
        QCOMPARE(one.status, 200);
        QCOMPARE_JSON(one.member("undone"), json(1));
        QCOMPARE(openLines().size(), openBefore.size() + 1);
        const json after = get("/autopilot/status")["lastRun"]["items"];
        QCOMPARE_JSON(after[0]["undone"], json(true));
        QCOMPARE_JSON(after[1]["undone"], json(false));
        const Reply twice = post("/autopilot/undo", {{"runId", run.member("runId")}, {"key", items[0]["key"]}});
        QCOMPARE(twice.status, 409);
        QCOMPARE(twice.message(), std::string("ALREADY_UNDONE"));
        QCOMPARE(post("/autopilot/undo", {{"runId", run.member("runId")}, {"key", "999999"}}).status, 404);
        QCOMPARE(post("/autopilot/undo", {{"runId", "999999"}}).status, 404);
        const Reply rest = post("/autopilot/undo", {{"runId", run.member("runId")}});
        QCOMPARE_JSON(rest.member("undone"), json(done - 1));
        QCOMPARE(openLines().size(), openBefore.size() + std::size_t(done));
    }

    // A decision whose entry was reversed by hand since is answered as failed and keeps its key; the
    // others are undone.
    void changedDecisionFails() {
        connectAndFetch();
        const Reply run = post("/autopilot");
        const int done = run.member("done").get<int>();
        QVERIFY(done >= 2);
        // The run's first decision: its line and the entry that booked it.
        json line;
        for (const json& t : get("/bank/transactions?status=BOOKED"))
            if (line.is_null() && t.value("booking_date", "") >= "2026-03-04") line = t;
        QVERIFY(!line.is_null());
        std::int64_t entryOfLine = 0;
        for (const json& e : get("/books/journals?from=2026-03-01&to=2026-05-10").value("journals", json::array()))
            if (e.value("status", "") == "POSTED" &&
                e.value("memo", "") == line.value("counterparty", "") + ": " + line.value("description", ""))
                entryOfLine = e.value("id", std::int64_t{0});
        QVERIFY(entryOfLine != 0);
        QCOMPARE(post("/books/journals/" + std::to_string(entryOfLine) + "/reverse").status, 201);
        const Balances byHand = balances();

        const Reply undo = post("/autopilot/undo", {{"runId", run.member("runId")}});
        QCOMPARE(undo.status, 200);
        QCOMPARE_JSON(undo.member("undone"), json(done - 1));
        QCOMPARE(undo.member("failed").size(), std::size_t{1});
        QCOMPARE_JSON(undo.member("failed")[0]["code"], json("CHANGED"));
        QVERIFY(!openLines().count(line.value("id", "")));
        const json items = get("/autopilot/status")["lastRun"]["items"];
        int withKey = 0;
        for (const json& item : items) withKey += item.contains("key");
        QCOMPARE(withKey, 1);
        QVERIFY(balances() != byHand);
    }

    // Decisions in a quarter filed since are not undone, and the books stay as they are.
    void filedQuarterKeepsItsDecisions() {
        connectAndFetch();
        const Reply run = post("/autopilot");
        const int done = run.member("done").get<int>();
        QVERIFY(done >= 1);
        for (const json& t : get("/bank/transactions?status=BOOKED")) QVERIFY(t.value("booking_date", "") < "2026-04");
        const Reply filed = post("/vat-filings", {{"confirmSubmitted", true}, {"reference", "OB-2026-1"}, {"date", "2026-03-15"}});
        QCOMPARE(filed.status, 201);
        const Balances afterFiling = balances();
        const std::set<std::string> open = openLines();
        const Reply undo = post("/autopilot/undo", {{"runId", run.member("runId")}});
        QCOMPARE(undo.status, 200);
        QCOMPARE_JSON(undo.member("undone"), json(0));
        QCOMPARE(undo.member("failed").size(), std::size_t(done));
        for (const json& f : undo.member("failed")) QCOMPARE_JSON(f["code"], json("PERIOD_FILED"));
        QCOMPARE(balances(), afterFiling);
        QCOMPARE(openLines(), open);
    }

    // Who may see the status, run the autopilot and undo a run.
    void roles_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("run");
        QTest::newRow("owner") << "demo@quorvel.test" << 200 << 200;
        QTest::newRow("manager") << "manager@quorvel.test" << 200 << 200;
        QTest::newRow("bookkeeper") << "boekhouder@quorvel.test" << 200 << 200;
        QTest::newRow("reviewer") << "reviewer@quorvel.test" << 200 << 403;
        QTest::newRow("data entry") << "invoer@quorvel.test" << 403 << 403;
        QTest::newRow("owner of another business") << "eigenaar-b@quorvel.test" << 404 << 404;
    }
    void roles() {
        QFETCH(QString, email);
        QFETCH(int, status);
        QFETCH(int, run);
        connectAndFetch();
        const Reply first = post("/autopilot");
        const std::string caller = fx->signIn(email.toStdString());
        QVERIFY(!caller.empty());
        QCOMPARE(fx->call("GET", base + "/autopilot/status", nullptr, caller).status, status);
        QCOMPARE(fx->call("POST", base + "/autopilot/undo", {{"runId", first.member("runId")}}, caller).status, run);
        QCOMPARE(fx->call("POST", base + "/autopilot", json::object(), caller).status, run);
    }
};

QTEST_GUILESS_MAIN(AutopilotTest)
#include "tst_autopilot.moc"
