// The bank's calls: the business's connections through the bank-data provider, and its open bank
// lines with what is needed to book them. Ids are percent-encoded into the paths.
#pragma once

#include "core/business.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace quorvel::bank {

// GET …/connections: "available" and "connections".
QCoro::Task<QJsonObject> connections(Business business);
// GET …/connections/banks: the bank names the provider offers.
QCoro::Task<QStringList> banks(Business business);
// POST …/connections/bank: "authUrl" and "status" of the new connection.
QCoro::Task<QJsonObject> startConnection(Business business, QString institution);
// POST …/connections/{id}/sync and …/disconnect.
QCoro::Task<> fetchTransactions(Business business, QString connection);
QCoro::Task<> disconnect(Business business, QString connection);

// The five reads of the review page; a failed read gives an empty list.
struct ReviewData {
    QList<QJsonObject> open;
    QList<QJsonObject> partners;
    QList<QJsonObject> employees;  // draft employees left out
    QList<QJsonObject> invoices;
    QList<QJsonObject> missing;
};
QCoro::Task<ReviewData> reviewData(Business business);
// Only the two reads a single booking changes besides its own line: open invoices and missing
// documents (the open lines stay as they are).
QCoro::Task<ReviewData> sideData(Business business);
// POST …/bank/transactions/{id}/book with the choice's body (bookingBody).
QCoro::Task<> book(Business business, QString transaction, QJsonObject choice);

}  // namespace quorvel::bank
