// Small readers shared by the ledgers.
// No widgets here.
#pragma once

#include "books/book_period.h"

#include "core/api.h"
#include "core/json.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

namespace quorvel::books {

// The records of an answer that is a list, or of the list under `key` of an answer that is an object.
inline QList<QJsonObject> records(const QJsonValue& answer, const QString& key = {}) {
    if (answer.isArray()) return js::objects(answer.toArray());
    if (key.isEmpty()) return {};
    return js::objects(js::array(js::object(answer), key));
}

// "" for nothing, else the first 10 characters of a member's text form.
inline QString dayOf(const QJsonObject& record, const QString& key) {
    const QJsonValue v = record.value(key);
    if (v.isNull() || v.isUndefined()) return {};
    return jsonText(v).left(10);
}

// A member as text; "" when absent or null.
inline QString textOr(const QJsonObject& record, const QString& key) {
    const QJsonValue v = record.value(key);
    if (v.isNull() || v.isUndefined()) return {};
    return jsonText(v);
}

}  // namespace quorvel::books
