// Reading records from the service without ever throwing on a wrong shape: a missing or mistyped
// member gives the default.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace quorvel {

// The text form of a value as screens show it: texts as they are, whole numbers without ".0",
// "true"/"false", "null", objects and lists as compact JSON.
QString jsonText(const QJsonValue& value);

namespace js {
QString str(const QJsonObject& o, const QString& key, const QString& fallback = {});
// The text form of any member, "" when missing (ids travel as numbers or texts).
QString text(const QJsonObject& o, const QString& key);
bool flag(const QJsonObject& o, const QString& key);  // only the boolean true counts
qint64 integer(const QJsonObject& o, const QString& key, qint64 fallback = 0);
// A count: a whole number of 0 or more; anything else (missing, negative, fractional, huge, not a
// number) counts as 0.
qint64 count(const QJsonObject& o, const QString& key);
QJsonObject object(const QJsonObject& o, const QString& key);
QJsonArray array(const QJsonObject& o, const QString& key);
QJsonObject object(const QJsonValue& v);
QJsonArray array(const QJsonValue& v);
// The objects of a list; anything else in it is skipped.
QList<QJsonObject> objects(const QJsonArray& list);
}  // namespace js

}  // namespace quorvel
