// The cards in the middle of the owner's home: the money card with the business's cash and what may
// safely be withdrawn, and the tiles that lead to the business's other screens. Also the sheet that
// explains the withdrawable amount, and the evidence helpers of the documents page.
#pragma once

#include "ui/screen.h"

#include <QFrame>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

// A card that acts as a button: a click, Space or Enter emits `clicked`. Unlike a push button it sizes
// itself by the labels laid out in it.
class CardButton : public QFrame {
    Q_OBJECT
public:
    explicit CardButton(const char* role, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The amount of a "withdrawable" object: "netCents", else "cents".
QJsonValue withdrawableAmount(const QJsonObject& withdrawable);
// Whether that amount is below zero (a shortfall).
bool isShortfall(const QJsonObject& withdrawable);

// Explains how the withdrawable amount is made; every amount comes from the service.
QCoro::Task<> showWithdrawableSheet(QWidget* context, QJsonObject withdrawable);

class HomeTiles : public Screen {
    Q_OBJECT
public:
    // `offersPayroll` adds the employees tile (payrollRequested); `offersRecords` makes the cash box
    // a button (recordsRequested).
    HomeTiles(std::optional<QJsonObject> overview, bool offersPayroll = false, bool offersRecords = false,
              QWidget* parent = nullptr);

    void setOverview(std::optional<QJsonObject> overview);

signals:
    void payrollRequested();
    void recordsRequested();

protected:
    void render() override;

private:
    void withdrawableClicked();

    std::optional<QJsonObject> overview_;
    bool offersRecords_;

    CardButton* cashBox_;
    QLabel* cashLabel_;
    QLabel* cashAmount_;
    CardButton* withdrawable_;
    QLabel* withdrawableLabel_;
    QLabel* withdrawableAmount_;
    QPushButton* employees_ = nullptr;
};

}  // namespace quorvel
