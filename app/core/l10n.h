// Texts and language. Dutch is the language at every start; Arabic lays the app out right to left.
#pragma once

#include "core/observable.h"

#include <QString>

namespace quorvel {

enum class AppLanguage { nl = 0, en = 1, ar = 2 };

using LanguageObservable = Observable<AppLanguage>;
// The interface language; nl at every start, never stored.
LanguageObservable& appLanguage();

namespace l10n {

// The one of the three forms that belongs to the current language.
QString tr(const QString& nl, const QString& en, const QString& ar);
// Looks an Arabic key up in the table of shared texts; a key not in the table comes back as it is.
QString t(const QString& arabicKey);
// The language code ("nl", "en", "ar") sent to the service as "lang".
QString code(AppLanguage language);
QString code();
bool rightToLeft();

// A text in its three forms, shown in the language of the moment it is read (so a text kept by a
// screen follows a language switch).
struct Text {
    QString nl, en, ar;
    QString operator()() const { return tr(nl, en, ar); }
    bool isEmpty() const { return nl.isEmpty() && en.isEmpty() && ar.isEmpty(); }
};

// The three forms of an entry of the table of shared texts (a key not in the table: the key itself).
Text formal(const QString& arabicKey);

// The common words every screen uses for its buttons.
namespace words {
inline Text cancel() { return {QStringLiteral("Annuleren"), QStringLiteral("Cancel"), QStringLiteral("إلغاء")}; }
inline Text back() { return {QStringLiteral("Terug"), QStringLiteral("Back"), QStringLiteral("رجوع")}; }
inline Text continueOn() { return {QStringLiteral("Doorgaan"), QStringLiteral("Continue"), QStringLiteral("متابعة")}; }
inline Text save() { return {QStringLiteral("Opslaan"), QStringLiteral("Save"), QStringLiteral("حفظ")}; }
inline Text close() { return {QStringLiteral("Sluiten"), QStringLiteral("Close"), QStringLiteral("إغلاق")}; }
inline Text retry() { return {QStringLiteral("Opnieuw proberen"), QStringLiteral("Retry"), QStringLiteral("أعد المحاولة")}; }
inline Text confirm() { return {QStringLiteral("Bevestigen"), QStringLiteral("Confirm"), QStringLiteral("تأكيد")}; }
inline Text remove() { return {QStringLiteral("Verwijderen"), QStringLiteral("Remove"), QStringLiteral("إزالة")}; }
inline Text copy() { return {QStringLiteral("Kopiëren"), QStringLiteral("Copy"), QStringLiteral("نسخ")}; }
inline Text copied() { return {QStringLiteral("Gekopieerd"), QStringLiteral("Copied"), QStringLiteral("تم النسخ")}; }
inline Text done() { return {QStringLiteral("Klaar"), QStringLiteral("Done"), QStringLiteral("تم")}; }
inline Text signOut() { return {QStringLiteral("Uitloggen"), QStringLiteral("Sign out"), QStringLiteral("تسجيل الخروج")}; }
inline Text password() { return {QStringLiteral("Wachtwoord"), QStringLiteral("Password"), QStringLiteral("كلمة المرور")}; }
inline Text showPassword() { return {QStringLiteral("Wachtwoord tonen"), QStringLiteral("Show password"), QStringLiteral("إظهار كلمة المرور")}; }
inline Text hidePassword() { return {QStringLiteral("Wachtwoord verbergen"), QStringLiteral("Hide password"), QStringLiteral("إخفاء كلمة المرور")}; }
}  // namespace words

// Wraps text that is always read left to right (amounts, addresses, codes) in a left-to-right isolate.
QString ltr(const QString& text);

// The Arabic keys of the shared table, for code that names them.
namespace key {
inline const QString invalidCredentials = QStringLiteral("بيانات الدخول غير صحيحة");
inline const QString imageTooLarge = QStringLiteral("الصورة أكبر من 10 ميغابايت");
inline const QString originalInvoiceFailed = QStringLiteral("تعذر فتح الفاتورة الأصلية");
inline const QString noOrganization = QStringLiteral("لا توجد منشأة لهذا الحساب");
inline const QString tagline = QStringLiteral("المحاسبة ببساطة");
inline const QString emailOrPhone = QStringLiteral("البريد الإلكتروني أو رقم الهاتف");
inline const QString password = QStringLiteral("كلمة المرور");
inline const QString signingIn = QStringLiteral("جارٍ تسجيل الدخول…");
inline const QString signIn = QStringLiteral("تسجيل الدخول");
}  // namespace key

}  // namespace l10n
}  // namespace quorvel
