// The payroll of one business: its employees and their status, the calculated pay months, and
// calculating a month (chosen with pickMonth). A month opens as a PayrollRunPage; when that page
// closes the payroll is read again.
#pragma once

#include "core/business.h"
#include "payroll/calls.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QFrame;

namespace quorvel {

class ListSection;
class SectorAgreementCard;

namespace payroll {

// A bottom sheet over `context` headed "Choose the month" listing monthChoices(today), newest
// first, `preselected` marked; the month tapped, or none when the sheet is dismissed.
QCoro::Task<std::optional<QString>> pickMonth(QWidget* context, QString preselected);

}  // namespace payroll

class PayrollPage : public Page {
    Q_OBJECT
public:
    explicit PayrollPage(Business business, QWidget* parent = nullptr);

    // Reads the employees, months and settings again.
    void refresh();

protected:
    void render() override;
    void firstShown() override;

private:
    void buildCards();
    void buildEmployees();
    void buildMonths();
    Job calculate();
    Job openRun(QString id);
    Job editSettings();
    Job addEmployee();
    Job openEmployee(QString id);
    void rebuildLists();

    Business business_;
    Loader loader_{this};
    payroll::Overview data_;

    SectorAgreementCard* agreement_;
    QPushButton* settings_;
    QPushButton* addTaxNumber_;
    QFrame* taxNumberCard_;
    QLabel* taxNumberTitle_;
    QLabel* taxNumberText_;
    QFrame* pendingCard_;
    QLabel* pendingTitle_;
    QPushButton* calculate_;
    QPushButton* addEmployee_;
    QLabel* employeesHeading_;
    QLabel* noEmployees_;
    ListSection* employees_;
    QLabel* monthsHeading_;
    QLabel* noMonths_;
    QWidget* months_;
    QLabel* footnote_;
};

}  // namespace quorvel
