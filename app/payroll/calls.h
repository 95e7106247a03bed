// The calls of payroll, as free coroutines over the client: the employees, the pay months and
// their payslips, the payroll settings, and the actions on a month (calculate, post, reverse,
// the return's figures). They touch no widget and give the answers as the service sent them.
#pragma once

#include "core/business.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace quorvel::payroll {

// What the payroll page shows: the employees, the calculated months, the settings and the number
// of hour submissions waiting.
struct Overview {
    QJsonArray employees;
    QJsonArray runs;
    QJsonObject settings;
    int pending = 0;
};

// GET …/staff/employees, …/payroll/runs, …/payroll/settings, then …/staff/hour-submissions.
QCoro::Task<Overview> overview(Business business);
// POST …/payroll/runs {"month"}: the month calculated (a run record with its payslips).
QCoro::Task<QJsonObject> calculate(Business business, QString month);
// GET …/payroll/runs/{run}.
QCoro::Task<QJsonObject> run(Business business, QString id);
// POST …/payroll/runs/{run}/post.
QCoro::Task<QJsonObject> post(Business business, QString id);
// POST …/payroll/runs/{run}/reverse {"reason"}.
QCoro::Task<QJsonObject> reverse(Business business, QString id, QString reason);
// GET …/payroll/runs/{run}/filing: the figures of the payroll return.
QCoro::Task<QJsonObject> filing(Business business, QString id);
// GET …/payroll/slips/{slip}/pdf: one payslip as PDF.
QCoro::Task<QByteArray> payslipPdf(Business business, QString slip);

}  // namespace quorvel::payroll
