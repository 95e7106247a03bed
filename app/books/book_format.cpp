#include "books/book_format.h"

#include "core/json.h"
#include "core/l10n.h"

#include <optional>

namespace quorvel::books {

namespace {

// The text form of a value read as a whole number: an optional minus and ASCII digits, within 64 bits.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    const QString text = jsonText(value);
    const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == start) return std::nullopt;
    for (int i = start; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

bool isNothing(const QJsonValue& value) { return value.isNull() || value.isUndefined(); }

}  // namespace

QString money(qint64 cents, bool blankZero) {
    if (cents == 0 && blankZero) return {};
    // Magnitude without overflow for the smallest 64-bit number.
    const quint64 m = cents < 0 ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    QString euros = QString::number(m / 100);
    for (int i = euros.size() - 3; i > 0; i -= 3) euros.insert(i, QLatin1Char('.'));
    QString out;
    out.reserve(euros.size() + 8);
    if (cents < 0) out += QLatin1Char('-');
    out += QStringLiteral("€ ");
    out += euros;
    out += QLatin1Char(',');
    const auto rest = static_cast<int>(m % 100);
    out += QLatin1Char(static_cast<char>('0' + rest / 10));
    out += QLatin1Char(static_cast<char>('0' + rest % 10));
    return out;
}

QString money(const QJsonValue& value, bool blankZero) {
    const auto n = wholeNumber(value);
    if (!n) return {};
    return money(*n, blankZero);
}

qint64 cents(const QJsonValue& value) { return wholeNumber(value).value_or(0); }

QString date(const QJsonValue& value) {
    if (isNothing(value)) return {};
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
    if (s == QLatin1String("PAYROLL_MONTH") || s == QLatin1String("PAYROLL"))
        return l10n::tr("Salarissen", "Payroll", "الرواتب");
    if (s == QLatin1String("OPENING_BANK_BALANCE") || s == QLatin1String("OPENING"))
        return l10n::tr("Beginbalans", "Opening", "الرصيد الافتتاحي");
    return s;
}

}  // namespace quorvel::books

namespace quorvel::books {

std::optional<QJsonObject> archiveItem(const QJsonValue& archive, const QString& id) {
    if (id.isEmpty()) return std::nullopt;
    for (const QJsonObject& item : js::objects(js::array(js::object(archive), QStringLiteral("items"))))
        if (js::text(item, QStringLiteral("id")) == id) return item;
    return std::nullopt;
}

}  // namespace quorvel::books
