// The operators' control panel: the operator's state, the businesses under review and the actions
// on them. Paths are sent with the business's id ({org}) and an evidence id as text.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

namespace quorvel {

class Api;

namespace admin {

// GET /admin/me: "admin", "mfaRequired", "mfaEnabled", "activationEnabled".
QCoro::Task<QJsonObject> me(Api& api);
// GET /admin/organizations.
QCoro::Task<QJsonArray> organizations(Api& api);
// POST /admin/accounts with "email", "businessName" (trimmed) and "legalForm".
QCoro::Task<> createAccount(Api& api, QVariantMap form);
// GET /admin/organizations/{org}/evidence/{evidence}: the uploaded proof's bytes.
QCoro::Task<QByteArray> evidenceFile(Api& api, QString org, QString evidence);
// POST /admin/organizations/{org}/<tail> with the form's values as texts.
QCoro::Task<> send(Api& api, QString org, QString tail, QVariantMap form);

}  // namespace admin
}  // namespace quorvel
