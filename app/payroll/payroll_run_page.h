// One calculated pay month: its totals, one payslip per employee (saved as PDF through the save
// dialog), and for the owner the actions of its life: post it to the books, file the payroll
// return (PayrollFilingGuide) or reverse it. Posting, filing, reversing and saving run one at a
// time (the busy pattern), so a double click sends one request.
#pragma once

#include "core/business.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QJsonObject>
#include <QList>

class QLabel;
class QPushButton;
class QFrame;

namespace quorvel {

class PayrollRunPage : public Page {
    Q_OBJECT
public:
    PayrollRunPage(Business business, QString run, QWidget* parent = nullptr);

protected:
    void render() override;
    void firstShown() override;

private:
    void load();
    void rebuild();
    Job post();
    Job filing();
    Job reverse();
    Job savePayslip(QString slip, QString name);

    Business business_;
    QString id_;
    Loader loader_{this};
    QJsonObject run_;

    QFrame* totals_;
    QLabel* payslipsHeading_;
    QWidget* payslips_;
    QPushButton* post_;
    QPushButton* file_;
    QPushButton* reverse_;
    struct Row {
        QLabel* label;
        QLabel* amount;
        const char* key;
    };
    QList<Row> rows_;
};

}  // namespace quorvel
