/*
 * Lets the user set a new password from a reset link. The two fields are checked locally, and then
 * the password is sent with the link's token through act(), which also gets linkRefused to turn
 * refusals into link-specific text. On success the page finishes with the answer's email and the
 * new password.
 */
#include "signin/set_password.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "signin/calls.h"
#include "ui/form.h"
#include "ui/navigation.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The service refuses a spent, expired or unknown link; a server fault or a failed transfer is no
// fault of the link and keeps its own text.
std::optional<l10n::Text> linkRefused(const std::exception& error) {
    // For example, status 404 maps to the link text, status 502 gives none, and a non-ApiError
    // exception also gives none.
    const auto* api = dynamic_cast<const ApiError*>(&error);
    if (!api || api->status >= 500) return std::nullopt;
    return l10n::Text{QStringLiteral("Deze link is verlopen of al gebruikt. Vraag een nieuwe aan met ‘Wachtwoord vergeten?’."),
                      QStringLiteral("This link expired or was already used. Ask for a new one with “Forgot password?”."),
                      QStringLiteral("انتهت صلاحية هذا الرابط أو سبق استخدامه. اطلب رابطًا جديدًا عبر «نسيت كلمة المرور؟».")};
}

}  // namespace

SetPasswordPage::SetPasswordPage(Api& api, QString token, QWidget* parent)
    : Page(parent), api_(api), token_(std::move(token)) {
    setObjectName(QStringLiteral("setPasswordPage"));
    setMaxContentWidth(460);
    intro_ = paragraph();
    body()->addWidget(intro_);
    body()->addSpacing(4);

    password_ = new PasswordField("newPassword");
    newLabel_ = fieldLabel(password_);
    body()->addWidget(newLabel_);
    body()->addWidget(password_);

    repeat_ = new QLineEdit;
    repeat_->setObjectName(QStringLiteral("repeatPassword"));
    repeat_->setEchoMode(QLineEdit::Password);
    password_->follow(repeat_);
    repeatLabel_ = fieldLabel(repeat_);
    body()->addWidget(repeatLabel_);
    body()->addWidget(repeat_);

    body()->addWidget(errorLine());

    save_ = new BusyButton;
    save_->setObjectName(QStringLiteral("save"));
    theme::setRole(save_, "primary");
    save_->setMinimumHeight(44);
    body()->addSpacing(4);
    body()->addWidget(save_);

    // Enter in the first field moves focus to the repeat field. Enter there submits, the same as
    // the button.
    connect(password_, &QLineEdit::returnPressed, this, [this] { repeat_->setFocus(); });
    connect(repeat_, &QLineEdit::returnPressed, this, [this] { save(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    render();
}

SetPasswordPage::~SetPasswordPage() = default;

void SetPasswordPage::firstShown() { password_->setFocus(); }

// busy() blocks a second submit while one is in flight.
Job SetPasswordPage::save() {
    if (busy()) co_return;
    const QString password = password_->text();
    // The length check uses signin::characters on the password, not QString::size().
    if (signin::characters(password) < signin::kMinPasswordLength) {
        showError({QStringLiteral("Gebruik minstens 12 tekens."), QStringLiteral("Use at least 12 characters."),
                   QStringLiteral("استخدم 12 حرفًا على الأقل.")});
        co_return;
    }
    // An exact comparison, with no trimming: a trailing space in only one field counts as a
    // mismatch.
    if (repeat_->text() != password) {
        showError({QStringLiteral("De wachtwoorden komen niet overeen."), QStringLiteral("The passwords do not match."),
                   QStringLiteral("كلمتا المرور غير متطابقتين.")});
        co_return;
    }
    co_await act(&linkRefused, &SetPasswordPage::send, password);
}

// Autofill is finished with true before the page finishes, once the service has accepted the
// password.
Job SetPasswordPage::send(QString password) {
    const QJsonObject answer = co_await signin::confirmPasswordReset(api_, token_, password);
    platform().autofill().finish(true);
    finish(QVariant::fromValue(SignInPrefill{js::text(answer, QStringLiteral("email")), password}));
}

void SetPasswordPage::render() {
    setTitle(l10n::tr("Wachtwoord kiezen", "Choose password", "اختر كلمة المرور"));
    intro_->setText(l10n::tr("Kies een wachtwoord van minstens 12 tekens. Daarna ben je meteen ingelogd.",
                             "Choose a password of at least 12 characters. You are signed in right after.",
                             "اختر كلمة مرور من 12 حرفًا على الأقل. وسيتم تسجيل دخولك مباشرةً بعد ذلك."));
    newLabel_->setText(l10n::tr("Nieuw wachtwoord", "New password", "كلمة المرور الجديدة"));
    repeatLabel_->setText(l10n::tr("Herhaal wachtwoord", "Repeat password", "أعد كتابة كلمة المرور"));
    save_->setLabel(l10n::tr("Opslaan en inloggen", "Save and sign in", "احفظ وسجّل الدخول"));
    // The button mirrors busy(), so its busy look follows each render.
    save_->setBusy(busy());
}

}  // namespace quorvel
