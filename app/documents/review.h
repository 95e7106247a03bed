// The review card of one uploaded purchase document: the photo, what the reading found, the
// service's booking proposal or an editable form, and the steps that turn it into a posted entry
// (invoice, draft journal entry linked to the conversation, explicit approval).
//
// The card lives in the chat, keyed by the document's id: a newer review record of the same
// document is handed over with setRecord (typed values stay), another document gets a new card.
// The chat fetches the record again only after an action succeeded, so the card itself keeps what
// it created (the invoice, its draft entry, the link) and a retry after a partial failure goes on
// from there: one document never gets a second purchase invoice.
#pragma once

#include "core/business.h"
#include "core/l10n.h"
#include "documents/review_rules.h"
#include "ui/screen.h"

#include <QFrame>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvel {


// A booking proposal of the service, shown for the owner to confirm, edit or reject. Stateless: it
// shows what it was made with.
class ProposalCard : public QFrame {
    Q_OBJECT
public:
    ProposalCard(QJsonObject proposal, bool busy, QWidget* parent = nullptr);
    // "€ " and the value's text with a decimal comma: "€ 12,50".
    static QString amount(const QJsonValue& value);

signals:
    void confirmRequested();
    void editRequested();
    void rejectRequested();
};

class Review : public Screen {
    Q_OBJECT
public:
    Review(Business business, QString conversation, QJsonObject record, bool readingOnly, QWidget* parent = nullptr);
    ~Review() override;

    QString documentId() const;
    // Takes a newer review record of the same document (the chat refetches after each action): keeps typed values.
    void setRecord(QJsonObject record);

signals:
    // An action on the document succeeded (booked, saved, rejected...): the owner fetches the record
    // again and hands it over with setRecord.
    void actionDone();

protected:
    void render() override;
    void firstShown() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The parts of the card, built once in this order.
    void buildHeader();
    void buildAutoPosted();
    void buildForm();
    QWidget* buildBookingFields();
    void buildActions();
    void placeParts(QVBoxLayout* column, QWidget* proposalHolder);
    Job loadPhoto();
    Job loadProposal();
    Job loadConfig();
    Job loadAccounts();

    // The actions, each through the busy pattern; the after-action routine runs after a success.
    Job saveDraft();
    Job approveEntry();
    Job confirmProposal();
    Job rejectProposal();
    Job undoAutoPosting();
    Job retryReading();
    // The steps themselves.
    Job draftSteps();
    Job approveSteps(QString journal, std::optional<qint64> revision);
    void startEditing();
    void buildLineFields();
    void addUpLines();
    QList<InvoiceLineInput> editedLines() const;

    void fillFromAnalysis(const QJsonObject& analysis);
    void useProposal(const QJsonObject& state);
    void preselectCategoryAccount();
    QJsonObject analysis() const;
    QJsonObject invoiceShown() const;
    QJsonObject journal() const;
    QJsonObject invoiceBody() const;
    void renderForm();
    void renderPhoto();
    void afterSuccess();

    Business business_;
    QString conversation_;
    QJsonObject record_;
    bool readingOnly_;

    // What the owner chose; the typed values live in their fields.
    QString account_;
    QString taxCode_;
    bool editing_ = false;
    bool autoPosted_ = false;
    std::optional<bool> aiReading_;  // unknown until the service's configuration answered
    QString categoryCode_;
    std::optional<QJsonObject> proposal_;
    QJsonArray lines_;  // the proposal's lines in force; empty: none
    // The lines in force as the form shows them for editing, one per VAT rate.
    struct LineFields {
        QJsonObject line;
        QLabel* label;
        QLineEdit* net;
        QLineEdit* vat;
    };
    QList<LineFields> lineFields_;
    std::optional<QJsonObject> newerAnalysis_;
    QImage image_;
    QString idempotencyKey_;
    QList<QJsonObject> expenseAccounts_;
    QList<QJsonObject> assetAccounts_;
    // What this card created, kept until the record names it.
    QJsonObject createdInvoice_;
    QJsonObject createdJournal_;
    QString linkedJournal_;

    QLabel* title_;
    QLabel* readingOnlyNote_;
    QLabel* status_;
    QPushButton* retry_;
    QLabel* photo_;
    QFrame* autoCard_;
    QLabel* autoTitle_;
    QLabel* autoText_;
    QPushButton* undo_;
    QVBoxLayout* proposalSlot_;
    ProposalCard* proposalCard_ = nullptr;
    QLabel* invoiceLine_;
    QWidget* form_;
    QLabel* supplierLabel_;
    QLineEdit* supplier_;
    QLabel* numberLabel_;
    QLineEdit* number_;
    QLabel* dateLabel_;
    QLineEdit* date_;
    QLabel* netLabel_;
    QLineEdit* net_;
    QLabel* vatLabel_;
    QLineEdit* vat_;
    QLabel* grossLabel_;
    QLineEdit* gross_;
    QWidget* bookingFields_;
    QCheckBox* asset_;
    QLabel* assetHint_;
    QLabel* monthsLabel_;
    QLineEdit* months_;
    QLabel* accountLabel_;
    QComboBox* accountBox_;
    QLabel* treatmentLabel_;
    QComboBox* treatmentBox_;
    QLabel* reverseHint_;
    QLabel* deductibleLabel_;
    QLineEdit* deductible_;
    QWidget* linesBox_;
    QVBoxLayout* linesLayout_;
    QPushButton* draft_;
    QLabel* draftNote_;
    QPushButton* approve_;
    QLabel* posted_;
    QProgressBar* progress_;
};

}  // namespace quorvel
