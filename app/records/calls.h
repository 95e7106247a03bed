// The calls of the business's records: the nine reads of the overview, each answering on its own, the
// VAT period of a day, and recording a filed return.
#pragma once

#include "core/business.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace quorvel::records {

// What the reads brought: the answer of each source by key, or the failure's text (made again in
// the language of the moment) by key.
struct Sources {
    QMap<QString, QJsonValue> answers;
    QMap<QString, std::function<QString()>> failures;
};

// The sources' keys, in the order they are read.
const QStringList& sourceKeys();
// The path of a source (after /organizations/{org}); `today` is YYYY-MM-DD.
QString sourcePath(const QString& key, const QString& today);

// All sources at once; a failed one fails alone.
QCoro::Task<Sources> read(Business business, QString today);
// GET …/vat/{date}: the VAT period holding the day.
QCoro::Task<QJsonObject> vatPeriod(Business business, QString date);
// POST …/vat-filings: the return of the period holding `date` was filed under `reference`.
QCoro::Task<> recordFiling(Business business, QString date, QString reference);

}  // namespace quorvel::records
