/*
 * A card asking a business to accept the data processing agreement. On its first display it loads
 * the agreements, and it stays visible only while a "dpa" entry exists that is not marked
 * accepted. Agreeing posts the version back, marks the local copy accepted and renders again,
 * which hides the card; a failure is reported through the message bar when there is one, or as an
 * error otherwise. The read button opens the agreement page on the web origin.
 */
#include "account/dpa_consent.h"

#include "account/calls.h"
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "core/settings.h"
#include "ui/form.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

DpaConsentCard::DpaConsentCard(Business business, QWidget* parent) : Screen(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("dpaConsent"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = card("card");
    card_->setObjectName(QStringLiteral("dpaCard"));
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    title_ = paragraph("strong");
    text_ = paragraph();
    read_ = linkButton("readAgreement");
    agree_ = primaryButton("agree");
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(agree_);
    buttons->addWidget(read_);
    buttons->addStretch(1);
    layout->addWidget(title_);
    layout->addWidget(text_);
    layout->addLayout(buttons);
    outer->addWidget(card_);
    connect(read_, &QPushButton::clicked, this, [this] { read(); });
    connect(agree_, &QPushButton::clicked, this, [this] { act(&DpaConsentCard::agree); });
    render();
}

DpaConsentCard::~DpaConsentCard() = default;

// No agreement, a failed load and an accepted agreement all hide the card.
bool DpaConsentCard::asking() const { return dpa_ && !js::flag(*dpa_, QStringLiteral("accepted")); }

void DpaConsentCard::firstShown() { load(); }

namespace {

// The pending agreement, if any; a failed load counts as none (the card stays empty).
QCoro::Task<std::optional<QJsonObject>> pendingAgreement(Business business) {
    try {
        const QJsonObject agreements = co_await account::agreements(business);
        const QJsonValue dpa = agreements.value(QStringLiteral("dpa"));
        if (dpa.isObject()) co_return dpa.toObject();
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

}  // namespace

Job DpaConsentCard::load() {
    // Without a business id nothing is asked, so dpa_ stays empty and the card stays hidden.
    if (business_.id().isEmpty()) co_return;
    const auto keep = [this](std::optional<QJsonObject> dpa) {
        dpa_ = std::move(dpa);
        render();
    };
    // The callback runs only for the newest load, and it replaces dpa_ even with none.
    co_await load_.run(pendingAgreement(business_), keep);
}

Job DpaConsentCard::agree() {
    if (!dpa_) co_return;
    try {
        // The version goes back exactly as it came, number or text.
        co_await account::acceptDpa(business_, dpa_->value(QStringLiteral("version")));
        // A load can finish while the call is awaited and replace or clear dpa_, so it is checked
        // again; marking it accepted makes asking() false, and the card hides on the next render.
        if (dpa_) dpa_->insert(QStringLiteral("accepted"), true);
    } catch (const std::exception& e) {
        if (auto* bar = messenger()) bar->say(errorText(e));
        else showError(e);
    }
    // Rendering after both outcomes brings the card back in step with the state, whichever way the
    // call ended.
    render();
}

void DpaConsentCard::read() {
    platform().urls().open(QUrl(settings().webOrigin + QStringLiteral("/verwerkersovereenkomst/")),
                           {QStringLiteral("https"), QStringLiteral("http")});
}

void DpaConsentCard::render() {
    card_->setVisible(asking());
    title_->setText(l10n::tr("Eén overeenkomst, dan regelen wij de rest", "One agreement, then we handle the rest",
                             "اتفاقية واحدة، ثم نتولى الباقي"));
    text_->setText(l10n::tr("Om je boekhouding te verwerken hebben we je akkoord op de verwerkersovereenkomst nodig.",
                            "To process your books we need your agreement to the data processing agreement.",
                            "لمعالجة دفاترك نحتاج إلى موافقتك على اتفاقية معالجة البيانات."));
    read_->setText(l10n::tr("Lezen", "Read", "اقرأ"));
    agree_->setText(l10n::tr("Ik ga akkoord", "I agree", "أوافق"));
    agree_->setEnabled(!busy());
}

}  // namespace quorvel
