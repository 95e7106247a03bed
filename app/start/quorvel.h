// The root: owns the one API client, decides which whole screen is shown (start, onboarding,
// office, sign-in, home), acts on account links and invitations, and shows snack-bar messages.
#pragma once

#include "screens.h"

#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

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

    // The screen chosen now: "start", "onboarding", "office", "sign-in" or "home".
    QString screenName() const { return screenName_; }
    QWidget* screen() const { return screen_; }

    QCoro::Task<> restore();
    void listenForLinks();
    QCoro::Task<> openLink(QString address);
    QCoro::Task<> acceptInvite(QString token);
    void signedIn(const QJsonObject& organization);
    void signedOut();
    void say(const QString& text);

    // Root state.
    bool starting = true;
    bool office = false;
    bool onboarding = false;
    std::optional<QJsonObject> organization;
    std::optional<QString> pendingInvitation;
    std::optional<QVariantMap> prefill;

signals:
    void screenChanged(const QString& name);

private:
    void build();
    void applyWidthCap();
    void crossFade(QWidget* from);
    QCoro::Task<> firstDisplay();

    std::unique_ptr<Api> api_;
    QWidget* column_;
    QHBoxLayout* row_;
    QWidget* screenHost_;
    PageStack* pages_;
    SnackBarHost* snackBars_;
    QPointer<QWidget> screen_;
    QString screenName_;
    QString screenKey_;
    int prefillGeneration_ = 0;
};

}  // namespace quorvel
