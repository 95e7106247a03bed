// Employees entered through the app and what the month's pay needs to know of them beyond hours:
//   - a new employee is entered as DRAFT with its birth date, home address, job and wage; the wage is
//     refused below the statutory minimum for the employee's age on the first working day
//     (BELOW_MINIMUM); hiring (owner) makes it ACTIVE once a citizen service number and the front of
//     the identity document are kept;
//   - the citizen service number is kept sealed (AES-256-GCM, crypto.h) with the key of the
//     --bsn-key setting and is never sent back: records say only "has_bsn";
//   - the identity scan reads a photo of an identity document the way a document reader would, but
//     simulated: the outcome follows from the bytes alone (the same photo always reads the same),
//     some photos are unreadable (422) and some are no document an employer may rely on. It keeps
//     nothing; the copy is kept only when the page saves it as the employee's identity copy;
//   - sick cases list the employer's obligations of the first two years with their due dates counted
//     from the first sick day (day 1): the last day of week 1, 6, 8, 42 and 52. Reporting recovery
//     closes the case and drops the steps that were not due yet;
//   - hours worked on a public holiday earn the holiday supplement (payroll_engine.cpp) in the month
//     of the deadline (the last day of the month after the holiday) unless a day off was given;
//   - a month's travel kilometres are paid untaxed at the year's rate a kilometre;
//   - the annual statement sums an employee's posted months of a year (404 when there are none).
#include "crypto.h"
#include "payroll.h"
#include "seal.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace quorvel::service {

namespace {

// The default key is the first 32 characters of the hex SHA-256 digest of a fixed phrase, and it
// is used until setBsnKey replaces it. It lives in a function-local static, so bsnKey and
// setBsnKey share one string.
std::string& keySetting() {
    static std::string key = sha256Hex("quorvel stand-in development key for citizen service numbers").substr(0, 32);
    return key;
}

}  // namespace

// Returns the current key by reference. The routes in this file pass it to sealText, storedBsn and
// annualPage on each request.
const std::string& bsnKey() { return keySetting(); }

// Accepts exactly 64 hex digits and turns each pair into one byte, so text starting "0aff" starts
// the key with bytes 10 and 255. The result is a 32-byte string that replaces the default. Any
// other length or character throws std::invalid_argument before the key changes.
void setBsnKey(const std::string& hex) {
    if (hex.size() != 64 || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        throw std::invalid_argument("--bsn-key takes 64 hexadecimal characters");
    std::string key;
    for (std::size_t i = 0; i < 64; i += 2) key.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    keySetting() = key;
}

// Uses the sealed column first, opened with the given key. It falls back to the plain column only
// when that holds a non-empty number, and gives none for an unknown employee or when neither
// column is set.
std::optional<std::string> storedBsn(Store& db, const std::string& key, std::int64_t employee) {
    auto row = db.prepare("SELECT bsn_sealed, bsn FROM payroll_employees WHERE id = ?");
    row.bind(1, employee);
    if (!row.step()) return std::nullopt;
    if (!row.isNull(0)) return openText(key, row.text(0));
    // Numbers kept before they were sealed.
    if (!row.isNull(1) && !row.text(1).empty()) return row.text(1);
    return std::nullopt;
}

// Weights the first eight digits 9 down to 2 and the ninth by −1, and the sum must be a multiple
// of 11. For "123456782": 9+16+21+24+25+24+21+16 = 156, minus 2 gives 154 = 14 × 11, so it passes.
// Anything but nine ASCII digits fails.
bool elevenTest(const std::string& digits) {
    if (digits.size() != 9) return false;
    int sum = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        const int d = digits[i] - '0';
        sum += i < 8 ? static_cast<int>(9 - i) * d : -d;
    }
    // The sum can be negative (e.g. when only the last digit is non-zero), and C++ % keeps the
    // sign, so the remainder is brought into 0–10 before the test.
    return ((sum % 11) + 11) % 11 == 0;
}

// Nine zeros pass the eleven test with a sum of 0, so they are refused separately.
bool acceptableBsn(const std::string& digits) { return elevenTest(digits) && digits != "000000000"; }

namespace {

constexpr const char* kMinimumSource = "Wet minimumloon en minimumvakantiebijslag; bedragen per 1 januari 2026";

}  // namespace

// The entries must stay in ascending age order, because statutoryMinimumCents keeps the last entry
// whose age has been reached.
const std::vector<MinimumWage>& minimumWages() {
    // The adult hourly minimum and the youth percentages of it (30, 34.5, 39.5, 50, 60, 80 %),
    // rounded to the cent.
    static const std::vector<MinimumWage> table = {
        {15, 441, 2026, kMinimumSource},  {16, 507, 2026, kMinimumSource}, {17, 581, 2026, kMinimumSource},
        {18, 736, 2026, kMinimumSource},  {19, 883, 2026, kMinimumSource}, {20, 1'177, 2026, kMinimumSource},
        {21, 1'471, 2026, kMinimumSource},
    };
    return table;
}

// Counts completed years, taking one off when the birthday has not yet come in the year of on.
// Born on the 10th of month 5 and asked on the 9th of month 5 gives one year less. A 29 February
// birthday counts as reached only on 1 March in other years.
int ageOn(const Day& birth, const Day& on) {
    int age = on.year - birth.year;
    if (on.month < birth.month || (on.month == birth.month && on.day < birth.day)) --age;
    return age;
}

// Scans the ascending table and keeps the last entry at or below the age, so age 17 gives 581
// cents and age 30 gives 1'471. Under 15 nothing matches and the result is none, which the routes
// report as TOO_YOUNG.
std::optional<std::int64_t> statutoryMinimumCents(const Day& birth, const Day& on) {
    const int age = ageOn(birth, on);
    std::optional<std::int64_t> cents;
    for (const MinimumWage& m : minimumWages())
        if (age >= m.age) cents = m.cents;
    return cents;
}

// Only the holidays of one year are listed, so POST /payroll/holiday-hours refuses any other
// year's holiday as NOT_A_PUBLIC_HOLIDAY.
const std::vector<std::string>& publicHolidays() {
    // New Year's Day, Easter Sunday and Monday, King's Day, Liberation Day, Ascension Day, Whit
    // Sunday and Monday, Christmas Day and Boxing Day of 2026.
    static const std::vector<std::string> days = {"2026-01-01", "2026-04-05", "2026-04-06", "2026-04-27",
                                                  "2026-05-05", "2026-05-14", "2026-05-24", "2026-05-25",
                                                  "2026-12-25", "2026-12-26"};
    return days;
}

// The deadline is the day before the first of the month two after the holiday, i.e. the last day
// of the next month. Month 4 gives the first of month 6 minus one day; month 11 or 12 wraps into
// the next year. An unparsable date gives an empty string.
std::string holidayDeadline(const std::string& holiday) {
    const std::optional<Day> day = parseDay(holiday);
    if (!day) return {};
    int y = day->year, m = day->month + 2;
    if (m > 12) {
        m -= 12;
        ++y;
    }
    return Day{y, m, 1}.plusDays(-1).iso();
}

// Holiday hours without a day off count in the month their deadline falls in, compared on the
// YYYY-MM prefix, so a holiday in month 4 adds its hours to month 5. Travel kilometres come from
// the month's TRAVEL input; when there is none, travelKm keeps its initial value.
MonthExtras monthExtras(Store& db, std::int64_t employee, const std::string& month) {
    MonthExtras extras;
    auto holidays = db.prepare("SELECT holiday_date, hundredths FROM payroll_holiday_hours WHERE employee_id = ? AND given_on IS NULL");
    holidays.bind(1, employee);
    while (holidays.step())
        if (holidayDeadline(holidays.text(0)).substr(0, 7) == month) extras.supplementHundredths += holidays.integer(1);
    auto travel = db.prepare("SELECT quantity FROM payroll_inputs WHERE employee_id = ? AND month = ? AND kind = 'TRAVEL'");
    travel.bind(1, employee).bind(2, month);
    if (travel.step()) extras.travelKm = travel.integer(0);
    return extras;
}

namespace {

// --- Sick cases ------------------------------------------------------------------------------------

struct SickStep {
    const char* code;
    int week;  // due on the last day of this week, the first sick day being day 1
    const char* nl;
    const char* en;
    const char* ar;
};
// openSickCase inserts the steps in this order, and records re-sort them by due date and code. A
// step added here is given to each new case, and recovery can drop it like the others.
const SickStep kSickSteps[] = {
    {"REPORT_OCCUPATIONAL_HEALTH", 1, "Ziekmelding doorgeven aan de arbodienst of bedrijfsarts",
     "Report the sickness to the occupational health service", "إبلاغ خدمة الصحة المهنية بالمرض"},
    {"PROBLEM_ANALYSIS", 6, "Probleemanalyse door de bedrijfsarts", "Problem analysis by the company doctor",
     "تحليل المشكلة من قبل طبيب الشركة"},
    {"PLAN_OF_APPROACH", 8, "Plan van aanpak opstellen met de werknemer", "Draw up the plan of approach with the employee",
     "وضع خطة العمل مع الموظف"},
    {"UWV_42_WEEKS", 42, "Ziekmelding bij UWV (42e week)", "Report the sickness to UWV (week 42)",
     "إبلاغ UWV بالمرض (الأسبوع 42)"},
    {"FIRST_YEAR_EVALUATION", 52, "Eerstejaarsevaluatie met de werknemer", "First-year evaluation with the employee",
     "تقييم السنة الأولى مع الموظف"},
};

// Looks up the labels of a stored code. A code not in the table gives nullptr, and sickCaseRecord
// then sends empty labels.
const SickStep* sickStep(const std::string& code) {
    for (const SickStep& s : kSickSteps)
        if (code == s.code) return &s;
    return nullptr;
}

// The first sick day is day 1, so week n ends n × 7 − 1 days later. Week 1 is due six days after
// the start, week 6 forty-one days after.
std::string dueOf(const Day& first, int week) { return first.plusDays(week * 7 - 1).iso(); }

// Writes the case, then one open step for each entry of kSickSteps, all with due dates counted
// from the same first day. lastId is read right after the case insert, before any step insert
// changes it. reset() lets one statement be bound again for each step.
std::int64_t openSickCase(Store& db, std::int64_t org, std::int64_t employee, const Day& first, const std::string& cause,
                          const std::string& now) {
    db.prepare("INSERT INTO payroll_sick_cases(org_id, employee_id, starts_on, cause, created_at) VALUES(?,?,?,?,?)")
        .bind(1, org).bind(2, employee).bind(3, first.iso()).bind(4, cause).bind(5, now)
        .run();
    const std::int64_t id = db.lastId();
    auto step = db.prepare("INSERT INTO payroll_sick_steps(case_id, code, due) VALUES(?,?,?)");
    for (const SickStep& s : kSickSteps) step.reset().bind(1, id).bind(2, s.code).bind(3, dueOf(first, s.week)).run();
    return id;
}

// row must sit on a case selected as id, employee_id, starts_on, ends_on, cause, in that order;
// each caller in this file selects exactly these columns. The steps are fetched with one extra
// query per case.
json sickCaseRecord(Store& db, Stmt& row) {
    const std::int64_t id = row.integer(0);
    json steps = json::array();
    auto rows = db.prepare("SELECT code, due, done_at FROM payroll_sick_steps WHERE case_id = ? ORDER BY due, code");
    rows.bind(1, id);
    while (rows.step()) {
        const SickStep* s = sickStep(rows.text(0));
        steps.push_back({{"code", rows.text(0)},
                         {"due", rows.text(1)},
                         {"done", rows.isNull(2) ? json(nullptr) : json(rows.text(2))},
                         {"nl", s ? s->nl : ""},
                         {"en", s ? s->en : ""},
                         {"ar", s ? s->ar : ""}});
    }
    return {{"id", std::to_string(id)},
            {"employee_id", std::to_string(row.integer(1))},
            {"starts_on", row.text(2)},
            {"ends_on", row.isNull(3) ? json(nullptr) : json(row.text(3))},
            {"cause", row.text(4)},
            {"steps", steps}};
}

// --- Helpers of the routes ---------------------------------------------------------------------------

struct Employee {
    std::int64_t id = 0;
    std::string status;
    std::string name;
    std::optional<std::string> startOn;
};

// Reads an employee only within the business, so an id from another business gets the same 404 as
// an unknown one. The employee routes resolve ids through here or through employeeById.
Employee employeeOf(Store& db, std::int64_t org, std::int64_t id) {
    auto row = db.prepare("SELECT status, full_name, start_on FROM payroll_employees WHERE id = ? AND org_id = ?");
    row.bind(1, id).bind(2, org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    return {id, row.text(0), row.text(1), row.optText(2)};
}

// employeeId must be a body value that idOf accepts; otherwise the request gets 400
// EMPLOYEE_REQUIRED. An id outside the business gets 404 through employeeOf.
std::int64_t employeeIdOf(Ctx& ctx) {
    const auto it = ctx.body.find("employeeId");
    const std::optional<std::int64_t> id = it == ctx.body.end() ? std::nullopt : idOf(*it);
    if (!id) throw HttpError{400, "EMPLOYEE_REQUIRED"};
    return employeeOf(ctx.db, ctx.org, *id).id;
}

// Any text that parseDay rejects gives a 400 carrying the refusal code passed in.
Day dayField(Ctx& ctx, const char* key, const char* refusal) {
    const std::optional<Day> day = parseDay(ctx.text(key));
    if (!day) throw HttpError{400, refusal};
    return *day;
}

// "14.71", "14,7" or "15": cents; none for anything else (more than two decimals included).
std::optional<std::int64_t> centsOfText(std::string text) {
    // Commas become dots first, so "14,7" and "14.7" parse alike. The text is then split at the
    // first dot.
    std::replace(text.begin(), text.end(), ',', '.');
    text = trimmed(text);
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string part = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    auto digits = [](const std::string& s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    // Everything after the first dot must be at most two digits, so "1.2.3" fails on its second
    // dot. A whole part is required, so ".5" fails, but a trailing dot is accepted and "15." gives
    // 1500. The cap of nine whole digits keeps stoll and the ×100 well inside int64.
    if (whole.empty() || whole.size() > 9 || part.size() > 2 || !digits(whole) || !digits(part)) return std::nullopt;
    std::int64_t cents = std::stoll(whole) * 100;
    // A single decimal means tenths: "14,7" gives 1400 + 7 × 10 = 1470.
    if (!part.empty()) cents += std::stoll(part) * (part.size() == 1 ? 10 : 1);
    return cents;
}

// A YYYY-MM text passes when that month's first day parses; text of any other length fails on the
// length alone.
bool validMonthText(const std::string& month) {
    return month.size() == 7 && parseDay(month + "-01").has_value();
}

// --- The simulated identity scan --------------------------------------------------------------------

bool looksLikeImage(const std::string& bytes) {
    // Needs at least 16 bytes and the leading signature bytes of JPEG or PNG; nothing past the
    // signature is read.
    if (bytes.size() < 16) return false;
    const auto u = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const bool jpeg = u(0) == 0xFF && u(1) == 0xD8 && u(2) == 0xFF;
    const bool png = u(0) == 0x89 && bytes.compare(1, 3, "PNG") == 0;
    return jpeg || png;
}

// The reading depends only on the SHA-256 digest of the bytes, so the same photo always gives the
// same outcome. Each of h[0]…h[7] is one digest byte taken from two hex characters. h[0] decides
// readability and acceptability, and the others pick the name and the dates.
json identityScan(const std::string& bytes) {
    if (!looksLikeImage(bytes)) throw HttpError{422, "UNREADABLE"};
    const std::string digest = sha256Hex(bytes);
    std::array<unsigned, 8> h{};
    for (std::size_t i = 0; i < h.size(); ++i) h[i] = static_cast<unsigned>(std::stoul(digest.substr(i * 2, 2), nullptr, 16));
    // One photo in five is too blurred to read.
    if (h[0] % 5 == 0) throw HttpError{422, "UNREADABLE"};
    static const char* const given[] = {"Sanne", "Daan", "Fatima", "Lucas", "Noor", "Mohammed", "Eva", "Sem"};
    static const char* const family[] = {"de Jong", "Jansen", "El Amrani", "Bakker", "Visser", "Yilmaz", "Smit", "Meijer"};
    char birth[11], expiry[11];
    // The day of the month is 1–28, so every generated date exists. Birth and expiry both use
    // h[5], so they fall on the same day of the month.
    std::snprintf(birth, sizeof birth, "%04u-%02u-%02u", 1965 + h[3] % 40, 1 + h[4] % 12, 1 + h[5] % 28);
    std::snprintf(expiry, sizeof expiry, "%04u-%02u-%02u", 2025 + h[6] % 10, 1 + h[7] % 12, 1 + h[5] % 28);
    // One readable photo in four shows a driving licence: readable, but not enough for work.
    return {{"fullName", std::string(given[h[1] % 8]) + " " + family[h[2] % 8]},
            {"birthDate", birth},
            {"expiryDate", expiry},
            {"acceptableForEmployerVerification", h[0] % 4 != 1},
            {"provider", "synthetic-mock"}};
}

// 10 MiB. A larger upload is refused with 413 before it is scanned or stored.
constexpr std::size_t kMaxPhoto = 10 * 1024 * 1024;

// A request that is not a multipart form, one without a "file" part, and an empty file all give
// 400 FILE_MISSING; only the size check gives 413.
std::string uploadedFile(Ctx& ctx) {
    if (!ctx.req.is_multipart_form_data() || !ctx.req.has_file("file")) throw HttpError{400, "FILE_MISSING"};
    std::string content = ctx.req.get_file_value("file").content;
    if (content.empty()) throw HttpError{400, "FILE_MISSING"};
    if (content.size() > kMaxPhoto) throw HttpError{413, "FILE_TOO_LARGE"};
    return content;
}

// The number is only tested for presence: COALESCE picks the sealed value, else the plain one, and
// only has_bsn leaves the function. hirer_name is always null here, because the hirer is read
// through its own route.
json employeeById(Store& db, std::int64_t org, std::int64_t id) {
    auto row = db.prepare("SELECT id, full_name, job_title, hourly_wage_cents, status, start_on, birth_date, weekly_minutes, "
                          "employment_type, term_type, COALESCE(bsn_sealed, bsn), apply_tax_credit FROM payroll_employees "
                          "WHERE id = ? AND org_id = ?");
    row.bind(1, id).bind(2, org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    return {{"id", std::to_string(row.integer(0))},
            {"full_name", row.text(1)},
            {"job_title", row.text(2)},
            {"hourly_wage_cents", row.integer(3)},
            {"status", row.text(4)},
            {"start_on", row.isNull(5) ? json(nullptr) : json(row.text(5))},
            {"birth_date", row.isNull(6) ? json(nullptr) : json(row.text(6))},
            {"weekly_minutes", row.integer(7)},
            {"employment_type", row.text(8)},
            {"term_type", row.text(9)},
            {"has_bsn", !row.isNull(10) && !row.text(10).empty()},
            {"apply_tax_credit", row.integer(11) != 0},
            {"hirer_name", nullptr}};
}

// --- Annual statement --------------------------------------------------------------------------------

std::int64_t figureOf(const json& f, const char* key) {
    // A missing or non-integer figure counts as 0, so a slip saved without a key adds nothing to
    // the year's sum.
    const auto it = f.find(key);
    return it != f.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// Sums nine figures over the year's POSTED runs only; draft runs are ignored. Months sort as
// YYYY-MM text, so first and last are the earliest and latest posted months, and the period line
// shows them with the count.
std::vector<std::string> annualPage(Store& db, std::int64_t org, std::int64_t employee, int year, const std::string& key) {
    auto rows = db.prepare("SELECT r.month, s.figures FROM payroll_slips s JOIN payroll_runs r ON r.id = s.run_id "
                           "WHERE r.org_id = ? AND s.employee_id = ? AND r.status = 'POSTED' AND substr(r.month, 1, 4) = ? "
                           "ORDER BY r.month");
    rows.bind(1, org).bind(2, employee).bind(3, std::to_string(year));
    const char* keys[] = {"gross", "holidayPaid", "loonLbPh", "wageTax", "labourCredit", "loonSv", "loonZvw", "travel", "net"};
    std::map<std::string, std::int64_t> sums;
    std::string first, last;
    int months = 0;
    while (rows.step()) {
        // Parsed without exceptions, so unparsable figures text yields a non-object that adds 0 to
        // every sum, while its month still counts.
        const json f = json::parse(rows.text(1), nullptr, false);
        if (first.empty()) first = rows.text(0);
        last = rows.text(0);
        ++months;
        for (const char* k : keys) sums[k] += f.is_object() ? figureOf(f, k) : 0;
    }
    // Checked before the organisation and employee are read, so a year with no posted slips always
    // ends in 404 NO_POSTED_MONTHS.
    if (months == 0) throw HttpError{404, "NO_POSTED_MONTHS"};
    std::string business;
    {
        auto row = db.prepare("SELECT name FROM organizations WHERE id = ?");
        row.bind(1, org);
        if (row.step()) business = row.text(0);
    }
    const Employee e = employeeOf(db, org, employee);
    const std::optional<std::string> bsn = storedBsn(db, key, employee);
    // Only the last four of the nine digits are shown (substr(5)). A missing number, or one that
    // is not nine characters long, prints the fixed word instead.
    const std::string masked = bsn && bsn->size() == 9 ? "*****" + bsn->substr(5) : std::string("ontbreekt");
    return {"Jaaropgaaf " + std::to_string(year),
            business,
            "",
            "Medewerker: " + e.name,
            "BSN: " + masked,
            "Tijdvak: " + first + " t/m " + last + " (" + std::to_string(months) + " maanden)",
            "",
            "Brutoloon: " + payrollEuros(sums["gross"]),
            "Vakantiegeld uitbetaald: " + payrollEuros(sums["holidayPaid"]),
            "Loon voor de loonheffing: " + payrollEuros(sums["loonLbPh"]),
            "Ingehouden loonheffing: " + payrollEuros(sums["wageTax"]),
            "Verrekende arbeidskorting: " + payrollEuros(sums["labourCredit"]),
            "Loon voor de werknemersverzekeringen: " + payrollEuros(sums["loonSv"]),
            "Loon voor de Zvw: " + payrollEuros(sums["loonZvw"]),
            "Onbelaste reiskostenvergoeding: " + payrollEuros(sums["travel"]),
            "Netto uitbetaald: " + payrollEuros(sums["net"])};
}

}  // namespace

void seedPayrollCare(Store& db, std::int64_t org, const Day& today, const std::string& now) {
    // Takes the second active employee by id (OFFSET 1); with fewer than two active employees,
    // nothing is seeded.
    auto row = db.prepare("SELECT id FROM payroll_employees WHERE org_id = ? AND status = 'ACTIVE' ORDER BY id LIMIT 1 OFFSET 1");
    row.bind(1, org);
    if (!row.step()) return;
    // A first day 20 days back makes today day 21. That is past week 1's due day 7 and three weeks
    // before week 6's day 42.
    const std::int64_t id = row.integer(0);
    // Sick since three weeks ago: the first step is past its date, the analysis is due soon.
    openSickCase(db, org, id, today.plusDays(-20), "ILLNESS", now);
}

// The owner scans documents and edits employee records, figures covers the reads, and bookkeeping
// covers day-to-day reporting of sickness, holiday hours, hours and inputs. In the scan route,
// uploadedFile's presence and size checks run before identityScan, which refuses a non-image with
// 422 UNREADABLE rather than the 415 of the identity-copy route.
void installPayrollEmployees(Service& svc) {
    // The identity scan is always on in the stand-in (its readings are simulated).
    svc.member("GET", "/staff/identity-scan/status", Roles::owner(), [](Ctx&) -> json {
        return {{"enabled", true}, {"provider", "synthetic-mock"}};
    });

    // A photo (multipart "file") of an identity document: name, birth date, expiry date and whether an
    // employer may rely on it. Keeps nothing.
    svc.member("POST", "/staff/identity-scan", Roles::owner(), [](Ctx& ctx) -> json { return identityScan(uploadedFile(ctx)); });

    // ?birthDate=YYYY-MM-DD&on=YYYY-MM-DD: the statutory minimum hourly wage for that age on that day.
    svc.member("GET", "/payroll/minimum-wage", Roles::figures(), [](Ctx& ctx) -> json {
        // The age is counted on the given day, not on today. The year and source in the answer
        // describe the table and are fixed.
        const std::optional<Day> birth = parseDay(ctx.query("birthDate"));
        const std::optional<Day> on = parseDay(ctx.query("on"));
        if (!birth || !on) throw HttpError{400, "INVALID_DATE"};
        const std::optional<std::int64_t> cents = statutoryMinimumCents(*birth, *on);
        if (!cents) throw HttpError{422, "TOO_YOUNG"};
        return {{"minimumCents", *cents}, {"age", ageOn(*birth, *on)}, {"year", 2026}, {"source", kMinimumSource}};
    });

    // A new employee, DRAFT: fullName, birthDate, startOn, homeAddress, jobTitle, employmentType
    // (PART_TIME, ZERO_HOURS), termType (INDEFINITE, FIXED_TERM), weeklyMinutes, and either
    // hourlyWage ("14.71") or wageMode STATUTORY_MINIMUM.
    svc.member("POST", "/staff/employees", Roles::owner(), [](Ctx& ctx) -> json {
        // Every field is checked before the insert, so a refused request writes nothing. An empty
        // jobTitle, employmentType or termType takes its default rather than being refused.
        const std::string name = trimmed(ctx.text("fullName"));
        if (name.size() < 2 || name.size() > 120 || hasControl(name)) throw HttpError{400, "NAME_REQUIRED"};
        const Day birth = dayField(ctx, "birthDate", "BIRTH_DATE_REQUIRED");
        const Day start = dayField(ctx, "startOn", "START_REQUIRED");
        const std::string address = trimmed(ctx.text("homeAddress"));
        if (address.size() > 300 || hasControl(address)) throw HttpError{400, "INVALID_ADDRESS"};
        std::string job = trimmed(ctx.text("jobTitle"));
        if (job.empty()) job = "Medewerker";
        if (job.size() > 120 || hasControl(job)) throw HttpError{400, "INVALID_JOB"};
        std::string kind = ctx.text("employmentType"), term = ctx.text("termType");
        if (kind.empty()) kind = "PART_TIME";
        if (term.empty()) term = "INDEFINITE";
        if (kind != "PART_TIME" && kind != "ZERO_HOURS") throw HttpError{400, "INVALID_EMPLOYMENT_TYPE"};
        if (term != "INDEFINITE" && term != "FIXED_TERM") throw HttpError{400, "INVALID_TERM_TYPE"};
        std::int64_t minutes = 0;
        // weeklyMinutes is optional but, when given, must be an integer from 0 to 3600 (60 hours).
        // PART_TIME then needs more than 0, while ZERO_HOURS may keep 0.
        if (const auto it = ctx.body.find("weeklyMinutes"); it != ctx.body.end()) {
            if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 60 * 60)
                throw HttpError{400, "INVALID_HOURS"};
            minutes = it->get<std::int64_t>();
        }
        if (kind == "PART_TIME" && minutes == 0) throw HttpError{400, "INVALID_HOURS"};
        // The minimum is taken on the start date, not today: an employee aged 19 on startOn gives
        // 883, and a typed "8.50" (850) is refused with BELOW_MINIMUM.
        const std::optional<std::int64_t> minimum = statutoryMinimumCents(birth, start);
        if (!minimum) throw HttpError{422, "TOO_YOUNG"};
        std::int64_t wage = *minimum;
        // Any wageMode other than STATUTORY_MINIMUM, including none at all, requires a typed
        // hourlyWage.
        if (ctx.text("wageMode") != "STATUTORY_MINIMUM") {
            const std::optional<std::int64_t> typed = centsOfText(ctx.text("hourlyWage"));
            if (!typed) throw HttpError{400, "INVALID_WAGE"};
            if (*typed < *minimum) throw HttpError{422, "BELOW_MINIMUM"};
            wage = *typed;
        }
        ctx.db.prepare("INSERT INTO payroll_employees(org_id, full_name, job_title, hourly_wage_cents, status, start_on, term_type, "
                       "employment_type, birth_date, home_address, weekly_minutes, created_at) "
                       "VALUES(?,?,?,?,'DRAFT',?,?,?,?,?,?,?)")
            .bind(1, ctx.org).bind(2, name).bind(3, job).bind(4, wage).bind(5, start.iso()).bind(6, term).bind(7, kind)
            .bind(8, birth.iso()).bind(9, address).bind(10, minutes).bind(11, ctx.svc.nowIso())
            .run();
        ctx.res.status = 201;
        // lastId is read right after the insert so the new DRAFT record can be returned with
        // status 201.
        return employeeById(ctx.db, ctx.org, ctx.db.lastId());
    });

    svc.member("GET", "/staff/employees/{employee}", Roles::figures(), [](Ctx& ctx) -> json {
        return employeeById(ctx.db, ctx.org, ctx.id("employee"));
    });

    // ?side=FRONT|BACK, multipart "file": the copy of the identity document the employer keeps.
    svc.member("POST", "/staff/employees/{employee}/identity-copy", Roles::owner(), [](Ctx& ctx) -> json {
        // side defaults to FRONT. The hire route checks only for the FRONT copy, so BACK is
        // optional. The upload must pass the same signature check the scan uses, but a failure
        // here is 415.
        const Employee e = employeeOf(ctx.db, ctx.org, ctx.id("employee"));
        const std::string side = ctx.query("side").empty() ? std::string("FRONT") : ctx.query("side");
        if (side != "FRONT" && side != "BACK") throw HttpError{400, "INVALID_SIDE"};
        const std::string bytes = uploadedFile(ctx);
        if (!looksLikeImage(bytes)) throw HttpError{415, "NOT_AN_IMAGE"};
        ctx.db.prepare("INSERT OR REPLACE INTO payroll_identity_copies(employee_id, side, bytes, created_at) VALUES(?,?,?,?)")
            .bind(1, e.id).bind(2, side).bindBlob(3, bytes).bind(4, ctx.svc.nowIso())
            .run();
        ctx.res.status = 201;
        return {{"side", side}, {"size", bytes.size()}};
    });

    // The tax data: bsn (nine digits), applyTaxCredit, taxCreditFormOn, previousYearWage ("1234.56").
    svc.member("PUT", "/payroll/employees/{employee}", Roles::owner(), [](Ctx& ctx) -> json {
        // Each field that is present is checked and written on its own, in the order bsn,
        // applyTaxCredit, taxCreditFormOn, previousYearWage. A refusal of a later field leaves the
        // earlier writes in place, and absent fields stay unchanged.
        const Employee e = employeeOf(ctx.db, ctx.org, ctx.id("employee"));
        if (ctx.body.contains("bsn")) {
            const std::string bsn = ctx.text("bsn");
            // The number is sealed with the current key and the plain column is cleared, so
            // storedBsn reads it back only through openText.
            if (!acceptableBsn(bsn)) throw HttpError{422, "INVALID_BSN"};
            ctx.db.prepare("UPDATE payroll_employees SET bsn_sealed = ?, bsn = NULL WHERE id = ?")
                .bind(1, sealText(bsnKey(), bsn)).bind(2, e.id)
                .run();
        }
        if (const auto it = ctx.body.find("applyTaxCredit"); it != ctx.body.end()) {
            if (!it->is_boolean()) throw HttpError{400, "INVALID_TAX_CREDIT"};
            ctx.db.prepare("UPDATE payroll_employees SET apply_tax_credit = ? WHERE id = ?").bind(1, it->get<bool>()).bind(2, e.id).run();
        }
        if (ctx.body.contains("taxCreditFormOn")) {
            const Day on = dayField(ctx, "taxCreditFormOn", "INVALID_DATE");
            ctx.db.prepare("UPDATE payroll_employees SET tax_credit_form_on = ? WHERE id = ?").bind(1, on.iso()).bind(2, e.id).run();
        }
        if (ctx.body.contains("previousYearWage")) {
            const std::optional<std::int64_t> cents = centsOfText(ctx.text("previousYearWage"));
            if (!cents) throw HttpError{400, "INVALID_WAGE"};
            ctx.db.prepare("UPDATE payroll_employees SET previous_year_wage_cents = ? WHERE id = ?").bind(1, *cents).bind(2, e.id).run();
        }
        return employeeById(ctx.db, ctx.org, e.id);
    });

    // DRAFT → ACTIVE, once the citizen service number and the front of the identity document are kept.
    svc.member("POST", "/staff/employees/{employee}/hire", Roles::owner(), [](Ctx& ctx) -> json {
        // Three checks run in order, each failing with 409: the employee is still DRAFT, storedBsn
        // can read a number under the current key, and a FRONT identity copy exists. Only then
        // does the status become ACTIVE, which sick reports, holiday hours and monthly hours
        // require.
        const Employee e = employeeOf(ctx.db, ctx.org, ctx.id("employee"));
        if (e.status != "DRAFT") throw HttpError{409, "NOT_DRAFT"};
        if (!storedBsn(ctx.db, bsnKey(), e.id)) throw HttpError{409, "BSN_MISSING"};
        auto copy = ctx.db.prepare("SELECT 1 FROM payroll_identity_copies WHERE employee_id = ? AND side = 'FRONT'");
        copy.bind(1, e.id);
        if (!copy.step()) throw HttpError{409, "IDENTITY_COPY_MISSING"};
        ctx.db.prepare("UPDATE payroll_employees SET status = 'ACTIVE' WHERE id = ?").bind(1, e.id).run();
        return employeeById(ctx.db, ctx.org, e.id);
    });

    // The employee's payslips, newest month first.
    svc.member("GET", "/payroll/employees/{employee}/slips", Roles::figures(), [](Ctx& ctx) -> json {
        const Employee e = employeeOf(ctx.db, ctx.org, ctx.id("employee"));
        // Slips of draft runs are listed too, with their run's status, ordered by newest month
        // and, within a month, newest slip first.
        auto rows = ctx.db.prepare("SELECT s.id, r.month, r.status, s.hundredths, s.figures FROM payroll_slips s "
                                   "JOIN payroll_runs r ON r.id = s.run_id WHERE r.org_id = ? AND s.employee_id = ? "
                                   "ORDER BY r.month DESC, s.id DESC");
        rows.bind(1, ctx.org).bind(2, e.id);
        json list = json::array();
        while (rows.step()) {
            const json f = json::parse(rows.text(4), nullptr, false);
            const std::int64_t h = rows.integer(3);
            char hours[32];
            // Hundredths of an hour shown as text with two decimals: 12345 gives "123.45".
            std::snprintf(hours, sizeof hours, "%lld.%02lld", static_cast<long long>(h / 100), static_cast<long long>(h % 100));
            list.push_back({{"id", std::to_string(rows.integer(0))},
                            {"month", rows.text(1)},
                            {"status", rows.text(2)},
                            {"hours", hours},
                            {"gross_cents", f.is_object() ? figureOf(f, "gross") : 0},
                            {"net_cents", f.is_object() ? figureOf(f, "net") : 0}});
        }
        return list;
    });

    // The annual statement of a year as PDF; 404 NO_POSTED_MONTHS for a year without posted months.
    svc.member("GET", "/payroll/employees/{employee}/annual/{year}", Roles::owner(), [](Ctx& ctx) -> json {
        // A year outside 2000–2100 gets the same 404 as a year without posted months.
        const std::int64_t year = ctx.id("year");
        if (year < 2000 || year > 2100) throw HttpError{404, "NO_POSTED_MONTHS"};
        const Employee e = employeeOf(ctx.db, ctx.org, ctx.id("employee"));
        // The PDF is written to the response through ctx.bytes, and the route then returns null.
        ctx.bytes(payrollPdf({annualPage(ctx.db, ctx.org, e.id, static_cast<int>(year), bsnKey())}),
                  "application/pdf");
        return nullptr;
    });

    // Every sick case of the business, newest first.
    svc.member("GET", "/payroll/sick-cases", Roles::figures(), [](Ctx& ctx) -> json {
        // ORDER BY starts_on DESC relies on ISO date text sorting the same way as dates; ties go
        // to the newest id.
        auto rows = ctx.db.prepare("SELECT id, employee_id, starts_on, ends_on, cause FROM payroll_sick_cases WHERE org_id = ? "
                                   "ORDER BY starts_on DESC, id DESC");
        rows.bind(1, ctx.org);
        json list = json::array();
        while (rows.step()) list.push_back(sickCaseRecord(ctx.db, rows));
        return list;
    });

    // {"employeeId", "startsOn", "cause"}: an active employee reported sick; one open case at a time.
    svc.member("POST", "/payroll/sick-cases", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const std::int64_t employee = employeeIdOf(ctx);
        if (employeeOf(ctx.db, ctx.org, employee).status != "ACTIVE") throw HttpError{409, "NOT_ACTIVE"};
        const Day first = dayField(ctx, "startsOn", "INVALID_DATE");
        const Day today = dayOf(ctx.svc.now());
        // The first sick day may be at most tomorrow and no earlier than the fixed earliest day in
        // this check. An employee may have only one open case, so a case without ends_on gives 409
        // ALREADY_SICK.
        if (today.plusDays(1) < first || first < Day{2026, 1, 1}) throw HttpError{422, "DATE_OUT_OF_RANGE"};
        const std::string cause = ctx.text("cause");
        if (cause != "ILLNESS" && cause != "WORK_ACCIDENT" && cause != "AGGRESSION") throw HttpError{400, "INVALID_CAUSE"};
        auto open = ctx.db.prepare("SELECT 1 FROM payroll_sick_cases WHERE employee_id = ? AND ends_on IS NULL");
        open.bind(1, employee);
        if (open.step()) throw HttpError{409, "ALREADY_SICK"};
        const std::int64_t id = openSickCase(ctx.db, ctx.org, employee, first, cause, ctx.svc.nowIso());
        // Selects the new case again in the column order sickCaseRecord expects. step() is not
        // checked because the case was just inserted.
        auto row = ctx.db.prepare("SELECT id, employee_id, starts_on, ends_on, cause FROM payroll_sick_cases WHERE id = ?");
        row.bind(1, id);
        row.step();
        ctx.res.status = 201;
        return sickCaseRecord(ctx.db, row);
    });

    // {"lastSickDay"}: closes the case; the steps not due by then no longer apply.
    svc.member("POST", "/payroll/sick-cases/{case}/recovered", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        // Dates are compared as ISO text, so last.iso() < starts orders them as dates. The last
        // sick day may be the start day itself and at most tomorrow.
        auto row = ctx.db.prepare("SELECT id, starts_on, ends_on FROM payroll_sick_cases WHERE id = ? AND org_id = ?");
        row.bind(1, ctx.id("case")).bind(2, ctx.org);
        if (!row.step()) throw HttpError{404, "NOT_FOUND"};
        const std::int64_t id = row.integer(0);
        const std::string starts = row.text(1);
        if (!row.isNull(2)) throw HttpError{409, "ALREADY_CLOSED"};
        const Day last = dayField(ctx, "lastSickDay", "INVALID_DATE");
        if (last.iso() < starts || dayOf(ctx.svc.now()).plusDays(1) < last) throw HttpError{422, "DATE_OUT_OF_RANGE"};
        ctx.db.prepare("UPDATE payroll_sick_cases SET ends_on = ? WHERE id = ?").bind(1, last.iso()).bind(2, id).run();
        // Only unfinished steps due after the last sick day are dropped; ticked steps and steps
        // already due stay. Recovery on day 30 keeps week 1 (day 7) and removes weeks 6, 8, 42 and
        // 52.
        ctx.db.prepare("DELETE FROM payroll_sick_steps WHERE case_id = ? AND done_at IS NULL AND due > ?").bind(1, id).bind(2, last.iso()).run();
        auto again = ctx.db.prepare("SELECT id, employee_id, starts_on, ends_on, cause FROM payroll_sick_cases WHERE id = ?");
        again.bind(1, id);
        again.step();
        return sickCaseRecord(ctx.db, again);
    });

    // One step of a case ticked off.
    svc.member("POST", "/payroll/sick-cases/{case}/steps/{step:text}", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        // Ticking a step off can be repeated. The update touches only an open step, and when
        // nothing changed the step is looked up: an already ticked step still answers done, while
        // an unknown code gives 404. The code is the raw path segment, compared as it is.
        auto row = ctx.db.prepare("SELECT id FROM payroll_sick_cases WHERE id = ? AND org_id = ?");
        row.bind(1, ctx.id("case")).bind(2, ctx.org);
        if (!row.step()) throw HttpError{404, "NOT_FOUND"};
        const std::int64_t id = row.integer(0);
        ctx.db.prepare("UPDATE payroll_sick_steps SET done_at = ? WHERE case_id = ? AND code = ? AND done_at IS NULL")
            .bind(1, dayOf(ctx.svc.now()).iso()).bind(2, id).bind(3, ctx.segment("step"))
            .run();
        if (ctx.db.changes() == 0) {
            auto done = ctx.db.prepare("SELECT 1 FROM payroll_sick_steps WHERE case_id = ? AND code = ?");
            done.bind(1, id).bind(2, ctx.segment("step"));
            if (!done.step()) throw HttpError{404, "NOT_FOUND"};
        }
        return {{"code", ctx.segment("step")}, {"done", true}};
    });

    // Hours worked on public holidays, with the day off's deadline.
    svc.member("GET", "/payroll/holiday-hours", Roles::figures(), [](Ctx& ctx) -> json {
        // Hours go out as a decimal number of hours made from the stored hundredths. Each row's
        // deadline is computed from its holiday date when the list is read.
        auto rows = ctx.db.prepare("SELECT employee_id, holiday_date, hundredths, given_on FROM payroll_holiday_hours "
                                   "WHERE org_id = ? ORDER BY holiday_date, id");
        rows.bind(1, ctx.org);
        json list = json::array();
        while (rows.step())
            list.push_back({{"employee_id", std::to_string(rows.integer(0))},
                            {"holiday_date", rows.text(1)},
                            {"hours", static_cast<double>(rows.integer(2)) / 100.0},
                            {"deadline", holidayDeadline(rows.text(1))},
                            {"given_on", rows.isNull(3) ? json(nullptr) : json(rows.text(3))}});
        return list;
    });

    // {"employeeId", "holidayDate", "hours"}: hours an active employee worked on a public holiday.
    svc.member("POST", "/payroll/holiday-hours", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const std::int64_t employee = employeeIdOf(ctx);
        if (employeeOf(ctx.db, ctx.org, employee).status != "ACTIVE") throw HttpError{409, "NOT_ACTIVE"};
        const Day day = dayField(ctx, "holidayDate", "INVALID_DATE");
        const auto& holidays = publicHolidays();
        if (std::find(holidays.begin(), holidays.end(), day.iso()) == holidays.end()) throw HttpError{422, "NOT_A_PUBLIC_HOLIDAY"};
        const auto it = ctx.body.find("hours");
        if (it == ctx.body.end() || !it->is_number() || it->get<double>() <= 0 || it->get<double>() > 24)
            throw HttpError{400, "INVALID_HOURS"};
        // hours must be a JSON number above 0 and at most 24, and it is rounded to hundredths: 7.5
        // gives 750, 7.333 gives 733.
        const auto hundredths = static_cast<std::int64_t>(it->get<double>() * 100 + 0.5);
        // A second report for the same employee and holiday replaces only the hours; given_on
        // keeps its value.
        ctx.db.prepare("INSERT INTO payroll_holiday_hours(org_id, employee_id, holiday_date, hundredths) VALUES(?,?,?,?) "
                       "ON CONFLICT(employee_id, holiday_date) DO UPDATE SET hundredths = excluded.hundredths")
            .bind(1, ctx.org).bind(2, employee).bind(3, day.iso()).bind(4, hundredths)
            .run();
        ctx.res.status = 201;
        return {{"employee_id", std::to_string(employee)}, {"holiday_date", day.iso()}, {"deadline", holidayDeadline(day.iso())},
                {"given_on", nullptr}};
    });

    // {"employeeId", "holidayDate"}: a day off was given for the hours worked on that holiday.
    svc.member("POST", "/payroll/holiday-time-off", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        // The employee's status is not checked here. Zero changed rows means either no such
        // holiday hours or a day off already given, and both answer 404.
        const std::int64_t employee = employeeIdOf(ctx);
        const Day day = dayField(ctx, "holidayDate", "INVALID_DATE");
        // Once given_on is set, monthExtras stops counting these hours toward the holiday
        // supplement.
        ctx.db.prepare("UPDATE payroll_holiday_hours SET given_on = ? WHERE employee_id = ? AND holiday_date = ? AND given_on IS NULL")
            .bind(1, dayOf(ctx.svc.now()).iso()).bind(2, employee).bind(3, day.iso())
            .run();
        if (ctx.db.changes() == 0) throw HttpError{404, "NOT_FOUND"};
        return {{"employee_id", std::to_string(employee)}, {"holiday_date", day.iso()}, {"given_on", dayOf(ctx.svc.now()).iso()}};
    });

    // {"employeeId", "month", "hours"}: the hours an active employee worked in a month (0 clears them).
    svc.member("PUT", "/payroll/hours", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        // hours is a JSON number from 0 to 744 (31 days of 24 hours), stored as rounded
        // hundredths. A month whose run is POSTED is refused with 409.
        const std::int64_t employee = employeeIdOf(ctx);
        if (employeeOf(ctx.db, ctx.org, employee).status != "ACTIVE") throw HttpError{409, "NOT_ACTIVE"};
        const std::string month = ctx.text("month");
        if (!validMonthText(month)) throw HttpError{400, "INVALID_MONTH"};
        const auto it = ctx.body.find("hours");
        if (it == ctx.body.end() || !it->is_number() || it->get<double>() < 0 || it->get<double>() > 744)
            throw HttpError{400, "INVALID_HOURS"};
        auto posted = ctx.db.prepare("SELECT 1 FROM payroll_runs WHERE org_id = ? AND month = ? AND status = 'POSTED'");
        posted.bind(1, ctx.org).bind(2, month);
        if (posted.step()) throw HttpError{409, "MONTH_POSTED"};
        const auto hundredths = static_cast<std::int64_t>(it->get<double>() * 100 + 0.5);
        ctx.db.prepare("INSERT OR REPLACE INTO payroll_hours(employee_id, month, hundredths) VALUES(?,?,?)")
            .bind(1, employee).bind(2, month).bind(3, hundredths)
            .run();
        return {{"employee_id", std::to_string(employee)}, {"month", month}, {"hundredths", hundredths}};
    });

    // A month's extras of the whole business.
    svc.member("GET", "/payroll/inputs/{month:text}", Roles::figures(), [](Ctx& ctx) -> json {
        const std::string month = ctx.segment("month");
        // A path that names no month names nothing, as a wrong id does.
        if (!validMonthText(month)) throw HttpError{404, "NOT_FOUND"};
        auto rows = ctx.db.prepare("SELECT employee_id, kind, allowance_id, quantity FROM payroll_inputs WHERE org_id = ? AND month = ? "
                                   "ORDER BY employee_id, kind, allowance_id");
        rows.bind(1, ctx.org).bind(2, month);
        json list = json::array();
        while (rows.step()) {
            json item = {{"employee_id", std::to_string(rows.integer(0))}, {"kind", rows.text(1)}, {"quantity", rows.integer(3)}};
            // allowance_id is shown only on ALLOWANCE rows; TRAVEL rows are stored with
            // allowance_id 0 by PUT /payroll/inputs.
            if (rows.text(1) == "ALLOWANCE") item["allowance_id"] = std::to_string(rows.integer(2));
            list.push_back(item);
        }
        return list;
    });

    // {"employeeId", "month", "kind": "TRAVEL", "quantity"}: one month's quantity (0 clears it). The
    // business's own allowances are defined with the payroll settings; a month's allowance is not
    // taken here.
    svc.member("PUT", "/payroll/inputs", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        // Only TRAVEL is taken. The quantity is a whole number of kilometres from 0 to 100'000,
        // and 0 deletes the month's row instead of storing a zero. A POSTED month is refused just
        // as in PUT /payroll/hours.
        const std::int64_t employee = employeeIdOf(ctx);
        const std::string month = ctx.text("month");
        if (!validMonthText(month)) throw HttpError{400, "INVALID_MONTH"};
        if (ctx.text("kind") != "TRAVEL") throw HttpError{422, "UNKNOWN_KIND"};
        const auto it = ctx.body.find("quantity");
        if (it == ctx.body.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 100'000)
            throw HttpError{400, "INVALID_QUANTITY"};
        auto posted = ctx.db.prepare("SELECT 1 FROM payroll_runs WHERE org_id = ? AND month = ? AND status = 'POSTED'");
        posted.bind(1, ctx.org).bind(2, month);
        if (posted.step()) throw HttpError{409, "MONTH_POSTED"};
        // A non-zero quantity is written with allowance_id 0, which GET /payroll/inputs never
        // shows for TRAVEL rows.
        const std::int64_t quantity = it->get<std::int64_t>();
        if (quantity == 0)
            ctx.db.prepare("DELETE FROM payroll_inputs WHERE employee_id = ? AND month = ? AND kind = 'TRAVEL'")
                .bind(1, employee).bind(2, month)
                .run();
        else
            ctx.db.prepare("INSERT OR REPLACE INTO payroll_inputs(org_id, employee_id, month, kind, allowance_id, quantity) "
                           "VALUES(?,?,?,'TRAVEL',0,?)")
                .bind(1, ctx.org).bind(2, employee).bind(3, month).bind(4, quantity)
                .run();
        return {{"employee_id", std::to_string(employee)}, {"month", month}, {"kind", "TRAVEL"}, {"quantity", quantity}};
    });
}

}  // namespace quorvel::service
