// Passkeys of an account and the account's security state. Passkeys are made and used on the
// user's phone; this service keeps only their names and when they were last used, so that the
// user can see and remove them.
#include "auth.h"

namespace quorvel::service {

namespace {

std::int64_t passkeyCount(Store& db, std::int64_t userId) {
    auto count = db.prepare("SELECT COUNT(*) FROM passkeys WHERE user_id = ?");
    count.bind(1, userId);
    return count.step() ? count.integer(0) : 0;
}

// A strong account signs in with more than a password: two-step sign-in or a passkey.
bool strong(Store& db, std::int64_t userId) { return twoStepEnabled(db, userId) || passkeyCount(db, userId) > 0; }

}  // namespace

void installPasskeys(Service& svc) {
    svc.signedIn("GET", "/auth/passkeys", [](Ctx& ctx) -> json {
        auto rows = ctx.db.prepare("SELECT id, name, last_used_at FROM passkeys WHERE user_id = ? ORDER BY id");
        rows.bind(1, ctx.user->id);
        json list = json::array();
        while (rows.step()) {
            json passkey = {{"id", rows.integer(0)}, {"name", rows.text(1)}};
            if (const auto used = rows.optText(2)) passkey["last_used_at"] = *used;
            list.push_back(std::move(passkey));
        }
        return list;
    });

    svc.signedIn("DELETE", "/auth/passkeys/{passkey}", [](Ctx& ctx) -> json {
        const std::int64_t id = ctx.id("passkey");
        {
            // Somebody else's passkey looks the same as none.
            auto own = ctx.db.prepare("SELECT 1 FROM passkeys WHERE id = ? AND user_id = ?");
            own.bind(1, id).bind(2, ctx.user->id);
            if (!own.step()) throw HttpError{404, "NOT_FOUND"};
        }
        if (!twoStepEnabled(ctx.db, ctx.user->id) && passkeyCount(ctx.db, ctx.user->id) == 1)
            throw HttpError{409, "LAST_STRONG_METHOD"};
        ctx.db.prepare("DELETE FROM passkeys WHERE id = ? AND user_id = ?").bind(1, id).bind(2, ctx.user->id).run();
        return {{"ok", true}};
    });

    // Bookkeepers and operators see many businesses' records: they must sign in with more than a password.
    svc.signedIn("GET", "/auth/security", [](Ctx& ctx) -> json {
        const bool required = ctx.user->userKind == "ACCOUNTANT" || ctx.user->userKind == "OPERATOR";
        return {{"required", required}, {"strong", strong(ctx.db, ctx.user->id)}};
    });
}

}  // namespace quorvel::service
