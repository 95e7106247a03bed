#include "login.h"

#include "ui/icons.h"
#include "two_step.h"
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "onboarding/profile.h"
#include "ui/dialogs.h"
#include "ui/language_picker.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QButtonGroup>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace quorvel {

namespace {

constexpr int kColumnWidth = 440;
// The service counts a password's length in characters (code points), not in UTF-16 units.
constexpr qsizetype kMinPasswordLength = 12;

qsizetype characters(const QString& text) { return text.toUcs4().size(); }

std::runtime_error failure(const QString& text) { return std::runtime_error(text.toStdString()); }

QLabel* fieldLabel(QWidget* buddy) {
    auto* label = new QLabel;
    label->setBuddy(buddy);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

}  // namespace

QCoro::Task<bool> confirmNewAccount(QWidget* context, QString email) {
    const QString shown = l10n::ltr(email);
    const QString title = l10n::tr("Nieuw account maken?", "Create a new account?", "إنشاء حساب جديد؟");
    const QString text =
        l10n::tr("Er is nog geen account met " + shown + ". Wil je er nu een maken met dit e-mailadres en wachtwoord?",
                 "There is no account with " + shown + " yet. Create one now with this email and password?",
                 "لا يوجد حساب بالبريد " + shown + " بعد. هل تريد إنشاء حساب الآن بهذا البريد وكلمة المرور؟");
    QList<Choice> choices;
    choices.append(Choice{l10n::tr("E-mailadres aanpassen", "Fix email", "تصحيح البريد الإلكتروني"), false});
    choices.append(Choice{l10n::tr("Account maken", "Create account", "إنشاء الحساب"), true, true});
    const QVariant answer = co_await ask(context, title, text, choices);
    co_return answer.isValid() && answer.toBool();
}

Login::Login(Api& api, SignedIn signedIn, Callback bookkeeper, std::optional<QVariantMap> prefill, QWidget* parent)
    : QWidget(parent),
      api_(api),
      signedIn_(std::move(signedIn)),
      bookkeeper_(std::move(bookkeeper)),
      prefill_(std::move(prefill)) {
    onFirstShow(this, [this] {
        loadConfig();
        // After a password reset the user is signed in without touching anything, right after the
        // first frame.
        if (prefill_ && !prefill_->value(QStringLiteral("email")).toString().isEmpty())
            QTimer::singleShot(0, this, [this] { enter(); });
    });
    setObjectName(QStringLiteral("login"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("page"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 12, 20, 24);
    layout->setSpacing(16);

    // Top line: the language picker at the end.
    top_ = new QWidget;
    auto* topLayout = new QHBoxLayout(top_);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addStretch(1);
    language_ = languagePicker();
    topLayout->addWidget(language_);
    layout->addWidget(top_);
    layout->addStretch(1);

    // Brand card.
    auto* brand = card();
    brand->setObjectName(QStringLiteral("brandCard"));
    auto* brandLayout = new QHBoxLayout(brand);
    brandLayout->setContentsMargins(18, 14, 18, 14);
    brandLayout->setSpacing(14);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("brandIcon"));
    icon->setPixmap(QIcon(QStringLiteral(":/brand/icon.png")).pixmap(48, 48));
    icon->setFixedSize(48, 48);
    brandLayout->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    brandName_ = new QLabel(QStringLiteral("Quorvel"));
    brandName_->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: #0B5D4B;"));
    tagline_ = new QLabel;
    theme::setRole(tagline_, "muted");
    names->addWidget(brandName_, 0, Qt::AlignLeading);
    names->addWidget(tagline_);
    brandLayout->addLayout(names, 1);
    layout->addWidget(brand);
    brand_ = brand;

    // The form.
    form_ = card();
    form_->setObjectName(QStringLiteral("form"));
    auto* formLayout = new QVBoxLayout(form_);
    formLayout->setContentsMargins(24, 22, 24, 20);
    formLayout->setSpacing(8);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("title"));
    theme::heading(title_, 1);
    formLayout->addWidget(title_);
    formLayout->addSpacing(8);

    identifier_ = new QLineEdit;
    identifier_->setObjectName(QStringLiteral("identifier"));
    identifier_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    keepLeftToRight(identifier_);
    identifierLabel_ = fieldLabel(identifier_);
    formLayout->addWidget(identifierLabel_);
    formLayout->addWidget(identifier_);

    passwordBlock_ = new QWidget;
    auto* passwordLayout = new QVBoxLayout(passwordBlock_);
    passwordLayout->setContentsMargins(0, 8, 0, 0);
    passwordLayout->setSpacing(8);
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    eye_ = password_->addAction(QIcon(), QLineEdit::TrailingPosition);
    eye_->setObjectName(QStringLiteral("eye"));
    passwordLabel_ = fieldLabel(password_);
    passwordLayout->addWidget(passwordLabel_);
    passwordLayout->addWidget(password_);
    saveSignIn_ = new QCheckBox;
    saveSignIn_->setObjectName(QStringLiteral("saveSignIn"));
    saveSignIn_->setChecked(true);
    passwordLayout->addWidget(saveSignIn_);
    formLayout->addWidget(passwordBlock_);
    formLayout->addSpacing(10);

    primary_ = new QPushButton;
    primary_->setObjectName(QStringLiteral("primary"));
    theme::setRole(primary_, "primary");
    primary_->setMinimumHeight(44);
    formLayout->addWidget(primary_);
    hint_ = new QLabel;
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignCenter);
    theme::setRole(hint_, "muted");
    formLayout->addWidget(hint_);
    toggleReset_ = new QPushButton;
    toggleReset_->setObjectName(QStringLiteral("toggleReset"));
    theme::setRole(toggleReset_, "link");
    toggleReset_->setCursor(Qt::PointingHandCursor);
    formLayout->addWidget(toggleReset_, 0, Qt::AlignHCenter);
    layout->addWidget(form_);

    // The business request of a new account without a business.
    business_ = card();
    business_->setObjectName(QStringLiteral("businessRequest"));
    auto* businessLayout = new QVBoxLayout(business_);
    businessLayout->setContentsMargins(24, 22, 24, 20);
    businessLayout->setSpacing(8);
    businessTitle_ = new QLabel;
    theme::heading(businessTitle_, 1);
    businessLayout->addWidget(businessTitle_);
    businessLayout->addSpacing(8);
    businessName_ = new QLineEdit;
    businessName_->setObjectName(QStringLiteral("businessName"));
    businessName_->setMaxLength(200);
    businessNameLabel_ = fieldLabel(businessName_);
    businessLayout->addWidget(businessNameLabel_);
    businessLayout->addWidget(businessName_);
    // The legal form: two choices, the sole proprietorship preselected.
    legalFormLabel_ = fieldLabel(nullptr);
    businessLayout->addSpacing(8);
    businessLayout->addWidget(legalFormLabel_);
    soleProprietorship_ = new QRadioButton;
    soleProprietorship_->setObjectName(QStringLiteral("EENMANSZAAK"));
    partnership_ = new QRadioButton;
    partnership_->setObjectName(QStringLiteral("VOF"));
    auto* legalForms = new QButtonGroup(this);
    legalForms->addButton(soleProprietorship_);
    legalForms->addButton(partnership_);
    businessLayout->addWidget(soleProprietorship_);
    businessLayout->addWidget(partnership_);
    businessLayout->addSpacing(10);
    requestBusiness_ = new QPushButton;
    requestBusiness_->setObjectName(QStringLiteral("requestBusiness"));
    theme::setRole(requestBusiness_, "primary");
    requestBusiness_->setMinimumHeight(44);
    businessLayout->addWidget(requestBusiness_);
    layout->addWidget(business_);

    info_ = new MessageLine(MessageLine::Info);
    error_ = new MessageLine(MessageLine::Error);
    layout->addWidget(info_);
    layout->addWidget(error_);
    layout->addStretch(2);

    scroll->setWidget(centredColumn(column, kColumnWidth));

    // Typed values live in their fields; fill them from a prefill after a password reset.
    if (prefill_ && !prefill_->value(QStringLiteral("email")).toString().isEmpty()) {
        identifier_->setText(prefill_->value(QStringLiteral("email")).toString());
        password_->setText(prefill_->value(QStringLiteral("password")).toString());
    }

    connect(primary_, &QPushButton::clicked, this, [this] {
        if (resetMode_) sendReset();
        else enter();
    });
    connect(password_, &QLineEdit::returnPressed, this, [this] {
        if (!resetMode_) enter();
    });
    connect(identifier_, &QLineEdit::returnPressed, this, [this] {
        if (resetMode_) sendReset();
        else password_->setFocus();
    });
    connect(toggleReset_, &QPushButton::clicked, this, &Login::toggleReset);
    connect(eye_, &QAction::triggered, this, [this] {
        passwordVisible_ = !passwordVisible_;
        render();
    });
    connect(requestBusiness_, &QPushButton::clicked, this, [this] { requestBusiness(); });
    connect(businessName_, &QLineEdit::returnPressed, this, [this] { requestBusiness(); });
    connect(legalForms, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* button, bool checked) {
        if (checked) legalForm_ = button->objectName();
    });
    connect(&appLanguage(), &Notifier::changed, this, &Login::render);
    render();
}

Login::~Login() = default;

QCoro::Task<> Login::loadConfig() {
    Guard guard(this);
    try {
        const QJsonValue config = co_await api_.request(QStringLiteral("/config"));
        if (!guard) co_return;
        if (config.isObject()) {
            registration_ = js::flag(config.toObject(), QStringLiteral("registration"));
            render();
        }
    } catch (const std::exception&) {
        // Unreachable now: registration stays off; signing in reports the failure.
    }
}

void Login::render() {
    const bool registrationForm = registration_ && !resetMode_;
    tagline_->setText(l10n::t(l10n::key::tagline));

    if (resetMode_) title_->setText(l10n::tr("Nieuw wachtwoord instellen", "Reset your password", "إعادة تعيين كلمة المرور"));
    else if (registration_)
        title_->setText(l10n::tr("Log in of maak een account", "Sign in or create an account", "سجّل الدخول أو أنشئ حسابًا"));
    else title_->setText(l10n::tr("Log in op je account", "Sign in to your account", "سجّل الدخول إلى حسابك"));

    identifierLabel_->setText(resetMode_ ? l10n::tr("E-mailadres", "Email address", "البريد الإلكتروني")
                                         : l10n::t(l10n::key::emailOrPhone));
    passwordBlock_->setVisible(!resetMode_);
    passwordLabel_->setText(l10n::t(l10n::key::password));
    password_->setEchoMode(passwordVisible_ ? QLineEdit::Normal : QLineEdit::Password);
    eye_->setIcon(icons::line(passwordVisible_ ? icons::Glyph::eyeOff : icons::Glyph::eye, theme::muted));
    eye_->setToolTip(passwordVisible_ ? l10n::tr("Wachtwoord verbergen", "Hide password", "إخفاء كلمة المرور")
                                      : l10n::tr("Wachtwoord tonen", "Show password", "إظهار كلمة المرور"));
    eye_->setText(eye_->toolTip());
    saveSignIn_->setText(l10n::tr("Ingelogd blijven", "Save my sign-in", "احفظ تسجيل دخولي"));

    if (busy_.on) primary_->setText(l10n::t(l10n::key::signingIn));
    else if (resetMode_) primary_->setText(l10n::tr("Resetlink versturen", "Send reset link", "أرسل رابط إعادة التعيين"));
    else if (registration_) primary_->setText(l10n::tr("Doorgaan", "Continue", "متابعة"));
    else primary_->setText(l10n::t(l10n::key::signIn));
    primary_->setEnabled(!busy_.on);

    hint_->setVisible(registrationForm);
    hint_->setText(l10n::tr("Nieuw hier? Met dit scherm maak je ook je account aan.",
                            "New here? This same screen creates your account.",
                            "جديد هنا؟ هذه الشاشة نفسها تنشئ حسابك."));
    toggleReset_->setText(resetMode_ ? l10n::tr("Terug naar inloggen", "Back to sign in", "العودة إلى تسجيل الدخول")
                                     : l10n::tr("Wachtwoord vergeten?", "Forgot password?", "نسيت كلمة المرور؟"));
    toggleReset_->setEnabled(!busy_.on);

    businessTitle_->setText(l10n::tr("Je bedrijf", "Your business", "نشاطك التجاري"));
    businessNameLabel_->setText(l10n::tr("Bedrijfsnaam", "Business name", "اسم النشاط التجاري"));
    legalFormLabel_->setText(l10n::tr("Rechtsvorm", "Legal form", "الشكل القانوني"));
    soleProprietorship_->setText(l10n::tr("Eenmanszaak", "Sole proprietorship", "مؤسسة فردية"));
    partnership_->setText(l10n::tr("Vennootschap onder firma (vof)", "General partnership (VOF)", "شركة تضامن (VOF)"));
    (legalForm_ == partnership_->objectName() ? partnership_ : soleProprietorship_)->setChecked(true);
    requestBusiness_->setText(l10n::tr("Bedrijf aanvragen", "Request business", "اطلب النشاط التجاري"));
    requestBusiness_->setEnabled(!busy_.on);

    // The business request replaces the whole sign-in column.
    top_->setVisible(!businessMode_);
    brand_->setVisible(!businessMode_);
    form_->setVisible(!businessMode_);
    business_->setVisible(businessMode_);
    info_->show(businessMode_ ? QString() : busy_.info);
    error_->show(busy_.error);
}

void Login::toggleReset() {
    if (busy_.on) return;
    resetMode_ = !resetMode_;
    busy_.error.clear();
    busy_.info.clear();
    render();
    if (isVisible()) identifier_->setFocus();
}

QCoro::Task<> Login::enter() {
    if (busy_.on || resetMode_ || businessMode_) co_return;
    const std::function<QCoro::Task<>()> action = [this] { return signIn(); };
    co_await busyRun(action);
}

// The steps of one sign-in attempt; any failure propagates to the error line.
QCoro::Task<> Login::signIn() {
    Guard guard(this);
    // A sign-in keeps to the mode the form showed when it started.
    const bool registration = registration_;

    const QJsonValue config = co_await api_.request(QStringLiteral("/config"));
    if (!guard) co_return;
    if (!config.isObject() || !js::flag(config.toObject(), QStringLiteral("production")))
        throw failure(l10n::tr("Deze app kan nog niet worden gebruikt met echte bedrijfsgegevens.",
                               "This app cannot yet be used with real business records.",
                               "لا يمكن استخدام هذا التطبيق بعد مع سجلات أعمال حقيقية."));

    const bool save = saveSignIn_->isChecked();
    api_.remember = save;
    const QString identifier = identifier_->text().trimmed();
    const QString password = password_->text();

    QJsonValue response;
    QJsonObject body;
    if (registration) {
        body.insert(QStringLiteral("email"), identifier);
        body.insert(QStringLiteral("password"), password);
        body.insert(QStringLiteral("lang"), l10n::code());
        response = co_await api_.request(QStringLiteral("/auth/continue"), QStringLiteral("POST"), body);
    } else {
        body.insert(QStringLiteral("identifier"), identifier);
        body.insert(QStringLiteral("password"), password);
        response = co_await api_.request(QStringLiteral("/auth/login"), QStringLiteral("POST"), body);
    }
    if (!guard) co_return;

    if (registration && response.isObject() && response.toObject().value(QStringLiteral("exists")) == QJsonValue(false)) {
        const bool create = co_await confirmNewAccount(this, identifier);
        if (!guard || !create) co_return;
        if (characters(password) < kMinPasswordLength)
            throw failure(l10n::tr("Kies een wachtwoord van minstens 12 tekens.",
                                   "Choose a password of at least 12 characters.",
                                   "اختر كلمة مرور من 12 حرفًا على الأقل."));
        body.insert(QStringLiteral("create"), true);
        response = co_await api_.request(QStringLiteral("/auth/continue"), QStringLiteral("POST"), body);
        if (!guard) co_return;
    }

    if (js::flag(response.toObject(), QStringLiteral("mfaRequired"))) {
        // Passkeys cannot be used on this computer: the code prompt serves every account.
        const auto code = co_await askTwoStepCode(this);
        if (!guard || !code || code->isEmpty()) co_return;
        QJsonObject second;
        second.insert(QStringLiteral("challenge"), js::str(response.toObject(), QStringLiteral("challenge")));
        second.insert(QStringLiteral("code"), *code);
        response = co_await api_.request(QStringLiteral("/auth/login/mfa"), QStringLiteral("POST"), second);
        if (!guard) co_return;
    }

    platform().autofill().finish(save);

    if (registration) {
        const bool done = co_await onboardingDone(api_);
        if (!guard) co_return;
        if (!done) {
            QPointer<Page> wizard = screenFactories().onboardingPage(api_);
            if (auto* stack = PageStack::of(this)) {
                co_await stack->push(wizard);
            } else {
                // Not on a page stack: the wizard gets a window of its own.
                wizard->setParent(window(), Qt::Window);
                wizard->setAttribute(Qt::WA_DeleteOnClose);
                wizard->resize(window()->size());
                wizard->show();
                co_await wizard->result();
                if (wizard) wizard->close();
            }
            if (!guard) co_return;
            const bool nowDone = co_await onboardingDone(api_);
            if (!guard || !nowDone) co_return;
        }
    }

    const QJsonValue organizations = co_await api_.request(QStringLiteral("/organizations"));
    if (!guard) co_return;
    const QList<QJsonObject> list = js::objects(js::array(organizations));
    if (list.isEmpty()) {
        const bool bookkeeper = co_await isBookkeeper(api_);
        if (!guard) co_return;
        if (bookkeeper) {
            if (bookkeeper_) bookkeeper_();
            co_return;
        }
        if (!registration) throw failure(l10n::t(l10n::key::noOrganization));
        businessMode_ = true;
        co_return;
    }
    if (list.size() == 1) {
        if (signedIn_) signedIn_(list.first());
    } else if (bookkeeper_) {
        bookkeeper_();
    }
}

QCoro::Task<> Login::sendReset() {
    if (busy_.on || !resetMode_) co_return;
    const QString email = identifier_->text().trimmed();
    if (!email.contains(QLatin1Char('@'))) {
        busy_.info.clear();
        busy_.error = l10n::tr("Vul je e-mailadres in.", "Enter your email address.", "أدخل بريدك الإلكتروني.");
        render();
        co_return;
    }
    const std::function<QCoro::Task<>()> action = [this, email]() -> QCoro::Task<> {
        Guard guard(this);
        QJsonObject body;
        body.insert(QStringLiteral("email"), email);
        body.insert(QStringLiteral("lang"), l10n::code());
        co_await api_.request(QStringLiteral("/auth/password-reset/request"), QStringLiteral("POST"), body);
        if (!guard) co_return;
        busy_.info = l10n::tr("Als dit account bestaat, krijg je zo een resetlink. Kijk ook in je spam.",
                              "If this account exists, you will receive a reset link shortly. Check spam too.",
                              "إذا كان هذا الحساب موجودًا فستصلك رسالة برابط إعادة التعيين قريبًا. تحقّق من "
                              "مجلد الرسائل غير المرغوب فيها أيضًا.");
    };
    co_await busyRun(action);
}

QCoro::Task<> Login::requestBusiness() {
    if (busy_.on || !businessMode_) co_return;
    const QString name = businessName_->text().trimmed();
    if (name.size() < 3) {
        busy_.error = l10n::tr("Vul je bedrijfsnaam in.", "Enter your business name.", "أدخل اسم نشاطك التجاري.");
        render();
        co_return;
    }
    const QString legalForm = legalForm_;
    const std::function<QCoro::Task<>()> action = [this, name, legalForm]() -> QCoro::Task<> {
        Guard guard(this);
        QJsonObject body;
        body.insert(QStringLiteral("name"), name);
        body.insert(QStringLiteral("legalForm"), legalForm);
        const QJsonValue created =
            co_await api_.request(QStringLiteral("/organizations/request"), QStringLiteral("POST"), body);
        if (!guard) co_return;
        if (signedIn_) signedIn_(created.toObject());
    };
    co_await busyRun(action);
}

// Not a coroutine itself: the callers hand it their action as a named object, never a lambda
// written inside a co_await expression (GCC 12 destroys the captures of such a temporary twice).
QCoro::Task<bool> Login::busyRun(std::function<QCoro::Task<>()> action) {
    const std::function<void()> redraw = [this] { render(); };
    return runBusy(this, busy_, redraw, std::move(action));
}

}  // namespace quorvel
