// The sign-in screen as the root shows it: in a window at least 1000 logical pixels wide a
// two-column page with the product panel beside the form, otherwise the form alone. There is one
// form, moved between the two layouts, so that what the user typed survives a resize.
#pragma once

#include "ui/navigation.h"
#include "core/observable.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace quorvel {

class Api;
class Login;

class DesktopSignIn : public RootScreen {
    Q_OBJECT
public:
    // The window width from which the wide layout is used.
    static constexpr int wideFrom = 1000;

    explicit DesktopSignIn(Api& api, std::optional<SignInPrefill> prefill = std::nullopt, QWidget* parent = nullptr);
    ~DesktopSignIn() override;

    Login* login() const { return login_; }
    bool wide() const { return wide_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void watchWindow();
    void scheduleLayout();
    void applyLayout();

    Login* login_;
    QStackedLayout* layouts_;
    QWidget* narrow_;
    QVBoxLayout* narrowSlot_;
    QWidget* wideLayout_;
    QVBoxLayout* wideSlot_;
    QPointer<QWidget> watched_;
    bool wide_ = false;
    bool scheduled_ = false;
    std::optional<WideShellClaim> claim_;
};

}  // namespace quorvel
