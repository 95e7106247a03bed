// Who may reach what: business membership, sessions, the Origin guard of cookie sessions, request
// bodies, the server-side file rules of evidence uploads, and the fault hook that client tests use.
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// Qt data columns hold QByteArray; this turns them into the std::string that the fixture calls
// take.
std::string str(const QByteArray& bytes) { return bytes.toStdString(); }

const std::string kPdf = "%PDF-1.7\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";

// Replaces every occurrence of `from`. The next search starts past the inserted text, so a `to`
// that contains `from` is not replaced again. Example:
// replaced("/organizations/{org}/documents/{org}", "{org}", "7") gives
// "/organizations/7/documents/7".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The name=value pair of the reply's Set-Cookie header, cut at the first ';' so the attributes
// after it are dropped. Without a ';' the whole header text is kept.
std::string cookieOf(const Reply& reply) {
    const std::string setCookie = reply.header("Set-Cookie");
    return setCookie.substr(0, setCookie.find(';'));
}

}  // namespace

class AccessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;

    // The id of the first business GET /organizations lists for the token. It is 0 when the reply
    // is no array, is empty, or its first entry has no id, so callers check org > 0.
    std::int64_t firstOrg(const std::string& token) {
        const Reply orgs = fx->call("GET", "/organizations", nullptr, token);
        return orgs.body.is_array() && !orgs.body.empty() ? orgs.body[0].value("id", std::int64_t{0}) : 0;
    }

private slots:
    // Each test row gets a fresh service and in-memory store, and cleanup destroys it, so no
    // session, upload or fault carries over to the next row.
    void init() { fx = std::make_unique<ServiceFixture>(); }
    void cleanup() { fx.reset(); }

    // A business's records are visible to its members only; to anybody else the business does not
    // exist, also when they try to add to it.
    void otherBusinessLooksAbsent_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("memberStatus");
        // The test fills in {org}, {doc} and {ev} in each row; memberStatus is what a member of
        // the business gets on the same request.
        QTest::newRow("document file") << QByteArray("GET") << QByteArray("/organizations/{org}/documents/{doc}") << 200;
        QTest::newRow("evidence list") << QByteArray("GET") << QByteArray("/organizations/{org}/handover-evidence") << 200;
        QTest::newRow("evidence file") << QByteArray("GET") << QByteArray("/organizations/{org}/handover-evidence/{ev}") << 200;
        // UPLOAD is no HTTP method: it makes the test send a multipart upload instead of a plain
        // call.
        QTest::newRow("document upload") << QByteArray("UPLOAD") << QByteArray("/organizations/{org}/documents") << 201;
        QTest::newRow("evidence upload") << QByteArray("UPLOAD") << QByteArray("/organizations/{org}/handover-evidence") << 201;
    }
    void otherBusinessLooksAbsent() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, memberStatus);
        // The target is twee's first business; demo is signed in but is no member of it, which the
        // stranger check below depends on.
        const std::string twee = fx->signIn("twee@quorvel.test");
        const std::string demo = fx->signIn("demo@quorvel.test");
        QVERIFY(!twee.empty() && !demo.empty());
        const std::int64_t org = firstOrg(twee);
        QVERIFY(org > 0);
        const std::string base = "/organizations/" + std::to_string(org);
        // A document and an evidence file are made first, so that {doc} and {ev} point at records
        // that exist.
        const Reply doc = fx->upload(base + "/documents", twee, "bon.pdf", kPdf);
        const Reply ev = fx->upload(base + "/handover-evidence", twee, "jaarrekening.pdf", kPdf, {{"kind", "OTHER"}});
        QCOMPARE(doc.status, 201);
        QCOMPARE(ev.status, 201);

        // Example: /organizations/{org}/documents/{doc} with org 7 and document id 3 becomes
        // /organizations/7/documents/3. A reply without an id gives 0.
        std::string target = replaced(str(path), "{org}", std::to_string(org));
        target = replaced(target, "{doc}", std::to_string(doc.body.value("id", 0)));
        target = replaced(target, "{ev}", std::to_string(ev.body.value("id", 0)));
        auto as = [&](const std::string& token) {
            if (method == "UPLOAD") return fx->upload(target, token, "nep.pdf", kPdf, {{"kind", "OTHER"}});
            return fx->call(str(method), target, nullptr, token);
        };

        const Reply stranger = as(demo);
        QCOMPARE(stranger.status, 404);
        QCOMPARE(stranger.message(), std::string("NOT_FOUND"));
        // The member gets memberStatus on the same target, so the stranger's 404 comes from
        // membership and not from a wrong path.
        QCOMPARE(as(twee).status, memberStatus);
    }

    // {org} is a business id or nothing: no text, sign, exponent or overflowing number reaches the store.
    void orgMustBeAnId_data() {
        QTest::addColumn<QByteArray>("org");
        QTest::newRow("letters") << QByteArray("abc");
        QTest::newRow("negative") << QByteArray("-1");
        QTest::newRow("exponent") << QByteArray("1e3");
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999999");
        // One more than the largest signed 64-bit value, 9223372036854775807.
        QTest::newRow("just beyond int64") << QByteArray("9223372036854775808");
        // A well-formed id that no business has; every other row must answer exactly like this
        // one.
        QTest::newRow("unknown id") << QByteArray("999999999999999999");
        QTest::newRow("zero") << QByteArray("0");
    }
    void orgMustBeAnId() {
        QFETCH(QByteArray, org);
        const std::string token = fx->signIn("demo@quorvel.test");
        QVERIFY(!token.empty());
        // demo is signed in, so the 404 cannot come from a missing session; every row expects the
        // same status and message.
        const Reply reply = fx->call("GET", "/organizations/" + str(org) + "/handover-evidence", nullptr, token);
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.message(), std::string("NOT_FOUND"));
    }

    // Every route in the declared table: without a session, anything but a public route answers 401;
    // a signed-in stranger to the business in the path, or a path id that is no id, answers 404
    // before any handler runs.
    void declaredAccessHolds_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("access");
        // The rows come from a fixture of their own, made and destroyed within this function, so
        // building the table does not depend on fx.
        ServiceFixture probe;
        for (const json& route : probe.service().routeTable()) {
            const std::string path = route.value("path", "");
            // Only API routes are tested; routes outside /pilot-api/ are skipped.
            if (path.rfind("/pilot-api/", 0) != 0) continue;
            // substr(10) drops the 10 characters of "/pilot-api" because call adds that prefix
            // itself: "/pilot-api/organizations" becomes "/organizations".
            QTest::newRow((route.value("method", "") + " " + path).c_str())
                << QByteArray::fromStdString(route.value("method", "")) << QByteArray::fromStdString(path.substr(10))
                << QByteArray::fromStdString(route.value("access", ""));
        }
    }
    void declaredAccessHolds() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, access);
        // Public routes need no session, so there is nothing to check for them.
        if (access == "public") return;
        const std::string twee = fx->signIn("twee@quorvel.test");
        const std::string demo = fx->signIn("demo@quorvel.test");
        const std::int64_t org = firstOrg(twee);
        QVERIFY(org > 0 && !demo.empty());
        // Puts twee's business id in {org} and `id` in every other placeholder, restarting the
        // search from the front after each replacement. Example: with org 7 and id "abc",
        // /organizations/{org}/documents/{doc} becomes /organizations/7/documents/abc.
        auto filled = [&](const std::string& id) {
            std::string out = replaced(str(path), "{org}", std::to_string(org));
            for (auto open = out.find('{'); open != std::string::npos; open = out.find('{'))
                out.replace(open, out.find('}', open) - open + 1, id);
            return out;
        };
        // A GET goes without a body; every other method sends an empty JSON object.
        const json body = method == "GET" ? json(nullptr) : json::object();

        // No token is sent: every non-public route must refuse with 401.
        const Reply anonymous = fx->call(str(method), filled("1"), body);
        QCOMPARE(anonymous.status, 401);
        QCOMPARE(anonymous.message(), std::string("UNAUTHENTICATED"));
        // Only routes declared "member" go on to the stranger and id checks; other access values
        // stop after the session check.
        if (access != "member") return;
        const Reply stranger = fx->call(str(method), filled("1"), body, demo);
        QCOMPARE(stranger.status, 404);
        QCOMPARE(stranger.message(), std::string("NOT_FOUND"));
        // Only paths with a placeholder after {org} get the id checks. twee is a member, so here a
        // 404 can only come from the id. "9999999999999999999" is above the largest signed 64-bit
        // value.
        if (str(path).find('{', str(path).find("{org}") + 1) != std::string::npos) {
            for (const char* notAnId : {"abc", "-1", "1e3", "9999999999999999999"}) {
                const Reply wrongId = fx->call(str(method), filled(notAnId), body, twee);
                QCOMPARE(wrongId.status, 404);
            }
        }
    }

    void signedInRoutesRefuseStrangers_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("token");
        // Each route is tried with no token, which sends no bearer header, and with a non-empty
        // token that no sign-in in this test produced.
        for (const char* token : {"", "0000000000000000000000000000000000000000000000000000000000000000"}) {
            // The row name ends in " (unknown token)" or " (no session)", depending on whether the
            // token is empty.
            const QByteArray how = *token ? " (unknown token)" : " (no session)";
            QTest::newRow("organizations" + how) << QByteArray("GET") << QByteArray("/organizations") << QByteArray(token);
            QTest::newRow("profile" + how) << QByteArray("GET") << QByteArray("/auth/profile") << QByteArray(token);
            QTest::newRow("evidence" + how) << QByteArray("GET") << QByteArray("/organizations/1/handover-evidence")
                                            << QByteArray(token);
            QTest::newRow("business request" + how) << QByteArray("POST") << QByteArray("/organizations/request")
                                                    << QByteArray(token);
            QTest::newRow("two-step set-up" + how) << QByteArray("POST") << QByteArray("/auth/mfa/setup") << QByteArray(token);
            QTest::newRow("passkeys" + how) << QByteArray("GET") << QByteArray("/auth/passkeys") << QByteArray(token);
            QTest::newRow("security" + how) << QByteArray("GET") << QByteArray("/auth/security") << QByteArray(token);
        }
    }
    void signedInRoutesRefuseStrangers() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, token);
        // POST rows carry a valid business request, so the 401 cannot come from the body.
        const json body = method == "POST" ? json{{"name", "Nieuwe Zaak"}, {"legalForm", "VOF"}} : json(nullptr);
        const Reply reply = fx->call(str(method), str(path), body, str(token));
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.message(), std::string("UNAUTHENTICATED"));
    }

    void malformedBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("message");
        // Text that does not parse as JSON gives INVALID_JSON; JSON that parses but is no object
        // gives INVALID_BODY.
        QTest::newRow("cut off") << QByteArray(R"({"identifier": "demo@quorvel.test",)") << QByteArray("INVALID_JSON");
        QTest::newRow("not JSON") << QByteArray("identifier=demo") << QByteArray("INVALID_JSON");
        QTest::newRow("array") << QByteArray(R"(["demo@quorvel.test", "pw-test-123456"])") << QByteArray("INVALID_BODY");
        QTest::newRow("text") << QByteArray(R"("demo@quorvel.test")") << QByteArray("INVALID_BODY");
        QTest::newRow("number") << QByteArray("42") << QByteArray("INVALID_BODY");
    }
    void malformedBodies() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, message);
        // post sends the bytes as they are, with a JSON content type. call serializes a json
        // value, so it could not send broken text.
        const Reply reply = fx->post("/auth/login", str(body), "application/json");
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.message(), str(message));
    }

    // A browser sends the session cookie with requests that any web page starts; only requests from
    // the service's own origin may change anything with it. A bearer token is never sent by itself.
    void originGuardsCookieSessions_data() {
        QTest::addColumn<bool>("byCookie");
        QTest::addColumn<QByteArray>("origin");  // "own": the service's origin; "": none sent
        QTest::addColumn<int>("status");
        QTest::newRow("cookie, no origin") << true << QByteArray() << 403;
        QTest::newRow("cookie, foreign origin") << true << QByteArray("https://elders.example") << 403;
        QTest::newRow("cookie, own host other port") << true << QByteArray("http://127.0.0.1:1") << 403;
        QTest::newRow("cookie, own origin") << true << QByteArray("own") << 201;
        QTest::newRow("bearer, no origin") << false << QByteArray() << 201;
        QTest::newRow("bearer, own origin") << false << QByteArray("own") << 201;
        QTest::newRow("bearer, foreign origin") << false << QByteArray("https://elders.example") << 403;
    }
    void originGuardsCookieSessions() {
        QFETCH(bool, byCookie);
        QFETCH(QByteArray, origin);
        QFETCH(int, status);
        // call is used rather than signIn because the test needs the Set-Cookie header of the
        // login reply as well as its token.
        const Reply login = fx->call("POST", "/auth/login", {{"identifier", "demo@quorvel.test"}, {"password", kPassword}});
        QCOMPARE(login.status, 200);
        const std::string cookie = cookieOf(login);
        QVERIFY(cookie.rfind("quorvel_session=", 0) == 0);

        httplib::Headers headers;
        if (byCookie) headers.emplace("Cookie", cookie);
        // "own" is replaced by the service's real origin, which depends on the port the fixture
        // got; an empty column sends no Origin header.
        if (origin == "own") headers.emplace("Origin", fx->service().origin());
        else if (!origin.isEmpty()) headers.emplace("Origin", str(origin));
        const Reply reply = fx->call("POST", "/organizations/request", {{"name", "Nieuwe Zaak"}, {"legalForm", "VOF"}},
                                     byCookie ? std::string() : login.token(), headers);
        QCOMPARE(reply.status, status);

        // The seeded account has one business, and a successful request adds a second: 201 must
        // leave 2, and any refusal must leave 1. The list is read by bearer token without an
        // Origin, which the rows above allow.
        const Reply orgs = fx->call("GET", "/organizations", nullptr, login.token());
        QCOMPARE(orgs.body.size(), std::size_t(status == 201 ? 2 : 1));
    }

    void logoutEndsOnlyThatSession() {
        // Two sign-ins of the same account give two separate sessions.
        const std::string first = fx->signIn("demo@quorvel.test");
        const std::string second = fx->signIn("demo@quorvel.test");
        QVERIFY(!first.empty() && !second.empty());
        QCOMPARE(fx->call("GET", "/auth/profile", nullptr, first).status, 200);

        const Reply out = fx->call("POST", "/auth/logout", nullptr, first);
        QCOMPARE(out.status, 200);
        QCOMPARE(fx->call("GET", "/auth/profile", nullptr, first).status, 401);
        // A second logout with the ended session is refused like any unknown session.
        QCOMPARE(fx->call("POST", "/auth/logout", nullptr, first).status, 401);
        // The other session of the same account is untouched.
        QCOMPARE(fx->call("GET", "/auth/profile", nullptr, second).status, 200);
    }

    // The service checks evidence files itself, whatever the client did before sending them.
    void evidenceFileRules_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        const QByteArray csvRow("2026-01-02;Supermarkt De Hoek;-12,50\n");
        // Repeats the row until the text passes the limit, then cuts it to exactly 2,097,152
        // bytes. The row is 37 bytes: 2,097,152 / 37 = 56,679, plus one gives 56,680 rows or
        // 2,097,160 bytes, so 8 are cut and the last row is left incomplete.
        QByteArray atLimit = csvRow.repeated(2'097'152 / csvRow.size() + 1).left(2'097'152);
        QTest::newRow("CSV with a control byte") << QByteArray("BANK_STATEMENT") << QByteArray("bank.csv")
                                                 << QByteArray("datum;bedrag\n2026-01-02;\x01-12,50\n") << 415;
        QTest::newRow("CSV that is not UTF-8") << QByteArray("BANK_STATEMENT") << QByteArray("bank.csv")
                                               << QByteArray("omschrijving\ncaf\xE9\n") << 415;
        // The same valid CSV row that passes for BANK_STATEMENT is refused for PAYROLL, so the
        // kind decides which file types are allowed.
        QTest::newRow("CSV for a kind without CSV") << QByteArray("PAYROLL") << QByteArray("loon.csv") << csvRow << 415;
        QTest::newRow("PDF") << QByteArray("ANNUAL_ACCOUNTS") << QByteArray("jaarrekening.pdf")
                             << QByteArray::fromStdString(kPdf) << 201;
        QTest::newRow("CSV of 2 MiB") << QByteArray("BANK_STATEMENT") << QByteArray("bank.csv") << atLimit << 201;
        // One added newline makes 2,097,153 bytes, one over the limit. The answer is 413 (too
        // large), not 415 (wrong type).
        QTest::newRow("CSV one byte over 2 MiB") << QByteArray("BANK_STATEMENT") << QByteArray("bank.csv")
                                                 << atLimit + "\n" << 413;
    }
    void evidenceFileRules() {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        const std::string token = fx->signIn("demo@quorvel.test");
        const std::int64_t org = firstOrg(token);
        QVERIFY(org > 0);
        const std::string base = "/organizations/" + std::to_string(org) + "/handover-evidence";
        // The evidence kind goes as a text field beside the file.
        const Reply reply = fx->upload(base, token, str(name), str(content), {{"kind", str(kind)}});
        QCOMPARE(reply.status, status);

        const Reply list = fx->call("GET", base, nullptr, token);
        // A refused upload must store nothing: the list holds the new record only after a 201.
        QCOMPARE(list.member("items").size(), std::size_t(status == 201 ? 1 : 0));
        if (status == 201) {
            const Reply stored = fx->call("GET", base + "/" + std::to_string(reply.body.value("id", 0)), nullptr, token);
            QCOMPARE(stored.status, 200);
            // The file read back must equal what was sent, byte for byte, also at 2 MiB.
            QVERIFY(stored.raw == str(content));
        }
    }

    void faultHookAnswersOnce() {
        const std::string token = fx->signIn("demo@quorvel.test");
        QVERIFY(!token.empty());
        // The fault applies to /organizations, answers 500 with the given body, and is used up
        // after one reply.
        const Reply set = fx->hook("POST", "/__test/fault",
                                   {{"path", "/organizations"}, {"status", 500}, {"body", {{"message", "BOOM"}}}, {"times", 1}});
        QCOMPARE(set.status, 200);

        const Reply failed = fx->call("GET", "/organizations", nullptr, token);
        QCOMPARE(failed.status, 500);
        QCOMPARE_JSON(failed.body, json({{"message", "BOOM"}}));
        // The next request is served normally: demo's one business, as an array.
        const Reply next = fx->call("GET", "/organizations", nullptr, token);
        QCOMPARE(next.status, 200);
        QVERIFY(next.body.is_array());
        QCOMPARE(next.body.size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(AccessTest)
#include "tst_access.moc"
