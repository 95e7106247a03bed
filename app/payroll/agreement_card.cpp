/*
 * A card shows the business's sector agreement and lets the employer confirm it, answer a
 * membership question or pick another sector. It loads the record on first display, and render()
 * derives every text, colour role and button from that record and the busy flag alone. confirm(),
 * set() and choose() share one busy guard. Each calls the service, reloads the record before
 * clearing busy, and emits changed() only on success. choose() opens a bottom sheet whose result
 * is one id or an id plus branch key, and passes it to set().
 */
#include "payroll/agreement_card.h"

#include "core/json.h"
#include "core/l10n.h"
#include "payroll/agreement_calls.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace payroll {

// Takes the entry for the current language code and falls back to the Dutch entry when that one is
// missing or empty.
QString shortText(const QJsonValue& names) {
    const QJsonObject o = names.toObject();
    const QString text = js::str(o, l10n::code());
    return text.isEmpty() ? js::str(o, QStringLiteral("nl")) : text;
}

}  // namespace payroll

namespace {

// The membership question of an agreement whose application depends on it: the question, its yes
// and its no; none for the others.
struct Question {
    l10n::Text question, yes, no;
};
// Only these three agreement ids have a membership question; for any other id the card asks a
// plain "Is that right?" and hides the "no" button.
std::optional<Question> questionOf(const QString& id) {
    if (id == QLatin1String("MVT"))
        return Question{{QStringLiteral("Verkoopt u auto's aan particulieren in Nederland, of repareert of verhuurt u ze?"),
                         QStringLiteral("Do you sell cars to private customers in the Netherlands, or repair or rent them?"),
                         QStringLiteral("هل تبيع سيارات لعملاء أفراد في هولندا، أو تصلحها أو تؤجرها؟")},
                        {QStringLiteral("Ja"), QStringLiteral("Yes"), QStringLiteral("نعم")},
                        {QStringLiteral("Nee, alleen export of aan bedrijven"), QStringLiteral("No, only export or to businesses"),
                         QStringLiteral("لا، للتصدير أو للشركات فقط")}};
    if (id == QLatin1String("LEVENSMIDDELEN"))
        return Question{{QStringLiteral("Is uw bedrijf lid van Vakcentrum?"), QStringLiteral("Is your business a member of Vakcentrum?"),
                         QStringLiteral("هل شركتك عضو في Vakcentrum؟")},
                        {QStringLiteral("Ja, lid"), QStringLiteral("Yes, a member"), QStringLiteral("نعم، عضو")},
                        {QStringLiteral("Nee"), QStringLiteral("No"), QStringLiteral("لا")}};
    if (id == QLatin1String("BAKKERIJ"))
        return Question{{QStringLiteral("Is uw bakkerij lid van NBOV?"), QStringLiteral("Is your bakery a member of NBOV?"),
                         QStringLiteral("هل مخبزك عضو في NBOV؟")},
                        {QStringLiteral("Ja, lid"), QStringLiteral("Yes, a member"), QStringLiteral("نعم، عضو")},
                        {QStringLiteral("Nee"), QStringLiteral("No"), QStringLiteral("لا")}};
    return std::nullopt;
}

// The service marks a sector that is known but not yet available by this id.
bool pending(const QJsonObject& r) { return js::str(r, QStringLiteral("id")) == QLatin1String("SECTOR_PENDING"); }

QString pendingTitle(const QJsonObject& r) {
    return l10n::tr("Cao", "Agreement", "اتفاقية") + QLatin1Char(' ') + js::str(r, QStringLiteral("pendingName"));
}

}  // namespace

SectorAgreementCard::SectorAgreementCard(Business business, bool compact, QWidget* parent)
    : QFrame(parent), business_(std::move(business)), compact_(compact) {
    setObjectName(QStringLiteral("sectorAgreementCard"));
    theme::setRole(this, "card-success");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    mark_ = paragraph("strong");
    mark_->setObjectName(QStringLiteral("agreementMark"));
    title_ = paragraph("strong");
    title_->setObjectName(QStringLiteral("agreementTitle"));
    title_->setWordWrap(true);
    change_ = linkButton("changeAgreement");
    connect(change_, &QPushButton::clicked, this, [this] { choose(); });
    top->addWidget(mark_, 0, Qt::AlignTop);
    top->addWidget(title_, 1);
    top->addWidget(change_, 0, Qt::AlignTop);
    layout->addLayout(top);
    text_ = paragraph();
    text_->setObjectName(QStringLiteral("agreementText"));
    text_->setWordWrap(true);
    layout->addWidget(text_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    yes_ = primaryButton("confirmAgreement");
    no_ = secondaryButton("declineAgreement");
    another_ = linkButton("anotherSector");
    connect(yes_, &QPushButton::clicked, this, [this] { confirm(); });
    // Declining sets the agreement to "NONE" with no branch. This button is shown only for
    // agreements with a membership question, so answering its "no" clears the agreement.
    connect(no_, &QPushButton::clicked, this, [this] { set(QStringLiteral("NONE"), QString()); });
    connect(another_, &QPushButton::clicked, this, [this] { choose(); });
    buttons->addWidget(yes_);
    buttons->addWidget(no_);
    buttons->addWidget(another_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The first display triggers the load, so a card created but never shown makes no request.
    onFirstShow(this, [this] { load(); });
    // Empty and flat until the first record arrives.
    setMaximumHeight(0);
    // Everything starts hidden and the card zero-height until render() sees a loaded record.
    for (QWidget* w : {static_cast<QWidget*>(mark_), static_cast<QWidget*>(title_), static_cast<QWidget*>(text_)}) w->hide();
    for (QPushButton* b : {yes_, no_, another_, change_}) b->hide();
}

Job SectorAgreementCard::load() {
    try {
        const QJsonObject r = co_await payroll::agreement(business_);
        // record_ is replaced only on success; a failed load leaves the previous record in place.
        record_ = r;
    } catch (const std::exception&) {
        // The card keeps what it showed.
    }
    // Runs after failure too, so the busy state and the previous record are still drawn.
    render();
}

void SectorAgreementCard::setBusy(bool busy) {
    busy_ = busy;
    // Rendering here disables or re-enables all four buttons immediately, before the request
    // starts.
    render();
}

Job SectorAgreementCard::confirm() {
    // The busy guard drops a second click while a request is running.
    if (busy_) co_return;
    setBusy(true);
    try {
        co_await payroll::confirmAgreement(business_);
    } catch (const std::exception&) {
        // On failure busy is cleared without reloading or emitting changed(), so the card shows
        // the same proposal again.
        setBusy(false);
        co_return;
    }
    // The record is reloaded before busy is cleared, so the buttons come back already matching the
    // new state.
    co_await load();
    setBusy(false);
    emit changed();
}

Job SectorAgreementCard::set(QString cao, QString variant) {
    if (busy_) co_return;
    setBusy(true);
    try {
        co_await payroll::setAgreement(business_, cao, variant);
    } catch (const std::exception&) {
        setBusy(false);
        co_return;
    }
    co_await load();
    setBusy(false);
    emit changed();
}

// The sectors to choose from (never the pending one), branches indented under their agreement.
Job SectorAgreementCard::choose() {
    // Without a loaded record there are no options to offer.
    if (busy_ || record_.isEmpty()) co_return;
    auto* sheet = new BottomSheet(window());
    sheet->setObjectName(QStringLiteral("sectorSheet"));
    auto* content = sheet->content();
    content->setContentsMargins(24, 4, 24, 8);
    content->setSpacing(2);
    auto* heading = sectionHeading(2);
    heading->setText(l10n::tr("Kies uw sector", "Choose your sector", "اختر قطاعك"));
    content->addWidget(heading);
    const QString current = js::str(record_, QStringLiteral("id"));
    const QString currentBranch = js::str(record_, QStringLiteral("variant"));
    for (const QJsonValue& value : record_.value(QStringLiteral("options")).toArray()) {
        const QJsonObject option = value.toObject();
        const QString id = js::str(option, QStringLiteral("id"));
        // Options without an id are skipped, and the pending sector is never offered for choosing.
        if (id.isEmpty() || id == QLatin1String("SECTOR_PENDING")) continue;
        const QJsonObject branches = option.value(QStringLiteral("variants")).toObject();
        auto* entry = new QPushButton(payroll::shortText(option.value(QStringLiteral("short"))) + QLatin1Char('\n') +
                                      js::str(option, QStringLiteral("name")));
        entry->setObjectName(QStringLiteral("sector:") + id);
        theme::setRole(entry, "sheet-entry");
        content->addWidget(entry);
        // An agreement without branches is itself the choice and closes the sheet with just its
        // id; the current one is checked and prefixed with a tick.
        if (branches.isEmpty()) {
            entry->setCheckable(true);
            entry->setChecked(id == current);
            if (id == current) entry->setText(QStringLiteral("✓ ") + entry->text());
            // The sheet is the connection's context, so the lambda cannot outlive it.
            QObject::connect(entry, &QPushButton::clicked, sheet, [sheet, id] { sheet->close(QStringList{id}); });
            continue;
        }
        // For an agreement with branches the heading entry is disabled and only its indented
        // branches can be picked.
        entry->setEnabled(false);
        for (auto it = branches.begin(); it != branches.end(); ++it) {
            const QString key = it.key();
            auto* branch = new QPushButton(QStringLiteral("    ") + payroll::shortText(it.value()));
            branch->setObjectName(QStringLiteral("sector:") + id + QLatin1Char(':') + key);
            theme::setRole(branch, "sheet-entry");
            branch->setCheckable(true);
            // A branch is marked current only when both the agreement id and the stored variant
            // match; the right agreement with a different branch shows no tick.
            branch->setChecked(id == current && key == currentBranch);
            if (branch->isChecked()) branch->setText(QStringLiteral("    ✓ ") + payroll::shortText(it.value()));
            QObject::connect(branch, &QPushButton::clicked, sheet, [sheet, id, key] { sheet->close(QStringList{id, key}); });
            content->addWidget(branch);
        }
    }
    const QVariant chosen = co_await sheet->open();
    // A dismissed sheet yields an invalid value and changes nothing.
    if (!chosen.isValid()) co_return;
    const QStringList pick = chosen.toStringList();
    if (pick.isEmpty()) co_return;
    QString branch;
    // A one-element pick means no branch, so set() sends the agreement without a variant.
    if (pick.size() > 1) branch = pick.at(1);
    co_await set(pick.at(0), branch);
}

void SectorAgreementCard::render() {
    const bool loaded = !record_.isEmpty();
    const QString id = js::str(record_, QStringLiteral("id"));
    const bool confirmNeeded = record_.value(QStringLiteral("confirmNeeded")).toBool();
    const bool expired = record_.value(QStringLiteral("expired")).toBool();
    const bool isPending = pending(record_);
    const bool asking = loaded && confirmNeeded;
    // A settled agreement shows as a row in the full card. In compact mode it shows only when
    // pending or expired, so a compact card with a current, confirmed agreement hides entirely.
    const bool row = loaded && !confirmNeeded && (!compact_ || isPending || expired);
    // Until the first record arrives the card stands empty and flat, so that its first display
    // (which loads it) happens wherever it is placed.
    if (parentWidget()) setVisible(!loaded || asking || row);
    setMaximumHeight(loaded ? QWIDGETSIZE_MAX : 0);
    for (QWidget* w : {static_cast<QWidget*>(mark_), static_cast<QWidget*>(title_), static_cast<QWidget*>(text_)}) w->setVisible(loaded);
    const QString shortName = payroll::shortText(record_.value(QStringLiteral("short")));
    const std::optional<Question> question = questionOf(id);

    // Warning colours mark anything needing attention: an open proposal, a pending sector or an
    // expired agreement.
    const char* role = (asking || isPending || expired) ? "card-warning" : "card-success";
    // The role is set only when it differs from the current "role" property, so repeated renders
    // leave the style alone.
    if (property("role").toString() != QLatin1String(role)) theme::setRole(this, role);
    // The hourglass marks a pending sector once it is settled; while a pending proposal is still
    // being asked about, the scales sign shows.
    mark_->setText(isPending && !asking ? QStringLiteral("⌛") : QStringLiteral("⚖"));

    yes_->setVisible(asking);
    // The "no" answer exists only for a membership question; a plain proposal offers "Correct" or
    // "Another sector".
    no_->setVisible(asking && question.has_value());
    another_->setVisible(asking);
    change_->setVisible(row);
    // While busy every button is disabled, including the hidden ones, so none is live when it
    // reappears.
    for (QPushButton* b : {yes_, no_, another_, change_}) b->setEnabled(!busy_);
    another_->setText(l10n::tr("Andere sector", "Another sector", "قطاع آخر"));
    change_->setText(l10n::tr("Wijzigen", "Change", "تغيير"));

    if (asking) {
        title_->setText(l10n::tr("Uw cao (sectorafspraken)", "Your collective agreement", "اتفاقيتك الجماعية"));
        // Of the proposal texts, the pending sector takes precedence, then the membership
        // question, then the plain confirmation of the short name.
        if (isPending)
            text_->setText(l10n::tr("Volgens KVK heeft uw sector de %1. Die zit nog niet in Quorvel; salaris werkt zodra hij is toegevoegd.",
                                    "According to KVK your sector has the %1. It is not in Quorvel yet; payroll works once it is added.",
                                    "وفقًا لـ KVK لقطاعك %1. وهي ليست في Quorvel بعد؛ تعمل الرواتب بمجرد إضافتها.")
                               .arg(pendingTitle(record_)));
        else if (question)
            text_->setText(question->question());
        else
            text_->setText(l10n::tr("Volgens KVK hoort uw bedrijf bij: %1. Klopt dat?",
                                    "According to KVK your business belongs to: %1. Is that right?",
                                    "وفقًا لـ KVK تنتمي شركتك إلى: %1. هل هذا صحيح؟")
                               .arg(shortName));
        yes_->setText(question ? question->yes() : l10n::tr("Klopt", "Correct", "صحيح"));
        if (question) no_->setText(question->no());
        // A proposal never falls through to the settled-row texts below.
        return;
    }
    QString title = isPending ? pendingTitle(record_) : shortName;
    const QString branch = js::str(record_, QStringLiteral("variant"));
    const QJsonObject branches = record_.value(QStringLiteral("variants")).toObject();
    // A branch is appended only when the record's variant is a known key of its variants, giving
    // for example "short name · branch name"; an unknown variant leaves the bare name.
    if (!branch.isEmpty() && branches.contains(branch)) title += QStringLiteral(" · ") + payroll::shortText(branches.value(branch));
    title_->setText(title);
    // Pending takes precedence over expired, and only a current agreement shows its full name.
    if (isPending)
        text_->setText(l10n::tr("Nog niet in Quorvel: salaris wacht erop.", "Not in Quorvel yet: payroll waits for it.",
                                "ليست في Quorvel بعد: الرواتب بانتظارها."));
    else if (expired)
        text_->setText(l10n::tr("Verlopen; de laatste afspraken gelden tot de nieuwe cao.",
                                "Expired; the last terms apply until the new agreement.",
                                "منتهية؛ تسري الشروط الأخيرة حتى الاتفاقية الجديدة."));
    else
        text_->setText(js::str(record_, QStringLiteral("name")));
}

}  // namespace quorvel
