/*
 * Handles the account's onboarding fields and a business's handover choices. applyOnboardingFields
 * first reads the stored kind and completion flag, then applies a kind change, the office details
 * and the finishing step in that order, so a kind set in the same request already governs the
 * later checks. The handover routes share one handover_state row per business: the choose route
 * creates it, the cutover date is accepted only once the path is PRIOR_ACCOUNTANT, and each route
 * answers with handoverRecord's view of the row.
 */
#include "onboarding.h"

#include "books.h"
#include "kvk.h"

namespace quorvel::service {

namespace {

// The versions of the account's own agreements; a new version is accepted when the onboarding ends.
constexpr std::int64_t kTermsVersion = 1;
constexpr std::int64_t kPrivacyVersion = 1;

// Only non-null columns appear, so a business with no row gives {"profile": {}} rather than an
// error; a row with only a path gives {"profile": {"path": "PRIOR_ACCOUNTANT"}}.
json handoverRecord(Store& db, std::int64_t org) {
    auto row = db.prepare("SELECT path, business_stage, cutover_date FROM handover_state WHERE org_id = ?");
    row.bind(1, org);
    json profile = json::object();
    if (row.step()) {
        // The keys must stay in the order of the SELECT's columns, since column i is stored under
        // keys[i].
        const char* keys[] = {"path", "businessStage", "cutoverDate"};
        for (int i = 0; i < 3; ++i)
            if (const auto value = row.optText(i)) profile[keys[i]] = *value;
    }
    return {{"profile", profile}};
}

// Creates an empty handover row if none exists and leaves an existing one untouched, so the UPDATE
// that follows in the choose route always finds a row.
void ensureHandoverRow(Ctx& ctx) {
    ctx.db.prepare("INSERT OR IGNORE INTO handover_state(org_id, updated_at) VALUES(?, ?)")
        .bind(1, ctx.org).bind(2, ctx.svc.nowIso())
        .run();
}

}  // namespace

void applyOnboardingFields(Ctx& ctx) {
    const std::int64_t user = ctx.user->id;
    std::string kind;
    bool completed = false;
    {
        auto row = ctx.db.prepare("SELECT user_kind, profile_completed FROM users WHERE id = ?");
        row.bind(1, user);
        // A signed-in user whose row is gone is answered as not signed in.
        if (!row.step()) throw HttpError{401, "UNAUTHENTICATED"};
        kind = row.text(0);
        completed = row.integer(1) != 0;
    }

    if (ctx.body.contains("userKind")) {
        const std::string asked = ctx.text("userKind");
        std::string stored;
        // The API's BUSINESS_OWNER is stored as OWNER; an unknown value is refused before the
        // operator and completion rules are looked at.
        if (asked == "BUSINESS_OWNER") stored = "OWNER";
        else if (asked == "ACCOUNTANT") stored = "ACCOUNTANT";
        else throw HttpError{422, "INVALID_USER_KIND"};
        // An operator stays one, and a finished onboarding fixes the kind.
        if (kind == "OPERATOR") throw HttpError{403, "FORBIDDEN"};
        // After completion the same kind may still be sent without error; only a different one is
        // refused.
        if (completed && stored != kind) throw HttpError{409, "PROFILE_COMPLETED"};
        ctx.db.prepare("UPDATE users SET user_kind = ? WHERE id = ?").bind(1, stored).bind(2, user).run();
        // The later steps use the new kind, so one request can switch to ACCOUNTANT and set the
        // office together.
        kind = stored;
    }

    // Either office member triggers the whole update: the name is then required even when only
    // officeKvk was sent, and an absent or null officeKvk clears the stored number.
    const bool office = ctx.body.contains("officeName") || ctx.body.contains("officeKvk");
    if (office) {
        if (kind != "ACCOUNTANT") throw HttpError{409, "NOT_A_BOOKKEEPER"};
        const std::string name = trimmed(ctx.text("officeName"));
        if (name.size() < 3 || name.size() > 200 || hasControl(name)) throw HttpError{422, "INVALID_NAME"};
        std::optional<std::string> number;
        if (ctx.body.contains("officeKvk") && !ctx.body["officeKvk"].is_null()) {
            const std::string sent = ctx.text("officeKvk");
            // Exactly eight ASCII digits: "1234567" and "1234567a" are both refused.
            if (sent.size() != 8 || sent.find_first_not_of("0123456789") != std::string::npos)
                throw HttpError{422, "INVALID_KVK_NUMBER"};
            number = sent;
        }
        ctx.db.prepare("UPDATE users SET office_name = ?, office_kvk = ? WHERE id = ?")
            .bind(1, name).bind(2, number).bind(3, user)
            .run();
    }

    // Only a JSON true finishes the onboarding. The checks read the stored row, so they see names
    // and office written earlier in this same request.
    if (ctx.body.contains("complete") && ctx.body["complete"] == true) {
        auto row = ctx.db.prepare("SELECT first_name, last_name, mobile, office_name FROM users WHERE id = ?");
        row.bind(1, user);
        row.step();
        // First name, last name and mobile must be present and non-empty; the office name only has
        // to be present, and only for an accountant.
        for (int i = 0; i < 3; ++i)
            if (!row.optText(i) || row.optText(i)->empty()) throw HttpError{422, "PROFILE_INCOMPLETE"};
        if (kind == "ACCOUNTANT" && !row.optText(3)) throw HttpError{422, "OFFICE_MISSING"};
        // Finishing is accepting the terms and the privacy notice of the moment.
        for (const auto& [what, version] : {std::pair{"TERMS", kTermsVersion}, std::pair{"PRIVACY", kPrivacyVersion}})
            ctx.db.prepare("INSERT OR IGNORE INTO terms_acceptances(user_id, kind, version, accepted_at) VALUES(?, ?, ?, ?)")
                .bind(1, user).bind(2, std::string(what)).bind(3, version).bind(4, ctx.svc.nowIso())
                .run();
        // The flag is set last, so a refused completion leaves it unset and the kind still
        // changeable.
        ctx.db.prepare("UPDATE users SET profile_completed = 1 WHERE id = ?").bind(1, user).run();
    }
}

void addOnboardingFields(Store& db, std::int64_t userId, json& profile) {
    auto row = db.prepare("SELECT office_name, office_kvk FROM users WHERE id = ?");
    row.bind(1, userId);
    // An unknown user leaves the profile untouched.
    if (!row.step()) return;
    if (const auto name = row.optText(0)) profile["officeName"] = *name;
    if (const auto number = row.optText(1)) profile["officeKvk"] = *number;
}

void installOnboarding(Service& svc) {
    svc.member("GET", "/onboarding", Roles::any(), [](Ctx& ctx) -> json { return handoverRecord(ctx.db, ctx.org); });

    // The path says whether a previous bookkeeper hands the books over; the stage matters only
    // without one.
    svc.member("POST", "/onboarding/choose", Roles::owner(), [](Ctx& ctx) -> json {
        const std::string path = ctx.text("path");
        if (path != "PRIOR_ACCOUNTANT" && path != "NO_PRIOR_ACCOUNTANT") throw HttpError{422, "INVALID_PATH"};
        std::optional<std::string> stage;
        if (ctx.body.contains("businessStage") && !ctx.body["businessStage"].is_null()) {
            stage = ctx.text("businessStage");
            if (*stage != "EXISTING" && *stage != "NEW") throw HttpError{422, "INVALID_STAGE"};
            // A stage belongs only to NO_PRIOR_ACCOUNTANT; omitting it or sending null stores
            // NULL, clearing an earlier stage.
            if (path == "PRIOR_ACCOUNTANT") throw HttpError{422, "INVALID_STAGE"};
        }
        ensureHandoverRow(ctx);
        // The cutover date is left as it was when the path changes.
        ctx.db.prepare("UPDATE handover_state SET path = ?, business_stage = ?, updated_at = ? WHERE org_id = ?")
            .bind(1, path).bind(2, stage).bind(3, ctx.svc.nowIso()).bind(4, ctx.org)
            .run();
        return handoverRecord(ctx.db, ctx.org);
    });

    // The first day with the service; only a business that comes from a previous bookkeeper has one.
    svc.member("PUT", "/onboarding/cutover-date", Roles::owner(), [](Ctx& ctx) -> json {
        const auto day = parseDay(ctx.text("cutoverDate"));
        // ISO day strings order like dates, so plain string comparison checks the range;
        // 2100-01-01 itself is accepted.
        if (!day || day->iso() < "1900-01-01" || day->iso() > "2100-01-01") throw HttpError{422, "INVALID_DATE"};
        {
            auto row = ctx.db.prepare("SELECT path FROM handover_state WHERE org_id = ?");
            row.bind(1, ctx.org);
            // A missing row or a null path reads as empty and is refused the same way as
            // NO_PRIOR_ACCOUNTANT.
            if (!row.step() || row.optText(0).value_or("") != "PRIOR_ACCOUNTANT") throw HttpError{409, "NO_PRIOR_ACCOUNTANT"};
        }
        ctx.db.prepare("UPDATE handover_state SET cutover_date = ?, updated_at = ? WHERE org_id = ?")
            .bind(1, day->iso()).bind(2, ctx.svc.nowIso()).bind(3, ctx.org)
            .run();
        json out = handoverRecord(ctx.db, ctx.org);
        // Puts the new date at the top level as well, beside the copy inside profile.
        out["cutoverDate"] = day->iso();
        return out;
    });
}

}  // namespace quorvel::service
