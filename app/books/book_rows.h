// The rows of a book table without any widget: records as the service sent them, the columns that
// read cells from them, and the visible order (search, then sort) with the totals over it.
//
// Search, sort, display and export work on an index built once per set of rows: every cell's shown
// text in one buffer (cells separated by U+001F), the same lower-cased in a second buffer of equal
// length, each cell's kind, and the amounts of amount columns as integers. A keystroke that adds to
// the query only re-checks the rows still visible; sorting orders all rows once per sort change, so
// a keystroke never sorts.
#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace quorvel {

// An amount cell. Without a colour it shows in the negative colour below 0, else in the text colour.
struct Cents {
    qint64 value = 0;
    std::optional<QColor> colour;
};

// A cell: nothing, a text, a number or an amount.
using Cell = std::variant<std::monostate, QString, qint64, double, Cents>;

// What a cell shows: amounts as money, numbers in their text form, nothing as "".
QString shownText(const Cell& cell);

struct Col {
    std::function<QString()> title;  // read at each render, so it follows the language
    int flex = 1;                    // share of the table's width
    bool numeric = false;            // amount column: aligned to the end, left to right, summed
    std::function<Cell(const QJsonObject&)> cell;
};

namespace books {
// Column readers: a member as it is (a text, a number; nothing when absent; anything else as its
// text form), and a member as an amount in cents.
std::function<Cell(const QJsonObject&)> textOf(const QString& key);
std::function<Cell(const QJsonObject&)> amountOf(const QString& key);
}  // namespace books

class BookRows {
public:
    explicit BookRows(QList<Col> columns = {}, QList<QJsonObject> rows = {});

    // New records; the search text and the sort stay.
    void setRows(QList<QJsonObject> rows);
    // Shown texts changed (the language): index again.
    void rebuild();

    const QList<Col>& columns() const { return columns_; }
    const QList<QJsonObject>& rows() const { return rows_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    Cell cell(int given, int column) const;
    // What a cell shows (an amount as money), from the index.
    QStringView shown(int given, int column) const;
    bool isCents(int given, int column) const { return kindAt(given, column) == CentsCell; }
    bool isText(int given, int column) const { return kindAt(given, column) == TextCell; }
    qint64 amount(int given, int column) const;

    // True when the visible rows changed.
    bool setQuery(const QString& text);
    QString query() const { return query_; }

    // A header tap: the sorted column flips its direction, another column sorts ascending. Amounts
    // and numbers sort by value, anything else by its lower-cased shown text.
    void sortBy(int column);
    void setSort(int column, bool ascending);
    int sortColumn() const { return sortColumn_; }
    bool ascending() const { return ascending_; }

    // Indexes into rows(), in the order shown.
    const std::vector<int>& visible() const { return visible_; }
    // The sum of an amount column over the visible rows; none where the totals row shows nothing.
    std::optional<qint64> total(int column) const;

private:
    enum Kind : quint8 { NoCell, TextCell, NumberCell, CentsCell };
    Kind kindAt(int given, int column) const {
        return static_cast<Kind>(kinds_[static_cast<size_t>(given) * columns_.size() + static_cast<size_t>(column)]);
    }
    QStringView rowText(int given) const;
    QStringView cellText(int given, int column) const;  // lower-cased
    double number(int given, int column) const;  // a number cell's value
    int compare(int a, int b) const;
    void sortAmounts();
    void sortTexts();
    void resort();
    void refilter(bool narrowing);

    QList<Col> columns_;
    QList<QJsonObject> rows_;
    QString query_;
    int sortColumn_ = -1;
    bool ascending_ = true;

    QString text_;                       // shown texts, cell after cell, each followed by the separator
    QString lower_;                      // the same, lower-cased character by character
    std::vector<quint32> cellStart_;     // rows × columns + 1 offsets into text_ and lower_
    std::vector<quint8> kinds_;          // rows × columns
    std::vector<std::vector<qint64>> amounts_;  // per column; empty when it holds no amount
    std::vector<int> sorted_;            // all rows in sort order (empty: given order)
    std::vector<int> visible_;
};

}  // namespace quorvel
