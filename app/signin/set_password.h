// The page a password-reset link opens: a new password, typed twice, sent with the link's token.
// It closes with a SignInPrefill so that the sign-in form signs the user in at once.
#pragma once

#include "ui/page_stack.h"

#include <QCoro/QCoroTask>

class QLabel;
class QLineEdit;

namespace quorvel {

class Api;
class BusyButton;
class PasswordField;

class SetPasswordPage : public Page {
    Q_OBJECT
public:
    SetPasswordPage(Api& api, QString token, QWidget* parent = nullptr);
    ~SetPasswordPage() override;

    Job save();

private:
    Job send(QString password);
    void firstShown() override;
    void render() override;

    Api& api_;
    QString token_;

    QLabel* intro_;
    QLabel* newLabel_;
    PasswordField* password_;
    QLabel* repeatLabel_;
    QLineEdit* repeat_;
    BusyButton* save_;
};

}  // namespace quorvel
