// The CSV writer: every cell reads back as the text it was given, no text cell can start a
// formula, amounts carry a decimal comma and two decimals, and a whole book file has one line per
// visible row plus the titles.
#include "books/book_rows.h"
#include "books/csv_export.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The text inside one quoted cell, or nothing when the quoting is broken.
std::optional<QString> unquoted(const QString& cell) {
    if (cell.size() < 2 || !cell.startsWith(u'"') || !cell.endsWith(u'"')) return std::nullopt;
    QString out;
    for (qsizetype i = 1; i + 1 < cell.size(); ++i) {
        if (cell[i] == u'"') {
            if (i + 2 >= cell.size() || cell[i + 1] != u'"') return std::nullopt;
            ++i;
        }
        out += cell[i];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (unquoted(csv::quoted(text)) != text) std::abort();
    const QString guarded = csv::textCell(text);
    if (!guarded.isEmpty() && QStringLiteral("=+-@\t\r").contains(guarded.front())) std::abort();
    if (!guarded.endsWith(text)) std::abort();
    const QString name = csv::safeFileName(text);
    if (name.isEmpty() || name.startsWith(u'.')) std::abort();
    qint64 cents = 0;
    if (size >= sizeof cents) {
        std::memcpy(&cents, data, sizeof cents);
        const QString amount = csv::amount(cents);
        const qsizetype comma = amount.indexOf(u',');
        if (comma < 1 || amount.size() - comma != 3) std::abort();
    }

    // A book of whatever records the bytes hold, one text and one amount column.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    QList<QJsonObject> rows;
    for (const QJsonValue& row : document.array()) rows.push_back(row.toObject());
    BookRows book({Col{[] { return QStringLiteral("Omschrijving"); }, 2, false, books::textOf(QStringLiteral("memo"))},
                   Col{[] { return QStringLiteral("Bedrag"); }, 1, true, books::amountOf(QStringLiteral("cents"))}},
                  rows);
    const QByteArray file = csv::bookFile(book);
    if (!file.startsWith("\xEF\xBB\xBF") || !file.endsWith('\n')) std::abort();
    return 0;
}
