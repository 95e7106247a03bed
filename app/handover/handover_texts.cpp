/*
 * Builds the outgoing and incoming texts of the handover. It gives the day before the first day,
 * the request letter in three languages that names both days, and its percent-encoded mailto link.
 * It also gives a safe local name for a file the service sends back, with the extension taken from
 * the content type. The functions are pure and can be called in any order.
 */
#include "handover/handover_texts.h"

#include "core/file_names.h"

#include <QDate>

namespace quorvel::handover {

QString dayBefore(const QString& day) {
    // A calendar date has no time of day, so no change of clock can move it.
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // Parsing alone is not enough. The text must also be exactly ten characters, so only the
    // "YYYY-MM-DD" form passes. For example, "2024-03-01" gives "2024-02-29", and "2024-3-1" gives
    // "".
    if (!date.isValid() || day.size() != 10) return {};
    return date.addDays(-1).toString(Qt::ISODate);
}

QString accountantRequestText(const QString& cutover, const QString& language) {
    // In every language %1 is the first day and %2 the day before, and %2 appears twice. A first
    // day that is no valid day leaves both %2 places empty.
    const QString before = dayBefore(cutover);
    if (language == QLatin1String("en"))
        return QStringLiteral(
                   "Hello, we are moving to Quorvel on %1. Please send the general ledger with all entries through %2, plus "
                   "the detailed movements for the current VAT period. Please also send the list of unpaid supplier and "
                   "customer invoices as of %2. Include receipts for earlier VAT return submissions if they have not "
                   "already been sent. The original files are enough; old invoices do not need to be entered again. "
                   "Thank you.")
            .arg(cutover, before);
    if (language == QLatin1String("ar"))
        return QStringLiteral(
                   "مرحبًا، ننتقل إلى Quorvel في %1. نرجو إرسال دفتر الأستاذ العام بجميع القيود حتى %2، مع الحركات "
                   "التفصيلية لفترة ضريبة القيمة المضافة الحالية. ونرجو أيضًا إرسال قائمة فواتير الموردين والعملاء غير "
                   "المدفوعة حتى %2. أرفقوا إيصالات تقديم إقرارات ضريبة القيمة المضافة السابقة إن لم تُرسل بعد. تكفي "
                   "الملفات الأصلية؛ ولا حاجة إلى إدخال الفواتير القديمة مرة أخرى. شكرًا لكم.")
            .arg(cutover, before);
    // Any language other than "en" or "ar", including "", gets the Dutch letter.
    return QStringLiteral(
               "Goedendag, wij stappen op %1 over naar Quorvel. Wilt u ons het grootboek met alle boekingen tot en met %2 "
               "sturen, plus de gedetailleerde mutaties van het lopende btw-tijdvak? Graag ook de lijst met openstaande "
               "leveranciers- en klantfacturen per %2. Voeg ontvangstbevestigingen van eerdere btw-aangiften toe als die "
               "nog niet zijn meegestuurd. De originele bestanden zijn voldoende; oude facturen hoeven niet opnieuw te "
               "worden ingevoerd. Dank u.")
        .arg(cutover, before);
}

QString strictPercentEncoded(const QString& text) {
    QString lines = text;
    // "\r\n" is replaced before a lone "\r". In the other order each CR LF would become two LFs
    // and so two %0D%0A breaks.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : lines.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            // Only LF can reach this point after the normalisation, so every line break comes out
            // as the CR LF pair.
            out += QLatin1String("%0D%0A");
        } else if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                   byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += QLatin1Char(static_cast<char>(byte));
        } else {
            // Each other byte is written as its high then low nibble in capitals. A space 0x20
            // becomes "%20", and "é" (UTF-8 C3 A9) becomes "%C3%A9".
            out += QLatin1Char('%');
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 15]);
        }
    }
    return out;
}

QString mailLink(const QString& to, const QString& subject, const QString& body) {
    return QStringLiteral("mailto:") + strictPercentEncoded(to.trimmed()) + QStringLiteral("?subject=") +
           strictPercentEncoded(subject) + QStringLiteral("&body=") + strictPercentEncoded(body);
}

QString receivedFileName(const QString& sentName, const QString& contentType, const QString& fallback) {
    // Only the part before any ';' counts, trimmed and lowercased. For example, "Application/PDF;
    // charset=x" gives pdf, and an unlisted type gives "bin".
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    QString extension = QStringLiteral("bin");
    if (type == QLatin1String("application/pdf")) extension = QStringLiteral("pdf");
    else if (type == QLatin1String("image/jpeg")) extension = QStringLiteral("jpg");
    else if (type == QLatin1String("image/png")) extension = QStringLiteral("png");
    else if (type == QLatin1String("text/csv")) extension = QStringLiteral("csv");
    else if (type == QLatin1String("application/xml") || type == QLatin1String("text/xml")) extension = QStringLiteral("xml");

    // The base: the last part of the path, without what it claimed to be.
    QString base = sentName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    // A dot at index 0 is not taken as an extension, so ".pdf" keeps ".pdf" as its base. For
    // "C:\docs\jaar.rekening.pdf" the base becomes "jaar.rekening".
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) base.truncate(dot);
    // Nor dots and spaces at its end, which Windows drops from a name.
    while (base.endsWith(QLatin1Char('.')) || base.endsWith(QLatin1Char(' '))) base.chop(1);
    // Only the fallback of the rule is set here; every other field keeps its default.
    FileNameRule rule;
    rule.fallback = fallback;
    // Made safe as a whole with its extension, so that the cap keeps the extension and a device
    // name ("con.pdf") falls back.
    QString safe = safeFileName(base + QLatin1Char('.') + extension, rule);
    // After this check the result always ends in "." plus the extension. Either the safe name
    // already did, or the fallback is used with the extension added.
    if (safe == fallback || !safe.endsWith(QLatin1Char('.') + extension)) safe = fallback + QLatin1Char('.') + extension;
    return safe;
}

}  // namespace quorvel::handover
