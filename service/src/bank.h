// The bank: connections through the bank-data provider, the transactions it delivers, what the
// service suggests for each and their booking.
//
// The provider is a stand-in that works like the real ones: it lists banks to choose from; a new
// connection is PENDING until the owner approves or refuses on the consent page, which the stand-in
// serves itself (/pilot-api/bank-consent/{token}); an approved connection is LINKED and its consent
// runs out 90 days after it was given (EXPIRED); a connection left PENDING expires after an hour, so
// that an abandoned consent never keeps the owner from starting again. The address handed to the
// client ("authUrl") is that page at the service's own origin, which the client opens only while
// the provider runs in its sandbox.
//
// Fetching ("sync") asks the generator for the account's lines from the day after the last line the
// books hold that was not read from a statement file (or the last fetch) up to today: card payouts of what the till took by card, payments
// of the purchase invoices that fall due, bank charges, the owner's withdrawals, salaries and
// payroll tax, card payments at shops, refunds, the VAT the last return asks for, and now and then a
// line the bank delivers twice. Each line carries the bank's own reference, so that fetching again
// never stores it twice, nor a line already imported from the bank's statement file under that
// reference; a line equal to one already held (day, amount, counterparty, description)
// is kept as a possible duplicate (REVIEW_DUPLICATE) that is not booked until the owner says so.
//
// A suggestion comes from rules and history: an exact open invoice (supplier, number and amount), a
// payout of card receipts still in transit, the VAT the return balance asks for, and otherwise what
// the same counterparty's lines were booked as before. "high" means certain; the client books those
// in one go. Booking posts one balanced entry on the line's day (409 PERIOD_FILED in a filed VAT
// quarter) and, for an invoice, records the payment against it.
#pragma once

#include "service.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::service {

// Whether `iban` (spaces allowed) is a well-formed IBAN whose check digits pass the mod-97 test.
bool ibanValid(const std::string& iban);
// A Dutch IBAN for a bank code of four letters and an account number of up to ten digits, with its
// check digits.
std::string dutchIban(const std::string& bankCode, std::uint64_t account);

struct Day;

// One line as the bank delivers it.
struct GeneratedLine {
    std::string date;  // YYYY-MM-DD
    std::string counterparty;
    std::string iban;  // the counterparty's account, "" for card payments
    std::string description;
    std::int64_t amountCents = 0;  // negative: money out
    std::string reference;         // the bank's own reference, unique per account
};

// What the generator needs to know of the books to stay consistent with them.
struct OpenInvoice {
    std::int64_t id = 0;
    std::string supplier;
    std::string number;
    std::string dueDate;  // YYYY-MM-DD
    std::int64_t remainingCents = 0;
};
struct GeneratorInput {
    std::int64_t org = 0;
    std::string from;  // first day, YYYY-MM-DD
    std::string to;    // last day
    std::int64_t cardReceiptsCents = 0;  // card and online takings not yet paid out (1150)
    std::int64_t vatToPayCents = 0;      // what the filed return asks for (1530, credit side)
    std::vector<OpenInvoice> openInvoices;
};
// The account's lines of the days `from`…`to`, in day order; the same input gives the same lines.
std::vector<GeneratedLine> generateBankLines(const GeneratorInput& input);

void installBank(Service& svc);
// POST …/bank/import: the lines of a statement file, stored in one go (bank_import.cpp).
void installBankImport(Service& svc);

// For the autopilot: the open lines whose suggestion is certain ("high") and that can be booked now
// (not a possible duplicate, not in a filed quarter), oldest first, each with its suggestion; and
// booking one line as the booking route does (the same refusals), giving the entry's id.
struct SureLine {
    std::int64_t id = 0;
    std::string date;
    std::string counterparty;
    std::int64_t amountCents = 0;
    json suggestion;
};
std::vector<SureLine> sureBankLines(Store& db, std::int64_t org);
std::int64_t bookBankLine(Ctx& ctx, std::int64_t line, const json& choice);

}  // namespace quorvel::service
