/*
 * Holds the fixed tables and small pure helpers behind the question cards: labels for answer
 * options and check codes, month names, the card text for known service error codes, which
 * questions to show, the cost types, a document item built from a question's facts, and which
 * options count as applicable. The label and error tables are function-local statics, built once
 * on first call and then only read. An unknown code falls back to the code itself for labels, or
 * to no text for errors.
 */
#include "questions/question_rules.h"

#include "core/api.h"
#include "core/json.h"

#include <QHash>

namespace quorvel::questions {

namespace {

// The arguments fill the Text in the order Dutch, English, Arabic; fromUtf8 is needed because the
// Arabic text and characters such as "é" and "€" are multi-byte in the source.
l10n::Text text(const char* nl, const char* en, const char* ar) {
    return {QString::fromUtf8(nl), QString::fromUtf8(en), QString::fromUtf8(ar)};
}

}  // namespace

QString optionLabel(const QString& code) {
    static const QHash<QString, l10n::Text> labels = {
        {"BOOK", text("Boeken als inkoop", "Book as purchase", "تسجيل كمشتريات")},
        {"BOOK_NO_VAT", text("Boeken zonder btw-aftrek", "Book without VAT deduction", "تسجيل دون خصم ضريبة القيمة المضافة")},
        {"CREDIT_NOTE", text("Creditnota op een factuur", "Credit note on an invoice", "إشعار دائن على فاتورة")},
        {"SALE", text("Het is een verkoop", "It is a sale", "إنها عملية بيع")},
        {"NOT_PURCHASE", text("Geen zakelijke inkoop", "Not a business purchase", "ليست مشتريات تجارية")},
        {"DUPLICATE", text("Dubbel, al geboekt", "Duplicate, already booked", "مكررة، مسجلة بالفعل")},
        {"UPLOAD", text("Factuur opvragen en uploaden", "Ask for the invoice and upload it", "اطلب الفاتورة وارفعها")},
        {"NO_INVOICE", text("Boeken zonder factuur", "Book without invoice", "تسجيل دون فاتورة")},
        {"PRIVATE", text("Privé", "Private", "خاص")},
        {"RECEIPT", text("Bon uploaden", "Upload receipt", "رفع الإيصال")},
        {"CUSTOMER_INVOICE", text("Betaling van een verkoopfactuur", "Payment of a sales invoice", "دفعة فاتورة مبيعات")},
        {"CARD_SETTLEMENT", text("Uitbetaling van kaart of platform", "Card or platform payout", "دفعة من البطاقة أو المنصة")},
        {"CASH_DEPOSIT", text("Contant gestort", "Cash deposited", "إيداع نقدي")},
        {"PARTNER_CAPITAL", text("Kapitaal van een vennoot", "Partner capital", "رأس مال الشريك")},
        {"VAT_REFUND", text("Btw-teruggave", "VAT refund", "استرداد ضريبة القيمة المضافة")},
        {"SUPPLIER_OVERPAYMENT_REFUND", text("Terugbetaling van een leverancier", "Refund from a supplier", "استرداد من مورد")},
        {"OTHER", text("Iets anders", "Something else", "شيء آخر")},
        {"EMPLOYEE", text("Werknemer", "Employee", "موظف")},
        {"PARTNER", text("Vennoot", "Partner", "شريك")},
        {"IGNORE", text("Niet gebruiken", "Do not use", "لا تستخدم")},
    };
    // An option code missing from the table is shown as the raw code, so an option the service
    // adds later still gets a visible label; calling the found Text yields its shown string.
    const auto it = labels.constFind(code);
    return it == labels.constEnd() ? code : it.value()();
}

QString checkLabel(const QString& code) {
    static const QHash<QString, l10n::Text> labels = {
        {"RECEIPT_OVER_100", text("kassabon boven € 100: geen btw-aftrek", "till receipt above € 100: no VAT deduction",
                                  "إيصال صندوق فوق 100 €: لا خصم لضريبة القيمة المضافة")},
        {"VAT_RATE_MISMATCH", text("btw past niet bij het tarief", "VAT does not fit the rate", "الضريبة لا تناسب النسبة")},
        {"TOTAL_MISMATCH", text("totaal klopt niet", "total does not add up", "المجموع غير متطابق")},
        {"INVALID_AMOUNT", text("bedrag niet goed gelezen", "amount not read correctly", "لم يُقرأ المبلغ بشكل صحيح")},
        {"INVALID_INVOICE_DATE", text("datum niet goed gelezen", "date not read correctly", "لم يُقرأ التاريخ بشكل صحيح")},
        {"MISSING_SUPPLIER", text("leverancier ontbreekt", "supplier missing", "المورد مفقود")},
        {"CATEGORY_REVIEW", text("soort kosten onzeker", "type of cost unsure", "نوع التكلفة غير مؤكد")},
        {"VAT_TREATMENT_REVIEW", text("btw-behandeling onzeker", "VAT treatment unsure", "معالجة الضريبة غير مؤكدة")},
        {"INCOME_DOCUMENT", text("lijkt een verkoopdocument", "looks like a sales document", "يبدو مستند مبيعات")},
        {"UNSUPPORTED_DOCUMENT_KIND", text("geen gewone factuur", "not a normal invoice", "ليست فاتورة عادية")},
    };
    // Same lookup as for options: an unknown check code comes back unchanged.
    const auto it = labels.constFind(code);
    return it == labels.constEnd() ? code : it.value()();
}

QString month(const QString& yearMonth) {
    static const char* const dutch[] = {"januari", "februari", "maart",     "april",   "mei",      "juni",
                                        "juli",    "augustus", "september", "oktober", "november", "december"};
    static const char* const english[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    static const char* const arabic[] = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                                         "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
    // The month is read from characters 5 and 6 of a "YYYY-MM" string; for example, a month part
    // "03" gives 3, index 2, "maart", "March" or "مارس".
    bool number = false;
    const int read = yearMonth.mid(5, 2).toInt(&number);
    // A month part that is not a number or falls outside 1 to 12 gives index 0, January, so the
    // arrays are never indexed out of range; a string shorter than seven characters also lands
    // here, because mid returns an empty string.
    const int index = number && read >= 1 && read <= 12 ? read - 1 : 0;
    // The year is the first four characters as they stand, without any check.
    const QString year = yearMonth.left(4);
    const l10n::Text name{QString::fromUtf8(dutch[index]), QString::fromUtf8(english[index]), QString::fromUtf8(arabic[index])};
    return name() +
           QLatin1Char(' ') + year;
}

std::optional<l10n::Text> errorText(const std::exception& error) {
    // The service's code travels in the error's own field; any other failure (an upload refused with
    // the service's message) carries it in its message.
    QString code;
    if (const auto* api = dynamic_cast<const ApiError*>(&error)) code = api->serverCode;
    else code = QString::fromUtf8(error.what());
    static const QList<QPair<QString, l10n::Text>> known = {
        {"SHARES_NOT_100", text("De aandelen moeten samen 100% zijn.", "The shares must add up to 100%.",
                                "يجب أن يكون مجموع الحصص 100%.")},
        {"INVALID_BSN", text("Dit BSN is niet geldig.", "This BSN is not valid.", "رقم BSN هذا غير صالح.")},
        {"INVALID_ADDRESS", text("Vul het volledige adres in.", "Enter the full address.", "أدخل العنوان الكامل.")},
        {"CONFIRM_ADULT", text("Bevestig dat iedereen 21 jaar of ouder is.", "Confirm everyone is 21 or older.",
                               "أكّد أن الجميع بعمر 21 عامًا أو أكثر.")},
        {"CHOOSE_PARTNER", text("Kies de vennoot.", "Choose the partner.", "اختر الشريك.")},
    };
    // The code is matched by substring, so a message that merely contains a key still finds its
    // text. Entries are tried in list order and the first match wins; only these five codes get a
    // card text, and any other failure yields nullopt.
    for (const auto& [key, shown] : known)
        if (code.contains(key)) return shown;
    return std::nullopt;
}

QList<QJsonObject> shownQuestions(const QJsonArray& list) {
    QList<QJsonObject> shown;
    // Only records whose group is exactly REQUEST are dropped; any other group is kept in the
    // list's order.
    for (const QJsonObject& record : js::objects(list))
        if (js::str(record, QStringLiteral("group")) != QLatin1String("REQUEST")) shown << record;
    return shown;
}

// The list is built anew on each call, and its order is the order the choices are offered in.
// Platform fees (6400), when wanted, sit between 6300 and 6500, so including them moves the later
// types down by one.
QList<CostType> costTypes(bool withPlatformFees) {
    QList<CostType> types = {
        {"6000", text("Inkopen", "Purchases", "المشتريات")},
        {"6100", text("Overige bedrijfskosten", "Other business costs", "تكاليف تجارية أخرى")},
        {"6300", text("Huur en energie", "Rent and energy", "الإيجار والطاقة")},
    };
    if (withPlatformFees) types << CostType{"6400", text("Platformkosten", "Platform fees", "رسوم المنصات")};
    types << CostType{"6500", text("Bank- en betaalkosten", "Bank and payment costs", "تكاليف البنك والدفع")}
          << CostType{"6600", text("Autokosten", "Car costs", "مصاريف السيارة")};
    return types;
}

QJsonObject documentItem(const QJsonObject& facts) {
    // The title prefers the supplier read from the document and falls back to the file name when
    // that text is empty; the path always uses the documentId passed through Api::segment.
    QString title = js::text(js::object(facts, QStringLiteral("reading")), QStringLiteral("supplier"));
    if (title.isEmpty()) title = js::text(facts, QStringLiteral("fileName"));
    return {{QStringLiteral("path"), QStringLiteral("/documents/") + Api::segment(js::text(facts, QStringLiteral("documentId")))},
            {QStringLiteral("mime"), js::text(facts, QStringLiteral("mime"))},
            {QStringLiteral("fileName"), js::text(facts, QStringLiteral("fileName"))},
            {QStringLiteral("title"), title}};
}

// An option counts as applicable only when it is outside this list; for example, IGNORE and SALE
// give true, while BOOK and UPLOAD give false.
bool applicable(const QString& option) {
    static const QStringList needsMore = {"CREDIT_NOTE", "PARTNER", "PRIVATE", "PARTNER_CAPITAL", "UPLOAD", "RECEIPT", "BOOK"};
    return !needsMore.contains(option);
}

}  // namespace quorvel::questions
