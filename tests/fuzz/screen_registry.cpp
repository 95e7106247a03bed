/*
 * Builds the table of screens the fuzzer can open. Each entry gives a screen name, the account to
 * sign in as, a window width, the loads the screen makes (shown or silent, some with a sample
 * answer) and a factory lambda that builds the screen from a ScreenContext. Factories either push
 * a Page onto the context's stack through the helpers and return nullptr, or return the widget
 * itself. Some factories first set up server state by awaiting c.api requests in order. A few
 * entries add a predicate for how a failure shows, and a list of object names.
 */
#include "screen_registry.h"

#include "account/account_page.h"
#include "account/account_reminders.h"
#include "account/address_field.h"
#include "account/dpa_consent.h"
#include "account/team_page.h"
#include "books/bank_book.h"
#include "books/book_page.h"
#include "books/book_table.h"
#include "books/journal_book.h"
#include "books/ledger_book.h"
#include "books/period_loader.h"
#include "books/purchases_book.h"
#include "books/sales_book.h"
#include "books/statement_books.h"
#include "books/vat_book.h"
#include "documents/review.h"
#include "test_helpers.h"
#include "documents/archive_page.h"
#include "core/api.h"
#include "core/json.h"
#include "core/settings.h"
#include "documents/chat.h"
#include "documents/sales_statements.h"
#include "service_process.h"
#include "account/passkeys.h"
#include "account/two_step.h"
#include "ui/navigation.h"
#include "ui/page_stack.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel::fuzz {

namespace {

// Returns nullptr, so every factory built on this hands back nothing of its own; the screen is
// reached through c.stack instead.
QWidget* pushed(ScreenContext& c, Page* page) {
    c.stack.push(page);
    return nullptr;
}

// A widget of a screen's column (a card, a field) shown on a page of its own.
QWidget* alone(ScreenContext& c, QWidget* widget) {
    // Wraps the widget in the body of a fresh Page and pushes that page, so a lone card or field
    // is opened like a full page.
    auto* page = new Page;
    page->body()->addWidget(widget);
    return pushed(c, page);
}

// The organization id is the business object's "id" member. Every organization path and page
// constructor below uses it.
QString org(const ScreenContext& c) { return js::text(c.business, QStringLiteral("id")); }

// The organization passed in decides the variant: the home entries pass c.business unchanged,
// home-personal passes personal(c.business). The callback is a no-op and the last argument is
// empty.
QWidget* home(ScreenContext& c, QJsonObject organization) {
    return screenFactories().home(c.api, organization, [] {}, {});
}

// The review card of a freshly uploaded invoice, attached to the conversation as the chat does.
QWidget* reviewCard(ScreenContext& c) {
    // The prefix of every request below. An empty id would still give a path, just not one that
    // names the organization.
    const QString base = QStringLiteral("/organizations/") + org(c);
    // A small body made of a PDF header, a few labelled text lines and the end marker. It is
    // uploaded below as invoice.pdf.
    const QByteArray invoice = "%PDF-1.4\n(Soort: Factuur)\n(Leverancier: Drukkerij Vorm)\n(Factuurnummer: V-7)\n"
                               "(Netto 21%: 10,00)\n(Btw 21%: 2,10)\n(Totaal: 12,10)\n%%EOF\n";
    // The steps must keep this order, and each is awaited before the next. The conversation id is
    // needed to attach the document, and both ids are needed to fetch the review record.
    const QString conversation = js::text(
        testing::await(c.api.request(base + "/conversations", "POST", QJsonObject{{"locale", "en"}})).toObject(), "id");
    const QString document = js::text(testing::await(c.api.upload(org(c), PickedFile{"invoice.pdf", invoice})), "id");
    // Attaches the uploaded document to the conversation. The answer is not used; only the
    // server-side effect matters for the review fetch that follows.
    testing::await(c.api.request(base + "/conversations/" + conversation + "/attachments", "POST",
                                 QJsonObject{{"documentId", document}}));
    // The review record of that document in that conversation. It is handed to Review with a no-op
    // callback and false.
    const QJsonObject record =
        testing::await(c.api.request(base + "/conversations/" + conversation + "/documents/" + document + "/review"))
            .toObject();
    return new Review(c.api, org(c), conversation, record, [] {}, false);
}

// Takes the organization by value, so c.business itself is left as it was. Only legal_form is
// overwritten, with PERSONAL_PILOT.
QJsonObject personal(QJsonObject organization) {
    organization.insert(QStringLiteral("legal_form"), QStringLiteral("PERSONAL_PILOT"));
    return organization;
}

// The address field on a page of its own, asking the stand-in's register, with `typed` typed into
// its inputs (object name → text) as a user would.
QWidget* address(ScreenContext& c, QList<QPair<const char*, QString>> typed) {
    // Points the address lookup setting at the service's origin, so the field's lookups go to the
    // test service rather than elsewhere.
    settings().useAddressLookup(c.service.origin());
    // Labels in three languages, an empty starting value, and a callback that ignores whatever the
    // field reports.
    auto* field = new AddressField({QStringLiteral("Woonadres"), QStringLiteral("Home address"), QStringLiteral("عنوان السكن")},
                                   QString(), [](const std::optional<QString>&) {});
    // The field is pushed before anything is typed, so the typing below happens with the field
    // already inside its page.
    alone(c, field);
    for (const auto& [name, text] : typed) {
        // Each pair names a QLineEdit by object name. For example, address-lookup types "1234 AB"
        // into postcode and "12" into houseNumber.
        auto* edit = field->findChild<QLineEdit*>(QString::fromLatin1(name));
        edit->setText(text);
        // setText does not emit textEdited, which Qt sends only for user edits. Emitting it here
        // makes slots that listen for typing run as they would for a user.
        emit edit->textEdited(text);
    }
    return nullptr;
}

// The failure check for address-lookup: it holds when the manualAddress edit exists and is
// visible, and is false when there is no such edit.
bool manualEntryShown(QWidget& window) {
    auto* manual = window.findChild<QLineEdit*>(QStringLiteral("manualAddress"));
    return manual && manual->isVisible();
}

// A book of the shell's kind: the book frame over a table of the period's purchase invoices.
QWidget* purchasesTable(ScreenContext& c) {
    // The org id is copied into the URL lambda by value, because the loader keeps that lambda
    // after this function returns.
    const QString org = js::text(c.business, QStringLiteral("id"));
    // For a period with first A and last B, the URL is
    // /organizations/<org>/books/purchase-invoices?from=A&to=B.
    auto* loader = new PeriodLoader(c.api, [org](const BookPeriod& period) {
        return QStringLiteral("/organizations/") + org + QStringLiteral("/books/purchase-invoices?from=") + period.first +
               QStringLiteral("&to=") + period.last;
    });
    // Each Col has a header lambda, a number (2 only for Supplier, 1 for the rest), a flag that is
    // true only for the two cents columns, and an extractor. textOf reads a member as text;
    // amountOf reads a cents member.
    const QList<Col> columns{
        Col{[] { return QStringLiteral("Date"); }, 1, false, books::textOf(QStringLiteral("invoice_date"))},
        Col{[] { return QStringLiteral("Supplier"); }, 2, false, books::textOf(QStringLiteral("supplier"))},
        Col{[] { return QStringLiteral("Invoice"); }, 1, false, books::textOf(QStringLiteral("invoice_number"))},
        Col{[] { return QStringLiteral("Gross"); }, 1, true, books::amountOf(QStringLiteral("gross_cents"))},
        Col{[] { return QStringLiteral("Open"); }, 1, true, books::amountOf(QStringLiteral("remaining_cents"))},
        Col{[] { return QStringLiteral("Status"); }, 1, false, books::textOf(QStringLiteral("status"))},
    };
    // Titled "Purchase invoices", with an empty second argument and the loader. The builder turns
    // the loaded array into a BookTable of its objects and ignores the std::function it is given.
    return new BookPage([] { return QStringLiteral("Purchase invoices"); }, {}, loader,
                        [columns](const QJsonValue& data, std::function<void()>) -> QWidget* {
                            return new BookTable(columns, js::objects(data.toArray()));
                        });
}

// The sample answer for the documents load of home-personal: two documents in different ai_state
// values.
const QJsonArray sampleDocuments{
    QJsonObject{{"id", 1}, {"original_name", "bon-buurtsuper-de-hoek.jpg"}, {"ai_state", "READY_FOR_REVIEW"}, {"size", 48213}},
    QJsonObject{{"id", 2}, {"original_name", "energie-december.pdf"}, {"ai_state", "PROCESSING"}, {"size", 90112}}};

// Sales statements as the service lists them: a payout and a till report with its channels.
const QJsonArray sampleStatements{
    QJsonObject{{"id", "1"}, {"state", "PROPOSED"}, {"kind", "PLATFORM_PAYOUT"}, {"platform", "Snelbezorgd"},
                {"periodFrom", "2026-02-01"}, {"periodTo", "2026-02-28"}, {"vatSplitAssumed", true}, {"checks", QJsonArray()},
                {"result", QJsonObject{{"grossTotal", "1840.00"}, {"fees", "276.00"}, {"feesVat", "57.96"},
                                       {"tips", "35.50"}, {"payout", "1506.04"}}}},
    QJsonObject{{"id", "2"}, {"state", "NEEDS_REVIEW"}, {"kind", "SALES_REPORT"}, {"periodFrom", "2026-02-01"},
                {"periodTo", "2026-02-28"}, {"vatSplitAssumed", false}, {"checks", QJsonArray{"CHANNEL_TOTAL_MISMATCH"}},
                {"result", QJsonObject{{"brand", "Bakkerij Zoet"}, {"grossTotal", "100.00"}, {"gross9", "100.00"},
                                       {"channels", QJsonArray{QJsonObject{{"channel", "Contant"}, {"total", "30.00"}}}}}}}};

// A percent-encoded query for postcode 1234AB and house number 12. These are the values the
// address-lookup entry types.
const QString kLookup = QStringLiteral(
    "/bzk/locatieserver/search/v3_1/free?q=postcode%3A1234AB%20and%20huisnummer%3A12&fq=type:adres&rows=20"
    "&fl=weergavenaam,huisletter,huisnummertoevoeging");
// The suggest query for "Molenweg", which is the text the address-suggest entry types into
// addressSearch.
const QString kSuggest = QStringLiteral("/bzk/locatieserver/search/v3_1/suggest?q=Molenweg&fq=type:adres&rows=6");

// An archive as the service answers it: items of several groups and months, one without a date.
const QJsonObject sampleArchive{
    {"items", QJsonArray{QJsonObject{{"id", "1"}, {"group", "PURCHASES"}, {"title", "Meelfabriek De Molen"}, {"subtitle", "F-2026-0412"},
                                     {"date", "2026-11-28"}, {"status", "BOOKED"}, {"amountCents", 48625},
                                     {"mime", "application/pdf"}, {"path", "/documents/1"}, {"fileName", "factuur.pdf"}},
                         QJsonObject{{"id", "2"}, {"group", "RECEIPTS"}, {"title", "Buurtsuper De Hoek"}, {"date", "2026-10-02"},
                                     {"status", "TO_REVIEW"}, {"mime", "image/png"}, {"path", "/documents/2"}, {"fileName", "bon.png"}},
                         QJsonObject{{"id", "evidence-1"}, {"group", "OFFICIAL"}, {"title", "aanslag.pdf"}, {"status", "FILED"},
                                     {"mime", "application/pdf"}, {"path", "/handover-evidence/1"}, {"fileName", "aanslag.pdf"}}}},
    {"counts", QJsonObject{{"ALL", 3}, {"PURCHASES", 1}, {"RECEIPTS", 1}, {"OFFICIAL", 1}, {"PAYROLL", 0}}}};

}  // namespace

// One line per screen: name, account, window width, the loads, how it is opened (and, where it does
// not use an error line, how it shows a failure).
const std::vector<ScreenEntry>& screenRegistry() {
    // Shared by home and home-wide, which differ only in width (800 and 1320). Of these loads,
    // only owner-overview is shown; the rest are silent.
    const QList<Load> homeLoads{shown("/organizations/{org}/owner-overview"), silent("/organizations"), silent("/admin/me"),
                                silent("/auth/security"), silent("/organizations/{org}/connections")};
    // Static: the vector is built on the first call and the same vector is returned after that. No
    // lambda captures anything, so none depends on a call's locals.
    static const std::vector<ScreenEntry> screens{
        {"home", "demo@quorvel.test", 800, homeLoads, [](ScreenContext& c) { return home(c, c.business); }},
        {"home-wide", "demo@quorvel.test", 1320, homeLoads, [](ScreenContext& c) { return home(c, c.business); }},
        {"home-personal", "demo@quorvel.test", 800,
         {shown("/organizations/{org}/documents", sampleDocuments), silent("/organizations"), silent("/admin/me"),
          silent("/auth/security")},
         [](ScreenContext& c) { return home(c, personal(c.business)); }},
        {"account", "demo@quorvel.test", 800, {shown("/auth/profile"), shown("/organizations/{org}/business-profile")},
         [](ScreenContext& c) { return pushed(c, new AccountPage(c.api, c.business)); }},
        {"account-office", "office@quorvel.test", 800, {shown("/auth/profile")},
         [](ScreenContext& c) { return pushed(c, new AccountPage(c.api, QJsonObject())); }},
        {"account-reminders", "demo@quorvel.test", 800, {silent("/auth/profile")},
         [](ScreenContext& c) { return alone(c, new AccountReminders(c.api)); }},
        {"dpa-card", "demo@quorvel.test", 800, {silent("/organizations/{org}/agreements")},
         [](ScreenContext& c) { return alone(c, new DpaConsentCard(c.api, c.business)); }},
        {"team", "demo@quorvel.test", 800, {shown("/organizations/{org}/members")},
         [](ScreenContext& c) { return pushed(c, new TeamPage(c.api, c.business)); }},
        {"review", "demo@quorvel.test", 800, {shown("/organizations/{org}/accounts"), silent("/config")},
         [](ScreenContext& c) { return alone(c, reviewCard(c)); }},
        {"sales-statements", "demo@quorvel.test", 800, {shown("/organizations/{org}/sales-statements", sampleStatements)},
         [](ScreenContext& c) { return pushed(c, new SalesStatementsPage(c.api, org(c))); },
         // The failed checks of a statement are in the error colour too; a failed load shows on the page.
         [](QWidget& window) {
             // The sales-statements failure check: it is false when no SalesStatementsPage is
             // found, and true only when that page's errorShown() text is non-empty.
             auto* page = window.findChild<SalesStatementsPage*>();
             return page && !page->errorShown().isEmpty();
         },
         {"statementTitle", "channel", "check"}},
        {"chat", "demo@quorvel.test", 800, {shown("/organizations/{org}/conversations")},
         [](ScreenContext& c) { return pushed(c, new Chat(c.api, org(c), false, true, false, false, std::nullopt)); }, {},
         {"messageBody", "figureLine", "figureDetail", "nextStepSource"}},
        {"address-lookup", "", 800, {shown(kLookup)},
         [](ScreenContext& c) { return address(c, {{"postcode", "1234 AB"}, {"houseNumber", "12"}}); }, manualEntryShown},
        {"address-suggest", "", 800, {silent(kSuggest)},
         [](ScreenContext& c) { return address(c, {{"addressSearch", "Molenweg"}}); }},
        {"sign-in", "", 800, {silent("/config")},
         [](ScreenContext& c) { return screenFactories().signIn(c.api, [](const QJsonObject&) {}, [] {}, std::nullopt); }},
        {"two-step", "demo@quorvel.test", 800, {shown("/auth/mfa")},
         [](ScreenContext& c) { return pushed(c, new TwoStepPage(c.api)); }, {}, {"onBadge"}},
        {"passkeys", "twee@quorvel.test", 800, {silent("/auth/passkeys")},
         [](ScreenContext& c) { return pushed(c, new PasskeysPage(c.api)); }, {}, {"name"}},
        {"book-table", "demo@quorvel.test", 1320, {shown("/organizations/{org}/books/purchase-invoices?from={from}&to={to}")},
         purchasesTable, {}, {"bookRows"}},
        {"purchases-book", "demo@quorvel.test", 1320, {shown("/organizations/{org}/books/purchase-invoices?from={from}&to={to}")},
         [](ScreenContext& c) { return new PurchasesBook(c.api, org(c)); }, {}, {"bookRows"}},
        {"sales-book", "demo@quorvel.test", 1320, {shown("/organizations/{org}/sales-days?from={from}&to={to}")},
         [](ScreenContext& c) { return new SalesBook(c.api, org(c)); }, {}, {"bookRows"}},
        {"bank-book", "demo@quorvel.test", 1320, {shown("/organizations/{org}/books/bank-lines?from={from}&to={to}")},
         [](ScreenContext& c) { return new BankBook(c.api, org(c)); }, {}, {"bookRows"}},
        {"ledger-book", "demo@quorvel.test", 1320, {shown("/organizations/{org}/books/trial-balance?from={from}&to={to}")},
         [](ScreenContext& c) { return new LedgerBook(c.api, org(c)); }, {}, {"bookRows"}},
        {"account-book", "demo@quorvel.test", 1320, {shown("/organizations/{org}/books/accounts/1100?from={from}&to={to}")},
         [](ScreenContext& c) { return pushed(c, new AccountBook(c.api, org(c), QStringLiteral("1100"), QStringLiteral("Bank"))); },
         {}, {"bookRows"}},
        {"journal-book", "demo@quorvel.test", 1320, {shown("/organizations/{org}/books/journals?from={from}&to={to}")},
         [](ScreenContext& c) { return new JournalBook(c.api, org(c)); }, {}, {"journalEntries"}},
        {"profit-loss-book", "demo@quorvel.test", 1320, {shown("/organizations/{org}/books/trial-balance?from={from}&to={to}")},
         [](ScreenContext& c) { return new ProfitLossBook(c.api, org(c)); }, {}, {"statementCode", "statementName"}},
        {"balance-book", "demo@quorvel.test", 1320, {shown("/organizations/{org}/books/trial-balance?from={from}&to={to}")},
         [](ScreenContext& c) { return new BalanceBook(c.api, org(c)); }, {}, {"statementCode", "statementName"}},
        {"vat-book", "demo@quorvel.test", 1320, {shown("/organizations/{org}/vat/{today}")},
         [](ScreenContext& c) { return new VatBook(c.api, org(c)); }, {}, {"vatRange", "vatDue"}},
        {"archive", "demo@quorvel.test", 800, {shown("/organizations/{org}/archive", sampleArchive)},
         [](ScreenContext& c) { return pushed(c, new ArchivePage(c.api, org(c))); }},
    };
    // Returned by reference to the static vector, so callers must not keep assumptions that it is
    // rebuilt.
    return screens;
}

}  // namespace quorvel::fuzz
