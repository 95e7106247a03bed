// The journal: every posted entry of the chosen period with its lines, in a framed list whose rows
// open to show the lines. The list is a model and a tree view: only the rows scrolled into view are
// laid out and painted, so a year of a hundred thousand lines scrolls as smoothly as ten. Ctrl+F
// goes to its search field, which keeps the entries whose shown texts (or their lines') hold the
// query; above the list the number of entries shown and their export (CSV, Ctrl+E), one line of the
// file per journal line.
#pragma once

#include "books/book_page.h"

#include <QAbstractItemModel>
#include <QJsonValue>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeView;

namespace quorvel {

class Business;

namespace books {

struct JournalLine {
    QString code;
    QString name;
    qint64 debit = 0;
    qint64 credit = 0;
};

struct JournalEntry {
    QString date;
    QJsonValue source;
    QString memo;
    bool reversed = false;
    qint64 total = 0;
    std::vector<JournalLine> lines;
};

// The entries of a journal answer ({"journals": [...]}) in their order; malformed members read as
// empty, and anything that is no object is skipped.
std::vector<JournalEntry> journalEntries(const QJsonValue& answer);

}  // namespace books

// The entries (top rows: date, source, memo, "Reversed", total) and their lines (child rows: code,
// name, debit, credit), filtered by a search text.
class JournalModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { DateOrCode, SourceOrName, Memo, StatusOrDebit, TotalOrCredit, Columns };

    explicit JournalModel(QObject* parent = nullptr);

    void setEntries(std::vector<books::JournalEntry> entries);
    // True when the visible entries changed.
    bool setQuery(const QString& text);
    // Shown texts changed (the language): index the search again.
    void retranslate();

    int entryCount() const { return static_cast<int>(entries_.size()); }
    const books::JournalEntry& entry(int given) const { return entries_[static_cast<size_t>(given)]; }
    int visibleCount() const { return static_cast<int>(visible_.size()); }
    const books::JournalEntry& visibleEntry(int row) const { return entries_[static_cast<size_t>(visible_[static_cast<size_t>(row)])]; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The visible entries as CSV (the books' CSV form): date, source, description, status, account,
    // name, debit, credit; one line per journal line, one for an entry without lines.
    QByteArray csvBytes() const;

private:
    // The search texts are made after the list is first shown, a slice per turn of the event loop;
    // a search before they are all made finishes them first.
    void restartIndex();
    void indexSlice();
    void indexAll();
    void index(size_t upTo);
    void refilter(bool narrowing);

    std::vector<books::JournalEntry> entries_;
    std::vector<QString> searchText_;  // per entry, lower-cased; the first ones while indexing
    std::vector<int> visible_;
    QString query_;
    int indexRound_ = 0;  // a slice scheduled for an earlier round does nothing
};

// The search field, the count and the export above the framed list, or "No entries in this
// period." when there is nothing.
class JournalView : public QWidget {
    Q_OBJECT
public:
    explicit JournalView(QWidget* parent = nullptr);
    void setEntries(std::vector<books::JournalEntry> entries);
    // The proposed export name, without ".csv".
    void setFileName(QString fileName) { fileName_ = std::move(fileName); }
    QString fileName() const { return fileName_; }
    Job exportCsv();

    JournalModel* model() const { return model_; }
    QTreeView* view() const { return view_; }
    QLineEdit* searchField() const { return search_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void fitColumns();
    void toggle(const QModelIndex& index);
    void measure();

    JournalModel* model_;
    QString fileName_;
    bool exporting_ = false;
    QList<int> least_;  // per column: its header, and the widest date, code or amount
    QLabel* count_;
    QPushButton* export_;
    QLineEdit* search_;
    QStackedWidget* body_;
    QTreeView* view_;
    QLabel* empty_;
};

class JournalBook : public BookPage {
    Q_OBJECT
public:
    JournalBook(const Business& business, QWidget* parent = nullptr);
    JournalView* journal() const { return journal_; }
    Q_INVOKABLE void reload();

private:
    QWidget* build(const QJsonValue& data);
    JournalView* journal_ = nullptr;
};

}  // namespace quorvel
