/*
 * Serves the VAT routes beside the ordinary return, and the correction totals that return reads. A
 * correction recorded by amend either carries an into_period, which addCorrections later sums into
 * that quarter's boxes, or none, which makes it supplementary. Supplementary corrections are
 * listed per filing by corrections until markSent stamps them sent. The ICP, OSS and KOR reports
 * each sum booked journal lines (credit minus debit) over a date range and round to euros with
 * floorDiv or ceilDiv. korLimit picks the turnover limit from a table kept in year order.
 */
#include "vat_extras.h"

#include <set>

namespace quorvel::service {

namespace {

// The small-business scheme's turnover limit by the year it applies from.
constexpr KorLimit kKorLimits[] = {
    {2026, 2'000'000, "Belastingdienst, kleineondernemersregeling: omzetgrens 2026 (EUR 20.000)"},
};

// Compared with the absolute VAT of one correction, in cents.
constexpr std::int64_t kFoldIntoNextReturnCents = 100'000;  // €1,000: above it a supplementary return
// Compared with the whole quarter's goods total in ICP, not with each customer's.
constexpr std::int64_t kIcpMonthlyGoodsCents = 5'000'000;   // €50,000 of goods in a quarter
constexpr std::int64_t kOssThresholdCents = 1'000'000;      // €10,000 of distance sales in a year

// Integer division rounding toward minus infinity, where C++ truncates toward zero: floorDiv(-150,
// 100) gives -1 - 1 = -2, and floorDiv(150, 100) gives 1. ceilDiv mirrors it: ceilDiv(-150, 100) =
// -floorDiv(150, 100) = -1, and ceilDiv(150, 100) = 2.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }

// The boxes a correction may change: those with a base and VAT, those with a base only, and input
// VAT (5b).
const std::set<std::string>& vatBoxes() {
    // Boxes 3a and 3b (base only) and 5b (input VAT) are checked separately in amend.
    static const std::set<std::string> boxes = {"1a", "1b", "1c", "1d", "1e", "2a", "4a", "4b"};
    return boxes;
}
bool baseOnlyBox(const std::string& box) { return box == "3a" || box == "3b"; }

std::string label(const Quarter& q) { return "Q" + std::to_string(q.number) + " " + std::to_string(q.first.year); }

// The last day of the month after the quarter.
std::string deadline(const Quarter& q) {
    // Adding 62 days to the first of the quarter's last month lands in the second month after it.
    // Stepping back one day from that month's first then gives the end of the month after the
    // quarter. Example: Q1 ends 31 March; 1 March + 62 = 2 May, and 1 May - 1 = 30 April. Q4 gives
    // 31 January of the next year.
    const Day after = Day{q.last.year, q.last.month, 1}.plusDays(62);
    return Day{after.year, after.month, 1}.plusDays(-1).iso();
}

Day quarterDay(Ctx& ctx) {
    const auto day = parseDay(ctx.segment("day"));
    // A day that does not parse answers 404, as an unknown path would.
    if (!day) throw HttpError{404, "NOT_FOUND"};
    return *day;
}

std::int64_t centsIn(const json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return 0;
    // Missing or null amounts count as zero. Decimals and strings are refused, and so is anything
    // beyond 100,000,000,000 cents either way.
    if (!it->is_number_integer()) throw HttpError{400, "INVALID_AMOUNT"};
    const std::int64_t cents = it->get<std::int64_t>();
    if (cents > 100'000'000'000 || cents < -100'000'000'000) throw HttpError{400, "INVALID_AMOUNT"};
    return cents;
}

bool quarterFiled(Store& db, std::int64_t org, const Quarter& q) {
    auto row = db.prepare("SELECT 1 FROM vat_filings WHERE org_id = ? AND period_start = ?");
    row.bind(1, org).bind(2, q.first.iso());
    return row.step();
}

// ---- corrections

json amend(Ctx& ctx) {
    const auto day = parseDay(ctx.text("date"));
    if (!day) throw HttpError{400, "INVALID_DATE"};
    const std::string box = ctx.text("box");
    const bool withVat = vatBoxes().count(box) > 0;
    // Any box outside the three groups is refused.
    if (!withVat && !baseOnlyBox(box) && box != "5b") throw HttpError{400, "INVALID_BOX"};
    const std::int64_t base = centsIn(ctx.body, "baseCents"), vat = centsIn(ctx.body, "vatCents");
    // Input VAT has no base, base-only boxes have no VAT, and a correction must change at least
    // one amount.
    if ((box == "5b" && base != 0) || (baseOnlyBox(box) && vat != 0) || (base == 0 && vat == 0))
        throw HttpError{400, "INVALID_AMOUNT"};
    const Quarter q = quarterOf(*day);
    std::int64_t filing = 0;
    {
        auto row = ctx.db.prepare("SELECT id FROM vat_filings WHERE org_id = ? AND period_start = ?");
        row.bind(1, ctx.org).bind(2, q.first.iso());
        // Only a quarter that has a filing can be corrected; its filing id ties the correction to
        // it.
        if (!row.step()) throw HttpError{409, "PERIOD_NOT_FILED"};
        filing = row.integer(0);
    }
    json record = {{"filingId", filing}, {"box", box}, {"baseCents", base}, {"vatCents", vat}};
    std::optional<std::string> into;
    // The bound is inclusive, so exactly €1,000 either way still goes into the next return.
    // Base-only boxes always do, since their VAT is zero.
    if (vat <= kFoldIntoNextReturnCents && vat >= -kFoldIntoNextReturnCents) {
        Quarter next = quarterOf(q.last.plusDays(1));
        while (quarterFiled(ctx.db, ctx.org, next)) next = quarterOf(next.last.plusDays(1));
        into = next.first.iso();
        record["intoReturn"] = label(next);
    } else {
        record["supplementary"] = true;
    }
    // into_period stays NULL for a supplementary correction; corrections and markSent select on
    // exactly that.
    ctx.db.prepare("INSERT INTO vat_corrections(org_id, filing_id, box, base_cents, vat_cents, memo, into_period, "
                   "recorded_at, recorded_by) VALUES(?,?,?,?,?,?,?,?,?)")
        .bind(1, ctx.org).bind(2, filing).bind(3, box).bind(4, base).bind(5, vat).bind(6, trimmed(ctx.text("memo")))
        .bind(7, into).bind(8, ctx.svc.nowIso()).bind(9, ctx.user->id)
        .run();
    record["id"] = ctx.db.lastId();
    ctx.res.status = 201;
    return record;
}

json corrections(Store& db, std::int64_t org) {
    // Sums the unsent supplementary corrections per filing and box. Rows arrive grouped by filing
    // in period order, which the loop below relies on.
    auto rows = db.prepare("SELECT c.filing_id, f.period_start, f.period_end, c.box, SUM(c.base_cents), "
                           "SUM(c.vat_cents) FROM vat_corrections c JOIN vat_filings f ON f.id = c.filing_id "
                           "WHERE c.org_id = ? AND c.into_period IS NULL AND c.sent_at IS NULL "
                           "GROUP BY c.filing_id, c.box ORDER BY f.period_start, c.box");
    rows.bind(1, org);
    json list = json::array();
    std::int64_t current = 0, dueCents = 0;
    // Writes the running due amount onto the last filing entry; it is called at each change of
    // filing and once after the loop.
    auto close = [&] {
        if (!list.empty()) list.back()["dueEuros"] = floorDiv(dueCents, 100);
    };
    while (rows.step()) {
        // A new filing id starts a new entry; current starts at 0, so the first row always starts
        // one.
        if (rows.integer(0) != current) {
            close();
            current = rows.integer(0);
            dueCents = 0;
            list.push_back({{"filingId", current}, {"start", rows.text(1)}, {"end", rows.text(2)},
                            {"diff", json::object()}});
        }
        const std::string box = rows.text(3);
        const std::int64_t base = rows.integer(4), vat = rows.integer(5);
        json entry = json::object();
        if (box == "5b") {
            // Input VAT lowers what is due, and its euros are rounded up, while output VAT and
            // bases are rounded down: a 5b of -150 cents shows -1, while a 1a VAT of -150 shows
            // -2.
            entry["vat"] = ceilDiv(vat, 100);
            dueCents -= vat;
        } else {
            // A box whose VAT sums to zero shows only its base.
            if (vat != 0) entry["vat"] = floorDiv(vat, 100);
            entry["base"] = floorDiv(base, 100);
            dueCents += vat;
        }
        list.back()["diff"][box] = entry;
    }
    close();
    return {{"corrections", list}};
}

json markSent(Ctx& ctx) {
    // SUPPLETIE is the only method accepted.
    if (ctx.text("method") != "SUPPLETIE") throw HttpError{400, "INVALID_METHOD"};
    const auto filing = idOf(ctx.body.contains("filingId") ? ctx.body["filingId"] : json(nullptr));
    if (!filing) throw HttpError{400, "INVALID_FILING"};
    auto update = ctx.db.prepare("UPDATE vat_corrections SET sent_at = ?, sent_by = ? WHERE org_id = ? AND "
                                 "filing_id = ? AND into_period IS NULL AND sent_at IS NULL");
    // Stamps every unsent supplementary correction of the filing; corrections that went into a
    // return are never touched.
    update.bind(1, ctx.svc.nowIso()).bind(2, ctx.user->id).bind(3, ctx.org).bind(4, *filing).run();
    const bool marked = ctx.db.changes() > 0;
    auto sent = ctx.db.prepare("SELECT MIN(sent_at) FROM vat_corrections WHERE org_id = ? AND filing_id = ? AND "
                               "into_period IS NULL AND sent_at IS NOT NULL");
    sent.bind(1, ctx.org).bind(2, *filing);
    // Answers 404 when the filing has no supplementary correction that has ever been sent, even
    // after this update.
    if (!sent.step() || sent.isNull(0)) throw HttpError{404, "NO_CORRECTION"};
    // 201 when this call stamped something and 200 on a repeat; either way sentAt is the earliest
    // stamp for the filing.
    ctx.res.status = marked ? 201 : 200;
    return {{"filingId", *filing}, {"method", "SUPPLETIE"}, {"sentAt", sent.text(0)}};
}

// ---- ICP and OSS

json icp(Store& db, std::int64_t org, const Quarter& q) {
    // Groups by customer VAT number (the trimmed memo, or '?' when blank) and by whether the
    // account is 8100, giving each customer's net goods and services revenue.
    auto rows = db.prepare("SELECT COALESCE(NULLIF(TRIM(l.memo), ''), '?'), a.code = '8100', "
                           "SUM(l.credit_cents) - SUM(l.debit_cents) FROM journal_lines l "
                           "JOIN accounts a ON a.id = l.account_id WHERE l.org_id = ? AND l.booked = 1 "
                           "AND l.entry_date BETWEEN ? AND ? AND l.vat_code = 'EU_SUPPLY' AND a.kind = 'REVENUE' "
                           "GROUP BY 1, 2 ORDER BY 1");
    rows.bind(1, org).bind(2, q.first.iso()).bind(3, q.last.iso());
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> customers;  // goods, services
    std::int64_t goods = 0;
    while (rows.step()) {
        auto& c = customers[rows.text(0)];
        if (rows.integer(1)) {
            c.first += rows.integer(2);
            goods += rows.integer(2);
        } else {
            c.second += rows.integer(2);
        }
    }
    json list = json::array();
    for (const auto& [vatId, amounts] : customers)
        if (amounts.first != 0 || amounts.second != 0)
            list.push_back({{"vatId", vatId},
                            {"goodsEuros", floorDiv(amounts.first, 100)},
                            {"servicesEuros", floorDiv(amounts.second, 100)}});
    return {{"label", label(q)},           {"deadline", deadline(q)}, {"required", !list.empty()},
            {"monthlyRequired", goods > kIcpMonthlyGoodsCents}, {"rows", list}};
}

json oss(Store& db, std::int64_t org, const Quarter& q) {
    // The country is the two characters after "OSS " (SQL positions 5 and 6), upper-cased; the
    // LIKE requires at least two characters there.
    const char* sql = "SELECT UPPER(SUBSTR(l.memo, 5, 2)), a.kind = 'REVENUE', "
                      "SUM(l.credit_cents) - SUM(l.debit_cents) FROM journal_lines l "
                      "JOIN accounts a ON a.id = l.account_id WHERE l.org_id = ? AND l.booked = 1 "
                      "AND l.entry_date BETWEEN ? AND ? AND l.memo LIKE 'OSS __%' GROUP BY 1, 2 ORDER BY 1";
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> countries;  // base, VAT
    {
        auto rows = db.prepare(sql);
        rows.bind(1, org).bind(2, q.first.iso()).bind(3, q.last.iso());
        while (rows.step()) {
            auto& c = countries[rows.text(0)];
            (rows.integer(1) ? c.first : c.second) += rows.integer(2);
        }
    }
    std::int64_t year = 0;
    {
        auto rows = db.prepare(sql);
        // Running the same query from 1 January of the quarter's year to the quarter's end, and
        // keeping only revenue lines, gives the distance sales so far this year.
        rows.bind(1, org).bind(2, Day{q.first.year, 1, 1}.iso()).bind(3, q.last.iso());
        while (rows.step())
            if (rows.integer(1)) year += rows.integer(2);
    }
    json list = json::array();
    for (const auto& [country, amounts] : countries)
        list.push_back({{"country", country}, {"baseCents", amounts.first}, {"vatCents", amounts.second}});
    return {{"label", label(q)},
            {"deadline", deadline(q)},
            {"yearDistanceSalesCents", year},
            {"thresholdCents", kOssThresholdCents},
            {"countries", list}};
}

// ---- KOR

json kor(Store& db, std::int64_t org, const Day& today) {
    std::int64_t turnover = 0;
    {
        // COALESCE gives 0 when the year has no booked revenue line.
        auto rows = db.prepare("SELECT COALESCE(SUM(l.credit_cents) - SUM(l.debit_cents), 0) FROM journal_lines l "
                               "JOIN accounts a ON a.id = l.account_id WHERE l.org_id = ? AND l.booked = 1 "
                               "AND l.entry_date BETWEEN ? AND ? AND a.kind = 'REVENUE'");
        rows.bind(1, org).bind(2, Day{today.year, 1, 1}.iso()).bind(3, Day{today.year, 12, 31}.iso());
        if (rows.step()) turnover = rows.integer(0);
    }
    const KorLimit& limit = korLimit(today.year);
    std::string status = "UNDER_LIMIT";
    if (turnover > limit.cents) status = "EXCEEDED";
    else if (turnover * 10 >= limit.cents * 8) status = "NEAR_LIMIT";
    json record = {{"turnoverCents", turnover}, {"limitCents", limit.cents}, {"limitYear", limit.fromYear},
                   {"limitSource", limit.source}, {"status", status}, {"active", false}};
    // Only the first row is read; registerKor allows one registration per organisation.
    auto reg = db.prepare("SELECT starts_on, reference FROM kor_registrations WHERE org_id = ?");
    reg.bind(1, org);
    if (reg.step()) {
        record["active"] = true;
        record["startsOn"] = reg.text(0);
        record["reference"] = reg.text(1);
    }
    return record;
}

json registerKor(Ctx& ctx) {
    const Day today = dayOf(ctx.svc.now());
    const auto starts = parseDay(ctx.text("startsOn"));
    // Dates compare as ISO strings, so the start must be the 1st of a month no earlier than the
    // current month.
    if (!starts || starts->day != 1 || starts->iso() < Day{today.year, today.month, 1}.iso())
        throw HttpError{400, "INVALID_START"};
    const std::string reference = trimmed(ctx.text("reference"));
    if (reference.size() > 100) throw HttpError{400, "INVALID_REFERENCE"};
    {
        auto held = ctx.db.prepare("SELECT starts_on, reference FROM kor_registrations WHERE org_id = ?");
        held.bind(1, ctx.org);
        if (held.step()) {
            // A repeat with the same start and reference answers the current state unchanged, with
            // the default status; any difference is refused.
            if (held.text(0) != starts->iso() || held.text(1) != reference) throw HttpError{409, "KOR_ALREADY_RECORDED"};
            return kor(ctx.db, ctx.org, today);
        }
    }
    ctx.db.prepare("INSERT INTO kor_registrations(org_id, starts_on, reference, recorded_at, recorded_by) "
                   "VALUES(?,?,?,?,?)")
        .bind(1, ctx.org).bind(2, starts->iso()).bind(3, reference).bind(4, ctx.svc.nowIso()).bind(5, ctx.user->id)
        .run();
    ctx.res.status = 201;
    return kor(ctx.db, ctx.org, today);
}

}  // namespace

const KorLimit& korLimit(int year) {
    // Starts from the earliest entry and keeps the last one that has begun, so the table must be
    // in ascending year order.
    const KorLimit* found = &kKorLimits[0];
    for (const auto& limit : kKorLimits)
        if (limit.fromYear <= year) found = &limit;
    return *found;
}

void addCorrections(Store& db, std::int64_t org, const Quarter& q, std::map<std::string, std::int64_t>& base,
                    std::map<std::string, std::int64_t>& vat, std::int64_t& input) {
    // Only corrections folded into this quarter are counted; supplementary ones have no
    // into_period and never appear here.
    auto rows = db.prepare("SELECT box, SUM(base_cents), SUM(vat_cents) FROM vat_corrections "
                           "WHERE org_id = ? AND into_period = ? GROUP BY box");
    rows.bind(1, org).bind(2, q.first.iso());
    while (rows.step()) {
        const std::string box = rows.text(0);
        if (box == "5b") {
            // Adds to the caller's totals rather than replacing them.
            input += rows.integer(2);
        } else {
            base[box] += rows.integer(1);
            vat[box] += rows.integer(2);
        }
    }
}

void installVatExtras(Service& svc) {
    // Reading routes use Roles::figures(), and changing routes use Roles::owner().
    svc.member("GET", "/vat-extra/corrections", Roles::figures(),
               [](Ctx& ctx) -> json { return corrections(ctx.db, ctx.org); });
    svc.member("POST", "/vat-extra/corrections", Roles::owner(), [](Ctx& ctx) -> json { return markSent(ctx); });
    svc.member("POST", "/vat-extra/amendments", Roles::owner(), [](Ctx& ctx) -> json { return amend(ctx); });
    svc.member("GET", "/vat-extra/icp/{day:text}", Roles::figures(),
               [](Ctx& ctx) -> json { return icp(ctx.db, ctx.org, quarterOf(quarterDay(ctx))); });
    svc.member("GET", "/vat-extra/oss/{day:text}", Roles::figures(),
               [](Ctx& ctx) -> json { return oss(ctx.db, ctx.org, quarterOf(quarterDay(ctx))); });
    svc.member("GET", "/vat-extra/kor", Roles::figures(),
               [](Ctx& ctx) -> json { return kor(ctx.db, ctx.org, dayOf(ctx.svc.now())); });
    svc.member("POST", "/vat-extra/kor", Roles::owner(), [](Ctx& ctx) -> json { return registerKor(ctx); });
}

}  // namespace quorvel::service
