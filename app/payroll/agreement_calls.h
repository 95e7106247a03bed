// The calls of the sector agreement, the hirer of an agency worker, the payroll settings and the
// agreement's extra allowances, as free coroutines over the business. They touch no widget.
#pragma once

#include "core/business.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace quorvel::payroll {

// GET …/payroll/cao: the business's agreement, the sectors to choose from and the hirers' agreements.
QCoro::Task<QJsonObject> agreement(Business business);
// POST …/payroll/cao/confirm.
QCoro::Task<QJsonObject> confirmAgreement(Business business);
// POST …/payroll/cao {"cao", "variant" only when given}.
QCoro::Task<QJsonObject> setAgreement(Business business, QString cao, QString variant);
// GET …/payroll/cao/jobs?cao=…&variant=… (the values percent-encoded; the branch only when given):
// the jobs with their minimum hourly wage, the branches and the branch the service settled on.
QCoro::Task<QJsonObject> agreementJobs(Business business, QString cao, QString variant);
// The path of the jobs call, for tests that delay or fail it.
QString agreementJobsPath(const Business& business);

// PUT …/payroll/settings with the whole record.
QCoro::Task<> saveSettings(Business business, QJsonObject settings);
// GET …/payroll/allowances.
QCoro::Task<QJsonArray> allowances(Business business);
// POST …/payroll/allowances {"name", "kind", "value": the typed text}.
QCoro::Task<> addAllowance(Business business, QString name, QString kind, QString value);

// GET …/payroll/employees/{employee}/hirer.
QCoro::Task<QJsonObject> hirer(Business business, QString employee);
// PUT …/payroll/employees/{employee}/hirer from a hirer record (HirerPicker::record()).
QCoro::Task<QJsonObject> saveHirer(Business business, QString employee, QJsonObject record);

}  // namespace quorvel::payroll
