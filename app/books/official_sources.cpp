/*
 * Holds a fixed catalogue of guides telling a business owner where to get each official document,
 * plus the widgets that show one guide. buildCatalogue runs once, on the first call of
 * officialSources, and yields pairs of a kind key and an OfficialSource (sign-in kind, title,
 * steps, button label and address). Title, steps and address are callables, so text comes out in
 * the current language and addresses come from the current settings. OfficialSourceGuide renders
 * one entry as a card with either bank chips or an open button and re-renders on each language
 * change. showOfficialSource puts a guide in a bottom sheet, and WhereToFindButton opens that
 * sheet. Addresses from the card's chips and open button leave the app through openOfficialUrl.
 */
#include "books/official_sources.h"

#include "core/l10n.h"
#include "core/platform.h"
#include "core/settings.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/keyboard.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// An address on one of the official sites: the site from the settings, then the page's path.
QString site(const QString& base, const QString& path) {
    // Trailing slashes are stripped because every path here starts with "/". A base of "x//" and
    // the path "/p" give "x/p" rather than "x///p".
    QString out = base;
    while (out.endsWith(QLatin1Char('/'))) out.chop(1);
    return out + path;
}

// The web domain of the Chamber of Commerce for its button ("kvk.nl").
QString kvkDomain() {
    QString host = QUrl(settings().kvkUrl).host();
    if (host.startsWith(QStringLiteral("www."))) host.remove(0, 4);
    return host;
}

// The Dutch and English texts are identical because the portal's Dutch name is kept in both; only
// the Arabic text wraps it in a translated verb.
QString mbdLabel() {
    return l10n::tr(QStringLiteral("Open Mijn Belastingdienst Zakelijk"), QStringLiteral("Open Mijn Belastingdienst Zakelijk"),
                    QStringLiteral("افتح Mijn Belastingdienst Zakelijk"));
}

// This is the shared address of the four portal entries below. It is read from the settings each
// time a button is rendered or clicked.
QString businessPortal() { return site(settings().businessPortalUrl, QStringLiteral("/mbd-pmb/")); }

// The request letter to the previous bookkeeper, always in Dutch: the bookkeeper is Dutch, whatever
// language the owner reads the app in.
QString accountantLetter(const QString& document) {
    // document is spliced in as it stands, so each caller passes a Dutch phrase that fits after
    // "Wilt u mij" and before "sturen".
    const QString body = QStringLiteral("Beste,\n\nIk stap over naar Quorvel voor mijn boekhouding. Wilt u mij ") +
                         document + QStringLiteral(" sturen als pdf of exportbestand?\n\nAlvast bedankt.");
    // The letter has a subject and a body but no recipient, which matches the second step below:
    // the owner fills in the address.
    return mailtoAddress(QStringLiteral("Overdracht administratie naar Quorvel"), body);
}

// Every accountant entry shares these three steps; only the title and the requested document
// differ.
QStringList accountantSteps() {
    return {l10n::tr(QStringLiteral("Je vorige boekhouder heeft dit bestand. Tik hieronder: er opent een kant-en-klare e-mail in het Nederlands."),
                     QStringLiteral("Your previous accountant has this file. Tap below: a ready-made email in Dutch opens."),
                     QStringLiteral("لدى محاسبك السابق هذا الملف. اضغط أدناه: ستُفتح رسالة بريد إلكتروني جاهزة باللغة الهولندية.")),
            l10n::tr(QStringLiteral("Vul het e-mailadres van je boekhouder in en verstuur."),
                     QStringLiteral("Fill in the accountant’s email address and send."),
                     QStringLiteral("أدخل عنوان البريد الإلكتروني للمحاسب وأرسل.")),
            l10n::tr(QStringLiteral("Komt het antwoord binnen: sla de bijlage op en upload die hieronder."),
                     QStringLiteral("When the reply arrives: save the attachment and upload it below."),
                     QStringLiteral("عند وصول الرد: احفظ المرفق وارفعه أدناه."))};
}

QString accountantLabel() {
    return l10n::tr(QStringLiteral("E-mail je vorige boekhouder"), QStringLiteral("Email your previous accountant"),
                    QStringLiteral("راسل محاسبك السابق"));
}

// Entries built here have the accountant sign-in kind. For that kind the guide shows a mail icon
// on its button and shows no password note. The address is the prepared letter, with document
// captured by value.
OfficialSource fromAccountant(std::function<QString()> title, QString document) {
    return {SourceLogin::accountant, std::move(title), accountantSteps, accountantLabel,
            [document] { return accountantLetter(document); }};
}

// Entries keep the order they are added in. officialSource returns the first key that matches, so
// a repeated key would hide every later entry with that key.
OfficialSources buildCatalogue() {
    OfficialSources c;
    // Needs no sign-in, so the card shows no password note. The button label carries the domain
    // taken from the settings, so it follows a change of the configured site.
    c.emplace_back(QStringLiteral("KVK_EXTRACT"), OfficialSource{
        SourceLogin::none,
        [] { return l10n::tr(QStringLiteral("Je KVK-uittreksel bestellen"), QStringLiteral("Order your KVK extract"),
                             QStringLiteral("اطلب مستخرج KVK الخاص بك")); },
        [] { return QStringList{
            l10n::tr(QStringLiteral("Zoek je bedrijf op KVK-nummer."), QStringLiteral("Search your business by KVK number."),
                     QStringLiteral("ابحث عن نشاطك التجاري برقم KVK.")),
            l10n::tr(QStringLiteral("Kies \"Uittreksel Handelsregister digitaal gewaarmerkt\" en betaal met iDEAL."),
                     QStringLiteral("Choose \"Uittreksel Handelsregister digitaal gewaarmerkt\" and pay with iDEAL."),
                     QStringLiteral("اختر \"Uittreksel Handelsregister digitaal gewaarmerkt\" وادفع عبر iDEAL.")),
            l10n::tr(QStringLiteral("Binnen ongeveer 10 minuten krijg je een pdf per e-mail. Sla die op in Bestanden."),
                     QStringLiteral("Within about 10 minutes a PDF arrives by email. Save it to Files."),
                     QStringLiteral("خلال 10 دقائق تقريبًا يصلك ملف PDF بالبريد الإلكتروني. احفظه في الملفات.")),
            l10n::tr(QStringLiteral("Kom terug en upload de pdf hieronder."), QStringLiteral("Come back and upload the PDF below."),
                     QStringLiteral("عد إلى هنا وارفع ملف PDF أدناه."))}; },
        [] { return l10n::tr(QStringLiteral("Bestellen op %1"), QStringLiteral("Order at %1"), QStringLiteral("اطلب من %1"))
                 .arg(l10n::ltr(kvkDomain())); },
        [] { return site(settings().kvkUrl, QStringLiteral("/producten-bestellen/uittreksel-handelsregister-digitaal-gewaarmerkt/")); }});

    // Unlike the portal entries, this button leads to a public explanation page and has its own
    // label, because the letter arrives by post.
    c.emplace_back(QStringLiteral("VAT_PERIOD_LETTER"), OfficialSource{
        SourceLogin::digidOrEherkenning,
        [] { return l10n::tr(QStringLiteral("Btw-brief van de Belastingdienst"), QStringLiteral("VAT letter from the Belastingdienst"),
                             QStringLiteral("رسالة ضريبة القيمة المضافة من مصلحة الضرائب")); },
        [] { return QStringList{
            l10n::tr(QStringLiteral("Na je inschrijving bij de KVK stuurt de Belastingdienst een brief met je btw-id en omzetbelastingnummer. Maak er een foto van."),
                     QStringLiteral("After KVK registration the Belastingdienst posts a letter with your VAT ID and turnover tax number. Photograph it."),
                     QStringLiteral("بعد التسجيل في KVK ترسل مصلحة الضرائب رسالة فيها رقم التعريف الضريبي ورقم ضريبة المبيعات. صوّرها.")),
            l10n::tr(QStringLiteral("Kwijt? Log in op Mijn Belastingdienst Zakelijk, kies \"Btw\" en maak een schermafbeelding van je nummers."),
                     QStringLiteral("Lost it? Sign in to Mijn Belastingdienst Zakelijk, choose \"Btw\" and take a screenshot of your numbers."),
                     QStringLiteral("أضعتها؟ سجّل الدخول إلى Mijn Belastingdienst Zakelijk واختر \"Btw\" والتقط صورة شاشة لأرقامك.")),
            l10n::tr(QStringLiteral("Upload de foto of schermafbeelding hieronder."), QStringLiteral("Upload the photo or screenshot below."),
                     QStringLiteral("ارفع الصورة أو صورة الشاشة أدناه."))}; },
        [] { return l10n::tr(QStringLiteral("Uitleg van de Belastingdienst"), QStringLiteral("Belastingdienst explanation"),
                             QStringLiteral("شرح مصلحة الضرائب")); },
        [] { return site(settings().governmentUrl, QStringLiteral("/wps/wcm/connect/nl/btw/content/btw-identificatienummer-en-omzetbelastingnummer")); }});

    // The shared mbdLabel and businessPortal functions are passed directly as the label and
    // address callables, so the four portal entries stay identical in those two parts.
    c.emplace_back(QStringLiteral("VAT_RETURN"), OfficialSource{
        SourceLogin::digidOrEherkenning,
        [] { return l10n::tr(QStringLiteral("Eerdere btw-aangiften"), QStringLiteral("Previous VAT returns"),
                             QStringLiteral("إقرارات ضريبة القيمة المضافة السابقة")); },
        [] { return QStringList{
            l10n::tr(QStringLiteral("Log in op Mijn Belastingdienst Zakelijk."), QStringLiteral("Sign in to Mijn Belastingdienst Zakelijk."),
                     QStringLiteral("سجّل الدخول إلى Mijn Belastingdienst Zakelijk.")),
            l10n::tr(QStringLiteral("Kies \"Btw\" en open de lijst met ingediende aangiftes."),
                     QStringLiteral("Choose \"Btw\" and open the list of submitted returns."),
                     QStringLiteral("اختر \"Btw\" وافتح قائمة الإقرارات المقدَّمة.")),
            l10n::tr(QStringLiteral("Open elke aangifte sinds de laatste jaarrekening en sla die op of deel die als pdf."),
                     QStringLiteral("Open each return since the latest annual accounts and save or share it as PDF."),
                     QStringLiteral("افتح كل إقرار منذ آخر حسابات سنوية واحفظه أو شاركه بصيغة PDF.")),
            l10n::tr(QStringLiteral("Upload de pdf's hieronder; een schermafbeelding mag ook."),
                     QStringLiteral("Upload the PDFs below; a screenshot is fine too."),
                     QStringLiteral("ارفع ملفات PDF أدناه؛ صورة الشاشة مقبولة أيضًا."))}; },
        mbdLabel, businessPortal});

    // This entry has the same sign-in kind, label and address as the entry above; only the title
    // and the steps differ.
    c.emplace_back(QStringLiteral("VAT_RECEIPT"), OfficialSource{
        SourceLogin::digidOrEherkenning,
        [] { return l10n::tr(QStringLiteral("Ontvangstbevestiging btw-aangifte"), QStringLiteral("VAT return receipt"),
                             QStringLiteral("إيصال إقرار ضريبة القيمة المضافة")); },
        [] { return QStringList{
            l10n::tr(QStringLiteral("Log in op Mijn Belastingdienst Zakelijk en kies \"Btw\"."),
                     QStringLiteral("Sign in to Mijn Belastingdienst Zakelijk and choose \"Btw\"."),
                     QStringLiteral("سجّل الدخول إلى Mijn Belastingdienst Zakelijk واختر \"Btw\".")),
            l10n::tr(QStringLiteral("Open de ingediende aangifte; de ontvangstbevestiging staat erbij."),
                     QStringLiteral("Open the submitted return; the receipt is shown with it."),
                     QStringLiteral("افتح الإقرار المقدَّم؛ يظهر الإيصال معه.")),
            l10n::tr(QStringLiteral("Sla op als pdf of maak een schermafbeelding en upload die hieronder."),
                     QStringLiteral("Save as PDF or take a screenshot and upload it below."),
                     QStringLiteral("احفظه بصيغة PDF أو التقط صورة شاشة وارفعها أدناه."))}; },
        mbdLabel, businessPortal});

    // This entry also points at the portal; its steps cover both downloaded letters and
    // photographed paper ones.
    c.emplace_back(QStringLiteral("TAX_LETTER"), OfficialSource{
        SourceLogin::digidOrEherkenning,
        [] { return l10n::tr(QStringLiteral("Post van de Belastingdienst"), QStringLiteral("Letters from the Belastingdienst"),
                             QStringLiteral("رسائل من مصلحة الضرائب")); },
        [] { return QStringList{
            l10n::tr(QStringLiteral("Log in op Mijn Belastingdienst Zakelijk en kies \"Berichten\"."),
                     QStringLiteral("Sign in to Mijn Belastingdienst Zakelijk and choose \"Berichten\"."),
                     QStringLiteral("سجّل الدخول إلى Mijn Belastingdienst Zakelijk واختر \"Berichten\".")),
            l10n::tr(QStringLiteral("Open elke brief (aanslag, beschikking, herinnering) en sla die op als pdf."),
                     QStringLiteral("Open each letter (assessment, decision, reminder) and save it as PDF."),
                     QStringLiteral("افتح كل رسالة (تقدير ضريبي، قرار، تذكير) واحفظها بصيغة PDF.")),
            l10n::tr(QStringLiteral("Papieren brief? Maak een foto."), QStringLiteral("Paper letter? Take a photo."),
                     QStringLiteral("رسالة ورقية؟ التقط صورة لها.")),
            l10n::tr(QStringLiteral("Upload ze hieronder; wij zetten ze bij de juiste periode."),
                     QStringLiteral("Upload them below; we file them under the right period."),
                     QStringLiteral("ارفعها أدناه؛ سنحفظها ضمن الفترة الصحيحة."))}; },
        mbdLabel, businessPortal});

    // This is the last of the four portal entries; its steps lead to the payroll section instead
    // of VAT.
    c.emplace_back(QStringLiteral("PAYROLL_RETURN"), OfficialSource{
        SourceLogin::digidOrEherkenning,
        [] { return l10n::tr(QStringLiteral("Loonaangiftes en aangiftebrief"), QStringLiteral("Payroll returns and filing letter"),
                             QStringLiteral("إقرارات الرواتب ورسالة الإقرار")); },
        [] { return QStringList{
            l10n::tr(QStringLiteral("Log in op Mijn Belastingdienst Zakelijk en kies \"Loonheffingen\"."),
                     QStringLiteral("Sign in to Mijn Belastingdienst Zakelijk and choose \"Loonheffingen\"."),
                     QStringLiteral("سجّل الدخول إلى Mijn Belastingdienst Zakelijk واختر \"Loonheffingen\".")),
            l10n::tr(QStringLiteral("Sla de ingediende loonaangiftes van dit jaar op als pdf."),
                     QStringLiteral("Save this year’s submitted payroll returns as PDF."),
                     QStringLiteral("احفظ إقرارات الرواتب المقدَّمة لهذا العام بصيغة PDF.")),
            l10n::tr(QStringLiteral("Voeg ook de \"Aangiftebrief loonheffingen\" toe als je die hebt."),
                     QStringLiteral("Add the \"Aangiftebrief loonheffingen\" too if you have it."),
                     QStringLiteral("أضف أيضًا \"Aangiftebrief loonheffingen\" إن كانت لديك."))}; },
        mbdLabel, businessPortal});

    // The five accountant entries from here on differ only in their title and in the Dutch phrase
    // that fills the letter.
    c.emplace_back(QStringLiteral("YEAR_ACCOUNTS"),
                   fromAccountant([] { return l10n::tr(QStringLiteral("Jaarrekening"), QStringLiteral("Annual accounts"),
                                                       QStringLiteral("الحسابات السنوية")); },
                                  QStringLiteral("de laatste definitieve jaarrekening (of het concept)")));
    c.emplace_back(QStringLiteral("CONCEPT"),
                   fromAccountant([] { return l10n::tr(QStringLiteral("Conceptjaarrekening"), QStringLiteral("Draft annual accounts"),
                                                       QStringLiteral("مسودة الحسابات السنوية")); },
                                  QStringLiteral("de conceptjaarrekening")));
    // The phrase asks for the ledger export up to the day before the switch. ACCOUNTANT_EXPORT
    // below asks for this and the OPEN_ITEMS list in a single letter.
    c.emplace_back(QStringLiteral("TRIAL_BALANCE"),
                   fromAccountant([] { return l10n::tr(QStringLiteral("Grootboekexport"), QStringLiteral("Ledger export"),
                                                       QStringLiteral("تصدير دفتر الأستاذ")); },
                                  QStringLiteral("de grootboekexport tot en met de dag vóór mijn start met Quorvel (bij voorkeur "
                                                 "Auditfile Financieel XML)")));
    c.emplace_back(QStringLiteral("OPEN_ITEMS"),
                   fromAccountant([] { return l10n::tr(QStringLiteral("Openstaande posten"), QStringLiteral("Open items"),
                                                       QStringLiteral("البنود المفتوحة")); },
                                  QStringLiteral("de lijst met onbetaalde klant- en leveranciersfacturen op de dag vóór mijn "
                                                 "start met Quorvel")));
    // This entry combines the TRIAL_BALANCE and OPEN_ITEMS requests, so one email covers both
    // documents.
    c.emplace_back(QStringLiteral("ACCOUNTANT_EXPORT"),
                   fromAccountant([] { return l10n::tr(QStringLiteral("Export van je vorige boekhouder"),
                                                       QStringLiteral("Export from your previous accountant"),
                                                       QStringLiteral("تصدير من محاسبك السابق")); },
                                  QStringLiteral("de grootboekexport tot en met de dag vóór mijn start met Quorvel (bij voorkeur "
                                                 "Auditfile Financieel XML) en de lijst met onbetaalde klant- en "
                                                 "leveranciersfacturen op die dag")));
    // This entry asks for the current year's payslips and payroll journal entries.
    c.emplace_back(QStringLiteral("PAYROLL"),
                   fromAccountant([] { return l10n::tr(QStringLiteral("Salarisadministratie"), QStringLiteral("Payroll records"),
                                                       QStringLiteral("سجلات الرواتب")); },
                                  QStringLiteral("de loonstroken en loonjournaalposten van dit jaar")));

    // This entry has no label and an address callable that returns empty text. Because its sign-in
    // kind is bank, the guide builds bank chips instead of an open button, and neither callable is
    // used for a button.
    c.emplace_back(QStringLiteral("BANK_STATEMENT"), OfficialSource{
        SourceLogin::bank,
        [] { return l10n::tr(QStringLiteral("Een bankafschrift downloaden"), QStringLiteral("Download a bank statement"),
                             QStringLiteral("تنزيل كشف حساب بنكي")); },
        [] { return QStringList{
            l10n::tr(QStringLiteral("Open hieronder je zakelijke bank en log in zoals altijd."),
                     QStringLiteral("Open your business bank below and sign in as usual."),
                     QStringLiteral("افتح بنك نشاطك التجاري أدناه وسجّل الدخول كالمعتاد.")),
            l10n::tr(QStringLiteral("Zoek naar \"Afschriften\" of \"Downloaden / Exporteren\"."),
                     QStringLiteral("Look for \"Afschriften\" or \"Downloaden / Exporteren\"."),
                     QStringLiteral("ابحث عن \"Afschriften\" أو \"Downloaden / Exporteren\".")),
            l10n::tr(QStringLiteral("Kies de periode en het formaat CSV (of pdf) en sla het bestand op."),
                     QStringLiteral("Choose the period and the CSV (or PDF) format and save the file."),
                     QStringLiteral("اختر الفترة وصيغة CSV (أو PDF) واحفظ الملف.")),
            l10n::tr(QStringLiteral("Upload het bestand hieronder."), QStringLiteral("Upload the file below."),
                     QStringLiteral("ارفع الملف أدناه."))}; },
        {}, [] { return QString(); }});

    // This entry has no sign-in and its address callable returns empty text. When addressNow is
    // empty the guide builds no open button, so the card shows only the steps and, if asked for,
    // the upload button.
    c.emplace_back(QStringLiteral("SALES_EXPORT"), OfficialSource{
        SourceLogin::none,
        [] { return l10n::tr(QStringLiteral("Omzetrapport uit je kassa"), QStringLiteral("Sales report from your till"),
                             QStringLiteral("تقرير المبيعات من نظام نقاط البيع")); },
        [] { return QStringList{
            l10n::tr(QStringLiteral("Open de backoffice of app van je kassa of bestelplatform."),
                     QStringLiteral("Open the back office or app of your till or ordering platform."),
                     QStringLiteral("افتح لوحة الإدارة أو تطبيق نظام نقاط البيع أو منصة الطلبات لديك.")),
            l10n::tr(QStringLiteral("Kies \"Rapporten\" en exporteer de dag- of periodeomzet (pdf of csv)."),
                     QStringLiteral("Choose \"Reports\" and export daily or period sales (PDF or CSV)."),
                     QStringLiteral("اختر \"Reports\" وصدّر مبيعات اليوم أو الفترة (PDF أو CSV).")),
            l10n::tr(QStringLiteral("Upload het bestand hieronder; een foto van de dagafsluiting mag ook."),
                     QStringLiteral("Upload the file below; a photo of the daily close is fine too."),
                     QStringLiteral("ارفع الملف أدناه؛ صورة إقفال اليوم مقبولة أيضًا."))}; },
        {}, [] { return QString(); }});

    // Its last step asks the user to type the number into a field above rather than upload a file;
    // callers that want only the guide can pass offersUpload as false.
    c.emplace_back(QStringLiteral("EMPLOYER_REGISTRATION"), OfficialSource{
        SourceLogin::digidOrEherkenning,
        [] { return l10n::tr(QStringLiteral("Een loonheffingennummer aanvragen"), QStringLiteral("Get a payroll tax number"),
                             QStringLiteral("احصل على رقم ضريبة الأجور")); },
        [] { return QStringList{
            l10n::tr(QStringLiteral("Meld je aan als werkgever bij de Belastingdienst (\"Melding Loonheffingen Aanmelding werkgever\")."),
                     QStringLiteral("Register as an employer with the Belastingdienst (\"Melding Loonheffingen Aanmelding werkgever\")."),
                     QStringLiteral("سجّل كصاحب عمل لدى مصلحة الضرائب (\"Melding Loonheffingen Aanmelding werkgever\").")),
            l10n::tr(QStringLiteral("Binnen 5 werkdagen nadat je eerste medewerker begint, krijg je het nummer per brief."),
                     QStringLiteral("Within 5 working days after your first employee starts you receive the number by letter."),
                     QStringLiteral("خلال 5 أيام عمل من بدء موظفك الأول تتلقى الرقم برسالة.")),
            l10n::tr(QStringLiteral("Typ het nummer (zoals 123456789L01) hierboven."),
                     QStringLiteral("Type the number (like 123456789L01) above."),
                     QStringLiteral("اكتب الرقم (مثل 123456789L01) أعلاه."))}; },
        [] { return l10n::tr(QStringLiteral("Aanmelden als werkgever"), QStringLiteral("Register as employer"),
                             QStringLiteral("سجّل كصاحب عمل")); },
        [] { return site(settings().governmentUrl,
                         QStringLiteral("/wps/wcm/connect/bldcontentnl/belastingdienst/zakelijk/ondernemen/"
                                        "onderneming_wijzigen_of_beeindigen/u-neemt-personeel-in-dienst")); }});

    // This is the only entry with the eherkenning sign-in kind; its address is joined from a
    // separate base in the settings.
    c.emplace_back(QStringLiteral("UWV_42_WEEKS"), OfficialSource{
        SourceLogin::eherkenning,
        [] { return l10n::tr(QStringLiteral("Melden bij UWV (42e week)"), QStringLiteral("Report to UWV (42nd week)"),
                             QStringLiteral("الإبلاغ إلى UWV (الأسبوع 42)")); },
        [] { return QStringList{
            l10n::tr(QStringLiteral("Log in op het werkgeversportaal van UWV met eHerkenning niveau 3 en kies \"Verzuimmelder\"."),
                     QStringLiteral("Sign in to the UWV employer portal with eHerkenning level 3 and choose \"Verzuimmelder\"."),
                     QStringLiteral("سجّل الدخول إلى بوابة أصحاب العمل في UWV باستخدام eHerkenning المستوى 3 واختر \"Verzuimmelder\".")),
            l10n::tr(QStringLiteral("Houd het BSN van je medewerker bij de hand."), QStringLiteral("Keep the employee’s BSN at hand."),
                     QStringLiteral("احتفظ برقم BSN الخاص بالموظف في متناول يدك.")),
            l10n::tr(QStringLiteral("Geen eHerkenning: vul het formulier \"Aangifte van langdurige ziekte\" in en stuur het naar UWV."),
                     QStringLiteral("Without eHerkenning: fill in the \"Aangifte van langdurige ziekte\" form and send it to UWV."),
                     QStringLiteral("بدون eHerkenning: املأ نموذج \"Aangifte van langdurige ziekte\" وأرسله إلى UWV.")),
            l10n::tr(QStringLiteral("Te laat melden kan een boete opleveren. Tik daarna op \"Klaar\"."),
                     QStringLiteral("Reporting late can lead to a fine. Then tap \"Done\"."),
                     QStringLiteral("قد يؤدي الإبلاغ المتأخر إلى غرامة. ثم اضغط \"تم\"."))}; },
        [] { return l10n::tr(QStringLiteral("Open de UWV-pagina"), QStringLiteral("Open the UWV page"), QStringLiteral("افتح صفحة UWV")); },
        [] { return site(settings().uwvUrl, QStringLiteral("/nl/ziek/re-integratie/42e-weeksmelding")); }});

    // The address, like every entry's, is joined from the settings at each call, so a changed base
    // takes effect without rebuilding the catalogue.
    c.emplace_back(QStringLiteral("KOR"), OfficialSource{
        SourceLogin::digidOrEherkenning,
        [] { return l10n::tr(QStringLiteral("Aanmelden voor de KOR"), QStringLiteral("Register for the KOR"),
                             QStringLiteral("التسجيل في نظام KOR")); },
        [] { return QStringList{
            l10n::tr(QStringLiteral("Log in op Mijn Belastingdienst Zakelijk, kies \"Btw\" en daarna \"Kleineondernemersregeling (KOR) in Nederland\"."),
                     QStringLiteral("Sign in to Mijn Belastingdienst Zakelijk, choose \"Btw\" then \"Kleineondernemersregeling (KOR) in Nederland\"."),
                     QStringLiteral("سجّل الدخول إلى Mijn Belastingdienst Zakelijk واختر \"Btw\" ثم \"Kleineondernemersregeling (KOR) in Nederland\".")),
            l10n::tr(QStringLiteral("Meld je minstens 4 weken voor de gewenste startdatum aan."),
                     QStringLiteral("Apply at least 4 weeks before the start date you want."),
                     QStringLiteral("قدّم الطلب قبل 4 أسابيع على الأقل من تاريخ البدء الذي تريده.")),
            l10n::tr(QStringLiteral("De bevestigingsbrief komt binnen 8 weken. Leg de KOR dan hier vast met het kenmerk uit die brief."),
                     QStringLiteral("The confirmation letter arrives within 8 weeks. Then record the KOR here with the reference from that letter."),
                     QStringLiteral("تصل رسالة التأكيد خلال 8 أسابيع. بعدها سجّل KOR هنا مع المرجع الوارد في تلك الرسالة."))}; },
        [] { return l10n::tr(QStringLiteral("Open KOR-aanmelding"), QStringLiteral("Open KOR registration"),
                             QStringLiteral("افتح تسجيل KOR")); },
        [] { return site(settings().governmentUrl, QStringLiteral("/wps/wcm/connect/nl/btw/content/aanmelden-kor")); }});
    return c;
}

bool isLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// These are the three icon shapes the card uses: lock for the sign-in row, mail for accountant
// letters, external for website buttons.
enum class Glyph { lock, mail, external };

// Small line icons of the card, drawn in the colour of where they stand.
QIcon glyph(Glyph kind, const QColor& colour) {
    // The icon is drawn at 40 by 40 and scaled down by QIcon for its 16 px and 18 px uses in the
    // card.
    QPixmap pixmap(QSize(40, 40));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The brush is turned off so every shape is an outline in the given colour, with rounded caps
    // and joins.
    p.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Glyph::lock: {
        // The lock body spans x 8 to 32 and y 18 to 35. The shackle rises from (13,18) to (13,13),
        // arcs clockwise over the top of a rectangle centred at (20,13) to (27,13), and comes back
        // down to the body at (27,18).
        p.drawRoundedRect(QRectF(8, 18, 24, 17), 3, 3);
        QPainterPath shackle;
        shackle.moveTo(13, 18);
        shackle.lineTo(13, 13);
        shackle.arcTo(QRectF(13, 5, 14, 16), 180, -180);
        shackle.lineTo(27, 18);
        p.drawPath(shackle);
        // A short vertical stroke in the middle of the body marks the keyhole.
        p.drawLine(QPointF(20, 24), QPointF(20, 29));
        break;
    }
    case Glyph::mail:
        p.drawRoundedRect(QRectF(5, 10, 30, 21), 3, 3);
        // The flap is a V from near the envelope's top corners down to (20,23) at the centre.
        p.drawPolyline(QPolygonF({QPointF(6, 12), QPointF(20, 23), QPointF(34, 12)}));
        break;
    case Glyph::external:
        // The box is left open at the top right, between (18,8) and (32,22), where the arrow
        // leaves it. The arrow's head is the corner polyline meeting the diagonal at (33,7).
        p.drawPolyline(QPolygonF({QPointF(18, 8), QPointF(8, 8), QPointF(8, 32), QPointF(32, 32), QPointF(32, 22)}));
        p.drawLine(QPointF(19, 21), QPointF(33, 7));
        p.drawPolyline(QPolygonF({QPointF(23, 7), QPointF(33, 7), QPointF(33, 17)}));
        break;
    }
    // The painter is ended before the pixmap is handed to QIcon, so the pixmap is no longer being
    // painted on.
    p.end();
    return QIcon(pixmap);
}

// This is called whenever openOfficialUrl returns false. It says nothing when no messenger is
// available.
void refused() {
    if (auto* snack = messenger())
        snack->say(l10n::tr(QStringLiteral("Dit adres kan niet worden geopend."), QStringLiteral("This address cannot be opened."),
                            QStringLiteral("لا يمكن فتح هذا العنوان.")));
}

}  // namespace

// The switch returns for each enumerator; the empty return after it is reached only for a value
// outside them.
QString sourceLoginLabel(SourceLogin login) {
    switch (login) {
    case SourceLogin::none:
        return l10n::tr(QStringLiteral("Geen inlog nodig"), QStringLiteral("No sign-in needed"), QStringLiteral("لا حاجة لتسجيل الدخول"));
    case SourceLogin::digid:
        return l10n::tr(QStringLiteral("Inloggen met DigiD"), QStringLiteral("Sign in with DigiD"),
                        QStringLiteral("سجّل الدخول باستخدام DigiD"));
    case SourceLogin::digidOrEherkenning:
        return l10n::tr(QStringLiteral("DigiD (eenmanszaak) of eHerkenning (bv, vof)"),
                        QStringLiteral("DigiD (sole trader) or eHerkenning (bv, vof)"),
                        QStringLiteral("DigiD (مؤسسة فردية) أو eHerkenning (bv، vof)"));
    case SourceLogin::eherkenning:
        return l10n::tr(QStringLiteral("Inloggen met eHerkenning"), QStringLiteral("Sign in with eHerkenning"),
                        QStringLiteral("سجّل الدخول باستخدام eHerkenning"));
    case SourceLogin::bank:
        return l10n::tr(QStringLiteral("Je eigen bank-inlog"), QStringLiteral("Your own bank sign-in"),
                        QStringLiteral("تسجيل الدخول الخاص ببنكك"));
    case SourceLogin::accountant:
        return l10n::tr(QStringLiteral("Van je vorige boekhouder"), QStringLiteral("From your previous accountant"),
                        QStringLiteral("من محاسبك السابق"));
    }
    return {};
}

// A guide falls back to a generic "open website" text when its entry has no label callable.
QString OfficialSource::buttonLabel() const {
    if (label) return label();
    return l10n::tr(QStringLiteral("Website openen"), QStringLiteral("Open website"), QStringLiteral("افتح الموقع"));
}

// The static local is built on the first call and is initialised only once even under concurrent
// first calls. The reference stays valid for the rest of the program.
const OfficialSources& officialSources() {
    static const OfficialSources catalogue = buildCatalogue();
    return catalogue;
}

// This is a linear search over the catalogue. It returns a pointer into the static catalogue,
// which never dangles, or nullptr for an unknown kind.
const OfficialSource* officialSource(const QString& kind) {
    for (const auto& [key, source] : officialSources())
        if (key == kind) return &source;
    return nullptr;
}

// Widgets use this to hide themselves when their kind has no entry.
bool hasOfficialSource(const QString& kind) { return officialSource(kind) != nullptr; }

// List order is the order of the chips. The URLs are read from the settings at each call, so later
// lookups see current values.
QList<QPair<QString, QString>> statementBanks() {
    const Settings& s = settings();
    return {{QStringLiteral("ING"), s.ingUrl},         {QStringLiteral("Rabobank"), s.rabobankUrl},
            {QStringLiteral("ABN AMRO"), s.abnAmroUrl}, {QStringLiteral("bunq"), s.bunqUrl},
            {QStringLiteral("Knab"), s.knabUrl},       {QStringLiteral("Triodos"), s.triodosUrl},
            {QStringLiteral("SNS"), s.snsUrl}};
}

// The address has no recipient part. An example: the subject "a b" becomes "a%20b". QString input
// is encoded as UTF-8 before escaping, so Arabic or accented text also comes out as pure ASCII and
// fromLatin1 loses nothing.
QString mailtoAddress(const QString& subject, const QString& body) {
    // toPercentEncoding leaves only the unreserved characters (letters, digits, "-", ".", "_", "~").
    return QStringLiteral("mailto:?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)) +
           QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

// StrictMode makes the parse fail instead of repairing stray characters. An empty address or an
// invalid parse gives false without any opening.
bool openOfficialUrl(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host, so it is let through before the host check, and its opener is
    // allowed only the mailto scheme.
    if (scheme == QLatin1String("mailto")) return platform().urls().open(url, {QStringLiteral("mailto")});
    if (url.host().isEmpty()) return false;
    QStringList schemes{QStringLiteral("https")};
    if (isLoopback(url.host())) schemes << QStringLiteral("http");
    return platform().urls().open(url, schemes);
}

// ---------------------------------------------------------------------------------------------

StepNumber::StepNumber(int number, QWidget* parent) : QWidget(parent), number_(number) {
    // The number sits in a fixed 22 by 22 circle. Mouse events pass through it to the row beneath.
    setFixedSize(22, 22);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StepNumber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::seed);
    // The circle is inset by half a pixel so its antialiased edge isn't cut off at the widget
    // border.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    // The digit is drawn in the surface colour on the seed-coloured circle, in a bold 12 px font,
    // centred in the widget.
    p.setPen(theme::surface);
    p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
}

// The text label is reparented into the row by its layout. The number is top-aligned so it stays
// beside the first line when the text wraps.
QWidget* numberedStep(int number, QLabel* text) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new StepNumber(number), 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

// source_ is initialised from kind_, so kind_ must stay declared before source_ in the class;
// otherwise source_ would read an unconstructed string.
OfficialSourceGuide::OfficialSourceGuide(QString kind, bool offersUpload, QWidget* parent)
    : QFrame(parent), kind_(std::move(kind)), source_(officialSource(kind_)) {
    // The name carries the kind: a KOR guide is named "officialSource:KOR".
    setObjectName(QStringLiteral("officialSource:") + kind_);
    // For an unknown kind the card is hidden and its size policy is set to Ignored, so it takes no
    // layout space. Every widget pointer stays null, which makes render return early.
    if (!source_) {
        setVisible(false);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return;
    }
    theme::setRole(this, "card");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);

    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("sourceTitle"));
    title_->setWordWrap(true);
    theme::heading(title_, 2);
    layout->addWidget(title_);

    auto* loginRow = new QHBoxLayout;
    loginRow->setSpacing(8);
    auto* lock = new QLabel;
    lock->setPixmap(glyph(Glyph::lock, theme::muted).pixmap(16, 16));
    loginRow->addWidget(lock, 0, Qt::AlignVCenter);
    login_ = paragraph("muted");
    login_->setObjectName(QStringLiteral("sourceLogin"));
    loginRow->addWidget(login_, 1);
    layout->addLayout(loginRow);

    steps_ = new QVBoxLayout;
    steps_->setSpacing(8);
    steps_->setContentsMargins(0, 4, 0, 4);
    // One numbered row is built for each step present at construction, named sourceStep1,
    // sourceStep2 and so on. render fills in their text later.
    const int count = static_cast<int>(source_->steps().size());
    for (int i = 0; i < count; ++i) {
        auto* text = paragraph();
        text->setObjectName(QStringLiteral("sourceStep%1").arg(i + 1));
        stepTexts_ << text;
        steps_->addWidget(numberedStep(i + 1, text));
    }
    layout->addLayout(steps_);

    // A bank entry gets one chip per bank in place of an open button.
    if (source_->login == SourceLogin::bank) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        for (const auto& [name, url] : statementBanks()) {
            auto* chip = new QPushButton(name);
            theme::setRole(chip, "chip");
            chip->setObjectName(QStringLiteral("bank:") + name);
            chip->setCursor(Qt::PointingHandCursor);
            // The name is copied so the click lambda owns its own string.
            const QString bank = name;
            // The URL is looked up by bank name again at click time, so a settings change after
            // the card was built is used. When opening fails, the refused message shows.
            connect(chip, &QPushButton::clicked, this, [bank] {
                for (const auto& [n, u] : statementBanks())
                    if (n == bank && !openOfficialUrl(u)) refused();
            });
            banks_ << chip;
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        // The chips are wrapped in a named holder widget, so the whole row can be found or hidden
        // as one.
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("bankChips"));
        holder->setLayout(chips);
        chips->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(holder);
    } else if (!source_->addressNow().isEmpty()) {
        open_ = secondaryButton("sourceOpen");
        // Accountant entries open a mail letter, so they get the mail icon; all other entries get
        // the external-link icon.
        const bool mail = source_->login == SourceLogin::accountant;
        open_->setIcon(glyph(mail ? Glyph::mail : Glyph::external, theme::brand));
        open_->setIconSize(QSize(18, 18));
        // addressNow is evaluated again on each click, so the address reflects the settings at
        // that moment.
        connect(open_, &QPushButton::clicked, this, [this] {
            if (!openOfficialUrl(source_->addressNow())) refused();
        });
        layout->addWidget(open_, 0, Qt::AlignLeading);
    }

    // The upload button only emits uploadRequested; the upload itself is left to whoever connects
    // to that signal.
    if (offersUpload) {
        upload_ = primaryButton("sourceUpload");
        connect(upload_, &QPushButton::clicked, this, &OfficialSourceGuide::uploadRequested);
        layout->addWidget(upload_, 0, Qt::AlignLeading);
    }

    // The password note appears for the digid, digidOrEherkenning, eherkenning and bank sign-in
    // kinds, which all involve signing in on another site.
    if (source_->login != SourceLogin::none && source_->login != SourceLogin::accountant) {
        note_ = paragraph("muted");
        note_->setObjectName(QStringLiteral("sourceNote"));
        layout->addWidget(note_);
    }
    // render runs once to fill the texts, then again on each language change for as long as the
    // card lives.
    render();
    connect(&appLanguage(), &Notifier::changed, this, &OfficialSourceGuide::render);
}

// Optional widgets are null-checked. The step loop is bounded by both lists, so a steps list of a
// different length than at construction never indexes past stepTexts_.
void OfficialSourceGuide::render() {
    if (!source_) return;
    title_->setText(source_->title());
    login_->setText(sourceLoginLabel(source_->login));
    const QStringList steps = source_->steps();
    for (int i = 0; i < stepTexts_.size() && i < steps.size(); ++i) stepTexts_[i]->setText(steps[i]);
    if (open_) open_->setText(source_->buttonLabel());
    if (upload_)
        upload_->setText(l10n::tr(QStringLiteral("Upload het gedownloade bestand"), QStringLiteral("Upload the downloaded file"),
                                  QStringLiteral("ارفع الملف الذي نزّلته")));
    if (note_)
        note_->setText(l10n::tr(
            QStringLiteral("Quorvel vraagt nooit om je DigiD-, eHerkenning- of bankwachtwoord. Je logt alleen in op de officiële website."),
            QStringLiteral("Quorvel never asks for your DigiD, eHerkenning or bank password. You sign in on the official website only."),
            QStringLiteral("لا يطلب Quorvel أبدًا كلمة مرور DigiD أو eHerkenning أو البنك. تسجّل الدخول على الموقع الرسمي فقط.")));
}

// Returns null for a null context or an unknown kind. The sheet is parented to the context's
// window, so it opens over the whole window.
OfficialSourceGuide* showOfficialSource(QWidget* context, const QString& kind, bool offersUpload) {
    if (!context || !hasOfficialSource(kind)) return nullptr;
    auto* sheet = new BottomSheet(context->window());
    sheet->setObjectName(QStringLiteral("officialSourceSheet"));
    sheet->content()->setContentsMargins(16, 4, 16, 8);
    // The guide has no parent until it is added to the sheet's content.
    auto* guide = new OfficialSourceGuide(kind, offersUpload);
    // The sheet goes first, then the upload runs (it may open a file picker over the page).
    QObject::connect(guide, &OfficialSourceGuide::uploadRequested, sheet, [sheet] { sheet->close(); });
    sheet->content()->addWidget(guide);
    // The guide is returned after the sheet opens, so the caller can connect to its
    // uploadRequested signal.
    sheet->open();
    return guide;
}

// autoDefault is off, so in a dialog this link never becomes the default button that Enter presses
// by accident.
WhereToFindButton::WhereToFindButton(QString kind, bool offersUpload, QWidget* parent)
    : QPushButton(parent), kind_(std::move(kind)), offersUpload_(offersUpload) {
    setObjectName(QStringLiteral("whereToFind"));
    theme::setRole(this, "link");
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    actsOnEnter(this);
    // For an unknown kind the button is still created but hidden, and its size policy is set to
    // Ignored so it takes no space; no click handler is connected.
    if (!hasOfficialSource(kind_)) {
        setVisible(false);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return;
    }
    // Each click builds a new sheet and guide, and forwards that guide's uploadRequested as this
    // button's own signal.
    connect(this, &QPushButton::clicked, this, [this] {
        if (auto* guide = showOfficialSource(this, kind_, offersUpload_))
            connect(guide, &OfficialSourceGuide::uploadRequested, this, &WhereToFindButton::uploadRequested);
    });
    render();
    connect(&appLanguage(), &Notifier::changed, this, &WhereToFindButton::render);
}

// Only the text depends on the language; it is set again whenever the language changes.
void WhereToFindButton::render() {
    setText(l10n::tr(QStringLiteral("Waar vind ik dit?"), QStringLiteral("Where do I find this?"), QStringLiteral("أين أجد هذا؟")));
}

}  // namespace quorvel
