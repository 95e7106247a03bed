// The handover's texts: the day before the first day (month ends, leap years, a year's start, the
// clock change), the request in each language, the mail link's exact text (accents, line breaks,
// reserved characters), and the name a received file is written under.
#include "handover/handover_texts.h"

#include <QTest>

using namespace quorvel;

class TestHandoverTexts : public QObject {
    Q_OBJECT
private slots:
    // dayBefore takes an ISO date and returns the previous calendar day, so the rows cross
    // February's end in a leap year and a common year, and the year's start. An impossible date
    // such as 2025-02-30, or a word, gives an empty text.
    void dayBefore_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("before");
        QTest::newRow("end of February") << "2025-03-01" << "2025-02-28";
        QTest::newRow("leap day") << "2024-03-01" << "2024-02-29";
        QTest::newRow("end of the year") << "2025-01-01" << "2024-12-31";
        // The days next to a clock change must still be exactly one calendar day apart, with no
        // hour shifting the date.
        QTest::newRow("the day after the clock goes forward") << "2025-03-31" << "2025-03-30";
        QTest::newRow("the day after the clock goes back") << "2025-10-27" << "2025-10-26";
        QTest::newRow("no day") << "2025-02-30" << "";
        QTest::newRow("no date at all") << "morgen" << "";
    }
    void dayBefore() {
        QFETCH(QString, day);
        QFETCH(QString, before);
        QCOMPARE(handover::dayBefore(day), before);
    }

    // Each language's request opens with the greeting, the start day and the day before it. A
    // language without its own text, here "de", gets the Dutch one.
    void requestNamesBothDays_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("start");
        QTest::newRow("Dutch") << "nl" << "Goedendag, wij stappen op 2026-03-01 over naar Quorvel. Wilt u ons het grootboek met alle boekingen tot en met 2026-02-28 sturen";
        QTest::newRow("English") << "en" << "Hello, we are moving to Quorvel on 2026-03-01. Please send the general ledger with all entries through 2026-02-28,";
        QTest::newRow("Arabic") << "ar" << QStringLiteral("مرحبًا، ننتقل إلى Quorvel في 2026-03-01. نرجو إرسال دفتر الأستاذ العام بجميع القيود حتى 2026-02-28");
        QTest::newRow("another language: Dutch") << "de" << "Goedendag, wij stappen op 2026-03-01";
    }
    void requestNamesBothDays() {
        QFETCH(QString, language);
        QFETCH(QString, start);
        const QString text = handover::accountantRequestText("2026-03-01", language);
        QVERIFY2(text.startsWith(start), qPrintable(text));
        // The open invoices are asked for as of the day before too.
        QCOMPARE(text.count("2026-02-28"), 2);
    }

    // mailLink percent-encodes the UTF-8 bytes of the address, subject and body, leaving only
    // letters, digits and - _ . ~ as they are. A space becomes %20, "@" becomes %40, and every
    // line break (LF, CRLF or CR) becomes %0D%0A. With no address the link starts with "mailto:?".
    void mailLinkText_data() {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("link");
        QTest::newRow("plain words") << "" << "Overdracht" << "Dank u." << "mailto:?subject=Overdracht&body=Dank%20u.";
        QTest::newRow("accents in UTF-8") << "oud@kantoor.nl" << QStringLiteral("Café Één") << QStringLiteral("één")
                                          << "mailto:oud%40kantoor.nl?subject=Caf%C3%A9%20%C3%89%C3%A9n&body=%C3%A9%C3%A9n";
        QTest::newRow("line breaks of every kind") << "" << "a" << "r1\nr2\r\nr3\rr4"
                                                   << "mailto:?subject=a&body=r1%0D%0Ar2%0D%0Ar3%0D%0Ar4";
        QTest::newRow("reserved characters") << "" << "a&b=c?d#e" << "50% + 1/2; 'x' \"y\" (z)"
                                             << "mailto:?subject=a%26b%3Dc%3Fd%23e&body=50%25%20%2B%201%2F2%3B%20%27x%27%20%22y%22%20%28z%29";
        // An empty body still writes "&body=" at the end.
        QTest::newRow("unreserved characters stay") << "" << "A-z_0.9~" << "" << "mailto:?subject=A-z_0.9~&body=";
        QTest::newRow("Arabic") << "" << QStringLiteral("نقل") << "" << "mailto:?subject=%D9%86%D9%82%D9%84&body=";
    }
    void mailLinkText() {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, link);
        QCOMPARE(handover::mailLink(to, subject, body), link);
    }

    // receivedFileName takes the extension from the content type, not the sent name: "factuur.exe"
    // sent as application/pdf is saved as "factuur.pdf". An unknown type gets ".bin", parameters
    // after ";" are ignored, and image/jpeg gives ".jpg".
    void receivedFileName_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("saved");
        QTest::newRow("a PDF as sent") << "jaarrekening 2025.pdf" << "application/pdf" << "jaarrekening 2025.pdf";
        QTest::newRow("the extension follows the content") << "factuur.exe" << "application/pdf" << "factuur.pdf";
        QTest::newRow("a program claiming to be a picture") << "foto.jpg" << "application/x-msdownload" << "foto.bin";
        QTest::newRow("content type with parameters") << "bank.txt" << "text/csv; charset=utf-8" << "bank.csv";
        QTest::newRow("jpeg") << "scan.jpeg" << "image/jpeg" << "scan.jpg";
        QTest::newRow("folders cut off") << "../../etc/passwd" << "text/xml" << "passwd.xml";
        QTest::newRow("windows folders cut off") << "C:\\Users\\x\\bon.png" << "image/png" << "bon.png";
        QTest::newRow("reserved characters") << "a<b>c:d|e?f*.pdf" << "application/pdf" << "abcdef.pdf";
        // A device name as the base gives "handover-document" with the type's extension, and so
        // does a name with nothing left.
        QTest::newRow("device name") << "CON.pdf" << "application/pdf" << "handover-document.pdf";
        QTest::newRow("device name with a port number") << "com1" << "image/png" << "handover-document.png";
        // The sent extension is removed first, leaving "brief. . ."; trimming the trailing dots
        // and spaces leaves "brief", and then ".pdf" is added.
        QTest::newRow("trailing dots and spaces") << "brief. . .pdf" << "application/pdf" << "brief.pdf";
        QTest::newRow("control characters") << QStringLiteral("a\tb\x01.pdf") << "application/pdf" << "ab.pdf";
        QTest::newRow("nothing left") << "" << "application/pdf" << "handover-document.pdf";
        // The cut keeps the extension and gives the same 116 letters plus ".pdf" as the file name
        // rule's cap.
        QTest::newRow("a long name is cut, the extension kept") << QString(300, 'x') + ".pdf" << "application/pdf"
                                                                 << QString(116, 'x') + ".pdf";
    }
    void receivedFileName() {
        QFETCH(QString, sent);
        QFETCH(QString, type);
        QFETCH(QString, saved);
        QCOMPARE(handover::receivedFileName(sent, type), saved);
    }
};

QTEST_GUILESS_MAIN(TestHandoverTexts)
#include "test_handover_texts.moc"
