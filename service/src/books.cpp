/*
 * Keeps the double-entry books of one business. It turns instants into days in Central European
 * time and seeds a Dutch chart of accounts. Every entry is written through Journal::add, which
 * caches the org's accounts and filed VAT periods when constructed and refuses a posted entry
 * dated inside a filed quarter. Only lines flagged booked count in the ledgers, the trial balance
 * and the quarterly VAT return, and postDraft sets that flag and then books the depreciation of
 * the invoice's assets. Filing a quarter posts its closing entry onto 1530 before recording the
 * filing, because once filed no entry dated in the quarter can be posted.
 */
#include "books.h"
#include "vat_extras.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace quorvel::service {

// ---------------------------------------------------------------------------------------------
// Days and quarters

namespace {

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Month m must be 1 to 12; February has 29 days in a leap year.
int daysIn(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 and back (the civil-calendar algorithms of H. Hinnant).
std::int64_t toSerial(const Day& d) {
    // Counts from March so the leap day falls last: January and February belong to the year
    // before. Trace for 1970-01-01: y = 1969, era 4, yoe 369, doy (153 × 10 + 2) / 5 = 306, doe
    // 135080, and 4 × 146097 + 135080 − 719468 = 0.
    const int y = d.year - (d.month <= 2);
    // The era is rounded down for negative years, so yoe stays within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

Day fromSerial(std::int64_t z) {
    // Shifts serial 0 back to the start of the March-based era, then undoes toSerial step by step.
    // Serial 0 gives doe 135080, yoe 369, doy 306, mp 10, day 1, month 1, and year 1969 + 1 =
    // 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March: 0..9 are March to December, 10 and 11 January and February of
    // the next year, hence the + (m <= 2) on the year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return Day{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

}  // namespace

std::string Day::iso() const {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// Goes through the serial, so month ends, year ends and leap days come out right; days may be
// negative.
Day Day::plusDays(int days) const { return fromSerial(toSerial(*this) + days); }
std::int64_t Day::serial() const { return toSerial(*this); }
// Monday is 0 and Sunday 6; the second modulo keeps days before the epoch in range, as serial −1
// gives 2, a Wednesday.
int Day::weekday() const { return static_cast<int>(((toSerial(*this) + 3) % 7 + 7) % 7); }  // 1970-01-01 was a Thursday

std::optional<Day> parseDay(const std::string& text) {
    // Only exactly yyyy-mm-dd with digits in every other place, so the stoi calls below cannot
    // fail.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const Day d{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
    // Years before 1900 and days past the month's end, such as February 29 of a year that isn't
    // leap, are refused.
    if (d.year < 1900 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysIn(d.year, d.month)) return std::nullopt;
    return d;
}

namespace {

// Division rounded towards minus infinity: floorDivide(−1, 86400) is −1, not 0, so an instant just
// before the epoch falls on the day before.
std::int64_t floorDivide(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The last Sunday of a month (weekday 6), going back from its last day.
Day lastSunday(int year, int month) {
    const Day last{year, month, daysIn(year, month)};
    // weekday() + 1 modulo 7 is how many days the last day lies past a Sunday: 0 if it is one, 3
    // for a Wednesday (2).
    return last.plusDays(-((last.weekday() + 1) % 7));
}

}  // namespace

Day dayOf(std::chrono::system_clock::time_point t) {
    const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    // The year comes from the UTC day; near New Year that can be the old year, which doesn't
    // change the test below, since summer time ends in October.
    const int year = fromSerial(floorDivide(seconds, 86400)).year;
    const auto at1utc = [](const Day& d) { return d.serial() * 86400 + 3600; };
    // Summer time runs from 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday
    // of October; inside it the local day is UTC plus two hours, otherwise plus one.
    const bool summer = seconds >= at1utc(lastSunday(year, 3)) && seconds < at1utc(lastSunday(year, 10));
    // Example: 22:30 UTC on a summer day is 00:30 local, so the next day is returned.
    return fromSerial(floorDivide(seconds + (summer ? 2 : 1) * 3600, 86400));
}

std::string dayOfInstant(const std::string& isoInstant) {
    // An instant parseIsoTime can't read falls back to its first ten characters, taken as the day.
    if (const auto at = parseIsoTime(isoInstant)) return dayOf(*at).iso();
    return isoInstant.substr(0, 10);
}

Quarter quarterOf(const Day& day) {
    // Month 5 gives quarter 2 and lastMonth 6, so the quarter runs from the first of month 4 to
    // the 30th of month 6.
    const int number = (day.month - 1) / 3 + 1;
    const int lastMonth = number * 3;
    return {Day{day.year, lastMonth - 2, 1}, Day{day.year, lastMonth, daysIn(day.year, lastMonth)}, number};
}

// ---------------------------------------------------------------------------------------------
// Chart of accounts and VAT codes

const std::map<std::string, std::string>& vatCodes() {
    // Each VAT code a journal line may carry, mapped to the box of the Dutch return it reports in;
    // Journal::add refuses a code not listed here and vatPeriod skips one.
    static const std::map<std::string, std::string> codes = {
        {"S21", "1a"},           {"S9", "1b"},      {"S_OTHER", "1c"},   {"PRIVATE", "1d"},
        {"S0", "1e"},            {"REVERSE_CHARGE", "2a"}, {"EXPORT", "3a"}, {"EU_SUPPLY", "3b"},
        {"IMPORT", "4a"},        {"EU_PURCHASE", "4b"}, {"INPUT", "5b"}};
    return codes;
}

namespace {

// One account of the chart. Among the purposes the code acts on: RESULT_CARRIED receives earlier
// years' result, VAT_DUE and VAT_INPUT feed the VAT return and its quarterly closing, and BANK is
// left out of a bank line's booked accounts.
struct ChartAccount {
    const char* code;
    const char* nl;
    const char* en;
    const char* ar;
    // isBalanceKind splits the kinds into those carried forward for good and those restarted each
    // financial year.
    const char* kind;
    const char* purpose;  // nullptr: none
};

// A chart for a Dutch small business, numbered in the usual classes: 0 fixed assets and equity,
// 1 money, receivables, payables and VAT, 4 and 6 costs, 7 cost of sales, 8 revenue; 0200–0289 hold
// business assets that are written off over their months.
const ChartAccount kChart[] = {
    {"0100", "Inventaris", "Equipment and fittings", "المعدات والتجهيزات", "ASSET", nullptr},
    {"0200", "Machines en apparatuur", "Machinery and appliances", "الآلات والأجهزة", "ASSET", nullptr},
    {"0210", "Computers en software", "Computers and software", "الحواسيب والبرمجيات", "ASSET", nullptr},
    {"0220", "Vervoermiddelen", "Vehicles", "وسائل النقل", "ASSET", nullptr},
    {"0500", "Ondernemingsvermogen", "Owner's capital", "رأس مال المالك", "EQUITY", "RESULT_CARRIED"},
    {"0510", "Privéopnamen", "Owner's drawings", "المسحوبات الشخصية", "EQUITY", nullptr},
    {"0520", "Privéstortingen", "Owner's contributions", "إيداعات المالك", "EQUITY", nullptr},
    {"0700", "Lening", "Loan", "قرض", "LIABILITY", nullptr},
    {"1000", "Kas", "Cash", "الصندوق النقدي", "ASSET", "CASH"},
    {"1100", "Bank", "Bank", "البنك", "ASSET", "BANK"},
    {"1150", "Kruisposten pin en online", "Card and online receipts in transit",
     "مقبوضات البطاقات والإنترنت قيد التحويل", "ASSET", "CARD_RECEIPTS"},
    {"1300", "Debiteuren", "Trade receivables", "الذمم المدينة", "ASSET", "RECEIVABLES"},
    {"1510", "Te betalen btw hoog tarief", "VAT payable, standard rate", "ضريبة القيمة المضافة المستحقة بالنسبة العامة",
     "LIABILITY", "VAT_DUE"},
    {"1511", "Te betalen btw laag tarief", "VAT payable, reduced rate", "ضريبة القيمة المضافة المستحقة بالنسبة المخفضة",
     "LIABILITY", "VAT_DUE"},
    {"1512", "Te betalen btw verlegd en import", "VAT payable, reverse-charged",
     "ضريبة القيمة المضافة المستحقة بالتحويل العكسي", "LIABILITY", "VAT_DUE"},
    {"1520", "Voorbelasting", "Input VAT", "ضريبة المدخلات", "ASSET", "VAT_INPUT"},
    {"1530", "Af te dragen btw (aangifte)", "VAT return balance", "رصيد إقرار ضريبة القيمة المضافة", "LIABILITY",
     "VAT_SETTLEMENT"},
    {"1600", "Crediteuren", "Trade payables", "الذمم الدائنة", "LIABILITY", "PAYABLES"},
    {"4000", "Huur", "Rent", "الإيجار", "EXPENSE", nullptr},
    {"4100", "Gas, water en licht", "Energy and water", "الطاقة والمياه", "EXPENSE", nullptr},
    {"4200", "Verzekeringen", "Insurance", "التأمين", "EXPENSE", nullptr},
    {"4300", "Kantoorkosten", "Office costs", "مصاريف المكتب", "EXPENSE", nullptr},
    {"4400", "Reclame en verkoopkosten", "Advertising and selling costs", "الإعلان ومصاريف البيع", "EXPENSE", nullptr},
    {"4500", "Autokosten", "Car costs", "مصاريف السيارة", "EXPENSE", nullptr},
    {"4600", "Bankkosten", "Bank charges", "الرسوم البنكية", "EXPENSE", nullptr},
    {"4800", "Afschrijvingen", "Depreciation", "الإهلاك", "EXPENSE", nullptr},
    {"4900", "Overige kosten", "Other costs", "مصاريف أخرى", "EXPENSE", nullptr},
    {"6000", "Inkoop levensmiddelen", "Food purchases", "مشتريات المواد الغذائية", "EXPENSE", nullptr},
    {"6100", "Algemene kosten", "General costs", "مصاريف عامة", "EXPENSE", nullptr},
    {"6300", "Huisvesting en energie", "Premises and energy", "السكن والطاقة", "EXPENSE", nullptr},
    {"7000", "Inkoop grondstoffen en goederen", "Purchases of materials and goods", "مشتريات المواد والبضائع",
     "EXPENSE", nullptr},
    {"8000", "Omzet hoog tarief (21%)", "Sales, standard rate (21%)", "المبيعات بالنسبة العامة (21%)", "REVENUE",
     nullptr},
    {"8010", "Omzet laag tarief (9%)", "Sales, reduced rate (9%)", "المبيعات بالنسبة المخفضة (9%)", "REVENUE", nullptr},
    {"8020", "Omzet 0% en vrijgesteld", "Sales at 0% and exempt", "المبيعات بنسبة 0% والمعفاة", "REVENUE", nullptr},
    {"8100", "Omzet binnen de EU", "Supplies to EU countries", "المبيعات داخل الاتحاد الأوروبي", "REVENUE", nullptr},
    {"8200", "Omzet buiten de EU", "Exports outside the EU", "الصادرات خارج الاتحاد الأوروبي", "REVENUE", nullptr},
};

// Journal::add caps each line and each running total per side at this value, so adding one more
// capped line to a capped total still fits in int64.
constexpr std::int64_t kMaxCents = 1'000'000'000'000'000;  // ten trillion euros: no sum can overflow

// Balance accounts open with their whole history; revenue and expense accounts only with this
// financial year's lines.
bool isBalanceKind(const std::string& kind) { return kind == "ASSET" || kind == "LIABILITY" || kind == "EQUITY"; }

}  // namespace

void seedChart(Store& db, std::int64_t org) {
    // OR IGNORE lets seeding run again for an org: rows the table's uniqueness rules refuse are
    // skipped without an error.
    auto insert = db.prepare("INSERT OR IGNORE INTO accounts(org_id, code, name_nl, name_en, name_ar, kind, purpose) "
                             "VALUES(?,?,?,?,?,?,?)");
    for (const auto& a : kChart) {
        insert.reset().bind(1, org).bind(2, a.code).bind(3, a.nl).bind(4, a.en).bind(5, a.ar).bind(6, a.kind);
        if (a.purpose) insert.bind(7, a.purpose);
        insert.run();
    }
}

// ---------------------------------------------------------------------------------------------
// The journal

Journal::Journal(Store& db, std::int64_t org, std::string now)
    : db_(db),
      org_(org),
      now_(std::move(now)),
      insertEntry_(db.prepare("INSERT INTO journal_entries(org_id, entry_date, status, source, memo, document_id, "
                              "reversal_of, created_at) VALUES(?,?,?,?,?,?,?,?)")),
      insertLine_(db.prepare("INSERT INTO journal_lines(entry_id, org_id, account_id, entry_date, booked, debit_cents, "
                             "credit_cents, vat_code, memo) VALUES(?,?,?,?,?,?,?,?,?)")) {
    // Accounts are read once, code to id and purpose; an account added after the Journal is made
    // stays unknown to it.
    auto accounts = db.prepare("SELECT code, id, COALESCE(purpose, '') FROM accounts WHERE org_id = ?");
    accounts.bind(1, org);
    while (accounts.step()) accounts_[accounts.text(0)] = {accounts.integer(1), accounts.text(2)};
    // The filed VAT periods, first and last days as ISO text, both included; recordVatFiling adds
    // a new one through noteFiled.
    auto filed = db.prepare("SELECT period_start, period_end FROM vat_filings WHERE org_id = ?");
    filed.bind(1, org);
    while (filed.step()) filed_.emplace_back(filed.text(0), filed.text(1));
}

std::int64_t Journal::accountId(const std::string& code) const {
    const auto it = accounts_.find(code);
    // An unknown code is 422 UNKNOWN_ACCOUNT, for a posted entry and a draft alike.
    if (it == accounts_.end()) throw HttpError{422, "UNKNOWN_ACCOUNT"};
    return it->second.id;
}

void Journal::checkOpen(const std::string& date) const {
    // ISO days compare as text, so first <= date <= last tests the day against each filed period
    // with both ends included; a hit is 409 PERIOD_FILED.
    for (const auto& [first, last] : filed_)
        if (first <= date && date <= last) throw HttpError{409, "PERIOD_FILED"};
}

// The same test as checkOpen without throwing, for callers that move an amount to another day
// instead of failing.
bool Journal::isOpen(const std::string& date) const {
    for (const auto& [first, last] : filed_)
        if (first <= date && date <= last) return false;
    return true;
}

std::int64_t Journal::add(const EntryIn& entry) {
    // Every check runs before the first insert, so a refused entry writes nothing.
    if (!parseDay(entry.date)) throw HttpError{400, "INVALID_DATE"};
    if (entry.status != "DRAFT" && entry.status != "POSTED") throw HttpError{400, "INVALID_STATUS"};
    // With one side per line, fewer than two lines can't balance.
    if (entry.lines.size() < 2) throw HttpError{400, "TOO_FEW_LINES"};
    std::int64_t debit = 0, credit = 0;
    for (const auto& line : entry.lines) {
        // One side per line, in whole cents, never negative.
        if (line.debitCents < 0 || line.creditCents < 0 || line.debitCents > kMaxCents || line.creditCents > kMaxCents ||
            (line.debitCents == 0) == (line.creditCents == 0))
            throw HttpError{400, "INVALID_AMOUNT"};
        // Called only for its 422 on an unknown code.
        accountId(line.code);
        if (!line.vatCode.empty() && !vatCodes().count(line.vatCode)) throw HttpError{422, "UNKNOWN_VAT_CODE"};
        debit += line.debitCents;
        credit += line.creditCents;
        // Checked after each line: each total is at most kMaxCents before a line of at most
        // kMaxCents is added, so the sum never overflows.
        if (debit > kMaxCents || credit > kMaxCents) throw HttpError{400, "INVALID_AMOUNT"};
    }
    // Debits must equal credits to the cent.
    if (debit != credit) throw HttpError{400, "UNBALANCED_ENTRY"};
    // Only a posted entry is held to the filed periods; a draft may be dated in one, and postDraft
    // checks again when it is posted.
    if (entry.status == "POSTED") checkOpen(entry.date);

    insertEntry_.reset().bind(1, org_).bind(2, entry.date).bind(3, entry.status).bind(8, now_);
    if (!entry.source.empty()) insertEntry_.bind(4, entry.source);
    if (!entry.memo.empty()) insertEntry_.bind(5, entry.memo);
    insertEntry_.bind(6, entry.documentId).bind(7, entry.reversalOf);
    insertEntry_.run();
    // The new entry's id, from the insert just run.
    const std::int64_t id = db_.lastId();
    // Lines of a posted entry are booked and count in every report; a draft's lines are stored but
    // not booked.
    const bool booked = entry.status == "POSTED";
    for (const auto& line : entry.lines) {
        insertLine_.reset().bind(1, id).bind(2, org_).bind(3, accountId(line.code)).bind(4, entry.date).bind(5, booked)
            .bind(6, line.debitCents).bind(7, line.creditCents);
        if (!line.vatCode.empty()) insertLine_.bind(8, line.vatCode);
        if (!line.memo.empty()) insertLine_.bind(9, line.memo);
        insertLine_.run();
    }
    return id;
}

// ---------------------------------------------------------------------------------------------
// Reading the books

namespace {

// JSON text written straight into a string: the journal and the ledgers can run to a hundred
// thousand lines, and building a JSON tree of them first costs more than the query.
class JsonText {
public:
    // The text built so far; callers write every comma, brace and bracket themselves through raw.
    std::string out;

    JsonText& raw(std::string_view text) {
        out.append(text);
        return *this;
    }
    JsonText& str(std::string_view text) {
        static constexpr char hex[] = "0123456789abcdef";
        out.push_back('"');
        std::size_t run = 0;  // start of the stretch that needs no escape
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto u = static_cast<unsigned char>(text[i]);
            if (u >= 0x20 && u != '"' && u != '\\') continue;
            out.append(text.substr(run, i - run));
            if (u < 0x20) {
                const char escaped[] = {'\\', 'u', '0', '0', hex[u >> 4], hex[u & 15]};
                out.append(escaped, sizeof escaped);
            } else {
                const char escaped[] = {'\\', static_cast<char>(u)};
                out.append(escaped, sizeof escaped);
            }
            run = i + 1;
        }
        // The tail after the last escaped byte.
        out.append(text.substr(run));
        out.push_back('"');
        return *this;
    }
    JsonText& key(std::string_view name) { return str(name).raw(":"); }
    JsonText& num(std::int64_t value) {
        // 24 bytes hold any int64 in decimal: at most 19 digits and a sign.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        return raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
};

// The account name in the language asked for with ?lang= (Dutch unless "en" or "ar").
std::string language(const Ctx& ctx) {
    // Any other value, absent included, gives Dutch.
    const std::string lang = ctx.query("lang");
    return lang == "en" || lang == "ar" ? lang : "nl";
}
// Refers to parameter ?1, so every query that embeds it binds the language first and numbers its
// other parameters from ?2.
constexpr const char* kName = "CASE ?1 WHEN 'en' THEN a.name_en WHEN 'ar' THEN a.name_ar ELSE a.name_nl END";

struct Period {
    Day from;
    Day to;
};

// ?from=&to= (both days, from not after to); 400 INVALID_PERIOD otherwise.
Period period(const Ctx& ctx) {
    const auto from = parseDay(ctx.query("from"));
    const auto to = parseDay(ctx.query("to"));
    // Compared as ISO text, so from and to may be the same day.
    if (!from || !to || to->iso() < from->iso()) throw HttpError{400, "INVALID_PERIOD"};
    return {*from, *to};
}

// The financial year is the calendar year of the period's first day.
std::string yearStart(const Day& day) { return Day{day.year, 1, 1}.iso(); }

// The result (debit minus credit) of all revenue and expense lines before `before`: what earlier
// financial years carried into equity.
std::int64_t carriedResult(Store& db, std::int64_t org, const std::string& before) {
    // Debit minus credit, so a profit is negative: revenue credited 500.00 and costs debited
    // 300.00 give −20000 cents, which added to the RESULT_CARRIED opening raises its credit
    // balance.
    auto row = db.prepare("SELECT COALESCE(SUM(l.debit_cents - l.credit_cents), 0) FROM journal_lines l "
                          "JOIN accounts a ON a.id = l.account_id "
                          "WHERE l.org_id = ? AND l.booked = 1 AND l.entry_date < ? AND a.kind IN ('REVENUE', 'EXPENSE')");
    row.bind(1, org).bind(2, before);
    row.step();
    return row.integer(0);
}

// For each account of the org in code order: opening balance on the first day, the period's debits
// and credits, and closing balance, all debit-positive, so a credit balance is negative.
json trialBalance(Store& db, std::int64_t org, const Period& p, const std::string& lang) {
    const std::string from = p.from.iso(), to = p.to.iso(), year = yearStart(p.from);
    // One pass over the booked lines up to the end day, grouped by account: everything before the
    // first day (for balance accounts), the part of it in this financial year (for revenue and
    // expense accounts), and the movements of the period.
    auto rows = db.prepare(std::string("WITH m AS (SELECT account_id, "
                                       "SUM(CASE WHEN entry_date < ?2 THEN debit_cents - credit_cents ELSE 0 END) AS before_all, "
                                       "SUM(CASE WHEN entry_date < ?2 AND entry_date >= ?3 THEN debit_cents - credit_cents ELSE 0 END) AS before_year, "
                                       "SUM(CASE WHEN entry_date >= ?2 THEN debit_cents ELSE 0 END) AS debit, "
                                       "SUM(CASE WHEN entry_date >= ?2 THEN credit_cents ELSE 0 END) AS credit "
                                       "FROM journal_lines WHERE org_id = ?5 AND booked = 1 AND entry_date <= ?4 "
                                       "GROUP BY account_id) "
                                       "SELECT a.code, ") + kName + ", a.kind, COALESCE(a.purpose, ''), "
                           "COALESCE(m.before_all, 0), COALESCE(m.before_year, 0), COALESCE(m.debit, 0), COALESCE(m.credit, 0) "
                           "FROM accounts a LEFT JOIN m ON m.account_id = a.id WHERE a.org_id = ?5 ORDER BY a.code");
    // ?1 is the language for kName, ?2 the first day, ?3 the year start, ?4 the last day, ?5 the
    // org.
    rows.bind(1, lang).bind(2, from).bind(3, year).bind(4, to).bind(5, org);
    // Only years before the period's own financial year are carried; this year's earlier result
    // stays in the openings of the revenue and expense accounts.
    const std::int64_t carried = carriedResult(db, org, year);
    json accounts = json::array();
    while (rows.step()) {
        const std::string kind = rows.text(2);
        // Balance accounts open with all earlier lines, revenue and expense accounts with those
        // from 1 January of the first day's year only. Example: for a period starting in April, an
        // expense account opens with January to March.
        std::int64_t opening = isBalanceKind(kind) ? rows.integer(4) : rows.integer(5);
        if (rows.text(3) == "RESULT_CARRIED") opening += carried;
        const std::int64_t debit = rows.integer(6), credit = rows.integer(7);
        // Accounts with no opening and no movement are left out.
        if (opening == 0 && debit == 0 && credit == 0) continue;
        accounts.push_back({{"code", rows.text(0)},
                            {"name", rows.text(1)},
                            {"kind", kind},
                            {"openingCents", opening},
                            {"debitCents", debit},
                            {"creditCents", credit},
                            {"closingCents", opening + debit - credit}});
    }
    return {{"from", from}, {"to", to}, {"accounts", accounts}};
}

// The months of a period, each clipped to the period, the last `maxMonths` of them, with each
// month's revenue (credit minus debit of the revenue accounts), costs (debit minus credit of the
// expense accounts) and result (revenue minus costs): the movements the trial balance of that
// month shows for those accounts, in one pass over the booked lines.
constexpr int kMaxProfitMonths = 24;

json profitByMonth(Store& db, std::int64_t org, const Period& p) {
    // One calendar month clipped to the period, with its sums in cents.
    struct Month {
        Day first, last;
        std::int64_t revenue = 0, costs = 0;
    };
    std::vector<Month> months;
    // Steps from the period's first day to the first of each following month until past the last
    // day.
    for (Day start = p.from; !(p.to < start);) {
        const Day next = start.month == 12 ? Day{start.year + 1, 1, 1} : Day{start.year, start.month + 1, 1};
        const Day monthEnd = next.plusDays(-1);
        // Example: the 15th of month 3 to the 10th of month 5 gives the 15th to the 31st of month
        // 3, all of month 4, and the 1st to the 10th of month 5.
        months.push_back({start, p.to < monthEnd ? p.to : monthEnd});
        start = next;
    }
    // Only the latest kMaxProfitMonths are kept, so a 30-month period reports its last 24.
    if (months.size() > kMaxProfitMonths) months.erase(months.begin(), months.end() - kMaxProfitMonths);
    json out = json::array();
    if (!months.empty()) {
        auto rows = db.prepare("SELECT substr(l.entry_date, 1, 7), a.kind, "
                               "COALESCE(SUM(l.credit_cents - l.debit_cents), 0) FROM journal_lines l "
                               "JOIN accounts a ON a.id = l.account_id "
                               "WHERE l.org_id = ? AND l.booked = 1 AND l.entry_date BETWEEN ? AND ? "
                               "AND a.kind IN ('REVENUE', 'EXPENSE') GROUP BY 1, 2");
        // Queries from the first kept month's clipped start, so dropped months and days before the
        // period add nothing.
        rows.bind(1, org).bind(2, months.front().first.iso()).bind(3, p.to.iso());
        while (rows.step()) {
            const std::string month = rows.text(0);
            for (Month& m : months) {
                // Rows match on the yyyy-mm of the month's first day; each month appears once, so
                // at most one Month takes each row.
                if (m.first.iso().substr(0, 7) != month) continue;
                // The SQL sum is credit minus debit: revenue keeps it, costs flip it, so costs
                // read debit minus credit.
                if (rows.text(1) == "REVENUE") m.revenue += rows.integer(2);
                else m.costs -= rows.integer(2);
            }
        }
    }
    // Months with no booked lines still appear, with zeros.
    for (const Month& m : months)
        out.push_back({{"from", m.first.iso()},
                       {"to", m.last.iso()},
                       {"revenueCents", m.revenue},
                       {"costsCents", m.costs},
                       {"resultCents", m.revenue - m.costs}});
    return {{"from", p.from.iso()}, {"to", p.to.iso()}, {"months", out}};
}

// Writes the journal of the period straight as JSON text: entries not in draft, so posted and
// reversed ones, in date and id order, each with its lines and its total.
std::string journalText(Store& db, std::int64_t org, const Period& p, const std::string& lang) {
    auto rows = db.prepare(std::string("SELECT e.id, e.entry_date, e.source, e.memo, e.status, e.document_id, "
                                       "a.code, ") + kName + ", l.debit_cents, l.credit_cents, l.vat_code "
                           "FROM journal_entries e JOIN journal_lines l ON l.entry_id = e.id "
                           "JOIN accounts a ON a.id = l.account_id "
                           "WHERE e.org_id = ?2 AND e.status <> 'DRAFT' AND e.entry_date BETWEEN ?3 AND ?4 "
                           "ORDER BY e.entry_date, e.id, l.id");
    // ?1 is the language for kName, then the org and the first and last day.
    rows.bind(1, lang).bind(2, org).bind(3, p.from.iso()).bind(4, p.to.iso());
    JsonText j;
    j.raw("{").key("from").str(p.from.iso()).raw(",").key("to").str(p.to.iso()).raw(",").key("journals").raw("[");
    // current is the entry whose lines are open, −1 before the first row; total sums that entry's
    // debits.
    std::int64_t current = -1, total = 0;
    // Ends an open entry's line list and writes its total; does nothing before the first entry.
    auto close = [&] {
        if (current < 0) return;
        j.raw("],").key("totalCents").num(total).raw("}");
    };
    while (rows.step()) {
        const std::int64_t id = rows.integer(0);
        // Rows come ordered by entry, so a new id means the previous entry is complete; the
        // grouping relies on that ORDER BY.
        if (id != current) {
            close();
            if (current >= 0) j.raw(",");
            current = id;
            total = 0;
            j.raw("{").key("id").num(id).raw(",").key("date").str(rows.view(1)).raw(",").key("source");
            // A missing source is written as null, while a missing memo or document is left out.
            if (rows.isNull(2)) j.raw("null");
            else j.str(rows.view(2));
            if (!rows.isNull(3)) j.raw(",").key("memo").str(rows.view(3));
            j.raw(",").key("status").str(rows.view(4));
            if (!rows.isNull(5)) j.raw(",").key("documentId").num(rows.integer(5));
            j.raw(",").key("lines").raw("[");
        } else {
            j.raw(",");
        }
        // The total counts debits only; add keeps entries balanced, so it equals the credits too.
        total += rows.integer(8);
        j.raw("{\"code\":").str(rows.view(6)).raw(",\"name\":").str(rows.view(7)).raw(",").key("debitCents")
            .num(rows.integer(8)).raw(",").key("creditCents").num(rows.integer(9));
        if (!rows.isNull(10)) j.raw(",").key("vatCode").str(rows.view(10));
        j.raw("}");
    }
    // Closes the last entry; with no rows the journals list stays empty.
    close();
    j.raw("]}");
    return std::move(j.out);
}

// One account's ledger: opening balance, each booked line of the period with the running balance
// after it, and closing balance.
std::string accountText(Store& db, std::int64_t org, const std::string& code, const Period& p, const std::string& lang) {
    std::int64_t accountId = 0;
    std::string name, kind, purpose;
    {
        auto account = db.prepare(std::string("SELECT a.id, ") + kName + ", a.kind, COALESCE(a.purpose, '') "
                                  "FROM accounts a WHERE a.org_id = ?2 AND a.code = ?3");
        account.bind(1, lang).bind(2, org).bind(3, code);
        if (!account.step()) throw HttpError{404, "NOT_FOUND"};
        accountId = account.integer(0);
        name = account.text(1);
        kind = account.text(2);
        purpose = account.text(3);
    }
    const std::string from = p.from.iso(), year = yearStart(p.from);
    std::int64_t opening = 0;
    {
        auto before = db.prepare("SELECT COALESCE(SUM(debit_cents - credit_cents), 0) FROM journal_lines "
                                 "WHERE org_id = ? AND account_id = ? AND booked = 1 AND entry_date < ? AND entry_date >= ?");
        // The lower bound follows trialBalance's opening: balance accounts take all earlier lines,
        // revenue and expense accounts only those from the year start.
        before.bind(1, org).bind(2, accountId).bind(3, from).bind(4, isBalanceKind(kind) ? std::string() : year);
        before.step();
        opening = before.integer(0);
    }
    // As in trialBalance, earlier years' result goes onto the RESULT_CARRIED account.
    if (purpose == "RESULT_CARRIED") opening += carriedResult(db, org, year);

    // A line's own memo wins over its entry's; booked = 1 leaves drafts out but keeps reversed
    // entries.
    auto rows = db.prepare("SELECT l.entry_date, COALESCE(l.memo, e.memo), e.source, l.debit_cents, l.credit_cents, "
                           "e.id, e.document_id, e.status FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id "
                           "WHERE l.org_id = ? AND l.account_id = ? AND l.booked = 1 AND l.entry_date BETWEEN ? AND ? "
                           "ORDER BY l.entry_date, l.entry_id, l.id");
    rows.bind(1, org).bind(2, accountId).bind(3, from).bind(4, p.to.iso());
    JsonText j;
    j.raw("{").key("code").str(code).raw(",").key("name").str(name).raw(",").key("kind").str(kind).raw(",")
        .key("openingCents").num(opening).raw(",").key("lines").raw("[");
    std::int64_t balance = opening;
    bool first = true;
    while (rows.step()) {
        // The balance is updated before the line is written, so each line shows the balance after
        // it.
        balance += rows.integer(3) - rows.integer(4);
        if (!first) j.raw(",");
        first = false;
        j.raw("{").key("date").str(rows.view(0)).raw(",").key("memo");
        if (rows.isNull(1)) j.raw("null");
        else j.str(rows.view(1));
        j.raw(",").key("source");
        if (rows.isNull(2)) j.raw("null");
        else j.str(rows.view(2));
        j.raw(",").key("debitCents").num(rows.integer(3)).raw(",").key("creditCents").num(rows.integer(4)).raw(",")
            .key("balanceCents").num(balance).raw(",").key("entryId").num(rows.integer(5)).raw(",").key("status")
            .str(rows.view(7));
        if (!rows.isNull(6)) j.raw(",").key("documentId").num(rows.integer(6));
        j.raw("}");
    }
    // With no lines the closing equals the opening.
    j.raw("],").key("closingCents").num(balance).raw("}");
    return std::move(j.out);
}

// The purchases book: the booked invoices (entry POSTED or REVERSED) of the period. An invoice
// whose entry is still a draft waits for its approval and counts nowhere, as in the journal.
json purchaseInvoices(Store& db, std::int64_t org, const Period& p, const std::string& lang) {
    // accounts lists, as code and name, the lines of the invoice's entry on accounts without a
    // purpose, so costs and assets but not VAT or payables; paid sums its allocations, and the
    // last column is the day of the latest allocated bank line.
    auto rows = db.prepare(
        std::string("SELECT p.id, p.invoice_date, p.supplier, p.invoice_number, "
                    "(SELECT GROUP_CONCAT(a.code || ' ' || ") + kName + ", ', ') FROM journal_lines l "
        "JOIN accounts a ON a.id = l.account_id WHERE l.entry_id = p.entry_id AND a.purpose IS NULL), "
        "p.net_cents, p.vat_cents, p.gross_cents, "
        "COALESCE((SELECT SUM(x.amount_cents) FROM bank_allocations x WHERE x.purchase_invoice_id = p.id), 0), "
        "p.credited_cents, e.status, "
        "(SELECT MAX(b.booking_date) FROM bank_allocations x JOIN bank_lines b ON b.id = x.bank_line_id "
        "WHERE x.purchase_invoice_id = p.id), p.document_id "
        "FROM purchase_invoices p JOIN journal_entries e ON e.id = p.entry_id "
        "WHERE p.org_id = ?2 AND e.status <> 'DRAFT' AND p.invoice_date BETWEEN ?3 AND ?4 ORDER BY p.invoice_date, p.id");
    rows.bind(1, lang).bind(2, org).bind(3, p.from.iso()).bind(4, p.to.iso());
    json list = json::array();
    while (rows.step()) {
        const std::int64_t gross = rows.integer(7), paid = rows.integer(8), credited = rows.integer(9);
        // Remaining falls below zero when payments and credits exceed the gross; it is shown as 0,
        // but paid_on tests the unclipped value.
        const std::int64_t remaining = gross - paid - credited;
        json invoice = {{"id", rows.integer(0)},          {"invoice_date", rows.text(1)},
                        {"supplier", rows.text(2)},       {"invoice_number", rows.text(3)},
                        {"accounts", rows.text(4)},       {"net_cents", rows.integer(5)},
                        {"vat_cents", rows.integer(6)},   {"gross_cents", gross},
                        {"paid_cents", paid},             {"credited_cents", credited},
                        {"remaining_cents", std::max<std::int64_t>(remaining, 0)},
                        {"status", rows.text(10)}};
        // The day of the last payment, once nothing is left to pay.
        if (remaining <= 0 && !rows.isNull(11)) invoice["paid_on"] = rows.text(11);
        if (!rows.isNull(12)) invoice["document_id"] = rows.integer(12);
        list.push_back(std::move(invoice));
    }
    return list;
}

// Every bank line of the period, whatever its status, with the invoice numbers its allocations
// point to and the accounts its entry books to besides the bank; IS NOT keeps accounts with no
// purpose too.
json bankLines(Store& db, std::int64_t org, const Period& p, const std::string& lang) {
    auto rows = db.prepare(
        std::string("SELECT b.id, b.booking_date, b.counterparty, b.description, b.amount_cents, b.status, "
                    "(SELECT GROUP_CONCAT(i.invoice_number, ', ') FROM bank_allocations x "
                    "JOIN purchase_invoices i ON i.id = x.purchase_invoice_id WHERE x.bank_line_id = b.id), "
                    "(SELECT GROUP_CONCAT(a.code || ' ' || ") + kName + ", ', ') FROM journal_lines l "
        "JOIN accounts a ON a.id = l.account_id WHERE l.entry_id = b.entry_id AND a.purpose IS NOT 'BANK') "
        "FROM bank_lines b WHERE b.org_id = ?2 AND b.booking_date BETWEEN ?3 AND ?4 ORDER BY b.booking_date, b.id");
    rows.bind(1, lang).bind(2, org).bind(3, p.from.iso()).bind(4, p.to.iso());
    json list = json::array();
    while (rows.step()) {
        json line = {{"id", rows.integer(0)},          {"booking_date", rows.text(1)}, {"counterparty", rows.text(2)},
                     {"description", rows.text(3)},    {"amount_cents", rows.integer(4)}, {"status", rows.text(5)}};
        // Each list is NULL when the line has no allocation or no entry, and is then left out.
        if (!rows.isNull(6)) line["invoices"] = rows.text(6);
        if (!rows.isNull(7)) line["booked_to"] = rows.text(7);
        list.push_back(std::move(line));
    }
    return list;
}

// Sales days from `from` up to, not including, `to` (either may be absent).
json salesDays(Store& db, std::int64_t org, const std::string& from, const std::string& to) {
    // A sales day without an entry shows status OPEN; otherwise its entry's status.
    auto rows = db.prepare("SELECT s.id, s.sales_date, s.source, s.gross_9_cents, s.gross_21_cents, s.vat_9_cents, "
                           "s.vat_21_cents, s.cash_cents, s.card_cents, s.online_cents, COALESCE(e.status, 'OPEN') "
                           "FROM sales_days s LEFT JOIN journal_entries e ON e.id = s.entry_id "
                           "WHERE s.org_id = ? AND s.sales_date >= ? AND (? = '' OR s.sales_date < ?) "
                           "ORDER BY s.sales_date, s.id");
    // to is bound twice: the empty test turns the upper bound off, otherwise the day to itself is
    // excluded.
    rows.bind(1, org).bind(2, from).bind(3, to).bind(4, to);
    json list = json::array();
    while (rows.step())
        list.push_back({{"id", rows.integer(0)},
                        {"sales_date", rows.text(1)},
                        {"source", rows.text(2)},
                        {"gross_9_cents", rows.integer(3)},
                        {"gross_21_cents", rows.integer(4)},
                        {"vat_9_cents", rows.integer(5)},
                        {"vat_21_cents", rows.integer(6)},
                        {"cash_cents", rows.integer(7)},
                        {"card_cents", rows.integer(8)},
                        {"online_cents", rows.integer(9)},
                        {"status", rows.text(10)}});
    return list;
}

// Rounded towards minus infinity: floorDiv(−150, 100) is −2.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// Rounded towards plus infinity: ceilDiv(1001, 100) is 11.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }

// Codes whose base is a purchase, booked on the debit side, so vatPeriod takes debit minus credit
// for them.
bool isPurchaseCode(const std::string& code) {
    return code == "REVERSE_CHARGE" || code == "IMPORT" || code == "EU_PURCHASE";
}

}  // namespace

// The boxes of the Dutch VAT return, computed from the booked journal lines of the quarter that
// carry a VAT code: a line on a VAT account (VAT_DUE, VAT_INPUT) is the VAT of its code's box, any
// other line its base (turnover for sales codes, the purchase for reverse-charged codes).
//
// Rounding: the return is in whole euros, and the tax authority lets the filer round in their own
// favour. So turnover, bases and VAT due are rounded down to the euro (towards minus infinity), and
// input VAT (5b) is rounded up. 5a is the sum of the rounded VAT of boxes 1a-1e, 2a, 4a and 4b; 5g
// is 5a minus 5b. "cents" keeps every figure unrounded, as booked; the books keep the cents.
json vatPeriod(Store& db, std::int64_t org, const Day& day, const Day& today) {
    const Quarter q = quarterOf(day);
    std::map<std::string, std::int64_t> base, vat;
    std::int64_t input = 0;
    {
        // Sums per VAT code and account purpose, so a code's VAT lines and its base lines arrive
        // as separate rows.
        auto rows = db.prepare("SELECT l.vat_code, COALESCE(a.purpose, ''), SUM(l.debit_cents), SUM(l.credit_cents) "
                               "FROM journal_lines l JOIN accounts a ON a.id = l.account_id "
                               "WHERE l.org_id = ? AND l.booked = 1 AND l.entry_date BETWEEN ? AND ? "
                               "AND l.vat_code IS NOT NULL GROUP BY l.vat_code, a.purpose");
        rows.bind(1, org).bind(2, q.first.iso()).bind(3, q.last.iso());
        while (rows.step()) {
            const std::string code = rows.text(0), purpose = rows.text(1);
            const std::int64_t debit = rows.integer(2), credit = rows.integer(3);
            const auto box = vatCodes().find(code);
            // A code not in vatCodes counts nowhere.
            if (box == vatCodes().end()) continue;
            // Any VAT on the input VAT account counts towards 5b, whatever its code.
            if (purpose == "VAT_INPUT") input += debit - credit;
            else if (code == "INPUT") continue;  // the cost itself: no box
            else if (purpose == "VAT_DUE") vat[box->second] += credit - debit;
            else base[box->second] += isPurchaseCode(code) ? debit - credit : credit - debit;
        }
    }
    // addCorrections is handed the sums while they are still in cents, before any rounding.
    addCorrections(db, org, q, base, vat, input);
    json boxes = json::object(), cents = json::object();
    std::int64_t due = 0, dueCents = 0;
    for (const char* box : {"1a", "1b", "1c", "1d", "1e", "2a", "4a", "4b"}) {
        const std::int64_t b = base[box], v = vat[box];
        // Each box is rounded on its own: VAT of 2199 cents reports 21 euros and a base of −150
        // cents −2, so 5a, the sum of rounded boxes, can differ from dueCents / 100.
        boxes[box] = {{"base", floorDiv(b, 100)}, {"vat", floorDiv(v, 100)}};
        cents[box] = {{"base", b}, {"vat", v}};
        due += floorDiv(v, 100);
        dueCents += v;
    }
    // Exports and EU supplies report a base only.
    for (const char* box : {"3a", "3b"}) {
        boxes[box] = {{"base", floorDiv(base[box], 100)}};
        cents[box] = {{"base", base[box]}};
    }
    // Input VAT is rounded up: 1001 cents become 11 euros.
    const std::int64_t inputEuros = ceilDiv(input, 100);
    boxes["5a"] = due;
    boxes["5b"] = inputEuros;
    boxes["5g"] = due - inputEuros;
    cents["5a"] = dueCents;
    cents["5b"] = input;
    cents["5g"] = dueCents - input;

    // Return and payment are due by the last day of the month after the quarter.
    const Day deadline = Day{q.last.year, q.last.month, 1}.plusDays(62);
    json record = {{"start", q.first.iso()},
                   {"end", q.last.iso()},
                   {"label", "Q" + std::to_string(q.number) + " " + std::to_string(q.first.year)},
                   {"deadline", Day{deadline.year, deadline.month, 1}.plusDays(-1).iso()},
                   {"boxes", boxes},
                   {"cents", cents},
                   {"ended", q.last.iso() < today.iso()}};
    // A filing is found by the quarter's first day.
    auto filing = db.prepare("SELECT reference, filed_at FROM vat_filings WHERE org_id = ? AND period_start = ?");
    filing.bind(1, org).bind(2, q.first.iso());
    if (filing.step()) {
        record["status"] = "FILED";
        record["reference"] = filing.text(0);
        record["filedAt"] = filing.text(1);
    } else {
        record["status"] = "OPEN";
    }
    return record;
}

namespace {

std::int64_t cents(const json& line, const char* key) {
    const auto it = line.find(key);
    // Absent or null means zero.
    if (it == line.end() || it->is_null()) return 0;
    // Amounts are whole cents: a fraction, a text or a float is refused, never rounded.
    if (!it->is_number_integer()) throw HttpError{400, "INVALID_AMOUNT"};
    return it->get<std::int64_t>();
}

// Any non-string value, absent included, reads as empty.
std::string textOf(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One entry of the org with its lines in insert order and the sum of their debits; names are
// always Dutch. An entry of another org is 404 like a missing one.
json entryRecord(Store& db, std::int64_t org, std::int64_t id) {
    auto row = db.prepare("SELECT id, entry_date, status, source, memo, reversal_of FROM journal_entries "
                          "WHERE id = ? AND org_id = ?");
    row.bind(1, id).bind(2, org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    json entry = {{"id", row.integer(0)}, {"date", row.text(1)}, {"status", row.text(2)},
                  {"source", row.isNull(3) ? json(nullptr) : json(row.text(3))}};
    if (!row.isNull(4)) entry["memo"] = row.text(4);
    if (!row.isNull(5)) entry["reversalOf"] = row.integer(5);
    auto lines = db.prepare("SELECT a.code, a.name_nl, l.debit_cents, l.credit_cents, l.vat_code FROM journal_lines l "
                            "JOIN accounts a ON a.id = l.account_id WHERE l.entry_id = ? ORDER BY l.id");
    lines.bind(1, id);
    json list = json::array();
    std::int64_t total = 0;
    while (lines.step()) {
        json line = {{"code", lines.text(0)}, {"name", lines.text(1)}, {"debitCents", lines.integer(2)},
                     {"creditCents", lines.integer(3)}};
        if (!lines.isNull(4)) line["vatCode"] = lines.text(4);
        total += lines.integer(2);
        list.push_back(std::move(line));
    }
    entry["lines"] = list;
    entry["totalCents"] = total;
    return entry;
}

// Closes the VAT accounts' quarter onto the VAT return balance (1530), so that what is owed for a
// filed return stands on one account until it is paid. The closing lines carry no VAT code.
void closeVatQuarter(Journal& journal, Store& db, const Quarter& q, const std::string& label) {
    // Each VAT account's balance over the quarter's booked lines that carry a VAT code; the
    // closing lines carry none, so they count neither here nor in vatPeriod.
    auto rows = db.prepare("SELECT a.code, SUM(l.debit_cents) - SUM(l.credit_cents) FROM journal_lines l "
                           "JOIN accounts a ON a.id = l.account_id WHERE l.org_id = ? AND l.booked = 1 "
                           "AND l.entry_date BETWEEN ? AND ? AND l.vat_code IS NOT NULL "
                           "AND a.purpose IN ('VAT_DUE', 'VAT_INPUT') GROUP BY a.code ORDER BY a.code");
    rows.bind(1, journal.org()).bind(2, q.first.iso()).bind(3, q.last.iso());
    // Dated on the quarter's last day and posted, so it has to be added before the quarter is
    // noted as filed.
    EntryIn entry{q.last.iso(), "VAT_RETURN", "Btw-aangifte " + label, "POSTED", std::nullopt, std::nullopt, {}};
    std::int64_t net = 0;
    while (rows.step()) {
        const std::int64_t balance = rows.integer(1);
        if (balance == 0) continue;
        net += balance;
        // Each balance is brought to zero by the opposite side: a credit balance of 2100 on 1510
        // gets a debit of 2100.
        entry.lines.push_back({rows.text(0), balance < 0 ? -balance : 0, balance > 0 ? balance : 0, "", ""});
    }
    // A quarter with no VAT balances gets no entry.
    if (entry.lines.empty()) return;
    // The net goes to 1530 on the side that balances the entry. Example: 1510 at −2100 and 1520 at
    // +500 give a debit of 2100 on 1510, a credit of 500 on 1520 and net −1600, so a credit of
    // 1600 on 1530, 2100 on each side.
    if (net != 0) entry.lines.push_back({"1530", net > 0 ? net : 0, net < 0 ? -net : 0, "", ""});
    if (entry.lines.size() >= 2) journal.add(entry);
}

}  // namespace

void recordVatFiling(Store& db, Journal& journal, const Quarter& q, const std::string& reference,
                     const std::string& filedAt, std::optional<std::int64_t> userId) {
    // The closing entry comes first: it is dated in the quarter, and once the filing is noted add
    // would refuse it with 409 PERIOD_FILED.
    closeVatQuarter(journal, db, q, "Q" + std::to_string(q.number) + " " + std::to_string(q.first.year));
    db.prepare("INSERT INTO vat_filings(org_id, period_start, period_end, reference, filed_at, filed_by) "
               "VALUES(?,?,?,?,?,?)")
        .bind(1, journal.org()).bind(2, q.first.iso()).bind(3, q.last.iso()).bind(4, reference).bind(5, filedAt)
        .bind(6, userId)
        .run();
    // Keeps this Journal's cached periods in step with the new row, so its later posts into the
    // quarter are refused.
    journal.noteFiled(q.first.iso(), q.last.iso());
}

// ---------------------------------------------------------------------------------------------
// Posting and depreciation

void postDraft(Store& db, std::int64_t org, std::int64_t entry, const std::string& now) {
    std::string date;
    {
        auto row = db.prepare("SELECT entry_date, status FROM journal_entries WHERE id = ? AND org_id = ?");
        row.bind(1, entry).bind(2, org);
        if (!row.step()) throw HttpError{404, "NOT_FOUND"};
        // Only a draft can be posted; any other status is 409 NOT_DRAFT.
        if (row.text(1) != "DRAFT") throw HttpError{409, "NOT_DRAFT"};
        date = row.text(0);
    }
    // A new Journal reads the filed periods as they are now.
    Journal journal(db, org, now);
    // add skipped this check when the entry was stored as a draft.
    journal.checkOpen(date);
    db.prepare("UPDATE journal_entries SET status = 'POSTED' WHERE id = ?").bind(1, entry).run();
    // The lines must be flagged too: the reports read booked, not the entry's status.
    db.prepare("UPDATE journal_lines SET booked = 1 WHERE entry_id = ?").bind(1, entry).run();
    bookDepreciation(db, journal, entry);
}

void bookDepreciation(Store& db, Journal& journal, std::int64_t invoiceEntry) {
    struct Plan {
        std::int64_t id, amount;
        int months;
        std::string account, date, supplier, number;
        std::optional<std::int64_t> document;
    };
    std::vector<Plan> plans;
    {
        // Plans of the invoices whose entry is invoiceEntry with no entry linked to them yet, so a
        // plan booked once is not booked again.
        auto rows = db.prepare("SELECT d.id, d.amount_cents, d.months, a.code, p.invoice_date, p.supplier, "
                               "p.invoice_number, p.document_id FROM asset_depreciations d "
                               "JOIN purchase_invoices p ON p.id = d.purchase_invoice_id JOIN accounts a ON a.id = d.account_id "
                               "WHERE p.entry_id = ? AND p.org_id = ? AND NOT EXISTS "
                               "(SELECT 1 FROM journal_entries e WHERE e.depreciation_id = d.id) ORDER BY d.id");
        rows.bind(1, invoiceEntry).bind(2, journal.org());
        while (rows.step())
            plans.push_back({rows.integer(0), rows.integer(1), static_cast<int>(rows.integer(2)), rows.text(3), rows.text(4),
                             rows.text(5), rows.text(6),
                             rows.isNull(7) ? std::nullopt : std::optional<std::int64_t>(rows.integer(7))});
    }
    auto link = db.prepare("UPDATE journal_entries SET depreciation_id = ? WHERE id = ?");
    for (const Plan& plan : plans) {
        const auto start = parseDay(plan.date);
        // A plan with an unreadable date, no months or no positive amount is skipped.
        if (!start || plan.months < 1 || plan.amount <= 0) continue;
        // Whole cents per month, the last month taking the rest: 100000 over 3 months gives 33333,
        // 33333 and 33334.
        const std::int64_t monthly = plan.amount / plan.months;
        // The last day of the i-th month from the invoice's month, i = 0 being that month itself:
        // from month 11, i = 3 gives month 2 of the next year.
        auto monthEnd = [&](int i) {
            const int index = start->month - 1 + i;
            const int year = start->year + index / 12, month = index % 12 + 1;
            return Day{year, month, daysIn(year, month)};
        };
        auto book = [&](const Day& day, std::int64_t cents, int first, int last) {
            // The memo names the months covered, as 4/12 or 1-4/12.
            const std::string months = first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
            EntryIn entry{day.iso(), "DEPRECIATION",
                          "Afschrijving " + months + "/" + std::to_string(plan.months) + ": " + plan.supplier + " " + plan.number,
                          "POSTED", plan.document, std::nullopt,
                          {{"4800", cents, 0, "", ""}, {plan.account, 0, cents, "", ""}}};
            // Each depreciation entry is linked to its plan through depreciation_id.
            link.reset().bind(1, plan.id).bind(2, journal.add(entry)).run();
        };
        // A month in a filed quarter passes its amount on to the next open month.
        std::int64_t carried = 0;
        int carriedFrom = 0;
        for (int i = 0; i < plan.months; ++i) {
            const std::int64_t cents = i + 1 < plan.months ? monthly : plan.amount - monthly * (plan.months - 1);
            const Day day = monthEnd(i);
            if (!journal.isOpen(day.iso())) {
                // carriedFrom remembers the first month of a run of filed months.
                if (!carried && !carriedFrom) carriedFrom = i + 1;
                carried += cents;
                continue;
            }
            // An open month books its own amount plus what filed months passed on. Example: 12
            // months with the first three in filed quarters book 4 × monthly on the fourth month's
            // end, as 1-4/12.
            const int first = carriedFrom ? carriedFrom : i + 1;
            carriedFrom = 0;
            if (carried + cents > 0) book(day, carried + cents, first, i + 1);
            carried = 0;
        }
        // The last months all lay in filed quarters: the rest goes into the first open month after them.
        for (int i = plan.months; carried > 0; ++i) {
            const Day day = monthEnd(i);
            if (!journal.isOpen(day.iso())) continue;
            book(day, carried, carriedFrom, plan.months);
            carried = 0;
        }
    }
}

void reverseDepreciation(Store& db, Journal& journal, std::int64_t invoiceEntry, const Day& date) {
    std::vector<std::pair<std::int64_t, std::string>> entries;
    {
        // The posted depreciation entries of the plans of the invoice booked by invoiceEntry,
        // oldest first; entries already reversed are left alone.
        auto rows = db.prepare("SELECT e.id, e.entry_date FROM journal_entries e "
                               "JOIN asset_depreciations d ON d.id = e.depreciation_id "
                               "JOIN purchase_invoices p ON p.id = d.purchase_invoice_id "
                               "WHERE p.entry_id = ? AND e.org_id = ? AND e.status = 'POSTED' ORDER BY e.entry_date, e.id");
        rows.bind(1, invoiceEntry).bind(2, journal.org());
        while (rows.step()) entries.emplace_back(rows.integer(0), rows.text(1));
    }
    for (const auto& [id, day] : entries) {
        EntryIn reversal;
        // ISO days compare as text: the counter-entry is dated on the requested day, or on the
        // entry's own day when that lies later.
        reversal.date = std::max(day, date.iso());
        reversal.source = "DEPRECIATION";
        reversal.reversalOf = id;
        {
            auto memo = db.prepare("SELECT memo FROM journal_entries WHERE id = ?");
            memo.bind(1, id);
            reversal.memo = "Tegenboeking #" + std::to_string(id) + (memo.step() && !memo.isNull(0) ? ": " + memo.text(0) : "");
        }
        auto lines = db.prepare("SELECT a.code, l.debit_cents, l.credit_cents FROM journal_lines l "
                                "JOIN accounts a ON a.id = l.account_id WHERE l.entry_id = ? ORDER BY l.id");
        lines.bind(1, id);
        while (lines.step()) reversal.lines.push_back({lines.text(0), lines.integer(2), lines.integer(1), "", ""});
        journal.add(reversal);
        // Marked only after its counter-entry is added; if add throws, this update is not reached.
        db.prepare("UPDATE journal_entries SET status = 'REVERSED' WHERE id = ?").bind(1, id).run();
    }
}

void installBooks(Service& svc) {
    svc.member("GET", "/books/journals", Roles::figures(), [](Ctx& ctx) -> json {
        // journalText builds the body as text and ctx.bytes takes it, so the lambda returns null
        // instead of a JSON value.
        ctx.bytes(journalText(ctx.db, ctx.org, period(ctx), language(ctx)), "application/json; charset=utf-8");
        return nullptr;
    });

    // A new entry, posted unless "status" is "DRAFT":
    // {"date", "memo", "source", "status", "lines": [{"code", "debitCents", "creditCents", "vatCode", "memo"}]}
    svc.member("POST", "/books/journals", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        EntryIn entry;
        entry.date = ctx.text("date");
        entry.memo = ctx.text("memo");
        // An empty or absent source becomes MANUAL.
        entry.source = ctx.text("source").empty() ? "MANUAL" : ctx.text("source");
        // Without a status key, the entry keeps EntryIn's default status.
        if (ctx.body.contains("status")) entry.status = ctx.text("status");
        const auto lines = ctx.body.find("lines");
        // A missing or non-array lines member is refused as too few lines.
        if (lines == ctx.body.end() || !lines->is_array()) throw HttpError{400, "TOO_FEW_LINES"};
        for (const json& line : *lines) {
            if (!line.is_object()) throw HttpError{400, "INVALID_BODY"};
            // Absent amounts count as 0, so a line with neither is refused by add.
            entry.lines.push_back({textOf(line, "code"), cents(line, "debitCents"), cents(line, "creditCents"),
                                   textOf(line, "vatCode"), textOf(line, "memo")});
        }
        Journal journal(ctx.db, ctx.org, ctx.svc.nowIso());
        const std::int64_t id = journal.add(entry);
        ctx.res.status = 201;
        // The stored entry is read back for the reply.
        return entryRecord(ctx.db, ctx.org, id);
    });

    svc.member("GET", "/books/journals/{entry}", Roles::figures(),
               [](Ctx& ctx) -> json { return entryRecord(ctx.db, ctx.org, ctx.id("entry")); });

    svc.member("POST", "/books/journals/{entry}/post", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        postDraft(ctx.db, ctx.org, ctx.id("entry"), ctx.svc.nowIso());
        return entryRecord(ctx.db, ctx.org, ctx.id("entry"));
    });

    // Reverses a posted entry: it is marked REVERSED and a counter-entry with every side swapped is
    // posted on "date" (today when absent), so that the books show both and the balances net out.
    // The depreciation of a business asset bought with it is reversed too (reverseDepreciation).
    svc.member("POST", "/books/journals/{entry}/reverse", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const std::int64_t id = ctx.id("entry");
        const json original = entryRecord(ctx.db, ctx.org, id);
        // Only a posted entry can be reversed; any other status is 409 NOT_POSTED.
        if (original["status"] != "POSTED") throw HttpError{409, "NOT_POSTED"};
        const std::string today = dayOf(ctx.svc.now()).iso();
        EntryIn reversal;
        reversal.date = ctx.text("date").empty() ? today : ctx.text("date");
        // The counter-entry may not precede the original; an unreadable date is then refused by
        // add with 400.
        if (reversal.date < original["date"].get<std::string>()) throw HttpError{400, "INVALID_DATE"};
        reversal.source = original["source"].is_string() ? original["source"].get<std::string>() : "";
        reversal.memo = "Tegenboeking #" + std::to_string(id) +
                        (original.contains("memo") ? ": " + original["memo"].get<std::string>() : std::string());
        reversal.reversalOf = id;
        for (const json& line : original["lines"])
            reversal.lines.push_back({line["code"].get<std::string>(), line["creditCents"].get<std::int64_t>(),
                                      line["debitCents"].get<std::int64_t>(),
                                      line.contains("vatCode") ? line["vatCode"].get<std::string>() : std::string(), ""});
        Journal journal(ctx.db, ctx.org, ctx.svc.nowIso());
        const std::int64_t counter = journal.add(reversal);
        ctx.db.prepare("UPDATE journal_entries SET status = 'REVERSED' WHERE id = ?").bind(1, id).run();
        // A business asset reversed is no longer written off.
        reverseDepreciation(ctx.db, journal, id, *parseDay(reversal.date));
        ctx.res.status = 201;
        return {{"reversed", entryRecord(ctx.db, ctx.org, id)}, {"reversal", entryRecord(ctx.db, ctx.org, counter)}};
    });

    svc.member("GET", "/books/trial-balance", Roles::figures(),
               [](Ctx& ctx) -> json { return trialBalance(ctx.db, ctx.org, period(ctx), language(ctx)); });

    // Revenue, costs and result per month of the period (its last 24 months).
    svc.member("GET", "/books/profit-by-month", Roles::figures(),
               [](Ctx& ctx) -> json { return profitByMonth(ctx.db, ctx.org, period(ctx)); });

    svc.member("GET", "/books/accounts/{code:text}", Roles::figures(), [](Ctx& ctx) -> json {
        {
            // An unknown account is no page at all, whatever the period.
            auto known = ctx.db.prepare("SELECT 1 FROM accounts WHERE org_id = ? AND code = ?");
            known.bind(1, ctx.org).bind(2, ctx.segment("code"));
            if (!known.step()) throw HttpError{404, "NOT_FOUND"};
        }
        const Period p = period(ctx);
        ctx.bytes(accountText(ctx.db, ctx.org, ctx.segment("code"), p, language(ctx)), "application/json; charset=utf-8");
        return nullptr;
    });

    svc.member("GET", "/books/purchase-invoices", Roles::figures(),
               [](Ctx& ctx) -> json { return purchaseInvoices(ctx.db, ctx.org, period(ctx), language(ctx)); });

    svc.member("GET", "/books/bank-lines", Roles::figures(),
               [](Ctx& ctx) -> json { return bankLines(ctx.db, ctx.org, period(ctx), language(ctx)); });

    // ?from= (first day) and ?to= (the day after the last): both optional.
    svc.member("GET", "/sales-days", Roles::figures(), [](Ctx& ctx) -> json {
        const std::string from = ctx.query("from"), to = ctx.query("to");
        // Either bound may be left out; one given must be a valid day.
        if ((!from.empty() && !parseDay(from)) || (!to.empty() && !parseDay(to))) throw HttpError{400, "INVALID_PERIOD"};
        return salesDays(ctx.db, ctx.org, from, to);
    });

    svc.member("GET", "/vat/{day:text}", Roles::figures(), [](Ctx& ctx) -> json {
        const auto day = parseDay(ctx.segment("day"));
        // A day that doesn't parse is 404 rather than 400.
        if (!day) throw HttpError{404, "NOT_FOUND"};
        return vatPeriod(ctx.db, ctx.org, *day, dayOf(ctx.svc.now()));
    });

    // Records that the owner filed the return of the quarter holding "date" (after it ended), and
    // closes that quarter: nothing can be posted in it any more.
    svc.member("POST", "/vat-filings", Roles::owner(), [](Ctx& ctx) -> json {
        const auto it = ctx.body.find("confirmSubmitted");
        // confirmSubmitted must be the boolean true; a string or number is refused.
        if (it == ctx.body.end() || !it->is_boolean() || !it->get<bool>()) throw HttpError{400, "CONFIRMATION_REQUIRED"};
        const std::string reference = trimmed(ctx.text("reference"));
        // Length is measured after trimming.
        if (reference.size() < 3 || reference.size() > 100) throw HttpError{400, "INVALID_REFERENCE"};
        const auto day = parseDay(ctx.text("date"));
        if (!day) throw HttpError{400, "INVALID_DATE"};
        const Quarter q = quarterOf(*day);
        const Day today = dayOf(ctx.svc.now());
        // The quarter's last day must lie before today, so a quarter can't be filed while it runs.
        if (!(q.last.iso() < today.iso())) throw HttpError{409, "PERIOD_NOT_ENDED"};
        {
            auto filed = ctx.db.prepare("SELECT 1 FROM vat_filings WHERE org_id = ? AND period_start = ?");
            filed.bind(1, ctx.org).bind(2, q.first.iso());
            // One filing per quarter.
            if (filed.step()) throw HttpError{409, "ALREADY_FILED"};
        }
        Journal journal(ctx.db, ctx.org, ctx.svc.nowIso());
        recordVatFiling(ctx.db, journal, q, reference, ctx.svc.nowIso(), ctx.user->id);
        ctx.res.status = 201;
        // Replies with the quarter's return recomputed, now with status FILED.
        return vatPeriod(ctx.db, ctx.org, *day, today);
    });
}

}  // namespace quorvel::service
