// Employees as the owner enters and keeps them against the stand-in: a new employee added from a
// photo of the identity document (scanned), its BSN and home address and the work, from the payroll
// page's "Add employee"; a save that fails half-way and is pressed again leaves one employee; the
// employee's page opened from its row: hired, hours and travel for a month, hours on a public
// holiday, reported sick and back at work, and the month calculated with those extras; the tax data
// of an employee without BSN saved, after which "BSN still missing" is gone.
#include "core/json.h"
#include "payroll/add_employee_page.h"
#include "payroll/employee_page.h"
#include "payroll/payroll_page.h"
#include "payroll/payroll_rules.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "screen_session.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

constexpr int kAnswerMs = 20000;

class PickingPhotos : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList) override { co_return photo; }
    QCoro::Task<std::optional<PickedFile>> pickImage() override {
        ++picks;
        co_return photo;
    }
    std::optional<PickedFile> photo;
    int picks = 0;
};

// A PNG photo that the stand-in's scan reads as an identity document an employer may rely on (its
// reading follows from the bytes' digest: neither unreadable nor a driving licence).
QByteArray acceptablePhoto() {
    for (int shade = 0; shade < 256; ++shade) {
        QImage image(48, 30, QImage::Format_RGB32);
        image.fill(QColor(shade, 120, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const auto first = static_cast<unsigned char>(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).at(0));
        if (first % 5 != 0 && first % 4 != 1) return bytes;
    }
    return {};
}

void click(QAbstractButton* button) {
    QVERIFY(button);
    QTRY_VERIFY_WITH_TIMEOUT(button->isVisible() && button->isEnabled(), kAnswerMs);
    QTest::mouseClick(button, Qt::LeftButton);
}

QPushButton* sheetEntry(const QString& month) {
    for (auto* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String("month:") + month && widget->isVisible())
            return qobject_cast<QPushButton*>(widget);
    return nullptr;
}

// Types into the fields of the open dialog, in order, and presses Save.
void fillDialog(const QString& name, const QStringList& texts) {
    AwaitedDialog* dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = openDialog()) && dialog->objectName() == name, kAnswerMs);
    const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
    QCOMPARE(edits.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        edits[i]->clear();
        QTest::keyClicks(edits[i], texts[i]);
    }
    QTest::mouseClick(dialog->findChild<QPushButton*>("confirm"), Qt::LeftButton);
}

}  // namespace

class TestEmployees : public QObject, ScreenSession {
    Q_OBJECT

    QString org;
    QByteArray bearer;
    QJsonObject record;
    PickingPhotos* picker = nullptr;
    std::unique_ptr<FilePicker> desktopPicker;
    SnackBarHost* snacks = nullptr;

    QString base() const { return QStringLiteral("/organizations/") + org; }
    QJsonArray employees() const { return service->call("GET", base() + "/staff/employees", {}, bearer).json.toArray(); }
    QJsonObject employeeNamed(const QString& name) const {
        for (const QJsonValue& e : employees())
            if (js::str(e.toObject(), "full_name") == name) return e.toObject();
        return {};
    }
    int year() const { return payroll::payrollToday().year(); }
    QString month(int m) const { return QStringLiteral("%1-%2").arg(year()).arg(m, 2, 10, QLatin1Char('0')); }

    PayrollPage* openPayroll() {
        bearer = service->signIn("demo@quorvel.test");
        api->token = QString::fromUtf8(bearer);
        const QJsonArray list = service->call("GET", "/organizations", {}, bearer).json.toArray();
        record = list.first().toObject();
        org = js::text(record, "id");
        auto* page = new PayrollPage(Business(*api, record));
        setMessenger(nullptr);
        stack = showOnStack(window, page, 800, 1000);
        snacks = new SnackBarHost(window.get());
        setMessenger(snacks);
        return page;
    }

    // From the payroll page's button through the three steps, up to the last step's button.
    SimpleAddEmployeePage* enterEmployee(PayrollPage* payrollPage) {
        QPushButton* add = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((add = payrollPage->findChild<QPushButton*>("addEmployee")) && add->isVisible(), kAnswerMs); }();
        QTest::mouseClick(add, Qt::LeftButton);
        SimpleAddEmployeePage* page = nullptr;
        [&] { QTRY_VERIFY((page = qobject_cast<SimpleAddEmployeePage*>(stack->top()))); }();
        if (!page) return nullptr;
        auto* next = page->findChild<QPushButton*>("nextStep");
        [&] {
            QVERIFY(!next->isEnabled());
            // The photo of the front, read by the scan: name and birth date filled in.
            QTest::mouseClick(page->findChild<QPushButton*>("frontPhoto"), Qt::LeftButton);
            QTRY_VERIFY2_WITH_TIMEOUT(!page->findChild<QLineEdit*>("fullName")->text().isEmpty(),
                                      qPrintable("the scan filled no name; the page says: " + page->findChild<QLabel*>("stepError")->text() +
                                                 QStringLiteral(" (photos picked: %1)").arg(picker->picks)),
                                      kAnswerMs);
            QTRY_VERIFY(!page->findChild<QLineEdit*>("birthDate")->text().isEmpty());
            QVERIFY(page->findChild<QLabel*>("validUntil")->isVisible());
            QVERIFY(page->findChild<QLabel*>("scanNote")->isVisible());
            page->findChild<QLineEdit*>("fullName")->clear();
            QTest::keyClicks(page->findChild<QLineEdit*>("fullName"), "Noor Yilmaz");
            QLineEdit* birth = page->findChild<QLineEdit*>("birthDate");
            birth->clear();
            QTest::keyClicks(birth, "1990-06-15");
            click(next);
            QCOMPARE(page->step(), 1);

            // A BSN that fails the eleven-test is named and stops the step; the home address.
            QVERIFY(!next->isEnabled());
            QTest::keyClicks(page->findChild<QLineEdit*>("bsn"), "123456783");
            QVERIFY(page->findChild<QLabel*>("bsnError")->isVisible());
            page->findChild<QLineEdit*>("bsn")->clear();
            QTest::keyClicks(page->findChild<QLineEdit*>("bsn"), "1234 567 82");
            QVERIFY(!page->findChild<QLabel*>("bsnError")->isVisible());
            QVERIFY(!next->isEnabled());  // no address yet
            QTest::keyClicks(page->findChild<QLineEdit*>("postcode"), "9711EF");
            QTest::keyClicks(page->findChild<QLineEdit*>("houseNumber"), "21");
            click(next);
            QCOMPARE(page->step(), 2);

            // The work: the minimum for the age is shown and used.
            QTest::keyClicks(page->findChild<QLineEdit*>("jobTitle"), "Verkoper");
            QLineEdit* start = page->findChild<QLineEdit*>("firstWorkingDay");
            start->clear();
            QTest::keyClicks(start, month(2) + "-01");
            QTest::keyClicks(page->findChild<QLineEdit*>("hoursPerWeek"), "20");
            QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QFrame*>("minimumCard")->isVisible(), kAnswerMs);
            QCOMPARE(page->findChild<QLabel*>("minimumWage")->text(), QString("✓ Hourly wage: € 14,71"));
            QVERIFY(next->isEnabled());
            QCOMPARE(next->text(), QString("Save employee"));
        }();
        return QTest::currentTestFailed() ? nullptr : page;
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void init() {
        startSession(false);
        settings().useAddressLookup(service->origin());
        fixedClock().at = QDateTime(QDate(QDateTime::currentDateTimeUtc().date().year(), 5, 20), QTime(12, 0), Qt::UTC);
        picker = new PickingPhotos;
        picker->photo = PickedFile{QStringLiteral("id.png"), acceptablePhoto()};
        QVERIFY(!picker->photo->bytes.isEmpty());
        desktopPicker = std::move(platform().files_);
        platform().files_.reset(picker);
    }

    void cleanup() {
        setMessenger(nullptr);
        endSession();
        platform().files_ = std::move(desktopPicker);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        fixedClock().at = QDateTime::currentDateTimeUtc();
    }

    // Added from the payroll page: the service holds one new DRAFT employee with its BSN sealed and
    // its identity copy, and the payroll page lists it.
    void addFromAnIdentityPhoto() {
        PayrollPage* payrollPage = openPayroll();
        SimpleAddEmployeePage* page = enterEmployee(payrollPage);
        QVERIFY(page);
        QVERIFY(page->holdsSensitiveData());
        const QPointer<QLabel> error = page->findChild<QLabel*>("stepError");
        QTest::mouseClick(page->findChild<QPushButton*>("nextStep"), Qt::LeftButton);
        // Closed: the payroll page, under the stack, shows again.
        QTRY_VERIFY2_WITH_TIMEOUT(stack->depth() == 0, qPrintable("still adding: " + (error ? error->text() : QString())), 3 * kAnswerMs);
        const QJsonObject noor = employeeNamed("Noor Yilmaz");
        QCOMPARE(js::str(noor, "status"), QString("DRAFT"));
        QCOMPARE(noor.value("has_bsn"), QJsonValue(true));
        QCOMPARE(noor.value("hourly_wage_cents").toInt(), 1471);
        QCOMPARE(noor.value("weekly_minutes").toInt(), 1200);
        QCOMPARE(js::str(noor, "job_title"), QString("Verkoper"));
        QVERIFY(!service->call("GET", base() + "/staff/employees", {}, bearer).body.contains("123456782"));
        QTRY_COMPARE(payrollPage->findChildren<QWidget*>(QRegularExpression("^employee:")).size(), 5);
        // The scan saw the photo once; the photo was only sent, never asked for again.
        QCOMPARE(picker->picks, 1);
    }

    // The tax data fails after the employee was created: the page stays with the failure, and
    // "Save employee" again continues with the same employee.
    void partialFailureThenRetryLeavesOneEmployee() {
        PayrollPage* payrollPage = openPayroll();
        int next = 0;
        for (const QJsonValue& e : employees()) next = std::max(next, js::text(e.toObject(), "id").toInt());
        ++next;
        SimpleAddEmployeePage* page = enterEmployee(payrollPage);
        QVERIFY(page);
        service->fault(base() + "/payroll/employees/" + QString::number(next), 500, QJsonObject{{"message", "BROKEN"}}, 1, "PUT");
        auto* save = page->findChild<QPushButton*>("nextStep");
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QLabel*>("stepError")->isVisible(), kAnswerMs);
        QCOMPARE(stack->top(), static_cast<QWidget*>(page));
        QCOMPARE(page->createdId(), QString::number(next));
        QCOMPARE(employees().size(), 5);
        QCOMPARE(employeeNamed("Noor Yilmaz").value("has_bsn"), QJsonValue(false));

        click(save);
        QTRY_COMPARE_WITH_TIMEOUT(stack->depth(), 0, 3 * kAnswerMs);
        QCOMPARE(employees().size(), 5);
        int named = 0;
        for (const QJsonValue& e : employees()) named += js::str(e.toObject(), "full_name") == "Noor Yilmaz";
        QCOMPARE(named, 1);
        QCOMPARE(employeeNamed("Noor Yilmaz").value("has_bsn"), QJsonValue(true));
        // The identity copy was kept as well: the employee can be hired.
        QCOMPARE(service->call("POST", base() + "/staff/employees/" + QString::number(next) + "/hire", {}, bearer).status, 200);
    }

    // Hired on its page, a month's hours and travel, hours on King's Day, ill and back at work; the
    // month calculated with the extras.
    void hireFallIllRecoverAndAMonthWithExtras() {
        PayrollPage* payrollPage = openPayroll();
        SimpleAddEmployeePage* adding = enterEmployee(payrollPage);
        QVERIFY(adding);
        QTest::mouseClick(adding->findChild<QPushButton*>("nextStep"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(stack->depth(), 0, 3 * kAnswerMs);
        const QString id = js::text(employeeNamed("Noor Yilmaz"), "id");
        QWidget* row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = payrollPage->findChild<QWidget*>("employee:" + id)) && row->isVisible(), kAnswerMs);
        QTest::mouseClick(row->findChild<QLabel*>("employeeName"), Qt::LeftButton);
        EmployeePage* page = nullptr;
        QTRY_VERIFY((page = qobject_cast<EmployeePage*>(stack->top())));

        // A draft shows Hire and no pay actions.
        QVERIFY(!page->findChild<QPushButton*>("recordHours")->isVisible());
        QCOMPARE(page->findChild<QLabel*>("bsnStatus")->text(), QString("✓ BSN saved (encrypted)"));
        click(page->findChild<QPushButton*>("hire"));
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QPushButton*>("recordHours")->isVisible(), kAnswerMs);
        QVERIFY(!page->findChild<QPushButton*>("hire")->isVisible());
        QCOMPARE(js::str(employeeNamed("Noor Yilmaz"), "status"), QString("ACTIVE"));

        // May: 80 hours and 100 km.
        click(page->findChild<QPushButton*>("recordHours"));
        QTRY_VERIFY(sheetEntry(month(5)));
        QTest::mouseClick(sheetEntry(month(5)), Qt::LeftButton);
        fillDialog("hoursDialog", {"80"});
        QTRY_VERIFY_WITH_TIMEOUT(page->infoShown() == "Hours saved", kAnswerMs);
        click(page->findChild<QPushButton*>("allowancesAndTravel"));
        QTRY_VERIFY(sheetEntry(month(5)));
        QTest::mouseClick(sheetEntry(month(5)), Qt::LeftButton);
        fillDialog("extrasDialog", {"100"});
        QTRY_VERIFY_WITH_TIMEOUT(page->infoShown() == "Saved", kAnswerMs);

        // Eight hours on King's Day, no day off given by the end of May.
        click(page->findChild<QPushButton*>("holidayWorked"));
        fillDialog("holidayDialog", {QString::number(year()) + "-04-27", "8"});
        QFrame* holiday = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((holiday = page->findChild<QFrame*>("holiday:" + QString::number(year()) + "-04-27")), kAnswerMs);
        QVERIFY(holiday->findChild<QLabel*>("holidayNote")->text().contains(QString::number(year()) + "-05-31"));

        // Ill from 4 May: the steps of the case with their dates; back at work on 8 May.
        click(page->findChild<QPushButton*>("reportSick"));
        fillDialog("firstSickDay", {month(5) + "-04"});
        AwaitedDialog* cause = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cause = openDialog()) && dialogButton(cause, "Ill"), kAnswerMs);
        QTest::mouseClick(dialogButton(cause, "Ill"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QLabel*>("sickSince")->isVisible(), kAnswerMs);
        QCOMPARE(page->findChild<QLabel*>("sickSince")->text(), "Sick since " + l10n::ltr(month(5) + "-04"));
        QFrame* first = nullptr;
        QTRY_VERIFY((first = page->findChild<QFrame*>("step:REPORT_OCCUPATIONAL_HEALTH")));
        QCOMPARE(first->findChild<QLabel*>("stepDue")->text(), "By " + l10n::ltr(month(5) + "-10"));
        QCOMPARE(first->findChild<QLabel*>("stepTitle")->text(), QString("Report the sickness to the occupational health service"));
        QVERIFY(page->findChild<QFrame*>("step:UWV_42_WEEKS"));
        QVERIFY(!page->findChild<QPushButton*>("reportSick")->isVisible());
        click(page->findChild<QPushButton*>("backAtWork"));
        fillDialog("lastSickDay", {month(5) + "-08"});
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QPushButton*>("reportSick")->isVisible(), kAnswerMs);
        QVERIFY(!page->findChild<QLabel*>("sickSince")->isVisible());
        QTRY_VERIFY(!page->findChild<QFrame*>("step:UWV_42_WEEKS"));

        // May calculated: 80 h at € 14.71, plus half of 8 h for King's Day, plus 100 km at 23 cents.
        const QJsonObject run = service->call("POST", base() + "/payroll/runs", {{"month", month(5)}}, bearer).json.toObject();
        QJsonObject figures;
        for (const QJsonValue& s : run.value("slips").toArray())
            if (js::str(s.toObject(), "employee_id") == id) figures = s.toObject().value("figures").toObject();
        QCOMPARE(figures.value("holidaySupplement").toInt(), 5'884);
        QCOMPARE(figures.value("gross").toInt(), 117'680 + 5'884);
        QCOMPARE(figures.value("travel").toInt(), 2'300);
    }

    // An employee without BSN: the tax panel saves one, the line turns to saved and the field is
    // emptied (the number is never shown).
    void bsnStillMissingGoesOnceSaved() {
        PayrollPage* payrollPage = openPayroll();
        const QString id = js::text(employeeNamed("Daan Visser"), "id");
        QWidget* row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = payrollPage->findChild<QWidget*>("employee:" + id)) && row->isVisible(), kAnswerMs);
        QTest::mouseClick(row->findChild<QLabel*>("employeeName"), Qt::LeftButton);
        EmployeePage* page = nullptr;
        QTRY_VERIFY((page = qobject_cast<EmployeePage*>(stack->top())));
        QCOMPARE(page->findChild<QLabel*>("bsnStatus")->text(), QString("⚠ BSN still missing"));
        click(page->findChild<QPushButton*>("taxOtherwise"));
        QTest::keyClicks(page->findChild<QLineEdit*>("taxBsn"), "111222333");
        click(page->findChild<QPushButton*>("saveTax"));
        QTRY_COMPARE_WITH_TIMEOUT(page->findChild<QLabel*>("bsnStatus")->text(), QString("✓ BSN saved (encrypted)"), kAnswerMs);
        QVERIFY(page->findChild<QLineEdit*>("taxBsn")->text().isEmpty());
        QCOMPARE(employeeNamed("Daan Visser").value("has_bsn"), QJsonValue(true));
        // A number that fails the test is refused with the page's own text.
        QTest::keyClicks(page->findChild<QLineEdit*>("taxBsn"), "000000000");
        click(page->findChild<QPushButton*>("saveTax"));
        QTRY_COMPARE_WITH_TIMEOUT(page->errorShown(), QString("Check the BSN and the details."), kAnswerMs);
    }
};

QTEST_MAIN(TestEmployees)
#include "test_employees.moc"
