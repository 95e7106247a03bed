// What the "Upload anything" card and the documents page say, without widgets: the line for one
// smart-upload result (where the file went, what was read from it) and the evidence kinds the
// documents page offers.
//
// A result is the service's answer with "name" (the file's name) added by the client; a file that
// failed carries "error" (the failure's text) and, when the service refused it, "status" and
// "code" (the refusal's HTTP status and the service's code).
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// Where the file went: the first rule that applies (a failure, a file of a kind not taken, a ZIP
// still being sorted, a sorted ZIP, a wage list, payslips, a KVK extract, a bank statement, a
// purchase invoice, sales to book, else the evidence kind it was filed under).
QString placeText(const QJsonObject& result);

// What was read: the title, the period, the amount due with its due date and what was filled in,
// joined with " · "; without anything read, a line saying it is kept under other (nothing for a
// failure or a file of a kind not taken).
QString detailText(const QJsonObject& result);

// The name of an evidence kind in the current language.
QString evidenceTitle(const QString& kind);
// The file extensions offered when picking evidence of a kind.
QStringList evidenceExtensions(const QString& kind);

// The file extensions the "Upload anything" card offers.
QStringList smartUploadExtensions();

// A kind of evidence offered on the documents page, and the kind it is uploaded and counted under.
struct EvidenceRow {
    QString kind;
    QString countedAs;
};
const QList<EvidenceRow>& evidenceRows();

}  // namespace quorvel
