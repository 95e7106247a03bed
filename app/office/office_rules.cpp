/*
 * Holds the widget-free rules the office screen applies to each client object of the overview:
 * which filter keeps it, how its VAT deadline reads and how role and task codes become words.
 * daysLeft is the shared base: matches uses it to bound the VAT filter, vatLine to count and
 * colour the days left. Every text is picked through l10n in the language in force at call time.
 */
#include "office/office_rules.h"

#include "core/json.h"
#include "core/counts.h"
#include "core/l10n.h"

#include <QDate>
#include <QJsonArray>

namespace quorvel::office {

namespace {

QString statusOf(const QJsonObject& vat) { return js::str(vat, QStringLiteral("status")); }

// A date read left to right inside an Arabic line.
QString dateText(const QString& date) { return l10n::rightToLeft() ? l10n::ltr(date) : date; }

}  // namespace

std::optional<qint64> daysLeft(const QJsonObject& vat, const QString& today) {
    // The two dates win over the service's number when both parse as ISO dates: a deadline 10 days
    // after today gives 10, one 3 days before gives -3.
    const QDate deadline = QDate::fromString(js::str(vat, QStringLiteral("deadline")), Qt::ISODate);
    const QDate day = QDate::fromString(today, Qt::ISODate);
    if (deadline.isValid() && day.isValid()) return day.daysTo(deadline);
    const QJsonValue given = vat.value(QStringLiteral("daysLeft"));
    // The service's figure counts only when it is a number; a fraction is cut toward zero, so 2.7
    // gives 2.
    if (given.isDouble()) return static_cast<qint64>(given.toDouble());
    return std::nullopt;
}

bool matches(const QJsonObject& client, Filter filter, const QString& today) {
    switch (filter) {
        case Filter::All: return true;
        case Filter::Vat: {
            const QJsonObject vat = js::object(client, QStringLiteral("vat"));
            const QString status = statusOf(vat);
            // Only an OVERDUE or DUE return can pass; then 14 days left passes and 15 does not,
            // while negative or unknown days pass.
            if (status != QLatin1String("OVERDUE") && status != QLatin1String("DUE")) return false;
            const std::optional<qint64> days = daysLeft(vat, today);
            return !days || *days <= 14;
        }
        // A present but empty tasks array counts as no tasks.
        case Filter::Tasks: return !js::array(client, QStringLiteral("tasks")).isEmpty();
        case Filter::Setup: {
            const bool active = js::str(client, QStringLiteral("activation")) == QLatin1String("ACTIVE");
            // An ACTIVE client still passes when its access is anything other than OK, such as
            // TWO_STEP_REQUIRED.
            return !active || js::str(client, QStringLiteral("access")) != QLatin1String("OK");
        }
    }
    // Reached only for a value outside the enum's four, which is then kept.
    return true;
}

std::optional<VatLine> vatLine(const QJsonObject& client, const QString& today) {
    const QJsonValue value = client.value(QStringLiteral("vat"));
    // Without a "vat" object there is no line; the callers then show no VAT text.
    if (!value.isObject()) return std::nullopt;
    const QJsonObject vat = value.toObject();
    const QString status = statusOf(vat);
    const QString period = js::text(vat, QStringLiteral("period"));
    // The status picks the line: FILED and OVERDUE have fixed roles, DUE counts days, and any
    // other status, or none, reads as a period not yet confirmed.
    if (status == QLatin1String("FILED"))
        return VatLine{l10n::tr("Btw %1 aangegeven", "VAT %1 filed", "ضريبة القيمة المضافة %1 مقدَّمة").arg(period), "success"};
    if (status == QLatin1String("OVERDUE"))
        return VatLine{l10n::tr("Btw %1 te laat (%2)", "VAT %1 overdue (%2)", "ضريبة القيمة المضافة %1 متأخرة (%2)")
                           .arg(period, dateText(js::text(vat, QStringLiteral("deadline")))),
                       "error"};
    if (status == QLatin1String("DUE")) {
        const std::optional<qint64> days = daysLeft(vat, today);
        // Unknown days count as 0. The forms are listed per language, two Dutch, two English and
        // six Arabic, and passed to l10n::count with the number.
        const QString left = l10n::count(days.value_or(0), {QStringLiteral("%1 dag"), QStringLiteral("%1 dagen"),
                                                            QStringLiteral("%1 day"), QStringLiteral("%1 days"),
                                                            QStringLiteral("لا أيام"), QStringLiteral("يوم واحد"),
                                                            QStringLiteral("يومان"), QStringLiteral("%1 أيام"),
                                                            QStringLiteral("%1 يومًا"), QStringLiteral("%1 يوم")});
        return VatLine{l10n::tr("Btw %1: nog %2", "VAT %1: %2 left", "ضريبة القيمة المضافة %1: متبقٍ %2").arg(period, left),
                       days && *days <= 7 ? "warning" : ""};
    }
    return VatLine{l10n::tr("Btw-tijdvak nog niet bevestigd", "VAT period not confirmed yet",
                            "فترة ضريبة القيمة المضافة لم تُؤكَّد بعد"),
                   "muted"};
}

QString roleLabel(const QString& code) {
    if (code == QLatin1String("OWNER")) return l10n::tr("Eigenaar", "Owner", "المالك");
    if (code == QLatin1String("MANAGER")) return l10n::tr("Beheerder", "Manager", "المدير");
    if (code == QLatin1String("REVIEWER")) return l10n::tr("Controleur", "Reviewer", "المراجع");
    if (code == QLatin1String("DATA_ENTRY")) return l10n::tr("Invoer", "Data entry", "إدخال البيانات");
    // An unlisted code comes back unchanged, so it shows as its code rather than as nothing.
    return code;
}

QString taskLabel(const QString& code) {
    if (code == QLatin1String("BANK_TO_CHECK"))
        return l10n::tr("Banktransacties te controleren", "Bank lines to check", "حركات بنكية للمراجعة");
    if (code == QLatin1String("INVOICES_TO_CONFIRM"))
        return l10n::tr("Facturen te bevestigen", "Invoices to confirm", "فواتير للتأكيد");
    if (code == QLatin1String("SUPPLIER_CREDITS_TO_CONFIRM"))
        return l10n::tr("Creditnota's te bevestigen", "Credit notes to confirm", "إشعارات دائنة للتأكيد");
    if (code == QLatin1String("CUSTOMER_INVOICES_TO_CONFIRM"))
        return l10n::tr("Verkoopfacturen te bevestigen", "Sales invoices to confirm", "فواتير مبيعات للتأكيد");
    if (code == QLatin1String("INVOICES_OVERDUE"))
        return l10n::tr("Facturen over de vervaldatum", "Invoices overdue", "فواتير متأخرة");
    if (code == QLatin1String("CUSTOMER_PAYMENTS_OVERDUE"))
        return l10n::tr("Betalingen van klanten te laat", "Customer payments overdue", "مدفوعات عملاء متأخرة");
    if (code == QLatin1String("CUSTOMER_REFUNDS_DUE"))
        return l10n::tr("Terugbetalingen aan klanten", "Customer refunds due", "مبالغ مستحقة للعملاء");
    if (code == QLatin1String("SUPPLIER_REFUNDS_DUE"))
        return l10n::tr("Terugbetalingen van leveranciers", "Supplier refunds due", "مبالغ مستحقة من الموردين");
    if (code == QLatin1String("PAYROLL_MISSING"))
        return l10n::tr("Loonrun ontbreekt", "Payroll run missing", "مسير رواتب ناقص");
    if (code == QLatin1String("VAT_DUE")) return l10n::tr("Btw-aangifte", "VAT return", "إقرار ضريبة القيمة المضافة");
    if (code == QLatin1String("QUESTIONS_OPEN")) return l10n::tr("Open vragen", "Open questions", "أسئلة مفتوحة");
    // As with roles, an unlisted task code shows as it is.
    return code;
}

}  // namespace quorvel::office
