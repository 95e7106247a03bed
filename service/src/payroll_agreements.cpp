// Sector agreements, hirers of agency workers, the payroll settings the employer keeps and the
// extra allowances of the business's agreement. The catalogue below is the stand-in's own: a few
// agreements shaped like the real ones, with the minimum hourly wage of each job from the 2026 scale
// (never below the statutory minimum of €14.71 an hour).
#include "payroll_agreements.h"

#include "store.h"

#include <cstdio>
#include <optional>

namespace quorvel::service {

namespace {

// Used as the source text of every catalogue entry except NONE, which names the statutory
// minimum-wage rules instead.
constexpr const char* kScaleSource = "Loontabellen per 1 januari 2026, zoals de stand-in ze bijhoudt";

}  // namespace

const std::vector<Agreement>& agreementCatalogue() {
    // Built once, on first call, as a function-local static, so the references and pointers that
    // agreementOf, branchOf and settledBranch hand out stay valid for the rest of the program.
    // Fields follow Agreement's order: id, three short names, full name, year, source, then
    // expired, priorExperience, noZeroHours and agency, then jobs and branches. Wages are in
    // cents, so 1'471 is €14.71 an hour. Each entry fills its jobs or its branches, never both;
    // UITZEND and NONE fill neither.
    static const std::vector<Agreement> list = {
        {"HORECA_2025_2026", "Horeca", "Hospitality", "الضيافة", "Cao voor het Horecabedrijf 2025-2026", 2026,
         kScaleSource, false, true, false, false,
         {{"Afwasser", "Dishwasher", "غاسل صحون", 1'471},
          {"Bediening", "Waiting staff", "نادل", 1'495},
          {"Kok", "Cook", "طاهٍ", 1'640},
          {"Bedrijfsleider", "Manager", "مدير المنشأة", 2'080}},
         {}},
        {"BAKKERIJ", "Bakkerij", "Bakery", "المخابز", "Cao voor het Bakkersbedrijf 2026", 2026, kScaleSource, false, true,
         false, false, {},
         {{"AMBACHTELIJK", "Ambachtelijke bakkerij", "Craft bakery", "مخبز حرفي",
           {{"Hulpbakker", "Baker's assistant", "مساعد خباز", 1'471},
            {"Bakker", "Baker", "خباز", 1'620},
            {"Verkoper", "Shop assistant", "بائع", 1'471},
            {"Bedrijfsleider", "Manager", "مدير المنشأة", 2'150}}},
          {"INDUSTRIEEL", "Industriële bakkerij", "Industrial bakery", "مخبز صناعي",
           {{"Productiemedewerker", "Production worker", "عامل إنتاج", 1'540},
            {"Operator", "Machine operator", "مشغّل آلات", 1'710},
            {"Chauffeur", "Delivery driver", "سائق توصيل", 1'650}}}}},
        {"LEVENSMIDDELEN", "Levensmiddelen", "Food retail", "تجارة المواد الغذائية", "Cao Levensmiddelenbedrijf 2026", 2026,
         kScaleSource, false, false, false, false, {},
         {{"SLAGERIJ", "Slagerij", "Butcher's shop", "ملحمة",
           {{"Verkoper", "Shop assistant", "بائع", 1'471}, {"Slager", "Butcher", "جزار", 1'690}}},
          {"KAAS", "Kaas en delicatessen", "Cheese and delicatessen", "الأجبان والأطعمة الفاخرة",
           {{"Verkoper", "Shop assistant", "بائع", 1'471}, {"Filiaalleider", "Shop manager", "مدير فرع", 1'980}}}}},
        {"MVT", "Motorvoertuigen", "Motor vehicles", "المركبات", "Cao Motorvoertuigen- en Tweewielerbedrijf 2026", 2026,
         kScaleSource, false, true, false, false,
         {{"Monteur", "Mechanic", "ميكانيكي", 1'720},
          {"Verkoper", "Salesperson", "مندوب مبيعات", 1'690},
          {"Magazijnmedewerker", "Warehouse worker", "عامل مستودع", 1'520}},
         {}},
        {"SCHOONMAAK", "Schoonmaak", "Cleaning", "التنظيف", "Cao Schoonmaak- en Glazenwassersbranche 2024-2025", 2025,
         kScaleSource, true, false, true, false,
         {{"Schoonmaker", "Cleaner", "عامل نظافة", 1'555}, {"Glazenwasser", "Window cleaner", "منظف نوافذ", 1'690}},
         {}},
        {"UITZEND", "Uitzendwerk", "Agency work", "العمل المؤقت", "Cao voor Uitzendkrachten 2026", 2026, kScaleSource, false,
         false, false, true, {}, {}},
        {"NONE", "Geen cao", "No agreement", "بلا اتفاقية", "Alleen de wettelijke regels", 2026,
         "Wet minimumloon en minimumvakantiebijslag, 1 januari 2026", false, false, false, false, {}, {}},
    };
    return list;
}

// A linear scan on the exact id. A misspelt, lower-case or empty id gives nullptr, which the
// routes turn into a refusal and agreementRecord into the pending record.
const Agreement* agreementOf(const std::string& id) {
    for (const Agreement& a : agreementCatalogue())
        if (id == a.id) return &a;
    return nullptr;
}

namespace {

// A label object in the three languages the catalogue carries, keyed nl, en and ar.
json shortOf(const char* nl, const char* en, const char* ar) { return {{"nl", nl}, {"en", en}, {"ar", ar}}; }

json branchesOf(const Agreement& a) {
    // Gives JSON null rather than an empty object, so callers can put the result under "variants"
    // directly and a client sees no variants for an agreement without branches.
    if (a.branches.empty()) return nullptr;
    json map = json::object();
    for (const AgreementBranch& b : a.branches) map[b.key] = shortOf(b.nl, b.en, b.ar);
    return map;
}

// Matches the exact key against the agreement's branches. An unknown or empty key gives nullptr,
// which the routes use to tell a bad variant apart.
const AgreementBranch* branchOf(const Agreement& a, const std::string& key) {
    for (const AgreementBranch& b : a.branches)
        if (key == b.key) return &b;
    return nullptr;
}

// The jobs under an agreement and branch (the branch settled on: the one asked when it exists,
// else the first).
const std::vector<AgreementJob>& jobsOf(const Agreement& a, const AgreementBranch* branch) {
    // A null branch means the agreement keeps its jobs at top level. With a branch, the
    // agreement's own jobs list is ignored; that list is empty for each branched entry.
    return branch ? branch->jobs : a.jobs;
}

const AgreementBranch* settledBranch(const Agreement& a, const std::string& asked) {
    // An agreement without branches has no branch to settle on. Otherwise an empty or unknown key
    // falls back to the first branch, e.g. BAKKERIJ asked with "" settles on AMBACHTELIJK.
    if (a.branches.empty()) return nullptr;
    if (const AgreementBranch* b = branchOf(a, asked)) return b;
    return &a.branches.front();
}

// Each job's Dutch name goes under "name". PUT /payroll/employees/{employee}/hirer later matches
// caoJob against exactly this Dutch name.
json jobsJson(const std::vector<AgreementJob>& jobs) {
    json list = json::array();
    for (const AgreementJob& j : jobs)
        list.push_back({{"name", j.nl}, {"en", j.en}, {"ar", j.ar}, {"minimumHourlyCents", j.minimumHourlyCents}});
    return list;
}

json optionOf(const Agreement& a) {
    // The short form used in both choice lists; "variants" is added only when the agreement has
    // branches.
    json o = {{"id", a.id}, {"short", shortOf(a.shortNl, a.shortEn, a.shortAr)}, {"name", a.name}};
    if (!a.branches.empty()) o["variants"] = branchesOf(a);
    return o;
}

// The business's stored choice. The defaults (NONE, no variant, unconfirmed, no pending name)
// stand when the business has no row yet.
struct Chosen {
    std::string cao = "NONE";
    std::optional<std::string> variant;
    bool confirmed = false;
    std::optional<std::string> pendingName;
};

Chosen chosenOf(Store& db, std::int64_t org) {
    Chosen c;
    auto row = db.prepare("SELECT cao, variant, confirmed, pending_name FROM payroll_agreements WHERE org_id = ?");
    row.bind(1, org);
    // With no row the defaults are kept. The confirm route's ON CONFLICT(org_id) needs org_id to
    // be unique, so there is at most one row to read.
    if (row.step()) {
        c.cao = row.text(0);
        c.variant = row.optText(1);
        c.confirmed = row.integer(2) != 0;
        c.pendingName = row.optText(3);
    }
    return c;
}

json agreementRecord(Store& db, std::int64_t org) {
    const Chosen c = chosenOf(db, org);
    json options = json::array();
    json hirerOptions = json::array();
    // options lists all seven agreements. hirerOptions leaves out agency agreements and NONE,
    // matching what the hirer PUT route refuses, so it holds five entries.
    for (const Agreement& a : agreementCatalogue()) {
        options.push_back(optionOf(a));
        if (!a.agency && std::string(a.id) != "NONE") hirerOptions.push_back(optionOf(a));
    }
    // A stored code that is not in the catalogue yields the SECTOR_PENDING record. Its name falls
    // back to the raw code when no pending_name is stored, it has no jobs, and it carries no year
    // or source keys.
    const Agreement* a = agreementOf(c.cao);
    if (!a) {
        // The register points to an agreement the stand-in does not hold.
        return {{"id", "SECTOR_PENDING"},
                {"short", shortOf("Cao in behandeling", "Agreement pending", "اتفاقية قيد الإضافة")},
                {"name", c.pendingName.value_or(c.cao)},
                {"pendingName", c.pendingName.value_or(c.cao)},
                {"variant", nullptr},
                {"variants", nullptr},
                {"confirmNeeded", !c.confirmed},
                {"expired", false},
                {"options", options},
                {"hirerOptions", hirerOptions},
                {"jobs", json::array()},
                {"noZeroHours", false},
                {"agency", false},
                {"priorExperience", false}};
    }
    // The stored variant settles as in settledBranch, so a stored key that matches no branch maps
    // to the first branch. The empty check repeats the one inside settledBranch.
    const AgreementBranch* branch = a->branches.empty() ? nullptr : settledBranch(*a, c.variant.value_or(""));
    return {{"id", a->id},
            {"short", shortOf(a->shortNl, a->shortEn, a->shortAr)},
            {"name", a->name},
            {"variant", branch ? json(branch->key) : json(nullptr)},
            {"variants", branchesOf(*a)},
            {"confirmNeeded", !c.confirmed},
            {"expired", a->expired},
            {"options", options},
            {"hirerOptions", hirerOptions},
            {"jobs", jobsJson(jobsOf(*a, branch))},
            {"noZeroHours", a->noZeroHours},
            {"agency", a->agency},
            {"priorExperience", a->priorExperience},
            {"year", a->year},
            {"source", a->source}};
}

// A typed decimal ("12,5", "0.75", "3") in hundredths; none for anything else or above 10 000 000.
std::optional<std::int64_t> hundredthsOf(const std::string& text) {
    // Walks the trimmed text once. Digits before the separator build whole, at most eight of them.
    // A ',' or '.' counts as the separator only once and only after at least one digit, and at
    // most two digits may follow it. Any other character, a second separator or a leading one
    // gives none.
    const std::string t = trimmed(text);
    std::int64_t whole = 0, fraction = 0;
    int digits = 0, decimals = -1;
    for (const char ch : t) {
        if ((ch == ',' || ch == '.') && decimals < 0 && digits > 0) {
            decimals = 0;
            continue;
        }
        if (ch < '0' || ch > '9') return std::nullopt;
        if (decimals >= 0) {
            if (++decimals > 2) return std::nullopt;
            fraction = fraction * 10 + (ch - '0');
        } else {
            if (++digits > 8) return std::nullopt;
            whole = whole * 10 + (ch - '0');
        }
    }
    // A separator with no decimals after it ("12,") is refused, as is text with no whole digits. A
    // single decimal is scaled to tenths, so "12,5" gives 1200 + 50 = 1250, "0.75" gives 75 and
    // "3" gives 300.
    if (digits == 0 || decimals == 0) return std::nullopt;
    if (decimals == 1) fraction *= 10;
    return whole * 100 + fraction;
}

// Needs exactly twelve characters, an 'L' at index 9 and digits everywhere else, e.g.
// "123456789L01". No checksum is computed.
bool validWageTaxNumber(const std::string& n) {
    if (n.size() != 12 || n[9] != 'L') return false;
    for (std::size_t i = 0; i < 12; ++i)
        if (i != 9 && (n[i] < '0' || n[i] > '9')) return false;
    return true;
}

// Only a JSON integer counts. A missing key, a string such as "12" or a float such as 12.0 gives
// none, which callers turn into a 422 or, for prior years, into 0.
std::optional<std::int64_t> wholeOf(const json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

// Inactive allowances are listed too, with active false. Ids go out as strings, and each value
// stays in the unit of its kind: hundredths of a per cent or cents.
json allowances(Store& db, std::int64_t org) {
    auto rows = db.prepare("SELECT id, name, kind, value, active FROM payroll_allowances WHERE org_id = ? ORDER BY id");
    rows.bind(1, org);
    json list = json::array();
    while (rows.step())
        list.push_back({{"id", std::to_string(rows.integer(0))},
                        {"name", rows.text(1)},
                        {"kind", rows.text(2)},
                        {"value", rows.integer(3)},
                        {"active", rows.integer(4) != 0}});
    return list;
}

// Without a row, every field is null. With one, the variant and the job may be null, while prior
// years is always a number because the PUT route stores 0 when none is given.
json hirerRecord(Store& db, std::int64_t employee) {
    auto row = db.prepare("SELECT hirer_name, hirer_cao, hirer_variant, cao_job, prior_years FROM payroll_hirers WHERE employee_id = ?");
    row.bind(1, employee);
    if (!row.step())
        return {{"hirer_name", nullptr}, {"hirer_cao", nullptr}, {"hirer_cao_variant", nullptr}, {"cao_job", nullptr},
                {"prior_experience_years", nullptr}};
    // Reads a nullable text column as either JSON null or a string.
    auto opt = [&](int column) { return row.isNull(column) ? json(nullptr) : json(row.text(column)); };
    return {{"hirer_name", row.text(0)}, {"hirer_cao", row.text(1)}, {"hirer_cao_variant", opt(2)}, {"cao_job", opt(3)},
            {"prior_experience_years", row.integer(4)}};
}

// Checks that the employee belongs to this business before a hirer row is read or written, because
// the hirer queries filter by employee alone. Otherwise it throws 404.
void checkEmployee(Store& db, std::int64_t org, std::int64_t employee) {
    auto row = db.prepare("SELECT 1 FROM payroll_employees WHERE id = ? AND org_id = ?");
    row.bind(1, employee).bind(2, org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
}

}  // namespace

void seedPayrollAgreements(Store& db, std::int64_t org) {
    // Proposes the craft-bakery branch of BAKKERIJ, unconfirmed, so GET /payroll/cao reports
    // confirmNeeded until the owner confirms or chooses another.
    db.prepare("INSERT OR REPLACE INTO payroll_agreements(org_id, cao, variant, confirmed) VALUES(?, 'BAKKERIJ', 'AMBACHTELIJK', 0)")
        .bind(1, org)
        .run();
    auto allowance = db.prepare("INSERT INTO payroll_allowances(org_id, name, kind, value, active) VALUES(?,?,?,?,?)");
    // 2'500 is a PER_HOUR_PERCENT in hundredths of a per cent, i.e. 25 %. 150 is a PER_HOUR_AMOUNT
    // in cents and is seeded inactive. reset() lets the same prepared statement be bound again.
    allowance.bind(1, org).bind(2, "Vroege dienst (voor 6 uur)").bind(3, "PER_HOUR_PERCENT").bind(4, 2'500).bind(5, 1).run();
    allowance.reset().bind(1, org).bind(2, "Oude toeslag weekend").bind(3, "PER_HOUR_AMOUNT").bind(4, 150).bind(5, 0).run();
}

// Reads need Roles::figures() and every change needs Roles::owner(). Each change answers with the
// fresh record or list, except PUT /payroll/settings, which answers only ok.
void installPayrollAgreements(Service& svc) {
    // The business's agreement, the choices and, for an agency, the hirers' agreements.
    svc.member("GET", "/payroll/cao", Roles::figures(), [](Ctx& ctx) -> json { return agreementRecord(ctx.db, ctx.org); });

    // The employer confirms the proposed agreement.
    svc.member("POST", "/payroll/cao/confirm", Roles::owner(), [](Ctx& ctx) -> json {
        // The current choice is read first. A business without a row gets the defaults inserted as
        // confirmed; with a row, the ON CONFLICT branch only sets confirmed and keeps cao and
        // variant as they were.
        const Chosen c = chosenOf(ctx.db, ctx.org);
        ctx.db.prepare("INSERT INTO payroll_agreements(org_id, cao, variant, confirmed) VALUES(?,?,?,1) "
                       "ON CONFLICT(org_id) DO UPDATE SET confirmed = 1")
            .bind(1, ctx.org).bind(2, c.cao).bind(3, c.variant)
            .run();
        return agreementRecord(ctx.db, ctx.org);
    });

    // {"cao", "variant"?}: another agreement (or "NONE"), confirmed by choosing it.
    svc.member("POST", "/payroll/cao", Roles::owner(), [](Ctx& ctx) -> json {
        // Choosing an agreement also confirms it. An empty variant is allowed and settles on the
        // first branch; a non-empty unknown one is refused. INSERT OR REPLACE rewrites the whole
        // row, so a pending name stored for the business is not carried over.
        const Agreement* a = agreementOf(ctx.text("cao"));
        if (!a) throw HttpError{422, "UNKNOWN_AGREEMENT"};
        const std::string asked = ctx.text("variant");
        if (!asked.empty() && !branchOf(*a, asked)) throw HttpError{422, "UNKNOWN_VARIANT"};
        const AgreementBranch* branch = settledBranch(*a, asked);
        ctx.db.prepare("INSERT OR REPLACE INTO payroll_agreements(org_id, cao, variant, confirmed) VALUES(?,?,?,1)")
            .bind(1, ctx.org).bind(2, a->id).bind(3, branch ? std::optional<std::string>(branch->key) : std::nullopt)
            .run();
        return agreementRecord(ctx.db, ctx.org);
    });

    // ?cao=…&variant=…: the jobs of an agreement's branch and the minimum hourly wage of each.
    svc.member("GET", "/payroll/cao/jobs", Roles::figures(), [](Ctx& ctx) -> json {
        // Agency agreements have no jobs of their own and are refused. NONE is accepted and
        // answers with an empty job list. The variant settles as in settledBranch, so an unknown
        // one falls back to the first branch.
        const Agreement* a = agreementOf(ctx.query("cao"));
        if (!a || a->agency) throw HttpError{422, "UNKNOWN_AGREEMENT"};
        const AgreementBranch* branch = settledBranch(*a, ctx.query("variant"));
        return {{"cao", a->id},
                {"jobs", jobsJson(jobsOf(*a, branch))},
                {"variants", branchesOf(*a)},
                {"variant", branch ? json(branch->key) : json(nullptr)},
                {"priorExperience", a->priorExperience},
                {"year", a->year},
                {"source", a->source}};
    });

    // The whole settings record; "wageTaxNumber" empty clears it.
    svc.member("PUT", "/payroll/settings", Roles::owner(), [](Ctx& ctx) -> json {
        // Every field except wageTaxNumber is required, and all are checked before anything is
        // written: whkBp 0–1500, holidayPayoutMonth 1–12 and travelRateCents 0–100, each as a JSON
        // integer. A new row starts with enabled 0; the update branch leaves enabled as it was.
        const std::string number = trimmed(ctx.text("wageTaxNumber"));
        if (!number.empty() && !validWageTaxNumber(number)) throw HttpError{422, "INVALID_WAGE_TAX_NUMBER"};
        const std::string size = ctx.text("employerSize");
        if (size != "LARGE" && size != "SMALL") throw HttpError{422, "INVALID_EMPLOYER_SIZE"};
        const auto whk = wholeOf(ctx.body, "whkBp");
        if (!whk || *whk < 0 || *whk > 1'500) throw HttpError{422, "INVALID_WHK"};
        const std::string payout = ctx.text("holidayPayout");
        if (payout != "YEARLY" && payout != "MONTHLY") throw HttpError{422, "INVALID_HOLIDAY_PAYOUT"};
        const auto month = wholeOf(ctx.body, "holidayPayoutMonth");
        if (!month || *month < 1 || *month > 12) throw HttpError{422, "INVALID_MONTH"};
        const auto travel = wholeOf(ctx.body, "travelRateCents");
        if (!travel || *travel < 0 || *travel > 100) throw HttpError{422, "INVALID_TRAVEL_RATE"};
        ctx.db.prepare("INSERT INTO payroll_settings(org_id, enabled, wage_tax_number, holiday_payout_month, employer_size, whk_bp, "
                       "holiday_payout, travel_rate_cents) VALUES(?,0,?,?,?,?,?,?) ON CONFLICT(org_id) DO UPDATE SET "
                       "wage_tax_number = excluded.wage_tax_number, holiday_payout_month = excluded.holiday_payout_month, "
                       "employer_size = excluded.employer_size, whk_bp = excluded.whk_bp, holiday_payout = excluded.holiday_payout, "
                       "travel_rate_cents = excluded.travel_rate_cents")
            .bind(1, ctx.org).bind(2, number.empty() ? std::nullopt : std::optional<std::string>(number)).bind(3, *month).bind(4, size)
            .bind(5, *whk).bind(6, payout).bind(7, *travel)
            .run();
        return {{"ok", true}};
    });

    svc.member("GET", "/payroll/allowances", Roles::figures(), [](Ctx& ctx) -> json { return allowances(ctx.db, ctx.org); });

    // {"name", "kind", "value": the typed text}: a percentage in hundredths of a per cent, an amount in cents.
    svc.member("POST", "/payroll/allowances", Roles::owner(), [](Ctx& ctx) -> json {
        // The name is trimmed and must be 1–80 bytes with no control characters. A percentage is
        // capped at 10'000 hundredths, i.e. 100 %; an amount has no cap beyond what hundredthsOf
        // accepts. "2,5" is stored as 250, which means 2.5 % under PER_HOUR_PERCENT or 250 cents
        // under PER_HOUR_AMOUNT. A new allowance starts active.
        const std::string name = trimmed(ctx.text("name"));
        if (name.empty() || name.size() > 80 || hasControl(name)) throw HttpError{422, "INVALID_NAME"};
        const std::string kind = ctx.text("kind");
        if (kind != "PER_HOUR_PERCENT" && kind != "PER_HOUR_AMOUNT" && kind != "PER_MONTH_AMOUNT") throw HttpError{422, "INVALID_KIND"};
        const auto value = hundredthsOf(ctx.text("value"));
        if (!value || *value <= 0 || (kind == "PER_HOUR_PERCENT" && *value > 10'000)) throw HttpError{422, "INVALID_VALUE"};
        ctx.db.prepare("INSERT INTO payroll_allowances(org_id, name, kind, value, active) VALUES(?,?,?,?,1)")
            .bind(1, ctx.org).bind(2, name).bind(3, kind).bind(4, *value)
            .run();
        return allowances(ctx.db, ctx.org);
    });

    // The hirer of an agency worker: where the worker is placed and the hirer's agreement and job.
    svc.member("GET", "/payroll/employees/{employee}/hirer", Roles::figures(), [](Ctx& ctx) -> json {
        // checkEmployee runs first because hirerRecord looks up the hirer by employee id alone.
        checkEmployee(ctx.db, ctx.org, ctx.id("employee"));
        return hirerRecord(ctx.db, ctx.id("employee"));
    });

    // {"hirerName", "hirerCao", "hirerVariant", "caoJob", "priorExperienceYears"}.
    svc.member("PUT", "/payroll/employees/{employee}/hirer", Roles::owner(), [](Ctx& ctx) -> json {
        // Unlike POST /payroll/cao, a branched agreement needs its variant named exactly, with no
        // fallback to the first branch. caoJob must equal one job's Dutch name, and it may be
        // empty only when the settled job list is empty.
        const std::int64_t employee = ctx.id("employee");
        checkEmployee(ctx.db, ctx.org, employee);
        const std::string name = trimmed(ctx.text("hirerName"));
        if (name.size() < 2 || name.size() > 120 || hasControl(name)) throw HttpError{422, "INVALID_HIRER_NAME"};
        const Agreement* a = agreementOf(ctx.text("hirerCao"));
        if (!a || a->agency || std::string(a->id) == "NONE") throw HttpError{422, "UNKNOWN_AGREEMENT"};
        const std::string variant = ctx.text("hirerVariant");
        const AgreementBranch* branch = nullptr;
        if (!a->branches.empty()) {
            branch = branchOf(*a, variant);
            if (!branch) throw HttpError{422, "UNKNOWN_VARIANT"};
        }
        const std::string job = ctx.text("caoJob");
        const auto& jobs = jobsOf(*a, branch);
        // For example, SCHOONMAAK with caoJob "Schoonmaker" passes, while SCHOONMAAK with "" fails
        // because the agreement has jobs.
        bool known = jobs.empty() && job.empty();
        for (const AgreementJob& j : jobs) known = known || job == j.nl;
        if (!known) throw HttpError{422, "UNKNOWN_JOB"};
        // A missing or non-integer value counts as 0 years; only an integer outside 0–60 is
        // refused.
        const auto prior = wholeOf(ctx.body, "priorExperienceYears").value_or(0);
        if (prior < 0 || prior > 60) throw HttpError{422, "INVALID_EXPERIENCE"};
        // An empty variant or job is stored as NULL, which hirerRecord reads back as JSON null.
        ctx.db.prepare("INSERT OR REPLACE INTO payroll_hirers(employee_id, hirer_name, hirer_cao, hirer_variant, cao_job, prior_years) "
                       "VALUES(?,?,?,?,?,?)")
            .bind(1, employee).bind(2, name).bind(3, a->id).bind(4, branch ? std::optional<std::string>(branch->key) : std::nullopt)
            .bind(5, job.empty() ? std::nullopt : std::optional<std::string>(job)).bind(6, prior)
            .run();
        return hirerRecord(ctx.db, employee);
    });
}

}  // namespace quorvel::service
