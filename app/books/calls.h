// The calls of the books, as free coroutines over the client: where each book of a business lives
// on the service. They touch no widget and give the answers as the service sent them. Days are
// "YYYY-MM-DD"; a period runs from its first to its last day, both included.
#pragma once

#include "core/business.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

class Api;

namespace books {

// GET …/books/trial-balance?from&to: every account with its opening, movements and closing.
QCoro::Task<QJsonValue> trialBalance(Business business, QString first, QString last);
// GET …/books/accounts/{code}?from&to: the lines of one ledger account.
QCoro::Task<QJsonValue> accountLines(Business business, QString code, QString first, QString last);
// GET …/books/journals?from&to: the journal entries.
QCoro::Task<QJsonValue> journals(Business business, QString first, QString last);
// GET …/books/bank-lines?from&to: the bank statement lines.
QCoro::Task<QJsonValue> bankLines(Business business, QString first, QString last);
// GET …/books/purchase-invoices?from&to: the purchase invoices.
QCoro::Task<QJsonValue> purchaseInvoices(Business business, QString first, QString last);
// GET …/sales-days?from&to: the daily sales (the service reads "to" as the first day left out).
QCoro::Task<QJsonValue> salesDays(Business business, QString first, QString last);
// GET …/vat/{day}: the VAT return of the quarter holding the day.
QCoro::Task<QJsonValue> vatReturn(Business business, QDate day);
// GET …/documents/{id}/record: one document as the archive lists it; none when the business has no
// such document.
QCoro::Task<std::optional<QJsonObject>> documentRecord(Business business, QString id);

}  // namespace books
}  // namespace quorvel
