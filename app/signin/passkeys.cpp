/*
 * Lists the user's passkeys and lets each be removed, and offers a security setup page that sends
 * the user to two-step setup. The passkeys page loads its list the first time it is shown, reloads
 * it after every removal, and rebuilds all rows in render() from passkeys_, loading_, busy_ and
 * error_. After each await, both pages check the guard before touching any member.
 */
#include "passkeys.h"

#include "ui/icons.h"
#include "two_step.h"
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

// Function-local static: built on the first call, then the same object for the whole process.
Passkeys& Passkeys::instance() {
    static Passkeys passkeys;
    return passkeys;
}

QString biometricLabel() { return l10n::tr("vingerafdruk", "fingerprint", "بصمة الإصبع"); }

// Nothing is requested at construction. The first show sets loading_ and renders, so the progress
// bar is visible before the request starts.
PasskeysPage::PasskeysPage(Api& api, QWidget* parent) : Page(parent), api_(api) {
    onFirstShow(this, [this] {
        loading_ = true;
        render();
        load();
    });
    setObjectName(QStringLiteral("passkeysPage"));
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("progress"));
    // A 0..0 range makes the bar an indeterminate busy indicator.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    body()->addWidget(progress_);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("empty"));
    theme::setRole(empty_, "muted");
    body()->addWidget(empty_);
    list_ = card();
    list_->setObjectName(QStringLiteral("passkeys"));
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(8, 6, 8, 6);
    rows_->setSpacing(0);
    body()->addWidget(list_);
    errorLine_ = new MessageLine(MessageLine::Error);
    body()->addWidget(errorLine_);
    // All visible text is set in render(), so re-rendering on a language change is enough to
    // translate the page.
    connect(&appLanguage(), &Notifier::changed, this, &PasskeysPage::render);
    render();
}

PasskeysPage::~PasskeysPage() = default;

// Any failure leaves `list` empty, so the page then shows "No passkeys yet." rather than an error.
QCoro::Task<> PasskeysPage::load() {
    Guard guard(this);
    QList<QJsonObject> list;
    try {
        const QJsonValue answer = co_await api_.request(QStringLiteral("/auth/passkeys"));
        if (!guard) co_return;
        list = js::objects(js::array(answer));
    } catch (const std::exception&) {
        if (!guard) co_return;
        // A failed load shows an empty list.
    }
    // Replaces the whole list. Rows are rebuilt from it by render().
    passkeys_ = list;
    loading_ = false;
    render();
}

QCoro::Task<> PasskeysPage::remove(QString id) {
    // Only one removal at a time. The remove buttons are also disabled while busy_ is set.
    if (busy_) co_return;
    Guard guard(this);
    busy_ = true;
    // Clears the previous error so that a message belongs only to the latest removal.
    error_.clear();
    render();
    try {
        co_await api_.request(QStringLiteral("/auth/passkeys/") + Api::segment(id), QStringLiteral("DELETE"));
        if (!guard) co_return;
    } catch (const ApiError& e) {
        // A 409 answer gets its own text. Any other ApiError, and any other exception, uses
        // errorText().
        if (!guard) co_return;
        // The service refuses to remove the last strong way to sign in.
        error_ = e.status == 409 ? l10n::tr("Dit is je laatste veilige manier om in te loggen. Voeg eerst een andere toe.",
                                            "This is your last secure sign-in method. Add another one first.",
                                            "هذه آخر طريقة آمنة لتسجيل الدخول لديك. أضف طريقة أخرى أولًا.")
                                 : errorText(e);
    } catch (const std::exception& e) {
        if (!guard) co_return;
        error_ = errorText(e);
    }
    // Reloads after success and failure alike, so the list always matches the service. busy_ stays
    // set during the reload, which keeps the buttons disabled until the new list is drawn.
    co_await load();
    if (!guard) co_return;
    busy_ = false;
    render();
}

void PasskeysPage::render() {
    setTitle(l10n::tr("Inloggen met ", "Sign in with ", "تسجيل الدخول باستخدام ") + biometricLabel());
    progress_->setVisible(loading_);
    // The empty text shows only once loading has ended with no passkeys, never together with the
    // progress bar.
    empty_->setVisible(!loading_ && passkeys_.isEmpty());
    empty_->setText(l10n::tr("Nog geen passkeys.", "No passkeys yet.", "لا توجد مفاتيح مرور بعد."));
    list_->setVisible(!passkeys_.isEmpty());

    // takeAt(0) returns null once the layout is empty. Every row, separator and layout item is
    // deleted before the rows are built again.
    while (auto* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < passkeys_.size(); ++i) {
        const QJsonObject& passkey = passkeys_[i];
        const QString id = js::text(passkey, QStringLiteral("id"));
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("passkey"));
        // Each row carries its passkey id as a property, next to the id captured by its remove
        // handler.
        row->setProperty("passkeyId", id);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 10, 4, 10);
        layout->setSpacing(14);
        auto* icon = new QLabel;
        icon->setPixmap(icons::line(icons::Glyph::key, theme::brand).pixmap(24, 24));
        layout->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(js::text(passkey, QStringLiteral("name")));
        name->setObjectName(QStringLiteral("name"));
        // Plain text, so a name from the service is never read as rich text.
        name->setTextFormat(Qt::PlainText);
        name->setStyleSheet(QStringLiteral("font-weight: 600;"));
        const QString usedAt = js::str(passkey, QStringLiteral("last_used_at"));
        // Only the first ten characters of last_used_at are shown. An empty value shows "Not used
        // yet".
        auto* used = new QLabel(usedAt.isEmpty()
                                    ? l10n::tr("Nog niet gebruikt", "Not used yet", "لم يُستخدم بعد")
                                    : l10n::tr("Laatst gebruikt", "Last used", "آخر استخدام") + QStringLiteral(": ") +
                                          l10n::ltr(usedAt.left(10)));
        used->setObjectName(QStringLiteral("lastUsed"));
        used->setTextFormat(Qt::PlainText);
        theme::setRole(used, "muted");
        texts->addWidget(name, 0, Qt::AlignLeading);
        texts->addWidget(used, 0, Qt::AlignLeading);
        layout->addLayout(texts, 1);
        auto* removeButton = new QToolButton;
        removeButton->setObjectName(QStringLiteral("remove"));
        removeButton->setIcon(icons::line(icons::Glyph::remove, theme::error));
        removeButton->setIconSize(QSize(20, 20));
        removeButton->setToolTip(l10n::tr("Verwijderen", "Remove", "إزالة"));
        removeButton->setAccessibleName(removeButton->toolTip());
        removeButton->setEnabled(!busy_);
        // Queued: the list is rebuilt while removing, and that deletes this very button.
        connect(removeButton, &QToolButton::clicked, this, [this, id] { remove(id); }, Qt::QueuedConnection);
        layout->addWidget(removeButton);
        // Separators go only between rows. Three passkeys give row, line, row, line, row: five
        // layout items.
        if (i > 0) {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: #DCE5E1;"));
            rows_->addWidget(line);
        }
        rows_->addWidget(row);
    }
    errorLine_->show(error_);
}

// A required setup page cannot be left until it finishes.
SecuritySetupPage::SecuritySetupPage(Api& api, bool required, QWidget* parent) : Page(parent), api_(api) {
    setObjectName(QStringLiteral("securitySetupPage"));
    setLeavable(!required);
    icon_ = new QLabel;
    icon_->setPixmap(icons::line(icons::Glyph::shield, theme::brand).pixmap(48, 48));
    body()->addWidget(icon_);
    text_ = new QLabel;
    text_->setWordWrap(true);
    body()->addWidget(text_);
    authenticator_ = new QPushButton;
    authenticator_->setObjectName(QStringLiteral("useAuthenticator"));
    theme::setRole(authenticator_, "primary");
    body()->addWidget(authenticator_, 0, Qt::AlignLeading);
    connect(authenticator_, &QPushButton::clicked, this, [this] { useAuthenticator(); });
    connect(&appLanguage(), &Notifier::changed, this, &SecuritySetupPage::render);
    render();
}

SecuritySetupPage::~SecuritySetupPage() = default;

QCoro::Task<> SecuritySetupPage::useAuthenticator() {
    auto* stack = this->stack();
    // Without a stack to push on, or while a run is in progress, the click does nothing.
    if (busy_ || !stack) co_return;
    Guard guard(this);
    busy_ = true;
    render();
    // Waits on pushing the two-step page before asking the service whether security is now strong.
    co_await stack->push(new TwoStepPage(api_));
    if (!guard) co_return;
    try {
        const QJsonValue security = co_await api_.request(QStringLiteral("/auth/security"));
        if (!guard) co_return;
        // When the flag is set, the page finishes and busy_ stays set. Otherwise the button is
        // enabled again for another try.
        if (js::flag(security.toObject(), QStringLiteral("strong"))) {
            finish(true);
            co_return;
        }
    } catch (const std::exception&) {
        // The page stays; the user can try again.
        if (!guard) co_return;
    }
    busy_ = false;
    render();
}

void SecuritySetupPage::render() {
    setTitle(l10n::tr("Beveilig je account", "Secure your account", "أمّن حسابك"));
    text_->setText(l10n::tr("Je boekhouding bevat gevoelige gegevens. Daarom vragen we naast je wachtwoord een tweede stap.",
                            "Your books hold sensitive data, so we ask for a second step besides your password.",
                            "تحتوي دفاترك على بيانات حساسة، لذلك نطلب خطوة ثانية إلى جانب كلمة المرور."));
    authenticator_->setText(l10n::tr("Gebruik een authenticator-app", "Use an authenticator app", "استخدم تطبيق مصادقة"));
    authenticator_->setEnabled(!busy_);
}

}  // namespace quorvel
