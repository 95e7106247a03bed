/*
 * Reads bank statement files in CAMT.053 (XML) or MT940 (tagged text) into Statement lines and
 * builds the import request for the service. readStatement picks the reader by sniffing the file's
 * start. Each reader either returns lines or a Statement that carries only an error kind and a
 * file line, and statementProblem turns that into text. Both readers report progress in
 * thousandths through an optional atomic counter, and both finish with fillReferences so every
 * line has a reference. importBody cleans and trims every text before importStatement posts it.
 */
#include "bank/statement_import.h"

#include "core/api.h"
#include "core/l10n.h"
#include "core/money.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace quorvel::bank {

namespace {

// The only currency accepted: it is compared with the entry amounts' Ccy attribute, the account
// currency, the MT940 balances and a currency suffix on :25:.
const QString kEuro = QStringLiteral("EUR");

void progress(std::atomic<int>* done, qint64 at, qint64 size) {
    // Progress is in thousandths and capped at 1000, so 250 bytes of 1000 stores 250. A null
    // counter or a zero size stores nothing.
    if (done && size > 0) done->store(static_cast<int>(std::min<qint64>(1000, at * 1000 / size)));
}

bool isoDay(const QString& text) {
    // The length check requires the exact "yyyy-MM-dd" shape, and the date must name a real day,
    // so a 30 February fails.
    return text.size() == 10 && QDate::fromString(text, Qt::ISODate).isValid();
}

// An amount as the file writes it (no sign, a point or a comma before at most two decimals).
std::optional<qint64> fileAmount(QString text) {
    text = text.trimmed();
    // A trailing separator is dropped, so MT940's "12," reads as "12".
    if (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char('.'))) text.chop(1);
    // A minus sign is refused because the direction comes from its own field (CdtDbtInd or the
    // :61: mark), never from the amount.
    if (text.isEmpty() || text.startsWith(QLatin1Char('-'))) return std::nullopt;
    return money::parse(text);
}

// An IBAN whose check digits pass (spaces allowed); the compact form, or "" otherwise.
QString checkedIban(const QString& text) {
    // Spaces are removed and letters upper-cased, so a printed form with lower case passes.
    QString s;
    for (QChar c : text)
        if (c != QLatin1Char(' ')) s += c.toUpper();
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    if (!form.match(s).hasMatch()) return {};
    // This is the ISO 13616 mod-97 check: the first four characters go to the end, each letter
    // counts as two digits (A=10 … Z=35, hence rest*100), and the remainder is taken step by step
    // so it stays below 97.
    const QString moved = s.mid(4) + s.left(4);
    int rest = 0;
    for (QChar c : moved) {
        if (c.isDigit()) rest = (rest * 10 + c.digitValue()) % 97;
        else rest = (rest * 100 + (c.unicode() - 'A' + 10)) % 97;
    }
    return rest == 1 ? s : QString();
}

// Lines without a reference of the bank's: the account, the day and the place among that day's lines.
void fillReferences(Statement& s) {
    // The place counts every line of the day in file order, including lines that bring their own
    // reference, so a generated number does not shift when a neighbour has one. The third line of
    // day d gets "account/d/3", or "-/d/3" without an account.
    QHash<QString, int> perDay;
    for (StatementLine& line : s.lines) {
        const int place = ++perDay[line.date];
        if (line.reference.isEmpty())
            line.reference = (s.account.isEmpty() ? QStringLiteral("-") : s.account) + QLatin1Char('/') + line.date +
                             QLatin1Char('/') + QString::number(place);
    }
}

// The result holds no lines, only the format, the error and the line, which statementProblem shows
// when it is above zero.
Statement refused(StatementFormat format, StatementError error, qint64 line) {
    Statement s;
    s.format = format;
    s.error = error;
    s.errorLine = static_cast<int>(line);
    return s;
}

}  // namespace

StatementFormat statementFormat(const QString& fileName, const QByteArray& bytes) {
    // Only the first 4096 bytes are looked at. A leading UTF-8 byte order mark and surrounding
    // blanks are removed before the first character is tested.
    QByteArray head = bytes.left(4096);
    if (head.startsWith("\xEF\xBB\xBF")) head.remove(0, 3);
    head = head.trimmed();
    if (head.startsWith('<')) return StatementFormat::camt053;
    // A ":20:" field at the start or on any later line, or a "{1:" message frame, marks MT940.
    if (head.startsWith(":20:") || head.startsWith("{1:") || head.contains("\n:20:")) return StatementFormat::mt940;
    Q_UNUSED(fileName);
    return StatementFormat::unknown;
}

bool statementFileName(const QString& fileName) {
    // The name must contain a dot; without one, section(-1) returns the whole name, and a file
    // called just "xml" would otherwise pass.
    const QString ext = fileName.section(QLatin1Char('.'), -1).toLower();
    return fileName.contains(QLatin1Char('.')) &&
           (ext == QLatin1String("xml") || ext == QLatin1String("sta") || ext == QLatin1String("940") ||
            ext == QLatin1String("mt940") || ext == QLatin1String("swi"));
}

// ---------------------------------------------------------------------------------------------
// CAMT.053: Document/BkToCstmrStmt/Stmt with the account and its entries (Ntry). An entry counts
// when booked (Sts "BOOK", or no status); its amount and direction, booking day, the bank's
// reference (AcctSvcrRef), and from its first transaction's details the other party (the creditor
// for money out, the debtor for money in) and the remittance text.

Statement readCamt053(const QByteArray& bytes, std::atomic<int>* done) {
    // The reader walks the XML as a stream, keeping the open element names in path. The text is
    // cleared at every start and end tag, so on an end tag value holds a leaf element's own
    // content.
    constexpr auto camt = StatementFormat::camt053;
    Statement s;
    s.format = camt;
    QXmlStreamReader xml(bytes);
    QStringList path;
    QString text;
    bool statement = false;

    struct Entry {
        qint64 line = 0;
        std::optional<qint64> amount;
        int direction = 0;
        QString date, status, reference, txReference, debtor, creditor, debtorIban, creditorIban;
        QStringList remittance;
        QString additional;
        bool inTransaction = false, firstTransactionDone = false;
    };
    std::optional<Entry> entry;
    qint64 amountLine = 0;

    auto under = [&](const char* name) { return path.contains(QLatin1String(name)); };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            text.clear();
            // The root must be Document and its first child BkToCstmrStmt; anything else is
            // refused at once, with the line of the offending element.
            if (path.isEmpty() && name != QLatin1String("Document")) return refused(camt, StatementError::notAStatement, xml.lineNumber());
            if (path.size() == 1 && name != QLatin1String("BkToCstmrStmt"))
                return refused(camt, StatementError::notAStatement, xml.lineNumber());
            if (path.size() == 1) statement = true;
            path << name;
            // Reaching an Ntry starts a new entry that records its line, used in that entry's
            // error messages.
            if (name == QLatin1String("Ntry")) entry = Entry{xml.lineNumber()};
            if (entry && name == QLatin1String("TxDtls")) entry->inTransaction = true;
            // Only an Amt that is a direct child of Ntry counts; amounts deeper in the transaction
            // details are not read.
            if (entry && name == QLatin1String("Amt") && path.size() >= 2 && path.at(path.size() - 2) == QLatin1String("Ntry")) {
                amountLine = xml.lineNumber();
                if (xml.attributes().value(QLatin1String("Ccy")) != kEuro)
                    return refused(camt, StatementError::notEuro, xml.lineNumber());
            }
        } else if (token == QXmlStreamReader::Characters) {
            text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = path.isEmpty() ? QString() : path.last();
            const QString parent = path.size() >= 2 ? path.at(path.size() - 2) : QString();
            const QString value = text.trimmed();
            if (!entry) {
                // The account's IBAN is kept as written when it fails the check and in compact
                // form when it passes; it only names the account and its lines' generated
                // references.
                if (name == QLatin1String("IBAN") && parent == QLatin1String("Id") && under("Acct") && under("Stmt"))
                    s.account = checkedIban(value).isEmpty() ? value : checkedIban(value);
                if (name == QLatin1String("Ccy") && parent == QLatin1String("Acct") && value != kEuro)
                    return refused(camt, StatementError::notEuro, xml.lineNumber());
            } else if (name == QLatin1String("Ntry")) {
                // An entry must have an amount, a direction and a valid booking day even when it
                // is later dropped for its status.
                if (!entry->amount) return refused(camt, StatementError::badAmount, entry->line);
                if (!entry->direction) return refused(camt, StatementError::badDirection, entry->line);
                if (!isoDay(entry->date)) return refused(camt, StatementError::badDate, entry->line);
                // Only booked entries, or entries without a status, become lines; any other status
                // is skipped without an error.
                if (entry->status.isEmpty() || entry->status == QLatin1String("BOOK")) {
                    StatementLine line;
                    line.date = entry->date;
                    line.amountCents = entry->direction * *entry->amount;
                    const bool out = entry->direction < 0;
                    line.counterparty = out ? entry->creditor : entry->debtor;
                    // For money out the other party is the creditor and for money in the debtor;
                    // their IBAN is kept only when it passes the check, otherwise it is empty.
                    line.iban = checkedIban(out ? entry->creditorIban : entry->debtorIban);
                    line.description = entry->remittance.isEmpty() ? entry->additional : entry->remittance.join(QLatin1Char(' '));
                    line.reference = entry->reference.isEmpty() ? entry->txReference : entry->reference;
                    s.lines << line;
                }
                entry.reset();
                // Progress moves with the reader's character offset set against the file's byte
                // size.
                progress(done, xml.characterOffset(), bytes.size());
            } else if (name == QLatin1String("TxDtls")) {
                // Once the first TxDtls closes, details of later transactions in the same entry
                // are ignored.
                entry->inTransaction = false;
                entry->firstTransactionDone = true;
            } else if (parent == QLatin1String("Ntry")) {
                if (name == QLatin1String("Amt")) {
                    entry->amount = fileAmount(value);
                    if (!entry->amount) return refused(camt, StatementError::badAmount, amountLine);
                } else if (name == QLatin1String("CdtDbtInd")) {
                    if (value == QLatin1String("CRDT")) entry->direction = 1;
                    else if (value == QLatin1String("DBIT")) entry->direction = -1;
                    else return refused(camt, StatementError::badDirection, xml.lineNumber());
                } else if (name == QLatin1String("Sts")) {
                    // The status may be plain text in Sts or a code in a Cd child (handled below);
                    // an empty Sts text leaves a code already read.
                    if (!value.isEmpty()) entry->status = value;
                } else if (name == QLatin1String("AcctSvcrRef")) {
                    entry->reference = value;
                } else if (name == QLatin1String("AddtlNtryInf")) {
                    entry->additional = value;
                }
            } else if (name == QLatin1String("Cd") && parent == QLatin1String("Sts") && path.size() >= 3 &&
                       path.at(path.size() - 3) == QLatin1String("Ntry")) {
                entry->status = value;
            } else if ((name == QLatin1String("Dt") || name == QLatin1String("DtTm")) && parent == QLatin1String("BookgDt")) {
                // DtTm is cut to its date part, so both forms give "yyyy-MM-dd".
                entry->date = value.left(10);
                if (!isoDay(entry->date)) return refused(camt, StatementError::badDate, xml.lineNumber());
            } else if (entry->inTransaction && !entry->firstTransactionDone) {
                if (name == QLatin1String("AcctSvcrRef") && parent == QLatin1String("Refs")) entry->txReference = value;
                if (name == QLatin1String("Nm") && under("RltdPties")) {
                    // The first name under each party wins, while an IBAN met later overwrites an
                    // earlier one.
                    if (under("Cdtr") && entry->creditor.isEmpty()) entry->creditor = value;
                    if (under("Dbtr") && entry->debtor.isEmpty()) entry->debtor = value;
                }
                if (name == QLatin1String("IBAN") && under("RltdPties")) {
                    if (under("CdtrAcct")) entry->creditorIban = value;
                    if (under("DbtrAcct")) entry->debtorIban = value;
                }
                // Every non-empty unstructured remittance text is kept and joined with spaces;
                // AddtlTxInf is used only when no AddtlNtryInf came first.
                if (name == QLatin1String("Ustrd") && parent == QLatin1String("RmtInf") && !value.isEmpty())
                    entry->remittance << value;
                if (name == QLatin1String("AddtlTxInf") && entry->additional.isEmpty()) entry->additional = value;
            }
            if (!path.isEmpty()) path.removeLast();
            text.clear();
        }
    }
    if (xml.hasError()) return refused(camt, StatementError::notWellFormed, xml.lineNumber());
    if (!statement) return refused(camt, StatementError::notAStatement, 0);
    // A file whose entries were all unbooked ends here as "no booked transactions".
    if (s.lines.isEmpty()) return refused(camt, StatementError::noLines, 0);
    fillReferences(s);
    progress(done, 1, 1);
    return s;
}

// ---------------------------------------------------------------------------------------------
// MT940: fields ":tag:" at the start of a line, continued on the lines after it. The account
// (:25:), the balances' currency (:60F:/:60M:/:62F:/:62M:), each line (:61:) with the
// information to the account owner that follows it (:86:). Lines before the first field (a
// bank's header) and the message frame ("{1:…", "-}") are left aside.

namespace {

// Holds one MT940 field: its tag without colons, its value joined over continuation lines, and the
// 1-based line where it starts.
struct Field {
    QString tag;
    QString value;
    int line = 0;
};

// The :86: text: structured ("/NAME/…/IBAN/…/REMI/…") or free ("… IBAN: … NAAM: … OMSCHRIJVING: …").
void readInformation(const QString& text, StatementLine& line) {
    // Each known tag's value runs up to the next known tag or the end of the text.
    // "/NAME/Shop/REMI/USTD//Order 5" gives counterparty "Shop" and description "Order 5", with
    // the "USTD//" prefix removed.
    static const QRegularExpression tags(
        QStringLiteral("/(NAME|IBAN|REMI|EREF|BIC|CNTP|TRCD|MARF|CSID|ORDP|BENM|ADDR|ISDT|RTRN|ULTC|ULTD|PURP|SVCL|CDTRREF|CDTRREFTP|CD|PREF|NRTX)/"));
    if (text.startsWith(QLatin1Char('/'))) {
        QList<QRegularExpressionMatch> found;
        auto it = tags.globalMatch(text);
        while (it.hasNext()) found << it.next();
        for (int i = 0; i < found.size(); ++i) {
            const int from = static_cast<int>(found[i].capturedEnd());
            const int to = i + 1 < found.size() ? static_cast<int>(found[i + 1].capturedStart()) : static_cast<int>(text.size());
            const QString tag = found[i].captured(1), value = text.mid(from, std::max(0, to - from)).trimmed();
            if (tag == QLatin1String("NAME") && line.counterparty.isEmpty()) line.counterparty = value;
            else if (tag == QLatin1String("IBAN") && line.iban.isEmpty()) line.iban = checkedIban(value);
            else if (tag == QLatin1String("REMI")) {
                QString remi = value;
                for (const char* prefix : {"USTD//", "USTD/", "STRD/CUR/", "STRD//"})
                    if (remi.startsWith(QLatin1String(prefix))) remi = remi.mid(static_cast<int>(qstrlen(prefix)));
                line.description = remi.trimmed();
            } else if (tag == QLatin1String("CNTP")) {
                // Account/BIC/name/town.
                const QStringList parts = value.split(QLatin1Char('/'));
                if (line.iban.isEmpty() && !parts.isEmpty()) line.iban = checkedIban(parts.at(0));
                if (line.counterparty.isEmpty() && parts.size() > 2) line.counterparty = parts.at(2).trimmed();
            }
        }
        // Structured text without a REMI keeps the whole text as the description. A text that
        // starts with '/' but holds no known tag is read as free text below.
        if (!found.isEmpty()) {
            if (line.description.isEmpty()) line.description = text;
            return;
        }
    }
    // Free text: the description first becomes the whole text with blanks folded. Each key's value
    // runs to the next key, so "IBAN: X BIC: Y NAAM: Z OMSCHRIJVING: W" gives counterparty Z and
    // description W.
    line.description = text.simplified();
    static const QRegularExpression keyed(QStringLiteral("(IBAN|NAAM|OMSCHRIJVING|BIC|KENMERK|MACHTIGING):\\s*"));
    QList<QRegularExpressionMatch> found;
    auto it = keyed.globalMatch(line.description);
    while (it.hasNext()) found << it.next();
    for (int i = 0; i < found.size(); ++i) {
        const int from = static_cast<int>(found[i].capturedEnd());
        const int to = i + 1 < found.size() ? static_cast<int>(found[i + 1].capturedStart()) : static_cast<int>(line.description.size());
        const QString key = found[i].captured(1), value = line.description.mid(from, std::max(0, to - from)).trimmed();
        if (key == QLatin1String("IBAN")) line.iban = checkedIban(value);
        else if (key == QLatin1String("NAAM")) line.counterparty = value;
        else if (key == QLatin1String("OMSCHRIJVING")) line.description = value;
    }
}

// Two-digit years below 80 fall in the 2000s: 79 → 2079, 80 → 1980.
QString yearOf(int yy) { return QString::number(yy < 80 ? 2000 + yy : 1900 + yy); }

}  // namespace

Statement readMt940(const QByteArray& bytes, std::atomic<int>* done) {
    constexpr auto mt = StatementFormat::mt940;
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    QString all = decoder(bytes);
    // A file that is not valid UTF-8 is read again as Latin-1, so every byte still maps to a
    // character.
    if (decoder.hasError()) all = QString::fromLatin1(bytes);
    // A leading byte order mark left by decoding is removed, so the first row can still match a
    // field tag.
    if (all.startsWith(QChar(0xFEFF))) all.remove(0, 1);
    const QStringList rows = all.split(QLatin1Char('\n'));

    // The fields, each with the line where it starts.
    static const QRegularExpression fieldStart(QStringLiteral("^:([0-9]{2}[A-Z]?):(.*)$"));
    QList<Field> fields;
    for (int i = 0; i < rows.size(); ++i) {
        QString row = rows.at(i);
        if (row.endsWith(QLatin1Char('\r'))) row.chop(1);
        // Blank rows, message-frame rows starting with "{" and closing "-}" or "-" rows are
        // skipped; a continuation row after them still joins the field before.
        if (row.trimmed().isEmpty() || row.startsWith(QLatin1String("{")) || row.trimmed() == QLatin1String("-}") ||
            row.trimmed() == QLatin1String("-"))
            continue;
        const auto m = fieldStart.match(row);
        if (m.hasMatch()) {
            fields << Field{m.captured(1), m.captured(2), i + 1};
        } else if (!fields.isEmpty()) {
            Field& f = fields.last();
            const bool structured = f.value.startsWith(QLatin1Char('/'));
            // Continuation rows of :61: are skipped, while a continuation of any field other than
            // :86: refuses the file with the row's line.
            if (f.tag == QLatin1String("61")) continue;  // the line's supplementary details
            if (f.tag != QLatin1String("86")) return refused(mt, StatementError::badField, i + 1);
            // Structured :86: text is joined without a space because a value can wrap mid-word;
            // free text is joined with one.
            f.value += structured ? row : QStringLiteral(" ") + row;
        }
        // The field pass fills the first half of the progress (every 256 rows), the field walk
        // below the second half.
        if ((i & 255) == 0) progress(done, i, rows.size() * 2);
    }
    if (fields.isEmpty()) return refused(mt, StatementError::unknownForm, 0);

    static const QRegularExpression entryForm(
        QStringLiteral("^([0-9]{6})([0-9]{4})?(RC|RD|C|D)([A-Z])?([0-9]+,[0-9]{0,2})([NFS][A-Z0-9]{3})(.*)$"));
    Statement s;
    s.format = mt;
    StatementLine* last = nullptr;
    for (int i = 0; i < fields.size(); ++i) {
        const Field& f = fields.at(i);
        if (f.tag == QLatin1String("25")) {
            // A valid IBAN followed by three letters is taken as IBAN plus currency, e.g. "…EUR";
            // the suffix is checked and removed. An account with '/' keeps only its last part.
            QString account = f.value.trimmed().remove(QLatin1Char(' '));
            if (account.size() > 3 && account.right(3).at(0).isLetter() && account.right(3).at(2).isLetter() &&
                !checkedIban(account.left(account.size() - 3)).isEmpty()) {
                if (account.right(3) != kEuro) return refused(mt, StatementError::notEuro, f.line);
                account.chop(3);
            }
            s.account = account.contains(QLatin1Char('/')) ? account.section(QLatin1Char('/'), -1) : account;
            // Every field other than :61: clears last, so an :86: attaches only to the :61:
            // directly before it.
            last = nullptr;
        } else if (f.tag.startsWith(QLatin1String("60")) || f.tag.startsWith(QLatin1String("62")) ||
                   f.tag.startsWith(QLatin1String("64"))) {
            // In a balance the currency sits after the mark and the six-digit date, at characters
            // 7 to 9.
            if (f.value.mid(7, 3) != kEuro) return refused(mt, StatementError::notEuro, f.line);
            last = nullptr;
        } else if (f.tag == QLatin1String("61")) {
            const auto m = entryForm.match(f.value.trimmed());
            if (!m.hasMatch()) return refused(mt, StatementError::badField, f.line);
            const int yy = m.captured(1).left(2).toInt(), vm = m.captured(1).mid(2, 2).toInt();
            QString day = yearOf(yy) + QLatin1Char('-') + m.captured(1).mid(2, 2) + QLatin1Char('-') + m.captured(1).mid(4, 2);
            if (!isoDay(day)) return refused(mt, StatementError::badDate, f.line);
            if (!m.captured(2).isEmpty()) {
                // The booking day: month and day, in the value day's year or the one next to it.
                const int em = m.captured(2).left(2).toInt();
                int year = yearOf(yy).toInt();
                // A booking day in December for a value day in January belongs to the year before,
                // and January for December to the year after; otherwise the value day's year is
                // used.
                if (em == 12 && vm == 1) --year;
                if (em == 1 && vm == 12) ++year;
                day = QString::number(year) + QLatin1Char('-') + m.captured(2).left(2) + QLatin1Char('-') + m.captured(2).mid(2, 2);
                if (!isoDay(day)) return refused(mt, StatementError::badDate, f.line);
            }
            const auto amount = fileAmount(m.captured(5));
            // A zero amount is refused along with an unreadable one.
            if (!amount || *amount == 0) return refused(mt, StatementError::badAmount, f.line);
            const QString mark = m.captured(3);
            // C and RD (reversal of a debit) are money in; D and RC are money out.
            const bool in = mark == QLatin1String("C") || mark == QLatin1String("RD");
            StatementLine line;
            line.date = day;
            line.amountCents = in ? *amount : -*amount;
            const QString rest = m.captured(7);
            const int slashes = static_cast<int>(rest.indexOf(QLatin1String("//")));
            if (slashes >= 0) {
                const QString bank = rest.mid(slashes + 2).trimmed().section(QLatin1Char(' '), 0, 0);
                // The bank's reference is the first word after "//"; "NONREF" in any case leaves
                // the line without one, so fillReferences makes one.
                if (!bank.isEmpty() && bank.toUpper() != QLatin1String("NONREF")) line.reference = bank;
            }
            s.lines << line;
            last = &s.lines.last();
        } else if (f.tag == QLatin1String("86")) {
            if (last) readInformation(f.value.trimmed(), *last);
            last = nullptr;
        } else {
            last = nullptr;
        }
        if ((i & 255) == 0) progress(done, fields.size() + i, fields.size() * 2);
    }
    if (s.lines.isEmpty()) return refused(mt, StatementError::noLines, 0);
    fillReferences(s);
    progress(done, 1, 1);
    return s;
}

Statement readStatement(const QString& fileName, const QByteArray& bytes, std::atomic<int>* done) {
    switch (statementFormat(fileName, bytes)) {
    case StatementFormat::camt053: return readCamt053(bytes, done);
    case StatementFormat::mt940: return readMt940(bytes, done);
    case StatementFormat::unknown: break;
    }
    return refused(StatementFormat::unknown, StatementError::unknownForm, 0);
}

l10n::Text statementProblem(const Statement& s) {
    l10n::Text what;
    switch (s.error) {
    case StatementError::none: return {};
    case StatementError::unknownForm:
        what = l10n::Text{"Dit is geen CAMT.053- of MT940-afschrift", "This is no CAMT.053 or MT940 statement",
                        "هذا ليس كشف حساب بصيغة CAMT.053 أو MT940"};
        break;
    case StatementError::notWellFormed:
        what = l10n::Text{"Het XML-bestand is beschadigd", "The XML file is damaged", "ملف XML تالف"};
        break;
    case StatementError::notAStatement:
        what = l10n::Text{"Het XML-bestand is geen CAMT.053-afschrift", "The XML file is no CAMT.053 statement",
                        "ملف XML ليس كشف حساب بصيغة CAMT.053"};
        break;
    case StatementError::notEuro:
        what = l10n::Text{"Alleen rekeningen in euro kunnen worden ingelezen", "Only accounts in euros can be imported",
                        "يمكن استيراد الحسابات باليورو فقط"};
        break;
    case StatementError::badAmount:
        what = l10n::Text{"Een bedrag is onleesbaar", "An amount cannot be read", "تعذّرت قراءة مبلغ"};
        break;
    case StatementError::badDate:
        what = l10n::Text{"Een datum is onleesbaar", "A date cannot be read", "تعذّرت قراءة تاريخ"};
        break;
    case StatementError::badDirection:
        what = l10n::Text{"Bij een regel staat niet of het bij of af is", "A line does not say whether money came in or went out",
                        "سطر لا يذكر ما إذا كان المبلغ واردًا أو صادرًا"};
        break;
    case StatementError::badField:
        what = l10n::Text{"Een regel van het afschrift is onleesbaar", "A line of the statement cannot be read",
                        "تعذّرت قراءة سطر من كشف الحساب"};
        break;
    case StatementError::noLines:
        what = l10n::Text{"Het afschrift heeft geen geboekte transacties", "The statement holds no booked transactions",
                        "لا يحتوي كشف الحساب على معاملات مقيدة"};
        break;
    }
    // A line above zero is added in each language, and a period always ends the text.
    const QString n = QString::number(s.errorLine);
    if (s.errorLine > 0) {
        what.nl += QStringLiteral(" (regel ") + n + QLatin1Char(')');
        what.en += QStringLiteral(" (line ") + n + QLatin1Char(')');
        what.ar += QStringLiteral(" (السطر ") + n + QLatin1Char(')');
    }
    what.nl += QLatin1Char('.');
    what.en += QLatin1Char('.');
    what.ar += QLatin1Char('.');
    return what;
}

namespace {

// A text the service takes: no control characters, blanks folded, at most 250 characters.
QString cleaned(const QString& text) {
    // Control characters become spaces before blanks are folded, so a line break inside a name
    // ends as one space.
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 32 || c.unicode() == 127) c = QLatin1Char(' ');
    return out.simplified().left(250);
}

}  // namespace

QJsonObject importBody(const QString& fileName, const Statement& statement) {
    QJsonArray lines;
    for (const StatementLine& l : statement.lines) {
        QJsonObject line{{QStringLiteral("date"), l.date},
                         {QStringLiteral("amount_cents"), l.amountCents},
                         {QStringLiteral("reference"), cleaned(l.reference).left(100)},
                         {QStringLiteral("counterparty"), cleaned(l.counterparty)},
                         {QStringLiteral("description"), cleaned(l.description)}};
        // The IBAN is sent only when it passes the check; otherwise the field is left out.
        if (!checkedIban(l.iban).isEmpty()) line.insert(QStringLiteral("iban"), checkedIban(l.iban));
        lines.append(line);
    }
    // Any format other than MT940 is sent as CAMT053.
    const QString format = statement.format == StatementFormat::mt940 ? QStringLiteral("MT940") : QStringLiteral("CAMT053");
    return {{QStringLiteral("fileName"), cleaned(fileName)}, {QStringLiteral("format"), format}, {QStringLiteral("lines"), lines}};
}

QCoro::Task<QJsonObject> importStatement(Business business, QString fileName, Statement statement) {
    const QJsonObject body = importBody(fileName, statement);
    // The answer object is returned as it is; failures of the request are not caught here.
    const QJsonValue answer = co_await business.api().request(business.path(u"/bank/import"), QStringLiteral("POST"), body);
    co_return answer.toObject();
}

}  // namespace quorvel::bank
