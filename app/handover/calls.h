// The calls of the handover from the previous bookkeeper: the chosen path and first day, the files
// received so far, a file sent and a received file fetched again.
#pragma once

#include "core/business.h"
#include "core/platform.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel::handover {

// What the service holds: "profile" ("path", "businessStage", "cutoverDate" where set) and
// "items", the files received so far ("id", "kind", "status", "fileName", "mime", …).
QCoro::Task<QJsonObject> read(Business business);

// Chooses the path ("PRIOR_ACCOUNTANT" or "NO_PRIOR_ACCOUNTANT") and, without a previous
// bookkeeper, the business's stage ("EXISTING" or "NEW").
QCoro::Task<> choosePath(Business business, QString path, std::optional<QString> stage);

// Saves the first day with the service ("YYYY-MM-DD"); fails unless the answer confirms that day.
QCoro::Task<> saveCutoverDate(Business business, QString day);

// Sends a file as evidence of `kind`; the service's record ("duplicate" true when it held the same
// file already).
QCoro::Task<QJsonObject> send(Business business, PickedFile file, QString kind, QString status);

}  // namespace quorvel::handover
