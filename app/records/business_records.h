// "My records": the owner's one-page overview of the business's administration. The documents by
// archive group and the latest ones, sales days, open bank lines, invoices and refunds still open
// either way, the result of the year so far and the VAT state, each in a card that folds open and
// shut. Every source is read at once and fails alone; the page shows them once all have answered.
//
// From here the owner books the open bank lines, opens a document, files the previous VAT return
// step by step and records it as filed, which closes its period: the service then refuses any
// posting in it.
#pragma once

#include "core/business.h"
#include "records/calls.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSet>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class BusinessRecords : public Page {
    Q_OBJECT
public:
    explicit BusinessRecords(Business business, QWidget* parent = nullptr);
    ~BusinessRecords() override;

    // Reads every source again.
    Q_INVOKABLE void refresh();
    const records::Sources& sources() const { return sources_; }

private:
    // The previous VAT period's record, then the filing guide over this page; recording follows
    // when the guide says the return was submitted.
    Job openGuide(QString start);
    // Asks for the reference of the previous period's filed return and records it.
    Job recordFiling(QString start);
    Job openVatExtras();
    Job bookBankEntries();
    Job openDocument(QJsonObject item);
    void firstShown() override;
    void render() override;
    // The cards of the sections, made again from the answers.
    void rebuild();
    void placeCard(QWidget* card);
    QWidget* section(const QString& key, const QString& title, QWidget* content);
    QWidget* vatContent(const QJsonObject& period);
    QString currentStart() const;
    bool isOwner() const;

    Business business_;
    Loader load_{this};
    records::Sources sources_;
    QSet<QString> folded_;  // the sections folded shut
    bool built_ = false;     // the cards show loaded answers
    bool dirty_ = false;     // the answers or the folds changed since the cards were made
    int builtLanguage_ = -1;
    QList<QPointer<QPushButton>> actions_;  // the cards' buttons that start an action

    QPushButton* refresh_;
    QLabel* name_;
    QLabel* demo_;
    QWidget* cards_;
    QVBoxLayout* cardsLayout_;
};

}  // namespace quorvel
