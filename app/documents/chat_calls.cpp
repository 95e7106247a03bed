/*
 * Wraps the service's conversation, configuration and sales-statement endpoints as coroutines.
 * Each one builds its path, awaits Api::request and turns the answer into a JSON object or array.
 * Calls that change something pass kPost and a JSON body. Calls that only read pass neither, and
 * leave the method to the request's default.
 */
#include "documents/chat_calls.h"

#include "core/api.h"
#include "core/json.h"

namespace quorvel::documents {

namespace {

// The method string shared by every call below that sends a body.
const QString kPost = QStringLiteral("POST");


// The id goes through Api::segment before it is appended under the business path. The message,
// attachment and review paths all extend this one.
QString conversationPath(const Business& business, const QString& conversation) {
    return business.path(u"/conversations/") + Api::segment(conversation);
}

QString statementPath(const Business& business, const QString& statement) {
    return business.path(u"/sales-statements/") + Api::segment(statement);
}

}  // namespace

// Requested directly on the Api rather than under a business path, so it needs no Business.
QCoro::Task<QJsonObject> serviceConfig(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/config"));
    // If the answer is not an object, toObject yields an empty QJsonObject.
    co_return answer.toObject();
}

QCoro::Task<QJsonArray> conversations(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/conversations"));
    co_return answer.toArray();
}

QCoro::Task<QJsonObject> createConversation(Business business, QString locale) {
    QJsonObject body;
    body.insert(QStringLiteral("locale"), locale);
    const QJsonValue answer = co_await business.api().request(business.path(u"/conversations"), kPost, body);
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> conversation(Business business, QString conversation) {
    const QJsonValue answer = co_await business.api().request(conversationPath(business, conversation));
    co_return answer.toObject();
}

// The answer is not read; awaiting only waits for the request to finish.
QCoro::Task<> sendMessage(Business business, QString conversation, QString message) {
    QJsonObject body;
    body.insert(QStringLiteral("message"), message);
    co_await business.api().request(conversationPath(business, conversation) + QStringLiteral("/messages"), kPost, body);
}

QCoro::Task<> attachDocument(Business business, QString conversation, QString document) {
    QJsonObject body;
    body.insert(QStringLiteral("documentId"), document);
    co_await business.api().request(conversationPath(business, conversation) + QStringLiteral("/attachments"), kPost, body);
}

QCoro::Task<QJsonObject> documentReview(Business business, QString conversation, QString document) {
    const QJsonValue answer = co_await business.api().request(conversationPath(business, conversation) + QStringLiteral("/documents/") +
                                                   Api::segment(document) + QStringLiteral("/review"));
    co_return answer.toObject();
}

QCoro::Task<QJsonArray> salesStatements(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/sales-statements"));
    co_return answer.toArray();
}

// The flag goes to the service as a JSON boolean under the same name.
QCoro::Task<> bookSalesStatement(Business business, QString statement, bool confirmAll9) {
    QJsonObject body;
    body.insert(QStringLiteral("confirmAll9"), confirmAll9);
    co_await business.api().request(statementPath(business, statement) + QStringLiteral("/book"), kPost, body);
}

QCoro::Task<QJsonObject> correctSalesStatement(Business business, QString statement, QJsonObject figures) {
    const QJsonValue answer = co_await business.api().request(statementPath(business, statement) + QStringLiteral("/correct"), kPost, figures);
    co_return answer.toObject();
}

// An empty object is passed as the body so that the call can name kPost.
QCoro::Task<QJsonObject> setSalesStatementAside(Business business, QString statement) {
    const QJsonObject nothing;
    const QJsonValue answer = co_await business.api().request(statementPath(business, statement) + QStringLiteral("/set-aside"), kPost, nothing);
    co_return answer.toObject();
}

}  // namespace quorvel::documents
