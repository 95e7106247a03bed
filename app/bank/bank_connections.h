// "Bank connections": the owner connects the business's bank account through the bank-data
// provider (consent is given on the bank's own page, opened in the browser), sees the state of
// each connection, fetches new transactions and stops a connection, also one still awaiting
// consent. The page reads everything again when the window comes back to the foreground (after the
// owner consented in the browser) and after every action.
#pragma once

#include "bank/bank_rules.h"
#include "core/business.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

namespace bank {
// What the page shows of the provider and the business's connections.
struct ConnectionsView {
    bool available = false;  // the provider list holds ENABLE_BANKING
    bool sandbox = false;    // the provider runs in its test environment
    QStringList banks;
    QList<QJsonObject> connections;  // objects of kind BANK, in the order given
};
// The view from the connections' answer and the bank names (read only when available).
ConnectionsView connectionsView(const QJsonObject& answer, QStringList banks);
// The bank to keep chosen after a reload: the chosen one while still offered, else the first.
QString keptBank(const QString& chosen, const QStringList& banks);
// The label of a connection's status.
QString statusLabel(const QString& status);
}  // namespace bank

class BankConnections : public Page {
    Q_OBJECT
public:
    explicit BankConnections(Business business, QWidget* parent = nullptr);
    ~BankConnections() override;

    // Reads the provider and the connections again.
    Q_INVOKABLE void refresh();
    const bank::ConnectionsView& view() const { return view_; }
    QString chosenBank() const { return chosen_; }

private:
    Job connectBank();
    Job fetch(QString connection);
    Job askDisconnect(QString connection);
    Job stop(QString connection);
    void firstShown() override;
    void render() override;
    void renderConnections();

    Business business_;
    bank::AuthHosts hosts_;
    Loader load_{this};
    bank::ConnectionsView view_;
    QString chosen_;

    QPushButton* refresh_;
    QLabel* heading_;
    QLabel* intro_;
    QLabel* unavailable_;
    QWidget* cards_;
    QVBoxLayout* cardsLayout_;
    QLabel* pickerLabel_;
    QComboBox* picker_;
    QPushButton* continue_;
    QLabel* noBanks_;
    QLabel* pendingHint_;
};

}  // namespace quorvel
