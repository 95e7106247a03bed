/*
 * Pure rules behind the review card: reading invoice dates, the fixed table of VAT treatments, a
 * rounding check of a VAT amount against a treatment, a category-to-account lookup, the status
 * line of a reading, and the checks an invoice input must pass. invoiceInputProblem builds on
 * reviewVatMatches, which takes its rates from vatTreatments, so a change to a treatment's rate
 * changes what every check accepts. Nothing here calls the service. The only state is
 * function-local statics, built on first use.
 */
#include "documents/review_rules.h"

#include "core/formats.h"
#include "core/json.h"
#include "core/settings.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace quorvel {

QString normalizeInvoiceDateText(const QString& text) {
    // The patterns are static, so they are compiled once and shared by every call.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    static const QRegularExpression numeric(QStringLiteral("^(\\d{1,2})[-/.](\\d{1,2})[-/.](\\d{4})$"));
    static const QRegularExpression named(
        QStringLiteral("^(?:(\\d{1,2}) ([a-z]+) (\\d{4})|([a-z]+) (\\d{4}) (\\d{1,2}))$"));
    static const QStringList months = {
        QStringLiteral("januari"), QStringLiteral("februari"), QStringLiteral("maart"),     QStringLiteral("april"),
        QStringLiteral("mei"),     QStringLiteral("juni"),     QStringLiteral("juli"),      QStringLiteral("augustus"),
        QStringLiteral("september"), QStringLiteral("oktober"), QStringLiteral("november"), QStringLiteral("december")};

    // Lowercasing lets month names match in any case, and collapsing whitespace lets the named
    // pattern assume single spaces; every failing path returns the original text, not this cleaned
    // copy.
    QString s = text.toLower().trimmed();
    s.replace(spaces, QStringLiteral(" "));
    int year = 0, month = 0, day = 0;
    if (const auto m = iso.match(s); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else if (const auto m = numeric.match(s); m.hasMatch()) {
        // The numeric form puts the day first: "1/2/yyyy" reads as day 1, month 2.
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        year = m.captured(3).toInt();
    } else if (const auto m = named.match(s); m.hasMatch()) {
        // The named pattern has two forms, "3 maart yyyy" (groups 1 to 3) and "maart yyyy 3"
        // (groups 4 to 6); a non-empty group 1 tells which one matched.
        const bool dayFirst = !m.captured(1).isEmpty();
        day = (dayFirst ? m.captured(1) : m.captured(6)).toInt();
        // indexOf gives -1 for a word that is not in the list, so month becomes 0 and the text
        // comes back unchanged; "maart" is at index 2, which gives month 3.
        month = static_cast<int>(months.indexOf(dayFirst ? m.captured(2) : m.captured(4))) + 1;
        year = (dayFirst ? m.captured(3) : m.captured(5)).toInt();
        if (month == 0) return text;
    } else {
        return text;
    }
    // A day that does not exist (31 February, month 13, year 0) would roll over into another one.
    const QDate date(year, month, day);
    if (!date.isValid() || date.year() != year || date.month() != month || date.day() != day) return text;
    // Zero padding always gives four, two and two digits, which is the exact form
    // invoiceInputProblem's date pattern requires.
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

const QList<VatTreatment>& vatTreatments() {
    // The reverse-charge and no-VAT treatments carry rate 0, so reviewVatMatches accepts only a
    // VAT amount of 0 for them.
    static const QList<VatTreatment> list = {
        {QStringLiteral("INPUT_9"), 9,
         {QStringLiteral("9% aftrekbare btw"), QStringLiteral("9% deductible VAT"),
          QStringLiteral("ضريبة قيمة مضافة 9% قابلة للخصم")}},
        {QStringLiteral("INPUT_21"), 21,
         {QStringLiteral("21% aftrekbare btw"), QStringLiteral("21% deductible VAT"),
          QStringLiteral("ضريبة قيمة مضافة 21% قابلة للخصم")}},
        {QStringLiteral("NO_VAT"), 0,
         {QStringLiteral("Geen btw op factuur · geen verlegging"), QStringLiteral("No VAT charged · no reverse charge"),
          QStringLiteral("لا ضريبة على الفاتورة · دون تحويل عكسي")}},
        {QStringLiteral("COST_VAT_9"), 9,
         {QStringLiteral("9% btw niet aftrekbaar · kosten"), QStringLiteral("9% VAT not deductible · cost"),
          QStringLiteral("ضريبة 9% غير قابلة للخصم · تُحسب مصروفًا")}},
        {QStringLiteral("COST_VAT_21"), 21,
         {QStringLiteral("21% btw niet aftrekbaar · kosten"), QStringLiteral("21% VAT not deductible · cost"),
          QStringLiteral("ضريبة 21% غير قابلة للخصم · تُحسب مصروفًا")}},
        {QStringLiteral("RC_NL_21"), 0,
         {QStringLiteral("Btw verlegd binnen NL · 21%"), QStringLiteral("Reverse charge within NL · 21%"),
          QStringLiteral("تحويل عكسي للضريبة داخل هولندا · 21%")}},
        {QStringLiteral("RC_NL_9"), 0,
         {QStringLiteral("Btw verlegd binnen NL · 9%"), QStringLiteral("Reverse charge within NL · 9%"),
          QStringLiteral("تحويل عكسي للضريبة داخل هولندا · 9%")}},
        {QStringLiteral("RC_EU_21"), 0,
         {QStringLiteral("Uit EU-land, btw verlegd · 21%"), QStringLiteral("From an EU country, reverse charge · 21%"),
          QStringLiteral("من دولة في الاتحاد الأوروبي، تحويل عكسي للضريبة · 21%")}},
        {QStringLiteral("RC_EU_9"), 0,
         {QStringLiteral("Uit EU-land, btw verlegd · 9%"), QStringLiteral("From an EU country, reverse charge · 9%"),
          QStringLiteral("من دولة في الاتحاد الأوروبي، تحويل عكسي للضريبة · 9%")}},
        {QStringLiteral("RC_NONEU_21"), 0,
         {QStringLiteral("Van buiten de EU, btw verlegd · 21%"), QStringLiteral("From outside the EU, reverse charge · 21%"),
          QStringLiteral("من خارج الاتحاد الأوروبي، تحويل عكسي للضريبة · 21%")}},
        {QStringLiteral("RC_NONEU_9"), 0,
         {QStringLiteral("Van buiten de EU, btw verlegd · 9%"), QStringLiteral("From outside the EU, reverse charge · 9%"),
          QStringLiteral("من خارج الاتحاد الأوروبي، تحويل عكسي للضريبة · 9%")}},
    };
    return list;
}

bool reviewVatMatches(qint64 netCents, qint64 vatCents, const QString& taxCode) {
    // Linear search by code; a code that no treatment has falls through to false.
    for (const VatTreatment& treatment : vatTreatments()) {
        if (treatment.code != taxCode) continue;
        // Beyond this no invoice amount is real, and the product below would overflow.
        constexpr qint64 limit = std::numeric_limits<qint64>::max() / 100;
        if (netCents > limit || netCents < -limit) return false;
        // Adding 50 before the integer division rounds half up: net 1050 at 21% gives 22050 + 50 =
        // 22100, and 22100 / 100 = 221, so 221 cents is the only VAT amount that matches.
        return vatCents == (netCents * treatment.rate + 50) / 100;
    }
    return false;
}

QString categoryAccountCode(const QString& category) {
    // "OTHER" and "OTHER_EXPENSE" share one account; any other category, an empty one included,
    // gives an empty code.
    if (category == QLatin1String("FOOD")) return QStringLiteral("6000");
    if (category == QLatin1String("RENT_ENERGY")) return QStringLiteral("6300");
    if (category == QLatin1String("OTHER_EXPENSE") || category == QLatin1String("OTHER")) return QStringLiteral("6100");
    return {};
}

QString reviewStatusText(const QJsonObject& analysis, std::optional<bool> aiReading, bool readingOnly) {
    const QString state = js::text(analysis, QStringLiteral("state"));
    // The synthetic provider is checked before the state, so its notice wins even when the state
    // is FAILED or LIMIT_REACHED.
    if (js::text(analysis, QStringLiteral("provider")) == QLatin1String("synthetic-mock"))
        return l10n::tr("Synthetische simulatie; geen AI-uitlezing", "Synthetic simulation; not AI reading",
                        "محاكاة اصطناعية؛ ليست قراءة بالذكاء الاصطناعي");
    // aiReading == false holds only when the optional has a value and that value is false; while
    // it is still unknown, only the UNAVAILABLE state leads here.
    if (state == QLatin1String("UNAVAILABLE") || aiReading == false) {
        if (readingOnly)
            return l10n::tr("De foto is bewaard, maar uitlezen kan nu niet. Probeer het later opnieuw.",
                            "The photo is saved, but reading is unavailable now. Try again later.",
                            "تم حفظ الصورة، لكن القراءة غير متاحة الآن. حاول مرة أخرى لاحقًا.");
        return l10n::tr("Automatisch uitlezen staat uit. De foto is bewaard; gebruik hier alleen synthetische gegevens.",
                        "Automatic reading is off. The photo was saved; use only synthetic data here.",
                        "القراءة التلقائية متوقفة. تم حفظ الصورة؛ استخدم هنا بيانات اصطناعية فقط.");
    }
    // The support address is wrapped left-to-right so its characters keep their order inside the
    // Arabic text.
    if (state == QLatin1String("LIMIT_REACHED"))
        return l10n::tr("Deze besloten pilot heeft zijn leeslimiet bereikt. Neem contact op met %1.",
                        "This private pilot has reached its reading limit. Contact %1.",
                        "بلغت هذه التجربة الخاصة حدّ القراءة. تواصل مع %1.")
            .arg(l10n::ltr(settings().supportEmail));
    if (state == QLatin1String("FAILED"))
        return l10n::tr("Uitlezen mislukt. Probeer opnieuw of gebruik een scherpere foto.",
                        "Reading failed. Retry or use a clearer photo.",
                        "فشلت القراءة. أعد المحاولة أو استخدم صورة أوضح.");
    // Any other state, an empty one included, gets the general reminder.
    return l10n::tr("Controleer alle uitgelezen gegevens met het origineel.", "Check all read details against the original.",
                    "راجع كل البيانات المقروءة مقابل الأصل.");
}

std::optional<l10n::Text> invoiceInputProblem(const InvoiceInput& input) {
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const l10n::Text checkAll{QStringLiteral("Controleer leverancier, factuurnummer, datum en totalen"),
                              QStringLiteral("Check supplier, invoice number, date and totals"),
                              QStringLiteral("تحقق من المورد ورقم الفاتورة والتاريخ والإجماليات")};
    // Each amount must parse to cents, and net plus VAT must equal the gross without overflow:
    // 1000 + 210 cents must give exactly 1210.
    const auto net = cents(input.net), vat = cents(input.vat), gross = cents(input.gross);
    qint64 sum = 0;
    // Missing fields and totals that do not add up share one message; only a VAT amount that does
    // not fit its rate gets its own.
    if (input.supplier.trimmed().isEmpty() || input.invoiceNumber.trimmed().isEmpty() ||
        !isoDate.match(input.date).hasMatch() || !net || !vat || !gross || qAddOverflow(*net, *vat, &sum) ||
        sum != *gross || input.accountId.isEmpty() || input.taxCode.isEmpty())
        return checkAll;
    const l10n::Text mismatch{QStringLiteral("Het btw-bedrag past niet bij de gekozen btw-behandeling"),
                              QStringLiteral("The VAT amount does not match the chosen VAT treatment"),
                              QStringLiteral("قيمة BTW لا تطابق المعاملة الضريبية المختارة")};
    // With edited lines, the invoice-wide taxCode only has to be non-empty; each line is checked
    // against its own taxCode instead.
    if (!input.lines.isEmpty()) {
        // Each line at its own rate; together they are the invoice's net and VAT.
        qint64 nets = 0, vats = 0;
        for (const InvoiceLineInput& line : input.lines) {
            const auto lineNet = cents(line.net), lineVat = cents(line.vat);
            if (!lineNet || !lineVat || qAddOverflow(nets, *lineNet, &nets) || qAddOverflow(vats, *lineVat, &vats))
                return checkAll;
        }
        // The line sums must match the header amounts exactly before any rate is checked, so a sum
        // off by one cent reports checkAll, not mismatch.
        if (nets != *net || vats != *vat) return checkAll;
        for (const InvoiceLineInput& line : input.lines)
            if (!reviewVatMatches(*cents(line.net), *cents(line.vat), line.taxCode)) return mismatch;
        return std::nullopt;
    }
    // With no edited lines, the invoice is one line at the chosen treatment; when the proposal's
    // own lines are booked, the VAT is left unchecked.
    if (!input.proposalLines && !reviewVatMatches(*net, *vat, input.taxCode)) return mismatch;
    return std::nullopt;
}

QString formAmount(const QString& text) {
    // Every dot becomes a comma and nothing else changes, so "1234.50" shows as "1234,50".
    QString shown = text;
    return shown.replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace quorvel
