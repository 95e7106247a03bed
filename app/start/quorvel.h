// The root: owns the one API client, decides which whole screen is shown (start, onboarding,
// office, sign-in, home), acts on account links and invitations, and shows snack-bar messages.
#pragma once

#include "core/completion.h"
#include "ui/job.h"
#include "ui/navigation.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;

namespace quorvel {

class Api;
class PageStack;
class SnackBarHost;

class Quorvel : public QWidget {
    Q_OBJECT
public:
    explicit Quorvel(QWidget* parent = nullptr);
    ~Quorvel() override;

    Api& api() { return *api_; }
    PageStack& pages() { return *pages_; }
    SnackBarHost& snackBars() { return *snackBars_; }

    // The five whole screens; exactly one is shown.
    enum class Shown { Start, Onboarding, Office, SignIn, Home };

    // What decides the screen. Only the root changes it.
    struct State {
        bool starting = true;
        bool office = false;      // the bookkeeper's office (or the way back to it from a home)
        bool onboarding = false;
        std::optional<QJsonObject> organization;
        std::optional<QString> pendingInvitation;
        std::optional<SignInPrefill> prefill;  // sign in once with these, after a new password
    };
    const State& state() const { return state_; }
    Shown shown() const { return shown_; }
    // The screen chosen now: "start", "onboarding", "office", "sign-in" or "home".
    QString screenName() const;
    QWidget* screen() const { return screen_; }

    Job restore();
    void listenForLinks();
    Job openLink(QString address);
    Job acceptInvite(QString token);
    void say(const QString& text);
    // Tests: a prefill as a new-password page leaves it.
    void setPrefill(std::optional<SignInPrefill> prefill) { state_.prefill = std::move(prefill); }

public slots:
    // What the whole screens tell (see navigation.h).
    void signedIn(const QJsonObject& organization);
    void signedOut();

signals:
    void screenChanged(const QString& name);

private slots:
    void toOffice();
    void backToOffice();
    void onboardingFinished();

private:
    void apply(const Landing& landing);
    void build();
    Shown choose() const;
    QWidget* make(Shown which);
    void applyWidthCap();
    void crossFade(QWidget* from);
    Job firstDisplay();

    std::unique_ptr<Api> api_;
    QWidget* column_;
    QHBoxLayout* row_;
    QWidget* screenHost_;
    PageStack* pages_;
    SnackBarHost* snackBars_;
    QPointer<QWidget> screen_;
    State state_;
    Shown shown_ = Shown::Start;
    QString screenKey_;
    int prefillGeneration_ = 0;
    // Completes once the start screen now shown has drawn its first frame.
    Completion<bool> startDrawn_;
};

}  // namespace quorvel
