#include "documents/review_calls.h"

#include "core/api.h"
#include "core/json.h"

#include <QJsonArray>

namespace quorvel::review {

namespace {
QString documentPath(const QString& org, const QString& document) {
    return Api::orgPath(org) + QStringLiteral("/documents/") + Api::segment(document);
}
QString journalPath(const QString& org, const QString& conversation, const QString& journal) {
    return Api::orgPath(org) + QStringLiteral("/conversations/") + Api::segment(conversation) + QStringLiteral("/journals/") +
           Api::segment(journal);
}
const QString post = QStringLiteral("POST");
}  // namespace

QCoro::Task<QJsonObject> config(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/config"));
    co_return answer.toObject();
}

QCoro::Task<QList<QJsonObject>> accounts(Api& api, QString org) {
    const QJsonValue answer = co_await api.request(Api::orgPath(org) + QStringLiteral("/accounts"));
    co_return js::objects(answer.isArray() ? answer.toArray() : js::array(answer.toObject(), QStringLiteral("items")));
}

QCoro::Task<QJsonObject> proposal(Api& api, QString org, QString document) {
    const QJsonValue answer = co_await api.request(documentPath(org, document) + QStringLiteral("/proposal"));
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> analyze(Api& api, QString org, QString document) {
    const QJsonValue answer = co_await api.request(documentPath(org, document) + QStringLiteral("/analyze"), post);
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> createInvoice(Api& api, QString org, QJsonObject body) {
    const QJsonValue answer = co_await api.request(Api::orgPath(org) + QStringLiteral("/invoices"), post, body);
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> draftEntry(Api& api, QString org, QString invoice) {
    const QJsonValue answer = co_await api.request(
        Api::orgPath(org) + QStringLiteral("/invoices/") + Api::segment(invoice) + QStringLiteral("/draft"), post);
    co_return answer.toObject();
}

QCoro::Task<> linkEntry(Api& api, QString org, QString conversation, QString journal) {
    co_await api.request(journalPath(org, conversation, journal) + QStringLiteral("/link"), post, QJsonObject());
}

QCoro::Task<QJsonObject> record(Api& api, QString org, QString conversation, QString document) {
    const QJsonValue answer = co_await api.request(Api::orgPath(org) + QStringLiteral("/conversations/") +
                                                   Api::segment(conversation) + QStringLiteral("/documents/") +
                                                   Api::segment(document) + QStringLiteral("/review"));
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> approve(Api& api, QString org, QString conversation, QString journal, qint64 revision,
                                 QString idempotencyKey) {
    QJsonObject body;
    body.insert(QStringLiteral("revision"), revision);
    body.insert(QStringLiteral("idempotencyKey"), idempotencyKey);
    const QJsonValue answer =
        co_await api.request(journalPath(org, conversation, journal) + QStringLiteral("/approve"), post, body);
    co_return answer.toObject();
}

QCoro::Task<> rejectProposal(Api& api, QString org, QString document) {
    QJsonObject body;
    body.insert(QStringLiteral("reason"), QStringLiteral("NOT_PURCHASE_INVOICE"));
    co_await api.request(documentPath(org, document) + QStringLiteral("/proposal/reject"), post, body);
}

QCoro::Task<> undoAutoPosting(Api& api, QString org, QString document) {
    co_await api.request(documentPath(org, document) + QStringLiteral("/proposal/undo"), post, QJsonObject());
}

}  // namespace quorvel::review
