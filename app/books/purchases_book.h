// The purchase invoices of the chosen period: every booked invoice and receipt with what was paid,
// filtered by "All", "Unpaid" and "Paid"; a row asks for the invoice's source document to be shown.
#pragma once

#include "books/book_page.h"
#include "core/business.h"

#include <QJsonObject>
#include <QList>

namespace quorvel {

class BookTable;

namespace books {
// What is still to pay: gross − paid − credited.
qint64 outstanding(const QJsonObject& invoice);
// The invoices a filter keeps, in their order: "OPEN" (outstanding at least 1 cent and posted),
// "PAID" (outstanding 0 or less), anything else all.
QList<QJsonObject> purchasesFor(const QList<QJsonObject>& invoices, const QString& filter);
}  // namespace books

class PurchasesBook : public BookPage {
    Q_OBJECT
public:
    PurchasesBook(Business business, QWidget* parent = nullptr);

    QString filter() const { return filter_; }
    void setFilter(const QString& key);
    BookTable* table() const { return table_; }
    // The invoices the table holds (the filter applied), in the service's order.
    const QList<QJsonObject>& shownInvoices() const { return shown_; }

    Q_INVOKABLE void reload();

signals:
    // A row with a source document was chosen: the archive item (a document record) to show. A row
    // without one, or whose document the archive no longer holds, asks nothing.
    void documentRequested(const QJsonObject& item);

protected:
    void render() override;

private:
    QWidget* build(const QJsonValue& data);
    void refill();
    Job open(int row);

    Business business_;
    QString filter_ = QStringLiteral("ALL");
    QList<QJsonObject> all_;
    QList<QJsonObject> shown_;
    QWidget* chips_ = nullptr;
    BookTable* table_ = nullptr;
};

}  // namespace quorvel
