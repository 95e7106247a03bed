// The bookkeeper's office in the real window: the root restores a stored session of the demo data's
// bookkeeper (or of an owner of two businesses), shows the office, and a click on a card opens that
// business's home, from whose account menu the way leads back. The filters, the VAT line's colours
// and the cards' edge cases are checked on a small overview the service is told to answer with; the
// office's sign-out ends the session on the service. A narrow window shows cards, a wide one the
// table: sorted by a header click, searched with Ctrl+F from anywhere on the page, a row opening its
// client.
#include "core/api.h"
#include "core/formats.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "office/office_page.h"
#include "service_process.h"
#include "start/quorvel.h"
#include "test_helpers.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Builds a VAT line whose deadline is today's Amsterdam date moved by daysFromToday, with daysLeft
// carrying the same offset. For example, vat("DUE", 7) gives a deadline seven days ahead and
// daysLeft 7, and vat("OVERDUE", -3) gives a deadline three days back, the date the "overdue (%1)"
// row of cards_data fills in.
QJsonObject vat(const QString& status, int daysFromToday) {
    const QDate today = QDate::fromString(amsterdamToday(), Qt::ISODate);
    return {{"status", status}, {"period", "Q3 2026"}, {"deadline", today.addDays(daysFromToday).toString(Qt::ISODate)},
            {"daysLeft", daysFromToday}};
}

// Every client gets role MANAGER. Activation, VAT line and tasks are inserted only when given:
// QJsonValue::Undefined or an empty array leaves the key out entirely, so the page sees a missing
// key rather than a null.
QJsonObject client(int id, const QString& name, const QString& access, const QJsonValue& activation,
                   const QJsonValue& vatLine, const QJsonArray& tasks = {}) {
    QJsonObject c{{"id", id}, {"name", name}, {"role", "MANAGER"}, {"access", access}};
    if (!activation.isUndefined()) c.insert("activation", activation);
    if (!vatLine.isUndefined()) c.insert("vat", vatLine);
    if (!tasks.isEmpty()) c.insert("tasks", tasks);
    return c;
}

// One client per edge of the filters.
QJsonObject smallOverview() {
    // The only task in the overview: four high-severity bank lines on "Due in 7". That makes it
    // the one client the open-tasks box keeps, the "Bank lines to check · 4" of its card and the 4
    // in the table's task column.
    const QJsonArray oneTask{QJsonObject{{"type", "BANK_TO_CHECK"}, {"count", 4}, {"severity", "high"}}};
    // The order here is the service's order, which all() repeats and an unsorted table or an
    // unfiltered card list must keep.
    const QJsonArray clients{
        client(9001, "Overdue", "OK", "ACTIVE", vat("OVERDUE", -3)),
        client(9002, "Due in 7", "OK", "ACTIVE", vat("DUE", 7), oneTask),
        client(9003, "Due in 8", "OK", "ACTIVE", vat("DUE", 8)),
        client(9004, "Due in 14", "OK", "ACTIVE", vat("DUE", 14)),
        client(9005, "Due in 15", "OK", "ACTIVE", vat("DUE", 15)),
        client(9006, "Filed", "OK", "ACTIVE", vat("FILED", -20)),
        client(9007, "Two-step", "TWO_STEP_REQUIRED", "ACTIVE", vat("OVERDUE", -1)),
        client(9008, "Pending", "OK", "PENDING_VERIFICATION", QJsonValue::Undefined),
        client(9009, "No activation", "OK", QJsonValue::Undefined, QJsonValue::Undefined),
        client(9010, "Data entry", "NO_FIGURES", "ACTIVE", vat("DUE", 3)),
    };
    // The totals agree with the clients above: two OVERDUE lines, four DUE lines within 14 days
    // (3, 7, 8, 14), four open tasks from the single count, and four clients whose access is not
    // OK or whose activation is not ACTIVE.
    return {{"asOf", amsterdamToday()},
            {"totals", QJsonObject{{"clients", 10}, {"vatOverdue", 2}, {"vatDueSoon", 4}, {"openTasks", 4}, {"noAccess", 4}}},
            {"clients", clients}};
}

// The client names in smallOverview's order, the expected list whenever nothing is filtered,
// searched or sorted.
QStringList all() {
    return {"Overdue", "Due in 7", "Due in 8", "Due in 14", "Due in 15", "Filed", "Two-step", "Pending", "No activation",
            "Data entry"};
}

}  // namespace

// Both services live for the whole run, while each test builds its own root and secure store
// through rootSignedInAs.
class TestOffice : public QObject {
    Q_OBJECT
    std::unique_ptr<ServiceProcess> demo;  // the demo data
    // Tests tell this service what /office/clients answers with, either smallOverview or an error,
    // before building the root that loads it.
    std::unique_ptr<ServiceProcess> test;  // the test data
    // Not owned; replaced by each rootSignedInAs call with the store freshSecureStore hands out.
    MemorySecureStore* store = nullptr;

    // Narrow windows show the cards, wide ones the table.
    std::unique_ptr<Quorvel> rootSignedInAs(ServiceProcess& service, const QString& email, int width = 800) {
        // The service is chosen before the session key is built, because the key reads
        // settings().baseAddress and must match the address the root will use.
        settings().useService(service.origin());
        store = &freshSecureStore();
        const QByteArray token = service.signIn(email);
        // QVERIFY returns from the function it is in, and this function returns a root, so it runs
        // inside a lambda; a failure is recorded but the root is still built.
        [&] { QVERIFY(!token.isEmpty()); }();
        // The stored session has a null cookie and the bearer token, written in compact JSON under
        // "session:" plus the base address.
        const QJsonObject value{{"cookie", QJsonValue::Null}, {"token", QString::fromUtf8(token)}};
        store->entries["session:" + settings().baseAddress] =
            QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
        // The root is made only after the session is in the store, so it finds it when it starts.
        auto root = std::make_unique<Quorvel>();
        // The width alone picks the layout: 800 gives cards, 1200 the table (see
        // widthPicksCardsOrTable).
        root->resize(width, 800);
        root->show();
        return root;
    }

    // Waits until the root reports the office screen and an OfficePage exists; the assignment
    // inside the condition keeps the page found. Returns null on timeout, which callers check with
    // QVERIFY.
    static OfficePage* officeOf(Quorvel& root) {
        OfficePage* page = nullptr;
        if (!QTest::qWaitFor([&] { return root.screenName() == "office" && (page = root.findChild<OfficePage*>()); }))
            return nullptr;
        return page;
    }

    // A card is the parent of the clientName label whose "name" property matches. In the table
    // layout there are no such labels, so this returns null there.
    static QWidget* cardOf(OfficePage* page, const QString& name) {
        for (auto* label : page->findChildren<QLabel*>("clientName"))
            if (label->property("name").toString() == name) return label->parentWidget();
        return nullptr;
    }

    // Only labels that would be visible within the card count, so a hidden line adds nothing; a
    // card with no figures gives an empty list, which joins to "".
    static QStringList texts(QWidget* card, const char* name) {
        QStringList out;
        for (auto* label : card->findChildren<QLabel*>(name))
            if (label->isVisibleTo(card)) out << label->text();
        return out;
    }

    // The table sits inside the clientTable container as the view named bookRows; without the
    // container the result is null.
    static QTableView* tableOf(OfficePage* page) {
        auto* table = page->findChild<QWidget*>("clientTable");
        return table ? table->findChild<QTableView*>("bookRows") : nullptr;
    }

    // Clicks the middle of a header section in viewport coordinates, so a scrolled header still
    // gets the right column. For example, a section at 200 that is 120 wide is clicked at x 260,
    // half the header's height down.
    static void clickHeader(QTableView* view, int column) {
        QHeaderView* header = view->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Scans column 0 of the view's model in its current order and returns the first row with that
    // name, or -1. Because it asks the view's own model, the row matches visualRect and
    // setCurrentIndex after sorting.
    static int rowOf(QTableView* view, const QString& name) {
        for (int row = 0; row < view->model()->rowCount(); ++row)
            if (view->model()->index(row, 0).data().toString() == name) return row;
        return -1;
    }

    // Clicks the boxes in order and checks the clients shown after.
    static void filterBy(Quorvel* root, const QStringList& clicks, const QStringList& shown, bool table) {
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        // The layout is checked first, then that all ten clients show before any click, so the
        // filtering starts from the unfiltered list.
        QTRY_COMPARE(office->showsTable(), table);
        QTRY_COMPARE(office->shownClients(), all());
        // Each click goes to the box named "box:" plus the row's name; a second click on an active
        // filter undoes it.
        for (const QString& box : clicks)
            QTest::mouseClick(office->findChild<QPushButton*>("box:" + box), Qt::LeftButton);
        QCOMPARE(office->shownClients(), shown);
        // A box is checked only while its filter is the active one, and both VAT boxes stand for
        // the same Vat filter. For example, clicks openTasks then noAccess leave the Setup filter
        // with only box:noAccess checked.
        for (auto* box : office->findChildren<QPushButton*>(QRegularExpression("^box:")))
            QCOMPARE(box->isChecked(), office->filter() != office::Filter::All &&
                                           ((box->objectName().startsWith("box:vat") && office->filter() == office::Filter::Vat) ||
                                            (box->objectName() == "box:openTasks" && office->filter() == office::Filter::Tasks) ||
                                            (box->objectName() == "box:noAccess" && office->filter() == office::Filter::Setup)));
        // The nothingToDo label must show exactly when no client is shown.
        QCOMPARE(office->findChild<QLabel*>("nothingToDo")->isVisible(), shown.isEmpty());
    }

private slots:
    // One service starts with the demo seed and one with default data; each is started once for
    // all tests.
    void initTestCase() {
        demo = std::make_unique<ServiceProcess>(QStringList{"--seed", "demo"});
        test = std::make_unique<ServiceProcess>();
        theme::apply(*qApp);
    }
    // Every test compares English text, so the language is reset before each one.
    void init() { appLanguage().set(AppLanguage::en); }
    void cleanupTestCase() {
        demo.reset();
        test.reset();
    }

    // The demo bookkeeper sees the three clients with their open work, opens one, and comes back
    // through the home's account menu.
    void bookkeeperOpensAClientAndComesBack() {
        // The demo bookkeeper signs in at the default narrow width, so the office shows cards.
        auto root = rootSignedInAs(*demo, "office@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(),
                     QStringList({"Kapsalon Noor", "Schildersbedrijf Mulder", "Van Dijk & Bakker"}));
        // The header counts the clients and names the date the overview holds.
        QVERIFY(office->findChild<QLabel*>("officeHeader")->text().startsWith("3 clients · as of "));
        // The bookkeeper has no two-step sign-in: no figures, the request instead; the open questions as tasks.
        QWidget* noor = cardOf(office, "Kapsalon Noor");
        QCOMPARE(texts(noor, "figures"), QStringList{"Turn on two-step sign-in to see figures."});
        // Tasks may come under either label name, so both are joined; the pattern asks for a count
        // starting with 1 to 9, and a failure prints what was found.
        const QStringList tasks = texts(noor, "task") + texts(noor, "taskHigh");
        QVERIFY2(!tasks.filter(QRegularExpression("^Open questions · [1-9]")).isEmpty(), qPrintable(tasks.join(" | ")));
        QCOMPARE(texts(cardOf(office, "Schildersbedrijf Mulder"), "pending"), QStringList{"Verification still pending"});

        // A click on the card itself, not on a button, opens the client.
        QTest::mouseClick(cardOf(office, "Kapsalon Noor"), Qt::LeftButton);
        QTRY_COMPARE(root->screenName(), QString("home"));
        QCOMPARE(root->state().organization->value("name").toString(), QString("Kapsalon Noor"));
        // The state remembers the office, which the home's account menu offers as a way back.
        QVERIFY(root->state().office);

        // The account menu leads back to the office.
        QTest::mouseClick(root->findChild<QPushButton*>("accountMenu"), Qt::LeftButton);
        QPushButton* back = nullptr;
        // The menu entry is searched in the root's top-level window, and the assignment in the
        // condition keeps it for the click.
        QTRY_VERIFY((back = root->window()->findChild<QPushButton*>("menu:office")) && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        // Coming back must rebuild the office page, which officeOf then finds.
        QTRY_COMPARE(root->screenName(), QString("office"));
        QVERIFY(officeOf(*root));
    }

    // An owner of two businesses lands in the office and opens either.
    void ownerOfTwoOpensEither_data() {
        QTest::addColumn<QString>("business");
        QTest::newRow("the first") << "Fietsenmaker Jansen";
        QTest::newRow("the second") << "Jansen Verhuur";
    }
    void ownerOfTwoOpensEither() {
        QFETCH(QString, business);
        // This account owns two businesses in the demo data, so the root opens the office instead
        // of a single home.
        auto root = rootSignedInAs(*demo, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(), QStringList({"Fietsenmaker Jansen", "Jansen Verhuur"}));
        // The owner sees the figures: a VAT line, no request for two-step sign-in.
        QCOMPARE(texts(cardOf(office, business), "figures").size(), 1);
        // An owner's card shows a VAT line, not the two-step request that "Turn on two-step
        // sign-in to see figures." would be.
        QVERIFY(texts(cardOf(office, business), "figures").first().startsWith("VAT Q"));
        // This time the card's openClient button opens the business rather than a click on the
        // card.
        QTest::mouseClick(cardOf(office, business)->findChild<QPushButton*>("openClient"), Qt::LeftButton);
        QTRY_COMPARE(root->screenName(), QString("home"));
        QCOMPARE(root->state().organization->value("name").toString(), business);
    }

    // The statistics boxes as filters: each click, in order, and the clients shown after it.
    void filters_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("none: all") << QStringList{} << all();
        // The Vat filter keeps OVERDUE lines and DUE lines up to 14 days: "Due in 14" stays, "Due
        // in 15" goes, and "Filed" goes although its deadline is past.
        QTest::newRow("VAT overdue: overdue or due within 14 days")
            << QStringList{"vatOverdue"}
            << QStringList{"Overdue", "Due in 7", "Due in 8", "Due in 14", "Two-step", "Data entry"};
        // Either VAT box selects the same Vat filter, so the same six clients show.
        QTest::newRow("VAT within 14 days: the same selection")
            << QStringList{"vatDueSoon"}
            << QStringList{"Overdue", "Due in 7", "Due in 8", "Due in 14", "Two-step", "Data entry"};
        // A second click on the active box clears the filter back to all.
        QTest::newRow("VAT overdue twice: all again") << QStringList{"vatOverdue", "vatOverdue"} << all();
        // Clicking the other VAT box also clears, since both boxes are the one Vat filter.
        QTest::newRow("VAT overdue then within 14 days: all again") << QStringList{"vatOverdue", "vatDueSoon"} << all();
        QTest::newRow("open tasks") << QStringList{"openTasks"} << QStringList{"Due in 7"};
        QTest::newRow("setup: not active, or no access")
            << QStringList{"noAccess"} << QStringList{"Two-step", "Pending", "No activation", "Data entry"};
        // A second box replaces the first filter rather than narrowing it: Setup alone decides
        // what shows.
        QTest::newRow("tasks then setup") << QStringList{"openTasks", "noAccess"}
                                          << QStringList{"Two-step", "Pending", "No activation", "Data entry"};
    }
    void filters() {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, shown);
        // Each row is checked on the card layout and on the table layout.
        for (const int width : {800, 1200}) {
            // The answer is set before each root, because each new root loads the overview when it
            // starts.
            test->fault("/office/clients", 200, smallOverview());
            auto root = rootSignedInAs(*test, "twee@quorvel.test", width);
            filterBy(root.get(), clicks, shown, width >= OfficePage::wideFrom);
            // A failed check only returns from filterBy, so this stops before the second width
            // runs on top of a failure.
            if (QTest::currentTestFailed()) return;
        }
    }

    // The wide window's table: a header click sorts by that column (again: the other way), the
    // deadlines by day, a client without one first; the tasks by their number.
    void tableSorts_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("unsorted: the service's order") << 0 << 0 << all();
        // Names compare as text, so "Due in 14" comes before "Due in 7" because '1' sorts before
        // '7'.
        QTest::newRow("by name") << 0 << 1
                                 << QStringList{"Data entry", "Due in 14", "Due in 15", "Due in 7", "Due in 8", "Filed",
                                                "No activation", "Overdue", "Pending", "Two-step"};
        // Ascending by deadline: Two-step and Data entry, whose access is not OK, come first with
        // Pending and No activation, in the service's order, then Filed at −20, Overdue at −3, and
        // the DUE lines by days.
        QTest::newRow("by deadline") << 2 << 1
                                     << QStringList{"Two-step", "Pending", "No activation", "Data entry", "Filed",
                                                    "Overdue", "Due in 7", "Due in 8", "Due in 14", "Due in 15"};
        // The second click reverses the dated clients, and the undated ones, now last, keep the
        // service's order among themselves.
        QTest::newRow("by deadline, latest first")
            << 2 << 2
            << QStringList{"Due in 15", "Due in 14", "Due in 8", "Due in 7", "Overdue", "Filed", "Two-step", "Pending",
                           "No activation", "Data entry"};
        // Two clicks on the task column put "Due in 7" with its 4 first, and the clients with no
        // tasks keep the service's order.
        QTest::newRow("by tasks, most first")
            << 4 << 2
            << QStringList{"Due in 7", "Overdue", "Due in 8", "Due in 14", "Due in 15", "Filed", "Two-step", "Pending",
                           "No activation", "Data entry"};
    }
    void tableSorts() {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, shown);
        test->fault("/office/clients", 200, smallOverview());
        auto root = rootSignedInAs(*test, "twee@quorvel.test", 1200);
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(), all());
        QVERIFY(office->showsTable());
        // In the table layout no card labels exist at all.
        QVERIFY(office->findChildren<QLabel*>("clientName").isEmpty());
        QTableView* view = tableOf(office);
        QVERIFY(view && view->isVisible());
        for (int i = 0; i < clicks; ++i) clickHeader(view, column);
        QCOMPARE(office->shownClients(), shown);
        // What a row says of a client.
        const int row = rowOf(view, "Due in 7");
        QVERIFY(row >= 0);
        // The service's role MANAGER is shown as "Manager".
        QCOMPARE(view->model()->index(row, 1).data().toString(), QString("Manager"));
        // The deadline column shows the ISO date seven days from today, matching vat("DUE", 7).
        QCOMPARE(view->model()->index(row, 2).data().toString(),
                 QDate::fromString(amsterdamToday(), Qt::ISODate).addDays(7).toString(Qt::ISODate));
        QCOMPARE(view->model()->index(row, 3).data().toString(), QString("VAT Q3 2026: 7 days left"));
        QCOMPARE(view->model()->index(row, 4).data().toString(), QString("4"));
    }

    // Ctrl+F from anywhere on the page goes to the table's search; typing narrows the rows, also
    // within a filter.
    void ctrlFSearchesTheTable() {
        // The page is loaded with smallOverview on a wide window, so the table and its search
        // exist.
        test->fault("/office/clients", 200, smallOverview());
        auto root = rootSignedInAs(*test, "twee@quorvel.test", 1200);
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(), all());
        auto* refresh = office->findChild<QPushButton*>("refresh");
        // The window is activated so the refresh button can really take focus before the shortcut
        // is sent.
        root->activateWindow();
        refresh->setFocus();
        QTRY_VERIFY(refresh->hasFocus());
        // Ctrl+F goes to the refresh button, not the table, to show that the shortcut works from
        // anywhere on the page.
        QTest::keyClick(refresh, Qt::Key_F, Qt::ControlModifier);
        auto* search = office->findChild<QWidget*>("clientTable")->findChild<QLineEdit*>("bookSearch");
        QVERIFY(search);
        QTRY_VERIFY(search->hasFocus());
        // The lowercase text still matches "Due in 14" and "Due in 15", and "Due in 7" drops out
        // because "due in 1" is not part of it.
        QTest::keyClicks(search, "due in 1");
        QCOMPARE(office->shownClients(), (QStringList{"Due in 14", "Due in 15"}));
        // The tasks filter applies on top of the search: "Due in 7" has the only task but does not
        // match, so nothing shows.
        QTest::mouseClick(office->findChild<QPushButton*>("box:openTasks"), Qt::LeftButton);
        QCOMPARE(office->shownClients(), QStringList{});
        // Clearing the search keeps the filter, so the one client with tasks returns.
        search->clear();
        QCOMPARE(office->shownClients(), QStringList{"Due in 7"});
    }

    // Enter on a row, or a click, opens that client as its card would, whatever the sort.
    void theTableOpensAClient_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Enter") << true;
        QTest::newRow("click") << false;
    }
    void theTableOpensAClient() {
        QFETCH(bool, byKey);
        // The demo bookkeeper at 1200 wide gets the table with the three demo clients.
        auto root = rootSignedInAs(*demo, "office@quorvel.test", 1200);
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(),
                     QStringList({"Kapsalon Noor", "Schildersbedrijf Mulder", "Van Dijk & Bakker"}));
        QTableView* view = tableOf(office);
        clickHeader(view, 0);
        // Two clicks on the name header sort it descending, so the row order no longer matches the
        // service's.
        clickHeader(view, 0);
        QCOMPARE(office->shownClients(),
                 QStringList({"Van Dijk & Bakker", "Schildersbedrijf Mulder", "Kapsalon Noor"}));
        // The row comes from the sorted view, so opening it must reach the right client whatever
        // the order.
        const int row = rowOf(view, "Schildersbedrijf Mulder");
        if (byKey) {
            // The view gets focus and the current index before Return, so the key acts on that
            // row.
            view->setFocus();
            view->setCurrentIndex(view->model()->index(row, 0));
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            // The click lands at the centre of the name cell of that row.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        }
        QTRY_COMPARE(root->screenName(), QString("home"));
        QCOMPARE(root->state().organization->value("name").toString(), QString("Schildersbedrijf Mulder"));
    }

    // The window's width picks the cards or the table, and a resize switches between them.
    void widthPicksCardsOrTable() {
        // The overview is answered before the root starts, as in the other tests using
        // smallOverview.
        test->fault("/office/clients", 200, smallOverview());
        auto root = rootSignedInAs(*test, "twee@quorvel.test", 800);
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(), all());
        QVERIFY(!office->showsTable());
        // At 800 wide each of the ten clients has its own card label.
        QCOMPARE(office->findChildren<QLabel*>("clientName").size(), 10);
        QVERIFY(!office->findChild<QWidget*>("clientTable")->isVisible());
        // Resizing the root alone must switch the layout, without a reload, as the unchanged
        // client list shows.
        root->resize(1200, 800);
        QTRY_VERIFY(office->showsTable());
        QTRY_VERIFY(office->findChild<QWidget*>("clientTable")->isVisible());
        QCOMPARE(office->shownClients(), all());
        // The cards are removed in the table layout, not only hidden.
        QTRY_VERIFY(office->findChildren<QLabel*>("clientName").isEmpty());
        // Narrowing again brings back cards, and the table is hidden.
        root->resize(800, 800);
        QTRY_VERIFY(!office->showsTable());
        QCOMPARE(office->shownClients(), all());
        QVERIFY(!office->findChild<QWidget*>("clientTable")->isVisible());
    }

    // What a card shows: the VAT line by status with its colour (7 days left warns, 8 do not),
    // the request for two-step sign-in in place of figures, the role's refusal, the tasks.
    void cards_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("role");
        // The %1 is filled with the deadline three days back, the date smallOverview gives
        // "Overdue".
        QTest::newRow("overdue") << "Overdue" << "VAT Q3 2026 overdue (%1)" << "error";
        QTest::newRow("7 days") << "Due in 7" << "VAT Q3 2026: 7 days left" << "warning";
        // Eight days left is not a warning, so the label has no role.
        QTest::newRow("8 days") << "Due in 8" << "VAT Q3 2026: 8 days left" << "";
        QTest::newRow("filed") << "Filed" << "VAT Q3 2026 filed" << "success";
        QTest::newRow("two-step") << "Two-step" << "Turn on two-step sign-in to see figures." << "warning";
        // NO_FIGURES access shows the role's refusal in a muted label instead of the VAT line.
        QTest::newRow("no figures for the role") << "Data entry" << "Your role does not show this client’s figures."
                                                 << "muted";
        // Pending has no VAT line in smallOverview, so no figures text is expected and the role is
        // not checked.
        QTest::newRow("no VAT yet") << "Pending" << "" << "";
    }
    void cards() {
        QFETCH(QString, name);
        QFETCH(QString, figures);
        QFETCH(QString, role);
        test->fault("/office/clients", 200, smallOverview());
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(), all());
        QWidget* card = cardOf(office, name);
        // Only the overdue row has a %1; every other expected text is used as it stands.
        const QString expected =
            figures.contains("%1") ? figures.arg(QDate::fromString(amsterdamToday(), Qt::ISODate).addDays(-3).toString(Qt::ISODate))
                                   : figures;
        const QStringList shown = texts(card, "figures");
        // Joining with "" lets a card with no visible figures label match an empty expected text.
        QCOMPARE(shown.join(""), expected);
        // The role is read from the card's figures label, and only when some text is expected.
        if (!expected.isEmpty()) QCOMPARE(card->findChild<QLabel*>("figures")->property("role").toString(), role);
        // The high-severity task shows its kind and its count of four.
        if (name == "Due in 7") QCOMPARE(texts(card, "taskHigh"), QStringList{"Bank lines to check · 4"});
    }

    // A client whose business the account does not have opens nothing.
    void aClientNotInTheListOpensNothing() {
        // The overview's client ids need not be businesses of this account, so opening one has
        // nothing to reach.
        test->fault("/office/clients", 200, smallOverview());
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(), all());
        QTest::mouseClick(cardOf(office, "Overdue"), Qt::LeftButton);
        // There is nothing to wait for, so a fixed pause gives a wrongly opened client time to
        // show before checking it did not.
        QTest::qWait(300);
        QCOMPARE(root->screenName(), QString("office"));
        // A client that cannot be opened shows no error either.
        QVERIFY(office->errorShown().isEmpty());
    }

    void aFailedLoadSaysSo() {
        // A 500 on the overview must leave the page with its error and no clients.
        test->fault("/office/clients", 500);
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->errorShown(), QString("Could not load the overview"));
        QVERIFY(office->shownClients().isEmpty());
    }

    // "My account" opens the account page over the office, with no business section.
    void myAccountOpensTheAccountPage() {
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTest::mouseClick(office->findChild<QPushButton*>("myAccount"), Qt::LeftButton);
        // The account page is pushed as the one page over the office.
        QTRY_COMPARE(root->pages().depth(), 1);
        QLabel* email = nullptr;
        // The assignment inside the condition keeps the label so its text can be checked once it
        // appears.
        QTRY_VERIFY((email = root->pages().top()->findChild<QLabel*>("email")) && email->text() == "twee@quorvel.test");
    }

    // Sign-out returns to the sign-in screen without asking, and the old token no longer works.
    void signOutEndsTheSessionOnTheService() {
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        // The token is read only after the root has one, so the service calls below use the
        // session just restored.
        QTRY_VERIFY(root->api().token.has_value());
        const QByteArray token = root->api().token->toUtf8();
        // The token works before signing out, so the 401 afterwards shows the sign-out ended it.
        QCOMPARE(test->call("GET", "/organizations", {}, token).status, 200);
        QTest::mouseClick(office->findChild<QPushButton*>("signOut"), Qt::LeftButton);
        QTRY_COMPARE(root->screenName(), QString("sign-in"));
        // The same token is refused once the office has signed out.
        QCOMPARE(test->call("GET", "/organizations", {}, token).status, 401);
    }

    // Signing out still works when the service refuses the logout.
    void signOutWhenTheServiceFails() {
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        // The logout fails only after the office has loaded, so the rest of the session still
        // works.
        test->fault("/auth/logout", 500);
        QTest::mouseClick(office->findChild<QPushButton*>("signOut"), Qt::LeftButton);
        QTRY_COMPARE(root->screenName(), QString("sign-in"));
        // The root drops its token even though the service refused the logout.
        QVERIFY(!root->api().token);
    }
};

QTEST_MAIN(TestOffice)
#include "test_office.moc"
