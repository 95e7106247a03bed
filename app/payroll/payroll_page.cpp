/*
 * Shows a business's payroll: warning cards, a button to calculate a month, the employee list and
 * the calculated months, plus a bottom sheet for picking the month. refresh reads the overview
 * through the loader, and rebuildLists then makes one row per employee and one per run that is not
 * reversed. render sets every text and visibility from the stored data, so a language change needs
 * only render. Each page opened from here is pushed on the page stack and awaited; afterwards the
 * overview is read again, for settings and new employees only when that page reports success.
 */
#include "payroll/payroll_page.h"

#include "payroll/add_employee_page.h"
#include "payroll/employee_page.h"

#include "core/api.h"
#include "core/formats.h"
#include "core/json.h"
#include "payroll/agreement_card.h"
#include "payroll/payroll_rules.h"
#include "payroll/payroll_settings_page.h"
#include "payroll/payroll_run_page.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace payroll {

// The sheet belongs to the context's window, and each month entry closes it with its own month
// string; if it is closed any other way the result is invalid and no month comes back.
QCoro::Task<std::optional<QString>> pickMonth(QWidget* context, QString preselected) {
    auto* sheet = new BottomSheet(context->window());
    sheet->setObjectName(QStringLiteral("monthSheet"));
    auto* content = sheet->content();
    content->setContentsMargins(24, 4, 24, 8);
    content->setSpacing(2);
    auto* title = sectionHeading(2);
    title->setText(l10n::tr("Kies de maand", "Choose the month", "اختر الشهر"));
    content->addWidget(title);
    for (const QString& month : monthChoices(payrollToday())) {
        auto* entry = new QPushButton(l10n::ltr(month));
        entry->setObjectName(QStringLiteral("month:") + month);
        theme::setRole(entry, "sheet-entry");
        entry->setCheckable(true);
        // The preselected month is both checked and prefixed with a check mark.
        entry->setChecked(month == preselected);
        if (month == preselected) entry->setText(QStringLiteral("✓ ") + entry->text());
        QObject::connect(entry, &QPushButton::clicked, sheet, [sheet, month] { sheet->close(month); });
        content->addWidget(entry);
    }
    const QVariant chosen = co_await sheet->open();
    // An invalid result means the sheet closed without a choice.
    if (!chosen.isValid()) co_return std::nullopt;
    co_return chosen.toString();
}

}  // namespace payroll

namespace {

bool isOwner(const Business& business) { return business.owner(); }

}  // namespace

// Widgets are added to the body in the order they appear on screen: loading bars, error line,
// cards, calculate button, employees, add button, months and footnote.
PayrollPage::PayrollPage(Business business, QWidget* parent) : Page(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("payrollPage"));
    setMaxContentWidth(760);
    body()->setSpacing(12);
    body()->addWidget(loader_.waitingBar());
    body()->addWidget(loader_.reloadingBar());
    body()->addWidget(errorLine());
    buildCards();
    calculate_ = primaryButton("calculateMonth");
    calculate_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(calculate_, &QPushButton::clicked, this, [this] { act(&PayrollPage::calculate); });
    body()->addWidget(calculate_);
    buildEmployees();
    // Adding an employee, and an employee's row opening its page.
    addEmployee_ = secondaryButton("addEmployee");
    connect(addEmployee_, &QPushButton::clicked, this, [this] { act(&PayrollPage::addEmployee); });
    body()->addWidget(addEmployee_, 0, Qt::AlignLeading);
    // Rows are matched by the "employee:" prefix that rebuildLists puts in their object name, and
    // the rest of that name is the id passed on.
    payroll::onRowClick(employees_, QStringLiteral("employee:"), [this](QString id) { openEmployee(id); });
    buildMonths();
    footnote_ = paragraph("muted");
    footnote_->setObjectName(QStringLiteral("payrollFootnote"));
    body()->addWidget(footnote_);
    body()->addStretch(1);
    render();
}

// The cards above the button: the missing payroll tax number (owner) and the hours waiting.
void PayrollPage::buildCards() {
    // The owner's: the payroll settings and the sector agreement.
    settings_ = secondaryButton("payrollSettings");
    connect(settings_, &QPushButton::clicked, this, [this] { act(&PayrollPage::editSettings); });
    body()->addWidget(settings_, 0, Qt::AlignRight);
    // A change made in the agreement card reads the whole payroll again.
    agreement_ = new SectorAgreementCard(business_, false);
    connect(agreement_, &SectorAgreementCard::changed, this, [this] { refresh(); });
    body()->addWidget(agreement_);
    taxNumberCard_ = card("card-warning");
    taxNumberCard_->setObjectName(QStringLiteral("taxNumberCard"));
    auto* tax = new QVBoxLayout(taxNumberCard_);
    tax->setContentsMargins(16, 12, 16, 12);
    taxNumberTitle_ = paragraph("strong");
    taxNumberText_ = paragraph();
    tax->addWidget(taxNumberTitle_);
    tax->addWidget(taxNumberText_);
    addTaxNumber_ = linkButton("addTaxNumber");
    // The tax number card's link opens the same settings page as the settings button.
    connect(addTaxNumber_, &QPushButton::clicked, this, [this] { act(&PayrollPage::editSettings); });
    tax->addWidget(addTaxNumber_, 0, Qt::AlignLeft);
    body()->addWidget(taxNumberCard_);

    pendingCard_ = card("card-success");
    pendingCard_->setObjectName(QStringLiteral("pendingHoursCard"));
    auto* pending = new QVBoxLayout(pendingCard_);
    pending->setContentsMargins(16, 12, 16, 12);
    pendingTitle_ = paragraph("strong");
    pending->addWidget(pendingTitle_);
    body()->addWidget(pendingCard_);
}

void PayrollPage::buildEmployees() {
    employeesHeading_ = sectionHeading(2);
    body()->addWidget(employeesHeading_);
    noEmployees_ = paragraph("muted");
    noEmployees_->setObjectName(QStringLiteral("noEmployees"));
    body()->addWidget(noEmployees_);
    employees_ = new ListSection("employees");
    body()->addWidget(employees_);
}

void PayrollPage::buildMonths() {
    monthsHeading_ = sectionHeading(2);
    body()->addWidget(monthsHeading_);
    noMonths_ = paragraph("muted");
    noMonths_->setObjectName(QStringLiteral("noMonths"));
    body()->addWidget(noMonths_);
    months_ = new QWidget;
    months_->setObjectName(QStringLiteral("payMonths"));
    auto* layout = new QVBoxLayout(months_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    body()->addWidget(months_);
}

void PayrollPage::firstShown() { refresh(); }

void PayrollPage::refresh() {
    // The agreement card is reloaded only for an owner and only while it is shown.
    if (isOwner(business_) && agreement_->isVisible()) agreement_->load();
    // Each answer replaces data_ as a whole, then the rows are rebuilt and the texts set.
    loader_.run(payroll::overview(business_), [this](payroll::Overview o) {
        data_ = std::move(o);
        rebuildLists();
        render();
    });
}

Job PayrollPage::calculate() {
    // The sheet opens with the month before payrollToday's month preselected; closing it without a
    // choice calculates nothing.
    const std::optional<QString> month = co_await payroll::pickMonth(this, payroll::previousMonth(payroll::payrollToday()));
    if (!month) co_return;
    QJsonObject run;
    try {
        run = co_await payroll::calculate(business_, *month);
    } catch (const std::exception& error) {
        // The exception's own text goes to the messenger when there is one, while the page itself
        // shows a fixed hint.
        if (auto* bar = messenger()) bar->say(errorText(error));
        showError(l10n::Text{QStringLiteral("Berekenen mislukt. Controleer of er uren zijn en de maand nog niet geboekt is. "
                                            "Voor echte bedrijven staat salaris nog niet aan."),
                             QStringLiteral("Calculation failed. Check that hours exist and the month is not posted yet. "
                                            "For real businesses payroll is not switched on yet."),
                             QStringLiteral("فشل الحساب. تحقق من وجود ساعات وأن الشهر لم يُرحَّل بعد. "
                                            "الرواتب غير مفعّلة بعد للشركات الحقيقية.")});
        co_return;
    }
    // The list is read again, and when the reply carries an id that month opens at once.
    refresh();
    const QString id = js::str(run, QStringLiteral("id"));
    if (!id.isEmpty()) openRun(id);
}

Job PayrollPage::openRun(QString id) {
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    // Awaiting push waits until the run page is closed; the months are then read again so changes
    // made there show.
    auto* page = new PayrollRunPage(business_, id);
    co_await stack->push(page);
    refresh();
}

Job PayrollPage::editSettings() {
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    auto* page = new PayrollSettingsPage(business_, data_.settings);
    // What was saved shows at once, before the page has read the payroll again.
    connect(page, &PayrollSettingsPage::saved, this, [this](const QJsonObject& record) {
        // Keys in the saved record overwrite the same keys in the settings and the other keys
        // stay; for example, saving only wage_tax_number hides the tax number card at once.
        QJsonObject settings = data_.settings;
        for (auto it = record.begin(); it != record.end(); ++it) settings.insert(it.key(), it.value());
        data_.settings = settings;
        render();
    });
    const QVariant saved = co_await stack->push(page);
    // A full read follows only when the settings page closes with a true result.
    if (saved.toBool()) refresh();
}

Job PayrollPage::addEmployee() {
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    auto* page = new SimpleAddEmployeePage(business_);
    const QVariant added = co_await stack->push(page);
    if (added.toBool()) refresh();
}

Job PayrollPage::openEmployee(QString id) {
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    QJsonObject record;
    // The record comes from the last overview: with a duplicate id the last match wins, and an
    // unknown id opens nothing.
    for (const QJsonValue& e : data_.employees)
        if (js::str(e.toObject(), QStringLiteral("id")) == id) record = e.toObject();
    if (record.isEmpty()) co_return;
    auto* page = new EmployeePage(business_, record);
    co_await stack->push(page);
    refresh();
}

void PayrollPage::rebuildLists() {
    employees_->clear();
    for (const QJsonValue& value : data_.employees) {
        const QJsonObject e = value.toObject();
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("employee:") + js::str(e, QStringLiteral("id")));
        auto* layout = new QVBoxLayout(row);
        layout->setContentsMargins(14, 10, 14, 10);
        layout->setSpacing(2);
        auto* name = paragraph("strong");
        name->setObjectName(QStringLiteral("employeeName"));
        name->setText(js::str(e, QStringLiteral("full_name")));
        auto* line = paragraph("muted");
        line->setObjectName(QStringLiteral("employeeLine"));
        // Raw values are stored as properties so render can build the line in the current language
        // without rebuilding the rows.
        line->setProperty("status", js::str(e, QStringLiteral("status")));
        line->setProperty("jobTitle", js::str(e, QStringLiteral("job_title")));
        line->setProperty("wage", e.value(QStringLiteral("hourly_wage_cents")).toVariant());
        layout->addWidget(name);
        layout->addWidget(line);
        employees_->addRow(row);
    }
    // The months still standing: a reversed month is replaced by its new calculation.
    QLayoutItem* item;
    // takeAt only takes the items out of the layout; the old row widgets are freed later through
    // deleteLater.
    while ((item = months_->layout()->takeAt(0))) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const QJsonValue& value : data_.runs) {
        const QJsonObject r = value.toObject();
        const QString status = js::str(r, QStringLiteral("status"));
        // Only the status REVERSED is skipped; every other status gets a row.
        if (status == QLatin1String("REVERSED")) continue;
        const QString id = js::str(r, QStringLiteral("id"));
        auto* row = new QPushButton;
        theme::setRole(row, "tile");
        row->setObjectName(QStringLiteral("run:") + id);
        row->setProperty("status", status);
        // Month and net come from the run's totals object and are formatted in render.
        row->setProperty("month", js::str(js::object(r, QStringLiteral("totals")), QStringLiteral("month")));
        row->setProperty("net", js::object(r, QStringLiteral("totals")).value(QStringLiteral("net")).toVariant());
        row->setAutoDefault(false);
        connect(row, &QPushButton::clicked, this, [this, id] { openRun(id); });
        months_->layout()->addWidget(row);
    }
}

void PayrollPage::render() {
    setTitle(l10n::tr("Salarissen", "Payroll", "الرواتب"));
    const bool owner = isOwner(business_);
    const bool shown = loader_.loaded();
    addEmployee_->setText(l10n::tr("Medewerker toevoegen", "Add employee", "إضافة موظف"));
    addEmployee_->setVisible(shown && owner);
    addEmployee_->setEnabled(!busy());
    // Any value that is not a non-empty string, including a missing key or null, counts as no tax
    // number and shows the warning card to an owner.
    const QJsonValue taxNumber = data_.settings.value(QStringLiteral("wage_tax_number"));
    settings_->setVisible(shown && owner);
    settings_->setText(l10n::tr("Instellingen", "Settings", "الإعدادات"));
    settings_->setEnabled(!busy());
    if (shown && owner) agreement_->render();  // shows itself once it has something to say
    else agreement_->hide();
    addTaxNumber_->setText(l10n::tr("Naar de instellingen", "Go to the settings", "إلى الإعدادات"));
    addTaxNumber_->setEnabled(!busy());
    taxNumberCard_->setVisible(shown && owner && (!taxNumber.isString() || taxNumber.toString().isEmpty()));
    taxNumberTitle_->setText(l10n::tr("Voeg eerst je loonheffingennummer toe", "Add your payroll tax number first",
                                      "أضف أولًا رقم ضريبة الرواتب"));
    taxNumberText_->setText(l10n::tr("Je krijgt het van de Belastingdienst nadat je je als werkgever hebt aangemeld.",
                                     "The Belastingdienst gives it after you register as an employer.",
                                     "تمنحك إياه Belastingdienst بعد تسجيلك كصاحب عمل."));
    // With pending at 3 the title reads the translated text followed by " (3)"; at 0 the card is
    // hidden.
    pendingCard_->setVisible(shown && data_.pending > 0);
    pendingTitle_->setText(l10n::tr("Uren wachten op goedkeuring", "Hours waiting for approval", "ساعات بانتظار الموافقة") +
                           QStringLiteral(" (") + QString::number(data_.pending) + QLatin1Char(')'));

    // Calculating needs at least one employee whose status is not ENDED; with no employees, or
    // with all of them ENDED, the button stays disabled.
    bool working = false;
    for (const QJsonValue& e : data_.employees)
        if (js::str(e.toObject(), QStringLiteral("status")) != QLatin1String("ENDED")) working = true;
    calculate_->setText(l10n::tr("Een maand salaris berekenen", "Calculate a month of pay", "احسب رواتب شهر"));
    calculate_->setVisible(shown);
    calculate_->setEnabled(working && !busy());

    employeesHeading_->setText(l10n::tr("Medewerkers", "Employees", "الموظفون"));
    employeesHeading_->setVisible(shown);
    noEmployees_->setText(l10n::tr("Nog geen medewerkers.", "No employees yet.", "لا يوجد موظفون بعد."));
    noEmployees_->setVisible(shown && data_.employees.isEmpty());
    employees_->setVisible(shown && !data_.employees.isEmpty());
    // A name in Latin letters still starts on the reading side of an Arabic screen.
    const Qt::Alignment start = (l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    for (QLabel* name : employees_->findChildren<QLabel*>(QStringLiteral("employeeName"))) name->setAlignment(start);
    for (QLabel* line : employees_->findChildren<QLabel*>(QStringLiteral("employeeLine"))) line->setAlignment(start);
    // Each line joins job title, hourly wage with "/hour" and status with " · "; an empty job
    // title still leaves its separator.
    for (QLabel* line : employees_->findChildren<QLabel*>(QStringLiteral("employeeLine")))
        line->setText(QStringList{line->property("jobTitle").toString(),
                                  euroCents(QJsonValue::fromVariant(line->property("wage"))) + QLatin1Char('/') +
                                      l10n::tr("uur", "hour", "ساعة"),
                                  payroll::statusText(line->property("status").toString())()}
                          .join(QStringLiteral(" · ")));

    monthsHeading_->setText(l10n::tr("Salarismaanden", "Pay months", "أشهر الرواتب"));
    monthsHeading_->setVisible(shown);
    // The rows in the layout: rows of an earlier answer may still wait to be deleted.
    int standing = 0;
    // Example: when every run in the answer is reversed, standing stays 0 and "Nothing calculated
    // yet" shows although runs exist.
    for (int i = 0; i < months_->layout()->count(); ++i) {
        auto* row = qobject_cast<QPushButton*>(months_->layout()->itemAt(i)->widget());
        if (!row) continue;
        ++standing;
        row->setText(l10n::ltr(row->property("month").toString()) + QLatin1Char('\n') +
                     payroll::statusText(row->property("status").toString())() + QStringLiteral(" · ") +
                     l10n::tr("netto", "net", "الصافي") + QLatin1Char(' ') +
                     euroCents(QJsonValue::fromVariant(row->property("net"))));
        // The accessible name repeats the two-line text, so it carries the same month, status and
        // net amount.
        row->setAccessibleName(row->text());
    }
    noMonths_->setText(l10n::tr("Nog niets berekend.", "Nothing calculated yet.", "لم يُحسب شيء بعد."));
    noMonths_->setVisible(shown && standing == 0);
    months_->setVisible(shown);
    footnote_->setText(l10n::tr("Berekend met de witte maandtabel 2026 van de Belastingdienst. Controleer altijd je cao "
                                "(bijvoorbeeld toeslagen en pensioen).",
                                "Calculated with the Belastingdienst 2026 white monthly table. Always check your collective "
                                "agreement (cao), e.g. allowances and pension.",
                                "محسوبة بجدول Belastingdienst الشهري الأبيض لعام 2026. تحقق دائمًا من اتفاقيتك الجماعية "
                                "(cao)، مثل البدلات والمعاش."));
    footnote_->setVisible(shown);
}

}  // namespace quorvel
