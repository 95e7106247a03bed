// The root against the stand-in service: choosing the first screen, links, invitations, language.
#include "core/api.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "service_process.h"
#include "start/account_links.h"
#include "start/quorvel.h"
#include "test_helpers.h"
#include "ui/page_stack.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Sixty-four lowercase 'a' characters; the parse rows build their rejected cases from it by
// upper-casing it, cutting it to 63 or lengthening it to 65, so in these rows only the exact
// 64-character lowercase form is accepted.
const QString kToken = QString(64, QLatin1Char('a'));

// Stands in for the sign-in screen: tells the root what the real one tells it.
class SignInStandIn : public RootScreen {
    Q_OBJECT
public:
    // The line edit is named "typed" so the language test can find it, type into it, and then
    // check that the same widget and its text outlast a direction switch.
    SignInStandIn() {
        auto* edit = new QLineEdit(this);
        edit->setObjectName("typed");
    }
};

// What the root handed to the screens it built.
struct Seen {
    // The "name" field of the organization object the home factory received.
    QString homeName;
    bool backToOffice = false;
    // QPointer turns null if the screen is deleted, so tests check it before emitting the screen's
    // signals.
    QPointer<SignInStandIn> signIn;
    // The prefill given to the most recently built sign-in screen; empty when it was built without
    // one.
    std::optional<SignInPrefill> prefill;
    QString resetToken;
};
// Shared by the factories and the tests; init() resets it before each test, so screens built by
// one test never show up in the next test's checks.
Seen seen;

// Notes whether the widget it watches has painted.
class PaintSeen : public QObject {
public:
    // Parented to the watched widget so it is deleted with it; it sees only that widget's own
    // events, not its children's.
    explicit PaintSeen(QWidget* watched) : QObject(watched) { watched->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        // Returning false lets the paint go ahead; the filter only records that it happened.
        return false;
    }
};

class PasswordPage : public Page {
public:
    // Records the token at construction, so a test can see which token the root passed without any
    // page UI.
    explicit PasswordPage(QString token) { seen.resetToken = std::move(token); }
};

// Swaps the root's screen factories so each built screen reports its arguments into seen;
// initTestCase installs them once, before any root is created.
void useTestScreens() {
    auto& f = screenFactories();
    f.home = [](Api&, const QJsonObject& org, bool offersOffice) -> RootScreen* {
        seen.homeName = org.value("name").toString();
        seen.backToOffice = offersOffice;
        return placeholderScreen("home");
    };
    f.signIn = [](Api&, std::optional<SignInPrefill> prefill) -> RootScreen* {
        seen.prefill = prefill;
        seen.signIn = new SignInStandIn;
        return seen.signIn;
    };
    f.setPassword = [](Api&, const QString& token) -> Page* { return new PasswordPage(token); };
}

}  // namespace

class TestRoot : public QObject {
    Q_OBJECT
    std::unique_ptr<ServiceProcess> service;
    // Points at the store from freshSecureStore(), which init() replaces before every test.
    MemorySecureStore* store = nullptr;

    // A stored session of `email`, as a previous run would have left it.
    void storeSessionOf(const QString& email) {
        // A real sign-in against the service process, so the root restores a session that the
        // service accepts.
        const auto token = service->signIn(email);
        QVERIFY(!token.isEmpty());
        QJsonObject value{{"cookie", QJsonValue::Null}, {"token", QString::fromUtf8(token)}};
        // Stored under "session:" plus the base address; later checks for an empty store mean the
        // root removed this entry.
        store->entries["session:" + settings().baseAddress] =
            QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
    }

    // The caller owns the root; resetting the pointer deletes it, which the deletion test does in
    // the middle of a request.
    std::unique_ptr<Quorvel> startRoot() {
        auto root = std::make_unique<Quorvel>();
        root->resize(900, 700);
        root->show();
        return root;
    }

private slots:
    // The service process stays up for the whole case, and its origin becomes the address before
    // any factory or root is used.
    void initTestCase() {
        service = std::make_unique<ServiceProcess>();
        settings().useService(service->origin());
        useTestScreens();
    }
    void init() {
        // A fresh store each time, so a session stored by an earlier test does not change this
        // test's first screen; Dutch is set because the snack-bar texts below are Dutch.
        store = &freshSecureStore();
        seen = Seen{};
        appLanguage().set(AppLanguage::nl);
    }
    void cleanupTestCase() { service.reset(); }

    void restoreChoosesTheFirstScreen_data() {
        QTest::addColumn<QString>("email");  // empty: nothing stored
        QTest::addColumn<QString>("screen");
        // The empty email stores nothing; each other row stores that account's session and names
        // the screen the root must choose.
        QTest::newRow("no stored session") << "" << "sign-in";
        QTest::newRow("one business") << "demo@quorvel.test" << "home";
        QTest::newRow("two businesses") << "twee@quorvel.test" << "office";
        QTest::newRow("bookkeeper without businesses") << "office@quorvel.test" << "office";
        QTest::newRow("owner without businesses") << "leeg@quorvel.test" << "sign-in";
        QTest::newRow("onboarding unfinished") << "nieuw@quorvel.test" << "onboarding";
    }
    void restoreChoosesTheFirstScreen() {
        QFETCH(QString, email);
        QFETCH(QString, screen);
        if (!email.isEmpty()) storeSessionOf(email);
        auto root = startRoot();
        // starting turns false once the root has picked its screen; comparing earlier could still
        // see "start".
        QTRY_VERIFY(!root->state().starting);
        QCOMPARE(root->screenName(), screen);
        // Only the one-business row checks what home received: that business's name and no way
        // back to the office.
        if (screen == "home") {
            QCOMPARE(seen.homeName, QString("Testbedrijf Eén"));
            QVERIFY(!seen.backToOffice);
        }
    }

    // The window's first frame is the start screen; the screen that follows is built after it, also
    // when nothing is stored and the choice is known at once.
    void theStartScreenIsDrawnBeforeTheNextIsBuilt() {
        QWidget window;
        window.resize(900, 700);
        // The root sits inside a plain window, so the filter watches the window's own paint rather
        // than the root's.
        auto* layout = new QVBoxLayout(&window);
        auto* root = new Quorvel;
        layout->addWidget(root);
        QCOMPARE(root->screenName(), QString("start"));
        // The window's own paint: a real frame, not a picture taken of the start screen.
        auto* frame = new PaintSeen(&window);
        bool drawnFirst = false;
        QString next;
        connect(root, &Quorvel::screenChanged, this, [&](const QString& name) {
            // Only the first change is recorded, and drawnFirst captures whether the window had
            // painted by that moment.
            if (!next.isEmpty()) return;
            next = name;
            drawnFirst = frame->painted;
        });
        window.show();
        // With nothing stored, the first screen after start is sign-in.
        QTRY_COMPARE(next, QString("sign-in"));
        QVERIFY(drawnFirst);
    }

    void rejectedStoredSessionEndsOnSignInWithTheSessionGone() {
        storeSessionOf("demo@quorvel.test");
        // Makes /organizations answer 401, so the restored token is rejected; the root must then
        // drop both the stored entry and its token.
        service->fault("/organizations", 401, QJsonObject{{"message", "UNAUTHENTICATED"}});
        auto root = startRoot();
        QTRY_VERIFY(!root->state().starting);
        QCOMPARE(root->screenName(), QString("sign-in"));
        QVERIFY(store->entries.empty());
        QVERIFY(!root->api().token);
    }

    void malformedBusinessListEndsOnSignIn() {
        storeSessionOf("demo@quorvel.test");
        // A 200 answer carrying an "items" array instead of the list the root reads is handled
        // like a rejected session.
        service->fault("/organizations", 200, QJsonObject{{"items", QJsonArray()}});
        auto root = startRoot();
        QTRY_VERIFY(!root->state().starting);
        QCOMPARE(root->screenName(), QString("sign-in"));
        QVERIFY(store->entries.empty());
    }

    void rootDeletedDuringRestoreDoesNotCrash() {
        storeSessionOf("demo@quorvel.test");
        // The answer is held back 400 ms; once the token is set the request is under way, and the
        // root is deleted before the answer arrives.
        service->delay("/organizations", 400);
        auto root = startRoot();
        QTRY_VERIFY(root->api().token.has_value());
        root.reset();
        // Let the delayed answer arrive and be dropped.
        QTest::qWait(700);
        service->delay("/organizations", 0);
    }

    void parse_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("kind");  // empty: none
        const QString web = settings().webOrigin;
        QTest::newRow("custom scheme, query") << "quorvel://invite?token=" + kToken << "invite";
        QTest::newRow("custom scheme, fragment") << "quorvel://verify-email#token=" + kToken << "verify-email";
        QTest::newRow("web link, fragment") << web + "/reset-password#token=" + kToken << "reset-password";
        QTest::newRow("web link, query") << web + "/invite?token=" + kToken << "invite";
        // The query carries 64 'b' characters and the fragment kToken; since the token must equal
        // kToken, the fragment's token is the one taken.
        QTest::newRow("fragment wins") << "quorvel://invite?token=" + QString(64, 'b') + "#token=" + kToken << "invite";
        QTest::newRow("upper case token") << "quorvel://invite?token=" + kToken.toUpper() << "";
        QTest::newRow("63 characters") << "quorvel://invite?token=" + kToken.left(63) << "";
        QTest::newRow("65 characters") << "quorvel://invite?token=" + kToken + "a" << "";
        QTest::newRow("foreign host") << "https://evil.example/invite?token=" + kToken << "";
        QTest::newRow("unknown kind") << "quorvel://delete-account?token=" + kToken << "";
        QTest::newRow("no token") << "quorvel://invite" << "";
        // A web link whose path is only "/" names no kind and is rejected.
        QTest::newRow("web link without path") << web + "/?token=" + kToken << "";
    }
    void parse() {
        QFETCH(QString, address);
        QFETCH(QString, kind);
        const auto link = AccountLink::parse(address);
        // A rejected address counts as the empty kind, matching rows that expect none.
        QCOMPARE(link ? link->kind : QString(), kind);
        if (link) QCOMPARE(link->token, kToken);
    }

    void foreignLinksChangeNothing() {
        auto root = startRoot();
        QTRY_VERIFY(!root->state().starting);
        await(root->openLink("quorvel://invite?token=" + kToken.toUpper()));
        await(root->openLink("https://evil.example/invite?token=" + kToken));
        // Neither address may leave a pending invitation, push a page or show a message.
        QVERIFY(!root->state().pendingInvitation);
        QCOMPARE(root->pages().depth(), 0);
        QCOMPARE(root->snackBars().current(), QString());
    }

    void resetLinkOpensThePasswordPageAndPrefillsSignIn() {
        // The account with two businesses restores to the office, which the reset link must either
        // keep or leave.
        storeSessionOf("twee@quorvel.test");
        auto root = startRoot();
        QTRY_COMPARE(root->screenName(), QString("office"));
        root->openLink("quorvel://reset-password?token=" + kToken);
        QTRY_COMPARE(root->pages().depth(), 1);
        QCOMPARE(seen.resetToken, kToken);
        // Leaving without a result changes nothing.
        root->pages().top()->back();
        QTRY_COMPARE(root->pages().depth(), 0);
        QCOMPARE(root->screenName(), QString("office"));

        root->openLink("quorvel://reset-password?token=" + kToken);
        QTRY_COMPARE(root->pages().depth(), 1);
        // Finishing with a prefill signs out fully: the office is left, the stored session and
        // token are cleared, and sign-in is built with the email filled in.
        root->pages().top()->finish(QVariant::fromValue(SignInPrefill{"twee@quorvel.test", "new-password-1"}));
        // The bookkeeper's office is left too: the pre-filled sign-in comes up, signed out.
        QTRY_COMPARE(root->screenName(), QString("sign-in"));
        QVERIFY(!root->state().office);
        QVERIFY(store->entries.empty());
        QVERIFY(!root->api().token);
        QCOMPARE(seen.prefill.value_or(SignInPrefill{}).email, QString("twee@quorvel.test"));

        // Signing out later never signs in again with that password.
        QVERIFY(seen.signIn);
        // Signing in as a bookkeeper opens the office and drops the prefill, so signing out
        // afterwards builds sign-in without the earlier password.
        emit seen.signIn->bookkeeperSignedIn();
        QCOMPARE(root->screenName(), QString("office"));
        QVERIFY(!root->state().prefill);
        root->signedOut();
        QCOMPARE(root->screenName(), QString("sign-in"));
        QVERIFY(!seen.prefill);
    }

    void signedOutForgetsThePrefill() {
        auto root = startRoot();
        QTRY_VERIFY(!root->state().starting);
        // signedOut clears a prefill set directly, without any reset link involved.
        root->setPrefill(SignInPrefill{"a@b.c", "secret-secret"});
        root->signedOut();
        QVERIFY(!root->state().prefill);
    }

    void switchingToArabicMirrorsAndKeepsTypedText() {
        auto root = startRoot();
        QTRY_COMPARE(root->screenName(), QString("sign-in"));
        auto* edit = root->screen()->findChild<QLineEdit*>("typed");
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClicks(edit, "demo@quorvel.test");
        // Switching to Arabic flips both the application and the root to right-to-left; the same
        // line edit with its text must still be there, so the screen is not rebuilt.
        appLanguage().set(AppLanguage::ar);
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(root->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(root->screen()->findChild<QLineEdit*>("typed"), edit);
        QCOMPARE(edit->text(), QString("demo@quorvel.test"));
        appLanguage().set(AppLanguage::nl);
        // Back in Dutch the direction returns to left-to-right and the typed text is still kept.
        QCOMPARE(root->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(edit->text(), QString("demo@quorvel.test"));
    }

    void widthCapFollowsWideLayouts() {
        auto root = startRoot();
        // At 1320 wide the column named rootColumn is capped at 820; while a WideShellClaim lives
        // it spans the full 1320, and once the claim is destroyed the cap returns.
        root->resize(1320, 800);
        auto* column = root->findChild<QWidget*>("rootColumn");
        QTRY_COMPARE(column->width(), 820);
        {
            WideShellClaim wide;
            QTRY_COMPARE(column->width(), 1320);
        }
        QTRY_COMPARE(column->width(), 820);
    }

    void hostProgramShowsItsFirstFrameAndExits() {
        // Runs the separate host program offscreen against the same service; it must exit normally
        // with code 0 within 30 s and print "first frame".
        QProcess host;
        host.setProgram(QUORVEL_HOST_BIN);
        host.setArguments({"--exit-after-first-frame", "--service", service->origin()});
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        host.setProcessEnvironment(env);
        host.start();
        QVERIFY(host.waitForFinished(30000));
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);
        QVERIFY(host.readAllStandardOutput().contains("first frame"));
    }

    void emailConfirmationLinkWorksOnce() {
        auto root = startRoot();
        QTRY_VERIFY(!root->state().starting);
        const int before = accountChanged().value();
        // "cd" repeated 32 times is a 64-character token; the first open raises the account
        // counter by one and confirms, while the second leaves the counter alone and, within 6 s,
        // reports the link as spent.
        const QString link = "quorvel://verify-email?token=" + QString("cd").repeated(32);
        await(root->openLink(link));
        QCOMPARE(accountChanged().value(), before + 1);
        QCOMPARE(root->snackBars().current(), QString("Je e-mailadres is bevestigd."));
        await(root->openLink(link));
        QCOMPARE(accountChanged().value(), before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(root->snackBars().current(), QString("Deze link is verlopen of al gebruikt."), 6000);
    }

    // The tests below change what the service holds for demo@: keep them last.
    void acceptedInvitationOfAMissingBusinessChangesNothing() {
        storeSessionOf("demo@quorvel.test");
        auto root = startRoot();
        QTRY_COMPARE(root->screenName(), QString("home"));
        // The accept call answers 200 with a business id of 99999 that is not in the user's list,
        // so the root reports success but stays on the same home business with no office.
        service->fault("/auth/invitations/accept", 200, QJsonObject{{"organizationId", 99999}});
        await(root->openLink("quorvel://invite?token=" + QString("ab").repeated(32)));
        QCOMPARE(root->screenName(), QString("home"));
        QCOMPARE(root->state().organization->value("name").toString(), QString("Testbedrijf Eén"));
        QVERIFY(!root->state().office);
        QCOMPARE(root->snackBars().current(), QString("Uitnodiging geaccepteerd."));
    }

    void invitationWhileSignedOutIsAcceptedOnceAfterSignIn() {
        auto root = startRoot();
        QTRY_COMPARE(root->screenName(), QString("sign-in"));
        // While signed out the token is kept as pending and the user is told to sign in with the
        // invited address.
        await(root->openLink("quorvel://invite?token=" + QString("ab").repeated(32)));
        QCOMPARE(root->state().pendingInvitation.value_or(""), QString("ab").repeated(32));
        QCOMPARE(root->snackBars().current(),
                 QString("Log in met het uitgenodigde e-mailadres; daarna accepteren we de uitnodiging."));

        // The sign-in screen signs in and hands over the one business it found.
        QJsonObject credentials{{"identifier", "demo@quorvel.test"}, {"password", ServiceProcess::password}};
        // Logging in through the root's own api gives it the session; the single business found is
        // then handed over the way the sign-in screen would do it.
        await(root->api().request("/auth/login", "POST", credentials));
        const auto before = await(root->api().request("/organizations")).toArray();
        QCOMPARE(before.size(), 1);
        QVERIFY(seen.signIn);
        emit seen.signIn->signedIn(before.first().toObject());
        // The pending token is cleared as soon as sign-in is reported, so it is accepted only
        // once.
        QVERIFY(!root->state().pendingInvitation);
        // The invitation's business opens, with the way back to the office (two businesses now).
        QTRY_COMPARE(root->state().organization.value_or(QJsonObject()).value("name").toString(), QString("Test Drie"));
        QVERIFY(root->state().office);
        QVERIFY(seen.backToOffice);
        QTRY_COMPARE_WITH_TIMEOUT(root->snackBars().current(), QString("Uitnodiging geaccepteerd."), 6000);
        const auto token = service->signIn("demo@quorvel.test");
        QCOMPARE(service->call("GET", "/organizations", {}, token).json.toArray().size(), 2);
        // The token is spent.
        QCOMPARE(service->call("POST", "/auth/invitations/accept", {{"token", QString("ab").repeated(32)}}, token).status,
                 404);
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn with init() before it; the
// .moc include is needed because classes in this file use Q_OBJECT.
QTEST_MAIN(TestRoot)
#include "test_root.moc"
