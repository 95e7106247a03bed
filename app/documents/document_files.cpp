/*
 * Cleans file names that come from the service and decides whether a downloaded file may be opened
 * by the system. safeFileName keeps the last path part, strips unwanted characters, trims dots and
 * spaces, shortens long names, and falls back to "document". openableDocument accepts only a name
 * already in that cleaned form, then checks its lowercase last extension against a fixed table and
 * the content type against that extension's list.
 */
#include "documents/document_files.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace quorvel::documents {

namespace {

// Characters a name never keeps: controls, the separators and wildcards of the file systems, and the
// marks that turn the reading direction round ("invoice\u202Efdp.exe" shows as "invoiceexe.pdf").
bool dropped(QChar c) {
    const char16_t u = c.unicode();
    // C0 controls, DEL and the C1 controls.
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) return true;
    if (QStringView(u"<>:\"/\\|?*").contains(c)) return true;
    // Zero-width characters and direction marks, embeddings and overrides, isolates, the byte
    // order mark and the Arabic letter mark.
    if ((u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
        u == 0xFEFF || u == 0x061C)
        return true;
    // Catches control and format characters outside the ranges above.
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

bool deviceName(const QString& name) {
    // Anchored, and an extension needs a dot: "nul.txt" and "COM1.log" match, "console" does not.
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

// Document kinds by extension, with the content types each may arrive as.
const QHash<QString, QStringList>& documentKinds() {
    static const QHash<QString, QStringList> kinds{
        {QStringLiteral("pdf"), {QStringLiteral("application/pdf")}},
        {QStringLiteral("png"), {QStringLiteral("image/png")}},
        {QStringLiteral("jpg"), {QStringLiteral("image/jpeg")}},
        {QStringLiteral("jpeg"), {QStringLiteral("image/jpeg")}},
        {QStringLiteral("gif"), {QStringLiteral("image/gif")}},
        {QStringLiteral("webp"), {QStringLiteral("image/webp")}},
        {QStringLiteral("bmp"), {QStringLiteral("image/bmp")}},
        {QStringLiteral("tif"), {QStringLiteral("image/tiff")}},
        {QStringLiteral("tiff"), {QStringLiteral("image/tiff")}},
        {QStringLiteral("txt"), {QStringLiteral("text/plain")}},
        {QStringLiteral("csv"), {QStringLiteral("text/csv"), QStringLiteral("text/plain")}},
        {QStringLiteral("doc"), {QStringLiteral("application/msword")}},
        {QStringLiteral("docx"), {QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")}},
        {QStringLiteral("xls"), {QStringLiteral("application/vnd.ms-excel")}},
        {QStringLiteral("xlsx"), {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")}},
        {QStringLiteral("ppt"), {QStringLiteral("application/vnd.ms-powerpoint")}},
        {QStringLiteral("pptx"), {QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")}},
        {QStringLiteral("odt"), {QStringLiteral("application/vnd.oasis.opendocument.text")}},
        {QStringLiteral("ods"), {QStringLiteral("application/vnd.oasis.opendocument.spreadsheet")}},
        {QStringLiteral("odp"), {QStringLiteral("application/vnd.oasis.opendocument.presentation")}},
        {QStringLiteral("rtf"), {QStringLiteral("application/rtf"), QStringLiteral("text/rtf")}},
    };
    return kinds;
}

}  // namespace

QString safeFileName(const QString& name) {
    // lastIndexOf gives -1 when there is no separator, so +1 keeps the whole name; "a/b\\c.pdf"
    // becomes "c.pdf".
    QString base = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    QString kept;
    kept.reserve(base.size());
    for (const QChar c : std::as_const(base))
        if (!dropped(c)) kept.append(c);
    // Leading dots hide a file (or make "." and ".."); trailing dots and spaces vanish on Windows.
    qsizetype start = 0;
    while (start < kept.size() && (kept[start] == QLatin1Char('.') || kept[start].isSpace())) ++start;
    qsizetype end = kept.size();
    while (end > start && (kept[end - 1] == QLatin1Char('.') || kept[end - 1].isSpace())) --end;
    // "..report.pdf. " becomes "report.pdf".
    kept = kept.mid(start, end - start);
    if (kept.size() > kMaxFileNameLength) {
        const qsizetype dot = kept.lastIndexOf(QLatin1Char('.'));
        // The extension is kept only if it is not the whole name and is at most 10 characters with
        // its dot; otherwise the name is simply cut.
        const QString extension = dot > 0 && kept.size() - dot <= 10 ? kept.mid(dot) : QString();
        // A 130-character name ending ".pdf" gives a 116-character stem plus ".pdf", 120 in all.
        QString stem = kept.left(kMaxFileNameLength - extension.size());
        // Never end between the two halves of a character outside the basic plane.
        if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
        kept = stem.trimmed() + extension;
    }
    // Checked after cutting, so a name reduced to nothing or to "CON" becomes "document".
    if (kept.isEmpty() || deviceName(kept)) return QStringLiteral("document");
    return kept;
}

bool openableDocument(const QString& name, const QString& mime) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Rejects names with no extension, names starting with a dot, and any name the cleaning would
    // change, such as one with a path.
    if (dot <= 0 || name != safeFileName(name)) return false;
    // Only the last extension counts: "a.pdf.exe" looks up "exe" and fails.
    const auto kind = documentKinds().constFind(name.mid(dot + 1).toLower());
    if (kind == documentKinds().constEnd()) return false;
    // "text/CSV; charset=utf-8" becomes "text/csv", accepted for a .csv name but not for .txt.
    const QString type = mime.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return kind->contains(type);
}

}  // namespace quorvel::documents
