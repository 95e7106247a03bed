// Payroll of a business: its employees and their hours, the month's pay run (calculated, posted to
// the journal, reversed), the figures of the payroll return and the payslips as PDF.
//
// The engine (payroll_engine.cpp) works in integer cents for one employee and one month, with the
// 2026 rates kept as data (payrollRates(), each with its year and where it is published). How it
// works, and where it is simpler than a full payroll administration:
//   - gross = hours × hourly wage, rounded half up to the cent (hours are kept in hundredths);
//   - holiday allowance: 8 % of the month's gross is reserved every month; in the payout month (May)
//     the whole reserve (the months posted since the last payout plus this month) is paid out;
//   - wage tax ("loonheffing": tax plus the national insurance premiums, which are part of the
//     bracket rates) from the white monthly table as an annual calculation: the month's regular wage
//     × 12 through the 2026 brackets, less the general and the labour credit when the employee has
//     the credit applied (never below zero), divided by 12; the holiday allowance paid is taxed as a
//     special reward: the tax of (annual wage + allowance) less the tax of the annual wage. The real
//     table rounds the wage to its table steps; here it is exact to the cent;
//   - no employee premium is withheld (the employee insurances are paid by the employer; the WGA
//     share an employer may recover is not withheld here);
//   - employer premiums on the month's SV wage (gross + holiday allowance paid) capped at the 2026
//     maximum premium wage for a month (1/12 of the year's), without the year-end cumulative
//     correction; AWf at the low rate for a permanent contract and the high rate otherwise, Aof at
//     the small employer's rate, Whk at the stand-in's sector rate, Wko as the childcare surcharge,
//     Zvw as the employer's levy, on the same capped wage;
//   - net = gross + holiday allowance paid − wage tax + travel allowance (no travel allowance is
//     entered yet, so it is 0);
//   - a run's totals are the sums of its payslips' figures, so they add up to the cent.
// Posting books one entry on the month's last day: debit wages (4010, gross), holiday allowance
// (4015, the reserve added), employer's social charges (4020, the premiums) and the reserve (1720,
// the allowance paid); credit the reserve (1720, the allowance reserved), payroll taxes and
// premiums payable (1710, wage tax + premiums) and net wages payable (1700, net). Reversing books
// the contra entry and marks both; the month can then be calculated again.
#pragma once

#include "books.h"

namespace quorvel::service {

// One rate or limit of the engine. Percentages are in thousandths of a per cent (35.75 % = 35750);
// amounts in cents a year.
struct PayrollRate {
    const char* key;
    std::int64_t value;
    const char* unit;  // "milli-percent" or "cents-per-year"
    int year;
    const char* source;
};
const std::vector<PayrollRate>& payrollRates();

struct PayrollEmployeeIn {
    std::int64_t hourlyWageCents = 0;
    std::int64_t hoursHundredths = 0;  // 12 000 = 120 hours
    bool applyTaxCredit = true;
    bool permanent = true;             // AWf low rate
    std::int64_t holidayReserveCents = 0;  // reserved in earlier posted months, not yet paid out
    bool payoutMonth = false;
};

struct PayrollSlipFigures {
    std::int64_t gross = 0;
    std::int64_t holidayAccrued = 0;
    std::int64_t holidayPaid = 0;
    std::int64_t wageTax = 0;
    std::int64_t labourCredit = 0;  // the month's labour credit taken off the tax
    std::int64_t travel = 0;
    std::int64_t net = 0;
    std::int64_t loonLbPh = 0;  // wage for payroll tax
    std::int64_t loonSv = 0;    // wage for the employee insurances, capped
    std::int64_t loonZvw = 0;   // wage for the Zvw levy, capped
    std::int64_t awf = 0, aof = 0, whk = 0, wko = 0, zvw = 0;
};

// The month of one employee.
PayrollSlipFigures payrollSlip(const PayrollEmployeeIn& in);
// The year's wage tax (before rounding to a month) of an annual wage in cents.
std::int64_t annualWageTax(std::int64_t annualCents, bool applyTaxCredit);
std::int64_t generalTaxCredit(std::int64_t annualCents);
std::int64_t labourTaxCredit(std::int64_t annualCents);

// The last day of the month after "YYYY-MM": when the return is due and paid.
std::string payrollDeadline(const std::string& month);

// The demo business's employees, hours of the months of `today`'s year up to its month, and payroll
// switched on with a payroll tax number.
void seedPayroll(Store& db, std::int64_t org, const Day& today, const std::string& now);

void installPayroll(Service& svc);

}  // namespace quorvel::service
