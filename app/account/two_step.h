// Two-step sign-in: besides the password, a six-digit code from an authenticator ("codes") app
// (time-based one-time codes; the service makes the key and checks the codes), with one-time
// recovery codes as the fallback. The page turns it on and off (signing in with a code is the
// sign-in screen's).
#pragma once

#include "ui/load.h"
#include "ui/page_stack.h"

#include <QJsonObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class Api;

class TwoStepPage : public Page {
    Q_OBJECT
public:
    explicit TwoStepPage(Api& api, QWidget* parent = nullptr);
    ~TwoStepPage() override;

private:
    // The parts of the page, built once in this order.
    void buildIntro();
    void buildSetup();
    void buildRecoveryCodes();
    void buildOn();
    void connectActions();
    // Loads the status; a failure goes into the error line as its text form.
    Job load();
    // The actions; a failure of any of them shows the code hint.
    Job turnOn();
    Job confirm();
    Job turnOff();
    void openInCodesApp();
    void firstShown() override;
    void render() override;

    Api& api_;
    std::optional<QJsonObject> status_;
    std::optional<QJsonObject> setup_;
    std::optional<QStringList> recoveryCodes_;
    Loader load_{this};

    QLabel* intro_;
    QLabel* unavailable_;
    QPushButton* turnOn_;

    QWidget* setupBlock_;
    QLabel* step1_;
    QLabel* qr_;
    QPushButton* open_;
    QLabel* orType_;
    QLabel* secret_;
    QLabel* step2_;
    QLineEdit* setupCode_;
    QPushButton* confirm_;

    QWidget* codesBlock_;
    QLabel* done_;
    QLabel* codes_;
    QPushButton* copy_;

    QWidget* onBlock_;
    QLabel* onBadge_;
    QLabel* offHeading_;
    QLabel* passwordLabel_;
    QLineEdit* password_;
    QLabel* offCodeLabel_;
    QLineEdit* offCode_;
    QPushButton* turnOff_;
};

}  // namespace quorvel
