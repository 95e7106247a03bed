// The archive: every document of the business in one list, newest month first as the service
// orders them, filtered by group and by typed text; a row opens the document in the viewer. The
// list is a model and a view, so that an archive of thousands of documents stays quick.
#pragma once

#include "core/business.h"
#include "core/l10n.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace quorvel {

class Chip;

namespace documents {

// The groups in the order of their chips, "ALL" first.
const QStringList& archiveGroups();
l10n::Text archiveGroupLabel(const QString& group);
l10n::Text statusLabel(const QString& status);
// "No date" for a missing or short date, else "{month name} {YYYY}" (January when the month is no
// number).
QString monthHeader(const QString& date);
// The items of `group` ("ALL": every item) whose "{title} {subtitle} {date}" holds the trimmed
// search text, ignoring case.
QList<QJsonObject> shownItems(const QList<QJsonObject>& items, const QString& group, const QString& search);

// The rows of the list: month headers and the items under them.
class ArchiveModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HeaderRole = Qt::UserRole + 1, ItemRole, TitleRole, DetailRole, AmountRole, WarningRole };
    using QAbstractListModel::QAbstractListModel;

    void setItems(const QList<QJsonObject>& items);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Texts follow a language switch.
    void retranslate();

private:
    struct Row {
        int item = -1;  // -1: a month header
        QString header;
    };
    QList<QJsonObject> items_;
    QList<Row> rows_;
};

}  // namespace documents

class ArchivePage : public Page {
    Q_OBJECT
public:
    ArchivePage(Business business, QString group = QStringLiteral("ALL"), QWidget* parent = nullptr);

    // Loads the archive again (F5, the shell's reload).
    Q_INVOKABLE void reload();

    const QString& group() const { return group_; }
    QList<QJsonObject> shown() const;
    QListView* list() const { return list_; }
    documents::ArchiveModel* model() const { return model_; }
    // Opens an item of the list where it can be dealt with: a sales statement still to check on the
    // sales statements page, a purchase invoice or receipt still to check in its review (when the
    // page's owner offers one, see reviewRequested), anything else in the document viewer.
    Job open(QJsonObject item);

signals:
    // A purchase invoice or receipt still to check was opened: its document id.
    void reviewRequested(const QString& document);

protected:
    void firstShown() override;
    void render() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Job load();
    Job openSalesStatements();
    void take(const QJsonObject& answer);
    Job loadAll();
    void choose(const QString& group);
    void renderChips();
    void filter();

    Business business_;
    QString group_;
    QList<QJsonObject> items_;
    QJsonObject counts_;
    Loader load_{this};
    bool reloadAgain_ = false;
    AppLanguage language_ = appLanguage().value();

    QLineEdit* search_;
    QToolButton* reload_;
    QPushButton* sales_;
    QWidget* chips_;
    QList<Chip*> chipButtons_;
    QProgressBar* progress_;
    QLabel* nothing_;
    QListView* list_;
    documents::ArchiveModel* model_;
};

}  // namespace quorvel
