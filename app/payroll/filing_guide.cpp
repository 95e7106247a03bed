/*
 * Builds a page that guides the owner through filing one month's payroll return from a filing JSON
 * object. It shows a card with the amount to pay and its deadline, four numbered steps, and a
 * button that opens the tax portal. Below these come a card per employee and a row of totals, each
 * made of chips that copy a value to the clipboard when clicked. The constructor builds every
 * widget once and keeps the labels and chips. render() sets all language-dependent text and is
 * called at the end of the constructor. Chips are first added straight into a row's layout, then
 * taken out and laid two to a line.
 */
#include "payroll/filing_guide.h"

#include "core/formats.h"
#include "core/json.h"
#include "core/platform.h"
#include "core/settings.h"
#include "payroll/payroll_rules.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A row of chips that wraps onto new lines as the page narrows.
class ChipRow : public QWidget {
public:
    // The row's own layout is a vertical column. add() appends horizontal lines into it.
    ChipRow() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 0);
        column->setSpacing(6);
    }
    // Chips are laid two to a line, so that a long label never runs out of a narrow page.
    void add(QPushButton* chip) {
        auto* column = static_cast<QVBoxLayout*>(layout());
        // A new line starts when there is none yet or the current one already holds two chips. The
        // finished line gets a stretch so its chips pack to the leading side.
        if (!line_ || line_->count() >= 2) {
            if (line_) line_->addStretch(1);
            line_ = new QHBoxLayout;
            line_->setSpacing(8);
            column->addLayout(line_);
        }
        line_->addWidget(chip);
    }
    // add() never puts a stretch after the last line, so close() must be called once after the
    // final chip.
    void close() {
        if (line_) line_->addStretch(1);
    }

private:
    // The current line. It is null until the first chip, which is what makes add() create the
    // first line.
    QHBoxLayout* line_ = nullptr;
};

// A label that reads the same in every language: the return's own names of its fields.
l10n::Text same(const QString& text) { return {text, text, text}; }

// Only these loopback hosts may be opened over plain http: localhost, any 127.x address, and ::1.
bool loopbackHost(const QString& host) {
    return host == QLatin1String("localhost") || host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1");
}

}  // namespace

PayrollFilingGuide::PayrollFilingGuide(const QJsonObject& filing, QWidget* parent)
    : Page(parent),
      month_(js::str(filing, QStringLiteral("month"))),
      taxNumber_(js::str(filing, QStringLiteral("wageTaxNumber"))),
      deadline_(js::str(filing, QStringLiteral("deadline"))) {
    setObjectName(QStringLiteral("payrollFilingGuide"));
    setMaxContentWidth(720);
    body()->setSpacing(14);
    const QJsonObject totals = js::object(filing, QStringLiteral("totals"));

    auto* pay = card("card-success");
    pay->setObjectName(QStringLiteral("toPayCard"));
    auto* payLayout = new QVBoxLayout(pay);
    payLayout->setContentsMargins(20, 16, 20, 16);
    payLayout->setSpacing(2);
    toPayCaption_ = paragraph("muted");
    toPay_ = new QLabel;
    toPay_->setObjectName(QStringLiteral("toPay"));
    toPay_->setTextFormat(Qt::PlainText);
    theme::setRole(toPay_, "figure");
    toPay_->setText(euroCents(totals.value(QStringLiteral("toPay"))));
    due_ = paragraph();
    due_->setObjectName(QStringLiteral("deadline"));
    payLayout->addWidget(toPayCaption_);
    payLayout->addWidget(toPay_);
    payLayout->addWidget(due_);
    body()->addWidget(pay);

    // render() fills these labels by index from a list of exactly four steps, so the two counts
    // must stay equal.
    for (int i = 0; i < 4; ++i) {
        auto* step = paragraph();
        step->setObjectName(QStringLiteral("guideStep%1").arg(i + 1));
        steps_ << step;
        body()->addWidget(step);
    }

    portal_ = secondaryButton("openPortal");
    connect(portal_, &QPushButton::clicked, this, [] {
        // Every trailing slash is chopped so the path joins with a single slash, even when the
        // configured base ends in several.
        QString base = settings().businessPortalUrl;
        while (base.endsWith(QLatin1Char('/'))) base.chop(1);
        const QUrl url(base + QStringLiteral("/mbd-pmb/"), QUrl::StrictMode);
        // A strict parse that is invalid or has no host opens nothing.
        if (!url.isValid() || url.host().isEmpty()) return;
        // https is always allowed. http is allowed only when the host is a loopback address.
        QStringList schemes{QStringLiteral("https")};
        if (loopbackHost(url.host())) schemes << QStringLiteral("http");
        platform().urls().open(url, schemes);
    });
    body()->addWidget(portal_, 0, Qt::AlignLeading);

    const QJsonArray employees = filing.value(QStringLiteral("employees")).toArray();
    for (int i = 0; i < employees.size(); ++i) {
        const QJsonObject e = employees.at(i).toObject();
        auto* frame = card("card");
        frame->setObjectName(QStringLiteral("filingEmployee:%1").arg(i));
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->setSpacing(4);
        auto* name = paragraph("strong");
        name->setObjectName(QStringLiteral("employeeName"));
        name->setText(js::str(e, QStringLiteral("name")));
        layout->addWidget(name);
        auto* chips = new ChipRow;
        // The BSN chip appears only for a non-empty string. It shows the masked number but copies
        // the full one.
        const QJsonValue bsn = e.value(QStringLiteral("bsn"));
        // The prefix gives each employee's chips a unique name, for example "copy:0:bsn" for the
        // first employee.
        const QString prefix = QStringLiteral("copy:%1:").arg(i);
        if (bsn.isString() && !bsn.toString().isEmpty())
            addChip(chips->layout(), prefix + QStringLiteral("bsn"), same(QStringLiteral("BSN")),
                    payroll::maskedBsn(bsn.toString()), bsn.toString());
        // The lambda captures chips and prefix by reference, so it is only valid within this loop
        // iteration.
        auto figure = [&](const char* key, l10n::Text label) {
            const QString value = payroll::wholeEuros(e.value(QLatin1String(key)));
            addChip(chips->layout(), prefix + QLatin1String(key), std::move(label), value, value);
        };
        figure("loonLbPh", same(QStringLiteral("Loon LB/PH")));
        figure("wageTaxWithheld", {QStringLiteral("Ingehouden LB/PH"), QStringLiteral("Withheld LB/PH"), QStringLiteral("LB/PH المقتطعة")});
        figure("loonSv", same(QStringLiteral("Loon SV")));
        figure("loonZvw", same(QStringLiteral("Loon Zvw")));
        figure("labourCredit", {QStringLiteral("Verrekende arbeidskorting"), QStringLiteral("Labour credit applied"),
                                QStringLiteral("خصم العمل المطبَّق")});
        // The chips were added to the layout in order; lay them out in lines.
        QList<QPushButton*> made;
        // addChip placed the buttons directly in the column layout. takeAt(0) removes the layout
        // items in order and only the items are deleted. The buttons stay children of the row and
        // are re-laid two to a line.
        while (QLayoutItem* item = chips->layout()->takeAt(0)) {
            if (auto* b = qobject_cast<QPushButton*>(item->widget())) made << b;
            delete item;
        }
        for (QPushButton* b : made) chips->add(b);
        chips->close();
        layout->addWidget(chips);
        // The warning labels are collected so that render() can set and translate their text.
        if (!bsn.isString() || bsn.toString().isEmpty()) {
            auto* missing = paragraph("warning");
            missing->setObjectName(QStringLiteral("bsnMissing"));
            bsnMissing_ << missing;
            layout->addWidget(missing);
        }
        body()->addWidget(frame);
    }

    totalsHeading_ = sectionHeading(2);
    body()->addWidget(totalsHeading_);
    auto* totalsChips = new ChipRow;
    auto total = [&](const char* key, l10n::Text label) {
        const QString value = payroll::wholeEuros(totals.value(QLatin1String(key)));
        // Totals chips are named "copy:total:" plus the key, which keeps them apart from the
        // employee chips.
        addChip(totalsChips->layout(), QStringLiteral("copy:total:") + QLatin1String(key), std::move(label), value, value);
    };
    total("wageTax", {QStringLiteral("Loonheffing"), QStringLiteral("Payroll tax"), QStringLiteral("ضريبة الرواتب")});
    total("awf", same(QStringLiteral("WW (Awf)")));
    total("aof", same(QStringLiteral("WAO/WIA (Aof+Wko)")));
    total("whk", same(QStringLiteral("Whk")));
    total("zvw", same(QStringLiteral("Zvw")));
    QList<QPushButton*> made;
    while (QLayoutItem* item = totalsChips->layout()->takeAt(0)) {
        if (auto* b = qobject_cast<QPushButton*>(item->widget())) made << b;
        delete item;
    }
    for (QPushButton* b : made) totalsChips->add(b);
    totalsChips->close();
    body()->addWidget(totalsChips);
    body()->addStretch(1);
    // Sets the text of every label and chip built above.
    render();
}

// Creates one chip button and records its label, shown text and copied text in chips_. The
// button's text is left for render() to set.
void PayrollFilingGuide::addChip(QLayout* row, const QString& name, l10n::Text label, QString shown, QString copied) {
    auto* chip = new QPushButton;
    theme::setRole(chip, "chip");
    chip->setObjectName(name);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setAutoDefault(false);
    const int index = static_cast<int>(chips_.size());
    chips_.append(Chip{chip, std::move(label), std::move(shown), std::move(copied)});
    // The click handler holds the chip's index rather than a pointer into chips_, so it stays
    // valid as later chips are appended.
    connect(chip, &QPushButton::clicked, this, [this, index] {
        // This copies the stored copied value, not the button text, so the BSN copies unmasked.
        platform().clipboard().setText(chips_[index].copied);
        // When there is no messenger, the copy happens without a confirmation.
        if (auto* bar = messenger()) bar->say(l10n::tr("Gekopieerd", "Copied", "تم النسخ"));
    });
    row->addWidget(chip);
}

void PayrollFilingGuide::render() {
    setTitle(l10n::tr("Loonaangifte doen", "File the payroll return", "تقديم إقرار الرواتب"));
    toPayCaption_->setText(l10n::tr("Te betalen", "To pay", "المستحق الدفع"));
    due_->setText(l10n::tr("Uiterlijk ", "Due by ", "الموعد النهائي ") + l10n::ltr(deadline_));
    // A missing tax number is shown as "-".
    const QString number = taxNumber_.isEmpty() ? QStringLiteral("-") : l10n::ltr(taxNumber_);
    const QString form = QStringLiteral("\"Loonaangifte\"");
    const QString month = l10n::ltr(month_);
    const QStringList steps{
        l10n::tr("Open Mijn Belastingdienst Zakelijk en log in met eHerkenning of DigiD.",
                 "Open Mijn Belastingdienst Zakelijk and sign in with eHerkenning or DigiD.",
                 "افتح Mijn Belastingdienst Zakelijk وسجّل الدخول باستخدام eHerkenning أو DigiD."),
        l10n::tr("Kies %1 voor %2 (loonheffingennummer %3).", "Choose %1 for %2 (payroll tax number %3).",
                 "اختر %1 لشهر %2 (رقم ضريبة الرواتب %3).")
            .arg(form, month, number),
        l10n::tr("Vul per medewerker de gegevens hieronder in (hele euro's).",
                 "Enter the details below for each employee (whole euros).",
                 "أدخل البيانات أدناه لكل موظف (باليورو الكامل)."),
        l10n::tr("Controleer het totaal en verstuur. Betaal vóór %1.", "Check the total and submit. Pay before %1.",
                 "راجع المجموع وأرسل. ادفع قبل %1.")
            .arg(l10n::ltr(deadline_)),
    };
    // Each step is prefixed with its number, giving "1. ", "2. " and so on.
    for (int i = 0; i < steps_.size(); ++i) steps_[i]->setText(QString::number(i + 1) + QStringLiteral(". ") + steps.at(i));
    portal_->setText(l10n::tr("Open Mijn Belastingdienst Zakelijk", "Open Mijn Belastingdienst Zakelijk",
                              "افتح Mijn Belastingdienst Zakelijk"));
    for (QLabel* missing : bsnMissing_)
        missing->setText(l10n::tr("BSN ontbreekt: voeg het toe bij de medewerker.", "BSN missing: add it to the employee.",
                                  "رقم BSN مفقود: أضفه إلى بيانات الموظف."));
    // A name in Latin letters still starts on the reading side of an Arabic screen.
    const Qt::Alignment start = (l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    // Employee names are found by their object name, not kept in a member.
    for (QLabel* name : findChildren<QLabel*>(QStringLiteral("employeeName"))) name->setAlignment(start);
    totalsHeading_->setText(l10n::tr("Totalen", "Totals", "المجاميع"));
    for (const Chip& chip : chips_) {
        // The button reads as the translated label followed by the value. It is rebuilt on each
        // render, so the label follows the current language.
        chip.button->setText(chip.label() + QLatin1Char(' ') + l10n::ltr(chip.shown));
        // The accessible name mirrors the visible text, so screen readers announce the value.
        chip.button->setAccessibleName(chip.button->text());
        chip.button->setToolTip(l10n::tr("Kopiëren", "Copy", "نسخ"));
    }
}

}  // namespace quorvel
