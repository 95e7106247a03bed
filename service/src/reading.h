// The stand-in's reading of an uploaded document. It reads nothing with a model: the values come
// from the file's bytes by a fixed rule, so that the same file always reads the same way and tests
// can count on it. Every reading says so with the provider "synthetic-mock".
//
// The rule, in this order:
//   1. A file that is not a PDF, PNG or JPEG (by its first bytes) is unreadable: state FAILED.
//   2. Printed labels: the file's text lines of the form "Label: value" (PDF text strings, PNG text
//      chunks, JPEG comments; a line ends at ")" or a control byte such as a line break) are read when one of
//      them is "Soort:" (kind). "Factuur" is a purchase invoice, "Kassabon" a till receipt,
//      "Omzetrapport" a sales report, "Uitbetaling" a delivery platform's payout statement, anything
//      else other paperwork. Such a file always reads (state READ) with the values printed on it;
//      see kInvoiceLabels and kSalesLabels in reading.cpp for the labels. The sample documents under
//      service/samples are made this way.
//   3. Any other file is read from h = SHA-256 of its bytes:
//        h[0] % 16 == 0  unreadable (FAILED);
//        h[0] % 16 == 1  the reading limit of the pilot is reached (LIMIT_REACHED);
//        otherwise       READ: the supplier is kSuppliers[h[1] % 8] (fictitious, with its VAT rates,
//                        category and whether it issues till receipts: a photo of one reads as a
//                        receipt, a PDF as an invoice), the invoice number its
//                        prefix and 1000 + (h[2]·256 + h[3]) % 9000, the date `received` minus
//                        h[4] % 28 days, the net amount of each rate 10.00 + (h[5+2i]·256 + h[6+2i]) % 50000
//                        cents, VAT on it rounded half up to the cent.
// Amounts in a reading are decimal texts with a point ("123.45"), as a reader would give them.
#pragma once

#include "books.h"

#include <optional>
#include <string>

namespace quorvel::service {

struct Reading {
    std::string state;  // READ, FAILED or LIMIT_REACHED
    std::string kind;   // PURCHASE_INVOICE, RECEIPT, SALES_REPORT, PLATFORM_PAYOUT or OTHER
    json result = json::object();
};

inline constexpr const char* kReadingProvider = "synthetic-mock";

// Reads `bytes`, received on `received` (the day an unlabelled invoice's date is counted back from).
Reading readDocument(const std::string& bytes, const Day& received);

// "12", "12.5", "12.50" (and with allowComma "12,50"); a leading "-" only with allowNegative. No
// thousands separators, signs or currency symbols; at most two decimals. None when it is no amount.
std::optional<std::int64_t> parseDecimalCents(const std::string& text, bool allowComma = false,
                                              bool allowNegative = false);
// Cents as a decimal text with a point: 12345 -> "123.45", -5 -> "-0.05".
std::string decimalText(std::int64_t cents);
// An amount inside a sentence in `locale`, written as that language writes money. Dutch and
// Arabic follow the client (euroCents, app/core/formats): "€ 133.198,76", "-€ 0,05", "." between
// the thousands and "," before the cents; in Arabic the amount is isolated left to right
// (U+2066 … U+2069), as the client's l10n::ltr does, so that the sign stays before the number.
// English: "€ 133,198.76", "-€ 0.05".
std::string moneyText(std::int64_t cents, const std::string& locale);

// VAT at `rate` percent on a net amount, rounded half up to the cent.
std::int64_t vatOnNet(std::int64_t netCents, int rate);

}  // namespace quorvel::service
