// Payroll's sector agreements, hirers, settings and allowances: the demo business's proposed
// agreement confirmed or changed, the jobs of an agreement's branch with their minimum wage, the
// settings saved and read back, the allowances' typed values, the hirer of a worker, and every
// refusal of what does not fit.
#include "payroll_agreements.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// Collects the "id" of each object in a JSON array, in order; anything but an array yields an
// empty list, and an object without "id" adds an empty string, so a later membership check simply
// fails instead of throwing.
std::vector<std::string> idsOf(const json& list) {
    std::vector<std::string> ids;
    if (list.is_array())
        for (const json& o : list) ids.push_back(o.value("id", ""));
    return ids;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A settings body that passes every check; each refusal row overwrites one key of it, so that one
// field is the only cause of the 422. Its values differ from the demo's (whk 177, yearly payout),
// so a save shows on read-back.
json validSettings() {
    return {{"wageTaxNumber", "987654321L02"}, {"employerSize", "LARGE"}, {"whkBp", 150},
            {"holidayPayout", "MONTHLY"},       {"holidayPayoutMonth", 6},  {"travelRateCents", 21}};
}

}  // namespace

// Each test function runs on a fresh fixture built in init and dropped in cleanup, so a confirmed
// agreement, saved settings or a new allowance never reach the next test; every data row expects
// the demo's state.
class PayrollAgreementsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;
    // Sign-in token for every call, filled by init.
    std::string token;
    // Path prefix of the first organization listed, for example "/organizations/7".
    std::string base;
    // Id of that organization's first employee, used as a path segment in the hirer tests.
    std::string employee;

    // Reads the current agreement without checking the status, so a failed call shows up as
    // mismatched members rather than a status failure.
    json agreement() { return fx->call("GET", base + "/payroll/cao", nullptr, token).body; }

private slots:
    void init() {
        fx = std::make_unique<ServiceFixture>();
        token = fx->signIn("demo@quorvel.test");
        const Reply orgs = fx->call("GET", "/organizations", nullptr, token);
        QVERIFY(orgs.body.is_array() && !orgs.body.empty());
        // The id is read as an integer and falls back to 0 when absent, then turned into the path
        // segment.
        base = "/organizations/" + std::to_string(orgs.body[0].value("id", std::int64_t{0}));
        const Reply staff = fx->call("GET", base + "/staff/employees", nullptr, token);
        QVERIFY(staff.body.is_array() && !staff.body.empty());
        employee = staff.body[0].value("id", "");
    }

    // Destroying the fixture here means the next init starts again from the demo data.
    void cleanup() { fx.reset(); }

    // Every job of every agreement pays at least the statutory minimum, and every scale names its
    // year and source.
    void catalogueScales() {
        for (const Agreement& a : agreementCatalogue()) {
            // The agreement's id is the failure message, so a failing scale names its agreement.
            QVERIFY2(a.year >= 2025 && std::string(a.source).size() > 10, a.id);
            for (const AgreementJob& j : a.jobs) QVERIFY2(j.minimumHourlyCents >= 1'471, j.nl);
            for (const AgreementBranch& b : a.branches) {
                // A branch must list jobs; otherwise the jobs endpoint would have nothing to offer
                // for it.
                QVERIFY2(!b.jobs.empty(), b.key);
                // Both the top-level jobs and each branch's jobs are held to the same minimum.
                for (const AgreementJob& j : b.jobs) QVERIFY2(j.minimumHourlyCents >= 1'471, j.nl);
            }
        }
    }

    // The bakery's proposed agreement waits for confirmation; confirming keeps it and its branch.
    void proposedThenConfirmed() {
        json a = agreement();
        QCOMPARE(a.value("id", ""), std::string("BAKKERIJ"));
        QCOMPARE(a.value("variant", ""), std::string("AMBACHTELIJK"));
        // Compared with json(true) so only a boolean true passes, not any truthy value.
        QVERIFY(memberOf(a, "confirmNeeded") == json(true));
        QVERIFY(memberOf(memberOf(a, "variants"), "INDUSTRIEEL").is_object());
        // The jobs are those of the settled branch, AMBACHTELIJK, which has four.
        QCOMPARE(memberOf(a, "jobs").size(), std::size_t{4});
        // Agency work and "no agreement" are no hirer's agreement.
        const auto hirers = idsOf(memberOf(a, "hirerOptions"));
        // The hirer options leave out UITZEND and NONE, while the business's own options at 83
        // still offer NONE.
        QVERIFY(contains(hirers, "HORECA_2025_2026") && !contains(hirers, "UITZEND") && !contains(hirers, "NONE"));
        QVERIFY(contains(idsOf(memberOf(a, "options")), "NONE"));

        // Confirming takes no body; it accepts the proposal as it stands.
        QCOMPARE(fx->call("POST", base + "/payroll/cao/confirm", nullptr, token).status, 200);
        a = agreement();
        QVERIFY(memberOf(a, "confirmNeeded") == json(false));
        QCOMPARE(a.value("id", ""), std::string("BAKKERIJ"));
        QCOMPARE(a.value("variant", ""), std::string("AMBACHTELIJK"));
    }

    // Choosing an agreement: its branch as asked, the first when none is asked, refused when unknown.
    void choose_data() {
        QTest::addColumn<QString>("cao");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("settledVariant");
        // settledVariant is empty when the agreement has no branches; on refused rows it holds the
        // demo's branch, since nothing changed.
        QTest::newRow("no branches") << "MVT" << "" << 200 << "";
        QTest::newRow("branch asked") << "BAKKERIJ" << "INDUSTRIEEL" << 200 << "INDUSTRIEEL";
        // With no branch asked, LEVENSMIDDELEN settles on SLAGERIJ, its first branch.
        QTest::newRow("no branch asked") << "LEVENSMIDDELEN" << "" << 200 << "SLAGERIJ";
        QTest::newRow("no agreement") << "NONE" << "" << 200 << "";
        QTest::newRow("unknown branch") << "BAKKERIJ" << "ZOET" << 422 << "AMBACHTELIJK";
        QTest::newRow("unknown agreement") << "KAPPERS" << "" << 422 << "AMBACHTELIJK";
        // SECTOR_PENDING is what a read reports for an agreement the catalogue lacks (see
        // pendingSector), but it cannot be chosen.
        QTest::newRow("pending is no choice") << "SECTOR_PENDING" << "" << 422 << "AMBACHTELIJK";
    }
    void choose() {
        QFETCH(QString, cao);
        QFETCH(QString, variant);
        QFETCH(int, status);
        QFETCH(QString, settledVariant);
        json body = {{"cao", cao.toStdString()}};
        // The variant key is only sent when the row has one, so "no branch asked" tests a missing
        // key, not an empty string.
        if (!variant.isEmpty()) body["variant"] = variant.toStdString();
        QCOMPARE(fx->call("POST", base + "/payroll/cao", body, token).status, status);
        const json a = agreement();
        // After a refusal the agreement stays the demo's BAKKERIJ.
        QCOMPARE(a.value("id", ""), status == 200 ? cao.toStdString() : std::string("BAKKERIJ"));
        const json settled = memberOf(a, "variant");
        // A variant that is not a string maps to an empty QString, so it matches rows expecting
        // "".
        QCOMPARE(settled.is_string() ? QString::fromStdString(settled.get<std::string>()) : QString(), settledVariant);
        // An accepted choice clears confirmNeeded; a refused one leaves the demo's proposal
        // waiting, so it stays true.
        QVERIFY(memberOf(a, "confirmNeeded") == json(status != 200));
    }

    // The register pointing to an agreement the stand-in does not hold.
    void pendingSector() {
        {
            // The store is written directly under the service's lock; the braces release it before
            // the request at 127 goes through the service.
            std::lock_guard guard(fx->service().lock());
            // With no WHERE clause every row is set to KAPPERS, which the jobs rows show the
            // catalogue refuses.
            fx->service().store().prepare("UPDATE payroll_agreements SET cao = 'KAPPERS', pending_name = 'Kappersbranche'").run();
        }
        const json a = agreement();
        // The read reports the sector as pending, with the stored name, instead of failing on the
        // unknown code.
        QCOMPARE(a.value("id", ""), std::string("SECTOR_PENDING"));
        QCOMPARE(a.value("pendingName", ""), std::string("Kappersbranche"));
        // The pending entry is reported but never offered as an option.
        QVERIFY(!contains(idsOf(memberOf(a, "options")), "SECTOR_PENDING"));
    }

    // The jobs of an agreement and branch: the branch the service settles on, the first job and its
    // minimum hourly wage.
    void jobs_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("firstJob");
        QTest::addColumn<qint64>("minimum");
        // query is the raw query string appended after "?"; an empty variant means the reply
        // carries no string variant.
        QTest::newRow("no branches") << "cao=HORECA_2025_2026" << 200 << "" << "Afwasser" << qint64(1'471);
        QTest::newRow("branch") << "cao=BAKKERIJ&variant=INDUSTRIEEL" << 200 << "INDUSTRIEEL" << "Productiemedewerker" << qint64(1'540);
        // Unlike choosing at 102, an unknown branch here is replaced by the agreement's first
        // branch, not refused.
        QTest::newRow("unknown branch replaced") << "cao=BAKKERIJ&variant=ZOET" << 200 << "AMBACHTELIJK" << "Hulpbakker" << qint64(1'471);
        // The branch value arrives percent-encoded; the reply still settles on SLAGERIJ and its
        // first job.
        QTest::newRow("encoded value") << "cao=LEVENSMIDDELEN&variant=KAAS%20" << 200 << "SLAGERIJ" << "Verkoper" << qint64(1'471);
        // NONE is accepted with an empty job list, so firstJob is empty and minimum goes unused.
        QTest::newRow("no jobs") << "cao=NONE" << 200 << "" << "" << qint64(0);
        QTest::newRow("agency") << "cao=UITZEND" << 422 << "" << "" << qint64(0);
        QTest::newRow("unknown") << "cao=KAPPERS" << 422 << "" << "" << qint64(0);
        // No cao parameter at all is refused like an unknown one.
        QTest::newRow("missing") << "" << 422 << "" << "" << qint64(0);
    }
    void jobs() {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(QString, variant);
        QFETCH(QString, firstJob);
        QFETCH(qint64, minimum);
        const Reply r = fx->call("GET", base + "/payroll/cao/jobs?" + query.toStdString(), nullptr, token);
        QCOMPARE(r.status, status);
        // Refused rows check the status only.
        if (status != 200) return;
        const json v = memberOf(r.body, "variant");
        QCOMPARE(v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(), variant);
        const json jobs = memberOf(r.body, "jobs");
        // An empty firstJob in the row means the reply must list no jobs.
        QCOMPARE(jobs.empty(), firstJob.isEmpty());
        if (jobs.empty()) return;
        QCOMPARE(QString::fromStdString(jobs[0].value("name", "")), firstJob);
        QCOMPARE(jobs[0].value("minimumHourlyCents", qint64(0)), minimum);
        // Year and source are only checked when the reply lists jobs.
        QVERIFY(memberOf(r.body, "year").is_number_integer() && memberOf(r.body, "source").is_string());
    }

    // The settings saved are read back whole.
    void settingsSavedAndRead() {
        // The demo's values are checked first so the PUT is proven to change them; replies use
        // snake_case keys while requests use camelCase.
        json before = fx->call("GET", base + "/payroll/settings", nullptr, token).body;
        QVERIFY(memberOf(before, "whk_bp") == json(177));
        QVERIFY(memberOf(before, "holiday_payout") == json("YEARLY"));
        QCOMPARE(fx->call("PUT", base + "/payroll/settings", validSettings(), token).status, 200);
        const json after = fx->call("GET", base + "/payroll/settings", nullptr, token).body;
        QVERIFY(memberOf(after, "wage_tax_number") == json("987654321L02"));
        QVERIFY(memberOf(after, "employer_size") == json("LARGE"));
        QVERIFY(memberOf(after, "whk_bp") == json(150));
        QVERIFY(memberOf(after, "holiday_payout") == json("MONTHLY"));
        QVERIFY(memberOf(after, "holiday_payout_month") == json(6));
        QVERIFY(memberOf(after, "travel_rate_cents") == json(21));
        // Saving enables payroll even though the body carries no enabled flag.
        QVERIFY(memberOf(after, "enabled") == json(true));
        // An empty number clears it.
        json cleared = validSettings();
        // A number of only spaces is trimmed to nothing and stored as null rather than refused as
        // INVALID_WAGE_TAX_NUMBER.
        cleared["wageTaxNumber"] = "  ";
        QCOMPARE(fx->call("PUT", base + "/payroll/settings", cleared, token).status, 200);
        QVERIFY(memberOf(fx->call("GET", base + "/payroll/settings", nullptr, token).body, "wage_tax_number").is_null());
    }

    void settingsRefused_data() {
        QTest::addColumn<QString>("key");
        // Parsed at 210, so a row can supply a string, a number or null.
        QTest::addColumn<QString>("value");  // JSON
        QTest::addColumn<QString>("code");
        // The accepted number has nine digits before the L; these rows swap the letter or drop one
        // digit.
        QTest::newRow("number without L") << "wageTaxNumber" << R"("123456789B01")" << "INVALID_WAGE_TAX_NUMBER";
        QTest::newRow("number too short") << "wageTaxNumber" << R"("12345678L01")" << "INVALID_WAGE_TAX_NUMBER";
        QTest::newRow("size") << "employerSize" << R"("MEDIUM")" << "INVALID_EMPLOYER_SIZE";
        // The value must be a JSON number; text is refused even when it reads like one.
        QTest::newRow("whk as text") << "whkBp" << R"("1.77")" << "INVALID_WHK";
        QTest::newRow("whk negative") << "whkBp" << "-1" << "INVALID_WHK";
        QTest::newRow("payout") << "holidayPayout" << R"("WEEKLY")" << "INVALID_HOLIDAY_PAYOUT";
        QTest::newRow("month 13") << "holidayPayoutMonth" << "13" << "INVALID_MONTH";
        QTest::newRow("month 0") << "holidayPayoutMonth" << "0" << "INVALID_MONTH";
        QTest::newRow("travel above 100") << "travelRateCents" << "101" << "INVALID_TRAVEL_RATE";
        // A null travel rate is refused, so the field cannot be left out.
        QTest::newRow("travel missing") << "travelRateCents" << "null" << "INVALID_TRAVEL_RATE";
    }
    void settingsRefused() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, code);
        json body = validSettings();
        body[key.toStdString()] = json::parse(value.toStdString());
        const Reply r = fx->call("PUT", base + "/payroll/settings", body, token);
        QCOMPARE(r.status, 422);
        // The error code comes back in "message".
        QCOMPARE(QString::fromStdString(r.body.value("message", "")), code);
        // Nothing of it was kept.
        QVERIFY(memberOf(fx->call("GET", base + "/payroll/settings", nullptr, token).body, "wage_tax_number") == json("123456789L01"));
    }

    // An allowance's typed value as the service reads it.
    void allowances_data() {
        QTest::addColumn<QString>("kind");
        // Sent as text and stored in hundredths: "12,5" gives 1250, "1.75" gives 175, "40" gives
        // 4000; comma or point both work and surrounding spaces are trimmed.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("percent with comma") << "PER_HOUR_PERCENT" << "12,5" << 200 << qint64(1'250);
        QTest::newRow("percent whole") << "PER_HOUR_PERCENT" << " 25 " << 200 << qint64(2'500);
        QTest::newRow("amount with point") << "PER_HOUR_AMOUNT" << "1.75" << 200 << qint64(175);
        QTest::newRow("monthly amount") << "PER_MONTH_AMOUNT" << "40" << 200 << qint64(4'000);
        // A third decimal is refused rather than rounded.
        QTest::newRow("three decimals") << "PER_HOUR_AMOUNT" << "1,755" << 422 << qint64(0);
        QTest::newRow("letters") << "PER_HOUR_AMOUNT" << "twee" << 422 << qint64(0);
        // Zero is refused, so an allowance must carry a positive value.
        QTest::newRow("zero") << "PER_MONTH_AMOUNT" << "0" << 422 << qint64(0);
        // "100,01" would be 10001 hundredths, beyond 100 %.
        QTest::newRow("above 100 %") << "PER_HOUR_PERCENT" << "100,01" << 422 << qint64(0);
        QTest::newRow("trailing comma") << "PER_HOUR_PERCENT" << "5," << 422 << qint64(0);
        QTest::newRow("unknown kind") << "PER_DAY" << "5" << 422 << qint64(0);
    }
    void allowances() {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(int, status);
        QFETCH(qint64, stored);
        const Reply r = fx->call("POST", base + "/payroll/allowances",
                                 {{"name", " Avonddienst "}, {"kind", kind.toStdString()}, {"value", value.toStdString()}}, token);
        QCOMPARE(r.status, status);
        const json list = fx->call("GET", base + "/payroll/allowances", nullptr, token).body;
        // The demo's two (one of them inactive), and the new one when accepted.
        QCOMPARE(list.size(), std::size_t(status == 200 ? 3 : 2));
        QVERIFY(memberOf(list[1], "active") == json(false));
        if (status != 200) return;
        QCOMPARE(list[2].value("name", ""), std::string("Avonddienst"));
        QCOMPARE(list[2].value("value", qint64(0)), stored);
        QVERIFY(memberOf(list[2], "active") == json(true));
    }

    // The hirer of a worker: kept when it fits the catalogue, refused otherwise.
    void hirer_data() {
        QTest::addColumn<QString>("body");
        // An empty code means the row expects the hirer to be kept.
        QTest::addColumn<QString>("code");  // "" when accepted
        QTest::newRow("with branch and job")
            << R"({"hirerName":" Bakkerij Stam ","hirerCao":"BAKKERIJ","hirerVariant":"INDUSTRIEEL","caoJob":"Operator","priorExperienceYears":3})" << "";
        QTest::newRow("without branches")
            << R"({"hirerName":"Garage Noord","hirerCao":"MVT","caoJob":"Monteur"})" << "";
        QTest::newRow("name too short") << R"({"hirerName":" G ","hirerCao":"MVT","caoJob":"Monteur"})" << "INVALID_HIRER_NAME";
        QTest::newRow("agency as hirer") << R"({"hirerName":"Flex BV","hirerCao":"UITZEND"})" << "UNKNOWN_AGREEMENT";
        // BAKKERIJ has branches, so a hirer under it must name one.
        QTest::newRow("branch missing") << R"({"hirerName":"Bakkerij Stam","hirerCao":"BAKKERIJ","caoJob":"Bakker"})" << "UNKNOWN_VARIANT";
        // Bakker is not among INDUSTRIEEL's jobs.
        QTest::newRow("job of another branch")
            << R"({"hirerName":"Bakkerij Stam","hirerCao":"BAKKERIJ","hirerVariant":"INDUSTRIEEL","caoJob":"Bakker"})" << "UNKNOWN_JOB";
        // A job is required even for an agreement without branches.
        QTest::newRow("job missing") << R"({"hirerName":"Garage Noord","hirerCao":"MVT"})" << "UNKNOWN_JOB";
        QTest::newRow("experience negative")
            << R"({"hirerName":"Garage Noord","hirerCao":"MVT","caoJob":"Monteur","priorExperienceYears":-2})" << "INVALID_EXPERIENCE";
    }
    void hirer() {
        QFETCH(QString, body);
        QFETCH(QString, code);
        const json sent = json::parse(body.toStdString());
        const std::string path = base + "/payroll/employees/" + employee + "/hirer";
        const Reply r = fx->call("PUT", path, sent, token);
        // Read back whatever the outcome, so refused rows can show that no hirer was stored.
        const json kept = fx->call("GET", path, nullptr, token).body;
        if (!code.isEmpty()) {
            QCOMPARE(r.status, 422);
            QCOMPARE(QString::fromStdString(r.body.value("message", "")), code);
            QVERIFY(memberOf(kept, "hirer_name").is_null());
            return;
        }
        QCOMPARE(r.status, 200);
        QVERIFY(memberOf(kept, "hirer_name") == json(trimmed(sent.value("hirerName", ""))));
        QVERIFY(memberOf(kept, "hirer_cao") == memberOf(sent, "hirerCao"));
        // Compared member to member with what was sent, so for the row without branches both sides
        // lack a branch.
        QVERIFY(memberOf(kept, "hirer_cao_variant") == memberOf(sent, "hirerVariant"));
        QVERIFY(memberOf(kept, "cao_job") == memberOf(sent, "caoJob"));
        // Experience not sent is expected to be stored as 0.
        QVERIFY(memberOf(kept, "prior_experience_years") == json(sent.value("priorExperienceYears", 0)));
    }

    // Another business's employee is not found through this business.
    void hirerOfAnotherBusiness() {
        // An employee id the organization does not hold yields 404, not an empty hirer.
        const Reply r = fx->call("GET", base + "/payroll/employees/999999/hirer", nullptr, token);
        QCOMPARE(r.status, 404);
    }
};

// Builds a main without a GUI application that runs every private slot, with init before and
// cleanup after each one.
QTEST_GUILESS_MAIN(PayrollAgreementsTest)
#include "tst_payroll_agreements.moc"
