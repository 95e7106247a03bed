// The page of one employee: the job and wage; hiring an entered (DRAFT) employee; once hired, the
// month's hours, travel, payslips (saved as PDF), sickness with its steps and recovery, hours worked
// on public holidays, and the annual statement; for the owner the payroll-tax data, where the stored
// citizen service number is never shown (only whether there is one, read again after saving).
//
// The contract, the employee's own hour entry and ending the employment have buttons here but no
// page yet: they are shown disabled.
#pragma once

#include "core/business.h"
#include "payroll/employee_calls.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QJsonArray>
#include <QJsonObject>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

#include <functional>

namespace quorvel {

namespace payroll {
// A click on a row of `list` (a child whose name is `prefix` and an id) runs `open` with the id.
void onRowClick(QWidget* list, const QString& prefix, std::function<void(QString)> open);
}  // namespace payroll

class EmployeePage : public Page {
    Q_OBJECT
public:
    // `record`: the employee as the payroll page lists it.
    EmployeePage(Business business, QJsonObject record, QWidget* parent = nullptr);

    const QJsonObject& record() const { return record_; }

protected:
    void render() override;
    void firstShown() override;

private:
    void buildTax();
    void loadAll();
    Job loadSlips();
    Job loadCare();
    Job reload();
    Job hire();
    Job recordHours();
    Job travel();
    Job reportSick();
    Job recovered();
    Job stepDone(QString sickCase, QString code);
    Job holidayWorked();
    Job dayOffGiven(QString holiday);
    Job saveTax();
    Job annualStatement();
    Job savePayslip(QString slip, QString month);
    void rebuildSlips();
    void rebuildCare();
    QString id() const;
    QString status() const;
    QJsonObject openCase() const;

    Business business_;
    QJsonObject record_;
    QJsonArray slips_;
    QJsonArray cases_;     // this employee's
    QJsonArray holidays_;  // this employee's, without a day off given

    QFrame* summary_;
    QLabel* jobTitle_;
    QLabel* wageLine_;
    QPushButton* hire_;
    QPushButton* hours_;
    QPushButton* travel_;
    QLabel* slipsHeading_;
    QLabel* noSlips_;
    QWidget* slipsList_;
    QLabel* sickHeading_;
    QLabel* sickSince_;
    QPushButton* reportSick_;
    QPushButton* recovered_;
    QWidget* careList_;
    QPushButton* holidayWorked_;
    QPushButton* annual_;
    QPushButton* contract_;
    QPushButton* portal_;
    QPushButton* end_;
    QLabel* taxHeading_;
    QLabel* bsnLine_;
    QLabel* creditLine_;
    QLabel* premiumLine_;
    QLabel* pensionLine_;
    QPushButton* otherwise_;
    QWidget* taxPanel_;
    QLabel* bsnLabel_;
    QLineEdit* bsn_;
    QCheckBox* credit_;
    QLabel* creditNote_;
    QLabel* formDateLabel_;
    QLineEdit* formDate_;
    QLabel* previousWageLabel_;
    QLineEdit* previousWage_;
    QPushButton* saveTax_;
};

}  // namespace quorvel
