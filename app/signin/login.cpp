/*
 * A sign-in screen that builds one scrolling column of cards and uses it for three modes: signing
 * in (or creating an account, when the service's configuration enables registration), reset mode,
 * which hides the password block and sends a reset link, and business mode, which replaces the
 * whole column with a business request. The modes live in registration_, resetMode_ and
 * businessMode_, and each change to them ends in render, which rewrites every text, visibility and
 * enabled state from those flags and busy(). Buttons and Enter keys route to enter, sendReset or
 * requestBusiness; each of these checks busy() and the mode, then runs the real steps through act.
 * signIn checks the service, signs in or registers, can ask for a two-step code, finds where the
 * user lands (running onboarding if needed), and ends in one of the two signals or in business
 * mode.
 */
#include "signin/login.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "onboarding/calls.h"
#include "signin/calls.h"
#include "signin/two_step_prompt.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/icons.h"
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
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace quorvel {

namespace {

// Width passed to centredColumn for the column of cards.
constexpr int kColumnWidth = 440;

}  // namespace

// Shows a two-choice dialog: "Fix email" carries false and "Create account" carries true.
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
    // Only a valid answer that converts to true counts as consent; any other result returns false.
    co_return answer.isValid() && answer.toBool();
}

// The build calls fix the vertical order: top line, stretch, brand card, form card, business card,
// then the info and error lines. Both fields are prefilled only when the prefill has a non-empty
// email, which is the same condition under which firstShown signs in on its own.
Login::Login(Api& api, std::optional<SignInPrefill> prefill, QWidget* parent)
    : Screen(parent), api_(api), prefill_(std::move(prefill)) {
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

    buildTop(layout);
    buildBrand(layout);
    buildForm(layout);
    buildBusinessRequest(layout);
    buildLines(layout);

    scroll->setWidget(centredColumn(column, kColumnWidth));

    // Typed values live in their fields; fill them from a prefill after a password reset.
    if (prefill_ && !prefill_->email.isEmpty()) {
        identifier_->setText(prefill_->email);
        password_->setText(prefill_->password);
    }

    connectActions();
    render();
}

// Top line: the language picker at the end.
void Login::buildTop(QVBoxLayout* layout) {
    top_ = new QWidget;
    auto* topLayout = new QHBoxLayout(top_);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addStretch(1);
    language_ = languagePicker();
    topLayout->addWidget(language_);
    layout->addWidget(top_);
    // This stretch and the stretch 2 added in buildLines share spare height 1 to 2, so the cards
    // sit above the middle of the page.
    layout->addStretch(1);
}

// Brand card.
void Login::buildBrand(QVBoxLayout* layout) {
    auto* brand = card();
    brand->setObjectName(QStringLiteral("brandCard"));
    auto* brandLayout = new QHBoxLayout(brand);
    brandLayout->setContentsMargins(18, 14, 18, 14);
    brandLayout->setSpacing(14);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("brandIcon"));
    icon->setPixmap(icons::product().pixmap(48, 48));
    icon->setFixedSize(48, 48);
    brandLayout->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    brandName_ = new QLabel(QStringLiteral("Quorvel"));
    theme::setRole(brandName_, "brand-name");
    tagline_ = new QLabel;
    theme::setRole(tagline_, "muted");
    names->addWidget(brandName_, 0, Qt::AlignLeading);
    names->addWidget(tagline_);
    brandLayout->addLayout(names, 1);
    layout->addWidget(brand);
    brand_ = brand;
}

// The form.
void Login::buildForm(QVBoxLayout* layout) {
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
    password_ = new PasswordField("password");
    passwordLabel_ = fieldLabel(password_);
    passwordLayout->addWidget(passwordLabel_);
    passwordLayout->addWidget(password_);
    saveSignIn_ = new QCheckBox;
    saveSignIn_->setObjectName(QStringLiteral("saveSignIn"));
    // Saving the sign-in is on by default; toggling it re-renders because the session note's
    // visibility depends on it.
    saveSignIn_->setChecked(true);
    passwordLayout->addWidget(saveSignIn_);
    sessionNote_ = paragraph("muted");
    sessionNote_->setObjectName(QStringLiteral("sessionNote"));
    passwordLayout->addWidget(sessionNote_);
    connect(saveSignIn_, &QCheckBox::toggled, this, [this] { render(); });
    formLayout->addWidget(passwordBlock_);
    formLayout->addSpacing(10);

    primary_ = primaryButton("primary");
    primary_->setMinimumHeight(44);
    formLayout->addWidget(primary_);
    hint_ = new QLabel;
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignCenter);
    theme::setRole(hint_, "muted");
    formLayout->addWidget(hint_);
    toggleReset_ = linkButton("toggleReset");
    formLayout->addWidget(toggleReset_, 0, Qt::AlignHCenter);
    layout->addWidget(form_);
}

// The business request of a new account without a business.
void Login::buildBusinessRequest(QVBoxLayout* layout) {
    business_ = card();
    business_->setObjectName(QStringLiteral("businessRequest"));
    auto* businessLayout = new QVBoxLayout(business_);
    businessLayout->setContentsMargins(24, 22, 24, 20);
    businessLayout->setSpacing(8);
    businessTitle_ = sectionHeading(1);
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
    // The object names of the two radio buttons are also the legal-form values: the group's
    // handler copies the checked button's name into legalForm_, and request sends that value to
    // the service, so renaming a button changes what is sent.
    soleProprietorship_->setObjectName(QStringLiteral("EENMANSZAAK"));
    partnership_ = new QRadioButton;
    partnership_->setObjectName(QStringLiteral("VOF"));
    auto* legalForms = new QButtonGroup(this);
    legalForms->addButton(soleProprietorship_);
    legalForms->addButton(partnership_);
    businessLayout->addWidget(soleProprietorship_);
    businessLayout->addWidget(partnership_);
    businessLayout->addSpacing(10);
    requestBusiness_ = primaryButton("requestBusiness");
    requestBusiness_->setMinimumHeight(44);
    businessLayout->addWidget(requestBusiness_);
    layout->addWidget(business_);
    // Each switch fires twice, once for the button being unchecked and once for the one being
    // checked; only the checked one updates legalForm_.
    connect(legalForms, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* button, bool checked) {
        if (checked) legalForm_ = button->objectName();
    });
}

// The info and error lines below the cards.
void Login::buildLines(QVBoxLayout* layout) {
    layout->addWidget(infoLine());
    layout->addWidget(errorLine());
    // The lines keep their place while empty: the form does not jump when one appears.
    for (QWidget* line : {static_cast<QWidget*>(infoLine()), static_cast<QWidget*>(errorLine())}) {
        // Keeping their size while hidden reserves the lines' height, so the cards above do not
        // shift when a message appears.
        QSizePolicy policy = line->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        line->setSizePolicy(policy);
    }
    layout->addStretch(2);
}

void Login::connectActions() {
    // One button, two actions: the mode at click time decides whether it sends a reset link or
    // signs in.
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (resetMode_) sendReset();
        else enter();
    });
    // In reset mode the password block is hidden, so Enter here does nothing then.
    connect(password_, &QLineEdit::returnPressed, this, [this] {
        if (!resetMode_) enter();
    });
    // In sign-in mode, Enter in the first field moves to the password instead of submitting; in
    // reset mode it sends the link.
    connect(identifier_, &QLineEdit::returnPressed, this, [this] {
        if (resetMode_) sendReset();
        else password_->setFocus();
    });
    connect(toggleReset_, &QPushButton::clicked, this, &Login::toggleReset);
    connect(requestBusiness_, &QPushButton::clicked, this, [this] { requestBusiness(); });
    connect(businessName_, &QLineEdit::returnPressed, this, [this] { requestBusiness(); });
}

Login::~Login() = default;

// Escape leaves reset mode only while no action is running; every other key, and Escape in other
// states, goes to Screen.
void Login::keyPressEvent(QKeyEvent* event) {
    // Escape backs out of the forgot-password mode.
    if (event->key() == Qt::Key_Escape && resetMode_ && !busy()) {
        toggleReset();
        return;
    }
    Screen::keyPressEvent(event);
}

// With a prefilled identifier the focus goes straight to the password. loadConfig is started
// without being awaited, and the automatic sign-in is deferred with a zero-delay timer.
void Login::firstShown() {
    // Typing goes into the form at once.
    (identifier_->text().isEmpty() ? identifier_ : static_cast<QWidget*>(password_))->setFocus();
    loadConfig();
    // After a password reset the user is signed in without touching anything, right after the
    // first frame.
    if (prefill_ && !prefill_->email.isEmpty()) QTimer::singleShot(0, this, [this] { enter(); });
}

// Until this finishes, registration_ stays false and the form shows plain sign-in; a successful
// load flips the flag and re-renders into the sign-up wording.
Job Login::loadConfig() {
    try {
        const QJsonObject config = co_await signin::config(api_);
        registration_ = js::flag(config, QStringLiteral("registration"));
        render();
    } catch (const std::exception&) {
        // Unreachable now: registration stays off; signing in reports the failure.
    }
}

void Login::render() {
    // Used only for the hint line, which is shown for sign-up and never in reset mode.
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
    saveSignIn_->setText(l10n::tr("Ingelogd blijven", "Save my sign-in", "احفظ تسجيل دخولي"));
    // Without a keychain the session is held in memory: say so where it is asked for.
    sessionNote_->setText(l10n::tr("Dit apparaat kan je aanmelding niet veilig bewaren: je blijft alleen ingelogd tot je "
                                   "het programma sluit.",
                                   "This device cannot keep your sign-in safely: you stay signed in only until the "
                                   "program closes.",
                                   "لا يستطيع هذا الجهاز حفظ تسجيل دخولك بأمان: ستبقى مسجَّل الدخول فقط حتى تغلق البرنامج."));
    // The note appears only when the user asks to stay signed in and the platform's secure store
    // reports that it does not keep the sign-in lasting.
    sessionNote_->setVisible(saveSignIn_->isChecked() && !platform().secureStore().lasting());

    // busy() is checked first, so while any action runs the button shows the signing-in text
    // whatever the mode.
    if (busy()) primary_->setText(l10n::t(l10n::key::signingIn));
    else if (resetMode_) primary_->setText(l10n::tr("Resetlink versturen", "Send reset link", "أرسل رابط إعادة التعيين"));
    else if (registration_) primary_->setText(l10n::words::continueOn()());
    else primary_->setText(l10n::t(l10n::key::signIn));
    primary_->setEnabled(!busy());

    hint_->setVisible(registrationForm);
    hint_->setText(l10n::tr("Nieuw hier? Met dit scherm maak je ook je account aan.",
                            "New here? This same screen creates your account.",
                            "جديد هنا؟ هذه الشاشة نفسها تنشئ حسابك."));
    toggleReset_->setText(resetMode_ ? l10n::tr("Terug naar inloggen", "Back to sign in", "العودة إلى تسجيل الدخول")
                                     : l10n::tr("Wachtwoord vergeten?", "Forgot password?", "نسيت كلمة المرور؟"));
    toggleReset_->setEnabled(!busy());

    businessTitle_->setText(l10n::tr("Je bedrijf", "Your business", "نشاطك التجاري"));
    businessNameLabel_->setText(l10n::tr("Bedrijfsnaam", "Business name", "اسم النشاط التجاري"));
    legalFormLabel_->setText(l10n::tr("Rechtsvorm", "Legal form", "الشكل القانوني"));
    soleProprietorship_->setText(l10n::tr("Eenmanszaak", "Sole proprietorship", "مؤسسة فردية"));
    partnership_->setText(l10n::tr("Vennootschap onder firma (vof)", "General partnership (VOF)", "شركة تضامن (VOF)"));
    (legalForm_ == partnership_->objectName() ? partnership_ : soleProprietorship_)->setChecked(true);
    requestBusiness_->setText(l10n::tr("Bedrijf aanvragen", "Request business", "اطلب النشاط التجاري"));
    requestBusiness_->setEnabled(!busy());

    // The business request replaces the whole sign-in column.
    top_->setVisible(!businessMode_);
    brand_->setVisible(!businessMode_);
    form_->setVisible(!businessMode_);
    business_->setVisible(businessMode_);
}

// Clearing the lines keeps a message from the other mode from lingering; focus is moved only when
// the form is on screen.
void Login::toggleReset() {
    if (busy()) return;
    resetMode_ = !resetMode_;
    clearLines();
    render();
    if (isVisible()) identifier_->setFocus();
}

Job Login::enter() {
    // Runs only from the sign-in form itself, never in reset or business mode or while another
    // action runs.
    if (busy() || resetMode_ || businessMode_) co_return;
    co_await act(&Login::signIn);
}

// The steps of one sign-in attempt; any failure propagates to the error line.
Job Login::signIn() {
    // A sign-in keeps to the mode the form showed when it started.
    const bool registration = registration_;

    // The configuration is fetched again on every attempt, separately from loadConfig, and without
    // the production flag the attempt stops with an error before any credentials are sent.
    const QJsonObject config = co_await signin::config(api_);
    if (!js::flag(config, QStringLiteral("production")))
        throw Problem({QStringLiteral("Deze app kan nog niet worden gebruikt met echte bedrijfsgegevens."),
                       QStringLiteral("This app cannot yet be used with real business records."),
                       QStringLiteral("لا يمكن استخدام هذا التطبيق بعد مع سجلات أعمال حقيقية.")});

    // The choice is read once: it sets api_.remember before the credentials go out and is passed
    // to the autofill finish later.
    const bool save = saveSignIn_->isChecked();
    api_.remember = save;
    // Only the identifier is trimmed; spaces in a password count as part of it.
    const QString identifier = identifier_->text().trimmed();
    const QString password = password_->text();

    QJsonObject response;
    // In sign-up mode the first call passes false as its last argument; the call after the user
    // agrees repeats it with true.
    if (registration)
        response = co_await signin::continueWith(api_, identifier, password, false);
    else
        response = co_await signin::login(api_, identifier, password);

    // Only an explicit exists:false leads to the new-account question; any other response is
    // treated as a normal sign-in.
    if (registration && response.value(QStringLiteral("exists")) == QJsonValue(false)) {
        const bool create = co_await confirmNewAccount(this, identifier);
        // Choosing "Fix email" ends the attempt without an error and with both fields kept.
        if (!create) co_return;
        // Password length is checked only for a new account, counted with signin::characters
        // against kMinPasswordLength.
        if (signin::characters(password) < signin::kMinPasswordLength)
            throw Problem({QStringLiteral("Kies een wachtwoord van minstens 12 tekens."),
                           QStringLiteral("Choose a password of at least 12 characters."),
                           QStringLiteral("اختر كلمة مرور من 12 حرفًا على الأقل.")});
        response = co_await signin::continueWith(api_, identifier, password, true);
    }

    if (js::flag(response, QStringLiteral("mfaRequired"))) {
        // Passkeys cannot be used on this computer: the code prompt serves every account.
        const auto code = co_await askTwoStepCode(this);
        // A cancelled or empty code ends the attempt quietly.
        if (!code || code->isEmpty()) co_return;
        response = co_await signin::answerChallenge(api_, js::str(response, QStringLiteral("challenge")), *code);
    }

    platform().autofill().finish(save);

    // land reports where the account belongs; registration is passed so it knows whether this
    // attempt was a sign-up.
    Landing landing = co_await land(api_, registration);
    if (landing.kind == Landing::Onboarding) {
        // The onboarding wizard is pushed onto the enclosing page stack when there is one, and the
        // push is awaited.
        Page* wizard = screenFactories().onboardingPage(api_);
        if (auto* stack = PageStack::of(this)) {
            co_await stack->push(wizard);
        } else {
            // Not on a page stack: the wizard gets a window of its own, which closes once it is done.
            wizard->setParent(window(), Qt::Window);
            wizard->setAttribute(Qt::WA_DeleteOnClose);
            connect(wizard, &Page::finished, wizard, &QWidget::close);
            wizard->resize(window()->size());
            wizard->show();
            co_await wizard->result();
        }
        // After onboarding, the landing is asked again with true; if it is still onboarding, the
        // wizard was left unfinished and the attempt stops without a signal.
        landing = co_await land(api_, true);
        if (landing.kind == Landing::Onboarding) co_return;
    }

    switch (landing.kind) {
        case Landing::Home:
            emit signedIn(*landing.organization);
            break;
        case Landing::Office:
            emit bookkeeperSignedIn();
            break;
        case Landing::NoBusiness:
            // An account without a business is an error for a plain sign-in; only a sign-up moves
            // on to the business request.
            if (!registration) throw Problem(l10n::formal(l10n::key::noOrganization));
            businessMode_ = true;
            clearLines();
            render();
            break;
        case Landing::Onboarding:
            break;
    }
}

Job Login::sendReset() {
    // Runs only in reset mode and while no action is running.
    if (busy() || !resetMode_) co_return;
    const QString email = identifier_->text().trimmed();
    // The only check is an '@': "a@b" is sent, while "name" shows the error without a request.
    if (!email.contains(QLatin1Char('@'))) {
        clearLines();
        showError({QStringLiteral("Vul je e-mailadres in."), QStringLiteral("Enter your email address."),
                   QStringLiteral("أدخل بريدك الإلكتروني.")});
        co_return;
    }
    co_await act(&Login::reset, email);
}

Job Login::reset(QString email) {
    // The info line is shown only after the request succeeds, and its wording is the same whether
    // or not the account exists.
    co_await signin::requestPasswordReset(api_, email);
    showInfo({QStringLiteral("Als dit account bestaat, krijg je zo een resetlink. Kijk ook in je spam."),
              QStringLiteral("If this account exists, you will receive a reset link shortly. Check spam too."),
              QStringLiteral("إذا كان هذا الحساب موجودًا فستصلك رسالة برابط إعادة التعيين قريبًا. تحقّق من "
                             "مجلد الرسائل غير المرغوب فيها أيضًا.")});
}

Job Login::requestBusiness() {
    // Runs only in business mode and while no action is running.
    if (busy() || !businessMode_) co_return;
    const QString name = businessName_->text().trimmed();
    // The trimmed name must have at least three characters by signin::characters: "AB" shows the
    // error, "ABC" is sent.
    if (signin::characters(name) < 3) {
        showError({QStringLiteral("Vul je bedrijfsnaam in."), QStringLiteral("Enter your business name."),
                   QStringLiteral("أدخل اسم نشاطك التجاري.")});
        co_return;
    }
    // legalForm_ is passed by value as it stands when the button is pressed.
    co_await act(&Login::request, name, legalForm_);
}

Job Login::request(QString name, QString legalForm) {
    // The created business is emitted directly as the organization the account works in.
    const QJsonObject created = co_await signin::requestBusiness(api_, name, legalForm);
    emit signedIn(created);
}

}  // namespace quorvel
