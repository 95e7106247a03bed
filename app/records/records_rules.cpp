/*
 * Turns the raw JSON answers of the overview into display data without widgets. List answers
 * become objects and amounts become cents. Each list section's records become titled rows with
 * subtitles in the current language. The bank lines' block reasons become warnings, and a period
 * start becomes a day of the period before. Apart from reading the language through l10n, every
 * function depends only on its arguments, so rows and warnings carry the language of the moment
 * they are made.
 */
#include "records/records_rules.h"

#include "core/json.h"
#include "core/l10n.h"

#include <QDate>
#include <QJsonArray>

namespace quorvel::records {

// Anything but a JSON array gives an empty list, including a missing answer from a failed source.
QList<QJsonObject> rowsOf(const QJsonValue& answer) {
    if (!answer.isArray()) return {};
    return js::objects(answer.toArray());
}

// A double is accepted only when it is a whole number within ±9e15, where doubles still hold
// integers exactly. For example, 1234.0 gives 1234, while 12.5 and 1e16 both give 0.
qint64 centsOf(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        const auto whole = static_cast<qint64>(d);
        return d >= -9.0e15 && d <= 9.0e15 && static_cast<double>(whole) == d ? whole : 0;
    }
    // The text is trimmed first, so " 1234 " gives 1234. "12.50" fails toLongLong and gives 0, and
    // so does a value too large for qint64.
    if (value.isString()) {
        bool ok = false;
        const qint64 cents = value.toString().trimmed().toLongLong(&ok);
        return ok ? cents : 0;
    }
    return 0;
}

namespace {

// Empty text, including a missing field, shows as a dash, so a row never has a blank part.
QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

// "{a} · {b}", each absent part a dash.
QString pair(const QJsonObject& r, const char* a, const char* b) {
    return orDash(js::text(r, QLatin1String(a))) + QStringLiteral(" · ") + orDash(js::text(r, QLatin1String(b)));
}

// The subtitle is the booking date cut to 10 characters, which is the YYYY-MM-DD part of a
// timestamp. When own_iban is a string of at least four characters, its last four are added, as in
// "… · •••• 1234". A shorter or absent IBAN adds nothing.
QString bankSubtitle(const QJsonObject& r) {
    QString subtitle = js::str(r, QStringLiteral("booking_date")).left(10);
    const QJsonValue iban = r.value(QStringLiteral("own_iban"));
    if (iban.isString() && iban.toString().size() >= 4) subtitle += QStringLiteral(" · •••• ") + iban.toString().right(4);
    return subtitle;
}

}  // namespace

// Walks the records in order and stops once limit rows exist, so a limit of 0 gives no rows. An
// unknown key matches no branch and gives an empty list.
QList<Row> listRows(const QString& key, const QList<QJsonObject>& records, int limit) {
    QList<Row> rows;
    for (const QJsonObject& r : records) {
        if (rows.size() >= limit) break;
        const std::optional<qint64> remaining = centsOf(r.value(QStringLiteral("remaining_cents")));
        if (key == QLatin1String("sales")) {
            // The sales amount is the sum of the two gross fields, and a missing or unreadable
            // field counts as 0.
            rows.append({orDash(js::str(r, QStringLiteral("sales_date"))),
                         js::str(r, QStringLiteral("source")) + QStringLiteral(" · ") + js::str(r, QStringLiteral("status")),
                         centsOf(r.value(QStringLiteral("gross_9_cents"))) + centsOf(r.value(QStringLiteral("gross_21_cents")))});
        } else if (key == QLatin1String("bank")) {
            QString title = js::str(r, QStringLiteral("counterparty"));
            // When counterparty is empty the description is used instead, and when both are empty
            // orDash shows a dash.
            if (title.isEmpty()) title = js::str(r, QStringLiteral("description"));
            rows.append({orDash(title), bankSubtitle(r), centsOf(r.value(QStringLiteral("amount_cents")))});
        } else if (key == QLatin1String("supplierInvoices")) {
            // The four open-item sections differ only in their party field, number field and
            // subtitle. All of them show remaining_cents as the amount.
            rows.append({pair(r, "supplier", "invoice_number"), l10n::tr("Nog te betalen", "Still to pay", "متبقٍ للدفع"), remaining});
        } else if (key == QLatin1String("customerInvoices")) {
            rows.append({pair(r, "customer", "invoice_number"), l10n::tr("Nog te ontvangen", "Still to collect", "متبقٍ للتحصيل"),
                         remaining});
        } else if (key == QLatin1String("supplierRefunds")) {
            rows.append({pair(r, "supplier", "credit_number"), l10n::tr("Nog te ontvangen", "Still to collect", "متبقٍ للتحصيل"),
                         remaining});
        } else if (key == QLatin1String("customerRefunds")) {
            rows.append({pair(r, "customer", "credit_number"), l10n::tr("Nog terug te betalen", "Still to refund", "متبقٍ للرد"),
                         remaining});
        }
    }
    return rows;
}

// This is the display order. A group not in this list gets the Other label from archiveGroupLabel.
const QStringList& archiveGroups() {
    static const QStringList groups{QStringLiteral("PURCHASES"), QStringLiteral("RECEIPTS"), QStringLiteral("SALES"),
                                    QStringLiteral("OFFICIAL"),  QStringLiteral("PAYROLL"),  QStringLiteral("OTHER")};
    return groups;
}

QString archiveGroupLabel(const QString& group) {
    if (group == QLatin1String("PURCHASES")) return l10n::tr("Inkoopfacturen", "Purchase invoices", "فواتير الشراء");
    if (group == QLatin1String("RECEIPTS")) return l10n::tr("Bonnen", "Receipts", "الإيصالات");
    if (group == QLatin1String("SALES")) return l10n::tr("Omzet", "Sales", "المبيعات");
    if (group == QLatin1String("OFFICIAL")) return l10n::tr("Officiële brieven", "Official letters", "الرسائل الرسمية");
    if (group == QLatin1String("PAYROLL")) return l10n::tr("Personeel", "Staff", "الموظفون");
    // OTHER, any unknown group and an empty group all get this label.
    return l10n::tr("Overig", "Other", "أخرى");
}

// Each warning appears at most once and follows the table's order, not the order of the lines,
// because the inner loop breaks at the first line carrying that code. A line with an absent or
// unknown bookingBlockReason adds nothing, and an empty list gives no warnings.
QStringList bankWarnings(const QList<QJsonObject>& open) {
    struct Reason {
        const char* code;
        l10n::Text warning;
    };
    static const Reason reasons[] = {
        {"MULTIPLE_ACCOUNTS",
         {QStringLiteral("Boeken staat stil: er zijn afschriften van meerdere bankrekeningen en oudere bedragen staan op één "
                         "gezamenlijk saldo. Verplaats dat saldo op de website naar de juiste rekening."),
          QStringLiteral("Posting is paused: statements from multiple bank accounts are present and older movements sit on one "
                         "combined balance. Move that balance to its account on the website."),
          QStringLiteral("الترحيل متوقف: توجد كشوف من عدة حسابات بنكية والحركات الأقدم على رصيد مشترك واحد. انقل ذلك "
                         "الرصيد إلى حسابه على الموقع.")}},
        {"ACCOUNT_NOT_IDENTIFIED",
         {QStringLiteral("Sommige bankbestanden tonen je rekeningnummer niet. Elke rekening heeft een eigen saldo; importeer "
                         "een afschrift met het rekeningnummer."),
          QStringLiteral("Some bank files do not show your account number. Each account has its own balance; import a "
                         "statement that includes the account number."),
          QStringLiteral("بعض ملفات البنك لا تُظهر رقم حسابك. لكل حساب رصيده الخاص؛ استورد كشفًا يتضمن رقم الحساب.")}},
        {"MIXED_ACCOUNT_IDENTITIES",
         {QStringLiteral("Boeken staat stil: sommige bankbestanden noemen hun rekening en andere niet. Koppel eerst de "
                         "afschriften en het beginsaldo aan dezelfde rekening."),
          QStringLiteral("Posting is paused: some bank files identify their account and others do not. Match the statements "
                         "and opening balance to the same account first."),
          QStringLiteral("الترحيل متوقف: بعض ملفات البنك تحدد حسابها وبعضها لا. طابق الكشوف والرصيد الافتتاحي مع الحساب "
                         "نفسه أولًا.")}},
    };
    QStringList warnings;
    for (const Reason& reason : reasons) {
        for (const QJsonObject& t : open)
            if (js::str(t, QStringLiteral("bookingBlockReason")) == QLatin1String(reason.code)) {
                warnings << reason.warning();
                break;
            }
    }
    return warnings;
}

QString previousPeriodDay(const QString& start) {
    const QDate first = QDate::fromString(start, Qt::ISODate);
    // The size check admits only the ten-character YYYY-MM-DD form. For anything else, and for
    // invalid days, the result is empty. addDays(-1) crosses month and year ends, so a start on
    // the first of January yields the last day of December of the year before.
    if (!first.isValid() || start.size() != 10) return {};
    return first.addDays(-1).toString(Qt::ISODate);
}

// The length is checked after trimming, so "  ab " is refused while " abc " passes. The reference
// itself is not trimmed here.
bool referenceAccepted(const QString& reference) { return reference.trimmed().size() >= 3; }

}  // namespace quorvel::records
