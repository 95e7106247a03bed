/*
 * Edits a business's payroll settings and its extra allowances. The constructor builds the summary
 * card, the fields and the allowance list, then fills the fields from the settings record it is
 * given, using defaults where values are missing. firstShown loads the allowance list and the
 * agreement record separately, and each load calls render when it succeeds. render rewrites every
 * text in the current language and shows or hides the pay-out month. save sends the field values
 * and, on success, emits them in the record's own shape and closes the page. addAllowance asks for
 * one allowance in a dialog, sends it and reloads the list.
 */
#include "payroll/payroll_settings_page.h"

#include "core/api.h"
#include "core/formats.h"
#include "core/json.h"
#include "payroll/agreement_calls.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace payroll {

// Returns hundredths: "1,77" and "1.77" both become 177. Surrounding spaces are trimmed first.
std::optional<qint64> hundredthsTyped(const QString& text) {
    QString t = text.trimmed();
    // Replacing the comma lets a Dutch decimal comma parse. "1.234,5" becomes "1.234.5", which
    // does not parse and yields no value.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Anything that is not a number, not finite or beyond a billion yields no value. The caller
    // then falls back to its default.
    if (!ok || !std::isfinite(value) || std::abs(value) > 1e9) return std::nullopt;
    // The result is rounded to the nearest hundredth, so "1.775" gives 178 rather than being
    // truncated.
    return static_cast<qint64>(std::llround(value * 100));
}

QString allowanceText(const QJsonObject& allowance) {
    const QString kind = js::str(allowance, QStringLiteral("kind"));
    // The value is stored in hundredths, of a percent or of a euro; any fraction is truncated by
    // the cast.
    const qint64 value = static_cast<qint64>(allowance.value(QStringLiteral("value")).toDouble());
    if (kind == QLatin1String("PER_HOUR_PERCENT")) {
        // At least one decimal: 2500 → 25.0, 1250 → 12.5, 1275 → 12.75.
        QString number = QString::number(value / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(value % 100, 2, 10, QLatin1Char('0'));
        // Only one trailing zero is chopped. So 2500 keeps "25.0", and 1250 goes from "12.50" to
        // "12.5".
        if (number.endsWith(QLatin1Char('0'))) number.chop(1);
        if (l10n::code() == QLatin1String("nl")) number.replace(QLatin1Char('.'), QLatin1Char(','));
        return number + QStringLiteral("% ") + l10n::tr("per uur", "per hour", "لكل ساعة");
    }
    const QString amount = euroCents(QJsonValue(static_cast<double>(value)));
    // The per-month wording is used only for PER_MONTH_AMOUNT.
    if (kind == QLatin1String("PER_MONTH_AMOUNT")) return amount + QLatin1Char(' ') + l10n::tr("per maand", "per month", "شهريًا");
    // PER_HOUR_AMOUNT, and any unrecognized kind, read as an amount per hour.
    return amount + QLatin1Char(' ') + l10n::tr("per uur", "per hour", "لكل ساعة");
}

}  // namespace payroll

namespace {

QLineEdit* field(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    return edit;
}

}  // namespace

PayrollSettingsPage::PayrollSettingsPage(Business business, QJsonObject settings, QWidget* parent)
    : Page(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("payrollSettingsPage"));
    setMaxContentWidth(640);
    body()->setSpacing(10);
    body()->addWidget(errorLine());
    buildSummary();
    buildFields();
    buildAllowances();
    save_ = primaryButton("saveSettings");
    save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(save_, &QPushButton::clicked, this, [this] { act(&PayrollSettingsPage::save); });
    body()->addWidget(save_);
    body()->addStretch(1);

    // The fields as the settings record holds them, each with its default.
    number_->setText(js::str(settings, QStringLiteral("wage_tax_number")));
    const QJsonValue whk = settings.value(QStringLiteral("whk_bp"));
    // The Whk rate is held in hundredths of a percent: 177 shows as "1.77" after the next line's
    // formatting.
    const qint64 whkBp = whk.isDouble() ? static_cast<qint64>(whk.toDouble()) : 177;
    // The field always shows a decimal point, and hundredthsTyped accepts either separator when it
    // reads the field back. For example, 5 shows as "0.05".
    whk_->setText(QStringLiteral("%1.%2").arg(whkBp / 100).arg(whkBp % 100, 2, 10, QLatin1Char('0')));
    // Any employer_size other than LARGE, including a missing one, leaves the box unchecked.
    large_->setChecked(js::str(settings, QStringLiteral("employer_size")) == QLatin1String("LARGE"));
    const bool monthly = js::str(settings, QStringLiteral("holiday_payout")) == QLatin1String("MONTHLY");
    monthly_->setChecked(monthly);
    // Setting both buttons explicitly means exactly one is checked, even when holiday_payout is
    // missing, which counts as yearly.
    yearly_->setChecked(!monthly);
    const int payoutMonth = settings.value(QStringLiteral("holiday_payout_month")).toInt(5);
    // Month numbers 1 to 12 map to combo indexes 0 to 11. A missing or out-of-range month falls
    // back to index 4, which is May.
    month_->setCurrentIndex(payoutMonth >= 1 && payoutMonth <= 12 ? payoutMonth - 1 : 4);
    const QJsonValue travel = settings.value(QStringLiteral("travel_rate_cents"));
    // The travel rate defaults to 23 cents per km when the record has no number.
    travel_->setText(QString::number(travel.isDouble() ? static_cast<qint64>(travel.toDouble()) : 23));
    // render runs here so the labels have text and the month row follows the chosen pay-out before
    // the first show.
    render();
}

void PayrollSettingsPage::buildSummary() {
    summary_ = card("card-success");
    summary_->setObjectName(QStringLiteral("caoSummaryCard"));
    auto* layout = new QVBoxLayout(summary_);
    layout->setContentsMargins(16, 12, 16, 12);
    summaryTitle_ = paragraph("strong");
    summaryTitle_->setObjectName(QStringLiteral("caoSummaryTitle"));
    summaryLines_ = paragraph();
    summaryLines_->setObjectName(QStringLiteral("caoSummaryLines"));
    summaryLines_->setWordWrap(true);
    layout->addWidget(summaryTitle_);
    layout->addWidget(summaryLines_);
    body()->addWidget(summary_);
}

void PayrollSettingsPage::buildFields() {
    number_ = field("wageTaxNumber");
    number_->setPlaceholderText(QStringLiteral("123456789L01"));
    keepLeftToRight(number_);
    // textEdited fires only on user edits, not on setText, so this uppercasing does not trigger
    // itself again. The cursor position is restored after the text is replaced.
    connect(number_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            const int at = number_->cursorPosition();
            number_->setText(text.toUpper());
            number_->setCursorPosition(at);
        }
    });
    numberLabel_ = fieldLabel(number_);
    body()->addWidget(numberLabel_);
    body()->addWidget(number_);
    whk_ = field("whkRate");
    keepLeftToRight(whk_);
    whkLabel_ = fieldLabel(whk_);
    body()->addWidget(whkLabel_);
    body()->addWidget(whk_);
    large_ = new QCheckBox;
    large_->setObjectName(QStringLiteral("largeEmployer"));
    body()->addWidget(large_);
    holidayHeading_ = sectionHeading(3);
    body()->addWidget(holidayHeading_);
    yearly_ = new QRadioButton;
    yearly_->setObjectName(QStringLiteral("payoutYearly"));
    monthly_ = new QRadioButton;
    monthly_->setObjectName(QStringLiteral("payoutMonthly"));
    // toggled fires both when the button is checked and when it is unchecked, so this one
    // connection also reacts when Monthly is chosen. The pay-out month row is then shown or
    // hidden.
    connect(yearly_, &QRadioButton::toggled, this, [this] { render(); });
    body()->addWidget(yearly_);
    body()->addWidget(monthly_);
    month_ = new QComboBox;
    month_->setObjectName(QStringLiteral("payoutMonth"));
    // Each item carries its month number as data, which settingsBody sends rather than the index.
    for (int m = 1; m <= 12; ++m) month_->addItem(QString::number(m), m);
    monthLabel_ = fieldLabel(month_);
    body()->addWidget(monthLabel_);
    body()->addWidget(month_);
    travel_ = field("travelRate");
    keepLeftToRight(travel_);
    travelLabel_ = fieldLabel(travel_);
    body()->addWidget(travelLabel_);
    body()->addWidget(travel_);
}

void PayrollSettingsPage::buildAllowances() {
    auto* head = new QHBoxLayout;
    allowancesHeading_ = sectionHeading(3);
    add_ = secondaryButton("addAllowance");
    connect(add_, &QPushButton::clicked, this, [this] { addAllowance(); });
    head->addWidget(allowancesHeading_, 1);
    head->addWidget(add_);
    body()->addLayout(head);
    allowanceRows_ = new QWidget;
    allowanceRows_->setObjectName(QStringLiteral("allowances"));
    allowanceLayout_ = new QVBoxLayout(allowanceRows_);
    allowanceLayout_->setContentsMargins(0, 0, 0, 0);
    allowanceLayout_->setSpacing(2);
    body()->addWidget(allowanceRows_);
}

void PayrollSettingsPage::firstShown() {
    // Neither load is awaited here. Each one renders on its own when it succeeds.
    loadAllowances();
    loadAgreement();
    number_->setFocus();
}

Job PayrollSettingsPage::loadAllowances() {
    try {
        // A failure leaves allowances_, its rows and the page as they were, with no message shown.
        const QJsonArray list = co_await payroll::allowances(business_);
        allowances_ = list;
    } catch (const std::exception&) {
        co_return;  // nothing listed
    }
    // Rows are rebuilt before render, because render fills the text of whatever allowance labels
    // exist at that moment.
    rebuildAllowances();
    render();
}

Job PayrollSettingsPage::loadAgreement() {
    try {
        const QJsonObject record = co_await payroll::agreement(business_);
        agreement_ = record;
    } catch (const std::exception&) {
        co_return;  // no summary
    }
    render();
}

void PayrollSettingsPage::rebuildAllowances() {
    QLayoutItem* item;
    // Each layout item is taken out and deleted, and its widget is deleted later, so the list
    // starts empty before the new rows are added.
    while ((item = allowanceLayout_->takeAt(0))) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const QJsonValue& value : allowances_) {
        const QJsonObject a = value.toObject();
        // Inactive allowances, and any without an "active" flag, get no row.
        if (!a.value(QStringLiteral("active")).toBool()) continue;
        auto* row = new QLabel;
        row->setObjectName(QStringLiteral("allowance:") + js::str(a, QStringLiteral("id")));
        // The record is stored on the label so render can rebuild its text in another language.
        row->setProperty("record", a.toVariantMap());
        row->setWordWrap(true);
        allowanceLayout_->addWidget(row);
    }
}

QJsonObject PayrollSettingsPage::settingsBody() const {
    // A Whk value that cannot be read is sent as 177, not refused.
    const std::optional<qint64> whk = payroll::hundredthsTyped(whk_->text());
    bool whole = false;
    // Only a whole number counts; "23,5" or an empty field sends the default 23.
    const int travel = travel_->text().trimmed().toInt(&whole);
    return {{QStringLiteral("wageTaxNumber"), number_->text().trimmed()},
            {QStringLiteral("employerSize"), large_->isChecked() ? QStringLiteral("LARGE") : QStringLiteral("SMALL")},
            {QStringLiteral("whkBp"), whk ? static_cast<double>(*whk) : 177.0},
            {QStringLiteral("holidayPayout"), monthly_->isChecked() ? QStringLiteral("MONTHLY") : QStringLiteral("YEARLY")},
            {QStringLiteral("holidayPayoutMonth"), month_->currentData().toInt()},
            {QStringLiteral("travelRateCents"), whole ? travel : 23}};
}

Job PayrollSettingsPage::save() {
    // The body is taken once, before the await, so the same values are both sent and emitted.
    const QJsonObject body = settingsBody();
    try {
        co_await payroll::saveSettings(business_, body);
    } catch (const std::exception&) {
        // Whatever the cause, the number's form is what most often needs a second look.
        if (auto* bar = messenger())
            bar->say(l10n::tr("Het loonheffingennummer ziet eruit als 123456789L01.", "The payroll tax number looks like 123456789L01.",
                              "يبدو رقم ضريبة الرواتب هكذا: 123456789L01."));
        co_return;
    }
    // The number has already been trimmed in settingsBody, so a field holding only spaces counts
    // as empty.
    const QString number = body.value(QStringLiteral("wageTaxNumber")).toString();
    // This echoes the saved values in the settings record's snake_case keys, the same shape the
    // constructor reads. It marks payroll as enabled and turns an empty number into null.
    emit saved({{QStringLiteral("enabled"), true},
                {QStringLiteral("wage_tax_number"), number.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(number)},
                {QStringLiteral("employer_size"), body.value(QStringLiteral("employerSize"))},
                {QStringLiteral("whk_bp"), body.value(QStringLiteral("whkBp"))},
                {QStringLiteral("holiday_payout"), body.value(QStringLiteral("holidayPayout"))},
                {QStringLiteral("holiday_payout_month"), body.value(QStringLiteral("holidayPayoutMonth"))},
                {QStringLiteral("travel_rate_cents"), body.value(QStringLiteral("travelRateCents"))}});
    // This is reached only after a successful save. On failure the page stays open with the hint
    // shown.
    finish(true);
}

Job PayrollSettingsPage::addAllowance() {
    auto* dialog = new AwaitedDialog(this);
    dialog->setObjectName(QStringLiteral("allowanceDialog"));
    dialog->setWindowTitle(l10n::tr("Cao-toeslag", "CAO allowance", "بدل الاتفاقية"));
    auto* name = field("allowanceName");
    auto* kind = new QComboBox;
    kind->setObjectName(QStringLiteral("allowanceKind"));
    kind->addItem(l10n::tr("% van het uurloon per uur", "% of hourly wage per hour", "% من الأجر بالساعة لكل ساعة"),
                  QStringLiteral("PER_HOUR_PERCENT"));
    kind->addItem(l10n::tr("Bedrag per uur", "Amount per hour", "مبلغ لكل ساعة"), QStringLiteral("PER_HOUR_AMOUNT"));
    kind->addItem(l10n::tr("Vast bedrag per maand", "Fixed amount per month", "مبلغ ثابت شهريًا"), QStringLiteral("PER_MONTH_AMOUNT"));
    auto* value = field("allowanceValue");
    keepLeftToRight(value);
    auto* nameLabel = fieldLabel(name);
    nameLabel->setText(l10n::tr("Naam", "Name", "الاسم"));
    auto* valueLabel = fieldLabel(value);
    // The label starts as "%" because the first kind, index 0, is the percentage.
    valueLabel->setText(QStringLiteral("%"));
    // Only index 0 is a percentage; the two amount kinds both show "€".
    connect(kind, &QComboBox::currentIndexChanged, valueLabel,
            [valueLabel](int index) { valueLabel->setText(index == 0 ? QStringLiteral("%") : QStringLiteral("€")); });
    dialog->content()->addWidget(nameLabel);
    dialog->content()->addWidget(name);
    dialog->content()->addWidget(kind);
    dialog->content()->addWidget(valueLabel);
    dialog->content()->addWidget(value);
    dialog->addButton(l10n::words::cancel()(), QVariant());
    // Save answers true and Cancel an empty QVariant, so only Save passes the check on the next
    // await.
    dialog->addButton(l10n::words::save()(), true, true);
    const QVariant answer = co_await dialog->ask();
    if (!answer.toBool()) co_return;
    const QString typedName = name->text();
    const QString typedKind = kind->currentData().toString();
    const QString typedValue = value->text();
    try {
        // The name, the kind code and the value go as typed; the value is not parsed here.
        co_await payroll::addAllowance(business_, typedName, typedKind, typedValue);
    } catch (const std::exception& error) {
        if (auto* bar = messenger()) bar->say(errorText(error));
        co_return;
    }
    // The whole list is reloaded from the server, so the new allowance appears only if the server
    // lists it as active.
    co_await loadAllowances();
}

void PayrollSettingsPage::render() {
    setTitle(l10n::tr("Salarisinstellingen", "Payroll settings", "إعدادات الرواتب"));
    // The summary card stays hidden until loadAgreement has succeeded with a non-empty record.
    summary_->setVisible(!agreement_.isEmpty());
    // Only this exact agreement id gets the Horeca lines; any other id gets the statutory lines.
    const bool horeca = js::str(agreement_, QStringLiteral("id")) == QLatin1String("HORECA_2025_2026");
    QStringList lines;
    if (horeca) {
        summaryTitle_->setText(l10n::tr("De Horeca-cao wordt automatisch toegepast", "The Horeca agreement is applied automatically",
                                        "تُطبَّق اتفاقية الضيافة تلقائيًا"));
        lines << l10n::tr("Minimumloon per functie en leeftijd volgens de cao.", "Minimum wage per job and age under the agreement.",
                          "الحد الأدنى للأجر لكل وظيفة وعمر وفق الاتفاقية.")
              << l10n::tr("Ziekte: eerste dag onbetaald, daarna 95% (tweede jaar 75%), nooit onder het minimumloon.",
                          "Sickness: first day unpaid, then 95% (second year 75%), never below the minimum wage.",
                          "المرض: اليوم الأول بلا أجر، ثم 95% (السنة الثانية 75%)، ولا يقل أبدًا عن الحد الأدنى للأجر.")
              << l10n::tr("Pensioen bij Pensioenfonds Horeca & Catering vanaf 18 jaar.", "Pension with Pensioenfonds Horeca & Catering from age 18.",
                          "معاش لدى Pensioenfonds Horeca & Catering من سن 18.")
              << l10n::tr("Gewerkt op een feestdag zonder vrije dag binnen 3 maanden: 50% extra.",
                          "Worked on a public holiday without a day off within 3 months: 50% extra.",
                          "العمل في عطلة رسمية دون يوم راحة خلال 3 أشهر: 50% إضافية.");
    } else {
        summaryTitle_->setText(l10n::tr("De wettelijke regels worden automatisch toegepast", "The legal rules are applied automatically",
                                        "تُطبَّق القواعد القانونية تلقائيًا"));
        lines << l10n::tr("Wettelijk minimumloon.", "Statutory minimum wage.", "الحد الأدنى القانوني للأجر.")
              << l10n::tr("Ziekte: 70% van het loon, het eerste jaar niet onder het minimumloon.",
                          "Sickness: 70% of the wage, in the first year not below the minimum wage.",
                          "المرض: 70% من الأجر، ولا يقل في السنة الأولى عن الحد الأدنى للأجر.");
    }
    // This line is added in both cases, after the case-specific lines.
    lines << l10n::tr("Vakantiegeld 8%, betaald in mei.", "Holiday allowance 8%, paid in May.", "بدل الإجازة 8%، يُدفع في مايو.");
    for (QString& line : lines) line.prepend(QStringLiteral("• "));
    summaryLines_->setText(lines.join(QLatin1Char('\n')));

    numberLabel_->setText(l10n::tr("Loonheffingennummer", "Payroll tax number", "رقم ضريبة الرواتب"));
    whkLabel_->setText(l10n::tr("Whk-premie % (beschikking Belastingdienst)", "Whk premium % (Belastingdienst decision)",
                                "قسط Whk % (قرار Belastingdienst)"));
    large_->setText(l10n::tr("Grote werkgever (hoge Aof)", "Large employer (high Aof)", "صاحب عمل كبير (Aof مرتفع)"));
    holidayHeading_->setText(l10n::tr("Vakantiegeld", "Holiday allowance", "بدل الإجازة"));
    yearly_->setText(l10n::tr("Eén keer per jaar", "Once a year", "مرة في السنة"));
    monthly_->setText(l10n::tr("Elke maand", "Every month", "كل شهر"));
    monthLabel_->setText(l10n::tr("Uitbetalen in maand", "Pay out in month", "الدفع في شهر"));
    // The pay-out month matters only for yearly pay-out, so the month row is hidden when Monthly
    // is checked.
    monthLabel_->setVisible(yearly_->isChecked());
    month_->setVisible(yearly_->isChecked());
    travelLabel_->setText(l10n::tr("Reiskosten cent per km (onbelast tot 23)", "Travel allowance cents per km (tax-free up to 23)",
                                   "بدل السفر بالسنت لكل كم (معفى حتى 23)"));
    allowancesHeading_->setText(l10n::tr("Extra toeslagen (optioneel)", "Extra allowances (optional)", "بدلات إضافية (اختيارية)"));
    add_->setText(QStringLiteral("+ ") + l10n::tr("Toevoegen", "Add", "إضافة"));
    // This relabels every allowance row from its stored record, as "name · value text".
    for (QLabel* row : allowanceRows_->findChildren<QLabel*>()) {
        const QJsonObject a = QJsonObject::fromVariantMap(row->property("record").toMap());
        row->setText(js::str(a, QStringLiteral("name")) + QStringLiteral(" · ") + payroll::allowanceText(a));
    }
    save_->setText(l10n::words::save()());
    // Save is disabled while any action runs, so a double click sends one request.
    save_->setEnabled(!busy());
}

}  // namespace quorvel
