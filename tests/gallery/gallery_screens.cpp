#include "gallery_screens.h"

#include "account/account_page.h"
#include "account/account_reminders.h"
#include "account/address_field.h"
#include "account/dpa_consent.h"
#include "account/team_page.h"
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
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "documents/archive_page.h"
#include "documents/chat.h"
#include "documents/document_viewer.h"
#include "documents/review.h"
#include "documents/sales_statements.h"
#include "home/home.h"
#include "platform/desktop_platform.h"
#include "service_process.h"
#include "account/passkeys.h"
#include "account/two_step.h"
#include "start/brand_start.h"
#include "test_helpers.h"
#include "ui/navigation.h"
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
#include <QPdfWriter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorvel {

namespace {
void click(QWidget& window, const char* name) {
    // findChildren searches the whole widget tree, so hidden widgets with the same object name are
    // passed over. Only the first visible one is clicked, and nothing happens if none is visible.
    for (auto* button : window.findChildren<QAbstractButton*>(QString::fromLatin1(name)))
        if (button->isVisible()) {
            button->click();
            return;
        }
}
// Clicks the first visible widget of that name (cards that act as buttons).
void clickCard(QWidget& window, const char* name) {
    for (auto* widget : window.findChildren<QWidget*>(QString::fromLatin1(name)))
        if (widget->isVisible()) {
            // QTest::mouseClick sends a press and a release at the widget's centre. That reaches
            // plain widgets that react to the mouse, which QAbstractButton::click cannot.
            QTest::mouseClick(widget, Qt::LeftButton);
            return;
        }
}

// The first business of the signed-in account; its overview from the service, or a full sample
// where the service has none, so that every part of the home shows.
QJsonObject businessWithOverview(Api& api, testing::ServiceProcess& service) {
    // The first listed business is taken. Its id may be numeric or text; toVariant().toString()
    // turns either into a string for the path.
    const QJsonObject org = testing::await(api.request(QStringLiteral("/organizations"))).toArray().first().toObject();
    const QString path = QStringLiteral("/organizations/") + org.value(QStringLiteral("id")).toVariant().toString() +
                         QStringLiteral("/owner-overview");
    // Any std::exception thrown by the awaited request counts as "no overview", and the sample
    // below is planted instead.
    try {
        testing::await(api.request(path));
    } catch (const std::exception&) {
        // The sample adds up. Bank 1790000 plus cash 44550 gives bankAndCash 1834550. The due
        // groups 412300 plus 200000 give knownDue 612300. Withdrawable net is 1834550 − 612300 −
        // 1161000 = 61250.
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
        service.fault(path, 200, overview, 20);
    }
    // The business object is returned unchanged; the overview only lives on the service side.
    return org;
}

QWidget* home(Api& api, testing::ServiceProcess& service) {
    // Both callbacks are empty, so actions on the home that call back do nothing in the gallery.
    return screenFactories().home(api, businessWithOverview(api, service), [] {}, {});
}
}  // namespace

namespace vat_gallery {
QString org(Api& api) {
    // This takes the first business's id as text. It is asked anew on every call, one request each
    // time.
    return testing::await(api.request(QStringLiteral("/organizations"))).toArray().first().toObject().value(
        QStringLiteral("id")).toVariant().toString();
}
// Opens a source's sheet over the window, with an upload action.
void sheet(QWidget& window, const char* kind) {
    // The sheet is shown over the window's PageStack, and its upload callback does nothing.
    showOfficialSource(window.findChild<PageStack*>(), QString::fromLatin1(kind), [] {});
}
// The profit and loss of the test books' winter as a report, and its first page as the reader sees it.
QWidget* reportPage(Api& api) {
    // The trial balance covers December 2025 through February 2026, which matches the report's
    // period text below.
    const QJsonObject balance =
        testing::await(api.request(QStringLiteral("/organizations/%1/books/trial-balance?from=2025-12-01&to=2026-02-28")
                                       .arg(org(api))))
            .toObject();
    books::Report report;
    report.business = QStringLiteral("Bakkerij De Test");
    report.title = l10n::tr("Winst-en-verliesrekening", "Profit and loss", "الأرباح والخسائر");
    report.period = QStringLiteral("2025-12-01 – 2026-02-28");
    report.made = QDate(2026, 3, 2);
    qint64 revenue = 0, costs = 0;
    // There are two passes over the same accounts, first REVENUE and then EXPENSE. Each pass
    // writes a heading line without an amount, one line per account and a total.
    for (const char* kind : {"REVENUE", "EXPENSE"}) {
        const bool isRevenue = QLatin1String(kind) == QLatin1String("REVENUE");
        report.lines << books::ReportLine{isRevenue ? l10n::tr("Opbrengsten", "Revenue", "الإيرادات")
                                                    : l10n::tr("Kosten", "Costs", "التكاليف"),
                                          std::nullopt, true};
        qint64 sum = 0;
        for (const QJsonValue& a : balance.value(QStringLiteral("accounts")).toArray()) {
            if (a[QStringLiteral("kind")].toString() != QLatin1String(kind)) continue;
            // The sign makes both kinds positive. A revenue account with credit 120000 and debit 0
            // gives 120000. An expense account with debit 50000 and credit 0 gives −1 × (0 −
            // 50000) = 50000.
            const qint64 amount = (isRevenue ? 1 : -1) * (books::cents(a[QStringLiteral("creditCents")]) -
                                                          books::cents(a[QStringLiteral("debitCents")]));
            // Accounts that net to zero leave no line but still count as read.
            if (amount == 0) continue;
            sum += amount;
            report.lines << books::ReportLine{a[QStringLiteral("name")].toString(), amount, false, false,
                                              a[QStringLiteral("code")].toString()};
        }
        report.lines << books::ReportLine{l10n::tr("Totaal", "Total", "المجموع"), sum, false, true};
        (isRevenue ? revenue : costs) = sum;
    }
    // The result is revenue minus costs. With the numbers above that is 120000 − 50000 = 70000.
    report.lines << books::ReportLine{l10n::tr("Resultaat voor belasting", "Result before tax", "النتيجة قبل الضريبة"),
                                      revenue - costs, false, true};
    QByteArray bytes = books::reportPdf(report);
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    auto* buffer = new QBuffer(&bytes, label);
    buffer->open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(buffer);
    // The page on white paper, as a viewer shows it.
    const QImage rendered = document.render(0, QSize(560, 792));
    // The rendered page is drawn onto a white image, so any transparent area of the render shows
    // as paper in the PNG.
    QImage paper(rendered.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, rendered);
    painter.setPen(QColor(0xC4, 0xD1, 0xCC));
    // The rectangle is shrunk by one pixel on the right and bottom. Otherwise those two border
    // lines would fall outside the image.
    painter.drawRect(paper.rect().adjusted(0, 0, -1, -1));
    painter.end();
    label->setPixmap(QPixmap::fromImage(paper));
    return label;
}
}  // namespace vat_gallery

namespace account_gallery {
// The first business of the signed-in account, as the account menu hands it over.
QJsonObject firstBusiness(Api& api) {
    return testing::await(api.request(QStringLiteral("/organizations"))).toArray().first().toObject();
}
// A widget of the home column shown on its own, at the top of a page background.
QWidget* alone(QWidget* widget) {
    auto* column = new QWidget;
    // The object name and WA_StyledBackground together let a style sheet rule for #page paint this
    // column's background.
    column->setObjectName(QStringLiteral("page"));
    column->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(widget);
    // The stretch takes up the leftover height, so the widget stays at the top instead of being
    // spread out.
    layout->addStretch(1);
    return column;
}
// The address field on a page of its own, asking the stand-in's register.
QWidget* addressPage(testing::ServiceProcess& service, PageStack& stack, const QString& initial) {
    settings().useAddressLookup(service.origin());
    auto* page = new Page;
    page->setTitle(l10n::tr("Adres", "Address", "العنوان"));
    page->body()->addWidget(new AddressField({QStringLiteral("Woonadres"), QStringLiteral("Home address"),
                                              QStringLiteral("عنوان السكن")},
                                             initial, [](const std::optional<QString>&) {}));
    stack.push(page);
    // The page is pushed onto the stack, so the caller gets nullptr and adds nothing else.
    return nullptr;
}
// Unlike click, this fills every visible line edit with that name, not just the first one.
void typeInto(QWidget& window, const char* name, const QString& text) {
    for (auto* edit : window.findChildren<QLineEdit*>(QString::fromLatin1(name)))
        if (edit->isVisible()) {
            edit->setText(text);
            // setText only emits textChanged. Emitting textEdited as well makes code that listens
            // for typing (such as a search) react as if the user had typed.
            emit edit->textEdited(text);
        }
}
}  // namespace account_gallery

namespace archive_gallery {
QString org(Api& api) {
    return testing::await(api.request(QStringLiteral("/organizations"))).toArray().first().toObject().value(
        QStringLiteral("id")).toVariant().toString();
}
// Subtitle, date and amount are left out when they are null or zero, so the archive's records show
// both with and without them. Every record points at the same path and file name.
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
    const QJsonArray items{
        item("PURCHASES", "Meelfabriek De Molen B.V.", "F-2026-0412", "2026-11-28", "BOOKED", 48625),
        item("RECEIPTS", "Buurtsuper De Hoek", nullptr, "2026-11-21", "TO_REVIEW", 1845, "image/png"),
        item("SALES", "Snelbezorgd", "2026-11-01 – 2026-11-30", "2026-11-30", "TO_REVIEW", 184000),
        item("PURCHASES", "Energiebedrijf Polderstroom", "NL-77120", "2026-10-31", "BOOKED", 21780),
        item("PAYROLL", "Loonstrook oktober – J. de Vries", nullptr, "2026-10-25", "SIGNED", 0),
        item("OFFICIAL", "Voorlopige aanslag inkomstenbelasting 2026 van de Belastingdienst, tweede termijn", nullptr,
             "2026-10-12", "FILED", 0),
        item("OTHER", "huurcontract-winkelpand.pdf", nullptr, nullptr, "FILED", 0)};
    // These counts are written by hand and must match the items above: 7 in all, 2 of them
    // PURCHASES.
    const QJsonObject counts{{"ALL", 7}, {"PURCHASES", 2}, {"RECEIPTS", 1}, {"SALES", 1},
                             {"OFFICIAL", 1}, {"PAYROLL", 1}, {"OTHER", 1}};
    return {{"items", items}, {"counts", counts}};
}
// A two-page invoice, uploaded once; the viewer's record of it.
QJsonObject invoice(Api& api, const QString& business) {
    // The cache is keyed by business and lives for the whole run. The document is uploaded once
    // per business, even though the screen is opened for every language and width.
    static QHash<QString, QJsonObject> uploads;
    if (uploads.contains(business)) return uploads.value(business);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch, painter coordinates are points. A4 is 595 by 842 points, so the rule
    // from x 50 to 545 leaves a 50-point margin on each side.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < 2; ++page) {
        if (page > 0) writer.newPage();
        QFont font = painter.font();
        font.setPointSize(22);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QPointF(50, 80), QStringLiteral("Meelfabriek De Molen B.V."));
        font.setPointSize(10);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(QPointF(50, 110), QStringLiteral("Factuur F-2026-0412 · 28 november 2026 · pagina %1 van 2").arg(page + 1));
        for (int line = 0; line < 24; ++line)
            painter.drawText(QPointF(50, 160 + line * 18),
                             QStringLiteral("%1 zakken tarwebloem type 550, 25 kg").arg(line + 2) +
                                 QStringLiteral("          € %1,50").arg(18 * (line + 2)));
        painter.drawLine(QPointF(50, 600), QPointF(545, 600));
        painter.drawText(QPointF(50, 625), QStringLiteral("Totaal inclusief 9% btw: € 486,25"));
    }
    painter.end();
    // Handed in as evidence: earlier screens of the gallery leave canned answers on the documents path.
    const QJsonObject uploaded = testing::await(api.uploadHandoverEvidence(
        business, bytes, QStringLiteral("factuur-de-molen.pdf"), QStringLiteral("OTHER"), QStringLiteral("RECEIVED")));
    // The viewer's record points at the evidence path built from the id that the upload returns.
    const QJsonObject record{{"path", "/handover-evidence/" + js::text(uploaded, QStringLiteral("id"))},
                             {"mime", "application/pdf"},
                             {"fileName", "factuur-de-molen.pdf"},
                             {"title", "Meelfabriek De Molen B.V. – F-2026-0412"}};
    uploads.insert(business, record);
    return record;
}
}  // namespace archive_gallery

namespace ledger_gallery {
// The id of the signed-in account's first business.
QString org(Api& api) {
    return account_gallery::firstBusiness(api).value(QStringLiteral("id")).toVariant().toString();
}
// Opens the first entries of the journal, so that their lines show.
void openEntries(QWidget& window) {
    // Rows 0 to 2 of column 0 are expanded in every tree with that object name.
    for (auto* view : window.findChildren<QTreeView*>(QStringLiteral("journalEntries")))
        for (int row = 0; row < 3; ++row) view->setExpanded(view->model()->index(row, 0), true);
}
}  // namespace ledger_gallery

namespace documents_gallery {
QString org(Api& api) {
    return account_gallery::firstBusiness(api).value(QStringLiteral("id")).toVariant().toString();
}
// Three statements as the service lists them: a payout without VAT rates, a till report whose
// rates do not add up, and a booked one.
QJsonArray statements() {
    // The payout adds up. 1840.00 − 276.00 − 57.96 − 22.94 − 2.06 + 35.50 = 1516.54.
    const QJsonObject payout{{"id", "1"}, {"state", "PROPOSED"}, {"kind", "PLATFORM_PAYOUT"},
                             {"platform", "Bestelplatform Snelbezorgd"}, {"periodFrom", "2026-02-01"},
                             {"periodTo", "2026-02-28"}, {"vatSplitAssumed", true}, {"checks", QJsonArray()},
                             {"result", QJsonObject{{"grossTotal", "1840.00"}, {"fees", "276.00"}, {"feesVat", "57.96"},
                                                    {"refunds", "22.94"}, {"refundsVat", "2.06"}, {"tips", "35.50"},
                                                    {"payout", "1516.54"}}}};
    // Both checks are borne out by the numbers. gross9 plus gross21 is 2100.00 + 200.40 = 2300.40,
    // and the channels give 410.40 + 1890.00 = 2300.40. Neither equals the gross total of 2310.40.
    const QJsonObject review{{"id", "2"}, {"state", "NEEDS_REVIEW"}, {"kind", "SALES_REPORT"},
                             {"periodFrom", "2026-02-01"}, {"periodTo", "2026-02-28"}, {"vatSplitAssumed", false},
                             {"checks", QJsonArray{"VAT_SPLIT_MISMATCH", "CHANNEL_TOTAL_MISMATCH"}},
                             {"result", QJsonObject{{"brand", "Bakkerij Zoet"}, {"grossTotal", "2310.40"}, {"gross9", "2100.00"},
                                                    {"gross21", "200.40"},
                                                    {"channels", QJsonArray{QJsonObject{{"channel", "Contant"}, {"total", "410.40"}},
                                                                            QJsonObject{{"channel", "Pin"}, {"total", "1890.00"}}}}}}};
    // The booked statement is consistent: 1800.00 + 180.00 = 1980.00, and it has no checks.
    const QJsonObject booked{{"id", "3"}, {"state", "POSTED"}, {"kind", "SALES_REPORT"}, {"periodFrom", "2026-01-01"},
                             {"periodTo", "2026-01-31"}, {"vatSplitAssumed", false}, {"checks", QJsonArray()},
                             {"result", QJsonObject{{"brand", "Bakkerij Zoet"}, {"grossTotal", "1980.00"}, {"gross9", "1800.00"},
                                                    {"gross21", "180.00"}}}};
    return {payout, review, booked};
}
QByteArray invoicePdf() {
    // The stream sets font F1 at size 10, starts at 50,780 and uses a leading of 14. Each line is
    // shown with Tj and then moved down with T*.
    QByteArray text = "BT /F1 10 Tf 50 780 Td 14 TL\n";
    for (const char* line : {"Soort: Factuur", "Leverancier: Drukkerij De Letter", "Factuurnummer: DL-2041",
                             "Factuurdatum: 03-02-2026", "Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"})
        text += QByteArray("(") + line + ") Tj T*\n";
    text += "ET\n";
    // /Length is taken from the built stream, so it stays right when lines are added. The file has
    // a single object and an empty trailer.
    return "%PDF-1.4\n1 0 obj\n<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text +
           "endstream\nendobj\ntrailer\n<< >>\n%%EOF\n";
}
// The conversation of the current language with a question about the profit, what is missing and
// an attached invoice (made once per language); gives the invoice's document id.
QString conversationWithInvoice(Api& api, const QString& business) {
    const QString base = QStringLiteral("/organizations/") + business + QStringLiteral("/conversations");
    // The conversation is opened with the current language code. The helper expects a repeated
    // POST for the same language to give the same conversation back.
    const QJsonObject conversation =
        testing::await(api.request(base, QStringLiteral("POST"), QJsonObject{{"locale", l10n::code()}})).toObject();
    const QString id = conversation.value(QStringLiteral("id")).toVariant().toString();
    auto messages = [&] {
        return testing::await(api.request(base + "/" + id)).toObject().value(QStringLiteral("messages")).toArray();
    };
    // Fewer than three messages is taken to mean the conversation has not been seeded yet. Later
    // calls for the same language, from other widths or from chat-top, then add nothing.
    if (messages().size() < 3) {
        for (const QString& question : {l10n::tr("Wat is mijn winst dit jaar?", "What is my profit this year?", "ما هو ربحي هذا العام؟"),
                                        l10n::tr("Wat ontbreekt er?", "What is missing?", "ما الذي ينقص؟")})
            testing::await(api.request(base + "/" + id + "/messages", QStringLiteral("POST"), QJsonObject{{"message", question}}));
        // The invoice is uploaded as a document first. It is then attached through its id, so it
        // shows up as a message with a documentId payload.
        const QJsonObject document = testing::await(api.upload(business, PickedFile{QStringLiteral("factuur.pdf"), invoicePdf()}));
        testing::await(api.request(base + "/" + id + "/attachments", QStringLiteral("POST"),
                                   QJsonObject{{"documentId", document.value(QStringLiteral("id")).toVariant().toString()}}));
    }
    QString document;
    // The last message carrying a string documentId wins. If none carries one, the result is an
    // empty string.
    for (const QJsonValue& message : messages()) {
        const QJsonValue held = message.toObject().value(QStringLiteral("payload")).toObject().value(QStringLiteral("documentId"));
        if (held.isString()) document = held.toString();
    }
    return document;
}
}  // namespace documents_gallery

namespace review_gallery {
// A photographed till receipt: the printed lines drawn on paper and kept as the PNG's text, which
// the stand-in reads. Each text stays short so that it is stored uncompressed.
QByteArray receiptPhoto(const QString& number) {
    // The figures add up: 86.40 + 7.78 + 24.50 + 5.15 = 123.83. The invoice date is the day of the
    // run.
    const QStringList lines{"Soort: Factuur", "Leverancier: Groothandel Zonnig", "Factuurnummer: " + number,
                            "Factuurdatum: " + QDate::currentDate().toString(Qt::ISODate), "Netto 9%: 86,40",
                            "Btw 9%: 7,78", "Netto 21%: 24,50", "Btw 21%: 5,15", "Totaal: 123,83"};
    QImage paper(520, 740, QImage::Format_RGB32);
    paper.fill(QColor(0xFB, 0xFA, 0xF6));
    QPainter painter(&paper);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    QFont font = painter.font();
    font.setPixelSize(24);
    painter.setFont(font);
    // Nine lines at 64-pixel steps from y 70 end at 70 + 8 × 64 = 582, inside the 740-pixel-high
    // image.
    int y = 70;
    for (const QString& line : lines) {
        painter.drawText(40, y, line);
        y += 64;
    }
    painter.end();
    // Each line is stored under its own key, line0 to line8, with a trailing newline. The text
    // chunks are written along with the image when it is saved as PNG.
    for (int i = 0; i < lines.size(); ++i) paper.setText(QStringLiteral("line%1").arg(i), lines[i] + QLatin1Char('\n'));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    paper.save(&buffer, "PNG");
    return bytes;
}
// These are the ids of the business, the conversation and the uploaded document, all as text. The
// later review requests need all three together.
struct Uploaded {
    QString org, conversation, document;
};
// A receipt uploaded and attached to the conversation of the current language.
Uploaded upload(Api& api, const QString& number) {
    Uploaded made;
    made.org = account_gallery::firstBusiness(api).value(QStringLiteral("id")).toVariant().toString();
    const QString base = QStringLiteral("/organizations/") + made.org;
    made.conversation = testing::await(api.request(base + QStringLiteral("/conversations"), QStringLiteral("POST"),
                                                   QJsonObject{{"locale", l10n::code()}}))
                            .toObject().value(QStringLiteral("id")).toVariant().toString();
    made.document = testing::await(api.upload(made.org, PickedFile{QStringLiteral("bon.png"), receiptPhoto(number)}))
                        .value(QStringLiteral("id")).toVariant().toString();
    testing::await(api.request(base + QStringLiteral("/conversations/") + made.conversation + QStringLiteral("/attachments"),
                               QStringLiteral("POST"), QJsonObject{{"documentId", made.document}}));
    return made;
}
QJsonObject record(Api& api, const Uploaded& made) {
    return testing::await(api.request(QStringLiteral("/organizations/") + made.org + QStringLiteral("/conversations/") +
                                      made.conversation + QStringLiteral("/documents/") + made.document +
                                      QStringLiteral("/review")))
        .toObject();
}
// Books the proposal of the document without the card: invoice, draft, link and, when asked, the approval.
void book(Api& api, const Uploaded& made, bool approve) {
    const QJsonObject proposal =
        record(api, made).value("analysis").toObject().value("proposal").toObject().value("proposal").toObject();
    const QString base = QStringLiteral("/organizations/") + made.org;
    QJsonArray lines;
    // Each proposed line becomes an invoice line with the fixed description "Inkopen" and the
    // proposal's single expense account. Only net, VAT and tax code are taken from the line
    // itself.
    for (const QJsonValue& line : proposal.value("lines").toArray())
        lines.append(QJsonObject{{"description", "Inkopen"}, {"expenseAccountId", proposal.value("accountId")},
                                 {"net", line.toObject().value("net")}, {"vat", line.toObject().value("vat")},
                                 {"taxCode", line.toObject().value("taxCode")}});
    const QJsonObject body{{"documentId", made.document}, {"supplier", proposal.value("supplier")},
                           {"invoiceNumber", proposal.value("invoiceNumber")}, {"invoiceDate", proposal.value("invoiceDate")},
                           {"net", proposal.value("net")}, {"vat", proposal.value("vat")},
                           {"gross", proposal.value("gross")}, {"lines", lines}};
    // The steps run in sequence. The invoice gives the id that the draft needs, and the draft
    // gives the journal entry id used for linking and approval.
    const QString invoice = testing::await(api.request(base + "/invoices", "POST", body)).toObject().value("id").toString();
    const QString entry =
        testing::await(api.request(base + "/invoices/" + invoice + "/draft", "POST")).toObject().value("id").toString();
    const QString journal = base + "/conversations/" + made.conversation + "/journals/" + entry;
    testing::await(api.request(journal + "/link", "POST", QJsonObject()));
    // The record is read again right before approval, so the revision sent is the one after
    // linking. The idempotency key is built from the document id, so it is the same for every
    // approval of that document.
    if (approve)
        testing::await(api.request(journal + "/approve", "POST",
                                   QJsonObject{{"revision", record(api, made).value("revision")},
                                               {"idempotencyKey", "gallery-" + made.document}}));
}
// The card as the chat shows it, under the messages: a column on the page background.
QWidget* card(Api& api, const Uploaded& made) {
    // The scroll area resizes its content to fit the view. The card sits in a 720-wide centred
    // column with 24-pixel margins and a stretch under it, as under the chat's messages.
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    // The Review gets an empty callback, and the false flag is passed as it stands.
    column->addWidget(centredColumn(new Review(api, made.org, made.conversation, record(api, made), [] {}, false), 720));
    column->addStretch(1);
    area->setWidget(page);
    return area;
}
}  // namespace review_gallery

std::vector<GalleryScreen> galleryScreens() {
    std::vector<GalleryScreen> screens;
    // The start screen needs no account and no service data. It is the only entry with the number
    // 1200 and no action.
    screens.push_back({"start", "", [](Api&, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return new BrandStart;
                       }, 1200});
    screens.push_back({"sign-in", "", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return screenFactories().signIn(api, [](const QJsonObject&) {}, [] {}, std::nullopt);
                       }});
    screens.push_back({"set-password", "", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           // The token is 64 copies of 'a'. The page is pushed and nullptr
                           // returned.
                           stack.push(screenFactories().setPassword(api, QString(64, QLatin1Char('a'))));
                           return nullptr;
                       }});
    screens.push_back({"sign-in-reset", "", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return screenFactories().signIn(api, [](const QJsonObject&) {}, [] {}, std::nullopt);
                       }, 400, [](QWidget& window) { click(window, "toggleReset"); }});
    screens.push_back({"two-step", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           stack.push(new TwoStepPage(api));
                           return nullptr;
                       }, 600, [](QWidget& window) { click(window, "turnOn"); }, 800});
    screens.push_back({"passkeys", "twee@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           stack.push(new PasskeysPage(api));
                           return nullptr;
                       }, 600});
    screens.push_back({"security-setup", "office@quorvel.test",
                       [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           stack.push(new SecuritySetupPage(api, true));
                           return nullptr;
                       }});
    screens.push_back({"home", "demo@quorvel.test", [](Api& api, testing::ServiceProcess& service, PageStack&) -> QWidget* {
                           return home(api, service);
                       }, 800});
    screens.push_back({"home-personal", "demo@quorvel.test",
                       [](Api& api, testing::ServiceProcess& service, PageStack&) -> QWidget* {
                           QJsonObject org = businessWithOverview(api, service);
                           // The copy of the business is marked PERSONAL_PILOT before the home is
                           // built, so the home sees that legal form without any change on the
                           // service.
                           org.insert(QStringLiteral("legal_form"), QStringLiteral("PERSONAL_PILOT"));
                           const QJsonArray documents{
                               QJsonObject{{"id", 1}, {"original_name", "bon-buurtsuper-de-hoek.jpg"}, {"ai_state", "READY_FOR_REVIEW"}},
                               QJsonObject{{"id", 2}, {"original_name", "energie-december.pdf"}, {"ai_state", "PROCESSING"}}};
                           // A list of two documents is planted for GET on this business's
                           // documents path: one ready for review and one still processing.
                           service.fault(QStringLiteral("/organizations/") + org.value(QStringLiteral("id")).toVariant().toString() +
                                             QStringLiteral("/documents"),
                                         200, documents, 1, QStringLiteral("GET"));
                           return screenFactories().home(api, org, [] {}, {});
                       }, 800});
    screens.push_back({"account-menu", "demo@quorvel.test",
                       [](Api& api, testing::ServiceProcess& service, PageStack&) -> QWidget* { return home(api, service); },
                       800, [](QWidget& window) { click(window, "accountMenu"); }, 300});
    screens.push_back({"withdrawable-sheet", "demo@quorvel.test",
                       [](Api& api, testing::ServiceProcess& service, PageStack&) -> QWidget* { return home(api, service); },
                       800,
                       [](QWidget& window) {
                           // The card is clicked first and the figure second. If either one is not
                           // visible, its click is skipped and nothing fails.
                           clickCard(window, "withdrawable");
                           clickCard(window, "withdrawableFigure");
                       },
                       300});
    screens.push_back({"account", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           stack.push(new AccountPage(api, account_gallery::firstBusiness(api)));
                           return nullptr;
                       }, 800});
    screens.push_back({"account-office", "office@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           // An empty business object is passed here. That is how this entry
                           // differs from "account", which passes the first business.
                           stack.push(new AccountPage(api, QJsonObject()));
                           return nullptr;
                       }, 800});
    screens.push_back({"account-reminders", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return account_gallery::alone(new AccountReminders(api));
                       }, 600});
    screens.push_back({"dpa-card", "demo@quorvel.test", [](Api& api, testing::ServiceProcess& service, PageStack&) -> QWidget* {
                           const QJsonObject org = account_gallery::firstBusiness(api);
                           // As a business sees it when a new version of the agreement is out.
                           service.fault(QStringLiteral("/organizations/") + QString::number(org.value("id").toInteger()) +
                                             QStringLiteral("/agreements"),
                                         200, QJsonObject{{"dpa", QJsonObject{{"accepted", false}, {"version", 2}}}}, 1,
                                         QStringLiteral("GET"));
                           return account_gallery::alone(new DpaConsentCard(api, org));
                       }, 600});
    // The VAT filing guide of the test books' first quarter, two sources' sheets, the monthly chart
    // and a report as PDF.
    screens.push_back({"vat-guide", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           const QJsonObject record =
                               testing::await(api.request(QStringLiteral("/organizations/%1/vat/2026-02-15").arg(vat_gallery::org(api))))
                                   .toObject();
                           stack.push(new VatFilingGuide(record, [] {}));
                           return nullptr;
                       }, 400});
    // The factory returns nullptr and pushes nothing. The sheet only appears when the action opens
    // it over the empty stack.
    screens.push_back({"source-sheet-bank", "", [](Api&, testing::ServiceProcess&, PageStack&) -> QWidget* { return nullptr; },
                       100, [](QWidget& window) { vat_gallery::sheet(window, "BANK_STATEMENT"); }, 300});
    screens.push_back({"source-sheet-letter", "", [](Api&, testing::ServiceProcess&, PageStack&) -> QWidget* { return nullptr; },
                       100, [](QWidget& window) { vat_gallery::sheet(window, "YEAR_ACCOUNTS"); }, 300});
    screens.push_back({"profit-chart", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return account_gallery::alone(
                               new ProfitChart(api, vat_gallery::org(api), BookPeriod{"2025-10-01", "2026-03-31", "custom"}));
                       }, 800});
    screens.push_back({"report-pdf", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return account_gallery::alone(vat_gallery::reportPage(api));
                       }, 300});
    screens.push_back({"address-empty", "", [](Api&, testing::ServiceProcess& service, PageStack& stack) -> QWidget* {
                           return account_gallery::addressPage(service, stack, QString());
                       }});
    screens.push_back({"address-chosen", "", [](Api&, testing::ServiceProcess& service, PageStack& stack) -> QWidget* {
                           // This is the same page as address-empty, but the field starts with a
                           // chosen address.
                           return account_gallery::addressPage(service, stack, QStringLiteral("Lindelaan 8, 3511AB Utrecht"));
                       }});
    screens.push_back({"address-suggestions", "", [](Api&, testing::ServiceProcess& service, PageStack& stack) -> QWidget* {
                           return account_gallery::addressPage(service, stack, QString());
                       }, 400, [](QWidget& window) { account_gallery::typeInto(window, "addressSearch", QStringLiteral("Molenweg")); },
                       900});
    screens.push_back({"address-manual", "", [](Api&, testing::ServiceProcess& service, PageStack& stack) -> QWidget* {
                           // The address search path answers 503. The action then types into the
                           // postcode and house-number fields instead of the search.
                           service.fault(QStringLiteral("/bzk/locatieserver/search/v3_1/free"), 503);
                           return account_gallery::addressPage(service, stack, QString());
                       }, 400, [](QWidget& window) {
                           account_gallery::typeInto(window, "postcode", QStringLiteral("1234 AB"));
                           account_gallery::typeInto(window, "houseNumber", QStringLiteral("12"));
                       }, 900});
    screens.push_back({"team", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           stack.push(new TeamPage(api, account_gallery::firstBusiness(api)));
                           return nullptr;
                       }, 800});
    // The archive of a bakery, and an invoice of two pages in the viewer.
    screens.push_back({"archive", "demo@quorvel.test", [](Api& api, testing::ServiceProcess& service, PageStack& stack) -> QWidget* {
                           const QString business = archive_gallery::org(api);
                           // The planted archive answers GET on this business's archive path, so
                           // the page shows the bakery's seven documents.
                           service.fault(QStringLiteral("/organizations/") + business + QStringLiteral("/archive"), 200,
                                         archive_gallery::archive(), 1, QStringLiteral("GET"));
                           stack.push(new ArchivePage(api, business));
                           return nullptr;
                       }, 800});
    screens.push_back({"document-viewer", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           // The platform's PDF rasterizer is set before the viewer is built. The
                           // setting stays for the rest of the run.
                           platform().pdf_ = desktopPdfRasterizer();
                           const QString business = archive_gallery::org(api);
                           // archive_gallery::invoice uploads only the first time for each
                           // business. Later languages and widths reuse the cached record.
                           stack.push(new DocumentViewer(api, business, archive_gallery::invoice(api, business)));
                           return nullptr;
                       }, 1500});
    // The books, each on its own, against the test seed's books (the period: this year).
    screens.push_back({"book-purchases", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return new PurchasesBook(api, ledger_gallery::org(api));
                       }, 800});
    screens.push_back({"book-sales", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return new SalesBook(api, ledger_gallery::org(api));
                       }, 800});
    screens.push_back({"book-bank", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return new BankBook(api, ledger_gallery::org(api));
                       }, 800});
    screens.push_back({"book-ledger", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return new LedgerBook(api, ledger_gallery::org(api));
                       }, 800});
    screens.push_back({"book-account", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           // The book is opened for account code 1100, labelled "Bank", and pushed
                           // as a page.
                           stack.push(new AccountBook(api, ledger_gallery::org(api), QStringLiteral("1100"), QStringLiteral("Bank")));
                           return nullptr;
                       }, 800});
    screens.push_back({"book-journal", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return new JournalBook(api, ledger_gallery::org(api));
                       }, 800, ledger_gallery::openEntries, 100});
    screens.push_back({"book-pnl", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return new ProfitLossBook(api, ledger_gallery::org(api));
                       }, 3000});
    screens.push_back({"book-balance", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return new BalanceBook(api, ledger_gallery::org(api));
                       }, 800});
    screens.push_back({"book-vat", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           auto* vat = new VatBook(api, ledger_gallery::org(api));
                           // The VAT book is moved to the day 2025-12-15 before it is returned.
                           vat->setDay(QDate(2025, 12, 15));
                           return vat;
                       }, 800});
    screens.push_back({"shell-ledger", "demo@quorvel.test",
                       [](Api& api, testing::ServiceProcess& service, PageStack&) -> QWidget* { return home(api, service); },
                       800, [](QWidget& window) { click(window, "section:ledger"); }, 800});
    // The review card: the proposal, the form (after "Edit"), a draft waiting for approval, and posted.
    screens.push_back({"review-proposal", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           // Each review entry uploads with a number of its own (GZ-5101 to
                           // GZ-5104), so the four cards never share a document.
                           return review_gallery::card(api, review_gallery::upload(api, "GZ-5101"));
                       }, 1200});
    screens.push_back({"review-form", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return review_gallery::card(api, review_gallery::upload(api, "GZ-5102"));
                       }, 1200, [](QWidget& window) { click(window, "editProposal"); }, 200});
    screens.push_back({"review-draft", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           const auto made = review_gallery::upload(api, "GZ-5103");
                           // The document is booked without approval, so the card shows a draft.
                           review_gallery::book(api, made, false);
                           return review_gallery::card(api, made);
                       }, 1200});
    screens.push_back({"review-posted", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           const auto made = review_gallery::upload(api, "GZ-5104");
                           // The document is booked with approval, so the card shows it posted.
                           review_gallery::book(api, made, true);
                           return review_gallery::card(api, made);
                       }, 1200});
    // Sales statements: one to book with the all-food box, one needing review, one booked.
    screens.push_back({"sales-statements", "demo@quorvel.test",
                       [](Api& api, testing::ServiceProcess& service, PageStack& stack) -> QWidget* {
                           const QString business = documents_gallery::org(api);
                           // The three statements are planted for GET on this business's
                           // sales-statements path, replacing whatever the service would list.
                           service.fault(QStringLiteral("/organizations/") + business + QStringLiteral("/sales-statements"), 200,
                                         documents_gallery::statements(), 1, QStringLiteral("GET"));
                           stack.push(new SalesStatementsPage(api, business));
                           return nullptr;
                       }, 800});
    // The chat: answers with figure cards and a next step, an attached invoice and its review card.
    screens.push_back({"chat", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           const QString business = documents_gallery::org(api);
                           // The seeded conversation's document id is handed to the Chat, and the
                           // action then scrolls every visible scroll area to its end.
                           const QString document = documents_gallery::conversationWithInvoice(api, business);
                           stack.push(new Chat(api, business, false, true, false, false, document));
                           return nullptr;
                       }, 2500, [](QWidget& window) {
                           // Down to the review card under the messages.
                           for (auto* area : window.findChildren<QScrollArea*>())
                               if (area->isVisible()) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                       }, 100});
    screens.push_back({"chat-top", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           const QString business = documents_gallery::org(api);
                           // This call seeds the conversation if needed, but its document id is
                           // not used. The Chat gets std::nullopt and the action scrolls back to
                           // the top.
                           documents_gallery::conversationWithInvoice(api, business);
                           stack.push(new Chat(api, business, false, false, false, false, std::nullopt));
                           return nullptr;
                       }, 1500, [](QWidget& window) {
                           for (auto* area : window.findChildren<QScrollArea*>())
                               if (area->isVisible()) area->verticalScrollBar()->setValue(0);
                       }, 100});
    // The review card: the proposal, the form (after "Edit"), a draft waiting for approval, and posted.
    return screens;
}

}  // namespace quorvel
