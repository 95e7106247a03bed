/*
 * Turns service JSON into screen text and typed values without failing on a wrong shape. Each js
 * reader checks the member's type and returns a fallback, 0 or an empty value when it does not
 * match.
 */
#include "core/json.h"

#include <QJsonDocument>

#include <cmath>

namespace quorvel {

QString jsonText(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined: return QStringLiteral("null");
        case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::String: return value.toString();
        case QJsonValue::Double: {
            const double d = value.toDouble();
            // Finite whole numbers below 9.0e15 in magnitude print as integers, so 3.0 gives "3".
            // Other numbers use up to 17 significant digits, so 0.5 gives "0.5".
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
                return QString::number(static_cast<qint64>(d));
            return QString::number(d, 'g', 17);
        }
        case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Object:
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

namespace js {

QString str(const QJsonObject& o, const QString& key, const QString& fallback) {
    const auto v = o.value(key);
    return v.isString() ? v.toString() : fallback;
}

QString text(const QJsonObject& o, const QString& key) {
    const auto v = o.value(key);
    // Missing and null members give "" rather than "null". Everything else goes through jsonText,
    // so an id of 42 becomes "42".
    return v.isUndefined() || v.isNull() ? QString() : jsonText(v);
}

bool flag(const QJsonObject& o, const QString& key) {
    const auto v = o.value(key);
    return v.isBool() && v.toBool();
}

qint64 integer(const QJsonObject& o, const QString& key, qint64 fallback) {
    const auto v = o.value(key);
    if (!v.isDouble()) return fallback;
    const double d = v.toDouble();
    // The cast truncates toward zero, so 2.7 gives 2 and -2.7 gives -2. NaN, infinities and
    // magnitudes of 9.0e18 or more give the fallback.
    return std::isfinite(d) && std::fabs(d) < 9.0e18 ? static_cast<qint64>(d) : fallback;
}

qint64 count(const QJsonObject& o, const QString& key) {
    const auto v = o.value(key);
    if (!v.isDouble()) return 0;
    const double d = v.toDouble();
    return std::isfinite(d) && d == std::trunc(d) && d >= 0 && d < 9.0e15 ? static_cast<qint64>(d) : 0;
}

QJsonObject object(const QJsonObject& o, const QString& key) { return o.value(key).toObject(); }
QJsonArray array(const QJsonObject& o, const QString& key) { return o.value(key).toArray(); }
QJsonObject object(const QJsonValue& v) { return v.toObject(); }
QJsonArray array(const QJsonValue& v) { return v.toArray(); }

QList<QJsonObject> objects(const QJsonArray& list) {
    QList<QJsonObject> out;
    for (const auto& v : list)
        if (v.isObject()) out.append(v.toObject());
    return out;
}

}  // namespace js
}  // namespace quorvel
