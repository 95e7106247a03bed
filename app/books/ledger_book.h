// The general ledger: the trial balance of the chosen period (opening, movements and closing per
// account); a row opens the account's own book on the section's page stack, with its lines and
// running balance between its opening and closing balances.
#pragma once

#include "books/book_page.h"
#include "core/business.h"
#include "ui/page_stack.h"

#include <QJsonObject>
#include <QList>

class QHBoxLayout;

namespace quorvel {

class BookTable;

class LedgerBook : public BookPage {
    Q_OBJECT
public:
    LedgerBook(Business business, QWidget* parent = nullptr);
    BookTable* table() const { return table_; }
    const QList<QJsonObject>& accounts() const { return accounts_; }
    // Opens the account of a row (its index in accounts()).
    Job openAccount(int row);
    Q_INVOKABLE void reload();

private:
    QWidget* build(const QJsonValue& data);

    Business business_;
    QList<QJsonObject> accounts_;
    BookTable* table_ = nullptr;
};

// One account's lines in the chosen period, pushed over the ledger.
class AccountBook : public Page {
    Q_OBJECT
public:
    AccountBook(const Business& business, QString code, QString name, QWidget* parent = nullptr);
    BookPage* book() const { return book_; }
    BookTable* table() const { return table_; }
    Q_INVOKABLE void reload();

protected:
    void render() override;

private:
    QWidget* build(const QJsonValue& data);
    void renderStats();

    QString code_;
    qint64 opening_ = 0;
    qint64 closing_ = 0;
    BookPage* book_;
    QWidget* content_ = nullptr;
    QHBoxLayout* stats_ = nullptr;
    BookTable* table_ = nullptr;
};

}  // namespace quorvel
