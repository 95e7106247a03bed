// Signing in with a password and creating an account: what each answer tells (and does not tell)
// about an address, and the throttle on repeated failures.
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// Turns a data-table column into the std::string the fixture's JSON bodies take. The bytes are
// copied as they are.
std::string str(const QByteArray& bytes) { return bytes.toStdString(); }

// All of the throttle tests pin the service clock to this instant. The lockout window is then
// measured from a known start and not from the wall clock.
const auto kMorning = std::chrono::system_clock::from_time_t(1'772'445'600);  // 2026-03-02T10:00:00Z

}  // namespace

// Each test function and each data row runs against a fresh ServiceFixture. As a result, failure
// counts and lockouts never carry over from one row to the next.
class SignInTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;

private slots:
    // Qt Test calls init before every test function and before each of its data rows.
    void init() { fx = std::make_unique<ServiceFixture>(); }
    // Destroys the fixture after every row, so the next init starts from the seed again.
    void cleanup() { fx.reset(); }

    // A refusal looks the same whether the address is unknown or the password wrong.
    void login_data() {
        // login reads these columns by name and type through QFETCH, and a mismatch between the
        // two fails the row.
        QTest::addColumn<QByteArray>("identifier");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("right password") << QByteArray("demo@quorvel.test") << QByteArray(kPassword) << 200;
        // Surrounding spaces and capitals in the identifier still reach the demo account. The
        // profile check below proves this by reading back the lowercase address. The address is
        // folded this way, but the password is not.
        QTest::newRow("address in capitals, with spaces") << QByteArray("  DEMO@Quorvel.Test ") << QByteArray(kPassword) << 200;
        QTest::newRow("wrong password") << QByteArray("demo@quorvel.test") << QByteArray("pw-test-654321") << 401;
        // The same characters in capitals are refused, so the password comparison is
        // case-sensitive.
        QTest::newRow("password in other case") << QByteArray("demo@quorvel.test") << QByteArray("PW-TEST-123456") << 401;
        // An unknown address gets the same status as a wrong password and, as checked below, the
        // same message, token and cookie. The answer therefore does not tell whether the address
        // has an account.
        QTest::newRow("unknown address") << QByteArray("niemand@quorvel.test") << QByteArray(kPassword) << 401;
    }
    void login() {
        QFETCH(QByteArray, identifier);
        QFETCH(QByteArray, password);
        QFETCH(int, status);
        const Reply reply = fx->call("POST", "/auth/login", {{"identifier", str(identifier)}, {"password", str(password)}});
        QCOMPARE(reply.status, status);
        // A 200 must carry both a token and a cookie. The token must also open the protected
        // profile route.
        if (status == 200) {
            QVERIFY(!reply.token().empty());
            QVERIFY(!reply.header("Set-Cookie").empty());
            const Reply profile = fx->call("GET", "/auth/profile", nullptr, reply.token());
            QCOMPARE_JSON(memberOf(profile.member("profile"), "email"), json("demo@quorvel.test"));
        } else {
            // Every refusal row must match on message, empty token and empty cookie. This full
            // match is what makes an unknown address and a wrong password indistinguishable.
            QCOMPARE(reply.message(), std::string("INVALID_CREDENTIALS"));
            QCOMPARE(reply.token(), std::string());
            QCOMPARE(reply.header("Set-Cookie"), std::string());
        }
    }

    // In these rows, create asks for an account to be made. registration is the switch the test
    // hook sets before the call.
    void continueWithEmail_data() {
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("registration");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");  // or, on success, "exists" or "new" or "created"
        // Without create, an unknown address answers 200 with exists false. No account is made and
        // no token is handed out.
        QTest::newRow("unknown address") << QByteArray("nieuw-hier@quorvel.test") << QByteArray(kPassword) << false << true
                                         << 200 << QByteArray("new");
        QTest::newRow("right password") << QByteArray("demo@quorvel.test") << QByteArray(kPassword) << false << true << 200
                                        << QByteArray("exists");
        QTest::newRow("wrong password") << QByteArray("demo@quorvel.test") << QByteArray("pw-test-000000") << false << true
                                        << 401 << QByteArray("INVALID_CREDENTIALS");
        // A create on an address that already has an account is checked like a sign-in. With the
        // wrong password it is refused as bad credentials rather than reported as taken.
        QTest::newRow("create on a taken address, wrong password")
            << QByteArray("demo@quorvel.test") << QByteArray("pw-test-000000") << true << true << 401
            << QByteArray("INVALID_CREDENTIALS");
        // This row and the rows that follow place the password limit between 11 and 12 characters:
        // 11 is refused and 12 is accepted.
        QTest::newRow("create, 11 characters") << QByteArray("nieuw-hier@quorvel.test") << QByteArray("elf-tekens!")
                                               << true << true << 400 << QByteArray("PASSWORD_TOO_SHORT");
        // 11 characters in 13 bytes: the length is counted in characters.
        QTest::newRow("create, 11 characters with a euro sign")
            << QByteArray("nieuw-hier@quorvel.test") << QByteArray("wachtwoord\xE2\x82\xAC") << true << true << 400
            << QByteArray("PASSWORD_TOO_SHORT");
        // Twelve characters is accepted. The row's message "created" sends the check down the
        // success branch, which wants exists true and a token.
        QTest::newRow("create, 12 characters") << QByteArray("nieuw-hier@quorvel.test") << QByteArray("twaalf-teken")
                                               << true << true << 200 << QByteArray("created");
        // With registration closed, even a valid create is refused with 403.
        QTest::newRow("create while registration is closed")
            << QByteArray("nieuw-hier@quorvel.test") << QByteArray("twaalf-teken") << true << false << 403
            << QByteArray("REGISTRATION_CLOSED");
    }
    void continueWithEmail() {
        QFETCH(QByteArray, email);
        QFETCH(QByteArray, password);
        QFETCH(bool, create);
        QFETCH(bool, registration);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        // Every row sets the switch explicitly through the test-only hook. The hook must answer
        // 200 before the real call, or the row would test the wrong setting.
        QCOMPARE(fx->hook("POST", "/__test/config", {{"registration", registration}}).status, 200);
        json body = {{"email", str(email)}, {"password", str(password)}, {"lang", "nl"}};
        // The create key is only present when the row asks for it, so lookup rows send no create
        // member at all.
        if (create) body["create"] = true;
        const Reply reply = fx->call("POST", "/auth/continue", body);
        QCOMPARE(reply.status, status);
        // The status picks the check. An error needs the row's code and no token. "new" must be
        // the whole body, so nothing beyond exists false is sent. Any other success needs exists
        // true and a token.
        if (status >= 400) {
            QCOMPARE(reply.message(), str(message));
            QCOMPARE(reply.token(), std::string());
        } else if (message == "new") {
            QCOMPARE_JSON(reply.body, json({{"exists", false}}));
        } else {
            QCOMPARE_JSON(reply.member("exists"), json(true));
            QVERIFY(!reply.token().empty());
        }
        // Only a created account can sign in afterwards with the new address.
        const bool created = message == "created";
        // Signs in on the new address with the row's password, and this must succeed only in the
        // "created" row. Every other row, including a plain lookup, a short password and closed
        // registration, must have left no account behind.
        QCOMPARE(!fx->signIn("nieuw-hier@quorvel.test", str(password)).empty(), created);
    }

    // Five failures close the door for fifteen minutes, for the right password too.
    void throttle_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("field");
        // Login names the address identifier and continue names it email. Each route runs in its
        // own fixture and must lock the same way.
        QTest::newRow("login") << QByteArray("/auth/login") << QByteArray("identifier");
        QTest::newRow("continue") << QByteArray("/auth/continue") << QByteArray("email");
    }
    void throttle() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, field);
        // Every attempt targets the demo address, so every failure counts against one account.
        auto attempt = [&](const char* password) {
            return fx->call("POST", str(path), {{str(field), "demo@quorvel.test"}, {"password", password}});
        };
        // Pins the clock before the first failure. The lockout then starts at kMorning, and the
        // later pins are offsets from it.
        QVERIFY(fx->pinClock(kMorning));
        // Each of the first five wrong passwords still gets a plain 401. The lock only shows on
        // the sixth attempt.
        for (int i = 0; i < 5; ++i) QCOMPARE(attempt("pw-test-000000").status, 401);
        // The sixth attempt uses the right password and is still refused with no token. Guessing
        // right during a lock does not open the account.
        const Reply refused = attempt(kPassword);
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.message(), std::string("TOO_MANY_ATTEMPTS"));
        QCOMPARE(refused.token(), std::string());
        // Another account is not affected.
        QVERIFY(!fx->signIn("twee@quorvel.test").empty());

        // At 14 minutes the lock still holds, and at 16 minutes it has lifted. The end of the
        // lockout therefore falls between those two marks.
        QVERIFY(fx->pinClock(kMorning + std::chrono::minutes(14)));
        QCOMPARE(attempt(kPassword).status, 429);
        // Past the window, the right password signs in at once, and the five old failures no
        // longer count.
        QVERIFY(fx->pinClock(kMorning + std::chrono::minutes(16)));
        const Reply accepted = attempt(kPassword);
        QCOMPARE(accepted.status, 200);
        QVERIFY(!accepted.token().empty());
    }

    // A success wipes the slate: four failures, a success and four more failures do not lock.
    void successClearsFailures() {
        // Pins the clock so that all nine failures fall inside one window. Without the reset they
        // would reach the lock.
        QVERIFY(fx->pinClock(kMorning));
        // Four failures is one below the five that lock. signIn returns an empty token for each
        // refusal.
        for (int i = 0; i < 4; ++i) QCOMPARE(fx->signIn("demo@quorvel.test", "pw-test-000000"), std::string());
        // The one-argument signIn succeeds here, and that success resets the failure count to
        // zero.
        QVERIFY(!fx->signIn("demo@quorvel.test").empty());
        // Four more failures would make eight in total without the reset. Yet the sign-in below
        // still succeeds.
        for (int i = 0; i < 4; ++i) QCOMPARE(fx->signIn("demo@quorvel.test", "pw-test-000000"), std::string());
        QVERIFY(!fx->signIn("demo@quorvel.test").empty());
    }
};

// Generates a main that runs the suite without a GUI application. The .moc include supplies the
// meta-object code for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(SignInTest)
#include "tst_sign_in.moc"
