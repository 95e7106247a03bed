// The CSV file of a book table: UTF-8 with a byte-order mark, ";" between cells, every cell in
// double quotes (inner quotes doubled), amounts with a decimal comma and no thousands separators,
// a line feed after every line. A text cell that a spreadsheet would read as a formula (it starts
// with "=", "+", "-", "@", a tab or a carriage return) gets a leading "'" inside its quotes;
// amounts are written as they are. No widgets here.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvel {

class BookRows;

namespace csv {
// "He said ""hi""" for He said "hi".
QString quoted(const QString& text);
// A text cell, guarded against being read as a formula.
QString textCell(const QString& text);
// -705 → "-7,05", 100000 → "1000,00".
QString amount(qint64 cents);
// The visible rows of a book in their shown order, with the column titles first.
QByteArray bookFile(const BookRows& rows);
// A proposed file name (without extension) reduced to letters, digits, "-", "_" and "."; never
// empty, never starting with a dot.
QString safeFileName(const QString& name);
}  // namespace csv

}  // namespace quorvel
