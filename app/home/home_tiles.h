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

class Api;

// A card that acts as a button: a click, Space or Enter runs `onClick`. Unlike a push button it sizes
// itself by the labels laid out in it.
class CardButton : public QFrame {
public:
    explicit CardButton(const char* role, QWidget* parent = nullptr);
    std::function<void()> onClick;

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

// The name of an evidence kind in the current language.
QString evidenceTitle(const QString& kind);
// The file extensions offered when picking evidence of a kind.
QStringList evidenceExtensions(const QString& kind);
// Picks one file (or a photo) and uploads it as handover evidence of `kind`; says how it went in a
// snack bar and runs `reload` after a success. Cancelling ends quietly.
QCoro::Task<> addEvidence(Api& api, QString org, QString kind, std::function<void()> reload, bool camera = false);

class HomeTiles : public Screen {
    Q_OBJECT
public:
    // A callback left empty leaves out the tile it would serve.
    HomeTiles(Api& api, QString org, std::optional<QJsonObject> overview, std::function<void()> payroll,
              std::function<void()> records, std::function<void()> refresh, QWidget* parent = nullptr);

    void setOverview(std::optional<QJsonObject> overview);

protected:
    void render() override;

private:
    void withdrawableClicked();

    Api& api_;
    QString org_;
    std::optional<QJsonObject> overview_;
    std::function<void()> payroll_;
    std::function<void()> records_;
    std::function<void()> refresh_;

    CardButton* cashBox_;
    QLabel* cashLabel_;
    QLabel* cashAmount_;
    CardButton* withdrawable_;
    QLabel* withdrawableLabel_;
    QLabel* withdrawableAmount_;
    QPushButton* employees_ = nullptr;
};

}  // namespace quorvel
