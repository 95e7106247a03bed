/*
 * Shows a business's VAT work beside the ordinary return as up to four cards: corrections, ICP,
 * OSS and KOR. The constructor lays out the loader's bars, the message lines and an empty sections
 * layout, and it re-renders on every loader change. firstShown() starts the first reload. reload()
 * asks for the extras of the last quarter relative to today's Amsterdam date, and on success it
 * stores them and marks the page loaded. render() discards the previous content widget and
 * rebuilds every card from extras_. The two actions, marking a correction sent and recording the
 * KOR, both end with reload(), so the cards always reflect fresh server data after a change.
 */
#include "vat/vat_extra_page.h"

#include "books/sections.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "core/settings.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "vat/vat_rules.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Local shorthand for l10n::ltr, used for amounts, dates, codes and VAT numbers that must read
// left to right.
QString ltr(const QString& text) { return l10n::ltr(text); }

}  // namespace

// Order on the page: loader waiting, reloading and failure widgets, then the error and info lines,
// then the sections. The final stretch keeps the cards at the top. Calling render() here sets the
// title before any data arrives.
VatExtraPage::VatExtraPage(Business business, QWidget* parent) : Page(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("vatExtraPage"));
    setMaxContentWidth(760);
    body()->setSpacing(12);
    body()->addWidget(load_.waitingBar());
    body()->addWidget(load_.reloadingBar());
    body()->addWidget(load_.failedLine());
    body()->addWidget(errorLine());
    body()->addWidget(infoLine());
    sections_ = new QVBoxLayout;
    sections_->setContentsMargins(0, 0, 0, 0);
    body()->addLayout(sections_);
    body()->addStretch(1);
    // Re-renders on each loader change, so the cards are rebuilt and their buttons' enabled state
    // is set again from busy().
    connect(&load_, &Loader::changed, this, [this] { render(); });
    render();
}

void VatExtraPage::firstShown() { reload(); }

// The day is the result of vat::lastQuarterDay for today's date. Only the success callback sets
// loaded_, so render() shows no cards until one load has succeeded.
void VatExtraPage::reload() {
    const QString day = vat::lastQuarterDay(QDate::fromString(amsterdamToday(), Qt::ISODate));
    load_.run(vat::extras(business_, day), [this](vat::Extras extras) {
        extras_ = std::move(extras);
        loaded_ = true;
        render();
    });
}

bool VatExtraPage::owner() const { return business_.role() == QLatin1String("OWNER"); }

// reload() runs only after the POST has completed, so the refreshed list no longer contains the
// correction just marked.
Job VatExtraPage::sent(QJsonValue filingId) {
    co_await vat::correctionSent(business_, filingId);
    reload();
}

// Offers six start dates, the first of the current month and of each of the next five months, with
// the next month's first preselected. If today falls in month M, the options run from the first of
// M to the first of M+5, and M+1 is the default. The chosen values are read before the dialog is
// deleted. A reference left empty is trimmed to an empty string and still sent.
Job VatExtraPage::askKor() {
    auto* dialog = new AwaitedDialog(this);
    dialog->setObjectName(QStringLiteral("korDialog"));
    dialog->setWindowTitle(l10n::tr("KOR vastleggen", "Record the KOR", "تسجيل KOR"));
    auto* text = paragraph();
    text->setText(l10n::tr("Alleen na bevestiging van de Belastingdienst. Je rekent dan geen btw en trekt geen btw af.",
                           "Only after confirmation from the Belastingdienst. You then charge no VAT and deduct no VAT.",
                           "فقط بعد تأكيد Belastingdienst. عندها لا تحتسب ضريبة القيمة المضافة ولا تخصمها."));
    dialog->content()->addWidget(text);
    auto* starts = new QComboBox;
    starts->setObjectName(QStringLiteral("korStartsOn"));
    const QDate today = QDate::fromString(amsterdamToday(), Qt::ISODate);
    // Starting from day 1 means addMonths always lands on the first of a month, whatever today's
    // day number is.
    const QDate first(today.year(), today.month(), 1);
    for (int i = 0; i < 6; ++i) {
        const QString day = first.addMonths(i).toString(Qt::ISODate);
        starts->addItem(l10n::tr("Vanaf %1", "From %1", "ابتداءً من %1").arg(ltr(day)), day);
    }
    // Index 1 is the first of next month, because index 0 is the current month.
    starts->setCurrentIndex(1);
    dialog->content()->addWidget(fieldLabel(starts));
    dialog->content()->addWidget(starts);
    auto* reference = new QLineEdit;
    reference->setObjectName(QStringLiteral("korReference"));
    auto* referenceLabel = fieldLabel(reference);
    referenceLabel->setText(l10n::tr("Kenmerk van de brief", "Letter reference", "مرجع الرسالة"));
    dialog->content()->addWidget(referenceLabel);
    dialog->content()->addWidget(reference);
    dialog->addButton(l10n::words::cancel()(), false);
    dialog->addButton(l10n::words::save()(), true, true);
    // The combo box and line edit stay valid after ask() returns, because the dialog is only
    // scheduled for deletion afterwards.
    const QVariant answer = co_await dialog->ask();
    const QString startsOn = starts->currentData().toString();
    const QString ref = reference->text().trimmed();
    dialog->deleteLater();
    // Any answer that is not true, such as cancel, ends here with no call and no reload.
    if (!answer.toBool()) co_return;
    co_await vat::registerKor(business_, startsOn, ref);
    reload();
}

// Builds a card named `name` holding a level-3 heading and a muted explanation. It hands the
// card's layout back through `content`, so callers add their rows below the explanation.
QWidget* VatExtraPage::section(const char* name, const QString& title, const QString& text, QVBoxLayout*& content) {
    auto* frame = card("card");
    frame->setObjectName(QString::fromLatin1(name));
    content = new QVBoxLayout(frame);
    content->setContentsMargins(16, 12, 16, 12);
    content->setSpacing(6);
    auto* heading = sectionHeading(3);
    heading->setText(title);
    content->addWidget(heading);
    auto* explanation = paragraph("muted");
    explanation->setText(text);
    content->addWidget(explanation);
    return frame;
}

// The chip shows the label and the value, but a click copies the bare value only, never the label.
// The value is also kept in the "copies" property. The "copied" snack bar appears only while a
// messenger is set.
QWidget* VatExtraPage::copyChip(const QString& label, const QString& value) {
    auto* chip = new QPushButton;
    theme::setRole(chip, "chip");
    chip->setObjectName(QStringLiteral("copyChip"));
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setText(label + QLatin1Char(' ') + ltr(value));
    chip->setProperty("copies", value);
    connect(chip, &QPushButton::clicked, this, [value] {
        platform().clipboard().setText(value);
        if (auto* snacks = messenger()) snacks->say(l10n::words::copied()());
    });
    return chip;
}

// Trailing slashes are chopped from the portal base from settings so the join gives a single
// slash. For example, "…/" and "…//" both become "…/mbd-pmb/". The URL is opened with a list
// holding only "https".
QWidget* VatExtraPage::portalButton() {
    auto* portal = linkButton("openPortal");
    portal->setText(l10n::tr("Open Mijn Belastingdienst Zakelijk", "Open Mijn Belastingdienst Zakelijk",
                             "افتح Mijn Belastingdienst Zakelijk"));
    connect(portal, &QPushButton::clicked, this, [] {
        QString base = settings().businessPortalUrl;
        while (base.endsWith(QLatin1Char('/'))) base.chop(1);
        platform().urls().open(QUrl(base + QStringLiteral("/mbd-pmb/")), {QStringLiteral("https")});
    });
    return portal;
}

namespace {

// Adds a horizontal row with 8 px spacing below whatever `content` already holds, and returns it
// for chips.
QHBoxLayout* chipRow(QVBoxLayout* content) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    content->addLayout(row);
    return row;
}

}  // namespace

// Returns nullptr when the list of corrections is empty, so render() leaves the card out. Each
// correction gets its period and the amount still to pay, a row of copy chips, and its own
// "Correction sent" button. One portal button follows all the corrections.
QWidget* VatExtraPage::corrections() {
    const QJsonArray list = js::array(extras_.corrections, QStringLiteral("corrections"));
    if (list.isEmpty()) return nullptr;
    QVBoxLayout* content = nullptr;
    auto* frame = section(
        "corrections",
        l10n::tr("Een correctie op een eerdere aangifte is nodig", "A correction to an earlier return is needed",
                 "يلزم تصحيح إقرار سابق"),
        l10n::tr("Er is iets bijgekomen na het indienen. Kleine verschillen gaan vanzelf mee in de volgende aangifte; deze is "
                 "hoger dan €1.000, dus je dient een suppletie in. Kies in Mijn Belastingdienst \"een fout herstellen\" voor de "
                 "aangifte hieronder en neem de bedragen over.",
                 "Something was added after filing. Small differences go into the next return automatically; this one is "
                 "above €1,000, so you send a correction (suppletie). In Mijn Belastingdienst choose \"correct an error\" for "
                 "the return below and copy the amounts.",
                 "أُضيف شيء بعد تقديم الإقرار. الفروق الصغيرة تدخل تلقائيًا في الإقرار التالي؛ أما هذا فيتجاوز 1000 يورو، "
                 "لذا ترسل تصحيحًا (suppletie). في Mijn Belastingdienst اختر \"تصحيح خطأ\" للإقرار أدناه وانسخ المبالغ."),
        content);
    for (const QJsonObject& c : js::objects(list)) {
        auto* line = paragraph("strong");
        line->setObjectName(QStringLiteral("correctionLine"));
        line->setText(l10n::tr("Aangifte", "Return", "الإقرار") + QLatin1Char(' ') +
                      ltr(jsonText(c.value(QStringLiteral("start"))) + QStringLiteral(" → ") +
                          jsonText(c.value(QStringLiteral("end")))) +
                      QStringLiteral(" · ") + l10n::tr("nog te betalen", "still to pay", "المتبقي للدفع") +
                      ltr(QStringLiteral(" € ") + jsonText(c.value(QStringLiteral("dueEuros")))));
        content->addWidget(line);
        auto* row = chipRow(content);
        const QJsonObject diff = js::object(c, QStringLiteral("diff"));
        for (auto it = diff.begin(); it != diff.end(); ++it) {
            const QJsonObject entry = it.value().toObject();
            const QJsonValue vat = entry.value(QStringLiteral("vat"));
            // Each diff entry copies its "vat" value, or "base" when "vat" is missing or null.
            // {"vat": 252, "base": 1200} copies 252, and {"base": 1200} copies 1200.
            const QJsonValue value = vat.isUndefined() || vat.isNull() ? entry.value(QStringLiteral("base")) : vat;
            row->addWidget(copyChip(ltr(it.key()), jsonText(value)));
        }
        row->addStretch(1);
        auto* send = secondaryButton("correctionSent");
        send->setText(l10n::tr("Correctie verstuurd", "Correction sent", "تم إرسال التصحيح"));
        // Only owners can mark a correction as sent, and only while the page is not busy.
        send->setEnabled(owner() && !busy());
        const QJsonValue filing = c.value(QStringLiteral("filingId"));
        // Each button captures its own filingId by value, so it marks only its own correction.
        connect(send, &QPushButton::clicked, this, [this, filing] { act(&VatExtraPage::sent, filing); });
        content->addWidget(send, 0, Qt::AlignLeading);
    }
    content->addWidget(portalButton(), 0, Qt::AlignLeading);
    return frame;
}

// Always returns a card. When "required" is false, a "nothing to report" line appears and no
// portal button is added. The monthly warning and the customer rows are shown independently of
// that flag.
QWidget* VatExtraPage::icp() {
    const QJsonObject& r = extras_.icp;
    QVBoxLayout* content = nullptr;
    auto* frame = section("icp", QStringLiteral("ICP ") + ltr(jsonText(r.value(QStringLiteral("label")))),
                          l10n::tr("Opgaaf intracommunautaire prestaties: per afnemer, goederen en diensten apart. Uiterlijk %1.",
                                   "EU supplies listing: per customer, goods and services separately. Due %1.",
                                   "كشف التوريدات داخل الاتحاد الأوروبي: لكل عميل، السلع والخدمات كلٌّ على حدة. الموعد %1.")
                              .arg(ltr(jsonText(r.value(QStringLiteral("deadline"))))),
                          content);
    const bool required = r.value(QStringLiteral("required")).toBool();
    if (!required) {
        auto* nothing = paragraph();
        nothing->setObjectName(QStringLiteral("icpNothing"));
        nothing->setText(l10n::tr("Niets op te geven.", "Nothing to report.", "لا شيء للإبلاغ عنه."));
        content->addWidget(nothing);
    }
    if (r.value(QStringLiteral("monthlyRequired")).toBool()) {
        auto* monthly = paragraph("warning");
        monthly->setObjectName(QStringLiteral("icpMonthly"));
        monthly->setText(l10n::tr("Meer dan €50.000 aan goederen: geef maandelijks op.", "Over €50,000 in goods: report monthly.",
                                  "أكثر من 50000 يورو من السلع: أبلغ شهريًا."));
        content->addWidget(monthly);
    }
    for (const QJsonObject& row : js::objects(js::array(r, QStringLiteral("rows")))) {
        auto* chips = chipRow(content);
        chips->addWidget(copyChip(l10n::tr("Btw-nr.", "VAT no.", "رقم الضريبة"), jsonText(row.value(QStringLiteral("vatId")))));
        chips->addWidget(copyChip(l10n::tr("Goederen", "Goods", "السلع"), jsonText(row.value(QStringLiteral("goodsEuros")))));
        chips->addWidget(copyChip(l10n::tr("Diensten", "Services", "الخدمات"), jsonText(row.value(QStringLiteral("servicesEuros")))));
        chips->addStretch(1);
    }
    if (required) content->addWidget(portalButton(), 0, Qt::AlignLeading);
    return frame;
}

// Always returns a card. The year line formats cents with euroCents for display, while the chips
// copy vat::decimalEuros values for pasting. A portal button appears only when at least one
// country is listed.
QWidget* VatExtraPage::oss() {
    const QJsonObject& r = extras_.oss;
    QVBoxLayout* content = nullptr;
    auto* frame = section("oss", QStringLiteral("OSS ") + ltr(jsonText(r.value(QStringLiteral("label")))),
                          l10n::tr("Btw van andere EU-landen over afstandsverkopen aan consumenten. Uiterlijk %1.",
                                   "VAT of other EU countries on distance sales to consumers. Due %1.",
                                   "ضريبة دول الاتحاد الأوروبي الأخرى على البيع عن بُعد للمستهلكين. الموعد %1.")
                              .arg(ltr(jsonText(r.value(QStringLiteral("deadline"))))),
                          content);
    auto* year = paragraph();
    year->setObjectName(QStringLiteral("ossYear"));
    year->setText(l10n::tr("Dit jaar", "This year", "هذا العام") + QStringLiteral(": ") +
                  ltr(euroCents(r.value(QStringLiteral("yearDistanceSalesCents"))) + QStringLiteral(" / ") +
                      euroCents(r.value(QStringLiteral("thresholdCents")))));
    content->addWidget(year);
    const QJsonArray countries = js::array(r, QStringLiteral("countries"));
    for (const QJsonObject& c : js::objects(countries)) {
        auto* chips = chipRow(content);
        const QString country = jsonText(c.value(QStringLiteral("country")));
        chips->addWidget(copyChip(l10n::tr("%1 verkopen", "%1 sales", "مبيعات %1").arg(ltr(country)),
                                  vat::decimalEuros(c.value(QStringLiteral("baseCents")))));
        chips->addWidget(copyChip(l10n::tr("Btw", "VAT", "الضريبة"), vat::decimalEuros(c.value(QStringLiteral("vatCents")))));
        chips->addStretch(1);
    }
    if (!countries.isEmpty()) content->addWidget(portalButton(), 0, Qt::AlignLeading);
    return frame;
}

// Always returns a card with turnover against the limit, a progress bar and the active state.
// Warnings depend on the "status" text. Owners without an active KOR get a guide, when one exists,
// and the record action.
QWidget* VatExtraPage::kor() {
    const QJsonObject& r = extras_.kor;
    QVBoxLayout* content = nullptr;
    auto* frame = section("kor", l10n::tr("Kleineondernemersregeling (KOR)", "Small business scheme (KOR)", "نظام المؤسسات الصغيرة (KOR)"),
                          l10n::tr("Omzetgrens €20.000 per jaar. Met KOR: geen btw rekenen of aftrekken, geen aangiftes.",
                                   "Turnover limit €20,000 a year. With KOR: no VAT charged or deducted, no returns.",
                                   "حد الإيرادات 20000 يورو سنويًا. مع KOR: لا تحتسب الضريبة ولا تخصمها، ولا إقرارات."),
                          content);
    auto* turnover = paragraph();
    turnover->setObjectName(QStringLiteral("korTurnover"));
    turnover->setText(l10n::tr("Omzet dit jaar", "Turnover this year", "إيرادات هذا العام") + QStringLiteral(": ") +
                      ltr(euroCents(r.value(QStringLiteral("turnoverCents"))) + QStringLiteral(" / ") +
                          euroCents(r.value(QStringLiteral("limitCents")))));
    content->addWidget(turnover);
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("korBar"));
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    // The ratio from vat::korProgress is scaled to the bar's 0–1000 range and truncated. A ratio
    // of 0.4257 becomes 425.
    bar->setValue(static_cast<int>(vat::korProgress(r.value(QStringLiteral("turnoverCents")), r.value(QStringLiteral("limitCents"))) * 1000));
    content->addWidget(bar);
    const bool active = r.value(QStringLiteral("active")).toBool();
    auto* state = paragraph("strong");
    state->setObjectName(QStringLiteral("korState"));
    state->setText(active ? l10n::tr("KOR actief", "KOR active", "KOR مفعّل") : l10n::tr("Geen KOR", "No KOR", "لا KOR"));
    content->addWidget(state);
    const QString status = jsonText(r.value(QStringLiteral("status")));
    if (status == QLatin1String("NEAR_LIMIT")) {
        auto* near = paragraph("warning");
        near->setObjectName(QStringLiteral("korNear"));
        near->setText(l10n::tr("Let op: je zit dicht bij de grens.", "Note: you are near the limit.", "تنبيه: أنت قريب من الحد."));
        content->addWidget(near);
    }
    // The exceeded message appears only while the KOR is active, because it tells the user that
    // the scheme ends.
    if (status == QLatin1String("EXCEEDED") && active) {
        auto* over = paragraph("error");
        over->setObjectName(QStringLiteral("korExceeded"));
        over->setText(l10n::tr("Grens overschreden: de KOR stopt; meld het bij de Belastingdienst.",
                               "Limit exceeded: the KOR ends; tell the Belastingdienst.",
                               "تم تجاوز الحد: ينتهي KOR؛ أبلغ Belastingdienst."));
        content->addWidget(over);
    }
    // Only owners, and only while the KOR is not active, get the record action. The source guide
    // is added only if one exists for "KOR".
    if (owner() && !active) {
        if (books::hasSourceGuide(QStringLiteral("KOR"))) content->addWidget(books::sourceGuide(QStringLiteral("KOR"), {}));
        auto* record = linkButton("recordKor");
        record->setText(l10n::tr("KOR vastleggen", "Record the KOR", "تسجيل KOR"));
        record->setEnabled(!busy());
        connect(record, &QPushButton::clicked, this, [this] { act(&VatExtraPage::askKor); });
        content->addWidget(record, 0, Qt::AlignLeading);
    }
    return frame;
}

// The title is set on every call. Old content is hidden at once but deleted later, because
// render() can run from a click on a button inside that content, and deleting it immediately would
// destroy the sender mid-event. Before the first successful load, only the title and the loader
// widgets remain.
void VatExtraPage::render() {
    setTitle(l10n::tr("Overige btw-aangiftes", "Other VAT filings", "إقرارات ضريبة أخرى"));
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    if (!loaded_) return;
    content_ = new QWidget;
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The cards always appear in the same order. Only corrections() can return nullptr, and that
    // entry is skipped.
    for (QWidget* part : {corrections(), icp(), oss(), kor()})
        if (part) layout->addWidget(part);
    sections_->addWidget(content_);
}

}  // namespace quorvel
