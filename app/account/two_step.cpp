/*
 * Builds and drives the page that turns two-step sign-in on and off. The constructor builds four
 * blocks once: introduction, set-up, recovery codes and on. It wires each button to a coroutine
 * action run through act with the code hint. Every change then goes through render, which shows or
 * hides each block from three optional states: the loaded status, the set-up answer and the
 * recovery codes just received. The status loads on first show and again after confirming or
 * turning off. Recovery codes stay in memory only and, once set, hide both the set-up and on
 * blocks.
 */
#include "account/two_step.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "signin/calls.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Passes the optional style role straight to paragraph; with no argument, nullptr is passed on.
QLabel* wrapped(const char* role = nullptr) { return paragraph(role); }

// Every failure of an action on this page reads as a code that did not work.
std::optional<l10n::Text> codeHint(const std::exception&) {
    // The exception is never inspected, so the optional is always filled. The texts follow the
    // same language order as every l10n::tr call on this page.
    return l10n::Text{QStringLiteral("Dat lukte niet. Controleer de code en probeer het opnieuw."),
                      QStringLiteral("That did not work. Check the code and try again."),
                      QStringLiteral("لم ينجح ذلك. تحقّق من الرمز وحاول مرة أخرى.")};
}

// The build methods static_cast this widget's layout back to QVBoxLayout, which holds only because
// it is created here. Zero margins let each block line up with the page body.
QWidget* block() {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return widget;
}

}  // namespace

// The build order is also the order of widgets in the body, so the page reads top to bottom as
// introduction, set-up, recovery codes and on.
TwoStepPage::TwoStepPage(Api& api, QWidget* parent) : Page(parent), api_(api) {
    setObjectName(QStringLiteral("twoStepPage"));
    buildIntro();
    buildSetup();
    buildRecoveryCodes();
    buildOn();
    // The error line comes after all blocks, so a message appears below whichever block is
    // visible.
    body()->addWidget(errorLine());
    body()->addStretch(1);
    // Connections need every button and field pointer, so this runs only after all four build
    // methods.
    connectActions();
    // With status_, setup_ and recoveryCodes_ all empty, this first render hides the turn-on
    // button, the "not available" line and every block, leaving only the introduction, the
    // loader's bar and the error line.
    render();
}

// The introduction, the progress while the state loads, and the way to turn it on.
void TwoStepPage::buildIntro() {
    auto* body = this->body();
    intro_ = wrapped();
    body->addWidget(intro_);
    body->addWidget(load_.waitingBar());
    unavailable_ = wrapped();
    unavailable_->setObjectName(QStringLiteral("unavailable"));
    theme::setRole(unavailable_, "muted");
    body->addWidget(unavailable_);
    turnOn_ = primaryButton("turnOn");
    body->addWidget(turnOn_, 0, Qt::AlignLeading);
}

// Set-up: the key as a QR code, as a link for a codes app on this computer and as text.
void TwoStepPage::buildSetup() {
    auto* body = this->body();
    setupBlock_ = block();
    setupBlock_->setObjectName(QStringLiteral("setup"));
    auto* setup = static_cast<QVBoxLayout*>(setupBlock_->layout());
    step1_ = wrapped("strong");
    setup->addWidget(step1_);
    auto* keyRow = new QHBoxLayout;
    keyRow->setSpacing(20);
    qr_ = new QLabel;
    qr_->setObjectName(QStringLiteral("qrCode"));
    qr_->setAlignment(Qt::AlignCenter);
    theme::setRole(qr_, "qr");
    keyRow->addWidget(qr_, 0, Qt::AlignTop);
    auto* keyColumn = new QVBoxLayout;
    keyColumn->setSpacing(10);
    open_ = secondaryButton("openInCodesApp");
    keyColumn->addWidget(open_, 0, Qt::AlignLeading);
    orType_ = wrapped();
    keyColumn->addWidget(orType_);
    secret_ = codeLabel("secret");
    keyColumn->addWidget(secret_);
    keyRow->addLayout(keyColumn, 1);
    keyRow->setAlignment(keyColumn, Qt::AlignTop);
    setup->addLayout(keyRow);
    setup->addSpacing(6);
    step2_ = wrapped("strong");
    setup->addWidget(step2_);
    auto* confirmRow = new QHBoxLayout;
    setupCode_ = new QLineEdit;
    setupCode_->setObjectName(QStringLiteral("setupCode"));
    // Six characters matches the six digits asked for in step two. The digits-only hint is only a
    // hint to input methods and rejects nothing, so the text is trimmed before it is sent.
    setupCode_->setMaxLength(6);
    setupCode_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    setupCode_->setFont(theme::fixedFont());
    setupCode_->setFixedWidth(140);
    keepLeftToRight(setupCode_);
    confirm_ = primaryButton("confirm");
    confirmRow->addWidget(setupCode_);
    confirmRow->addWidget(confirm_);
    confirmRow->addStretch(1);
    setup->addLayout(confirmRow);
    body->addWidget(setupBlock_);
}

// Right after turning on: the recovery codes, shown once.
void TwoStepPage::buildRecoveryCodes() {
    auto* body = this->body();
    codesBlock_ = block();
    codesBlock_->setObjectName(QStringLiteral("recovery"));
    auto* codes = static_cast<QVBoxLayout*>(codesBlock_->layout());
    done_ = wrapped("success-strong");
    codes->addWidget(done_);
    // Read left to right, placed at the start of the line of the interface's direction.
    codes_ = codeLabel("recoveryCodes");
    auto* codesRow = new QHBoxLayout;
    codesRow->setContentsMargins(0, 0, 0, 0);
    codesRow->addWidget(codes_);
    codesRow->addStretch(1);
    codes->addLayout(codesRow);
    copy_ = secondaryButton("copy");
    codes->addWidget(copy_, 0, Qt::AlignLeading);
    body->addWidget(codesBlock_);
}

// On: the count of recovery codes and the way to turn it off.
void TwoStepPage::buildOn() {
    auto* body = this->body();
    onBlock_ = block();
    onBlock_->setObjectName(QStringLiteral("on"));
    auto* on = static_cast<QVBoxLayout*>(onBlock_->layout());
    onBadge_ = new QLabel;
    onBadge_->setObjectName(QStringLiteral("onBadge"));
    onBadge_->setTextFormat(Qt::PlainText);  // the count comes as the service sent it
    theme::setRole(onBadge_, "badge-success");
    on->addWidget(onBadge_, 0, Qt::AlignLeading);
    on->addSpacing(8);
    offHeading_ = sectionHeading(2);
    on->addWidget(offHeading_);
    auto* fields = new QWidget;
    fields->setMaximumWidth(360);
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->setSpacing(8);
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    passwordLabel_ = fieldLabel(password_);
    fieldsLayout->addWidget(passwordLabel_);
    fieldsLayout->addWidget(password_);
    offCode_ = new QLineEdit;
    offCode_->setObjectName(QStringLiteral("offCode"));
    // 64 characters leaves room for a recovery code as well as a six-digit code, so unlike
    // setupCode_ there is no digits-only hint.
    offCode_->setMaxLength(64);
    offCode_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    keepLeftToRight(offCode_);
    offCodeLabel_ = fieldLabel(offCode_);
    fieldsLayout->addSpacing(4);
    fieldsLayout->addWidget(offCodeLabel_);
    fieldsLayout->addWidget(offCode_);
    on->addWidget(fields);
    on->addSpacing(4);
    turnOff_ = secondaryButton("turnOff");
    on->addWidget(turnOff_, 0, Qt::AlignLeading);
    body->addWidget(onBlock_);
}

void TwoStepPage::connectActions() {
    // Both confirm and turn-off can start from their button or from Enter in their code field.
    // Enter in the password field starts nothing.
    connect(turnOn_, &QPushButton::clicked, this, [this] { act(&codeHint, &TwoStepPage::turnOn); });
    connect(confirm_, &QPushButton::clicked, this, [this] { act(&codeHint, &TwoStepPage::confirm); });
    connect(setupCode_, &QLineEdit::returnPressed, this, [this] { act(&codeHint, &TwoStepPage::confirm); });
    connect(turnOff_, &QPushButton::clicked, this, [this] { act(&codeHint, &TwoStepPage::turnOff); });
    connect(offCode_, &QLineEdit::returnPressed, this, [this] { act(&codeHint, &TwoStepPage::turnOff); });
    // Not routed through act: opening the link is synchronous and reports its own error text
    // instead of the code hint.
    connect(open_, &QPushButton::clicked, this, &TwoStepPage::openInCodesApp);
    connect(copy_, &QPushButton::clicked, this, [this] {
        // Copies the same newline-joined text that codes_ shows. The guard keeps a click from
        // doing anything before codes exist.
        if (!recoveryCodes_) return;
        platform().clipboard().setText(recoveryCodes_->join(QLatin1Char('\n')));
        if (auto* bar = messenger()) bar->say(l10n::words::copied()());
    });
}

TwoStepPage::~TwoStepPage() = default;

// Only the first showing loads; later loads are the final step of confirm and turnOff.
void TwoStepPage::firstShown() { load(); }

Job TwoStepPage::load() {
    // Each successful load replaces the whole status and re-renders, so the visible block follows
    // the service's latest answer.
    const auto keep = [this](QJsonObject status) {
        status_ = std::move(status);
        render();
    };
    return load_.run(signin::twoStepStatus(api_), keep);
}

Job TwoStepPage::turnOn() {
    // Once setup_ is filled, render swaps the turn-on button for the set-up block, whose key and
    // link it reads from this answer's "secret" and "otpauthUri".
    setup_ = co_await signin::startTwoStep(api_);
    // Clears a code typed during an earlier set-up attempt.
    setupCode_->clear();
}

Job TwoStepPage::confirm() {
    // If the service rejects the code, the coroutine ends here, so setup_ and the typed code stay
    // for another try.
    const QJsonObject confirmed = co_await signin::confirmTwoStep(api_, setupCode_->text().trimmed());
    QStringList codes;
    // An answer whose list is empty still leaves recoveryCodes_ set, so render still shows the
    // recovery block, with no codes in it.
    for (const auto& code : js::array(confirmed, QStringLiteral("recoveryCodes"))) codes << jsonText(code);
    recoveryCodes_ = codes;
    // The key is in the codes app now; it is not shown again.
    setup_.reset();
    setupCode_->clear();
    // recoveryCodes_ is already set, so the render after this reload keeps the on block hidden
    // even though the status now says enabled.
    co_await load();
}

Job TwoStepPage::turnOff() {
    // The password is sent as typed; only the code is trimmed. A failure ends the coroutine here
    // and leaves both fields filled.
    co_await signin::turnOffTwoStep(api_, password_->text(), offCode_->text().trimmed());
    // The code is spent and the password no longer needed here.
    password_->clear();
    offCode_->clear();
    co_await load();
}

void TwoStepPage::openInCodesApp() {
    // Without a pending set-up there is no link to open.
    if (!setup_) return;
    // A link that fails strict parsing is invalid, which counts as not opened below.
    const QUrl uri(js::str(*setup_, QStringLiteral("otpauthUri")), QUrl::StrictMode);
    // Only a key-provisioning link is handed to the desktop; anything else stays unopened.
    const bool opened = uri.isValid() && uri.scheme() == QLatin1String("otpauth") &&
                        platform().urls().open(uri, {QStringLiteral("otpauth")});
    // A success clears any earlier error or message lines.
    if (opened) {
        clearLines();
        return;
    }
    showError({QStringLiteral("Geen codes-app op deze computer opent deze link. Scan de QR-code met je telefoon of typ "
                              "de sleutel."),
               QStringLiteral("No codes app on this computer opens this link. Scan the QR code with your phone or type "
                              "the key."),
               QStringLiteral("لا يوجد تطبيق رموز على هذا الحاسوب يفتح هذا الرابط. امسح رمز QR بهاتفك أو اكتب "
                              "المفتاح.")});
}

void TwoStepPage::render() {
    // Texts are set on every render rather than once at build time, so they follow l10n::tr's
    // current choice whenever render runs.
    setTitle(l10n::tr("Inloggen in twee stappen", "Two-step sign-in", "تسجيل الدخول بخطوتين"));
    intro_->setText(l10n::tr("Naast je wachtwoord vragen we een code uit een app op je telefoon. Zo komt niemand met "
                             "alleen je wachtwoord in je boekhouding.",
                             "Besides your password we ask for a code from an app on your phone, so nobody gets into "
                             "your books with only your password.",
                             "إلى جانب كلمة المرور نطلب رمزًا من تطبيق على هاتفك، حتى لا يدخل أحد إلى دفاترك بكلمة "
                             "المرور وحدها."));

    // Before the first load both flags are false.
    const bool available = status_ && js::flag(*status_, QStringLiteral("available"));
    const bool enabled = status_ && js::flag(*status_, QStringLiteral("enabled"));
    // Shown only once a status has arrived, so "not available" never appears while loading.
    unavailable_->setVisible(status_ && !available);
    unavailable_->setText(l10n::tr("Nog niet beschikbaar op deze server.", "Not available on this server yet.",
                                   "غير متاح على هذا الخادم بعد."));
    // Everything below needs a server that offers two-step sign-in.
    turnOn_->setVisible(available && !recoveryCodes_ && !enabled && !setup_);
    turnOn_->setText(l10n::tr("Aanzetten", "Turn on", "تفعيل"));
    // Each action button is disabled while busy() is true, which keeps a second action from
    // starting.
    turnOn_->setEnabled(!busy());

    // A set-up answer is shown only on a server that offers the feature and only until recovery
    // codes arrive.
    setupBlock_->setVisible(available && setup_ && !recoveryCodes_);
    step1_->setText(l10n::tr("1. Voeg Quorvel toe aan je codes-app:", "1. Add Quorvel to your codes app:",
                             "1. أضف Quorvel إلى تطبيق الرموز:"));
    open_->setText(l10n::tr("Openen in codes-app", "Open in codes app", "افتح في تطبيق الرموز"));
    orType_->setText(l10n::tr("Of typ deze sleutel:", "Or type this key:", "أو اكتب هذا المفتاح:"));
    step2_->setText(l10n::tr("2. Typ de 6 cijfers uit de app:", "2. Type the 6 digits from the app:",
                             "2. اكتب الأرقام الستة من التطبيق:"));
    confirm_->setText(l10n::words::confirm()());
    confirm_->setEnabled(!busy());
    const QString secret = setup_ ? js::str(*setup_, QStringLiteral("secret")) : QString();
    // Written only on change, so repeated renders leave the label untouched.
    if (secret_->text() != secret) secret_->setText(secret);
    const QString uri = setup_ ? js::str(*setup_, QStringLiteral("otpauthUri")) : QString();
    // The last drawn link is kept as a property on the label, so the QR image is rebuilt only when
    // the link changes, not on every render.
    if (qr_->property("uri").toString() != uri) {
        qr_->setProperty("uri", uri);
        // Whole pixels per module keep the code sharp for a camera.
        QImage image = uri.isEmpty() ? QImage() : icons::qrCode(uri, 1);
        if (!image.isNull()) {
            // Integer division: a scale-1 image 29 pixels wide gives 176 / 29 = 6. Any width over
            // 88 gives 1 or 0, and qMax raises it to 2.
            const int scale = qMax(2, 176 / image.width());
            image = icons::qrCode(uri, scale);
            qr_->setFixedSize(image.size() + QSize(2, 2));
        }
        // An empty link gives a null image, which clears the pixmap and hides the label.
        qr_->setPixmap(QPixmap::fromImage(image));
        qr_->setVisible(!image.isNull());
    }

    codesBlock_->setVisible(bool(recoveryCodes_));
    done_->setText(l10n::tr("Klaar! Bewaar deze herstelcodes op een veilige plek. Elke code werkt één keer.",
                            "Done! Keep these recovery codes somewhere safe. Each works once.",
                            "تم! احتفظ برموز الاسترداد هذه في مكان آمن. يعمل كل رمز مرة واحدة."));
    codes_->setText(recoveryCodes_ ? recoveryCodes_->join(QLatin1Char('\n')) : QString());
    copy_->setText(l10n::words::copy()());

    onBlock_->setVisible(enabled && !recoveryCodes_);
    // With no status, or no count in it, the badge text ends with an empty count.
    const QString left = status_ ? jsonText(status_->value(QStringLiteral("recoveryCodesLeft"))) : QString();
    onBadge_->setText(l10n::tr("Aan. Herstelcodes over: ", "On. Recovery codes left: ", "مفعّل. رموز الاسترداد المتبقية: ") +
                      l10n::ltr(left));
    offHeading_->setText(l10n::tr("Uitzetten", "Turn off", "إيقاف"));
    passwordLabel_->setText(l10n::words::password()());
    offCodeLabel_->setText(l10n::tr("Code of herstelcode", "Code or recovery code", "الرمز أو رمز الاسترداد"));
    turnOff_->setText(l10n::tr("Uitzetten", "Turn off", "إيقاف"));
    turnOff_->setEnabled(!busy());
}

}  // namespace quorvel
