// "File the VAT return": leads the owner through filing one period's VAT return on the tax
// authority's business portal, with the amount to pay, the steps, a button to the portal and every
// box that is used with copy buttons for its amounts (whole euros, as the portal asks for them), and
// ends with recording the filing.
//
// The record is the VAT period record ("label", "deadline", "boxes" → box code → an object with
// "base" and "vat", or a single value). A box is used when one of its values is present and reads
// other than "0".
#pragma once

#include "ui/page_stack.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace quorvel {

class VatFilingGuide : public Page {
    Q_OBJECT
public:
    explicit VatFilingGuide(QJsonObject record, QWidget* parent = nullptr);

    // The box codes of the return in the order the guide shows them.
    static const QStringList& boxOrder();
    // Whether a box entry counts as used.
    static bool boxUsed(const QJsonValue& entry);
    // The text form of an amount; "0" when absent.
    static QString amountText(const QJsonValue& value);

signals:
    // The owner says the return was submitted; emitted after the guide closed.
    void submitted();

protected:
    void render() override;

private:
    struct CopyChip {
        QPushButton* button;
        QString box;
        bool vat;          // the VAT chip, else the amount (base) chip
        QString amount;    // the text copied
    };
    // The parts of the guide, built once in this order.
    void buildToPay();
    void buildSteps();
    void buildPortal();
    void buildBoxes();
    void buildIcpWarning();
    void buildSubmitted();
    void startCopiedTimer();
    void copy(int chip);

    QJsonObject record_;
    QJsonObject boxes_;

    QLabel* toPayCaption_;
    QLabel* toPay_;
    QLabel* deadline_;
    QList<QLabel*> steps_;
    QPushButton* portal_;
    QLabel* boxesHeading_;
    struct BoxCard {
        QString box;
        QLabel* name;
        QLabel* dutch;
    };
    QList<BoxCard> cards_;
    QList<CopyChip> chips_;
    int copied_ = -1;
    QTimer* copiedTimer_;
    QLabel* icp_ = nullptr;
    QPushButton* submitted_;
};

}  // namespace quorvel
