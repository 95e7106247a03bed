// The payroll engine for 2026: one employee's month from hours, wage and the year's rates. The
// rules it follows, and where it is simpler, are described at the top of payroll.h.
#include "payroll.h"

#include <algorithm>
#include <cstdio>

namespace quorvel::service {

namespace {

constexpr const char* kTaxPlan = "Belastingplan 2026 (box 1 rates and tax credits below the state pension age)";
constexpr const char* kPremiums = "Regeling premiepercentages werknemers- en volksverzekeringen 2026 (Stcrt. 2025-42324)";
constexpr const char* kZvw = "Premie en bijdrageloon Zorgverzekeringswet 2026 (employer's levy, standard rate)";
constexpr const char* kStandIn = "this service's own choice, see the rate's note in payroll_engine.cpp";

}  // namespace

const std::vector<PayrollRate>& payrollRates() {
    static const std::vector<PayrollRate> rates = {
        {"bracket1Limit", 3'888'300, "cents-per-year", 2026, kTaxPlan},
        {"bracket2Limit", 7'842'600, "cents-per-year", 2026, kTaxPlan},
        {"bracket1Rate", 35'750, "milli-percent", 2026, kTaxPlan},
        {"bracket2Rate", 37'560, "milli-percent", 2026, kTaxPlan},
        {"bracket3Rate", 49'500, "milli-percent", 2026, kTaxPlan},
        // The national insurance premiums inside the first bracket's rate (shown, not added).
        {"premiumAow", 17'900, "milli-percent", 2026, kPremiums},
        {"premiumAnw", 100, "milli-percent", 2026, kPremiums},
        {"premiumWlz", 9'650, "milli-percent", 2026, kTaxPlan},
        {"generalCreditMax", 311'500, "cents-per-year", 2026, kTaxPlan},
        {"generalCreditPhaseOutRate", 6'306, "milli-percent", 2026, kTaxPlan},
        // Where the general credit starts to fall: set so that it reaches 0 at the second bracket's
        // limit with the published maximum and rate.
        {"generalCreditPhaseOutFrom", 2'902'860, "cents-per-year", 2026, kStandIn},
        {"labourCreditMax", 571'200, "cents-per-year", 2026, kTaxPlan},
        {"labourCreditPhaseOutRate", 6'510, "milli-percent", 2026, kTaxPlan},
        // The labour credit's bends and the rates between them: the shape of the published table,
        // its third rate set so that the credit reaches the published maximum by the third bend.
        {"labourCreditBend1", 1'196'500, "cents-per-year", 2026, kStandIn},
        {"labourCreditBend2", 2'584'500, "cents-per-year", 2026, kStandIn},
        {"labourCreditBend3", 4'559'200, "cents-per-year", 2026, kStandIn},
        {"labourCreditRate1", 8'324, "milli-percent", 2026, kStandIn},
        {"labourCreditRate2", 31'009, "milli-percent", 2026, kStandIn},
        {"labourCreditRate3", 2'087, "milli-percent", 2026, kStandIn},
        {"maxPremiumWage", 7'940'900, "cents-per-year", 2026, kPremiums},
        {"awfLow", 2'740, "milli-percent", 2026, kPremiums},
        {"awfHigh", 7'740, "milli-percent", 2026, kPremiums},
        {"aofSmallEmployer", 6'270, "milli-percent", 2026, kPremiums},
        // The Whk differs per sector and employer; the stand-in uses one rate for every business.
        {"whk", 1'520, "milli-percent", 2026, kStandIn},
        {"wkoSurcharge", 500, "milli-percent", 2026, kPremiums},
        {"zvwEmployer", 6'100, "milli-percent", 2026, kZvw},
        {"holidayAllowance", 8'000, "milli-percent", 2026, "Wet minimumloon en minimumvakantiebijslag, art. 15"},
        // Hours worked on a public holiday without a day off in return: half the hourly wage on top.
        {"holidaySupplement", 50'000, "milli-percent", 2026, kStandIn},
        {"travelPerKm", 23, "cents-per-km", 2026, "Wet op de loonbelasting 1964, art. 31a (untaxed travel allowance)"},
    };
    return rates;
}

namespace {

std::int64_t rate(const char* key) {
    static const std::map<std::string, std::int64_t> byKey = [] {
        std::map<std::string, std::int64_t> m;
        for (const PayrollRate& r : payrollRates()) m.emplace(r.key, r.value);
        return m;
    }();
    return byKey.at(key);
}

// `cents` × `milliPercent` / 100 000, rounded half away from zero.
std::int64_t percentOf(std::int64_t cents, std::int64_t milliPercent) {
    const std::int64_t scaled = cents * milliPercent;
    return scaled >= 0 ? (scaled + 50'000) / 100'000 : -((-scaled + 50'000) / 100'000);
}

// A year's amount as a month's, rounded half away from zero.
std::int64_t twelfth(std::int64_t cents) { return cents >= 0 ? (cents * 2 + 12) / 24 : -((-cents * 2 + 12) / 24); }

std::int64_t bracketTax(std::int64_t annual) {
    const std::int64_t limit1 = rate("bracket1Limit"), limit2 = rate("bracket2Limit");
    std::int64_t tax = percentOf(std::min(annual, limit1), rate("bracket1Rate"));
    if (annual > limit1) tax += percentOf(std::min(annual, limit2) - limit1, rate("bracket2Rate"));
    if (annual > limit2) tax += percentOf(annual - limit2, rate("bracket3Rate"));
    return tax;
}

}  // namespace

std::int64_t generalTaxCredit(std::int64_t annual) {
    const std::int64_t from = rate("generalCreditPhaseOutFrom"), max = rate("generalCreditMax");
    if (annual <= from) return max;
    return std::max<std::int64_t>(0, max - percentOf(annual - from, rate("generalCreditPhaseOutRate")));
}

std::int64_t labourTaxCredit(std::int64_t annual) {
    if (annual <= 0) return 0;
    const std::int64_t b1 = rate("labourCreditBend1"), b2 = rate("labourCreditBend2"), b3 = rate("labourCreditBend3");
    const std::int64_t max = rate("labourCreditMax");
    std::int64_t credit = percentOf(std::min(annual, b1), rate("labourCreditRate1"));
    if (annual > b1) credit += percentOf(std::min(annual, b2) - b1, rate("labourCreditRate2"));
    if (annual > b2) credit += percentOf(std::min(annual, b3) - b2, rate("labourCreditRate3"));
    credit = std::min(credit, max);
    if (annual > b3) credit = std::max<std::int64_t>(0, max - percentOf(annual - b3, rate("labourCreditPhaseOutRate")));
    return credit;
}

std::int64_t annualWageTax(std::int64_t annual, bool applyTaxCredit) {
    const std::int64_t tax = bracketTax(annual);
    if (!applyTaxCredit) return tax;
    return std::max<std::int64_t>(0, tax - generalTaxCredit(annual) - labourTaxCredit(annual));
}

PayrollSlipFigures payrollSlip(const PayrollEmployeeIn& in) {
    PayrollSlipFigures f;
    // Hours in hundredths × cents an hour, rounded half up to the cent.
    f.holidaySupplement = percentOf((in.holidaySupplementHundredths * in.hourlyWageCents + 50) / 100, rate("holidaySupplement"));
    f.gross = (in.hoursHundredths * in.hourlyWageCents + 50) / 100 + f.holidaySupplement;
    f.travel = in.travelKm * rate("travelPerKm");
    f.holidayAccrued = percentOf(f.gross, rate("holidayAllowance"));
    f.holidayPaid = in.payoutMonth ? in.holidayReserveCents + f.holidayAccrued : 0;

    const std::int64_t annual = f.gross * 12;
    const std::int64_t regular = twelfth(annualWageTax(annual, in.applyTaxCredit));
    const std::int64_t special = annualWageTax(annual + f.holidayPaid, in.applyTaxCredit) - annualWageTax(annual, in.applyTaxCredit);
    f.wageTax = regular + special;
    if (in.applyTaxCredit) {
        // The labour credit counts as taken after the general credit, as far as there was tax for it.
        const std::int64_t room = std::max<std::int64_t>(0, bracketTax(annual) - generalTaxCredit(annual));
        f.labourCredit = twelfth(std::min(labourTaxCredit(annual), room));
    }
    f.net = f.gross + f.holidayPaid - f.wageTax + f.travel;

    f.loonLbPh = f.gross + f.holidayPaid;
    const std::int64_t monthMax = twelfth(rate("maxPremiumWage"));
    f.loonSv = std::min(f.loonLbPh, monthMax);
    f.loonZvw = f.loonSv;
    f.awf = percentOf(f.loonSv, in.permanent ? rate("awfLow") : rate("awfHigh"));
    f.aof = percentOf(f.loonSv, rate("aofSmallEmployer"));
    f.whk = percentOf(f.loonSv, rate("whk"));
    f.wko = percentOf(f.loonSv, rate("wkoSurcharge"));
    f.zvw = percentOf(f.loonZvw, rate("zvwEmployer"));
    return f;
}

std::string payrollDeadline(const std::string& month) {
    int year = 0, mon = 0;
    if (std::sscanf(month.c_str(), "%4d-%2d", &year, &mon) != 2 || mon < 1 || mon > 12) return {};
    // The first day of the month after the next, less one day.
    int y = year, m = mon + 2;
    if (m > 12) {
        m -= 12;
        ++y;
    }
    return Day{y, m, 1}.plusDays(-1).iso();
}

}  // namespace quorvel::service
