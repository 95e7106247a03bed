// The sector agreement, the hirer and the payroll settings as the owner uses them against the
// stand-in: the bakery's proposed agreement answered and changed from the payroll page, the hirer
// record while the jobs of a new agreement load and after that load failed, the settings saved and
// read back from the service, an allowance added, and the hours of a payslip in Dutch.
#include "core/json.h"
#include "payroll/agreement_calls.h"
#include "payroll/agreement_card.h"
#include "payroll/hirer_picker.h"
#include "payroll/payroll_page.h"
#include "payroll/payroll_run_page.h"
#include "payroll/payroll_settings_page.h"
#include "screen_session.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

QPushButton* visibleButton(const QString& name) {
    for (auto* widget : QApplication::allWidgets())
        if (widget->objectName() == name && widget->isVisible()) return qobject_cast<QPushButton*>(widget);
    return nullptr;
}

// Moves a drop-down to the entry valued `data` with the arrow keys, as a user does; false when no
// entry has that value.
bool choose(QComboBox* box, const QString& data) {
    const int target = box->findData(data);
    if (target < 0) return false;
    box->setFocus();
    for (int guard = 0; box->currentIndex() != target && guard < 50; ++guard)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    return box->currentIndex() == target;
}

// A click on a check box's or radio button's box, where a user clicks it.
void tick(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

}  // namespace

class TestPayrollAgreements : public QObject, ScreenSession {
    Q_OBJECT

    SnackBarHost* snacks = nullptr;
    QString org;
    QByteArray bearer;
    QJsonObject record;

    void signIn() {
        bearer = service->signIn(QStringLiteral("demo@quorvel.test"));
        api->token = QString::fromUtf8(bearer);
        const auto list = service->call("GET", "/organizations", {}, bearer).json.toArray();
        record = list.isEmpty() ? QJsonObject() : list.first().toObject();
        org = js::text(record, "id");
    }

    QString base() const { return QStringLiteral("/organizations/") + org; }
    QJsonObject get(const QString& tail) { return service->call("GET", base() + tail, {}, bearer).json.toObject(); }

    template <class P>
    P* pushed(P* page) {
        setMessenger(nullptr);
        stack = showOnStack(window, new QWidget, 800, 900);
        snacks = new SnackBarHost(window.get());
        setMessenger(snacks);
        stack->push(page);
        QCoreApplication::processEvents();
        return page;
    }

    QJsonObject employeeNamed(const QString& name) {
        const QJsonArray list = service->call("GET", base() + "/staff/employees", {}, bearer).json.toArray();
        for (const QJsonValue& e : list)
            if (js::str(e.toObject(), "full_name") == name) return e.toObject();
        return {};
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void init() {
        startSession(false);
        signIn();
    }

    void cleanup() {
        setMessenger(nullptr);
        endSession();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        appLanguage().set(AppLanguage::en);
    }

    // The bakery's proposed agreement asks its membership question on the payroll page; "No" sets
    // no agreement, and "Change" picks a branch of another (never the pending sector).
    void agreementAnsweredAndChangedOnThePayrollPage() {
        auto* page = pushed(new PayrollPage(Business(*api, record)));
        SectorAgreementCard* card = nullptr;
        QTRY_VERIFY((card = page->findChild<SectorAgreementCard*>()) && card->isVisible() && !card->record().isEmpty());
        QCOMPARE(card->findChild<QLabel*>("agreementTitle")->text(), QString("Your collective agreement"));
        QCOMPARE(card->findChild<QLabel*>("agreementText")->text(), QString("Is your bakery a member of NBOV?"));
        auto* yes = card->findChild<QPushButton*>("confirmAgreement");
        auto* no = card->findChild<QPushButton*>("declineAgreement");
        QCOMPARE(yes->text(), QString("Yes, a member"));
        QVERIFY(no->isVisible());
        QCOMPARE(no->text(), QString("No"));

        QTest::mouseClick(no, Qt::LeftButton);
        QTRY_COMPARE(js::str(get("/payroll/cao"), "id"), QString("NONE"));
        QVERIFY(!get("/payroll/cao").value("confirmNeeded").toBool());
        QTRY_COMPARE(card->findChild<QLabel*>("agreementTitle")->text(), QString("No agreement"));
        auto* change = card->findChild<QPushButton*>("changeAgreement");
        QVERIFY(change->isVisible() && !yes->isVisible());

        QTest::mouseClick(change, Qt::LeftButton);
        QPushButton* branch = nullptr;
        QTRY_VERIFY((branch = visibleButton("sector:BAKKERIJ:INDUSTRIEEL")));
        QVERIFY(!visibleButton("sector:SECTOR_PENDING"));
        QVERIFY(visibleButton("sector:NONE")->isChecked());
        QTest::mouseClick(branch, Qt::LeftButton);
        QTRY_COMPARE(js::str(get("/payroll/cao"), "variant"), QString("INDUSTRIEEL"));
        QCOMPARE(js::str(get("/payroll/cao"), "id"), QString("BAKKERIJ"));
        QTRY_COMPARE(card->findChild<QLabel*>("agreementTitle")->text(), QString("Bakery · Industrial bakery"));
        QCOMPARE(card->findChild<QLabel*>("agreementText")->text(), QString("Cao voor het Bakkersbedrijf 2026"));
    }

    // Confirmed, the card in a form (compact) shows nothing; while confirmation is needed it asks.
    void compactCardOnlyWhileItAsks() {
        auto* host = new QWidget;
        auto* layout = new QVBoxLayout(host);
        auto* asking = new SectorAgreementCard(Business(*api, record), true);
        layout->addWidget(asking);
        pushed(new Page)->body()->addWidget(host);
        QTRY_VERIFY(!asking->record().isEmpty());
        QVERIFY(asking->isVisible());
        QCOMPARE(asking->findChild<QPushButton*>("confirmAgreement")->text(), QString("Yes, a member"));
        QTest::mouseClick(asking->findChild<QPushButton*>("confirmAgreement"), Qt::LeftButton);
        QTRY_VERIFY(!asking->isVisible());
        QVERIFY(!get("/payroll/cao").value("confirmNeeded").toBool());
    }

    // The hirer record as the page's Save sees it: incomplete at once when the agreement changes,
    // while the jobs of the new one load, and after that load failed; complete again once a job of
    // the new agreement is chosen.
    void hirerRecordWhileJobsLoadAndAfterAFailedLoad() {
        const QJsonObject daan = employeeNamed("Daan Visser");
        QVERIFY(!daan.isEmpty());
        auto* page = pushed(new HirerPage(Business(*api, record), daan));
        HirerPicker* picker = nullptr;
        QTRY_VERIFY((picker = page->findChild<HirerPicker*>()) && picker->isVisible());
        QList<QJsonObject> reported;
        connect(picker, &HirerPicker::recordChanged, this, [&reported](const QJsonObject& r) { reported << r; });
        auto* save = page->findChild<QPushButton*>("saveHirer");
        auto* cao = picker->findChild<QComboBox*>("hirerCao");
        auto* job = picker->findChild<QComboBox*>("caoJob");
        QVERIFY(!save->isEnabled());

        QTest::keyClicks(picker->findChild<QLineEdit*>("hirerName"), "Garage Noord");
        QVERIFY(choose(cao, "MVT"));
        QTRY_VERIFY(job->isVisible() && job->count() == 4);
        QVERIFY(!save->isEnabled());  // no job yet
        QVERIFY(choose(job, "Monteur"));
        QTRY_VERIFY(save->isEnabled());
        QVERIFY(reported.last().value("complete").toBool());

        // Another agreement while its jobs take their time: incomplete at once, still while loading.
        const QString jobsPath = payroll::agreementJobsPath(Business(*api, record));
        service->delay(jobsPath, 1500);
        reported.clear();
        QVERIFY(choose(cao, "HORECA_2025_2026"));
        QVERIFY(!reported.isEmpty());
        QCOMPARE(reported.last().value("complete").toBool(), false);
        QCOMPARE(reported.last().value("caoJob"), QJsonValue(QJsonValue::Null));
        QVERIFY(!save->isEnabled());
        QTest::qWait(400);
        QVERIFY(!save->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(job->isVisible() && job->findData("Kok") > 0, 5000);
        QVERIFY(!reported.last().value("complete").toBool());  // the jobs are in, none chosen
        service->delay(jobsPath, 0);

        // A failed load leaves it incomplete (no job list to choose from is no agreement without jobs).
        service->fault(jobsPath, 500);
        reported.clear();
        QVERIFY(choose(cao, "BAKKERIJ"));
        QLabel* failed = nullptr;
        QTRY_VERIFY((failed = picker->findChild<QLabel*>("jobsFailed")) && failed->isVisible());
        QVERIFY(!reported.isEmpty() && !reported.last().value("complete").toBool());
        QVERIFY(!save->isEnabled());
        QVERIFY(!job->isVisible());

        // Tried again: the branches and jobs arrive, a job completes it and Save keeps it.
        QTest::mouseClick(picker->findChild<QPushButton*>("retryJobs"), Qt::LeftButton);
        QTRY_VERIFY(picker->findChild<QComboBox*>("hirerVariant")->isVisible());
        QCOMPARE(picker->findChild<QComboBox*>("hirerVariant")->currentData().toString(), QString("AMBACHTELIJK"));
        QVERIFY(!failed->isVisible());
        QVERIFY(choose(job, "Bakker"));
        QTRY_VERIFY(save->isEnabled());
        QLineEdit* years = picker->findChild<QLineEdit*>("priorYears");
        QVERIFY(years->isVisible());
        QTest::keyClicks(years, "4");
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(stack->depth(), 0);
        const QJsonObject kept = get("/payroll/employees/" + js::str(daan, "id") + "/hirer");
        QCOMPARE(js::str(kept, "hirer_name"), QString("Garage Noord"));
        QCOMPARE(js::str(kept, "hirer_cao"), QString("BAKKERIJ"));
        QCOMPARE(js::str(kept, "hirer_cao_variant"), QString("AMBACHTELIJK"));
        QCOMPARE(js::str(kept, "cao_job"), QString("Bakker"));
        QCOMPARE(kept.value("prior_experience_years").toInt(), 4);
    }

    // The page opened again shows the hirer kept, with its job list loaded for it.
    void hirerPageShowsTheHirerKept() {
        const QJsonObject sanne = employeeNamed("Sanne de Vries");
        service->call("PUT", base() + "/payroll/employees/" + js::str(sanne, "id") + "/hirer",
                      {{"hirerName", "Hotel Zee"}, {"hirerCao", "HORECA_2025_2026"}, {"caoJob", "Kok"}}, bearer);
        auto* page = pushed(new HirerPage(Business(*api, record), sanne));
        HirerPicker* picker = nullptr;
        QTRY_VERIFY((picker = page->findChild<HirerPicker*>()) && picker->isVisible());
        QCOMPARE(picker->findChild<QLineEdit*>("hirerName")->text(), QString("Hotel Zee"));
        QTRY_VERIFY(page->findChild<QPushButton*>("saveHirer")->isEnabled());
        QCOMPARE(picker->findChild<QComboBox*>("caoJob")->currentText(), QString("Cook"));
        // A name cut to one character leaves it incomplete.
        QLineEdit* name = picker->findChild<QLineEdit*>("hirerName");
        name->selectAll();
        QTest::keyClicks(name, "H");
        QVERIFY(!page->findChild<QPushButton*>("saveHirer")->isEnabled());
    }

    // The settings page from the payroll page: prefilled from the record, saved and read back.
    void settingsSavedAndReadBack() {
        auto* payroll = pushed(new PayrollPage(Business(*api, record)));
        QPushButton* open = nullptr;
        QTRY_VERIFY((open = payroll->findChild<QPushButton*>("payrollSettings")) && open->isVisible());
        QTest::mouseClick(open, Qt::LeftButton);
        PayrollSettingsPage* page = nullptr;
        QTRY_VERIFY((page = qobject_cast<PayrollSettingsPage*>(stack->top())));
        auto* number = page->findChild<QLineEdit*>("wageTaxNumber");
        auto* whk = page->findChild<QLineEdit*>("whkRate");
        auto* travel = page->findChild<QLineEdit*>("travelRate");
        auto* month = page->findChild<QComboBox*>("payoutMonth");
        QCOMPARE(number->text(), QString("123456789L01"));
        QCOMPARE(whk->text(), QString("1.77"));  // absent from a record never saved
        QCOMPARE(travel->text(), QString("23"));
        QVERIFY(page->findChild<QRadioButton*>("payoutYearly")->isChecked());
        QCOMPARE(month->currentText(), QString("5"));
        QTRY_VERIFY(page->findChild<QWidget*>("caoSummaryCard")->isVisible());
        QCOMPARE(page->findChild<QLabel*>("caoSummaryTitle")->text(), QString("The legal rules are applied automatically"));

        whk->selectAll();
        QTest::keyClicks(whk, "1,5");
        QVERIFY(choose(month, "7"));
        tick(page->findChild<QCheckBox*>("largeEmployer"));
        tick(page->findChild<QRadioButton*>("payoutMonthly"));
        QVERIFY(!month->isVisible());
        travel->selectAll();
        QTest::keyClicks(travel, "19,5");  // not a whole number: the default
        number->selectAll();
        QTest::keyClicks(number, "987654321l02");
        QCOMPARE(number->text(), QString("987654321L02"));
        QTest::mouseClick(page->findChild<QPushButton*>("saveSettings"), Qt::LeftButton);
        QTRY_COMPARE(stack->top(), static_cast<Page*>(payroll));
        const QJsonObject saved = get("/payroll/settings");
        QCOMPARE(js::str(saved, "wage_tax_number"), QString("987654321L02"));
        QCOMPARE(saved.value("whk_bp").toInt(), 150);
        QCOMPARE(js::str(saved, "employer_size"), QString("LARGE"));
        QCOMPARE(js::str(saved, "holiday_payout"), QString("MONTHLY"));
        QCOMPARE(saved.value("holiday_payout_month").toInt(), 7);  // kept though paid monthly
        QCOMPARE(saved.value("travel_rate_cents").toInt(), 23);

        // Opened again it reads what was saved; a number of the wrong form is refused with the hint.
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_VERIFY((page = qobject_cast<PayrollSettingsPage*>(stack->top())));
        QCOMPARE(page->findChild<QLineEdit*>("whkRate")->text(), QString("1.50"));
        QVERIFY(page->findChild<QRadioButton*>("payoutMonthly")->isChecked());
        QVERIFY(page->findChild<QCheckBox*>("largeEmployer")->isChecked());
        number = page->findChild<QLineEdit*>("wageTaxNumber");
        number->selectAll();
        QTest::keyClicks(number, "12345");
        QTest::mouseClick(page->findChild<QPushButton*>("saveSettings"), Qt::LeftButton);
        QTRY_COMPARE(snacks->current(), QString("The payroll tax number looks like 123456789L01."));
        QCOMPARE(stack->top(), static_cast<Page*>(page));
        QCOMPARE(js::str(get("/payroll/settings"), "wage_tax_number"), QString("987654321L02"));
    }

    // What the Whk and travel fields send, as typed.
    void settingsFieldsAsSent_data() {
        QTest::addColumn<QString>("whk");
        QTest::addColumn<QString>("travel");
        QTest::addColumn<int>("whkBp");
        QTest::addColumn<int>("travelCents");
        QTest::newRow("decimal comma") << "1,5" << "21" << 150 << 21;
        QTest::newRow("decimal point rounded") << "2.345" << " 19 " << 235 << 19;
        QTest::newRow("not numbers") << "veel" << "abc" << 177 << 23;
        QTest::newRow("travel decimal") << "0" << "12.5" << 0 << 23;
    }
    void settingsFieldsAsSent() {
        QFETCH(QString, whk);
        QFETCH(QString, travel);
        QFETCH(int, whkBp);
        QFETCH(int, travelCents);
        auto* page = pushed(new PayrollSettingsPage(Business(*api, record), get("/payroll/settings")));
        auto* whkField = page->findChild<QLineEdit*>("whkRate");
        whkField->selectAll();
        QTest::keyClicks(whkField, whk);
        auto* travelField = page->findChild<QLineEdit*>("travelRate");
        travelField->selectAll();
        QTest::keyClicks(travelField, travel);
        const QJsonObject body = page->settingsBody();
        QCOMPARE(body.value("whkBp").toInt(), whkBp);
        QCOMPARE(body.value("travelRateCents").toInt(), travelCents);
    }

    // Only active allowances are listed; one added through the dialog is listed once reloaded.
    void allowanceAddedAndListed() {
        auto* page = pushed(new PayrollSettingsPage(Business(*api, record), get("/payroll/settings")));
        QWidget* rows = page->findChild<QWidget*>("allowances");
        QTRY_COMPARE(rows->findChildren<QLabel*>().size(), 1);
        QCOMPARE(rows->findChildren<QLabel*>().first()->text(), QString("Vroege dienst (voor 6 uur) · 25.0% per hour"));
        QTest::mouseClick(page->findChild<QPushButton*>("addAllowance"), Qt::LeftButton);
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        QTest::keyClicks(dialog->findChild<QLineEdit*>("allowanceName"), "Avonddienst");
        QTest::keyClicks(dialog->findChild<QLineEdit*>("allowanceValue"), "12,5");
        QTest::mouseClick(dialogButton(dialog, "Save"), Qt::LeftButton);
        QTRY_COMPARE(rows->findChildren<QLabel*>().size(), 2);
        QStringList shown;
        for (auto* row : rows->findChildren<QLabel*>()) shown << row->text();
        QVERIFY2(shown.contains("Avonddienst · 12.5% per hour"), qPrintable(shown.join(" | ")));
    }

    // A payslip's hours with a decimal comma in Dutch.
    void hoursWithADecimalCommaInDutch() {
        const int year = QDateTime::currentDateTimeUtc().addSecs(3600).date().year();
        const QJsonObject run = service->call("POST", base() + "/payroll/runs",
                                              {{"month", QStringLiteral("%1-01").arg(year)}}, bearer).json.toObject();
        appLanguage().set(AppLanguage::nl);
        auto* page = pushed(new PayrollRunPage(Business(*api, record), js::str(run, "id")));
        QWidget* slips = nullptr;
        QTRY_VERIFY((slips = page->findChild<QWidget*>("payslips")) && !slips->findChildren<QPushButton*>().isEmpty());
        QStringList texts;
        for (auto* b : slips->findChildren<QPushButton*>()) texts << b->text();
        QVERIFY2(texts.join("|").contains("120,00") && texts.join("|").contains(" uren"), qPrintable(texts.join(" | ")));
        QVERIFY(!texts.join("|").contains("120.00"));
    }
};

QTEST_MAIN(TestPayrollAgreements)
#include "test_payroll_agreements.moc"
