/*
 * Fetches a business's archive list and a single document's bytes through the business's Api,
 * always on paths under the business's own path. documentFile checks the record's "path" with
 * documentPath before any request. When the check fails it throws a Problem in three languages,
 * and nothing is downloaded.
 */
#include "documents/archive_calls.h"

#include "core/api.h"
#include "core/json.h"

#include <QRegularExpression>

namespace quorvel::documents {

QCoro::Task<QJsonObject> archive(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/archive"));
    co_return answer.toObject();
}

std::optional<QString> documentPath(const QString& path) {
    static const QRegularExpression plain(QStringLiteral("^(/[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*)+$"));
    // Over 300 characters or outside the pattern gives none. For example, "/a/../b" fails because
    // a segment cannot begin with a dot.
    if (path.size() > 300 || !plain.match(path).hasMatch()) return std::nullopt;
    return path;
}

QCoro::Task<QByteArray> documentFile(Business business, QJsonObject record) {
    const auto path = documentPath(js::str(record, QStringLiteral("path")));
    if (!path)
        throw Problem({QStringLiteral("Dit document staat niet bij deze onderneming en wordt niet geopend."),
                       QStringLiteral("This document is not kept with this business and is not opened."),
                       QStringLiteral("هذا المستند غير محفوظ لدى هذه المنشأة ولن يُفتح.")});
    co_return co_await business.api().download(business.path(*path));
}

}  // namespace quorvel::documents
