/*
 * Draws a Report onto A4 PDF pages at 300 dots per inch and gets the result to a file or to the
 * user. paintReport sets up the writer and hands it to ReportPainter, which walks the report's
 * lines from top to bottom with one y cursor and starts a new page whenever the next line would
 * run past the bottom margin. reportPdf renders into memory, and writeReportPdf and saveReportPdf
 * both start from those bytes, where an empty array means rendering failed. ReportSave waits on
 * the save dialog and deletes itself afterwards.
 */
#include "books/report_pdf.h"

#include "books/book_format.h"
#include "books/csv_export.h"
#include "core/api.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QBuffer>
#include <QSaveFile>
#include <QWidget>
#include <QFontMetricsF>
#include <QLocale>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QTextOption>

namespace quorvel::books {

namespace {

constexpr int dpi = 300;
// This gives about 11.81 dots per millimetre, so any millimetre length times mm is in writer
// units: the 20 mm side margin is about 236 dots.
constexpr qreal mm = dpi / 25.4;

// Margins and columns of the page, in millimetres.
constexpr qreal marginSide = 20;
constexpr qreal marginTop = 20;
constexpr qreal marginBottom = 18;
constexpr qreal codeWidth = 18;
constexpr qreal amountWidth = 42;

QString madeText(const QDate& made) {
    switch (appLanguage().value()) {
    case AppLanguage::nl: return QLocale(QLocale::Dutch, QLocale::Netherlands).toString(made, QStringLiteral("d MMMM yyyy"));
    case AppLanguage::en: return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(made, QStringLiteral("d MMMM yyyy"));
    case AppLanguage::ar: break;
    }
    // Arabic, and any language outside the switch, gets the ISO date marked left to right; the
    // other languages spell out the month, with the day first.
    return l10n::ltr(made.toString(Qt::ISODate));
}

QFont font(qreal points, bool bold = false) {
    QFont f(QStringLiteral("Noto Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Writes the report page after page on one painter.
class ReportPainter {
public:
    ReportPainter(QPdfWriter& writer, QPainter& painter, const Report& report)
        : writer_(writer), p_(painter), report_(report), rtl_(l10n::rightToLeft()) {
        // Because paintReport sets zero page margins, this is the whole sheet, and the margins are
        // applied here instead.
        width_ = writer.width();
        height_ = writer.height();
        left_ = marginSide * mm;
        right_ = width_ - marginSide * mm;
        bottom_ = height_ - marginBottom * mm;
    }

    void paint() {
        header(true);
        bool shaded = false;
        for (const ReportLine& line : report_.lines) {
            if (line.heading) {
                const qreal need = 16 * mm;  // a heading never ends a page alone
                if (y_ + need > bottom_) nextPage();
                heading(line);
                shaded = false;
            } else {
                // A row needs 6.4 mm of room and a total 10 mm; when that room is missing, the
                // page breaks first.
                const qreal need = (line.total ? 10 : 6.4) * mm;
                if (y_ + need > bottom_) nextPage();
                // Plain rows alternate their shading, and each heading restarts with an unshaded
                // row. A total is never shaded but still flips the alternation.
                row(line, shaded && !line.total);
                shaded = !shaded;
            }
        }
        footer();
    }

private:
    // A rectangle given from the reading start of the line: mirrored when right to left.
    QRectF span(qreal fromStart, qreal width, qreal top, qreal height) const {
        // In right to left the rectangle is measured from the right margin: fromStart 0 with width
        // w gives x = right_ − w.
        const qreal x = rtl_ ? right_ - fromStart - width : left_ + fromStart;
        return QRectF(x, top, width, height);
    }
    Qt::Alignment start() const { return rtl_ ? Qt::AlignRight : Qt::AlignLeft; }
    Qt::Alignment end() const { return rtl_ ? Qt::AlignLeft : Qt::AlignRight; }

    // Alignments here are visual (already mirrored for right to left), hence absolute. In a right-to-
    // left report each text takes the direction of its own first letters, so that a Dutch account
    // name or a period of dates still reads left to right; amounts and codes always do.
    void text(const QRectF& r, const QString& s, Qt::Alignment align, bool leftToRight = false) {
        QTextOption option(align | Qt::AlignVCenter | Qt::AlignAbsolute);
        option.setTextDirection(leftToRight || !rtl_ ? Qt::LeftToRight : Qt::LayoutDirectionAuto);
        option.setWrapMode(QTextOption::NoWrap);
        // Text is elided with the writer's own metrics, so the cut matches the PDF's resolution
        // and not the screen's.
        const QString shown = QFontMetricsF(p_.font(), &writer_).elidedText(s, Qt::ElideRight, r.width());
        p_.drawText(r, shown, option);
    }

    void header(bool first) {
        y_ = marginTop * mm;
        const qreal full = right_ - left_;
        p_.setPen(theme::brand);
        p_.setFont(font(10, true));
        // The business name takes the first 60 percent of the width and the made-on date the last
        // 40 percent, at the reading start and the reading end.
        text(span(0, full * 0.6, y_, 6 * mm), report_.business, start());
        p_.setPen(theme::muted);
        p_.setFont(font(9));
        text(span(full * 0.6, full * 0.4, y_, 6 * mm),
             l10n::tr(QStringLiteral("Gemaakt op %1"), QStringLiteral("Made on %1"), QStringLiteral("أُعدّ في %1"))
                 .arg(madeText(report_.made)),
             end());
        y_ += 8 * mm;
        // The first page carries the large title and the period. Later pages repeat both on one
        // smaller line, which leaves more room for rows.
        if (first) {
            p_.setPen(theme::onSurface);
            p_.setFont(font(20, true));
            text(span(0, full, y_, 11 * mm), report_.title, start());
            y_ += 11 * mm;
            p_.setPen(theme::muted);
            p_.setFont(font(11));
            text(span(0, full, y_, 7 * mm), report_.period, start());
            y_ += 9 * mm;
        } else {
            p_.setPen(theme::muted);
            p_.setFont(font(10, true));
            text(span(0, full, y_, 6 * mm), report_.title + QStringLiteral("  ·  ") + report_.period, start());
            y_ += 7 * mm;
        }
        p_.fillRect(QRectF(left_, y_, full, 0.6 * mm), theme::brand);
        y_ += 5 * mm;
    }

    void heading(const ReportLine& line) {
        const qreal full = right_ - left_;
        y_ += 3 * mm;
        p_.setPen(theme::onSurface);
        p_.setFont(font(12, true));
        text(span(0, full - amountWidth * mm, y_, 8 * mm), line.label, start());
        if (line.cents) text(span(full - amountWidth * mm, amountWidth * mm, y_, 8 * mm), money(*line.cents), end(), true);
        y_ += 8 * mm;
        p_.fillRect(QRectF(left_, y_, full, 0.25 * mm), theme::outline);
        y_ += 1.5 * mm;
    }

    void row(const ReportLine& line, bool shaded) {
        const qreal full = right_ - left_;
        const qreal h = (line.total ? 8 : 6.4) * mm;
        // A total gets a dark rule above it and 2 mm extra below; a shaded row gets a background
        // band as tall as the row.
        if (line.total) {
            y_ += 1 * mm;
            p_.fillRect(QRectF(left_, y_, full, 0.35 * mm), theme::onSurface);
            y_ += 0.8 * mm;
        } else if (shaded) {
            p_.fillRect(QRectF(left_, y_, full, h), theme::pageBackground);
        }
        const qreal pad = 2 * mm;
        const bool hasCode = !line.code.isEmpty();
        // With a code, the label starts after the 18 mm code column; without one, only the 2 mm
        // pad is kept.
        const qreal labelStart = hasCode ? codeWidth * mm : pad;
        if (hasCode) {
            p_.setPen(theme::muted);
            p_.setFont(font(9));
            text(span(pad, codeWidth * mm - pad, y_, h), line.code, start(), true);
        }
        p_.setPen(theme::onSurface);
        p_.setFont(font(10, line.total));
        text(span(labelStart, full - labelStart - amountWidth * mm, y_, h), line.label, start());
        if (line.cents) {
            p_.setPen(*line.cents < 0 ? theme::error : theme::onSurface);
            text(span(full - amountWidth * mm, amountWidth * mm - pad, y_, h), money(*line.cents), end(), true);
        }
        y_ += h;
        if (line.total) y_ += 2 * mm;
    }

    void footer() {
        const qreal full = right_ - left_;
        p_.setPen(theme::muted);
        p_.setFont(font(8));
        // The page number sits 12 mm above the sheet's bottom edge, inside the 18 mm bottom
        // margin, so rows never reach it.
        text(span(0, full, height_ - 12 * mm, 6 * mm),
             l10n::tr(QStringLiteral("Pagina %1"), QStringLiteral("Page %1"), QStringLiteral("صفحة %1")).arg(page_),
             end());
    }

    void nextPage() {
        // The footer goes on the finished page before the writer moves on, and header then resets
        // the y cursor for the new page.
        footer();
        writer_.newPage();
        ++page_;
        header(false);
    }

    QPdfWriter& writer_;
    QPainter& p_;
    const Report& report_;
    const bool rtl_;
    qreal width_ = 0, height_ = 0, left_ = 0, right_ = 0, bottom_ = 0, y_ = 0;
    int page_ = 1;
};

bool paintReport(QIODevice& device, const Report& report) {
    QPdfWriter writer(&device);
    writer.setResolution(dpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Quorvel"));
    QPainter painter;
    // A painter that cannot begin on the writer makes this return false, which reportPdf turns
    // into an empty array; otherwise the result of ending the painter is returned.
    if (!painter.begin(&writer)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    ReportPainter(writer, painter, report).paint();
    return painter.end();
}

// Saves one report and goes away; it lives as a child of the widget that asked, so the job ends
// with that widget.
class ReportSave : public QObject {
public:
    explicit ReportSave(QObject* parent) : QObject(parent) {}

    // The report is taken by value, so the coroutine keeps its own copy across the wait on the
    // save dialog.
    Job run(Report report) {
        const QByteArray bytes = reportPdf(report);
        const QString name = reportFileName(report);
        try {
            // An empty PDF is thrown, so it reaches the user through the same message as a failed
            // save.
            if (bytes.isEmpty())
                throw std::runtime_error(l10n::tr(QStringLiteral("Het pdf-bestand kon niet worden gemaakt."),
                                                  QStringLiteral("The PDF could not be made."),
                                                  QStringLiteral("تعذّر إنشاء ملف PDF."))
                                             .toStdString());
            co_await platform().saveDialog().saveFile(name, bytes, QStringLiteral("application/pdf"));
        } catch (const std::exception& failure) {
            if (auto* snack = messenger()) snack->say(errorText(failure));
        }
        // This line is reached after success and after a handled failure alike, so the object is
        // removed either way.
        deleteLater();
    }
};

}  // namespace

QByteArray reportPdf(const Report& report) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!paintReport(buffer, report)) return {};
    buffer.close();
    return bytes;
}

bool writeReportPdf(const Report& report, const QString& path, QString* error) {
    const QByteArray bytes = reportPdf(report);
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.isEmpty())
        return fail(l10n::tr(QStringLiteral("Het pdf-bestand kon niet worden gemaakt."),
                             QStringLiteral("The PDF could not be made."), QStringLiteral("تعذّر إنشاء ملف PDF.")));
    // Written beside the target and renamed over it: a failed write leaves no half file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    // A short write or a failed commit reports the file's error, and an uncommitted QSaveFile
    // leaves the target as it was.
    if (file.write(bytes) != bytes.size()) return fail(file.errorString());
    if (!file.commit()) return fail(file.errorString());
    return true;
}

QString reportFileName(const Report& report) {
    // The report's own fileName wins. Otherwise the title and the period are joined, then made fit
    // for a file name, and .pdf is added.
    const QString base = report.fileName.isEmpty() ? report.title + QLatin1Char('-') + report.period : report.fileName;
    return csv::safeFileName(base) + QStringLiteral(".pdf");
}

Job saveReportPdf(QWidget* parent, const Report& report) {
    auto* save = new ReportSave(parent);
    return save->run(report);
}

}  // namespace quorvel::books
