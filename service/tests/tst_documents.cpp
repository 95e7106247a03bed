// Documents from upload to the books: the simulated reading follows its documented rule, the
// archive, proposals from a supplier's history, one purchase invoice per document, approvals that
// post once per key and refuse a stale revision, posted invoices in the purchases book, the journal
// and the VAT return, reject and undo, downloads under a safe name, another business's ids refused,
// the assistant's answers from the books, and sales statements with their checks and booking.
#include "books.h"
#include "crypto.h"
#include "home.h"
#include "reading.h"
#include "review.h"
#include "schema.h"
#include "store.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

#include <zip.h>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// A PDF whose text lines are the given ones, as an invoice printer would write them.
std::string pdfWith(const std::vector<std::string>& lines) {
    // Each given line becomes one parenthesised Tj string followed by T*. T* moves down by the
    // 14-point leading set with TL, so every line gets its own row.
    std::string text = "BT /F1 10 Tf 50 780 Td 14 TL\n";
    for (const auto& line : lines) text += "(" + line + ") Tj T*\n";
    text += "ET\n";
    // /Length is the byte count of the finished text object, trailing newline included, so it
    // covers exactly what lies between "stream" and "endstream".
    return "%PDF-1.4\n1 0 obj\n<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text +
           "endstream\nendobj\ntrailer\n<< >>\n%%EOF\n";
}

std::string invoicePdf(const std::string& supplier, const std::string& number, const std::string& date,
                       const std::vector<std::string>& amounts, const std::string& kind = "Factuur") {
    // These are the four labelled header lines: kind, supplier, number and date. The kind defaults
    // to an invoice, and the receipt rows pass the till-receipt label instead.
    std::vector<std::string> lines = {"Soort: " + kind, "Leverancier: " + supplier, "Factuurnummer: " + number,
                                      "Factuurdatum: " + date};
    // The amount lines follow the headers in the order given, so each test decides which rates and
    // totals appear.
    lines.insert(lines.end(), amounts.begin(), amounts.end());
    return pdfWith(lines);
}

// Bytes of a PDF that the hash rule reads with h[0] % 16 == `bucket` (0 unreadable, 1 limit
// reached, 2 or more read).
std::string hashedPdf(int bucket) {
    // This tries i = 0, 1, 2, … and returns the first variant whose hash lands in the bucket, so a
    // bucket always gives the same bytes and the same reading. The first two hex digits are the
    // hash's first byte, and modulo 16 keeps its low four bits.
    for (int i = 0;; ++i) {
        const std::string bytes = "%PDF-1.4\n% scan " + std::to_string(i) + "\n%%EOF\n";
        if (std::stoi(sha256Hex(bytes).substr(0, 2), nullptr, 16) % 16 == bucket) return bytes;
    }
}

// A missing member, or one that is not an integer, reads as 0. This lets tests subtract a before
// value from an after value even when a VAT box has no figure yet.
std::int64_t centsOf(const json& object, const char* key) {
    const json value = memberOf(object, key);
    return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

// Returns "" for a missing member or one that is not a string. The rows with no supplier or gross
// rely on this to match their empty columns.
std::string textOf(const json& object, const char* key) {
    const json value = memberOf(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// The owner of the test seed's first business, its base path and a conversation in Dutch.
struct Business {
    // The fixture is held by reference, so a Business must not outlive the ServiceFixture it was
    // built on.
    ServiceFixture& f;
    std::string token;
    // The prefix "/organizations/<id>". Tests take the id back with substr(15), 15 being the
    // length of "/organizations/".
    std::string base;
    // The Dutch conversation made at construction. Tests may replace it, so that drafts are linked
    // and approved in another conversation.
    std::string conv;

    explicit Business(ServiceFixture& fixture, const std::string& email = "demo@quorvel.test") : f(fixture) {
        token = f.signIn(email);
        const Reply orgs = f.call("GET", "/organizations", nullptr, token);
        // With no organizations, the id falls back to 0 and the base becomes "/organizations/0";
        // the constructor itself does not fail.
        const json first = orgs.body.is_array() && !orgs.body.empty() ? orgs.body[0] : json::object();
        base = "/organizations/" + std::to_string(first.value("id", std::int64_t{0}));
        // oneConversationPerLanguage shows that a second nl request returns this same id.
        conv = textOf(f.call("POST", base + "/conversations", {{"locale", "nl"}}, token).body, "id");
    }

    // Adds the business prefix and the owner's token, so the paths in tests start below the
    // organization.
    Reply call(const std::string& method, const std::string& path, const json& body = nullptr) {
        return f.call(method, base + path, body, token);
    }

    // Uploads a file for the chat; the new document's id as text.
    std::string upload(const std::string& bytes, const std::string& name = "factuur.pdf") {
        // Any status other than 201 gives "", which tests catch by checking the id or through the
        // calls that follow.
        const Reply reply = f.upload(base + "/documents?workflow=chat", token, name, bytes);
        return reply.status == 201 ? std::to_string(reply.member("id").get<std::int64_t>()) : std::string();
    }

    // The document's review within this conversation. Tests read its analysis, invoice, journal
    // and revision members.
    json review(const std::string& doc) { return call("GET", "/conversations/" + conv + "/documents/" + doc + "/review").body; }

    // Creates the invoice and its draft and links it: the journal entry's id ("" when refused).
    std::string draft(const json& invoice) {
        // Three steps in order: create the invoice, make its draft journal, then link that journal
        // to the conversation. Approving a journal that was never linked is refused with
        // NOT_LINKED. The link's reply is not checked.
        const Reply created = call("POST", "/invoices", invoice);
        if (created.status != 201) return {};
        const Reply draft = call("POST", "/invoices/" + textOf(created.body, "id") + "/draft", json::object());
        const std::string journal = textOf(draft.body, "id");
        call("POST", "/conversations/" + conv + "/journals/" + journal + "/link", json::object());
        return journal;
    }

    Reply approve(const std::string& journal, const json& revision, const std::string& key) {
        // A null revision leaves the member out entirely, which is how approvalRefusals gets
        // REVISION_REQUIRED. An empty key is still sent as it is.
        json body = {{"idempotencyKey", key}};
        if (!revision.is_null()) body["revision"] = revision;
        return call("POST", "/conversations/" + conv + "/journals/" + journal + "/approve", body);
    }

    // Scans the chart of accounts by code and returns the id as JSON, or null when no account has
    // that code.
    json accountId(const std::string& code) {
        for (const json& a : call("GET", "/accounts").body)
            if (textOf(a, "code") == code) return a["id"];
        return nullptr;
    }

    // The VAT return of the period containing the day, keyed by box. Tests compare 5b, and a box's
    // "vat" member, before and after a posting.
    json vatCents(const std::string& day) { return memberOf(call("GET", "/vat/" + day).body, "cents"); }
};

// A one-line purchase invoice in euros, with invoice and VAT date both 2026-03-10. The single line
// carries the whole net and VAT on the given account and tax code, so header and line agree unless
// a test changes one of them.
json invoiceBody(const std::string& doc, const json& account, const std::string& net, const std::string& vat,
                 const std::string& gross, const std::string& taxCode, const std::string& number = "INV-1") {
    return {{"documentId", doc},   {"supplier", "Leverancier Test"}, {"invoiceNumber", number},
            {"invoiceDate", "2026-03-10"}, {"vatDate", "2026-03-10"}, {"currency", "EUR"},
            {"net", net},          {"vat", vat},                     {"gross", gross},
            {"lines", {{{"description", "Inkopen"}, {"expenseAccountId", account}, {"net", net}, {"vat", vat},
                        {"taxCode", taxCode}}}}};
}

const auto kMarch16 = std::chrono::system_clock::from_time_t(1'773'662'400);  // 2026-03-16T12:00:00Z

// One file of a ZIP archive, read with libzip; "" when it is not there.
std::string zippedFile(const std::string& bytes, const std::string& name) {
    std::string content;
    zip_error_t error;
    zip_error_init(&error);
    // freep 0 leaves the buffer owned by `bytes`, which lives for the whole call, so libzip reads
    // it in place and never frees it.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        // When opening fails, the source still belongs to the caller and is freed here. Once
        // zip_open_from_source succeeds, the archive owns the source and zip_close releases it.
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return content;
    }
    zip_stat_t st;
    if (zip_stat(archive, name.c_str(), 0, &st) == 0) {
        // The entry's uncompressed size from zip_stat sizes the buffer. A failed or short read
        // empties it again, so a caller gets "" both for a missing entry and for an unreadable
        // one.
        content.assign(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
        if (!file || zip_fread(file, content.data(), st.size) != static_cast<zip_int64_t>(st.size)) content.clear();
        if (file) zip_fclose(file);
    }
    // Closing an archive opened read-only writes nothing back.
    zip_close(archive);
    zip_error_fini(&error);
    return content;
}

// The last day of the month `offset` months after the month of `day`.
Day monthEnd(const Day& day, int offset) {
    // Months are counted from January of the day's year. For 10 March 2026 with offset 9, index =
    // 2 + 9 = 11, giving 1 December 2026; offset 10 gives index 12, which is January 2027.
    const int index = day.month - 1 + offset;
    const Day first{day.year + index / 12, index % 12 + 1, 1};
    // first.month % 12 + 1 wraps December to January, and the year goes up by one exactly then.
    // One day back from the next month's first is the month's last day, 28 or 29 for February.
    const int next = first.month % 12 + 1;
    return Day{first.year + (first.month == 12), next, 1}.plusDays(-1);
}

// A body that is not an array, such as an error reply, counts as zero matches instead of throwing.
int countIn(const json& list, const std::function<bool(const json&)>& match) {
    int n = 0;
    if (list.is_array())
        for (const json& item : list)
            if (match(item)) ++n;
    return n;
}

}  // namespace

// Each test runs against a fresh ServiceFixture. QtTest calls init before and cleanup after every
// test function and every data row, so seeded books, pinned clocks and direct store edits never
// carry over.
class DocumentsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;

private slots:
    void init() { fx = std::make_unique<ServiceFixture>(); }
    void cleanup() { fx.reset(); }

    // ------------------------------------------------------------------------------------------
    // The reading

    void readingFollowsItsRule_data() {
        // Each row gives the file's bytes and the expected reading: its state and kind, plus
        // supplier and gross as text, left empty where the reading holds none.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("gross");
        auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
        // Amounts are printed the Dutch way, with a comma before the cents and a dot for
        // thousands. The reading must return the gross as 1090.00, and the purchase invoice check
        // turns the printed "4 maart 2026" into 2026-03-04.
        QTest::newRow("printed invoice") << bytes(invoicePdf("Meelfabriek De Molen", "MDM-1", "4 maart 2026",
                                                             {"Netto 9%: € 1.000,00", "Btw 9%: € 90,00", "Totaal: € 1.090,00"}))
                                         << "READ" << "PURCHASE_INVOICE" << "Meelfabriek De Molen" << "1090.00";
        QTest::newRow("printed receipt") << bytes(invoicePdf("Buurtsuper De Hoek", "BON-7", "03-03-2026",
                                                             {"Netto 9%: 10,00", "Btw 9%: 0,90", "Totaal: 10,90"}, "Kassabon"))
                                         << "READ" << "RECEIPT" << "Buurtsuper De Hoek" << "10.90";
        // A sales report carries no supplier or gross member, so both columns stay empty and
        // textOf gives "" for them.
        QTest::newRow("printed sales report") << bytes(pdfWith({"Soort: Omzetrapport", "Omzet incl. btw: 100,00"}))
                                              << "READ" << "SALES_REPORT" << "" << "";
        // Bytes that are neither a PDF nor an image fail outright, whatever their hash.
        QTest::newRow("not a document") << bytes("just some text, no PDF or image") << "FAILED" << "OTHER" << "" << "";
        // Bucket 0 of the hash rule marks a scan as unreadable and bucket 1 as over the reading
        // limit. Neither yields a kind, so both read as OTHER.
        QTest::newRow("unreadable scan") << bytes(hashedPdf(0)) << "FAILED" << "OTHER" << "" << "";
        QTest::newRow("reading limit reached") << bytes(hashedPdf(1)) << "LIMIT_REACHED" << "OTHER" << "" << "";
    }
    void readingFollowsItsRule() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, state);
        QFETCH(QString, kind);
        QFETCH(QString, supplier);
        QFETCH(QString, gross);
        // The reading is called directly, without the service, with 20 March 2026 as its day.
        const Reading reading = readDocument(bytes.toStdString(), Day{2026, 3, 20});
        QCOMPARE(reading.state, state.toStdString());
        QCOMPARE(reading.kind, kind.toStdString());
        QCOMPARE(textOf(reading.result, "supplier"), supplier.toStdString());
        QCOMPARE(textOf(reading.result, "gross"), gross.toStdString());
        // Only the purchase invoice row's date is checked, because the receipt prints a different
        // day.
        if (kind == "PURCHASE_INVOICE") QCOMPARE(textOf(reading.result, "invoiceDate"), std::string("2026-03-04"));
    }

    void printedDatesAreNormalised_data() {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("date");
        // Dates the reading understands come out as ISO. Anything else is kept exactly as printed
        // rather than refused or guessed: an impossible day, an English month name, or numbers too
        // large for a date.
        QTest::newRow("ISO") << "2026-03-04" << "2026-03-04";
        QTest::newRow("day-month-year") << "4-3-2026" << "2026-03-04";
        QTest::newRow("with slashes") << "04/03/2026" << "2026-03-04";
        QTest::newRow("Dutch month name") << "4 maart 2026" << "2026-03-04";
        QTest::newRow("no such day") << "31-02-2026" << "31-02-2026";
        QTest::newRow("English month name") << "4 march 2026" << "4 march 2026";
        QTest::newRow("huge numbers") << "99999999999-1-2026" << "99999999999-1-2026";
    }
    void printedDatesAreNormalised() {
        QFETCH(QString, printed);
        QFETCH(QString, date);
        // Only the printed date varies between rows. The single total keeps the document readable
        // as an invoice.
        const Reading reading = readDocument(invoicePdf("Leverancier Test", "X-1", printed.toStdString(), {"Totaal: 1,00"}),
                                             Day{2026, 3, 20});
        QCOMPARE(textOf(reading.result, "invoiceDate"), date.toStdString());
    }

    // The client sends every file as "invoice.jpg": the name follows what the file is.
    void uploadedNamesFollowTheFileKind_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("kept");
        // The upload sniffs the content. PDF content gets .pdf in place of .jpg, and a PNG with no
        // extension gets .png added. A JPEG already ending in .JPEG keeps its name and its case,
        // and content that is not recognised keeps the name sent.
        QTest::newRow("a PDF sent as a photo") << QByteArray("%PDF-1.4\n%%EOF\n") << "invoice.jpg" << "invoice.pdf";
        // The explicit size of 12 covers the eight-byte PNG signature and four more bytes.
        QTest::newRow("a PNG without extension") << QByteArray("\x89PNG\r\n\x1a\n0000", 12) << "bon" << "bon.png";
        QTest::newRow("a JPEG as .jpeg") << QByteArray("\xFF\xD8\xFF\xE0 jfif") << "foto.JPEG" << "foto.JPEG";
        QTest::newRow("anything else") << QByteArray("plain text") << "notitie.txt" << "notitie.txt";
    }
    void uploadedNamesFollowTheFileKind() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sent);
        QFETCH(QString, kept);
        Business a(*fx);
        // This calls the fixture's upload directly so that the sent name can vary;
        // Business::upload always passes a name of its own.
        const Reply reply = fx->upload(a.base + "/documents?workflow=chat", a.token, sent.toStdString(), bytes.toStdString());
        QCOMPARE(reply.status, 201);
        // The kept name comes back as fileName in the upload's reply.
        QCOMPARE(textOf(reply.body, "fileName"), kept.toStdString());
    }

    // The same bytes read the same way, through the service too; an unlabelled scan reads as one of
    // the fictitious suppliers, with totals that add up.
    void readingIsDeterministic() {
        Business a(*fx);
        // Bucket 7 lies past the unreadable and limit buckets, so the scan is read. With no
        // labelled lines, its values come from the provider the review reports.
        const std::string scan = hashedPdf(7);
        // The same bytes uploaded twice make two documents with different ids, so the comparison
        // below is between two separate readings, not one record read twice.
        const std::string first = a.upload(scan), second = a.upload(scan);
        QVERIFY(!first.empty() && !second.empty() && first != second);
        const json one = memberOf(a.review(first)["analysis"], "result");
        const json two = memberOf(a.review(second)["analysis"], "result");
        QCOMPARE_JSON(one, two);
        QCOMPARE(textOf(a.review(first)["analysis"], "provider"), std::string("synthetic-mock"));
        QVERIFY(!textOf(one, "supplier").empty());
        // Net plus VAT must equal gross to the cent. The parsed values are dereferenced, so all
        // three amounts must parse.
        QCOMPARE(*parseDecimalCents(textOf(one, "net")) + *parseDecimalCents(textOf(one, "vat")),
                 *parseDecimalCents(textOf(one, "gross")));
        // And again on request: still the same.
        const Reply again = a.call("POST", "/documents/" + first + "/analyze", json::object());
        QCOMPARE(again.status, 200);
        QCOMPARE_JSON(memberOf(again.body, "result"), one);
    }

    // ------------------------------------------------------------------------------------------
    // Proposals

    void proposalFollowsTheSupplier_data() {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QString>("accountCode");
        QTest::addColumn<QString>("taxCode");
        // The test books hold MF-1001 of Meelfabriek Holland on 7000 with 9% input VAT.
        QTest::newRow("earlier supplier") << "Meelfabriek Holland" << "SUPPLIER_HISTORY" << "7000" << "INPUT_9";
        // The history match ignores case, as this row shows. A supplier with no earlier invoice
        // falls back to a proposal by category on 4900.
        QTest::newRow("earlier supplier, other case") << "MEELFABRIEK HOLLAND" << "SUPPLIER_HISTORY" << "7000" << "INPUT_9";
        QTest::newRow("new supplier") << "Nieuwe Leverancier" << "CATEGORY" << "4900" << "INPUT_9";
    }
    void proposalFollowsTheSupplier() {
        QFETCH(QString, supplier);
        QFETCH(QString, basis);
        QFETCH(QString, accountCode);
        QFETCH(QString, taxCode);
        Business a(*fx);
        // The upload goes through the chat workflow, so the proposal is there as soon as the
        // upload returns.
        const std::string doc = a.upload(invoicePdf(supplier.toStdString(), "X-1", "2026-03-05",
                                                    {"Netto 9%: 200,00", "Btw 9%: 18,00", "Totaal: 218,00"}));
        const Reply state = a.call("GET", "/documents/" + doc + "/proposal");
        QCOMPARE(state.status, 200);
        QCOMPARE(textOf(state.body, "state"), std::string("PROPOSED"));
        const json proposal = state.member("proposal");
        QCOMPARE(textOf(proposal, "basis"), basis.toStdString());
        QCOMPARE(textOf(proposal, "accountCode"), accountCode.toStdString());
        QCOMPARE(textOf(proposal, "taxCode"), taxCode.toStdString());
        QCOMPARE(textOf(proposal, "gross"), std::string("218.00"));
        QCOMPARE(textOf(proposal, "invoiceDate"), std::string("2026-03-05"));
        // The proposal also carries the account's id, which must equal the chart's id for the same
        // code.
        QCOMPARE_JSON(proposal["accountId"], a.accountId(accountCode.toStdString()));
    }

    // Two VAT rates on one invoice: one proposal line per rate, which book as they are.
    void proposalLinesBookAsProposed() {
        Business a(*fx);
        // Two rates: 312.40 + 86.50 = 398.90 net and 28.12 + 18.17 = 46.29 VAT, for a total of
        // 445.19.
        const std::string doc = a.upload(invoicePdf("Groothandel Van der Berg", "GVB-1", "2026-03-06",
                                                    {"Netto 9%: 312,40", "Btw 9%: 28,12", "Netto 21%: 86,50",
                                                     "Btw 21%: 18,17", "Totaal: 445,19"}));
        // The proposal sits two levels down. analysis.proposal holds its state, and its own
        // proposal member holds the figures and the lines.
        const json proposal = memberOf(memberOf(a.review(doc)["analysis"], "proposal"), "proposal");
        QCOMPARE(proposal["lines"].size(), std::size_t(2));
        // The header totals are the sums of both lines. The single INPUT_9 line built here is then
        // replaced by one line per proposed rate.
        json body = invoiceBody(doc, proposal["accountId"], "398.90", "46.29", "445.19", "INPUT_9", "GVB-1");
        body["lines"] = json::array();
        for (const json& line : proposal["lines"])
            body["lines"].push_back({{"description", "Inkopen"}, {"expenseAccountId", proposal["accountId"]},
                                     {"net", line["net"]}, {"vat", line["vat"]}, {"taxCode", line["taxCode"]}});
        const json before = a.vatCents("2026-03-06");
        const std::string journal = a.draft(body);
        QVERIFY(!journal.empty());
        QCOMPARE(a.approve(journal, a.review(doc)["revision"], "key-lines").status, 200);
        // Both rates count in box 5b, so it rises by 2812 + 1817 = 4629 cents.
        QCOMPARE(centsOf(a.vatCents("2026-03-06"), "5b") - centsOf(before, "5b"), std::int64_t{2812 + 1817});
    }

    // ------------------------------------------------------------------------------------------
    // Invoices and approvals

    // A retry after a partial failure must find the invoice already made, not make a second one.
    void oneInvoicePerDocument() {
        Business a(*fx);
        const std::string doc = a.upload(invoicePdf("Leverancier Test", "INV-1", "2026-03-10",
                                                    {"Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"}));
        const json body = invoiceBody(doc, a.accountId("4300"), "100.00", "21.00", "121.00", "INPUT_21");
        // The same body is sent twice. The first call creates the invoice, and the second answers
        // 409 INVOICE_EXISTS instead of making another.
        const Reply first = a.call("POST", "/invoices", body);
        QCOMPARE(first.status, 201);
        const Reply second = a.call("POST", "/invoices", body);
        QCOMPARE(second.status, 409);
        QCOMPARE(second.message(), std::string("INVOICE_EXISTS"));
        // The review names the one invoice, so the next try continues from it.
        QCOMPARE(textOf(a.review(doc)["invoice"], "id"), textOf(first.body, "id"));
        // Once approved, the purchases book lists it once.
        const std::string journal = textOf(a.call("POST", "/invoices/" + textOf(first.body, "id") + "/draft", json::object()).body, "id");
        a.call("POST", "/conversations/" + a.conv + "/journals/" + journal + "/link", json::object());
        QCOMPARE(a.approve(journal, a.review(doc)["revision"], "k-one").status, 200);
        // The whole year's book is searched, so any second copy of INV-1 would show up in the
        // count.
        const Reply book = a.call("GET", "/books/purchase-invoices?from=2026-01-01&to=2026-12-31");
        QCOMPARE(countIn(book.body, [&](const json& i) { return textOf(i, "invoice_number") == "INV-1"; }), 1);
        // The store refuses a second one as well, whatever the route does.
        std::lock_guard guard(fx->service().lock());
        bool refused = false;
        try {
            // The INSERT copies every existing row that has a document back into the table. The
            // store must throw StoreError, so a second invoice for the same document cannot be
            // written even by going around the route.
            fx->service().store().exec("INSERT INTO purchase_invoices(org_id, entry_id, invoice_date, supplier, invoice_number, "
                                       "net_cents, vat_cents, gross_cents, document_id) SELECT org_id, entry_id, invoice_date, "
                                       "supplier, invoice_number, net_cents, vat_cents, gross_cents, document_id "
                                       "FROM purchase_invoices WHERE document_id IS NOT NULL");
        } catch (const StoreError&) {
            refused = true;
        }
        // refused stays false only if exec returns normally. A different exception type would
        // escape the try block rather than set it.
        QVERIFY(refused);
    }

    // The posted invoice is in the purchases book, the journal, the trial balance and the VAT
    // return; the same approval again (its answer lost, say) posts nothing more.
    void approvalPostsOnceAndReachesTheBooks() {
        Business a(*fx);
        const std::string doc = a.upload(invoicePdf("Leverancier Test", "INV-1", "2026-03-10",
                                                    {"Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"}));
        // Only differences are compared, because the seeded books already hold VAT in this
        // quarter.
        const json vatBefore = a.vatCents("2026-03-10");
        const std::string journal = a.draft(invoiceBody(doc, a.accountId("4300"), "100.00", "21.00", "121.00", "INPUT_21"));
        QVERIFY(!journal.empty());
        // A draft counts nowhere yet.
        QCOMPARE(centsOf(a.vatCents("2026-03-10"), "5b"), centsOf(vatBefore, "5b"));
        const json revision = a.review(doc)["revision"];
        // The same key and the same revision are used twice. The second call must answer 200
        // marked repeated, and the 21.00 VAT below must be counted once, not twice.
        const Reply first = a.approve(journal, revision, "3f0c-approval");
        QCOMPARE(first.status, 200);
        QCOMPARE(textOf(first.body, "status"), std::string("POSTED"));
        const Reply again = a.approve(journal, revision, "3f0c-approval");
        QCOMPARE(again.status, 200);
        QCOMPARE_JSON(again.member("repeated"), true);

        // 21% of 100.00 is 2100 cents of input VAT in 5b, added once.
        QCOMPARE(centsOf(a.vatCents("2026-03-10"), "5b") - centsOf(vatBefore, "5b"), std::int64_t{2100});
        const Reply purchases = a.call("GET", "/books/purchase-invoices?from=2026-03-01&to=2026-03-31");
        QCOMPARE(countIn(purchases.body, [&](const json& i) {
                     // The row must be posted, have a gross of 12100 cents, and have accounts text
                     // that starts with 4300; rfind from position 0 is a prefix test.
                     return textOf(i, "invoice_number") == "INV-1" && textOf(i, "status") == "POSTED" &&
                            centsOf(i, "gross_cents") == 12100 && textOf(i, "accounts").rfind("4300", 0) == 0;
                 }),
                 1);
        const Reply journals = a.call("GET", "/books/journals?from=2026-03-01&to=2026-03-31");
        // Exactly one March journal entry refers to the document, compared by its numeric id.
        QCOMPARE(countIn(memberOf(journals.body, "journals"),
                         [&](const json& e) { return memberOf(e, "documentId") == json(std::stoll(doc)); }),
                 1);
        QCOMPARE(textOf(a.review(doc)["journal"], "status"), std::string("POSTED"));
        // The assistant says so in the conversation.
        const json messages = memberOf(a.call("GET", "/conversations/" + a.conv).body, "messages");
        // The conversation's last message is the assistant's note about the posting.
        QVERIFY(textOf(messages.back(), "body").find("Geboekt") != std::string::npos);
    }

    // An invoice whose entry is still a draft is in none of the books: not in the purchases book
    // (so neither in its totals nor its CSV) nor in the export, as in the journal and the VAT
    // return; once approved it is in both.
    void draftInvoiceIsInNoBookUntilApproved() {
        // The clock is pinned to 16 March 2026, so the books and the export are built for a fixed
        // day.
        QVERIFY(fx->pinClock(kMarch16));
        Business a(*fx);
        auto listed = [&](const std::string& number) {
            // The book for all of 2026, counted by invoice number.
            const Reply book = a.call("GET", "/books/purchase-invoices?from=2026-01-01&to=2026-12-31");
            return countIn(book.body, [&](const json& i) { return textOf(i, "invoice_number") == number; });
        };
        auto exported = [&](const std::string& number) {
            const Reply zip = a.call("GET", "/export.zip");
            // The export's purchases CSV is read out of the ZIP. When that entry is absent,
            // zippedFile gives "" and the number is not found.
            return zippedFile(zip.raw, "books/purchase-invoices.csv").find(number) != std::string::npos;
        };
        const std::string doc = a.upload(invoicePdf("Leverancier Test", "INV-1", "2026-03-10",
                                                    {"Netto 21%: 1000,00", "Btw 21%: 210,00", "Totaal: 1210,00"}));
        const std::string journal = a.draft(invoiceBody(doc, a.accountId("4300"), "1000.00", "210.00", "1210.00", "INPUT_21"));
        QVERIFY(!journal.empty());
        // Before approval the draft's invoice is in neither the book nor the export; afterwards it
        // is in each exactly once.
        QCOMPARE(listed("INV-1"), 0);
        QVERIFY(!exported("INV-1"));
        QCOMPARE(a.approve(journal, a.review(doc)["revision"], "k-1").status, 200);
        QCOMPARE(listed("INV-1"), 1);
        QVERIFY(exported("INV-1"));
    }

    // A document stays to check until a posted entry refers to it (its draft waits for approval);
    // an automatic posting that is undone leaves it to check again, and its reversed invoice stays
    // in the book, marked so.
    void documentStaysToCheckUntilPosted() {
        QVERIFY(fx->pinClock(kMarch16));
        Business a(*fx);
        // This reads the owner overview's count of documents still to check through centsOf, so a
        // missing count reads as 0.
        auto toCheck = [&] {
            return centsOf(memberOf(a.call("GET", "/owner-overview").body, "missing"), "unreviewedDocuments");
        };
        const std::int64_t before = toCheck();
        const std::string doc = a.upload(invoicePdf("Leverancier Test", "INV-1", "2026-03-10",
                                                    {"Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"}));
        // The upload adds one document to check, the draft keeps it there, and only the approval
        // brings the count back to where it started.
        QCOMPARE(toCheck(), before + 1);
        const std::string journal = a.draft(invoiceBody(doc, a.accountId("4300"), "100.00", "21.00", "121.00", "INPUT_21"));
        QVERIFY(!journal.empty());
        QCOMPARE(toCheck(), before + 1);
        QCOMPARE(a.approve(journal, a.review(doc)["revision"], "k-1").status, 200);
        QCOMPARE(toCheck(), before);

        const std::string other = a.upload(invoicePdf("Leverancier Test", "INV-2", "2026-03-11",
                                                      {"Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"}));
        QCOMPARE(toCheck(), before + 1);
        {
            // autoPostProposal is called on the store directly, inside a Transaction and under the
            // service's lock. Its arguments are the organization id cut from the base path, the
            // document id and the service's current time.
            std::lock_guard guard(fx->service().lock());
            Transaction tx(fx->service().store());
            QVERIFY(autoPostProposal(fx->service().store(), std::stoll(a.base.substr(15)), std::stoll(other),
                                     fx->service().nowIso()));
            // The commit makes the automatic posting visible to the calls that follow.
            tx.commit();
        }
        QCOMPARE(toCheck(), before);
        // Undoing the automatic posting puts the document back into the count of documents to
        // check.
        QCOMPARE(a.call("POST", "/documents/" + other + "/proposal/undo", json::object()).status, 200);
        QCOMPARE(toCheck(), before + 1);
        const Reply book = a.call("GET", "/books/purchase-invoices?from=2026-03-01&to=2026-03-31");
        // The reversed invoice stays listed for March, now with status REVERSED.
        QCOMPARE(countIn(book.body, [](const json& i) {
                     return textOf(i, "invoice_number") == "INV-2" && textOf(i, "status") == "REVERSED";
                 }),
                 1);
    }

    // A business asset is written off month by month once its invoice is posted: one entry at the
    // end of each month from the invoice's month (4800 against the asset account), equal amounts
    // to the cent with the rounding remainder in the last month, adding up to what the asset
    // account took; each month's profit and loss shows its part. Reversing the invoice reverses the
    // depreciation, each month netting out.
    void businessAssetIsWrittenOffMonthly_data() {
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("taxCode");
        QTest::addColumn<int>("deductible");
        QTest::addColumn<int>("months");
        QTest::addColumn<qint64>("cost");
        // The cost is what the asset account takes. With the VAT deducted, only the net counts
        // (99999). Half deductible adds half the VAT: 100000 + 10500 = 110500. With VAT that is
        // not deductible, the whole gross of 121000 counts.
        QTest::newRow("VAT deducted, 36 months") << "999.99" << "210.00" << "1209.99" << "INPUT_21" << 100 << 36 << qint64(99999);
        QTest::newRow("half the VAT deducted") << "1000.00" << "210.00" << "1210.00" << "INPUT_21" << 50 << 12 << qint64(110500);
        QTest::newRow("VAT not deductible, 7 months") << "1000.00" << "210.00" << "1210.00" << "COST_VAT_21" << 100 << 7
                                                        << qint64(121000);
        // A single month puts the whole 45000 on 31 March 2026.
        QTest::newRow("one month") << "450.00" << "94.50" << "544.50" << "INPUT_21" << 100 << 1 << qint64(45000);
        // 5 cents over 12 months gives 5 / 12 = 0 a month. Eleven months have nothing and get no
        // entry, and the last month, 28 February 2027, takes all 5.
        QTest::newRow("less than a cent a month") << "0.05" << "0.01" << "0.06" << "INPUT_21" << 100 << 12 << qint64(5);
    }
    void businessAssetIsWrittenOffMonthly() {
        QFETCH(QString, net);
        QFETCH(QString, vat);
        QFETCH(QString, gross);
        QFETCH(QString, taxCode);
        QFETCH(int, deductible);
        QFETCH(int, months);
        QFETCH(qint64, cost);
        QVERIFY(fx->pinClock(kMarch16));
        Business a(*fx);
        // The printed total does not matter here, because the invoice body below supplies the
        // amounts.
        const std::string doc = a.upload(invoicePdf("Computerwinkel", "LAPTOP-1", "2026-03-10", {"Totaal: 1,00"}));
        json body = invoiceBody(doc, a.accountId("0210"), net.toStdString(), vat.toStdString(), gross.toStdString(),
                                taxCode.toStdString(), "LAPTOP-1");
        // assetMonths on the line makes it an asset to write off. deductiblePercent is only sent
        // when it is not 100.
        body["lines"][0]["assetMonths"] = months;
        if (deductible != 100) body["lines"][0]["deductiblePercent"] = deductible;
        const std::string journal = a.draft(body);
        QVERIFY(!journal.empty());
        // A range up to the end of 2080 covers any schedule these rows set.
        const std::string all = "?from=2026-01-01&to=2080-12-31";
        auto depreciation = [&] {
            std::vector<json> entries;
            // Only depreciation entries whose memo starts with "Afschrijving" are collected, and
            // their order is kept.
            for (const json& e : memberOf(a.call("GET", "/books/journals" + all).body, "journals"))
                if (textOf(e, "source") == "DEPRECIATION" && textOf(e, "memo").rfind("Afschrijving", 0) == 0)
                    entries.push_back(e);
            return entries;
        };
        QVERIFY(depreciation().empty());  // a draft books nothing yet
        QCOMPARE(a.approve(journal, a.review(doc)["revision"], "k-asset").status, 200);

        // The schedule: equal parts, the last one taking the remainder; a month with nothing to
        // write off gets no entry.
        const Day invoiceDay{2026, 3, 10};
        // For 999.99 over 36 months, 99999 / 36 = 2777 a month, and the last month takes 99999 -
        // 2777 × 35 = 2804.
        const std::int64_t monthly = cost / months;
        std::map<std::string, std::int64_t> expected;
        for (int i = 0; i < months; ++i) {
            const std::int64_t part = i + 1 < months ? monthly : cost - monthly * (months - 1);
            // Parts are keyed by the ISO month end, the same form the journal dates are compared
            // in.
            if (part > 0) expected[monthEnd(invoiceDay, i).iso()] = part;
        }
        std::map<std::string, std::int64_t> booked;
        std::int64_t total = 0;
        for (const json& e : depreciation()) {
            const std::string day = textOf(e, "date");
            // A second entry on the same day fails, with the day as the message.
            QVERIFY2(!booked.count(day), day.c_str());
            QCOMPARE_JSON(memberOf(e, "documentId"), json(std::stoll(doc)));
            QCOMPARE(textOf(e, "status"), std::string("POSTED"));
            const json lines = memberOf(e, "lines");
            QCOMPARE(lines.size(), std::size_t(2));
            // Each entry has two lines: 4800 debited and the asset account 0210 credited by the
            // same amount.
            QCOMPARE(textOf(lines[0], "code"), std::string("4800"));
            QCOMPARE(textOf(lines[1], "code"), std::string("0210"));
            QCOMPARE(centsOf(lines[1], "creditCents"), centsOf(lines[0], "debitCents"));
            booked[day] = centsOf(lines[0], "debitCents");
            total += booked[day];
        }
        // The booked schedule must match day by day, and the parts must add up to the cost.
        QCOMPARE(booked, expected);
        QCOMPARE(total, std::int64_t(cost));
        // Each month's profit and loss carries its part; the asset is written off to nothing.
        for (const auto& [day, part] : expected) {
            // Each trial balance runs from the first of the month (the "YYYY-MM-" prefix plus
            // "01") to its last day, so 4800's debit is that month's part alone.
            const Reply tb = a.call("GET", "/books/trial-balance?from=" + day.substr(0, 8) + "01&to=" + day);
            std::int64_t debit = 0;
            for (const json& account : memberOf(tb.body, "accounts"))
                if (textOf(account, "code") == "4800") debit = centsOf(account, "debitCents");
            QCOMPARE(debit, part);
        }
        const Reply ledger = a.call("GET", "/books/accounts/0210" + all);
        // All of the cost is written off within the range, so the asset account closes at nothing.
        QCOMPARE(centsOf(ledger.body, "closingCents"), std::int64_t(0));

        // Reversed: the asset and every month's depreciation net out.
        QCOMPARE(a.call("POST", "/books/journals/" + journal + "/reverse", json::object()).status, 201);
        for (const json& e : depreciation()) QCOMPARE(textOf(e, "status"), std::string("REVERSED"));
        for (const auto& [day, part] : expected) {
            const Reply tb = a.call("GET", "/books/trial-balance?from=" + day.substr(0, 8) + "01&to=" + day);
            for (const json& account : memberOf(tb.body, "accounts"))
                if (textOf(account, "code") == "4800") QCOMPARE(centsOf(account, "debitCents"), centsOf(account, "creditCents"));
        }
        QCOMPARE(centsOf(a.call("GET", "/books/accounts/0210" + all).body, "closingCents"), std::int64_t(0));
        QCOMPARE(centsOf(a.call("GET", "/books/accounts/4800" + all).body, "closingCents"), std::int64_t(0));
    }

    // A month in a filed VAT quarter takes no entry: its part goes into the next open month, and the
    // total is still the asset's amount.
    void depreciationPassesOverFiledQuarters() {
        QVERIFY(fx->pinClock(kMarch16));
        Business a(*fx);
        // The invoice is dated 15 September 2025, just before the quarter that is filed in the
        // test books.
        const std::string doc = a.upload(invoicePdf("Computerwinkel", "SRV-9", "2025-09-15", {"Totaal: 1,00"}));
        // NO_VAT keeps the cost at the net amount, 60001 cents.
        json body = invoiceBody(doc, a.accountId("0210"), "600.01", "0.00", "600.01", "NO_VAT", "SRV-9");
        // Both dates move to the September day, because invoiceBody sets March 2026.
        body["invoiceDate"] = body["vatDate"] = "2025-09-15";
        body["lines"][0]["assetMonths"] = 6;
        const std::string journal = a.draft(body);
        QVERIFY(!journal.empty());
        QCOMPARE(a.approve(journal, a.review(doc)["revision"], "k-srv").status, 200);
        // This maps each depreciation entry's day to its debit amount and its memo.
        std::map<std::string, std::pair<std::int64_t, std::string>> booked;
        for (const json& e : memberOf(a.call("GET", "/books/journals?from=2025-01-01&to=2026-12-31").body, "journals"))
            if (textOf(e, "source") == "DEPRECIATION")
                booked[textOf(e, "date")] = {centsOf(memberOf(e, "lines")[0], "debitCents"), textOf(e, "memo")};
        // Q4 2025 is filed in the test books: October to December go with January.
        const std::map<std::string, std::pair<std::int64_t, std::string>> expected = {
            {"2025-09-30", {10000, "Afschrijving 1/6: Leverancier Test SRV-9"}},
            {"2026-01-31", {40000, "Afschrijving 2-5/6: Leverancier Test SRV-9"}},
            {"2026-02-28", {10001, "Afschrijving 6/6: Leverancier Test SRV-9"}}};
        // 60001 / 6 = 10000 a month. September takes part 1. October to December fall in the filed
        // quarter and go with January's own part, so January gets 4 × 10000 = 40000. February
        // takes 60001 - 5 × 10000 = 10001, and the memos name the parts each entry covers.
        QCOMPARE(booked, expected);
    }

    void depreciationIsForBusinessAssets_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("months");  // JSON
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // A cost account such as 4300 cannot be written off and gets 422. Months of 0, a quoted
        // number, or 601 (more than 600 months) get 400.
        QTest::newRow("a cost") << "4300" << QByteArray("12") << 422 << "ASSET_ACCOUNT_REQUIRED";
        QTest::newRow("no months") << "0210" << QByteArray("0") << 400 << "INVALID_ASSET_MONTHS";
        QTest::newRow("months as text") << "0210" << QByteArray("\"12\"") << 400 << "INVALID_ASSET_MONTHS";
        QTest::newRow("more than fifty years") << "0210" << QByteArray("601") << 400 << "INVALID_ASSET_MONTHS";
    }
    void depreciationIsForBusinessAssets() {
        QFETCH(QString, account);
        QFETCH(QByteArray, months);
        QFETCH(int, status);
        QFETCH(QString, code);
        Business a(*fx);
        const std::string doc = a.upload(invoicePdf("Computerwinkel", "X-1", "2026-03-10", {"Totaal: 1,00"}));
        json body = invoiceBody(doc, a.accountId(account.toStdString()), "100.00", "21.00", "121.00", "INPUT_21");
        // The months are parsed from JSON, so a row can send a string as well as a number.
        body["lines"][0]["assetMonths"] = json::parse(months.toStdString());
        const Reply refused = a.call("POST", "/invoices", body);
        QCOMPARE(refused.status, status);
        QCOMPARE(refused.message(), code.toStdString());
        // A refused invoice leaves no invoice on the document.
        QVERIFY(memberOf(a.review(doc), "invoice").is_null());
    }

    void approvalRefusals_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // Each row breaks one condition of an approval: a revision one below the current one, no
        // revision at all, an empty key, a journal never linked, or a key already used by another
        // approval.
        QTest::newRow("stale revision") << "stale" << 409 << "STALE_REVISION";
        QTest::newRow("no revision") << "no revision" << 400 << "REVISION_REQUIRED";
        QTest::newRow("no key") << "no key" << 400 << "IDEMPOTENCY_KEY_REQUIRED";
        QTest::newRow("not linked to the conversation") << "unlinked" << 409 << "NOT_LINKED";
        QTest::newRow("key of another approval") << "reused key" << 409 << "IDEMPOTENCY_KEY_REUSED";
    }
    void approvalRefusals() {
        QFETCH(QString, fault);
        QFETCH(int, status);
        QFETCH(QString, code);
        Business a(*fx);
        // This makes an invoice with the given number and its draft, and links the draft to the
        // conversation only when asked. The approval itself is left to the test.
        const auto make = [&](const std::string& number, bool link) {
            const std::string doc = a.upload(invoicePdf("Leverancier Test", number, "2026-03-10", {"Totaal: 121,00"}));
            const Reply invoice = a.call("POST", "/invoices", invoiceBody(doc, a.accountId("4300"), "100", "21", "121", "INPUT_21", number));
            const std::string journal = textOf(a.call("POST", "/invoices/" + textOf(invoice.body, "id") + "/draft", json::object()).body, "id");
            if (link) a.call("POST", "/conversations/" + a.conv + "/journals/" + journal + "/link", json::object());
            return std::make_pair(doc, journal);
        };
        const auto [doc, journal] = make("INV-1", fault != "unlinked");
        json revision = a.review(doc)["revision"];
        std::string key = "key-1";
        // One below the document's current revision, which is read as an integer.
        if (fault == "stale") revision = revision.get<std::int64_t>() - 1;
        if (fault == "no revision") revision = nullptr;
        if (fault == "no key") key.clear();
        // The key is first spent on the approval of another, linked invoice, and that approval
        // must succeed.
        if (fault == "reused key") {
            const auto [otherDoc, otherJournal] = make("INV-2", true);
            QCOMPARE(a.approve(otherJournal, a.review(otherDoc)["revision"], key).status, 200);
        }
        const Reply refused = a.approve(journal, revision, key);
        QCOMPARE(refused.status, status);
        QCOMPARE(refused.message(), code.toStdString());
        // Whatever the refusal, the journal stays a draft.
        QCOMPARE(textOf(a.review(doc)["journal"], "status"), std::string("DRAFT"));
    }

    // How each VAT treatment reaches the return (cents of the quarter's boxes).
    void vatTreatmentsInTheReturn_data() {
        QTest::addColumn<QString>("taxCode");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<int>("deductible");
        QTest::addColumn<QString>("box");
        QTest::addColumn<qint64>("boxVat");
        QTest::addColumn<qint64>("input");
        // A deductible share of 100 puts all 21.00 into 5b, and 50 puts half, 1050. VAT booked as
        // a cost and no VAT leave 5b unchanged.
        QTest::newRow("21% deductible") << "INPUT_21" << "21.00" << 100 << "" << qint64(0) << qint64(2100);
        QTest::newRow("half deductible") << "INPUT_21" << "21.00" << 50 << "" << qint64(0) << qint64(1050);
        QTest::newRow("VAT as a cost") << "COST_VAT_21" << "21.00" << 100 << "" << qint64(0) << qint64(0);
        QTest::newRow("no VAT") << "NO_VAT" << "0" << 100 << "" << qint64(0) << qint64(0);
        // Reverse-charged lines carry no VAT on the invoice. The tax is computed from the 100.00
        // net at the code's rate (900 at 9%, 2100 at 21%), declared in the row's box, and deducted
        // in 5b by the same amount.
        QTest::newRow("reverse charge NL") << "RC_NL_9" << "0" << 100 << "2a" << qint64(900) << qint64(900);
        QTest::newRow("from the EU") << "RC_EU_21" << "0" << 100 << "4b" << qint64(2100) << qint64(2100);
        QTest::newRow("from outside the EU") << "RC_NONEU_21" << "0" << 100 << "4a" << qint64(2100) << qint64(2100);
    }
    void vatTreatmentsInTheReturn() {
        QFETCH(QString, taxCode);
        QFETCH(QString, vat);
        QFETCH(int, deductible);
        QFETCH(QString, box);
        QFETCH(qint64, boxVat);
        QFETCH(qint64, input);
        Business a(*fx);
        const std::string doc = a.upload(invoicePdf("Leverancier Test", "INV-9", "2026-03-10", {"Totaal: 100,00"}));
        const std::int64_t vatCents = *parseDecimalCents(vat.toStdString());
        // Gross is 100.00 plus the row's VAT, written back as decimal text, so the totals always
        // add up.
        json body = invoiceBody(doc, a.accountId("4900"), "100.00", vat.toStdString(), decimalText(10000 + vatCents),
                                taxCode.toStdString());
        if (deductible != 100) body["lines"][0]["deductiblePercent"] = deductible;
        const json before = a.vatCents("2026-03-10");
        const std::string journal = a.draft(body);
        QVERIFY(!journal.empty());
        QCOMPARE(a.approve(journal, a.review(doc)["revision"], "k").status, 200);
        const json after = a.vatCents("2026-03-10");
        QCOMPARE(centsOf(after, "5b") - centsOf(before, "5b"), std::int64_t(input));
        // A box other than 5b is only checked for the reverse-charge rows.
        if (!box.isEmpty())
            QCOMPARE(centsOf(after[box.toStdString()], "vat") - centsOf(before[box.toStdString()], "vat"), std::int64_t(boxVat));
    }

    void invoiceBodyIsChecked_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("status");
        // Each row replaces one member of an otherwise valid body with the row's text.
        QTest::newRow("totals do not add up") << "gross" << "120.00" << 400;
        // Amounts must use a dot before the cents and no thousands separator, so the printed Dutch
        // form is refused.
        QTest::newRow("amount with a thousands separator") << "net" << "1.000,00" << 400;
        QTest::newRow("impossible date") << "invoiceDate" << "2026-02-30" << 400;
        // 20 December 2025 falls in the quarter filed in the test books, which gives 409 rather
        // than 400.
        QTest::newRow("date in a filed quarter") << "invoiceDate" << "2025-12-20" << 409;
        QTest::newRow("blank supplier") << "supplier" << "   " << 400;
        QTest::newRow("other currency") << "currency" << "USD" << 422;
        QTest::newRow("unknown document") << "documentId" << "999999" << 422;
    }
    void invoiceBodyIsChecked() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, status);
        Business a(*fx);
        const std::string doc = a.upload(invoicePdf("Leverancier Test", "INV-1", "2026-03-10", {"Totaal: 121,00"}));
        json body = invoiceBody(doc, a.accountId("4300"), "100.00", "21.00", "121.00", "INPUT_21");
        body[key.toStdString()] = value.toStdString();
        QCOMPARE(a.call("POST", "/invoices", body).status, status);
        // Each refusal leaves the document without an invoice. That is also why the reverse-charge
        // body below is not refused as INVOICE_EXISTS.
        QVERIFY(memberOf(a.review(doc), "invoice").is_null());
        // VAT on a reverse-charged line would be booked twice.
        json reverse = invoiceBody(doc, a.accountId("4300"), "100.00", "21.00", "121.00", "RC_EU_21");
        QCOMPARE(a.call("POST", "/invoices", reverse).message(), std::string("VAT_MISMATCH"));
    }

    // A personal workspace reads its documents but books none of them.
    void personalWorkspaceIsReadOnly() {
        Business a(*fx);
        const std::string doc = a.upload(invoicePdf("Leverancier Test", "INV-1", "2026-03-10",
                                                    {"Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"}));
        {
            std::lock_guard guard(fx->service().lock());
            // The workspace becomes personal by editing the organization row directly. The id is
            // cut from the base path after "/organizations/".
            fx->service().store().prepare("UPDATE organizations SET legal_form = 'PERSONAL_PILOT' WHERE id = ?")
                .bind(1, static_cast<std::int64_t>(std::stoll(a.base.substr(15))))
                .run();
        }
        // The document is still read, but no proposal is made, and creating an invoice is refused
        // with READING_ONLY.
        QCOMPARE(textOf(a.review(doc)["analysis"], "state"), std::string("READ"));
        QVERIFY(memberOf(a.review(doc)["analysis"], "proposal").is_null());
        const Reply refused = a.call("POST", "/invoices", invoiceBody(doc, a.accountId("4300"), "100.00", "21.00", "121.00", "INPUT_21"));
        QCOMPARE(refused.status, 409);
        QCOMPARE(refused.message(), std::string("READING_ONLY"));
    }

    // ------------------------------------------------------------------------------------------
    // Reject and undo

    void rejectLeavesTheFormAndUndoReversesAnAutomaticPosting() {
        Business a(*fx);
        const std::string doc = a.upload(invoicePdf("Leverancier Test", "INV-1", "2026-03-10",
                                                    {"Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"}));
        // Undo only applies to an automatic posting, so a document that was never posted
        // automatically answers NOT_AUTO_POSTED.
        QCOMPARE(a.call("POST", "/documents/" + doc + "/proposal/undo", json::object()).message(), std::string("NOT_AUTO_POSTED"));
        // OTHER is not an accepted reason and gets 400, while NOT_PURCHASE_INVOICE does reject the
        // proposal.
        QCOMPARE(a.call("POST", "/documents/" + doc + "/proposal/reject", {{"reason", "OTHER"}}).status, 400);
        const Reply rejected = a.call("POST", "/documents/" + doc + "/proposal/reject", {{"reason", "NOT_PURCHASE_INVOICE"}});
        QCOMPARE(textOf(rejected.body, "state"), std::string("REJECTED"));
        QCOMPARE(textOf(memberOf(a.review(doc)["analysis"], "proposal"), "state"), std::string("REJECTED"));

        // Booked automatically, then undone: the entry is reversed and the document can be booked by hand.
        const std::string other = a.upload(invoicePdf("Leverancier Test", "INV-2", "2026-03-11",
                                                      {"Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"}));
        const json before = a.vatCents("2026-03-11");
        {
            std::lock_guard guard(fx->service().lock());
            Transaction tx(fx->service().store());
            // The automatic posting is made on the store directly, under the lock and in a
            // committed transaction, as in documentStaysToCheckUntilPosted.
            QVERIFY(autoPostProposal(fx->service().store(), std::stoll(a.base.substr(15)), std::stoll(other),
                                     fx->service().nowIso()));
            tx.commit();
        }
        QCOMPARE(textOf(memberOf(a.review(other)["analysis"], "proposal"), "state"), std::string("AUTO_POSTED"));
        // The automatic posting counts 2100 cents of input VAT on 11 March.
        QCOMPARE(centsOf(a.vatCents("2026-03-11"), "5b") - centsOf(before, "5b"), std::int64_t{2100});
        const Reply undone = a.call("POST", "/documents/" + other + "/proposal/undo", json::object());
        QCOMPARE(undone.status, 200);
        QCOMPARE(textOf(undone.body, "state"), std::string("PROPOSED"));
        // After the undo, the review shows no invoice, and a new invoice with the same number can
        // be created by hand.
        QVERIFY(memberOf(a.review(other), "invoice").is_null());
        const Reply again = a.call("POST", "/invoices", invoiceBody(other, a.accountId("4300"), "100.00", "21.00", "121.00", "INPUT_21", "INV-2"));
        QCOMPARE(again.status, 201);
    }

    // The demo business gets the sample documents: read as printed, the energy bill booked
    // automatically, the till report and the platform payout as sales statements.
    void demoSeedUploadsTheSamples() {
        // The "demo" seed holds the sample documents, unlike the default fixture built in init.
        ServiceFixture demo("demo");
        Business a(demo);
        const json archive = a.call("GET", "/archive").body;
        const json counts = memberOf(archive, "counts");
        QCOMPARE(centsOf(counts, "PURCHASES"), std::int64_t{3});
        QCOMPARE(centsOf(counts, "RECEIPTS"), std::int64_t{1});
        QCOMPARE(centsOf(counts, "SALES"), std::int64_t{2});
        std::map<std::string, json> byTitle;
        // Items are indexed by title. A missing title gives a null item, and the checks on it then
        // fail.
        for (const json& item : memberOf(archive, "items")) byTitle[textOf(item, "title")] = item;
        QCOMPARE(centsOf(byTitle["Groothandel Van der Berg"], "amountCents"), std::int64_t{44519});
        QCOMPARE(centsOf(byTitle["Meelfabriek De Molen"], "amountCents"), std::int64_t{52996});
        QCOMPARE(centsOf(byTitle["Buurtsuper De Hoek"], "amountCents"), std::int64_t{2499});
        QCOMPARE(textOf(byTitle["Buurtsuper De Hoek"], "mime"), std::string("image/png"));
        QCOMPARE(textOf(byTitle["Energiebedrijf Polderstroom"], "status"), std::string("BOOKED"));
        QCOMPARE(textOf(byTitle["Bestelplatform Snelbezorgd"], "group"), std::string("SALES"));
        // The sales report's subtitle is its period, written with an en dash.
        QCOMPARE(textOf(byTitle["Bakkerij De Vries"], "subtitle"), std::string("2026-11-01 – 2026-11-30"));
        const std::string energy = textOf(byTitle["Energiebedrijf Polderstroom"], "id");
        QCOMPARE(textOf(memberOf(a.review(energy)["analysis"], "proposal"), "state"), std::string("AUTO_POSTED"));
        // The flour mill is an earlier supplier of the bakery: its proposal follows the history.
        const std::string flour = textOf(byTitle["Meelfabriek De Molen"], "id");
        const json proposal = a.call("GET", "/documents/" + flour + "/proposal").member("proposal");
        QCOMPARE(textOf(proposal, "basis"), std::string("SUPPLIER_HISTORY"));
        QCOMPARE(textOf(proposal, "accountCode"), std::string("7000"));
        // Both sample statements are proposed. Only the till report carries OVERLAPS_DAILY_SALES;
        // the payout carries no check.
        const json proposed = a.call("GET", "/sales-statements?state=PROPOSED").body;
        QCOMPARE(proposed.size(), std::size_t(2));
        for (const json& statement : proposed) {
            const bool payout = textOf(statement, "kind") == "PLATFORM_PAYOUT";
            QCOMPARE_JSON(statement["checks"], payout ? json::array() : json::array({"OVERLAPS_DAILY_SALES"}));
        }
    }

    // ------------------------------------------------------------------------------------------
    // Archive, downloads and other businesses

    void archiveGroupsAndStates() {
        Business a(*fx);
        const std::string invoice = a.upload(invoicePdf("Leverancier Test", "INV-1", "2026-03-10",
                                                        {"Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"}));
        // The receipt label puts this document in RECEIPTS, so PURCHASES counts only the invoice.
        a.upload(invoicePdf("Buurtsuper De Hoek", "BON-1", "2026-02-10", {"Netto 9%: 10,00", "Btw 9%: 0,90", "Totaal: 10,90"}, "Kassabon"));
        a.upload(pdfWith({"Soort: Omzetrapport", "Naam: Testbedrijf", "Periode van: 01-02-2026",
                          "Periode tot en met: 28-02-2026", "Omzet incl. btw: 109,00", "Waarvan 9%: 109,00"}));
        // A text file is kept under OTHER, with its file name as its title.
        a.upload("no document at all", "notitie.txt");
        // This returns the first item with the title, or a null json when none has it.
        auto item = [&](const json& archive, const std::string& title) {
            for (const json& i : memberOf(archive, "items"))
                if (textOf(i, "title") == title) return i;
            return json();
        };
        json archive = a.call("GET", "/archive").body;
        QCOMPARE(textOf(item(archive, "Leverancier Test"), "group"), std::string("PURCHASES"));
        QCOMPARE(textOf(item(archive, "Leverancier Test"), "status"), std::string("TO_REVIEW"));
        QCOMPARE(centsOf(item(archive, "Leverancier Test"), "amountCents"), std::int64_t{12100});
        QCOMPARE(textOf(item(archive, "Leverancier Test"), "path"), "/documents/" + invoice);
        QCOMPARE(textOf(item(archive, "Buurtsuper De Hoek"), "group"), std::string("RECEIPTS"));
        QCOMPARE(textOf(item(archive, "Testbedrijf"), "group"), std::string("SALES"));
        QCOMPARE(textOf(item(archive, "notitie.txt"), "group"), std::string("OTHER"));
        // ALL equals the number of items listed, including any that come from the seeded books.
        QCOMPARE(centsOf(memberOf(archive, "counts"), "ALL"), std::int64_t(memberOf(archive, "items").size()));
        QCOMPARE(centsOf(memberOf(archive, "counts"), "PURCHASES"), std::int64_t{1});
        // Newest first.
        std::string previous = "9999-99-99";
        for (const json& i : memberOf(archive, "items")) {
            // ISO dates compare correctly as text, and the starting value sorts after any date, so
            // the first item always passes.
            QVERIFY(textOf(i, "date") <= previous);
            previous = textOf(i, "date");
        }
        // The status follows the document from TO_REVIEW, to DRAFT once its invoice has a draft,
        // to BOOKED once the draft is approved.
        const std::string journal = a.draft(invoiceBody(invoice, a.accountId("4300"), "100.00", "21.00", "121.00", "INPUT_21"));
        QCOMPARE(textOf(item(a.call("GET", "/archive").body, "Leverancier Test"), "status"), std::string("DRAFT"));
        a.approve(journal, a.review(invoice)["revision"], "k");
        QCOMPARE(textOf(item(a.call("GET", "/archive").body, "Leverancier Test"), "status"), std::string("BOOKED"));
    }

    // One document's record is exactly its item of the archive, for every kind of document; an id
    // that names no document of the business (evidence, a removed or unknown one) is not found.
    void documentRecordIsItsArchiveItem() {
        Business a(*fx);
        a.upload(invoicePdf("Leverancier Test", "INV-1", "2026-03-10", {"Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"}));
        a.upload(invoicePdf("Buurtsuper De Hoek", "BON-1", "2026-02-10", {"Totaal: 10,90"}, "Kassabon"));
        a.upload(pdfWith({"Soort: Omzetrapport", "Naam: Testbedrijf", "Periode van: 01-02-2026",
                          "Periode tot en met: 28-02-2026", "Omzet incl. btw: 109,00", "Waarvan 9%: 109,00"}));
        a.upload("no document at all", "notitie.txt");
        const json items = memberOf(a.call("GET", "/archive").body, "items");
        int documents = 0;
        for (const json& item : items) {
            const std::string id = textOf(item, "id");
            // Ids that start with "evidence-" are not documents and are skipped.
            if (id.rfind("evidence-", 0) == 0) continue;
            ++documents;
            const Reply one = a.call("GET", "/documents/" + id + "/record");
            QCOMPARE(one.status, 200);
            QCOMPARE_JSON(one.body, item);
        }
        // At least the four uploads must be there; the seed may add more documents.
        QVERIFY(documents >= 4);
        std::int64_t highest = 0;
        for (const json& item : items) {
            const std::string id = textOf(item, "id");
            // The largest numeric id plus 1000 names no document, so its record answers 404.
            if (id.rfind("evidence-", 0) != 0) highest = std::max(highest, std::int64_t(std::stoll(id)));
        }
        QCOMPARE(a.call("GET", "/documents/" + std::to_string(highest + 1000) + "/record").status, 404);
    }

    void downloadKeepsASafeName() {
        Business a(*fx);
        const std::string bytes = invoicePdf("Leverancier Test", "INV-1", "2026-03-10", {"Totaal: 1,00"});
        // The traversal in the uploaded name plays no part here, because the stored name is
        // overwritten next.
        const std::string doc = a.upload(bytes, "../../etc/factuur.pdf");
        {
            // A name with quotes, a backslash and a line break, as another route might keep it.
            std::lock_guard guard(fx->service().lock());
            // Written straight into the store, the name holds quotes, a backslash, CR LF, a
            // header-like text and a two-byte é.
            fx->service().store().prepare("UPDATE documents SET file_name = ? WHERE id = ?")
                .bind(1, "factuur \"maart\"\\\r\nX-Injected: ja é.pdf").bind(2, static_cast<std::int64_t>(std::stoll(doc)))
                .run();
        }
        const Reply file = a.call("GET", "/documents/" + doc);
        QCOMPARE(file.status, 200);
        // The download returns the file's bytes unchanged.
        QCOMPARE(file.raw, bytes);
        const std::string disposition = file.header("Content-Disposition");
        QVERIFY2(disposition.rfind("attachment; filename=\"", 0) == 0, disposition.c_str());
        // The quoted stand-in name: plain characters only, so nothing can end the quotes or the line.
        const std::size_t open = disposition.find('"') + 1, close = disposition.find('"', open);
        const std::string quoted = disposition.substr(open, close - open);
        // Traced byte by byte: the two quotes, the backslash, the CR, the LF and the colon each
        // become one underscore, and spaces stay. So `"maart"\` followed by CR LF gives
        // `_maart____`, and é, being two bytes, gives `__`.
        QCOMPARE(quoted, std::string("factuur _maart____X-Injected_ ja __.pdf"));
        // The real name follows percent-encoded (the HTTP client here decodes it again as it reads).
        QVERIFY2(disposition.find("; filename*=UTF-8''factuur \"maart\"", close) != std::string::npos, disposition.c_str());
        // No header named X-Injected reaches the client, so the line break did not split the
        // response headers.
        QVERIFY(file.header("X-Injected").empty());
        QCOMPARE(file.header("X-Content-Type-Options"), std::string("nosniff"));
    }

    // The owner of business B, on B's own paths, names records of business A: none is served.
    void anotherBusinessesIdsAreRefused() {
        Business a(*fx);
        const std::string doc = a.upload(invoicePdf("Leverancier Test", "INV-1", "2026-03-10",
                                                    {"Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"}));
        const Reply invoice = a.call("POST", "/invoices", invoiceBody(doc, a.accountId("4300"), "100.00", "21.00", "121.00", "INPUT_21"));
        const std::string journal = textOf(invoice.body, "entry_id");
        const std::string statementDoc = a.upload(pdfWith({"Soort: Omzetrapport", "Periode van: 01-02-2026",
                                                           "Periode tot en met: 28-02-2026", "Omzet incl. btw: 109,00",
                                                           "Waarvan 9%: 109,00"}));
        // A's first sales statement, the one just uploaded.
        const std::string statement = textOf(a.call("GET", "/sales-statements").body[0], "id");
        // A second owner with a business of its own, signed in on the same fixture.
        Business b(*fx, "eigenaar-b@quorvel.test");
        const std::string bConv = b.conv;
        struct Probe {
            const char* method;
            std::string path;
            json body;
            int status;
        };
        // A's ids in B's paths answer 404, as if unknown. A's document id sent in a body, for an
        // attachment or an invoice, answers 422.
        const std::vector<Probe> probes = {
            {"GET", "/documents/" + doc, nullptr, 404},
            {"GET", "/documents/" + doc + "/proposal", nullptr, 404},
            {"GET", "/documents/" + doc + "/record", nullptr, 404},
            {"POST", "/documents/" + doc + "/analyze", json::object(), 404},
            {"POST", "/documents/" + doc + "/proposal/reject", {{"reason", "NOT_PURCHASE_INVOICE"}}, 404},
            {"GET", "/conversations/" + bConv + "/documents/" + doc + "/review", nullptr, 404},
            {"GET", "/conversations/" + a.conv, nullptr, 404},
            {"POST", "/invoices/" + textOf(invoice.body, "id") + "/draft", json::object(), 404},
            {"POST", "/conversations/" + bConv + "/journals/" + journal + "/link", json::object(), 404},
            {"POST", "/conversations/" + bConv + "/journals/" + journal + "/approve", {{"revision", 2}, {"idempotencyKey", "k"}}, 404},
            {"POST", "/conversations/" + bConv + "/attachments", {{"documentId", doc}}, 422},
            {"POST", "/invoices", invoiceBody(statementDoc, b.accountId("4300"), "100", "21", "121", "INPUT_21"), 422},
            {"POST", "/sales-statements/" + statement + "/book", {{"confirmAll9", true}}, 404},
            {"POST", "/sales-statements/" + statement + "/correct", {{"grossTotal", "1.00"}}, 404},
            {"POST", "/sales-statements/" + statement + "/set-aside", json::object(), 404},
        };
        for (const Probe& p : probes) {
            const Reply reply = b.call(p.method, p.path, p.body);
            // On failure, the message names the method, the path and the status received.
            QVERIFY2(reply.status == p.status, qPrintable(QString("%1 %2: %3").arg(p.method, QString::fromStdString(p.path)).arg(reply.status)));
        }
        // B's archive lists none of A's documents, and A's draft is still a draft after every
        // probe.
        QCOMPARE(memberOf(b.call("GET", "/archive").body, "items").size(), std::size_t(0));
        QCOMPARE(textOf(a.review(doc)["journal"], "status"), std::string("DRAFT"));
    }

    // ------------------------------------------------------------------------------------------
    // The assistant

    void oneConversationPerLanguage() {
        Business a(*fx);
        // Posting nl again returns the existing conversation instead of making a second one.
        const Reply again = a.call("POST", "/conversations", {{"locale", "nl"}});
        QCOMPARE(textOf(again.body, "id"), a.conv);
        const Reply english = a.call("POST", "/conversations", {{"locale", "en"}});
        QCOMPARE(english.status, 201);
        QVERIFY(textOf(english.body, "id") != a.conv);
        // de is refused, so only the nl and en conversations exist afterwards.
        QCOMPARE(a.call("POST", "/conversations", {{"locale", "de"}}).status, 400);
        QCOMPARE(a.call("GET", "/conversations").body.size(), std::size_t(2));
        // A message made only of spaces is refused with 400.
        QCOMPARE(a.call("POST", "/conversations/" + a.conv + "/messages", {{"message", "   "}}).status, 400);
        // The length limit counts characters, so an Arabic question as long as the field allows goes through.
        std::string arabic;
        for (int i = 0; i < 4000; ++i) arabic += "\xD8\xB3";  // U+0633, two bytes each
        QCOMPARE(a.call("POST", "/conversations/" + a.conv + "/messages", {{"message", arabic}}).status, 201);
        // 4000 two-byte characters, 8000 bytes in all, pass. One ASCII character more makes 4001
        // characters and gets 413.
        QCOMPARE(a.call("POST", "/conversations/" + a.conv + "/messages", {{"message", arabic + "x"}}).status, 413);
        // A document joins a conversation once.
        const std::string doc = a.upload(hashedPdf(5));
        QCOMPARE(a.call("POST", "/conversations/" + a.conv + "/attachments", {{"documentId", doc}}).status, 201);
        // The second attachment answers with attached false rather than an error, and the
        // conversation holds exactly one message that points at the document.
        QCOMPARE_JSON(a.call("POST", "/conversations/" + a.conv + "/attachments", {{"documentId", doc}}).member("attached"), false);
        const json messages = memberOf(a.call("GET", "/conversations/" + a.conv).body, "messages");
        QCOMPARE(countIn(messages, [&](const json& m) { return textOf(memberOf(m, "payload"), "documentId") == doc; }), 1);
    }

    // Profit this year in the chat is the books' result: revenue minus expenses of the trial
    // balance from 1 January, and the home's figure.
    void profitAnswerIsTheBooksProfit() {
        QVERIFY(fx->pinClock(std::chrono::system_clock::from_time_t(1'773'662'400)));  // 2026-03-16T12:00:00Z
        Business a(*fx);
        // One more posted invoice, so that the chat follows what was just booked.
        const std::string doc = a.upload(invoicePdf("Leverancier Test", "INV-1", "2026-03-10", {"Totaal: 121,00"}));
        // The invoice is drafted and approved in one expression; the approval's status is not
        // checked here.
        a.approve(a.draft(invoiceBody(doc, a.accountId("4300"), "100.00", "21.00", "121.00", "INPUT_21")),
                  a.review(doc)["revision"], "k");
        const Reply answer = a.call("POST", "/conversations/" + a.conv + "/messages", {{"message", "Wat is mijn winst?"}});
        QCOMPARE(answer.status, 201);
        // The assistant's reply is the last message in the answer.
        const json reply = answer.member("messages").back();
        QCOMPARE(textOf(reply, "role"), std::string("assistant"));
        const json card = memberOf(reply, "payload")["cards"][0];
        const Reply tb = a.call("GET", "/books/trial-balance?from=2026-01-01&to=2026-03-16");
        std::int64_t result = 0;
        for (const json& account : memberOf(tb.body, "accounts"))
            if (textOf(account, "kind") == "REVENUE" || textOf(account, "kind") == "EXPENSE") result -= centsOf(account, "closingCents");
        QCOMPARE(centsOf(card, "amountCents"), result);
        // The card must also match the owner overview's pre-tax profit for the year.
        QCOMPARE(centsOf(card, "amountCents"), centsOf(a.call("GET", "/owner-overview").body, "preTaxProfitYearCents"));
        QCOMPARE(textOf(card["period"], "start"), std::string("2026-01-01"));
        QCOMPARE(textOf(card["period"], "end"), std::string("2026-03-16"));
        // The card must name at least one source.
        QVERIFY(centsOf(card, "sourceCount") > 0);
    }

    void assistantAnswersFromTheBooks_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("nextAction");
        // The test books on 16 March 2026: MF-1001 (109.00) is the one unpaid invoice; Q1's VAT is
        // 9.00 + 21.00 on the sales minus 9.00 + 17.36 - 6.94 input on MF-1001 and DS-17.
        QTest::newRow("unpaid invoice") << "Welke factuur is nog onbetaald?" << "Meelfabriek Holland MF-1001" << qint64(10900) << "";
        // 900 + 2100 - 900 - 1736 + 694 = 1058 cents.
        QTest::newRow("VAT") << "Hoeveel btw moet ik betalen?" << "Btw Q1 2026" << qint64(900 + 2100 - 900 - 1736 + 694) << "";
        QTest::newRow("largest costs") << "Wat zijn mijn grootste kosten?" << "7000 Inkoop grondstoffen en goederen" << qint64(10000) << "";
        QTest::newRow("what is missing") << "What is missing?" << "" << qint64(0) << "PHOTO_FIRST_INVOICE";
        // A question with no answer in the books gets a reply body, but no card and no next
        // action.
        QTest::newRow("something else") << "Hoe laat is het?" << "" << qint64(0) << "";
    }
    void assistantAnswersFromTheBooks() {
        QFETCH(QString, question);
        QFETCH(QString, label);
        QFETCH(qint64, cents);
        QFETCH(QString, nextAction);
        QVERIFY(fx->pinClock(std::chrono::system_clock::from_time_t(1'773'662'400)));
        Business a(*fx);
        const Reply answer = a.call("POST", "/conversations/" + a.conv + "/messages", {{"message", question.toStdString()}});
        QCOMPARE(answer.status, 201);
        const json reply = answer.member("messages").back();
        QVERIFY(!textOf(reply, "body").empty());
        const json payload = memberOf(reply, "payload");
        // An empty label column means cards must be absent or null.
        if (label.isEmpty()) {
            QVERIFY(memberOf(payload, "cards").is_null());
        } else {
            const json card = memberOf(payload, "cards")[0];
            QCOMPARE(textOf(card, "label"), label.toStdString());
            QCOMPARE(centsOf(card, "amountCents"), std::int64_t(cents));
        }
        // textOf gives "" for a missing nextAction, which matches the empty column.
        QCOMPARE(textOf(memberOf(payload, "nextAction"), "code"), nextAction.toStdString());
    }

    // Amounts inside an answer are written as its language writes money: Dutch and Arabic as the
    // client does ("€ 133.198,76"; in Arabic kept left to right), English in English.
    void moneyTextFollowsTheLanguage_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // U+2066 and U+2069 are the Unicode left-to-right isolate and pop directional isolate,
        // which keep the amount left to right inside Arabic text.
        const QString lri = QChar(0x2066), pdi = QChar(0x2069);
        QTest::newRow("nl") << qint64(13319876) << "nl" << "€ 133.198,76";
        QTest::newRow("ar") << qint64(13319876) << "ar" << lri + "€ 133.198,76" + pdi;
        QTest::newRow("en") << qint64(13319876) << "en" << "€ 133,198.76";
        QTest::newRow("nl, a million") << qint64(100000000) << "nl" << "€ 1.000.000,00";
        QTest::newRow("nl, under a thousand") << qint64(99999) << "nl" << "€ 999,99";
        QTest::newRow("nl, a thousand") << qint64(100000) << "nl" << "€ 1.000,00";
        QTest::newRow("nl, nothing") << qint64(0) << "nl" << "€ 0,00";
        // The minus sign goes before the euro sign, so -5 cents is written "-€ 0,05".
        QTest::newRow("nl, a negative cent") << qint64(-5) << "nl" << "-€ 0,05";
        QTest::newRow("en, negative") << qint64(-123456) << "en" << "-€ 1,234.56";
    }
    void moneyTextFollowsTheLanguage() {
        QFETCH(qint64, cents);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        // moneyText is called directly, without the service.
        QCOMPARE(QString::fromStdString(moneyText(cents, locale.toStdString())), text);
    }

    // The assistant's note that an invoice is posted, in the conversation's language.
    void postedNoteWritesTheAmountAsItsLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("amount");
        QTest::newRow("Dutch") << "nl" << "€ 1.210,00";
        QTest::newRow("Arabic") << "ar" << QChar(0x2066) + QString("€ 1.210,00") + QChar(0x2069);
        QTest::newRow("English") << "en" << "€ 1,210.00";
    }
    void postedNoteWritesTheAmountAsItsLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, amount);
        Business a(*fx);
        // A new conversation in the row's language replaces the Dutch one. draft() then links the
        // journal there, and the posting note is written in that language.
        a.conv = textOf(a.call("POST", "/conversations", {{"locale", locale.toStdString()}}).body, "id");
        const std::string doc = a.upload(invoicePdf("Leverancier Test", "INV-1", "2026-03-10", {"Totaal: 1210,00"}));
        const std::string journal = a.draft(invoiceBody(doc, a.accountId("4300"), "1000.00", "210.00", "1210.00", "INPUT_21"));
        QCOMPARE(a.approve(journal, a.review(doc)["revision"], "k-note").status, 200);
        const json messages = memberOf(a.call("GET", "/conversations/" + a.conv).body, "messages");
        const std::string body = textOf(messages.back(), "body");
        // 1210.00 must appear in the note as that language writes money.
        QVERIFY2(body.find(amount.toStdString()) != std::string::npos, body.c_str());
    }

    void answersWriteAmountsAsTheirLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("amount");
        QTest::newRow("Dutch") << "nl" << "Wat zijn mijn grootste kosten?" << "€ 133.198,76";
        QTest::newRow("Arabic") << "ar" << "ما هي أكبر مصاريفي؟" << QChar(0x2066) + QString("€ 133.198,76") + QChar(0x2069);
        QTest::newRow("English") << "en" << "What are my largest costs?" << "€ 133,198.76";
    }
    void answersWriteAmountsAsTheirLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, question);
        QFETCH(QString, amount);
        QVERIFY(fx->pinClock(kMarch16));
        Business a(*fx);
        // A manual journal of 133,198.76 on 4900 against 1100 makes that the largest cost; the
        // route must answer 201.
        QCOMPARE(a.call("POST", "/books/journals", {{"date", "2026-03-10"}, {"memo", "Verbouwing"},
                                                     {"lines", {{{"code", "4900"}, {"debitCents", 13319876}},
                                                                {{"code", "1100"}, {"creditCents", 13319876}}}}})
                     .status,
                 201);
        const std::string conv = textOf(a.call("POST", "/conversations", {{"locale", locale.toStdString()}}).body, "id");
        const Reply answer = a.call("POST", "/conversations/" + conv + "/messages", {{"message", question.toStdString()}});
        QCOMPARE(answer.status, 201);
        const json reply = answer.member("messages").back();
        const std::string body = textOf(reply, "body");
        QCOMPARE(centsOf(memberOf(reply, "payload")["cards"][0], "amountCents"), std::int64_t(13319876));
        QVERIFY2(body.find(amount.toStdString()) != std::string::npos, body.c_str());
        // Non-English answers must not also contain the English form of the amount.
        if (locale != "en") QVERIFY2(body.find("133,198.76") == std::string::npos, body.c_str());
    }

    // ------------------------------------------------------------------------------------------
    // Sales statements

    void salesStatementChecks_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("checks");
        // The February period lines that most rows share.
        const QStringList feb = {"Periode van: 01-02-2026", "Periode tot en met: 28-02-2026"};
        const QStringList payout = QStringList{"Soort: Uitbetaling", "Platform: Bestelplatform Snelbezorgd"} + feb;
        // 1840.00 - 276.00 - 57.96 - 22.94 - 2.06 + 35.50 = 1516.54, exactly the amount paid out,
        // so no check fails.
        QTest::newRow("payout that adds up")
            << payout + QStringList{"Omzet incl. btw: 1.840,00", "Commissie: 276,00", "Btw op commissie: 57,96",
                                    "Terugbetaald: 22,94", "Btw op terugbetaald: 2,06", "Fooien: 35,50", "Uitbetaald: 1.516,54"}
            << "PROPOSED" << QStringList{};
        // 1840.00 - 276.00 - 57.96 = 1506.04, one cent more than the 1506.03 paid out.
        QTest::newRow("payout a cent short")
            << payout + QStringList{"Omzet incl. btw: 1.840,00", "Commissie: 276,00", "Btw op commissie: 57,96",
                                    "Uitbetaald: 1.506,03"}
            << "NEEDS_REVIEW" << QStringList{"PAYOUT_MISMATCH"};
        // 21% of the 10.00 commission is 2.10, not the printed 2.00. The payout itself adds up
        // (100 - 10 - 2 = 88), so only the fee VAT check fails.
        QTest::newRow("VAT on fees off")
            << payout + QStringList{"Omzet incl. btw: 100,00", "Commissie: 10,00", "Btw op commissie: 2,00", "Uitbetaald: 88,00"}
            << "NEEDS_REVIEW" << QStringList{"FEE_VAT_MISMATCH"};
        // 50.00 + 40.00 = 90.00 of a 100.00 gross.
        QTest::newRow("report whose rates do not add up")
            << QStringList{"Soort: Omzetrapport"} + feb + QStringList{"Omzet incl. btw: 100,00", "Waarvan 9%: 50,00", "Waarvan 21%: 40,00"}
            << "NEEDS_REVIEW" << QStringList{"VAT_SPLIT_MISMATCH"};
        // The two channels, 30.00 and 60.00, add up to 90.00 against 100.00.
        QTest::newRow("report whose channels do not add up")
            << QStringList{"Soort: Omzetrapport"} + feb + QStringList{"Omzet incl. btw: 100,00", "Waarvan 9%: 100,00", "Contant: 30,00", "Pin: 60,00"}
            << "NEEDS_REVIEW" << QStringList{"CHANNEL_TOTAL_MISMATCH"};
        QTest::newRow("report without a period")
            << QStringList{"Soort: Omzetrapport", "Omzet incl. btw: 100,00", "Waarvan 9%: 100,00"}
            << "NEEDS_REVIEW" << QStringList{"INVALID_PERIOD"};
        // The test books hold the till's takings of 10 January 2026.
        QTest::newRow("report over booked daily sales")
            << QStringList{"Soort: Omzetrapport", "Periode van: 01-01-2026", "Periode tot en met: 31-01-2026",
                           "Omzet incl. btw: 230,00", "Waarvan 9%: 109,00", "Waarvan 21%: 121,00"}
            << "PROPOSED" << QStringList{"OVERLAPS_DAILY_SALES"};
    }
    void salesStatementChecks() {
        QFETCH(QStringList, lines);
        QFETCH(QString, state);
        QFETCH(QStringList, checks);
        Business a(*fx);
        std::vector<std::string> text;
        for (const QString& line : lines) text.push_back(line.toStdString());
        // Uploaded without the chat workflow; the reply carries the statement the upload made.
        const Reply upload = fx->upload(a.base + "/documents", a.token, "omzet.pdf", pdfWith(text));
        const json statement = upload.member("salesStatement");
        // The overlap row shows that a PROPOSED statement can still carry a check.
        QCOMPARE(textOf(statement, "state"), state.toStdString());
        json expected = json::array();
        for (const QString& c : checks) expected.push_back(c.toStdString());
        QCOMPARE_JSON(statement["checks"], expected);
        // Only a proposed statement without failed checks can be booked.
        const Reply book = a.call("POST", "/sales-statements/" + textOf(statement, "id") + "/book", {{"confirmAll9", true}});
        // Booking answers 200 only for a proposed statement with an empty checks list, so the
        // overlap row is refused too.
        QCOMPARE(book.status, state == "PROPOSED" && checks.isEmpty() ? 200 : 409);
    }

    // A payout without VAT rates books only with the all-food confirmation, once, at 9%.
    void payoutBooksOnceAsFood() {
        Business a(*fx);
        const Reply upload = fx->upload(a.base + "/documents", a.token, "uitbetaling.pdf",
                                        pdfWith({"Soort: Uitbetaling", "Platform: Bestelplatform Snelbezorgd",
                                                 "Periode van: 01-02-2026", "Periode tot en met: 28-02-2026",
                                                 "Omzet incl. btw: 1.840,00", "Commissie: 276,00", "Btw op commissie: 57,96",
                                                 "Terugbetaald: 22,94", "Btw op terugbetaald: 2,06", "Fooien: 35,50",
                                                 "Uitbetaald: 1.516,54"}));
        const json statement = upload.member("salesStatement");
        // The payout prints no VAT rates, so its split is assumed and booking needs confirmAll9.
        QCOMPARE_JSON(statement["vatSplitAssumed"], true);
        const std::string path = "/sales-statements/" + textOf(statement, "id") + "/book";
        const json before = a.vatCents("2026-02-28");
        // Without the confirmation, booking is refused. With it, the statement posts once, and a
        // second attempt answers ALREADY_BOOKED.
        QCOMPARE(a.call("POST", path, {{"confirmAll9", false}}).message(), std::string("CONFIRM_ALL_9_REQUIRED"));
        const Reply booked = a.call("POST", path, {{"confirmAll9", true}});
        QCOMPARE(booked.status, 200);
        QCOMPARE(textOf(booked.body, "state"), std::string("POSTED"));
        QCOMPARE(a.call("POST", path, {{"confirmAll9", true}}).message(), std::string("ALREADY_BOOKED"));
        const json after = a.vatCents("2026-02-28");
        // 1,840.00 at 9% holds 151.93 VAT; the refunds take 2.06 back; the fees' 57.96 is input VAT.
        QCOMPARE(centsOf(after["1b"], "vat") - centsOf(before["1b"], "vat"), std::int64_t{15193 - 206});
        QCOMPARE(centsOf(after, "5b") - centsOf(before, "5b"), std::int64_t{5796});
        // Exactly one statement is posted, and none is left proposed.
        QCOMPARE(a.call("GET", "/sales-statements?state=POSTED").body.size(), std::size_t(1));
        QCOMPARE(a.call("GET", "/sales-statements?state=PROPOSED").body.size(), std::size_t(0));
    }

    // A statement that cannot be booked (its days' takings are in the books already) is set aside
    // by the owner: it stops counting as a document to check, the archive files it, it can be
    // listed by its state and is neither booked nor corrected any more. Only the owner may.
    void ownerSetsAStatementAside() {
        Business a(*fx);
        auto toCheck = [&] {
            return centsOf(memberOf(a.call("GET", "/owner-overview").body, "missing"), "unreviewedDocuments");
        };
        const std::int64_t before = toCheck();
        // The test books hold the till's takings of 10 January 2026.
        const Reply upload = fx->upload(a.base + "/documents", a.token, "januari.pdf",
                                        pdfWith({"Soort: Omzetrapport", "Periode van: 01-01-2026", "Periode tot en met: 31-01-2026",
                                                 "Omzet incl. btw: 230,00", "Waarvan 9%: 109,00", "Waarvan 21%: 121,00"}));
        const json statement = upload.member("salesStatement");
        // 109 + 121 = 230 adds up, so the only flag is the overlap with the takings of 10 January
        // already booked.
        QCOMPARE_JSON(statement["checks"], json::array({"OVERLAPS_DAILY_SALES"}));
        const std::string id = textOf(statement, "id");
        const std::string doc = std::to_string(upload.member("id").get<std::int64_t>());
        QCOMPARE(toCheck(), before + 1);
        const std::string path = "/sales-statements/" + id;

        const std::string manager = fx->signIn("manager@quorvel.test");
        // A manager's request is refused with 403 and leaves the count unchanged.
        QCOMPARE(fx->call("POST", a.base + path + "/set-aside", json::object(), manager).status, 403);
        QCOMPARE(toCheck(), before + 1);

        const Reply aside = a.call("POST", path + "/set-aside", json::object());
        QCOMPARE(aside.status, 200);
        QCOMPARE(textOf(aside.body, "state"), std::string("SET_ASIDE"));
        QCOMPARE(toCheck(), before);
        // Setting the statement aside again still answers 200 and changes no count.
        QCOMPARE(a.call("POST", path + "/set-aside", json::object()).status, 200);
        QCOMPARE(toCheck(), before);

        const json listed = a.call("GET", "/sales-statements?state=SET_ASIDE").body;
        QCOMPARE(listed.size(), std::size_t(1));
        QCOMPARE(textOf(listed[0], "id"), id);
        // The statement appears in none of the other states' lists.
        for (const char* state : {"PROPOSED", "NEEDS_REVIEW", "POSTED"})
            for (const json& other : a.call("GET", std::string("/sales-statements?state=") + state).body)
                QVERIFY2(textOf(other, "id") != id, state);
        for (const json& item : memberOf(a.call("GET", "/archive").body, "items"))
            if (textOf(item, "id") == doc) QCOMPARE(textOf(item, "status"), std::string("FILED"));

        QCOMPARE(a.call("POST", path + "/book", {{"confirmAll9", true}}).message(), std::string("SET_ASIDE"));
        QCOMPARE(a.call("POST", path + "/correct", {{"grossTotal", "1.00"}}).message(), std::string("SET_ASIDE"));
        // The set-aside statement keeps its figures as read, with a gross of 230.00.
        QCOMPARE(textOf(a.call("GET", "/sales-statements?state=SET_ASIDE").body[0]["result"], "grossTotal"), std::string("230.00"));

        // A booked statement stays booked.
        const Reply payout = fx->upload(a.base + "/documents", a.token, "uitbetaling.pdf",
                                        pdfWith({"Soort: Uitbetaling", "Platform: Bestelplatform Snelbezorgd",
                                                 "Periode van: 01-02-2026", "Periode tot en met: 28-02-2026",
                                                 "Omzet incl. btw: 100,00", "Commissie: 10,00", "Btw op commissie: 2,10",
                                                 "Uitbetaald: 87,90"}));
        // 100.00 - 10.00 - 2.10 = 87.90, and 2.10 is 21% of 10.00, so this payout books at once.
        const std::string booked = "/sales-statements/" + textOf(payout.member("salesStatement"), "id");
        QCOMPARE(a.call("POST", booked + "/book", {{"confirmAll9", true}}).status, 200);
        QCOMPARE(a.call("POST", booked + "/set-aside", json::object()).message(), std::string("ALREADY_BOOKED"));
        // Only this payout is posted; the set-aside statement is not.
        QCOMPARE(a.call("GET", "/sales-statements?state=POSTED").body.size(), std::size_t(1));
    }

    // A store made before statements could be set aside keeps its statements when it is brought
    // up to date, and then takes the new state.
    void olderStoreKeepsItsStatements() {
        Store db(":memory:");
        const std::vector<std::string>& all = migrations();
        std::vector<std::string> older;
        // Steps are taken up to, but not including, the first one that mentions SET_ASIDE. Every
        // later step is left out as well.
        for (const std::string& step : all)
            if (step.find("SET_ASIDE") == std::string::npos) older.push_back(step);
            else break;
        // At least one step must be left to apply.
        QVERIFY(older.size() < all.size());
        db.migrate(older);
        // Raw inserts of an organization and a proposed statement, written under the older schema.
        db.exec("INSERT INTO organizations(id, name, legal_form, created_at) VALUES(7, 'Oud', 'EENMANSZAAK', '2026-01-01')");
        db.exec("INSERT INTO sales_statements(id, org_id, kind, state, figures, created_at) "
                "VALUES(3, 7, 'SALES_REPORT', 'PROPOSED', '{\"grossTotal\":100}', '2026-01-02')");
        // The older schema refuses the SET_ASIDE state.
        QVERIFY_THROWS_EXCEPTION(std::exception, db.exec("UPDATE sales_statements SET state = 'SET_ASIDE' WHERE id = 3"));
        db.migrate(all);
        // After the full list, the schema version equals its length. The earlier row keeps its
        // organization and figures and now accepts SET_ASIDE.
        QCOMPARE(db.schemaVersion(), static_cast<int>(all.size()));
        db.exec("UPDATE sales_statements SET state = 'SET_ASIDE' WHERE id = 3");
        auto row = db.prepare("SELECT org_id, state, figures FROM sales_statements WHERE id = 3");
        QVERIFY(row.step());
        QCOMPARE(row.integer(0), std::int64_t{7});
        QCOMPARE(row.text(1), std::string("SET_ASIDE"));
        QCOMPARE(row.text(2), std::string("{\"grossTotal\":100}"));
        // An unknown state is still refused after the upgrade.
        QVERIFY_THROWS_EXCEPTION(std::exception, db.exec("UPDATE sales_statements SET state = 'GONE' WHERE id = 3"));
    }

    void correctionsCanMakeAStatementBookable() {
        Business a(*fx);
        // 100.00 - 10.00 - 2.10 + 5.00 = 92.90 against a printed 80.00, so the statement needs
        // review.
        const Reply upload = fx->upload(a.base + "/documents", a.token, "uitbetaling.pdf",
                                        pdfWith({"Soort: Uitbetaling", "Periode van: 01-02-2026", "Periode tot en met: 28-02-2026",
                                                 "Omzet incl. btw: 100,00", "Commissie: 10,00", "Btw op commissie: 2,10",
                                                 "Fooien: 5,00", "Uitbetaald: 80,00"}));
        const std::string id = textOf(upload.member("salesStatement"), "id");
        QCOMPARE(textOf(upload.member("salesStatement"), "state"), std::string("NEEDS_REVIEW"));
        const std::string path = "/sales-statements/" + id + "/correct";
        // Corrections take dot decimals and no negative amounts, so "80,00" and "-5.00" are
        // INVALID_AMOUNT.
        QCOMPARE(a.call("POST", path, {{"payout", "80,00"}}).message(), std::string("INVALID_AMOUNT"));
        QCOMPARE(a.call("POST", path, {{"tips", "-5.00"}}).message(), std::string("INVALID_AMOUNT"));
        // Cleared tips (null) and the amount paid out as on the statement: now it adds up.
        const Reply corrected = a.call("POST", path, {{"tips", nullptr}, {"payout", "87.90"}, {"other0", "-0.00"}});
        // With tips cleared, 100.00 - 10.00 - 2.10 = 87.90 equals the corrected payout, and the
        // statement becomes PROPOSED. The "-0.00" sent for other0 is accepted.
        QCOMPARE(corrected.status, 200);
        QCOMPARE(textOf(corrected.body, "state"), std::string("PROPOSED"));
        QVERIFY(memberOf(corrected.body["result"], "tips").is_null());
        QCOMPARE(textOf(corrected.body["result"], "payout"), std::string("87.90"));
        QCOMPARE(a.call("POST", "/sales-statements/" + id + "/book", {{"confirmAll9", true}}).status, 200);
        // Once the statement is booked, no further correction is taken.
        QCOMPARE(a.call("POST", path, {{"payout", "1.00"}}).message(), std::string("ALREADY_BOOKED"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The moc include supplies the
// meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(DocumentsTest)
#include "tst_documents.moc"
