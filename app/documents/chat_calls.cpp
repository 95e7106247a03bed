#include "documents/chat_calls.h"

#include "core/api.h"
#include "core/json.h"

namespace quorvel::documents {

namespace {

const QString kPost = QStringLiteral("POST");


QString conversationPath(const QString& org, const QString& conversation) {
    return Api::orgPath(org) + QStringLiteral("/conversations/") + Api::segment(conversation);
}

QString statementPath(const QString& org, const QString& statement) {
    return Api::orgPath(org) + QStringLiteral("/sales-statements/") + Api::segment(statement);
}

}  // namespace

QCoro::Task<QJsonObject> serviceConfig(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/config"));
    co_return answer.toObject();
}

QCoro::Task<QJsonArray> conversations(Api& api, QString org) {
    const QJsonValue answer = co_await api.request(Api::orgPath(org) + QStringLiteral("/conversations"));
    co_return answer.toArray();
}

QCoro::Task<QJsonObject> createConversation(Api& api, QString org, QString locale) {
    QJsonObject body;
    body.insert(QStringLiteral("locale"), locale);
    const QJsonValue answer = co_await api.request(Api::orgPath(org) + QStringLiteral("/conversations"), kPost, body);
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> conversation(Api& api, QString org, QString conversation) {
    const QJsonValue answer = co_await api.request(conversationPath(org, conversation));
    co_return answer.toObject();
}

QCoro::Task<> sendMessage(Api& api, QString org, QString conversation, QString message) {
    QJsonObject body;
    body.insert(QStringLiteral("message"), message);
    co_await api.request(conversationPath(org, conversation) + QStringLiteral("/messages"), kPost, body);
}

QCoro::Task<> attachDocument(Api& api, QString org, QString conversation, QString document) {
    QJsonObject body;
    body.insert(QStringLiteral("documentId"), document);
    co_await api.request(conversationPath(org, conversation) + QStringLiteral("/attachments"), kPost, body);
}

QCoro::Task<QJsonObject> documentReview(Api& api, QString org, QString conversation, QString document) {
    const QJsonValue answer = co_await api.request(conversationPath(org, conversation) + QStringLiteral("/documents/") +
                                                   Api::segment(document) + QStringLiteral("/review"));
    co_return answer.toObject();
}

QCoro::Task<QJsonArray> salesStatements(Api& api, QString org) {
    const QJsonValue answer = co_await api.request(Api::orgPath(org) + QStringLiteral("/sales-statements"));
    co_return answer.toArray();
}

QCoro::Task<> bookSalesStatement(Api& api, QString org, QString statement, bool confirmAll9) {
    QJsonObject body;
    body.insert(QStringLiteral("confirmAll9"), confirmAll9);
    co_await api.request(statementPath(org, statement) + QStringLiteral("/book"), kPost, body);
}

QCoro::Task<QJsonObject> correctSalesStatement(Api& api, QString org, QString statement, QJsonObject figures) {
    const QJsonValue answer = co_await api.request(statementPath(org, statement) + QStringLiteral("/correct"), kPost, figures);
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> setSalesStatementAside(Api& api, QString org, QString statement) {
    const QJsonObject nothing;
    const QJsonValue answer = co_await api.request(statementPath(org, statement) + QStringLiteral("/set-aside"), kPost, nothing);
    co_return answer.toObject();
}

}  // namespace quorvel::documents
