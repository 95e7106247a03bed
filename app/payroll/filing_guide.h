// "File the payroll return": the month's amount to pay and its deadline, the steps on the tax
// authority's business portal, and per employee and in total every figure of the return on a copy
// chip (whole euros). The citizen service number shows masked; its chip copies the full number,
// which the guide keeps only in the chip while it is open and writes nowhere.
#pragma once

#include "ui/page_stack.h"

#include <QJsonObject>
#include <QList>

class QLabel;
class QPushButton;

namespace quorvel {

class PayrollFilingGuide : public Page {
    Q_OBJECT
public:
    explicit PayrollFilingGuide(const QJsonObject& filing, QWidget* parent = nullptr);

protected:
    void render() override;

private:
    struct Chip {
        QPushButton* button;
        l10n::Text label;
        QString shown;   // what the chip shows after its label
        QString copied;  // what it puts on the clipboard
    };
    void addChip(QLayout* row, const QString& name, l10n::Text label, QString shown, QString copied);

    QString month_, taxNumber_, deadline_;
    QString toPayCents_;
    QLabel* toPayCaption_;
    QLabel* toPay_;
    QLabel* due_;
    QList<QLabel*> steps_;
    QPushButton* portal_;
    QLabel* totalsHeading_;
    QList<QLabel*> bsnMissing_;
    QList<Chip> chips_;
};

}  // namespace quorvel
