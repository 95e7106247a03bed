/*
 * Holds the one API client and shows one of five whole screens in a centred column. choose() reads
 * state_, build() swaps a screen in only when its key changes, and make() creates it through the
 * screen factories and wires its signals back here. On first show, restore() resumes any saved
 * session, works out the landing and waits for the start screen's first frame before building the
 * chosen screen; link handling starts only after that. Account links, invitations and screen
 * signals all edit state_ and then call build().
 */
#include "start/quorvel.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "documents/document_viewer.h"
#include "start/account_links.h"
#include "start/brand_start.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>

namespace quorvel {

namespace {
// The widest the column grows while no wide shell is claimed and the start screen is not shown;
// the stretches beside it share the rest.
constexpr int kColumnWidth = 820;
// A start screen that is shown but not drawn (a window still hidden behind others, say) holds the
// next screen back this long at most.
constexpr int kStartFrameWaitMs = 300;

// Completes `drawn` after `start` has painted once, on the next turn, so that frame is finished
// before anything else is built.
class StartFrameWatch : public QObject {
public:
    // Parented to the start screen, so the watch is deleted with it; it shares its completion with
    // the timeout that make() sets.
    StartFrameWatch(QWidget* start, Completion<bool> drawn) : QObject(start), drawn_(std::move(drawn)) {
        start->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            drawn_.complete(true);
        }
        // The event is never swallowed, so the paint still happens; only the first paint completes
        // it, because the filter removes itself.
        return false;
    }

private:
    Completion<bool> drawn_;
};

}  // namespace

Quorvel::Quorvel(QWidget* parent) : QWidget(parent), api_(std::make_unique<Api>(settings().baseAddress)) {
    // Session restore and link handling wait for the first show, so the constructor builds only
    // the start screen, since state_.starting begins true.
    onFirstShow(this, [this] { firstDisplay(); });
    setObjectName(QStringLiteral("root"));
    setAttribute(Qt::WA_StyledBackground);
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

    // Ctrl+Q closes the window from anywhere in it, and with it the program.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setContext(Qt::WindowShortcut);
    connect(quit, &QShortcut::activated, this, [this] { window()->close(); });

    connect(&wideShell(), &Notifier::changed, this, [this] { applyWidthCap(); });
    // On a language change build() resets layout direction and default locale. The screen key does
    // not depend on language, so the current screen stays.
    connect(&appLanguage(), &Notifier::changed, this, [this] { build(); });
    applyWidthCap();
    build();
}

Quorvel::~Quorvel() {
    disconnect(&platform().links(), nullptr, this, nullptr);
    // The screens go after this body, and a wide shell's claim then changes the count once more.
    disconnect(&wideShell(), nullptr, this, nullptr);
    api_->close();
}

QString Quorvel::screenName() const {
    switch (shown_) {
        case Shown::Start: return QStringLiteral("start");
        case Shown::Onboarding: return QStringLiteral("onboarding");
        case Shown::Office: return QStringLiteral("office");
        case Shown::SignIn: return QStringLiteral("sign-in");
        case Shown::Home: break;
    }
    return QStringLiteral("home");
}

void Quorvel::applyWidthCap() {
    // The start screen fills the window with the brand colour; the rest sits in the column.
    const bool full = wideShell().value() >= 1 || shown_ == Shown::Start;
    column_->setMaximumWidth(full ? QWIDGETSIZE_MAX : kColumnWidth);
}

Job Quorvel::firstDisplay() {
    co_await restore();
    listenForLinks();
}

// The order sets priority: starting beats onboarding, which beats the rest. Without an
// organization the office flag picks between office and sign-in.
Quorvel::Shown Quorvel::choose() const {
    if (state_.starting) return Shown::Start;
    if (state_.onboarding) return Shown::Onboarding;
    if (!state_.organization) return state_.office ? Shown::Office : Shown::SignIn;
    return Shown::Home;
}

QWidget* Quorvel::make(Shown which) {
    auto& f = screenFactories();
    RootScreen* screen = nullptr;
    switch (which) {
        case Shown::Start: {
            auto* start = new BrandStart;
            // Each new start screen gets a fresh completion, so its first-frame wait is its own.
            startDrawn_ = Completion<bool>();
            new StartFrameWatch(start, startDrawn_);
            // Without a paint within kStartFrameWaitMs the timer completes it with false;
            // restore() only waits and does not look at the value.
            QTimer::singleShot(kStartFrameWaitMs, start, [drawn = startDrawn_]() mutable { drawn.complete(false); });
            return start;
        }
        case Shown::Onboarding: screen = f.onboarding(*api_); break;
        case Shown::Office: screen = f.office(*api_); break;
        case Shown::SignIn: screen = f.signIn(*api_, state_.prefill); break;
        case Shown::Home: screen = f.home(*api_, *state_.organization, state_.office); break;
    }
    // Each whole screen tells what happened through the signals of its base.
    connect(screen, &RootScreen::signedIn, this, &Quorvel::signedIn);
    connect(screen, &RootScreen::bookkeeperSignedIn, this, &Quorvel::toOffice);
    connect(screen, &RootScreen::signedOut, this, &Quorvel::signedOut);
    connect(screen, &RootScreen::backToOfficeRequested, this, &Quorvel::backToOffice);
    connect(screen, &RootScreen::finished, this, &Quorvel::onboardingFinished);
    return screen;
}

void Quorvel::onboardingFinished() {
    state_.onboarding = false;
    // Setting starting brings the start screen back while restore() works out the new landing and
    // waits for its first frame.
    state_.starting = true;
    build();
    restore();
}

void Quorvel::toOffice() {
    state_.office = true;
    state_.prefill.reset();  // a later sign-out must never sign in again by itself
    build();
}

void Quorvel::backToOffice() {
    state_.organization.reset();
    build();
}

void Quorvel::build() {
    const bool rtl = appLanguage().value() == AppLanguage::ar;
    QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    QLocale::setDefault(QLocale(l10n::code()));

    const Shown which = choose();
    QString key = QString::number(int(which));
    // The key tells whether a new screen is needed. Example: sign-in at prefill generation 2 gives
    // "3:2", and the home of business 42 reached from the office gives "4:42:office".
    if (which == Shown::SignIn) key += QLatin1Char(':') + QString::number(prefillGeneration_);
    if (which == Shown::Home)
        key += QLatin1Char(':') + js::text(*state_.organization, QStringLiteral("id")) +
               (state_.office ? QStringLiteral(":office") : QString());
    // Same key and a live screen means nothing is rebuilt. screen_ is a guarded pointer, so a
    // screen deleted elsewhere forces a new one.
    if (key == screenKey_ && screen_) return;

    QWidget* next = make(which);
    // A cross-fade happens only when entering or leaving the start screen, and only if a screen
    // was shown before.
    const bool fade = (shown_ == Shown::Start) != (which == Shown::Start) && screen_;
    QWidget* previous = screen_;
    pages_->popToFirst();
    auto* layout = static_cast<QStackedLayout*>(screenHost_->layout());
    layout->addWidget(next);
    layout->setCurrentWidget(next);
    screen_ = next;
    screenKey_ = key;
    shown_ = which;
    applyWidthCap();
    // crossFade() snapshots the old screen before it is removed, hidden and deleted later, so the
    // picture is taken while it still exists.
    if (previous) {
        if (fade) crossFade(previous);
        layout->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
    emit screenChanged(screenName());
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
    // The label owns the effect and the animation, so deleting it after the 350 ms fade frees all
    // three.
    connect(animation, &QPropertyAnimation::finished, shot, &QObject::deleteLater);
    animation->start();
}

void Quorvel::apply(const Landing& landing) {
    state_.onboarding = landing.kind == Landing::Onboarding;
    // Coming to a home from the office keeps office true, which the home factory receives as its
    // way back.
    state_.office = landing.kind == Landing::Office || landing.viaOffice;
    state_.organization = landing.kind == Landing::Home ? landing.organization : std::nullopt;
}

Job Quorvel::restore() {
    // Without a restored session the state is left as it is, and only the wait below runs.
    const bool restored = co_await api_->restoreSession();
    if (restored) {
        bool failed = false;
        try {
            apply(co_await land(*api_, true));
        } catch (const std::exception&) {
            failed = true;
        }
        // Any failure while landing resets state with an empty landing and drops the saved
        // session, so the user signs in afresh.
        if (failed) {
            apply(Landing{});
            co_await api_->clearSession();
        }
    }
    // The start screen's first frame comes first: the window shows at once, and the next screen is
    // built after it.
    const Completion<bool> startDrawn = startDrawn_;
    // The local copy keeps waiting for the start screen that was current when the wait began, even
    // if make() later puts a new completion in startDrawn_.
    co_await startDrawn;
    state_.starting = false;
    build();
}

void Quorvel::listenForLinks() {
    auto& links = platform().links();
    connect(&links, &LinkSource::linkReceived, this, [this](const QString& link) { openLink(link); },
            Qt::AutoConnection);
    // A link the program was started with is handled here, after the session restore in
    // firstDisplay().
    if (const auto start = links.startLink()) openLink(*start);
}

Job Quorvel::openLink(QString address) {
    const auto link = AccountLink::parse(address);
    if (!link) co_return;
    if (link->kind == QLatin1String("reset-password")) {
        const QVariant result = co_await pages_->push(screenFactories().setPassword(*api_, link->token));
        // Leaving the page without a saved password gives no prefill, and nothing changes.
        if (!result.canConvert<SignInPrefill>()) co_return;
        // As a sign-out: whoever was signed in on this computer is signed out first.
        if (api_->cookie || api_->token || state_.organization) co_await api_->clearSession();
        apply(Landing{});
        state_.prefill = result.value<SignInPrefill>();
        // A new generation changes the sign-in key, so sign-in is rebuilt with the prefill even
        // when it is already shown.
        ++prefillGeneration_;
        build();
    } else if (link->kind == QLatin1String("invite")) {
        // Without an organization the token waits in pendingInvitation, and signedIn() accepts it
        // after the next sign-in.
        if (!state_.organization) {
            state_.pendingInvitation = link->token;
            say(l10n::tr("Log in met het uitgenodigde e-mailadres; daarna accepteren we de uitnodiging.",
                         "Sign in with the invited email address; we will then accept the invitation.",
                         "سجّل الدخول بعنوان البريد الإلكتروني المدعو؛ ثم سنقبل الدعوة."));
        } else {
            co_await acceptInvite(link->token);
        }
    } else {
        QJsonObject body;
        body.insert(QStringLiteral("token"), link->token);
        bool confirmed = true;
        try {
            co_await api_->request(QStringLiteral("/auth/email/confirm"), QStringLiteral("POST"), body);
        } catch (const std::exception&) {
            confirmed = false;
        }
        if (confirmed) {
            accountChanged().add(1);
            say(l10n::tr("Je e-mailadres is bevestigd.", "Your email address is confirmed.",
                         "تم تأكيد عنوان بريدك الإلكتروني."));
        } else {
            say(l10n::tr("Deze link is verlopen of al gebruikt.", "This link expired or was already used.",
                         "انتهت صلاحية هذا الرابط أو تم استخدامه بالفعل."));
        }
    }
}

Job Quorvel::acceptInvite(QString token) {
    QJsonObject body;
    body.insert(QStringLiteral("token"), token);
    QJsonValue accepted;
    bool refused = false;
    try {
        accepted = co_await api_->request(QStringLiteral("/auth/invitations/accept"), QStringLiteral("POST"), body);
    } catch (const std::exception&) {
        refused = true;
    }
    if (refused) {
        // Only a refusal of the acceptance itself means the invitation is spent.
        say(l10n::tr("Deze uitnodiging is verlopen, al gebruikt of voor een ander e-mailadres.",
                     "This invitation expired, was already used or is for another email address.",
                     "انتهت صلاحية هذه الدعوة أو تم استخدامها أو أنها لعنوان بريد إلكتروني آخر."));
        co_return;
    }
    say(l10n::tr("Uitnodiging geaccepteerd.", "Invitation accepted.", "تم قبول الدعوة."));
    // The joined business comes from the response's organizationId. A non-object response or a
    // missing id leaves the screen as it is.
    const QString joined = accepted.isObject() ? js::text(accepted.toObject(), QStringLiteral("organizationId")) : QString();
    if (joined.isEmpty()) co_return;
    std::optional<Landing> landing;
    try {
        // Example: joining b while a member of three businesses lands on b's home with viaOffice
        // true, so apply() also keeps the way back to the office.
        landing = co_await land(*api_, false, joined);
    } catch (const std::exception& e) {
        say(errorText(e));
    }
    // Only the business that was joined is opened; anything else keeps the screen as it is.
    if (!landing || landing->kind != Landing::Home ||
        js::text(*landing->organization, QStringLiteral("id")) != joined)
        co_return;
    apply(*landing);
    build();
}

void Quorvel::signedIn(const QJsonObject& org) {
    state_.organization = org;
    state_.prefill.reset();
    build();
    if (state_.pendingInvitation) {
        // The token is taken out before accepting, so it is tried at most once even if the
        // acceptance fails.
        const QString token = *std::exchange(state_.pendingInvitation, std::nullopt);
        acceptInvite(token);
    }
}

void Quorvel::signedOut() {
    // The session is cleared without waiting; state and screen change at once.
    api_->clearSession();
    apply(Landing{});
    state_.prefill.reset();  // the prefill holds a password: never sign in with it again
    build();
}

void Quorvel::say(const QString& text) {
    if (auto* host = messenger()) host->say(text);
}

}  // namespace quorvel
