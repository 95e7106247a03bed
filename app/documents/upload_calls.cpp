/*
 * Thin coroutine wrappers over the business's API client for the upload card and the documents
 * page. Each awaits one call and returns its answer, with no try block, so any exception the
 * client throws reaches the caller.
 */
#include "documents/upload_calls.h"

#include "core/api.h"
#include "core/completion.h"

#include <QTimer>

namespace quorvel::documents {

QCoro::Task<QJsonObject> smartUpload(Business business, PickedFile file, std::function<void(qint64, qint64)> progress) {
    co_return co_await business.api().smartUpload(business.id(), std::move(file), std::move(progress));
}

QCoro::Task<QJsonObject> smartUploadState(Business business, QString upload) {
    // An answer that is not a JSON object becomes an empty object through toObject, just as a
    // non-array answer becomes an empty array below.
    const QJsonValue answer = co_await business.api().request(business.path(u"/smart-uploads/") + Api::segment(upload));
    co_return answer.toObject();
}

QCoro::Task<QList<QJsonObject>> receivedEvidence(Business business) {
    co_return co_await business.api().handoverEvidence(business.id());
}

QCoro::Task<QJsonArray> salesStatementsIn(Business business, QString state) {
    const QJsonValue answer =
        co_await business.api().request(business.path(u"/sales-statements?state=") + Api::segment(state));
    co_return answer.toArray();
}

QCoro::Task<QJsonObject> sendEvidence(Business business, PickedFile file, QString kind) {
    co_return co_await business.api().uploadHandoverEvidence(business.id(), std::move(file.bytes), std::move(file.name),
                                                             std::move(kind), QStringLiteral("UNKNOWN"));
}

QCoro::Task<> pause(int ms) {
    Completion<bool> elapsed;
    // The timer is parented to the application object and completes the awaited value once, after
    // ms milliseconds.
    QTimer::singleShot(ms, QCoreApplication::instance(), [elapsed]() mutable { elapsed.complete(true); });
    co_await elapsed;
}

}  // namespace quorvel::documents
