// Setting a new password through a mailed link: the request never tells whether an account
// exists, the link carries a single-use token, and a new password ends everything the old one opened.
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

#include <regex>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// The fixture takes std::string, while the data columns hold QByteArray.
std::string str(const QByteArray& bytes) { return bytes.toStdString(); }

// The clock is pinned here for each test; the rate limit and expiry tests move it forward by
// minutes from this point.
const auto kMorning = std::chrono::system_clock::from_time_t(1'772'445'600);  // 2026-03-02T10:00:00Z
// Used by confirm by default and then by the sign-ins that check that the new password works.
const std::string kNewPassword = "nieuw-wachtwoord-2026";

}  // namespace

class PasswordResetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;

    // Without a language the request asks for Dutch.
    Reply request(const std::string& email, const std::string& lang = "nl") {
        return fx->call("POST", "/auth/password-reset/request", {{"email", email}, {"lang", lang}});
    }

    Reply confirm(const std::string& token, const std::string& password = kNewPassword) {
        return fx->call("POST", "/auth/password-reset/confirm", {{"token", token}, {"password", password}});
    }

    // The token of the newest mail's app link, or "".
    std::string lastToken() {
        // Reads only the newest mail, so after several requests it yields the latest token.
        const json mails = fx->outbox();
        if (mails.empty()) return {};
        const json links = memberOf(mails.back(), "links");
        // A first link that is missing or not a string gives "".
        const std::string link = links.is_array() && !links.empty() && links[0].is_string() ? links[0].get<std::string>() : "";
        std::smatch match;
        // Only the app link carrying exactly 64 lowercase hex characters matches; anything else
        // yields "".
        static const std::regex form("^quorvel://reset-password\\?token=([0-9a-f]{64})$");
        return std::regex_match(link, match, form) ? match[1].str() : std::string();
    }

private slots:
    // A fresh fixture per test function and data row, with the clock pinned so mail counts and
    // link ages start alike every time.
    void init() {
        fx = std::make_unique<ServiceFixture>();
        QVERIFY(fx->pinClock(kMorning));
    }
    void cleanup() { fx.reset(); }

    void requestAnswersAlike_data() {
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<bool>("mailed");
        QTest::newRow("known address") << QByteArray("demo@quorvel.test") << true;
        // Surrounding spaces and capitals still find the account, and the mail goes to the stored
        // lowercase address.
        QTest::newRow("known address in capitals") << QByteArray(" Demo@Quorvel.TEST ") << true;
        QTest::newRow("unknown address") << QByteArray("niemand@quorvel.test") << false;
        QTest::newRow("no address") << QByteArray("") << false;
    }
    // Every row must get the same 200 and {"ok": true}, so the reply alone never shows whether the
    // address has an account; only the outbox differs.
    void requestAnswersAlike() {
        QFETCH(QByteArray, email);
        QFETCH(bool, mailed);
        const Reply reply = request(str(email));
        QCOMPARE(reply.status, 200);
        QCOMPARE_JSON(reply.body, json({{"ok", true}}));
        const json mails = fx->outbox();
        QCOMPARE(mails.size(), std::size_t(mailed ? 1 : 0));
        if (mailed) QCOMPARE_JSON(memberOf(mails[0], "to"), json("demo@quorvel.test"));
    }

    void mailCarriesBothLinks_data() {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("subjectWord");
        QTest::newRow("Dutch") << QByteArray("nl") << QString("wachtwoord");
        QTest::newRow("English") << QByteArray("en") << QString("password");
        QTest::newRow("Arabic") << QByteArray("ar") << QString::fromUtf8("كلمة المرور");
        // An empty or unknown language falls back to the Dutch subject.
        QTest::newRow("no language: Dutch") << QByteArray("") << QString("wachtwoord");
        QTest::newRow("unknown language: Dutch") << QByteArray("fr") << QString("wachtwoord");
    }
    void mailCarriesBothLinks() {
        QFETCH(QByteArray, lang);
        QFETCH(QString, subjectWord);
        QCOMPARE(request("demo@quorvel.test", str(lang)).status, 200);
        const json mails = fx->outbox();
        QCOMPARE(mails.size(), std::size_t(1));
        const json& mail = mails[0];
        // The subject word is matched without regard to case, and the subject is printed on
        // failure.
        QVERIFY2(QString::fromStdString(memberOf(mail, "subject").get<std::string>()).contains(subjectWord, Qt::CaseInsensitive),
                 memberOf(mail, "subject").get<std::string>().c_str());

        const std::string token = lastToken();
        QCOMPARE(token.size(), std::size_t(64));
        // The web link carries the token after "#", on the service's own origin.
        const std::string webLink = fx->service().origin() + "/reset-password#token=" + token;
        // The app link comes first and the web link second, both with the same token.
        QCOMPARE_JSON(memberOf(mail, "links"), json({"quorvel://reset-password?token=" + token, webLink}));
        QVERIFY(memberOf(mail, "body").get<std::string>().find(webLink) != std::string::npos);
    }

    // Two requests must not hand out the same token.
    void everyRequestMakesAnotherToken() {
        QCOMPARE(request("demo@quorvel.test").status, 200);
        const std::string first = lastToken();
        QCOMPARE(request("demo@quorvel.test").status, 200);
        const std::string second = lastToken();
        QVERIFY(!first.empty() && !second.empty());
        QVERIFY(first != second);
    }

    // At most five mails an hour go to one address; the answer does not change.
    void mailsAreRateLimited() {
        // Seven requests all get the same reply, but only five mails are sent.
        for (int i = 0; i < 7; ++i) QCOMPARE_JSON(request("demo@quorvel.test").body, json({{"ok", true}}));
        QCOMPARE(fx->outbox().size(), std::size_t(5));
        // Sixty-one minutes later the first mails are out of the hour and one more mail goes out.
        QVERIFY(fx->pinClock(kMorning + std::chrono::minutes(61)));
        QCOMPARE(request("demo@quorvel.test").status, 200);
        QCOMPARE(fx->outbox().size(), std::size_t(6));
    }

    // A session opened before the reset must stop working once the new password is set.
    void newPasswordReplacesTheOld() {
        const std::string oldSession = fx->signIn("demo@quorvel.test");
        QVERIFY(!oldSession.empty());
        QCOMPARE(request("demo@quorvel.test").status, 200);
        const std::string earlier = lastToken();
        QCOMPARE(request("demo@quorvel.test").status, 200);
        const std::string token = lastToken();

        // The newest of two tokens is the one confirmed.
        const Reply done = confirm(token);
        QCOMPARE(done.status, 200);
        QCOMPARE_JSON(done.body, json({{"email", "demo@quorvel.test"}}));

        const Reply again = confirm(token, "nog-een-wachtwoord");
        QCOMPARE(again.status, 400);
        QCOMPARE(again.message(), std::string("INVALID_TOKEN"));
        // An earlier link of the same account is spent too.
        QCOMPARE(confirm(earlier, "nog-een-wachtwoord").message(), std::string("INVALID_TOKEN"));

        // The session from before the reset is refused with 401.
        QCOMPARE(fx->call("GET", "/auth/profile", nullptr, oldSession).status, 401);
        // The old password no longer signs in.
        QCOMPARE(fx->signIn("demo@quorvel.test"), std::string());
        QVERIFY(!fx->signIn("demo@quorvel.test", kNewPassword).empty());
        // Other accounts keep their password.
        QVERIFY(!fx->signIn("twee@quorvel.test").empty());
    }

    void confirmRefusals_data() {
        QTest::addColumn<QByteArray>("token");  // "mailed", or the text sent
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("minutesLater");
        QTest::addColumn<QByteArray>("message");  // "" for success
        const QByteArray twelve("wachtwoord\xE2\x82\xAC\xE2\x82\xAC");  // 12 characters in 16 bytes
        QTest::newRow("valid") << QByteArray("mailed") << twelve << 0 << QByteArray();
        QTest::newRow("11 characters") << QByteArray("mailed") << QByteArray("elf-tekens!") << 0
                                       << QByteArray("PASSWORD_TOO_SHORT");
        // Thirteen bytes but eleven characters is still too short, so the minimum counts
        // characters, not bytes.
        QTest::newRow("11 characters in 13 bytes") << QByteArray("mailed") << QByteArray("wachtwoord\xE2\x82\xAC") << 0
                                                   << QByteArray("PASSWORD_TOO_SHORT");
        // A link used after 59 minutes works and one used after 61 minutes does not, so the link
        // expires somewhere in between.
        QTest::newRow("59 minutes later") << QByteArray("mailed") << twelve << 59 << QByteArray();
        QTest::newRow("61 minutes later") << QByteArray("mailed") << twelve << 61 << QByteArray("INVALID_TOKEN");
        // Well formed, 64 hex characters, but never issued.
        QTest::newRow("unknown token") << QByteArray(64, 'a') << twelve << 0 << QByteArray("INVALID_TOKEN");
        QTest::newRow("no token") << QByteArray() << twelve << 0 << QByteArray("INVALID_TOKEN");
        // The mailed token sent in capitals is refused, so tokens are compared exactly as issued.
        QTest::newRow("token in capitals") << QByteArray("MAILED") << twelve << 0 << QByteArray("INVALID_TOKEN");
    }
    void confirmRefusals() {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, password);
        QFETCH(int, minutesLater);
        QFETCH(QByteArray, message);
        QCOMPARE(request("demo@quorvel.test").status, 200);
        const std::string mailed = lastToken();
        QVERIFY(!mailed.empty());
        // Turns the row's marker into the text actually sent: the mailed token as is, in capitals,
        // or the row's own bytes.
        const std::string sent = token == "mailed" ? mailed : token == "MAILED" ? QByteArray::fromStdString(mailed).toUpper().toStdString() : str(token);
        // The clock moves only after the mail is sent, so the link's age is exactly minutesLater.
        QVERIFY(fx->pinClock(kMorning + std::chrono::minutes(minutesLater)));

        const Reply reply = confirm(sent, str(password));
        if (message.isEmpty()) {
            QCOMPARE(reply.status, 200);
            QVERIFY(!fx->signIn("demo@quorvel.test", str(password)).empty());
        } else {
            QCOMPARE(reply.status, 400);
            QCOMPARE(reply.message(), str(message));
            // After a refusal the old password still signs in.
            QVERIFY(!fx->signIn("demo@quorvel.test").empty());
            // A refusal does not spend the mailed link (unless it has run out).
            QCOMPARE(confirm(mailed).status, minutesLater > 60 ? 400 : 200);
        }
    }

    // Whoever proves the address with a link may sign in at once, even after the throttle closed.
    void newPasswordClearsTheThrottle() {
        // Five failed sign-ins close the throttle for this address.
        for (int i = 0; i < 5; ++i) QCOMPARE(fx->signIn("demo@quorvel.test", "pw-test-000000"), std::string());
        // Even the right password is now refused with 429.
        QCOMPARE(fx->call("POST", "/auth/login", {{"identifier", "demo@quorvel.test"}, {"password", kPassword}}).status, 429);
        QCOMPARE(request("demo@quorvel.test").status, 200);
        QCOMPARE(confirm(lastToken()).status, 200);
        // The new password signs in at once, past the throttle.
        QVERIFY(!fx->signIn("demo@quorvel.test", kNewPassword).empty());
    }
};

// Runs the test class without a GUI application.
QTEST_GUILESS_MAIN(PasswordResetTest)
#include "tst_password_reset.moc"
