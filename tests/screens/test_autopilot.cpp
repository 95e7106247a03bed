// "My books" in the real window against the stand-in service: the shell's books section runs the
// autopilot, shows what it booked and undoes it, after which every account's balance is as before;
// a double click on "Process everything" or on "Undo everything" sends one request; one decision
// undone from its row; the banner on the dashboard opens the page and reads again after it; and a
// successful reload clears an earlier failure.
#include "autopilot/books_banner.h"
#include "autopilot/books_page.h"
#include "core/json.h"
#include "core/l10n.h"
#include "home/desktop_shell.h"
#include "home/home.h"
#include "screen_session.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QJsonArray>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::testing;

class TestAutopilot : public QObject, ScreenSession {
    Q_OBJECT

    QJsonObject org;
    QByteArray bearer;

    QString base() const { return "/organizations/" + js::text(org, "id"); }
    QJsonValue held(const QString& path) const { return service->call("GET", base() + path, {}, bearer).json; }
    QSet<QString> openIds() const {
        QSet<QString> ids;
        for (const QJsonValue& v : held("/bank/transactions?status=OPEN").toArray()) ids << js::text(v.toObject(), "id");
        return ids;
    }
    // Every account's closing balance over the year so far and over each quarter, as the trial
    // balance shows it.
    QMap<QString, qint64> balances() const {
        QMap<QString, qint64> out;
        for (const char* period : {"from=2026-01-01&to=2026-05-10", "from=2026-01-01&to=2026-03-31", "from=2026-04-01&to=2026-05-10"})
            for (const QJsonValue& a : js::array(held(QStringLiteral("/books/trial-balance?") + period).toObject(), "accounts")) {
                const qint64 closing = js::integer(a.toObject(), "closingCents");
                if (closing) out[QString::fromLatin1(period) + " " + js::str(a.toObject(), "code")] = closing;
            }
        return out;
    }
    void connectedAndFetched() {
        const QJsonObject started =
            service->call("POST", base() + "/connections/bank", {{"institution", "Polderbank"}}, bearer).json.toObject();
        const QUrl consent(js::str(started, "authUrl"));
        QCOMPARE(service->call("POST", consent.path().mid(QStringLiteral("/pilot-api").size()) + "/approve").status, 200);
        QCOMPARE(service->call("POST", base() + "/connections/" + js::text(started, "id") + "/sync", {}, bearer).status, 200);
    }
    // The bank bar's count as the service's status gives it: booked of all lines.
    QString bankCount() const {
        const QJsonObject bank = js::object(held("/autopilot/status").toObject(), "bank");
        const qint64 total = js::integer(bank, "total");
        return l10n::ltr(QString("%1 / %2").arg(total - js::integer(bank, "open")).arg(total));
    }
    static QString errorShown(QWidget* page) { return shown(page->findChild<MessageLine*>("errorLine")); }
    static QList<QWidget*> visibleRows(QWidget* page) {
        QList<QWidget*> rows;
        for (auto* row : page->findChildren<QWidget*>("decision"))
            if (row->isVisible()) rows << row;
        return rows;
    }
    // Answers the open confirmation with `choice`; false when none is open.
    static bool answer(const QString& choice) {
        AwaitedDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = openDialog()) != nullptr; }, 1000)) return false;
        QAbstractButton* button = dialogButton(dialog, choice);
        if (!button) return false;
        button->click();
        return true;
    }
    BooksPage* pushedPage() {
        auto* page = new BooksPage(Business(*api, org));
        stack = showOnStack(window, new QWidget, 1000, 900);
        stack->push(page);
        if (!QTest::qWaitFor([&] { return page->status().has_value(); })) qWarning("the status did not load");
        return page;
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void init() {
        startSession(false);
        service->pinClock("2026-05-10T10:00:00Z");
        bearer = service->signIn("demo@quorvel.test");
        api->token = QString::fromUtf8(bearer);
        org = service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject();
    }
    void cleanup() {
        endSession();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // The whole way in the window: the shell's books section, one run for a double click, what it
    // booked, and one undo for a double click; the books are as before.
    void runAndUndoInTheShell() {
        connectedAndFetched();
        const QSet<QString> open = openIds();
        const QMap<QString, qint64> before = balances();
        auto* home = new Home(*api, org, false);
        stack = showOnStack(window, home, 1320, 900);
        QTRY_VERIFY(home->shell());
        QPushButton* entry = nullptr;
        QTRY_VERIFY((entry = home->shell()->findChild<QPushButton*>("section:books")) && entry->isVisible());
        QTest::mouseClick(entry, Qt::LeftButton);
        BooksPage* page = nullptr;
        QTRY_VERIFY((page = home->shell()->keyFor("books")->findChild<BooksPage*>()) && page->isVisible());
        const QString countBefore = bankCount();
        QTRY_COMPARE(shown(page->findChild<QLabel*>("bankCount")), countBefore);
        QVERIFY(!page->findChild<QWidget*>("lastRun")->isVisible());

        // A double click while the run works runs it once.
        service->delay(base() + "/autopilot", 400);
        auto* run = page->findChild<QPushButton*>("processEverything");
        QTest::mouseClick(run, Qt::LeftButton);
        QTest::mouseClick(run, Qt::LeftButton);
        QVERIFY(page->running());
        QVERIFY(!run->isEnabled());
        QTRY_VERIFY(!page->running());
        service->delay(base() + "/autopilot", 0);
        const QSet<QString> booked = open - openIds();
        QVERIFY(booked.size() >= 3);
        QTRY_COMPARE(shown(page->findChild<QLabel*>("runResult")),
                     QString("%1 things processed. 0 questions left.").arg(booked.size()));
        QVERIFY(bankCount() != countBefore);
        QTRY_COMPARE(shown(page->findChild<QLabel*>("bankCount")), bankCount());
        QVERIFY(balances() != before);

        // What it booked, one row per decision.
        QTRY_VERIFY(page->findChild<QWidget*>("lastRun")->isVisible());
        QVERIFY(shown(page->findChild<QLabel*>("lastRunSubtitle")).endsWith(QString(" · %1 decisions").arg(booked.size())));
        QTest::mouseClick(page->findChild<QToolButton*>("lastRunToggle"), Qt::LeftButton);
        QTRY_COMPARE(visibleRows(page).size(), booked.size());
        for (QWidget* row : visibleRows(page)) {
            QVERIFY(row->findChild<QLabel*>("decisionLabel")->text().endsWith(" booked"));
            QVERIFY(row->findChild<QToolButton*>("undoDecision"));
        }

        // "Undo everything": a second click while the first is asked opens no second question, and
        // one while the undo is on its way sends nothing.
        service->delay(base() + "/autopilot/undo", 400);
        auto* undoAll = page->findChild<QPushButton*>("undoEverything");
        QVERIFY(undoAll->isVisible());
        QTest::mouseClick(undoAll, Qt::LeftButton);
        QTest::mouseClick(undoAll, Qt::LeftButton);
        int dialogs = 0;
        for (auto* widget : QApplication::topLevelWidgets())
            if (qobject_cast<AwaitedDialog*>(widget) && widget->isVisible()) ++dialogs;
        QCOMPARE(dialogs, 1);
        QVERIFY(answer("Undo"));
        QTest::mouseClick(undoAll, Qt::LeftButton);
        if (openDialog()) answer("Undo");  // a user who confirms again
        QTRY_COMPARE(shown(page->findChild<QLabel*>("runResult")), QString("%1 undone.").arg(booked.size()));
        service->delay(base() + "/autopilot/undo", 0);
        QVERIFY(errorShown(page).isEmpty());
        QCOMPARE(balances(), before);
        QCOMPARE(openIds(), open);
        QTRY_COMPARE(shown(page->findChild<QLabel*>("bankCount")), countBefore);
        QTRY_VERIFY(!undoAll->isVisible());
        for (QWidget* row : visibleRows(page)) {
            QCOMPARE(shown(row->findChild<QLabel*>("decisionDetail")), QString("Undone"));
            QVERIFY(!row->findChild<QToolButton*>("undoDecision"));
        }
        QVERIFY(errorShown(page).isEmpty());
    }

    // One decision undone from its row: asked by its label, only its line opens again.
    void oneDecisionFromItsRow() {
        connectedAndFetched();
        const QSet<QString> open = openIds();
        auto* page = pushedPage();
        QTest::mouseClick(page->findChild<QPushButton*>("processEverything"), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QWidget*>("lastRun")->isVisible());
        const int done = static_cast<int>((open - openIds()).size());
        QTest::mouseClick(page->findChild<QToolButton*>("lastRunToggle"), Qt::LeftButton);
        QTRY_COMPARE(visibleRows(page).size(), done);
        QWidget* first = visibleRows(page).first();
        const QString label = first->findChild<QLabel*>("decisionLabel")->text();
        first->findChild<QToolButton*>("undoDecision")->click();
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        bool quoted = false;
        for (auto* text : dialog->findChildren<QLabel*>())
            quoted = quoted || text->text() == "\"" + label + "\" is reversed and comes back as a question.";
        QVERIFY(quoted);
        QVERIFY(answer("Undo"));
        QTRY_COMPARE(shown(page->findChild<QLabel*>("runResult")), QString("1 undone."));
        QCOMPARE(static_cast<int>((open - openIds()).size()), done - 1);
        QTRY_COMPARE(shown(visibleRows(page).first()->findChild<QLabel*>("decisionDetail")), QString("Undone"));
        int undoable = 0;
        for (QWidget* row : visibleRows(page)) undoable += row->findChild<QToolButton*>("undoDecision") != nullptr;
        QCOMPARE(undoable, done - 1);
        QVERIFY(page->findChild<QPushButton*>("undoEverything")->isVisible());
        // Cancelled, nothing happens.
        page->findChild<QPushButton*>("undoEverything")->click();
        QVERIFY(answer("Cancel"));
        QTest::qWait(200);
        QCOMPARE(static_cast<int>((open - openIds()).size()), done - 1);
    }

    // The banner on the dashboard sums up the books and opens the page; back on the dashboard it
    // reads again.
    void bannerOnTheDashboard() {
        connectedAndFetched();
        auto* home = new Home(*api, org, false);
        stack = showOnStack(window, home, 1320, 900);
        QTRY_VERIFY(home->shell());
        BooksBanner* banner = nullptr;
        QTRY_VERIFY((banner = home->findChild<BooksBanner*>("dashboardBooks")) && banner->status());
        QTRY_VERIFY(banner->findChild<QWidget*>("booksCard")->isVisible());
        QCOMPARE(shown(banner->findChild<QLabel*>("booksTitle")), QString("My books"));
        const QString line = shown(banner->findChild<QLabel*>("booksLine"));
        QVERIFY(line == "Everything is up to date." || line.contains(" · "));
        QTest::mouseClick(banner->findChild<QWidget*>("booksCard"), Qt::LeftButton);
        PageStack* over = PageStack::of(banner);
        BooksPage* page = nullptr;
        QTRY_VERIFY((page = qobject_cast<BooksPage*>(over->top())) && page->status());
        QTest::mouseClick(page->findChild<QPushButton*>("processEverything"), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QWidget*>("lastRun")->isVisible());
        // Meanwhile a card payment is booked as a cost without its receipt: one thing more to send.
        QString card;
        for (const QJsonValue& v : held("/bank/transactions?status=OPEN").toArray())
            if (js::str(v.toObject(), "description").startsWith("BEA")) card = js::text(v.toObject(), "id");
        QVERIFY(!card.isEmpty());
        QCOMPARE(service->call("POST", base() + "/bank/transactions/" + card + "/book",
                               {{"category", "EXPENSE"}, {"expenseCode", "6100"}}, bearer).status, 200);
        page->back();
        QTRY_VERIFY(over->depth() == 0);
        const QJsonObject status = held("/autopilot/status").toObject();
        const qint64 q = js::integer(status, "questions");
        const QJsonObject requests = js::object(status, "requests");
        const qint64 k = js::array(requests, "suppliers").size() + js::array(requests, "staff").size();
        QCOMPARE(js::array(requests, "suppliers").size(), 1);
        const QString expected = QString("%1 %2 · %3 %4")
                                     .arg(q)
                                     .arg(q == 1 ? "question" : "questions")
                                     .arg(k)
                                     .arg(k == 1 ? "thing needed from you" : "things needed from you");
        QTRY_COMPARE(shown(banner->findChild<QLabel*>("booksLine")), expected);
    }

    // A failed run shows its failure; a successful reload afterwards clears it.
    void reloadClearsAnEarlierError() {
        auto* page = pushedPage();
        service->fault(base() + "/autopilot", 500, QJsonObject{{"message", "INTERNAL"}}, 1, "POST");
        QTest::mouseClick(page->findChild<QPushButton*>("processEverything"), Qt::LeftButton);
        QTRY_VERIFY(!errorShown(page).isEmpty());
        QVERIFY(!page->running());
        QTest::mouseClick(page->findChild<QPushButton*>("reloadBooks"), Qt::LeftButton);
        QTRY_VERIFY(errorShown(page).isEmpty());
        // A failed reload shows again, and what was shown stays.
        service->fault(base() + "/autopilot/status", 500, QJsonObject{{"message", "INTERNAL"}}, 1, "GET");
        QTest::mouseClick(page->findChild<QPushButton*>("reloadBooks"), Qt::LeftButton);
        QTRY_VERIFY(!errorShown(page).isEmpty());
        QVERIFY(page->findChild<QWidget*>("whereThingsStand")->isVisible());
    }

    // The texts the page and banner build from the numbers.
    void texts_data() {
        appLanguage().set(AppLanguage::en);
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("run") << autopilot::runResult(3, 1) << "3 things processed. 1 question left.";
        QTest::newRow("undo") << autopilot::undoResult(4, 0) << "4 undone.";
        QTest::newRow("undo with failures") << autopilot::undoResult(1, 2) << "1 undone, 2 failed.";
        QTest::newRow("banner up to date") << autopilot::bannerLine(QJsonObject{{"questions", 0}}) << "Everything is up to date.";
        const QJsonObject requests{{"suppliers", QJsonArray{QJsonObject(), QJsonObject()}}, {"staff", QJsonArray{QJsonObject()}}};
        QTest::newRow("banner counts requests") << autopilot::bannerLine(QJsonObject{{"questions", 0}, {"requests", requests}})
                                                << "0 questions · 3 things needed from you";
        QTest::newRow("subtitle") << autopilot::runSubtitle("2026-05-10T10:00:00Z", 2) << l10n::ltr("2026-05-10 10:00") + " · 2 decisions";
    }
    void texts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

QTEST_MAIN(TestAutopilot)
#include "test_autopilot.moc"
