// The page a password-reset link opens: a new password, typed twice, sent with the link's token.
// It closes with {"email", "password"} so that the sign-in form signs the user in at once.
#pragma once

#include "ui/page_stack.h"

#include <QCoro/QCoroTask>

class QAction;
class QLabel;
class QLineEdit;

namespace quorvel {

class Api;
class BusyButton;
class MessageLine;

class SetPasswordPage : public Page {
    Q_OBJECT
public:
    SetPasswordPage(Api& api, QString token, QWidget* parent = nullptr);
    ~SetPasswordPage() override;

    QCoro::Task<> save();

private:
    void render();

    Api& api_;
    QString token_;
    bool busy_ = false;
    bool hidden_ = true;
    QString error_;

    QLabel* intro_;
    QLabel* newLabel_;
    QLineEdit* password_;
    QAction* eye_;
    QLabel* repeatLabel_;
    QLineEdit* repeat_;
    MessageLine* errorLine_;
    BusyButton* save_;
};

}  // namespace quorvel
