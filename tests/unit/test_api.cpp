// The client against the real stand-in service over loopback.
#include "core/api.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "service_process.h"
#include "test_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Login body with the field names the service reads: the email goes in as "identifier".
QJsonObject login(const QString& email, const QString& password) {
    return {{"identifier", email}, {"password", password}};
}

}  // namespace

class TestApi : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceProcess> service;
    // Not owned here; it points at the store returned in init() before each test.
    MemorySecureStore* store = nullptr;
    std::unique_ptr<Api> api;

    // Raw text stored under this client's session key, or empty when nothing is stored.
    QString storedSession() const {
        const auto it = store->entries.find(api->sessionKey());
        return it == store->entries.end() ? QString() : it->second;
    }

private slots:
    void initTestCase() {
        service = std::make_unique<ServiceProcess>();
        // The settings are pointed at the service's origin once, so every Api made in init() from
        // settings().baseAddress talks to it.
        settings().useService(service->origin());
    }
    void init() {
        store = &freshSecureStore();
        api = std::make_unique<Api>(settings().baseAddress);
        // Each test starts in English because some tests switch the language and the expected
        // failure texts are English.
        appLanguage().set(AppLanguage::en);
    }
    // The client is dropped after each test so the next one starts with no cookie or token.
    void cleanup() { api.reset(); }
    void cleanupTestCase() { service.reset(); }

    void signInCapturesAndSendsBackTheSession() {
        await(api->request("/auth/login", "POST", login("demo@quorvel.test", ServiceProcess::password)));
        QVERIFY(api->cookie && api->cookie->startsWith("quorvel_session="));
        // The test expects the session cookie's name prefix and a 64-character token.
        QVERIFY(api->token && api->token->size() == 64);
        // The stored session is a JSON object holding the same cookie and token the client keeps
        // in memory.
        const auto stored = QJsonDocument::fromJson(storedSession().toUtf8()).object();
        QCOMPARE(stored.value("cookie").toString(), *api->cookie);
        QCOMPARE(stored.value("token").toString(), *api->token);

        // Each credential on its own is accepted by the service: both are really sent.
        const auto token = api->token;
        // With only the cookie left, the profile call must still return the demo account.
        api->token.reset();
        const auto byCookie = await(api->request("/auth/profile")).toObject();
        QCOMPARE(byCookie["profile"].toObject()["email"].toString(), QString("demo@quorvel.test"));
        // A state-changing call by cookie needs the right Origin header.
        const auto created = await(api->request("/organizations/request", "POST",
                                                QJsonObject{{"name", "Kaaswinkel"}, {"legalForm", "VOF"}}));
        QCOMPARE(created.toObject()["role"].toString(), QString("OWNER"));
        // Now only the token is left. The list must include the business the cookie call just
        // created, and the test expects two in all.
        api->cookie.reset();
        api->token = token;
        const auto orgs = await(api->request("/organizations")).toArray();
        QCOMPARE(orgs.size(), 2);
    }

    void headersComeInOrder() {
        api->cookie = "c=1";
        api->token = "abc";
        const auto headers = api->headers();
        QStringList names;
        for (const auto& [name, value] : headers) names << QString::fromLatin1(name);
        // With both credentials set, there are five headers in this order, and Authorization comes
        // last as a Bearer value.
        QCOMPARE(names, QStringList({"Origin", "X-Quorvel-Client", "Content-Type", "Cookie", "Authorization"}));
        QCOMPARE(headers.last().second, QByteArray("Bearer abc"));
        // The second header, X-Quorvel-Client, is expected to carry "windows".
        QCOMPARE(headers[1].second, QByteArray("windows"));
        api->cookie.reset();
        // With the cookie gone and false passed, the test expects exactly three headers.
        QCOMPARE(api->headers(false).size(), 3);
    }

    void rememberOffWritesNothing() {
        api->remember = false;
        await(api->request("/auth/login", "POST", login("demo@quorvel.test", ServiceProcess::password)));
        QVERIFY(api->token.has_value());
        // With remember off, a sign-in still sets the token but writes nothing to the store, not
        // even a single write.
        QCOMPARE(store->writes, 0);
        QVERIFY(store->entries.empty());
    }

    void cookieWithoutTokenKeepsThePreviousToken() {
        api->token = "previous";
        service->fault("/auth/login", 200, QJsonObject{{"ok", true}}, 1, "POST");
        // The fault hook is called directly because this answer needs a Set-Cookie header. Its
        // body has no token, so the client must take the new cookie, keep the earlier token, and
        // store that pair.
        service->call("POST", "/__test/fault",
                      {{"path", "/auth/continue"}, {"status", 200}, {"body", QJsonObject{{"exists", true}}},
                       {"headers", QJsonObject{{"Set-Cookie", "quorvel_session=fresh; Path=/; HttpOnly"}}}});
        await(api->request("/auth/continue", "POST", QJsonObject{{"email", "x@y.z"}, {"password", "p"}}));
        QCOMPARE(api->cookie.value_or(""), QString("quorvel_session=fresh"));
        QCOMPARE(api->token.value_or(""), QString("previous"));
        const auto stored = QJsonDocument::fromJson(storedSession().toUtf8()).object();
        QCOMPARE(stored.value("token").toString(), QString("previous"));
        // The prepared fault on /auth/login is used up by a call that has no cookie.
        await(api->request("/auth/login", "POST", login("x", "y")));
        // The faulted login answers with only {"ok": true} and no cookie, so the cookie from
        // /auth/continue stays.
        QCOMPARE(api->cookie.value_or(""), QString("quorvel_session=fresh"));
    }

    void pathWithQueryIsNoSignInPath() {
        service->fault("/auth/login", 200, QJsonObject{{"token", "not-taken"}});
        // The fault hook compares the path without its query, so this call gets the fault.
        await(api->request("/auth/login?next=1", "POST", login("demo@quorvel.test", "x")));
        // The answer carries a token in its body, yet none is taken: a path with a query is not
        // treated as sign-in.
        QVERIFY(!api->token.has_value());
    }

    void failureTexts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        // The text depends on both path and status. A "message" from the server becomes
        // serverCode, not the text, and only when it is a JSON text (compare the 409 row).
        QTest::newRow("continue 401") << "/auth/continue" << 401 << QJsonValue(QJsonObject{{"message", "X"}})
                                      << "The password is incorrect." << "X";
        QTest::newRow("continue 429") << "/auth/continue" << 429 << QJsonValue(QJsonObject{})
                                      << "Too many attempts. Try again in a few minutes." << "";
        QTest::newRow("continue 400") << "/auth/continue" << 400 << QJsonValue(QJsonObject{})
                                      << "Choose a password of at least 12 characters." << "";
        QTest::newRow("login 401") << "/auth/login" << 401 << QJsonValue(QJsonObject{}) << "Invalid credentials" << "";
        QTest::newRow("login 429") << "/auth/login" << 429 << QJsonValue(QJsonObject{}) << "Too many attempts. Try again in a few minutes." << "";
        QTest::newRow("500 with code") << "/organizations" << 500 << QJsonValue(QJsonObject{{"message", "BOOM"}})
                                       << "Action failed (500)" << "BOOM";
        QTest::newRow("non-json body") << "/organizations" << 502 << QJsonValue("<html>bad gateway</html>")
                                       << "Action failed (502)" << "";
        QTest::newRow("message not a text") << "/organizations" << 409 << QJsonValue(QJsonObject{{"message", 7}})
                                            << "Action failed (409)" << "";
    }
    void failureTexts() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, text);
        QFETCH(QString, code);
        service->fault(path, status, body);
        try {
            // Auth paths are posted with an empty object, and the others are plain GETs with no
            // body.
            await(api->request(path, path.startsWith("/auth") ? "POST" : "GET",
                               path.startsWith("/auth") ? std::optional(QJsonObject{}) : std::nullopt));
            QFAIL("no error");
        } catch (const ApiError& e) {
            QCOMPARE(e.text(), text);
            QCOMPARE(e.serverCode, code);
            QCOMPARE(e.status, status);
            // errorText() is expected to put "Exception: " before the error's own text.
            QCOMPARE(errorText(e), "Exception: " + text);
        }
    }

    // The same failure reads in Dutch once the language is nl; init() sets English again for the
    // next test.
    void failureTextsFollowTheLanguage() {
        appLanguage().set(AppLanguage::nl);
        service->fault("/organizations", 503);
        try {
            await(api->request("/organizations"));
            QFAIL("no error");
        } catch (const ApiError& e) {
            QCOMPARE(e.text(), QString("Actie mislukt (503)"));
        }
    }

    void successBodies_data() {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QJsonValue>("decoded");
        QTest::newRow("number") << QJsonValue(42) << QJsonValue(42);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null);
        QTest::newRow("true") << QJsonValue(true) << QJsonValue(true);
        QTest::newRow("list") << QJsonValue(QJsonArray{1}) << QJsonValue(QJsonArray{1});
    }
    void successBodies() {
        QFETCH(QJsonValue, body);
        QFETCH(QJsonValue, decoded);
        // A JSON text body is sent as it is; wrap scalars so the hook serialises them as JSON.
        service->call("POST", "/__test/fault", {{"path", "/config"}, {"status", 200}, {"body", body}});
        // A JSON null body decodes to a null value rather than failing, unlike an empty body in
        // the next test.
        QCOMPARE(await(api->request("/config")), decoded);
    }

    void emptyOrBrokenSuccessBodyFails_data() {
        QTest::addColumn<QString>("body");
        QTest::newRow("empty") << "";
        QTest::newRow("two values") << "1,2";
        QTest::newRow("not json") << "hello";
    }
    void emptyOrBrokenSuccessBodyFails() {
        QFETCH(QString, body);
        // Passed as a JSON text, the body is sent as it is, so the client receives exactly "",
        // "1,2" or "hello".
        service->fault("/config", 200, QJsonValue(body));
        bool apiError = false, failed = false;
        try {
            // ApiError is caught first, so an ApiError can never count as the plain failure these
            // bodies must raise.
            await(api->request("/config"));
        } catch (const ApiError&) {
            apiError = true;
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(!apiError);
    }

    void transportErrorPassesThrough() {
        // Port 1 on loopback refuses the connection, so the failure comes from the transport, not
        // from an HTTP status.
        Api closed("http://127.0.0.1:1/pilot-api");
        try {
            await(closed.request("/config"));
            QFAIL("no error");
        } catch (const ApiError&) {
            QFAIL("a refused connection is no ApiError");
        } catch (const std::exception& e) {
            // A transport failure must still carry a readable message.
            QVERIFY(!QString::fromUtf8(e.what()).isEmpty());
        }
    }

    void logoutClearsTheStoredSession() {
        await(api->request("/auth/login", "POST", login("demo@quorvel.test", ServiceProcess::password)));
        QVERIFY(!storedSession().isEmpty());
        // The token is kept so it can be tried again after logout.
        const auto token = *api->token;
        // No body at all: the call still says so, and the service answers at once.
        await(api->request("/auth/logout", "POST"));
        QVERIFY(!api->cookie && !api->token);
        QVERIFY(storedSession().isEmpty());
        // The old token, sent straight to the service, is refused with 401, so the session ended
        // on the service too, not only in the client.
        QCOMPARE(service->call("GET", "/auth/profile", {}, token.toUtf8()).status, 401);
    }

    void restoreSession_data() {
        // Rows show that a token alone is enough, while broken JSON, a non-object, a non-text
        // cookie, or no credentials restore nothing.
        QTest::addColumn<QString>("stored");  // "-" for nothing stored
        QTest::addColumn<bool>("restored");
        QTest::newRow("nothing") << "-" << false;
        QTest::newRow("both") << R"({"cookie":"c=1","token":"t"})" << true;
        QTest::newRow("token only") << R"({"cookie":null,"token":"t"})" << true;
        QTest::newRow("neither") << R"({"cookie":null,"token":null})" << false;
        QTest::newRow("malformed") << R"({"cookie":)" << false;
        QTest::newRow("not an object") << R"(["c","t"])" << false;
        QTest::newRow("wrong type") << R"({"cookie":5,"token":"t"})" << false;
    }
    void restoreSession() {
        QFETCH(QString, stored);
        QFETCH(bool, restored);
        // The raw text is written under the session key unless the row says nothing is stored.
        if (stored != "-") store->entries[api->sessionKey()] = stored;
        QCOMPARE(await(api->restoreSession()), restored);
    }

    void sessionKeyNamesTheBackend() {
        // The key is "session:" followed by the service base, so sessions of different backends
        // never share an entry.
        QCOMPARE(api->sessionKey(), "session:" + service->base());
        Api other("https://elsewhere.example/pilot-api");
        other.token = "x";
        await(other.saveSession());
        // Clearing this client's session leaves the entry saved by the client of another backend.
        await(api->clearSession());
        QVERIFY(store->entries.count("session:https://elsewhere.example/pilot-api"));
    }

    void idsAreOnePathSegment() {
        QCOMPARE(Api::segment("12"), QString("12"));
        // Slash, space, question mark and hash are percent-encoded, so an id can never add a
        // segment or a query.
        QCOMPARE(Api::segment("a/b c?d#e"), QString("a%2Fb%20c%3Fd%23e"));
        // ".." is passed through unchanged; the "dots" row below shows orgPath keeps it as
        // "/organizations/../members".
        QCOMPARE(Api::segment(".."), QString(".."));
    }

    void businessPaths_data() {
        QTest::addColumn<QString>("org");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("path");
        QTest::newRow("the business itself") << "12" << "" << "/organizations/12";
        QTest::newRow("a book") << "12" << "/books/journals" << "/organizations/12/books/journals";
        QTest::newRow("an id that is no segment") << "a/b?c" << "/archive" << "/organizations/a%2Fb%3Fc/archive";
        QTest::newRow("dots") << ".." << "/members" << "/organizations/../members";
    }
    void businessPaths() {
        QFETCH(QString, org);
        QFETCH(QString, rest);
        QFETCH(QString, path);
        QCOMPARE(Api::orgPath(org, rest), path);
    }

    // The client names the origin it was made with on every request, whatever the settings say
    // later; a client made with another origin is refused a state-changing call by cookie.
    void theOriginIsTheClientsOwn() {
        await(api->request("/auth/login", "POST", login("demo@quorvel.test", ServiceProcess::password)));
        // After sign-in the token is dropped, so only the cookie authenticates and the Origin
        // check applies.
        api->token.reset();
        const QString origin = settings().webOrigin;
        QCOMPARE(api->origin(), origin);
        // The settings now name another origin, but the client must keep sending the one it was
        // made with. The guard restores the setting even when a check fails.
        settings().webOrigin = QStringLiteral("https://elsewhere.example");
        const auto restore = qScopeGuard([origin] { settings().webOrigin = origin; });
        QCOMPARE(api->headers().first().second, origin.toUtf8());
        // A call that changes nothing: no field is sent.
        const auto saved = await(api->request("/auth/profile", "POST", QJsonObject{}));
        QCOMPARE(saved.toObject()["email"].toString(), QString("demo@quorvel.test"));

        // This client shares the cookie but was made with the other origin. With remember off, it
        // writes nothing to the store.
        Api elsewhere(settings().baseAddress, QStringLiteral("https://elsewhere.example"));
        elsewhere.cookie = api->cookie;
        elsewhere.remember = false;
        try {
            await(elsewhere.request("/auth/profile", "POST", QJsonObject{}));
            QFAIL("a call from another origin was accepted");
        } catch (const ApiError& error) {
            // The service refuses it with 403.
            QCOMPARE(error.status, 403);
        }
    }

    void uploadsAndDownloads() {
        await(api->request("/auth/login", "POST", login("demo@quorvel.test", ServiceProcess::password)));
        const auto orgs = await(api->request("/organizations")).toArray();
        // The first business of the signed-in account is used for every transfer below.
        const QString org = QString::number(orgs.first().toObject()["id"].toInt());

        const QByteArray pdf = "%PDF-1.4 test invoice";
        const auto document = await(api->upload(org, PickedFile{"scan.pdf", pdf}));
        QCOMPARE(document["provider"].toString(), QString("synthetic-mock"));
        const QString id = QString::number(document["id"].toInt());
        // The original and the plain download return the same bytes that were uploaded.
        QCOMPARE(await(api->original(org, id)), pdf);
        QCOMPARE(await(api->download("/organizations/" + org + "/documents/" + id)), pdf);

        const QByteArray csv = "datum;bedrag\n2026-01-02;12,50\n";
        // The name "Bank.CSV" is in upper case, yet the evidence comes back as a CSV with mime
        // text/csv.
        const auto evidence = await(api->uploadHandoverEvidence(org, csv, "Bank.CSV", "BANK_STATEMENT", "RECEIVED"));
        QCOMPARE(evidence["kind"].toString(), QString("BANK_STATEMENT"));
        const auto listed = await(api->handoverEvidence(org));
        QCOMPARE(listed.size(), 1);
        const auto file = await(api->handoverOriginal(org, QString::number(evidence["id"].toInt())));
        QCOMPARE(file.bytes, csv);
        QCOMPARE(file.mime, QString("text/csv"));
    }

    void transferFailures_data() {
        // "which" picks a case in the switch below.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("message");
        QTest::newRow("upload too large") << 0 << "The image is larger than 10 MB";
        QTest::newRow("original of another business") << 1 << "Could not open the original invoice";
        QTest::newRow("download missing") << 2 << "Download failed (404)";
        QTest::newRow("csv over 2 MB") << 3 << "CSV exceeds 2 MB";
        QTest::newRow("unsupported file") << 4 << "Choose a PDF, image or supported CSV/XML file";
        QTest::newRow("evidence of another business") << 5 << "Could not open file";
        QTest::newRow("upload refused") << 6 << "Invoice upload failed (404)";
    }
    void transferFailures() {
        QFETCH(int, which);
        QFETCH(QString, message);
        await(api->request("/auth/login", "POST", login("demo@quorvel.test", ServiceProcess::password)));
        const QString foreign = "999";
        try {
            switch (which) {
                // 10'485'761 is one byte over 10 × 1024 × 1024, the smallest image the 10 MB limit
                // refuses.
                case 0: await(api->upload("1", PickedFile{"big.jpg", QByteArray(10'485'761, 'x')})); break;
                case 1: await(api->original(foreign, "1")); break;
                case 2: await(api->download("/organizations/" + foreign + "/documents/1")); break;
                // 2'097'153 is one byte over 2 × 1024 × 1024, the smallest CSV refused.
                case 3: await(api->uploadHandoverEvidence("1", QByteArray(2'097'153, 'a'), "b.csv", "BANK_STATEMENT", "RECEIVED")); break;
                case 4: await(api->uploadHandoverEvidence("1", "just text", "b.txt", "OTHER", "RECEIVED")); break;
                case 5: await(api->handoverOriginal(foreign, "1")); break;
                // An upload to the foreign business is refused by the service, which the client
                // reports as a 404 upload failure.
                case 6: await(api->upload(foreign, PickedFile{"x.pdf", "%PDF-1.4 x"})); break;
            }
            QFAIL("no error");
        } catch (const ApiError&) {
            // ApiError is caught first: every transfer failure must be some other std::exception.
            QFAIL("transfers fail with a plain error");
        } catch (const std::exception& e) {
            QCOMPARE(errorText(e), "Exception: " + message);
        }
    }
};

// Runs the slots with a QCoreApplication and no GUI, so the coroutine awaits can use its event
// loop.
QTEST_GUILESS_MAIN(TestApi)
#include "test_api.moc"
