// The operators' control panel: an account made by an operator gets its welcome mail (the link sets
// the first password and is written nowhere else), the business's checks (KVK details, proof
// approved or asked again), activation only with the newest check's id, deletion only with the exact
// name and then of every row of the business; and every panel route refused to everybody but an
// operator with two-step sign-in on.
#include "crypto.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

#include <iostream>
#include <sstream>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

const std::string kPdf = "%PDF-1.7\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";

// A session of an account made straight in the store, as a finished second step makes it.
std::string sessionOf(ServiceFixture& f, const std::string& email) {
    std::lock_guard guard(f.service().lock());
    const std::string token = randomHex(32);
    f.service().store()
        .prepare("INSERT INTO sessions(user_id, cookie_hash, token_hash, created_at, expires_at) "
                 "SELECT id, ?, ?, ?, ? FROM users WHERE email = ?")
        .bind(1, sha256Hex(randomHex(32))).bind(2, sha256Hex(token)).bind(3, f.service().nowIso())
        .bind(4, isoTime(f.service().now() + std::chrono::hours(1))).bind(5, email)
        .run();
    return token;
}

std::int64_t single(ServiceFixture& f, const std::string& sql) {
    std::lock_guard guard(f.service().lock());
    auto row = f.service().store().prepare(sql);
    return row.step() ? row.integer(0) : -1;
}

json businessNamed(ServiceFixture& f, const std::string& token, const std::string& name) {
    for (const json& b : f.call("GET", "/admin/organizations", nullptr, token).body)
        if (b.value("name", "") == name) return b;
    return nullptr;
}

// The token of the newest mail's reset link.
std::string linkToken(const json& mail) {
    for (const json& link : memberOf(mail, "links")) {
        const std::string text = link.get<std::string>();
        const auto at = text.find("token=");
        if (text.rfind("quorvel://reset-password", 0) == 0 && at != std::string::npos) return text.substr(at + 6);
    }
    return {};
}

}  // namespace

class AdminTest : public QObject {
    Q_OBJECT

private slots:
    // What the panel is told about the caller.
    void operatorState_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("mfaEnabled");
        QTest::newRow("owner") << "demo@quorvel.test" << false << false;
        QTest::newRow("operator without two-step") << "admin@quorvel.test" << true << false;
        QTest::newRow("operator with two-step") << "beheer@quorvel.test" << true << true;
    }
    void operatorState() {
        QFETCH(QString, email);
        QFETCH(bool, admin);
        QFETCH(bool, mfaEnabled);
        ServiceFixture f;
        const Reply me = f.call("GET", "/admin/me", nullptr, sessionOf(f, email.toStdString()));
        QCOMPARE(me.status, 200);
        QCOMPARE_JSON(me.member("admin"), admin);
        QCOMPARE_JSON(me.member("mfaRequired"), admin);
        QCOMPARE_JSON(me.member("mfaEnabled"), mfaEnabled);
    }

    // Every panel route but /admin/me, for an owner and for an operator without two-step sign-in.
    void everyPanelRouteRefused_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("code");
        QTest::newRow("owner") << "demo@quorvel.test" << "OPERATOR_ONLY";
        QTest::newRow("bookkeeper") << "boekhouder@quorvel.test" << "OPERATOR_ONLY";
        QTest::newRow("operator without two-step") << "admin@quorvel.test" << "TWO_STEP_REQUIRED";
    }
    void everyPanelRouteRefused() {
        QFETCH(QString, email);
        QFETCH(QString, code);
        ServiceFixture f;
        const std::string token = sessionOf(f, email.toStdString());
        const std::string org = std::to_string(single(f, "SELECT id FROM organizations ORDER BY id LIMIT 1"));
        int routes = 0;
        for (const json& route : f.service().routeTable()) {
            std::string path = route.value("path", "");
            if (path.rfind("/pilot-api/admin/", 0) != 0 || path == "/pilot-api/admin/me") continue;
            for (const char* name : {"{org}", "{evidence}"})
                if (const auto at = path.find(name); at != std::string::npos) path.replace(at, std::string(name).size(), org);
            const std::string method = route.value("method", "");
            const Reply r = f.call(method, path.substr(10), method == "GET" ? json(nullptr) : json::object(), token);
            QCOMPARE(r.status, 403);
            QCOMPARE(QString::fromStdString(r.message()), code);
            ++routes;
        }
        QVERIFY(routes >= 7);
        QCOMPARE(f.outbox().size(), std::size_t{0});
    }

    // An account made by an operator: its business awaits the checks, the customer gets a welcome
    // mail whose link sets the first password; the link is printed nowhere.
    void accountWithWelcomeMail() {
        ServiceFixture f;
        const std::string op = sessionOf(f, "beheer@quorvel.test");
        std::ostringstream printed;
        auto* out = std::cout.rdbuf(printed.rdbuf());
        auto* err = std::cerr.rdbuf(printed.rdbuf());
        auto* log = std::clog.rdbuf(printed.rdbuf());
        const Reply created = f.call("POST", "/admin/accounts",
                                     {{"email", "  Nieuwe.Klant@Example.test "}, {"businessName", "  Bakkerij Klein  "},
                                      {"legalForm", "VOF"}},
                                     op);
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
        std::clog.rdbuf(log);
        QCOMPARE(created.status, 201);

        const json mail = f.outbox().back();
        QCOMPARE(mail.value("to", mail.value("to_addr", "")), std::string("nieuwe.klant@example.test"));
        const std::string token = linkToken(mail);
        QCOMPARE(token.size(), std::size_t{64});
        QVERIFY(printed.str().find(token) == std::string::npos);

        const json business = businessNamed(f, op, "Bakkerij Klein");
        QCOMPARE(business.value("activation_status", ""), std::string("PENDING_VERIFICATION"));
        QCOMPARE_JSON(business["owners"], json::array({"nieuwe.klant@example.test"}));
        QCOMPARE(business.value("legal_form", ""), std::string("VOF"));

        // The link sets the password, and the customer signs in with it.
        QCOMPARE(f.call("POST", "/auth/password-reset/confirm", {{"token", token}, {"password", "een-nieuw-wachtwoord-1"}}).status,
                 200);
        QVERIFY(!f.signIn("nieuwe.klant@example.test", "een-nieuw-wachtwoord-1").empty());

        // The same address again, or a form the panel does not offer, is refused.
        QCOMPARE(f.call("POST", "/admin/accounts",
                        {{"email", "nieuwe.klant@example.test"}, {"businessName", "Tweede"}, {"legalForm", "VOF"}}, op)
                     .status,
                 409);
        QCOMPARE(f.call("POST", "/admin/accounts", {{"email", "x@example.test"}, {"businessName", "Derde"}, {"legalForm", "BV"}}, op)
                     .status,
                 422);
    }

    // The checks of a new business and its activation, only with the newest check's id.
    void checksAndActivation() {
        ServiceFixture f;
        const std::string op = sessionOf(f, "beheer@quorvel.test");
        QCOMPARE(f.call("POST", "/admin/accounts",
                        {{"email", "klant@example.test"}, {"businessName", "Bakkerij Klein"}, {"legalForm", "EENMANSZAAK"}}, op)
                     .status,
                 201);
        const std::string id = std::to_string(businessNamed(f, op, "Bakkerij Klein").value("id", std::int64_t{0}));
        const std::string base = "/admin/organizations/" + id;

        // The register says otherwise: the issues are kept with the check.
        const Reply wrong = f.call("POST", base + "/registry",
                                   {{"kvkNumber", "1234"}, {"name", "Bakkerij Groot"}, {"legalForm", "VOF"}, {"note", "kvk.nl"}}, op);
        QCOMPARE(wrong.status, 200);
        QCOMPARE_JSON(wrong.member("issues"), json::array({"KVK_NUMBER_INVALID", "NAME_DIFFERS", "LEGAL_FORM_DIFFERS"}));
        const json firstCheck = wrong.member("checkId");
        QCOMPARE_JSON(businessNamed(f, op, "Bakkerij Klein")["kvk_issues"], wrong.member("issues"));
        const Reply right = f.call("POST", base + "/registry",
                                   {{"kvkNumber", "12345678"}, {"name", "bakkerij klein"}, {"legalForm", "EENMANSZAAK"}, {"note", "kvk.nl"}},
                                   op);
        QCOMPARE_JSON(right.member("issues"), json::array());
        json business = businessNamed(f, op, "Bakkerij Klein");
        QCOMPARE(business.value("kvk_number", ""), std::string("12345678"));
        QCOMPARE_JSON(business["kvk_check_id"], right.member("checkId"));

        // The owner uploads the KVK extract and the VAT letter; the operator approves one and asks
        // the other again.
        const std::string owner = sessionOf(f, "klant@example.test");
        const std::string orgPath = "/organizations/" + id + "/handover-evidence";
        QCOMPARE(f.upload(orgPath, owner, "kvk.pdf", kPdf, {{"kind", "KVK_EXTRACT"}}).status, 201);
        QCOMPARE(f.upload(orgPath, owner, "brief.pdf", kPdf + " ", {{"kind", "TAX_LETTER"}}).status, 201);
        business = businessNamed(f, op, "Bakkerij Klein");
        QCOMPARE(business.value("kvk_extract", ""), std::string("UNVERIFIED"));
        QCOMPARE(business.value("vat_letter", ""), std::string("UNVERIFIED"));
        const std::string extract = business.value("kvk_extract_id", ""), letter = business.value("vat_letter_id", "");
        QCOMPARE(f.call("GET", base + "/evidence/" + extract, nullptr, op).raw, kPdf);
        QCOMPARE(f.call("POST", base + "/evidence/" + extract, {{"decision", "VERIFIED"}}, op).status, 200);
        QCOMPARE(f.call("POST", base + "/evidence/" + letter, {{"decision", "NEEDS_REPLACEMENT"}, {"note", "Onleesbaar"}}, op).status,
                 200);
        QCOMPARE(f.call("POST", base + "/evidence/" + letter, {{"decision", "MAYBE"}}, op).status, 422);
        business = businessNamed(f, op, "Bakkerij Klein");
        QCOMPARE(business.value("kvk_extract", ""), std::string("VERIFIED"));
        QCOMPARE(business.value("vat_letter", ""), std::string("NEEDS_REPLACEMENT"));

        // Activation: refused with no check id, an older check's id, or a bad period; then done.
        const json form = {{"vatSystem", "FACTUUR"}, {"vatPeriod", "MONTH"}, {"vatPeriodSource", "VAT_PERIOD_LETTER"},
                           {"identityNote", "Paspoort gezien"}};
        json older = form, current = form, badPeriod = form;
        older["checkId"] = firstCheck;
        current["checkId"] = std::to_string(right.member("checkId").get<std::int64_t>());
        badPeriod["checkId"] = current["checkId"];
        badPeriod["vatPeriod"] = "WEEK";
        QCOMPARE(f.call("POST", base + "/activate", form, op).message(), std::string("CHECK_MISMATCH"));
        QCOMPARE(f.call("POST", base + "/activate", older, op).message(), std::string("CHECK_MISMATCH"));
        QCOMPARE(f.call("POST", base + "/activate", badPeriod, op).status, 422);
        QCOMPARE(businessNamed(f, op, "Bakkerij Klein").value("activation_status", ""), std::string("PENDING_VERIFICATION"));
        QCOMPARE(f.call("POST", base + "/activate", current, op).status, 200);
        QCOMPARE(businessNamed(f, op, "Bakkerij Klein").value("activation_status", ""), std::string("ACTIVE"));
        QCOMPARE(single(f, "SELECT COUNT(*) FROM business_choices WHERE org_id = " + id +
                               " AND topic = 'VAT_PERIOD' AND value = 'MONTH'"),
                 std::int64_t{1});
        QCOMPARE(f.call("POST", base + "/activate", current, op).status, 409);
    }

    // Deletion only with the exact name; then nothing of the business is left in any table.
    void purgeOnlyWithTheExactName() {
        ServiceFixture f;
        const std::string op = sessionOf(f, "beheer@quorvel.test");
        const std::string owner = f.signIn("demo@quorvel.test");
        const std::int64_t org = single(f, "SELECT org_id FROM memberships m JOIN users u ON u.id = m.user_id "
                                           "WHERE u.email = 'demo@quorvel.test'");
        const std::string id = std::to_string(org);
        // Rows of many kinds: the test books, a document, evidence, a conversation.
        QCOMPARE(f.upload("/organizations/" + id + "/documents", owner, "bon.pdf", kPdf).status, 201);
        QCOMPARE(f.upload("/organizations/" + id + "/handover-evidence", owner, "kvk.pdf", kPdf + "x", {{"kind", "KVK_EXTRACT"}}).status,
                 201);
        QCOMPARE(f.call("POST", "/organizations/" + id + "/conversations", {{"locale", "nl"}}, owner).status, 201);
        // A table that names the business without a link to it.
        {
            std::lock_guard guard(f.service().lock());
            f.service().store().exec("CREATE TABLE loose_notes(org_id INTEGER, note TEXT); INSERT INTO loose_notes VALUES(" + id +
                                     ", 'x')");
        }
        const std::string name = businessNamed(f, op, "Testbedrijf Eén").value("name", "");
        QCOMPARE(name, std::string("Testbedrijf Eén"));

        for (const std::string wrong : {"testbedrijf eén", "Testbedrijf Eén ", "Testbedrijf"}) {
            const Reply r = f.call("POST", "/admin/organizations/" + id + "/purge", {{"confirmName", wrong}}, op);
            QCOMPARE(r.status, 422);
            QCOMPARE(single(f, "SELECT COUNT(*) FROM organizations WHERE id = " + id), std::int64_t{1});
        }
        QVERIFY(single(f, "SELECT COUNT(*) FROM journal_lines WHERE org_id = " + id) > 0);

        QCOMPARE(f.call("POST", "/admin/organizations/" + id + "/purge", {{"confirmName", name}}, op).status, 200);
        QCOMPARE(single(f, "SELECT COUNT(*) FROM organizations WHERE id = " + id), std::int64_t{0});
        std::vector<std::string> tables;
        {
            std::lock_guard guard(f.service().lock());
            auto rows = f.service().store().prepare("SELECT m.name FROM sqlite_master m JOIN pragma_table_info(m.name) c "
                                                    "WHERE m.type = 'table' AND c.name = 'org_id'");
            while (rows.step()) tables.push_back(rows.text(0));
        }
        QVERIFY(tables.size() > 20);
        for (const std::string& table : tables)
            QVERIFY2(single(f, "SELECT COUNT(*) FROM \"" + table + "\" WHERE org_id = " + id) == 0, table.c_str());
        // Nothing points at a row that went (bank allocations, messages, …).
        QCOMPARE(single(f, "SELECT COUNT(*) FROM pragma_foreign_key_check"), std::int64_t{0});
        // The other business is untouched.
        QVERIFY(businessNamed(f, op, "ZQXB Markeer Holding").is_object());
        QVERIFY(businessNamed(f, op, "Testbedrijf Eén").is_null());
    }
};

QTEST_GUILESS_MAIN(AdminTest)
#include "tst_admin.moc"
