// Questions: what the service cannot decide alone while it books a business's documents and bank
// lines, put to the owner. A question has a kind, the facts its card shows, the options it accepts
// and, for some kinds, the service's own opinion (a hint). Answering one changes the books:
//
//   PARTNER_SHARES     SET: "shares" {partner id: percent text}; together exactly 100 (SHARES_NOT_100);
//                      stored as basis points on the partners and used to split the year's profit
//                      (GET /partners).
//   EMPLOYEE_DETAILS   SAVE: "birthDate", "bsn" (eleven-test: INVALID_BSN), "homeAddress" ("Street 1,
//                      1234 AB Place": INVALID_ADDRESS); the question stays open while a detail it asks
//                      for is still missing.
//   PAYOUT_ACCOUNT     YES / NO: whether the employee's wages may go to that account holder.
//   WAGES_NO_PAYROLL   PAYROLL_FROM_PAYMENTS: the wage payments booked as wages (4010); LATER.
//   WAGES_BEFORE_START OWED_AT_START: the wages owed at the start (0500 → 1700 on the start day) and
//                      their payments off that debt; LATER.
//   WAGE_LIST          APPLY with "allAdult" (required when it names new people: CONFIRM_ADULT): the new
//                      people become on-call employees and each month not yet booked is booked as
//                      wages owed (4010 → 1700); IGNORE.
//   KVK_PARTNERS       ADD: the new names become partners, and a PARTNER_SHARES question is opened; IGNORE.
//   UNKNOWN_PAYEE      EMPLOYEE: a new on-call employee, the payments booked as wages; PARTNER with
//                      "partnerId" (CHOOSE_PARTNER): the payments are the partner's private withdrawals;
//                      OTHER.
//   PARTNER_COSTS      RECEIPT: the cost booked (6100) as owed to the partner; PRIVATE.
//   MISSING_INVOICES   NO_INVOICE with "expenseCode": each payment a purchase without VAT deduction, paid
//                      by its bank line; PRIVATE with "partnerId": private withdrawals; UPLOAD.
//   DOCUMENT_REVIEW    BOOK / BOOK_NO_VAT with the invoice's fields: a posted purchase invoice;
//                      CREDIT_NOTE with "invoiceId" (one of the candidates): a credit note on it; SALE:
//                      booked as a sale on account; NOT_PURCHASE, DUPLICATE: the document is set aside.
//   SALES_REVIEW       NOT_SALES: the statement is set aside (only the owner: OWNER_ONLY).
//   INCOMING           CUSTOMER_INVOICE (1300), CARD_SETTLEMENT (1150), CASH_DEPOSIT (1000), VAT_REFUND
//                      (1530), SUPPLIER_OVERPAYMENT_REFUND (1600), PARTNER_CAPITAL with "partnerId"; OTHER.
//   VEHICLE, HOLIDAY_PAYOUT, PAYROLL_TAX_FILED  the choice is kept (business_choices).
//   OPENING_BANK       AMOUNT with "amount" (signed, "," or "."): the opening balance against capital.
//
// "LATER" puts a question away for 30 days; every other accepted answer closes it. The key of a
// question is "q" and its id; a key of another business answers 404 as a missing one does.
#pragma once

#include "books.h"

namespace quorvel::service {

// Hint requests a business may make per calendar month (Dutch time) before it answers "limited".
inline constexpr int kMonthlyHints = 20;

// Opens the demo questions of a business: every kind that fits it (the partner kinds for a
// partnership), with the bank lines, partners and employees they are about.
void seedQuestions(Store& db, std::int64_t org, bool partnership, const Day& today, const std::string& now);

// Opens one question; gives its id.
std::int64_t openQuestion(Store& db, std::int64_t org, const std::string& kind, const json& facts, const json& options,
                          bool hintable, const std::string& now, const std::string& group = "BOOKS");

// The accounts the answers book on that the chart of a business may lack (wages, wages owed, the
// cost types 6400–6600); added once.
void ensureQuestionAccounts(Store& db, std::int64_t org);

void installQuestions(Service& svc);

}  // namespace quorvel::service
