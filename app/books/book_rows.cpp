/*
 * Builds and queries the flat text index described in book_rows.h. rebuild() reads every cell once
 * through its column's reader. It appends each shown text plus U+001F to text_, records offsets,
 * kinds and amounts, makes the lower-cased copy, then re-applies the current sort and query.
 * resort() picks one of three sort paths from what the sorted column holds and puts all rows in
 * sorted_. refilter() derives visible_ from sorted_, or from the given order, by substring search
 * in the lower-cased row text. setRows(), setQuery() and setSort() all end in these steps, sort
 * before filter.
 */
#include "books/book_rows.h"

#include "books/book_format.h"

#include "core/json.h"

#include <algorithm>
#include <numeric>

namespace quorvel {

namespace {
// Unit separator between cells; text cells have it replaced by a space, so a match cannot span two
// cells.
constexpr QChar separator(0x1F);
}

// The index follows the Cell variant's order: 0 nothing, 1 text, 2 integer, 3 double, 4 amount.
QString shownText(const Cell& cell) {
    switch (cell.index()) {
        case 1: return std::get<QString>(cell);
        case 2: return QString::number(std::get<qint64>(cell));
        case 3: return jsonText(QJsonValue(std::get<double>(cell)));
        case 4: return books::money(std::get<Cents>(cell).value);
        default: return {};
    }
}

namespace books {

std::function<Cell(const QJsonObject&)> textOf(const QString& key) {
    return [key](const QJsonObject& record) -> Cell {
        const QJsonValue v = record.value(key);
        // Null and missing members give an empty cell; a JSON number stays a double, so it sorts
        // by value rather than as text.
        if (v.isNull() || v.isUndefined()) return std::monostate{};
        if (v.isDouble()) return v.toDouble();
        return jsonText(v);
    };
}

std::function<Cell(const QJsonObject&)> amountOf(const QString& key) {
    return [key](const QJsonObject& record) -> Cell { return Cents{cents(record.value(key)), std::nullopt}; };
}

}  // namespace books

BookRows::BookRows(QList<Col> columns, QList<QJsonObject> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {
    rebuild();
}

void BookRows::setRows(QList<QJsonObject> rows) {
    rows_ = std::move(rows);
    rebuild();
}

namespace {

// Lower case character by character, so that the lower-cased text has the same length and every
// cell starts at the same offset in both buffers.
QString lowered(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *to++ = u < 0x80 ? QChar(u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u) : c.toLower();
    }
    return out;
}

// Four UTF-16 units of a text from `offset` as one number that sorts like the text (0 past its end).
quint64 chunk(QStringView text, qsizetype offset) {
    quint64 key = 0;
    for (qsizetype i = offset; i < offset + 4; ++i) key = (key << 16) | (i < text.size() ? text[i].unicode() : 0u);
    return key;
}

struct Keyed {
    quint64 key;
    int row;
};

}  // namespace

void BookRows::rebuild() {
    const size_t n = static_cast<size_t>(rows_.size());
    const size_t m = static_cast<size_t>(columns_.size());
    text_.clear();
    // About 12 characters per cell, to avoid regrowing the buffer while appending; squeeze() trims
    // the excess afterwards.
    text_.reserve(static_cast<qsizetype>(n * m * 12));
    // One offset per cell plus a last one past the end, so each cell ends where the next one
    // starts.
    cellStart_.assign(n * m + 1, 0);
    kinds_.assign(n * m, NoCell);
    // Per-column amounts stay empty until the column yields its first amount; then they are filled
    // with n zeros, so rows of other kinds read 0 there.
    amounts_.assign(m, {});
    for (size_t r = 0; r < n; ++r) {
        const QJsonObject& record = rows_[static_cast<qsizetype>(r)];
        for (size_t c = 0; c < m; ++c) {
            const size_t at = r * m + c;
            cellStart_[at] = static_cast<quint32>(text_.size());
            const auto& read = columns_[static_cast<qsizetype>(c)].cell;
            const Cell cell = read ? read(record) : Cell{};
            switch (cell.index()) {
                case 1: {
                    kinds_[at] = TextCell;
                    const QString& text = std::get<QString>(cell);
                    if (text.contains(separator))
                        text_ += QString(text).replace(separator, QLatin1Char(' '));
                    else
                        text_ += text;
                    break;
                }
                case 2:
                case 3:
                    kinds_[at] = NumberCell;
                    text_ += shownText(cell);
                    break;
                case 4: {
                    kinds_[at] = CentsCell;
                    if (amounts_[c].empty()) amounts_[c].assign(n, 0);
                    amounts_[c][r] = std::get<Cents>(cell).value;
                    text_ += books::money(std::get<Cents>(cell).value);
                    break;
                }
                // An empty cell adds no text, only the separator.
                default: break;
            }
            text_ += separator;
        }
    }
    cellStart_[n * m] = static_cast<quint32>(text_.size());
    text_.squeeze();
    // Made from the final text_, so lower_ has the same length and shares cellStart_.
    lower_ = lowered(text_);
    // Sort before filter: refilter() copies its order from sorted_.
    resort();
    refilter(false);
}

Cell BookRows::cell(int given, int column) const {
    const auto& read = columns_.at(column).cell;
    if (!read) return std::monostate{};
    return read(rows_.at(given));
}

QStringView BookRows::shown(int given, int column) const {
    const size_t at = static_cast<size_t>(given) * columns_.size() + static_cast<size_t>(column);
    const quint32 start = cellStart_[at];
    // Example: cells "ab" and "c" give text_ "ab", separator, "c", separator, with offsets 0, 3,
    // 5; the first cell is 3 - 0 - 1 = 2 units long.
    return QStringView(text_.constData() + start, cellStart_[at + 1] - start - 1);  // without the separator
}

qint64 BookRows::amount(int given, int column) const {
    const auto& values = amounts_[static_cast<size_t>(column)];
    // A column holding no amount at all has an empty vector and reads 0.
    return values.empty() ? 0 : values[static_cast<size_t>(given)];
}

QStringView BookRows::rowText(int given) const {
    const size_t m = columns_.size();
    const quint32 start = cellStart_[static_cast<size_t>(given) * m];
    const quint32 end = cellStart_[static_cast<size_t>(given + 1) * m];
    // Covers all the row's cells with their separators; a query is searched in this span.
    return QStringView(lower_.constData() + start, end - start);
}

QStringView BookRows::cellText(int given, int column) const {
    const size_t at = static_cast<size_t>(given) * columns_.size() + static_cast<size_t>(column);
    const quint32 start = cellStart_[at];
    return QStringView(lower_.constData() + start, cellStart_[at + 1] - start - 1);
}

// Reads the record again through the column reader, since the index keeps numbers only as text.
double BookRows::number(int given, int column) const {
    const Cell value = cell(given, column);
    if (const auto* whole = std::get_if<qint64>(&value)) return static_cast<double>(*whole);
    if (const auto* fraction = std::get_if<double>(&value)) return *fraction;
    return 0;
}

int BookRows::compare(int a, int b) const {
    if (isCents(a, sortColumn_) && isCents(b, sortColumn_)) {
        const qint64 x = amount(a, sortColumn_), y = amount(b, sortColumn_);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Numbers by value: 9 before 10.
    if (kindAt(a, sortColumn_) == NumberCell && kindAt(b, sortColumn_) == NumberCell) {
        const double x = number(a, sortColumn_), y = number(b, sortColumn_);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Mixed pairs, such as an amount against a text or a number against an empty cell, fall back
    // to the lower-cased shown texts.
    return cellText(a, sortColumn_).compare(cellText(b, sortColumn_));
}

bool BookRows::setQuery(const QString& text) {
    // Trimmed and lowered like the index, so "Rent " after "rent" is the same query and reports no
    // change.
    const QString query = lowered(text.trimmed());
    if (query == query_) return false;
    // When the new query contains the old one, every row matching the new also matches the old, so
    // only the rows still visible need checking: "ren" to "rent" narrows, "rent" to "ren" does
    // not.
    const bool narrowing = !query_.isEmpty() && query.contains(query_);
    query_ = query;
    refilter(narrowing);
    return true;
}

void BookRows::sortBy(int column) {
    if (column == sortColumn_)
        setSort(column, !ascending_);
    else
        setSort(column, true);
}

void BookRows::setSort(int column, bool ascending) {
    // Any column out of range means no sort, which shows the given order.
    if (column < 0 || column >= columnCount()) column = -1;
    if (column == sortColumn_ && ascending == ascending_) return;
    sortColumn_ = column;
    ascending_ = ascending;
    resort();
    refilter(false);
}

void BookRows::resort() {
    sorted_.clear();
    if (sortColumn_ < 0 || sortColumn_ >= columnCount()) return;
    const int n = static_cast<int>(rows_.size());
    int amounts = 0, numbers = 0;
    for (int r = 0; r < n; ++r) {
        amounts += isCents(r, sortColumn_) ? 1 : 0;
        numbers += kindAt(r, sortColumn_) == NumberCell ? 1 : 0;
    }
    // With no rows this path is also taken and leaves sorted_ empty.
    if (amounts == n) return sortAmounts();
    if (amounts == 0 && numbers == 0) return sortTexts();
    sorted_.resize(static_cast<size_t>(n));
    // Columns mixing kinds take the general path, starting from the given order.
    std::iota(sorted_.begin(), sorted_.end(), 0);
    // Equal cells keep their given order, in both directions.
    if (ascending_)
        std::stable_sort(sorted_.begin(), sorted_.end(), [this](int a, int b) { return compare(a, b) < 0; });
    else
        std::stable_sort(sorted_.begin(), sorted_.end(), [this](int a, int b) { return compare(b, a) < 0; });
}

// A column of amounts only: by value.
void BookRows::sortAmounts() {
    const auto& values = amounts_[static_cast<size_t>(sortColumn_)];
    std::vector<std::pair<qint64, int>> items(values.size());
    for (size_t r = 0; r < values.size(); ++r) items[r] = {values[r], static_cast<int>(r)};
    // Each pair carries its row index, so the stable sort keeps equal amounts in the given order.
    if (ascending_)
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    else
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    sorted_.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) sorted_[i] = items[i].second;
}

// A column without amounts: by the lower-cased texts, four characters at a time. Rows are sorted by
// their first four characters; each run of rows that agree on them (and go on) is sorted by the
// next four, and so on. Stable at every step, so equal texts keep their given order.
void BookRows::sortTexts() {
    const int column = sortColumn_;
    std::vector<Keyed> items(static_cast<size_t>(rows_.size()));
    for (size_t r = 0; r < items.size(); ++r) items[r] = {0, static_cast<int>(r)};
    // Descending reverses each chunk comparison; since a shorter text is padded with zeros, "ab"
    // comes before "abc" ascending and after it descending.
    const auto less = [this](const Keyed& a, const Keyed& b) { return ascending_ ? a.key < b.key : a.key > b.key; };
    std::function<void(size_t, size_t, qsizetype)> refine = [&](size_t first, size_t last, qsizetype offset) {
        for (size_t i = first; i < last; ++i) items[i].key = chunk(cellText(items[i].row, column), offset);
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(first),
                         items.begin() + static_cast<std::ptrdiff_t>(last), less);
        // Scans runs of equal keys. Example: "abcd" and "abcde" share their first key, whose last
        // unit 'd' is not zero, so both go on to offset 4, where "" gives 0 and "e" a larger key:
        // "abcd" comes first when ascending.
        for (size_t i = first; i < last;) {
            size_t j = i + 1;
            while (j < last && items[j].key == items[i].key) ++j;
            // Texts that end within these four characters are equal: done.
            if (j - i > 1 && (items[i].key & 0xFFFF) != 0) refine(i, j, offset + 4);
            i = j;
        }
    };
    refine(0, items.size(), 0);
    sorted_.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) sorted_[i] = items[i].row;
}

void BookRows::refilter(bool narrowing) {
    // A query holding the separator could match across cells; no cell can hold it.
    const bool impossible = query_.contains(separator);  // no cell holds it
    const QStringView query(query_);
    // A row matches when its lower-cased row text contains the query; a query holding the
    // separator matches nothing.
    const auto matches = [&](int r) { return !impossible && rowText(r).contains(query); };
    if (narrowing) {
        // erase_if keeps the remaining order, so the sort survives narrowing.
        std::erase_if(visible_, [&](int r) { return !matches(r); });
        return;
    }
    visible_.clear();
    const int n = static_cast<int>(rows_.size());
    // An empty query shows every row, in sort order when there is one.
    if (query_.isEmpty()) {
        if (sorted_.empty()) {
            visible_.resize(static_cast<size_t>(n));
            std::iota(visible_.begin(), visible_.end(), 0);
        } else {
            visible_ = sorted_;
        }
        return;
    }
    if (sorted_.empty()) {
        for (int r = 0; r < n; ++r)
            if (matches(r)) visible_.push_back(r);
    } else {
        for (int r : sorted_)
            if (matches(r)) visible_.push_back(r);
    }
}

std::optional<qint64> BookRows::total(int column) const {
    // Column 0 never has a total, which leaves room for the totals label; neither does a
    // non-numeric column or an empty visible set.
    if (column <= 0 || column >= columnCount() || !columns_[column].numeric || visible_.empty()) return std::nullopt;
    // Only the first visible row's kind is checked; rows of another kind in that column hold 0 in
    // amounts_ and add nothing.
    if (!isCents(visible_.front(), column)) return std::nullopt;
    const auto& values = amounts_[static_cast<size_t>(column)];
    quint64 sum = 0;  // wraps instead of overflowing on absurd amounts
    for (int r : visible_) sum += static_cast<quint64>(values[static_cast<size_t>(r)]);
    return static_cast<qint64>(sum);
}

}  // namespace quorvel
