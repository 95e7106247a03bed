#include "quorvel.h"

#include "account_links.h"
#include "brand_start.h"
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "onboarding/profile.h"
#include "ui/async.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedLayout>

namespace quorvel {

namespace {
constexpr int kColumnWidth = 820;
}

Quorvel::Quorvel(QWidget* parent) : QWidget(parent), api_(std::make_unique<Api>(settings().baseAddress)) {
    onFirstShow(this, [this] { firstDisplay(); });
    setObjectName(QStringLiteral("root"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#root { background: #E7EFEB; }"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("rootColumn"));
    auto* columnLayout = new QVBoxLayout(column_);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    screenHost_ = new QWidget;
    screenHost_->setObjectName(QStringLiteral("screenHost"));
    auto* hostLayout = new QStackedLayout(screenHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    pages_ = new PageStack(screenHost_);
    columnLayout->addWidget(pages_);
    row_->addStretch(0);
    row_->addWidget(column_, 1);
    row_->addStretch(0);
    snackBars_ = new SnackBarHost(this);
    setMessenger(snackBars_);

    connect(&wideShell(), &Notifier::changed, this, [this] { applyWidthCap(); });
    connect(&appLanguage(), &Notifier::changed, this, [this] { build(); });
    applyWidthCap();
    build();
}

Quorvel::~Quorvel() {
    disconnect(&platform().links(), nullptr, this, nullptr);
    api_->close();
}

void Quorvel::applyWidthCap() {
    // The start screen fills the window with the brand colour; the rest sits in the column.
    const bool full = wideShell().value() >= 1 || screenName_ == QLatin1String("start");
    column_->setMaximumWidth(full ? QWIDGETSIZE_MAX : kColumnWidth);
}

QCoro::Task<> Quorvel::firstDisplay() {
    Guard guard(this);
    co_await restore();
    if (guard) listenForLinks();
}

void Quorvel::build() {
    const bool rtl = appLanguage().value() == AppLanguage::ar;
    QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    QLocale::setDefault(QLocale(l10n::code()));

    QString name, key;
    if (starting) name = key = QStringLiteral("start");
    else if (onboarding) name = key = QStringLiteral("onboarding");
    else if (!organization && office) name = key = QStringLiteral("office");
    else if (!organization) {
        name = QStringLiteral("sign-in");
        key = name + QString::number(prefillGeneration_);
    } else {
        name = QStringLiteral("home");
        key = name + js::text(*organization, QStringLiteral("id")) + (office ? QStringLiteral(":office") : QString());
    }
    if (key == screenKey_ && screen_) return;

    QWidget* next = nullptr;
    auto& f = screenFactories();
    Guard guard(this);
    if (name == QLatin1String("start")) {
        next = new BrandStart;
    } else if (name == QLatin1String("onboarding")) {
        next = f.onboarding(*api_, [this, guard] {
            if (!guard) return;
            onboarding = false;
            starting = true;
            build();
            restore();
        });
    } else if (name == QLatin1String("office")) {
        next = f.office(
            *api_, [this, guard](const QJsonObject& org) { if (guard) signedIn(org); },
            [this, guard] { if (guard) signedOut(); });
    } else if (name == QLatin1String("sign-in")) {
        next = f.signIn(
            *api_, [this, guard](const QJsonObject& org) { if (guard) signedIn(org); },
            [this, guard] {
                if (!guard) return;
                office = true;
                prefill.reset();  // a later sign-out must never sign in again by itself
                build();
            },
            prefill);
    } else {
        Callback backToOffice;
        if (office)
            backToOffice = [this, guard] {
                if (!guard) return;
                organization.reset();
                build();
            };
        next = f.home(*api_, *organization, [this, guard] { if (guard) signedOut(); }, backToOffice);
    }

    const bool fade = (screenName_ == QLatin1String("start")) != (name == QLatin1String("start")) && screen_;
    QWidget* previous = screen_;
    pages_->popToFirst();
    auto* layout = static_cast<QStackedLayout*>(screenHost_->layout());
    layout->addWidget(next);
    layout->setCurrentWidget(next);
    screen_ = next;
    screenKey_ = key;
    screenName_ = name;
    applyWidthCap();
    if (previous) {
        if (fade) crossFade(previous);
        layout->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
    emit screenChanged(name);
}

void Quorvel::crossFade(QWidget* from) {
    if (!isVisible()) return;
    auto* shot = new QLabel(this);
    shot->setPixmap(from->grab());
    shot->setGeometry(QRect(column_->mapTo(this, QPoint(0, 0)), from->size()));
    auto* effect = new QGraphicsOpacityEffect(shot);
    shot->setGraphicsEffect(effect);
    shot->show();
    shot->raise();
    auto* animation = new QPropertyAnimation(effect, "opacity", shot);
    animation->setDuration(350);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    connect(animation, &QPropertyAnimation::finished, shot, &QObject::deleteLater);
    animation->start();
}

QCoro::Task<> Quorvel::restore() {
    Guard guard(this);
    const bool restored = co_await api_->restoreSession();
    if (!guard) co_return;
    if (restored) {
        bool failed = false;
        try {
            const bool done = co_await onboardingDone(*api_);
            if (!guard) co_return;
            if (!done) {
                onboarding = true;
            } else {
                const QJsonValue response = co_await api_->request(QStringLiteral("/organizations"));
                if (!guard) co_return;
                if (!response.isArray()) throw std::runtime_error("the business list is not a list");
                const QJsonArray list = response.toArray();
                if (list.isEmpty()) {
                    const bool bookkeeper = co_await isBookkeeper(*api_);
                    if (!guard) co_return;
                    if (bookkeeper) office = true;
                } else if (list.size() >= 2) {
                    office = true;
                } else {
                    if (!list.first().isObject()) throw std::runtime_error("the business is not a record");
                    organization = list.first().toObject();
                }
            }
        } catch (const std::exception&) {
            failed = true;
        }
        if (!guard) co_return;
        if (failed) {
            onboarding = false;
            office = false;
            organization.reset();
            co_await api_->clearSession();
        }
    }
    if (!guard) co_return;
    starting = false;
    build();
}

void Quorvel::listenForLinks() {
    auto& links = platform().links();
    connect(&links, &LinkSource::linkReceived, this, [this](const QString& link) { openLink(link); },
            Qt::AutoConnection);
    if (const auto start = links.startLink()) openLink(*start);
}

QCoro::Task<> Quorvel::openLink(QString address) {
    Guard guard(this);
    const auto link = AccountLink::parse(address);
    if (!link) co_return;
    if (link->kind == QLatin1String("reset-password")) {
        const QVariant result = co_await pages_->push(screenFactories().setPassword(*api_, link->token));
        if (!guard || !result.canConvert<QVariantMap>() || result.toMap().isEmpty()) co_return;
        // As a sign-out: whoever was signed in on this computer is signed out first.
        if (api_->cookie || api_->token || organization) co_await api_->clearSession();
        if (!guard) co_return;
        organization.reset();
        office = false;
        onboarding = false;
        prefill = result.toMap();
        ++prefillGeneration_;
        build();
    } else if (link->kind == QLatin1String("invite")) {
        if (!organization) {
            pendingInvitation = link->token;
            say(l10n::tr("Log in met het uitgenodigde e-mailadres; daarna accepteren we de uitnodiging.",
                         "Sign in with the invited email address; we will then accept the invitation.",
                         "سجّل الدخول بعنوان البريد الإلكتروني المدعو؛ ثم سنقبل الدعوة."));
        } else {
            co_await acceptInvite(link->token);
        }
    } else {
        QJsonObject body;
        body.insert(QStringLiteral("token"), link->token);
        try {
            co_await api_->request(QStringLiteral("/auth/email/confirm"), QStringLiteral("POST"), body);
            if (!guard) co_return;
            accountChanged().add(1);
            say(l10n::tr("Je e-mailadres is bevestigd.", "Your email address is confirmed.",
                         "تم تأكيد عنوان بريدك الإلكتروني."));
        } catch (const std::exception&) {
            if (guard)
                say(l10n::tr("Deze link is verlopen of al gebruikt.", "This link expired or was already used.",
                             "انتهت صلاحية هذا الرابط أو تم استخدامه بالفعل."));
        }
    }
}

QCoro::Task<> Quorvel::acceptInvite(QString token) {
    Guard guard(this);
    QJsonObject body;
    body.insert(QStringLiteral("token"), token);
    try {
        const QJsonValue accepted =
            co_await api_->request(QStringLiteral("/auth/invitations/accept"), QStringLiteral("POST"), body);
        if (!guard) co_return;
        const QJsonArray list = (co_await api_->request(QStringLiteral("/organizations"))).toArray();
        if (!guard) co_return;
        const QString joined =
            accepted.isObject() ? js::text(accepted.toObject(), QStringLiteral("organizationId")) : QString();
        std::optional<QJsonObject> kept;
        for (const auto& record : js::objects(list)) {
            if (!joined.isEmpty() && js::text(record, QStringLiteral("id")) == joined) {
                kept = record;
                break;
            }
        }
        if (kept) {
            organization = kept;
            if (list.size() >= 2) office = true;
            build();
        }
        say(l10n::tr("Uitnodiging geaccepteerd.", "Invitation accepted.", "تم قبول الدعوة."));
    } catch (const std::exception&) {
        if (guard)
            say(l10n::tr("Deze uitnodiging is verlopen, al gebruikt of voor een ander e-mailadres.",
                         "This invitation expired, was already used or is for another email address.",
                         "انتهت صلاحية هذه الدعوة أو تم استخدامها أو أنها لعنوان بريد إلكتروني آخر."));
    }
}

void Quorvel::signedIn(const QJsonObject& org) {
    organization = org;
    prefill.reset();
    build();
    if (pendingInvitation) {
        const QString token = *std::exchange(pendingInvitation, std::nullopt);
        acceptInvite(token);
    }
}

void Quorvel::signedOut() {
    api_->clearSession();
    organization.reset();
    office = false;
    onboarding = false;
    prefill.reset();  // the prefill holds a password: never sign in with it again
    build();
}

void Quorvel::say(const QString& text) {
    if (auto* host = messenger()) host->say(text);
}

}  // namespace quorvel
