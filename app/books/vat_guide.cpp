/*
 * Builds a step-by-step page for filing one VAT return by hand from a record object holding
 * `boxes`, an optional `deadline` and a period `label`. The constructor builds the sections top to
 * bottom with empty texts, and `render()` then sets every text in the current language, so it must
 * run after all widgets exist. Each used box gets a card with copy chips. `chips_` holds each
 * chip's amount, and the chip's index into it is what its click passes to `copy()`. `copied_`
 * marks the one chip showing the copied word until a single-shot timer clears it and re-renders.
 */
#include "books/vat_guide.h"

#include "books/official_sources.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/money.h"
#include "core/platform.h"
#include "core/settings.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

// The boxes' names: the official Dutch name, and its English and Arabic forms.
const QHash<QString, l10n::Text>& boxNames() {
    // Built once on first use. The keys are exactly the boxes in `boxOrder()`, so every card finds
    // its name. Box 5g has no entry because it never gets a card.
    static const QHash<QString, l10n::Text> names{
        {QStringLiteral("1a"), l10n::Text{QStringLiteral("Leveringen/diensten belast met hoog tarief (21%)"),
                                          QStringLiteral("Sales at the standard rate (21%)"),
                                          QStringLiteral("المبيعات بالسعر القياسي (21%)")}},
        {QStringLiteral("1b"), l10n::Text{QStringLiteral("Leveringen/diensten belast met laag tarief (9%)"),
                                          QStringLiteral("Sales at the reduced rate (9%)"),
                                          QStringLiteral("المبيعات بالسعر المخفّض (9%)")}},
        {QStringLiteral("1c"), l10n::Text{QStringLiteral("Leveringen/diensten belast met overige tarieven, behalve 0%"),
                                          QStringLiteral("Sales at other rates (not 0%)"),
                                          QStringLiteral("المبيعات بأسعار أخرى (غير 0%)")}},
        {QStringLiteral("1d"), l10n::Text{QStringLiteral("Privégebruik"), QStringLiteral("Private use"),
                                          QStringLiteral("الاستخدام الخاص")}},
        {QStringLiteral("1e"), l10n::Text{QStringLiteral("Leveringen/diensten belast met 0% of niet bij u belast"),
                                          QStringLiteral("Sales at 0% or not taxed with you"),
                                          QStringLiteral("المبيعات بنسبة 0% أو غير الخاضعة للضريبة لديك")}},
        {QStringLiteral("2a"), l10n::Text{QStringLiteral("Leveringen/diensten waarbij de btw naar u is verlegd"),
                                          QStringLiteral("Supplies with VAT reverse-charged to you"),
                                          QStringLiteral("توريدات حُوّلت ضريبتها إليك (التحويل العكسي للضريبة)")}},
        {QStringLiteral("3a"), l10n::Text{QStringLiteral("Leveringen naar landen buiten de EU (uitvoer)"),
                                          QStringLiteral("Exports outside the EU"),
                                          QStringLiteral("الصادرات إلى خارج الاتحاد الأوروبي")}},
        {QStringLiteral("3b"), l10n::Text{QStringLiteral("Leveringen naar of diensten in landen binnen de EU"),
                                          QStringLiteral("Supplies to EU countries"),
                                          QStringLiteral("توريدات إلى دول الاتحاد الأوروبي")}},
        {QStringLiteral("4a"), l10n::Text{QStringLiteral("Leveringen/diensten uit landen buiten de EU"),
                                          QStringLiteral("Purchases from outside the EU"),
                                          QStringLiteral("مشتريات من خارج الاتحاد الأوروبي")}},
        {QStringLiteral("4b"), l10n::Text{QStringLiteral("Leveringen/diensten uit landen binnen de EU"),
                                          QStringLiteral("Purchases from EU countries"),
                                          QStringLiteral("مشتريات من دول الاتحاد الأوروبي")}},
        {QStringLiteral("5b"), l10n::Text{QStringLiteral("Voorbelasting"), QStringLiteral("Input VAT"),
                                          QStringLiteral("ضريبة المدخلات")}},
    };
    return names;
}

// Both count as absent. `QJsonObject::value` gives Undefined for a missing key and Null for an
// explicit null, and callers treat the two the same.
bool present(const QJsonValue& value) { return !value.isNull() && !value.isUndefined(); }

}  // namespace

// The return's order, which `buildBoxes` walks so the cards follow the form rather than the JSON.
// Boxes not listed here, such as 5g, never get a card.
const QStringList& VatFilingGuide::boxOrder() {
    static const QStringList order{QStringLiteral("1a"), QStringLiteral("1b"), QStringLiteral("1c"), QStringLiteral("1d"),
                                   QStringLiteral("1e"), QStringLiteral("2a"), QStringLiteral("3a"), QStringLiteral("3b"),
                                   QStringLiteral("4a"), QStringLiteral("4b"), QStringLiteral("5b")};
    return order;
}

// Absent values show as "0", so a record without 5g still shows "€ 0" to pay. Values
// `money::fromJson` accepts are formatted in the VAT-box style, and anything else is shown as its
// raw JSON text.
QString VatFilingGuide::amountText(const QJsonValue& value) {
    if (!present(value)) return QStringLiteral("0");
    // Whole euros as the service gives them; any other text passes as it came.
    if (const auto euros = money::fromJson(value)) return money::format(*euros, money::kVatBox);
    return jsonText(value);
}

// An object entry is used if any of its members is present and not the text "0", e.g.
// {"base":"0","vat":"12"} is used but {"base":"0","vat":"0"} is not. A plain entry must itself be
// present and not "0".
bool VatFilingGuide::boxUsed(const QJsonValue& entry) {
    if (entry.isObject()) {
        const QJsonObject object = entry.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (present(it.value()) && jsonText(it.value()) != QLatin1String("0")) return true;
        return false;
    }
    return present(entry) && jsonText(entry) != QLatin1String("0");
}

// A missing or non-object `boxes` becomes an empty object, which leaves no box cards and no ICP
// warning. The build calls fix the page's order from top to bottom, and `render()` comes last
// because it dereferences the labels they create.
VatFilingGuide::VatFilingGuide(QJsonObject record, QWidget* parent)
    : Page(parent), record_(std::move(record)), boxes_(record_.value(QStringLiteral("boxes")).toObject()) {
    setObjectName(QStringLiteral("vatFilingGuide"));
    setMaxContentWidth(720);
    body()->setSpacing(14);
    buildToPay();
    buildSteps();
    buildPortal();
    buildBoxes();
    buildIcpWarning();
    buildSubmitted();
    startCopiedTimer();
    render();
}

// 1. What to pay, and by when.
void VatFilingGuide::buildToPay() {
    auto* body = this->body();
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
    deadline_ = paragraph();
    deadline_->setObjectName(QStringLiteral("deadline"));
    // The line is hidden when the key is missing or null. `render()` still sets its text every
    // time.
    deadline_->setVisible(record_.contains(QStringLiteral("deadline")) && present(record_.value(QStringLiteral("deadline"))));
    payLayout->addWidget(toPayCaption_);
    payLayout->addWidget(toPay_);
    payLayout->addWidget(deadline_);
    body->addWidget(pay);
}

// 2. The steps.
void VatFilingGuide::buildSteps() {
    auto* body = this->body();
    auto* steps = new QVBoxLayout;
    steps->setSpacing(10);
    // Five steps, matching the five texts in `render()`, which indexes its list by `steps_`'s
    // size, so the two counts must stay equal.
    for (int i = 0; i < 5; ++i) {
        auto* text = paragraph();
        text->setObjectName(QStringLiteral("guideStep%1").arg(i + 1));
        steps_ << text;
        steps->addWidget(numberedStep(i + 1, text));
    }
    body->addLayout(steps);
}

// 3. The portal.
void VatFilingGuide::buildPortal() {
    auto* body = this->body();
    portal_ = secondaryButton("openPortal");
    // The base is read at click time, so a changed setting applies without rebuilding the page.
    // Trailing slashes are trimmed so that exactly one slash joins the base and the appended path.
    connect(portal_, &QPushButton::clicked, this, [] {
        QString base = settings().businessPortalUrl;
        while (base.endsWith(QLatin1Char('/'))) base.chop(1);
        openOfficialUrl(base + QStringLiteral("/mbd-pmb/"));
    });
    body->addWidget(portal_, 0, Qt::AlignLeading);
}

// 4. One card per used box, in the order of the return.
void VatFilingGuide::buildBoxes() {
    auto* body = this->body();
    boxesHeading_ = sectionHeading(2);
    boxesHeading_->setObjectName(QStringLiteral("boxesHeading"));
    body->addWidget(boxesHeading_);
    for (const QString& box : boxOrder()) {
        const QJsonValue entry = boxes_.value(box);
        // Boxes that are empty or all zero get no card, so the page lists only what the user must
        // type.
        if (!boxUsed(entry)) continue;
        auto* frame = card("card");
        frame->setObjectName(QStringLiteral("box:") + box);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->setSpacing(4);
        // The name line shows the box in the app's language. The muted line below it carries the
        // official Dutch name.
        BoxCard c{box, paragraph("strong"), paragraph("muted")};
        c.name->setObjectName(QStringLiteral("boxName"));
        c.dutch->setObjectName(QStringLiteral("boxDutchName"));
        // For a pixel-sized font this is one pixel smaller but never below 9 (13 becomes 12, and 9
        // stays 9). For a point-sized font, whose `pixelSize()` is -1, it is 92% (10pt becomes
        // 9.2pt).
        QFont small = c.dutch->font();
        if (small.pixelSize() > 0) small.setPixelSize(std::max(9, small.pixelSize() - 1));
        else small.setPointSizeF(small.pointSizeF() * 0.92);
        c.dutch->setFont(small);
        layout->addWidget(c.name);
        layout->addWidget(c.dutch);
        auto* chipRow = new QHBoxLayout;
        chipRow->setContentsMargins(0, 6, 0, 0);
        chipRow->setSpacing(8);
        // The index is taken before the append, so it equals this chip's slot in `chips_` and the
        // click copies this chip's amount. The amount text is fixed here at build time, and
        // `render()` only relabels it.
        auto addChip = [&](bool vat, const QJsonValue& value) {
            auto* chip = new QPushButton;
            theme::setRole(chip, "chip");
            chip->setObjectName(QStringLiteral("copy:%1:%2").arg(box, vat ? QStringLiteral("vat") : QStringLiteral("base")));
            chip->setCursor(Qt::PointingHandCursor);
            chip->setAutoDefault(false);
            const int index = static_cast<int>(chips_.size());
            chips_.append(CopyChip{chip, box, vat, amountText(value)});
            connect(chip, &QPushButton::clicked, this, [this, index] { copy(index); });
            chipRow->addWidget(chip);
        };
        // An object entry always gets an amount chip, showing "0" if `base` is absent, and gets a
        // VAT chip only when it has a `vat` key. A plain value is taken as the VAT figure alone.
        if (entry.isObject()) {
            const QJsonObject object = entry.toObject();
            addChip(false, object.value(QStringLiteral("base")));
            if (object.contains(QStringLiteral("vat"))) addChip(true, object.value(QStringLiteral("vat")));
        } else {
            addChip(true, entry);
        }
        chipRow->addStretch(1);
        layout->addLayout(chipRow);
        cards_.append(c);
        body->addWidget(frame);
    }
}

// 5. EU supplies go on the ICP listing too.
void VatFilingGuide::buildIcpWarning() {
    auto* body = this->body();
    // The warning appears only for a used 3b in object form. Otherwise `icp_` stays null, which is
    // why `render()` checks it before use.
    const QJsonValue eu = boxes_.value(QStringLiteral("3b"));
    if (eu.isObject() && boxUsed(eu)) {
        auto* warning = card("card-warning");
        warning->setObjectName(QStringLiteral("icpWarningCard"));
        auto* layout = new QVBoxLayout(warning);
        layout->setContentsMargins(16, 12, 16, 12);
        icp_ = paragraph("warning");
        icp_->setObjectName(QStringLiteral("icpWarning"));
        layout->addWidget(icp_);
        body->addWidget(warning);
    }
}

// 6. Done: the guide closes, then the filing is recorded.
void VatFilingGuide::buildSubmitted() {
    auto* body = this->body();
    submitted_ = primaryButton("submitted");
    submitted_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(submitted_, &QPushButton::clicked, this, [this] {
        finish(true);  // the page goes later (deleteLater): the signal still comes from a live page
        emit submitted();
    });
    body->addSpacing(6);
    body->addWidget(submitted_);
}

// The copied mark goes after a second.
void VatFilingGuide::startCopiedTimer() {
    // Single-shot and restarted by every copy, so the mark stays a full second after the latest
    // click. Setting `copied_` to -1 means no chip is marked.
    copiedTimer_ = new QTimer(this);
    copiedTimer_->setSingleShot(true);
    copiedTimer_->setInterval(1000);
    connect(copiedTimer_, &QTimer::timeout, this, [this] {
        copied_ = -1;
        render();
    });
}

// Out-of-range indexes do nothing. The clipboard gets the bare amount without the "€ " that the
// chip shows, and copying another chip moves the single mark to it.
void VatFilingGuide::copy(int chip) {
    if (chip < 0 || chip >= chips_.size()) return;
    platform().clipboard().setText(chips_[chip].amount);
    copied_ = chip;
    copiedTimer_->start();
    render();
}

// Only sets texts, visibility and alignment and creates no widgets, so calling it again, as
// `copy()` and the timer do, is cheap and keeps the layout.
void VatFilingGuide::render() {
    setTitle(l10n::tr(QStringLiteral("Btw-aangifte doen"), QStringLiteral("File the VAT return"),
                      QStringLiteral("قدّم إقرار ضريبة القيمة المضافة")));
    toPayCaption_->setText(l10n::tr(QStringLiteral("Te betalen (5g)"), QStringLiteral("To pay (5g)"), QStringLiteral("المبلغ المستحق (5g)")));
    toPay_->setText(l10n::ltr(QStringLiteral("€ ") + amountText(boxes_.value(QStringLiteral("5g")))));
    // Latin text (the amount, the Dutch box names) still starts on the reading side in Arabic.
    const Qt::Alignment start = (l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    toPay_->setAlignment(start | Qt::AlignVCenter);
    const QString deadline = jsonText(record_.value(QStringLiteral("deadline")));
    deadline_->setText(l10n::tr(QStringLiteral("Uiterlijk op %1"), QStringLiteral("Due by %1"), QStringLiteral("الموعد النهائي %1"))
                           .arg(l10n::ltr(deadline)));

    const QJsonValue labelValue = record_.value(QStringLiteral("label"));
    // An absent label leaves the period blank in step 2 rather than showing a null text.
    const QString label = present(labelValue) ? l10n::ltr(jsonText(labelValue)) : QString();
    const QStringList steps{
        l10n::tr(QStringLiteral("Open Mijn Belastingdienst Zakelijk en log in met DigiD (eenmanszaak) of eHerkenning."),
                 QStringLiteral("Open Mijn Belastingdienst Zakelijk and sign in with DigiD (sole trader) or eHerkenning."),
                 QStringLiteral("افتح Mijn Belastingdienst Zakelijk وسجّل الدخول باستخدام DigiD (مؤسسة فردية) أو eHerkenning.")),
        l10n::tr(QStringLiteral("Kies \"Aangifte omzetbelasting\" voor periode %1."),
                 QStringLiteral("Choose \"Aangifte omzetbelasting\" for period %1."),
                 QStringLiteral("اختر \"Aangifte omzetbelasting\" للفترة %1."))
            .arg(label),
        l10n::tr(QStringLiteral("Neem de bedragen hieronder vak voor vak over (hele euro's). Laat lege vakken op 0."),
                 QStringLiteral("Copy the amounts below box by box (whole euros). Leave empty boxes at 0."),
                 QStringLiteral("انسخ المبالغ أدناه خانةً خانة (باليورو الكامل). اترك الخانات الفارغة على 0.")),
        l10n::tr(QStringLiteral("Controleer of het totaal (5g) gelijk is aan het bedrag hieronder en dien de aangifte in."),
                 QStringLiteral("Check that the total (5g) matches the amount below and submit."),
                 QStringLiteral("تحقّق من أن المجموع (5g) يطابق المبلغ أدناه ثم قدّم الإقرار.")),
        l10n::tr(QStringLiteral("Noteer het kenmerk dat je krijgt en leg de aangifte hier vast. Betaal voor de deadline."),
                 QStringLiteral("Note the reference you receive and record the return here. Pay before the deadline."),
                 QStringLiteral("دوّن المرجع الذي تتلقاه وسجّل الإقرار هنا. ادفع قبل الموعد النهائي.")),
    };
    // `steps_` sets the bounds, and both lists hold five entries.
    for (int i = 0; i < steps_.size(); ++i) steps_[i]->setText(steps[i]);

    portal_->setText(l10n::tr(QStringLiteral("Open Mijn Belastingdienst Zakelijk"), QStringLiteral("Open Mijn Belastingdienst Zakelijk"),
                              QStringLiteral("افتح Mijn Belastingdienst Zakelijk")));
    boxesHeading_->setText(l10n::tr(QStringLiteral("Bedragen per vak"), QStringLiteral("Amounts per box"),
                                    QStringLiteral("المبالغ لكل خانة")));
    // The Dutch line repeats the official name, so it is hidden when the app itself runs in Dutch.
    const bool dutch = appLanguage().value() == AppLanguage::nl;
    for (const BoxCard& c : cards_) {
        const l10n::Text name = boxNames().value(c.box);
        // The box code is wrapped left-to-right so "1A · …" keeps its order inside Arabic text.
        c.name->setText(l10n::ltr(c.box.toUpper()) + QStringLiteral(" · ") + name());
        c.dutch->setText(name.nl);
        c.dutch->setAlignment(start);
        c.dutch->setVisible(!dutch);
    }
    for (int i = 0; i < chips_.size(); ++i) {
        const CopyChip& chip = chips_[i];
        // The copied chip shows only the copied word until the timer fires and this loop restores
        // its amount label.
        if (i == copied_) {
            chip.button->setText(l10n::words::copied()());
            continue;
        }
        const QString word = chip.vat ? l10n::tr(QStringLiteral("Btw"), QStringLiteral("VAT"), QStringLiteral("الضريبة"))
                                      : l10n::tr(QStringLiteral("Bedrag"), QStringLiteral("Amount"), QStringLiteral("المبلغ"));
        // The ltr wrap keeps "€" before the number when the surrounding word is Arabic.
        chip.button->setText(word + QLatin1Char(' ') + l10n::ltr(QStringLiteral("€ ") + chip.amount));
    }
    // `icp_` exists only when `buildIcpWarning` added the card.
    if (icp_)
        icp_->setText(l10n::tr(
            QStringLiteral("Let op: EU-leveringen (3b) geef je ook op in de ICP-opgaaf (opgaaf intracommunautaire prestaties)."),
            QStringLiteral("Note: EU supplies (3b) must also be reported in the ICP listing (opgaaf intracommunautaire prestaties)."),
            QStringLiteral("ملاحظة: يجب الإبلاغ عن توريدات الاتحاد الأوروبي (3b) أيضًا في كشف ICP (opgaaf intracommunautaire prestaties).")));
    submitted_->setText(l10n::tr(QStringLiteral("Ik heb de aangifte ingediend"), QStringLiteral("I submitted the return"),
                                 QStringLiteral("لقد قدّمت الإقرار")));
}

}  // namespace quorvel
