/*
 * Shows up to two reminder cards from the account profile: one to confirm the email address while
 * it is unconfirmed, and one to turn on security while the profile recommends it and "Later" has
 * not been pressed. load fetches the profile and then renders. It runs on first show, whenever
 * accountChanged() notifies, and each time the app returns to the foreground. sendAgain and
 * secureNow act on the cards, and render derives every visibility and text from account_ and two
 * local flags.
 */
#include "account/account_reminders.h"

#include "account/calls.h"
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/observable.h"
#include "core/platform.h"
#include "account/passkeys.h"
#include "ui/form.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {
// Inner margins and spacing shared by both cards.
QVBoxLayout* cardColumn(QFrame* frame) {
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    return layout;
}
}  // namespace

AccountReminders::AccountReminders(Api& api, QWidget* parent) : Screen(parent), api_(api) {
    setObjectName(QStringLiteral("accountReminders"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    emailCard_ = card("card-warning");
    emailCard_->setObjectName(QStringLiteral("confirmEmailCard"));
    auto* email = cardColumn(emailCard_);
    emailTitle_ = paragraph("strong");
    emailText_ = paragraph();
    emailText_->setObjectName(QStringLiteral("confirmEmailText"));
    sendAgain_ = secondaryButton("sendAgain");
    email->addWidget(emailTitle_);
    email->addWidget(emailText_);
    email->addWidget(sendAgain_, 0, Qt::AlignLeading);
    layout->addWidget(emailCard_);

    securityCard_ = card("card");
    securityCard_->setObjectName(QStringLiteral("secureAccountCard"));
    auto* security = cardColumn(securityCard_);
    securityTitle_ = paragraph("strong");
    securityText_ = paragraph();
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    secure_ = primaryButton("secureNow");
    laterButton_ = linkButton("later");
    buttons->addWidget(secure_);
    buttons->addWidget(laterButton_);
    buttons->addStretch(1);
    security->addWidget(securityTitle_);
    security->addWidget(securityText_);
    security->addLayout(buttons);
    layout->addWidget(securityCard_);

    connect(sendAgain_, &QPushButton::clicked, this, [this] { act(&AccountReminders::sendAgain); });
    connect(secure_, &QPushButton::clicked, this, [this] { secureNow(); });
    // "Later" is held only in this object, so the security card hides until a new AccountReminders
    // is built.
    connect(laterButton_, &QPushButton::clicked, this, [this] {
        later_ = true;
        render();
    });
    // Connections with this object as their context end with it.
    connect(&accountChanged(), &Notifier::changed, this, [this] { load(); });
    connect(&platform().foreground(), &AppForeground::foreground, this, [this] { load(); });
    render();
}

AccountReminders::~AccountReminders() = default;

// isHidden reflects the cards' own visibility flag, set by render, even while this widget is not
// shown yet.
bool AccountReminders::showsAny() const { return !emailCard_->isHidden() || !securityCard_->isHidden(); }

void AccountReminders::firstShown() { load(); }

// A failed fetch is ignored and the previous account_ stays. render still runs, so the cards
// repeat their last state. Before any successful fetch they stay hidden.
Job AccountReminders::load() {
    try {
        const QJsonObject account = co_await account::profile(api_);
        account_ = account;
    } catch (const std::exception&) {
        // The cards stay as they were.
    }
    render();
}

// On success sentAgain_ stays set for this object's lifetime: the text switches to "new email
// sent" and the button hides. On failure the error goes to the messenger bar or, without one, the
// error line.
Job AccountReminders::sendAgain() {
    try {
        co_await account::resendConfirmation(api_);
        sentAgain_ = true;
    } catch (const std::exception& e) {
        if (auto* bar = messenger()) bar->say(errorText(e));
        else showError(e);
    }
    render();
}

// The page stack is looked up from this widget. After the security page closes, the reload lets
// render hide the card if the profile no longer recommends security.
Job AccountReminders::secureNow() {
    auto* stack = PageStack::of(this);
    if (!stack) co_return;
    co_await stack->push(new SecuritySetupPage(api_, false));
    co_await load();
}

// Both cards need a loaded account, so before the first fetch neither shows. The address is
// wrapped with l10n::ltr so it reads left to right inside the Arabic text.
void AccountReminders::render() {
    const QJsonObject account = account_.value_or(QJsonObject());
    const QString email = l10n::ltr(js::str(account, QStringLiteral("email")));
    const bool unconfirmed = account_ && !js::flag(account, QStringLiteral("emailVerified"));
    emailCard_->setVisible(unconfirmed);
    emailTitle_->setText(l10n::tr("Bevestig je e-mailadres", "Confirm your email address", "أكّد بريدك الإلكتروني"));
    emailText_->setText(sentAgain_ ? l10n::tr("Nieuwe e-mail verstuurd naar ", "New email sent to ", "أُرسلت رسالة جديدة إلى ") +
                                         email + QLatin1Char('.')
                                   : l10n::tr("We hebben ", "We emailed ", "راسلنا ") + email +
                                         l10n::tr(" gemaild. Tik daar op de knop; deze melding verdwijnt dan.",
                                                  ". Tap the button there; this note then disappears.",
                                                  ". انقر على الزر هناك، وستختفي هذه الملاحظة بعدها."));
    sendAgain_->setText(l10n::tr("Opnieuw versturen", "Send again", "أعد الإرسال"));
    sendAgain_->setVisible(!sentAgain_);
    sendAgain_->setEnabled(!busy());

    const bool recommended =
        account_ && js::flag(js::object(account, QStringLiteral("security")), QStringLiteral("recommended"));
    securityCard_->setVisible(recommended && !later_);
    securityTitle_->setText(l10n::tr("Beveilig je account", "Secure your account", "أمّن حسابك"));
    securityText_->setText(l10n::tr("Zet Face ID, vingerafdruk of een codes-app aan. Het kost een minuut.",
                                    "Turn on Face ID, fingerprint or a codes app. It takes a minute.",
                                    "فعّل Face ID أو بصمة الإصبع أو تطبيق الرموز. يستغرق ذلك دقيقة."));
    secure_->setText(l10n::tr("Nu aanzetten", "Turn on now", "فعّل الآن"));
    laterButton_->setText(l10n::tr("Later", "Later", "لاحقًا"));
}

}  // namespace quorvel
