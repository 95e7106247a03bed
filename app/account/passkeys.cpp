/*
 * Lists the account's passkeys, each with a remove button, and offers a set-up page that sends the
 * user to two-step sign-in. PasskeysPage loads the list the first time it is shown, through a
 * Loader whose waiting bar it shows, and rebuilds every row in render. A removal goes through act
 * together with removalRefused, then reloads the list whatever the outcome. SecuritySetupPage
 * pushes TwoStepPage onto the page stack, waits for it to return, then asks the service whether
 * sign-in is now strong and finishes only if so.
 */
#include "account/passkeys.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "signin/calls.h"
#include "account/two_step.h"
#include "ui/form.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {
// A refused removal: the service keeps the last strong way to sign in (any refusal reads so; a
// failed transfer or a fault of the service keeps its own text).
std::optional<l10n::Text> removalRefused(const std::exception& error) {
    // Only an ApiError with a status from 400 to 499 gets the fixed text. For example, 409 gives
    // the message, while 500 or a non-API exception gives nullopt.
    const auto* api = dynamic_cast<const ApiError*>(&error);
    if (!api || api->status < 400 || api->status >= 500) return std::nullopt;
    return l10n::Text{QStringLiteral("Dit is je laatste veilige manier om in te loggen. Voeg eerst een andere toe."),
                      QStringLiteral("This is your last secure sign-in method. Add another one first."),
                      QStringLiteral("هذه آخر طريقة آمنة لتسجيل الدخول لديك. أضف طريقة أخرى أولًا.")};
}
}  // namespace

namespace {
// The account's passkeys; a failed load shows an empty list.
QCoro::Task<QList<QJsonObject>> passkeysOrNone(Api& api) {
    // Catching every std::exception here means a network or service failure leaves passkeys_
    // empty, so render shows the "No passkeys yet" text instead of an error.
    try {
        co_return co_await signin::passkeys(api);
    } catch (const std::exception&) {
        co_return QList<QJsonObject>();
    }
}
}  // namespace

// A function-local static is built once, on the first call; with the constructor private, this is
// the only way to get a Passkeys.
Passkeys& Passkeys::instance() {
    static Passkeys passkeys;
    return passkeys;
}

QString biometricLabel() { return l10n::tr("vingerafdruk", "fingerprint", "بصمة الإصبع"); }

// The body is built in this order: waiting bar, empty text, list, error line. render runs once
// here so the title and visibility are set before any data arrives; loading waits for firstShown.
PasskeysPage::PasskeysPage(Api& api, QWidget* parent) : Page(parent), api_(api) {
    setObjectName(QStringLiteral("passkeysPage"));
    body()->addWidget(load_.waitingBar());
    empty_ = paragraph("muted");
    empty_->setObjectName(QStringLiteral("empty"));
    body()->addWidget(empty_);
    list_ = new ListSection("passkeys");
    body()->addWidget(list_);
    body()->addWidget(errorLine());
    render();
}

PasskeysPage::~PasskeysPage() = default;

// The list is fetched only when the page is first shown, never at construction.
void PasskeysPage::firstShown() { load(); }

Job PasskeysPage::load() {
    // keep stores the result and redraws; because passkeysOrNone swallows failures, keep gets an
    // empty list after a failed fetch.
    const auto keep = [this](QList<QJsonObject> list) {
        passkeys_ = std::move(list);
        render();
    };
    return load_.run(passkeysOrNone(api_), keep);
}

Job PasskeysPage::remove(QString id) {
    // The list is read again whether or not the removal went through.
    std::exception_ptr failed;
    try {
        co_await signin::removePasskey(api_, id);
    } catch (const std::exception&) {
        failed = std::current_exception();
    }
    co_await load();
    if (failed) std::rethrow_exception(failed);
}

void PasskeysPage::render() {
    setTitle(l10n::tr("Inloggen met ", "Sign in with ", "تسجيل الدخول باستخدام ") + biometricLabel());
    // The empty text appears only after loading has finished with no passkeys, so it does not
    // flash while waiting.
    empty_->setVisible(!load_.waiting() && passkeys_.isEmpty());
    empty_->setText(l10n::tr("Nog geen passkeys.", "No passkeys yet.", "لا توجد مفاتيح مرور بعد."));
    list_->setVisible(!passkeys_.isEmpty());

    // Every render rebuilds all rows, so each row's texts and enabled state follow the current
    // language and busy().
    list_->clear();
    for (const QJsonObject& passkey : passkeys_) {
        const QString id = js::text(passkey, QStringLiteral("id"));
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("passkey"));
        row->setProperty("passkeyId", id);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 10, 4, 10);
        layout->setSpacing(14);
        auto* icon = new QLabel;
        icon->setPixmap(icons::line(icons::Glyph::key, theme::brand).pixmap(24, 24));
        layout->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = paragraph("strong");
        name->setText(js::text(passkey, QStringLiteral("name")));
        name->setObjectName(QStringLiteral("name"));
        const QString usedAt = js::str(passkey, QStringLiteral("last_used_at"));
        auto* used = paragraph("muted");
        // A missing or empty last_used_at reads "Not used yet"; otherwise only its first ten
        // characters are shown, wrapped by l10n::ltr.
        used->setText(usedAt.isEmpty() ? l10n::tr("Nog niet gebruikt", "Not used yet", "لم يُستخدم بعد")
                                       : l10n::tr("Laatst gebruikt", "Last used", "آخر استخدام") + QStringLiteral(": ") +
                                             l10n::ltr(usedAt.left(10)));
        used->setObjectName(QStringLiteral("lastUsed"));
        texts->addWidget(name, 0, Qt::AlignLeading);
        texts->addWidget(used, 0, Qt::AlignLeading);
        layout->addLayout(texts, 1);
        auto* removeButton = new QToolButton;
        removeButton->setObjectName(QStringLiteral("remove"));
        removeButton->setIcon(icons::line(icons::Glyph::remove, theme::error));
        removeButton->setIconSize(QSize(20, 20));
        removeButton->setToolTip(l10n::words::remove()());
        removeButton->setAccessibleName(removeButton->toolTip());
        // Remove buttons are off while an action runs, so a second removal cannot start in the
        // middle of one.
        removeButton->setEnabled(!busy());
        // id is captured by value because the row and its widgets are destroyed on the next
        // render.
        connect(removeButton, &QToolButton::clicked, this, [this, id] { act(&removalRefused, &PasskeysPage::remove, id); });
        layout->addWidget(removeButton);
        list_->addRow(row);
    }
}

SecuritySetupPage::SecuritySetupPage(Api& api, bool required, QWidget* parent) : Page(parent), api_(api) {
    setObjectName(QStringLiteral("securitySetupPage"));
    // A required page cannot be left, so the only way out is finish after a strong sign-in.
    setLeavable(!required);
    icon_ = new QLabel;
    icon_->setPixmap(icons::line(icons::Glyph::shield, theme::brand).pixmap(48, 48));
    body()->addWidget(icon_);
    text_ = paragraph();
    body()->addWidget(text_);
    authenticator_ = primaryButton("useAuthenticator");
    body()->addWidget(authenticator_, 0, Qt::AlignLeading);
    connect(authenticator_, &QPushButton::clicked, this, [this] { useAuthenticator(); });
    render();
}

SecuritySetupPage::~SecuritySetupPage() = default;

Job SecuritySetupPage::useAuthenticator() {
    // Without a page stack there is nowhere to push TwoStepPage, so the click does nothing.
    if (!stack()) co_return;
    co_await act(&SecuritySetupPage::secure);
}

Job SecuritySetupPage::secure() {
    // push is awaited, so the strength check below runs only after TwoStepPage has closed.
    co_await stack()->push(new TwoStepPage(api_));
    bool strong = false;
    try {
        strong = co_await signin::strongSignIn(api_);
    } catch (const std::exception&) {
        // The page stays; the user can try again.
    }
    // Only a strong account closes the page; a false answer or a failed check leaves it open.
    if (strong) finish(true);
}

void SecuritySetupPage::render() {
    setTitle(l10n::tr("Beveilig je account", "Secure your account", "أمّن حسابك"));
    text_->setText(l10n::tr("Je boekhouding bevat gevoelige gegevens. Daarom vragen we naast je wachtwoord een tweede stap.",
                            "Your books hold sensitive data, so we ask for a second step besides your password.",
                            "تحتوي دفاترك على بيانات حساسة، لذلك نطلب خطوة ثانية إلى جانب كلمة المرور."));
    authenticator_->setText(l10n::tr("Gebruik een authenticator-app", "Use an authenticator app", "استخدم تطبيق مصادقة"));
    // The button is disabled while secure runs, so the flow cannot be started twice.
    authenticator_->setEnabled(!busy());
}

}  // namespace quorvel
