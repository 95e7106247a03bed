// The JSON readers take any record the service may send without throwing or crashing, and give the
// type they promise.
#include "core/json.h"

#include <QJsonDocument>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // QJsonDocument::object() of a document that is no object, including one that failed to parse,
    // is an empty object, so root is never undefined.
    const QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    namespace js = quorvel::js;
    (void)quorvel::jsonText(root);
    // The records of the root read as an array are joined with the root read as one object, so
    // each reader meets both shapes of root.
    for (const QJsonObject& record : js::objects(js::array(root)) + QList<QJsonObject>{js::object(root)}) {
        // Each reader is called with every key the record holds, so each meets whatever JSON type
        // sits under that key.
        for (const QString& key : record.keys()) {
            (void)js::str(record, key);
            (void)js::text(record, key);
            (void)js::flag(record, key);
            (void)js::integer(record, key, -1);
            (void)js::objects(js::array(record, key));
            (void)js::object(record, key).keys();
            (void)quorvel::jsonText(record.value(key));
        }
        (void)js::integer(record, QStringLiteral("missing"));
    }
    return 0;
}
