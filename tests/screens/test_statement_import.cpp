// Statement files read without a screen: small CAMT.053 and MT940 files, each with the lines it
// must give (day, amount, other party, account, text, the bank's reference) or the refusal and the
// line of the file where it went wrong; and what is sent to the service.
#include "bank/statement_import.h"
#include "core/l10n.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace quorvel;
using bank::StatementError;

// Registering StatementError with Qt's meta-type system lets it be a QTest data column and be read
// back with QFETCH in check().
Q_DECLARE_METATYPE(bank::StatementError)

namespace {

// An entry of a CAMT.053 statement; `extra` goes inside Ntry before the transaction details.
QByteArray camtEntry(const char* amount, const char* direction, const char* day, const char* reference,
                     const char* party = "Drukkerij Letterzet", const char* iban = "NL91ABNA0417164300",
                     const char* text = "Factuur 2026-118", const char* extra = "") {
    // A DBIT entry is money leaving the account, so the other party goes under the creditor tag
    // Cdtr. Any other direction, including CRDT or an invalid one such as BOTH, puts the party
    // under Dbtr.
    const bool out = QByteArray(direction) == "DBIT";
    const QByteArray role = out ? "Cdtr" : "Dbtr";
    return QByteArray("    <Ntry>\n"
                      "      <Amt Ccy=\"EUR\">") + amount + "</Amt>\n"
           "      <CdtDbtInd>" + direction + "</CdtDbtInd>\n"
           "      <Sts>BOOK</Sts>\n"
           "      <BookgDt><Dt>" + day + "</Dt></BookgDt>\n"
           "      <AcctSvcrRef>" + reference + "</AcctSvcrRef>\n" + extra +
           "      <NtryDtls><TxDtls><RltdPties><" + role + "><Nm>" + party + "</Nm></" + role + "><" + role +
           "Acct><Id><IBAN>" + iban + "</IBAN></Id></" + role + "Acct></RltdPties>"
           "<RmtInf><Ustrd>" + text + "</Ustrd></RmtInf></TxDtls></NtryDtls>\n"
           "    </Ntry>\n";
}

// A statement of the account NL20INGB0001234567 around the entries (the first entry on line 8).
QByteArray camtFile(const QByteArray& entries, const char* currency = "EUR") {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n"
                      "<BkToCstmrStmt><GrpHdr><MsgId>1</MsgId></GrpHdr>\n"
                      "  <Stmt>\n"
                      "    <Id>2026-05</Id>\n"
                      "    <Acct><Id><IBAN>NL20INGB0001234567</IBAN></Id><Ccy>") + currency + "</Ccy></Acct>\n"
           "    <Bal><Amt Ccy=\"EUR\">100.00</Amt></Bal>\n" +
           entries + "  </Stmt>\n</BkToCstmrStmt>\n</Document>\n";
}

// An MT940 statement of the same account; the first :61: on line 6.
QByteArray mtFile(const QByteArray& body, const char* currency = "EUR") {
    return QByteArray(":20:STMT2605\r\n"
                      ":25:NL20INGB0001234567") + currency + "\r\n"
           ":28C:00005\r\n"
           ":60F:C260501" + currency + "1000,00\r\n"
           "\r\n" + body + ":62F:C260531EUR981,50\r\n-\r\n";
}

// This holds the fields expected of the first statement line: an ISO date, a signed amount in
// cents (negative for money out) and the texts. The default-built `none` fills refusal rows, where
// count is 0 and check() never reads it.
struct Expected {
    QString date;
    qint64 cents;
    QString counterparty, iban, description, reference;
};

}  // namespace

// The type must be registered after its definition so that QTest can carry it as the "first"
// column.
Q_DECLARE_METATYPE(Expected)

class TestStatementImport : public QObject {
    Q_OBJECT

    void addColumns() {
        // Both data functions add the same five columns, so check() can fetch them for either
        // format. `line` is the file line of the refusal and is 0 when there is none.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<Expected>("first");
        QTest::addColumn<StatementError>("error");
        QTest::addColumn<int>("line");
    }
    // QFETCH inside this static helper reads the current row of whichever test function is
    // running. The error and its line are compared before the count, and a refused file must give
    // zero lines, so no partial result is accepted. Only when count is non-zero are the six fields
    // of the first line compared.
    static void check(const bank::Statement& s) {
        QFETCH(int, count);
        QFETCH(Expected, first);
        QFETCH(StatementError, error);
        QFETCH(int, line);
        QCOMPARE(s.error, error);
        QCOMPARE(s.errorLine, line);
        QCOMPARE(s.lines.size(), count);
        if (!count) return;
        const bank::StatementLine& l = s.lines.first();
        QCOMPARE(l.date, first.date);
        QCOMPARE(l.amountCents, first.cents);
        QCOMPARE(l.counterparty, first.counterparty);
        QCOMPARE(l.iban, first.iban);
        QCOMPARE(l.description, first.description);
        QCOMPARE(l.reference, first.reference);
    }

private slots:
    // English is pinned because unknownFilesAndNames compares the problem text in the current
    // language with English words.
    void initTestCase() { appLanguage().set(AppLanguage::en); }

    void camt053_data() {
        addColumns();
        const Expected none{};
        // "242.00" with DBIT becomes -24'200 cents: the direction gives the sign and two decimals
        // become whole cents.
        const Expected paid{"2026-05-04", -24'200, "Drukkerij Letterzet", "NL91ABNA0417164300", "Factuur 2026-118", "ING-7781"};
        QTest::newRow("money out to the creditor") << camtFile(camtEntry("242.00", "DBIT", "2026-05-04", "ING-7781")) << 1 << paid
                                                   << StatementError::none << 0;
        // "1.5" with a single decimal gives 150 cents. CRDT makes it positive and the party comes
        // from the Dbtr tags.
        QTest::newRow("money in from the debtor")
            << camtFile(camtEntry("1.5", "CRDT", "2026-05-06", "ING-7782", "Bakkerij Kruim", "NL02ABNA0123456789", "Order 55"))
            << 1 << Expected{"2026-05-06", 150, "Bakkerij Kruim", "NL02ABNA0123456789", "Order 55", "ING-7782"}
            << StatementError::none << 0;
        // Only the middle entry has BOOK replaced with PDNG; "BookgDt" does not match because the
        // replace is case-sensitive. Three entries therefore give 2 lines, and the first line is
        // still the first booked entry.
        QTest::newRow("two entries, a pending one left out")
            << camtFile(camtEntry("242.00", "DBIT", "2026-05-04", "ING-7781") +
                    QByteArray(camtEntry("9.99", "DBIT", "2026-05-05", "ING-7790")).replace("BOOK", "PDNG") +
                    camtEntry("3.00", "CRDT", "2026-05-05", "ING-7791"))
            << 2 << paid << StatementError::none << 0;
        // NL92 differs from the valid NL91 only in its check digits. The statement is still
        // accepted, and only the IBAN field is left empty.
        QTest::newRow("the other party's IBAN with wrong check digits left out")
            << camtFile(camtEntry("242.00", "DBIT", "2026-05-04", "ING-7781", "Drukkerij Letterzet", "NL92ABNA0417164300"))
            << 1 << Expected{"2026-05-04", -24'200, "Drukkerij Letterzet", "", "Factuur 2026-118", "ING-7781"}
            << StatementError::none << 0;
        // With an empty AcctSvcrRef the reference is built from the statement's account, the
        // booking day and a position. The first of two same-day entries is expected to get "/1".
        QTest::newRow("no reference of the bank: account, day and place")
            << camtFile(camtEntry("242.00", "DBIT", "2026-05-04", "") + camtEntry("1.00", "DBIT", "2026-05-04", ""))
            << 2
            << Expected{"2026-05-04", -24'200, "Drukkerij Letterzet", "NL91ABNA0417164300", "Factuur 2026-118",
                        "NL20INGB0001234567/2026-05-04/1"}
            << StatementError::none << 0;
        QTest::newRow("broken XML") << camtFile(camtEntry("242.00", "DBIT", "2026-05-04", "R").replace("</CdtDbtInd>", "</Cdt>"))
                                    << 0 << none << StatementError::notWellFormed << 10;
        QTest::newRow("amount with three decimals") << camtFile(camtEntry("242.001", "DBIT", "2026-05-04", "R")) << 0 << none
                                                    << StatementError::badAmount << 9;
        QTest::newRow("negative amount") << camtFile(camtEntry("-5.00", "DBIT", "2026-05-04", "R")) << 0 << none
                                         << StatementError::badAmount << 9;
        // The pattern `Ccy="EUR">5` matches only the entry's amount, because the balance amount
        // starts with "100". The header account stays in EUR.
        QTest::newRow("amount in dollars") << camtFile(camtEntry("5.00", "DBIT", "2026-05-04", "R")).replace("Ccy=\"EUR\">5", "Ccy=\"USD\">5")
                                           << 0 << none << StatementError::notEuro << 9;
        QTest::newRow("account in pounds") << camtFile(camtEntry("5.00", "DBIT", "2026-05-04", "R"), "GBP") << 0 << none
                                           << StatementError::notEuro << 6;
        QTest::newRow("neither credit nor debit") << camtFile(camtEntry("5.00", "BOTH", "2026-05-04", "R")) << 0 << none
                                                  << StatementError::badDirection << 10;
        QTest::newRow("day that does not exist") << camtFile(camtEntry("5.00", "DBIT", "2026-02-30", "R")) << 0 << none
                                                 << StatementError::badDate << 12;
        QTest::newRow("entry without a booking day")
            << camtFile(camtEntry("5.00", "DBIT", "2026-05-04", "R").replace("<BookgDt><Dt>2026-05-04</Dt></BookgDt>", "")) << 0
            << none << StatementError::badDate << 8;
        QTest::newRow("another message") << QByteArray("<?xml version=\"1.0\"?>\n<Document>\n<BkToCstmrDbtCdtNtfctn/>\n</Document>")
                                         << 0 << none << StatementError::notAStatement << 3;
        QTest::newRow("a statement without entries") << camtFile("") << 0 << none << StatementError::noLines << 0;
    }
    // `done` is a progress counter handed over by pointer. After a successful read it is expected
    // to stand at 1000, and the account is taken from the statement header. Both are checked only
    // when nothing was refused.
    void camt053() {
        QFETCH(QByteArray, file);
        std::atomic<int> done{0};
        const bank::Statement s = bank::readStatement("afschrift.xml", file, &done);
        QCOMPARE(s.format, bank::StatementFormat::camt053);
        check(s);
        if (s.error == StatementError::none) {
            QCOMPARE(done.load(), 1000);
            QCOMPARE(s.account, QString("NL20INGB0001234567"));
        }
    }

    void mt940_data() {
        addColumns();
        const Expected none{};
        // The :61: line holds value day 260504, entry day 0504, D for debit, 242,00 with a decimal
        // comma, the type NTRF, the own reference EREF123 and, after //, the bank's reference
        // ING-7781. The :86: text continues on the next line without a tag, and the continuation
        // is joined directly after "Factuur ".
        const QByteArray structured =
            ":61:2605040504D242,00NTRFEREF123//ING-7781\r\n"
            ":86:/EREF/EREF123/BENM//NAME/Drukkerij Letterzet/IBAN/NL91ABNA0417164300/REMI/USTD//Factuur \r\n"
            "2026-118/\r\n";
        // The joined text keeps the closing slash of the USTD subfield, so the expected
        // description ends in "/".
        const Expected paid{"2026-05-04", -24'200, "Drukkerij Letterzet", "NL91ABNA0417164300", "Factuur 2026-118/", "ING-7781"};
        QTest::newRow("structured information over two lines") << mtFile(structured) << 1 << paid << StatementError::none << 0;
        // Here 260506 is followed directly by C, with no entry day, so the booking day is the
        // value day. The party, the IBAN and the text are taken from the NAAM:, IBAN: and
        // OMSCHRIJVING: keys in free text, and "1,5" gives 150 cents.
        QTest::newRow("free text with keys, money in, no entry day")
            << mtFile(":61:260506C1,5NTRFNONREF//R-9\r\n"
                     ":86:SEPA OVERBOEKING IBAN: NL02ABNA0123456789 BIC: ABNANL2A NAAM: Bakkerij Kruim\r\n"
                     "OMSCHRIJVING: Order 55\r\n")
            << 1 << Expected{"2026-05-06", 150, "Bakkerij Kruim", "NL02ABNA0123456789", "Order 55", "R-9"} << StatementError::none
            << 0;
        // The value day is 2026-12-31 and the entry day is 01-02. The expected booking day,
        // 2027-01-02, shows the year moving forward when the entry's month comes before the value
        // month. With no // part, the reference is built as account/day/1.
        QTest::newRow("booked in the new year, value day in the old")
            << mtFile(":61:2612310102D10,00NMSCNONREF\r\n:86:Kosten\r\n") << 1
            << Expected{"2027-01-02", -1'000, "", "", "Kosten", "NL20INGB0001234567/2027-01-02/1"} << StatementError::none << 0;
        // RD, a reversed debit, is expected to be money in: +500 cents.
        QTest::newRow("a reversed debit is money in")
            << mtFile(":61:260507RD5,00NTRF//R-10\r\n:86:Storno\r\n") << 1
            << Expected{"2026-05-07", 500, "", "", "Storno", "R-10"} << StatementError::none << 0;
        // The bank's header lines and the {1:}{2:}{4: frame before the fields must be skipped,
        // giving the same result as the bare file.
        QTest::newRow("the bank's header and the message frame")
            << QByteArray("ABNANL2A\r\n940\r\nABNANL2A\r\n{1:F01ABNANL2AXXX}{2:I940}{4:\r\n") + mtFile(structured) << 1 << paid
            << StatementError::none << 0;
        QTest::newRow("a line that cannot be read") << mtFile(":61:2605040504X242,00NTRF//R\r\n") << 0 << none
                                                    << StatementError::badField << 6;
        // The value day 261304 has month 13, and there is no entry day before D.
        QTest::newRow("a month 13") << mtFile(":61:261304D242,00NTRF//R\r\n") << 0 << none << StatementError::badDate << 6;
        // The value day February 28 is valid, but the entry day 0230 is not, and that alone
        // refuses the line.
        QTest::newRow("an entry day that does not exist") << mtFile(":61:2602280230D242,00NTRF//R\r\n") << 0 << none
                                                           << StatementError::badDate << 6;
        // A zero amount is refused as an amount, not as a field.
        QTest::newRow("an amount of nothing") << mtFile(":61:260504D0,00NTRF//R\r\n") << 0 << none
                                              << StatementError::badAmount << 6;
        QTest::newRow("a text line outside the information")
            << mtFile(structured + ":28C:00006\r\nstray words\r\n") << 0 << none << StatementError::badField << 10;
        QTest::newRow("an account in dollars") << mtFile(structured, "USD") << 0 << none << StatementError::notEuro << 2;
        QTest::newRow("no lines") << mtFile("") << 0 << none << StatementError::noLines << 0;
    }
    // These are the same checks as camt053, but the file is named .sta and the format must come
    // out as mt940.
    void mt940() {
        QFETCH(QByteArray, file);
        std::atomic<int> done{0};
        const bank::Statement s = bank::readStatement("afschrift.sta", file, &done);
        QCOMPARE(s.format, bank::StatementFormat::mt940);
        check(s);
        if (s.error == StatementError::none) {
            QCOMPARE(done.load(), 1000);
            QCOMPARE(s.account, QString("NL20INGB0001234567"));
        }
    }

    // Text that is neither form is refused as unknownForm even under a .xml name, and so is an
    // empty file. The name check accepts .sta in any case, .xml and .940, and refuses a name with
    // no suffix.
    void unknownFilesAndNames() {
        QCOMPARE(bank::readStatement("a.xml", "Datum,Bedrag\n2026-05-04,1.00\n").error, StatementError::unknownForm);
        QCOMPARE(bank::readStatement("a.xml", "").error, StatementError::unknownForm);
        QVERIFY(bank::statementFileName("mei.STA"));
        QVERIFY(bank::statementFileName("camt053.xml"));
        QVERIFY(bank::statementFileName("ing.940"));
        QVERIFY(!bank::statementFileName("bon.pdf"));
        QVERIFY(!bank::statementFileName("xml"));
        // readStatement is called here without a progress counter. The problem text can be called
        // for the current language (English, set in initTestCase) or read in Dutch through `.nl`,
        // and both carry the line number.
        const bank::Statement broken = bank::readStatement("a.sta", mtFile(":61:261304D242,00NTRF//R\r\n"));
        QCOMPARE(bank::statementProblem(broken)(), QString("A date cannot be read (line 6)."));
        QCOMPARE(bank::statementProblem(broken).nl, QString("Een datum is onleesbaar (regel 6)."));
    }

    // The shipped samples: the same month in both forms gives the same lines.
    void samplesAgree() {
        // QUORVEL_STATEMENT_SAMPLES is a string literal macro, so the path is joined at compile
        // time.
        QFile camt(QStringLiteral(QUORVEL_STATEMENT_SAMPLES "/mei-2026.camt053.xml"));
        QFile mt(QStringLiteral(QUORVEL_STATEMENT_SAMPLES "/mei-2026.sta"));
        QVERIFY(camt.open(QIODevice::ReadOnly) && mt.open(QIODevice::ReadOnly));
        const bank::Statement a = bank::readStatement(camt.fileName(), camt.readAll());
        const bank::Statement b = bank::readStatement(mt.fileName(), mt.readAll());
        QCOMPARE(a.error, StatementError::none);
        QCOMPARE(b.error, StatementError::none);
        // The 13 lines are compared in order and field by field, including the reference. Both
        // forms must therefore give the same bank or built references for the same month.
        QCOMPARE(a.lines.size(), 13);
        QCOMPARE(b.lines.size(), a.lines.size());
        QCOMPARE(b.account, a.account);
        for (int i = 0; i < a.lines.size(); ++i) {
            const bank::StatementLine &x = a.lines.at(i), &y = b.lines.at(i);
            QCOMPARE(y.date, x.date);
            QCOMPARE(y.amountCents, x.amountCents);
            QCOMPARE(y.counterparty, x.counterparty);
            QCOMPARE(y.iban, x.iban);
            QCOMPARE(y.description, x.description);
            QCOMPARE(y.reference, x.reference);
        }
    }

    // What goes to the service: texts cleaned and cut, only a checked IBAN, the form named.
    void bodyForTheService() {
        // A Statement built by hand tests importBody alone, without reading any file.
        bank::Statement s;
        s.format = bank::StatementFormat::mt940;
        // The tab in the party's name, the 300-character text and the NL92 IBAN with bad check
        // digits are each expected to be cleaned, cut or left out.
        s.lines << bank::StatementLine{"2026-05-04", -5, "A\tB", "NL92ABNA0417164300", QString(300, 'x'), "R-1"};
        const QJsonObject body = bank::importBody("mei.sta", s);
        QCOMPARE(body.value("format").toString(), QString("MT940"));
        const QJsonObject line = body.value("lines").toArray().first().toObject();
        // The tab becomes a single space. The description is cut to 250 characters, and the
        // failing IBAN is dropped as a key, not sent empty.
        QCOMPARE(line.value("counterparty").toString(), QString("A B"));
        QCOMPARE(line.value("description").toString().size(), 250);
        QVERIFY(!line.contains("iban"));
        QCOMPARE(line.value("amount_cents").toInteger(), -5);
    }
};

QTEST_MAIN(TestStatementImport)
#include "test_statement_import.moc"
