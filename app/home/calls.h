// The calls of the owner's home, as free coroutines over the client. They touch no widget and
// give the records as the service sent them.
#pragma once

#include "core/business.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace quorvel {

class Api;

namespace home {

// GET /organizations/{org}/owner-overview: the figures of the business (bank and cash, what may
// be withdrawn, what is owed, the profit of the year, what is still to process).
QCoro::Task<QJsonObject> ownerOverview(Business business);
// GET /organizations/{org}/documents: the documents of a personal workspace, in the service's order.
QCoro::Task<QList<QJsonObject>> documents(Business business);
// GET /organizations: the record of this business, or an empty object when the list lacks it.
QCoro::Task<QJsonObject> organizationRecord(Business business);
// GET /admin/me: whether the user may open the administration panel.
QCoro::Task<bool> isAdmin(Api& api);
// GET /organizations/{org}/connections: whether any bank-data provider is offered.
QCoro::Task<bool> bankAvailable(Business business);
// GET /auth/security: {"required", "strong"}.
QCoro::Task<QJsonObject> security(Api& api);
// POST /auth/logout.
QCoro::Task<> logout(Api& api);
// POST /auth/account-deletion-requests {"confirm": true}: the request record ("id" is its number).
QCoro::Task<QJsonObject> requestDeletion(Api& api);
// GET /organizations/{org}/export.zip: the ZIP of every record and original document.
QCoro::Task<QByteArray> exportBooks(Business business);

}  // namespace home
}  // namespace quorvel
