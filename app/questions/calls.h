// The questions' calls: the open questions of a business, an answer and the service's opinion (the
// upload an answer may need first is the documents' smart upload). They touch no widget and give the records as they came.
#pragma once

#include "core/business.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace quorvel::questions {

// GET /organizations/{org}/questions: the open question records, in the service's order.
QCoro::Task<QJsonArray> open(Business business);
// POST /organizations/{org}/questions/answer: "key", "option" and the answer's extra fields.
QCoro::Task<QJsonObject> answer(Business business, QJsonObject body);
// POST /organizations/{org}/questions/hint {"key"}: {"hint": {...}} or {"limited": true}.
QCoro::Task<QJsonObject> hint(Business business, QString key);

}  // namespace quorvel::questions
