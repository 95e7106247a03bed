// The sign-in form: sign in with an e-mail address or phone number and a password, create an
// account with the same form when the service allows sign-up, answer a two-step code, ask for a
// password-reset link, and request a first business for a new account. Once it knows where the
// user belongs it hands over: one business to `signedIn`, several or a bookkeeper's profile to the
// bookkeeper callback.
#pragma once

#include "ui/navigation.h"
#include "ui/screen.h"

#include <QCoro/QCoroTask>

#include <optional>

class QCheckBox;
class QRadioButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QAction;

class QVBoxLayout;

namespace quorvel {

class Api;
class PasswordField;

// Asks whether a new account should be made for `email`: true only for "Create account".
QCoro::Task<bool> confirmNewAccount(QWidget* context, QString email);

class Login : public Screen {
    Q_OBJECT
public:
    explicit Login(Api& api, std::optional<SignInPrefill> prefill = std::nullopt, QWidget* parent = nullptr);
    ~Login() override;

    // The primary button in the sign-in modes (and Enter in the password field).
    Job enter();
    // The primary button in reset mode.
    Job sendReset();
    // The button of the business request.
    Job requestBusiness();
    // "Forgot password?" / "Back to sign in".
    void toggleReset();

    bool registration() const { return registration_; }
    bool resetMode() const { return resetMode_; }
    bool businessMode() const { return businessMode_; }

signals:
    // The account works in `organization` (its one business, or the one just requested).
    void signedIn(const QJsonObject& organization);
    // A bookkeeper, or an account with several businesses: to the office.
    void bookkeeperSignedIn();

private:
    // The parts of the screen, built once in this order.
    void buildTop(QVBoxLayout* layout);
    void buildBrand(QVBoxLayout* layout);
    void buildForm(QVBoxLayout* layout);
    void buildBusinessRequest(QVBoxLayout* layout);
    void buildLines(QVBoxLayout* layout);
    void connectActions();
    Job signIn();
    Job reset(QString email);
    Job request(QString name, QString legalForm);
    Job loadConfig();
    void firstShown() override;
    void render() override;
    void keyPressEvent(QKeyEvent* event) override;

    Api& api_;
    std::optional<SignInPrefill> prefill_;

    bool registration_ = false;
    bool resetMode_ = false;
    bool businessMode_ = false;
    QString legalForm_ = QStringLiteral("EENMANSZAAK");

    QWidget* top_;
    QWidget* brand_;
    QWidget* form_;
    QToolButton* language_;
    QLabel* brandName_;
    QLabel* tagline_;
    QLabel* title_;
    QLabel* identifierLabel_;
    QLineEdit* identifier_;
    QWidget* passwordBlock_;
    QLabel* passwordLabel_;
    PasswordField* password_;
    QCheckBox* saveSignIn_;
    QLabel* sessionNote_;
    QPushButton* primary_;
    QLabel* hint_;
    QPushButton* toggleReset_;

    QWidget* business_;
    QLabel* businessTitle_;
    QLabel* businessNameLabel_;
    QLineEdit* businessName_;
    QLabel* legalFormLabel_;
    QRadioButton* soleProprietorship_;
    QRadioButton* partnership_;
    QPushButton* requestBusiness_;
};

}  // namespace quorvel
