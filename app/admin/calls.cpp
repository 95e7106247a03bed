/*
 * Thin wrappers that turn the control panel's calls into requests on Api. Each one awaits
 * api.request or api.download and hands back the answer in the shape the panel reads. The business
 * id and evidence id are percent-encoded before they go into a path, so an id that contains a
 * slash or a space stays a single path segment.
 */
#include "admin/calls.h"

#include "core/api.h"

#include <QUrl>

namespace quorvel::admin {

QCoro::Task<QJsonObject> me(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/admin/me"));
    // A QJsonValue that is not an object gives an empty QJsonObject here. The same holds for
    // toArray below, so callers get an empty result rather than an error.
    co_return answer.toObject();
}

QCoro::Task<QJsonArray> organizations(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/admin/organizations"));
    co_return answer.toArray();
}

QCoro::Task<> createAccount(Api& api, QVariantMap form) {
    QJsonObject body;
    // Email and business name are trimmed, so an address typed with a trailing space is stored
    // without it. The legal form is sent exactly as it was chosen.
    body.insert(QStringLiteral("email"), form.value(QStringLiteral("email")).toString().trimmed());
    body.insert(QStringLiteral("businessName"), form.value(QStringLiteral("businessName")).toString().trimmed());
    body.insert(QStringLiteral("legalForm"), form.value(QStringLiteral("legalForm")).toString());
    co_await api.request(QStringLiteral("/admin/accounts"), QStringLiteral("POST"), body);
}

QCoro::Task<QByteArray> evidenceFile(Api& api, QString org, QString evidence) {
    const QString path = QStringLiteral("/admin/organizations/") + QString::fromUtf8(QUrl::toPercentEncoding(org)) +
                         QStringLiteral("/evidence/") + QString::fromUtf8(QUrl::toPercentEncoding(evidence));
    co_return co_await api.download(path);
}

QCoro::Task<> send(Api& api, QString org, QString tail, QVariantMap form) {
    QJsonObject body;
    // Every value is sent through QVariant::toString. A number or a bool in the form therefore
    // arrives at the service as text.
    for (auto it = form.cbegin(); it != form.cend(); ++it) body.insert(it.key(), it.value().toString());
    const QString path = QStringLiteral("/admin/organizations/") + QString::fromUtf8(QUrl::toPercentEncoding(org)) + tail;
    co_await api.request(path, QStringLiteral("POST"), body);
}

}  // namespace quorvel::admin
