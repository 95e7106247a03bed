/*
 * Holds the app-wide language and two shared counters, and renders texts in the current language.
 * tr picks among three given forms, while t and formal look up an Arabic key in a fixed table of
 * English and Dutch forms. code and rightToLeft read the same language value, so every text
 * reflects the language at the moment it is asked for.
 */
#include "core/l10n.h"

#include <QHash>

namespace quorvel {

LanguageObservable& appLanguage() {
    // Allocated on the first call and never deleted, so the object and any reference to it stay
    // valid until the process ends. Every call returns the same instance, which starts at Dutch.
    static auto* language = new LanguageObservable(AppLanguage::nl);
    return *language;
}

Counter& wideShell() {
    // Uses the same single, never-deleted instance pattern as appLanguage; accountChanged below
    // does too.
    static auto* counter = new Counter;
    return *counter;
}

Counter& accountChanged() {
    static auto* counter = new Counter;
    return *counter;
}

namespace l10n {

namespace {

struct Forms {
    // The English and Dutch forms of one table entry; the Arabic form is the table key.
    QString en;
    QString nl;
};

// Shared texts by their Arabic form. The Dutch forms address the user formally.
const QHash<QString, Forms>& table() {
    // Built once by this lambda on the first lookup and kept for the program's life.
    static const QHash<QString, Forms> entries = [] {
        // Two Arabic keys share this entry, so both wordings show the same English and Dutch text.
        const Forms reviewInvoice{QStringLiteral("Review invoice"), QStringLiteral("Factuur controleren")};
        return QHash<QString, Forms>{
            {key::invalidCredentials, {QStringLiteral("Invalid credentials"), QStringLiteral("Onjuiste inloggegevens")}},
            {key::imageTooLarge,
             {QStringLiteral("The image is larger than 10 MB"), QStringLiteral("De afbeelding is groter dan 10 MB")}},
            {key::originalInvoiceFailed,
             {QStringLiteral("Could not open the original invoice"),
              QStringLiteral("De originele factuur kon niet worden geopend")}},
            {key::noOrganization,
             {QStringLiteral("No organization for this account"),
              QStringLiteral("Er is geen organisatie gekoppeld aan dit account")}},
            {key::tagline, {QStringLiteral("Accounting made simple"), QStringLiteral("Boekhouden, eenvoudig gemaakt")}},
            {key::emailOrPhone,
             {QStringLiteral("Email or phone number"), QStringLiteral("E-mailadres of telefoonnummer")}},
            {key::password, {QStringLiteral("Password"), QStringLiteral("Wachtwoord")}},
            {key::signingIn, {QStringLiteral("Signing in…"), QStringLiteral("Bezig met inloggen…")}},
            {key::signIn, {QStringLiteral("Sign in"), QStringLiteral("Inloggen")}},
            {QStringLiteral("معاينة ببيانات تجريبية"),
             {QStringLiteral("Preview with synthetic data"), QStringLiteral("Voorbeeld met fictieve gegevens")}},
            {QStringLiteral("أرقام هذه المنشأة فقط"),
             {QStringLiteral("Figures for this organization only"),
              QStringLiteral("Alleen cijfers van deze organisatie")}},
            {QStringLiteral("اسأل محاسبك"), {QStringLiteral("Ask your accountant"), QStringLiteral("Vraag het uw boekhouder")}},
            {QStringLiteral("اسأل عن أرقام الدفاتر أو صوّر فاتورة. سترى الفترة والمصدر ومدى الاكتمال."),
             {QStringLiteral("Ask about ledger figures or photograph an invoice. You will see the period, source and "
                             "completeness."),
              QStringLiteral("Stel een vraag over de cijfers in de boeken of fotografeer een factuur. U ziet de periode, "
                             "de bron en de volledigheid.")}},
            {QStringLiteral("مراجعة الفاتورة"), reviewInvoice},
            {QStringLiteral("راجع الفاتورة"), reviewInvoice},
            {QStringLiteral("اختر صورة محفوظة"),
             {QStringLiteral("Choose a saved image"), QStringLiteral("Kies een opgeslagen afbeelding")}},
            {QStringLiteral("اكتب سؤالك…"), {QStringLiteral("Type your question…"), QStringLiteral("Typ uw vraag…")}},
            {QStringLiteral("تحقق من المورد ورقم الفاتورة والتاريخ والمجاميع"),
             {QStringLiteral("Check supplier, invoice number, date and totals"),
              QStringLiteral("Controleer leverancier, factuurnummer, datum en totalen")}},
            {QStringLiteral("المشتريات"), {QStringLiteral("Purchases"), QStringLiteral("Inkopen")}},
            {QStringLiteral("المورد"), {QStringLiteral("Supplier"), QStringLiteral("Leverancier")}},
            {QStringLiteral("رقم الفاتورة"), {QStringLiteral("Invoice number"), QStringLiteral("Factuurnummer")}},
            {QStringLiteral("التاريخ YYYY-MM-DD"), {QStringLiteral("Date YYYY-MM-DD"), QStringLiteral("Datum JJJJ-MM-DD")}},
            {QStringLiteral("الصافي €"), {QStringLiteral("Net €"), QStringLiteral("Exclusief btw €")}},
            {QStringLiteral("الضريبة €"), {QStringLiteral("VAT €"), QStringLiteral("Btw €")}},
            {QStringLiteral("الإجمالي €"), {QStringLiteral("Total €"), QStringLiteral("Totaal €")}},
            {QStringLiteral("فئة المصروف"), {QStringLiteral("Expense category"), QStringLiteral("Kostensoort")}},
            {QStringLiteral("احفظ وأنشئ مسودة"),
             {QStringLiteral("Save and create draft"), QStringLiteral("Opslaan en concept maken")}},
            {QStringLiteral("مسودة فقط. راجع الأرقام قبل الموافقة الصريحة."),
             {QStringLiteral("Draft only. Check the amounts before explicit approval."),
              QStringLiteral("Alleen een concept. Controleer de bedragen voordat u goedkeurt.")}},
            {QStringLiteral("أوافق على ترحيل هذا القيد"),
             {QStringLiteral("I approve posting this entry"), QStringLiteral("Ik keur het boeken van deze boeking goed")}},
            {QStringLiteral("✓ تم الترحيل. اسأل عن الربح لترى التحديث."),
             {QStringLiteral("✓ Posted. Ask about profit to see the update."),
              QStringLiteral("✓ Geboekt. Vraag naar de winst om de nieuwe stand te zien.")}},
        };
    }();
    return entries;
}

}  // namespace

QString tr(const QString& nl, const QString& en, const QString& ar) {
    // Dutch is returned for nl and for any value outside the named cases, because the switch falls
    // through to the final return.
    switch (appLanguage().value()) {
        case AppLanguage::en: return en;
        case AppLanguage::ar: return ar;
        case AppLanguage::nl: break;
    }
    return nl;
}

QString t(const QString& arabicKey) {
    // A key missing from the table comes back unchanged in every language, so a Dutch screen then
    // shows the Arabic key itself.
    const auto it = table().constFind(arabicKey);
    if (it == table().constEnd()) return arabicKey;
    // Arabic needs no lookup, because the key is the Arabic form.
    switch (appLanguage().value()) {
        case AppLanguage::en: return it->en;
        case AppLanguage::nl: return it->nl;
        case AppLanguage::ar: break;
    }
    return arabicKey;
}

Text formal(const QString& arabicKey) {
    const auto it = table().constFind(arabicKey);
    // With no entry, all three forms are the key, so the Text reads the same in every language.
    if (it == table().constEnd()) return {arabicKey, arabicKey, arabicKey};
    // The order follows Text: nl, en, ar.
    return {it->nl, it->en, arabicKey};
}

QString code(AppLanguage language) {
    switch (language) {
        case AppLanguage::en: return QStringLiteral("en");
        case AppLanguage::ar: return QStringLiteral("ar");
        case AppLanguage::nl: break;
    }
    // nl is also the code for any value not named above.
    return QStringLiteral("nl");
}

// Reads the language at call time, so a request built after a switch carries the new code.
QString code() { return code(appLanguage().value()); }

bool rightToLeft() { return appLanguage().value() == AppLanguage::ar; }

// U+2066 opens a left-to-right isolate and U+2069 closes it. An amount like "€ 1.234,56" keeps its
// order inside Arabic text without reordering the words around it.
QString ltr(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }

}  // namespace l10n
}  // namespace quorvel
