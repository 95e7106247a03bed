// The business's records in the real window against the stand-in service: reached from home's link
// and from the shell's section, the previous VAT return filed through the guide and recorded (a
// reference too short records nothing, a second recording is refused on the page), after which the
// period shows filed and a bank booking in it is refused with the service's text; only the owner
// is offered the filing, and the service refuses it to anybody else.
#include "bank/bank_review.h"
#include "books/vat_guide.h"
#include "core/json.h"
#include "home/desktop_shell.h"
#include "home/home.h"
#include "records/business_records.h"
#include "screen_session.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

class TestRecords : public QObject, ScreenSession {
    Q_OBJECT

    QJsonObject org;
    QByteArray bearer;

    QString base() const { return "/organizations/" + js::text(org, "id"); }
    QJsonObject held(const QString& path) const { return service->call("GET", base() + path, {}, bearer).json.toObject(); }

    void signInAs(const char* email) {
        bearer = service->signIn(email);
        api->token = QString::fromUtf8(bearer);
        org = service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject();
    }

    // The texts of the visible labels of that name on the page, in order.
    static QStringList visibleTexts(QWidget* page, const char* name) {
        QStringList texts;
        for (auto* label : page->findChildren<QLabel*>(name))
            if (label->isVisible()) texts << label->text();
        return texts;
    }
    static QPushButton* visibleButton(QWidget* page, const char* name) {
        for (auto* button : page->findChildren<QPushButton*>(name))
            if (button->isVisible()) return button;
        return nullptr;
    }
    // The header texts of the sections, in order.
    static QStringList sectionTitles(QWidget* page) {
        QStringList titles;
        for (auto* button : page->findChildren<QPushButton*>("sectionHeader"))
            if (button->isVisible()) titles << button->text().mid(2);
        return titles;
    }
    // The row of the previous VAT period: its label and what it says.
    static QStringList previousPeriod(QWidget* page) {
        for (auto* row : page->findChildren<QWidget*>("previousVatStatus"))
            if (row->isVisible()) return visibleTexts(row, "rowTitle") + visibleTexts(row, "rowSubtitle");
        return {};
    }
    BusinessRecords* loaded(QWidget* within) {
        BusinessRecords* page = nullptr;
        if (!QTest::qWaitFor([&] {
                page = within->findChild<BusinessRecords*>();
                if (!page || !page->isVisible() || page->findChild<QProgressBar*>("reloading")->isVisible()) return false;
                for (auto* vat : page->findChildren<QWidget*>("records:vat"))
                    if (vat->isVisible()) return true;
                return false;
            }))
            qWarning("the records did not load");
        return page;
    }
    // Fills in the recording dialog and answers it.
    void answerDialog(const QString& reference, bool submitted, const QString& button) {
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        QCOMPARE(dialog->objectName(), QString("recordFilingDialog"));
        QVERIFY(dialog->findChild<QLabel*>("filingToPay")->text().startsWith("To pay (5g): "));
        QTest::keyClicks(dialog->findChild<QLineEdit*>("filingReference"), reference);
        if (submitted) QTest::mouseClick(dialog->findChild<QCheckBox*>("filingSubmitted"), Qt::LeftButton);
        QTest::mouseClick(dialogButton(dialog, button), Qt::LeftButton);
        QTRY_VERIFY(!openDialog());
    }
    QString q1Status() const { return js::str(held("/vat/2026-02-15"), "status"); }

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void init() {
        startSession(false);
        service->pinClock("2026-05-10T10:00:00Z");
        fixedClock().at = QDateTime(QDate(2026, 5, 10), QTime(10, 0), Qt::UTC);
    }
    void cleanup() {
        endSession();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // Home's "View my records": every section with its count, then the previous quarter filed step
    // by step through the guide and recorded; a reference of two characters records nothing, and
    // a second recording is refused on the page before any dialog.
    void fileThePreviousReturnFromHomesLink() {
        signInAs("demo@quorvel.test");
        auto* home = new Home(*api, org, false);
        stack = showOnStack(window, home, 800, 900);
        QPushButton* link = nullptr;
        QTRY_VERIFY((link = child<QPushButton>("viewRecords")) && link->isVisible());
        QCOMPARE(link->text(), QString("View my records"));
        QTest::mouseClick(link, Qt::LeftButton);
        BusinessRecords* page = loaded(window.get());
        QVERIFY(page);
        QCOMPARE(stack->top(), page);
        QCOMPARE(sectionTitles(page), (QStringList{"Documents (0)", "Sales days (2)", "Open bank entries (2)",
                                                   "Supplier invoices due (1)", "Customer invoices due (0)",
                                                   "Supplier refunds due (0)", "Customer refunds due (0)",
                                                   "Result this year", "VAT status"}));
        QCOMPARE(visibleTexts(page->findChild<QWidget*>("records:supplierInvoices"), "rowTitle"),
                 QStringList{"Meelfabriek Holland · MF-1001"});
        QCOMPARE(previousPeriod(page), (QStringList{"Q1 2026", "Not yet recorded as filed"}));

        // The guide for the first quarter; "I submitted the return" leads to the recording.
        QTest::mouseClick(visibleButton(page, "fileStepByStep"), Qt::LeftButton);
        VatFilingGuide* guide = nullptr;
        QTRY_VERIFY((guide = qobject_cast<VatFilingGuide*>(stack->top())) && guide->isVisible());
        QTest::mouseClick(guide->findChild<QPushButton*>("submitted"), Qt::LeftButton);
        answerDialog("  AB ", true, "Record");
        QCOMPARE(q1Status(), QString("OPEN"));

        QTest::mouseClick(visibleButton(page, "recordFiled"), Qt::LeftButton);
        answerDialog("OB-2026-Q1", false, "Record");  // the box left unticked
        QCOMPARE(q1Status(), QString("OPEN"));

        QTest::mouseClick(visibleButton(page, "recordFiled"), Qt::LeftButton);
        answerDialog(" OB-2026-Q1 ", true, "Record");
        QTRY_COMPARE(page->infoShown(), QString("Recorded. The period is closed."));
        QCOMPARE(q1Status(), QString("FILED"));
        QCOMPARE(js::str(held("/vat/2026-02-15"), "reference"), QString("OB-2026-Q1"));
        QTRY_COMPARE(previousPeriod(page), (QStringList{"Q1 2026", "Filed · reference OB-2026-Q1"}));

        QTest::mouseClick(visibleButton(page, "recordFiled"), Qt::LeftButton);
        QTRY_COMPARE(page->infoShown(), QString("This return is already recorded."));
        QVERIFY(!openDialog());
    }

    // The cash box of the money tile opens the records too; back on home, they are gone.
    void cashBoxOpensTheRecords() {
        signInAs("demo@quorvel.test");
        auto* home = new Home(*api, org, false);
        stack = showOnStack(window, home, 800, 900);
        QWidget* cashBox = nullptr;
        QTRY_VERIFY((cashBox = child<QWidget>("cashBox")) && cashBox->isVisible());
        QCOMPARE(cashBox->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(cashBox, Qt::LeftButton);
        BusinessRecords* page = loaded(window.get());
        QVERIFY(page);
        QCOMPARE(stack->top(), page);
        QCOMPARE(visibleTexts(page, "recordsName"), QStringList{js::str(org, "name")});
        page->back();
        QTRY_VERIFY(window->findChildren<BusinessRecords*>().isEmpty());
    }

    // In the wide window: the bank lines read before the filing; the quarter recorded as filed from
    // the shell's records section; booking one of its lines after that is refused with the
    // service's text, and the line stays open.
    void filedQuarterRefusesABankBookingInTheShell() {
        signInAs("demo@quorvel.test");
        auto* home = new Home(*api, org, false);
        stack = showOnStack(window, home, 1320, 900);
        QTRY_VERIFY(home->shell());

        // The bank lines, read while the quarter is still open.
        QPushButton* bankbook = nullptr;
        QTRY_VERIFY((bankbook = home->shell()->findChild<QPushButton*>("section:bankbook")) && bankbook->isVisible());
        QTest::mouseClick(bankbook, Qt::LeftButton);
        PageStack* books = home->shell()->keyFor("bankbook");
        QPushButton* review = nullptr;
        QTRY_VERIFY((review = books->findChild<QPushButton*>("bankReview")) && review->isVisible());
        QTest::mouseClick(review, Qt::LeftButton);
        BankReviewPage* lines = nullptr;
        QTRY_VERIFY((lines = qobject_cast<BankReviewPage*>(books->top())) && lines->model()->total() > 0);
        int march = -1;
        for (int i = 0; i < lines->model()->rowCount(); ++i) {
            const QJsonObject t = lines->model()->line(i);
            if (js::str(t, "booking_date").startsWith("2026-03-02") && !js::flag(t, "bookingBlocked")) march = i;
        }
        QVERIFY(march >= 0);
        const QString id = js::text(lines->model()->line(march), "id");

        // The records section: the quarter recorded as filed.
        QPushButton* entry = nullptr;
        QTRY_VERIFY((entry = home->shell()->findChild<QPushButton*>("section:records")) && entry->isVisible());
        QTest::mouseClick(entry, Qt::LeftButton);
        BusinessRecords* page = loaded(home->shell()->keyFor("records"));
        QVERIFY(page);
        QTest::mouseClick(visibleButton(page, "recordFiled"), Qt::LeftButton);
        answerDialog("OB-2026-Q1", true, "Record");
        QTRY_COMPARE(previousPeriod(page), (QStringList{"Q1 2026", "Filed · reference OB-2026-Q1"}));

        // Back to the lines read before: the booking is refused by the service.
        QTest::mouseClick(bankbook, Qt::LeftButton);
        auto* list = lines->findChild<QListView*>("openLines");
        const QModelIndex index = lines->model()->index(march, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        BookSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = window->findChild<BookSheet*>("bookSheet")) && sheet->isVisible());
        auto* category = sheet->findChild<QComboBox*>("category");
        category->setFocus();
        QTest::keyClick(category, Qt::Key_Down);
        auto* book = sheet->findChild<QPushButton*>("bookLine");
        QVERIFY(book->isEnabled());
        QTest::mouseClick(book, Qt::LeftButton);
        auto* error = sheet->findChild<QLabel*>("sheetError");
        QTRY_VERIFY(error->isVisible());
        const QJsonObject refused =
            service->call("POST", base() + "/bank/transactions/" + id + "/book", {{"category", sheet->category()}}, bearer).json.toObject();
        QCOMPARE(js::str(refused, "message"), QString("PERIOD_FILED"));
        QCOMPARE(error->text(), QString("This day falls in a VAT period that is already filed; nothing can be booked in it."));
        bool stillOpen = false;
        for (const QJsonValue& t : service->call("GET", base() + "/bank/transactions?status=OPEN", {}, bearer).json.toArray())
            stillOpen = stillOpen || js::text(t.toObject(), "id") == id;
        QVERIFY(stillOpen);
    }

    // Only the owner is offered the filing; the service refuses a recording by anybody else.
    void onlyTheOwnerFiles_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("offered");
        QTest::newRow("owner") << "demo@quorvel.test" << true;
        QTest::newRow("manager") << "manager@quorvel.test" << false;
        QTest::newRow("view only") << "reviewer@quorvel.test" << false;
        QTest::newRow("bookkeeper") << "boekhouder@quorvel.test" << false;
    }
    void onlyTheOwnerFiles() {
        QFETCH(QString, email);
        QFETCH(bool, offered);
        signInAs(qPrintable(email));
        auto* page = new BusinessRecords(Business(*api, org));
        stack = showOnStack(window, new QWidget, 800, 900);
        stack->push(page);
        QVERIFY(loaded(window.get()));
        QCOMPARE(bool(visibleButton(page, "recordFiled")), offered);
        QCOMPARE(bool(visibleButton(page, "fileStepByStep")), offered);
        QVERIFY(page->findChild<QWidget*>("vatStatus")->isVisible());
        // The VAT filings beside the return are open to everyone who sees the records.
        QPushButton* extras = visibleButton(page, "vatExtras");
        QVERIFY(extras);
        QTest::mouseClick(extras, Qt::LeftButton);
        QTRY_VERIFY(window->findChild<QWidget*>("vatExtraPage") && window->findChild<QWidget*>("vatExtraPage")->isVisible());
        const auto reply = service->call("POST", base() + "/vat-filings",
                                         {{"date", "2026-02-15"}, {"reference", "OB-2026-Q1"}, {"confirmSubmitted", true}}, bearer);
        QCOMPARE(reply.status, offered ? 201 : 403);
    }
};

QTEST_MAIN(TestRecords)
#include "test_records.moc"
