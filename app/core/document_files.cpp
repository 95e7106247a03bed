/*
 * Decides whether a downloaded document may be handed to the system to open. openableDocument
 * looks up the name's last extension in a fixed table of document kinds. It accepts the file only
 * when the name is already in its safe form and the content type, with its parameters stripped, is
 * one of those listed for that kind.
 */
#include "core/document_files.h"

#include <QHash>
#include <QStringList>

namespace quorvel::documents {

namespace {

// Document kinds by extension, with the content types each may arrive as.
const QHash<QString, QStringList>& documentKinds() {
    // Built on the first call and kept for the program's life. Keys are lower-case extensions, and
    // a kind may list several types, so CSV also accepts text/plain and RTF accepts two types.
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

bool openableDocument(const QString& name, const QString& mime) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0, or no dot at all, rejects names like ".pdf" or "readme". Comparing with
    // safeFileName refuses any name that sanitizing would change: "a/b.pdf" becomes "b.pdf" and so
    // fails.
    if (dot <= 0 || name != safeFileName(name)) return false;
    const auto kind = documentKinds().constFind(name.mid(dot + 1).toLower());
    if (kind == documentKinds().constEnd()) return false;
    // Parameters after ';' are dropped and the case is folded, so "Text/CSV; charset=utf-8"
    // becomes "text/csv".
    const QString type = mime.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return kind->contains(type);
}

}  // namespace quorvel::documents
