// What a document from the service may be called on this computer, which kinds the desktop may open
// by itself, and which record paths the viewer fetches: tables of names and paths as they could
// arrive from outside.
#include "documents/archive_calls.h"
#include "core/document_files.h"

#include <QTest>

using namespace quorvel;

class TestDocumentFiles : public QObject {
    Q_OBJECT

private slots:
    void safeNames_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("safe");
        // The name keeps only what follows the last slash or backslash and loses its leading dots.
        // When nothing is left it becomes document.
        QTest::newRow("plain") << "factuur-maart.pdf" << "factuur-maart.pdf";
        QTest::newRow("climbing out") << "../../evil.sh" << "evil.sh";
        QTest::newRow("both separators") << "a/b\\c.pdf" << "c.pdf";
        QTest::newRow("windows path") << "C:\\Users\\x\\Desktop\\bon.png" << "bon.png";
        QTest::newRow("hidden file") << ".bashrc" << "bashrc";
        QTest::newRow("only dots") << ".." << "document";
        // Trailing dots and spaces are dropped after the extension, leaving brief.pdf.
        QTest::newRow("dots and spaces at the end") << "brief.pdf. . " << "brief.pdf";
        QTest::newRow("nothing") << "" << "document";
        QTest::newRow("ends in a separator") << "map/" << "document";
        // Extensions are not judged here; openableDocument refuses x.pdf.exe instead.
        QTest::newRow("double extension kept as given") << "x.pdf.exe" << "x.pdf.exe";
        // Control characters and the direction override are removed, not replaced.
        QTest::newRow("control characters") << QStringLiteral("fac\ttuur\n\r\x01.pdf") << "factuur.pdf";
        QTest::newRow("direction turned round") << QStringLiteral("invoice\u202Efdp.exe") << "invoicefdp.exe";
        // The reserved characters between the letters are dropped, leaving abcdefg.pdf.
        QTest::newRow("reserved characters") << "a<b>c:d\"e|f?g*.pdf" << "abcdefg.pdf";
        // A device name becomes document, with or without extension and in either case. A longer
        // word that starts like one is kept.
        QTest::newRow("device name") << "CON" << "document";
        QTest::newRow("device name with extension") << "nul.txt" << "document";
        QTest::newRow("device-like word") << "console.txt" << "console.txt";
        // Non-Latin letters, accents, the euro sign and spaces are kept.
        QTest::newRow("unicode kept") << QStringLiteral("factuur-café-€12 فاتورة.pdf") << QStringLiteral("factuur-café-€12 فاتورة.pdf");
        // 300 letters plus .pdf is cut to 116 letters, so the name with its extension is 120
        // characters long.
        QTest::newRow("long name keeps its extension") << QString(300, QLatin1Char('a')) + ".pdf"
                                                       << QString(116, QLatin1Char('a')) + ".pdf";
        // A character outside the basic plane is never cut in half.
        QString emoji;
        for (int i = 0; i < 100; ++i) emoji += QStringLiteral("\U0001F4C4");
        // Each emoji takes two UTF-16 units, so 1 + 118 gives 119. A 120th unit would be half of
        // an emoji.
        QTest::newRow("long name of emoji") << QStringLiteral("a") + emoji << QStringLiteral("a") + emoji.left(118);
    }
    void safeNames() {
        QFETCH(QString, given);
        QFETCH(QString, safe);
        const QString name = documents::safeFileName(given);
        QCOMPARE(name, safe);
        // Every row is also checked against the shared length limit, for separators and for a
        // leading dot.
        QVERIFY(name.size() <= documents::kMaxFileNameLength);
        QVERIFY(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
        QVERIFY(!name.startsWith(QLatin1Char('.')));
        // A safe name stays as it is.
        QCOMPARE(documents::safeFileName(name), name);
    }

    void openableKinds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("openable");
        // The extension and the mime type must both be allowed and must agree. Case is ignored,
        // and a parameter such as charset is set aside.
        QTest::newRow("pdf") << "factuur.pdf" << "application/pdf" << true;
        QTest::newRow("pdf, upper case") << "FACTUUR.PDF" << "Application/PDF" << true;
        QTest::newRow("photo") << "bon.jpg" << "image/jpeg" << true;
        QTest::newRow("png") << "bon.png" << "image/png" << true;
        QTest::newRow("csv as text") << "omzet.csv" << "text/csv" << true;
        QTest::newRow("text with charset") << "notitie.txt" << "text/plain; charset=utf-8" << true;
        QTest::newRow("word") << "brief.docx" << "application/vnd.openxmlformats-officedocument.wordprocessingml.document" << true;
        QTest::newRow("spreadsheet") << "cijfers.ods" << "application/vnd.oasis.opendocument.spreadsheet" << true;
        // Only the last extension counts, so a file typed as pdf but ending in .exe is refused.
        QTest::newRow("pdf named as a program") << "x.pdf.exe" << "application/pdf" << false;
        QTest::newRow("script") << "evil.sh" << "text/plain" << false;
        QTest::newRow("script typed as pdf") << "evil.sh" << "application/pdf" << false;
        QTest::newRow("program typed as pdf") << "setup.exe" << "application/pdf" << false;
        // A known extension with a program or unknown mime type is refused. So is any type that
        // can run script, point elsewhere or carry macros.
        QTest::newRow("pdf typed as a program") << "factuur.pdf" << "application/x-msdownload" << false;
        QTest::newRow("pdf of unknown type") << "factuur.pdf" << "application/octet-stream" << false;
        QTest::newRow("web page") << "pagina.html" << "text/html" << false;
        QTest::newRow("svg can script") << "logo.svg" << "image/svg+xml" << false;
        QTest::newRow("desktop entry") << "open.desktop" << "text/plain" << false;
        QTest::newRow("shortcut") << "factuur.lnk" << "application/pdf" << false;
        QTest::newRow("macro document") << "brief.docm" << "application/vnd.ms-word.document.macroEnabled.12" << false;
        // The name must be a bare file name with an extension. No extension, a name that is only
        // an extension, or a path around it is refused.
        QTest::newRow("no extension") << "factuur" << "application/pdf" << false;
        QTest::newRow("hidden pdf") << ".pdf" << "application/pdf" << false;
        QTest::newRow("path around a pdf") << "../factuur.pdf" << "application/pdf" << false;
        QTest::newRow("direction turned round") << QStringLiteral("invoice\u202Efdp.exe") << "application/pdf" << false;
    }
    void openableKinds() {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(bool, openable);
        QCOMPARE(documents::openableDocument(name, mime), openable);
    }

    void documentPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fetched");
        // Only paths under /documents/ and /handover-evidence/ are fetched, including one with a
        // file name after the id.
        QTest::newRow("document") << "/documents/12" << true;
        QTest::newRow("evidence") << "/handover-evidence/3" << true;
        QTest::newRow("file name in the path") << "/documents/12/factuur.pdf" << true;
        // Refused: empty, root or relative paths; another host; dot segments, plain or escaped; a
        // query or fragment; backslashes; empty segments; a trailing slash; whitespace and new
        // lines.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("root") << "/" << false;
        QTest::newRow("relative") << "documents/12" << false;
        QTest::newRow("other host") << "https://evil.test/x" << false;
        QTest::newRow("host without scheme") << "//evil.test/x" << false;
        QTest::newRow("user and host") << "@evil.test/x" << false;
        QTest::newRow("climbing out") << "/documents/../../admin/users" << false;
        QTest::newRow("dot segment") << "/documents/./12" << false;
        QTest::newRow("escaped dots") << "/documents/%2e%2e/admin" << false;
        QTest::newRow("query") << "/documents/12?as=admin" << false;
        QTest::newRow("fragment") << "/documents/12#x" << false;
        QTest::newRow("backslash") << "/documents\\..\\12" << false;
        QTest::newRow("double slash") << "/documents//12" << false;
        QTest::newRow("trailing slash") << "/documents/12/" << false;
        QTest::newRow("new line") << "/documents/12\n/x" << false;
        QTest::newRow("space") << "/documents/12 x" << false;
        // A path of 411 characters is refused for its length alone.
        QTest::newRow("very long") << "/documents/" + QString(400, QLatin1Char('1')) << false;
    }
    void documentPaths() {
        QFETCH(QString, path);
        QFETCH(bool, fetched);
        // The test checks only whether a path is returned, not what it looks like.
        QCOMPARE(documents::documentPath(path).has_value(), fetched);
    }
};

QTEST_GUILESS_MAIN(TestDocumentFiles)
#include "test_document_files.moc"
