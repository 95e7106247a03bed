// The partners of a partnership in the real window: the owner opens the shell's "Partners" from the
// office, sees the shares, adds a partner (an invalid IBAN keeps the dialog open with its reason)
// and changes one, and the service holds what was saved; the bookkeeper of a partnership sees the
// partners but neither adds nor opens one. The share texts from basis points.
#include "core/api.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "home/desktop_shell.h"
#include "home/home.h"
#include "office/office_page.h"
#include "partners/partners_page.h"
#include "partners/sections.h"
#include "ui/page_stack.h"
#include "screen_session.h"
#include "service_process.h"
#include "start/quorvel.h"
#include "test_helpers.h"
#include "ui/dialogs.h"
#include "ui/theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

// Every test shares one service process started in initTestCase; each test that needs a window
// signs in afresh and writes its own stored session, so the token and store fields belong to
// whichever test ran last.
class TestPartners : public QObject {
    Q_OBJECT
    std::unique_ptr<ServiceProcess> service;
    // The store that rootSignedInAs replaces with a fresh one and fills with the session entry; it
    // is not reset between tests.
    MemorySecureStore* store = nullptr;
    // Bearer token of the last sign-in made by rootSignedInAs; partnersOnService sends it, so the
    // service is asked as the same user the window shows.
    QByteArray token;

    // The real window over a stored session of `email`, wide, with the office open.
    std::unique_ptr<Quorvel> rootSignedInAs(const QString& email) {
        // The service's address is set before anything reads settings().baseAddress, because both
        // the store key and the root window depend on it.
        settings().useService(service->origin());
        store = &freshSecureStore();
        token = service->signIn(email);
        // The stored session has the same shape as in the onboarding tests: a null cookie and the
        // token as a string, saved as compact JSON.
        const QJsonObject value{{"cookie", QJsonValue::Null}, {"token", QString::fromUtf8(token)}};
        store->entries["session:" + settings().baseAddress] =
            QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
        // The window is built only after the session entry exists, so the root starts out with it
        // already in the store.
        auto root = std::make_unique<Quorvel>();
        root->resize(1320, 860);
        root->show();
        return root;
    }

    // From the office's table to the business's partners section; the page once loaded.
    static PartnersPage* openPartners(Quorvel& root, const QString& business) {
        // Each wait allows up to 20 seconds; on a timeout the helper returns nullptr with a
        // warning, and the caller's QVERIFY(page) fails.
        OfficePage* office = nullptr;
        if (!QTest::qWaitFor([&] { return (office = root.findChild<OfficePage*>()) && office->shownClients().contains(business); }, 20000))
            return nullptr;
        auto* view = office->findChild<QWidget*>("clientTable")->findChild<QTableView*>("bookRows");
        // Every row whose first column equals the business name is clicked at its cell's centre on
        // the viewport, where the table takes its mouse events.
        for (int row = 0; row < view->model()->rowCount(); ++row)
            if (view->model()->index(row, 0).data().toString() == business)
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        Home* home = nullptr;
        // The screen name is logged on failure, to show where the window ended instead of the home
        // shell.
        if (!QTest::qWaitFor([&] { return (home = root.findChild<Home*>()) && home->shell(); }, 20000)) {
            qWarning("no shell: %s", qPrintable(root.screenName()));
            return nullptr;
        }
        QPushButton* entry = nullptr;
        // The partners section is reached through the shell's button named "section:partners"; on
        // a timeout the shell's keys are logged.
        if (!QTest::qWaitFor([&] { return (entry = home->shell()->findChild<QPushButton*>("section:partners")) && entry->isVisible(); }, 20000)) {
            qWarning("no partners entry among %s", qPrintable(home->shell()->keys().join(",")));
            return nullptr;
        }
        QTest::mouseClick(entry, Qt::LeftButton);
        PartnersPage* page = nullptr;
        // The page counts as loaded only once it holds a frame whose name starts with "partner:";
        // if none ever appears, the page's own error text is logged.
        if (!QTest::qWaitFor([&] {
                return (page = home->shell()->findChild<PartnersPage*>()) && page->isVisible() &&
                       !page->findChildren<QFrame*>(QRegularExpression("^partner:")).isEmpty();
            }, 20000)) {
            qWarning("no partner cards: %s", page ? qPrintable(page->errorShown()) : "no page");
            return nullptr;
        }
        return page;
    }

    // Texts of the labels with the given object name, kept only if visible relative to the page,
    // in findChildren order; the tests compare them in that order.
    static QStringList cardTexts(PartnersPage* page, const char* name) {
        QStringList out;
        for (auto* label : page->findChildren<QLabel*>(name))
            if (label->isVisibleTo(page)) out << label->text();
        return out;
    }

    // Matches the name exactly, case included, and returns the label's parent as a QFrame; nullptr
    // when no label matches or the parent is not a QFrame.
    static QFrame* cardOf(PartnersPage* page, const QString& name) {
        for (auto* label : page->findChildren<QLabel*>("partnerName"))
            if (label->text() == name) return qobject_cast<QFrame*>(label->parentWidget());
        return nullptr;
    }

    // Reads the "partners" array from the response object; a missing key gives an empty array.
    QJsonArray partnersOnService(const QString& org) {
        return service->call("GET", "/organizations/" + org + "/partners", {}, token).json.toObject().value("partners").toArray();
    }

    // selectAll followed by typing replaces the old text; typing nothing leaves the selection in
    // place, so an empty text needs clear().
    static void fill(AwaitedDialog* dialog, const QString& key, const QString& text) {
        auto* edit = dialog->findChild<QLineEdit*>("field:" + key);
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (text.isEmpty()) edit->clear();
    }

private slots:
    // Seeded with the demo data once for the whole run, so changes saved by one test remain for
    // the tests after it.
    void initTestCase() {
        service = std::make_unique<ServiceProcess>(QStringList{"--seed", "demo"});
        theme::apply(*qApp);
    }
    // English is set for each test, because the compared texts are English.
    void init() { appLanguage().set(AppLanguage::en); }
    void cleanupTestCase() { service.reset(); }

    // Basis points over 100, with a comma and two decimals, and whole percents without decimals:
    // 5000 gives "50", 1205 gives "12,05". Numeric strings are read too; a missing or unreadable
    // value gives "0".
    void shareTexts_data() {
        QTest::addColumn<QJsonValue>("basisPoints");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole percents") << QJsonValue(5000) << "50";
        QTest::newRow("two decimals") << QJsonValue(3333) << "33,33";
        QTest::newRow("a leading zero in the decimals") << QJsonValue(1205) << "12,05";
        QTest::newRow("a text") << QJsonValue("6667") << "66,67";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "0";
        QTest::newRow("unreadable") << QJsonValue("half") << "0";
    }
    void shareTexts() {
        QFETCH(QJsonValue, basisPoints);
        QFETCH(QString, shown);
        QCOMPARE(partners::shareText(basisPoints), shown);
    }

    // The owner of the partnership: the seed's two partners, then one added (refused first for its
    // IBAN, the dialog still open) and one changed, each as the service then holds it.
    void theOwnerAddsAndChangesPartners() {
        auto root = rootSignedInAs("twee@quorvel.test");
        PartnersPage* page = openPartners(*root, "Fietsenmaker Jansen");
        QVERIFY(page);
        // The id is turned into a string through QVariant, which works whether the service sends
        // it as a number or as text.
        const QString org = root->state().organization->value("id").toVariant().toString();
        QCOMPARE(cardTexts(page, "partnerName"), (QStringList{"Sanne Jansen", "Pieter Jansen"}));
        // 3333 + 6667 = 10000 basis points, a full 100 %, so the incomplete note stays hidden and
        // each partner shows a profit line.
        QCOMPARE(cardTexts(page, "partnerShare"), (QStringList{"Share 33,33%", "Share 66,67%"}));
        QVERIFY(page->findChild<QLabel*>("profitYear")->isVisible());
        QVERIFY(page->findChild<QLabel*>("profitYear")->text().startsWith("Profit 20"));
        QVERIFY(!page->findChild<QLabel*>("sharesIncomplete")->isVisible());
        QCOMPARE(cardTexts(page, "partnerProfit").size(), 2);

        auto* add = page->findChild<QPushButton*>("addPartner");
        QVERIFY(add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()) && dialog->objectName() == "partnerDialog");
        fill(dialog, "fullName", "Eva de Graaf");
        fill(dialog, "iban", "NL91ABNA0417164301");
        fill(dialog, "sharePercent", "0");
        QTest::mouseClick(dialog->findChild<QPushButton*>("savePartner"), Qt::LeftButton);
        QLabel* error = dialog->findChild<QLabel*>("partnerError");
        QTRY_VERIFY(error->isVisible());
        // The refusal keeps the very same dialog open, and nothing reaches the service, which
        // still holds two partners.
        QCOMPARE(error->text(), QString("This account number is not valid."));
        QCOMPARE(openDialog(), dialog);
        QCOMPARE(partnersOnService(org).size(), 2);
        fill(dialog, "iban", "NL91 ABNA 0417 1643 00");
        QTest::mouseClick(dialog->findChild<QPushButton*>("savePartner"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog());
        QCOMPARE(partnersOnService(org).size(), 3);
        QCOMPARE(partnersOnService(org)[2].toObject().value("iban").toString(), QString("NL91ABNA0417164300"));
        QTRY_COMPARE(cardTexts(page, "partnerName"), (QStringList{"Sanne Jansen", "Pieter Jansen", "Eva de Graaf"}));

        // A name listed already: its own reason, nothing added.
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_VERIFY((dialog = openDialog()));
        fill(dialog, "fullName", "eva de graaf");
        QTest::mouseClick(dialog->findChild<QPushButton*>("savePartner"), Qt::LeftButton);
        // "eva de graaf" is refused against "Eva de Graaf", so the duplicate check ignores case.
        QTRY_COMPARE(dialog->findChild<QLabel*>("partnerError")->text(), QString("This partner is already listed."));
        // Escape closes the dialog without saving; the count stays at 3.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!openDialog());
        QCOMPARE(partnersOnService(org).size(), 3);

        // Sanne's card opens her filled in; 20 % leaves the shares incomplete.
        QTest::mouseClick(cardOf(page, "Sanne Jansen"), Qt::LeftButton);
        QTRY_VERIFY((dialog = openDialog()));
        QCOMPARE(dialog->findChild<QLineEdit*>("field:fullName")->text(), QString("Sanne Jansen"));
        QCOMPARE(dialog->findChild<QLineEdit*>("field:sharePercent")->text(), QString("33,33"));
        // 20 % is stored as 2000 basis points; the shares now total 2000 + 6667 + 0 = 8667, under
        // 10000, so the incomplete note appears and the profit lines disappear.
        fill(dialog, "sharePercent", "20");
        QTest::mouseClick(dialog->findChild<QPushButton*>("savePartner"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog());
        QCOMPARE(partnersOnService(org)[0].toObject().value("share_bp").toInt(), 2000);
        QTRY_COMPARE(cardTexts(page, "partnerShare"), (QStringList{"Share 20%", "Share 66,67%", "Share 0%"}));
        QVERIFY(page->findChild<QLabel*>("sharesIncomplete")->isVisible());
        QVERIFY(cardTexts(page, "partnerProfit").isEmpty());
    }

    // The bookkeeper of a partnership (the page as the section makes it for that role) reads the
    // partners; no add button, and a card opens nothing.
    void aBookkeeperOnlyReads() {
        // No root window here: the page is built straight from the section's factory for the
        // office account's record.
        settings().useService(service->origin());
        Api api(settings().baseAddress);
        api.token = QString::fromUtf8(service->signIn("office@quorvel.test"));
        QJsonObject record;
        // The business is found by name among the account's organizations; if several share the
        // name, the last one wins.
        for (const QJsonValue& o : testing::await(api.request("/organizations")).toArray())
            if (o.toObject().value("name").toString() == "Van Dijk & Bakker") record = o.toObject();
        QCOMPARE(record.value("role").toString(), QString("ACCOUNTANT"));
        std::unique_ptr<QWidget> window;
        PageStack* stack = showOnStack(window, new QWidget, 800, 700);
        auto* page = qobject_cast<PartnersPage*>(partners::partnersPage(Business(api, record)));
        QVERIFY(page);
        stack->push(page);
        // Waits for the two partner cards, for up to 20 seconds, before checking the bookkeeper's
        // controls.
        QTRY_COMPARE_WITH_TIMEOUT(cardTexts(page, "partnerName").size(), 2, 20000);
        QVERIFY(!page->findChild<QPushButton*>("addPartner")->isVisible());
        QTest::mouseClick(cardOf(page, cardTexts(page, "partnerName").first()), Qt::LeftButton);
        // A fixed pause, since a dialog that never opens cannot be waited for; without it the
        // check could run before a dialog had the chance to appear.
        QTest::qWait(200);
        QVERIFY(!openDialog());
        window.reset();
        // Awaiters of closed pages resume on the next turn of the event loop.
        QCoreApplication::processEvents();
        // The local Api is closed only after the window is gone and the pending events have run,
        // so nothing still waiting on it is left behind.
        api.close();
    }
};

// QTEST_MAIN creates the application and runs the private slots in order, with init before each
// test.
QTEST_MAIN(TestPartners)
#include "test_partners.moc"
