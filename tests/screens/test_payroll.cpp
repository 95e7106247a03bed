// Payroll as the owner uses it against the stand-in: the employees tile opens the payroll, a month
// is chosen and calculated, posted, and its wages found in the journal; a payslip saved as PDF and
// read back; the month picker across the turn of a year; the filing guide's masked citizen service
// number and its copy; reversing a month with a reason.
#include "books/book_period.h"
#include "books/journal_book.h"
#include "core/formats.h"
#include "core/json.h"
#include "home/home.h"
#include "payroll/filing_guide.h"
#include "payroll/payroll_page.h"
#include "payroll/payroll_rules.h"
#include "payroll/payroll_run_page.h"
#include "file_dialogs.h"
#include "screen_session.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QBuffer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The current year in the Netherlands, as the service's seed saw it (hours from January on).
int seedYear() { return QDateTime::currentDateTimeUtc().addSecs(3600).date().year(); }

QString monthOf(int year, int month) { return QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0')); }

// Every text a widget tree shows or names: labels, buttons, tooltips and accessible names.
QStringList textsUnder(const QWidget* root) {
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>()) texts << label->text() << label->accessibleName();
    for (auto* button : root->findChildren<QAbstractButton*>())
        texts << button->text() << button->accessibleName() << button->toolTip();
    return texts;
}

// The month entries of the open month sheet, in the order shown, and the one marked.
struct SheetMonths {
    QStringList months;
    QString marked;
};
SheetMonths sheetMonths() {
    SheetMonths out;
    for (auto* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String("monthSheet") && widget->isVisible())
            for (auto* entry : widget->findChildren<QPushButton*>())
                if (entry->objectName().startsWith(QLatin1String("month:"))) {
                    out.months << entry->objectName().mid(6);
                    if (entry->isChecked()) out.marked = entry->objectName().mid(6);
                }
    return out;
}

QPushButton* sheetEntry(const QString& month) {
    for (auto* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String("month:") + month && widget->isVisible())
            return qobject_cast<QPushButton*>(widget);
    return nullptr;
}

}  // namespace

class TestPayroll : public QObject, ScreenSession {
    Q_OBJECT

    SnackBarHost* snacks = nullptr;
    QString org;
    QByteArray bearer;

    QJsonObject signIn(const QString& email = QStringLiteral("demo@quorvel.test")) {
        bearer = service->signIn(email);
        api->token = QString::fromUtf8(bearer);
        const auto list = service->call("GET", "/organizations", {}, bearer).json.toArray();
        const QJsonObject record = list.isEmpty() ? QJsonObject() : list.first().toObject();
        org = js::text(record, "id");
        return record;
    }

    QString base() const { return QStringLiteral("/organizations/") + org; }

    // A month calculated (and posted when asked) through the service, as the owner; its record.
    QJsonObject calculated(const QString& month, bool post) {
        QJsonObject run = service->call("POST", base() + "/payroll/runs", {{"month", month}}, bearer).json.toObject();
        if (post) run = service->call("POST", base() + "/payroll/runs/" + js::str(run, "id") + "/post", {}, bearer).json.toObject();
        return run;
    }

    QJsonObject runRecord(const QString& id) {
        return service->call("GET", base() + "/payroll/runs/" + id, {}, bearer).json.toObject();
    }

    void showOver(QWidget* base, int width = 800) {
        setMessenger(nullptr);
        stack = showOnStack(window, base, width, 900);
        snacks = new SnackBarHost(window.get());
        setMessenger(snacks);
    }

    template <class P>
    P* pushed(P* page) {
        showOver(new QWidget);
        stack->push(page);
        QCoreApplication::processEvents();
        return page;
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void init() {
        startSession(false);
        fixedClock().at = QDateTime(QDate(seedYear(), 2, 15), QTime(12, 0), Qt::UTC);
    }

    void cleanup() {
        setMessenger(nullptr);
        endSession();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        fixedClock().at = QDateTime::currentDateTimeUtc();
    }

    // From home's employees tile: the employees with their status, January chosen in the month
    // sheet (preselected as the month before), its totals as the service calculated them, posted
    // after the confirmation, and the month's wages entry in the journal of the books.
    void calculatePostAndFindTheWagesInTheJournal() {
        const QJsonObject record = signIn();
        auto* home = new Home(*api, record, false);
        showOver(home, 800);
        QPushButton* tile = nullptr;
        QTRY_VERIFY((tile = child<QPushButton>("employeesTile")) && tile->isVisible());
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<PayrollPage*>(stack->top()));
        auto* page = stack->top();
        QPushButton* calculate = nullptr;
        QTRY_VERIFY((calculate = page->findChild<QPushButton*>("calculateMonth")) && calculate->isVisible());
        QTRY_COMPARE(page->findChildren<QWidget*>(QRegularExpression("^employee:")).size(), 4);
        QStringList lines;
        for (auto* line : page->findChildren<QLabel*>("employeeLine")) lines << line->text();
        QCOMPARE(lines, (QStringList{"Bakker · € 16,50/hour · Employed", "Verkoper · € 14,50/hour · Employed",
                                     "Bedrijfsleider · € 48,00/hour · Employed", "Hulpbakker · € 14,71/hour · Left"}));
        QVERIFY(page->findChild<QLabel*>("noMonths")->isVisible());
        QVERIFY(!page->findChild<QWidget*>("taxNumberCard")->isVisible());  // the demo business has its number

        QTest::mouseClick(calculate, Qt::LeftButton);
        const QString january = monthOf(seedYear(), 1);
        QTRY_COMPARE(sheetMonths().marked, january);
        QTest::mouseClick(sheetEntry(january), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<PayrollRunPage*>(stack->top()));
        auto* runPage = stack->top();
        QLabel* net = nullptr;
        QTRY_VERIFY((net = runPage->findChild<QLabel*>("total:net")) && net->isVisible());
        const QJsonArray runs = service->call("GET", base() + "/payroll/runs", {}, bearer).json.toArray();
        QCOMPARE(runs.size(), 1);
        const QJsonObject totals = js::object(runs.first().toObject(), "totals");
        QCOMPARE(net->text(), euroCents(totals.value("net")));
        QCOMPARE(runPage->findChild<QLabel*>("total:gross")->text(), euroCents(totals.value("gross")));
        QVERIFY(!runPage->findChild<QLabel*>("total:holidayPaid")->isVisible());  // not the payout month
        QCOMPARE(runPage->findChild<QWidget*>("payslips")->findChildren<QPushButton*>().size(), 3);

        QPushButton* post = runPage->findChild<QPushButton*>("postRun");
        QVERIFY(post->isVisible());
        QTest::mouseClick(post, Qt::LeftButton);
        AwaitedDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = openDialog()));
        QTest::mouseClick(dialogButton(confirm, "Post"), Qt::LeftButton);
        QTRY_VERIFY(runPage->findChild<QPushButton*>("fileReturn")->isVisible());
        QVERIFY(!post->isVisible());
        QCOMPARE(js::str(runRecord(js::str(runs.first().toObject(), "id")), "status"), QString("POSTED"));

        // Back on the payroll page the month shows as posted; back home, the journal holds the wages.
        QVERIFY(qobject_cast<Page*>(runPage)->back());
        QTRY_COMPARE(stack->top(), page);
        QPushButton* row = nullptr;
        QTRY_VERIFY((row = page->findChild<QPushButton*>("run:" + js::str(runs.first().toObject(), "id"))) &&
                    row->text().contains("Posted · net " + euroCents(totals.value("net"))));
        QVERIFY(qobject_cast<Page*>(page)->back());
        QTRY_COMPARE(stack->depth(), 0);
        bookPeriod().set(periodFor("lastMonth"));  // January, on the clock of February
        QTest::mouseClick(child<QPushButton>("booksAndReports"), Qt::LeftButton);
        QPushButton* journalEntry = nullptr;
        QTRY_VERIFY((journalEntry = stack->top()->findChild<QPushButton*>("section:journal")));
        QTest::mouseClick(journalEntry, Qt::LeftButton);
        JournalBook* journal = nullptr;
        QTRY_VERIFY((journal = stack->top()->findChild<JournalBook*>()) || (journal = qobject_cast<JournalBook*>(stack->top())));
        QTRY_VERIFY(journal->journal() && journal->journal()->model()->visibleCount() > 0);
        QTest::keyClicks(journal->journal()->searchField(), "Salarissen " + january);
        QTRY_COMPARE(journal->journal()->model()->visibleCount(), 1);
        const books::JournalEntry& entry = journal->journal()->model()->visibleEntry(0);
        qint64 wages = 0;
        for (const auto& line : entry.lines)
            if (line.code == "4010") wages += line.debit;
        QCOMPARE(wages, static_cast<qint64>(totals.value("gross").toDouble()));
    }

    // A payslip is saved through the save dialog under a safe name and reads back as a one-page PDF
    // of that employee, the citizen service number only masked.
    void payslipIsSavedAsPdfAndReadsBack() {
        signIn();
        auto* save = install(platform().saveDialog_, new CapturingSave);
        const QJsonObject run = calculated(monthOf(seedYear(), 1), false);
        auto* page = pushed(new PayrollRunPage(Business(*api, QJsonObject{{"id", org}, {"role", "OWNER"}}), js::str(run, "id")));
        QString sanne;
        for (const QJsonValue& s : run.value("slips").toArray())
            if (js::str(s.toObject(), "full_name") == "Sanne de Vries") sanne = js::str(s.toObject(), "id");
        QPushButton* slip = nullptr;
        QTRY_VERIFY((slip = page->findChild<QPushButton*>("payslip:" + sanne)) && slip->isVisible());
        QVERIFY(slip->text().startsWith("Sanne de Vries\n"));
        QTest::mouseClick(slip, Qt::LeftButton);
        QTRY_COMPARE(save->calls, 1);
        QCOMPARE(save->name, "loonstrook-" + monthOf(seedYear(), 1) + "-Sanne de Vries.pdf");
        QCOMPARE(save->mime, QString("application/pdf"));
        QBuffer buffer(&save->bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument pdf;
        pdf.load(&buffer);
        QTRY_COMPARE(pdf.status(), QPdfDocument::Status::Ready);
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.getAllText(0).text();
        QVERIFY2(text.contains("Sanne de Vries"), qPrintable(text));
        QVERIFY(text.contains("Loonstrook " + monthOf(seedYear(), 1)));
        QVERIFY(text.contains("*****6782"));
        QVERIFY(!text.contains("123456782"));
    }

    // The file name of a typed name keeps only what a file name may hold: separators and reserved
    // characters go, a name with accents stays as typed.
    void payslipNameIsSafe() {
        QCOMPARE(payroll::payslipFileName("2026-05", QString::fromUtf8("Zoë Çelik")),
                 QString::fromUtf8("loonstrook-2026-05-Zoë Çelik.pdf"));
        QCOMPARE(payroll::payslipFileName("2026-05", "A/B: \"C\"?"), QString("loonstrook-2026-05-AB C.pdf"));
        QCOMPARE(payroll::payslipFileName("2026-05", "..\\con"), QString("loonstrook-2026-05-..con.pdf"));
    }

    // The month picker offers the twelve months up to and including today's, newest first, with
    // the month before marked, also across the turn of a year; dismissed, nothing is calculated.
    void monthPickerAcrossTheTurnOfAYear_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("marked");
        QTest::newRow("January: December of the year before marked")
            << QDateTime(QDate(2027, 1, 10), QTime(12, 0), Qt::UTC) << "2027-01" << "2026-02" << "2026-12";
        QTest::newRow("February of the new year") << QDateTime(QDate(2027, 2, 3), QTime(9, 0), Qt::UTC) << "2027-02"
                                                  << "2026-03" << "2027-01";
        QTest::newRow("New Year's night in Amsterdam, still the old year in UTC")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 30), Qt::UTC) << "2027-01" << "2026-02" << "2026-12";
        QTest::newRow("December") << QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC) << "2026-12" << "2026-01"
                                  << "2026-11";
    }
    void monthPickerAcrossTheTurnOfAYear() {
        QFETCH(QDateTime, now);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, marked);
        fixedClock().at = now;
        signIn();
        auto* page = pushed(new PayrollPage(Business(*api, QJsonObject{{"id", org}, {"role", "OWNER"}})));
        QPushButton* calculate = nullptr;
        QTRY_VERIFY((calculate = page->findChild<QPushButton*>("calculateMonth")) && calculate->isVisible() &&
                    calculate->isEnabled());
        QTest::mouseClick(calculate, Qt::LeftButton);
        QTRY_COMPARE(sheetMonths().months.size(), 12);
        const SheetMonths shown = sheetMonths();
        QCOMPARE(shown.months.first(), first);
        QCOMPARE(shown.months.last(), last);
        QCOMPARE(shown.marked, marked);
        for (int i = 1; i < shown.months.size(); ++i) QVERIFY(shown.months[i - 1] > shown.months[i]);
        // Dismissed: no month is calculated.
        QWidget* sheet = sheetEntry(first)->window();
        QTest::keyClick(sheetEntry(first), Qt::Key_Escape);
        QTRY_VERIFY(sheetMonths().months.isEmpty());
        Q_UNUSED(sheet);
        QCoreApplication::processEvents();
        QCOMPARE(service->call("GET", base() + "/payroll/runs", {}, bearer).json.toArray().size(), 0);
    }

    // The filing guide shows the citizen service number masked everywhere and copies the full
    // number only from its chip; an employee without one shows the warning and no chip.
    void filingGuideMasksTheBsnAndCopiesItOnRequest() {
        signIn();
        auto* clipboard = install(platform().clipboard_, new RecordingClipboard);
        const QJsonObject run = calculated(monthOf(seedYear(), 1), true);
        auto* page = pushed(new PayrollRunPage(Business(*api, QJsonObject{{"id", org}, {"role", "OWNER"}}), js::str(run, "id")));
        QPushButton* file = nullptr;
        QTRY_VERIFY((file = page->findChild<QPushButton*>("fileReturn")) && file->isVisible());
        QTest::mouseClick(file, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<PayrollFilingGuide*>(stack->top()));
        auto* guide = stack->top();
        const QJsonObject filing = service->call("GET", base() + "/payroll/runs/" + js::str(run, "id") + "/filing", {}, bearer)
                                       .json.toObject();
        QCOMPARE(guide->findChild<QLabel*>("toPay")->text(), euroCents(js::object(filing, "totals").value("toPay")));
        QCOMPARE(guide->findChild<QLabel*>("deadline")->text(), "Due by " + l10n::ltr(js::str(filing, "deadline")));
        QPushButton* bsn = guide->findChild<QPushButton*>("copy:0:bsn");
        QVERIFY(bsn);
        QCOMPARE(bsn->text(), "BSN " + l10n::ltr(QString::fromUtf8("•••••6782")));
        for (const QString& text : textsUnder(guide)) QVERIFY2(!text.contains("123456782"), qPrintable(text));
        QVERIFY(!guide->findChild<QPushButton*>("copy:1:bsn"));  // Daan has none
        QCOMPARE(guide->findChild<QWidget*>("filingEmployee:1")->findChildren<QLabel*>("bsnMissing").size(), 1);
        QVERIFY(guide->findChild<QWidget*>("filingEmployee:1")->findChild<QLabel*>("bsnMissing")->isVisible());
        QVERIFY(!guide->findChild<QWidget*>("filingEmployee:0")->findChild<QLabel*>("bsnMissing"));

        QTest::mouseClick(bsn, Qt::LeftButton);
        QCOMPARE(clipboard->last, QString("123456782"));
        QTRY_COMPARE(snacks->current(), QString("Copied"));
        // A figure copies its whole euros alone.
        const QJsonObject sanne = filing.value("employees").toArray().first().toObject();
        QTest::mouseClick(guide->findChild<QPushButton*>("copy:0:loonLbPh"), Qt::LeftButton);
        QCOMPARE(clipboard->last, QString::number(static_cast<qint64>(sanne.value("loonLbPh").toDouble()) / 100));
        QTest::mouseClick(guide->findChild<QPushButton*>("copy:total:aof"), Qt::LeftButton);
        QCOMPARE(clipboard->last, QString::number(static_cast<qint64>(js::object(filing, "totals").value("aof").toDouble()) / 100));
    }

    void wholeEurosRoundDown() {
        QCOMPARE(payroll::wholeEuros(QJsonValue(250)), QString("2"));
        QCOMPARE(payroll::wholeEuros(QJsonValue(-150)), QString("-2"));
        QCOMPARE(payroll::wholeEuros(QJsonValue("250")), QString("0"));
        QCOMPARE(payroll::maskedBsn("123456782"), QString::fromUtf8("•••••6782"));
    }

    // Reversing asks for a reason and sends it as typed; cancelled, nothing is sent; done, the
    // page closes and the payroll page no longer lists the month.
    void reverseSendsTheReasonAndTheMonthGoes() {
        signIn();
        const QJsonObject run = calculated(monthOf(seedYear(), 1), true);
        auto* payrollPage = pushed(new PayrollPage(Business(*api, QJsonObject{{"id", org}, {"role", "OWNER"}})));
        QPushButton* row = nullptr;
        QTRY_VERIFY((row = payrollPage->findChild<QPushButton*>("run:" + js::str(run, "id"))) && row->isVisible());
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<PayrollRunPage*>(stack->top()));
        auto* page = stack->top();
        QPushButton* reverse = nullptr;
        QTRY_VERIFY((reverse = page->findChild<QPushButton*>("reverseRun")) && reverse->isVisible());

        QTest::mouseClick(reverse, Qt::LeftButton);
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog());
        QCoreApplication::processEvents();
        QCOMPARE(js::str(runRecord(js::str(run, "id")), "status"), QString("POSTED"));

        QTest::mouseClick(reverse, Qt::LeftButton);
        QTRY_VERIFY((dialog = openDialog()));
        QTest::keyClicks(dialog->findChild<QLineEdit*>("reverseReason"), "Verkeerd uurloon");
        QTest::mouseClick(dialog->findChild<QPushButton*>("confirmReverse"), Qt::LeftButton);
        QTRY_COMPARE(stack->top(), payrollPage);
        QCOMPARE(js::str(runRecord(js::str(run, "id")), "status"), QString("REVERSED"));
        QTRY_VERIFY(payrollPage->findChild<QLabel*>("noMonths")->isVisible());
        QTRY_VERIFY(!payrollPage->findChild<QPushButton*>("run:" + js::str(run, "id")));
    }

    // Posting runs once: while the post is on its way the button takes no second click.
    void postingTakesOneClick() {
        signIn();
        const QJsonObject run = calculated(monthOf(seedYear(), 1), false);
        auto* page = pushed(new PayrollRunPage(Business(*api, QJsonObject{{"id", org}, {"role", "OWNER"}}), js::str(run, "id")));
        QPushButton* post = nullptr;
        QTRY_VERIFY((post = page->findChild<QPushButton*>("postRun")) && post->isVisible());
        service->delay(base() + "/payroll/runs/" + js::str(run, "id") + "/post", 800);
        QTest::mouseClick(post, Qt::LeftButton);
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        QTest::mouseClick(dialogButton(dialog, "Post"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog());
        QVERIFY(!post->isEnabled());
        QTest::mouseClick(post, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!openDialog());
        QTRY_VERIFY(page->findChild<QPushButton*>("fileReturn")->isVisible());
        QCOMPARE(page->errorShown(), QString());
    }
};

QTEST_MAIN(TestPayroll)
#include "test_payroll.moc"
