/*
 * The review card's calls to the service. Each is a coroutine that sends one request through the
 * business's Api and returns the answer as a JSON object, as a list of objects, or nothing. Paths
 * start from the business path, except for the configuration, and each id goes through
 * Api::segment. Reads pass no method, so the request's default applies; writes pass POST, some
 * with an empty JSON body. The calls do not call each other, so the caller sets their order.
 */
#include "documents/review_calls.h"

#include "core/api.h"
#include "core/json.h"

#include <QJsonArray>

namespace quorvel::review {

namespace {
// Shared by every call on one document, so that each one builds the same base path.
QString documentPath(const Business& business, const QString& document) {
    return business.path(u"/documents/") + Api::segment(document);
}
QString journalPath(const Business& business, const QString& conversation, const QString& journal) {
    return business.path(u"/conversations/") + Api::segment(conversation) + QStringLiteral("/journals/") +
           Api::segment(journal);
}
// The method string shared by all write calls.
const QString post = QStringLiteral("POST");
}  // namespace

// This path does not start from the business path. An answer that is not an object comes back as
// an empty object.
QCoro::Task<QJsonObject> config(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/config"));
    co_return answer.toObject();
}

QCoro::Task<QList<QJsonObject>> accounts(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/accounts"));
    // Takes either a bare array or an object whose "items" holds the array.
    co_return js::objects(answer.isArray() ? answer.toArray() : js::array(answer.toObject(), QStringLiteral("items")));
}

QCoro::Task<QJsonObject> proposal(Business business, QString document) {
    const QJsonValue answer = co_await business.api().request(documentPath(business, document) + QStringLiteral("/proposal"));
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> analyze(Business business, QString document) {
    const QJsonValue answer = co_await business.api().request(documentPath(business, document) + QStringLiteral("/analyze"), post);
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> createInvoice(Business business, QJsonObject body) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/invoices"), post, body);
    co_return answer.toObject();
}

// Asks the service for the draft entry of an invoice that already exists, by the invoice's id.
QCoro::Task<QJsonObject> draftEntry(Business business, QString invoice) {
    const QJsonValue answer = co_await business.api().request(
        business.path(u"/invoices/") + Api::segment(invoice) + QStringLiteral("/draft"), post);
    co_return answer.toObject();
}

// Sends an empty JSON object as the body and ignores the answer.
QCoro::Task<> linkEntry(Business business, QString conversation, QString journal) {
    co_await business.api().request(journalPath(business, conversation, journal) + QStringLiteral("/link"), post, QJsonObject());
}

// The record path is keyed by both the conversation and the document.
QCoro::Task<QJsonObject> record(Business business, QString conversation, QString document) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/conversations/") +
                                                   Api::segment(conversation) + QStringLiteral("/documents/") +
                                                   Api::segment(document) + QStringLiteral("/review"));
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> approve(Business business, QString conversation, QString journal, qint64 revision,
                                 QString idempotencyKey) {
    // Body: the revision and the idempotency key, both as given by the caller.
    QJsonObject body;
    body.insert(QStringLiteral("revision"), revision);
    body.insert(QStringLiteral("idempotencyKey"), idempotencyKey);
    const QJsonValue answer =
        co_await business.api().request(journalPath(business, conversation, journal) + QStringLiteral("/approve"), post, body);
    co_return answer.toObject();
}

QCoro::Task<> rejectProposal(Business business, QString document) {
    QJsonObject body;
    // Always sends the same fixed reason; the caller cannot pass another.
    body.insert(QStringLiteral("reason"), QStringLiteral("NOT_PURCHASE_INVOICE"));
    co_await business.api().request(documentPath(business, document) + QStringLiteral("/proposal/reject"), post, body);
}

QCoro::Task<> undoAutoPosting(Business business, QString document) {
    co_await business.api().request(documentPath(business, document) + QStringLiteral("/proposal/undo"), post, QJsonObject());
}

}  // namespace quorvel::review
