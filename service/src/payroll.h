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
//   - hours worked on a public holiday without a day off in return add the holiday supplement (half
//     the hourly wage) to gross in the month of their deadline (payroll_employees.cpp);
//   - net = gross + holiday allowance paid − wage tax + travel allowance (the month's kilometres at
//     the year's untaxed rate a kilometre);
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
    const char* unit;  // "milli-percent", "cents-per-year" or "cents-per-km"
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
    // Hours worked on a public holiday that are settled this month without a day off in return:
    // paid the holiday supplement on top (the hours themselves are among the month's hours).
    std::int64_t holidaySupplementHundredths = 0;
    std::int64_t travelKm = 0;  // paid untaxed at the year's rate a kilometre
};

struct PayrollSlipFigures {
    std::int64_t gross = 0;
    std::int64_t holidayAccrued = 0;
    std::int64_t holidayPaid = 0;
    std::int64_t wageTax = 0;
    std::int64_t labourCredit = 0;  // the month's labour credit taken off the tax
    std::int64_t travel = 0;
    std::int64_t holidaySupplement = 0;  // part of gross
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

// --- Employees entered through the app (payroll_employees.cpp) -------------------------------------

// The 32-byte key that seals citizen service numbers: the --bsn-key setting of the process, or the
// stand-in's fixed development key when none is set.
const std::string& bsnKey();
// Sets it from 64 hexadecimal characters; throws std::invalid_argument on anything else.
void setBsnKey(const std::string& hex);
// The citizen service number of an employee, opened; none when none is stored (or it cannot be opened).
std::optional<std::string> storedBsn(Store& db, const std::string& key, std::int64_t employee);
// The eleven-test of a citizen service number: exactly nine digits d1…d9 (nothing else) with
// 9·d1 + 8·d2 + … + 2·d8 − d9 divisible by 11.
bool elevenTest(const std::string& digits);
// What the service accepts as a citizen service number: the eleven-test, and not nine zeros.
bool acceptableBsn(const std::string& digits);

// The statutory minimum hourly wage from an age on (the adult rate from 21), with its year and source.
struct MinimumWage {
    int age;
    std::int64_t cents;
    int year;
    const char* source;
};
const std::vector<MinimumWage>& minimumWages();
// An employee's age in whole years on a day.
int ageOn(const Day& birth, const Day& on);
// The statutory minimum hourly wage for someone born on `birth` working on `on`; none below the
// youngest age in the table (15).
std::optional<std::int64_t> statutoryMinimumCents(const Day& birth, const Day& on);

// The public holidays of 2026 on which hours count as holiday hours.
const std::vector<std::string>& publicHolidays();
// Until when a day off can be given for hours worked on `holiday`: the last day of the month after it.
std::string holidayDeadline(const std::string& holiday);

// A month's public-holiday hours an employee is paid the supplement for, and travel kilometres.
struct MonthExtras {
    std::int64_t supplementHundredths = 0;
    std::int64_t travelKm = 0;
};
MonthExtras monthExtras(Store& db, std::int64_t employee, const std::string& month);

// A PDF of plain text pages (payroll.cpp), and an amount as "EUR 1.234,56".
std::string payrollPdf(const std::vector<std::vector<std::string>>& pages);
std::string payrollEuros(std::int64_t cents);

void installPayrollEmployees(Service& svc);
// A sick case of the demo business (so the staff pages show one) for its second employee.
void seedPayrollCare(Store& db, std::int64_t org, const Day& today, const std::string& now);

}  // namespace quorvel::service
