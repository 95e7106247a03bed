#include "book_rows.h"

#include "book_format.h"

#include "core/json.h"

#include <algorithm>
#include <numeric>

namespace quorvel {

namespace {
constexpr QChar separator(0x1F);
}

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

void BookRows::rebuild() {
    const size_t n = static_cast<size_t>(rows_.size());
    const size_t m = static_cast<size_t>(columns_.size());
    text_.clear();
    text_.reserve(static_cast<qsizetype>(n * m * 12));
    cellStart_.assign(n * m + 1, 0);
    amounts_.assign(m, {});
    centsMask_.assign(m, {});
    for (size_t r = 0; r < n; ++r) {
        const QJsonObject& record = rows_[static_cast<qsizetype>(r)];
        for (size_t c = 0; c < m; ++c) {
            cellStart_[r * m + c] = static_cast<quint32>(text_.size());
            const auto& read = columns_[static_cast<qsizetype>(c)].cell;
            if (!read) {
                text_ += separator;
                continue;
            }
            const Cell cell = read(record);
            if (const auto* amount = std::get_if<Cents>(&cell)) {
                if (amounts_[c].empty()) {
                    amounts_[c].assign(n, 0);
                    centsMask_[c].assign(n, false);
                }
                amounts_[c][r] = amount->value;
                centsMask_[c][r] = true;
                text_ += books::money(amount->value);  // already lower case
            } else {
                QString shown = shownText(cell);
                shown.replace(separator, QLatin1Char(' '));
                text_ += std::move(shown).toLower();
            }
            text_ += separator;
        }
    }
    cellStart_[n * m] = static_cast<quint32>(text_.size());
    resort();
    refilter(false);
}

Cell BookRows::cell(int given, int column) const {
    const auto& read = columns_.at(column).cell;
    if (!read) return std::monostate{};
    return read(rows_.at(given));
}

bool BookRows::isCents(int given, int column) const {
    const auto& mask = centsMask_[static_cast<size_t>(column)];
    return !mask.empty() && mask[static_cast<size_t>(given)];
}

qint64 BookRows::amount(int given, int column) const {
    const auto& values = amounts_[static_cast<size_t>(column)];
    return values.empty() ? 0 : values[static_cast<size_t>(given)];
}

QStringView BookRows::rowText(int given) const {
    const size_t m = columns_.size();
    const quint32 start = cellStart_[static_cast<size_t>(given) * m];
    const quint32 end = cellStart_[static_cast<size_t>(given + 1) * m];
    return QStringView(text_.constData() + start, end - start);
}

QStringView BookRows::cellText(int given, int column) const {
    const size_t at = static_cast<size_t>(given) * columns_.size() + static_cast<size_t>(column);
    const quint32 start = cellStart_[at];
    return QStringView(text_.constData() + start, cellStart_[at + 1] - start - 1);  // without the separator
}

int BookRows::compare(int a, int b) const {
    if (isCents(a, sortColumn_) && isCents(b, sortColumn_)) {
        const qint64 x = amount(a, sortColumn_), y = amount(b, sortColumn_);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return cellText(a, sortColumn_).compare(cellText(b, sortColumn_));
}

bool BookRows::setQuery(const QString& text) {
    const QString query = text.trimmed().toLower();
    if (query == query_) return false;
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
    sorted_.resize(static_cast<size_t>(rows_.size()));
    std::iota(sorted_.begin(), sorted_.end(), 0);
    // Equal cells keep their given order, in both directions.
    if (ascending_)
        std::stable_sort(sorted_.begin(), sorted_.end(), [this](int a, int b) { return compare(a, b) < 0; });
    else
        std::stable_sort(sorted_.begin(), sorted_.end(), [this](int a, int b) { return compare(b, a) < 0; });
}

void BookRows::refilter(bool narrowing) {
    // A query holding the separator could match across cells; no cell can hold it.
    const bool impossible = query_.contains(separator);
    const QStringView query(query_);
    const auto matches = [&](int r) { return !impossible && rowText(r).contains(query); };
    if (narrowing) {
        std::erase_if(visible_, [&](int r) { return !matches(r); });
        return;
    }
    visible_.clear();
    const int n = static_cast<int>(rows_.size());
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
    if (column <= 0 || column >= columnCount() || !columns_[column].numeric || visible_.empty()) return std::nullopt;
    if (!isCents(visible_.front(), column)) return std::nullopt;
    const auto& values = amounts_[static_cast<size_t>(column)];
    quint64 sum = 0;  // wraps instead of overflowing on absurd amounts
    for (int r : visible_) sum += static_cast<quint64>(values[static_cast<size_t>(r)]);
    return static_cast<qint64>(sum);
}

}  // namespace quorvel
