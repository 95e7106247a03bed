// Onboarding and the handover: the trade register stand-in (whole words, the last word as a start,
// whole numbers only), a business made from a register entry (refused for a legal form the service
// does not keep the books of), the onboarding members of the profile with the acceptance recorded
// when it ends, and a new business's handover path and first day.
#include "kvk.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>
#include <QUrl>

#include <set>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// Collects the register numbers of a search reply in result order, with an empty string for any
// result that lacks one.
std::vector<std::string> numbersOf(const Reply& reply) {
    std::vector<std::string> out;
    for (const json& r : reply.member("results")) out.push_back(r.value("kvkNumber", ""));
    return out;
}

// Linear membership test over a short result list.
bool has(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

class OnboardingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;
    // A session belonging to a user who has not finished onboarding and has no business; it is
    // renewed before every slot.
    std::string fresh;  // nieuw@'s session: onboarding not finished, no business

    // Returns the first integer column of the first row under the service lock, or -1 when there
    // is no row.
    std::int64_t count(const std::string& sql) {
        std::lock_guard guard(fx->service().lock());
        auto row = fx->service().store().prepare(sql);
        return row.step() ? row.integer(0) : -1;
    }

private slots:
    void init() {
        // Each test function, and each data row of a data-driven test, gets a new fixture and
        // session, so profile and handover changes never leak into the next case.
        fx = std::make_unique<ServiceFixture>();
        fresh = fx->signIn("nieuw@quorvel.test");
    }
    // Destroying the fixture after each case ends its service before the next init builds a new
    // one.
    void cleanup() { fx.reset(); }

    // A few hundred entries, the same at every start, each with its own eight-digit number, and
    // every legal form among them.
    void registerIsLargeAndFixed() {
        const auto& list = kvkRegister();
        // The register is checked directly without the service; only a lower bound on its size is
        // fixed.
        QVERIFY(list.size() >= 300);
        std::set<std::string> numbers, forms;
        for (const auto& e : list) {
            QCOMPARE(e.kvkNumber.size(), std::size_t{8});
            QVERIFY(e.kvkNumber.find_first_not_of("0123456789") == std::string::npos);
            QVERIFY(!e.place.empty());
            numbers.insert(e.kvkNumber);
            forms.insert(e.legalForm);
        }
        // Equal sizes prove that no two entries share a number.
        QCOMPARE(numbers.size(), list.size());
        // The set of forms must be exactly these six, so a new or missing form fails the test.
        QCOMPARE(forms, (std::set<std::string>{"BV", "CV", "EENMANSZAAK", "STICHTING", "VERENIGING", "VOF"}));
    }

    void searchRules_data() {
        QTest::addColumn<QString>("query");
        // When found and notFound are both empty, the row expects no results at all.
        QTest::addColumn<QString>("found");     // a number among the results, or "" for none at all
        QTest::addColumn<QString>("notFound");  // a number that must not be among them
        QTest::newRow("one letter") << "b" << "" << "";
        QTest::newRow("part of a number") << "3141" << "" << "";
        // Fragments of a number, even seven digits of one, find nothing: only a whole eight-digit
        // number matches, and blanks inside it are dropped.
        QTest::newRow("seven digits") << "3141592" << "" << "";
        QTest::newRow("a whole number") << "31415926" << "31415926" << "";
        QTest::newRow("a number with blanks") << "3141 5926" << "31415926" << "";
        QTest::newRow("a number nobody has") << "99999999" << "" << "";
        QTest::newRow("whole words, any case") << "SCHILDERSBEDRIJF bakker" << "31415926" << "27182818";
        // Every word but the last must match a whole word in any case. The last word may be the
        // start of a word, so "bak" matches while "schilders" alone does not.
        QTest::newRow("the last word as its start") << "schildersbedrijf bak" << "31415926" << "";
        QTest::newRow("an earlier word only as a whole word") << "schilders bakker" << "" << "31415926";
        QTest::newRow("a word of the place") << "bakker amersfoort" << "31415926" << "16180339";
        // Punctuation in the name such as the ampersand is ignored. The words of the place also
        // count, which narrows "bakker amersfoort" away from another business.
        QTest::newRow("punctuation of the name ignored") << "bakker & visser" << "27182818" << "31415926";
        QTest::newRow("unsupported forms are found too") << "stichting buurthuis" << "14142135" << "";
    }
    void searchRules() {
        QFETCH(QString, query);
        QFETCH(QString, found);
        QFETCH(QString, notFound);
        // The query is percent-encoded so that blanks and "&" reach the service as part of q and
        // are not read as separators.
        const Reply reply = fx->call("GET", "/kvk/search?q=" + QUrl::toPercentEncoding(query).toStdString(), nullptr, fresh);
        QCOMPARE(reply.status, 200);
        const auto numbers = numbersOf(reply);
        if (found.isEmpty() && notFound.isEmpty()) QVERIFY2(numbers.empty(), reply.raw.c_str());
        if (!found.isEmpty()) QVERIFY2(has(numbers, found.toStdString()), reply.raw.c_str());
        if (!notFound.isEmpty()) QVERIFY(!has(numbers, notFound.toStdString()));
        // At most 20 results are returned, whatever the query.
        QVERIFY(numbers.size() <= 20);
        for (const json& r : reply.member("results")) QVERIFY(!r.value("name", "").empty());
    }

    void searchNeedsASession() { QCOMPARE(fx->call("GET", "/kvk/search?q=bakker").status, 401); }

    void profileByNumber_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("legalForm");
        QTest::addColumn<bool>("supported");
        QTest::newRow("sole trader") << "31415926" << 200 << "EENMANSZAAK" << true;
        QTest::newRow("partnership") << "27182818" << 200 << "VOF" << true;
        QTest::newRow("private company") << "16180339" << 200 << "BV" << false;
        QTest::newRow("foundation") << "14142135" << 200 << "STICHTING" << false;
        // An eight-digit number that is not in the register gives 404, while a malformed number
        // gives 422 without any lookup.
        QTest::newRow("unknown") << "99999999" << 404 << "" << false;
        QTest::newRow("not eight digits") << "3141592" << 422 << "" << false;
        QTest::newRow("letters") << "3141592a" << 422 << "" << false;
    }
    void profileByNumber() {
        QFETCH(QString, number);
        QFETCH(int, status);
        QFETCH(QString, legalForm);
        QFETCH(bool, supported);
        const Reply reply = fx->call("GET", "/kvk/profile/" + number.toStdString(), nullptr, fresh);
        QCOMPARE(reply.status, status);
        // Only a found entry carries a profile to check.
        if (status != 200) return;
        QCOMPARE_JSON(reply.member("legalForm"), legalForm.toStdString());
        // BV and STICHTING are found in the register but are marked unsupported.
        QCOMPARE_JSON(reply.member("supported"), supported);
        QVERIFY(!reply.member("legalFormText").get<std::string>().empty());
    }

    // With a register number the business takes its name and form from the register; a form the
    // service does not keep the books of makes no business at all.
    void businessFromRegister() {
        const std::int64_t before = count("SELECT COUNT(*) FROM organizations");
        // The register number belongs to a BV. Its form from the register overrides the
        // EENMANSZAAK sent in the body, so the request is refused.
        const Reply refused = fx->call("POST", "/organizations/request", {{"name", "Mijn BV"}, {"legalForm", "EENMANSZAAK"},
                                                                          {"kvkNumber", "16180339"}}, fresh);
        QCOMPARE(refused.status, 422);
        QCOMPARE(refused.message(), std::string("UNSUPPORTED_LEGAL_FORM"));
        // A refused request must leave the number of organizations unchanged.
        QCOMPARE(count("SELECT COUNT(*) FROM organizations"), before);

        const Reply made = fx->call("POST", "/organizations/request", {{"name", "iets anders"}, {"legalForm", "EENMANSZAAK"},
                                                                       {"kvkNumber", "27182818"}}, fresh);
        QCOMPARE(made.status, 201);
        // The name and legal form sent in the body are replaced by the register's values for that
        // number.
        QCOMPARE_JSON(made.member("name"), "Bakker & Visser Installatietechniek");
        QCOMPARE_JSON(made.member("legal_form"), "VOF");
        QCOMPARE_JSON(made.member("role"), "OWNER");
        const Reply profile = fx->call("GET", "/organizations/" + std::to_string(made.member("id").get<std::int64_t>()) +
                                                  "/business-profile", nullptr, fresh);
        QCOMPARE_JSON(profile.member("kvkNumber"), "27182818");
    }

    // A bookkeeper's onboarding: the kind, the office, then the end, which needs the personal
    // details and records the accepted terms and privacy notice.
    void bookkeeperOnboarding() {
        QCOMPARE(fx->call("POST", "/auth/profile", {{"userKind", "ACCOUNTANT"}}, fresh).status, 200);
        // The office name is stored trimmed of its surrounding blanks, and the earlier kind is
        // kept when the request sends only office fields.
        const Reply office = fx->call("POST", "/auth/profile", {{"officeName", " Boekhoudkantoor Vos "}, {"officeKvk", "31415926"}}, fresh);
        QCOMPARE(office.status, 200);
        QCOMPARE_JSON(memberOf(office.member("profile"), "officeName"), "Boekhoudkantoor Vos");
        QCOMPARE_JSON(memberOf(office.member("profile"), "userKind"), "ACCOUNTANT");

        const Reply early = fx->call("POST", "/auth/profile", {{"complete", true}}, fresh);
        QCOMPARE(early.status, 422);
        // A refused completion leaves the profile not completed.
        QCOMPARE_JSON(memberOf(fx->call("GET", "/auth/profile", nullptr, fresh).member("profile"), "completed"), false);

        const Reply done = fx->call("POST", "/auth/profile", {{"firstName", "Noor"}, {"lastName", "Vos"}, {"phone", "06 12345678"},
                                                               {"complete", true}}, fresh);
        QCOMPARE(done.status, 200);
        QCOMPARE_JSON(memberOf(done.member("profile"), "completed"), true);
        // Completing records exactly one acceptance each of the terms and the privacy notice for
        // this user.
        QCOMPARE(count("SELECT COUNT(*) FROM terms_acceptances t JOIN users u ON u.id = t.user_id "
                       "WHERE u.email = 'nieuw@quorvel.test' AND t.kind IN ('TERMS', 'PRIVACY')"), 2);
        // Once finished, the kind stays.
        QCOMPARE(fx->call("POST", "/auth/profile", {{"userKind", "BUSINESS_OWNER"}}, fresh).status, 409);
    }

    void onboardingFieldsRefused_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("an unknown kind") << QByteArray(R"({"userKind":"OPERATOR"})") << 422;
        // Office fields sent without the ACCOUNTANT kind conflict with the user's kind and give
        // 409. Malformed values give 422: an office number of seven digits, or a name of two
        // characters.
        QTest::newRow("an office for an owner") << QByteArray(R"({"officeName":"Kantoor Vos"})") << 409;
        QTest::newRow("an office number of seven digits")
            << QByteArray(R"({"userKind":"ACCOUNTANT","officeName":"Kantoor Vos","officeKvk":"1234567"})") << 422;
        QTest::newRow("an office name of two characters")
            << QByteArray(R"({"userKind":"ACCOUNTANT","officeName":"Vo"})") << 422;
    }
    void onboardingFieldsRefused() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // The body is sent exactly as written in the row, so fields arrive without being filled in
        // by defaults.
        QCOMPARE(fx->call("POST", "/auth/profile", json::parse(body.toStdString()), fresh).status, status);
    }

    void operatorKeepsItsKind() {
        const std::string admin = fx->signIn("admin@quorvel.test");
        // The operator account may not change its kind.
        QCOMPARE(fx->call("POST", "/auth/profile", {{"userKind", "ACCOUNTANT"}}, admin).status, 403);
    }

    // The handover: nothing chosen at first; a first day only with a previous bookkeeper; a stage
    // only without one.
    void handoverPathAndFirstDay() {
        const std::string owner = fx->signIn("demo@quorvel.test");
        const Reply orgs = fx->call("GET", "/organizations", nullptr, owner);
        // The first organization of the owner is used as the handover target.
        const std::string base = "/organizations/" + std::to_string(orgs.body[0].value("id", std::int64_t{0})) + "/onboarding";

        QCOMPARE_JSON(fx->call("GET", base, nullptr, owner).member("profile"), json::object());
        // Before a path is chosen, setting a first day conflicts and gives 409. An unknown path,
        // or a business stage sent together with PRIOR_ACCOUNTANT, is rejected as invalid with
        // 422.
        QCOMPARE(fx->call("PUT", base + "/cutover-date", {{"cutoverDate", "2026-03-01"}}, owner).status, 409);
        QCOMPARE(fx->call("POST", base + "/choose", {{"path", "SOMETHING"}}, owner).status, 422);
        QCOMPARE(fx->call("POST", base + "/choose", {{"path", "PRIOR_ACCOUNTANT"}, {"businessStage", "NEW"}}, owner).status, 422);

        QCOMPARE(fx->call("POST", base + "/choose", {{"path", "PRIOR_ACCOUNTANT"}}, owner).status, 200);
        // 30 February is not a real date and is refused as invalid.
        QCOMPARE(fx->call("PUT", base + "/cutover-date", {{"cutoverDate", "2026-02-30"}}, owner).status, 422);
        const Reply saved = fx->call("PUT", base + "/cutover-date", {{"cutoverDate", "2026-03-01"}}, owner);
        QCOMPARE(saved.status, 200);
        QCOMPARE_JSON(saved.member("cutoverDate"), "2026-03-01");
        QCOMPARE_JSON(fx->call("GET", base, nullptr, owner).member("profile"),
                 json({{"path", "PRIOR_ACCOUNTANT"}, {"cutoverDate", "2026-03-01"}}));

        // Choosing again switches the path. Without a previous bookkeeper a stage is allowed, and
        // a first day then conflicts once more.
        const Reply other = fx->call("POST", base + "/choose", {{"path", "NO_PRIOR_ACCOUNTANT"}, {"businessStage", "NEW"}}, owner);
        QCOMPARE(other.status, 200);
        QCOMPARE_JSON(memberOf(other.member("profile"), "businessStage"), "NEW");
        QCOMPARE(fx->call("PUT", base + "/cutover-date", {{"cutoverDate", "2026-03-01"}}, owner).status, 409);
    }

    // Every file the handover asks for is taken as its own kind with the status sent along; the same
    // bytes again are the kept record, marked a duplicate; a kind the handover does not know is refused.
    void handoverEvidenceByKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer");
        QTest::newRow("annual accounts") << "YEAR_ACCOUNTS" << "FINAL" << "jaarrekening.pdf" << 201;
        QTest::newRow("draft accounts") << "CONCEPT" << "DRAFT" << "concept.pdf" << 201;
        QTest::newRow("VAT return") << "VAT_RETURN" << "UNKNOWN" << "aangifte.pdf" << 201;
        QTest::newRow("VAT receipt") << "VAT_RECEIPT" << "FILED" << "ontvangst.pdf" << 201;
        QTest::newRow("bank statement") << "BANK_STATEMENT" << "UNKNOWN" << "afschrift.csv" << 201;
        QTest::newRow("earlier invoices") << "HISTORIC_INVOICES" << "UNKNOWN" << "facturen.pdf" << 201;
        QTest::newRow("sales export") << "SALES_EXPORT" << "UNKNOWN" << "kassa.csv" << 201;
        QTest::newRow("trial balance") << "TRIAL_BALANCE" << "UNKNOWN" << "saldi.csv" << 201;
        QTest::newRow("open items") << "OPEN_ITEMS" << "UNKNOWN" << "posten.csv" << 201;
        QTest::newRow("audit file") << "OTHER" << "UNKNOWN" << "auditfile.xml" << 201;
        QTest::newRow("unknown kind") << "PHOTO_ALBUM" << "UNKNOWN" << "album.pdf" << 422;
        // Annual accounts sent as CSV are refused as an unsupported media type, with 415 rather
        // than 422.
        QTest::newRow("CSV for accounts") << "YEAR_ACCOUNTS" << "FINAL" << "jaarrekening.csv" << 415;
    }
    void handoverEvidenceByKind() {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(QString, name);
        QFETCH(int, answer);
        const std::string owner = fx->signIn("demo@quorvel.test");
        const Reply orgs = fx->call("GET", "/organizations", nullptr, owner);
        const std::string base = "/organizations/" + std::to_string(orgs.body[0].value("id", std::int64_t{0})) + "/handover-evidence";
        // The file's bytes follow its extension. The PDF content includes the kind, so each row
        // uploads different bytes.
        const std::string file = name.endsWith(".csv")   ? std::string("Datum;Bedrag\n2026-01-02;12,50\n")
                                 : name.endsWith(".xml") ? std::string("<?xml version=\"1.0\"?><auditfile/>")
                                                         : "%PDF-1.7\n% " + kind.toStdString() + "\n%%EOF\n";
        const Reply sent = fx->upload(base, owner, name.toStdString(), file, {{"kind", kind.toStdString()}, {"status", status.toStdString()}});
        QCOMPARE(sent.status, answer);
        if (answer != 201) {
            // A refused upload must leave the list of evidence empty.
            QCOMPARE(memberOf(fx->call("GET", base, nullptr, owner).body, "items").size(), std::size_t{0});
            return;
        }
        QCOMPARE_JSON(sent.member("kind"), kind.toStdString());
        QCOMPARE_JSON(sent.member("status"), status.toStdString());
        QCOMPARE_JSON(sent.member("duplicate"), false);
        // The same bytes under another name and without a status come back as the record already
        // kept, with the same id, marked as a duplicate, and no second item is added.
        const Reply again = fx->upload(base, owner, "nog een keer " + name.toStdString(), file, {{"kind", kind.toStdString()}});
        QCOMPARE(again.status, 201);
        QCOMPARE_JSON(again.member("duplicate"), true);
        QCOMPARE_JSON(again.member("id"), sent.member("id"));
        const json items = memberOf(fx->call("GET", base, nullptr, owner).body, "items");
        QCOMPARE(items.size(), std::size_t{1});
        QCOMPARE_JSON(items[0].value("kind", ""), kind.toStdString());
    }
};

QTEST_GUILESS_MAIN(OnboardingTest)
#include "tst_onboarding.moc"
