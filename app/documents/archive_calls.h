// The archive's calls: the business's documents in one list, and a document's file.
#pragma once

#include "core/business.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

class Api;

namespace documents {

// GET /organizations/{org}/archive: {"items": [...], "counts": {group: n}}.
QCoro::Task<QJsonObject> archive(Business business);

// The path of a document record's file when it is a plain path inside the business ("/documents/12"):
// it starts with one "/", its segments are letters, digits, "-", "_" and inner dots, and it holds no
// "..", no scheme or host, no query or fragment and no escapes. None otherwise.
std::optional<QString> documentPath(const QString& path);

// The bytes of a document record's file: downloaded from the business's own path; a record whose
// "path" is no such path is refused before anything is fetched.
QCoro::Task<QByteArray> documentFile(Business business, QJsonObject record);

}  // namespace documents
}  // namespace quorvel
