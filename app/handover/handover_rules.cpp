#include "handover/handover_rules.h"

#include "core/file_rules.h"

namespace quorvel::handover {

QString titleFor(const QString& kind) {
    struct Title {
        const char* kind;
        const char* nl;
        const char* en;
        const char* ar;
    };
    static const Title titles[] = {
        {"YEAR_ACCOUNTS", "Jaarrekening", "Annual accounts", "الحسابات السنوية"},
        {"CONCEPT", "Conceptjaarrekening", "Draft annual accounts", "مسودة الحسابات السنوية"},
        {"VAT_RETURN", "Btw-aangifte", "VAT return", "إقرار ضريبة القيمة المضافة"},
        {"VAT_RECEIPT", "Ontvangstbevestiging btw", "VAT submission receipt", "إيصال تقديم إقرار الضريبة"},
        {"TRIAL_BALANCE", "Proef- en saldibalans", "Trial balance", "ميزان المراجعة"},
        {"OPEN_ITEMS", "Openstaande posten", "Open items", "البنود المفتوحة"},
        {"BANK_STATEMENT", "Bankafschrift", "Bank statement", "كشف حساب بنكي"},
        {"HISTORIC_INVOICES", "Oudere facturen", "Earlier invoices", "فواتير سابقة"},
        {"SALES_EXPORT", "Omzetexport", "Sales export", "تصدير المبيعات"},
        {"PAYROLL", "Loongegevens", "Payroll records", "سجلات الرواتب"},
    };
    for (const Title& title : titles)
        if (kind == QLatin1String(title.kind))
            return l10n::tr(QString::fromUtf8(title.nl), QString::fromUtf8(title.en), QString::fromUtf8(title.ar));
    return l10n::tr("Ander overdrachtsbestand", "Other handover file", "ملف تسليم آخر");
}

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
    return {};
}

QString statusFor(const QString& kind) {
    return kind == QLatin1String("VAT_RECEIPT") ? QStringLiteral("FILED") : QStringLiteral("UNKNOWN");
}

QStringList extensionsFor(const QString& kind, const QString& format) {
    if (format == QLatin1String("xml")) return {QStringLiteral("xml")};
    if (format == QLatin1String("csv")) return {QStringLiteral("csv")};
    QStringList extensions{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
    const std::string name = kind.toStdString();
    if (allowsCsvEvidence(name)) extensions << QStringLiteral("csv");
    if (allowsXmlEvidence(name)) extensions << QStringLiteral("xml");
    return extensions;
}

}  // namespace quorvel::handover
