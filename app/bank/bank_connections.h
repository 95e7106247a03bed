// "Bank connections": the owner connects the business's bank account through the bank-data
// provider (consent is given on the bank's own page, opened in the browser), sees the state of
// each connection, fetches new transactions and stops a connection, also one still awaiting
// consent. A statement file the bank exported (CAMT.053 or MT940) is imported from here too, picked
// or dropped on the page: it is read aside from the window with its progress shown, refused whole
// with the line where it went wrong, or sent in one go; the page then says how many lines were new
// and how many the service already held. The page reads everything again when the window comes back to the foreground (after the
// owner consented in the browser) and after every action.
#pragma once

#include "bank/bank_rules.h"
#include "bank/statement_import.h"
#include "core/platform.h"
#include "core/business.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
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
    // Imports statement files (the picked or dropped ones), one after the other.
    Job importFiles(QList<PickedFile> files);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Job chooseStatement();
    Job importOne(PickedFile file);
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

    // The statement import: the file being read or sent and how far, and the last one's outcome.
    struct Imported {
        QString file;
        qint64 added = 0, known = 0, duplicates = 0;
    };
    QString importing_;
    int importLines_ = 0;  // 0 while reading
    std::optional<Imported> imported_;
    QLabel* importHeading_;
    QLabel* importHint_;
    QPushButton* importButton_;
    QProgressBar* importProgress_;
    QLabel* importStatus_;
};

}  // namespace quorvel
