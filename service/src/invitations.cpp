#include "crypto.h"
#include "auth.h"
#include "organizations.h"

namespace quorvel::service {

// Invitations to a business and e-mail confirmations, both carried by a link with a 64-character
// token that is stored hashed and works once.
void installInvitations(Service& svc) {
    svc.signedIn("POST", "/auth/invitations/accept", [](Ctx& ctx) -> json {
        const std::string token = ctx.text("token");
        auto row = ctx.db.prepare("SELECT id, org_id, role, email, expires_at FROM invitations "
                                  "WHERE token_hash = ? AND accepted_at IS NULL AND revoked_at IS NULL");
        row.bind(1, sha256Hex(token));
        // Unknown, used, expired or for another address: one answer for all.
        if (token.empty() || !row.step() || row.text(4) <= ctx.svc.nowIso() ||
            normalizedAddress(row.text(3)) != normalizedAddress(ctx.user->email))
            throw HttpError{404, "INVITATION_INVALID"};
        const auto invitation = row.integer(0);
        const auto org = row.integer(1);
        ctx.db.prepare("INSERT OR IGNORE INTO memberships(user_id, org_id, role) VALUES(?, ?, ?)")
            .bind(1, ctx.user->id).bind(2, org).bind(3, row.text(2))
            .run();
        ctx.db.prepare("UPDATE invitations SET accepted_at = ? WHERE id = ?").bind(1, ctx.svc.nowIso()).bind(2, invitation).run();
        return {{"organizationId", org}};
    });

    svc.publicRoute("POST", "/auth/email/confirm", [](Ctx& ctx) -> json {
        const std::string token = ctx.text("token");
        auto row = ctx.db.prepare("SELECT id, user_id, expires_at, new_email FROM email_confirmations "
                                  "WHERE token_hash = ? AND used_at IS NULL");
        row.bind(1, sha256Hex(token));
        if (token.empty() || !row.step() || row.text(2) <= ctx.svc.nowIso()) throw HttpError{400, "INVALID_TOKEN"};
        const auto userId = row.integer(1);
        // A link of an address change makes the new address the account's, if nobody took it meanwhile;
        // the other open links of the account (for the old address or another new one) stop working.
        if (const auto newEmail = row.optText(3)) {
            auto taken = ctx.db.prepare("SELECT 1 FROM users WHERE email = ? AND id <> ?");
            taken.bind(1, *newEmail).bind(2, userId);
            if (taken.step()) throw HttpError{409, "EMAIL_IN_USE"};
            ctx.db.prepare("UPDATE users SET email = ? WHERE id = ?").bind(1, *newEmail).bind(2, userId).run();
            ctx.db.prepare("UPDATE email_confirmations SET used_at = ? WHERE user_id = ? AND used_at IS NULL")
                .bind(1, ctx.svc.nowIso()).bind(2, userId)
                .run();
        }
        ctx.db.prepare("UPDATE email_confirmations SET used_at = ? WHERE id = ?").bind(1, ctx.svc.nowIso()).bind(2, row.integer(0)).run();
        ctx.db.prepare("UPDATE users SET email_verified = 1 WHERE id = ?").bind(1, userId).run();
        return {{"ok", true}};
    });
}

}  // namespace quorvel::service
