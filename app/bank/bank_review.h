// "Book bank": the business's open bank lines with the service's suggestion for each. The owner
// books the ones the service is sure of in one go, or opens one line in the booking sheet, says
// what it is (and which invoice, cost type, partner or employee) and books it. Possible duplicates
// are shown, blocked, until the owner settles them. The lines are a model and a view, so that ten
// thousand of them stay smooth; booking one line takes its row out without reading the list again.
#pragma once

#include "bank/calls.h"
#include "core/business.h"
#include "ui/dialogs.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;

namespace quorvel {

namespace bank {
// "Category · person · invoice · cost type" of a suggestion, as the list and the sheet show it.
QString suggestionText(const QJsonObject& suggestion, const ReviewData& data);
// The text shared for the missing documents.
QString missingText(const QList<QJsonObject>& missing);
}  // namespace bank

// The open lines, filtered by a search text (name, description, amount as shown).
class BankLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DetailRole = Qt::UserRole + 1, AmountRole, IncomingRole, BlockedRole, RecordRole, IdRole };
    explicit BankLinesModel(QObject* parent = nullptr);

    void setLines(QList<QJsonObject> lines, const bank::ReviewData* data);
    void setFilter(const QString& text);
    // Takes a booked line out.
    void remove(const QString& id);
    // Texts follow the language.
    void retranslate();
    int total() const { return static_cast<int>(lines_.size()); }
    const QJsonObject& line(int row) const { return lines_.at(shown_.at(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        QString name;
        QString date;
        QString search;  // lower case: name, description, amount
        qint64 cents = 0;
    };
    void refilter();
    QList<QJsonObject> lines_;
    QList<Row> rows_;
    QList<int> shown_;
    QString filter_;
    const bank::ReviewData* data_ = nullptr;
};

class BankReviewPage : public Page {
    Q_OBJECT
public:
    explicit BankReviewPage(Business business, QWidget* parent = nullptr);
    ~BankReviewPage() override;

    Q_INVOKABLE void refresh();
    // Opens the booking sheet of a shown row (as a click on it does).
    Job open(int row);
    BankLinesModel* model() const { return model_; }
    bool bulkBooking() const { return bulk_; }

    // Books one line; none on success, else the failure's text form.
    QCoro::Task<std::optional<QString>> book(QJsonObject transaction, QJsonObject choice);
    // After a single booking went through: the row goes, the side lists are read again.
    void booked(const QString& id);
    const bank::ReviewData& data() const { return data_; }

private:
    Job bookAllSure();
    Job shareMissing();
    Job reloadSide();
    void firstShown() override;
    void render() override;

    Business business_;
    Loader load_{this};
    bank::ReviewData data_;
    bool bulk_ = false;
    std::optional<l10n::Text> result_;
    QString bulkErrors_;
    bool missingOpen_ = false;
    QPointer<QWidget> sheet_;  // the booking sheet while it is open

    QWidget* sureCard_;
    QLabel* sureCount_;
    QLabel* sureText_;
    QPushButton* bookAll_;
    QProgressBar* bulkBar_;
    QLabel* result_Label_;
    QLabel* bulkErrorsLabel_;
    QWidget* missingCard_;
    QPushButton* missingToggle_;
    QLabel* missingSubtitle_;
    QLabel* missingList_;
    QPushButton* share_;
    QLineEdit* search_;
    QLabel* allBooked_;
    QListView* list_;
    BankLinesModel* model_;
};

// The booking sheet of one line.
class BookSheet : public BottomSheet {
    Q_OBJECT
public:
    BookSheet(BankReviewPage* page, QJsonObject transaction);
    QString category() const { return category_; }
    bool ready() const;

private:
    Job save();
    void render();
    void fill(QComboBox* box, const QList<QPair<QString, QString>>& items, const QString& current);

    QPointer<BankReviewPage> page_;
    QJsonObject transaction_;
    QJsonObject suggestion_;
    bool outgoing_ = false;
    QString category_, invoiceId_, partnerId_, employeeId_, expenseCode_;
    bool busy_ = false;
    QString error_;

    QLabel* name_;
    QLabel* when_;
    QLabel* description_;
    QLabel* categoryLabel_;
    QComboBox* categoryBox_;
    QLabel* invoiceLabel_;
    QComboBox* invoiceBox_;
    QLabel* costLabel_;
    QComboBox* costBox_;
    QLabel* partnerLabel_;
    QComboBox* partnerBox_;
    QLabel* employeeLabel_;
    QComboBox* employeeBox_;
    QLabel* employeeNote_;
    QLabel* partnerNote_;
    QLabel* error_Label_;
    QPushButton* book_;
};

}  // namespace quorvel
