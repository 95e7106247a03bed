// The questions' calls: the open questions of a business, an answer, the service's opinion and the
// smart upload an answer may need first. They touch no widget and give the records as they came.
#pragma once

#include "core/business.h"
#include "core/platform.h"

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
// The smart upload before an answer (the client's one transfer of it); a refusal fails with the
// service's "message", or the status number without one, which the card maps to its texts.
QCoro::Task<QJsonObject> smartUpload(Business business, PickedFile file);

}  // namespace quorvel::questions
