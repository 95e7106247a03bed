#include "set_password.h"

#include "busy_button.h"
#include "ui/icons.h"
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "ui/async.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVariantMap>

namespace quorvel {

namespace {

// Counted in characters (code points), as the service counts them.
constexpr qsizetype kMinPasswordLength = 12;

QLabel* fieldLabel(QWidget* buddy) {
    auto* label = new QLabel;
    label->setBuddy(buddy);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

QString expiredText() {
    return l10n::tr("Deze link is verlopen of al gebruikt. Vraag een nieuwe aan met ‘Wachtwoord vergeten?’.",
                    "This link expired or was already used. Ask for a new one with “Forgot password?”.",
                    "انتهت صلاحية هذا الرابط أو سبق استخدامه. اطلب رابطًا جديدًا عبر «نسيت كلمة المرور؟».");
}

}  // namespace

SetPasswordPage::SetPasswordPage(Api& api, QString token, QWidget* parent)
    : Page(parent), api_(api), token_(std::move(token)) {
    setObjectName(QStringLiteral("setPasswordPage"));
    setMaxContentWidth(460);
    intro_ = new QLabel;
    intro_->setWordWrap(true);
    body()->addWidget(intro_);
    body()->addSpacing(4);

    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("newPassword"));
    password_->setEchoMode(QLineEdit::Password);
    eye_ = password_->addAction(QIcon(), QLineEdit::TrailingPosition);
    eye_->setObjectName(QStringLiteral("eye"));
    newLabel_ = fieldLabel(password_);
    body()->addWidget(newLabel_);
    body()->addWidget(password_);

    repeat_ = new QLineEdit;
    repeat_->setObjectName(QStringLiteral("repeatPassword"));
    repeat_->setEchoMode(QLineEdit::Password);
    repeatLabel_ = fieldLabel(repeat_);
    body()->addWidget(repeatLabel_);
    body()->addWidget(repeat_);

    errorLine_ = new MessageLine(MessageLine::Error);
    body()->addWidget(errorLine_);

    save_ = new BusyButton;
    save_->setObjectName(QStringLiteral("save"));
    theme::setRole(save_, "primary");
    save_->setMinimumHeight(44);
    body()->addSpacing(4);
    body()->addWidget(save_);

    connect(eye_, &QAction::triggered, this, [this] {
        hidden_ = !hidden_;
        render();
    });
    connect(password_, &QLineEdit::returnPressed, this, [this] { repeat_->setFocus(); });
    connect(repeat_, &QLineEdit::returnPressed, this, [this] { save(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(&appLanguage(), &Notifier::changed, this, &SetPasswordPage::render);
    render();
}

SetPasswordPage::~SetPasswordPage() = default;

QCoro::Task<> SetPasswordPage::save() {
    if (busy_) co_return;
    const QString password = password_->text();
    if (password.toUcs4().size() < kMinPasswordLength) {
        error_ = l10n::tr("Gebruik minstens 12 tekens.", "Use at least 12 characters.", "استخدم 12 حرفًا على الأقل.");
        render();
        co_return;
    }
    if (repeat_->text() != password) {
        error_ = l10n::tr("De wachtwoorden komen niet overeen.", "The passwords do not match.",
                          "كلمتا المرور غير متطابقتين.");
        render();
        co_return;
    }
    Guard guard(this);
    busy_ = true;
    error_.clear();
    render();
    QJsonValue answer;
    try {
        QJsonObject body;
        body.insert(QStringLiteral("token"), token_);
        body.insert(QStringLiteral("password"), password);
        answer = co_await api_.request(QStringLiteral("/auth/password-reset/confirm"), QStringLiteral("POST"), body);
        if (!guard) co_return;
    } catch (const ApiError& e) {
        if (!guard) co_return;
        // The service refuses a spent, expired or unknown link; a server fault is no fault of the link.
        error_ = e.status < 500 ? expiredText() : errorText(e);
        busy_ = false;
        render();
        co_return;
    } catch (const std::exception& e) {
        if (!guard) co_return;
        error_ = errorText(e);
        busy_ = false;
        render();
        co_return;
    }
    platform().autofill().finish(true);
    const QString email = answer.isObject() ? js::text(answer.toObject(), QStringLiteral("email")) : QString();
    finish(QVariantMap{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
}

void SetPasswordPage::render() {
    setTitle(l10n::tr("Wachtwoord kiezen", "Choose password", "اختر كلمة المرور"));
    intro_->setText(l10n::tr("Kies een wachtwoord van minstens 12 tekens. Daarna ben je meteen ingelogd.",
                             "Choose a password of at least 12 characters. You are signed in right after.",
                             "اختر كلمة مرور من 12 حرفًا على الأقل. وسيتم تسجيل دخولك مباشرةً بعد ذلك."));
    newLabel_->setText(l10n::tr("Nieuw wachtwoord", "New password", "كلمة المرور الجديدة"));
    repeatLabel_->setText(l10n::tr("Herhaal wachtwoord", "Repeat password", "أعد كتابة كلمة المرور"));
    const auto echo = hidden_ ? QLineEdit::Password : QLineEdit::Normal;
    password_->setEchoMode(echo);
    repeat_->setEchoMode(echo);
    eye_->setIcon(icons::line(hidden_ ? icons::Glyph::eye : icons::Glyph::eyeOff, theme::muted));
    eye_->setToolTip(hidden_ ? l10n::tr("Wachtwoord tonen", "Show password", "إظهار كلمة المرور")
                             : l10n::tr("Wachtwoord verbergen", "Hide password", "إخفاء كلمة المرور"));
    eye_->setText(eye_->toolTip());
    errorLine_->show(error_);
    save_->setLabel(l10n::tr("Opslaan en inloggen", "Save and sign in", "احفظ وسجّل الدخول"));
    save_->setBusy(busy_);
}

}  // namespace quorvel
