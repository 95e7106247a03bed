// Payroll routes, the demo business's staff and the payslip PDFs. The engine and its rules are in
// payroll_engine.cpp and described in payroll.h.
#include "payroll.h"

#include "seal.h"

#include <cstdio>
#include <sstream>

namespace quorvel::service {

namespace {

// One ledger account that payroll posting books to: its code, the texts that ensurePayrollAccounts
// writes into name_nl, name_en and name_ar, and its kind (LIABILITY or EXPENSE).
struct PayrollAccount {
    const char* code;
    const char* nl;
    const char* en;
    const char* ar;
    const char* kind;
};
// Every account code that payrollLines puts lines on (1700, 1710, 1720, 4010, 4015, 4020) is in
// this table, and ensurePayrollAccounts inserts all of them before a run is posted.
const PayrollAccount kPayrollAccounts[] = {
    {"1700", "Te betalen nettolonen", "Net wages payable", "صافي الأجور المستحقة", "LIABILITY"},
    {"1710", "Te betalen loonheffingen en premies", "Payroll taxes and premiums payable",
     "ضرائب الرواتب والأقساط المستحقة", "LIABILITY"},
    {"1720", "Reservering vakantiegeld", "Holiday allowance reserve", "احتياطي بدل الإجازة", "LIABILITY"},
    {"4010", "Lonen en salarissen", "Wages and salaries", "الأجور والرواتب", "EXPENSE"},
    {"4015", "Vakantiegeld", "Holiday allowance", "بدل الإجازة", "EXPENSE"},
    {"4020", "Sociale lasten werkgever", "Employer's social charges", "الأعباء الاجتماعية على صاحب العمل", "EXPENSE"},
};

// INSERT OR IGNORE leaves any conflicting row as it is, names and kind included. Calling this
// before every posting adds only the accounts that are missing and never changes ones already
// there.
void ensurePayrollAccounts(Store& db, std::int64_t org) {
    // Prepared once and reset for each account, so the six inserts share one statement.
    auto insert = db.prepare("INSERT OR IGNORE INTO accounts(org_id, code, name_nl, name_en, name_ar, kind) VALUES(?,?,?,?,?,?)");
    for (const auto& a : kPayrollAccounts)
        insert.reset().bind(1, org).bind(2, a.code).bind(3, a.nl).bind(4, a.en).bind(5, a.ar).bind(6, a.kind).run();
    // What the owner's overview counts as owed: the net wages and the payroll taxes and premiums.
    auto purpose = db.prepare("UPDATE accounts SET purpose = ? WHERE org_id = ? AND code = ? AND purpose IS NULL");
    // The update only touches a row whose purpose is still NULL, so a purpose the organization
    // already gave account 1700 is kept.
    purpose.bind(1, "WAGES_PAYABLE").bind(2, org).bind(3, "1700").run();
    // Reset before rebinding, so the same statement tags 1710 with the second purpose.
    purpose.reset().bind(1, "PAYROLL_TAX_PAYABLE").bind(2, org).bind(3, "1710").run();
}

// Accepts exactly "YYYY-MM" with a year from 2000 to 2100 and a month from 1 to 12. calculate
// later relies on this shape when it reads the month digits at positions 5 and 6.
bool validMonth(const std::string& month) {
    int year = 0, mon = 0;
    char tail = 0;
    // The size and the '-' at index 4 fix the shape. sscanf must make exactly two conversions. For
    // "2025-1x" it fills tail as a third conversion and is rejected, and "2025-13" parses but
    // fails the month range.
    return month.size() == 7 && month[4] == '-' && std::sscanf(month.c_str(), "%4d-%2d%c", &year, &mon, &tail) == 2 &&
           year >= 2000 && year <= 2100 && mon >= 1 && mon <= 12;
}

// Turns hours kept in hundredths into "H.MM" text for non-negative values: 12000 becomes "120.00"
// and 4850 becomes "48.50".
std::string hoursText(std::int64_t hundredths) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    return buffer;
}

// Shows five stars and then the last four characters, so a nine-character number shows only its
// final four. A value of four characters or fewer gives just "*****", so none of it is shown.
std::string maskedBsn(const std::string& bsn) {
    if (bsn.size() <= 4) return std::string(5, '*');
    return std::string(5, '*') + bsn.substr(bsn.size() - 4);
}

// The values an organization has when it has no payroll_settings row: disabled, no wage tax number
// and payout month 5.
struct Settings {
    bool enabled = false;
    std::optional<std::string> wageTaxNumber;
    int payoutMonth = 5;
};

// Reads the organization's settings row if there is one. A demo organization is then switched on
// whatever its stored flag says.
Settings settingsOf(Store& db, std::int64_t org) {
    Settings s;
    auto row = db.prepare("SELECT enabled, wage_tax_number, holiday_payout_month FROM payroll_settings WHERE org_id = ?");
    row.bind(1, org);
    if (row.step()) {
        s.enabled = row.integer(0) != 0;
        s.wageTaxNumber = row.optText(1);
        s.payoutMonth = static_cast<int>(row.integer(2));
    }
    auto demo = db.prepare("SELECT is_demo FROM organizations WHERE id = ?");
    demo.bind(1, org);
    // This check comes after the settings row is read, so it overrides a stored enabled of 0 for a
    // demo organization.
    if (demo.step() && demo.integer(0) != 0) s.enabled = true;
    return s;
}

// The engine's result as the JSON object that payroll_slips.figures stores. totalsOf,
// payrollLines, the payslip and the filing all read it back with these exact keys through
// figure(), so a renamed key would read as 0 there.
json figuresJson(const PayrollSlipFigures& f) {
    return {{"gross", f.gross},       {"holidayAccrued", f.holidayAccrued}, {"holidayPaid", f.holidayPaid},
            {"wageTax", f.wageTax},   {"labourCredit", f.labourCredit},     {"travel", f.travel},
            {"holidaySupplement", f.holidaySupplement},
            {"net", f.net},           {"loonLbPh", f.loonLbPh},             {"loonSv", f.loonSv},
            {"loonZvw", f.loonZvw},   {"awf", f.awf},                       {"aof", f.aof},
            {"whk", f.whk},           {"wko", f.wko},                       {"zvw", f.zvw}};
}

// A missing key or a value that is not an integer reads as 0. Totals, postings and payslips built
// from an incomplete or unparsable figures object therefore get zeros instead of an exception.
std::int64_t figure(const json& figures, const char* key) {
    const auto it = figures.find(key);
    return it != figures.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// The figures totalsOf sums for a run. The wage bases loonLbPh, loonSv and loonZvw are not listed,
// so run totals do not carry them and the filing reports them per employee only.
constexpr const char* kTotalKeys[] = {"gross", "holidayAccrued", "holidayPaid", "wageTax", "labourCredit", "travel",
                                      "net",   "awf",            "aof",         "whk",     "wko",          "zvw",
                                      "holidaySupplement"};

// One stored payslip. The name and hours are the values copied in at calculation, and after
// loadRun figures is always a JSON object.
struct Slip {
    std::int64_t id = 0;
    std::int64_t employee = 0;
    std::string name;
    std::int64_t hundredths = 0;
    json figures;
};

// A pay run as loaded. This file sets status to DRAFT, POSTED or REVERSED, and entry holds the
// posted journal entry id once entry_id is set.
struct Run {
    std::int64_t id = 0;
    std::string month, status;
    std::optional<std::int64_t> entry;
    std::vector<Slip> slips;
};

// Filters on org_id as well as id, so another organization's run id gives 404. Slips come in id
// order, which is the order calculate inserted them (employee id order).
Run loadRun(Store& db, std::int64_t org, std::int64_t id) {
    auto row = db.prepare("SELECT month, status, entry_id FROM payroll_runs WHERE id = ? AND org_id = ?");
    row.bind(1, id).bind(2, org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    Run run{id, row.text(0), row.text(1), std::nullopt, {}};
    if (!row.isNull(2)) run.entry = row.integer(2);
    auto slips = db.prepare("SELECT id, employee_id, full_name, hundredths, figures FROM payroll_slips WHERE run_id = ? ORDER BY id");
    slips.bind(1, id);
    while (slips.step()) {
        // Parsing is done with exceptions off, so unreadable text gives a discarded value. That
        // value is not an object, so the next line replaces it with an empty object.
        json figures = json::parse(slips.text(4), nullptr, false);
        if (!figures.is_object()) figures = json::object();
        run.slips.push_back({slips.integer(0), slips.integer(1), slips.text(2), slips.integer(3), std::move(figures)});
    }
    return run;
}

// Sums each key of kTotalKeys over the run's slips. Because the totals are sums of figures already
// rounded per slip, they match the payslips to the cent: slips with gross 100 and 250 give a total
// gross of 350. An empty run gives all zeros.
json totalsOf(const Run& run) {
    json totals = {{"month", run.month}};
    for (const char* key : kTotalKeys) {
        std::int64_t sum = 0;
        for (const Slip& s : run.slips) sum += figure(s.figures, key);
        totals[key] = sum;
    }
    return totals;
}

// The API shape of a run, with ids as strings, the return deadline and the totals. withSlips adds
// each slip's hours text, its gross and net in cents and its full figures object.
json runRecord(const Run& run, bool withSlips) {
    json record = {{"id", std::to_string(run.id)}, {"status", run.status}, {"totals", totalsOf(run)},
                   {"deadline", payrollDeadline(run.month)}};
    // entryId appears once entry_id is set. It stays on a reversed run, because reversing does not
    // clear entry_id.
    if (run.entry) record["entryId"] = std::to_string(*run.entry);
    if (withSlips) {
        json slips = json::array();
        for (const Slip& s : run.slips)
            slips.push_back({{"id", std::to_string(s.id)},
                             {"employee_id", std::to_string(s.employee)},
                             {"full_name", s.name},
                             {"snapshot", {{"hours", hoursText(s.hundredths)}}},
                             {"gross_cents", figure(s.figures, "gross")},
                             {"net_cents", figure(s.figures, "net")},
                             {"figures", s.figures}});
        record["slips"] = slips;
    }
    return record;
}

// Expects a row selected with kEmployeeColumns and reads it by those positions. Column 9 only
// decides has_bsn, so the number itself, sealed or not, is never put in the record. hirer_name is
// always null here.
json employeeRecord(Stmt& row) {
    json record = {{"id", std::to_string(row.integer(0))},
                   {"full_name", row.text(1)},
                   {"job_title", row.text(2)},
                   {"hourly_wage_cents", row.integer(3)},
                   {"status", row.text(4)},
                   {"term_type", row.text(6)},
                   {"employment_type", row.text(7)},
                   {"has_bsn", !row.isNull(9) && !row.text(9).empty()},
                   {"apply_tax_credit", row.integer(10) != 0},
                   {"hirer_name", nullptr},
                   {"weekly_minutes", row.integer(12)}};
    // Nullable columns become JSON null rather than an empty string.
    record["birth_date"] = row.isNull(11) ? json(nullptr) : json(row.text(11));
    record["start_on"] = row.isNull(5) ? json(nullptr) : json(row.text(5));
    record["email"] = row.isNull(8) ? json(nullptr) : json(row.text(8));
    return record;
}

// The order of these columns is what employeeRecord's indexes 0 to 12 rely on, so changing one
// means changing the other.
constexpr const char* kEmployeeColumns =
    "id, full_name, job_title, hourly_wage_cents, status, start_on, term_type, employment_type, email, "
    "COALESCE(bsn_sealed, bsn), apply_tax_credit, birth_date, weekly_minutes";

// The holiday allowance reserved for an employee in posted months before `month` and not yet paid out.
std::int64_t holidayReserve(Store& db, std::int64_t org, std::int64_t employee, const std::string& month) {
    // Only POSTED runs of months strictly before `month` count; comparing the strings works
    // because YYYY-MM has a fixed width. Reserved minus paid over all of them leaves only what is
    // still owed. For example, 80 reserved in each of January to May with 400 paid in May leaves 0
    // for June.
    auto rows = db.prepare("SELECT s.figures FROM payroll_slips s JOIN payroll_runs r ON r.id = s.run_id "
                           "WHERE r.org_id = ? AND r.status = 'POSTED' AND s.employee_id = ? AND r.month < ?");
    rows.bind(1, org).bind(2, employee).bind(3, month);
    std::int64_t reserve = 0;
    while (rows.step()) {
        // An unparsable row parses to a discarded value, and figure() then finds no key in it, so
        // that row adds nothing.
        const json f = json::parse(rows.text(0), nullptr, false);
        reserve += figure(f, "holidayAccrued") - figure(f, "holidayPaid");
    }
    return reserve;
}

// The checks come first: payroll enabled, month not posted, someone worked. A refused request
// therefore leaves an existing draft untouched. Only then is the old draft deleted and a new run
// with one slip per working employee inserted. Returns the new run's id.
std::int64_t calculate(Store& db, std::int64_t org, const std::string& month, const std::string& now) {
    const Settings settings = settingsOf(db, org);
    if (!settings.enabled) throw HttpError{409, "PAYROLL_NOT_ENABLED"};
    {
        // A posted month has to be reversed before it can be calculated again. A REVERSED run does
        // not block it.
        auto posted = db.prepare("SELECT 1 FROM payroll_runs WHERE org_id = ? AND month = ? AND status = 'POSTED'");
        posted.bind(1, org).bind(2, month);
        if (posted.step()) throw HttpError{409, "MONTH_POSTED"};
    }
    // A copy of what the engine needs for each employee, taken before any slip is written.
    struct Worked {
        std::int64_t id, wage, hundredths;
        std::string name;
        bool credit, permanent;
    };
    std::vector<Worked> worked;
    {
        // Only employees with positive hours in this month and a status other than DRAFT are
        // included. An ENDED employee who still has hours for the month is paid.
        auto rows = db.prepare("SELECT e.id, e.hourly_wage_cents, h.hundredths, e.full_name, e.apply_tax_credit, e.term_type "
                               "FROM payroll_employees e JOIN payroll_hours h ON h.employee_id = e.id "
                               "WHERE e.org_id = ? AND h.month = ? AND h.hundredths > 0 AND e.status <> 'DRAFT' ORDER BY e.id");
        rows.bind(1, org).bind(2, month);
        while (rows.step())
            worked.push_back({rows.integer(0), rows.integer(1), rows.integer(2), rows.text(3), rows.integer(4) != 0,
                              rows.text(5) == "INDEFINITE"});
    }
    // With no hours, nothing is deleted or inserted, so an earlier draft survives.
    if (worked.empty()) throw HttpError{422, "NO_HOURS"};
    // A month calculated again replaces its draft.
    db.prepare("DELETE FROM payroll_runs WHERE org_id = ? AND month = ? AND status = 'DRAFT'").bind(1, org).bind(2, month).run();
    db.prepare("INSERT INTO payroll_runs(org_id, month, status, created_at) VALUES(?,?,'DRAFT',?)")
        .bind(1, org).bind(2, month).bind(3, now)
        .run();
    // Read directly after the insert, so it is the new run's id that the slips attach to.
    const std::int64_t run = db.lastId();
    // The month number from positions 5 and 6 is compared with the payout month. With the default
    // of 5, a "YYYY-05" run pays out the holiday allowance.
    const bool payout = std::stoi(month.substr(5, 2)) == settings.payoutMonth;
    auto insert = db.prepare("INSERT INTO payroll_slips(run_id, employee_id, full_name, hundredths, figures) VALUES(?,?,?,?,?)");
    for (const Worked& w : worked) {
        PayrollEmployeeIn in;
        in.hourlyWageCents = w.wage;
        in.hoursHundredths = w.hundredths;
        in.applyTaxCredit = w.credit;
        in.permanent = w.permanent;
        in.payoutMonth = payout;
        // The reserve from earlier posted months is only looked up in the payout month. In other
        // months the engine just accrues.
        in.holidayReserveCents = payout ? holidayReserve(db, org, w.id, month) : 0;
        const MonthExtras extras = monthExtras(db, w.id, month);
        in.holidaySupplementHundredths = extras.supplementHundredths;
        in.travelKm = extras.travelKm;
        // The name and hours are stored on the slip along with the figures as JSON text. Payslips
        // and filings read the name and hours from the slip, not from the employee.
        insert.reset().bind(1, run).bind(2, w.id).bind(3, w.name).bind(4, w.hundredths).bind(5, figuresJson(payrollSlip(in)).dump()).run();
    }
    return run;
}

// A line on the side its sign asks for; nothing for 0.
void put(std::vector<LineIn>& lines, const std::string& code, std::int64_t debit) {
    // A positive amount becomes a debit and a negative one a credit of its absolute value, so -500
    // gives credit 500. Zero adds no line at all.
    if (debit > 0) lines.push_back({code, debit, 0, "", ""});
    else if (debit < 0) lines.push_back({code, 0, -debit, "", ""});
}

// The entry balances by construction. Debits are gross + travel + accrued + premiums + paid, and
// credits are accrued + wageTax + premiums + net. With net = gross + paid − wageTax + travel, the
// two sides are equal. The holiday supplement is already inside gross, so it gets no line of its
// own.
std::vector<LineIn> payrollLines(const json& t) {
    const std::int64_t premiums = figure(t, "awf") + figure(t, "aof") + figure(t, "whk") + figure(t, "wko") + figure(t, "zvw");
    std::vector<LineIn> lines;
    put(lines, "4010", figure(t, "gross") + figure(t, "travel"));
    put(lines, "4015", figure(t, "holidayAccrued"));
    put(lines, "4020", premiums);
    // Account 1720 gets two separate lines rather than a netted one. In a payout month it is
    // debited with the allowance paid (say 400) and credited with that month's accrual (say 80).
    put(lines, "1720", figure(t, "holidayPaid"));
    put(lines, "1720", -figure(t, "holidayAccrued"));
    // The wage tax withheld and the employer premiums are both owed to the tax office, so they are
    // credited together.
    put(lines, "1710", -(figure(t, "wageTax") + premiums));
    // What the employees are to receive is credited as net wages payable.
    put(lines, "1700", -figure(t, "net"));
    return lines;
}

// Takes the first day of the next month and steps back one day. December rolls over to January of
// the next year, and a February in a leap year ends on the 29th.
std::string monthEnd(const std::string& month) {
    const int year = std::stoi(month.substr(0, 4)), mon = std::stoi(month.substr(5, 2));
    return (mon == 12 ? Day{year + 1, 1, 1} : Day{year, mon + 1, 1}).plusDays(-1).iso();
}

// --- Payslip PDF ------------------------------------------------------------------------------

// Text for a PDF string in WinAnsi: UTF-8 letters of Latin-1 kept, others as "?", and the
// string's special characters escaped.
std::string pdfText(const std::string& utf8) {
    // Decodes UTF-8 by hand so each character becomes a single WinAnsi byte, which keeps textPdf's
    // stream Length equal to its byte count.
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        if (c >= 0x80) {
            // The lead byte gives the number of continuation bytes. A stray continuation byte
            // (0x80–0xBF) counts as 0 and is handled as a character of its own.
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For é, C3 A9 gives
            // (0x03 << 6) | 0x29 = 0xE9, which is written as that byte.
            code = c & (0x3F >> extra);
            // The bound on i stops a sequence cut short at the end of the string from reading past
            // it.
            for (int k = 0; k < extra && i + 1 < utf8.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
            if (code == 0x20AC) code = 0x80;  // the euro sign's place in WinAnsi
            else if (code > 0xFF || code < 0xA0) code = '?';
        }
        // Parentheses and backslashes would end or escape a PDF literal string, so each gets a
        // backslash in front.
        if (code == '(' || code == ')' || code == '\\') out.push_back('\\');
        // Control characters, newlines included, become spaces, so one line never spills into the
        // content stream's operators.
        if (code < 32) code = ' ';
        out.push_back(static_cast<char>(code));
    }
    return out;
}

// A PDF of A4 pages of plain text lines in Helvetica, with its cross-reference table.
std::string textPdf(const std::vector<std::vector<std::string>>& pages) {
    // An object's number is its position plus one, so the layout is fixed: 1 is the catalog, 2 the
    // pages, 3 the font, and page p is object 4+2p with its content at 5+2p. With two pages, Kids
    // is "4 0 R 6 0 R" and the contents are objects 5 and 7.
    std::vector<std::string> objects;  // objects 1…n
    const std::size_t pageCount = pages.size();
    // 1: catalog, 2: pages, 3: font, then per page: page, content.
    std::string kids;
    for (std::size_t p = 0; p < pageCount; ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (std::size_t p = 0; p < pageCount; ++p) {
        // Text starts 56 points from the left and 790 from the bottom of a 595 × 842 page. Each T*
        // moves down a 16-point leading. Lines are neither wrapped nor carried over to another
        // page.
        std::string stream = "BT /F1 11 Tf 56 790 Td 16 TL\n";
        for (const std::string& line : pages[p]) stream += "(" + pdfText(line) + ") Tj T*\n";
        stream += "ET\n";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents " + std::to_string(5 + 2 * p) + " 0 R >>");
        // The Length is the byte size of the stream. That holds because pdfText writes one byte
        // per character.
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Each object's byte offset is recorded before it is appended, because the cross-reference
        // table has to point at where the object starts.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // Entry 0 is the head of the free list, so the table and the trailer's Size count one more
    // than the objects.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[24];
        // Every cross-reference entry is exactly 20 bytes: ten digits, a space, five digits, a
        // space, 'n', a space and a newline. The buffer holds that plus the terminator.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
    return pdf;
}

// Formats Dutch style with dots between thousands, a comma before the cents and the sign before
// "EUR". 123456789 becomes "EUR 1.234.567,89", and -5 becomes "-EUR 0,05".
std::string euros(std::int64_t cents) {
    const bool negative = cents < 0;
    const std::int64_t a = negative ? -cents : cents;
    std::string whole = std::to_string(a / 100);
    // Dots are inserted from the right every three digits. For "1234567" that is at index 4 and
    // then index 1.
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ".");
    char rest[8];
    std::snprintf(rest, sizeof rest, ",%02lld", static_cast<long long>(a % 100));
    return std::string(negative ? "-" : "") + "EUR " + whole + rest;
}

// Builds the text lines of one payslip. The business name, job title and hourly wage come from the
// current tables, while the name, hours and amounts come from the slip. The BSN is opened with
// `key` and only its last four characters are shown.
std::vector<std::string> payslipPage(Store& db, std::int64_t org, const Run& run, const Slip& slip, const std::string& key) {
    std::string business;
    {
        auto row = db.prepare("SELECT name FROM organizations WHERE id = ?");
        row.bind(1, org);
        if (row.step()) business = row.text(0);
    }
    std::string job, bsn;
    std::int64_t wage = 0;
    {
        auto row = db.prepare("SELECT job_title, hourly_wage_cents FROM payroll_employees WHERE id = ?");
        row.bind(1, slip.employee);
        if (row.step()) {
            job = row.text(0);
            wage = row.integer(1);
        }
        // storedBsn gives none both when nothing is stored and when the number cannot be opened,
        // so both cases print "ontbreekt".
        bsn = storedBsn(db, key, slip.employee).value_or("");
    }
    const json& f = slip.figures;
    // The same five premiums that payrollLines books to 4020, so the payslip agrees with the
    // posting.
    const std::int64_t premiums = figure(f, "awf") + figure(f, "aof") + figure(f, "whk") + figure(f, "wko") + figure(f, "zvw");
    std::vector<std::string> lines = {
        "Loonstrook " + run.month,
        business,
        "",
        "Medewerker: " + slip.name,
        "Functie: " + job,
        "BSN: " + (bsn.empty() ? std::string("ontbreekt") : maskedBsn(bsn)),
        "Uren: " + hoursText(slip.hundredths),
        "Uurloon: " + euros(wage),
        "",
        "Brutoloon: " + euros(figure(f, "gross")),
    };
    // The holiday supplement, holiday allowance paid and travel lines appear only when the amount
    // is non-zero. The wage tax, labour credit and net lines always appear.
    if (figure(f, "holidaySupplement") != 0)
        lines.push_back("  waarvan toeslag gewerkte feestdagen: " + euros(figure(f, "holidaySupplement")));
    if (figure(f, "holidayPaid") != 0) lines.push_back("Vakantiegeld uitbetaald: " + euros(figure(f, "holidayPaid")));
    lines.push_back("Loonheffing ingehouden: " + euros(figure(f, "wageTax")));
    lines.push_back("Verrekende arbeidskorting: " + euros(figure(f, "labourCredit")));
    if (figure(f, "travel") != 0) lines.push_back("Reiskostenvergoeding: " + euros(figure(f, "travel")));
    lines.push_back("Netto uit te betalen: " + euros(figure(f, "net")));
    lines.push_back("");
    lines.push_back("Loon voor de loonheffing: " + euros(figure(f, "loonLbPh")));
    lines.push_back("Vakantiegeld gereserveerd (8%): " + euros(figure(f, "holidayAccrued")));
    lines.push_back("Werkgeverspremies (WW, WIA, Whk, Wko, Zvw): " + euros(premiums));
    lines.push_back("");
    lines.push_back("Berekend met de witte maandtabel 2026.");
    return lines;
}

// --- Routes -----------------------------------------------------------------------------------

std::int64_t runOfSlip(Store& db, std::int64_t org, std::int64_t slip) {
    // The join checks that the slip's run belongs to this organization. Any other slip id gives
    // 404 before anything is loaded.
    auto row = db.prepare("SELECT r.id FROM payroll_slips s JOIN payroll_runs r ON r.id = s.run_id WHERE s.id = ? AND r.org_id = ?");
    row.bind(1, slip).bind(2, org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    return row.integer(0);
}

}  // namespace

// Inserts the demo staff with a start date of 1 September of the previous year and their BSNs
// sealed with bsnKey(). Each gets hours for every month of today's year up to today's month. Then
// payroll is switched on with payout month 5, and a sick case is added.
void seedPayroll(Store& db, std::int64_t org, const Day& today, const std::string& now) {
    struct Person {
        const char* name;
        const char* job;
        std::int64_t wage;
        const char* status;
        const char* term;
        const char* kind;
        const char* bsn;
        bool credit;
        std::int64_t hundredths;  // hours a month
        const char* email;
    };
    // The ENDED employee has zero hours, so gets no hour rows and never appears in a calculation.
    // One employee has no BSN and no tax credit.
    const Person people[] = {
        {"Sanne de Vries", "Bakker", 1'650, "ACTIVE", "INDEFINITE", "PART_TIME", "123456782", true, 12'000, "sanne@example.test"},
        {"Daan Visser", "Verkoper", 1'450, "ACTIVE", "FIXED_TERM", "ZERO_HOURS", nullptr, false, 4'850, nullptr},
        {"Ilse Bakker", "Bedrijfsleider", 4'800, "ACTIVE", "INDEFINITE", "PART_TIME", "111222333", true, 16'000, nullptr},
        {"Piet Jansen", "Hulpbakker", 1'471, "ENDED", "FIXED_TERM", "ZERO_HOURS", "135792468", true, 0, nullptr},
    };
    auto employee = db.prepare("INSERT INTO payroll_employees(org_id, full_name, job_title, hourly_wage_cents, status, start_on, "
                               "term_type, employment_type, email, bsn_sealed, apply_tax_credit, created_at) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
    auto hours = db.prepare("INSERT INTO payroll_hours(employee_id, month, hundredths) VALUES(?,?,?)");
    for (const Person& p : people) {
        employee.reset().bind(1, org).bind(2, p.name).bind(3, p.job).bind(4, p.wage).bind(5, p.status)
            .bind(6, std::to_string(today.year - 1) + "-09-01").bind(7, p.term).bind(8, p.kind);
        if (p.email) employee.bind(9, p.email);
        if (p.bsn) employee.bind(10, sealText(bsnKey(), p.bsn));
        employee.bind(11, p.credit).bind(12, now).run();
        const std::int64_t id = db.lastId();
        // The `p.hundredths > 0` condition stops the loop at once for someone with no hours.
        // Months run from 1 up to and including today's month.
        for (int m = 1; m <= today.month && p.hundredths > 0; ++m) {
            char month[8];
            std::snprintf(month, sizeof month, "%04d-%02d", today.year, m);
            // A little more in the busy months around the holidays.
            hours.reset().bind(1, id).bind(2, month).bind(3, p.hundredths + (m == 12 || m == 4 ? 1'000 : 0)).run();
        }
    }
    // INSERT OR REPLACE writes this settings row whether or not one already exists for the
    // organization.
    db.prepare("INSERT OR REPLACE INTO payroll_settings(org_id, enabled, wage_tax_number, holiday_payout_month) VALUES(?,1,?,5)")
        .bind(1, org).bind(2, "123456789L01")
        .run();
    seedPayrollCare(db, org, today, now);
}

// Wrappers that make the PDF builder and the euro formatting, which are local to this file,
// available through payroll.h.
std::string payrollPdf(const std::vector<std::vector<std::string>>& pages) { return textPdf(pages); }
std::string payrollEuros(std::int64_t cents) { return euros(cents); }

// Registers the payroll routes. Reading needs the figures role, calculating needs bookkeeping, and
// posting, reversing and the filing need the owner.
void installPayroll(Service& svc) {
    // The staff on the payroll, in the order they were entered.
    svc.member("GET", "/staff/employees", Roles::figures(), [](Ctx& ctx) -> json {
        // Prepends the shared column list, so employeeRecord's fixed indexes match the selected
        // columns.
        auto rows = ctx.db.prepare(std::string("SELECT ") + kEmployeeColumns + " FROM payroll_employees WHERE org_id = ? ORDER BY id");
        rows.bind(1, ctx.org);
        json list = json::array();
        while (rows.step()) list.push_back(employeeRecord(rows));
        return list;
    });

    // Hours that employees submit themselves are not kept by the stand-in yet: none wait.
    svc.member("GET", "/staff/hour-submissions", Roles::figures(), [](Ctx&) -> json {
        // Always reports zero pending and an empty list.
        return {{"pending", 0}, {"items", json::array()}};
    });

    svc.member("GET", "/payroll/settings", Roles::figures(), [](Ctx& ctx) -> json {
        // settingsOf applies the demo override, so a demo organization reports enabled even when
        // its stored flag is 0.
        const Settings s = settingsOf(ctx.db, ctx.org);
        json record = {{"enabled", s.enabled},
                       {"wage_tax_number", s.wageTaxNumber ? json(*s.wageTaxNumber) : json(nullptr)},
                       {"holiday_payout_month", s.payoutMonth}};
        // What the employer keeps on the settings page; absent until first saved.
        auto more = ctx.db.prepare("SELECT employer_size, whk_bp, holiday_payout, travel_rate_cents FROM payroll_settings WHERE org_id = ?");
        more.bind(1, ctx.org);
        if (more.step()) {
            record["employer_size"] = more.text(0);
            record["whk_bp"] = more.integer(1);
            record["holiday_payout"] = more.text(2);
            record["travel_rate_cents"] = more.integer(3);
        }
        return record;
    });

    // Every rate and limit the engine uses, with its year and source.
    svc.member("GET", "/payroll/rates", Roles::figures(), [](Ctx&) -> json {
        json list = json::array();
        // One entry per rate the engine uses, copied field by field from payrollRates().
        for (const PayrollRate& r : payrollRates())
            list.push_back({{"key", r.key}, {"value", r.value}, {"unit", r.unit}, {"year", r.year}, {"source", r.source}});
        return list;
    });

    // Every calculated month, newest first.
    svc.member("GET", "/payroll/runs", Roles::figures(), [](Ctx& ctx) -> json {
        // The ids are collected first, and each run is then loaded with its slips so that
        // runRecord can sum its totals. The list leaves out the slips themselves.
        auto rows = ctx.db.prepare("SELECT id FROM payroll_runs WHERE org_id = ? ORDER BY month DESC, id DESC");
        rows.bind(1, ctx.org);
        std::vector<std::int64_t> ids;
        while (rows.step()) ids.push_back(rows.integer(0));
        json list = json::array();
        for (const std::int64_t id : ids) list.push_back(runRecord(loadRun(ctx.db, ctx.org, id), false));
        return list;
    });

    // {"month": "YYYY-MM"}: calculates the month from the hours entered (again, replacing its draft).
    svc.member("POST", "/payroll/runs", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const std::string month = ctx.text("month");
        // Checked here before calculate, which reads the month's digits by position.
        if (!validMonth(month)) throw HttpError{400, "INVALID_MONTH"};
        // calculate may refuse with 409 (payroll not enabled, month posted) or 422 (no hours).
        // Otherwise it returns the new draft, shown with its slips.
        const std::int64_t id = calculate(ctx.db, ctx.org, month, ctx.svc.nowIso());
        return runRecord(loadRun(ctx.db, ctx.org, id), true);
    });

    svc.member("GET", "/payroll/runs/{run}", Roles::figures(), [](Ctx& ctx) -> json {
        return runRecord(loadRun(ctx.db, ctx.org, ctx.id("run")), true);
    });

    // Posting books one entry on the month's last day, with lines built from the run totals. The
    // accounts are ensured beforehand so every code the lines use exists. The run is marked POSTED
    // with the entry's id only after the journal entry has been added.
    svc.member("POST", "/payroll/runs/{run}/post", Roles::owner(), [](Ctx& ctx) -> json {
        Run run = loadRun(ctx.db, ctx.org, ctx.id("run"));
        if (run.status == "POSTED") throw HttpError{409, "ALREADY_POSTED"};
        // Any status other than DRAFT or POSTED, that is REVERSED, is refused.
        if (run.status != "DRAFT") throw HttpError{409, "RUN_REVERSED"};
        ensurePayrollAccounts(ctx.db, ctx.org);
        Journal journal(ctx.db, ctx.org, ctx.svc.nowIso());
        const std::int64_t entry = journal.add(
            EntryIn{monthEnd(run.month), "PAYROLL", "Salarissen " + run.month, "POSTED", std::nullopt, std::nullopt,
                    payrollLines(totalsOf(run))});
        ctx.db.prepare("UPDATE payroll_runs SET status = 'POSTED', entry_id = ? WHERE id = ?").bind(1, entry).bind(2, run.id).run();
        return runRecord(loadRun(ctx.db, ctx.org, run.id), true);
    });

    // {"reason": text}: books the contra entry of the posted month on the same day; the month can
    // then be calculated again.
    svc.member("POST", "/payroll/runs/{run}/reverse", Roles::owner(), [](Ctx& ctx) -> json {
        // Builds the same lines as the posting from the same totals, then swaps debit and credit.
        // The contra entry is dated the month's last day and gets the original entry id in the
        // slot that posting leaves empty.
        Run run = loadRun(ctx.db, ctx.org, ctx.id("run"));
        if (run.status == "REVERSED") throw HttpError{409, "ALREADY_REVERSED"};
        if (run.status != "POSTED" || !run.entry) throw HttpError{409, "NOT_POSTED"};
        std::vector<LineIn> lines = payrollLines(totalsOf(run));
        // Swapping each line's sides turns every debit of the posting into a credit of the same
        // amount, so the two entries cancel line by line.
        for (LineIn& line : lines) std::swap(line.debitCents, line.creditCents);
        Journal journal(ctx.db, ctx.org, ctx.svc.nowIso());
        const std::int64_t counter = journal.add(EntryIn{monthEnd(run.month), "PAYROLL", "Terugboeking salarissen " + run.month,
                                                         "POSTED", std::nullopt, run.entry, std::move(lines)});
        // The original entry and the run are both marked REVERSED. calculate blocks only POSTED
        // months and deletes only drafts, so a new draft can be calculated while the reversed run
        // stays listed.
        ctx.db.prepare("UPDATE journal_entries SET status = 'REVERSED' WHERE id = ?").bind(1, *run.entry).run();
        ctx.db.prepare("UPDATE payroll_runs SET status = 'REVERSED', reversal_entry_id = ?, reason = ? WHERE id = ?")
            .bind(1, counter).bind(2, ctx.text("reason")).bind(3, run.id)
            .run();
        return runRecord(loadRun(ctx.db, ctx.org, run.id), true);
    });

    // The figures of the month's payroll return, per employee and in total, and when it is due.
    svc.member("GET", "/payroll/runs/{run}/filing", Roles::owner(), [](Ctx& ctx) -> json {
        // Only a posted run has a filing. Unlike on the payslip, each employee's BSN is returned
        // in full as storedBsn opens it, or null.
        const Run run = loadRun(ctx.db, ctx.org, ctx.id("run"));
        if (run.status != "POSTED") throw HttpError{409, "NOT_POSTED"};
        json employees = json::array();
        const std::string key = bsnKey();
        for (const Slip& s : run.slips) {
            const std::optional<std::string> stored = storedBsn(ctx.db, key, s.employee);
            const json bsn = stored ? json(*stored) : json(nullptr);
            const json& f = s.figures;
            employees.push_back({{"name", s.name},
                                 {"bsn", bsn},
                                 {"loonLbPh", figure(f, "loonLbPh")},
                                 {"wageTaxWithheld", figure(f, "wageTax")},
                                 {"loonSv", figure(f, "loonSv")},
                                 {"loonZvw", figure(f, "loonZvw")},
                                 {"labourCredit", figure(f, "labourCredit")}});
        }
        const json t = totalsOf(run);
        // The return puts the childcare surcharge (Wko) with the Aof premium.
        const std::int64_t aof = figure(t, "aof") + figure(t, "wko");
        const std::int64_t toPay = figure(t, "wageTax") + figure(t, "awf") + aof + figure(t, "whk") + figure(t, "zvw");
        const Settings settings = settingsOf(ctx.db, ctx.org);
        return {{"month", run.month},
                {"wageTaxNumber", settings.wageTaxNumber ? json(*settings.wageTaxNumber) : json(nullptr)},
                {"deadline", payrollDeadline(run.month)},
                {"totals",
                 {{"toPay", toPay}, {"wageTax", figure(t, "wageTax")}, {"awf", figure(t, "awf")}, {"aof", aof},
                  {"whk", figure(t, "whk")}, {"zvw", figure(t, "zvw")}}},
                {"employees", employees}};
    });

    // One payslip as a one-page PDF.
    svc.member("GET", "/payroll/slips/{slip}/pdf", Roles::figures(), [](Ctx& ctx) -> json {
        // The run is found through runOfSlip, so the organization check happens first. The
        // matching slip's page is handed to ctx.bytes as a PDF, and the route's JSON result is
        // null.
        const std::int64_t slipId = ctx.id("slip");
        const Run run = loadRun(ctx.db, ctx.org, runOfSlip(ctx.db, ctx.org, slipId));
        for (const Slip& s : run.slips)
            if (s.id == slipId) ctx.bytes(textPdf({payslipPage(ctx.db, ctx.org, run, s, bsnKey())}), "application/pdf");
        return nullptr;
    });

    // Every payslip of a month, one page per employee.
    svc.member("GET", "/payroll/runs/{run}/payslips.pdf", Roles::figures(), [](Ctx& ctx) -> json {
        // The BSN key is read once for all pages. A run of any status, draft included, can be
        // printed.
        const Run run = loadRun(ctx.db, ctx.org, ctx.id("run"));
        std::vector<std::vector<std::string>> pages;
        const std::string key = bsnKey();
        for (const Slip& s : run.slips) pages.push_back(payslipPage(ctx.db, ctx.org, run, s, key));
        ctx.bytes(textPdf(pages), "application/pdf");
        return nullptr;
    });

    // The routes for employees entered through the app are registered together with these.
    installPayrollEmployees(svc);
}

}  // namespace quorvel::service
