/*
 * Checks which handover files are accepted: the kinds that allow CSV or XML evidence, and
 * supportedHandoverFile, which judges the bytes, the name and the kind together. The rows show
 * that content decides, not the name alone: text named .pdf is refused, and a CSV or XML file is
 * refused for a kind that does not allow that form.
 */
#include "core/file_rules.h"

#include <QTest>

#include <string>

using namespace quorvel;

// Registers std::string with Qt's meta-type system so the data rows can carry raw bytes, NUL bytes
// included.
Q_DECLARE_METATYPE(std::string)

class TestFileRules : public QObject {
    Q_OBJECT
private slots:
    // CSV is allowed for the four listed kinds but not for OTHER, while XML is allowed for OTHER
    // but not for BANK_STATEMENT, so the two lists differ.
    void kinds() {
        for (const char* kind : {"BANK_STATEMENT", "SALES_EXPORT", "TRIAL_BALANCE", "OPEN_ITEMS"})
            QVERIFY2(allowsCsvEvidence(kind), kind);
        QVERIFY(!allowsCsvEvidence("OTHER"));
        QVERIFY(allowsXmlEvidence("TRIAL_BALANCE") && allowsXmlEvidence("OTHER"));
        QVERIFY(!allowsXmlEvidence("BANK_STATEMENT"));
    }

    void supportedFiles_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("supported");
        const std::string pdf8 = "%PDF-1.7";
        QTest::newRow("8-byte pdf, any kind") << pdf8 << "a.pdf" << "OTHER" << true;
        // A PDF header cut to seven bytes is refused, so a PDF needs at least eight bytes.
        QTest::newRow("7-byte pdf") << pdf8.substr(0, 7) << "a.pdf" << "OTHER" << false;
        QTest::newRow("png") << std::string("\x89PNG\r\n\x1A\n", 8) << "x.png" << "CONTRACT" << true;
        QTest::newRow("jpeg") << std::string("\xFF\xD8\xFF\xE0\0\x10JF", 8) << "x.jpg" << "CONTRACT" << true;
        QTest::newRow("text as pdf") << std::string("hello world") << "x.pdf" << "OTHER" << false;
        // 2,097,152 bytes (2 × 1024 × 1024) is still accepted, and one byte more is refused.
        QTest::newRow("csv max size") << std::string(2'097'152, 'a') << "bank.csv" << "BANK_STATEMENT" << true;
        QTest::newRow("csv one byte over falls through")
            << std::string(2'097'153, 'a') << "bank.csv" << "BANK_STATEMENT" << false;
        // Tab, CR and LF are the control bytes these rows accept in a CSV; a 0x01 byte, a NUL, or
        // a lone 0xE9 byte that is not valid UTF-8 each refuses it.
        QTest::newRow("csv with tab and line ends") << std::string("a;b\tc\r\n1;2\n") << "b.csv" << "SALES_EXPORT" << true;
        QTest::newRow("csv with control byte") << std::string("a;b\x01") << "b.csv" << "SALES_EXPORT" << false;
        QTest::newRow("csv with NUL") << std::string("a;b\0c", 5) << "b.csv" << "OPEN_ITEMS" << false;
        QTest::newRow("csv invalid utf-8") << std::string("caf\xE9;1") << "b.csv" << "OPEN_ITEMS" << false;
        QTest::newRow("csv for a kind without csv") << std::string("a;b") << "b.csv" << "OTHER" << false;
        QTest::newRow("empty csv") << std::string() << "b.csv" << "BANK_STATEMENT" << false;
        QTest::newRow("xml upper-case name") << std::string("<?xml version=\"1.0\"?><a/>") << "TB.XML" << "TRIAL_BALANCE" << true;
        QTest::newRow("xml with bom and space") << std::string("\xEF\xBB\xBF  <a/>") << "t.xml" << "OTHER" << true;
        QTest::newRow("xml doctype") << std::string("<?xml?><!DOCTYPE a [<!ENTITY x 'y'>]><a/>") << "t.xml" << "OTHER" << false;
        // A DOCTYPE refuses the file in any case and with a space after "<!", while "<!DOCTYPEX"
        // is another word and passes.
        QTest::newRow("xml doctype lower case, spaced") << std::string("<a/><! doctype a>") << "t.xml" << "OTHER" << false;
        QTest::newRow("xml doctype-like word") << std::string("<a><!DOCTYPEX></a>") << "t.xml" << "OTHER" << true;
        QTest::newRow("xml with NUL") << std::string("<a>\0</a>", 8) << "t.xml" << "OTHER" << false;
        QTest::newRow("xml not starting with <") << std::string("hello <a/>") << "t.xml" << "OTHER" << false;
        QTest::newRow("xml for a kind without xml") << std::string("<a/>....") << "t.xml" << "BANK_STATEMENT" << false;
    }
    void supportedFiles() {
        QFETCH(std::string, bytes);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, supported);
        QCOMPARE(supportedHandoverFile(bytes, name.toStdString(), kind.toStdString()), supported);
    }
};

QTEST_GUILESS_MAIN(TestFileRules)
#include "test_file_rules.moc"
