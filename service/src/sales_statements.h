// Sales statements: the sales of a period read from a till report (SALES_REPORT) or a delivery
// platform's payout statement (PLATFORM_PAYOUT), with the checks they fail, corrections of the
// figures as they stand on the statement, and booking into the journal.
//
// Figures are kept in cents and answered as decimal texts with a point. The checks:
//   INVALID_PERIOD            the period is missing, not a day, or ends before it starts;
//   VAT_SPLIT_MISMATCH        a 9% or 21% part is given and the parts do not add up to the total;
//   CHANNEL_TOTAL_MISMATCH    (report) the sales channels do not add up to the total;
//   FEE_VAT_MISMATCH          (payout) the VAT on the fees is not 21% of them, to the cent;
//   REFUND_VAT_MISMATCH       (payout) the VAT on the refunds is not 9% of them, to the cent;
//   PAYOUT_MISMATCH           (payout) paid out ≠ total − fees − VAT on fees − refunds − VAT on
//                             refunds + extra sales 9% + its VAT + other without VAT + tips;
//   OVERLAPS_DAILY_SALES      (report) booked daily takings fall in the period (the till's sales are
//                             in the books already);
//   OVERLAPS_BOOKED_STATEMENT another booked statement of the same kind (and platform) overlaps it.
// A statement failing one of the first six needs review (NEEDS_REVIEW) and can be corrected; one
// that only overlaps stays PROPOSED but cannot be booked. Booking posts one entry on the last day
// of the period: sales at 9% and 21% (VAT inside the gross, rounded half up) with their VAT codes,
// received as cash ("Contant") or on the card and online receipts account (1150); for a payout the
// fees as selling costs with deductible VAT, refunds back off the 9% sales, extra sales at 9%, other
// amounts and tips on 8020 (the stand-in books no payroll, so tips are not passed on to staff here).
// The owner may set a statement that is not booked aside (SET_ASIDE: it holds no sales to book,
// for example a till report of days whose takings are booked already): it is kept, no longer counts
// as a document to check and is neither booked nor corrected any more.
#pragma once

#include "reading.h"

namespace quorvel::service {

// Makes the sales statement of a document read as a sales report or payout; gives its id, or none
// for any other reading.
std::optional<std::int64_t> statementFromReading(Store& db, std::int64_t org, std::int64_t document,
                                                 const Reading& reading, const std::string& now);
json statementRecord(Store& db, std::int64_t org, std::int64_t id);

void installSalesStatements(Service& svc);

}  // namespace quorvel::service
