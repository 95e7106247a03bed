// The bookkeeper's office: every business the signed-in user may open, with what needs doing in each
// (the VAT return of the last finished period, open work in the books, missing set-up).
#pragma once

#include "books.h"

namespace quorvel::service {

// The VAT return period of a business ("QUARTER", "MONTH" or "YEAR"), as chosen at activation or
// read from the tax office's letter; a quarter when nothing says otherwise.
std::string vatPeriodOf(Store& db, std::int64_t org);

// The return of the last period that ended before `today`: "status" FILED, OVERDUE or DUE,
// "period" (its name: "Q3 2026", "2026-11", "2025"), "deadline" (the last day of the month after the
// period; for a year, 31 March) and "daysLeft" (from today to the deadline; negative once passed).
json vatDeadline(Store& db, std::int64_t org, const std::string& period, const Day& today);

// Whether a business role needs two-step sign-in before the business's figures are shown: the roles
// that work in all the books of a business that is not their own.
bool roleNeedsTwoStep(const std::string& role);

// Gives a bookkeeper `count` more client businesses, each with its chart of accounts and a varied
// state: some with the last quarter's VAT filed, some paying monthly, some still awaiting
// verification, some with open bank lines, documents or questions (the large seed's office).
void seedOfficeClients(Store& db, std::int64_t bookkeeper, int count, const Day& today, const std::string& now);

void installOffice(Service& svc);

}  // namespace quorvel::service
