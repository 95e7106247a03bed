// Statement files as banks export them, read without widgets: CAMT.053 (XML) and MT940 (the older
// text form). Each gives the booked lines of the account with the bank's own reference, so that
// the service recognises a line it already holds (fetched through the connection or imported
// before). A file that cannot be read is refused whole, with the line of the file where it went
// wrong; nothing of it is sent.
//
//     const bank::Statement s = bank::readStatement(file.name, file.bytes);
//     if (s.error != bank::StatementError::none) throw Problem(bank::statementProblem(s));
//     else co_await bank::importStatement(business, file.name, s);
#pragma once

#include "core/business.h"
#include "core/l10n.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <atomic>

namespace quorvel::bank {

// One booked line of a statement.
struct StatementLine {
    QString date;  // booking day, YYYY-MM-DD
    qint64 amountCents = 0;  // negative: money out
    QString counterparty;
    QString iban;  // the counterparty's account, "" when the file names none
    QString description;
    // The bank's reference of the line; when the file gives none: the account, the day and the
    // line's place among that day's lines ("NL…/2026-05-04/3"), the same for the same file.
    QString reference;
};

enum class StatementFormat { unknown, camt053, mt940 };

// Why a file was refused.
enum class StatementError {
    none,
    unknownForm,    // neither form
    notWellFormed,  // broken XML
    notAStatement,  // XML, but no bank-to-customer statement (another message)
    notEuro,        // an account or a line in another currency
    badAmount,
    badDate,
    badDirection,   // neither credit nor debit
    badField,       // an MT940 field that cannot be read
    noLines,        // no booked line at all
};

struct Statement {
    StatementFormat format = StatementFormat::unknown;
    QString account;  // the statement's own IBAN, when given
    QList<StatementLine> lines;
    // Why the file was refused, and the line of the file where that was seen (0: the file as a
    // whole).
    StatementError error = StatementError::none;
    int errorLine = 0;
};

// Which form a file is in, by its first characters (the name's extension only decides between
// nothing and something that looks like either).
StatementFormat statementFormat(const QString& fileName, const QByteArray& bytes);
// Whether a dropped or picked file is meant as a statement: .xml, .sta, .940, .mt940 or .swi.
bool statementFileName(const QString& fileName);

// The readers. `done`, when given, follows the reading as a share of the bytes (0…1000) so that a
// caller on another thread can show progress.
Statement readCamt053(const QByteArray& bytes, std::atomic<int>* done = nullptr);
Statement readMt940(const QByteArray& bytes, std::atomic<int>* done = nullptr);
Statement readStatement(const QString& fileName, const QByteArray& bytes, std::atomic<int>* done = nullptr);

// The refusal as the owner reads it: what was wrong and, when known, the line.
l10n::Text statementProblem(const Statement& statement);

// The body of POST …/bank/import.
QJsonObject importBody(const QString& fileName, const Statement& statement);
// POST …/bank/import: "added", "known" and "duplicates".
QCoro::Task<QJsonObject> importStatement(Business business, QString fileName, Statement statement);

}  // namespace quorvel::bank
