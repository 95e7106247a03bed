// Reports as PDF: what is written can be read back (text extraction of the PDF itself), totals
// included, on every page of a long report and right to left in Arabic; failures to write say so;
// the save goes through the platform's save dialog with a safe name.
#include "books/book_format.h"
#include "books/report_pdf.h"
#include "core/l10n.h"
#include "core/platform.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace quorvel;
using books::Report;
using books::ReportLine;

namespace {

// The text of every page, pages joined by a form feed.
QString pdfText(const QString& path, int* pages = nullptr) {
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None) return {};
    if (pages) *pages = document.pageCount();
    QStringList out;
    for (int page = 0; page < document.pageCount(); ++page) out << document.getAllText(page).text();
    return out.join(QLatin1Char('\f'));
}

// Ignores the layout: blanks, line breaks and the isolates around amounts.
QString flat(QString text) {
    text.remove(QChar(0x2066)).remove(QChar(0x2069));
    QString out;
    for (const QChar c : text)
        if (!c.isSpace()) out += c;
    return out;
}

Report profitAndLoss() {
    Report r;
    r.business = QStringLiteral("Bakkerij De Zon");
    r.title = QStringLiteral("Winst-en-verliesrekening");
    r.period = QStringLiteral("1 januari 2026 – 31 maart 2026");
    r.made = QDate(2026, 4, 2);
    r.lines = {
        {QStringLiteral("Opbrengsten"), std::nullopt, true},
        {QStringLiteral("Omzet hoog tarief"), 1'234'56, false, false, QStringLiteral("8000")},
        {QStringLiteral("Omzet laag tarief"), 98'765'43, false, false, QStringLiteral("8010")},
        {QStringLiteral("Totaal opbrengsten"), 99'999'99, false, true},
        {QStringLiteral("Kosten"), std::nullopt, true},
        {QStringLiteral("Inkoop"), 100'050'00, false, false, QStringLiteral("7000")},
        {QStringLiteral("Totaal kosten"), 100'050'00, false, true},
        {QStringLiteral("Resultaat voor belasting"), -50'01, false, true},
    };
    return r;
}

class RecordingSave : public SaveDialog {
public:
    QCoro::Task<bool> saveFile(QString suggestedName, QByteArray bytes, QString mime) override {
        names << suggestedName;
        this->bytes = bytes;
        this->mime = mime;
        co_return true;
    }
    QStringList names;
    QByteArray bytes;
    QString mime;
};

}  // namespace

class TestReportPdf : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { appLanguage().set(AppLanguage::nl); }

    void readsBackWhatWasWritten_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("nl") << int(AppLanguage::nl);
        QTest::newRow("en") << int(AppLanguage::en);
        QTest::newRow("ar, right to left") << int(AppLanguage::ar);
    }
    void readsBackWhatWasWritten() {
        QFETCH(int, language);
        appLanguage().set(static_cast<AppLanguage>(language));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        const Report report = profitAndLoss();
        QString error;
        QVERIFY2(books::writeReportPdf(report, path, &error), qPrintable(error));
        const QString text = flat(pdfText(path));
        QVERIFY2(!text.isEmpty(), "no text in the PDF");
        for (const QString& expected : {report.business, report.title, QStringLiteral("Resultaatvoorbelasting"),
                                        QStringLiteral("Totaalopbrengsten")})
            QVERIFY2(text.contains(flat(expected)), qPrintable(expected + " missing in: " + text));
        // Every amount, the totals and the negative result among them, as the books show them.
        for (const ReportLine& line : report.lines) {
            if (!line.cents) continue;
            QVERIFY2(text.contains(flat(books::money(*line.cents))), qPrintable(books::money(*line.cents) + " missing in: " + text));
        }
        QVERIFY(text.contains(flat(QStringLiteral("-€ 50,01"))));
        QVERIFY(text.contains(QStringLiteral("8010")));
    }

    // A report longer than a page loses no line at the page breaks.
    void aLongReportKeepsEveryLine() {
        Report report = profitAndLoss();
        report.lines.clear();
        for (int i = 0; i < 140; ++i) {
            if (i % 35 == 0) report.lines << ReportLine{QStringLiteral("Groep %1").arg(i / 35), std::nullopt, true};
            report.lines << ReportLine{QStringLiteral("Rekening %1").arg(i), 100'000 + i, false, false,
                                       QString::number(4000 + i)};
        }
        report.lines << ReportLine{QStringLiteral("Eindtotaal"), 987'654'321, false, true};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.pdf"));
        QVERIFY(books::writeReportPdf(report, path, nullptr));
        int pages = 0;
        const QString text = flat(pdfText(path, &pages));
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        for (int i = 0; i < 140; ++i) QVERIFY2(text.contains(flat(books::money(100'000 + i))), qPrintable(QString::number(i)));
        QVERIFY(text.contains(flat(QStringLiteral("€ 9.876.543,21"))));
        // Later pages repeat the title with the period, so a loose page still says what it is.
        QVERIFY(text.count(flat(report.title)) >= pages);
    }

    void aFileThatCannotBeWrittenSaysWhy() {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!books::writeReportPdf(profitAndLoss(), dir.filePath(QStringLiteral("missing/folder/report.pdf")), &error));
        QVERIFY(!error.isEmpty());
    }

    void savingGoesThroughTheSaveDialogWithASafeName() {
        auto* save = new RecordingSave;
        platform().saveDialog_.reset(save);
        QWidget parent;
        Report report = profitAndLoss();
        report.fileName = QStringLiteral("../winst en verlies/2026 Q1");
        QCoro::Task<> done = [](QWidget* parent, Report report) -> QCoro::Task<> {
            co_await books::saveReportPdf(parent, report);
        }(&parent, report);
        QTRY_COMPARE(save->names.size(), 1);
        QCOMPARE(save->names.first(), QStringLiteral("_winst_en_verlies_2026_Q1.pdf"));
        QCOMPARE(save->mime, QStringLiteral("application/pdf"));
        QVERIFY(save->bytes.startsWith("%PDF-"));
        report.fileName.clear();
        QCOMPARE(books::reportFileName(report), QStringLiteral("Winst-en-verliesrekening-1_januari_2026_31_maart_2026.pdf"));
    }
};

QTEST_MAIN(TestReportPdf)
#include "test_report_pdf.moc"
