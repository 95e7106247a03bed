// The calls of one employee, as free coroutines over the client: entering (the identity scan, the
// minimum wage, the new employee, its tax data and identity copies), hiring, payslips and the annual
// statement, sick cases, public-holiday hours, a month's hours and travel. They touch no widget and
// give the answers as the service sent them; a refusal fails with an ApiError carrying its code.
#pragma once

#include "core/business.h"

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel::payroll {

// A multipart POST of one file part "file" (application/octet-stream) to the service's base address
// and `path`, with the client's headers without the JSON type. Status 422 fails with "The photo could
// not be read. Type the details yourself."; any other status from 400 with "Upload failed (status)".
QCoro::Task<QJsonObject> uploadBytes(Business business, QString path, QByteArray bytes, QString fileName);

// GET …/staff/identity-scan/status: whether the scan answers ("enabled" exactly true).
QCoro::Task<bool> identityScanEnabled(Business business);
// POST …/staff/identity-scan with the photo as "id.jpg".
QCoro::Task<QJsonObject> identityScan(Business business, QByteArray photo);
// GET …/payroll/minimum-wage?birthDate=…&on=…: the statutory minimum in cents, or none.
QCoro::Task<std::optional<qint64>> minimumWage(Business business, QDate birth, QDate on);

// POST …/staff/employees: the new employee's record.
QCoro::Task<QJsonObject> createEmployee(Business business, QJsonObject body);
// PUT …/payroll/employees/{employee}: the tax data; the record as saved.
QCoro::Task<QJsonObject> saveTaxData(Business business, QString employee, QJsonObject body);
// POST …/staff/employees/{employee}/identity-copy?side=FRONT|BACK.
QCoro::Task<QJsonObject> uploadIdentityCopy(Business business, QString employee, QString side, QByteArray photo);
// GET …/staff/employees/{employee}.
QCoro::Task<QJsonObject> employee(Business business, QString employee);
// POST …/staff/employees/{employee}/hire.
QCoro::Task<QJsonObject> hire(Business business, QString employee);

// GET …/payroll/employees/{employee}/slips.
QCoro::Task<QJsonArray> employeeSlips(Business business, QString employee);
// GET …/payroll/employees/{employee}/annual/{year}: the PDF.
QCoro::Task<QByteArray> annualStatement(Business business, QString employee, int year);

// The sick cases and the public-holiday hours of the whole business.
struct Care {
    QJsonArray sickCases;
    QJsonArray holidayHours;
};
QCoro::Task<Care> care(Business business);
QCoro::Task<QJsonObject> reportSick(Business business, QString employee, QDate first, QString cause);
QCoro::Task<QJsonObject> recovered(Business business, QString sickCase, QDate last);
QCoro::Task<QJsonObject> stepDone(Business business, QString sickCase, QString code);
QCoro::Task<QJsonObject> holidayWorked(Business business, QString employee, QString holiday, double hours);
QCoro::Task<QJsonObject> dayOffGiven(Business business, QString employee, QString holiday);

// PUT …/payroll/hours: the hours of a month.
QCoro::Task<QJsonObject> saveHours(Business business, QString employee, QString month, double hours);
// GET …/payroll/inputs/{month}: the month's extras of the business.
QCoro::Task<QJsonArray> monthInputs(Business business, QString month);
// PUT …/payroll/inputs: the month's travel kilometres (0 clears them).
QCoro::Task<QJsonObject> saveTravel(Business business, QString employee, QString month, qint64 kilometres);

}  // namespace quorvel::payroll
