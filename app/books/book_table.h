// A book as a table: a toolbar (search, extra controls, "{n} rows", export), the rows in a model and
// view that only builds the rows scrolled into view, and an optional totals row.
//
// Keyboard: Ctrl+F goes to the search field and Ctrl+E exports, wherever the focus is on the table's
// screen; the table is one Tab stop (the arrows move inside it); Enter on a row acts as a click on
// it. No amount, total, header or short text (a date, a code) is cut: below their widths the table
// scrolls sideways.
#pragma once

#include "books/book_rows.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QList>
#include <QWidget>

#include "ui/job.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace quorvel {

// The visible rows of a book table; the row's given index is in Qt::UserRole.
class BookTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    BookTableModel(const BookRows& rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The rows or their order changed.
    void refresh();

private:
    const BookRows& rows_;
};

// The one totals row: "Total" and the sums of the amount columns over the visible rows.
class BookTotalsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    BookTotalsModel(const BookRows& rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void refresh();

private:
    const BookRows& rows_;
};

class BookTable : public QWidget {
    Q_OBJECT
public:
    // With `rowsActivate`, a click (or Enter) on a row emits rowActivated; fileName is the proposed
    // export name without ".csv".
    BookTable(QList<Col> columns, QList<QJsonObject> rows, bool rowsActivate = false, bool totals = false,
              QString fileName = {}, QList<QWidget*> extras = {}, QWidget* parent = nullptr);
    ~BookTable() override;

    // New records (a reload): search and sort stay.
    void setRows(QList<QJsonObject> rows);
    const BookRows& bookRows() const { return rows_; }
    // The proposed export name (without ".csv"): a reload for another period names its own days.
    void setFileName(QString fileName) { fileName_ = std::move(fileName); }
    QString fileName() const { return fileName_; }

    // The visible rows as CSV, and the export through the platform's save dialog.
    QByteArray csvBytes() const;
    Job exportCsv();

    QLineEdit* searchField() const { return search_; }
    QTableView* view() const { return view_; }

signals:
    // A row was chosen: its index in `rows` (whatever the search and sort). A receiver may replace
    // this table's rows or the table itself.
    void rowActivated(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void changed();
    void activate(int visibleRow);
    void fitColumns();
    void measure();
    int shortTextWidth(int column, const QFontMetrics& metrics) const;

    BookRows rows_;
    bool rowsActivate_;
    bool totals_;
    QString fileName_;
    bool exporting_ = false;
    bool fitting_ = false;
    bool userSized_ = false;
    QList<int> least_;

    BookTableModel* model_;
    BookTotalsModel* totalsModel_;
    QLineEdit* search_;
    QLabel* count_;
    QPushButton* export_;
    QStackedWidget* body_;
    QTableView* view_;
    QLabel* empty_;
    QTableView* totalsView_;
};

}  // namespace quorvel
