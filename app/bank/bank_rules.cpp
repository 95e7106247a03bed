/*
 * Implements the checks and tables the bank pages build on: the gate that decides whether a
 * consent address may be opened, the Dutch, English and Arabic texts for booking categories and
 * cost types, the category lists and choice bodies of the booking sheet, and the pick of lines
 * that can be booked in bulk. Every function reads only its arguments and the JSON fields it
 * names, and keeps no state. sheetChoice first narrows a sheet's fields to those its category
 * uses. bookingBody then drops the empty ones, so a body built from a sheet choice carries no
 * empty id.
 */
#include "bank/bank_rules.h"

#include "core/json.h"
#include "core/l10n.h"
#include "core/money.h"

#include <QUrl>

namespace quorvel::bank {

namespace {

// The stand-in's consent page at the service's own origin.
bool serviceConsentPage(const QUrl& url, const QString& authUrl, const QString& serviceBase) {
    // With no base address this path is closed, so outside a configured service only the https
    // rules of acceptedAuthUrl apply.
    if (serviceBase.isEmpty()) return false;
    const QUrl base(serviceBase, QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty()) return false;
    // QUrl::port() gives -1 when no port is written, so a port in the base address must be
    // repeated exactly, and a base address without one rejects any url that names one.
    if (url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port()) return false;
    // The raw authority text (between "//" and the next '/') is also searched for '@', so a user
    // part is refused even where parsing does not put it in userInfo.
    if (!url.userInfo().isEmpty() || authUrl.section(QLatin1String("//"), 1).section(QLatin1Char('/'), 0, 0).contains(QLatin1Char('@')))
        return false;
    QString root = base.path();
    while (root.endsWith(QLatin1Char('/'))) root.chop(1);
    const QString path = url.adjusted(QUrl::NormalizePathSegments).path();
    const QString pages = root + QStringLiteral("/bank-consent/");
    return path.startsWith(pages) && path.size() > pages.size() && url.path() == path;
}

}  // namespace

bool acceptedAuthUrl(const QString& status, const QString& authUrl, bool sandbox, const AuthHosts& hosts) {
    if (status != QLatin1String("PENDING")) return false;
    const QUrl url(authUrl, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return false;
    // This check runs before the https test, which is why plain http on the service's own port can
    // pass, and only in the sandbox.
    if (sandbox && serviceConsentPage(url, authUrl, hosts.serviceBase)) return true;
    if (url.scheme() != QLatin1String("https")) return false;
    if (!url.userInfo().isEmpty() || authUrl.section(QLatin1String("//"), 1).section(QLatin1Char('/'), 0, 0).contains(QLatin1Char('@')))
        return false;
    // Any written port, even 443, is refused, because only the default port of https is allowed.
    if (url.port() != -1) return false;
    const QString host = url.host();
    if (host.isEmpty()) return false;
    // An empty configured host never matches, so leaving a host unset turns that route off rather
    // than matching an empty host.
    if (!hosts.production.isEmpty() && host == hosts.production) return true;
    return sandbox && !hosts.sandbox.isEmpty() && host == hosts.sandbox;
}

QString categoryLabel(const QString& c) {
    if (c == QLatin1String("CARD_SETTLEMENT"))
        return l10n::tr("Uitbetaling pin of platform", "Card or platform payout", "دفعة البطاقات أو المنصة");
    if (c == QLatin1String("CUSTOMER_INVOICE"))
        return l10n::tr("Betaling van een klantfactuur", "Customer invoice payment", "دفع فاتورة عميل");
    if (c == QLatin1String("CASH_DEPOSIT")) return l10n::tr("Kasgeld gestort", "Cash deposited", "إيداع نقدي");
    if (c == QLatin1String("CASH_WITHDRAWAL"))
        return l10n::tr("Contant opgenomen voor de kas", "Cash withdrawn to the till", "سحب نقدي إلى الصندوق");
    if (c == QLatin1String("PARTNER_CAPITAL")) return l10n::tr("Inbreng vennoot", "Partner capital", "رأس مال الشريك");
    if (c == QLatin1String("PARTNER_DRAWING")) return l10n::tr("Opname vennoot", "Partner withdrawal", "سحب الشريك");
    if (c == QLatin1String("VAT_REFUND")) return l10n::tr("Btw-teruggave", "VAT refund", "استرداد ضريبة القيمة المضافة");
    if (c == QLatin1String("VAT_PAYMENT")) return l10n::tr("Btw betaald", "VAT paid", "ضريبة القيمة المضافة المدفوعة");
    if (c == QLatin1String("SUPPLIER_INVOICE"))
        return l10n::tr("Betaling van een inkoopfactuur", "Supplier invoice payment", "دفع فاتورة مورّد");
    if (c == QLatin1String("EXPENSE")) return l10n::tr("Kosten zonder factuur", "Cost without invoice", "تكلفة بدون فاتورة");
    if (c == QLatin1String("WAGES")) return l10n::tr("Nettolonen", "Net wages", "صافي الأجور");
    if (c == QLatin1String("PAYROLL_TAX")) return l10n::tr("Loonheffing", "Payroll tax", "ضريبة الرواتب");
    if (c == QLatin1String("PENSION")) return l10n::tr("Pensioenpremie", "Pension premium", "قسط التقاعد");
    if (c == QLatin1String("COST_REFUND"))
        return l10n::tr("Geld terug van een leverancier", "Money back from a supplier", "استرداد مبلغ من مورّد");
    if (c == QLatin1String("SUPPLIER_OVERPAYMENT"))
        return l10n::tr("Dubbele of te hoge betaling aan een leverancier", "Double or excess payment to a supplier",
                        "دفعة مكررة أو زائدة لمورّد");
    if (c == QLatin1String("SUPPLIER_OVERPAYMENT_REFUND"))
        return l10n::tr("Terugbetaling van een dubbele betaling", "Refund of a double payment", "استرداد دفعة مكررة");
    // An unknown category shows its raw code, so a new category from the service still appears,
    // untranslated.
    return c;
}

const QStringList& expenseCodes() {
    static const QStringList codes{QStringLiteral("6000"), QStringLiteral("6100"), QStringLiteral("6300"),
                                   QStringLiteral("6400"), QStringLiteral("6500"), QStringLiteral("6600")};
    // The list is built once on first use and shared, so callers must not expect a fresh copy to
    // change.
    return codes;
}

QString expenseLabel(const QString& code) {
    if (code == QLatin1String("6000"))
        return l10n::tr("Inkopen en directe kosten", "Purchases and direct costs", "المشتريات والتكاليف المباشرة");
    if (code == QLatin1String("6100")) return l10n::tr("Overige bedrijfskosten", "Other business costs", "تكاليف تشغيل أخرى");
    if (code == QLatin1String("6300")) return l10n::tr("Huur en energie", "Rent and energy", "الإيجار والطاقة");
    if (code == QLatin1String("6400")) return l10n::tr("Platformkosten", "Platform fees", "رسوم المنصات");
    if (code == QLatin1String("6600")) return l10n::tr("Autokosten", "Car costs", "تكاليف السيارة");
    // Every code not named above falls here, including "6500", which is in expenseCodes and so
    // reads as bank and payment costs.
    return l10n::tr("Bank- en betaalkosten", "Bank and payment costs", "الرسوم البنكية ورسوم الدفع");
}

QStringList categoriesFor(bool out, const QString& current) {
    QStringList list =
        out ? QStringList{QStringLiteral("SUPPLIER_INVOICE"), QStringLiteral("EXPENSE"),      QStringLiteral("WAGES"),
                          QStringLiteral("PARTNER_DRAWING"),  QStringLiteral("CASH_WITHDRAWAL"), QStringLiteral("PAYROLL_TAX"),
                          QStringLiteral("PENSION"),          QStringLiteral("VAT_PAYMENT"),  QStringLiteral("SUPPLIER_OVERPAYMENT")}
            : QStringList{QStringLiteral("CARD_SETTLEMENT"), QStringLiteral("CASH_DEPOSIT"), QStringLiteral("COST_REFUND"),
                          QStringLiteral("PARTNER_CAPITAL"), QStringLiteral("VAT_REFUND"),
                          QStringLiteral("SUPPLIER_OVERPAYMENT_REFUND")};
    // A suggestion outside the direction's list stays selectable, for example CUSTOMER_INVOICE on
    // money in is appended after SUPPLIER_OVERPAYMENT_REFUND. Nothing is added when it is already
    // listed or empty.
    if (!current.isEmpty() && !list.contains(current)) list << current;
    return list;
}

// Only the two invoice categories need more than a category: ("SUPPLIER_INVOICE", "") is not
// ready, ("EXPENSE", "") is. Partner, employee and cost type are never required here.
bool readyToBook(const QString& category, const QString& invoiceId) {
    if (category.isEmpty()) return false;
    if (category == QLatin1String("SUPPLIER_INVOICE") || category == QLatin1String("CUSTOMER_INVOICE"))
        return !invoiceId.isEmpty();
    return true;
}

QJsonObject bookingBody(const QJsonObject& choice) {
    // The category is always sent, even when empty. Any key of the choice other than the four
    // below is dropped.
    QJsonObject body{{QStringLiteral("category"), js::text(choice, QStringLiteral("category"))}};
    for (const char* key : {"invoiceId", "expenseCode", "partnerId", "employeeId"}) {
        const QString k = QString::fromLatin1(key);
        const QJsonValue value = choice.value(k);
        // Missing, null and empty-string values are skipped, while non-string values such as
        // numbers are passed through unchanged.
        if (value.isUndefined() || value.isNull()) continue;
        if (value.isString() && value.toString().isEmpty()) continue;
        body.insert(k, value);
    }
    return body;
}

QJsonObject sheetChoice(const QString& category, const QString& invoiceId, const QString& expenseCode,
                        const QString& partnerId, const QString& employeeId) {
    QJsonObject choice{{QStringLiteral("category"), category}};
    auto put = [&choice](const char* key, const QString& value) {
        if (!value.isEmpty()) choice.insert(QString::fromLatin1(key), value);
    };
    if (category == QLatin1String("SUPPLIER_INVOICE") || category == QLatin1String("CUSTOMER_INVOICE"))
        put("invoiceId", invoiceId);
    // COST_REFUND is money in but still carries a cost type. A partner only goes with partner
    // drawing or capital, an employee only with wages.
    if (category == QLatin1String("EXPENSE") || category == QLatin1String("COST_REFUND")) put("expenseCode", expenseCode);
    if (category == QLatin1String("PARTNER_DRAWING") || category == QLatin1String("PARTNER_CAPITAL"))
        put("partnerId", partnerId);
    if (category == QLatin1String("WAGES")) put("employeeId", employeeId);
    return choice;
}

QList<QJsonObject> sureLines(const QList<QJsonObject>& open) {
    QList<QJsonObject> sure;
    for (const QJsonObject& t : open) {
        // A blocked line is left out even when its suggestion is sure.
        if (js::flag(t, QStringLiteral("bookingBlocked"))) continue;
        const QJsonObject s = js::object(t, QStringLiteral("suggestion"));
        if (js::str(s, QStringLiteral("confidence")) == QLatin1String("high")) sure << t;
    }
    return sure;
}

bool outgoing(const QJsonObject& transaction) {
    // An amount that cannot be read becomes 0 and so counts as money in.
    return money::fromJson(transaction.value(QStringLiteral("amount_cents"))).value_or(0) < 0;
}

}  // namespace quorvel::bank
