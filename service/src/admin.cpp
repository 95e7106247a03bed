// The operators' control panel: customer accounts made by an operator, the checks of a new business
// (its Chamber of Commerce details, the uploaded KVK extract and VAT period letter), its activation
// and the deletion of a business with all its data. Every route is an operator route: signed in as
// an operator with two-step sign-in on (Service refuses everybody else with 403).
#include "admin.h"

#include "auth.h"
#include "books.h"
#include "crypto.h"

#include <algorithm>
#include <cctype>

namespace quorvel::service {

namespace {

constexpr auto kWelcomeLinkLifetime = std::chrono::hours(24 * 7);

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The business of the path: 404 when there is none (personal workspaces are not businesses).
struct Business {
    std::int64_t id;
    std::string name;
    std::string legalForm;
    std::string status;
};
Business businessOf(Ctx& ctx) {
    auto row = ctx.db.prepare("SELECT id, name, legal_form, activation_status FROM organizations "
                              "WHERE id = ? AND legal_form <> 'PERSONAL_PILOT'");
    row.bind(1, ctx.id("org"));
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    return {row.integer(0), row.text(1), row.text(2), row.text(3)};
}

// The newest uploaded proof of one kind: its id and status as the panel reads it (VERIFIED,
// NEEDS_REPLACEMENT, or UNVERIFIED for one nobody has judged yet).
void proof(Store& db, std::int64_t org, const char* kind, const char* statusKey, const char* idKey, json& out) {
    auto row = db.prepare("SELECT id, status FROM handover_evidence WHERE org_id = ? AND kind = ? ORDER BY id DESC LIMIT 1");
    row.bind(1, org).bind(2, kind);
    if (!row.step()) return;
    const std::string status = row.text(1);
    out[idKey] = std::to_string(row.integer(0));
    out[statusKey] = status == "VERIFIED" || status == "NEEDS_REPLACEMENT" ? status : "UNVERIFIED";
}

// One business as the panel lists it.
json record(Store& db, const Business& b) {
    json owners = json::array();
    bool intake = false;
    {
        auto rows = db.prepare("SELECT u.email, u.profile_completed FROM memberships m JOIN users u ON u.id = m.user_id "
                               "WHERE m.org_id = ? AND m.role = 'OWNER' ORDER BY u.id");
        rows.bind(1, b.id);
        while (rows.step()) {
            owners.push_back(rows.text(0));
            intake = intake || rows.integer(1) != 0;
        }
    }
    auto count = [&](const char* sql) {
        auto row = db.prepare(sql);
        row.bind(1, b.id);
        return row.step() ? row.integer(0) : 0;
    };
    json out = {{"id", b.id},
                {"name", b.name},
                {"owners", owners},
                {"legal_form", b.legalForm},
                {"activation_status", b.status},
                {"documents", count("SELECT COUNT(*) FROM documents WHERE org_id = ?")},
                {"dpa", count("SELECT COUNT(*) FROM agreement_acceptances WHERE org_id = ? AND kind = 'DPA'") > 0},
                // The owner answered the business questions of the onboarding.
                {"intake", intake},
                {"kvk_issues", json::array()}};
    {
        auto row = db.prepare("SELECT kvk_number FROM organizations WHERE id = ?");
        row.bind(1, b.id);
        if (row.step() && !row.text(0).empty()) out["kvk_number"] = row.text(0);
    }
    {
        auto check = db.prepare("SELECT id, issues FROM kvk_checks WHERE org_id = ? ORDER BY id DESC LIMIT 1");
        check.bind(1, b.id);
        if (check.step()) {
            out["kvk_check_id"] = check.integer(0);
            out["kvk_issues"] = json::parse(check.text(1), nullptr, false);
        }
    }
    proof(db, b.id, "KVK_EXTRACT", "kvk_extract", "kvk_extract_id", out);
    proof(db, b.id, "TAX_LETTER", "vat_letter", "vat_letter_id", out);
    return out;
}

// What does not agree between the register and the business: the number is not eight digits, or
// the name or legal form differ from what the business gave.
json issuesOf(const std::string& number, const std::string& name, const std::string& legalForm, const Business& b) {
    json issues = json::array();
    if (number.size() != 8 || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        issues.push_back("KVK_NUMBER_INVALID");
    if (lower(trimmed(name)) != lower(trimmed(b.name))) issues.push_back("NAME_DIFFERS");
    if (legalForm != b.legalForm) issues.push_back("LEGAL_FORM_DIFFERS");
    return issues;
}

void choose(Store& db, std::int64_t org, const char* topic, const std::string& value, const std::string& now) {
    db.prepare("INSERT INTO business_choices(org_id, topic, value, chosen_at) VALUES(?,?,?,?) "
               "ON CONFLICT(org_id, topic) DO UPDATE SET value = excluded.value, chosen_at = excluded.chosen_at")
        .bind(1, org).bind(2, topic).bind(3, value).bind(4, now)
        .run();
}

}  // namespace

void purgeBusiness(Store& db, std::int64_t org) {
    // The business's rows go with it (ON DELETE CASCADE); a table that holds an org_id without that
    // link is emptied of the business's rows by name, so that nothing of it stays behind.
    db.prepare("DELETE FROM organizations WHERE id = ?").bind(1, org).run();
    std::vector<std::string> tables;
    {
        auto rows = db.prepare("SELECT m.name FROM sqlite_master m JOIN pragma_table_info(m.name) c "
                               "WHERE m.type = 'table' AND c.name = 'org_id'");
        while (rows.step()) tables.push_back(rows.text(0));
    }
    for (const std::string& table : tables) db.prepare("DELETE FROM \"" + table + "\" WHERE org_id = ?").bind(1, org).run();
}

void installAdmin(Service& svc) {
    svc.operatorRoute("GET", "/admin/organizations", [](Ctx& ctx) -> json {
        std::vector<Business> list;
        {
            auto rows = ctx.db.prepare("SELECT id, name, legal_form, activation_status FROM organizations "
                                       "WHERE legal_form <> 'PERSONAL_PILOT' ORDER BY activation_status = 'ACTIVE', name, id");
            while (rows.step()) list.push_back({rows.integer(0), rows.text(1), rows.text(2), rows.text(3)});
        }
        json out = json::array();
        for (const Business& b : list) out.push_back(record(ctx.db, b));
        return out;
    });

    // A customer account with its business (awaiting the checks) and a welcome mail whose link sets
    // the first password. The link lives in the outbox only.
    svc.operatorRoute("POST", "/admin/accounts", [](Ctx& ctx) -> json {
        const std::string email = normalizedAddress(ctx.text("email"));
        const std::string businessName = trimmed(ctx.text("businessName"));
        const std::string legalForm = ctx.text("legalForm");
        if (email.empty()) throw HttpError{422, "INVALID_EMAIL"};
        if (businessName.size() < 2 || businessName.size() > 200) throw HttpError{422, "INVALID_NAME"};
        if (legalForm != "VOF" && legalForm != "EENMANSZAAK") throw HttpError{422, "INVALID_LEGAL_FORM"};
        {
            auto taken = ctx.db.prepare("SELECT 1 FROM users WHERE email = ?");
            taken.bind(1, email);
            if (taken.step()) throw HttpError{409, "EMAIL_TAKEN"};
        }
        const std::string now = ctx.svc.nowIso();
        // Nobody knows this password: the customer chooses one through the link.
        ctx.db.prepare("INSERT INTO users(email, password_hash, user_kind, profile_completed, created_at) VALUES(?, ?, 'OWNER', 0, ?)")
            .bind(1, email).bind(2, hashPassword(randomHex(32), ctx.svc.kdfIterations())).bind(3, now)
            .run();
        const std::int64_t user = ctx.db.lastId();
        ctx.db.prepare("INSERT INTO organizations(name, legal_form, activation_status, is_demo, created_at) "
                       "VALUES(?, ?, 'PENDING_VERIFICATION', 0, ?)")
            .bind(1, businessName).bind(2, legalForm).bind(3, now)
            .run();
        const std::int64_t org = ctx.db.lastId();
        ctx.db.prepare("INSERT INTO memberships(user_id, org_id, role) VALUES(?, ?, 'OWNER')").bind(1, user).bind(2, org).run();
        seedChart(ctx.db, org);
        const std::string token = randomHex(32);
        ctx.db.prepare("INSERT INTO password_resets(user_id, token_hash, created_at, expires_at) VALUES(?, ?, ?, ?)")
            .bind(1, user).bind(2, sha256Hex(token)).bind(3, now).bind(4, isoTime(ctx.svc.now() + kWelcomeLinkLifetime))
            .run();
        const std::string appLink = "quorvel://reset-password?token=" + token;
        const std::string webLink = ctx.svc.origin() + "/reset-password#token=" + token;
        ctx.svc.sendMail(email, "Welkom bij Quorvel",
                         "Er is een account voor " + businessName + " voor je klaargezet. Kies je wachtwoord via deze link "
                         "(een week geldig):\n" + webLink + "\n",
                         {appLink, webLink});
        ctx.res.status = 201;
        return {{"userId", user}, {"organizationId", org}};
    });

    // The Chamber of Commerce details as found in the register; each check is kept, the newest counts.
    svc.operatorRoute("POST", "/admin/organizations/{org}/registry", [](Ctx& ctx) -> json {
        const Business b = businessOf(ctx);
        if (b.status == "ACTIVE") throw HttpError{409, "ALREADY_ACTIVE"};
        const std::string number = trimmed(ctx.text("kvkNumber"));
        const std::string name = trimmed(ctx.text("name"));
        const std::string legalForm = ctx.text("legalForm");
        if (number.empty() || number.size() > 20) throw HttpError{422, "INVALID_KVK_NUMBER"};
        if (name.empty() || name.size() > 200) throw HttpError{422, "INVALID_NAME"};
        if (legalForm != "VOF" && legalForm != "EENMANSZAAK" && legalForm != "OTHER") throw HttpError{422, "INVALID_LEGAL_FORM"};
        const json issues = issuesOf(number, name, legalForm, b);
        ctx.db.prepare("INSERT INTO kvk_checks(org_id, kvk_number, name, legal_form, note, issues, checked_by, checked_at) "
                       "VALUES(?,?,?,?,?,?,?,?)")
            .bind(1, b.id).bind(2, number).bind(3, name).bind(4, legalForm).bind(5, trimmed(ctx.text("note")))
            .bind(6, issues.dump()).bind(7, ctx.user->id).bind(8, ctx.svc.nowIso())
            .run();
        const std::int64_t check = ctx.db.lastId();
        ctx.db.prepare("UPDATE organizations SET kvk_number = ? WHERE id = ?").bind(1, number).bind(2, b.id).run();
        return {{"checkId", check}, {"issues", issues}};
    });

    // The operator's judgement of an uploaded proof.
    svc.operatorRoute("POST", "/admin/organizations/{org}/evidence/{evidence}", [](Ctx& ctx) -> json {
        const Business b = businessOf(ctx);
        const std::string decision = ctx.text("decision");
        if (decision != "VERIFIED" && decision != "NEEDS_REPLACEMENT") throw HttpError{422, "INVALID_DECISION"};
        auto found = ctx.db.prepare("SELECT 1 FROM handover_evidence WHERE id = ? AND org_id = ?");
        found.bind(1, ctx.id("evidence")).bind(2, b.id);
        if (!found.step()) throw HttpError{404, "NOT_FOUND"};
        const std::string note = trimmed(ctx.text("note"));
        ctx.db.prepare("UPDATE handover_evidence SET status = ?, review_note = ? WHERE id = ?")
            .bind(1, decision).bind(2, decision == "NEEDS_REPLACEMENT" ? std::optional<std::string>(note) : std::nullopt)
            .bind(3, ctx.id("evidence"))
            .run();
        return {{"id", std::to_string(ctx.id("evidence"))}, {"status", decision}};
    });

    svc.operatorRoute("GET", "/admin/organizations/{org}/evidence/{evidence}", [](Ctx& ctx) -> json {
        const Business b = businessOf(ctx);
        auto row = ctx.db.prepare("SELECT content, mime FROM handover_evidence WHERE id = ? AND org_id = ?");
        row.bind(1, ctx.id("evidence")).bind(2, b.id);
        if (!row.step()) throw HttpError{404, "NOT_FOUND"};
        ctx.bytes(row.blob(0), row.text(1));
        return nullptr;
    });

    // Activation: only with the newest KVK check's id (so that nothing checked after the operator
    // looked goes unseen), the VAT system and return period, where the period came from and how the
    // owner was identified.
    svc.operatorRoute("POST", "/admin/organizations/{org}/activate", [](Ctx& ctx) -> json {
        const Business b = businessOf(ctx);
        if (b.status == "ACTIVE") throw HttpError{409, "ALREADY_ACTIVE"};
        const std::string system = ctx.text("vatSystem"), period = ctx.text("vatPeriod"), source = ctx.text("vatPeriodSource");
        if (system != "FACTUUR" && system != "KAS") throw HttpError{422, "INVALID_VAT_SYSTEM"};
        if (period != "QUARTER" && period != "MONTH" && period != "YEAR") throw HttpError{422, "INVALID_VAT_PERIOD"};
        if (source != "VAT_PERIOD_LETTER" && source != "TAX_OFFICE_CONFIRMATION") throw HttpError{422, "INVALID_PERIOD_SOURCE"};
        auto check = ctx.db.prepare("SELECT id FROM kvk_checks WHERE org_id = ? ORDER BY id DESC LIMIT 1");
        check.bind(1, b.id);
        const std::optional<std::int64_t> sent = ctx.body.contains("checkId") ? idOf(ctx.body["checkId"]) : std::nullopt;
        if (!check.step()) throw HttpError{409, "KVK_CHECK_MISSING"};
        if (!sent || *sent != check.integer(0)) throw HttpError{409, "CHECK_MISMATCH"};
        const std::string now = ctx.svc.nowIso();
        ctx.db.prepare("UPDATE organizations SET activation_status = 'ACTIVE', identity_verified = 1 WHERE id = ?").bind(1, b.id).run();
        choose(ctx.db, b.id, "VAT_SYSTEM", system, now);
        choose(ctx.db, b.id, "VAT_PERIOD", period, now);
        choose(ctx.db, b.id, "VAT_PERIOD_SOURCE", source, now);
        choose(ctx.db, b.id, "IDENTITY_NOTE", trimmed(ctx.text("identityNote")), now);
        return {{"id", b.id}, {"activation_status", "ACTIVE"}};
    });

    // Deletion of a business and everything it holds, only with its exact name.
    svc.operatorRoute("POST", "/admin/organizations/{org}/purge", [](Ctx& ctx) -> json {
        const Business b = businessOf(ctx);
        if (ctx.text("confirmName") != b.name) throw HttpError{422, "NAME_MISMATCH"};
        purgeBusiness(ctx.db, b.id);
        return {{"deleted", true}};
    });
}

}  // namespace quorvel::service
