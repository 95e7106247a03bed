// The one rule for names of files written on the user's computer: names as they could arrive from
// the service or be made from a business name, for both forms of the rule (any letters, with the
// folders cut off; only Latin letters and digits, as the exports use it).
#include "core/file_names.h"

#include <QTest>

using namespace quorvel;

namespace {
// The export form of the rule: an unusable name falls back to "export", folder separators are not
// cut off, and each run of characters it refuses, such as ":\" or a space, becomes one underscore,
// so "C:\temp\bon.png" gives "C_temp_bon.png".
const FileNameRule kExport{.fallback = QStringLiteral("export"), .lastSegment = false, .latinOnly = true};
}

class TestFileNames : public QObject {
    Q_OBJECT
private slots:
    // Each row gives one name and what both forms expect. The default form drops reserved and
    // control characters and cuts folders, while the export form turns them into underscores; so
    // "nul .txt" is a device name for the default form, but the export form sees "nul_.txt".
    void windowsRules_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("document");  // the default rule
        QTest::addColumn<QString>("exported");  // kExport
        QTest::newRow("plain") << "jaaroverzicht-2026.pdf" << "jaaroverzicht-2026.pdf" << "jaaroverzicht-2026.pdf";
        QTest::newRow("device name") << "CON" << "document" << "export";
        QTest::newRow("device name, lower case") << "prn" << "document" << "export";
        QTest::newRow("device name with an extension") << "aux.pdf" << "document" << "export";
        QTest::newRow("device name, spaces before the extension") << "nul .txt" << "document" << "nul_.txt";
        QTest::newRow("numbered port") << "COM1.csv" << "document" << "export";
        QTest::newRow("numbered printer") << "lpt9" << "document" << "export";
        // U+00B9 counts as a port digit for the default form, so the name falls back; the export
        // form replaces it with an underscore.
        QTest::newRow("superscript port") << QStringLiteral("COM\u00B9.txt") << "document" << "COM_.txt";
        QTest::newRow("device name inside a word") << "console.pdf" << "console.pdf" << "console.pdf";
        QTest::newRow("port without a number") << "com.pdf" << "com.pdf" << "com.pdf";
        QTest::newRow("port with two digits") << "com10.pdf" << "com10.pdf" << "com10.pdf";
        QTest::newRow("reserved characters") << "a<b>c:d\"e|f?g*.pdf" << "abcdefg.pdf" << "a_b_c_d_e_f_g_.pdf";
        QTest::newRow("control characters") << QStringLiteral("a\tb\x01\x7F.pdf") << "ab.pdf" << "a_b_.pdf";
        QTest::newRow("folders") << "../../x/bon.png" << "bon.png" << "_.._x_bon.png";
        QTest::newRow("windows folders") << "C:\\temp\\bon.png" << "bon.png" << "C_temp_bon.png";
        QTest::newRow("trailing dots and spaces") << "brief.pdf. . " << "brief.pdf" << "brief.pdf._._";
        QTest::newRow("trailing dots") << "brief..." << "brief" << "brief";
        QTest::newRow("leading dots and spaces") << " . .profiel" << "profiel" << "_._.profiel";
        QTest::newRow("only dots") << "..." << "document" << "export";
        // With nothing left, the default form uses its fallback, while the export form keeps the
        // single underscore that the whole run became.
        QTest::newRow("only reserved characters") << "<>?*" << "document" << "_";
        QTest::newRow("empty") << "" << "document" << "export";
        QTest::newRow("letters of other scripts") << QStringLiteral("دفتر café.csv") << QStringLiteral("دفتر café.csv")
                                                  << "_caf_.csv";
    }
    void windowsRules() {
        QFETCH(QString, given);
        QFETCH(QString, document);
        QFETCH(QString, exported);
        QCOMPARE(safeFileName(given), document);
        QCOMPARE(safeFileName(given, kExport), exported);
        // A safe name stays as it is.
        QCOMPARE(safeFileName(document), document);
        QCOMPARE(safeFileName(exported, kExport), exported);
    }

    void lengthCap_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("safe");
        // These rows put the cap at 120 UTF-16 units: 116 letters plus ".pdf" stay whole, and a
        // longer name loses letters before the extension, never the extension.
        QTest::newRow("at the cap") << QString(116, 'a') + ".pdf" << QString(116, 'a') + ".pdf";
        QTest::newRow("over the cap keeps the extension") << QString(300, 'a') + ".pdf" << QString(116, 'a') + ".pdf";
        // ".abcdefghijk" is too long to count as an extension, so the name is cut like plain text
        // at 120.
        QTest::newRow("a long extension is no extension") << QString(130, 'a') + ".abcdefghijk"
                                                           << QString(120, 'a');
        // A cut at 120 would leave 119 letters and a dot, and that trailing dot is then dropped.
        QTest::newRow("a cut never ends on a dot") << QString(119, 'a') + "." + QString(20, 'b') << QString(119, 'a');
        QTest::newRow("a cut never ends on a space") << QString(119, 'a') + " " + QString(20, 'b') << QString(119, 'a');
        QString emoji;
        for (int i = 0; i < 100; ++i) emoji += QStringLiteral("\U0001F4C4");
        // Each emoji is a surrogate pair of two UTF-16 units. The room before ".pdf" is 120 - 4 -
        // 1 = 115 units, an odd count, so the cut stops at 114 units (57 whole emoji) and the name
        // ends at 119.
        QTest::newRow("never inside a character") << "a" + emoji + ".pdf" << "a" + emoji.left(114) + ".pdf";
    }
    void lengthCap() {
        QFETCH(QString, given);
        QFETCH(QString, safe);
        const QString name = safeFileName(given);
        QCOMPARE(name, safe);
        QVERIFY(name.size() <= kMaxFileNameLength);
    }

    void fallbackIsTheRules() {
        QCOMPARE(safeFileName("...", {.fallback = QStringLiteral("rapport")}), "rapport");
        QCOMPARE(safeFileName("LPT1.pdf", {.fallback = QStringLiteral("rapport")}), "rapport");
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "test_file_names.moc"
