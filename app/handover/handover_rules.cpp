/*
 * Maps the evidence-kind strings the service uses to what the owner sees and may pick: a title per
 * kind, the rows each handover path asks for with the status sent alongside, the status for a kind
 * added outside those rows, and the extensions the file picker allows. The functions share no
 * state and can be called in any order. A kind or path string either matches exactly or falls to a
 * default.
 */
#include "handover/handover_rules.h"

#include "core/file_rules.h"

namespace quorvel::handover {

// Comparisons are exact and case-sensitive, so "year_accounts" or an empty kind gets the "Other
// handover file" title rather than "Annual accounts".
QString titleFor(const QString& kind) {
    if (kind == QLatin1String("YEAR_ACCOUNTS")) return l10n::tr("Jaarrekening", "Annual accounts", "الحسابات السنوية");
    if (kind == QLatin1String("CONCEPT")) return l10n::tr("Conceptjaarrekening", "Draft annual accounts", "مسودة الحسابات السنوية");
    if (kind == QLatin1String("VAT_RETURN")) return l10n::tr("Btw-aangifte", "VAT return", "إقرار ضريبة القيمة المضافة");
    if (kind == QLatin1String("VAT_RECEIPT")) return l10n::tr("Ontvangstbevestiging btw", "VAT submission receipt", "إيصال تقديم إقرار الضريبة");
    if (kind == QLatin1String("TRIAL_BALANCE")) return l10n::tr("Proef- en saldibalans", "Trial balance", "ميزان المراجعة");
    if (kind == QLatin1String("OPEN_ITEMS")) return l10n::tr("Openstaande posten", "Open items", "البنود المفتوحة");
    if (kind == QLatin1String("BANK_STATEMENT")) return l10n::tr("Bankafschrift", "Bank statement", "كشف حساب بنكي");
    if (kind == QLatin1String("HISTORIC_INVOICES")) return l10n::tr("Oudere facturen", "Earlier invoices", "فواتير سابقة");
    if (kind == QLatin1String("SALES_EXPORT")) return l10n::tr("Omzetexport", "Sales export", "تصدير المبيعات");
    if (kind == QLatin1String("PAYROLL")) return l10n::tr("Salarisadministratie", "Payroll records", "سجلات الرواتب");
    return l10n::tr("Ander overdrachtsbestand", "Other handover file", "ملف تسليم آخر");
}

// The two paths ask for different sets: four rows with a previous bookkeeper, three without. Each
// row fixes its own status, so the annual accounts go out as "FINAL" and the draft as "DRAFT",
// whereas statusFor would give both "UNKNOWN".
QList<EvidenceRow> rowsFor(const QString& path) {
    if (path == kPriorAccountant)
        return {
            {QStringLiteral("YEAR_ACCOUNTS"), QStringLiteral("FINAL"),
             {QStringLiteral("De laatste definitieve versie"), QStringLiteral("The latest final version"),
              QStringLiteral("أحدث نسخة نهائية")}},
            {QStringLiteral("CONCEPT"), QStringLiteral("DRAFT"),
             {QStringLiteral("Als de definitieve versie nog niet klaar is"), QStringLiteral("If the final version is not ready"),
              QStringLiteral("إذا لم تكن النسخة النهائية جاهزة")}},
            {QStringLiteral("VAT_RETURN"), QStringLiteral("UNKNOWN"),
             {QStringLiteral("De btw-aangiften die je hebt"), QStringLiteral("The VAT returns you have"),
              QStringLiteral("إقرارات الضريبة التي لديك")}},
            {QStringLiteral("VAT_RECEIPT"), QStringLiteral("FILED"),
             {QStringLiteral("Als je een bevestiging van indienen hebt"), QStringLiteral("If you have a submission confirmation"),
              QStringLiteral("إذا كان لديك تأكيد التقديم")}},
        };
    if (path == kNoPriorAccountant)
        return {
            {QStringLiteral("BANK_STATEMENT"), QStringLiteral("UNKNOWN"),
             {QStringLiteral("Een afschrift dat je al hebt"), QStringLiteral("A statement you already have"),
              QStringLiteral("كشف حساب لديك بالفعل")}},
            {QStringLiteral("HISTORIC_INVOICES"), QStringLiteral("UNKNOWN"),
             {QStringLiteral("Oudere inkoop- of verkoopfacturen"), QStringLiteral("Earlier purchase or sales invoices"),
              QStringLiteral("فواتير شراء أو بيع سابقة")}},
            {QStringLiteral("SALES_EXPORT"), QStringLiteral("UNKNOWN"),
             {QStringLiteral("Een export uit je kassa of verkoopkanalen"),
              QStringLiteral("An export from your till or order channels"),
              QStringLiteral("تصدير من جهاز الدفع أو قنوات الطلب")}},
        };
    // Any other path, including "" before the owner has chosen, yields no rows, so nothing is
    // asked for.
    return {};
}

// Only "VAT_RECEIPT" gets "FILED", which matches the status its row carries on the
// previous-bookkeeper path.
QString statusFor(const QString& kind) {
    return kind == QLatin1String("VAT_RECEIPT") ? QStringLiteral("FILED") : QStringLiteral("UNKNOWN");
}

// An asked format must be exactly "xml" or "csv" in lower case to narrow the choice. "XML" falls
// through to the full list.
QStringList extensionsFor(const QString& kind, const QString& format) {
    if (format == QLatin1String("xml")) return {QStringLiteral("xml")};
    if (format == QLatin1String("csv")) return {QStringLiteral("csv")};
    QStringList extensions{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
    // The kind is converted to a std::string because the file-rule checks take one.
    const std::string name = kind.toStdString();
    // csv comes before xml when both are allowed. For a kind that accepts neither, with no format,
    // the list is pdf, jpg, jpeg, png.
    if (allowsCsvEvidence(name)) extensions << QStringLiteral("csv");
    if (allowsXmlEvidence(name)) extensions << QStringLiteral("xml");
    return extensions;
}

}  // namespace quorvel::handover
