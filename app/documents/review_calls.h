// The calls of the review card, as free coroutines over the client. They touch no widget and give
// the records as the service sent them.
#pragma once

#include "core/business.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace quorvel {

class Api;

namespace review {

// GET /config: "aiProvider" names the reader of documents.
QCoro::Task<QJsonObject> config(Api& api);
// GET /organizations/{org}/accounts: the chart of accounts ("id", "code", "name", "kind").
QCoro::Task<QList<QJsonObject>> accounts(Business business);
// GET /organizations/{org}/documents/{doc}/proposal: the proposal state record.
QCoro::Task<QJsonObject> proposal(Business business, QString document);
// POST /organizations/{org}/documents/{doc}/analyze: a new reading of the document.
QCoro::Task<QJsonObject> analyze(Business business, QString document);
// POST /organizations/{org}/invoices: the purchase invoice made from the document ("id").
QCoro::Task<QJsonObject> createInvoice(Business business, QJsonObject body);
// POST /organizations/{org}/invoices/{invoice}/draft: the invoice's draft journal entry ("id", "status").
QCoro::Task<QJsonObject> draftEntry(Business business, QString invoice);
// POST /organizations/{org}/conversations/{conv}/journals/{journal}/link.
QCoro::Task<> linkEntry(Business business, QString conversation, QString journal);
// GET /organizations/{org}/conversations/{conv}/documents/{doc}/review: the review record.
QCoro::Task<QJsonObject> record(Business business, QString conversation, QString document);
// POST /organizations/{org}/conversations/{conv}/journals/{journal}/approve {revision, idempotencyKey}.
QCoro::Task<QJsonObject> approve(Business business, QString conversation, QString journal, qint64 revision,
                                 QString idempotencyKey);
// POST /organizations/{org}/documents/{doc}/proposal/reject {"reason": "NOT_PURCHASE_INVOICE"}.
QCoro::Task<> rejectProposal(Business business, QString document);
// POST /organizations/{org}/documents/{doc}/proposal/undo: undoes an automatic posting.
QCoro::Task<> undoAutoPosting(Business business, QString document);

}  // namespace review
}  // namespace quorvel
