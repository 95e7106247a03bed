/*
 * Turns values from the service's JSON into display text: money, days, account kinds and entry
 * sources, and finds an archive item by its id. Money goes through the money module. Null or
 * undefined values give empty text, and codes without a label are returned as they were sent.
 */
#include "books/book_format.h"

#include "core/json.h"
#include "core/l10n.h"
#include "core/money.h"

#include <optional>

namespace quorvel::books {

namespace {

bool isNothing(const QJsonValue& value) { return value.isNull() || value.isUndefined(); }

}  // namespace

QString money(qint64 cents, bool blankZero) { return quorvel::money::format(cents, {.blankZero = blankZero}); }

QString money(const QJsonValue& value, bool blankZero) {
    // A value that money::fromJson cannot read gives empty text here, whereas cents gives 0 for
    // the same value.
    const auto n = quorvel::money::fromJson(value);
    if (!n) return {};
    return money(*n, blankZero);
}

qint64 cents(const QJsonValue& value) { return quorvel::money::fromJson(value).value_or(0); }

QString date(const QJsonValue& value) {
    if (isNothing(value)) return {};
    // Keeps the first ten characters, which is the day part when the text is a longer timestamp;
    // shorter text is kept whole.
    return jsonText(value).left(10);
}

QString kind(const QJsonValue& value) {
    const QString k = isNothing(value) ? QString() : jsonText(value);
    if (k == QLatin1String("ASSET")) return l10n::tr("Activa", "Assets", "الأصول");
    if (k == QLatin1String("LIABILITY")) return l10n::tr("Passiva", "Liabilities", "الخصوم");
    if (k == QLatin1String("EQUITY")) return l10n::tr("Eigen vermogen", "Equity", "حقوق الملكية");
    if (k == QLatin1String("REVENUE")) return l10n::tr("Opbrengsten", "Revenue", "الإيرادات");
    if (k == QLatin1String("EXPENSE")) return l10n::tr("Kosten", "Expense", "المصروفات");
    return k;
}

QString source(const QJsonValue& value) {
    if (isNothing(value)) return {};
    const QString s = jsonText(value);
    if (s == QLatin1String("BANK_LINE")) return l10n::tr("Bank", "Bank", "البنك");
    if (s == QLatin1String("PURCHASE_INVOICE")) return l10n::tr("Inkoop", "Purchase", "شراء");
    if (s == QLatin1String("SALES_STATEMENT")) return l10n::tr("Verkoopoverzicht", "Sales statement", "كشف المبيعات");
    if (s == QLatin1String("SALES_DAY")) return l10n::tr("Dagomzet", "Daily sales", "المبيعات اليومية");
    if (s == QLatin1String("CUSTOMER_INVOICE")) return l10n::tr("Verkoopfactuur", "Sales invoice", "فاتورة بيع");
    // Each of this label and the next is shared by two codes.
    if (s == QLatin1String("PAYROLL_MONTH") || s == QLatin1String("PAYROLL"))
        return l10n::tr("Salarissen", "Payroll", "الرواتب");
    if (s == QLatin1String("OPENING_BANK_BALANCE") || s == QLatin1String("OPENING"))
        return l10n::tr("Beginbalans", "Opening", "الرصيد الافتتاحي");
    return s;
}

}  // namespace quorvel::books

namespace quorvel::books {

std::optional<QJsonObject> archiveItem(const QJsonValue& archive, const QString& id) {
    // An empty id matches nothing, not even an item whose id text is empty, so the archive is not
    // scanned.
    if (id.isEmpty()) return std::nullopt;
    for (const QJsonObject& item : js::objects(js::array(js::object(archive), QStringLiteral("items"))))
        if (js::text(item, QStringLiteral("id")) == id) return item;
    return std::nullopt;
}

}  // namespace quorvel::books
