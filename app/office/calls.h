// The bookkeeper's office: the overview of the client businesses and the record of one of them.
#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace quorvel {

class Api;

namespace office {

// GET /office/clients: "asOf", "totals" and "clients".
QCoro::Task<QJsonObject> overview(Api& api);
// The organization record (GET /organizations) whose "id" is `id`; an empty object when the
// account has no such business.
QCoro::Task<QJsonObject> organization(Api& api, QString id);
// POST /auth/logout.
QCoro::Task<> logout(Api& api);

}  // namespace office
}  // namespace quorvel
