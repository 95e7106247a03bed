// The calls of the "Upload anything" card and the documents page.
#pragma once

#include "core/business.h"
#include "core/platform.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace quorvel::documents {

// POST …/smart-upload: one file, filed by the service where it belongs; its answer (where it went,
// what was read). `progress` hears of the bytes sent.
QCoro::Task<QJsonObject> smartUpload(Business business, PickedFile file, std::function<void(qint64, qint64)> progress = {});
// GET …/smart-uploads/{upload}: a ZIP's upload as it stands ("state" "PROCESSING", then "DONE" or
// "FAILED" with its per-file "results").
QCoro::Task<QJsonObject> smartUploadState(Business business, QString upload);
// GET …/handover-evidence: the evidence received, each with its "kind".
QCoro::Task<QList<QJsonObject>> receivedEvidence(Business business);
// GET …/sales-statements?state=…: the statements in that state, in the service's order.
QCoro::Task<QJsonArray> salesStatementsIn(Business business, QString state);
// POST …/handover-evidence: one file of evidence of `kind`; the answer says whether it was a
// duplicate ("duplicate").
QCoro::Task<QJsonObject> sendEvidence(Business business, PickedFile file, QString kind);
// Waits `ms` milliseconds.
QCoro::Task<> pause(int ms);

}  // namespace quorvel::documents
