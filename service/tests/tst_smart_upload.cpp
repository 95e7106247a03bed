// The smart upload: files recognised by their content whatever their name, bank exports read into
// open bank lines once, wage lists and letters turned into questions and evidence, ZIPs sorted file
// by file (a large one after the answer) and refused whole when an entry points outside the ZIP or
// the entries unpack too large, evidence kept once per content, and uploads of another business
// refused.
#include "service_fixture.h"
#include "smart_upload.h"
#include "test_printers.h"

#include <QTest>

#include <zip.h>

#include <chrono>
#include <deque>
#include <thread>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// Goes through memberOf and only calls get on a string. A missing or non-string member becomes "",
// which compares equal to the empty evidenceKind cells of the tables.
std::string textOf(const json& object, const char* key) {
    const json value = memberOf(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// A PDF whose text lines are the given ones.
std::string pdfWith(const std::vector<std::string>& lines) {
    // Each line is shown with Tj, and T* moves down by the 14-point leading, so the text is read
    // back one line per input line. Lines are inserted unescaped, so callers pass lines without
    // parentheses or backslashes.
    std::string text = "BT /F1 10 Tf 50 780 Td 14 TL\n";
    for (const auto& line : lines) text += "(" + line + ") Tj T*\n";
    // Only a header, one object holding the text stream, and the end marker are written. There is
    // no cross-reference table.
    return "%PDF-1.4\n1 0 obj\n<< >>\nstream\n" + text + "ET\nendstream\nendobj\n%%EOF\n";
}

// A PNG whose text chunk holds the given lines.
std::string pngWith(const std::vector<std::string>& lines) {
    // The text chunk's data is the keyword, one zero byte, and then every line followed by a
    // newline.
    std::string text = "Comment";
    text.push_back('\0');
    for (const auto& line : lines) text += line + "\n";
    // The chunk length takes four big-endian bytes, and only the low two are filled in, so the
    // text must stay under 65536 bytes. For example, 300 bytes of text gives the bytes 0, 0, 1,
    // 44.
    std::string length(4, '\0');
    length[3] = static_cast<char>(text.size() & 0xFF);
    length[2] = static_cast<char>((text.size() >> 8) & 0xFF);
    // The fixed parts hold zero bytes, so they are built with explicit lengths. A plain C-string
    // constructor would stop at the first zero.
    return std::string("\x89PNG\r\n\x1A\n", 8) + std::string("\0\0\0\x0DIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\0\0\0\0", 25) + length +
           "tEXt" + text + std::string(4, '\0') + std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
}

// The same lines feed both pdfWith and pngWith. Only the container differs between the invoice
// rows, so the route must come from the content itself.
const std::vector<std::string> kInvoice = {"Soort: Factuur", "Leverancier: Drukwerk Zuid", "Factuurnummer: DZ-88",
                                           "Factuurdatum: 02-12-2026", "Netto 21%: 100,00", "Btw 21%: 21,00",
                                           "Totaal: 121,00"};

// An archive in memory with the given entries.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& files) {
    // Builds the archive into a growable libzip memory source, so no file is written.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    // zip_close frees the archive along with its reference to the source. This extra reference
    // keeps the source alive so the finished bytes can be read back afterwards.
    zip_source_keep(source);
    // libzip reads these buffers only when zip_close runs, and it does not copy them earlier. A
    // deque never moves its elements on emplace_back, so every pointer stays valid until then.
    std::deque<std::string> kept;
    for (const auto& [name, bytes] : files) {
        const std::string& data = kept.emplace_back(bytes);
        // Names are stored exactly as given. Entries like "../x", "C:/x" or a bare "map/"
        // therefore reach the service unchanged.
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, data.data(), data.size(), 0), ZIP_FL_ENC_UTF_8);
    }
    // Closing the archive writes all entries and the directory into the memory source, and only
    // then do the bytes exist to read.
    zip_close(archive);
    zip_source_open(source);
    std::string out;
    char buffer[65536];
    // Reads the finished archive in 64 KiB chunks until a read returns zero or less.
    zip_int64_t n = 0;
    while ((n = zip_source_read(source, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    zip_source_close(source);
    // Drops the reference taken by zip_source_keep, which releases the buffer.
    zip_source_free(source);
    zip_error_fini(&error);
    return out;
}

// kBankA, kBankB and kBankC hold the same two movements in three layouts. All of them must read to
// -125000 and 48400 cents. In this first layout, "-1.250,00" has a dot for thousands and a comma
// for decimals, so it gives -125000 cents.
const std::string kBankA = "Boekdatum,Tegenpartij,Omschrijving,Bedrag,Valuta\n"
                           "2026-12-01,Kantoorhuis Noord,Huur december,\"-1.250,00\",EUR\n"
                           "2026-12-02,Klant Jansen,Factuur 17,\"484,00\",EUR\n";
// Semicolon-separated and quoted, with CRLF line ends. The amount is unsigned and its direction
// sits in the Af/Bij column, so "Af" with 1250,00 must become -125000.
const std::string kBankB = "\xEF\xBB\xBF\"Datum\";\"Naam\";\"Af/Bij\";\"Bedrag (EUR)\";\"Mededeling\"\r\n"
                           "\"01-12-2026\";\"Kantoorhuis Noord\";\"Af\";\"1250,00\";\"Huur december\"\r\n"
                           "\"02-12-2026\";\"Klant Jansen\";\"Bij\";\"484,00\";\"Factuur 17\"\r\n";
// Tab-separated, with compact yyyymmdd dates and a running balance on every row. Only the
// transaction amount column carries the movement.
const std::string kBankC = "Rekeningnummer\tMuntsoort\tTransactiedatum\tBeginsaldo\tEindsaldo\tTransactiebedrag\tOmschrijving\n"
                           "NL00TEST0123456789\tEUR\t20261201\t5000,00\t3750,00\t-1250,00\tKantoorhuis Noord/Huur december\n"
                           "NL00TEST0123456789\tEUR\t20261202\t3750,00\t4234,00\t484,00\tKlant Jansen, Factuur 17\n";
// Four rows cover two distinct people across two distinct months. The parser must therefore count
// people and months, not rows. Empty hours and net cells are allowed.
const std::string kWages = "Naam;Maand;Uren;Netto\nAnna de Wit;2026-10;;1.210,50\nAnna de Wit;2026-11;;1.180,00\n"
                           "Bram Kok;2026-11;16;\n";
// Daily takings, split by rate and by cash or pin. Recognised as a sales export.
const std::string kSales = "Datum;Omzet 9%;Omzet 21%;Contant;Pin\n2026-11-01;109,00;121,00;30,00;200,00\n"
                           "2026-11-02;218,00;0,00;18,00;200,00\n";

// The owner of the test seed's first business.
struct Owner {
    // A reference to the fixture, so an Owner must not outlive the ServiceFixture it was made
    // with.
    ServiceFixture& f;
    std::string token, base;
    // Signs in, then takes the first organization the listing returns as the business all its
    // paths go under. at(0) throws if the account has none, and a missing id becomes 0.
    explicit Owner(ServiceFixture& fixture, const std::string& email = "demo@quorvel.test") : f(fixture) {
        token = f.signIn(email);
        const Reply orgs = f.call("GET", "/organizations", nullptr, token);
        base = "/organizations/" + std::to_string(orgs.body.at(0).value("id", std::int64_t{0}));
    }
    // Posts the bytes under the given name to the smart-upload route of this business, with this
    // owner's token.
    Reply upload(const std::string& name, const std::string& bytes) { return f.upload(base + "/smart-upload", token, name, bytes); }
    Reply call(const std::string& method, const std::string& path, const json& body = nullptr) {
        return f.call(method, base + path, body, token);
    }
    // The open bank lines of December 2026 as "counterparty amount".
    std::vector<std::string> bankLines() {
        // Keeps only lines with status OPEN and renders each as counterparty plus signed cents.
        // Comparing the whole vector also checks the order the service returns. For example, an
        // outgoing 1.250,00 renders as its counterparty followed by -125000.
        std::vector<std::string> out;
        for (const json& line : call("GET", "/books/bank-lines?from=2026-12-01&to=2026-12-31").body)
            if (line.value("status", "") == "OPEN")
                out.push_back(line.value("counterparty", "") + " " + std::to_string(line.value("amount_cents", 0)));
        return out;
    }
    // Counts the questions of one kind, since each true comparison adds 1 to n.
    std::size_t questionsOf(const std::string& kind) {
        std::size_t n = 0;
        for (const json& q : call("GET", "/questions").body) n += q.value("kind", "") == kind;
        return n;
    }
};

}  // namespace

// Each test here builds its own ServiceFixture on the stack rather than in init. Every data row
// still gets a fresh service.
class SmartUploadTest : public QObject {
    Q_OBJECT

private slots:
    // Bytes in, route and filing out; the name never decides.
    void classifiedByContent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("evidenceKind");  // "" when the answer has none

        auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
        QTest::newRow("invoice PDF") << "factuur.pdf" << bytes(pdfWith(kInvoice)) << "INVOICE" << "";
        // PNG bytes behind a .pdf name, and PDF bytes behind a .csv name, both still route as an
        // invoice. The extension is never used.
        QTest::newRow("PNG named .pdf") << "scan.pdf" << bytes(pngWith(kInvoice)) << "INVOICE" << "";
        QTest::newRow("PDF named .csv") << "export.csv" << bytes(pdfWith(kInvoice)) << "INVOICE" << "";
        // A till report with its own Soort line routes to SALES, and it is also kept as evidence
        // of kind SALES_EXPORT.
        QTest::newRow("till report") << "kassa.pdf"
                                     << bytes(pdfWith({"Soort: Omzetrapport", "Naam: Kassa", "Periode van: 01-11-2026",
                                                       "Periode tot en met: 30-11-2026", "Omzet incl. btw: 109,00",
                                                       "Waarvan 9%: 109,00"}))
                                     << "SALES" << "SALES_EXPORT";
        QTest::newRow("tax letter") << "brief.pdf" << bytes(pdfWith({"Soort: Belastingbrief", "Titel: Voorlopige aanslag"}))
                                    << "EVIDENCE" << "TAX_LETTER";
        // A letter whose Soort names no known kind is still kept, as evidence of kind OTHER,
        // rather than refused.
        QTest::newRow("letter of no known kind") << "brief.pdf" << bytes(pdfWith({"Soort: Uitnodiging"})) << "EVIDENCE" << "OTHER";
        // The three bank layouts route alike, whether the name ends in .csv or .txt.
        QTest::newRow("bank export, signed amounts") << "a.csv" << bytes(kBankA) << "BANK" << "BANK_STATEMENT";
        QTest::newRow("bank export, af/bij") << "b.csv" << bytes(kBankB) << "BANK" << "BANK_STATEMENT";
        QTest::newRow("bank export, tabs") << "c.txt" << bytes(kBankC) << "BANK" << "BANK_STATEMENT";
        QTest::newRow("wage list") << "lonen.csv" << bytes(kWages) << "WAGES" << "";
        QTest::newRow("sales export") << "omzet.csv" << bytes(kSales) << "SALES" << "SALES_EXPORT";
        // A CSV whose header matches no known export is kept as OTHER evidence, not refused.
        QTest::newRow("CSV of unknown columns") << "lijst.csv" << bytes("Artikel;Aantal\nPen;3\n") << "EVIDENCE" << "OTHER";
        QTest::newRow("plain text") << "notitie.txt" << bytes("Afspraak met de accountant op dinsdag.\n") << "EVIDENCE" << "OTHER";
        QTest::newRow("RTF") << "brief.rtf" << bytes("{\\rtf1\\ansi Beste,\\par}") << "EVIDENCE" << "OTHER";
        // Content the service does not take answers 200 with route UNSUPPORTED and no evidence
        // kind, whatever the name says.
        QTest::newRow("GIF named .pdf") << "plaatje.pdf" << bytes(std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13)) << "UNSUPPORTED" << "";
        QTest::newRow("binary") << "data.bin" << bytes(std::string("\x00\x01\x02\x03\xFF\xFE", 6)) << "UNSUPPORTED" << "";
        // Text that is not valid UTF-8 counts as UNSUPPORTED.
        QTest::newRow("text that is no UTF-8") << "oud.txt" << bytes("Caf\xE9 de Hoek\n") << "UNSUPPORTED" << "";
    }
    void classifiedByContent() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, route);
        QFETCH(QString, evidenceKind);
        ServiceFixture f;
        Owner a(f);
        const Reply reply = a.upload(name.toStdString(), bytes.toStdString());
        // The reply body is printed on failure, so a wrong route shows the service's answer.
        QVERIFY2(reply.status == 200, reply.raw.c_str());
        QCOMPARE(QString::fromStdString(textOf(reply.body, "route")), route);
        QCOMPARE(QString::fromStdString(textOf(reply.body, "evidenceKind")), evidenceKind);
        // The document must come back byte for byte. Its Content-Type must follow the content, and
        // the expected type is taken from the same leading bytes the row sent.
        if (route == "INVOICE") {
            // Stored as what it is: a PNG stays a PNG whatever its name said.
            const Reply file = a.call("GET", "/documents/" + textOf(reply.body, "documentId"));
            QCOMPARE(file.status, 200);
            QCOMPARE(QByteArray::fromStdString(file.raw), bytes);
            const bool png = bytes.startsWith("\x89PNG");
            QCOMPARE(QString::fromStdString(file.header("Content-Type")), png ? QString("image/png") : QString("application/pdf"));
        }
        // A SALES upload must also return a sales statement object.
        if (route == "SALES") QVERIFY(reply.member("salesStatement").is_object());
        // An UNSUPPORTED upload must leave no handover evidence behind.
        if (route == "UNSUPPORTED") {
            QCOMPARE(memberOf(a.call("GET", "/handover-evidence").body, "items").size(), std::size_t(0));
        }
        // Every upload can be looked up again by its id.
        const Reply again = a.call("GET", "/smart-uploads/" + textOf(reply.body, "uploadId"));
        // The upload stays retrievable by its uploadId, with the same route as the first answer.
        // This holds for every row, including UNSUPPORTED.
        QCOMPARE(textOf(again.body, "route"), textOf(reply.body, "route"));
    }

    // Each bank's export reads into the same open bank lines, with money out negative; the same
    // export again adds nothing.
    void bankExportsReadOnce_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::newRow("signed amounts") << QByteArray::fromStdString(kBankA);
        QTest::newRow("af/bij") << QByteArray::fromStdString(kBankB);
        QTest::newRow("tabs") << QByteArray::fromStdString(kBankC);
    }
    void bankExportsReadOnce() {
        QFETCH(QByteArray, csv);
        ServiceFixture f;
        Owner a(f);
        // The first upload of any layout reports both movements as new.
        const Reply first = a.upload("afschrift.csv", csv.toStdString());
        QCOMPARE_JSON(first.member("newCount"), json(2));
        // All three layouts must give these exact strings, with money out as negative cents.
        const std::vector<std::string> wanted = {"Kantoorhuis Noord -125000", "Klant Jansen 48400"};
        QCOMPARE(a.bankLines(), wanted);
        // The same bytes under another name are recognised as already read. newCount is 0,
        // duplicate is true, and the open lines stay at two.
        const Reply again = a.upload("afschrift-kopie.csv", csv.toStdString());
        QCOMPARE_JSON(again.member("newCount"), json(0));
        QCOMPARE_JSON(again.member("duplicate"), json(true));
        QCOMPARE(a.bankLines(), wanted);
    }

    // The appended row has day 40. That single bad row refuses the whole file with 422, and the
    // two valid rows before it are not stored either.
    void badRowsRefuseTheFile() {
        ServiceFixture f;
        Owner a(f);
        const Reply reply = a.upload("afschrift.csv", kBankA + "2026-12-40,Iemand,Fout,12,EUR\n");
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.message(), std::string("INVALID_BANK_FILE"));
        QVERIFY(a.bankLines().empty());
        // Month 13 in a wage list is refused the same way, with the wage-list code.
        QCOMPARE(a.upload("lonen.csv", "Naam;Maand;Netto\nAnna;2026-13;10\n").message(), std::string("INVALID_WAGE_LIST"));
    }

    // A wage list, a payslip and a register extract become questions; a letter says what it read.
    void papersBecomeQuestions() {
        ServiceFixture f;
        Owner a(f);
        // people counts distinct names (2) and months counts distinct months (2). The list has
        // three rows.
        const Reply wages = a.upload("lonen.csv", kWages);
        QCOMPARE_JSON(wages.member("people"), json(2));
        QCOMPARE_JSON(wages.member("months"), json(2));
        json list;
        // Keeps the last WAGE_LIST question returned.
        for (const json& q : a.call("GET", "/questions").body)
            if (q.value("kind", "") == "WAGE_LIST") list = q;
        QCOMPARE(textOf(memberOf(list, "facts"), "source"), std::string("lonen.csv"));
        // The new people are listed in the order they first appear in the file.
        QCOMPARE_JSON(memberOf(list, "facts")["newPeople"], json({"Anna de Wit", "Bram Kok"}));
        QCOMPARE(memberOf(list, "facts")["months"].size(), std::size_t(2));

        // A payslip is filed as PAYROLL evidence and linked to a wage list. Its
        // Loonheffingennummer line fills WAGE_TAX_NUMBER. Afterwards there are two WAGE_LIST
        // questions, one more than before.
        const Reply payslip = a.upload("strook.pdf", pdfWith({"Soort: Loonstrook", "Naam: Anna de Wit", "Maand: 2026-12",
                                                              "Netto: 1.199,00", "Loonheffingennummer: 123456789L01"}));
        QCOMPARE(textOf(payslip.body, "evidenceKind"), std::string("PAYROLL"));
        QVERIFY(payslip.member("wageList").is_object());
        QCOMPARE_JSON(payslip.member("filled"), json({"WAGE_TAX_NUMBER"}));
        QCOMPARE(a.questionsOf("WAGE_LIST"), std::size_t(2));

        // Each Vennoot line becomes a partner, and the extract raises one KVK_PARTNERS question.
        const Reply extract = a.upload("kvk.pdf", pdfWith({"Soort: KVK-uittreksel", "Vennoot: Eva de Graaf", "Vennoot: Jan Smit"}));
        QCOMPARE_JSON(extract.member("partners"), json({"Eva de Graaf", "Jan Smit"}));
        QCOMPARE(a.questionsOf("KVK_PARTNERS"), std::size_t(1));

        // The letter must be read into sort fields. dd-mm-yyyy dates come back as yyyy-mm-dd, and
        // "1.234,50" comes back as the decimal string "1234.50". The Aangiftetijdvak line fills
        // VAT_PERIOD.
        const Reply letter = a.upload("aanslag.pdf", pdfWith({"Soort: Aanslag", "Titel: Aanslag inkomstenbelasting 2025",
                                                              "Periode van: 01-01-2025", "Periode tot en met: 31-12-2025",
                                                              "Te betalen: 1.234,50", "Uiterlijk betalen: 31-01-2027",
                                                              "Aangiftetijdvak: kwartaal"}));
        QCOMPARE_JSON(letter.member("sort"), json({{"title", "Aanslag inkomstenbelasting 2025"},
                                                   {"periodStart", "2025-01-01"},
                                                   {"periodEnd", "2025-12-31"},
                                                   {"amountDue", "1234.50"},
                                                   {"dueDate", "2027-01-31"}}));
        QCOMPARE_JSON(letter.member("filled"), json({"VAT_PERIOD"}));
    }

    // A ZIP is sorted entry by entry; an entry that is a ZIP itself is not opened.
    void zipSortedFileByFile() {
        ServiceFixture f;
        Owner a(f);
        const std::string inner = zipOf({{"x.txt", "x"}});
        // Six entries: a PDF in a folder, a bank export, a metadata entry under __MACOSX, a bare
        // folder entry, a nested ZIP and binary bytes.
        const Reply reply = a.upload("alles.zip", zipOf({{"map/factuur.pdf", pdfWith(kInvoice)},
                                                         {"afschrift.csv", kBankA},
                                                         {"__MACOSX/._afschrift.csv", "junk"},
                                                         {"map/", ""},
                                                         {"binnen.zip", inner},
                                                         {"raar.bin", std::string("\x00\x01", 2)}}));
        QVERIFY2(reply.status == 200, reply.raw.c_str());
        QCOMPARE(textOf(reply.body, "route"), std::string("ZIP"));
        // count is 4 because the __MACOSX entry and the folder entry are dropped. The nested ZIP
        // and the binary are still counted, and they come back UNSUPPORTED.
        QCOMPARE_JSON(reply.member("count"), json(4));
        std::vector<std::string> routes;
        // Results carry the base name only, so "map/factuur.pdf" is reported as "factuur.pdf".
        for (const json& r : reply.member("results")) routes.push_back(textOf(r, "name") + " " + textOf(r, "route"));
        QCOMPARE(routes, (std::vector<std::string>{"factuur.pdf INVOICE", "afschrift.csv BANK", "binnen.zip UNSUPPORTED",
                                                   "raar.bin UNSUPPORTED"}));
        // The bank export inside the archive is read into the open lines just as a direct upload
        // would be.
        QCOMPARE(a.bankLines().size(), std::size_t(2));
    }

    // Refused whole, nothing of it stored.
    void unsafeZipsRefused_data() {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const std::string pdf = pdfWith(kInvoice);
        auto z = [](const std::vector<std::pair<std::string, std::string>>& files) { return QByteArray::fromStdString(zipOf(files)); };
        // Each unsafe row puts a valid bank export first. The empty bank lines checked afterwards
        // show that no entry was stored before the unsafe one was found.
        QTest::newRow("parent folder") << z({{"ok.csv", kBankA}, {"../buiten.pdf", pdf}}) << 422 << "UNSAFE_ZIP_PATH";
        QTest::newRow("parent folder deeper") << z({{"ok.csv", kBankA}, {"a/../../buiten.pdf", pdf}}) << 422 << "UNSAFE_ZIP_PATH";
        // Backslashes count as path separators, so "..\\..\\" climbs out just like "../../".
        QTest::newRow("backslashes") << z({{"ok.csv", kBankA}, {"a\\..\\..\\buiten.pdf", pdf}}) << 422 << "UNSAFE_ZIP_PATH";
        QTest::newRow("absolute path") << z({{"ok.csv", kBankA}, {"/etc/buiten.pdf", pdf}}) << 422 << "UNSAFE_ZIP_PATH";
        QTest::newRow("drive letter") << z({{"ok.csv", kBankA}, {"C:/buiten.pdf", pdf}}) << 422 << "UNSAFE_ZIP_PATH";
        // One entry unpacks to one byte past kZipMaxTotal. The zeros compress small, so the limit
        // applies to the unpacked size, not to the size of the upload.
        QTest::newRow("unpacks too large") << z({{"ok.csv", kBankA}, {"nullen.txt", std::string(kZipMaxTotal + 1, '\0')}}) << 413
                                           << "ZIP_TOO_LARGE";
        std::vector<std::pair<std::string, std::string>> many;
        // The loop runs from 0 through kZipMaxEntries inclusive, which makes kZipMaxEntries + 1
        // entries. With a limit of 3, for example, it writes f0.txt to f3.txt.
        for (std::size_t i = 0; i <= kZipMaxEntries; ++i) many.emplace_back("f" + std::to_string(i) + ".txt", "x");
        QTest::newRow("too many entries") << z(many) << 413 << "ZIP_TOO_LARGE";
        // Bytes that only begin the way an archive does, but cannot be read as one, give 422.
        QTest::newRow("broken") << QByteArray("PK\x03\x04 not really a zip at all") << 422 << "INVALID_ZIP";
    }
    void unsafeZipsRefused() {
        QFETCH(QByteArray, zip);
        QFETCH(int, status);
        QFETCH(QString, code);
        ServiceFixture f;
        Owner a(f);
        const Reply reply = a.upload("pakket.zip", zip.toStdString());
        QCOMPARE(reply.status, status);
        QCOMPARE(QString::fromStdString(reply.message()), code);
        // Neither bank lines nor evidence exist afterwards, so a refused archive stores none of
        // its entries.
        QVERIFY(a.bankLines().empty());
        QCOMPARE(memberOf(a.call("GET", "/handover-evidence").body, "items").size(), std::size_t(0));
    }

    // A large ZIP answers at once and is sorted after the answer.
    void largeZipSortedInTheBackground() {
        ServiceFixture f;
        Owner a(f);
        std::vector<std::pair<std::string, std::string>> files;
        // kZipInlineEntries + 1 entries is one more than are sorted within the request. This
        // forces the background path.
        for (std::size_t i = 0; i <= kZipInlineEntries; ++i) files.emplace_back("notitie-" + std::to_string(i) + ".txt", "Notitie " + std::to_string(i));
        const Reply reply = a.upload("archief.zip", zipOf(files));
        QCOMPARE(reply.status, 200);
        // The immediate answer says PROCESSING, gives the entry count, and has no results member
        // yet.
        QCOMPARE(textOf(reply.body, "state"), std::string("PROCESSING"));
        QCOMPARE_JSON(reply.member("count"), json(kZipInlineEntries + 1));
        QVERIFY(reply.member("results").is_null());
        json done;
        // Polls up to 200 times, 50 ms apart, for about ten seconds in total, and stops as soon as
        // the state is DONE. done starts as null, and textOf then gives "", so the first lookup
        // always runs.
        for (int i = 0; i < 200 && textOf(done, "state") != "DONE"; ++i) {
            done = a.call("GET", "/smart-uploads/" + textOf(reply.body, "uploadId")).body;
            if (textOf(done, "state") != "DONE") std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        QCOMPARE(textOf(done, "state"), std::string("DONE"));
        // Once done, every entry has a result and is kept as its own piece of evidence.
        QCOMPARE(memberOf(done, "results").size(), kZipInlineEntries + 1);
        QCOMPARE(memberOf(a.call("GET", "/handover-evidence").body, "items").size(), kZipInlineEntries + 1);
    }

    // Evidence is kept once per content, by either door, and counted per kind.
    void evidenceOncePerContent() {
        ServiceFixture f;
        Owner a(f);
        const std::string letter = pdfWith({"Soort: Belastingbrief", "Titel: Herinnering"});
        // The same letter bytes under a new name are flagged as a duplicate.
        QCOMPARE_JSON(a.upload("brief.pdf", letter).member("duplicate"), json(false));
        QCOMPARE_JSON(a.upload("brief-kopie.pdf", letter).member("duplicate"), json(true));
        // The handover-evidence route, given an explicit kind, also finds the copy the smart
        // upload kept. Both routes look up one store by content.
        QCOMPARE_JSON(f.upload(a.base + "/handover-evidence", a.token, "nog-eens.pdf", letter, {{"kind", "TAX_LETTER"}}).member("duplicate"),
                 json(true));
        const std::string other = pdfWith({"Soort: Belastingbrief", "Titel: Andere brief"});
        QCOMPARE_JSON(f.upload(a.base + "/handover-evidence", a.token, "andere.pdf", other, {{"kind", "TAX_LETTER"}}).member("duplicate"),
                 json(false));
        // The reverse order holds too: kept first through handover-evidence, then flagged by the
        // smart upload.
        QCOMPARE_JSON(a.upload("andere-kopie.pdf", other).member("duplicate"), json(true));
        QCOMPARE_JSON(a.upload("notitie.txt", "Notitie\n").member("duplicate"), json(false));
        const json evidence = a.call("GET", "/handover-evidence").body;
        // Three distinct contents are stored, namely two tax letters and the note, so the counts
        // are TAX_LETTER 2 and OTHER 1.
        QCOMPARE(memberOf(evidence, "items").size(), std::size_t(3));
        QCOMPARE_JSON(memberOf(evidence, "counts"), json({{"TAX_LETTER", 2}, {"OTHER", 1}}));
    }

    // An upload of one business is no upload of another.
    void anotherBusinessesUploadRefused() {
        ServiceFixture f;
        Owner a(f);
        // The second owner's base points at its own first organization, a different business from
        // a's.
        Owner b(f, "eigenaar-b@quorvel.test");
        const std::string id = textOf(a.upload("notitie.txt", "Notitie\n").body, "uploadId");
        QCOMPARE(a.call("GET", "/smart-uploads/" + id).status, 200);
        // b asking under its own business for a's id gets 404, not 403. The id's existence is not
        // revealed.
        QCOMPARE(b.call("GET", "/smart-uploads/" + id).status, 404);
        // b's token on a's path is answered with 404 as well.
        QCOMPARE(f.call("GET", a.base + "/smart-uploads/" + id, nullptr, b.token).status, 404);
        const std::string reviewer = f.signIn("reviewer@quorvel.test");
        // A reviewer's token may not upload into a's business and gets 403.
        QCOMPARE(f.upload(a.base + "/smart-upload", reviewer, "notitie.txt", "Andere notitie\n").status, 403);
    }
};

// Generates a main that runs the suite without a GUI application.
QTEST_GUILESS_MAIN(SmartUploadTest)
#include "tst_smart_upload.moc"
