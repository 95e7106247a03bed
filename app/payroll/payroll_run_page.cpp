/*
 * Shows one pay run and drives its actions. The constructor builds fixed total rows and an empty
 * payslip area and calls render once, before anything has loaded. firstShown then fetches the run
 * into run_. rebuild recreates one button per slip, and render fills all texts and visibility from
 * run_ and the loader state. Posting replaces run_ with the server's answer and redraws. Filing
 * pushes a guide page, reversing closes this page, and each payslip button downloads and saves
 * that slip's PDF. Every action goes through act, and render disables the buttons while busy()
 * holds.
 */
#include "payroll/payroll_run_page.h"

#include "core/api.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/platform.h"
#include "payroll/calls.h"
#include "payroll/filing_guide.h"
#include "payroll/payroll_rules.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    theme::setRole(line, "divider");
    return line;
}

// A missing or non-numeric value counts as 0, and a fractional value is truncated towards zero by
// the cast.
qint64 centsAt(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? static_cast<qint64>(v.toDouble()) : 0;
}

// The server's refusals of a month's actions, in the user's words.
std::optional<l10n::Text> runFailure(const std::exception& error) {
    // Only ApiError carries a server code, so any other exception yields no text here.
    const auto* api = dynamic_cast<const ApiError*>(&error);
    if (!api) return std::nullopt;
    if (api->serverCode == QLatin1String("ALREADY_POSTED"))
        return l10n::Text{QStringLiteral("Deze maand is al geboekt."), QStringLiteral("This month is posted already."),
                          QStringLiteral("هذا الشهر مُرحَّل بالفعل.")};
    // Two different server codes give the same message.
    if (api->serverCode == QLatin1String("ALREADY_REVERSED") || api->serverCode == QLatin1String("RUN_REVERSED"))
        return l10n::Text{QStringLiteral("Deze maand is al teruggedraaid."), QStringLiteral("This month is reversed already."),
                          QStringLiteral("تم عكس هذا الشهر بالفعل.")};
    if (api->serverCode == QLatin1String("PERIOD_FILED"))
        return l10n::Text{QStringLiteral("De btw-periode van deze maand is al aangegeven."),
                          QStringLiteral("The VAT period of this month is filed already."),
                          QStringLiteral("تم تقديم إقرار ضريبة القيمة المضافة لفترة هذا الشهر بالفعل.")};
    // Unknown server codes also yield no text.
    return std::nullopt;
}

}  // namespace

PayrollRunPage::PayrollRunPage(Business business, QString run, QWidget* parent)
    : Page(parent), business_(std::move(business)), id_(std::move(run)) {
    setObjectName(QStringLiteral("payrollRunPage"));
    setMaxContentWidth(760);
    body()->setSpacing(12);
    body()->addWidget(loader_.waitingBar());
    body()->addWidget(loader_.failedLine());
    body()->addWidget(errorLine());
    body()->addWidget(infoLine());

    totals_ = card("card");
    totals_->setObjectName(QStringLiteral("runTotals"));
    auto* totals = new QVBoxLayout(totals_);
    totals->setContentsMargins(18, 14, 18, 14);
    totals->setSpacing(6);
    // The order of this array fixes the order of rows_, and render labels rows_[0] to rows_[6] by
    // index. So adding or moving a key here means changing those label lines too.
    const char* keys[] = {"gross", "holidayPaid", "wageTax", "travel", "net", "premiums", "holidayAccrued"};
    for (const char* key : keys) {
        // The divider goes just before the premiums row, which separates the employer premiums and
        // the reservation from the amounts paid out.
        if (qstrcmp(key, "premiums") == 0) totals->addWidget(divider());
        auto* line = new QHBoxLayout;
        const bool strong = qstrcmp(key, "net") == 0;
        auto* label = paragraph(strong ? "strong" : nullptr);
        auto* amount = amountLabel();
        amount->setObjectName(QStringLiteral("total:") + QLatin1String(key));
        if (strong) theme::setRole(amount, "strong");
        line->addWidget(label, 1);
        line->addWidget(amount);
        totals->addLayout(line);
        // The key is kept so render can look up each row's amount without rebuilding the card.
        rows_.append(Row{label, amount, key});
    }
    body()->addWidget(totals_);

    payslipsHeading_ = sectionHeading(2);
    body()->addWidget(payslipsHeading_);
    payslips_ = new QWidget;
    payslips_->setObjectName(QStringLiteral("payslips"));
    auto* slips = new QVBoxLayout(payslips_);
    slips->setContentsMargins(0, 0, 0, 0);
    slips->setSpacing(8);
    body()->addWidget(payslips_);

    post_ = primaryButton("postRun");
    post_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(post_, &QPushButton::clicked, this, [this] { act(&runFailure, &PayrollRunPage::post); });
    file_ = primaryButton("fileReturn");
    file_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(file_, &QPushButton::clicked, this, [this] { act(&PayrollRunPage::filing); });
    reverse_ = linkButton("reverseRun");
    connect(reverse_, &QPushButton::clicked, this, [this] { act(&runFailure, &PayrollRunPage::reverse); });
    body()->addSpacing(6);
    body()->addWidget(post_);
    body()->addWidget(file_);
    body()->addWidget(reverse_, 0, Qt::AlignHCenter);
    body()->addStretch(1);
    // At this point nothing is loaded, so render hides the totals, the heading and all three
    // buttons until the first load finishes.
    render();
}

void PayrollRunPage::firstShown() { load(); }

void PayrollRunPage::load() {
    // Only a successful load replaces run_; rebuild runs before render because render texts
    // whatever slip buttons exist.
    loader_.run(payroll::run(business_, id_), [this](QJsonObject run) {
        run_ = std::move(run);
        rebuild();
        render();
    });
}

void PayrollRunPage::rebuild() {
    QLayoutItem* item;
    // Each layout item is taken out and deleted, and its widget is deleted later, which leaves the
    // layout empty before the new rows are added.
    while ((item = payslips_->layout()->takeAt(0))) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const QString month = js::str(js::object(run_, QStringLiteral("totals")), QStringLiteral("month"));
    for (const QJsonValue& value : run_.value(QStringLiteral("slips")).toArray()) {
        const QJsonObject slip = value.toObject();
        const QString id = js::str(slip, QStringLiteral("id"));
        const QString name = js::str(slip, QStringLiteral("full_name"));
        auto* row = new QPushButton;
        theme::setRole(row, "tile");
        row->setObjectName(QStringLiteral("payslip:") + id);
        row->setAutoDefault(false);
        // The slip's values are stored on the button itself, so render can rewrite its text in
        // another language without the JSON. The amounts stay in cents.
        row->setProperty("name", name);
        row->setProperty("hours", js::str(js::object(slip, QStringLiteral("snapshot")), QStringLiteral("hours")));
        row->setProperty("gross", slip.value(QStringLiteral("gross_cents")).toVariant());
        row->setProperty("net", slip.value(QStringLiteral("net_cents")).toVariant());
        // The slip id and name are captured by value, so each button saves its own slip even after
        // run_ changes.
        connect(row, &QPushButton::clicked, this, [this, id, name] { act(&PayrollRunPage::savePayslip, id, name); });
        payslips_->layout()->addWidget(row);
    }
    Q_UNUSED(month);
}

Job PayrollRunPage::post() {
    const QList<Choice> choices{{l10n::words::cancel()(), false},
                                {l10n::tr("Inboeken", "Post", "ترحيل"), true, true}};
    const QVariant answer = co_await ask(
        window(), l10n::tr("Deze salarisrun boeken?", "Post this payroll?", "ترحيل كشف الرواتب هذا؟"),
        l10n::tr("Lonen, loonheffing en premies worden in je boekhouding geboekt. Correcties daarna vragen om terugdraaien.",
                 "Wages, payroll tax and premiums are posted to your books. Corrections later need a reversal.",
                 "تُرحَّل الأجور وضريبة الرواتب والأقساط إلى دفاترك. التصحيحات لاحقًا تتطلب عكسًا."),
        choices);
    // Cancel answers false and confirming answers true, so only an explicit confirmation posts.
    if (!answer.toBool()) co_return;
    // The server's answer replaces the whole run, so the new status hides Post and shows File and
    // Reverse through render.
    QJsonObject posted = co_await payroll::post(business_, id_);
    run_ = std::move(posted);
    rebuild();
    render();
    showInfo({QStringLiteral("Geboekt."), QStringLiteral("Posted."), QStringLiteral("تم الترحيل.")});
}

Job PayrollRunPage::filing() {
    // The page stack is looked up before the request; without one, the filing record is fetched
    // but no guide is shown.
    PageStack* stack = PageStack::of(this);
    const QJsonObject record = co_await payroll::filing(business_, id_);
    if (!stack) co_return;
    stack->push(new PayrollFilingGuide(record));
}

Job PayrollRunPage::reverse() {
    auto* dialog = new AwaitedDialog(this);
    dialog->setObjectName(QStringLiteral("reverseDialog"));
    const QString title = l10n::tr("Deze maand terugdraaien", "Reverse this month", "عكس هذا الشهر");
    dialog->setWindowTitle(title);
    auto* heading = sectionHeading();
    heading->setText(title);
    auto* input = new QLineEdit;
    input->setObjectName(QStringLiteral("reverseReason"));
    input->setMaxLength(500);
    auto* label = fieldLabel(input);
    label->setText(l10n::tr("Reden", "Reason", "السبب"));
    input->setAccessibleName(label->text());
    dialog->content()->addWidget(heading);
    dialog->content()->addWidget(label);
    dialog->content()->addWidget(input);
    dialog->addButton(l10n::words::cancel()(), QVariant())->setObjectName(QStringLiteral("cancel"));
    auto* confirm = dialog->addButton(l10n::tr("Terugdraaien", "Reverse", "عكس"), QVariant(), true);
    confirm->setObjectName(QStringLiteral("confirmReverse"));
    // The default handler is removed so the confirm button can answer with a map that holds the
    // typed reason.
    QObject::disconnect(confirm, &QPushButton::clicked, nullptr, nullptr);
    connect(confirm, &QPushButton::clicked, dialog,
            [dialog, input] { dialog->answer(QVariantMap{{QStringLiteral("reason"), input->text()}}); });
    input->setFocus();
    const QVariant answer = co_await dialog->ask();
    // Cancel answers an empty QVariant, which is not a map, so only the confirm button leads on to
    // the reversal.
    if (answer.typeId() != QMetaType::QVariantMap) co_return;
    const QString reason = answer.toMap().value(QStringLiteral("reason")).toString();
    // The reason goes to the server as typed, which can include an empty string. finish runs only
    // if this call does not throw.
    co_await payroll::reverse(business_, id_, reason);
    // The payroll page reads its months again when this page closes.
    finish(true);
}

Job PayrollRunPage::savePayslip(QString slip, QString name) {
    // The month is read from the run at click time, and an empty month still goes into the file
    // name.
    const QString month = js::str(js::object(run_, QStringLiteral("totals")), QStringLiteral("month"));
    const QByteArray bytes = co_await payroll::payslipPdf(business_, slip);
    // The file name becomes "loonstrook-{month}-{name}.pdf" after payslipFileName has made it
    // safe.
    co_await platform().saveDialog().saveFile(payroll::payslipFileName(month, name), bytes, QStringLiteral("application/pdf"));
}

void PayrollRunPage::render() {
    const QJsonObject totals = js::object(run_, QStringLiteral("totals"));
    const QString month = js::str(totals, QStringLiteral("month"));
    setTitle(l10n::tr("Salarissen", "Payroll", "الرواتب") + QLatin1Char(' ') + l10n::ltr(month));
    // Totals and the payslip heading stay hidden until the first load has succeeded.
    const bool shown = loader_.loaded();
    totals_->setVisible(shown);
    for (const Row& row : rows_) {
        qint64 cents = 0;
        if (qstrcmp(row.key, "premiums") == 0) {
            // The premiums row sums five separate totals. For example, awf 1000, aof 500, whk 200,
            // wko 100 and zvw 300 show as 2100 cents.
            for (const char* key : {"awf", "aof", "whk", "wko", "zvw"}) cents += centsAt(totals, key);
        } else {
            cents = centsAt(totals, row.key);
        }
        // Holiday allowance paid and travel appear only when non-zero; every other row is always
        // shown, even at 0.
        const bool optional = qstrcmp(row.key, "holidayPaid") == 0 || qstrcmp(row.key, "travel") == 0;
        row.label->setVisible(!optional || cents != 0);
        row.amount->setVisible(!optional || cents != 0);
        // The label and amount texts are set even on hidden rows, so showing a row later needs no
        // extra step.
        row.amount->setText(euroCents(QJsonValue(static_cast<double>(cents))));
    }
    // These labels are set on every render, so a change of language relabels the rows in place.
    rows_[0].label->setText(l10n::tr("Brutoloon", "Gross wages", "إجمالي الأجور"));
    rows_[1].label->setText(l10n::tr("Vakantiegeld uitbetaald", "Holiday allowance paid", "بدل الإجازة المدفوع"));
    rows_[2].label->setText(l10n::tr("Ingehouden loonheffing", "Payroll tax withheld", "ضريبة الرواتب المقتطعة"));
    rows_[3].label->setText(l10n::tr("Reiskostenvergoeding", "Travel allowance", "بدل التنقل"));
    rows_[4].label->setText(l10n::tr("Netto te betalen", "Net to pay", "الصافي المستحق الدفع"));
    rows_[5].label->setText(l10n::tr("Werkgeverspremies (WW, WIA, Whk, Wko, Zvw)", "Employer premiums (WW, WIA, Whk, Wko, Zvw)",
                                     "أقساط صاحب العمل (WW، WIA، Whk، Wko، Zvw)"));
    rows_[6].label->setText(l10n::tr("Vakantiegeld gereserveerd (8%)", "Holiday allowance reserved (8%)",
                                     "بدل الإجازة المحتجز (8%)"));

    payslipsHeading_->setText(l10n::tr("Loonstroken", "Payslips", "قسائم الرواتب"));
    payslipsHeading_->setVisible(shown);
    // This finds the buttons that rebuild added, as children of payslips_, and rebuilds their text
    // from the stored properties.
    for (QPushButton* row : payslips_->findChildren<QPushButton*>()) {
        row->setText(row->property("name").toString() + QLatin1Char('\n') + l10n::ltr(payroll::hoursShown(row->property("hours").toString())) +
                     QLatin1Char(' ') + l10n::tr("uren", "hours", "ساعات") + QStringLiteral(" · ") +
                     l10n::tr("bruto", "gross", "الإجمالي") + QLatin1Char(' ') +
                     euroCents(QJsonValue::fromVariant(row->property("gross"))) + QStringLiteral(" · ") +
                     l10n::tr("netto", "net", "الصافي") + QLatin1Char(' ') +
                     euroCents(QJsonValue::fromVariant(row->property("net"))));
        row->setAccessibleName(row->text());
        row->setToolTip(l10n::tr("Loonstrook opslaan als pdf", "Save the payslip as PDF", "حفظ قسيمة الراتب بصيغة PDF"));
        // Slip buttons are disabled too while an action runs, so a second save cannot start
        // alongside the first.
        row->setEnabled(!busy());
    }

    const QString status = js::str(run_, QStringLiteral("status"));
    const bool owner = business_.owner();
    post_->setText(l10n::tr("Klopt, boek de salarissen", "Correct, post the payroll", "صحيح، رحّل الرواتب"));
    // Posting is offered only to the owner and only while the run is DRAFT.
    post_->setVisible(shown && owner && status == QLatin1String("DRAFT"));
    post_->setEnabled(!busy());
    file_->setText(l10n::tr("Loonaangifte doen", "File the payroll return", "تقديم إقرار الرواتب"));
    // Filing and reversing both need a POSTED run. A REVERSED run, or any other status, shows no
    // action button at all.
    file_->setVisible(shown && owner && status == QLatin1String("POSTED"));
    file_->setEnabled(!busy());
    reverse_->setText(l10n::tr("Deze maand terugdraaien", "Reverse this month", "عكس هذا الشهر"));
    reverse_->setVisible(shown && owner && status == QLatin1String("POSTED"));
    reverse_->setEnabled(!busy());
}

}  // namespace quorvel
