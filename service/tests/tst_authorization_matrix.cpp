// Every declared route against every kind of caller. The expected answer follows from the route's
// declared access alone, so a new route is covered the moment it is declared; a new path placeholder
// needs one line in kSamples. On top of the status, no successful read by anybody but the owner of
// business B may show one of B's marker texts ("ZQXB": its name, an entry, a file name).
#include "books.h"
#include "crypto.h"
#include "service_fixture.h"

#include <QTest>

#include <set>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

const std::string kMarker = "ZQXB";  // searched for in any letter case
const std::string kPdf = "%PDF-1.7\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";
const std::string kBankCsv = "Boekdatum,Tegenpartij,Omschrijving,Bedrag,Valuta\n2026-02-03,Winkel,Boodschappen,-12.50,EUR\n";

// The callers. `role` is the stored role in business A ("" for no member of A).
struct Caller {
    const char* name;
    const char* email;  // nullptr: signed out
    const char* role;
    bool operatorKind;
    bool twoStep;
};

const Caller kCallers[] = {
    {"signed out", nullptr, "", false, false},
    {"owner of A", "demo@quorvel.test", "OWNER", false, false},
    {"manager of A", "manager@quorvel.test", "MANAGER", false, false},
    {"reviewer of A", "reviewer@quorvel.test", "REVIEWER", false, false},
    {"data entry of A", "invoer@quorvel.test", "DATA_ENTRY", false, false},
    {"bookkeeper of A", "boekhouder@quorvel.test", "ACCOUNTANT", false, false},
    {"owner of B", "eigenaar-b@quorvel.test", "", false, false},
    {"operator", "admin@quorvel.test", "", true, false},
    {"operator with two-step", "beheer@quorvel.test", "", true, true},
};

// What a path placeholder is filled with: a record of business A (or, outside a business, any
// record), found in the store. One line per placeholder name.
struct Sample {
    const char* name;
    const char* sql;  // ?1 is business A's id
};
const Sample kSamples[] = {
    {"org", "SELECT ?1"},
    {"entry", "SELECT id FROM journal_entries WHERE org_id = ?1 ORDER BY id LIMIT 1"},
    {"code", "SELECT code FROM accounts WHERE org_id = ?1 ORDER BY code LIMIT 1"},
    {"day", "SELECT '2026-01-01'"},
    {"doc", "SELECT id FROM documents WHERE org_id = ?1 ORDER BY id LIMIT 1"},
    {"evidence", "SELECT id FROM handover_evidence WHERE org_id = ?1 ORDER BY id LIMIT 1"},
    {"passkey", "SELECT id FROM passkeys ORDER BY id LIMIT 1"},
    {"user", "SELECT user_id FROM memberships WHERE org_id = ?1 AND role = 'REVIEWER'"},
    {"conv", "SELECT id FROM conversations WHERE org_id = ?1 ORDER BY id LIMIT 1"},
    {"invoice", "SELECT id FROM purchase_invoices WHERE org_id = ?1 ORDER BY id LIMIT 1"},
    {"journal", "SELECT id FROM journal_entries WHERE org_id = ?1 ORDER BY id LIMIT 1"},
    {"statement", "SELECT id FROM sales_statements WHERE org_id = ?1 ORDER BY id LIMIT 1"},
    {"upload", "SELECT id FROM smart_uploads WHERE org_id = ?1 ORDER BY id LIMIT 1"},
    {"kvk", "SELECT '31415926'"},
    {"run", "SELECT id FROM payroll_runs WHERE org_id = ?1 ORDER BY id LIMIT 1"},
    {"slip", "SELECT s.id FROM payroll_slips s JOIN payroll_runs r ON r.id = s.run_id WHERE r.org_id = ?1 ORDER BY s.id LIMIT 1"},
    {"conn", "SELECT id FROM bank_connections WHERE org_id = ?1 ORDER BY id LIMIT 1"},
    {"line", "SELECT id FROM bank_lines WHERE org_id = ?1 AND status = 'OPEN' ORDER BY id LIMIT 1"},
    {"token", "SELECT 'no-such-consent'"},
    {"employee", "SELECT id FROM payroll_employees WHERE org_id = ?1 ORDER BY id LIMIT 1"},
    {"year", "SELECT substr(month, 1, 4) FROM payroll_runs WHERE org_id = ?1 AND status = 'POSTED' ORDER BY id LIMIT 1"},
    {"case", "SELECT id FROM payroll_sick_cases WHERE org_id = ?1 ORDER BY id LIMIT 1"},
    {"step", "SELECT 'PROBLEM_ANALYSIS'"},
    {"month", "SELECT '2026-01'"},
    {"partner", "SELECT COALESCE((SELECT id FROM partners WHERE org_id = ?1 ORDER BY id LIMIT 1), 1)"},
};

// Refusal codes that only an access check gives.
const std::set<std::string> kAccessCodes = {"UNAUTHENTICATED", "OPERATOR_ONLY", "TWO_STEP_REQUIRED", "OWNER_ONLY",
                                            "ORIGIN_MISMATCH", "FORBIDDEN", "ROLE_NOT_ALLOWED"};

struct Route {
    std::string method, path, access;
    std::vector<std::string> roles;
};

std::vector<Route> declaredRoutes() {
    ServiceFixture probe;
    std::vector<Route> routes;
    for (const json& r : probe.service().routeTable()) {
        Route route{r.value("method", ""), r.value("path", ""), r.value("access", ""), {}};
        if (r.contains("roles") && r["roles"].is_array())
            for (const json& role : r["roles"]) route.roles.push_back(role.get<std::string>());
        routes.push_back(std::move(route));
    }
    return routes;
}

// One service with the test seed, business A's samples and B's markers, and a session per caller.
class World {
public:
    World() {
        std::lock_guard guard(fx.service().lock());
        Store& db = fx.service().store();
        orgA = single(db, "SELECT m.org_id FROM memberships m JOIN users u ON u.id = m.user_id "
                          "WHERE u.email = 'demo@quorvel.test' ORDER BY m.org_id LIMIT 1");
        orgB = single(db, "SELECT m.org_id FROM memberships m JOIN users u ON u.id = m.user_id "
                          "WHERE u.email = 'eigenaar-b@quorvel.test' LIMIT 1");
        for (const Caller& caller : kCallers) {
            if (!caller.email) continue;
            const std::string token = randomHex(32);
            db.prepare("INSERT INTO sessions(user_id, cookie_hash, token_hash, created_at, expires_at) "
                       "SELECT id, ?, ?, '2000-01-01T00:00:00Z', '2999-01-01T00:00:00Z' FROM users WHERE email = ?")
                .bind(1, sha256Hex(randomHex(32))).bind(2, sha256Hex(token)).bind(3, std::string(caller.email))
                .run();
            tokens[caller.email] = token;
        }
    }

    // Business A's files and business B's marked records, through the API as their owners.
    bool furnish() {
        const std::string a = "/organizations/" + std::to_string(orgA), b = "/organizations/" + std::to_string(orgB);
        const std::string ownerA = tokens["demo@quorvel.test"], ownerB = tokens["eigenaar-b@quorvel.test"];
        const json entry = {{"date", "2026-02-03"},
                            {"memo", kMarker + " boeking"},
                            {"lines", {{{"code", "1000"}, {"debitCents", 4242}, {"creditCents", 0}, {"memo", kMarker}},
                                       {{"code", "8000"}, {"debitCents", 0}, {"creditCents", 4242}}}}};
        // A till report read as a sales statement, and a conversation, in each business; B's carry
        // the marker in the statement's name and in a question.
        auto report = [](const std::string& name) {
            return "%PDF-1.4\nBT (Soort: Omzetrapport) Tj T* (Naam: " + name + ") Tj T* (Periode van: 01-02-2026) Tj T* "
                   "(Periode tot en met: 28-02-2026) Tj T* (Omzet incl. btw: 109,00) Tj ET\n%%EOF\n";
        };
        const std::string convB = fx.call("POST", b + "/conversations", {{"locale", "nl"}}, ownerB).body.value("id", "");
        return fx.upload(a + "/documents", ownerA, "bon.pdf", kPdf).status == 201 &&
               fx.upload(a + "/handover-evidence", ownerA, "jaarrekening.pdf", kPdf, {{"kind", "OTHER"}}).status == 201 &&
               fx.upload(a + "/documents", ownerA, "omzet.pdf", report("Kassa A")).status == 201 &&
               fx.call("POST", a + "/conversations", {{"locale", "nl"}}, ownerA).status == 201 &&
               fx.call("POST", b + "/books/journals", entry, ownerB).status == 201 &&
               fx.upload(b + "/documents", ownerB, "zqxb-bon.pdf", kPdf).status == 201 &&
               fx.upload(b + "/documents", ownerB, "zqxb-omzet.pdf", report(kMarker + " Kassa")).status == 201 &&
               fx.call("POST", b + "/conversations/" + convB + "/messages", {{"message", kMarker + " winst?"}}, ownerB).status == 201 &&
               fx.upload(b + "/handover-evidence", ownerB, "zqxb-stuk.pdf", kPdf, {{"kind", "OTHER"}}).status == 201 &&
               fx.upload(a + "/smart-upload", ownerA, "afschrift.csv", kBankCsv).status == 200 &&
               fx.upload(b + "/smart-upload", ownerB, "zqxb-afschrift.csv", kBankCsv).status == 200 &&
               // A calculated pay month of A: January of the seeded year always has hours.
               fx.call("POST", a + "/payroll/runs", {{"month", std::to_string(dayOf(fx.service().now()).year) + "-01"}}, ownerA)
                       .status == 200 &&
               fx.call("POST", a + "/connections/bank", {{"institution", "Polderbank"}}, ownerA).status == 201 &&
               // That month posted, so that its employees have an annual statement.
               postFirstRun(a, ownerA);
    }

    bool postFirstRun(const std::string& a, const std::string& ownerA) {
        const Reply runs = fx.call("GET", a + "/payroll/runs", nullptr, ownerA);
        if (!runs.body.is_array() || runs.body.empty()) return false;
        return fx.call("POST", a + "/payroll/runs/" + runs.body.back().value("id", "") + "/post", json::object(), ownerA).status == 200;
    }

    // The route's path with every placeholder filled from kSamples; "" and `missing` set when a
    // placeholder has no sample.
    std::string filled(const std::string& pattern, std::string& missing) {
        std::string out = pattern;
        for (auto open = out.find('{'); open != std::string::npos; open = out.find('{')) {
            const auto close = out.find('}', open);
            std::string name = out.substr(open + 1, close - open - 1);
            name = name.substr(0, name.find(':'));
            const Sample* sample = nullptr;
            for (const Sample& s : kSamples)
                if (name == s.name) sample = &s;
            if (!sample) {
                missing = name;
                return {};
            }
            std::lock_guard guard(fx.service().lock());
            auto row = fx.service().store().prepare(sample->sql);
            if (std::string_view(sample->sql).find("?1") != std::string_view::npos) row.bind(1, orgA);
            out.replace(open, close - open + 1, row.step() ? row.text(0) : std::string("0"));
        }
        return out;
    }

    ServiceFixture fx;
    std::int64_t orgA = 0, orgB = 0;
    std::map<std::string, std::string> tokens;

private:
    static std::int64_t single(Store& db, const char* sql) {
        auto row = db.prepare(sql);
        return row.step() ? row.integer(0) : 0;
    }
};

// The answer the declared access promises `caller`, checked against `reply`; "" when it holds.
std::string verdict(const Route& route, const Caller& caller, const Reply& reply, bool pathInA) {
    const int status = reply.status;
    const std::string message = reply.message();
    const bool refused = (status == 401 && message == "UNAUTHENTICATED") || status == 403 ||
                         (status == 401 && kAccessCodes.count(message));
    auto expect = [&](int wanted, const std::string& code) -> std::string {
        if (status == wanted && (code.empty() || message == code)) return {};
        return "expected " + std::to_string(wanted) + (code.empty() ? "" : " " + code);
    };
    auto allowed = [&]() -> std::string {
        if (status == 0) return "no answer";
        if (status >= 500) return "expected an answer, not a failure";
        if (refused) return "expected no access refusal";
        if (route.access == "member" && status == 404) return "expected the record of A, not 404";
        return {};
    };
    if (route.access == "public") {
        if (status == 0 || status >= 500) return "expected an answer, not a failure";
        return refused && kAccessCodes.count(message) ? "expected no access refusal" : "";
    }
    if (!caller.email) return expect(401, "UNAUTHENTICATED");
    if (route.access == "signedIn") return allowed();
    if (route.access == "operator") {
        if (!caller.operatorKind) return expect(403, "OPERATOR_ONLY");
        if (!caller.twoStep) return expect(403, "TWO_STEP_REQUIRED");
        return allowed();
    }
    if (route.access == "member") {
        if (!pathInA || std::string(caller.role).empty()) return expect(404, "NOT_FOUND");
        const bool mayCall = std::find(route.roles.begin(), route.roles.end(), caller.role) != route.roles.end();
        if (!mayCall) return expect(403, "");
        return allowed();
    }
    return "unknown access " + route.access;
}

}  // namespace

class AuthorizationMatrixTest : public QObject {
    Q_OBJECT

    std::vector<Route> routes;
    int cases = 0;

private slots:
    void initTestCase() {
        routes = declaredRoutes();
        QVERIFY(!routes.empty());
    }

    void cleanupTestCase() {
        qInfo("authorization matrix: %zu routes x %zu callers = %d cases", routes.size(), std::size(kCallers), cases);
    }

    // Reads run against one service per caller; every change against a fresh service of its own, so
    // that no change (a sign-out, two-step turned off, a closed quarter) shifts a later answer.
    void everyRouteEveryCaller_data() {
        QTest::addColumn<int>("caller");
        for (int i = 0; i < static_cast<int>(std::size(kCallers)); ++i) QTest::newRow(kCallers[i].name) << i;
    }
    void everyRouteEveryCaller() {
        QFETCH(int, caller);
        const Caller& who = kCallers[caller];
        std::unique_ptr<World> reads;
        QStringList failures;
        for (const Route& route : routes) {
            std::unique_ptr<World> fresh;
            if (route.method != "GET" || !reads) {
                fresh = std::make_unique<World>();
                QVERIFY2(fresh->furnish(), "the businesses could not be furnished");
                if (route.method == "GET") reads = std::move(fresh);
            }
            World& world = fresh ? *fresh : *reads;
            std::string missing;
            const std::string target = world.filled(route.path, missing);
            QVERIFY2(missing.empty(), qPrintable(QString("no sample for the placeholder {%1} of %2: add one to kSamples")
                                                     .arg(QString::fromStdString(missing), QString::fromStdString(route.path))));
            const std::string token = who.email ? world.tokens[who.email] : std::string();
            const json body = route.method == "GET" ? json(nullptr) : json::object();
            // Reads of the books take a period; the other routes ignore it.
            const std::string query = route.method == "GET" ? "?from=2026-01-01&to=2026-12-31" : "";
            Reply reply;
            if (target.rfind("/pilot-api/", 0) == 0) reply = world.fx.call(route.method, target.substr(10) + query, body, token);
            else reply = world.fx.hook(route.method, target, body);
            ++cases;

            const bool pathInA = route.path.find("{org}") != std::string::npos;
            std::string problem = verdict(route, who, reply, pathInA);
            const bool readOfOwnB = who.email && std::string(who.email) == "eigenaar-b@quorvel.test";
            // The operators' panel lists every business, B among them, by design.
            const bool operatorPanel = route.access == "operator";
            if (problem.empty() && route.method == "GET" && reply.status >= 200 && reply.status < 300 && !readOfOwnB &&
                !operatorPanel &&
                QByteArray::fromStdString(reply.raw).toUpper().contains(QByteArray::fromStdString(kMarker)))
                problem = "the answer shows business B's records";
            if (!problem.empty())
                failures << QString("%1 %2 as %3: %4, got %5 %6")
                                .arg(QString::fromStdString(route.method), QString::fromStdString(target), who.name,
                                     QString::fromStdString(problem))
                                .arg(reply.status)
                                .arg(QString::fromStdString(reply.raw.substr(0, 120)));
        }
        QVERIFY2(failures.isEmpty(), qPrintable("\n" + failures.join("\n")));
    }

    // The table is the whole API: a method the table does not declare for a path is served by
    // nothing (404), so no handler can sit outside the declared access.
    void nothingServedOutsideTheTable() {
        World world;
        QVERIFY(world.furnish());
        std::map<std::string, std::set<std::string>> declared;
        for (const Route& route : routes) declared[route.path].insert(route.method);
        QStringList failures;
        for (const auto& [path, methods] : declared) {
            std::string missing;
            const std::string target = world.filled(path, missing);
            QVERIFY(missing.empty());
            for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
                if (methods.count(method)) continue;
                const json body = std::string(method) == "GET" ? json(nullptr) : json::object();
                const Reply reply = target.rfind("/pilot-api/", 0) == 0
                                        ? world.fx.call(method, target.substr(10), body, world.tokens["demo@quorvel.test"])
                                        : world.fx.hook(method, target, body);
                if (reply.status != 404 && reply.status != 405)
                    failures << QString("%1 %2 answers %3 but is not declared")
                                    .arg(method, QString::fromStdString(target))
                                    .arg(reply.status);
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable("\n" + failures.join("\n")));
    }
};

QTEST_GUILESS_MAIN(AuthorizationMatrixTest)
#include "tst_authorization_matrix.moc"
