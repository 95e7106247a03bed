// A report a bookkeeper can hand over: the business, what the report is, its period, the day it was
// made, and its lines (headings, amount lines, totals), written as an A4 PDF. Amounts are written
// with books::money, left to right also when the report is laid out right to left (Arabic).
#pragma once

#include "ui/job.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace quorvel::books {

struct ReportLine {
    QString label;
    std::optional<qint64> cents;  // none: the line has no amount (a heading, a note)
    bool heading = false;         // a section heading: bold, with space above it
    bool total = false;           // a total: bold, with a rule above its amount
    QString code;                 // an account or box code in a narrow first column; may be empty
};

struct Report {
    QString business;             // the business's name
    QString title;                // "Winst-en-verliesrekening", "Balans", "Btw-aangifte", …
    QString period;               // the period as the reader should see it
    QDate made;                   // the day the report was made
    QList<ReportLine> lines;
    QString fileName;             // proposed file name without ".pdf"; empty: made from title and period
};

// The report as PDF bytes (A4, portrait). Right to left when the interface language is Arabic.
QByteArray reportPdf(const Report& report);
// Writes the report to `path`; false with the reason in `error` when the file cannot be written.
bool writeReportPdf(const Report& report, const QString& path, QString* error);
// The proposed file name, reduced to a safe base name, with ".pdf".
QString reportFileName(const Report& report);

// Hands the report to the platform's save dialog with a safe proposed name. The save lives as long
// as `parent`; a failure shows in a snack bar. The job can be awaited (tests).
Job saveReportPdf(QWidget* parent, const Report& report);

}  // namespace quorvel::books
