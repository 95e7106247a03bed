// Setting a new password through a mailed link, against the real service: asking for the link on
// the sign-in screen, the page the link opens, and signing in with the new password.
#include "core/api.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "service_process.h"
#include "signin/desktop_sign_in.h"
#include "signin/login.h"
#include "signin/set_password.h"
#include "test_helpers.h"
#include "test_sign_in_support.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

namespace {
const QString kExpired = QString::fromUtf8(
    "This link expired or was already used. Ask for a new one with \u201CForgot password?\u201D.");
const QString kSent = "If this account exists, you will receive a reset link shortly. Check spam too.";
}  // namespace

class TestSetPassword : public QObject, ScreenSession {
    Q_OBJECT

    DesktopSignIn* screen = nullptr;
    QList<QJsonObject> signedIn;

    // Replaces `screen` with a new sign-in screen, passing any prefill through, and sets `stack`;
    // `openLink` pushes onto this stack, so a sign-in screen must be open before a link page.
    void openSignIn(std::optional<SignInPrefill> prefill = std::nullopt) {
        screen = new DesktopSignIn(*api, std::move(prefill));
        // Every org object the screen emits is appended, so tests can count sign-ins and read the
        // business name.
        connect(screen, &DesktopSignIn::signedIn, this, [this](const QJsonObject& org) { signedIn << org; });
        stack = showOnStack(window, screen);
    }

    // `shown` of the message line; tests compare against an empty QString when no error is shown.
    QString errorLine() const { return shown(child<MessageLine>("errorLine")); }

    // Asks for a reset link on the sign-in screen; `token` gets the token of the mailed link, if any.
    void requestLink(const QString& typed, QString& token) {
        // A fresh sign-in screen each time, so the stack that `openLink` pushes on belongs to this
        // request.
        openSignIn();
        // The reset mode has to be on before typing, or the primary button would try to sign in.
        QTest::mouseClick(child<QPushButton>("toggleReset"), Qt::LeftButton);
        QTest::keyClicks(child<QLineEdit>("identifier"), typed);
        QTest::mouseClick(child<QPushButton>("primary"), Qt::LeftButton);
        // QTRY waits for the asynchronous answer; a failure here only leaves `requestLink`, so
        // callers check `QTest::currentTestFailed()` right after.
        QTRY_COMPARE(shown(child<MessageLine>("infoLine")), kSent);
        // Cleared first, so an unknown address leaves the caller's token empty even if it held an
        // older value.
        token.clear();
        const QJsonArray mails = service->outbox();
        // No mail, as for an unknown address: the token stays empty.
        if (mails.isEmpty()) return;
        // Only the newest mail is read; among its links, each with the `quorvel` scheme overwrites
        // the token, so the last such link wins.
        for (const auto& link : mails.last().toObject().value("links").toArray()) {
            const QUrl url(link.toString());
            if (url.scheme() == "quorvel") token = QUrlQuery(url).queryItemValue("token");
        }
    }

    // The result of the link's page, once it closes (members: a page may close after its test).
    QVariant result;
    bool closed = false;
    // Started and never awaited: it runs until `push` suspends and resumes when the page closes,
    // then writes through the pointers into the members.
    static QCoro::Task<> record(PageStack* stack, Page* page, QVariant* result, bool* closed) {
        *result = co_await stack->push(page);
        *closed = true;
    }
    // Opens the page of a reset link the way the root does.
    QPointer<SetPasswordPage> openLink(const QString& token) {
        // Reset before every push, so a second `openLink` in the same test cannot see the first
        // page's result or closed flag.
        result = QVariant();
        closed = false;
        auto* page = new SetPasswordPage(*api, token);
        // The returned task is dropped on purpose; `openLink` returns while the page is still
        // shown.
        record(stack, page, &result, &closed);
        // A QPointer, so a test can see the page being deleted once it has closed.
        return page;
    }

    static void typeInto(QLineEdit* field, const QString& text) {
        // Cleared first, so typing again replaces the text instead of adding to it.
        field->clear();
        bool ascii = true;
        // Any UTF-16 unit of 128 or more, including each half of a surrogate pair, sends the whole
        // text through `setText`.
        for (const QChar c : text) ascii &= c.unicode() < 128;
        if (ascii) QTest::keyClicks(field, text);
        else field->setText(text);  // keyClicks types ASCII only
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void init() {
        // Each test gets a fresh session, and the signed-in list is emptied so counts hold per
        // test.
        startSession(false);
        signedIn.clear();
    }

    void cleanup() {
        endSession();
    }

    // A value without '@' is refused on the screen itself: an error line, not busy, no info line
    // and an empty outbox.
    void resetRequestWithoutAtIsNeverSent() {
        openSignIn();
        QTest::mouseClick(child<QPushButton>("toggleReset"), Qt::LeftButton);
        QCOMPARE(child<QLabel>("title")->text(), QString("Reset your password"));
        QTest::keyClicks(child<QLineEdit>("identifier"), "demo.quorvel.test");
        QTest::mouseClick(child<QPushButton>("primary"), Qt::LeftButton);
        QCOMPARE(errorLine(), QString("Enter your email address."));
        QVERIFY(!screen->login()->busy());
        QCOMPARE(shown(child<MessageLine>("infoLine")), QString());
        QCOMPARE(service->outbox().size(), 0);
        // Back to signing in: the lines go, the typed text stays.
        QTest::mouseClick(child<QPushButton>("toggleReset"), Qt::LeftButton);
        QCOMPARE(errorLine(), QString());
        QCOMPARE(child<QLineEdit>("identifier")->text(), QString("demo.quorvel.test"));
    }

    // Both rows must show the same info line and differ only in the mail count; the spaces around
    // the known address are trimmed, so its mail goes to the bare address.
    void resetRequestAnswersAlike_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("mails");
        QTest::newRow("known address") << " demo@quorvel.test " << 1;
        QTest::newRow("unknown address") << "nobody@quorvel.test" << 0;
    }
    void resetRequestAnswersAlike() {
        QFETCH(QString, typed);
        QFETCH(int, mails);
        QString token;
        requestLink(typed, token);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(service->outbox().size(), mails);
        // A mailed link carries a 64-character token; with no mail the token is empty.
        QCOMPARE(token.size(), mails ? 64 : 0);
        QCOMPARE(errorLine(), QString());
        if (mails) QCOMPARE(service->outbox().first().toObject().value("to").toString(), QString("demo@quorvel.test"));
    }

    void newPasswordFromTheLinkSignsIn() {
        QString token;
        requestLink("demo@quorvel.test", token);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(token.size(), 64);

        QPointer<SetPasswordPage> page = openLink(token);
        // One eye action on the new-password field switches the echo mode of the repeat field too,
        // as the two checks below show.
        auto* eye = child<QLineEdit>("newPassword")->findChild<QAction*>("eye");
        eye->trigger();
        QCOMPARE(child<QLineEdit>("repeatPassword")->echoMode(), QLineEdit::Normal);
        eye->trigger();
        QCOMPARE(child<QLineEdit>("repeatPassword")->echoMode(), QLineEdit::Password);
        typeInto(child<QLineEdit>("newPassword"), "new-password-42");
        typeInto(child<QLineEdit>("repeatPassword"), "new-password-42");
        // Return in the repeat field submits like the save button.
        QTest::keyClick(child<QLineEdit>("repeatPassword"), Qt::Key_Return);
        QTRY_VERIFY(closed);
        // The page closes with a SignInPrefill holding the account's email and the new password.
        QVERIFY(result.canConvert<SignInPrefill>());
        QCOMPARE(result.value<SignInPrefill>().email, QString("demo@quorvel.test"));
        QCOMPARE(result.value<SignInPrefill>().password, QString("new-password-42"));
        // QTRY because the page may be deleted only after its close has been handled.
        QTRY_VERIFY(page.isNull());

        // The old password is gone; the sign-in screen given the result signs in by itself.
        QCOMPARE(service->call("POST", "/auth/login",
                               {{"identifier", "demo@quorvel.test"}, {"password", ServiceProcess::password}})
                     .status,
                 401);
        // The old screen goes with the window; the new one gets the prefill and signs in without
        // any click.
        window.reset();
        openSignIn(result.value<SignInPrefill>());
        QTRY_COMPARE(signedIn.size(), 1);
        QCOMPARE(signedIn.first().value("name").toString(), QString::fromUtf8("Testbedrijf Eén"));

        // The same link a second time.
        page = openLink(token);
        typeInto(child<QLineEdit>("newPassword"), "another-password-7");
        typeInto(child<QLineEdit>("repeatPassword"), "another-password-7");
        QTest::mouseClick(child<QPushButton>("save"), Qt::LeftButton);
        QTRY_COMPARE(errorLine(), kExpired);
        QVERIFY(!closed);
        QVERIFY(child<QPushButton>("save")->isEnabled());
        QCOMPARE(child<QPushButton>("save")->text(), QString("Save and sign in"));
    }

    // Every row with an error must be refused on the page without calling the service; the last
    // row, with no error, must be accepted.
    void refusedBeforeAnyCall_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("error");
        QTest::newRow("11 characters") << "elevenchars" << "elevenchars" << "Use at least 12 characters.";
        // Eleven characters, twelve UTF-16 units: the service counts characters.
        QTest::newRow("11 characters, one outside the basic plane")
            << QString::fromUtf8("wachtwoord\U0001F511") << QString::fromUtf8("wachtwoord\U0001F511")
            << "Use at least 12 characters.";
        // Same length, differing only in the last character.
        QTest::newRow("repeat differs") << "twelve-chars" << "twelve-charz" << "The passwords do not match.";
        // Exactly twelve characters is long enough: the link is spent, so the check below fails.
        QTest::newRow("exactly 12 characters") << "twelve-chars" << "twelve-chars" << "";
    }
    void refusedBeforeAnyCall() {
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, error);
        QString token;
        requestLink("demo@quorvel.test", token);
        if (QTest::currentTestFailed()) return;
        openLink(token);
        typeInto(child<QLineEdit>("newPassword"), password);
        typeInto(child<QLineEdit>("repeatPassword"), repeat);
        QTest::mouseClick(child<QPushButton>("save"), Qt::LeftButton);
        // An empty error marks the accepted row.
        if (error.isEmpty()) {
            // Accepted and sent: the page closes and the link is spent.
            QTRY_VERIFY(closed);
            // Confirming again with the same token must fail, which proves the page's own call
            // used it up.
            const auto again =
                service->call("POST", "/auth/password-reset/confirm", {{"token", token}, {"password", "twelve-chars"}});
            QVERIFY(again.status >= 400);
            return;
        }
        QCOMPARE(errorLine(), error);
        QVERIFY(child<QPushButton>("save")->isEnabled());
        QVERIFY(!closed);
        // Nothing was sent: the link still works.
        const auto answer =
            service->call("POST", "/auth/password-reset/confirm", {{"token", token}, {"password", "twelve-chars"}});
        QCOMPARE(answer.status, 200);
        // The direct call leaves the screen alone, so the refusal line is still shown.
        QCOMPARE(errorLine(), error);
    }
};

QTEST_MAIN(TestSetPassword)
#include "test_set_password.moc"
