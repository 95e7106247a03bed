#include "core/file_names.h"

#include <QRegularExpression>
#include <QStringView>

namespace quorvel {

namespace {

// Characters a name never keeps: controls, the separators and wildcards of the file systems, and the
// marks that turn the reading direction round ("invoice\u202Efdp.exe" shows as "invoiceexe.pdf").
bool dropped(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) return true;
    if (QStringView(u"<>:\"/\\|?*").contains(c)) return true;
    if ((u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
        u == 0xFEFF || u == 0x061C)
        return true;
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

bool latin(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_') ||
           c == QLatin1Char('.');
}

bool deviceName(const QString& name) {
    // Windows also reserves the superscript digits after COM and LPT, and the name before spaces
    // and an extension ("con .txt").
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9\u00B9\u00B2\u00B3]|"
                                                          "lpt[0-9\u00B9\u00B2\u00B3]) *(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

void chopTrailingDotsAndSpaces(QString& name) {
    qsizetype end = name.size();
    while (end > 0 && (name[end - 1] == QLatin1Char('.') || name[end - 1].isSpace())) --end;
    name.truncate(end);
}

}  // namespace

QString safeFileName(const QString& name, const FileNameRule& rule) {
    const QString base =
        rule.lastSegment
            ? name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1)
            : name;
    QString kept;
    kept.reserve(base.size());
    bool replacing = false;
    for (const QChar c : base) {
        if (rule.latinOnly) {
            if (latin(c)) kept.append(c);
            else if (!replacing) kept.append(QLatin1Char('_'));
            replacing = !latin(c);
        } else if (!dropped(c)) {
            kept.append(c);
        }
    }
    // Leading dots hide a file (or make "." and ".."); trailing dots and spaces vanish on Windows.
    qsizetype start = 0;
    while (start < kept.size() && (kept[start] == QLatin1Char('.') || kept[start].isSpace())) ++start;
    kept = kept.mid(start);
    chopTrailingDotsAndSpaces(kept);
    if (kept.size() > kMaxFileNameLength) {
        const qsizetype dot = kept.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot > 0 && kept.size() - dot <= 10 ? kept.mid(dot) : QString();
        QString stem = kept.left(kMaxFileNameLength - extension.size());
        // Never end between the two halves of a character outside the basic plane.
        if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
        kept = stem.trimmed() + extension;
        // A cut without an extension may end on a dot.
        chopTrailingDotsAndSpaces(kept);
    }
    if (kept.isEmpty() || deviceName(kept)) return rule.fallback;
    return kept;
}

}  // namespace quorvel
