/*
 * Builds single CSV cells and whole book files in the form the header sets out. The QString
 * helpers quoted, textCell and amount make one cell at a time. bookFile instead feeds each piece
 * through Utf8Writer, which encodes it straight into one growing byte array. It writes the
 * byte-order mark, the title row, then every visible row, sending each cell down either the amount
 * path or the quoted-text path.
 */
#include "books/csv_export.h"

#include "books/book_rows.h"

#include "core/file_names.h"
#include "core/money.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace quorvel::csv {

namespace {

// The text in double quotes, inner quotes doubled; `guard` puts a "'" in front of it inside the quotes.
void appendQuoted(QString& out, QStringView text, bool guard = false) {
    out += QLatin1Char('"');
    if (guard) out += QLatin1Char('\'');
    // Most cells hold no quote and are appended whole; otherwise each quote is written twice, so
    // He said "hi" becomes "He said ""hi""".
    if (!text.contains(QLatin1Char('"'))) {
        out += text;
    } else {
        for (const QChar c : text) {
            if (c == QLatin1Char('"')) out += QLatin1Char('"');
            out += c;
        }
    }
    out += QLatin1Char('"');
}

bool readAsFormula(QStringView text) {
    if (text.isEmpty()) return false;
    const QChar first = text.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
           first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

}  // namespace

QString quoted(const QString& text) {
    QString out;
    appendQuoted(out, text);
    return out;
}

QString textCell(const QString& text) {
    return readAsFormula(text) ? QStringLiteral("'") + text : text;
}

QString amount(qint64 cents) { return money::format(cents, money::kPlain); }

namespace {

// Writes the file straight into its UTF-8 bytes: no text copy of the whole file on the way.
class Utf8Writer {
public:
    // The estimated size is allocated up front and left uncleared; used_ marks how many bytes are
    // written, and take() cuts off the rest.
    explicit Utf8Writer(qsizetype expected) : bytes_(expected, Qt::Uninitialized) {}
    void put(char c) {
        room(1);
        bytes_.data()[used_++] = c;
    }
    void put(QStringView text) {
        // requiredSpace is the worst-case byte count, and appendToBuffer returns the end of what
        // it wrote, so used_ moves by the bytes actually produced.
        room(encoder_.requiredSpace(text.size()));
        used_ = encoder_.appendToBuffer(bytes_.data() + used_, text) - bytes_.data();
    }
    // The text in double quotes, inner quotes doubled; `guard` puts a "'" in front of it inside the quotes.
    void quoted(QStringView text, bool guard = false) {
        put('"');
        if (guard) put('\'');
        // Each pass writes up to and including the next quote, then one more quote: a"b becomes
        // a""b.
        for (qsizetype quote; (quote = text.indexOf(QLatin1Char('"'))) >= 0;) {
            put(text.left(quote + 1));
            put('"');
            text = text.mid(quote + 1);
        }
        put(text);
        put('"');
    }
    void amount(qint64 cents) {
        money::Buffer buffer;
        const std::string_view text = money::plain(cents, buffer);
        room(static_cast<qsizetype>(text.size()) + 2);
        char* at = bytes_.data() + used_;
        *at++ = '"';
        std::memcpy(at, text.data(), text.size());
        at[text.size()] = '"';
        used_ += static_cast<qsizetype>(text.size()) + 2;
    }
    QByteArray take() {
        bytes_.truncate(used_);
        return std::move(bytes_);
    }

private:
    void room(qsizetype more) {
        // Grows to double the size, or to exactly what is needed when that is more, so many small
        // writes past the estimate cost few reallocations.
        if (used_ + more > bytes_.size()) bytes_.resize(std::max(bytes_.size() * 2, used_ + more));
    }
    QByteArray bytes_;
    qsizetype used_ = 0;
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

}  // namespace

QByteArray bookFile(const BookRows& rows) {
    const int columns = rows.columnCount();
    // A guess of fourteen bytes per cell over the title row and the visible rows, plus three bytes
    // for the byte-order mark; room() grows the array when the guess falls short.
    Utf8Writer out(static_cast<qsizetype>(rows.visible().size() + 1) * columns * 14 + 3);
    out.put(QStringView(u"\uFEFF"));  // the byte-order mark: EF BB BF
    for (int c = 0; c < columns; ++c) {
        if (c > 0) out.put(';');
        const auto& title = rows.columns()[c].title;
        out.quoted(title ? title() : QString());
    }
    out.put('\n');
    for (const int r : rows.visible()) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0) out.put(';');
            // Amount cells skip the formula guard, so a negative amount starting with "-" stays a
            // number for the spreadsheet.
            if (rows.isCents(r, c)) {
                out.amount(rows.amount(r, c));
                continue;
            }
            const QStringView shown = rows.shown(r, c);
            out.quoted(shown, rows.isText(r, c) && readAsFormula(shown));
        }
        out.put('\n');
    }
    return out.take();
}

QString safeFileName(const QString& name) {
    return quorvel::safeFileName(name, {.fallback = QStringLiteral("export"), .lastSegment = false, .latinOnly = true});
}

}  // namespace quorvel::csv
