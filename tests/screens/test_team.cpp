// The team page against the stand-in service: the member list, inviting and taking access away, what
// the service refuses, and an action that went through while the list could not be read again.
#include "account/team_page.h"
#include "screen_session.h"
#include "ui/theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

// ScreenSession is inherited privately. init() and cleanup() start and end a session around every
// test function, so each one gets a fresh window, page stack and service.
class TestTeam : public QObject, ScreenSession {
    Q_OBJECT

    QByteArray bearer;
    // This is the organization object of the business under test. Its "id" builds the member and
    // invitation paths, so it must be set before membersPath() or invitationsPath() is called.
    QJsonObject org;

    // The id is read as an integer and formatted, so an id of 7 gives "/organizations/7/members".
    QString membersPath() const { return "/organizations/" + QString::number(org.value("id").toInteger()) + "/members"; }
    QString invitationsPath() const {
        return "/organizations/" + QString::number(org.value("id").toInteger()) + "/invitations";
    }
    // The service token and the API token are the same sign-in. `business` indexes the account's
    // organization list, with 0 for the first. A blank root page sits under TeamPage on the stack.
    // If no row appears in time this only warns, so the caller's own checks report the failure.
    TeamPage* openAs(const QString& email, int business = 0) {
        bearer = service->signIn(email);
        api->token = QString::fromUtf8(bearer);
        org = service->call("GET", "/organizations", {}, bearer).json.toArray().at(business).toObject();
        stack = showOnStack(window, new QWidget);
        auto* page = new TeamPage(Business(*api, org));
        stack->push(page);
        // The wait needs at least one row, so it ends once the list has loaded rather than when
        // the page first shows.
        if (!QTest::qWaitFor([&] { return list() && list()->model()->rowCount() > 0; })) qWarning("the team did not load");
        return page;
    }
    // This returns null while the top page has no child named "members", for example before the
    // list is built.
    QListView* list() const { return stack->top()->findChild<QListView*>("members"); }
    // "email|role text|removable" for each member row, then "email|role · pending" for each open invitation,
    // as the list shows them.
    QStringList rows() const {
        // A missing or hidden list gives an empty result, so QTRY on a non-empty rows() waits for
        // the list to be shown. Invitation rows get no "|x" or "|-" mark.
        QStringList out;
        QListView* view = list();
        if (!view || !view->isVisible()) return out;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            QString line = index.data().toString() + "|" + index.data(TeamModel::DetailRole).toString();
            if (!index.data(TeamModel::InvitationRole).toBool())
                line += index.data(TeamModel::RemovableRole).toBool() ? "|x" : "|-";
            out << line;
        }
        return out;
    }
    // The row of a member, scrolled into view; invalid when the list has none.
    QModelIndex rowOf(const QString& email) const {
        // Invitation rows with the same address are skipped, so only a member row is returned.
        // Scrolling first puts visualRect inside the viewport, which clickRemove needs for a real
        // click.
        QListView* view = list();
        for (int row = 0; view && row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            if (index.data().toString() != email || index.data(TeamModel::InvitationRole).toBool()) continue;
            view->scrollTo(index);
            return index;
        }
        return {};
    }
    // For an address with no row, the invalid index gives an empty value, which reads as false.
    bool removable(const QString& email) const { return rowOf(email).data(TeamModel::RemovableRole).toBool(); }
    // Clicks the row's "Remove access" mark.
    void clickRemove(const QString& email) {
        // A failed QVERIFY here returns only from this helper, so the calling test goes on to its
        // own checks.
        const QModelIndex index = rowOf(email);
        QVERIFY(index.isValid());
        // The mark's area is computed from the row's rectangle and the layout direction, so the
        // click also lands on the mark in right-to-left layouts.
        const QRect mark = teamRemoveArea(list()->visualRect(index), list()->layoutDirection());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, mark.center());
    }
    // `role` is the object name of a radio button, such as "role-REVIEWER". Waiting until the page
    // is no longer busy lets the checks after invite() see the finished request.
    void invite(const QString& email, const char* role) {
        child<QRadioButton>(role)->click();
        child<QLineEdit>("inviteEmail")->setText(email);
        QTest::mouseClick(child<QPushButton>("sendInvitation"), Qt::LeftButton);
        // The top page is cast to Page to ask whether it is busy.
        QTRY_VERIFY(!static_cast<Page*>(stack->top())->busy());
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    void init() { startSession(false); }
    void cleanup() { endSession(); }

    // The rows are expected as follows: owners are never removable, and neither is a member marked
    // "you" (zelf is a manager). A member with no "you" key counts as not you. An unknown role
    // such as AUDITOR is shown as its code, and only the invitation with a null accepted_at is
    // listed.
    void listShowsMembersAndOpenInvitations() {
        // An invitation accepted and one revoked are not listed; the open one is.
        bearer = service->signIn("demo@quorvel.test");
        org = service->call("GET", "/organizations", {}, bearer).json.toArray().at(0).toObject();
        // The members request is given this fixed body through fault(), so the list shows exactly
        // these members and invitations.
        service->fault(membersPath(), 200,
                       QJsonObject{{"members", QJsonArray{QJsonObject{{"user_id", 1}, {"email", "demo@quorvel.test"}, {"role", "OWNER"}, {"you", true}},
                                                         QJsonObject{{"user_id", 2}, {"email", "eigen@voorbeeld.test"}, {"role", "OWNER"}, {"you", false}},
                                                         QJsonObject{{"user_id", 3}, {"email", "zelf@voorbeeld.test"}, {"role", "MANAGER"}, {"you", true}},
                                                         QJsonObject{{"user_id", 4}, {"email", "kantoor@voorbeeld.test"}, {"role", "MANAGER"}},
                                                         QJsonObject{{"user_id", 5}, {"email", "raar@voorbeeld.test"}, {"role", "AUDITOR"}}}},
                                   {"invitations", QJsonArray{QJsonObject{{"email", "open@voorbeeld.test"}, {"role", "REVIEWER"}, {"accepted_at", QJsonValue::Null}},
                                                             QJsonObject{{"email", "aan@voorbeeld.test"}, {"role", "REVIEWER"}, {"accepted_at", "2026-12-01T10:00:00Z"}},
                                                             QJsonObject{{"email", "weg@voorbeeld.test"}, {"role", "MANAGER"}, {"revoked_at", "2026-12-02T10:00:00Z"}}}}},
                       1, "GET");
        // openAs is not used, because the organization's id is needed for the fault path before
        // the page first loads. So its steps are repeated here by hand.
        api->token = QString::fromUtf8(bearer);
        stack = showOnStack(window, new QWidget);
        stack->push(new TeamPage(Business(*api, org)));
        QTRY_VERIFY(!rows().isEmpty());
        QCOMPARE(rows(), (QStringList{"demo@quorvel.test|Owner|-", "eigen@voorbeeld.test|Owner|-",
                                      "zelf@voorbeeld.test|Bookkeeper / manager|-",
                                      "kantoor@voorbeeld.test|Bookkeeper / manager|x", "raar@voorbeeld.test|AUDITOR|x",
                                      "open@voorbeeld.test|View only · invitation pending"}));
    }

    // Only the presence of "@" is checked, so "@" alone enables sending.
    void sendInvitationNeedsAnAtSign_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no at sign") << "kantoor.example" << false;
        QTest::newRow("an at sign, nothing more checked") << "@" << true;
    }
    void sendInvitationNeedsAnAtSign() {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        openAs("demo@quorvel.test");
        // The text is typed key by key rather than set, so the page reacts to each edit as a
        // user's typing would.
        QTest::keyClicks(child<QLineEdit>("inviteEmail"), typed);
        QCOMPARE(child<QPushButton>("sendInvitation")->isEnabled(), enabled);
    }

    // The address is typed with spaces around it, and both the row and the mail's "to" expect it
    // trimmed.
    void inviteAndAcceptAddsTheMemberOnce() {
        auto* page = openAs("demo@quorvel.test");
        // Mails are counted from this baseline, since the session may have sent some already.
        const int mails = service->outbox().size();
        invite("  leeg@quorvel.test ", "role-REVIEWER");
        QCOMPARE(page->infoShown(), QString("Invitation sent."));
        QVERIFY(page->errorShown().isEmpty());
        QVERIFY(child<QLineEdit>("inviteEmail")->text().isEmpty());
        QVERIFY(rows().contains("leeg@quorvel.test|View only · invitation pending"));

        const QJsonArray outbox = service->outbox();
        QCOMPARE(outbox.size(), mails + 1);
        const QJsonObject mail = outbox.last().toObject();
        QCOMPARE(mail.value("to").toString(), QString("leeg@quorvel.test"));
        QString token;
        // The token is everything after "token=", which is 6 characters. If several links hold
        // one, the last link wins.
        for (const QJsonValue& link : mail.value("links").toArray())
            if (const int at = link.toString().indexOf("token="); at >= 0) token = link.toString().mid(at + 6);
        QVERIFY(!token.isEmpty());
        // The link works for the invited address only, and once.
        QCOMPARE(service->call("POST", "/auth/invitations/accept", {{"token", token}}, service->signIn("twee@quorvel.test")).status, 404);
        const QByteArray invited = service->signIn("leeg@quorvel.test");
        QCOMPARE(service->call("POST", "/auth/invitations/accept", {{"token", token}}, invited).status, 200);
        QCOMPARE(service->call("POST", "/auth/invitations/accept", {{"token", token}}, invited).status, 404);
        int times = 0;
        // Adding the comparison adds 1 for each member with the address, so a duplicate member
        // would give 2.
        for (const QJsonValue& member : service->call("GET", membersPath(), {}, bearer).json.toObject().value("members").toArray())
            times += member.toObject().value("email").toString() == "leeg@quorvel.test";
        QCOMPARE(times, 1);
    }

    // A new member's row, in each language, is whole: the list is tall enough for every row, and
    // in each row the address and the role under it do not overlap. Every role is named in words
    // (the team of the test books has a bookkeeper, an owner and each role one can invite).
    void newMembersRowIsWhole_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("Dutch") << int(AppLanguage::nl);
        QTest::newRow("English") << int(AppLanguage::en);
        QTest::newRow("Arabic") << int(AppLanguage::ar);
    }
    void newMembersRowIsWhole() {
        QFETCH(int, language);
        // The language is set before the page opens so that the page is built in it. It is
        // restored before any check, so a failure does not leave it set for later tests.
        const AppLanguage before = appLanguage().value();
        appLanguage().set(AppLanguage(language));
        openAs("demo@quorvel.test");
        const int count = list()->model()->rowCount();
        invite("nieuw-lid@quorvel.test", "role-DATA_ENTRY");
        QTRY_COMPARE(list()->model()->rowCount(), count + 1);
        // Processing events lets the list lay out the new row before its geometry is read.
        QCoreApplication::processEvents();
        QListView* view = list();
        // A team this small shows whole, without scrolling.
        const QModelIndex last = view->model()->index(count, 0);
        const QRect rect = view->visualRect(last);
        const int scrolls = view->verticalScrollBar()->maximum();
        const QFont font = view->font();
        QFont bold = font;
        bold.setBold(true);
        // The row must hold one bold and one regular line of the list's font, plus 8 pixels.
        const int lines = QFontMetrics(bold).height() + QFontMetrics(font).height();
        QStringList codes;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            // The role text is cut before " · ", which drops the pending suffix. A part made only
            // of capitals and underscores, such as DATA_ENTRY, is a role code shown untranslated
            // and is collected for the failure message.
            const QString role = view->model()->index(row, 0).data(TeamModel::DetailRole).toString().section(" · ", 0, 0);
            if (QRegularExpression("^[A-Z_]+$").match(role).hasMatch()) codes << role;
        }
        appLanguage().set(before);
        QVERIFY2(codes.isEmpty(), qPrintable(codes.join(", ")));
        // Two lines and some room around them.
        QVERIFY2(rect.height() >= lines + 8, qPrintable(QString("row %1 px, its two lines %2 px").arg(rect.height()).arg(lines)));
        // A scroll maximum of 0 means the whole list fits, and the row's rectangle must lie within
        // the viewport.
        QCOMPARE(scrolls, 0);
        QVERIFY2(view->viewport()->rect().contains(rect), qPrintable(QString("row %1,%2 %3x%4 in %5x%6")
            .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).arg(view->viewport()->width()).arg(view->viewport()->height())));
    }

    void removeAsksThenTakesAccessAway() {
        auto* page = openAs("demo@quorvel.test");
        // demo is both the owner and the signed-in account, and must have no mark.
        QVERIFY(!removable("demo@quorvel.test"));  // the owner, who is also you
        QVERIFY(removable("manager@quorvel.test"));
        clickRemove("manager@quorvel.test");
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        QVERIFY(!dialog->findChildren<QLabel*>().isEmpty());
        // Cancel must close the dialog and leave the row removable.
        dialogButton(dialog, "Cancel")->click();
        QTRY_VERIFY(!openDialog());
        QVERIFY(removable("manager@quorvel.test"));

        // The keyboard: the row chosen, then Delete.
        list()->setFocus();
        list()->setCurrentIndex(rowOf("manager@quorvel.test"));
        QTest::keyClick(list(), Qt::Key_Delete);
        QTRY_VERIFY((dialog = openDialog()));
        dialogButton(dialog, "Remove")->click();
        QTRY_COMPARE(page->infoShown(), QString("Access removed."));
        QVERIFY(!rowOf("manager@quorvel.test").isValid());
        // The whole member list is serialized and searched, so any remaining trace of the manager
        // fails the check.
        QVERIFY(!QJsonDocument(service->call("GET", membersPath(), {}, bearer).json.toObject()).toJson().contains("manager@"));
    }

    // The members GET is made to fail after the page has loaded, so only the reload that follows
    // the invitation fails. Both the success and the load error must show.
    void actionThatWentThroughIsSaidEvenWhenTheListFails() {
        auto* page = openAs("demo@quorvel.test");
        const int mails = service->outbox().size();
        service->fault(membersPath(), 503, QJsonObject(), 1, "GET");
        invite("kantoor@voorbeeld.test", "role-MANAGER");
        QCOMPARE(page->infoShown(), QString("Invitation sent."));
        QCOMPARE(page->errorShown(), QString("Could not load the team"));
        QCOMPARE(service->outbox().size(), mails + 1);
        QVERIFY(child<QLineEdit>("inviteEmail")->text().isEmpty());  // so it is not sent twice
        QVERIFY(rows().contains("manager@quorvel.test|Bookkeeper / manager|x"));  // the list keeps what it showed
    }

    // With the invitation POST failing with 500, no success is shown, the error names the status
    // and the address stays for another try.
    void failedInvitationShowsItsFailure() {
        auto* page = openAs("demo@quorvel.test");
        service->fault(invitationsPath(), 500, QJsonObject(), 1, "POST");
        invite("kantoor@voorbeeld.test", "role-MANAGER");
        QVERIFY(page->infoShown().isEmpty());
        QVERIFY(page->errorShown().contains("500"));
        QCOMPARE(child<QLineEdit>("inviteEmail")->text(), QString("kantoor@voorbeeld.test"));
    }

    // The rows are taken in once per list, not again at each busy change; their remove marks follow
    // the busy state and their texts the language.
    void rowsAreBuiltOncePerListAndLanguage() {
        // The spy counts model resets from here on. The delay keeps the POST open long enough to
        // see the page busy, and the 500 makes it fail.
        auto* page = openAs("demo@quorvel.test");
        QSignalSpy resets(list()->model(), &QAbstractItemModel::modelReset);
        service->fault(invitationsPath(), 500, QJsonObject(), 1, "POST");
        service->delay(invitationsPath(), 1000);
        child<QLineEdit>("inviteEmail")->setText("kantoor@voorbeeld.test");
        QTest::mouseClick(child<QPushButton>("sendInvitation"), Qt::LeftButton);
        QTRY_VERIFY(page->busy());
        QVERIFY(!rowOf("manager@quorvel.test").data(TeamModel::ActionsEnabledRole).toBool());
        // While busy, the row's actions are off, so this click must open no dialog. That is
        // checked once the page is idle.
        clickRemove("manager@quorvel.test");  // nothing while busy
        QTRY_VERIFY(!page->busy());
        service->delay(invitationsPath(), 0);
        QVERIFY(!openDialog());
        QVERIFY(page->errorShown().contains("500"));
        // A failed action that reloads nothing must not reset the model.
        QCOMPARE(resets.size(), 0);
        QVERIFY(list()->isVisible());
        QVERIFY(removable("manager@quorvel.test"));
        QVERIFY(rowOf("manager@quorvel.test").data(TeamModel::ActionsEnabledRole).toBool());
        const AppLanguage before = appLanguage().value();
        appLanguage().set(AppLanguage::ar);
        // The texts follow the language, so the Arabic role name appears without a reload. QTRY
        // waits for the change to reach the list, then waits for it to go back after the language
        // is restored.
        QTRY_VERIFY(rows().contains(QString::fromUtf8("manager@quorvel.test|محاسب / مدير|x")));
        appLanguage().set(before);
        QTRY_VERIFY(!rows().contains(QString::fromUtf8("manager@quorvel.test|محاسب / مدير|x")));
    }

    // A team of thousands is one list that draws only the rows in view: the page builds no widget
    // per member, shows them all, and its marks still take access away.
    void longTeamIsOneList() {
        // There is one owner (you) and 3,999 reviewers, for 4,000 rows.
        bearer = service->signIn("demo@quorvel.test");
        org = service->call("GET", "/organizations", {}, bearer).json.toArray().at(0).toObject();
        QJsonArray members{QJsonObject{{"user_id", 1}, {"email", "demo@quorvel.test"}, {"role", "OWNER"}, {"you", true}}};
        for (int i = 2; i <= 4000; ++i)
            members.append(QJsonObject{{"user_id", i}, {"email", QString("lid%1@voorbeeld.test").arg(i)}, {"role", "REVIEWER"}});
        service->fault(membersPath(), 200, QJsonObject{{"members", members}, {"invitations", QJsonArray()}}, 1, "GET");
        api->token = QString::fromUtf8(bearer);
        stack = showOnStack(window, new QWidget);
        auto* page = new TeamPage(Business(*api, org));
        stack->push(page);
        QTRY_VERIFY(list() && list()->isVisible() && list()->model()->rowCount() == 4000);
        // Fewer than 200 widgets for 4,000 rows shows that rows are drawn, not built as widgets.
        QVERIFY2(page->findChildren<QWidget*>().size() < 200, qPrintable(QString::number(page->findChildren<QWidget*>().size())));
        QCOMPARE(rows().last(), QString("lid4000@voorbeeld.test|View only|x"));
        // lid3999 is far down the list. rowOf scrolls to it so the click lands on its mark.
        clickRemove("lid3999@voorbeeld.test");
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        // The dialog's last label must name the member being removed.
        QVERIFY(dialog->findChildren<QLabel*>().last()->text().contains("lid3999@voorbeeld.test"));
        dialogButton(dialog, "Cancel")->click();
        QTRY_VERIFY(!openDialog());
    }

    // A status of 0 accepts any 4xx answer; a non-zero status must match exactly.
    void serviceRefusesWhatTheOwnerMayNotDo_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("status");
        QTest::newRow("remove yourself") << "self" << 0;
        QTest::newRow("invite an owner") << "inviteOwner" << 0;
        QTest::newRow("invite as a non-owner") << "inviteByManager" << 403;
    }
    void serviceRefusesWhatTheOwnerMayNotDo() {
        QFETCH(QString, what);
        QFETCH(int, status);
        bearer = service->signIn("demo@quorvel.test");
        org = service->call("GET", "/organizations", {}, bearer).json.toArray().at(0).toObject();
        const QByteArray manager = service->signIn("manager@quorvel.test");
        // This is a snapshot of the members before the call, compared after it to show that
        // nothing changed.
        QJsonArray members = service->call("GET", membersPath(), {}, bearer).json.toObject().value("members").toArray();
        // An unknown address gives an empty id, which makes a path ending in "/".
        auto idOf = [&](const QString& email) {
            for (const QJsonValue& m : members)
                if (m.toObject().value("email").toString() == email) return QString::number(m.toObject().value("user_id").toInteger());
            return QString();
        };
        ServiceProcess::Answer answer;
        // "self" posts a null role to the owner's own member path, which is the removal the data
        // row names.
        if (what == "self") answer = service->call("POST", membersPath() + "/" + idOf("demo@quorvel.test"), {{"role", QJsonValue::Null}}, bearer);
        if (what == "inviteOwner")
            answer = service->call("POST", invitationsPath(), {{"email", "nog@voorbeeld.test"}, {"role", "OWNER"}, {"lang", "en"}}, bearer);
        if (what == "inviteByManager")
            answer = service->call("POST", invitationsPath(), {{"email", "nog@voorbeeld.test"}, {"role", "MANAGER"}, {"lang", "en"}}, manager);
        // Every case must be refused with a 4xx answer, and the exact status is checked only when
        // one is given.
        QVERIFY2(answer.status >= 400 && answer.status < 500, qPrintable(QString::number(answer.status)));
        if (status) QCOMPARE(answer.status, status);
        // Nothing changed.
        QCOMPARE(service->call("GET", membersPath(), {}, bearer).json.toObject().value("members").toArray(), members);
    }
};

QTEST_MAIN(TestTeam)
#include "test_team.moc"
