// Texts and language. Dutch is the language at every start; Arabic lays the app out right to left.
#pragma once

#include "observable.h"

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
