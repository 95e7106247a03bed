/*
 * Thin coroutine wrappers over the business's API for the handover page. Each builds a path or
 * JSON body, awaits the request and reshapes or checks the answer. read awaits two requests one
 * after the other, the onboarding record and then the evidence list, and merges them into one
 * object with "profile" and "items". No state is kept between calls.
 */
#include "handover/calls.h"

#include "core/api.h"
#include "core/json.h"

#include <QJsonArray>

namespace quorvel::handover {

QCoro::Task<QJsonObject> read(Business business) {
    const QJsonValue record = co_await business.api().request(business.path(u"/onboarding"));
    const QList<QJsonObject> items = co_await business.api().handoverEvidence(business.id());
    QJsonArray list;
    for (const QJsonObject& item : items) list.append(item);
    QJsonObject out;
    out.insert(QStringLiteral("profile"), js::object(record.toObject(), QStringLiteral("profile")));
    out.insert(QStringLiteral("items"), list);
    co_return out;
}

QCoro::Task<> choosePath(Business business, QString path, std::optional<QString> stage) {
    QJsonObject body;
    body.insert(QStringLiteral("path"), path);
    if (stage) body.insert(QStringLiteral("businessStage"), *stage);
    co_await business.api().request(business.path(u"/onboarding/choose"), QStringLiteral("POST"), body);
}

QCoro::Task<> saveCutoverDate(Business business, QString day) {
    QJsonObject body;
    body.insert(QStringLiteral("cutoverDate"), day);
    const QJsonValue answer =
        co_await business.api().request(business.path(u"/onboarding/cutover-date"), QStringLiteral("PUT"), body);
    // The date must come back unchanged. If the answer holds a different or no cutoverDate a
    // Problem is thrown, so the caller never marks that day as saved.
    if (js::str(answer.toObject(), QStringLiteral("cutoverDate")) != day)
        throw Problem({QStringLiteral("Overstapdatum is niet bevestigd"), QStringLiteral("Cutover date was not confirmed"),
                       QStringLiteral("لم يتم تأكيد تاريخ الانتقال")});
}

QCoro::Task<QJsonObject> send(Business business, PickedFile file, QString kind, QString status) {
    // The bytes are moved out of this by-value copy, so the caller's own PickedFile keeps its
    // bytes.
    co_return co_await business.api().uploadHandoverEvidence(business.id(), std::move(file.bytes), file.name, kind, status);
}

}  // namespace quorvel::handover
