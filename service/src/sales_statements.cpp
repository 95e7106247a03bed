/*
 * Turns the reading of a sales report or platform payout into a stored sales statement, checks its
 * figures, lets the owner correct or set it aside, and books it as one posted journal entry.
 * Amounts live in the statement's figures JSON as integer cents and are shown as decimal text.
 * statementFromReading creates the row with a state chosen from the arithmetic checks alone.
 * Booking re-runs those checks plus the overlaps with posted daily sales and posted statements, so
 * a PROPOSED statement can still be refused. Booking also marks the statement and its document as
 * booked.
 */
#include "sales_statements.h"

namespace quorvel::service {

namespace {

// Every amount field a statement can carry, in cents; readings, records and posting all go through
// this one list.
constexpr const char* kAmountKeys[] = {"grossTotal", "gross9", "gross21", "fees", "feesVat", "refunds",
                                       "refundsVat", "extra9", "extra9Vat", "other0", "tips", "payout"};

// The fields the owner may correct, by kind.
const std::vector<std::string>& correctable(const std::string& kind) {
    // A payout's own figures; gross9 and gross21 are not correctable on a payout, so its VAT split
    // comes only from the reading.
    static const std::vector<std::string> payout = {"grossTotal", "fees",    "feesVat",  "refunds", "refundsVat",
                                                    "extra9",     "extra9Vat", "other0", "tips",    "payout"};
    static const std::vector<std::string> report = {"grossTotal", "gross9", "gross21"};
    // Any kind other than PLATFORM_PAYOUT is treated as a report.
    return kind == "PLATFORM_PAYOUT" ? payout : report;
}

// An absent or non-integer figure counts as 0, so a missing field adds nothing to a sum.
std::int64_t amount(const json& figures, const char* key) {
    const auto it = figures.find(key);
    return it != figures.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// Tells a figure of 0 apart from no figure, which decides whether the VAT split is assumed.
bool has(const json& figures, const char* key) {
    const auto it = figures.find(key);
    return it != figures.end() && it->is_number_integer();
}

std::string textOf(const json& figures, const char* key) {
    const auto it = figures.find(key);
    return it != figures.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// VAT inside a gross amount at `rate` percent, rounded half up to the cent.
std::int64_t vatInside(std::int64_t gross, int rate) {
    // VAT inside gross is gross·rate/(100+rate); doubling both sides and adding half the divisor
    // rounds half up, and negative amounts round half away from zero. Example: 1000 cents at 21%
    // gives (42000+121)/242 = 174, against an exact 173.55.
    const std::int64_t scaled = gross * rate * 2, divisor = 2 * (100 + rate);
    return scaled >= 0 ? (scaled + 100 + rate) / divisor : -((-scaled + 100 + rate) / divisor);
}

// With neither split figure present, everything is later booked at 9% from grossTotal.
bool assumedSplit(const json& f) { return !has(f, "gross9") && !has(f, "gross21"); }

// The checks that mean the figures do not add up.
std::vector<std::string> arithmeticChecks(const std::string& kind, const json& f) {
    std::vector<std::string> checks;
    const auto from = parseDay(textOf(f, "periodFrom")), to = parseDay(textOf(f, "periodTo"));
    // Days are compared as ISO text, which orders them like dates; an unparseable day fails the
    // check too.
    if (!from || !to || to->iso() < from->iso()) checks.push_back("INVALID_PERIOD");
    const std::int64_t total = amount(f, "grossTotal");
    // When only one split figure is present, the other counts as 0.
    if (!assumedSplit(f) && amount(f, "gross9") + amount(f, "gross21") != total) checks.push_back("VAT_SPLIT_MISMATCH");
    if (kind == "PLATFORM_PAYOUT") {
        // A payout's fees carry 21% VAT and its refunds 9%; the stated VAT must match exactly what
        // vatOnNet gives.
        if (amount(f, "feesVat") != vatOnNet(amount(f, "fees"), 21)) checks.push_back("FEE_VAT_MISMATCH");
        if (amount(f, "refundsVat") != vatOnNet(amount(f, "refunds"), 9)) checks.push_back("REFUND_VAT_MISMATCH");
        // Fees and refunds with their VAT come off the gross, and extra sales, untaxed other
        // income and tips come on top; the payout must equal that to the cent.
        const std::int64_t expected = total - amount(f, "fees") - amount(f, "feesVat") - amount(f, "refunds") -
                                      amount(f, "refundsVat") + amount(f, "extra9") + amount(f, "extra9Vat") +
                                      amount(f, "other0") + amount(f, "tips");
        if (amount(f, "payout") != expected) checks.push_back("PAYOUT_MISMATCH");
    } else if (f.contains("channels") && f["channels"].is_array() && !f["channels"].empty()) {
        std::int64_t sum = 0;
        for (const json& c : f["channels"]) sum += amount(c, "total");
        if (sum != total) checks.push_back("CHANNEL_TOTAL_MISMATCH");
    }
    return checks;
}

// All checks: the arithmetic ones and the overlaps with what is booked already.
std::vector<std::string> checksOf(Store& db, std::int64_t org, std::int64_t id, const std::string& kind, const json& f) {
    std::vector<std::string> checks = arithmeticChecks(kind, f);
    const std::string from = textOf(f, "periodFrom"), to = textOf(f, "periodTo");
    // Without a valid period no overlap can be judged, so only the arithmetic checks are returned.
    if (!parseDay(from) || !parseDay(to)) return checks;
    if (kind != "PLATFORM_PAYOUT") {
        // Payouts are left out of this check; for other kinds, any posted sales day within the
        // period, both ends included, counts as an overlap.
        auto days = db.prepare("SELECT 1 FROM sales_days s JOIN journal_entries e ON e.id = s.entry_id "
                               "WHERE s.org_id = ? AND e.status = 'POSTED' AND s.sales_date BETWEEN ? AND ? LIMIT 1");
        days.bind(1, org).bind(2, from).bind(3, to);
        if (days.step()) checks.push_back("OVERLAPS_DAILY_SALES");
    }
    // Only posted statements of the same kind count; the statement itself is excluded by id.
    auto others = db.prepare("SELECT figures FROM sales_statements WHERE org_id = ? AND id <> ? AND kind = ? "
                             "AND state = 'POSTED'");
    others.bind(1, org).bind(2, id).bind(3, kind);
    while (others.step()) {
        const json other = json::parse(others.text(0), nullptr, false);
        // Figures that do not parse are skipped. Two statements without a platform compare as
        // equal, both being empty text.
        if (!other.is_object() || textOf(other, "platform") != textOf(f, "platform")) continue;
        // Inclusive interval overlap on ISO day text; the first overlap found is reported once.
        if (textOf(other, "periodFrom") <= to && from <= textOf(other, "periodTo")) {
            checks.push_back("OVERLAPS_BOOKED_STATEMENT");
            break;
        }
    }
    return checks;
}

std::string stateFor(const std::string& kind, const json& figures) {
    // Only the arithmetic checks choose the stored state; overlaps are left for booking, where
    // they are checked again.
    return arithmeticChecks(kind, figures).empty() ? "PROPOSED" : "NEEDS_REVIEW";
}

// The figures of a reading in cents.
json figuresOf(const Reading& reading) {
    const json& r = reading.result;
    json f = json::object();
    for (const char* key : {"brand", "platform", "periodFrom", "periodTo"})
        if (r.contains(key) && r[key].is_string()) f[key] = r[key];
    // Negative amounts are accepted from a reading; text that does not parse leaves the field out,
    // so it reads as absent rather than 0.
    for (const char* key : kAmountKeys)
        if (r.contains(key) && r[key].is_string())
            if (const auto cents = parseDecimalCents(r[key].get<std::string>(), false, true)) f[key] = *cents;
    if (r.contains("channels") && r["channels"].is_array()) {
        json channels = json::array();
        // Channels whose total does not parse are dropped; an unnamed channel gets an empty name.
        for (const json& c : r["channels"])
            if (c.is_object() && c.contains("total") && c["total"].is_string())
                if (const auto cents = parseDecimalCents(c["total"].get<std::string>(), false, true))
                    channels.push_back({{"channel", c.value("channel", "")}, {"total", *cents}});
        f["channels"] = channels;
    }
    return f;
}

// A statement row as loaded; figures is always an object and document is empty when the row names
// none.
struct Stored {
    std::string kind, state;
    json figures;
    std::optional<std::int64_t> document;
};

Stored load(Store& db, std::int64_t org, std::int64_t id) {
    auto row = db.prepare("SELECT kind, state, figures, document_id FROM sales_statements WHERE id = ? AND org_id = ?");
    row.bind(1, id).bind(2, org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    // Figures that are not a JSON object are replaced by an empty one, so every later lookup reads
    // 0 or absent.
    Stored s{row.text(0), row.text(1), json::parse(row.text(2), nullptr, false), std::nullopt};
    if (!s.figures.is_object()) s.figures = json::object();
    if (!row.isNull(3)) s.document = row.integer(3);
    return s;
}

// A line on the side its sign asks for; nothing for 0.
void put(std::vector<LineIn>& lines, const std::string& code, std::int64_t debit, const std::string& vat = {}) {
    // The last field, the fifth LineIn member, is always left empty here.
    if (debit > 0) lines.push_back({code, debit, 0, vat, ""});
    else if (debit < 0) lines.push_back({code, 0, -debit, vat, ""});
}

std::int64_t post(Store& db, std::int64_t org, std::int64_t id, const Stored& s, const std::string& now) {
    const json& f = s.figures;
    const bool payout = s.kind == "PLATFORM_PAYOUT";
    // With no split given, the whole grossTotal is taken as 9% sales and nothing as 21%.
    const std::int64_t gross9 = assumedSplit(f) ? amount(f, "grossTotal") : amount(f, "gross9");
    const std::int64_t gross21 = assumedSplit(f) ? 0 : amount(f, "gross21");
    const std::int64_t vat9 = vatInside(gross9, 9), vat21 = vatInside(gross21, 21);
    std::vector<LineIn> lines;
    // The payout goes to 1150. Fees, refunds and their VAT are debits, while extra sales, other
    // income and tips are credits through the negated amounts.
    if (payout) {
        put(lines, "1150", amount(f, "payout"));
        put(lines, "4400", amount(f, "fees"), "INPUT");
        put(lines, "1520", amount(f, "feesVat"), "INPUT");
        put(lines, "8010", amount(f, "refunds"), "S9");
        put(lines, "1511", amount(f, "refundsVat"), "S9");
        put(lines, "8010", -amount(f, "extra9"), "S9");
        put(lines, "1511", -amount(f, "extra9Vat"), "S9");
        put(lines, "8020", -amount(f, "other0"), "S0");
        put(lines, "8020", -amount(f, "tips"));
    } else if (f.contains("channels") && f["channels"].is_array() && !f["channels"].empty()) {
        std::int64_t cash = 0, other = 0;
        // A channel named exactly "Contant" goes to 1000, every other channel to 1150.
        for (const json& c : f["channels"]) (textOf(c, "channel") == "Contant" ? cash : other) += amount(c, "total");
        put(lines, "1000", cash);
        put(lines, "1150", other);
    } else {
        put(lines, "1150", amount(f, "grossTotal"));
    }
    // Every kind then credits net sales and VAT for both rates. Example: a report of 10900 with no
    // split debits 1150 10900, credits 8010 10000 and credits 1511 900.
    put(lines, "8010", -(gross9 - vat9), "S9");
    put(lines, "1511", -vat9, "S9");
    put(lines, "8000", -(gross21 - vat21), "S21");
    put(lines, "1510", -vat21, "S21");
    // When every amount is 0 there is at most one line, and nothing is posted.
    if (lines.size() < 2) throw HttpError{409, "NOTHING_TO_BOOK"};
    // The description names the brand, else the platform, else "verkoop"; the entry is dated on
    // the period's last day and linked to the document when there is one.
    const std::string name = !textOf(f, "brand").empty() ? textOf(f, "brand") : textOf(f, "platform");
    Journal journal(db, org, now);
    const std::int64_t entry = journal.add(EntryIn{textOf(f, "periodTo"), "SALES_STATEMENT",
                                                   "Omzet " + (name.empty() ? std::string("verkoop") : name) + " " +
                                                       textOf(f, "periodFrom") + " t/m " + textOf(f, "periodTo"),
                                                   "POSTED", s.document, std::nullopt, std::move(lines)});
    // The entry id is stored with the state, so a second booking is refused as ALREADY_BOOKED.
    db.prepare("UPDATE sales_statements SET state = 'POSTED', entry_id = ? WHERE id = ?").bind(1, entry).bind(2, id).run();
    if (s.document)
        db.prepare("UPDATE documents SET status = 'BOOKED', revision = revision + 1 WHERE id = ?").bind(1, *s.document).run();
    return entry;
}

}  // namespace

std::optional<std::int64_t> statementFromReading(Store& db, std::int64_t org, std::int64_t document,
                                                 const Reading& reading, const std::string& now) {
    // Any other reading gives no statement. Each accepted call inserts a new row.
    if (reading.state != "READ" || (reading.kind != "SALES_REPORT" && reading.kind != "PLATFORM_PAYOUT")) return std::nullopt;
    const json figures = figuresOf(reading);
    db.prepare("INSERT INTO sales_statements(org_id, document_id, kind, state, figures, created_at) VALUES(?,?,?,?,?,?)")
        .bind(1, org).bind(2, document).bind(3, reading.kind).bind(4, stateFor(reading.kind, figures))
        .bind(5, figures.dump()).bind(6, now)
        .run();
    return db.lastId();
}

json statementRecord(Store& db, std::int64_t org, std::int64_t id) {
    const Stored s = load(db, org, id);
    const json& f = s.figures;
    json result = json::object();
    if (!textOf(f, "brand").empty()) result["brand"] = textOf(f, "brand");
    for (const char* key : kAmountKeys)
        if (has(f, key)) result[key] = decimalText(amount(f, key));
    if (f.contains("channels") && f["channels"].is_array()) {
        json channels = json::array();
        for (const json& c : f["channels"])
            channels.push_back({{"channel", textOf(c, "channel")}, {"total", decimalText(amount(c, "total"))}});
        result["channels"] = channels;
    }
    json record = {{"id", std::to_string(id)},
                   {"state", s.state},
                   {"kind", s.kind},
                   {"vatSplitAssumed", assumedSplit(f)},
                   {"checks", s.state == "POSTED" ? std::vector<std::string>{} : checksOf(db, org, id, s.kind, f)},
                   {"result", result}};
    for (const char* key : {"platform", "periodFrom", "periodTo"})
        if (!textOf(f, key).empty()) record[key] = textOf(f, key);
    if (s.document) record["documentId"] = std::to_string(*s.document);
    return record;
}

void installSalesStatements(Service& svc) {
    // ?state=PROPOSED|NEEDS_REVIEW|POSTED|SET_ASIDE (all when absent), oldest first.
    svc.member("GET", "/sales-statements", Roles::figures(), [](Ctx& ctx) -> json {
        const std::string state = ctx.query("state");
        if (!state.empty() && state != "PROPOSED" && state != "NEEDS_REVIEW" && state != "POSTED" && state != "SET_ASIDE")
            throw HttpError{400, "UNKNOWN_STATE"};
        // An empty state matches every row through the "? = ''" test.
        auto rows = ctx.db.prepare("SELECT id FROM sales_statements WHERE org_id = ? AND (? = '' OR state = ?) ORDER BY id");
        rows.bind(1, ctx.org).bind(2, state).bind(3, state);
        std::vector<std::int64_t> ids;
        while (rows.step()) ids.push_back(rows.integer(0));
        json list = json::array();
        for (const std::int64_t id : ids) list.push_back(statementRecord(ctx.db, ctx.org, id));
        return list;
    });

    // The figures as they stand on the statement: one key per correctable field of its kind, a
    // decimal text with a point or null (not on the statement). Keys left out keep their figure.
    svc.member("POST", "/sales-statements/{statement}/correct", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const std::int64_t id = ctx.id("statement");
        Stored s = load(ctx.db, ctx.org, id);
        if (s.state == "POSTED") throw HttpError{409, "ALREADY_BOOKED"};
        if (s.state == "SET_ASIDE") throw HttpError{409, "SET_ASIDE"};
        // Only the kind's correctable keys are read; any other key in the body is ignored.
        for (const std::string& key : correctable(s.kind)) {
            const auto it = ctx.body.find(key);
            if (it == ctx.body.end()) continue;
            // null removes the figure. Removing gross9 and gross21 together makes the split
            // assumed again.
            if (it->is_null()) {
                s.figures.erase(key);
                continue;
            }
            if (!it->is_string()) throw HttpError{400, "INVALID_AMOUNT"};
            // Only "other without VAT" may be below zero.
            const auto cents = parseDecimalCents(it->get<std::string>(), false, key == "other0");
            if (!cents) throw HttpError{400, "INVALID_AMOUNT"};
            s.figures[key] = *cents;
        }
        // The state is recomputed, so a corrected statement can move from NEEDS_REVIEW back to
        // PROPOSED or the other way.
        ctx.db.prepare("UPDATE sales_statements SET figures = ?, state = ? WHERE id = ?")
            .bind(1, s.figures.dump()).bind(2, stateFor(s.kind, s.figures)).bind(3, id)
            .run();
        return statementRecord(ctx.db, ctx.org, id);
    });

    // {"confirmAll9": true} is needed when the statement names no VAT rate: everything is then
    // booked as food at 9%.
    svc.member("POST", "/sales-statements/{statement}/book", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const std::int64_t id = ctx.id("statement");
        const Stored s = load(ctx.db, ctx.org, id);
        if (s.state == "POSTED") throw HttpError{409, "ALREADY_BOOKED"};
        if (s.state == "SET_ASIDE") throw HttpError{409, "SET_ASIDE"};
        // NEEDS_REVIEW is refused, and so is a PROPOSED statement whose overlap checks now fail.
        if (s.state != "PROPOSED" || !checksOf(ctx.db, ctx.org, id, s.kind, s.figures).empty())
            throw HttpError{409, "CHECKS_FAILED"};
        // Checked after the figures pass, so the confirmation is asked for only when the statement
        // could otherwise be booked.
        if (assumedSplit(s.figures) && !ctx.flag("confirmAll9")) throw HttpError{400, "CONFIRM_ALL_9_REQUIRED"};
        post(ctx.db, ctx.org, id, s, ctx.svc.nowIso());
        return statementRecord(ctx.db, ctx.org, id);
    });

    // The owner says the statement holds no sales to book (its takings are booked already, or it is
    // a platform's fee invoice): it is kept as it is, no longer waits and can no longer be booked or
    // corrected. Setting aside twice answers the same record.
    svc.member("POST", "/sales-statements/{statement}/set-aside", Roles::owner(), [](Ctx& ctx) -> json {
        const std::int64_t id = ctx.id("statement");
        const Stored s = load(ctx.db, ctx.org, id);
        if (s.state == "POSTED") throw HttpError{409, "ALREADY_BOOKED"};
        // Allowed from PROPOSED, NEEDS_REVIEW or SET_ASIDE; the figures are not touched.
        ctx.db.prepare("UPDATE sales_statements SET state = 'SET_ASIDE' WHERE id = ?").bind(1, id).run();
        return statementRecord(ctx.db, ctx.org, id);
    });
}

}  // namespace quorvel::service
