/*
 * Builds the catalogue of screens that the gallery pictures and the shape fuzzer runs, together
 * with the sample data those screens are opened with. Each ScreenEntry names an account, a width,
 * the loads the screen makes and a function that opens it in a ScreenContext, and optionally
 * actions, staging, settle times, an after-hook, a failure check and text-form hints. The helper
 * namespaces make the samples in two ways. Most put canned answers on the test service with
 * fault(path, 200, body, count), often for a single GET, so the screen's first load sees the
 * sample and later loads see the service's own data. Others create records through the api and
 * await them. Openers either return a widget or push a page onto the context's stack and return
 * nullptr; load paths are templates that filledPath fills and hookPath strips of their query.
 */
#include "screen_catalogue.h"

#include "account/account_page.h"
#include "account/account_reminders.h"
#include "account/address_field.h"
#include "account/dpa_consent.h"
#include "account/team_page.h"
#include "autopilot/books_banner.h"
#include "autopilot/books_page.h"
#include "bank/bank_connections.h"
#include "bank/bank_review.h"
#include "vat/vat_extra_page.h"
#include "books/bank_book.h"
#include "books/book_format.h"
#include "books/journal_book.h"
#include "books/ledger_book.h"
#include "books/official_sources.h"
#include "books/profit_chart.h"
#include "books/purchases_book.h"
#include "books/report_pdf.h"
#include "books/sales_book.h"
#include "books/statement_books.h"
#include "books/vat_book.h"
#include "books/vat_guide.h"
#include "books/book_page.h"
#include "books/book_period.h"
#include "books/book_table.h"
#include "books/period_loader.h"
#include "signin/set_password.h"
#include "core/api.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "documents/archive_page.h"
#include "documents/chat.h"
#include "documents/document_viewer.h"
#include "documents/review.h"
#include "documents/sales_statements.h"
#include "questions/questions_page.h"
#include "handover/handover_page.h"
#include "documents/documents_page.h"
#include "documents/upload_everything.h"
#include "home/home.h"
#include "office/office_page.h"
#include "admin/admin_panel.h"
#include "admin/sections.h"
#include "payroll/add_employee_page.h"
#include "payroll/employee_page.h"
#include "partners/partners_page.h"
#include "payroll/filing_guide.h"
#include "payroll/hirer_picker.h"
#include "payroll/payroll_page.h"
#include "payroll/payroll_run_page.h"
#include "records/business_records.h"
#include "payroll/payroll_settings_page.h"
#include "platform/desktop_platform.h"
#include "printed_documents.h"
#include "service_process.h"
#include "account/passkeys.h"
#include "account/two_step.h"
#include "start/brand_start.h"
#include "test_helpers.h"
#include "ui/navigation.h"
#include "onboarding/onboarding_flow.h"
#include "ui/page_stack.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorvel::testing {

namespace {
// Clicks the first visible button with that object name through QAbstractButton::click; when none
// is visible it does nothing and does not wait, unlike catalogue::press.
void click(QWidget& window, const char* name) {
    for (auto* button : window.findChildren<QAbstractButton*>(QString::fromLatin1(name)))
        if (button->isVisible()) {
            button->click();
            return;
        }
}
// Clicks the first visible widget of that name (cards that act as buttons).
void clickCard(QWidget& window, const char* name) {
    // QTest::mouseClick sends a real press and release to the widget, which reaches cards that are
    // plain widgets rather than buttons.
    for (auto* widget : window.findChildren<QWidget*>(QString::fromLatin1(name)))
        if (widget->isVisible()) {
            QTest::mouseClick(widget, Qt::LeftButton);
            return;
        }
}

// The first business of the signed-in account; its overview from the service, or a full sample
// where the service has none, so that every part of the home shows.
QJsonObject businessWithOverview(Api& api, testing::ServiceProcess& service) {
    // The request is awaited synchronously, and the first organization in the list is the one
    // used.
    const QJsonObject org = testing::await(api.request(QStringLiteral("/organizations"))).toArray().first().toObject();
    // The id may come as a number or as a string; toVariant().toString() gives its text either
    // way.
    const QString path = QStringLiteral("/organizations/") + org.value(QStringLiteral("id")).toVariant().toString() +
                         QStringLiteral("/owner-overview");
    // When the service answers the overview request, nothing is staged; only when the request
    // throws is the sample below served instead.
    try {
        testing::await(api.request(path));
    } catch (const std::exception&) {
        // The sample is consistent with itself: bank 1790000 plus cash 44550 is 1834550, the due
        // groups 412300 + 200000 make the known due 612300, and the withdrawable net is 1834550 −
        // 612300 − 1161000 = 61250 cents.
        const QJsonObject overview{
            {"asOf", "2026-12-14"},
            {"bankAndCashCents", 1834550},
            {"bankCents", 1790000},
            {"cashCents", 44550},
            {"knownDueCents", 612300},
            {"preTaxProfitYearCents", 3870000},
            {"withdrawable", QJsonObject{{"netCents", 61250}, {"bankAndCashCents", 1834550}, {"knownDueCents", 612300},
                                         {"taxReserveCents", 1161000}}},
            {"missing", QJsonObject{{"unreviewedDocuments", 3}, {"openBankLines", 12}}},
            {"dueGroups", QJsonArray{QJsonObject{{"key", "VAT"}, {"cents", 412300}, {"items", QJsonArray{1, 2}}},
                                     QJsonObject{{"key", "OPERATING_BILLS"}, {"cents", 200000}, {"items", QJsonArray{1}}}}}};
        // Served with status 200 for the next 20 requests of that path, enough for screens that
        // load the overview more than once.
        service.fault(path, 200, overview, 20);
    }
    // The organization is returned whether or not the sample was staged.
    return org;
}

}  // namespace

namespace vat_gallery {
// Text of the first organization's id, whether it arrives as a number or a string.
QString org(Api& api) {
    return testing::await(api.request(QStringLiteral("/organizations"))).toArray().first().toObject().value(
        QStringLiteral("id")).toVariant().toString();
}
// Opens a source's sheet over the window, with an upload action.
void sheet(QWidget& window, const char* kind) {
    // Opens the sheet over the window's page stack with an upload action; the gallery entries call
    // this from their after-hook, once the window is up.
    showOfficialSource(window.findChild<PageStack*>(), QString::fromLatin1(kind), true);
}
// The profit and loss of the test books' winter as a report, and its first page as the reader sees it.
QWidget* reportPage(Api& api) {
    // The trial balance of the fixed three-month period in the path, for the signed-in account's
    // first business.
    const QJsonObject balance =
        testing::await(api.request(QStringLiteral("/organizations/%1/books/trial-balance?from=2025-12-01&to=2026-02-28")
                                       .arg(org(api))))
            .toObject();
    // Business, title, period and made date are fixed, so the page renders the same on every run;
    // only the title follows the interface language through l10n::tr.
    books::Report report;
    report.business = QStringLiteral("Bakkerij De Test");
    report.title = l10n::tr("Winst-en-verliesrekening", "Profit and loss", "الأرباح والخسائر");
    report.period = QStringLiteral("2025-12-01 – 2026-02-28");
    report.made = QDate(2026, 3, 2);
    qint64 revenue = 0, costs = 0;
    // Two passes over the same accounts, revenue first and then expense. Each pass adds a heading
    // line without an amount, one line per account with a non-zero amount, and a total line.
    for (const char* kind : {"REVENUE", "EXPENSE"}) {
        const bool isRevenue = QLatin1String(kind) == QLatin1String("REVENUE");
        report.lines << books::ReportLine{isRevenue ? l10n::tr("Opbrengsten", "Revenue", "الإيرادات")
                                                    : l10n::tr("Kosten", "Costs", "التكاليف"),
                                          std::nullopt, true};
        qint64 sum = 0;
        for (const QJsonValue& a : balance.value(QStringLiteral("accounts")).toArray()) {
            if (a[QStringLiteral("kind")].toString() != QLatin1String(kind)) continue;
            // Revenue counts credit minus debit and costs debit minus credit, so both normally
            // come out positive: an expense debited 20000 and credited 0 gives −1 × (0 − 20000) =
            // 20000.
            const qint64 amount = (isRevenue ? 1 : -1) * (books::cents(a[QStringLiteral("creditCents")]) -
                                                          books::cents(a[QStringLiteral("debitCents")]));
            // Accounts without movement in the period get no line.
            if (amount == 0) continue;
            sum += amount;
            report.lines << books::ReportLine{a[QStringLiteral("name")].toString(), amount, false, false,
                                              a[QStringLiteral("code")].toString()};
        }
        // The kind's total line; the conditional after it stores the same sum in revenue or in
        // costs, both lvalues of one type.
        report.lines << books::ReportLine{l10n::tr("Totaal", "Total", "المجموع"), sum, false, true};
        (isRevenue ? revenue : costs) = sum;
    }
    // The final line is revenue minus costs.
    report.lines << books::ReportLine{l10n::tr("Resultaat voor belasting", "Result before tax", "النتيجة قبل الضريبة"),
                                      revenue - costs, false, true};
    // The PDF bytes are read back through a buffer parented to the label, and page 0 is rendered
    // while the bytes are still in scope.
    QByteArray bytes = books::reportPdf(report);
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    auto* buffer = new QBuffer(&bytes, label);
    // The buffer reads the PDF bytes in place, read-only.
    buffer->open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(buffer);
    // The page on white paper, as a viewer shows it.
    const QImage rendered = document.render(0, QSize(560, 792));
    QImage paper(rendered.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, rendered);
    painter.setPen(QColor(0xC4, 0xD1, 0xCC));
    painter.drawRect(paper.rect().adjusted(0, 0, -1, -1));
    painter.end();
    // The label shows the framed page centred; the caller places it with account_gallery::alone.
    label->setPixmap(QPixmap::fromImage(paper));
    return label;
}
}  // namespace vat_gallery

namespace account_gallery {
// The first business of the signed-in account, as the account menu hands it over.
QJsonObject firstBusiness(Api& api) {
    // Awaited synchronously; returns the first entry of the organizations list as a whole object.
    return testing::await(api.request(QStringLiteral("/organizations"))).toArray().first().toObject();
}
// A widget of the home column shown on its own, at the top of a page background.
QWidget* alone(QWidget* widget) {
    // The "page" object name together with WA_StyledBackground lets the style sheet paint the page
    // background on this plain QWidget; the trailing stretch keeps the widget at the top.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("page"));
    column->setAttribute(Qt::WA_StyledBackground);
    // 24 px of margin on each side of the widget.
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(widget);
    layout->addStretch(1);
    return column;
}
// The address field on a page of its own, asking the stand-in's register.
QWidget* addressPage(testing::ServiceProcess& service, PageStack& stack, const QString& initial) {
    // Points the address lookup at the test service, then pushes the page itself and returns
    // nullptr, so the caller has no widget of its own to show.
    settings().useAddressLookup(service.origin());
    auto* page = new Page;
    page->setTitle(l10n::tr("Adres", "Address", "العنوان"));
    // The field's label texts in the order Dutch, English, Arabic, the same order l10n::tr takes;
    // initial is the address the field starts with, and an empty string means none.
    page->body()->addWidget(new AddressField({QStringLiteral("Woonadres"), QStringLiteral("Home address"),
                                              QStringLiteral("عنوان السكن")},
                                             initial));
    stack.push(page);
    return nullptr;
}
// Fills every visible edit of that name and emits textEdited by hand, because setText alone does
// not emit it and the field reacts to edits as a user makes them.
void typeInto(QWidget& window, const char* name, const QString& text) {
    for (auto* edit : window.findChildren<QLineEdit*>(QString::fromLatin1(name)))
        if (edit->isVisible()) {
            edit->setText(text);
            emit edit->textEdited(text);
        }
}
}  // namespace account_gallery

namespace archive_gallery {
// The same lookup as vat_gallery::org, kept local to this namespace.
QString org(Api& api) {
    return testing::await(api.request(QStringLiteral("/organizations"))).toArray().first().toObject().value(
        QStringLiteral("id")).toVariant().toString();
}
// subtitle and date go in only when non-null, and amountCents only when non-zero, so those items
// reach the archive without the key; every item points to the same path and file name.
QJsonObject item(const char* group, const char* title, const char* subtitle, const char* date, const char* status,
                 qint64 cents, const char* mime = "application/pdf") {
    QJsonObject record{{"group", group}, {"title", title},  {"status", status},
                       {"mime", mime},   {"path", "/documents/1"}, {"fileName", "document.pdf"}};
    if (subtitle) record.insert("subtitle", subtitle);
    if (date) record.insert("date", date);
    if (cents) record.insert("amountCents", cents);
    return record;
}
// A bakery's archive over two months, one document of every kind.
QJsonObject archive() {
    // One item of each group plus a second purchase; one receipt has no subtitle and one item has
    // neither date nor amount. The counts match the items: 2 + 1 + 1 + 1 + 1 + 1 = 7 for ALL.
    const QJsonArray items{
        item("PURCHASES", "Meelfabriek De Molen B.V.", "F-2026-0412", "2026-11-28", "BOOKED", 48625),
        item("RECEIPTS", "Buurtsuper De Hoek", nullptr, "2026-11-21", "TO_REVIEW", 1845, "image/png"),
        item("SALES", "Snelbezorgd", "2026-11-01 – 2026-11-30", "2026-11-30", "TO_REVIEW", 184000),
        item("PURCHASES", "Energiebedrijf Polderstroom", "NL-77120", "2026-10-31", "BOOKED", 21780),
        item("PAYROLL", "Loonstrook oktober – J. de Vries", nullptr, "2026-10-25", "SIGNED", 0),
        item("OFFICIAL", "Voorlopige aanslag inkomstenbelasting 2026 van de Belastingdienst, tweede termijn", nullptr,
             "2026-10-12", "FILED", 0),
        item("OTHER", "huurcontract-winkelpand.pdf", nullptr, nullptr, "FILED", 0)};
    const QJsonObject counts{{"ALL", 7}, {"PURCHASES", 2}, {"RECEIPTS", 1}, {"SALES", 1},
                             {"OFFICIAL", 1}, {"PAYROLL", 1}, {"OTHER", 1}};
    return {{"items", items}, {"counts", counts}};
}
// A two-page invoice, uploaded once; the viewer's record of it.
QJsonObject invoice(Api& api, const QString& business) {
    // A static cache keyed by business id, so each business uploads its invoice once per process
    // and later calls return the stored record.
    static QHash<QString, QJsonObject> uploads;
    if (uploads.contains(business)) return uploads.value(business);
    // Two A4 pages from a4Pdf, each with a heading, its page number out of 2, 24 item lines and a
    // total below a rule.
    const QByteArray bytes = a4Pdf(2, [](QPainter& painter, int page) {
        QFont font = painter.font();
        font.setPointSize(22);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QPointF(50, 80), QStringLiteral("Meelfabriek De Molen B.V."));
        font.setPointSize(10);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(QPointF(50, 110), QStringLiteral("Factuur F-2026-0412 · 28 november 2026 · pagina %1 van 2").arg(page + 1));
        // Line n shows n + 2 bags at 18 × (n + 2) euros and fifty cents, so the first line reads 2
        // bags at € 36,50; the 24 lines run from y 160 to 574, above the rule at 600.
        for (int line = 0; line < 24; ++line)
            painter.drawText(QPointF(50, 160 + line * 18),
                             QStringLiteral("%1 zakken tarwebloem type 550, 25 kg").arg(line + 2) +
                                 QStringLiteral("          € %1,50").arg(18 * (line + 2)));
        painter.drawLine(QPointF(50, 600), QPointF(545, 600));
        painter.drawText(QPointF(50, 625), QStringLiteral("Totaal inclusief 9% btw: € 486,25"));
    });
    // Handed in as evidence: earlier screens of the gallery leave canned answers on the documents path.
    const QJsonObject uploaded = testing::await(api.uploadHandoverEvidence(
        business, bytes, QStringLiteral("factuur-de-molen.pdf"), QStringLiteral("OTHER"), QStringLiteral("RECEIVED")));
    // The viewer's record points to the uploaded evidence by its id, with the PDF's MIME type,
    // file name and title.
    const QJsonObject record{{"path", "/handover-evidence/" + js::text(uploaded, QStringLiteral("id"))},
                             {"mime", "application/pdf"},
                             {"fileName", "factuur-de-molen.pdf"},
                             {"title", "Meelfabriek De Molen B.V. – F-2026-0412"}};
    // Stored before returning, so the next call for this business skips the upload.
    uploads.insert(business, record);
    return record;
}
}  // namespace archive_gallery

namespace ledger_gallery {
// The id of the signed-in account's first business.
QString org(Api& api) {
    // Reuses account_gallery::firstBusiness for the id.
    return account_gallery::firstBusiness(api).value(QStringLiteral("id")).toVariant().toString();
}
// Opens the first entries of the journal, so that their lines show.
void openEntries(QWidget& window) {
    // Expands rows 0 to 2 of every journal view in the window.
    for (auto* view : window.findChildren<QTreeView*>(QStringLiteral("journalEntries")))
        for (int row = 0; row < 3; ++row) view->setExpanded(view->model()->index(row, 0), true);
}
}  // namespace ledger_gallery

namespace documents_gallery {
// The id of the first business, as text.
QString org(Api& api) {
    return account_gallery::firstBusiness(api).value(QStringLiteral("id")).toVariant().toString();
}
// Three statements as the service lists them: a payout without VAT rates, a till report whose
// rates do not add up, and a booked one.
QJsonArray statements() {
    // A platform payout whose figures add up: 1840.00 − 276.00 − 57.96 − 22.94 − 2.06 + 35.50 =
    // 1516.54; its VAT split is flagged as assumed.
    const QJsonObject payout{{"id", "1"}, {"state", "PROPOSED"}, {"kind", "PLATFORM_PAYOUT"},
                             {"platform", "Bestelplatform Snelbezorgd"}, {"periodFrom", "2026-02-01"},
                             {"periodTo", "2026-02-28"}, {"vatSplitAssumed", true}, {"checks", QJsonArray()},
                             {"result", QJsonObject{{"grossTotal", "1840.00"}, {"fees", "276.00"}, {"feesVat", "57.96"},
                                                    {"refunds", "22.94"}, {"refundsVat", "2.06"}, {"tips", "35.50"},
                                                    {"payout", "1516.54"}}}};
    // The rates give 2100.00 + 200.40 = 2300.40 against a total of 2310.40, and the two channels
    // also give 410.40 + 1890.00 = 2300.40, hence the two failed checks.
    const QJsonObject review{{"id", "2"}, {"state", "NEEDS_REVIEW"}, {"kind", "SALES_REPORT"},
                             {"periodFrom", "2026-02-01"}, {"periodTo", "2026-02-28"}, {"vatSplitAssumed", false},
                             {"checks", QJsonArray{"VAT_SPLIT_MISMATCH", "CHANNEL_TOTAL_MISMATCH"}},
                             {"result", QJsonObject{{"brand", "Bakkerij Zoet"}, {"grossTotal", "2310.40"}, {"gross9", "2100.00"},
                                                    {"gross21", "200.40"},
                                                    {"channels", QJsonArray{QJsonObject{{"channel", "Contant"}, {"total", "410.40"}},
                                                                            QJsonObject{{"channel", "Pin"}, {"total", "1890.00"}}}}}}};
    // Booked and consistent: 1800.00 + 180.00 = 1980.00, with no checks.
    const QJsonObject booked{{"id", "3"}, {"state", "POSTED"}, {"kind", "SALES_REPORT"}, {"periodFrom", "2026-01-01"},
                             {"periodTo", "2026-01-31"}, {"vatSplitAssumed", false}, {"checks", QJsonArray()},
                             {"result", QJsonObject{{"brand", "Bakkerij Zoet"}, {"grossTotal", "1980.00"}, {"gross9", "1800.00"},
                                                    {"gross21", "180.00"}}}};
    return {payout, review, booked};
}
// A one-object PDF built like pdfWith's, with fixed "Label: value" lines for a 21% invoice: 100,00
// net plus 21,00 VAT is 121,00.
QByteArray invoicePdf() {
    QByteArray text = "BT /F1 10 Tf 50 780 Td 14 TL\n";
    for (const char* line : {"Soort: Factuur", "Leverancier: Drukkerij De Letter", "Factuurnummer: DL-2041",
                             "Factuurdatum: 03-02-2026", "Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"})
        text += QByteArray("(") + line + ") Tj T*\n";
    text += "ET\n";
    // /Length is the stream text's size in bytes, taken after all the lines are added.
    return "%PDF-1.4\n1 0 obj\n<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text +
           "endstream\nendobj\ntrailer\n<< >>\n%%EOF\n";
}
// The conversation of the current language with a question about the profit, what is missing and
// an attached invoice (made once per language); gives the invoice's document id.
QString conversationWithInvoice(Api& api, const QString& business) {
    // Posting with the current language's code gives that language's conversation; the message
    // count check below keeps reruns from adding the questions and the attachment again.
    const QString base = QStringLiteral("/organizations/") + business + QStringLiteral("/conversations");
    const QJsonObject conversation =
        testing::await(api.request(base, QStringLiteral("POST"), QJsonObject{{"locale", l10n::code()}})).toObject();
    const QString id = conversation.value(QStringLiteral("id")).toVariant().toString();
    // Fetches the messages afresh on each call, so the loop below sees the ones just posted.
    auto messages = [&] {
        return testing::await(api.request(base + "/" + id)).toObject().value(QStringLiteral("messages")).toArray();
    };
    // Fewer than three messages means the conversation has not been filled yet: two questions are
    // asked, then the invoice is uploaded and attached.
    if (messages().size() < 3) {
        for (const QString& question : {l10n::tr("Wat is mijn winst dit jaar?", "What is my profit this year?", "ما هو ربحي هذا العام؟"),
                                        l10n::tr("Wat ontbreekt er?", "What is missing?", "ما الذي ينقص؟")})
            testing::await(api.request(base + "/" + id + "/messages", QStringLiteral("POST"), QJsonObject{{"message", question}}));
        const QJsonObject document = testing::await(api.upload(business, PickedFile{QStringLiteral("factuur.pdf"), invoicePdf()}));
        testing::await(api.request(base + "/" + id + "/attachments", QStringLiteral("POST"),
                                   QJsonObject{{"documentId", document.value(QStringLiteral("id")).toVariant().toString()}}));
    }
    QString document;
    // Every message whose payload holds a string documentId overwrites the result, so the last
    // attachment wins; with none, the result stays empty.
    for (const QJsonValue& message : messages()) {
        const QJsonValue held = message.toObject().value(QStringLiteral("payload")).toObject().value(QStringLiteral("documentId"));
        if (held.isString()) document = held.toString();
    }
    return document;
}
// Down to the review card under the messages, or up to the first message.
void scrollTo(QWidget& window, bool end) {
    // Every visible scroll area goes to its bottom or its top; hidden ones are left as they are.
    for (auto* area : window.findChildren<QScrollArea*>())
        if (area->isVisible()) area->verticalScrollBar()->setValue(end ? area->verticalScrollBar()->maximum() : 0);
}
}  // namespace documents_gallery

namespace review_gallery {
// A photographed till receipt: the printed lines drawn on paper and kept as the PNG's text, which
// the stand-in reads. Each text stays short so that it is stored uncompressed.
QByteArray receiptPhoto(const QString& number) {
    // The date is today's, so the receipt is always current. The amounts add up: 86,40 + 7,78 +
    // 24,50 + 5,15 = 123,83, with 9% of 86,40 rounding to 7,78 and 21% of 24,50 to 5,15.
    const QStringList lines{"Soort: Factuur", "Leverancier: Groothandel Zonnig", "Factuurnummer: " + number,
                            "Factuurdatum: " + QDate::currentDate().toString(Qt::ISODate), "Netto 9%: 86,40",
                            "Btw 9%: 7,78", "Netto 21%: 24,50", "Btw 21%: 5,15", "Totaal: 123,83"};
    // A 520 × 740 off-white sheet holding nine lines at 24 px, 64 px apart from y 70, so the last
    // line sits at 582.
    QImage paper(520, 740, QImage::Format_RGB32);
    paper.fill(QColor(0xFB, 0xFA, 0xF6));
    QPainter painter(&paper);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    QFont font = painter.font();
    font.setPixelSize(24);
    painter.setFont(font);
    int y = 70;
    for (const QString& line : lines) {
        painter.drawText(40, y, line);
        y += 64;
    }
    painter.end();
    // Each line goes into its own PNG text entry, line0 to line8, ending in a newline, so the
    // saved file carries the printed text.
    for (int i = 0; i < lines.size(); ++i) paper.setText(QStringLiteral("line%1").arg(i), lines[i] + QLatin1Char('\n'));
    // The PNG is written into the byte array through a write-only buffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    paper.save(&buffer, "PNG");
    return bytes;
}
// The ids a receipt upload produces, all as text: the business, its conversation and the uploaded
// document.
struct Uploaded {
    QString org, conversation, document;
};
// A receipt uploaded and attached to the conversation of the current language.
Uploaded upload(Api& api, const QString& number) {
    Uploaded made;
    // The business is the account's first.
    made.org = account_gallery::firstBusiness(api).value(QStringLiteral("id")).toVariant().toString();
    const QString base = QStringLiteral("/organizations/") + made.org;
    made.conversation = testing::await(api.request(base + QStringLiteral("/conversations"), QStringLiteral("POST"),
                                                   QJsonObject{{"locale", l10n::code()}}))
                            .toObject().value(QStringLiteral("id")).toVariant().toString();
    // The upload's id is kept as text for the paths that follow.
    made.document = testing::await(api.upload(made.org, PickedFile{QStringLiteral("bon.png"), receiptPhoto(number)}))
                        .value(QStringLiteral("id")).toVariant().toString();
    // The attachment refers to the document id just returned.
    testing::await(api.request(base + QStringLiteral("/conversations/") + made.conversation + QStringLiteral("/attachments"),
                               QStringLiteral("POST"), QJsonObject{{"documentId", made.document}}));
    return made;
}
// Fetched afresh on each call, so a read after booking sees the current state and revision.
QJsonObject record(Api& api, const Uploaded& made) {
    return testing::await(api.request(QStringLiteral("/organizations/") + made.org + QStringLiteral("/conversations/") +
                                      made.conversation + QStringLiteral("/documents/") + made.document +
                                      QStringLiteral("/review")))
        .toObject();
}
// Books the proposal of the document without the card: invoice, draft, link and, when asked, the approval.
void book(Api& api, const Uploaded& made, bool approve) {
    // The proposal sits two levels deep, at analysis.proposal.proposal. Each of its lines becomes
    // an invoice line on the proposal's expense account, keeping its net, VAT and tax code.
    const QJsonObject proposal =
        record(api, made).value("analysis").toObject().value("proposal").toObject().value("proposal").toObject();
    const QString base = QStringLiteral("/organizations/") + made.org;
    QJsonArray lines;
    for (const QJsonValue& line : proposal.value("lines").toArray())
        lines.append(QJsonObject{{"description", "Inkopen"}, {"expenseAccountId", proposal.value("accountId")},
                                 {"net", line.toObject().value("net")}, {"vat", line.toObject().value("vat")},
                                 {"taxCode", line.toObject().value("taxCode")}});
    const QJsonObject body{{"documentId", made.document}, {"supplier", proposal.value("supplier")},
                           {"invoiceNumber", proposal.value("invoiceNumber")}, {"invoiceDate", proposal.value("invoiceDate")},
                           {"net", proposal.value("net")}, {"vat", proposal.value("vat")},
                           {"gross", proposal.value("gross")}, {"lines", lines}};
    // Creates the invoice, then its draft journal entry, whose id names the journal under the
    // conversation.
    const QString invoice = testing::await(api.request(base + "/invoices", "POST", body)).toObject().value("id").toString();
    const QString entry =
        testing::await(api.request(base + "/invoices/" + invoice + "/draft", "POST")).toObject().value("id").toString();
    // Journal paths live under the conversation: …/conversations/<id>/journals/<entry>.
    const QString journal = base + "/conversations/" + made.conversation + "/journals/" + entry;
    // Links the entry to the conversation; approval, when asked for, comes only after the link.
    testing::await(api.request(journal + "/link", "POST", QJsonObject()));
    if (approve)
        testing::await(api.request(journal + "/approve", "POST",
                                   QJsonObject{{"revision", record(api, made).value("revision")},
                                               {"idempotencyKey", "gallery-" + made.document}}));
}
// The card as the chat shows it, under the messages: a column on the page background.
QWidget* card(Api& api, const Uploaded& made) {
    // A resizable, frameless scroll area around a page whose column holds the review, centred at
    // 720 px wide, with a stretch beneath so the card stays at the top.
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(centredColumn(new Review(Business(api, account_gallery::firstBusiness(api)), made.conversation, record(api, made), false), 720));
    column->addStretch(1);
    area->setWidget(page);
    return area;
}
// A receipt booked without the card (approved when asked), in its card.
QWidget* bookedCard(Api& api, const QString& number, bool approve) {
    // Upload, book, then build the card, so the card reads the record as it stands after booking.
    const auto made = upload(api, number);
    book(api, made, approve);
    return card(api, made);
}
}  // namespace review_gallery


// What the handover pages show: a chosen path and a few received files, served once.
namespace handover_gallery {

// Stages the handover screens: the onboarding profile with the chosen path, the business stage
// when one is given and, for a previous accountant, a cutover date; then three received files.
void serveState(ScreenContext& c, const QString& path, const QString& stage) {
    QJsonObject profile{{QStringLiteral("path"), path}};
    if (!stage.isEmpty()) profile.insert(QStringLiteral("businessStage"), stage);
    // Only the previous-accountant path carries a cutover date.
    if (path == QLatin1String("PRIOR_ACCOUNTANT")) profile.insert(QStringLiteral("cutoverDate"), QStringLiteral("2026-03-01"));
    const QString base = QStringLiteral("/organizations/") + js::text(c.business, QStringLiteral("id"));
    // Only the first GET of the onboarding path gets this profile; the service's own stays
    // untouched.
    c.service.fault(base + QStringLiteral("/onboarding"), 200, QJsonObject{{QStringLiteral("profile"), profile}}, 1,
                    QStringLiteral("GET"));
    // Three files of different kinds and statuses, one of them with a very long name and one a
    // CSV.
    const QJsonArray items{
        QJsonObject{{"id", 9001}, {"kind", "YEAR_ACCOUNTS"}, {"status", "FINAL"}, {"fileName", "Jaarrekening 2025 definitief.pdf"},
                    {"mime", "application/pdf"}, {"size", 48211}},
        QJsonObject{{"id", 9002}, {"kind", "VAT_RETURN"}, {"status", "UNKNOWN"},
                    {"fileName", "btw-aangifte-vierde-kwartaal-2025-met-bijlagen-en-correcties-zeer-lange-naam.pdf"},
                    {"mime", "application/pdf"}, {"size", 10233}},
        QJsonObject{{"id", 9003}, {"kind", "BANK_STATEMENT"}, {"status", "UNKNOWN"}, {"fileName", "afschrift januari.csv"},
                    {"mime", "text/csv"}, {"size", 2211}}};
    // The evidence list is likewise served for a single GET.
    c.service.fault(base + QStringLiteral("/handover-evidence"), 200, QJsonObject{{QStringLiteral("items"), items}}, 1,
                    QStringLiteral("GET"));
}

}  // namespace handover_gallery

// What the fuzzer's entries open with: the screen from the context.
namespace catalogue {

// Pushes the page onto the context's stack and returns nullptr, so the opener shows nothing
// besides the pushed page.
QWidget* pushed(ScreenContext& c, Page* page) {
    c.stack.push(page);
    return nullptr;
}

// A widget of a screen's column (a card, a field) shown on a page of its own.
QWidget* alone(ScreenContext& c, QWidget* widget) {
    // Wraps the widget in a Page and pushes it.
    auto* page = new Page;
    page->body()->addWidget(widget);
    return pushed(c, page);
}

// The context business's id, as text.
QString org(const ScreenContext& c) { return js::text(c.business, QStringLiteral("id")); }
// A Business over the context's api and business, built anew on each call.
Business business(ScreenContext& c) { return Business(c.api, c.business); }

// Opens the home through the screen factories; organization is taken by value, so personal() can
// pass a changed copy.
QWidget* home(ScreenContext& c, QJsonObject organization) {
    return screenFactories().home(c.api, organization, false);
}

// The owner overview of the business, or a full sample where the service has none, so that every
// part of the home shows.
void overviewSample(ScreenContext& c) { businessWithOverview(c.api, c.service); }

// The review card of a freshly uploaded invoice, attached to the conversation as the chat does.
QWidget* reviewCard(ScreenContext& c) {
    // A minimal PDF-like text whose bracketed "Label: value" lines describe a 21% invoice: 10,00
    // net, 2,10 VAT, 12,10 total.
    const QString base = QStringLiteral("/organizations/") + org(c);
    const QByteArray invoice = "%PDF-1.4\n(Soort: Factuur)\n(Leverancier: Drukkerij Vorm)\n(Factuurnummer: V-7)\n"
                               "(Netto 21%: 10,00)\n(Btw 21%: 2,10)\n(Totaal: 12,10)\n%%EOF\n";
    // The conversation is created in English, whatever the interface language.
    const QString conversation = js::text(
        testing::await(c.api.request(base + "/conversations", "POST", QJsonObject{{"locale", "en"}})).toObject(), "id");
    // The upload's reply gives the document id that the attachment refers to.
    const QString document = js::text(testing::await(c.api.upload(org(c), PickedFile{"invoice.pdf", invoice})), "id");
    testing::await(c.api.request(base + "/conversations/" + conversation + "/attachments", "POST",
                                 QJsonObject{{"documentId", document}}));
    // The review record is fetched after the attachment, for the card to show.
    const QJsonObject record =
        testing::await(c.api.request(base + "/conversations/" + conversation + "/documents/" + document + "/review"))
            .toObject();
    return new Review(business(c), conversation, record, false);
}

// Changes only legal_form, on the copy taken by value.
QJsonObject personal(QJsonObject organization) {
    organization.insert(QStringLiteral("legal_form"), QStringLiteral("PERSONAL_PILOT"));
    return organization;
}

// The address field on a page of its own, asking the stand-in's register, with `typed` typed into
// its inputs (object name → text) as a user would.
QWidget* address(ScreenContext& c, QList<QPair<const char*, QString>> typed) {
    // For each pair of object name and text, the named edit gets the text and a textEdited signal,
    // as typed input would.
    settings().useAddressLookup(c.service.origin());
    auto* field = new AddressField({QStringLiteral("Woonadres"), QStringLiteral("Home address"), QStringLiteral("عنوان السكن")},
                                   QString());
    alone(c, field);
    for (const auto& [name, text] : typed) {
        auto* edit = field->findChild<QLineEdit*>(QString::fromLatin1(name));
        edit->setText(text);
        emit edit->textEdited(text);
    }
    return nullptr;
}

// True when the manual address input exists and is visible; used as the address-lookup entry's
// failure check.
bool manualEntryShown(QWidget& window) {
    auto* manual = window.findChild<QLineEdit*>(QStringLiteral("manualAddress"));
    return manual && manual->isVisible();
}

// True only when a sales statements page exists and reports a non-empty errorShown().
bool statementsFailureShown(QWidget& window) {
    // The failed checks of a statement are in the error colour too; a failed load shows on the page.
    auto* page = window.findChild<SalesStatementsPage*>();
    return page && !page->errorShown().isEmpty();
}

// A book of the shell's kind: the book frame over a table of the period's purchase invoices.
QWidget* purchasesTable(ScreenContext& c) {
    // The loader builds the purchase invoices path for each period it is given; org is captured by
    // value because the lambda outlives this function.
    const QString org = js::text(c.business, QStringLiteral("id"));
    auto* loader = new PeriodLoader(c.api, [org](const BookPeriod& period) {
        return QStringLiteral("/organizations/") + org + QStringLiteral("/books/purchase-invoices?from=") + period.first +
               QStringLiteral("&to=") + period.last;
    });
    // Six columns, each with a title function, a number and a flag passed as they stand, and the
    // reader of the row field it shows, as text or as an amount.
    const QList<Col> columns{
        Col{[] { return QStringLiteral("Date"); }, 1, false, books::textOf(QStringLiteral("invoice_date"))},
        Col{[] { return QStringLiteral("Supplier"); }, 2, false, books::textOf(QStringLiteral("supplier"))},
        Col{[] { return QStringLiteral("Invoice"); }, 1, false, books::textOf(QStringLiteral("invoice_number"))},
        Col{[] { return QStringLiteral("Gross"); }, 1, true, books::amountOf(QStringLiteral("gross_cents"))},
        Col{[] { return QStringLiteral("Open"); }, 1, true, books::amountOf(QStringLiteral("remaining_cents"))},
        Col{[] { return QStringLiteral("Status"); }, 1, false, books::textOf(QStringLiteral("status"))},
    };
    // BookPage builds a BookTable from each loaded array, with one row per object.
    return new BookPage([] { return QStringLiteral("Purchase invoices"); }, {}, loader,
                        [columns](const QJsonValue& data) -> QWidget* {
                            return new BookTable(columns, js::objects(data.toArray()));
                        });
}

// Samples the gallery serves once before opening (GET), as a business sees them.
void serve(ScreenContext& c, const QString& path, const QJsonValue& body) {
    // One 200 answer with body for the next GET of the business path; later GETs reach the
    // service's own data.
    c.service.fault(QStringLiteral("/organizations/") + org(c) + path, 200, body, 1, QStringLiteral("GET"));
}
// The open questions of the account's partnership (the test seed's one business with questions).
QJsonArray partnershipQuestions(ScreenContext& c) {
    // Uses the api's token when there is one, otherwise an empty bearer. It finds the organization
    // by name in the account's list and returns its questions, or an empty array when no
    // organization has that name.
    const QByteArray bearer = c.api.token ? c.api.token->toUtf8() : QByteArray();
    // Direct service calls outside the api, carrying the bearer taken from it.
    for (const QJsonValue& o : c.service.call("GET", "/organizations", {}, bearer).json.toArray())
        if (o.toObject().value("name").toString() == QLatin1String("Test VOF Twee"))
            return c.service.call("GET", "/organizations/" + jsonText(o.toObject().value("id")) + "/questions", {}, bearer).json.toArray();
    return {};
}
// A few questions of every sort of control, for the shape fuzzer to mutate.
QJsonArray questionSamples() {
    // Seven questions, q1 to q7, one of each kind, with the facts that kind reads. The two
    // partners' shares are 5000 + 5000 = 10000 basis points, and q7 has no options and empty
    // facts.
    const QJsonArray partners{QJsonObject{{"id", "1"}, {"name", "Sanne"}, {"shareBp", 5000}}, QJsonObject{{"id", "2"}, {"name", "Pieter"}, {"shareBp", 5000}}};
    const QJsonArray lines{QJsonObject{{"id", "1"}, {"date", "2026-03-01"}, {"counterparty", "Tom"}, {"name", "Tom"}, {"amountCents", -31000}}};
    return {
        QJsonObject{{"key", "q1"}, {"kind", "PARTNER_SHARES"}, {"group", "BOOKS"}, {"options", QJsonArray{"SET"}}, {"hintable", false},
                    {"facts", QJsonObject{{"partners", partners}}}},
        QJsonObject{{"key", "q2"}, {"kind", "WAGES_NO_PAYROLL"}, {"group", "BOOKS"}, {"options", QJsonArray{"PAYROLL_FROM_PAYMENTS", "LATER"}},
                    {"hintable", false}, {"facts", QJsonObject{{"month", "2026-03"}, {"lines", lines}}}},
        QJsonObject{{"key", "q3"}, {"kind", "INCOMING"}, {"group", "BOOKS"}, {"options", QJsonArray{"CUSTOMER_INVOICE", "PARTNER_CAPITAL", "OTHER"}},
                    {"hintable", true},
                    {"hint", QJsonObject{{"option", "CUSTOMER_INVOICE"}, {"confidence", "medium"}, {"nl", "Klant"}, {"en", "Customer"}, {"ar", "عميل"}}},
                    {"facts", QJsonObject{{"amountCents", 24200}, {"counterparty", "Hotel"}, {"date", "2026-03-06"}, {"description", "F-14"},
                                          {"partners", partners}}}},
        QJsonObject{{"key", "q4"}, {"kind", "DOCUMENT_REVIEW"}, {"group", "BOOKS"},
                    {"options", QJsonArray{"BOOK", "BOOK_NO_VAT", "CREDIT_NOTE", "SALE", "NOT_PURCHASE", "DUPLICATE"}}, {"hintable", true},
                    {"facts", QJsonObject{{"reading", QJsonObject{{"supplier", "Korenaar"}, {"invoiceNumber", "GK-1"}, {"invoiceDate", "2026-03-07T00:00:00Z"},
                                                                  {"lines", QJsonArray{QJsonObject{{"rate", "21"}, {"net", "120.00"}, {"vat", "25.20"}}}}}},
                                          {"checks", QJsonArray{"CATEGORY_REVIEW"}}, {"documentId", "1"}, {"mime", "application/pdf"},
                                          {"fileName", "gk.pdf"},
                                          {"candidates", QJsonArray{QJsonObject{{"id", "3"}, {"invoiceNumber", "F-1"}, {"date", "2026-02-01"}, {"grossCents", 12100}}}},
                                          {"expenseCode", "6000"}}}},
        QJsonObject{{"key", "q5"}, {"kind", "WAGE_LIST"}, {"group", "BOOKS"}, {"options", QJsonArray{"APPLY", "IGNORE"}}, {"hintable", false},
                    {"facts", QJsonObject{{"source", "loonlijst.csv"}, {"newPeople", QJsonArray{"Daan"}},
                                          {"months", QJsonArray{QJsonObject{{"month", "2026-02"}, {"posted", true},
                                                                            {"rows", QJsonArray{QJsonObject{{"name", "Daan"}, {"hours", 12}}}}}}}}}},
        QJsonObject{{"key", "q6"}, {"kind", "EMPLOYEE_DETAILS"}, {"group", "BOOKS"}, {"options", QJsonArray{"SAVE"}}, {"hintable", false},
                    {"facts", QJsonObject{{"name", "Fatima"}, {"missing", QJsonArray{"BIRTH_DATE", "BSN", "ADDRESS"}}}}},
        QJsonObject{{"key", "q7"}, {"kind", "DOCUMENT_REQUEST"}, {"group", "REQUEST"}, {"options", QJsonArray()}, {"facts", QJsonObject()}},
    };
}

// The upload card with three files sent: an invoice, a bank statement and a file of a kind not taken.
void uploadSamples(QWidget& window) {
    // Does nothing when the window has no upload card; otherwise it adds three files at once: a
    // printed invoice PDF, a one-line bank CSV and a binary file.
    auto* card = window.findChild<UploadEverything*>();
    if (!card) return;
    const QByteArray bank = "Boekdatum,Tegenpartij,Omschrijving,Bedrag,Valuta\n"
                            "2026-12-01,Kantoorhuis Noord,Huur december,\"-1.250,00\",EUR\n";
    // The binary file's bytes are given with an explicit length of 10 because they start with a
    // zero byte, which would end a C string.
    card->addFiles({PickedFile{QStringLiteral("factuur-drukwerk-zuid.pdf"),
                               pdfWith({"Soort: Factuur", "Leverancier: Drukwerk Zuid", "Factuurnummer: DZ-88",
                                        "Factuurdatum: 02-12-2026", "Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"})},
                    PickedFile{QStringLiteral("afschrift-december.csv"), bank},
                    PickedFile{QStringLiteral("foto.heic"), QByteArray("\x00\x01\x02\x03binary", 10)}});
}
// The documents page with its advanced part and the KVK extract's row open.
void openEvidenceRows(QWidget& window) {
    // Each click happens only when its button exists: the advanced part first, then the row.
    if (auto* advanced = window.findChild<QAbstractButton*>(QStringLiteral("advancedByType"))) advanced->click();
    if (auto* row = window.findChild<QAbstractButton*>(QStringLiteral("evidence:KVK_EXTRACT"))) row->click();
}
// Stages the owner overview and serves two documents once, one ready for review and one still
// processing.
void personalSamples(ScreenContext& c) {
    overviewSample(c);
    serve(c, QStringLiteral("/documents"),
          QJsonArray{QJsonObject{{"id", 1}, {"original_name", "bon-buurtsuper-de-hoek.jpg"}, {"ai_state", "READY_FOR_REVIEW"}},
                     QJsonObject{{"id", 2}, {"original_name", "energie-december.pdf"}, {"ai_state", "PROCESSING"}}});
}
// As a business sees it when a new version of the agreement is out.
void newAgreement(ScreenContext& c) {
    // One answer saying that version 2 of the agreement is not yet accepted.
    serve(c, QStringLiteral("/agreements"), QJsonObject{{"dpa", QJsonObject{{"accepted", false}, {"version", 2}}}});
}

// Actions: what a user types and clicks.
void type(QWidget& window, const char* name, const QString& text) {
    // Sets the text of every visible edit of that name without emitting textEdited, unlike
    // account_gallery::typeInto.
    for (auto* edit : window.findChildren<QLineEdit*>(QString::fromLatin1(name)))
        if (edit->isVisible()) edit->setText(text);
}
// A status of the books with every part the books page shows: requests, questions and a last run
// with a decision undone and one that cannot be undone on its own.
QJsonObject booksStatusSample() {
    // Four decisions: two with keys and amounts, one already undone with an amount but no key, and
    // one with neither key nor amount.
    const QJsonArray items{
        QJsonObject{{"label", "Bank line Betaalnet Pinservice of 2026-03-09 booked"}, {"undone", false}, {"amountCents", 20000}, {"key", "11"}},
        QJsonObject{{"label", "Invoice Bakkerij Meelman MF-1001 booked"}, {"undone", false}, {"amountCents", -10900}, {"key", "12"}},
        QJsonObject{{"label", "Bank line Belastingdienst of 2026-03-04 booked"}, {"undone", true}, {"amountCents", -61200}},
        QJsonObject{{"label", "Bank line Huisbank Zakelijk of 2026-04-01 booked"}, {"undone", false}},
    };
    // 14 of 17 documents done, no bank lines, two questions, requests for two suppliers and one
    // staff member, and the last run holding the items above.
    return QJsonObject{
        {"documents", QJsonObject{{"done", 14}, {"total", 17}}},
        {"bank", QJsonObject{{"total", 0}, {"open", 0}}},
        {"questions", 2},
        {"requests", QJsonObject{{"suppliers", QJsonArray{QJsonObject{{"counterparty", "Tankstation De Waaier"}, {"count", 2}},
                                                           QJsonObject{{"counterparty", "Bouwmarkt Hamerslag"}, {"count", 1}}}},
                                 {"staff", QJsonArray{QJsonObject{{"id", "4"}, {"name", "M. de Wit"}}}}}},
        {"lastRun", QJsonObject{{"id", "3"}, {"at", "2026-05-10T10:00:00Z"}, {"items", items}}},
    };
}

// Waits, up to qWaitFor's default of five seconds, for a visible and enabled button of that name,
// then clicks the first visible one with a real mouse click; when the wait runs out it still
// tries.
void press(QWidget& window, const char* name) {
    // The predicate looks at every button of that name each time it is polled.
    QTest::qWaitFor([&] {
        for (auto* button : window.findChildren<QAbstractButton*>(QString::fromLatin1(name)))
            if (button->isVisible() && button->isEnabled()) return true;
        return false;
    });
    // Clicks the first visible button even if it is disabled, and a mouse click on a disabled
    // button has no effect.
    for (auto* button : window.findChildren<QAbstractButton*>(QString::fromLatin1(name)))
        if (button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
}
// Signs in the demo account with the service process's password, then presses the primary button.
void signInAction(QWidget& window) {
    type(window, "identifier", QStringLiteral("demo@quorvel.test"));
    type(window, "password", ServiceProcess::password);
    press(window, "primary");
}
// Switches the form into reset mode before typing the identifier.
void resetLinkAction(QWidget& window) {
    press(window, "toggleReset");
    type(window, "identifier", QStringLiteral("demo@quorvel.test"));
    press(window, "primary");
}
// Both password fields get the same text before saving.
void newPasswordAction(QWidget& window) {
    type(window, "newPassword", QStringLiteral("a-long-new-password"));
    type(window, "repeatPassword", QStringLiteral("a-long-new-password"));
    press(window, "save");
}

// The documents list that the personal home's shown load carries as its sample.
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

// The lookup the address-lookup entry causes by typing a postcode and a house number; the typed
// "1234 AB" appears in it without its space.
const QString kLookup = QStringLiteral(
    "/bzk/locatieserver/search/v3_1/free?q=postcode%3A1234AB%20and%20huisnummer%3A12&fq=type:adres&rows=20"
    "&fl=weergavenaam,huisletter,huisnummertoevoeging");
// The suggestion request for the typed street name, asking for at most six rows.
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

// The wizard's second step as an owner, with what the register finds for a name.
void onboardingSearch(QWidget& window) {
    // Picks the owner card, goes to the next step and waits for the register search field; when
    // the field does not appear in time, nothing is typed.
    click(window, "ownerCard");
    press(window, "next");
    // True once the register search field exists and is visible.
    const auto shown = [&] {
        auto* search = window.findChild<QLineEdit*>(QStringLiteral("kvkSearch"));
        return search && search->isVisible();
    };
    if (!QTest::qWaitFor(shown)) return;
    // keyClicks sends each character as a key event, so the field's handlers see typing.
    QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("kvkSearch")), QStringLiteral("bakker"));
}

}  // namespace catalogue

// The bookkeeper's office: clients with every kind of VAT line, access and task, for the gallery
// and the shape fuzzer (the test data's owner of two businesses has no VAT deadline in view).
namespace office_gallery {
// vat is inserted only when it is an object, so passing QJsonValue() gives a client with no VAT
// line.
QJsonObject client(int id, const char* name, const char* role, const char* access, const char* activation,
                   const QJsonValue& vat, const QJsonArray& tasks) {
    QJsonObject c{{"id", id}, {"name", name}, {"role", role}, {"access", access}, {"activation", activation}, {"tasks", tasks}};
    if (vat.isObject()) c.insert("vat", vat);
    return c;
}
// The deadline is today in Amsterdam plus days, with daysLeft set to the same number: −16 puts the
// deadline 16 days ago.
QJsonObject vat(const char* status, int days) {
    // Today's date as the screens count it, parsed from ISO text.
    const QDate today = QDate::fromString(amsterdamToday(), Qt::ISODate);
    return {{"status", status}, {"period", "Q3 2026"}, {"deadline", today.addDays(days).toString(Qt::ISODate)}, {"daysLeft", days}};
}
QJsonObject task(const char* type, int count, const char* severity) {
    return {{"type", type}, {"count", count}, {"severity", severity}};
}
// The totals match the clients: one overdue, two due (in 5 and 12 days), tasks 1 + 12 + 3 + 1 + 4
// + 2 = 23, and two clients whose access is not OK. The deadlines follow the day on which sample()
// is called.
QJsonObject sample() {
    const QJsonArray clients{
        client(1, "Kapsalon Noor", "MANAGER", "OK", "ACTIVE", vat("OVERDUE", -16),
               {task("VAT_DUE", 1, "high"), task("BANK_TO_CHECK", 12, "high"), task("QUESTIONS_OPEN", 3, "normal")}),
        client(2, "Van Dijk & Bakker Installatietechniek", "OWNER", "OK", "ACTIVE", vat("DUE", 5),
               {task("VAT_DUE", 1, "high"), task("INVOICES_TO_CONFIRM", 4, "normal")}),
        client(3, "Bloemist De Tuin", "REVIEWER", "OK", "ACTIVE", vat("FILED", -20), {}),
        client(4, "Fietsenmaker Jansen", "MANAGER", "TWO_STEP_REQUIRED", "ACTIVE", vat("DUE", 12),
               {task("CUSTOMER_PAYMENTS_OVERDUE", 2, "normal")}),
        client(5, "Schildersbedrijf Mulder", "DATA_ENTRY", "NO_FIGURES", "PENDING_VERIFICATION", QJsonValue(), {}),
    };
    // asOf is the same Amsterdam day that the deadlines are counted from.
    return {{"asOf", amsterdamToday()},
            {"totals", QJsonObject{{"clients", 5}, {"vatOverdue", 1}, {"vatDueSoon", 2}, {"openTasks", 23}, {"noAccess", 2}}},
            {"clients", clients}};
}
// The sample answers a single GET of the client list.
void stage(ScreenContext& c) { c.service.fault(QStringLiteral("/office/clients"), 200, sample(), 1, QStringLiteral("GET")); }
// An overdue VAT return is written in the error colour too; a failed load shows in the error line.
bool failureShown(QWidget& window) {
    // True only when an office page exists and reports an error text.
    auto* office = window.findChild<OfficePage*>();
    return office && !office->errorShown().isEmpty();
}
}  // namespace office_gallery

// The control panel: an operator with two-step sign-in on (the test data's operator signs in
// without it, so the gallery serves what the panel is told), a business under review.
namespace admin_gallery {
// A business pending verification, with two register issues and an unverified extract; its ids are
// numbers while the extract and letter ids are text.
QJsonObject business() {
    return {{"id", 4242}, {"name", "Bakkerij Klein"}, {"owners", QJsonArray{"klant@example.test", "partner@example.test"}},
            {"legal_form", "VOF"}, {"activation_status", "PENDING_VERIFICATION"}, {"documents", 3}, {"dpa", true},
            {"intake", false}, {"kvk_number", "1234"}, {"kvk_issues", QJsonArray{"KVK_NUMBER_INVALID", "NAME_DIFFERS"}},
            {"kvk_check_id", 7}, {"kvk_extract", "UNVERIFIED"}, {"kvk_extract_id", "11"}, {"vat_letter", "VERIFIED"},
            {"vat_letter_id", "12"}};
}
// Serves /admin/me once with two-step sign-in required and enabled, then the organization list
// once with this business and an active copy of it.
void stage(ScreenContext& c) {
    c.service.fault(QStringLiteral("/admin/me"), 200,
                    QJsonObject{{"admin", true}, {"mfaRequired", true}, {"mfaEnabled", true}, {"activationEnabled", true}}, 1,
                    QStringLiteral("GET"));
    QJsonObject active = business();
    // The copy keeps every other field of business().
    active.insert("id", 4243);
    active.insert("name", "Kapsalon Noor");
    active.insert("activation_status", "ACTIVE");
    c.service.fault(QStringLiteral("/admin/organizations"), 200, QJsonArray{business(), active}, 1, QStringLiteral("GET"));
}
}  // namespace admin_gallery

// The partners of a partnership: shares complete, one partner who took out more than its share.
namespace partners_gallery {
// Shares of 3333 + 6667 = 10000 basis points. Left is profit share minus drawings, 1234567 −
// 1500000 = −265433 for the first partner. The year's profit, 1234567 + 2469480 = 3704047, comes
// as a string.
QJsonObject sample() {
    const QJsonArray partners{
        QJsonObject{{"id", "1"}, {"full_name", "Sanne Jansen"}, {"iban", "NL91ABNA0417164300"}, {"share_bp", 3333},
                    {"profitShareCents", 1'234'567}, {"drawingsCents", 1'500'000}, {"leftCents", -265'433}},
        QJsonObject{{"id", "2"}, {"full_name", "Pieter van den Berg-Jansen"}, {"share_bp", 6667},
                    {"profitShareCents", 2'469'480}, {"drawingsCents", 0}, {"leftCents", 2'469'480}}};
    return {{"partners", partners}, {"sharesComplete", true}, {"profitYearCents", "3704047"}, {"year", 2026}};
}
}  // namespace partners_gallery

// Fills a load's path template with the business id, the current book period's bounds and today's
// Amsterdam date; QString::replace works in place on the copy and returns it, so the calls chain.
QString filledPath(const QString& path, const QJsonObject& business) {
    // bookPeriod() is read at the moment of the call, so a path fills with whatever period is
    // current then.
    const BookPeriod period = bookPeriod().value();
    QString filled = path;
    return filled.replace(QStringLiteral("{org}"), js::text(business, QStringLiteral("id")))
        .replace(QStringLiteral("{from}"), period.first)
        .replace(QStringLiteral("{to}"), period.last)
        .replace(QStringLiteral("{today}"), amsterdamToday());  // the day the screens count in
}

// Cuts the query off, so "/a?b" gives "/a"; with no "?", indexOf gives −1 and left(−1) returns the
// whole path.
QString hookPath(const QString& path) { return path.left(path.indexOf(QLatin1Char('?'))); }

namespace payroll_gallery {

// January of this year for the business, calculated (or as it stands once posted), and posted when
// asked; the run record.
QJsonObject january(ScreenContext& c, bool post) {
    // The month is January of the current Amsterdam year. A posted run of that month is reused,
    // the last one listed if there are several; otherwise a run is created, and with post set a
    // draft is posted.
    const QString base = QStringLiteral("/organizations/") + catalogue::org(c);
    // The first four characters of today's ISO date are the year, so the month reads "YYYY-01".
    const QString month = amsterdamToday().left(4) + QStringLiteral("-01");
    QJsonObject run;
    // Runs from the list carry their month inside totals.
    const QJsonArray runs = testing::await(c.api.request(base + QStringLiteral("/payroll/runs"))).toArray();
    for (const QJsonValue& r : runs)
        if (js::str(js::object(r.toObject(), QStringLiteral("totals")), QStringLiteral("month")) == month &&
            js::str(r.toObject(), QStringLiteral("status")) == QLatin1String("POSTED"))
            run = r.toObject();
    // When no posted January run is found, POST creates one for the month and returns it.
    if (run.isEmpty())
        run = testing::await(c.api.request(base + QStringLiteral("/payroll/runs"), QStringLiteral("POST"),
                                           QJsonObject{{QStringLiteral("month"), month}}))
                  .toObject();
    // Only a run still in DRAFT is posted; the post's reply replaces the run.
    if (post && js::str(run, QStringLiteral("status")) == QLatin1String("DRAFT"))
        run = testing::await(c.api.request(base + QStringLiteral("/payroll/runs/") + js::str(run, QStringLiteral("id")) +
                                               QStringLiteral("/post"),
                                           QStringLiteral("POST")))
                  .toObject();
    return run;
}

QJsonObject filing(ScreenContext& c) {
    // Calls january with post set, so the run is posted before its filing is read.
    const QJsonObject run = january(c, true);
    return testing::await(c.api.request(QStringLiteral("/organizations/") + catalogue::org(c) + QStringLiteral("/payroll/runs/") +
                                        js::str(run, QStringLiteral("id")) + QStringLiteral("/filing")))
        .toObject();
}

// The payroll settings that the settings page opens with.
QJsonObject settings(ScreenContext& c) {
    return testing::await(c.api.request(QStringLiteral("/organizations/") + catalogue::org(c) + QStringLiteral("/payroll/settings")))
        .toObject();
}

// The business's first employee, placed with a hirer under the bakery agreement.
QJsonObject agencyWorker(ScreenContext& c) {
    // Takes the first employee, or an empty object when there are none, and sets a hirer under the
    // bakery agreement with three years of prior experience; the worker returned is the record
    // read before the PUT.
    const QString base = QStringLiteral("/organizations/") + catalogue::org(c);
    const QJsonArray staff = testing::await(c.api.request(base + QStringLiteral("/staff/employees"))).toArray();
    const QJsonObject worker = staff.isEmpty() ? QJsonObject() : staff.first().toObject();
    const QJsonObject hirer{{QStringLiteral("hirerName"), QStringLiteral("Bakkerij Stam")},
                            {QStringLiteral("hirerCao"), QStringLiteral("BAKKERIJ")},
                            {QStringLiteral("hirerVariant"), QStringLiteral("AMBACHTELIJK")},
                            {QStringLiteral("caoJob"), QStringLiteral("Bakker")},
                            {QStringLiteral("priorExperienceYears"), 3}};
    // The PUT's reply is not used.
    testing::await(c.api.request(base + QStringLiteral("/payroll/employees/") + js::str(worker, QStringLiteral("id")) +
                                     QStringLiteral("/hirer"),
                                 QStringLiteral("PUT"), hirer));
    return worker;
}

}  // namespace payroll_gallery

// One line per screen: name, account, window width, its loads, how it is opened; then, where they
// apply, its actions, the gallery's samples and timing, and the fuzzer's failure and text-form hints.
const std::vector<ScreenEntry>& screenCatalogue() {
    using namespace catalogue;
    using C = ScreenContext;
    // The account that most entries sign in with.
    const QString demo = QStringLiteral("demo@quorvel.test");
    // Load paths are templates filled by filledPath; the home loads its overview as shown and the
    // rest silently.
    const QList<Load> homeLoads{shown("/organizations/{org}/owner-overview"), silent("/organizations"), silent("/admin/me"),
                                silent("/auth/security"), silent("/organizations/{org}/connections")};
    // The personal home's documents load carries sampleDocuments.
    const QList<Load> personalLoads{shown("/organizations/{org}/documents", sampleDocuments), silent("/organizations"),
                                    silent("/admin/me"), silent("/auth/security")};
    // Each book loads one shown path with the period's from and to.
    const auto books = [](const char* path) { return QList<Load>{shown(QStringLiteral("/organizations/{org}/") + path + "?from={from}&to={to}")}; };
    // Built once, on the first call, and returned by reference from then on. Samples computed
    // inside it, such as the office clients' deadlines in the office entry's load, use the day of
    // that first call.
    static const std::vector<ScreenEntry> screens{
        {.name = "start", .open = [](C&) -> QWidget* { return new BrandStart; }, .settleMs = 1200},
        {.name = "sign-in", .loads = {silent("/config")}, .open = [](C& c) { return screenFactories().signIn(c.api, std::nullopt); },
         .actions = {{"sign in", "/auth/login", signInAction}, {"reset link", "/auth/password-reset/request", resetLinkAction}}},
        {.name = "set-password", .open = [](C& c) { return pushed(c, screenFactories().setPassword(c.api, QString(64, QLatin1Char('a')))); },
         .actions = {{"save", "/auth/password-reset/confirm", newPasswordAction}}},
        {.name = "sign-in-reset", .open = [](C& c) { return screenFactories().signIn(c.api, std::nullopt); },
         .after = [](QWidget& window) { click(window, "toggleReset"); }},
        {.name = "two-step", .account = demo, .loads = {shown("/auth/mfa")}, .open = [](C& c) { return pushed(c, new TwoStepPage(c.api)); },
         .actions = {{"turn on", "/auth/mfa/setup", [](QWidget& window) { press(window, "turnOn"); }}},
         .settleMs = 600, .after = [](QWidget& window) { click(window, "turnOn"); }, .afterMs = 800, .textForm = {"onBadge"}},
        {.name = "passkeys", .account = "twee@quorvel.test", .loads = {silent("/auth/passkeys")},
         .open = [](C& c) { return pushed(c, new PasskeysPage(c.api)); }, .settleMs = 600, .textForm = {"name"}},
        {.name = "security-setup", .account = "office@quorvel.test", .open = [](C& c) { return pushed(c, new SecuritySetupPage(c.api, true)); }},
        {.name = "home", .account = demo, .loads = homeLoads, .open = [](C& c) { return home(c, c.business); }, .stage = overviewSample, .settleMs = 800},
        {.name = "home-personal", .account = demo, .loads = personalLoads, .open = [](C& c) { return home(c, personal(c.business)); },
         .stage = personalSamples, .settleMs = 800},
        {.name = "account-menu", .account = demo, .open = [](C& c) { return home(c, c.business); }, .stage = overviewSample, .settleMs = 800,
         .after = [](QWidget& window) { click(window, "accountMenu"); }, .afterMs = 300},
        {.name = "home-sections", .account = demo, .open = [](C& c) { return home(c, c.business); },
         .actions = {{"open the journal", "/organizations/{org}/books/journals",
                      [](QWidget& window) { click(window, "booksAndReports"); click(window, "section:journal"); }}},
         .stage = overviewSample, .settleMs = 800, .after = [](QWidget& window) { click(window, "booksAndReports"); }, .afterMs = 300},
        {.name = "withdrawable-sheet", .account = demo, .open = [](C& c) { return home(c, c.business); }, .stage = overviewSample, .settleMs = 800,
         .after = [](QWidget& window) { clickCard(window, "withdrawable"); clickCard(window, "withdrawableFigure"); }, .afterMs = 300},
        {.name = "account", .account = demo, .loads = {shown("/auth/profile"), shown("/organizations/{org}/business-profile")},
         .open = [](C& c) { return pushed(c, new AccountPage(business(c))); }, .settleMs = 800},
        {.name = "account-office", .account = "office@quorvel.test", .loads = {shown("/auth/profile")},
         .open = [](C& c) { return pushed(c, new AccountPage(Business(c.api, QJsonObject()))); }, .settleMs = 800},
        {.name = "account-reminders", .account = demo, .loads = {silent("/auth/profile")},
         .open = [](C& c) { return account_gallery::alone(new AccountReminders(c.api)); }, .settleMs = 600},
        {.name = "dpa-card", .account = demo, .loads = {silent("/organizations/{org}/agreements")},
         .open = [](C& c) { return account_gallery::alone(new DpaConsentCard(business(c))); }, .stage = newAgreement, .settleMs = 600},
        {.name = "vat-guide", .account = demo, .open = [](C& c) { return pushed(c, new VatFilingGuide(testing::await(c.api.request("/organizations/" + org(c) + "/vat/2026-02-15")).toObject())); }},
        {.name = "source-sheet-bank", .open = [](C&) -> QWidget* { return nullptr; }, .settleMs = 100,
         .after = [](QWidget& window) { vat_gallery::sheet(window, "BANK_STATEMENT"); }, .afterMs = 300},
        {.name = "source-sheet-letter", .open = [](C&) -> QWidget* { return nullptr; }, .settleMs = 100,
         .after = [](QWidget& window) { vat_gallery::sheet(window, "YEAR_ACCOUNTS"); }, .afterMs = 300},
        {.name = "profit-chart", .account = demo, .open = [](C& c) { return account_gallery::alone(new ProfitChart(business(c), BookPeriod{"2025-10-01", "2026-03-31", "custom"})); }, .settleMs = 800},
        {.name = "report-pdf", .account = demo, .open = [](C& c) { return account_gallery::alone(vat_gallery::reportPage(c.api)); }, .settleMs = 300},
        {.name = "address-empty", .open = [](C& c) { return account_gallery::addressPage(c.service, c.stack, QString()); }},
        {.name = "address-chosen", .open = [](C& c) { return account_gallery::addressPage(c.service, c.stack, "Lindelaan 8, 3511AB Utrecht"); }},
        {.name = "address-suggestions", .open = [](C& c) { return account_gallery::addressPage(c.service, c.stack, QString()); },
         .after = [](QWidget& window) { account_gallery::typeInto(window, "addressSearch", "Molenweg"); }, .afterMs = 900},
        {.name = "address-manual", .open = [](C& c) { c.service.fault("/bzk/locatieserver/search/v3_1/free", 503); return account_gallery::addressPage(c.service, c.stack, QString()); },
         .after = [](QWidget& window) { account_gallery::typeInto(window, "postcode", "1234 AB"); account_gallery::typeInto(window, "houseNumber", "12"); }, .afterMs = 900},
        {.name = "team", .account = demo, .loads = {shown("/organizations/{org}/members")},
         .open = [](C& c) { return pushed(c, new TeamPage(business(c))); }, .settleMs = 800},
        {.name = "archive", .account = demo, .loads = {shown("/organizations/{org}/archive", sampleArchive)},
         .open = [](C& c) { return pushed(c, new ArchivePage(business(c))); }, .stage = [](C& c) { serve(c, "/archive", archive_gallery::archive()); }, .settleMs = 800},
        {.name = "document-viewer", .account = demo, .open = [](C& c) { platform().pdf_ = desktopPdfRasterizer(); return pushed(c, new DocumentViewer(business(c), archive_gallery::invoice(c.api, org(c)))); }, .settleMs = 1500},
        {.name = "book-purchases", .account = demo, .width = 1320, .loads = books("books/purchase-invoices"),
         .open = [](C& c) -> QWidget* { return new PurchasesBook(business(c)); }, .settleMs = 800, .textForm = {"bookRows"}},
        {.name = "book-sales", .account = demo, .width = 1320, .loads = books("sales-days"),
         .open = [](C& c) -> QWidget* { return new SalesBook(business(c)); }, .settleMs = 800, .textForm = {"bookRows"}},
        {.name = "book-bank", .account = demo, .width = 1320, .loads = books("books/bank-lines"),
         .open = [](C& c) -> QWidget* { return new BankBook(business(c)); }, .settleMs = 800, .textForm = {"bookRows"}},
        {.name = "book-ledger", .account = demo, .width = 1320, .loads = books("books/trial-balance"),
         .open = [](C& c) -> QWidget* { return new LedgerBook(business(c)); }, .settleMs = 800, .textForm = {"bookRows"}},
        {.name = "book-account", .account = demo, .width = 1320, .loads = books("books/accounts/1100"),
         .open = [](C& c) { return pushed(c, new AccountBook(business(c), "1100", "Bank")); }, .settleMs = 800, .textForm = {"bookRows"}},
        {.name = "book-journal", .account = demo, .width = 1320, .loads = books("books/journals"),
         .open = [](C& c) -> QWidget* { return new JournalBook(business(c)); }, .settleMs = 800, .after = ledger_gallery::openEntries,
         .afterMs = 100, .textForm = {"journalEntries"}},
        {.name = "book-pnl", .account = demo, .width = 1320, .loads = books("books/trial-balance"),
         .open = [](C& c) -> QWidget* { return new ProfitLossBook(business(c)); }, .settleMs = 3000, .textForm = {"statementCode", "statementName"}},
        {.name = "book-balance", .account = demo, .width = 1320, .loads = books("books/trial-balance"),
         .open = [](C& c) -> QWidget* { return new BalanceBook(business(c)); }, .settleMs = 800, .textForm = {"statementCode", "statementName"}},
        {.name = "book-vat", .account = demo, .open = [](C& c) { auto* vat = new VatBook(business(c)); vat->setDay(QDate(2025, 12, 15)); return vat; }, .settleMs = 800},
        {.name = "shell-ledger", .account = demo, .open = [](C& c) { return home(c, c.business); }, .stage = overviewSample, .settleMs = 800,
         .after = [](QWidget& window) { click(window, "section:ledger"); }, .afterMs = 800},
        {.name = "review-proposal", .account = demo, .open = [](C& c) { return review_gallery::card(c.api, review_gallery::upload(c.api, "GZ-5101")); }, .settleMs = 1200},
        {.name = "review-form", .account = demo, .open = [](C& c) { return review_gallery::card(c.api, review_gallery::upload(c.api, "GZ-5102")); }, .settleMs = 1200,
         .after = [](QWidget& window) { click(window, "editProposal"); }, .afterMs = 200},
        {.name = "review-draft", .account = demo, .open = [](C& c) { return review_gallery::bookedCard(c.api, "GZ-5103", false); }, .settleMs = 1200},
        {.name = "review-posted", .account = demo, .open = [](C& c) { return review_gallery::bookedCard(c.api, "GZ-5104", true); }, .settleMs = 1200},
        {.name = "sales-statements", .account = demo, .loads = {shown("/organizations/{org}/sales-statements", sampleStatements)},
         .open = [](C& c) { return pushed(c, new SalesStatementsPage(business(c))); },
         .stage = [](C& c) { serve(c, "/sales-statements", documents_gallery::statements()); }, .settleMs = 800,
         .showsFailure = statementsFailureShown, .textForm = {"statementTitle", "channel", "check"}},
        {.name = "chat", .account = demo, .open = [](C& c) { return pushed(c, new Chat(business(c), false, true, false, false, documents_gallery::conversationWithInvoice(c.api, org(c)))); },
         .settleMs = 2500, .after = [](QWidget& window) { documents_gallery::scrollTo(window, true); }, .afterMs = 100},
        {.name = "chat-top", .account = demo, .open = [](C& c) { documents_gallery::conversationWithInvoice(c.api, org(c)); return pushed(c, new Chat(business(c), false, false, false, false, std::nullopt)); },
         .settleMs = 1500, .after = [](QWidget& window) { documents_gallery::scrollTo(window, false); }, .afterMs = 100},
        // Screens and states the shape fuzzer runs that the gallery showed none of before: after the
        // others, so that the service they leave behind is the one the pictures above were made with.
        {.name = "home-wide", .account = demo, .width = 1320, .loads = homeLoads, .open = [](C& c) { return home(c, c.business); }, .stage = overviewSample, .settleMs = 800},
        {.name = "address-lookup", .loads = {shown(kLookup)}, .open = [](C& c) { return address(c, {{"postcode", "1234 AB"}, {"houseNumber", "12"}}); },
         .showsFailure = manualEntryShown},
        {.name = "address-suggest", .loads = {silent(kSuggest)}, .open = [](C& c) { return address(c, {{"addressSearch", "Molenweg"}}); }},
        {.name = "vat-book", .account = demo, .width = 1320, .loads = {shown("/organizations/{org}/vat/{today}")},
         .open = [](C& c) -> QWidget* { return new VatBook(business(c)); }, .settleMs = 800, .textForm = {"vatRange", "vatDue"}},
        {.name = "book-table", .account = demo, .width = 1320, .loads = books("books/purchase-invoices"), .open = purchasesTable,
         .settleMs = 800, .textForm = {"bookRows"}},
        {.name = "review", .account = demo, .loads = {shown("/organizations/{org}/accounts"), silent("/config")},
         .open = [](C& c) { return alone(c, reviewCard(c)); }, .settleMs = 1200},
        {.name = "chat-new", .account = demo, .loads = {shown("/organizations/{org}/conversations")},
         .open = [](C& c) { return pushed(c, new Chat(business(c), false, true, false, false, std::nullopt)); }, .settleMs = 800,
         .textForm = {"messageBody", "figureLine", "figureDetail", "nextStepSource"}},
        {.name = "office", .account = "twee@quorvel.test", .loads = {shown("/office/clients", office_gallery::sample())},
         .open = [](C& c) { return screenFactories().office(c.api); },
         .actions = {{"open a client", "/organizations", [](QWidget& window) { press(window, "openClient"); }}},
         .stage = office_gallery::stage, .settleMs = 800, .showsFailure = office_gallery::failureShown,
         .textForm = {"officeHeader", "figures"}},
        {.name = "office-vat", .account = "twee@quorvel.test", .width = 1320, .open = [](C& c) { return screenFactories().office(c.api); },
         .stage = office_gallery::stage, .settleMs = 800, .after = [](QWidget& window) { click(window, "box:vatOverdue"); }, .afterMs = 200},
        {.name = "admin-locked", .account = "admin@quorvel.test", .loads = {shown("/admin/me")},
         .open = [](C& c) { return pushed(c, admin::controlPanel(c.api)); }, .settleMs = 600},
        {.name = "admin-panel", .account = "admin@quorvel.test", .open = [](C& c) { return pushed(c, admin::controlPanel(c.api)); },
         .stage = admin_gallery::stage, .settleMs = 800},
        {.name = "admin-organization", .account = "admin@quorvel.test",
         .open = [](C& c) { return pushed(c, new AdminOrganization(c.api, admin_gallery::business(), true)); }, .settleMs = 400},
        {.name = "onboarding", .account = "nieuw@quorvel.test", .open = [](C& c) { return pushed(c, new OnboardingFlow(c.api)); },
         .actions = {{"choose who", "/auth/profile", [](QWidget& window) { click(window, "ownerCard"); press(window, "next"); }}}},
        {.name = "onboarding-business", .account = "nieuw@quorvel.test", .open = [](C& c) { return pushed(c, new OnboardingFlow(c.api)); },
         .actions = {{"search the register", "/kvk/search", onboardingSearch}}, .after = onboardingSearch, .afterMs = 1200},
        {.name = "payroll", .account = demo,
         .loads = {shown("/organizations/{org}/staff/employees"), shown("/organizations/{org}/payroll/runs"),
                   shown("/organizations/{org}/payroll/settings"), shown("/organizations/{org}/staff/hour-submissions"),
                   silent("/organizations/{org}/payroll/cao")},
         .open = [](C& c) { return pushed(c, new PayrollPage(business(c))); },
         .stage = [](C& c) { payroll_gallery::january(c, false); }, .settleMs = 800},
        {.name = "payroll-run", .account = demo,
         .open = [](C& c) { return pushed(c, new PayrollRunPage(business(c), js::str(payroll_gallery::january(c, false), QStringLiteral("id")))); },
         .settleMs = 800},
        {.name = "payroll-filing", .account = demo,
         .open = [](C& c) { return pushed(c, new PayrollFilingGuide(payroll_gallery::filing(c))); }},
        // The account's first business (by name) has no questions in the test seed: the picture shows
        // those of its partnership, the shape fuzzer mutates a few of every sort.
        {.name = "questions", .account = "twee@quorvel.test", .loads = {shown("/organizations/{org}/questions", questionSamples())},
         .open = [](C& c) { return pushed(c, new QuestionsPage(business(c))); },
         .stage = [](C& c) { serve(c, "/questions", partnershipQuestions(c)); }, .settleMs = 3000,
         .textForm = {"questionTitle", "questionExplanation", "hintText", "line", "newPeople"}},
        {.name = "questions-banner", .account = "twee@quorvel.test", .loads = {silent("/organizations/{org}/questions", questionSamples())},
         .open = [](C& c) { return alone(c, new QuestionsBanner(business(c))); },
         .stage = [](C& c) { serve(c, "/questions", partnershipQuestions(c)); }, .settleMs = 800},
        {.name = "upload-everything", .account = demo, .open = [](C& c) -> QWidget* { return new UploadEverything(business(c)); },
         .after = uploadSamples, .afterMs = 2500, .textForm = {"resultDetail"}},
        {.name = "documents-page", .account = demo,
         .loads = {silent("/organizations/{org}/handover-evidence"), silent("/organizations/{org}/sales-statements?state=PROPOSED")},
         .open = [](C& c) { return pushed(c, new DocumentsPage(business(c))); },
         .stage = [](C& c) { serve(c, "/sales-statements", documents_gallery::statements()); }, .settleMs = 800,
         .after = openEvidenceRows, .afterMs = 200},
        {.name = "bank-connections", .account = demo, .loads = {shown("/organizations/{org}/connections")},
         .open = [](C& c) { return pushed(c, new BankConnections(business(c))); },
         .actions = {{"continue to the bank", "/organizations/{org}/connections/bank",
                      [](QWidget& window) { press(window, "continueToBank"); }}},
         .settleMs = 800},
        {.name = "bank-review", .account = demo,
         .loads = {silent("/organizations/{org}/bank/transactions"), silent("/organizations/{org}/invoices/open"),
                   silent("/organizations/{org}/bank/missing-documents")},
         .open = [](C& c) { return pushed(c, new BankReviewPage(business(c))); }, .settleMs = 800},
        {.name = "records", .account = demo,
         .loads = {shown("/organizations/{org}/archive"), shown("/organizations/{org}/sales-days"),
                   shown("/organizations/{org}/bank/transactions?status=OPEN"), shown("/organizations/{org}/invoices/open"),
                   shown("/organizations/{org}/customer-invoices/open",
                         QJsonArray{QJsonObject{{"id", "7"}, {"customer", "Hotel De Brug"}, {"invoice_number", "#7"},
                                                {"remaining_cents", 12100}}}),
                   shown("/organizations/{org}/supplier-credits/refunds/open",
                         QJsonArray{QJsonObject{{"id", "3"}, {"supplier", "Drukkerij Snel"}, {"credit_number", "DS-17"},
                                                {"remaining_cents", 4000}}}),
                   shown("/organizations/{org}/customer-credits/refunds/open",
                         QJsonArray{QJsonObject{{"customer", "Café Noord"}, {"credit_number", "C-2"}, {"remaining_cents", 1500}}}),
                   shown("/organizations/{org}/reports/pnl?period=year&date={today}"),
                   shown("/organizations/{org}/vat/{today}")},
         .open = [](C& c) { return pushed(c, new BusinessRecords(business(c))); }, .settleMs = 800},
        {.name = "payroll-settings", .account = demo,
         .loads = {silent("/organizations/{org}/payroll/allowances"), silent("/organizations/{org}/payroll/cao")},
         .open = [](C& c) { return pushed(c, new PayrollSettingsPage(business(c), payroll_gallery::settings(c))); },
         .actions = {{"save", "/organizations/{org}/payroll/settings", [](QWidget& window) { press(window, "saveSettings"); }}},
         .settleMs = 800},
        {.name = "payroll-sectors", .account = demo, .loads = {silent("/organizations/{org}/payroll/cao")},
         .open = [](C& c) { return pushed(c, new PayrollPage(business(c))); },
         .actions = {{"answer no", "/organizations/{org}/payroll/cao", [](QWidget& window) { press(window, "declineAgreement"); }}},
         .settleMs = 800, .after = [](QWidget& window) { press(window, "anotherSector"); }, .afterMs = 600},
        {.name = "payroll-hirer", .account = demo, .loads = {shown("/organizations/{org}/payroll/cao")},
         .open = [](C& c) { return pushed(c, new HirerPage(business(c), payroll_gallery::agencyWorker(c))); },
         .settleMs = 1200},
        // A new employee's first step, and the page of the demo business's second employee (on
        // sick leave in the seed: the steps of the case show).
        {.name = "add-employee", .account = demo, .loads = {silent("/organizations/{org}/staff/identity-scan/status")},
         .open = [](C& c) { return pushed(c, new SimpleAddEmployeePage(business(c))); }},
        {.name = "employee", .account = demo,
         .loads = {silent("/organizations/{org}/payroll/employees/2/slips"), silent("/organizations/{org}/payroll/sick-cases"),
                   silent("/organizations/{org}/payroll/holiday-hours")},
         .open = [](C& c) {
             // Looks up the employee whose id is "2"; when there is none, the page gets an empty
             // object.
             const QJsonArray staff =
                 testing::await(c.api.request(QStringLiteral("/organizations/") + catalogue::org(c) + QStringLiteral("/staff/employees"))).toArray();
             QJsonObject second;
             for (const QJsonValue& e : staff)
                 if (js::str(e.toObject(), QStringLiteral("id")) == QLatin1String("2")) second = e.toObject();
             return pushed(c, new EmployeePage(business(c), second));
         },
         .settleMs = 800, .textForm = {"stepTitle"}},
        {.name = "partners", .account = "twee@quorvel.test", .loads = {shown("/organizations/{org}/partners", partners_gallery::sample())},
         .open = [](C& c) { return pushed(c, new PartnersPage(business(c), true)); },
         .stage = [](C& c) { serve(c, "/partners", partners_gallery::sample()); }, .settleMs = 600},
        // The handover from the previous bookkeeper: the choice, and each path with files received
        // (served once, so that the service's own state stays as it was).
        {.name = "handover", .account = demo,
         .loads = {shown("/organizations/{org}/onboarding"), shown("/organizations/{org}/handover-evidence")},
         .open = [](C& c) { return pushed(c, new Handover(business(c))); }, .settleMs = 600},
        {.name = "handover-prior", .account = demo,
         .open = [](C& c) { return pushed(c, new Handover(business(c))); },
         .stage = [](C& c) { handover_gallery::serveState(c, QStringLiteral("PRIOR_ACCOUNTANT"), QString()); }, .settleMs = 800,
         .textForm = {"receivedName"}},
        {.name = "handover-none", .account = demo,
         .open = [](C& c) { return pushed(c, new Handover(business(c))); },
         .stage = [](C& c) { handover_gallery::serveState(c, QStringLiteral("NO_PRIOR_ACCOUNTANT"), QStringLiteral("EXISTING")); },
         .settleMs = 800},
        {.name = "handover-starting", .account = demo,
         .open = [](C& c) { return pushed(c, new Handover(business(c))); },
         .stage = [](C& c) { handover_gallery::serveState(c, QStringLiteral("NO_PRIOR_ACCOUNTANT"), QStringLiteral("NEW")); },
         .settleMs = 800},
        {.name = "books-page", .account = demo, .width = 1000,
         .loads = {shown("/organizations/{org}/autopilot/status", booksStatusSample())},
         .open = [](C& c) { return pushed(c, new BooksPage(business(c))); },
         .actions = {{"process everything", "/organizations/{org}/autopilot", [](QWidget& window) { press(window, "processEverything"); }}},
         .stage = [](C& c) { serve(c, "/autopilot/status", booksStatusSample()); }, .settleMs = 800,
         .after = [](QWidget& window) { click(window, "lastRunToggle"); }, .afterMs = 200,
         .textForm = {"decisionLabel", "lastRunSubtitle"}},
        {.name = "books-banner", .account = demo, .loads = {silent("/organizations/{org}/autopilot/status", booksStatusSample())},
         .open = [](C& c) { return alone(c, new BooksBanner(business(c))); },
         .stage = [](C& c) { serve(c, "/autopilot/status", booksStatusSample()); }, .settleMs = 800},
        {.name = "vat-extras", .account = demo,
         .loads = {shown("/organizations/{org}/vat-extra/kor"), shown("/organizations/{org}/vat-extra/corrections")},
         .open = [](C& c) { return pushed(c, new VatExtraPage(business(c))); }, .settleMs = 800},
    };
    // The same static vector on every call.
    return screens;
}

}  // namespace quorvel::testing
