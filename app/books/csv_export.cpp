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
    const quint64 m = cents < 0 ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    if (cents < 0) out += QLatin1Char('-');
    out += QString::number(m / 100);
    out += QLatin1Char(',');
    const auto rest = static_cast<int>(m % 100);
    out += QLatin1Char(static_cast<char>('0' + rest / 10));
    out += QLatin1Char(static_cast<char>('0' + rest % 10));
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
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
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
