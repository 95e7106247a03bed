/*
 * Builds the page of one employee from its JSON record and keeps it in step with the payroll
 * service. The constructor creates every widget once and ends with render; firstShown then loads
 * the payslips and the care lists, whose rebuild functions recreate the rows and cards before
 * render fills every text, visibility and enabled state from record_, slips_, cases_ and
 * holidays_. Each button runs its coroutine through act, and most actions then reload the care
 * lists or the record, so the page shows what the service kept. A DRAFT record hides the working
 * sections, and owner-only parts follow business_.owner(). onRowClick adds an event filter that
 * opens list rows by object-name prefix.
 */
#include "payroll/employee_page.h"

#include "core/api.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/platform.h"
#include "payroll/calls.h"
#include "payroll/employee_rules.h"
#include "payroll/payroll_page.h"
#include "payroll/payroll_rules.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

// One line field of askFields: its object name, its label and the text it starts with.
struct LineField {
    QString name;
    QString label;
    QString initial;
};

// A dialog titled `title` with one line field per entry of `fields` and Cancel / Save; the texts typed, or none
// when cancelled.
QCoro::Task<std::optional<QStringList>> askFields(QWidget* parent, QString dialogName, QString title, QList<LineField> fields) {
    auto* dialog = new AwaitedDialog(parent);
    dialog->setObjectName(dialogName);
    dialog->setWindowTitle(title);
    auto* heading = sectionHeading();
    heading->setText(title);
    dialog->content()->addWidget(heading);
    QList<QLineEdit*> edits;
    for (const LineField& field : fields) {
        auto* edit = new QLineEdit(field.initial);
        edit->setObjectName(field.name);
        // Every field takes at most 40 characters, which bounds the day, hour and kilometre texts
        // alike.
        edit->setMaxLength(40);
        keepLeftToRight(edit);
        auto* label = fieldLabel(edit);
        label->setText(field.label);
        edit->setAccessibleName(field.label);
        dialog->content()->addWidget(label);
        dialog->content()->addWidget(edit);
        edits << edit;
    }
    dialog->addButton(l10n::words::cancel()(), QVariant())->setObjectName(QStringLiteral("cancel"));
    auto* confirm = dialog->addButton(l10n::words::save()(), QVariant(), true);
    confirm->setObjectName(QStringLiteral("confirm"));
    // Drops every connection on the Save button's clicked signal, whatever addButton set up
    // included, so the only answer Save gives is the list of typed texts below.
    QObject::disconnect(confirm, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, edits] {
        QStringList texts;
        for (QLineEdit* edit : edits) texts << edit->text();
        dialog->answer(texts);
    });
    if (!edits.isEmpty()) edits.first()->setFocus();
    const QVariant answer = co_await dialog->ask();
    // Save answers a QStringList, empty when there are no fields; any other answer, such as the
    // empty QVariant given to Cancel, counts as cancelled.
    if (answer.typeId() != QMetaType::QStringList) co_return std::nullopt;
    co_return answer.toStringList();
}

// A day typed in a dialog (today filled in); none when cancelled or not a day.
QCoro::Task<std::optional<QDate>> askDay(QWidget* parent, QString dialogName, QString title) {
    QList<LineField> fields{{QStringLiteral("day"), l10n::tr("Datum (JJJJ-MM-DD)", "Date (YYYY-MM-DD)", "التاريخ (YYYY-MM-DD)"),
                            payroll::payrollToday().toString(Qt::ISODate)}};
    // A cancelled dialog and an empty list both give none; with the single field here Save gives
    // one text.
    const std::optional<QStringList> typed = co_await askFields(parent, dialogName, title, fields);
    if (!typed || typed->isEmpty()) co_return std::nullopt;
    co_return payroll::dateOf(typed->first());
}

QLabel* statusLine(const char* name) {
    auto* line = paragraph();
    line->setObjectName(QLatin1String(name));
    line->setWordWrap(true);
    return line;
}

void setStatus(QLabel* line, bool good, const QString& text) {
    // The mark, the good property and the theme role all follow the same flag, so text and styling
    // cannot disagree.
    line->setText((good ? QStringLiteral("✓ ") : QStringLiteral("⚠ ")) + text);
    line->setProperty("good", good);
    theme::setRole(line, good ? "success" : "warning");
}

// The first `most` items of a list.
QJsonArray firstOf(const QJsonArray& list, qsizetype most) {
    // A list no longer than `most` comes back whole; for 130 slips and most 120, items 0 to 119
    // are kept.
    if (list.size() <= most) return list;
    QJsonArray first;
    for (qsizetype i = 0; i < most; ++i) first.append(list.at(i));
    return first;
}

void clearLayout(QWidget* holder) {
    QLayoutItem* item;
    // Items are taken from index 0 until the layout is empty, so the holder must have a layout.
    // Each layout item is deleted at once, but its widget only through deleteLater, so it stays a
    // child of the holder until the event loop deletes it.
    while ((item = holder->layout()->takeAt(0))) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

QString languageForm(const QJsonObject& step) {
    // The step carries its title under the keys nl, en and ar, and calling the l10n::Text yields
    // one of the three for display.
    const l10n::Text forms{js::str(step, QStringLiteral("nl")), js::str(step, QStringLiteral("en")), js::str(step, QStringLiteral("ar"))};
    return forms();
}

}  // namespace

// Only builds widgets and gives render its first run; no request is made until firstShown.
EmployeePage::EmployeePage(Business business, QJsonObject record, QWidget* parent)
    : Page(parent), business_(std::move(business)), record_(std::move(record)) {
    setObjectName(QStringLiteral("employeePage"));
    setMaxContentWidth(760);
    body()->setSpacing(10);
    body()->addWidget(errorLine());
    body()->addWidget(infoLine());

    summary_ = card("card");
    summary_->setObjectName(QStringLiteral("employeeSummary"));
    auto* summary = new QVBoxLayout(summary_);
    summary->setContentsMargins(16, 12, 16, 12);
    jobTitle_ = paragraph("strong");
    jobTitle_->setObjectName(QStringLiteral("jobTitle"));
    wageLine_ = paragraph("muted");
    wageLine_->setObjectName(QStringLiteral("wageLine"));
    summary->addWidget(jobTitle_);
    summary->addWidget(wageLine_);
    body()->addWidget(summary_);

    hire_ = primaryButton("hire");
    connect(hire_, &QPushButton::clicked, this, [this] { act(&EmployeePage::hire); });
    body()->addWidget(hire_);
    hours_ = secondaryButton("recordHours");
    connect(hours_, &QPushButton::clicked, this, [this] { act(&EmployeePage::recordHours); });
    travel_ = secondaryButton("allowancesAndTravel");
    connect(travel_, &QPushButton::clicked, this, [this] { act(&EmployeePage::travel); });
    body()->addWidget(hours_);
    body()->addWidget(travel_);

    slipsHeading_ = sectionHeading(2);
    body()->addWidget(slipsHeading_);
    noSlips_ = paragraph("muted");
    noSlips_->setObjectName(QStringLiteral("noSlips"));
    body()->addWidget(noSlips_);
    slipsList_ = new QWidget;
    slipsList_->setObjectName(QStringLiteral("employeeSlips"));
    auto* slips = new QVBoxLayout(slipsList_);
    slips->setContentsMargins(0, 0, 0, 0);
    slips->setSpacing(6);
    body()->addWidget(slipsList_);

    sickHeading_ = sectionHeading(2);
    body()->addWidget(sickHeading_);
    sickSince_ = paragraph();
    sickSince_->setObjectName(QStringLiteral("sickSince"));
    body()->addWidget(sickSince_);
    reportSick_ = secondaryButton("reportSick");
    connect(reportSick_, &QPushButton::clicked, this, [this] { act(&EmployeePage::reportSick); });
    recovered_ = secondaryButton("backAtWork");
    connect(recovered_, &QPushButton::clicked, this, [this] { act(&EmployeePage::recovered); });
    body()->addWidget(reportSick_);
    body()->addWidget(recovered_);
    careList_ = new QWidget;
    careList_->setObjectName(QStringLiteral("careList"));
    auto* care = new QVBoxLayout(careList_);
    care->setContentsMargins(0, 0, 0, 0);
    care->setSpacing(6);
    body()->addWidget(careList_);
    holidayWorked_ = secondaryButton("holidayWorked");
    connect(holidayWorked_, &QPushButton::clicked, this, [this] { act(&EmployeePage::holidayWorked); });
    body()->addWidget(holidayWorked_);
    annual_ = linkButton("annualStatement");
    connect(annual_, &QPushButton::clicked, this, [this] { act(&EmployeePage::annualStatement); });
    body()->addWidget(annual_, 0, Qt::AlignLeading);

    // The entries of the contract, the employee's own hours and the end of employment have no page
    // yet: shown, not enabled.
    contract_ = linkButton("employmentContract");
    portal_ = linkButton("employeePortal");
    end_ = linkButton("endEmployment");
    for (QPushButton* b : {contract_, portal_, end_}) {
        b->setEnabled(false);
        body()->addWidget(b, 0, Qt::AlignLeading);
    }
    // The tax section is built after all the others and just before the stretch, so it sits at the
    // bottom of the page.
    buildTax();
    body()->addStretch(1);
    // render runs once here, so every text is set before the first load finishes.
    render();
}

void EmployeePage::buildTax() {
    taxHeading_ = sectionHeading(2);
    body()->addWidget(taxHeading_);
    bsnLine_ = statusLine("bsnStatus");
    creditLine_ = statusLine("creditStatus");
    premiumLine_ = statusLine("premiumStatus");
    pensionLine_ = statusLine("pensionStatus");
    for (QLabel* line : {bsnLine_, creditLine_, premiumLine_, pensionLine_}) body()->addWidget(line);
    otherwise_ = linkButton("taxOtherwise");
    otherwise_->setCheckable(true);
    // The toggle holds no data of its own: render reads isChecked to show or hide the tax panel.
    connect(otherwise_, &QPushButton::toggled, this, [this] { render(); });
    body()->addWidget(otherwise_, 0, Qt::AlignLeading);
    taxPanel_ = new QWidget;
    taxPanel_->setObjectName(QStringLiteral("taxPanel"));
    auto* panel = new QVBoxLayout(taxPanel_);
    panel->setContentsMargins(0, 0, 0, 0);
    bsn_ = new QLineEdit;
    bsn_->setObjectName(QStringLiteral("taxBsn"));
    // A BSN takes at most nine characters here; the hints ask for digits and mark the input
    // sensitive, but the text is not checked before saving.
    bsn_->setMaxLength(9);
    bsn_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    keepLeftToRight(bsn_);
    bsnLabel_ = fieldLabel(bsn_);
    panel->addWidget(bsnLabel_);
    panel->addWidget(bsn_);
    credit_ = new QCheckBox;
    credit_->setObjectName(QStringLiteral("applyCredit"));
    // The box starts checked unless the record holds exactly false, so a missing apply_tax_credit
    // counts as applying the credit.
    credit_->setChecked(record_.value(QStringLiteral("apply_tax_credit")) != QJsonValue(false));
    connect(credit_, &QCheckBox::toggled, this, [this] { render(); });
    panel->addWidget(credit_);
    creditNote_ = paragraph("muted");
    panel->addWidget(creditNote_);
    formDate_ = new QLineEdit;
    formDate_->setObjectName(QStringLiteral("formDate"));
    formDate_->setMaxLength(10);
    formDate_->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    keepLeftToRight(formDate_);
    formDateLabel_ = fieldLabel(formDate_);
    panel->addWidget(formDateLabel_);
    panel->addWidget(formDate_);
    previousWage_ = new QLineEdit;
    previousWage_->setObjectName(QStringLiteral("previousYearWage"));
    previousWage_->setMaxLength(14);
    keepLeftToRight(previousWage_);
    previousWageLabel_ = fieldLabel(previousWage_);
    panel->addWidget(previousWageLabel_);
    panel->addWidget(previousWage_);
    saveTax_ = primaryButton("saveTax");
    connect(saveTax_, &QPushButton::clicked, this, [this] { act(&EmployeePage::saveTax); });
    panel->addWidget(saveTax_);
    body()->addWidget(taxPanel_);
}

QString EmployeePage::id() const { return js::str(record_, QStringLiteral("id")); }
QString EmployeePage::status() const { return js::str(record_, QStringLiteral("status")); }

// Gives the first case whose ends_on is JSON null, or an empty object when there is none; a case
// without an ends_on key holds Undefined, not null, and so does not count as open.
QJsonObject EmployeePage::openCase() const {
    for (const QJsonValue& value : cases_) {
        const QJsonObject c = value.toObject();
        if (c.value(QStringLiteral("ends_on")).isNull()) return c;
    }
    return {};
}

// Loading waits for the first showing, so a page that is built but never shown makes no requests.
void EmployeePage::firstShown() { loadAll(); }

void EmployeePage::loadAll() {
    loadSlips();
    loadCare();
}

Job EmployeePage::loadSlips() {
    // A failure leaves the list as it was.
    try {
        // Only after a successful load are the rows rebuilt and the page rendered.
        const QJsonArray slips = co_await payroll::employeeSlips(business_, id());
        slips_ = slips;
    } catch (const std::exception&) {
        co_return;
    }
    rebuildSlips();
    render();
}

Job EmployeePage::loadCare() {
    try {
        const payroll::Care care = co_await payroll::care(business_);
        QJsonArray cases, holidays;
        // The service answers with the cases and holiday rows of the whole business; only this
        // employee's are kept, and of the holiday rows only those whose given_on is null, the ones
        // still waiting for a day off.
        for (const QJsonValue& value : care.sickCases)
            if (js::str(value.toObject(), QStringLiteral("employee_id")) == id()) cases.append(value);
        for (const QJsonValue& value : care.holidayHours) {
            const QJsonObject h = value.toObject();
            if (js::str(h, QStringLiteral("employee_id")) == id() && h.value(QStringLiteral("given_on")).isNull()) holidays.append(value);
        }
        cases_ = cases;
        holidays_ = holidays;
    } catch (const std::exception&) {
        co_return;
    }
    rebuildCare();
    render();
}

// The record read again (after hiring or saving the tax data), so that what is shown is what is kept.
Job EmployeePage::reload() {
    const QJsonObject fresh = co_await payroll::employee(business_, id());
    // An empty answer keeps the record already shown, but render still runs.
    if (!fresh.isEmpty()) record_ = fresh;
    render();
}

Job EmployeePage::hire() {
    const QJsonObject hired = co_await payroll::hire(business_, id());
    // The hire answer replaces the record when it has content, so the status leaves DRAFT only if
    // the service says so; loadAll then fills the sections that render shows for a record that is
    // not a draft.
    if (!hired.isEmpty()) record_ = hired;
    showInfo({QStringLiteral("In dienst genomen."), QStringLiteral("Hired."), QStringLiteral("تم التوظيف.")});
    render();
    loadAll();
}

Job EmployeePage::recordHours() {
    // The month picker starts at the payroll date's month; cancelling either the month or the
    // hours dialog sends nothing.
    const std::optional<QString> month = co_await payroll::pickMonth(this, payroll::payrollToday().toString(QStringLiteral("yyyy-MM")));
    if (!month) co_return;
    QList<LineField> fields{{QStringLiteral("hours"), l10n::tr("Gewerkte uren", "Hours worked", "ساعات العمل"), QString()}};
    const std::optional<QStringList> typed =
        co_await askFields(this, QStringLiteral("hoursDialog"), l10n::tr("Uren", "Hours", "الساعات") + QLatin1Char(' ') + *month, fields);
    if (!typed) co_return;
    // The hours text goes through decimalOf, with no local check before saving.
    co_await payroll::saveHours(business_, id(), *month, payroll::decimalOf(typed->value(0)));
    showInfo({QStringLiteral("Uren opgeslagen"), QStringLiteral("Hours saved"), QStringLiteral("تم حفظ الساعات")});
}

Job EmployeePage::travel() {
    const std::optional<QString> month = co_await payroll::pickMonth(this, payroll::payrollToday().toString(QStringLiteral("yyyy-MM")));
    if (!month) co_return;
    // The month's inputs of the whole business are read to prefill the field; if several TRAVEL
    // inputs of this employee match, the last one wins, and its quantity is truncated to a whole
    // number.
    const QJsonArray inputs = co_await payroll::monthInputs(business_, *month);
    std::optional<qint64> stored;
    for (const QJsonValue& value : inputs) {
        const QJsonObject input = value.toObject();
        if (js::str(input, QStringLiteral("employee_id")) == id() && js::str(input, QStringLiteral("kind")) == QLatin1String("TRAVEL"))
            stored = static_cast<qint64>(input.value(QStringLiteral("quantity")).toDouble());
    }
    QString initial;
    if (stored) initial = QString::number(*stored);
    QList<LineField> fields{{QStringLiteral("travelKm"), l10n::tr("Reiskilometers", "Travel kilometres", "كيلومترات التنقل"), initial}};
    const std::optional<QStringList> typed =
        co_await askFields(this, QStringLiteral("extrasDialog"), l10n::tr("Extra's", "Extras", "الإضافات") + QLatin1Char(' ') + *month, fields);
    if (!typed) co_return;
    const QString text = typed->value(0).trimmed();
    // An empty field sends nothing unless something was stored (then it clears it).
    if (text.isEmpty() && !stored) co_return;
    // std::llround rounds halves away from zero, so 12.5 kilometres is saved as 13 and 12.4 as 12.
    const qint64 kilometres = static_cast<qint64>(std::llround(payroll::decimalOf(text)));
    co_await payroll::saveTravel(business_, id(), *month, kilometres);
    showInfo(l10n::Text{QStringLiteral("Opgeslagen"), QStringLiteral("Saved"), QStringLiteral("تم الحفظ")});
}

Job EmployeePage::reportSick() {
    const std::optional<QDate> first =
        co_await askDay(this, QStringLiteral("firstSickDay"), l10n::tr("Eerste ziektedag", "First sick day", "أول يوم مرض"));
    if (!first) co_return;
    // Each choice shows a translated text and answers with the code that is sent as the cause.
    const QList<Choice> causes{{l10n::tr("Ziek", "Ill", "مريض"), QStringLiteral("ILLNESS")},
                               {l10n::tr("Ongeval op het werk", "Accident at work", "حادث في العمل"), QStringLiteral("WORK_ACCIDENT")},
                               {l10n::tr("Geweld tegen de werknemer", "Violence against the employee", "عنف ضد الموظف"),
                                QStringLiteral("AGGRESSION")}};
    const QVariant cause = co_await ask(this, l10n::tr("Oorzaak", "Cause", "السبب"), QString(), causes);
    // An invalid answer means the choice was dismissed, and nothing is reported.
    if (!cause.isValid()) co_return;
    co_await payroll::reportSick(business_, id(), *first, cause.toString());
    showInfo({QStringLiteral("Ziekte opgeslagen."), QStringLiteral("Sickness saved."), QStringLiteral("تم حفظ المرض.")});
    loadCare();
}

Job EmployeePage::recovered() {
    // Without an open case there is nothing to close, and the action stops before asking; render
    // shows this button only while openCase is not empty.
    const QString sickCase = js::str(openCase(), QStringLiteral("id"));
    if (sickCase.isEmpty()) co_return;
    const std::optional<QDate> last =
        co_await askDay(this, QStringLiteral("lastSickDay"), l10n::tr("Laatste ziektedag", "Last sick day", "آخر يوم مرض"));
    if (!last) co_return;
    co_await payroll::recovered(business_, sickCase, *last);
    loadCare();
}

Job EmployeePage::stepDone(QString sickCase, QString code) {
    co_await payroll::stepDone(business_, sickCase, code);
    loadCare();
}

Job EmployeePage::holidayWorked() {
    QList<LineField> fields{{QStringLiteral("holidayDate"), l10n::tr("Feestdag (JJJJ-MM-DD)", "Public holiday (YYYY-MM-DD)", "العطلة الرسمية (YYYY-MM-DD)"),
                            QString()},
                           {QStringLiteral("holidayHours"), l10n::tr("Gewerkte uren", "Hours worked", "ساعات العمل"), QString()}};
    const std::optional<QStringList> typed = co_await askFields(
        this, QStringLiteral("holidayDialog"), l10n::tr("Gewerkt op een feestdag", "Worked on a public holiday", "عمل في عطلة رسمية"), fields);
    if (!typed) co_return;
    // The holiday date goes as typed after trimming, with no local date check; the hours go
    // through decimalOf.
    co_await payroll::holidayWorked(business_, id(), typed->value(0).trimmed(), payroll::decimalOf(typed->value(1)));
    loadCare();
}

Job EmployeePage::dayOffGiven(QString holiday) {
    // The day comes from the card's holiday_date, cut to ten characters in rebuildCare.
    co_await payroll::dayOffGiven(business_, id(), holiday);
    loadCare();
}

Job EmployeePage::saveTax() {
    QJsonObject body;
    const QString bsn = bsn_->text().trimmed();
    // Empty fields are left out of the body, so a blank BSN sends no bsn key at all.
    if (!bsn.isEmpty()) body.insert(QStringLiteral("bsn"), bsn);
    body.insert(QStringLiteral("applyTaxCredit"), credit_->isChecked());
    QString formDate = formDate_->text().trimmed();
    // A blank form date falls back to the first ten characters of start_on; the date is read even
    // while the credit box is unchecked and its field hidden.
    if (formDate.isEmpty()) formDate = js::str(record_, QStringLiteral("start_on")).left(10);
    if (!formDate.isEmpty()) body.insert(QStringLiteral("taxCreditFormOn"), formDate);
    // A decimal comma becomes a point, so 12345,67 is sent as the text 12345.67; the value is not
    // parsed here.
    const QString previous = previousWage_->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (!previous.isEmpty()) body.insert(QStringLiteral("previousYearWage"), previous);
    try {
        co_await payroll::saveTaxData(business_, id(), body);
    } catch (const std::exception&) {
        showError(l10n::Text{QStringLiteral("Controleer het BSN en de gegevens."), QStringLiteral("Check the BSN and the details."),
                             QStringLiteral("تحقق من رقم BSN والبيانات.")});
        co_return;
    }
    // On success the typed BSN is cleared from its field, and the record is read again, so the BSN
    // line follows has_bsn as the service holds it.
    bsn_->clear();
    co_await reload();
    showInfo(l10n::Text{QStringLiteral("Opgeslagen"), QStringLiteral("Saved"), QStringLiteral("تم الحفظ")});
}

Job EmployeePage::annualStatement() {
    // The year comes from statementYear over the payroll date; any failure of the download is
    // shown as no posted months in that year.
    const int year = payroll::statementYear(payroll::payrollToday());
    QByteArray pdf;
    try {
        pdf = co_await payroll::annualStatement(business_, id(), year);
    } catch (const std::exception&) {
        const QString y = QString::number(year);
        showError(l10n::Text{QStringLiteral("Nog geen geboekte maanden in ") + y + QLatin1Char('.'),
                             QStringLiteral("No posted months in ") + y + QStringLiteral(" yet."),
                             QStringLiteral("لا توجد أشهر مُرحَّلة في ") + y + QStringLiteral(" بعد.")});
        co_return;
    }
    // The PDF goes to the platform save dialog under a file name made from the year and the
    // employee's full name.
    co_await platform().saveDialog().saveFile(payroll::annualFileName(year, js::str(record_, QStringLiteral("full_name"))), pdf,
                                              QStringLiteral("application/pdf"));
}

Job EmployeePage::savePayslip(QString slip, QString month) {
    // A failed download throws out of this coroutine before any save dialog opens.
    const QByteArray bytes = co_await payroll::payslipPdf(business_, slip);
    co_await platform().saveDialog().saveFile(payroll::payslipFileName(month, js::str(record_, QStringLiteral("full_name"))), bytes,
                                              QStringLiteral("application/pdf"));
}

void EmployeePage::rebuildSlips() {
    clearLayout(slipsList_);
    // Ten years of monthly payslips at the most: a longer list is no record of one employee.
    constexpr qsizetype kMostSlips = 120;
    // Only the first 120 slips get rows, but slips_ itself keeps the whole list, so the
    // no-payslips note still follows the full count.
    for (const QJsonValue& value : firstOf(slips_, kMostSlips)) {
        const QJsonObject slip = value.toObject();
        const QString slipId = js::str(slip, QStringLiteral("id"));
        const QString month = js::str(slip, QStringLiteral("month"));
        auto* row = new QPushButton;
        theme::setRole(row, "tile");
        // The slip's values are kept as properties on the row, so render can rewrite its text
        // without the JSON; the object name carries the slip id.
        row->setObjectName(QStringLiteral("slip:") + slipId);
        row->setAutoDefault(false);
        row->setProperty("month", month);
        row->setProperty("status", js::str(slip, QStringLiteral("status")));
        row->setProperty("net", slip.value(QStringLiteral("net_cents")).toVariant());
        row->setProperty("gross", slip.value(QStringLiteral("gross_cents")).toVariant());
        row->setProperty("hours", js::str(slip, QStringLiteral("hours")));
        // The id and the month are captured by value, so the click keeps working after slips_
        // changes.
        connect(row, &QPushButton::clicked, this, [this, slipId, month] { act(&EmployeePage::savePayslip, slipId, month); });
        slipsList_->layout()->addWidget(row);
    }
}

void EmployeePage::rebuildCare() {
    clearLayout(careList_);
    // As many sick cases and holiday rows as one employee can have; a longer list is not shown whole.
    constexpr qsizetype kMostRows = 60;
    // Unlike rebuildSlips, this cuts the stored lists themselves to 60, so after each rebuild
    // openCase and render see only the first 60 cases.
    cases_ = firstOf(cases_, kMostRows);
    holidays_ = firstOf(holidays_, kMostRows);
    for (const QJsonValue& value : cases_) {
        const QJsonObject c = value.toObject();
        const QString caseId = js::str(c, QStringLiteral("id"));
        for (const QJsonValue& s : c.value(QStringLiteral("steps")).toArray()) {
            const QJsonObject step = s.toObject();
            // Only steps whose done is JSON null get a card; a done value or a missing done key
            // (Undefined) skips the step, and a case with several open steps gives several cards.
            if (!step.value(QStringLiteral("done")).isNull()) continue;
            const QString code = js::str(step, QStringLiteral("code"));
            auto* box = card("card-warning");
            // The step: and holiday: name prefixes are what render uses to find these cards again.
            box->setObjectName(QStringLiteral("step:") + code);
            box->setProperty("case", caseId);
            // The whole step is kept as a variant map, from which render reads the title and the
            // due date.
            box->setProperty("step", step.toVariantMap());
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(14, 10, 14, 10);
            auto* title = paragraph("strong");
            title->setObjectName(QStringLiteral("stepTitle"));
            title->setWordWrap(true);
            auto* due = paragraph("muted");
            due->setObjectName(QStringLiteral("stepDue"));
            auto* done = linkButton("stepDone");
            connect(done, &QPushButton::clicked, this, [this, caseId, code] { act(&EmployeePage::stepDone, caseId, code); });
            layout->addWidget(title);
            layout->addWidget(due);
            layout->addWidget(done, 0, Qt::AlignTrailing);
            careList_->layout()->addWidget(box);
        }
    }
    for (const QJsonValue& value : holidays_) {
        const QJsonObject h = value.toObject();
        // The day is cut to its first ten characters and then used for the card name, the property
        // and the day-off call.
        const QString day = js::str(h, QStringLiteral("holiday_date")).left(10);
        auto* box = card("card");
        box->setObjectName(QStringLiteral("holiday:") + day);
        box->setProperty("holiday", day);
        box->setProperty("deadline", js::str(h, QStringLiteral("deadline")).left(10));
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(14, 10, 14, 10);
        auto* title = paragraph("strong");
        title->setObjectName(QStringLiteral("holidayTitle"));
        auto* note = paragraph("muted");
        note->setObjectName(QStringLiteral("holidayNote"));
        note->setWordWrap(true);
        auto* given = linkButton("dayOffGiven");
        connect(given, &QPushButton::clicked, this, [this, day] { act(&EmployeePage::dayOffGiven, day); });
        layout->addWidget(title);
        layout->addWidget(note);
        layout->addWidget(given, 0, Qt::AlignTrailing);
        careList_->layout()->addWidget(box);
    }
}

void EmployeePage::render() {
    // Rewrites every text and every visible and enabled state from the current data; it creates or
    // removes no rows.
    const QString name = js::str(record_, QStringLiteral("full_name"));
    setTitle(name);
    const bool owner = business_.owner();
    const QString state = status();
    // A DRAFT record hides the hours, travel, payslip, sickness, holiday and annual statement
    // entries.
    const bool draft = state == QLatin1String("DRAFT");

    jobTitle_->setText(js::str(record_, QStringLiteral("job_title")));
    wageLine_->setText(euroCents(record_.value(QStringLiteral("hourly_wage_cents"))) + QStringLiteral(" / ") +
                       l10n::tr("uur", "hour", "ساعة") + QStringLiteral(" · ") + l10n::tr("sinds", "since", "منذ") + QLatin1Char(' ') +
                       l10n::ltr(js::str(record_, QStringLiteral("start_on")).left(10)));

    hire_->setText(l10n::tr("In dienst nemen", "Hire", "توظيف"));
    hire_->setVisible(owner && draft);
    hire_->setEnabled(!busy());
    hours_->setText(l10n::tr("Uren invoeren", "Record hours", "تسجيل الساعات"));
    travel_->setText(l10n::tr("Toeslagen en reiskosten", "Allowances and travel", "البدلات والتنقل"));
    slipsHeading_->setText(l10n::tr("Loonstroken", "Payslips", "قسائم الرواتب"));
    noSlips_->setText(l10n::tr("Nog geen loonstroken.", "No payslips yet.", "لا توجد قسائم رواتب بعد."));
    // The note appears only for a record that is not a draft and has an empty slips_.
    noSlips_->setVisible(!draft && slips_.isEmpty());
    // The rows are found as children of the list, those still waiting for deleteLater after a
    // rebuild included.
    for (QPushButton* row : slipsList_->findChildren<QPushButton*>()) {
        QString text = l10n::ltr(row->property("month").toString());
        // Any status other than POSTED is marked as draft.
        if (row->property("status").toString() != QLatin1String("POSTED")) text += QStringLiteral(" · ") + l10n::tr("concept", "draft", "مسودة");
        text += QLatin1Char('\n') + l10n::tr("Netto", "Net", "الصافي") + QLatin1Char(' ') + euroCents(QJsonValue::fromVariant(row->property("net"))) +
                QStringLiteral(" · ") + l10n::tr("bruto", "gross", "الإجمالي") + QLatin1Char(' ') +
                euroCents(QJsonValue::fromVariant(row->property("gross")));
        const QString h = row->property("hours").toString();
        if (!h.isEmpty()) text += QStringLiteral(" · ") + l10n::ltr(h) + QStringLiteral(" h");
        row->setText(text);
        row->setAccessibleName(text);
        row->setToolTip(l10n::tr("Loonstrook opslaan als pdf", "Save the payslip as PDF", "حفظ قسيمة الراتب بصيغة PDF"));
        row->setEnabled(!busy());
    }

    sickHeading_->setText(l10n::tr("Ziekte", "Sickness", "المرض"));
    const QJsonObject open = openCase();
    // With an open case the page shows its start and the back-at-work button, otherwise the
    // report-sick button, so a non-draft record shows exactly one of the two.
    sickSince_->setVisible(!draft && !open.isEmpty());
    sickSince_->setText(l10n::tr("Ziek sinds", "Sick since", "مريض منذ") + QLatin1Char(' ') +
                        l10n::ltr(js::str(open, QStringLiteral("starts_on")).left(10)));
    reportSick_->setText(l10n::tr("Ziek melden", "Report sick", "الإبلاغ عن مرض"));
    reportSick_->setVisible(!draft && open.isEmpty());
    recovered_->setText(l10n::tr("Weer aan het werk", "Back at work", "عاد إلى العمل"));
    recovered_->setVisible(!draft && !open.isEmpty());
    // The cards are found by the object-name prefixes given in rebuildCare.
    for (QFrame* box : careList_->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^step:")))) {
        const QJsonObject step = QJsonObject::fromVariantMap(box->property("step").toMap());
        box->findChild<QLabel*>(QStringLiteral("stepTitle"))->setText(languageForm(step));
        box->findChild<QLabel*>(QStringLiteral("stepDue"))
            ->setText(l10n::tr("Uiterlijk", "By", "في موعد أقصاه") + QLatin1Char(' ') + l10n::ltr(js::str(step, QStringLiteral("due"))));
        box->findChild<QPushButton*>(QStringLiteral("stepDone"))->setText(l10n::words::done()());
    }
    for (QFrame* box : careList_->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^holiday:")))) {
        box->findChild<QLabel*>(QStringLiteral("holidayTitle"))
            ->setText(l10n::tr("Gewerkt op feestdag", "Worked on public holiday", "عمل في عطلة رسمية") + QLatin1Char(' ') +
                      l10n::ltr(box->property("holiday").toString()));
        const QString deadline = l10n::ltr(box->property("deadline").toString());
        box->findChild<QLabel*>(QStringLiteral("holidayNote"))
            ->setText(l10n::tr("Geef een vrije dag vóór " + deadline + "; anders betaalt de app 50% extra.",
                               "Give a day off before " + deadline + "; otherwise the app pays 50% extra.",
                               "امنح يوم عطلة قبل " + deadline + "؛ وإلا يدفع التطبيق 50% إضافية."));
        box->findChild<QPushButton*>(QStringLiteral("dayOffGiven"))->setText(l10n::tr("Vrije dag gegeven", "Day off given", "تم منح يوم عطلة"));
    }
    holidayWorked_->setText(l10n::tr("Gewerkt op een feestdag", "Worked on a public holiday", "عمل في عطلة رسمية"));
    annual_->setText(l10n::tr("Jaaropgaaf", "Annual statement", "البيان السنوي"));
    // These are hidden together for a draft record and shown together otherwise.
    for (QWidget* w : std::initializer_list<QWidget*>{hours_, travel_, slipsHeading_, slipsList_, sickHeading_, careList_, holidayWorked_})
        w->setVisible(!draft);
    annual_->setVisible(!draft && owner);
    for (QPushButton* b : {hours_, travel_, reportSick_, recovered_, holidayWorked_, annual_}) b->setEnabled(!busy());

    const QString soon = l10n::tr("Nog niet beschikbaar", "Not available yet", "غير متاح بعد");
    contract_->setText(l10n::tr("Arbeidscontract", "Employment contract", "عقد العمل"));
    portal_->setText(l10n::tr("Laat de medewerker zelf uren doorgeven", "Let the employee submit hours", "دع الموظف يرسل ساعاته"));
    end_->setText(l10n::tr("Dienstverband beëindigen", "End employment", "إنهاء التوظيف"));
    for (QPushButton* b : {contract_, portal_, end_}) b->setToolTip(soon);
    contract_->setVisible(owner);
    // The portal link shows only for ACTIVE employees and the end link for any status but ENDED,
    // both only to owners.
    portal_->setVisible(owner && state == QLatin1String("ACTIVE"));
    end_->setVisible(owner && state != QLatin1String("ENDED"));

    taxHeading_->setText(l10n::tr("Loonheffingen", "Payroll taxes", "ضرائب الرواتب"));
    // has_bsn must be exactly true; anything else shows the missing warning.
    const bool hasBsn = record_.value(QStringLiteral("has_bsn")) == QJsonValue(true);
    setStatus(bsnLine_, hasBsn,
              hasBsn ? l10n::tr("BSN opgeslagen (versleuteld)", "BSN saved (encrypted)", "تم حفظ رقم BSN (مشفّر)")
                     : l10n::tr("BSN ontbreekt nog", "BSN still missing", "رقم BSN لا يزال مفقودًا"));
    setStatus(creditLine_, true,
              credit_->isChecked() ? l10n::tr("Loonheffingskorting toegepast (hoofdbaan)", "Payroll tax credit applied (main job)",
                                              "تم تطبيق خصم ضريبة الرواتب (الوظيفة الرئيسية)")
                                   : l10n::tr("Geen loonheffingskorting (andere hoofdbaan)", "No payroll tax credit (other main job)",
                                              "لا خصم لضريبة الرواتب (وظيفة رئيسية أخرى)"));
    // The high premium holds for any term_type other than INDEFINITE, an absent one included, and
    // for a ZERO_HOURS employment whatever its term.
    const bool high = js::str(record_, QStringLiteral("term_type")) != QLatin1String("INDEFINITE") ||
                      js::str(record_, QStringLiteral("employment_type")) == QLatin1String("ZERO_HOURS");
    setStatus(premiumLine_, true,
              high ? l10n::tr("Hoge WW-premie: tijdelijk of oproepcontract", "High WW premium: fixed-term or on-call contract",
                              "قسط WW مرتفع: عقد مؤقت أو عند الطلب")
                   : l10n::tr("Lage WW-premie: vast contract, vaste uren", "Low WW premium: permanent contract, fixed hours",
                              "قسط WW منخفض: عقد دائم وساعات ثابتة"));
    setStatus(pensionLine_, true,
              l10n::tr("Pensioen volgens de cao, automatisch", "Pension under the collective agreement, automatic",
                       "التقاعد وفق الاتفاقية الجماعية، تلقائيًا"));
    otherwise_->setText(l10n::tr("Alleen als het anders moet", "Only if it must be different", "فقط إذا لزم الأمر بشكل مختلف"));
    // The tax panel needs both owner rights and the toggle checked.
    taxPanel_->setVisible(owner && otherwise_->isChecked());
    bsnLabel_->setText(l10n::tr("BSN (versleuteld opgeslagen)", "BSN (stored encrypted)", "رقم BSN (مخزّن مشفّرًا)"));
    credit_->setText(l10n::tr("Loonheffingskorting toepassen", "Apply loonheffingskorting", "تطبيق خصم ضريبة الرواتب"));
    creditNote_->setText(l10n::tr("Alleen bij één werkgever tegelijk, zoals op het formulier.",
                                  "Only with one employer at a time, as on the form.", "لدى صاحب عمل واحد فقط في كل مرة، كما في النموذج."));
    formDateLabel_->setText(l10n::tr("Datum formulier (JJJJ-MM-DD)", "Form date (YYYY-MM-DD)", "تاريخ النموذج (YYYY-MM-DD)"));
    // The form date only counts with the credit applied, so its field and label follow the
    // checkbox.
    formDateLabel_->setVisible(credit_->isChecked());
    formDate_->setVisible(credit_->isChecked());
    previousWageLabel_->setText(l10n::tr("Jaarloon vorig jaar (voor vakantiegeld)", "Last year's annual wage (for holiday allowance)",
                                         "الأجر السنوي للعام الماضي (لبدل الإجازة)"));
    saveTax_->setText(l10n::words::save()());
    saveTax_->setEnabled(!busy());
    for (QWidget* w : std::initializer_list<QWidget*>{taxHeading_, bsnLine_, creditLine_, premiumLine_, pensionLine_, otherwise_})
        w->setVisible(owner);
}

}  // namespace quorvel

namespace quorvel::payroll {

namespace {

// Event filter for a list whose rows are named by a prefix plus an id: on a left-button release it
// finds the named row under the cursor and calls open with the id.
class RowClicks : public QObject {
public:
    RowClicks(QWidget* list, QString prefix, std::function<void(QString)> open)
        : QObject(list), list_(list), prefix_(std::move(prefix)), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only events addressed to the list itself pass, so the position is in the list's
        // coordinates.
        if (watched != list_ || event->type() != QEvent::MouseButtonRelease) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        // Climbs from the widget under the cursor towards the list, so a click on a label inside a
        // row still finds the row; with prefix run: and a row named run:7, open gets 7. A release
        // over no named row is left to the list.
        for (QWidget* w = list_->childAt(mouse->position().toPoint()); w && w != list_; w = w->parentWidget())
            if (w->objectName().startsWith(prefix_)) {
                open_(w->objectName().mid(prefix_.size()));
                return true;
            }
        return false;
    }

private:
    QWidget* list_;
    QString prefix_;
    std::function<void(QString)> open_;
};

}  // namespace

void onRowClick(QWidget* list, const QString& prefix, std::function<void(QString)> open) {
    // The filter is a child of the list and is deleted with it; each call installs one more
    // filter.
    list->installEventFilter(new RowClicks(list, prefix, std::move(open)));
}

}  // namespace quorvel::payroll
