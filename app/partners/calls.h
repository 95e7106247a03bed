// The partners of a partnership on the service: the list with the year's result split by the
// shares, and a partner added or changed (owners only; the service checks every field).
#pragma once

#include "core/business.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace quorvel::partners {

// GET /partners: "partners", "sharesComplete", "profitYearCents", "year".
QCoro::Task<QJsonObject> overview(Business business);

// POST /partners (no id) or PUT /partners/{id} with "fullName", "iban" and "sharePercent", each
// trimmed and sent even when empty.
QCoro::Task<> save(Business business, QString id, QString fullName, QString iban, QString sharePercent);

}  // namespace quorvel::partners
