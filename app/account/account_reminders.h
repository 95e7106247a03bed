// The cards at the top of home and the dashboard that nag about an unconfirmed e-mail address and
// recommend securing the account. Read again on first display, whenever the account changes (an
// address confirmed through a link) and whenever the app comes back to the foreground.
#pragma once

#include "ui/screen.h"

#include <QJsonObject>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace quorvel {

class Api;

class AccountReminders : public Screen {
    Q_OBJECT
public:
    explicit AccountReminders(Api& api, QWidget* parent = nullptr);
    ~AccountReminders() override;

    // Whether any card is shown.
    bool showsAny() const;

private:
    Job load();
    Job sendAgain();
    Job secureNow();
    void firstShown() override;
    void render() override;

    Api& api_;
    std::optional<QJsonObject> account_;
    bool sentAgain_ = false;
    bool later_ = false;

    QFrame* emailCard_;
    QLabel* emailTitle_;
    QLabel* emailText_;
    QPushButton* sendAgain_;
    QFrame* securityCard_;
    QLabel* securityTitle_;
    QLabel* securityText_;
    QPushButton* secure_;
    QPushButton* laterButton_;
};

}  // namespace quorvel
