// Sales statements: what the service read from a till report, a sales export or a delivery
// platform's payout statement. A card shows one statement with the checks it failed, lets the owner
// correct the figures as they stand on the statement, and books it; one that cannot be booked (its
// sales are in the books already) the owner sets aside. The page lists all but those set aside.
#pragma once

#include "core/business.h"
#include "ui/load.h"
#include "ui/page_stack.h"
#include "ui/screen.h"

#include <QJsonArray>

#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel {


// The text of a failed check; an unknown code comes back unchanged.
QString checkText(const QString& code);
// A figure of a statement: "€ " and its text with a decimal comma; "–" when absent.
QString statementMoney(const QJsonValue& value);
// The card's title: "{name} · {from} – {to}", the name being the brand, else the platform, else
// "Sales"; an absent date reads "?".
QString statementTitle(const QJsonObject& statement);

// The correctable figures of a statement's kind, in the order the correction dialog asks them.
struct CorrectableField {
    QString key;
    l10n::Text label;
};
QList<CorrectableField> correctableFields(const QString& kind);

class SalesStatementCard : public Screen {
    Q_OBJECT
public:
    SalesStatementCard(Business business, QJsonObject statement, QWidget* parent = nullptr);
    ~SalesStatementCard() override;

    QString id() const;
    QJsonObject statement() const { return statement_; }
    QString state() const { return state_; }

    // Asks for the figures as they stand on the statement in a dialog, and sends them once checked.
    Job correct();

signals:
    // The statement was booked (the card shows it posted).
    void booked();
    // The statement was set aside: it holds no sales to book and no longer waits.
    void wasSetAside();

protected:
    void render() override;

private:
    Job book();
    Job setAside();
    Job sendCorrection(QJsonObject figures);

    Business business_;
    QJsonObject statement_;
    QString state_;
    bool confirmAll9_ = false;

    QFrame* frame_;
    QLabel* title_;
    QGridLayout* figures_;
    QVBoxLayout* checks_;
    QCheckBox* allFood_;
    QPushButton* book_;
    QPushButton* correct_;
    QPushButton* setAside_;
    QLabel* booked_;
};

class SalesStatementsPage : public Page {
    Q_OBJECT
public:
    SalesStatementsPage(Business business, QWidget* parent = nullptr);
    ~SalesStatementsPage() override;

    Job load();
    void take(const QJsonArray& list);
    // The cards shown now, in the list's order.
    QList<SalesStatementCard*> cards() const;

protected:
    void firstShown() override;
    void render() override;

private:
    Business business_;
    Loader load_{this};
    QList<QString> order_;
    QMap<QString, QPointer<SalesStatementCard>> cards_;

    QLabel* intro_;
    QLabel* empty_;
    QVBoxLayout* list_;
};

}  // namespace quorvel
