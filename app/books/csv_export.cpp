#include "csv_export.h"

#include "book_rows.h"

namespace quorvel::csv {

namespace {

// The text in double quotes, inner quotes doubled; `guard` puts a "'" in front of it inside the quotes.
void appendQuoted(QString& out, QStringView text, bool guard = false) {
    out += QLatin1Char('"');
    if (guard) out += QLatin1Char('\'');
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

void appendAmount(QString& out, qint64 cents) {
    // Written backwards into a small buffer: no allocation per amount.
    const quint64 m = cents < 0 ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    char16_t digits[32];
    int at = 32;
    digits[--at] = char16_t(u'0' + m % 10);
    digits[--at] = char16_t(u'0' + m / 10 % 10);
    digits[--at] = u',';
    quint64 euros = m / 100;
    do {
        digits[--at] = char16_t(u'0' + euros % 10);
        euros /= 10;
    } while (euros > 0);
    if (cents < 0) digits[--at] = u'-';
    out.append(reinterpret_cast<const QChar*>(digits + at), 32 - at);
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

QString amount(qint64 cents) {
    QString out;
    appendAmount(out, cents);
    return out;
}

QByteArray bookFile(const BookRows& rows) {
    const int columns = rows.columnCount();
    QString out;
    out.reserve(static_cast<qsizetype>(rows.visible().size() + 1) * columns * 16);
    out += QChar(0xFEFF);  // the byte-order mark: EF BB BF in UTF-8
    for (int c = 0; c < columns; ++c) {
        if (c > 0) out += QLatin1Char(';');
        const auto& title = rows.columns()[c].title;
        appendQuoted(out, title ? title() : QString());
    }
    out += QLatin1Char('\n');
    for (const int r : rows.visible()) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0) out += QLatin1Char(';');
            if (rows.isCents(r, c)) {
                out += QLatin1Char('"');
                appendAmount(out, rows.amount(r, c));
                out += QLatin1Char('"');
                continue;
            }
            const QStringView shown = rows.shown(r, c);
            appendQuoted(out, shown, rows.isText(r, c) && readAsFormula(shown));
        }
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

QString safeFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    bool lastReplaced = false;
    for (const QChar c : name) {
        const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                          c == QLatin1Char('_') || c == QLatin1Char('.');
        if (safe) {
            out += c;
            lastReplaced = false;
        } else if (!lastReplaced) {
            out += QLatin1Char('_');
            lastReplaced = true;
        }
    }
    while (out.startsWith(QLatin1Char('.'))) out.remove(0, 1);
    out = out.left(120);
    return out.isEmpty() ? QStringLiteral("export") : out;
}

}  // namespace quorvel::csv
