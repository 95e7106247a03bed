// Passkeys: made and used on the user's phone. On this computer none is created or used; the page
// lists the account's passkeys and removes them. The security set-up page sends an account that
// must be secured to two-step sign-in and closes once the service reports the account as strong.
#pragma once

#include "ui/load.h"
#include "ui/page_stack.h"

#include <QJsonObject>
#include <QList>

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class Api;
class ListSection;

// Whether this device can create or use passkeys: never on the desktop.
class Passkeys {
public:
    static Passkeys& instance();
    bool available() const { return false; }

private:
    Passkeys() = default;
};

// The word for the user's passkey method in texts ("fingerprint").
QString biometricLabel();

class PasskeysPage : public Page {
    Q_OBJECT
public:
    explicit PasskeysPage(Api& api, QWidget* parent = nullptr);
    ~PasskeysPage() override;

private:
    Job load();
    Job remove(QString id);
    void firstShown() override;
    void render() override;

    Api& api_;
    QList<QJsonObject> passkeys_;
    Loader load_{this};

    QLabel* empty_;
    ListSection* list_;
};

class SecuritySetupPage : public Page {
    Q_OBJECT
public:
    // `required`: the home screen forces the page open; the only way out is a strong account.
    SecuritySetupPage(Api& api, bool required, QWidget* parent = nullptr);
    ~SecuritySetupPage() override;

private:
    Job useAuthenticator();
    Job secure();
    void render() override;

    Api& api_;
    QLabel* icon_;
    QLabel* text_;
    QPushButton* authenticator_;
};

}  // namespace quorvel
