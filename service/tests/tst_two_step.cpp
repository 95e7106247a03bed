// Signing in with more than a password: time-based codes, recovery codes, passkeys and the
// account's security state.
#include "crypto.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

#include <regex>
#include <set>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

using Clock = std::chrono::system_clock;

std::string str(const QByteArray& bytes) { return bytes.toStdString(); }

// Ten seconds into a 30-second step, so that a step either way is a whole step away.
const auto kMorning = Clock::from_time_t(1'772'445'610);  // 2026-03-02T10:00:10Z

// Gives the code an authenticator app would show at that instant. It decodes the base32 secret to
// key bytes and passes whole seconds since the epoch to totpCode.
std::string codeAt(const std::string& secret, Clock::time_point at) {
    return totpCode(base32Decode(secret), std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count());
}

// "abcd-efgh-jkmn" as somebody might type it from paper: "ABCD EFGH JKMN".
std::string retyped(std::string code) {
    // Hyphens become spaces and letters become capitals. recoveryCodeWorksOnce uses this to show
    // that the service normalises what is typed before comparing.
    for (auto& c : code) c = c == '-' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code;
}

// Filled in by enable: the base32 secret and the recovery codes issued at confirmation.
struct TwoStepKeys {
    std::string secret;
    std::vector<std::string> recoveryCodes;
};

}  // namespace

class TwoStepTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;

    // Turns two-step sign-in on for a signed-in account at the pinned clock.
    bool enable(const std::string& token, TwoStepKeys& keys, Clock::time_point at = kMorning) {
        // Pins the clock first, because the confirm code is computed for the instant at. Each
        // failing step returns false, so the caller's QVERIFY fails at the call site.
        if (!fx->pinClock(at)) return false;
        const Reply setup = fx->call("POST", "/auth/mfa/setup", nullptr, token);
        if (setup.status != 200) return false;
        keys.secret = setup.body.value("secret", "");
        const Reply confirmed = fx->call("POST", "/auth/mfa/confirm", {{"code", codeAt(keys.secret, at)}}, token);
        const json codes = confirmed.member("recoveryCodes");
        // Fails if confirm was refused or did not return a recovery code list.
        if (confirmed.status != 200 || !codes.is_array()) return false;
        keys.recoveryCodes = codes.get<std::vector<std::string>>();
        return true;
    }

    // The challenge of a password sign-in that asks for a second step, or "".
    std::string challenge(const std::string& email = "demo@quorvel.test") {
        const Reply reply = fx->call("POST", "/auth/login", {{"identifier", email}, {"password", kPassword}});
        // Returns a challenge only when the password was accepted and a second step is required. A
        // plain sign-in or a refusal both give "".
        return reply.status == 200 && reply.body.value("mfaRequired", false) ? reply.body.value("challenge", "") : "";
    }

    // Answers a pending challenge with either an app code or a recovery code. No token is sent.
    Reply answer(const std::string& challenge, const std::string& code) {
        return fx->call("POST", "/auth/login/mfa", {{"challenge", challenge}, {"code", code}});
    }

    // Reads the account's two-step state: available, enabled and recoveryCodesLeft.
    json status(const std::string& token) { return fx->call("GET", "/auth/mfa", nullptr, token).body; }

private slots:
    // A fresh fixture for every row, so spent codes, challenges and throttles never carry over.
    void init() { fx = std::make_unique<ServiceFixture>(); }
    void cleanup() { fx.reset(); }

    // The SHA-1 test vectors of RFC 6238, appendix B.
    void totpVectors_data() {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("59") << qint64(59) << QByteArray("287082");
        QTest::newRow("1111111109") << qint64(1111111109) << QByteArray("081804");
        QTest::newRow("1111111111") << qint64(1111111111) << QByteArray("050471");
        QTest::newRow("1234567890") << qint64(1234567890) << QByteArray("005924");
        QTest::newRow("2000000000") << qint64(2000000000) << QByteArray("279037");
        // The time 20000000000 exceeds 32 bits, so the step counter must be computed from a 64-bit
        // time.
        QTest::newRow("20000000000") << qint64(20000000000) << QByteArray("353130");
    }
    void totpVectors() {
        QFETCH(qint64, time);
        QFETCH(QByteArray, code);
        // The key here is raw bytes, not base32, because totpCode takes the decoded key.
        QCOMPARE(totpCode("12345678901234567890", time), str(code));
    }

    void setUpAndSignIn() {
        QVERIFY(fx->pinClock(kMorning));
        const std::string token = fx->signIn("demo@quorvel.test");
        QVERIFY(!token.empty());
        // Before set-up, two-step is offered but off, with no recovery codes.
        QCOMPARE_JSON(status(token), json({{"available", true}, {"enabled", false}, {"recoveryCodesLeft", 0}}));

        const Reply setup = fx->call("POST", "/auth/mfa/setup", nullptr, token);
        QCOMPARE(setup.status, 200);
        const std::string secret = setup.body.value("secret", "");
        // Twenty key bytes make 160 bits, which base32 writes as 32 characters.
        QCOMPARE(base32Decode(secret).size(), std::size_t(20));
        // The label's @ is percent-encoded. The secret and the fixed algorithm, digits and period
        // parameters follow it.
        QCOMPARE_JSON(setup.member("otpauthUri"), json("otpauth://totp/Quorvel:demo%40quorvel.test?secret=" + secret +
                                                "&issuer=Quorvel&algorithm=SHA1&digits=6&period=30"));
        // Set-up alone changes nothing about signing in.
        QCOMPARE_JSON(status(token)["enabled"], json(false));
        // Set-up alone, without a confirm, leaves password sign-in giving a token as before.
        QVERIFY(!fx->signIn("demo@quorvel.test").empty());

        const std::string confirmCode = codeAt(secret, kMorning);
        const Reply confirmed = fx->call("POST", "/auth/mfa/confirm", {{"code", confirmCode}}, token);
        QCOMPARE(confirmed.status, 200);
        QVERIFY(confirmed.member("recoveryCodes").is_array());
        const auto codes = confirmed.member("recoveryCodes").get<std::vector<std::string>>();
        // Ten codes, all different, each made of three hyphenated groups of four lowercase
        // letters.
        QCOMPARE(codes.size(), std::size_t(10));
        QCOMPARE(std::set<std::string>(codes.begin(), codes.end()).size(), std::size_t(10));
        for (const auto& code : codes) QVERIFY2(std::regex_match(code, std::regex("^[a-z]{4}-[a-z]{4}-[a-z]{4}$")), code.c_str());
        QCOMPARE_JSON(status(token), json({{"available", true}, {"enabled", true}, {"recoveryCodesLeft", 10}}));

        // Once confirmed, both routes stop at a second step: 200 with mfaRequired, the single
        // method totp, a 64-hex-digit challenge, and neither token nor cookie. The body carries
        // both identifier and email so that it fits both routes.
        for (const char* path : {"/auth/login", "/auth/continue"}) {
            const Reply login = fx->call("POST", path, {{"identifier", "demo@quorvel.test"}, {"email", "demo@quorvel.test"},
                                                        {"password", kPassword}});
            QCOMPARE(login.status, 200);
            QCOMPARE_JSON(login.member("mfaRequired"), json(true));
            QCOMPARE_JSON(login.member("methods"), json({"totp"}));
            QVERIFY(std::regex_match(login.body.value("challenge", ""), std::regex("^[0-9a-f]{64}$")));
            QCOMPARE(login.token(), std::string());
            QCOMPARE(login.header("Set-Cookie"), std::string());
        }
        // Continue still reports exists true while it asks for the second step.
        QCOMPARE_JSON(fx->call("POST", "/auth/continue", {{"email", "demo@quorvel.test"}, {"password", kPassword}}).member("exists"),
                 json(true));

        const std::string pending = challenge();
        // The code that confirmed the set-up is spent.
        const Reply spent = answer(pending, confirmCode);
        // The code that confirmed set-up is refused at the same step. Every code is accepted only
        // once.
        QCOMPARE(spent.status, 401);
        QCOMPARE(spent.message(), std::string("INVALID_CODE"));

        // One whole step later the app shows a new code that the service has not yet seen.
        const auto later = kMorning + std::chrono::seconds(30);
        QVERIFY(fx->pinClock(later));
        const Reply signedIn = answer(pending, codeAt(secret, later));
        QCOMPARE(signedIn.status, 200);
        QVERIFY(!signedIn.header("Set-Cookie").empty());
        QCOMPARE(fx->call("GET", "/auth/profile", nullptr, signedIn.token()).status, 200);

        // A challenge signs in once; a code too, also with a new challenge.
        QCOMPARE(answer(pending, codeAt(secret, later)).message(), std::string("CHALLENGE_EXPIRED"));
        // Reusing the consumed challenge is reported as CHALLENGE_EXPIRED. A fresh challenge with
        // the already-used code is refused as INVALID_CODE.
        QCOMPARE(answer(challenge(), codeAt(secret, later)).message(), std::string("INVALID_CODE"));
    }

    // The clocks of phone and service may differ by one step either way.
    void clockDrift_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("two steps behind") << -2 << false;
        QTest::newRow("one step behind") << -1 << true;
        QTest::newRow("same step") << 0 << true;
        QTest::newRow("one step ahead") << 1 << true;
        QTest::newRow("two steps ahead") << 2 << false;
    }
    void clockDrift() {
        QFETCH(int, steps);
        QFETCH(bool, accepted);
        TwoStepKeys keys;
        QVERIFY(enable(fx->signIn("demo@quorvel.test"), keys));
        // Ten minutes past set-up, so no drift row can hit the step whose code confirmed set-up.
        const auto now = kMorning + std::chrono::minutes(10);
        QVERIFY(fx->pinClock(now));
        // Shifts the app clock by whole 30-second steps. now sits ten seconds into a step, so -1
        // lands ten seconds into the previous step and +2 two steps ahead.
        const Reply reply = answer(challenge(), codeAt(keys.secret, now + std::chrono::seconds(30 * steps)));
        QCOMPARE(reply.status, accepted ? 200 : 401);
        QCOMPARE(!reply.token().empty(), accepted);
    }

    // A wrong code leaves the challenge open for the right one.
    void wrongCodes_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("other digits") << QByteArray("000000");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("five digits") << QByteArray("12345");
        QTest::newRow("unknown recovery code") << QByteArray("abcd-efgh-jkmn");
        // "+2" is a marker. The test swaps it for the real code two steps ahead.
        QTest::newRow("app code of the next-but-one step") << QByteArray("+2");
    }
    void wrongCodes() {
        QFETCH(QByteArray, code);
        TwoStepKeys keys;
        QVERIFY(enable(fx->signIn("demo@quorvel.test"), keys));
        const auto now = kMorning + std::chrono::minutes(1);
        QVERIFY(fx->pinClock(now));
        const std::string pending = challenge();
        QVERIFY(!pending.empty());
        // "+2" becomes the code 60 seconds ahead, two steps, which lies outside the accepted
        // window. Every other row is sent as written.
        const std::string sent = code == "+2" ? codeAt(keys.secret, now + std::chrono::seconds(60)) : str(code);
        const Reply refused = answer(pending, sent);
        QCOMPARE(refused.status, 401);
        QCOMPARE(refused.message(), std::string("INVALID_CODE"));
        QCOMPARE(refused.token(), std::string());
        // After a refusal, the same challenge still accepts the right code, so a wrong answer does
        // not spend the challenge.
        QCOMPARE(answer(pending, codeAt(keys.secret, now)).status, 200);
    }

    void recoveryCodeWorksOnce() {
        TwoStepKeys keys;
        const std::string token = fx->signIn("demo@quorvel.test");
        QVERIFY(enable(token, keys));
        // A recovery code retyped in capitals with spaces still signs in, and one of ten is spent,
        // leaving 9.
        const Reply first = answer(challenge(), retyped(keys.recoveryCodes[3]));
        QCOMPARE(first.status, 200);
        QVERIFY(!first.token().empty());
        QCOMPARE_JSON(status(token)["recoveryCodesLeft"], json(9));

        // The same code is refused when it is sent again exactly as it was issued.
        const Reply second = answer(challenge(), keys.recoveryCodes[3]);
        QCOMPARE(second.status, 401);
        QCOMPARE(second.message(), std::string("INVALID_CODE"));
        // A different unused code still works, which leaves 8.
        QCOMPARE(answer(challenge(), keys.recoveryCodes[4]).status, 200);
        QCOMPARE_JSON(status(token)["recoveryCodesLeft"], json(8));
    }

    void challengeRunsOut_data() {
        QTest::addColumn<QByteArray>("challenge");  // "issued", or the text sent
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<int>("status");
        // These two rows put the challenge lifetime between 290 and 310 seconds.
        QTest::newRow("issued, 4:50 later") << QByteArray("issued") << 290 << 200;
        QTest::newRow("issued, 5:10 later") << QByteArray("issued") << 310 << 401;
        // A well-formed challenge that was never issued, and an empty one, are both reported as
        // CHALLENGE_EXPIRED, the same as a challenge that timed out.
        QTest::newRow("made up") << QByteArray(64, 'f') << 0 << 401;
        QTest::newRow("empty") << QByteArray() << 0 << 401;
    }
    void challengeRunsOut() {
        QFETCH(QByteArray, challenge);
        QFETCH(int, secondsLater);
        QFETCH(int, status);
        TwoStepKeys keys;
        QVERIFY(enable(fx->signIn("demo@quorvel.test"), keys));
        const auto issuedAt = kMorning + std::chrono::minutes(1);
        QVERIFY(fx->pinClock(issuedAt));
        // this-> is needed because QFETCH declared a local named challenge that hides the member
        // function.
        const std::string issued = this->challenge();
        QVERIFY(!issued.empty());
        const auto later = issuedAt + std::chrono::seconds(secondsLater);
        QVERIFY(fx->pinClock(later));
        // The code is computed for the answering instant, so only the challenge decides the
        // outcome.
        const Reply reply = answer(challenge == "issued" ? issued : str(challenge), codeAt(keys.secret, later));
        QCOMPARE(reply.status, status);
        if (status == 401) QCOMPARE(reply.message(), std::string("CHALLENGE_EXPIRED"));
    }

    // Guessing codes is throttled per account, across challenges, and the failures are kept even
    // though each refused request is rolled back.
    void codeGuessingIsThrottled() {
        TwoStepKeys keys;
        QVERIFY(enable(fx->signIn("demo@quorvel.test"), keys));
        const auto start = kMorning + std::chrono::minutes(1);
        QVERIFY(fx->pinClock(start));
        // Every guess uses a new challenge, so the five failures count per account and not per
        // challenge. The guesses run from 000000 to 000004.
        for (int i = 0; i < 5; ++i) QCOMPARE(answer(challenge(), "00000" + std::to_string(i)).status, 401);
        // The right code is still refused while the account is locked.
        const Reply refused = answer(challenge(), codeAt(keys.secret, start));
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.message(), std::string("TOO_MANY_ATTEMPTS"));
        QCOMPARE(refused.token(), std::string());

        const auto later = start + std::chrono::minutes(16);
        QVERIFY(fx->pinClock(later));
        // Sixteen minutes later the lock has lifted, and a fresh code signs in.
        QCOMPARE(answer(challenge(), codeAt(keys.secret, later)).status, 200);
    }

    void confirmNeedsSetupAndCode() {
        QVERIFY(fx->pinClock(kMorning));
        const std::string token = fx->signIn("demo@quorvel.test");
        // Confirming before any set-up is a conflict, not a wrong code.
        const Reply noSetup = fx->call("POST", "/auth/mfa/confirm", {{"code", "123456"}}, token);
        QCOMPARE(noSetup.status, 409);
        QCOMPARE(noSetup.message(), std::string("NO_SETUP"));

        const std::string secret = fx->call("POST", "/auth/mfa/setup", nullptr, token).body.value("secret", "");
        // A code two minutes ahead lies outside the window. Confirm refuses it with 400, where
        // sign-in would answer 401, and two-step stays off.
        const Reply wrong = fx->call("POST", "/auth/mfa/confirm",
                                     {{"code", codeAt(secret, kMorning + std::chrono::minutes(2))}}, token);
        QCOMPARE(wrong.status, 400);
        QCOMPARE(wrong.message(), std::string("INVALID_CODE"));
        QCOMPARE_JSON(status(token)["enabled"], json(false));
        QVERIFY(!fx->signIn("demo@quorvel.test").empty());

        // A second set-up replaces the first key: codes of the first no longer confirm.
        const std::string replaced = fx->call("POST", "/auth/mfa/setup", nullptr, token).body.value("secret", "");
        // Every set-up issues a new secret.
        QVERIFY(replaced != secret);
        // Codes from the replaced secret no longer confirm, so only the latest set-up counts.
        QCOMPARE(fx->call("POST", "/auth/mfa/confirm", {{"code", codeAt(secret, kMorning)}}, token).status, 400);
        QCOMPARE(fx->call("POST", "/auth/mfa/confirm", {{"code", codeAt(replaced, kMorning)}}, token).status, 200);
        // Once on, the key cannot be swapped without turning two-step sign-in off first.
        QCOMPARE(fx->call("POST", "/auth/mfa/setup", nullptr, token).status, 409);
    }

    void turnOff_data() {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("code");  // "app", "recovery", or the text sent
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("password and app code") << QByteArray(kPassword) << QByteArray("app") << 200 << QByteArray();
        QTest::newRow("password and recovery code") << QByteArray(kPassword) << QByteArray("recovery") << 200 << QByteArray();
        QTest::newRow("wrong code") << QByteArray(kPassword) << QByteArray("000000") << 400 << QByteArray("INVALID_CODE");
        QTest::newRow("no code") << QByteArray(kPassword) << QByteArray("") << 400 << QByteArray("INVALID_CODE");
        QTest::newRow("wrong password") << QByteArray("pw-test-000000") << QByteArray("app") << 401
                                        << QByteArray("INVALID_CREDENTIALS");
    }
    void turnOff() {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, code);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        const std::string token = fx->signIn("demo@quorvel.test");
        TwoStepKeys keys;
        QVERIFY(enable(token, keys));
        const auto now = kMorning + std::chrono::minutes(1);
        QVERIFY(fx->pinClock(now));
        // "app" becomes the current code, and "recovery" becomes the first recovery code. Any
        // other cell is sent as written.
        const std::string sent = code == "app" ? codeAt(keys.secret, now) : code == "recovery" ? keys.recoveryCodes[0] : str(code);

        // Turning off takes both the account password and a second-step code, on top of the
        // session token.
        const Reply reply = fx->call("POST", "/auth/mfa/disable", {{"password", str(password)}, {"code", sent}}, token);
        QCOMPARE(reply.status, status);
        const bool off = status == 200;
        if (off) QCOMPARE_JSON(reply.body, json({{"ok", true}}));
        else QCOMPARE(reply.message(), str(message));
        // The session survives a refusal.
        QCOMPARE_JSON(this->status(token)["enabled"], json(!off));
        // this-> because QFETCH's local status hides the member function. Off leaves no recovery
        // codes, while a refusal leaves all ten.
        QCOMPARE_JSON(this->status(token)["recoveryCodesLeft"], json(off ? 0 : 10));
        // A password sign-in asks for a second step only while two-step is still on.
        QCOMPARE(challenge().empty(), off);
        if (off) {
            // The old recovery codes and key are gone with it.
            QCOMPARE(fx->call("POST", "/auth/mfa/disable", {{"password", kPassword}, {"code", keys.recoveryCodes[1]}}, token).status,
                     409);
            // With two-step off there is no pending set-up, so confirming with the old key is a
            // conflict.
            QCOMPARE(fx->call("POST", "/auth/mfa/confirm", {{"code", codeAt(keys.secret, now)}}, token).status, 409);
        }
    }

    void passkeyList() {
        // The seeded second owner has one used passkey, listed with its id, name and last use. The
        // demo account has none.
        const std::string twee = fx->signIn("twee@quorvel.test");
        QCOMPARE_JSON(fx->call("GET", "/auth/passkeys", nullptr, twee).body,
                 json::parse(R"([{"id": 1, "name": "iPhone van Sanne", "last_used_at": "2026-11-30T09:12:00Z"}])"));
        const std::string demo = fx->signIn("demo@quorvel.test");
        QCOMPARE_JSON(fx->call("GET", "/auth/passkeys", nullptr, demo).body, json::array());
    }

    // A passkey that was never used has no date at all; with two passkeys one may go.
    void secondPasskey() {
        {
            // Writes straight into the store under the service's own lock, so the insert does not
            // interleave with request handling. last_used_at is left unset.
            std::lock_guard guard(fx->service().lock());
            fx->service().store()
                .prepare("INSERT INTO passkeys(user_id, name, created_at) SELECT id, ?, ? FROM users WHERE email = ?")
                .bind(1, "Sleutel op kantoor").bind(2, "2026-03-01T08:00:00Z").bind(3, "twee@quorvel.test")
                .run();
        }
        const std::string token = fx->signIn("twee@quorvel.test");
        const json list = fx->call("GET", "/auth/passkeys", nullptr, token).body;
        QCOMPARE(list.size(), std::size_t(2));
        // The unused passkey's entry has no last_used_at member at all.
        QCOMPARE_JSON(list[1], json({{"id", 2}, {"name", "Sleutel op kantoor"}}));

        // With two passkeys the first can go. The remaining one is refused, because it is now the
        // last strong method.
        QCOMPARE(fx->call("DELETE", "/auth/passkeys/1", nullptr, token).status, 200);
        QCOMPARE(fx->call("DELETE", "/auth/passkeys/2", nullptr, token).status, 409);
        QCOMPARE_JSON(fx->call("GET", "/auth/passkeys", nullptr, token).body, json::array({list[1]}));
    }

    // A strong account stays strong: its last passkey goes only when two-step sign-in is on.
    void lastStrongMethodStays() {
        const std::string token = fx->signIn("twee@quorvel.test");
        const Reply refused = fx->call("DELETE", "/auth/passkeys/1", nullptr, token);
        // Without two-step, the only passkey is the account's last strong method and cannot be
        // removed.
        QCOMPARE(refused.status, 409);
        QCOMPARE(refused.message(), std::string("LAST_STRONG_METHOD"));
        QCOMPARE(fx->call("GET", "/auth/passkeys", nullptr, token).body.size(), std::size_t(1));

        TwoStepKeys keys;
        // With two-step on, the passkey is no longer the only strong method, so it can go and the
        // account stays strong.
        QVERIFY(enable(token, keys));
        const Reply removed = fx->call("DELETE", "/auth/passkeys/1", nullptr, token);
        QCOMPARE(removed.status, 200);
        QCOMPARE_JSON(fx->call("GET", "/auth/passkeys", nullptr, token).body, json::array());
        QCOMPARE_JSON(fx->call("GET", "/auth/security", nullptr, token).member("strong"), json(true));
    }

    void passkeysOfOthersLookAbsent_data() {
        QTest::addColumn<QByteArray>("id");
        // Another account's passkey, an unused id, a non-number and an id too large for 64 bits
        // all get the same 404. Nothing tells them apart.
        QTest::newRow("somebody else's") << QByteArray("1");
        QTest::newRow("unknown") << QByteArray("2");
        QTest::newRow("not a number") << QByteArray("iPhone");
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999999");
    }
    void passkeysOfOthersLookAbsent() {
        QFETCH(QByteArray, id);
        const std::string demo = fx->signIn("demo@quorvel.test");
        TwoStepKeys keys;
        QVERIFY(enable(demo, keys));  // so that nothing else could refuse the removal
        const Reply reply = fx->call("DELETE", "/auth/passkeys/" + str(id), nullptr, demo);
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.message(), std::string("NOT_FOUND"));
        // The other account's passkey is still there after every attempt.
        QCOMPARE(fx->call("GET", "/auth/passkeys", nullptr, fx->signIn("twee@quorvel.test")).body.size(), std::size_t(1));
    }

    void securityState_data() {
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<bool>("twoStep");
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("strong");
        // The rows show required set for the bookkeeper and operator accounts and not for the
        // owners. strong comes from either a passkey or two-step.
        QTest::newRow("owner, password only") << QByteArray("demo@quorvel.test") << false << false << false;
        QTest::newRow("owner with a passkey") << QByteArray("twee@quorvel.test") << false << false << true;
        QTest::newRow("bookkeeper, password only") << QByteArray("office@quorvel.test") << false << true << false;
        QTest::newRow("bookkeeper with two-step") << QByteArray("office@quorvel.test") << true << true << true;
        QTest::newRow("operator, password only") << QByteArray("admin@quorvel.test") << false << true << false;
    }
    void securityState() {
        QFETCH(QByteArray, email);
        QFETCH(bool, twoStep);
        QFETCH(bool, required);
        QFETCH(bool, strong);
        const std::string token = fx->signIn(str(email));
        QVERIFY(!token.empty());
        TwoStepKeys keys;
        if (twoStep) QVERIFY(enable(token, keys));
        // The whole body must be exactly these two flags.
        QCOMPARE_JSON(fx->call("GET", "/auth/security", nullptr, token).body, json({{"required", required}, {"strong", strong}}));
    }
};

// Generates a main that runs the suite without a GUI application.
QTEST_GUILESS_MAIN(TwoStepTest)
#include "tst_two_step.moc"
