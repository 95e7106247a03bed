// Employees entered through the app: the citizen service number's eleven-test and its sealed
// storage, the statutory minimum wage by age, hiring, the simulated identity scan, a sick case's
// steps and dates, public-holiday hours and travel changing the next calculation, and the annual
// statement.
#include "seal.h"
#include "payroll.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// Reads a money figure in cents. A missing member, or one that is not a whole number, reads as 0,
// so a check for 0 also passes when the figure is absent.
std::int64_t centsOf(const json& object, const char* key) {
    const json value = memberOf(object, key);
    return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

// A picture file's first bytes, then `tail`: the scan reads it as a photo.
std::string jpeg(const std::string& tail) { return std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF-photo-of-a-card:" + tail; }

// Builds the body for creating an employee. `wage` is merged last with update, so its keys
// (hourlyWage or wageMode) are added to the fixed fields or replace them.
json newEmployee(const std::string& birth, const std::string& start, const json& wage) {
    json body = {{"fullName", "Noor Yilmaz"}, {"birthDate", birth},     {"startOn", start},
                 {"homeAddress", "Dorpsstraat 1, 1234 AB Ergens"}, {"jobTitle", "Verkoper"},
                 {"employmentType", "PART_TIME"}, {"termType", "INDEFINITE"}, {"weeklyMinutes", 1200}};
    body.update(wage);
    return body;
}

}  // namespace

// Each slot runs against a fresh ServiceFixture made in init and dropped in cleanup, so hires,
// sick cases and inputs from one test never reach the next. The tests find seeded employees by
// full name.
class PayrollEmployeesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;
    // Session token of the signed-in demo user, sent with every call.
    std::string token;
    // "/organizations/<id>" of the first organization the demo user lists; every route is built
    // under it.
    std::string base;

    // Runs one query while holding the service's lock and returns the first column of the first
    // row. It returns -1 when the query yields no row.
    std::int64_t scalar(const std::string& sql) {
        std::lock_guard guard(fx->service().lock());
        auto row = fx->service().store().prepare(sql);
        return row.step() ? row.integer(0) : -1;
    }
    // Gives the id of an employee found by full name, as text. An unknown name gives "-1" through
    // scalar.
    std::string employeeId(const std::string& name) {
        return std::to_string(scalar("SELECT id FROM payroll_employees WHERE full_name = '" + name + "'"));
    }
    // Picks the named employee's slip from a run's "slips" array. It returns null when the run has
    // no slip for that name.
    json slipOf(const json& run, const std::string& name) {
        for (const json& s : memberOf(run, "slips"))
            if (s.value("full_name", "") == name) return s;
        return nullptr;
    }
    // Each call posts a new run for the month, so the figures include every input stored up to
    // that moment. This is how the extras test sees each change take effect.
    json figuresOf(const std::string& month, const std::string& name) {
        const Reply run = fx->call("POST", base + "/payroll/runs", {{"month", month}}, token);
        return memberOf(slipOf(run.body, name), "figures");
    }
    // A new employee with a BSN and an identity copy, hired.
    std::string hired() {
        // The steps follow the order that hiring checks: the BSN first, then the FRONT side of the
        // identity copy, then hire. Leaving one out makes the hire call fail, and the returned id
        // would then be a DRAFT employee.
        const Reply made = fx->call("POST", base + "/staff/employees", newEmployee("1990-06-15", "2026-02-01", {{"hourlyWage", "16.00"}}), token);
        const std::string id = made.body.value("id", "");
        fx->call("PUT", base + "/payroll/employees/" + id, {{"bsn", "123456782"}}, token);
        fx->upload(base + "/staff/employees/" + id + "/identity-copy?side=FRONT", token, "id-front.jpg", jpeg("front"));
        fx->call("POST", base + "/staff/employees/" + id + "/hire", json::object(), token);
        return id;
    }

private slots:
    // The QVERIFY stops the test before base is built from an empty organization list.
    void init() {
        fx = std::make_unique<ServiceFixture>();
        token = fx->signIn("demo@quorvel.test");
        const Reply orgs = fx->call("GET", "/organizations", nullptr, token);
        QVERIFY(orgs.body.is_array() && !orgs.body.empty());
        base = "/organizations/" + std::to_string(orgs.body[0].value("id", std::int64_t{0}));
    }
    void cleanup() { fx.reset(); }

    // The eleven-test as such, and what the service keeps: nine zeros pass the test but are refused.
    void citizenServiceNumber_data() {
        QTest::addColumn<QString>("bsn");
        QTest::addColumn<bool>("elevenTest");
        QTest::addColumn<int>("status");
        // For 123456782, the first eight digits weighted 9 down to 2 sum to 156. Minus the last
        // digit 2 that gives 154 = 14 × 11, so it passes. Swapping the first two digits raises the
        // sum to 155, and 153 is no multiple of 11.
        QTest::newRow("valid") << "123456782" << true << 200;
        QTest::newRow("valid, another") << "111222333" << true << 200;
        QTest::newRow("last digit off by one") << "123456783" << false << 422;
        QTest::newRow("two digits swapped") << "213456782" << false << 422;
        // Nine zeros sum to 0, which is a multiple of 11. So elevenTest says true, yet the service
        // still answers 422.
        QTest::newRow("nine zeros") << "000000000" << true << 422;
        // Lengths other than nine, a non-digit and the empty string fail both the test and the
        // service.
        QTest::newRow("eight digits") << "12345678" << false << 422;
        QTest::newRow("ten digits") << "1234567820" << false << 422;
        QTest::newRow("with a dot") << "1234.6782" << false << 422;
        QTest::newRow("empty") << "" << false << 422;
    }
    void citizenServiceNumber() {
        QFETCH(QString, bsn);
        QFETCH(bool, elevenTest);
        QFETCH(int, status);
        // The free function is checked apart from the route, so a row can tell the test's verdict
        // from the service's extra refusal of the zeros.
        QCOMPARE(quorvel::service::elevenTest(bsn.toStdString()), elevenTest);
        // The same seeded employee takes every row's number. Each row runs in its own fixture, so
        // no earlier row's BSN is present.
        const std::string id = employeeId("Daan Visser");
        const Reply saved = fx->call("PUT", base + "/payroll/employees/" + id, {{"bsn", bsn.toStdString()}}, token);
        QCOMPARE(saved.status, status);
        // A refused number must leave the employee without a BSN, so a refusal stores nothing.
        if (status != 200) {
            QCOMPARE(saved.message(), std::string("INVALID_BSN"));
            QVERIFY((fx->call("GET", base + "/staff/employees/" + id, nullptr, token).member("has_bsn")) == json(false));
            return;
        }
        // Kept sealed: the number is in no column and in no answer, and opens with the key only.
        QVERIFY((saved.member("has_bsn")) == json(true));
        // Neither the PUT reply nor the whole staff list may contain the digits anywhere in their
        // raw text.
        QVERIFY(saved.raw.find(bsn.toStdString()) == std::string::npos);
        QVERIFY(fx->call("GET", base + "/staff/employees", nullptr, token).raw.find(bsn.toStdString()) == std::string::npos);
        std::lock_guard guard(fx->service().lock());
        auto row = fx->service().store().prepare("SELECT bsn_sealed, bsn FROM payroll_employees WHERE id = ?");
        row.bind(1, static_cast<std::int64_t>(std::stoll(id)));
        QVERIFY(row.step());
        // The plain bsn column must stay NULL, and the sealed text must not contain the digits as
        // a substring.
        QVERIFY(row.isNull(1));
        QVERIFY(row.text(0).find(bsn.toStdString()) == std::string::npos);
        // Opening with bsnKey gives the number back. Another key of 32 characters gives an empty
        // optional.
        QVERIFY((openText(bsnKey(), row.text(0))) == std::optional<std::string>(bsn.toStdString()));
        QVERIFY((openText(std::string(32, 'k'), row.text(0))) == std::optional<std::string>());
    }

    // The statutory minimum by age on the first working day, and a wage below it refused.
    void minimumWage_data() {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("start");
        QTest::addColumn<qint64>("minimum");  // -1: too young
        // Each birth day is 1 June, so on 2026-03-01 the age is one less than the year difference.
        // For example, 2011 gives 14, which is refused as TOO_YOUNG.
        QTest::newRow("14") << "2011-06-01" << "2026-03-01" << qint64(-1);
        QTest::newRow("15") << "2010-06-01" << "2026-03-01" << qint64(441);
        QTest::newRow("16") << "2009-06-01" << "2026-03-01" << qint64(507);
        QTest::newRow("17") << "2008-06-01" << "2026-03-01" << qint64(581);
        QTest::newRow("18") << "2007-06-01" << "2026-03-01" << qint64(736);
        QTest::newRow("19") << "2006-06-01" << "2026-03-01" << qint64(883);
        // Born 2005-03-02, the person is still 20 on 2026-03-01 and gets the lower amount. One day
        // earlier makes them 21 on the start day, which gives 1'471.
        QTest::newRow("20, turns 21 the day after") << "2005-03-02" << "2026-03-01" << qint64(1'177);
        QTest::newRow("21 on the first working day") << "2005-03-01" << "2026-03-01" << qint64(1'471);
        QTest::newRow("45") << "1981-01-01" << "2026-03-01" << qint64(1'471);
    }
    void minimumWage() {
        QFETCH(QString, birth);
        QFETCH(QString, start);
        QFETCH(qint64, minimum);
        const std::string b = birth.toStdString(), s = start.toStdString();
        const Reply asked = fx->call("GET", base + "/payroll/minimum-wage?birthDate=" + b + "&on=" + s, nullptr, token);
        // A minimum of -1 marks the too-young row. Both the lookup and a create asking for the
        // statutory minimum are refused.
        if (minimum < 0) {
            QCOMPARE(asked.status, 422);
            QCOMPARE(asked.message(), std::string("TOO_YOUNG"));
            QCOMPARE(fx->call("POST", base + "/staff/employees", newEmployee(b, s, {{"wageMode", "STATUTORY_MINIMUM"}}), token).status, 422);
            return;
        }
        QCOMPARE(asked.status, 200);
        QCOMPARE(centsOf(asked.body, "minimumCents"), minimum);
        QVERIFY((memberOf(asked.body, "year")) == json(2026));
        QVERIFY(!memberOf(asked.body, "source").get<std::string>().empty());
        // Formats cents as euros with a dot and two decimals. For example, 1'470 gives "14.70" and
        // 506 gives "5.06": the "0" pads a remainder below 10.
        auto euros = [](qint64 cents) { return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100); };
        // One cent under the minimum is refused with BELOW_MINIMUM, and exactly the minimum is
        // accepted, so the boundary itself is allowed.
        const Reply below = fx->call("POST", base + "/staff/employees", newEmployee(b, s, {{"hourlyWage", euros(minimum - 1)}}), token);
        QCOMPARE(below.status, 422);
        QCOMPARE(below.message(), std::string("BELOW_MINIMUM"));
        const Reply at = fx->call("POST", base + "/staff/employees", newEmployee(b, s, {{"hourlyWage", euros(minimum)}}), token);
        QCOMPARE(at.status, 201);
        QCOMPARE(centsOf(at.body, "hourly_wage_cents"), minimum);
        // A created employee starts as DRAFT and stays so until hired.
        QVERIFY((at.member("status")) == json("DRAFT"));
        // With wageMode STATUTORY_MINIMUM and no hourlyWage, the service stores the minimum for
        // that age and start date.
        const Reply statutory = fx->call("POST", base + "/staff/employees", newEmployee(b, s, {{"wageMode", "STATUTORY_MINIMUM"}}), token);
        QCOMPARE(centsOf(statutory.body, "hourly_wage_cents"), minimum);
    }

    // DRAFT until hired; hiring needs the BSN and the front of the identity document.
    void hiring() {
        // "16,00" uses a decimal comma and is accepted.
        const Reply made = fx->call("POST", base + "/staff/employees", newEmployee("1990-06-15", "2026-02-01", {{"hourlyWage", "16,00"}}), token);
        QCOMPARE(made.status, 201);
        const std::string id = made.body.value("id", "");
        const std::string hire = base + "/staff/employees/" + id + "/hire";
        // Hire is tried after each step, so each error code names the first thing still missing:
        // the BSN before the identity copy.
        QCOMPARE(fx->call("POST", hire, json::object(), token).message(), std::string("BSN_MISSING"));
        QCOMPARE(fx->call("PUT", base + "/payroll/employees/" + id, {{"bsn", "123456782"}}, token).status, 200);
        QCOMPARE(fx->call("POST", hire, json::object(), token).message(), std::string("IDENTITY_COPY_MISSING"));
        // Only the FRONT side counts. A BACK copy is stored with 201, yet hiring still reports the
        // copy missing.
        QCOMPARE(fx->upload(base + "/staff/employees/" + id + "/identity-copy?side=BACK", token, "b.jpg", jpeg("back")).status, 201);
        QCOMPARE(fx->call("POST", hire, json::object(), token).message(), std::string("IDENTITY_COPY_MISSING"));
        // Bytes that are no picture are refused with 415 and do not satisfy hiring.
        QCOMPARE(fx->upload(base + "/staff/employees/" + id + "/identity-copy?side=FRONT", token, "f.jpg", "not a picture").status, 415);
        QCOMPARE(fx->upload(base + "/staff/employees/" + id + "/identity-copy?side=FRONT", token, "f.jpg", jpeg("front")).status, 201);
        const Reply hired = fx->call("POST", hire, json::object(), token);
        QCOMPARE(hired.status, 200);
        QVERIFY((hired.member("status")) == json("ACTIVE"));
        // A second hire is refused because the employee is no longer DRAFT.
        QCOMPARE(fx->call("POST", hire, json::object(), token).message(), std::string("NOT_DRAFT"));
        // A manager may not hire.
        const std::string manager = fx->signIn("manager@quorvel.test");
        // The manager's token gets 403 when creating an employee.
        const Reply other = fx->call("POST", base + "/staff/employees", newEmployee("1990-06-15", "2026-02-01", {{"hourlyWage", "16.00"}}), manager);
        QCOMPARE(other.status, 403);
    }

    // The same photo always reads the same; a file that is no photo, and some photos, are
    // unreadable; some readable ones are no document an employer may rely on. Nothing is kept.
    void identityScan() {
        // Counted before the scans, so the check at the end shows that scanning adds no employee.
        const std::int64_t employeesBefore = scalar("SELECT COUNT(*) FROM payroll_employees");
        const std::string path = base + "/staff/identity-scan";
        QCOMPARE(fx->upload(path, token, "id.jpg", "plain text, no picture").status, 422);
        QCOMPARE(fx->upload(path, token, "id.jpg", "plain text, no picture").message(), std::string("UNREADABLE"));
        int readable = 0, refusedDocument = 0, unreadable = 0;
        // Sixty photos differ only in their tail, and each is sent twice. The two replies must
        // match byte for byte, so the reading depends only on the file's content.
        for (int i = 0; i < 60; ++i) {
            const std::string photo = jpeg(std::to_string(i));
            const Reply first = fx->upload(path, token, "id.jpg", photo);
            const Reply again = fx->upload(path, token, "id.jpg", photo);
            QCOMPARE(again.status, first.status);
            QCOMPARE(again.raw, first.raw);
            // An unreadable photo gets the same 422 UNREADABLE as a file that is no picture.
            if (first.status == 422) {
                QCOMPARE(first.message(), std::string("UNREADABLE"));
                ++unreadable;
                continue;
            }
            QCOMPARE(first.status, 200);
            // A readable scan must give parseable birth and expiry dates and a name of at least
            // five characters.
            QVERIFY(parseDay(first.body.value("birthDate", "")).has_value());
            QVERIFY(parseDay(first.body.value("expiryDate", "")).has_value());
            QVERIFY(first.body.value("fullName", "").size() >= 5);
            // Readable scans are split by acceptableForEmployerVerification. Any value other than
            // false counts as acceptable.
            if (first.member("acceptableForEmployerVerification") == json(false)) ++refusedDocument;
            else ++readable;
        }
        // All three outcomes must occur among the sixty photos.
        QVERIFY(readable > 0 && refusedDocument > 0 && unreadable > 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM payroll_employees"), employeesBefore);
        // No identity copy exists after scanning, as the fixture starts with none.
        QCOMPARE(scalar("SELECT COUNT(*) FROM payroll_identity_copies"), std::int64_t{0});
    }

    // A sick case lists the steps of the first two years, due from the first sick day; recovery
    // closes it and keeps only the steps that were due by then.
    void sickCase() {
        const std::string id = employeeId("Sanne de Vries");
        const Reply reported = fx->call("POST", base + "/payroll/sick-cases",
                                        {{"employeeId", id}, {"startsOn", "2026-03-02"}, {"cause", "ILLNESS"}}, token);
        QCOMPARE(reported.status, 201);
        // Due dates count the first sick day, 2026-03-02, as day 1 and fall on whole weeks. 03-08
        // is day 7, 04-12 is day 42, 04-26 is day 56, 12-20 is day 294 (42 weeks) and 2027-02-28
        // is day 364.
        const std::pair<const char*, const char*> expected[] = {{"REPORT_OCCUPATIONAL_HEALTH", "2026-03-08"},
                                                                {"PROBLEM_ANALYSIS", "2026-04-12"},
                                                                {"PLAN_OF_APPROACH", "2026-04-26"},
                                                                {"UWV_42_WEEKS", "2026-12-20"},
                                                                {"FIRST_YEAR_EVALUATION", "2027-02-28"}};
        const json steps = reported.member("steps");
        QCOMPARE(steps.size(), std::size(expected));
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            QCOMPARE(steps[i].value("code", ""), std::string(expected[i].first));
            QCOMPARE(steps[i].value("due", ""), std::string(expected[i].second));
            // Each step has a non-empty text in nl, en and ar, and none is done yet (done is
            // null).
            for (const char* language : {"nl", "en", "ar"}) QVERIFY(!steps[i].value(language, "").empty());
            QVERIFY((steps[i]["done"]) == json(nullptr));
        }
        const std::string caseId = reported.body.value("id", "");
        // A second case starting while the first is still open is refused as ALREADY_SICK.
        QCOMPARE(fx->call("POST", base + "/payroll/sick-cases", {{"employeeId", id}, {"startsOn", "2026-03-05"}, {"cause", "ILLNESS"}}, token)
                     .message(),
                 std::string("ALREADY_SICK"));
        // Marking a known step done answers 200; an unknown step code answers 404.
        QCOMPARE(fx->call("POST", base + "/payroll/sick-cases/" + caseId + "/steps/REPORT_OCCUPATIONAL_HEALTH", json::object(), token).status, 200);
        QCOMPARE(fx->call("POST", base + "/payroll/sick-cases/" + caseId + "/steps/NO_SUCH_STEP", json::object(), token).status, 404);
        // A last sick day before the case's start day is refused with 422.
        QCOMPARE(fx->call("POST", base + "/payroll/sick-cases/" + caseId + "/recovered", {{"lastSickDay", "2026-03-01"}}, token).status, 422);
        // Recovery on 2026-04-20 keeps the steps due by then (03-08 and 04-12) and drops those due
        // 04-26 and later. The first step keeps the done mark set above, which is now a string.
        const Reply back = fx->call("POST", base + "/payroll/sick-cases/" + caseId + "/recovered", {{"lastSickDay", "2026-04-20"}}, token);
        QCOMPARE(back.status, 200);
        QVERIFY((back.member("ends_on")) == json("2026-04-20"));
        std::vector<std::string> left;
        for (const json& s : back.member("steps")) left.push_back(s.value("code", ""));
        QVERIFY((left) == (std::vector<std::string>{"REPORT_OCCUPATIONAL_HEALTH", "PROBLEM_ANALYSIS"}));
        QVERIFY(back.member("steps")[0]["done"].is_string());
        // A closed case cannot be closed again.
        QCOMPARE(fx->call("POST", base + "/payroll/sick-cases/" + caseId + "/recovered", {{"lastSickDay", "2026-04-21"}}, token).message(),
                 std::string("ALREADY_CLOSED"));
        // Closed, so a new case may start.
        QCOMPARE(fx->call("POST", base + "/payroll/sick-cases", {{"employeeId", id}, {"startsOn", "2026-05-04"}, {"cause", "WORK_ACCIDENT"}}, token)
                     .status,
                 201);
        // A draft employee cannot be reported sick.
        const Reply draft = fx->call("POST", base + "/staff/employees", newEmployee("1990-06-15", "2026-02-01", {{"hourlyWage", "16.00"}}), token);
        QCOMPARE(fx->call("POST", base + "/payroll/sick-cases",
                          {{"employeeId", draft.body.value("id", "")}, {"startsOn", "2026-03-02"}, {"cause", "ILLNESS"}}, token)
                     .message(),
                 std::string("NOT_ACTIVE"));
    }

    // Travel kilometres and public-holiday hours without a day off change the next calculation.
    void extrasChangeTheNextCalculation() {
        const std::string sanne = employeeId("Sanne de Vries");
        const json before = figuresOf("2026-05", "Sanne de Vries");
        // The seeded May figures for Sanne: gross 198'000 cents and no travel.
        QCOMPARE(centsOf(before, "gross"), std::int64_t{198'000});
        QCOMPARE(centsOf(before, "travel"), std::int64_t{0});

        // 120 km at 23 cents, untaxed: net up by exactly that, gross unchanged.
        QCOMPARE(fx->call("PUT", base + "/payroll/inputs", {{"employeeId", sanne}, {"month", "2026-05"}, {"kind", "TRAVEL"}, {"quantity", 120}}, token)
                     .status,
                 200);
        const json travelled = figuresOf("2026-05", "Sanne de Vries");
        // 120 km × 23 cents = 2'760 cents. This is added to net while gross stays as it was.
        QCOMPARE(centsOf(travelled, "travel"), std::int64_t{2'760});
        QCOMPARE(centsOf(travelled, "gross"), centsOf(before, "gross"));
        QCOMPARE(centsOf(travelled, "net"), centsOf(before, "net") + 2'760);
        // The stored input reads back with quantity 120.
        QVERIFY((memberOf(fx->call("GET", base + "/payroll/inputs/2026-05", nullptr, token).body[0], "quantity")) == json(120));

        // 8 hours on King's Day: settled with May (its deadline's month) at half the wage on top.
        QCOMPARE(fx->call("POST", base + "/payroll/holiday-hours", {{"employeeId", sanne}, {"holidayDate", "2026-04-28"}, {"hours", 8}}, token)
                     .message(),
                 std::string("NOT_A_PUBLIC_HOLIDAY"));
        // 2026-04-28 is refused as no public holiday; 2026-04-27 is accepted with a deadline of
        // 2026-05-31.
        const Reply worked = fx->call("POST", base + "/payroll/holiday-hours", {{"employeeId", sanne}, {"holidayDate", "2026-04-27"}, {"hours", 8}}, token);
        QCOMPARE(worked.status, 201);
        QVERIFY((worked.member("deadline")) == json("2026-05-31"));
        // The April run shows no supplement even though the holiday lies in April.
        const json april = figuresOf("2026-04", "Sanne de Vries");
        QCOMPARE(centsOf(april, "holidaySupplement"), std::int64_t{0});
        const json withHoliday = figuresOf("2026-05", "Sanne de Vries");
        // 6'600 cents over 8 hours is 825 cents an hour, and gross rises by exactly that amount.
        QCOMPARE(centsOf(withHoliday, "holidaySupplement"), std::int64_t{6'600});
        QCOMPARE(centsOf(withHoliday, "gross"), std::int64_t{198'000 + 6'600});
        // Unlike travel, the supplement raises the wage tax.
        QVERIFY(centsOf(withHoliday, "wageTax") > centsOf(travelled, "wageTax"));

        // A day off given: no supplement in the next calculation.
        QCOMPARE(fx->call("POST", base + "/payroll/holiday-time-off", {{"employeeId", sanne}, {"holidayDate", "2026-04-27"}}, token).status, 200);
        // Once a day off is recorded for the same holiday, the May run has no supplement and gross
        // is back at 198'000.
        const json dayOff = figuresOf("2026-05", "Sanne de Vries");
        QCOMPARE(centsOf(dayOff, "holidaySupplement"), std::int64_t{0});
        QCOMPARE(centsOf(dayOff, "gross"), std::int64_t{198'000});

        // Travel cleared with 0.
        fx->call("PUT", base + "/payroll/inputs", {{"employeeId", sanne}, {"month", "2026-05"}, {"kind", "TRAVEL"}, {"quantity", 0}}, token);
        // A quantity of 0 overwrites the month's travel input, and the next run shows no travel.
        QCOMPARE(centsOf(figuresOf("2026-05", "Sanne de Vries"), "travel"), std::int64_t{0});
    }

    // A new employee hired, given hours, calculated and posted: its payslip and the annual statement;
    // a year without posted months answers 404.
    void annualStatement() {
        const std::string id = hired();
        // 80 hours at the 1'600 cents an hour set by hired() gives 128'000 cents gross for
        // February.
        QCOMPARE(fx->call("PUT", base + "/payroll/hours", {{"employeeId", id}, {"month", "2026-02"}, {"hours", 80}}, token).status, 200);
        const Reply run = fx->call("POST", base + "/payroll/runs", {{"month", "2026-02"}}, token);
        QCOMPARE(centsOf(memberOf(slipOf(run.body, "Noor Yilmaz"), "figures"), "gross"), std::int64_t{128'000});
        const std::string annual = base + "/payroll/employees/" + id + "/annual/2026";
        // Before the run is posted, the year has no posted months, so the statement answers 404
        // NO_POSTED_MONTHS. Calculating alone is not enough.
        QCOMPARE(fx->call("GET", annual, nullptr, token).status, 404);
        QCOMPARE(fx->call("GET", annual, nullptr, token).message(), std::string("NO_POSTED_MONTHS"));
        QCOMPARE(fx->call("POST", base + "/payroll/runs/" + run.body.value("id", "") + "/post", json::object(), token).status, 200);
        const Reply pdf = fx->call("GET", annual, nullptr, token);
        QCOMPARE(pdf.status, 200);
        // The posted statement is a PDF. It shows the name and 128'000 cents in Dutch notation,
        // 1.280,00, but not the BSN.
        QCOMPARE(pdf.raw.substr(0, 5), std::string("%PDF-"));
        QVERIFY(pdf.raw.find("Noor Yilmaz") != std::string::npos);
        QVERIFY(pdf.raw.find("1.280,00") != std::string::npos);
        QVERIFY(pdf.raw.find("123456782") == std::string::npos);
        // 2025 has no posted month for this employee, so it answers 404 as well.
        QCOMPARE(fx->call("GET", base + "/payroll/employees/" + id + "/annual/2025", nullptr, token).status, 404);
        const Reply slips = fx->call("GET", base + "/payroll/employees/" + id + "/slips", nullptr, token);
        // The employee's only slip is the posted February one.
        QCOMPARE(slips.body.size(), std::size_t{1});
        QCOMPARE(slips.body[0].value("status", ""), std::string("POSTED"));
        QCOMPARE(slips.body[0].value("month", ""), std::string("2026-02"));
        // The return's figures open the sealed number.
        const Reply filing = fx->call("GET", base + "/payroll/runs/" + run.body.value("id", "") + "/filing", nullptr, token);
        bool found = false;
        for (const json& e : filing.member("employees"))
            if (e.value("name", "") == "Noor Yilmaz") found = memberOf(e, "bsn") == json("123456782");
        QVERIFY(found);
    }
};

QTEST_GUILESS_MAIN(PayrollEmployeesTest)
#include "tst_payroll_employees.moc"
