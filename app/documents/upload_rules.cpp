/*
 * Turns one smart-upload result object into the short lines the upload card shows, and supplies
 * the evidence kinds, titles and file extensions the documents page offers. placeText checks a
 * result in a fixed order and returns at the first match. When no check matches, it falls back to
 * the filed-under title from evidenceTitle. detailText separately lists what was read from the
 * result's "sort" object. Every user-facing string goes through l10n::tr with Dutch, English and
 * Arabic in that order, or through l10n::count where a number picks the wording. The only state is
 * the static evidenceRows table, built on its first call.
 */
#include "documents/upload_rules.h"

#include "core/counts.h"
#include "core/json.h"
#include "core/l10n.h"

#include <QJsonArray>

namespace quorvel {

namespace {

// Reads a string member through js::str. The key is taken as Latin-1 so call sites can pass plain
// literals.
QString member(const QJsonObject& o, const char* key) { return js::str(o, QString::fromLatin1(key)); }
// True only when the key is present and not JSON null. An empty string, zero, false or an empty
// array still counts as present.
bool has(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QString::fromLatin1(key));
    return !v.isUndefined() && !v.isNull();
}
// Formats a numeric member from js::count as decimal text, so it can be spliced into the three
// language variants.
QString number(const QJsonObject& o, const char* key) { return QString::number(js::count(o, QString::fromLatin1(key))); }

// The text of a refused or failed file, in the language of the moment where the refusal is known.
QString failureText(const QJsonObject& result) {
    // Known service codes are tested before the status. A refusal carrying both a known code and a
    // numeric status therefore gets the specific wording, not the generic could-not-be-saved line.
    const QString code = member(result, "code");
    if (code == QLatin1String("UNSAFE_ZIP_PATH"))
        return l10n::tr("Deze ZIP is geweigerd: een bestand erin wijst naar een map buiten de ZIP. Er is niets opgeslagen.",
                        "This ZIP was refused: a file in it points to a folder outside the ZIP. Nothing was stored.",
                        "تم رفض ملف ZIP هذا: ملف بداخله يشير إلى مجلد خارج ZIP. لم يُحفظ أي شيء.");
    if (code == QLatin1String("ZIP_TOO_LARGE"))
        return l10n::tr("Deze ZIP is te groot: hoogstens 500 bestanden en 100 MB uitgepakt.",
                        "This ZIP is too large: at most 500 files and 100 MB unpacked.",
                        "ملف ZIP هذا كبير جدًا: 500 ملف و100 ميغابايت بعد الفك كحد أقصى.");
    if (code == QLatin1String("FILE_TOO_LARGE"))
        return l10n::tr("Dit bestand is te groot: hoogstens 50 MB.", "This file is too large: at most 50 MB.",
                        "هذا الملف كبير جدًا: 50 ميغابايت كحد أقصى.");
    // Only a numeric status gives the generic line, with the number spliced into each language;
    // status 500 reads "This file could not be saved (500)." A status sent as a string falls
    // through to the error text.
    if (result.value(QStringLiteral("status")).isDouble()) {
        const QString n = number(result, "status");
        return l10n::tr("Dit bestand kon niet worden opgeslagen (" + n + ").", "This file could not be saved (" + n + ").",
                        "تعذر حفظ هذا الملف (" + n + ").");
    }
    // Without a known code or numeric status, the result's own error text is returned unchanged,
    // in whatever language it was written.
    return member(result, "error");
}

}  // namespace

// An error wins over every route. The wageList and partners members are tested by presence before
// the BANK and INVOICE routes, so a result carrying wageList reads as payslips unless its route is
// UNSUPPORTED, ZIP or WAGES.
QString placeText(const QJsonObject& result) {
    if (has(result, "error")) return failureText(result);
    const QString route = member(result, "route");
    if (route == QLatin1String("UNSUPPORTED"))
        return l10n::tr("Dit soort bestand wordt niet ondersteund: er is niets opgeslagen.",
                        "This kind of file is not supported: nothing was stored.",
                        "هذا النوع من الملفات غير مدعوم: لم يُحفظ أي شيء.");
    // A ZIP result is fully answered inside this branch; the later checks never see it.
    if (route == QLatin1String("ZIP")) {
        // count is the number of files the service reports for the ZIP. It chooses the wording and
        // fills %1.
        const qint64 count = js::count(result, QStringLiteral("count"));
        const QString state = member(result, "state");
        if (state == QLatin1String("PROCESSING"))
            return l10n::count(count, {QStringLiteral("ZIP met %1 bestand: de app sorteert het op de achtergrond. Kijk zo in Mijn boeken."),
                                       QStringLiteral("ZIP met %1 bestanden: de app sorteert ze op de achtergrond. Kijk zo in Mijn boeken."),
                                       QStringLiteral("ZIP with %1 file: the app is sorting it in the background. Check My books shortly."),
                                       QStringLiteral("ZIP with %1 files: the app is sorting them in the background. Check My books shortly."),
                                       QStringLiteral("ZIP بلا ملفات: يفرزها التطبيق في الخلفية. راجع دفاتري بعد قليل."),
                                       QStringLiteral("ZIP بملف واحد: يفرزه التطبيق في الخلفية. راجع دفاتري بعد قليل."),
                                       QStringLiteral("ZIP بملفين: يفرزهما التطبيق في الخلفية. راجع دفاتري بعد قليل."),
                                       QStringLiteral("ZIP بـ%1 ملفات: يفرزها التطبيق في الخلفية. راجع دفاتري بعد قليل."),
                                       QStringLiteral("ZIP بـ%1 ملفًا: يفرزها التطبيق في الخلفية. راجع دفاتري بعد قليل."),
                                       QStringLiteral("ZIP بـ%1 ملف: يفرزها التطبيق في الخلفية. راجع دفاتري بعد قليل.")});
        if (state == QLatin1String("FAILED"))
            return l10n::tr("De bestanden uit deze ZIP konden niet worden gesorteerd.",
                            "The files of this ZIP could not be sorted.", "تعذر فرز ملفات ملف ZIP هذا.");
        // Counts the ZIP's results entries whose own route is UNSUPPORTED. With count 3 and entry
        // routes BANK, UNSUPPORTED, UNSUPPORTED the English line reads "3 files from the ZIP
        // sorted, 2 not supported."
        qint64 unsupported = 0;
        for (const QJsonObject& entry : js::objects(js::array(result, QStringLiteral("results"))))
            if (member(entry, "route") == QLatin1String("UNSUPPORTED")) ++unsupported;
        QString text = l10n::count(count, {QStringLiteral("%1 bestand uit de ZIP gesorteerd"),
                                           QStringLiteral("%1 bestanden uit de ZIP gesorteerd"),
                                           QStringLiteral("%1 file from the ZIP sorted"),
                                           QStringLiteral("%1 files from the ZIP sorted"),
                                           QStringLiteral("لم يُفرز أي ملف من ZIP"),
                                           QStringLiteral("فُرز ملف واحد من ZIP"),
                                           QStringLiteral("فُرز ملفان من ZIP"),
                                           QStringLiteral("فُرزت %1 ملفات من ZIP"),
                                           QStringLiteral("فُرز %1 ملفًا من ZIP"),
                                           QStringLiteral("فُرز %1 ملف من ZIP")});
        if (unsupported > 0)
            text += QStringLiteral(", ") + l10n::tr(QString::number(unsupported) + QStringLiteral(" niet ondersteund"),
                                                    QString::number(unsupported) + QStringLiteral(" not supported"),
                                                    QString::number(unsupported) + QStringLiteral(" غير مدعوم"));
        // The full stop is added once here so both the plain and the not-supported form end alike.
        return text + QStringLiteral(".");
    }
    // people and months come from numeric members and are spliced into one sentence that uses the
    // plural wording for every number.
    if (route == QLatin1String("WAGES")) {
        const QString people = number(result, "people"), months = number(result, "months");
        return l10n::tr("Loonlijst: " + people + " personen in " + months + " maanden. Bevestig die in Mijn boeken › Vragen.",
                        "Wage list: " + people + " people in " + months + " months. Confirm it in My books › Questions.",
                        "قائمة الأجور: " + people + " أشخاص في " + months + " أشهر. أكّدها في دفاتري › الأسئلة.");
    }
    // Presence alone decides this: any non-null wageList, even an empty array, gives the payslip
    // line.
    if (has(result, "wageList"))
        return l10n::tr("Loonstroken gelezen: bevestig ze in Mijn boeken › Vragen.",
                        "Payslips read: confirm them in My books › Questions.",
                        "تمت قراءة قسائم الرواتب: أكّدها في دفاتري › الأسئلة.");
    if (has(result, "partners"))
        return l10n::tr("KVK-uittreksel: de vennoten staan klaar in Mijn boeken › Vragen.",
                        "KVK extract: the partners are ready in My books › Questions.",
                        "مستخرج غرفة التجارة: الشركاء جاهزون في دفاتري › الأسئلة.");
    if (route == QLatin1String("BANK")) {
        const QString n = number(result, "newCount");
        return l10n::tr("Bankafschrift: " + n + " nieuwe posten gelezen.", "Bank statement: " + n + " new entries read.",
                        "كشف حساب بنكي: تمت قراءة " + n + " قيود جديدة.");
    }
    if (route == QLatin1String("INVOICE"))
        return l10n::tr("Inkoopfactuur: klaar om te controleren en te boeken.", "Purchase invoice: ready to check and book.",
                        "فاتورة شراء: جاهزة للمراجعة والترحيل.");
    // Only a salesStatement object whose state is PROPOSED gets the ready-to-book line. Any other
    // state, or a value that is not an object, falls through to the filed-under line.
    const QJsonValue statement = result.value(QStringLiteral("salesStatement"));
    if (statement.isObject() && js::str(statement.toObject(), QStringLiteral("state")) == QLatin1String("PROPOSED"))
        return l10n::tr("Omzet gelezen: klaar om te boeken in Documenten.", "Sales read: ready to book in Documents.",
                        "تمت قراءة المبيعات: جاهزة للترحيل في المستندات.");
    // SALES_EXPORT needs its own title because evidenceTitle has no case for it and would give the
    // other-paperwork title. Every other kind, including an empty one, goes through evidenceTitle.
    const QString kind = member(result, "evidenceKind");
    const QString title = kind == QLatin1String("SALES_EXPORT") ? l10n::tr("Omzet", "Sales", "المبيعات") : evidenceTitle(kind);
    return l10n::tr("Opgeborgen onder", "Filed under", "حُفظ ضمن") + QStringLiteral(": ") + title;
}

// A missing or null sort means nothing was read. Failures and unsupported files then show no
// detail line, and every other file says it was kept under other.
QString detailText(const QJsonObject& result) {
    const QJsonValue sortValue = result.value(QStringLiteral("sort"));
    if (sortValue.isUndefined() || sortValue.isNull()) {
        if (has(result, "error") || member(result, "route") == QLatin1String("UNSUPPORTED")) return {};
        return l10n::tr("Niet automatisch herkend; bewaard onder overige.", "Not recognised automatically; kept under other.",
                        "لم يُتعرّف عليه تلقائيًا؛ حُفظ ضمن أخرى.");
    }
    // A sort that is not an object becomes an empty object here. It then yields no title, period
    // or amount, and only the filled codes remain.
    const QJsonObject sort = sortValue.toObject();
    QStringList parts;
    if (const QString title = member(sort, "title"); !title.isEmpty()) parts << title;
    // The period appears only when both ends are present; with one end alone it is left out, and
    // it reads "start – end".
    if (has(sort, "periodStart") && has(sort, "periodEnd"))
        parts << member(sort, "periodStart") + QStringLiteral(" – ") + member(sort, "periodEnd");
    if (has(sort, "amountDue")) {
        // The amount is taken as text through js::text, so the service's own formatting is kept.
        // With a due date the part reads "€ <amount> · due <date>".
        QString due = QStringLiteral("€ ") + js::text(sort, QStringLiteral("amountDue"));
        if (has(sort, "dueDate"))
            due += QStringLiteral(" · ") + l10n::tr("uiterlijk", "due", "الاستحقاق") + QStringLiteral(" ") + member(sort, "dueDate");
        parts << due;
    }
    // Two known codes get translated labels, any other non-empty code is shown as sent, and empty
    // or non-string entries are skipped.
    for (const QJsonValue& code : js::array(result, QStringLiteral("filled"))) {
        const QString c = code.toString();
        if (c == QLatin1String("WAGE_TAX_NUMBER"))
            parts << l10n::tr("loonheffingennummer ingevuld", "payroll tax number filled in", "تم ملء رقم ضريبة الرواتب");
        else if (c == QLatin1String("VAT_PERIOD"))
            parts << l10n::tr("btw-tijdvak genoteerd", "VAT period noted", "تم تسجيل فترة ضريبة القيمة المضافة");
        else if (!c.isEmpty())
            parts << c;
    }
    // Parts keep the order title, period, amount, filled codes. With none of them the result is an
    // empty string, which the caller receives as is.
    return parts.join(QStringLiteral(" · "));
}

// Kinds without a case here, including OTHER and SALES_EXPORT, fall to the other-paperwork title.
QString evidenceTitle(const QString& kind) {
    if (kind == QLatin1String("TAX_LETTER"))
        return l10n::tr("Brieven van de Belastingdienst", "Belastingdienst letters", "رسائل مصلحة الضرائب");
    if (kind == QLatin1String("VAT_RETURN"))
        return l10n::tr("Eerdere btw-aangiften", "Previous VAT returns", "إقرارات ضريبة القيمة المضافة السابقة");
    if (kind == QLatin1String("VAT_RECEIPT"))
        return l10n::tr("Btw-ontvangstbevestigingen", "VAT receipts", "إيصالات ضريبة القيمة المضافة");
    if (kind == QLatin1String("PAYROLL_RETURN"))
        return l10n::tr("Loonaangiften", "Payroll returns", "إقرارات الرواتب");
    if (kind == QLatin1String("BANK_STATEMENT"))
        return l10n::tr("Bankafschriften", "Bank statements", "كشوف الحساب البنكي");
    if (kind == QLatin1String("ACCOUNTANT_EXPORT"))
        return l10n::tr("Van je vorige boekhouder", "From your previous accountant", "من محاسبك السابق");
    if (kind == QLatin1String("KVK_EXTRACT"))
        return l10n::tr("KVK-uittreksel", "KVK extract", "مستخرج غرفة التجارة");
    return l10n::tr("Overige papieren", "Other paperwork", "مستندات أخرى");
}

// Every kind accepts PDF and the three image extensions; only SALES_EXPORT and BANK_STATEMENT add
// csv. Extensions are lowercase and without dots.
QStringList evidenceExtensions(const QString& kind) {
    QStringList extensions{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
    if (kind == QLatin1String("SALES_EXPORT") || kind == QLatin1String("BANK_STATEMENT"))
        extensions << QStringLiteral("csv");
    return extensions;
}

// Offers more than evidenceExtensions does: zip, csv, rtf and txt on top of PDF and images,
// because the service routes these files itself.
QStringList smartUploadExtensions() {
    return {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("zip"), QStringLiteral("csv"), QStringLiteral("rtf"), QStringLiteral("txt")};
}

// The table is built on the first call and then returned by reference. Only ACCOUNTANT_EXPORT is
// counted under another kind (OTHER); every other row counts as itself.
const QList<EvidenceRow>& evidenceRows() {
    static const QList<EvidenceRow> rows = {
        {QStringLiteral("TAX_LETTER"), QStringLiteral("TAX_LETTER")},
        {QStringLiteral("VAT_RETURN"), QStringLiteral("VAT_RETURN")},
        {QStringLiteral("VAT_RECEIPT"), QStringLiteral("VAT_RECEIPT")},
        {QStringLiteral("PAYROLL_RETURN"), QStringLiteral("PAYROLL_RETURN")},
        {QStringLiteral("BANK_STATEMENT"), QStringLiteral("BANK_STATEMENT")},
        {QStringLiteral("ACCOUNTANT_EXPORT"), QStringLiteral("OTHER")},
        {QStringLiteral("KVK_EXTRACT"), QStringLiteral("KVK_EXTRACT")},
        {QStringLiteral("OTHER"), QStringLiteral("OTHER")},
    };
    return rows;
}

}  // namespace quorvel
