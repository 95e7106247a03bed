// The autopilot's calls: how far the books are, a run that books what is clear, and the undo of a
// run or of one decision of it. Ids are percent-encoded where they go into a path; the run's id and
// the decision's key travel in the body.
#pragma once

#include "core/business.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

namespace quorvel::autopilot {

// GET …/autopilot/status (the decisions' labels in the interface language).
QCoro::Task<QJsonObject> status(Business business);
// POST …/autopilot: "done" and "questions".
QCoro::Task<QJsonObject> run(Business business);
// POST …/autopilot/undo with "runId" and, for one decision, its "key": "undone" and "failed".
QCoro::Task<QJsonObject> undo(Business business, QString runId, QString key);

}  // namespace quorvel::autopilot
