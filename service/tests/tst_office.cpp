// The bookkeeper's office: who sees which business with which access, the VAT deadline of the last
// finished period counted from the Dutch day, the tasks counted from what the books hold, totals
// that agree with the list, and the large seed's office of over two hundred clients.
#include "crypto.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// Parses an ISO timestamp and dereferences the result without checking it, so only well-formed
// literals may be passed; the tests use it to pin the fixture clock.
std::chrono::system_clock::time_point at(const char* iso) { return *parseIsoTime(iso); }

// Finds a client in an office reply by exact name and returns the first match, or a null json when
// no client has that name.
json clientNamed(const json& overview, const std::string& name) {
    for (const json& c : memberOf(overview, "clients"))
        if (c.value("name", "") == name) return c;
    return nullptr;
}

// Returns the count of the first task of the given type, or 0 when the client lists no such task,
// so an absent task and a zero count read the same.
int taskCount(const json& client, const std::string& type) {
    for (const json& t : memberOf(client, "tasks"))
        if (t.value("type", "") == type) return t.value("count", 0);
    return 0;
}

// Returns the severity text of the first task of the given type, or an empty string when that task
// is absent.
std::string taskSeverity(const json& client, const std::string& type) {
    for (const json& t : memberOf(client, "tasks"))
        if (t.value("type", "") == type) return t.value("severity", "");
    return {};
}

// Runs raw SQL directly on the service's store while holding the service lock, so the test's
// writes do not interleave with the service's own use of the store.
void exec(ServiceFixture& f, const std::string& sql) {
    std::lock_guard guard(f.service().lock());
    f.service().store().exec(sql);
}

// Returns the first integer column of the first row, or -1 when the query yields no row; this is
// also under the service lock.
std::int64_t single(ServiceFixture& f, const std::string& sql) {
    std::lock_guard guard(f.service().lock());
    auto row = f.service().store().prepare(sql);
    return row.step() ? row.integer(0) : -1;
}

// The totals a list of clients must show.
json totalsOf(const json& clients) {
    // Recomputes the expected totals from the list itself, so a reply passes only if its totals
    // agree with its own clients.
    std::int64_t overdue = 0, soon = 0, tasks = 0, setup = 0;
    for (const json& c : clients) {
        const json vat = memberOf(c, "vat");
        // A client with no VAT object, such as one still being verified, counts toward neither VAT
        // total.
        if (vat.is_object() && vat.value("status", "") == "OVERDUE") ++overdue;
        // A due return counts as soon only within 14 days. When daysLeft is missing, the default
        // of 99 keeps the client out of the count; for example, daysLeft 11 counts and 30 does
        // not.
        if (vat.is_object() && vat.value("status", "") == "DUE" && vat.value("daysLeft", 99) <= 14) ++soon;
        // The open-task total sums every task's count, not the number of task types.
        for (const json& t : memberOf(c, "tasks")) tasks += t.value("count", std::int64_t{0});
        // Any client that is either not ACTIVE or lacks OK access counts once toward noAccess,
        // even when both conditions fail.
        if (c.value("activation", "") != "ACTIVE" || c.value("access", "") != "OK") ++setup;
    }
    return {{"clients", clients.size()}, {"vatOverdue", overdue}, {"vatDueSoon", soon}, {"openTasks", tasks},
            {"noAccess", setup}};
}

}  // namespace

class OfficeTest : public QObject {
    Q_OBJECT

private slots:
    // The demo bookkeeper: three clients, the one awaiting verification without a VAT line, the
    // books' open work as tasks, totals that agree with the list; two-step sign-in opens the figures.
    void bookkeeperSeesClientsWithTasks() {
        ServiceFixture f("demo");
        // The clock is pinned before signing in so that asOf, the VAT period and the day counts
        // are fixed: 2026-10-20 gives Q3 2026 as the last finished quarter.
        QVERIFY(f.pinClock(at("2026-10-20T10:00:00Z")));
        const std::string token = f.signIn("office@quorvel.test");
        QVERIFY(!token.empty());
        const Reply r = f.call("GET", "/office/clients", nullptr, token);
        QCOMPARE(r.status, 200);
        const json clients = r.member("clients");
        QCOMPARE(clients.size(), std::size_t{3});
        QCOMPARE_JSON(r.member("asOf"), "2026-10-20");
        // The reply's totals must equal the figures recomputed from the clients array of the same
        // reply.
        QCOMPARE_JSON(r.member("totals"), totalsOf(clients));

        const json noor = clientNamed(r.body, "Kapsalon Noor");
        QCOMPARE(noor.value("role", ""), std::string("MANAGER"));
        QCOMPARE(noor.value("access", ""), std::string("TWO_STEP_REQUIRED"));
        QCOMPARE(memberOf(noor, "vat").value("period", ""), std::string("Q3 2026"));
        const std::int64_t noorOrg = noor.value("id", std::int64_t{0});
        // The open-question task must match the open questions the store holds for this
        // organization, so the count is taken from the books and not from a seeded constant.
        QCOMPARE(std::int64_t{taskCount(noor, "QUESTIONS_OPEN")},
                 single(f, "SELECT COUNT(*) FROM questions WHERE state = 'OPEN' AND org_id = " + std::to_string(noorOrg)));
        QVERIFY(taskCount(noor, "QUESTIONS_OPEN") > 0);

        const json mulder = clientNamed(r.body, "Schildersbedrijf Mulder");
        QCOMPARE(mulder.value("activation", ""), std::string("PENDING_VERIFICATION"));
        // A business awaiting verification carries a null VAT member, which totalsOf skips.
        QVERIFY(memberOf(mulder, "vat").is_null());

        // With two-step sign-in on, the bookkeeper may see the figures.
        exec(f, "INSERT INTO two_step(user_id, secret) SELECT id, 'JBSWY3DPEHPK3PXP' FROM users "
                "WHERE email = 'office@quorvel.test'");
        // The same session is reused; the two-step row inserted directly into the store takes
        // effect on the next request without signing in again.
        const Reply after = f.call("GET", "/office/clients", nullptr, token);
        QCOMPARE(clientNamed(after.body, "Kapsalon Noor").value("access", ""), std::string("OK"));
        QCOMPARE_JSON(after.member("totals"), totalsOf(after.member("clients")));
        // After two-step sign-in is enabled, only the business whose activation is not ACTIVE is
        // left in noAccess.
        QCOMPARE(after.member("totals").value("noAccess", -1), 1);  // Mulder, still being verified
    }

    // Access follows the role in the business and the account's two-step sign-in.
    void accessPerRole_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("access");
        // Each account in the default seed belongs to exactly one business; the expected access
        // depends on the role and on whether two-step sign-in is set up, and DATA_ENTRY never sees
        // figures.
        QTest::newRow("owner") << "demo@quorvel.test" << "OWNER" << "OK";
        QTest::newRow("manager without two-step") << "manager@quorvel.test" << "MANAGER" << "TWO_STEP_REQUIRED";
        QTest::newRow("reviewer") << "reviewer@quorvel.test" << "REVIEWER" << "OK";
        QTest::newRow("data entry") << "invoer@quorvel.test" << "DATA_ENTRY" << "NO_FIGURES";
        QTest::newRow("bookkeeper without two-step") << "boekhouder@quorvel.test" << "MANAGER" << "TWO_STEP_REQUIRED";
    }
    void accessPerRole() {
        QFETCH(QString, email);
        QFETCH(QString, role);
        QFETCH(QString, access);
        ServiceFixture f;
        const Reply r = f.call("GET", "/office/clients", nullptr, f.signIn(email.toStdString()));
        QCOMPARE(r.status, 200);
        // Every row expects exactly one client in the list, and the first element is checked.
        QCOMPARE(r.member("clients").size(), std::size_t{1});
        const json client = r.member("clients")[0];
        QCOMPARE(QString::fromStdString(client.value("role", "")), role);
        QCOMPARE(QString::fromStdString(client.value("access", "")), access);
        QCOMPARE_JSON(r.member("totals"), totalsOf(r.member("clients")));
    }

    // The VAT return of the last finished period, from the day in Amsterdam (not the UTC date).
    void vatDeadlineFromTheDutchDay_data() {
        QTest::addColumn<QString>("now");
        // An empty period keeps the business's default, which these rows show to be quarterly.
        QTest::addColumn<QString>("period");  // the business's return period
        QTest::addColumn<QString>("filed");   // first day of a filed period, or ""
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<int>("daysLeft");
        // At 2026-10-20 the last finished quarter is Q3 and it is due on 2026-10-31, so daysLeft
        // is 31 - 20 = 11; at 2026-11-02 the same deadline is 2 days past, which gives -2 and
        // OVERDUE.
        QTest::newRow("quarter due") << "2026-10-20T10:00:00Z" << "" << "" << "DUE" << "Q3 2026" << "2026-10-31" << 11;
        QTest::newRow("quarter overdue") << "2026-11-02T10:00:00Z" << "" << "" << "OVERDUE" << "Q3 2026" << "2026-10-31" << -2;
        // A filing whose period starts at the period's first day (2026-07-01 for Q3) marks it
        // FILED, with daysLeft still counted. A filing that starts on 2026-04-01 does not match
        // Q3, so the return stays OVERDUE.
        QTest::newRow("quarter filed") << "2026-11-02T10:00:00Z" << "" << "2026-07-01" << "FILED" << "Q3 2026"
                                       << "2026-10-31" << -2;
        QTest::newRow("another quarter filed") << "2026-11-02T10:00:00Z" << "" << "2026-04-01" << "OVERDUE" << "Q3 2026"
                                               << "2026-10-31" << -2;
        // 22:30 UTC on 30 September is 00:30 on 1 October in Amsterdam (UTC+2 in summer), so Q3
        // has already ended: from 1 October to the 31st is 30 days.
        QTest::newRow("Dutch day is already October") << "2026-09-30T22:30:00Z" << "" << "" << "DUE" << "Q3 2026"
                                                      << "2026-10-31" << 30;
        // In January the last finished quarter is Q4 of the previous year, due on 31 January: 31 -
        // 5 = 26.
        QTest::newRow("fourth quarter, into the new year") << "2027-01-05T10:00:00Z" << "" << "" << "DUE" << "Q4 2026"
                                                           << "2027-01-31" << 26;
        // For monthly returns the period is the previous month and the deadline is the end of the
        // following month: 2 November gives 2026-10, due on 30 November, 28 days away. A period of
        // December rolls into the next year.
        QTest::newRow("month") << "2026-11-02T10:00:00Z" << "MONTH" << "" << "DUE" << "2026-10" << "2026-11-30" << 28;
        QTest::newRow("December's month") << "2027-01-10T10:00:00Z" << "MONTH" << "" << "DUE" << "2026-12" << "2027-01-31" << 21;
        // For yearly returns the previous calendar year is due on 31 March: from 1 February there
        // are 28 days of February plus 30 more, which makes 58.
        QTest::newRow("year") << "2027-02-01T10:00:00Z" << "YEAR" << "" << "DUE" << "2026" << "2027-03-31" << 58;
    }
    void vatDeadlineFromTheDutchDay() {
        QFETCH(QString, now);
        QFETCH(QString, period);
        QFETCH(QString, filed);
        QFETCH(QString, status);
        QFETCH(QString, name);
        QFETCH(QString, deadline);
        QFETCH(int, daysLeft);
        ServiceFixture f;
        const std::string org = std::to_string(single(f, "SELECT org_id FROM memberships m JOIN users u ON u.id = m.user_id "
                                                         "WHERE u.email = 'demo@quorvel.test'"));
        // The VAT period choice is written before the clock is pinned and the request is made, so
        // the reply reads it. The chosen_at timestamp lies before every tested moment.
        if (!period.isEmpty())
            exec(f, "INSERT INTO business_choices(org_id, topic, value, chosen_at) VALUES(" + org + ", 'VAT_PERIOD', '" +
                        period.toStdString() + "', '2026-01-01T00:00:00Z')");
        // Existing filings for the organization are removed first, so the single inserted filing
        // alone decides between FILED and not filed.
        if (!filed.isEmpty())
            exec(f, "DELETE FROM vat_filings WHERE org_id = " + org + "; INSERT INTO vat_filings(org_id, period_start, "
                    "period_end, reference, filed_at) VALUES(" + org + ", '" + filed.toStdString() +
                        "', '2026-12-31', 'X', '2026-10-01T00:00:00Z')");
        QVERIFY(f.pinClock(at(now.toLatin1().constData())));
        const Reply r = f.call("GET", "/office/clients", nullptr, f.signIn("demo@quorvel.test"));
        QCOMPARE(r.status, 200);
        const json vat = memberOf(r.member("clients")[0], "vat");
        QCOMPARE(QString::fromStdString(vat.value("status", "")), status);
        QCOMPARE(QString::fromStdString(vat.value("period", "")), name);
        QCOMPARE(QString::fromStdString(vat.value("deadline", "")), deadline);
        // A default of 999 makes a missing daysLeft fail the comparison instead of matching 0.
        QCOMPARE(vat.value("daysLeft", 999), daysLeft);
    }

    // Tasks come from the books: documents awaiting review, bank lines not booked, open questions
    // not snoozed; old work is marked high; an overdue VAT return is a task too.
    void tasksFromTheBooks() {
        ServiceFixture f;
        QVERIFY(f.pinClock(at("2026-11-02T10:00:00Z")));
        std::string token = f.signIn("demo@quorvel.test");
        const std::string org = std::to_string(single(f, "SELECT org_id FROM memberships m JOIN users u ON u.id = m.user_id "
                                                         "WHERE u.email = 'demo@quorvel.test'"));
        // The books are emptied of questions, bank lines and unconfirmed documents first, so the
        // later counts come only from the rows inserted below. Bank allocations are cleared before
        // the bank lines.
        exec(f, "DELETE FROM questions WHERE org_id = " + org + "; DELETE FROM bank_allocations; DELETE FROM bank_lines "
                "WHERE org_id = " + org + "; UPDATE documents SET status = 'BOOKED' WHERE org_id = " + org);
        // Each call to this lambda makes a fresh request with the current token, so it reflects
        // every write and clock change made before it.
        const auto overview = [&] { return f.call("GET", "/office/clients", nullptr, token).member("clients")[0]; };
        QCOMPARE(taskCount(overview(), "INVOICES_TO_CONFIRM"), 0);
        QCOMPARE(taskCount(overview(), "BANK_TO_CHECK"), 0);

        // Of the three documents, only the two RECEIVED ones should count as invoices to confirm,
        // because REJECTED does not count. Of the bank lines, OPEN and REVIEW_DUPLICATE count
        // while BOOKED does not. The second question is snoozed until 2026-12-01.
        exec(f, "INSERT INTO documents(org_id, workflow, file_name, mime, size, content, status, created_at) VALUES"
                "(" + org + ", 'upload', 'a.pdf', 'application/pdf', 1, 'x', 'RECEIVED', '2026-11-01T10:00:00Z'),"
                "(" + org + ", 'upload', 'b.pdf', 'application/pdf', 1, 'x', 'RECEIVED', '2026-11-01T11:00:00Z'),"
                "(" + org + ", 'upload', 'c.pdf', 'application/pdf', 1, 'x', 'REJECTED', '2026-11-01T11:00:00Z');"
                "INSERT INTO bank_lines(org_id, booking_date, counterparty, description, amount_cents, status) VALUES"
                "(" + org + ", '2026-10-30', 'A', 'x', -100, 'OPEN'),"
                "(" + org + ", '2026-10-30', 'B', 'x', -100, 'REVIEW_DUPLICATE'),"
                "(" + org + ", '2026-10-30', 'C', 'x', -100, 'BOOKED');"
                "INSERT INTO questions(org_id, kind, facts, options, created_at) VALUES"
                "(" + org + ", 'X', '{}', '[]', '2026-11-01T00:00:00Z');"
                "INSERT INTO questions(org_id, kind, facts, options, snoozed_until, created_at) VALUES"
                "(" + org + ", 'X', '{}', '[]', '2026-12-01T00:00:00Z', '2026-11-01T00:00:00Z');");
        json client = overview();
        // The work was created on 1 November and is read on 2 November, so it is new and its
        // severity is normal.
        QCOMPARE(taskCount(client, "INVOICES_TO_CONFIRM"), 2);
        QCOMPARE(taskSeverity(client, "INVOICES_TO_CONFIRM"), std::string("normal"));
        QCOMPARE(taskCount(client, "BANK_TO_CHECK"), 2);
        QCOMPARE(taskSeverity(client, "BANK_TO_CHECK"), std::string("normal"));
        QCOMPARE(taskCount(client, "QUESTIONS_OPEN"), 1);
        // On 2026-11-02 the Q3 return is two days overdue, which shows up as a high-severity task.
        QCOMPARE(taskCount(client, "VAT_DUE"), 1);
        QCOMPARE(taskSeverity(client, "VAT_DUE"), std::string("high"));

        // Three weeks later the same work is old.
        QVERIFY(f.pinClock(at("2026-12-08T10:00:00Z")));
        // A new session is taken at the new pinned time instead of reusing the one made at the
        // earlier time.
        token = f.signIn("demo@quorvel.test");
        client = overview();
        // By 8 December the same work is 37 days old, so its severity is raised to high.
        QCOMPARE(taskSeverity(client, "INVOICES_TO_CONFIRM"), std::string("high"));
        QCOMPARE(taskSeverity(client, "BANK_TO_CHECK"), std::string("high"));
        QCOMPARE(taskCount(client, "QUESTIONS_OPEN"), 2);  // the snooze is over
    }

    void signedOutIsRefused() {
        ServiceFixture f;
        // No token is passed, so the request carries no session and is refused as unauthenticated.
        QCOMPARE(f.call("GET", "/office/clients").status, 401);
    }

    // The large seed gives the office over two hundred clients, its totals still agreeing with the list.
    void largeSeedOffice() {
        ServiceFixture f("large");
        const Reply r = f.call("GET", "/office/clients", nullptr, f.signIn("office@quorvel.test"));
        QCOMPARE(r.status, 200);
        // Only a lower bound is checked, so the exact size of the large seed may change.
        QVERIFY(r.member("clients").size() >= 200);
        QCOMPARE_JSON(r.member("totals"), totalsOf(r.member("clients")));
        QVERIFY(r.member("totals").value("openTasks", 0) > 0);
        // The large seed must contain at least one client with open work and at least one without
        // full access, so both totals are exercised.
        QVERIFY(r.member("totals").value("noAccess", 0) > 0);
    }
};

// Runs the slots without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(OfficeTest)
#include "tst_office.moc"
