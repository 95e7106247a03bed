// The calls of the conversation with the assistant and of the sales statements, as free coroutines
// over Api. They touch no widget and give the records as they came.
#pragma once

#include "core/business.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace quorvel {

class Api;

namespace documents {

// GET /config: "aiProvider" names who reads photographed invoices.
QCoro::Task<QJsonObject> serviceConfig(Api& api);

// GET …/conversations: the business's conversations ("id", "locale").
QCoro::Task<QJsonArray> conversations(Business business);
// POST …/conversations {"locale"}: the conversation in that language ("id").
QCoro::Task<QJsonObject> createConversation(Business business, QString locale);
// GET …/conversations/{conv}: the conversation with its "messages".
QCoro::Task<QJsonObject> conversation(Business business, QString conversation);
// POST …/conversations/{conv}/messages {"message"}: a question; the assistant answers in the conversation.
QCoro::Task<> sendMessage(Business business, QString conversation, QString message);
// POST …/conversations/{conv}/attachments {"documentId"}: a document joins the conversation.
QCoro::Task<> attachDocument(Business business, QString conversation, QString document);
// GET …/conversations/{conv}/documents/{doc}/review: what was read from a document, for review.
QCoro::Task<QJsonObject> documentReview(Business business, QString conversation, QString document);

// GET …/sales-statements: every statement of the business, oldest first.
QCoro::Task<QJsonArray> salesStatements(Business business);
// POST …/sales-statements/{id}/book {"confirmAll9"}.
QCoro::Task<> bookSalesStatement(Business business, QString statement, bool confirmAll9);
// POST …/sales-statements/{id}/correct with one key per corrected figure (a decimal text with a
// point, or null); gives the statement as it now stands.
QCoro::Task<QJsonObject> correctSalesStatement(Business business, QString statement, QJsonObject figures);
// POST …/sales-statements/{id}/set-aside (owner): the statement holds no sales to book; it is kept
// but no longer waits. Gives the statement as it now stands.
QCoro::Task<QJsonObject> setSalesStatementAside(Business business, QString statement);

}  // namespace documents
}  // namespace quorvel
