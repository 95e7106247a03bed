// Payroll: the engine's month of one employee against figures worked out by hand from the 2026
// rates, a run whose payslips add up to its totals, posting into the journal with the trial
// balance still in balance, the reversal's contra entry, the holiday allowance paid out of what
// posted months reserved, the return's figures and the payslip PDF, and every refusal.
#include "payroll.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

std::int64_t centsOf(const json& object, const char* key) {
    const json value = memberOf(object, key);
    return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

// One employee's month as worked out by hand (gross, reserved, paid, wage tax, net, SV wage, AWf,
// Aof, Whk, Wko, Zvw, labour credit).
struct Expected {
    std::int64_t gross, accrued, paid, wageTax, net, loonSv, awf, aof, whk, wko, zvw, labourCredit;
};

// The demo employees' months: Sanne (€16.50, 120 h, credit, permanent), Daan (€14.50, 48.5 h, no
// credit, fixed term: AWf high), Ilse (€48.00, 160 h, above the maximum premium wage and in the
// general credit's and labour credit's phase-out).
constexpr Expected kSanne = {198'000, 15'840, 0, 6'048, 191'952, 198'000, 5'425, 12'415, 3'010, 990, 12'078, 38'779};
constexpr Expected kDaan = {70'325, 5'626, 0, 25'141, 45'184, 70'325, 5'443, 4'409, 1'069, 352, 4'290, 0};
constexpr Expected kIlse = {768'000, 61'440, 0, 273'924, 494'076, 661'742, 18'132, 41'491, 10'058, 3'309, 40'366, 22'337};
// The same three in the payout month (May), each with one posted month reserved before it.
constexpr Expected kSanneMay = {198'000, 15'840, 31'680, 7'550, 222'130, 229'680, 6'293, 14'401, 3'491, 1'148, 14'010, 38'779};
constexpr Expected kDaanMay = {70'325, 5'626, 11'252, 29'164, 52'413, 81'577, 6'314, 5'115, 1'240, 408, 4'976, 0};
constexpr Expected kIlseMay = {768'000, 61'440, 122'880, 342'749, 548'131, 661'742, 18'132, 41'491, 10'058, 3'309, 40'366, 22'337};

void compareFigures(const json& f, const Expected& e, const std::string& who) {
    const std::pair<const char*, std::int64_t> pairs[] = {
        {"gross", e.gross}, {"holidayAccrued", e.accrued}, {"holidayPaid", e.paid}, {"wageTax", e.wageTax},
        {"net", e.net},     {"loonSv", e.loonSv},          {"awf", e.awf},          {"aof", e.aof},
        {"whk", e.whk},     {"wko", e.wko},                {"zvw", e.zvw},          {"labourCredit", e.labourCredit}};
    for (const auto& [key, value] : pairs)
        QVERIFY2(centsOf(f, key) == value,
                 (who + " " + key + ": " + std::to_string(centsOf(f, key)) + " != " + std::to_string(value)).c_str());
}

// A trial balance's closing sum (debit − credit over every account): 0 when the books balance.
std::int64_t closingSum(const json& trialBalance) {
    std::int64_t sum = 0;
    for (const json& a : memberOf(trialBalance, "accounts")) sum += centsOf(a, "closingCents");
    return sum;
}

std::int64_t closingOf(const json& trialBalance, const std::string& code) {
    for (const json& a : memberOf(trialBalance, "accounts"))
        if (a.value("code", "") == code) return centsOf(a, "closingCents");
    return 0;
}

}  // namespace

class PayrollTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;
    std::string token;
    std::string base;

    // Sets the hours (in hundredths) the three active demo employees worked in `month`.
    void setHours(const std::string& month, std::int64_t sanne, std::int64_t daan, std::int64_t ilse) {
        std::lock_guard guard(fx->service().lock());
        Store& db = fx->service().store();
        const std::pair<const char*, std::int64_t> hours[] = {{"Sanne de Vries", sanne}, {"Daan Visser", daan}, {"Ilse Bakker", ilse}};
        for (const auto& [name, hundredths] : hours)
            db.prepare("INSERT OR REPLACE INTO payroll_hours(employee_id, month, hundredths) "
                       "SELECT id, ?, ? FROM payroll_employees WHERE full_name = ?")
                .bind(1, month).bind(2, hundredths).bind(3, std::string(name))
                .run();
    }

    Reply calculate(const std::string& month) { return fx->call("POST", base + "/payroll/runs", {{"month", month}}, token); }

    json slipOf(const json& run, const std::string& name) {
        for (const json& s : memberOf(run, "slips"))
            if (s.value("full_name", "") == name) return s;
        return nullptr;
    }

    json trialBalance() {
        return fx->call("GET", base + "/books/trial-balance?from=2026-01-01&to=2026-12-31", nullptr, token).body;
    }

private slots:
    void init() {
        fx = std::make_unique<ServiceFixture>();
        token = fx->signIn("demo@quorvel.test");
        const Reply orgs = fx->call("GET", "/organizations", nullptr, token);
        QVERIFY(orgs.body.is_array() && !orgs.body.empty());
        base = "/organizations/" + std::to_string(orgs.body[0].value("id", std::int64_t{0}));
    }

    void cleanup() { fx.reset(); }

    void engine_data() {
        QTest::addColumn<qint64>("wage");
        QTest::addColumn<qint64>("hours");
        QTest::addColumn<bool>("credit");
        QTest::addColumn<bool>("permanent");
        QTest::addColumn<qint64>("reserve");
        QTest::addColumn<bool>("payout");
        QTest::addColumn<int>("expected");
        QTest::newRow("below the maximum, credit applied") << qint64(1'650) << qint64(12'000) << true << true << qint64(0) << false << 0;
        QTest::newRow("no credit, fixed term") << qint64(1'450) << qint64(4'850) << false << false << qint64(0) << false << 1;
        QTest::newRow("above the maximum premium wage") << qint64(4'800) << qint64(16'000) << true << true << qint64(0) << false << 2;
        QTest::newRow("payout month") << qint64(1'650) << qint64(12'000) << true << true << qint64(15'840) << true << 3;
        QTest::newRow("payout month, no credit") << qint64(1'450) << qint64(4'850) << false << false << qint64(5'626) << true << 4;
        QTest::newRow("payout month above the maximum") << qint64(4'800) << qint64(16'000) << true << true << qint64(61'440) << true << 5;
        QTest::newRow("a reserve outside the payout month stays") << qint64(1'650) << qint64(12'000) << true << true << qint64(15'840) << false << 0;
    }

    void engine() {
        QFETCH(qint64, wage);
        QFETCH(qint64, hours);
        QFETCH(bool, credit);
        QFETCH(bool, permanent);
        QFETCH(qint64, reserve);
        QFETCH(bool, payout);
        QFETCH(int, expected);
        const Expected table[] = {kSanne, kDaan, kIlse, kSanneMay, kDaanMay, kIlseMay};
        PayrollEmployeeIn in;
        in.hourlyWageCents = wage;
        in.hoursHundredths = hours;
        in.applyTaxCredit = credit;
        in.permanent = permanent;
        in.holidayReserveCents = reserve;
        in.payoutMonth = payout;
        const PayrollSlipFigures f = payrollSlip(in);
        const json figures = {{"gross", f.gross}, {"holidayAccrued", f.holidayAccrued}, {"holidayPaid", f.holidayPaid},
                              {"wageTax", f.wageTax}, {"net", f.net}, {"loonSv", f.loonSv}, {"awf", f.awf}, {"aof", f.aof},
                              {"whk", f.whk}, {"wko", f.wko}, {"zvw", f.zvw}, {"labourCredit", f.labourCredit}};
        compareFigures(figures, table[expected], QTest::currentDataTag());
        // Net is gross less what is withheld plus what is paid on top, to the cent.
        QCOMPARE(f.net, f.gross + f.holidayPaid - f.wageTax + f.travel);
        QCOMPARE(f.loonZvw, f.loonSv);
    }

    void creditsAndDeadline() {
        // Every rate carries its year and where it comes from.
        for (const PayrollRate& r : payrollRates()) {
            QCOMPARE(r.year, 2026);
            QVERIFY2(r.source && *r.source, r.key);
        }
        QCOMPARE(generalTaxCredit(2'000'000), std::int64_t{311'500});
        QCOMPARE(generalTaxCredit(7'842'600), std::int64_t{0});  // gone at the second bracket's limit
        QCOMPARE(labourTaxCredit(4'559'200), std::int64_t{571'200});  // the published maximum at its top
        QCOMPARE(labourTaxCredit(20'000'000), std::int64_t{0});
        QCOMPARE(annualWageTax(1'000'000, true), std::int64_t{0});  // credits above the tax: nothing, never below zero
        QCOMPARE(payrollDeadline("2026-06"), std::string("2026-07-31"));
        QCOMPARE(payrollDeadline("2026-12"), std::string("2027-01-31"));
        QCOMPARE(payrollDeadline("2026-01"), std::string("2026-02-28"));
    }

    // A calculated month: one payslip per employee with hours, each as worked out by hand, and the
    // run's totals their sums to the cent.
    void runAddsUpToItsPayslips() {
        setHours("2026-06", 12'000, 4'850, 16'000);
        const Reply run = calculate("2026-06");
        QCOMPARE(run.status, 200);
        QCOMPARE_JSON(run.member("status"), json("DRAFT"));
        QCOMPARE(memberOf(run.body, "slips").size(), std::size_t{3});  // the employee who left has no hours
        compareFigures(memberOf(slipOf(run.body, "Sanne de Vries"), "figures"), kSanne, "Sanne");
        compareFigures(memberOf(slipOf(run.body, "Daan Visser"), "figures"), kDaan, "Daan");
        compareFigures(memberOf(slipOf(run.body, "Ilse Bakker"), "figures"), kIlse, "Ilse");
        QCOMPARE_JSON(memberOf(slipOf(run.body, "Sanne de Vries"), "snapshot"), json({{"hours", "120.00"}}));
        QCOMPARE(centsOf(slipOf(run.body, "Daan Visser"), "net_cents"), kDaan.net);
        const json totals = run.member("totals");
        QCOMPARE(totals.value("month", ""), std::string("2026-06"));
        QCOMPARE(centsOf(totals, "gross"), kSanne.gross + kDaan.gross + kIlse.gross);
        QCOMPARE(centsOf(totals, "net"), kSanne.net + kDaan.net + kIlse.net);
        QCOMPARE(centsOf(totals, "wageTax"), kSanne.wageTax + kDaan.wageTax + kIlse.wageTax);
        QCOMPARE(centsOf(totals, "holidayAccrued"), kSanne.accrued + kDaan.accrued + kIlse.accrued);
        QCOMPARE(centsOf(totals, "zvw"), kSanne.zvw + kDaan.zvw + kIlse.zvw);
        QCOMPARE(centsOf(totals, "awf") + centsOf(totals, "aof") + centsOf(totals, "whk") + centsOf(totals, "wko"),
                 kSanne.awf + kSanne.aof + kSanne.whk + kSanne.wko + kDaan.awf + kDaan.aof + kDaan.whk + kDaan.wko +
                     kIlse.awf + kIlse.aof + kIlse.whk + kIlse.wko);

        // Calculated again, the month replaces its draft rather than adding one.
        QCOMPARE(calculate("2026-06").status, 200);
        const Reply runs = fx->call("GET", base + "/payroll/runs", nullptr, token);
        int june = 0;
        for (const json& r : runs.body) june += memberOf(r, "totals").value("month", "") == "2026-06";
        QCOMPARE(june, 1);
    }

    // Posting books one balanced entry at the month's end; the trial balance stays in balance; a
    // second post and a new calculation of the month are refused.
    void postBooksTheMonth() {
        setHours("2026-06", 12'000, 4'850, 16'000);
        const std::string id = calculate("2026-06").member("id").get<std::string>();
        const json before = trialBalance();
        const Reply posted = fx->call("POST", base + "/payroll/runs/" + id + "/post", nullptr, token);
        QCOMPARE(posted.status, 200);
        QCOMPARE_JSON(posted.member("status"), json("POSTED"));
        const Reply entry = fx->call("GET", base + "/books/journals/" + posted.member("entryId").get<std::string>(), nullptr, token);
        QCOMPARE(entry.status, 200);
        QCOMPARE_JSON(entry.member("date"), json("2026-06-30"));
        QCOMPARE_JSON(entry.member("source"), json("PAYROLL"));
        std::map<std::string, std::int64_t> net;  // debit − credit per account
        std::int64_t debit = 0, credit = 0;
        for (const json& l : entry.member("lines")) {
            net[l.value("code", "")] += centsOf(l, "debitCents") - centsOf(l, "creditCents");
            debit += centsOf(l, "debitCents");
            credit += centsOf(l, "creditCents");
        }
        QCOMPARE(debit, credit);
        const std::int64_t premiums = kSanne.awf + kSanne.aof + kSanne.whk + kSanne.wko + kSanne.zvw + kDaan.awf + kDaan.aof +
                                      kDaan.whk + kDaan.wko + kDaan.zvw + kIlse.awf + kIlse.aof + kIlse.whk + kIlse.wko + kIlse.zvw;
        QCOMPARE(net["4010"], kSanne.gross + kDaan.gross + kIlse.gross);
        QCOMPARE(net["4015"], kSanne.accrued + kDaan.accrued + kIlse.accrued);
        QCOMPARE(net["4020"], premiums);
        QCOMPARE(net["1720"], -(kSanne.accrued + kDaan.accrued + kIlse.accrued));
        QCOMPARE(net["1710"], -(kSanne.wageTax + kDaan.wageTax + kIlse.wageTax + premiums));
        QCOMPARE(net["1700"], -(kSanne.net + kDaan.net + kIlse.net));

        const json after = trialBalance();
        QCOMPARE(closingSum(after), std::int64_t{0});
        QCOMPARE(closingOf(after, "1700") - closingOf(before, "1700"), -(kSanne.net + kDaan.net + kIlse.net));

        // The owner's overview counts the posted month's net wages and payroll taxes as owed.
        const Reply overview = fx->call("GET", base + "/owner-overview", nullptr, token);
        std::map<std::string, std::int64_t> due;
        for (const json& g : overview.member("dueGroups")) due[g.value("key", "")] = centsOf(g, "cents");
        QCOMPARE(due["WAGES"], kSanne.net + kDaan.net + kIlse.net);
        QCOMPARE(due["PAYROLL_TAX"], kSanne.wageTax + kDaan.wageTax + kIlse.wageTax + premiums);

        const Reply again = fx->call("POST", base + "/payroll/runs/" + id + "/post", nullptr, token);
        QCOMPARE(again.status, 409);
        QCOMPARE(again.message(), std::string("ALREADY_POSTED"));
        const Reply recalculated = calculate("2026-06");
        QCOMPARE(recalculated.status, 409);
        QCOMPARE(recalculated.message(), std::string("MONTH_POSTED"));
        QCOMPARE(closingOf(trialBalance(), "1700"), closingOf(after, "1700"));  // nothing booked twice
    }

    // Reversing books the contra entry: every payroll account is back where it was; reversing twice,
    // or posting the reversed month, is refused; the month can be calculated again.
    void reverseBooksTheContraEntry() {
        setHours("2026-06", 12'000, 4'850, 16'000);
        const std::string id = calculate("2026-06").member("id").get<std::string>();
        const json before = trialBalance();
        const Reply posted = fx->call("POST", base + "/payroll/runs/" + id + "/post", nullptr, token);
        QCOMPARE(posted.status, 200);
        const Reply reversed = fx->call("POST", base + "/payroll/runs/" + id + "/reverse", {{"reason", ""}}, token);
        QCOMPARE(reversed.status, 200);
        QCOMPARE_JSON(reversed.member("status"), json("REVERSED"));
        const json after = trialBalance();
        QCOMPARE(closingSum(after), std::int64_t{0});
        for (const char* code : {"1700", "1710", "1720", "4010", "4015", "4020"})
            QVERIFY2(closingOf(after, code) == closingOf(before, code), code);
        // The contra entry: the same day, every line on the other side, pointing at the entry it takes back.
        const std::int64_t original = std::stoll(posted.member("entryId").get<std::string>());
        const Reply journal = fx->call("GET", base + "/books/journals?from=2026-06-30&to=2026-06-30", nullptr, token);
        std::vector<std::int64_t> payroll;
        for (const json& e : journal.member("journals"))
            if (e.value("source", "") == "PAYROLL") payroll.push_back(e.value("id", std::int64_t{0}));
        QCOMPARE(payroll.size(), std::size_t{2});
        const std::int64_t counterId = payroll[0] == original ? payroll[1] : payroll[0];
        const Reply counter = fx->call("GET", base + "/books/journals/" + std::to_string(counterId), nullptr, token);
        const Reply first = fx->call("GET", base + "/books/journals/" + std::to_string(original), nullptr, token);
        QCOMPARE_JSON(counter.member("reversalOf"), json(original));
        QCOMPARE_JSON(first.member("status"), json("REVERSED"));
        QCOMPARE(counter.member("lines").size(), first.member("lines").size());
        for (std::size_t i = 0; i < first.member("lines").size(); ++i) {
            const json a = first.member("lines")[i], b = counter.member("lines")[i];
            QCOMPARE(a.value("code", ""), b.value("code", ""));
            QCOMPARE(centsOf(a, "debitCents"), centsOf(b, "creditCents"));
            QCOMPARE(centsOf(a, "creditCents"), centsOf(b, "debitCents"));
        }

        const Reply twice = fx->call("POST", base + "/payroll/runs/" + id + "/reverse", {{"reason", ""}}, token);
        QCOMPARE(twice.status, 409);
        QCOMPARE(twice.message(), std::string("ALREADY_REVERSED"));
        QCOMPARE(fx->call("POST", base + "/payroll/runs/" + id + "/post", nullptr, token).status, 409);
        QCOMPARE(calculate("2026-06").status, 200);
    }

    // The payout month pays what the posted months reserved plus its own share, taxed as a special
    // reward; a month only calculated reserves nothing.
    void payoutMonthPaysTheReserve() {
        setHours("2026-03", 12'000, 4'850, 16'000);
        setHours("2026-04", 12'000, 4'850, 16'000);  // calculated, never posted
        setHours("2026-05", 12'000, 4'850, 16'000);
        const std::string march = calculate("2026-03").member("id").get<std::string>();
        QCOMPARE(fx->call("POST", base + "/payroll/runs/" + march + "/post", nullptr, token).status, 200);
        QCOMPARE(calculate("2026-04").status, 200);
        const Reply may = calculate("2026-05");
        QCOMPARE(may.status, 200);
        compareFigures(memberOf(slipOf(may.body, "Sanne de Vries"), "figures"), kSanneMay, "Sanne in May");
        compareFigures(memberOf(slipOf(may.body, "Daan Visser"), "figures"), kDaanMay, "Daan in May");
        compareFigures(memberOf(slipOf(may.body, "Ilse Bakker"), "figures"), kIlseMay, "Ilse in May");
        QCOMPARE(centsOf(may.member("totals"), "holidayPaid"), kSanneMay.paid + kDaanMay.paid + kIlseMay.paid);

        // Posted, the payout empties the reserve of March and May.
        QCOMPARE(fx->call("POST", base + "/payroll/runs/" + may.member("id").get<std::string>() + "/post", nullptr, token).status,
                 200);
        const json tb = fx->call("GET", base + "/books/trial-balance?from=2026-01-01&to=2026-05-31", nullptr, token).body;
        QCOMPARE(closingOf(tb, "1720"), std::int64_t{0});
        QCOMPARE(closingSum(tb), std::int64_t{0});
    }

    void calculationRefusals() {
        // No hours in the month.
        const Reply none = calculate("2025-03");
        QCOMPARE(none.status, 422);
        QCOMPARE(none.message(), std::string("NO_HOURS"));
        for (const char* month : {"2026-13", "2026-6", "juni", "2026-06x"}) {
            const Reply bad = calculate(month);
            QVERIFY2(bad.status == 400 && bad.message() == "INVALID_MONTH", month);
        }
        // A real business whose payroll is not switched on.
        const std::string twee = fx->signIn("twee@quorvel.test");
        const Reply orgs = fx->call("GET", "/organizations", nullptr, twee);
        const std::string other = "/organizations/" + std::to_string(orgs.body[0].value("id", std::int64_t{0}));
        const Reply off = fx->call("POST", other + "/payroll/runs", {{"month", "2026-06"}}, twee);
        QCOMPARE(off.status, 409);
        QCOMPARE(off.message(), std::string("PAYROLL_NOT_ENABLED"));
        // Switched on for a demo business without settings of its own.
        {
            std::lock_guard guard(fx->service().lock());
            fx->service().store().prepare("UPDATE organizations SET is_demo = 1 WHERE id = ?").bind(1, orgs.body[0].value("id", std::int64_t{0})).run();
        }
        QCOMPARE(fx->call("POST", other + "/payroll/runs", {{"month", "2026-06"}}, twee).message(), std::string("NO_HOURS"));
        // Only the owner posts.
        setHours("2026-06", 12'000, 4'850, 16'000);
        const std::string id = calculate("2026-06").member("id").get<std::string>();
        const Reply byManager = fx->call("POST", base + "/payroll/runs/" + id + "/post", nullptr, fx->signIn("manager@quorvel.test"));
        QCOMPARE(byManager.status, 403);
        // Reversing a month that is not posted.
        QCOMPARE(fx->call("POST", base + "/payroll/runs/" + id + "/reverse", {{"reason", "x"}}, token).message(),
                 std::string("NOT_POSTED"));
    }

    // The return's figures per employee and in total, with the deadline; only for a posted month.
    void filingFigures() {
        setHours("2026-06", 12'000, 4'850, 16'000);
        const std::string id = calculate("2026-06").member("id").get<std::string>();
        QCOMPARE(fx->call("GET", base + "/payroll/runs/" + id + "/filing", nullptr, token).status, 409);
        QCOMPARE(fx->call("POST", base + "/payroll/runs/" + id + "/post", nullptr, token).status, 200);
        const Reply filing = fx->call("GET", base + "/payroll/runs/" + id + "/filing", nullptr, token);
        QCOMPARE(filing.status, 200);
        QCOMPARE_JSON(filing.member("deadline"), json("2026-07-31"));
        QCOMPARE_JSON(filing.member("wageTaxNumber"), json("123456789L01"));
        const json totals = filing.member("totals");
        const std::int64_t aof = kSanne.aof + kSanne.wko + kDaan.aof + kDaan.wko + kIlse.aof + kIlse.wko;
        QCOMPARE(centsOf(totals, "aof"), aof);
        QCOMPARE(centsOf(totals, "toPay"), centsOf(totals, "wageTax") + centsOf(totals, "awf") + aof + centsOf(totals, "whk") +
                                               centsOf(totals, "zvw"));
        QCOMPARE(centsOf(totals, "wageTax"), kSanne.wageTax + kDaan.wageTax + kIlse.wageTax);
        std::map<std::string, json> byName;
        for (const json& e : filing.member("employees")) byName[e.value("name", "")] = e;
        QCOMPARE_JSON(memberOf(byName["Sanne de Vries"], "bsn"), json("123456782"));
        QVERIFY(memberOf(byName["Daan Visser"], "bsn").is_null());
        QCOMPARE(centsOf(byName["Ilse Bakker"], "loonSv"), kIlse.loonSv);
        QCOMPARE(centsOf(byName["Ilse Bakker"], "loonLbPh"), kIlse.gross);
        QCOMPARE(centsOf(byName["Ilse Bakker"], "labourCredit"), kIlse.labourCredit);
        QCOMPARE(centsOf(byName["Daan Visser"], "wageTaxWithheld"), kDaan.wageTax);
    }

    // A payslip is a one-page PDF with the month's figures and the BSN only masked.
    void payslipPdf() {
        setHours("2026-06", 12'000, 4'850, 16'000);
        const Reply run = calculate("2026-06");
        const std::string slip = slipOf(run.body, "Sanne de Vries").value("id", "");
        const Reply pdf = fx->call("GET", base + "/payroll/slips/" + slip + "/pdf", nullptr, token);
        QCOMPARE(pdf.status, 200);
        QCOMPARE(pdf.header("Content-Type"), std::string("application/pdf"));
        QVERIFY(pdf.raw.rfind("%PDF-", 0) == 0);
        QVERIFY(pdf.raw.find("/Count 1 ") != std::string::npos);
        QVERIFY(pdf.raw.find("Sanne de Vries") != std::string::npos);
        QVERIFY(pdf.raw.find("Loonstrook 2026-06") != std::string::npos);
        QVERIFY(pdf.raw.find("EUR 1.919,52") != std::string::npos);  // the net
        QVERIFY(pdf.raw.find("*****6782") != std::string::npos);
        QVERIFY(pdf.raw.find("123456782") == std::string::npos);
        const Reply all = fx->call("GET", base + "/payroll/runs/" + run.member("id").get<std::string>() + "/payslips.pdf", nullptr, token);
        QVERIFY(all.raw.find("/Count 3 ") != std::string::npos);
        QVERIFY(all.raw.find("111222333") == std::string::npos);
        // Another business's slip is not found.
        const std::string twee = fx->signIn("twee@quorvel.test");
        const Reply orgs = fx->call("GET", "/organizations", nullptr, twee);
        const std::string other = "/organizations/" + std::to_string(orgs.body[0].value("id", std::int64_t{0}));
        QCOMPARE(fx->call("GET", other + "/payroll/slips/" + slip + "/pdf", nullptr, twee).status, 404);
    }

    void employeesAndSettings() {
        const Reply employees = fx->call("GET", base + "/staff/employees", nullptr, token);
        QCOMPARE(employees.status, 200);
        QCOMPARE(employees.body.size(), std::size_t{4});
        QCOMPARE(employees.body[0].value("full_name", ""), std::string("Sanne de Vries"));
        QCOMPARE(employees.body[0].value("has_bsn", false), true);
        QCOMPARE(employees.body[1].value("has_bsn", true), false);
        QCOMPARE(employees.body[3].value("status", ""), std::string("ENDED"));
        QVERIFY(employees.raw.find("123456782") == std::string::npos);  // the list never carries a BSN
        const Reply settings = fx->call("GET", base + "/payroll/settings", nullptr, token);
        QCOMPARE_JSON(settings.member("wage_tax_number"), json("123456789L01"));
    }
};

QTEST_GUILESS_MAIN(PayrollTest)
#include "tst_payroll.moc"
