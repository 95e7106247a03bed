/*
 * Serves the owner-only team routes of a business: listing members and invitations, inviting an
 * address, and changing or removing a member's role. teamOf builds the listing that both GET
 * /members and the role change return. An invitation must pass checks on the address, the role,
 * existing membership and a daily cap. It replaces any open invitation to the same address and is
 * stored with only the SHA-256 of a random token; the token itself goes out in the mailed links.
 */
#include "team.h"

#include "auth.h"
#include "crypto.h"

namespace quorvel::service {

namespace {

// 168 hours, the seven days the mail text promises.
constexpr auto kInvitationLifetime = std::chrono::hours(24 * 7);
// Counts every invitation created in the last 24 hours, revoked or replaced ones included.
constexpr int kMaxInvitationsPerDay = 20;

// The roles an owner may give; a business has one owner, who is never invited.
bool invitableRole(const std::string& r) { return r == role::kManager || r == role::kReviewer || r == role::kDataEntry; }

struct Mail {
    std::string subject;
    std::string body;
};

Mail invitationMail(const std::string& lang, const std::string& business, const std::string& link) {
    // rfind at position 0 tests for a prefix, so "en-GB" gets English. Any value starting with
    // neither "en" nor "ar" gets Dutch.
    if (lang.rfind("en", 0) == 0)
        return {"You are invited to " + business + " on Quorvel",
                "Hello,\n\nYou are invited to work in the books of " + business +
                    " on Quorvel. Accept with this link, signed in with this email address:\n\n" + link +
                    "\n\nThe link works once, for seven days.\n\nQuorvel"};
    if (lang.rfind("ar", 0) == 0)
        return {"دعوة إلى " + business + " في Quorvel",
                "مرحبًا،\n\nأنت مدعو للعمل في دفاتر " + business +
                    " في Quorvel. اقبل الدعوة عبر هذا الرابط بعد تسجيل الدخول بعنوان البريد هذا:\n\n" + link +
                    "\n\nيعمل الرابط مرة واحدة ولمدة سبعة أيام.\n\nQuorvel"};
    return {"Uitnodiging voor " + business + " in Quorvel",
            "Hallo,\n\nJe bent uitgenodigd om te werken in de boekhouding van " + business +
                " in Quorvel. Accepteer met deze link, ingelogd met dit e-mailadres:\n\n" + link +
                "\n\nDe link werkt één keer en blijft zeven dagen geldig.\n\nQuorvel"};
}

json teamOf(Ctx& ctx) {
    json members = json::array();
    {
        auto rows = ctx.db.prepare("SELECT u.id, u.email, m.role FROM memberships m JOIN users u ON u.id = m.user_id "
                                   "WHERE m.org_id = ? ORDER BY m.role <> 'OWNER', u.email");
        rows.bind(1, ctx.org);
        while (rows.step())
            members.push_back({{"user_id", rows.integer(0)},
                               {"email", rows.text(1)},
                               {"role", rows.text(2)},
                               {"you", rows.integer(0) == ctx.user->id}});
    }
    json invitations = json::array();
    {
        auto rows = ctx.db.prepare("SELECT id, email, role, created_at, expires_at, accepted_at, revoked_at "
                                   "FROM invitations WHERE org_id = ? ORDER BY id DESC");
        rows.bind(1, ctx.org);
        while (rows.step()) {
            json invitation = {{"id", rows.integer(0)},
                               {"email", rows.text(1)},
                               {"role", rows.text(2)},
                               {"created_at", rows.text(3)},
                               {"expires_at", rows.text(4)}};
            if (const auto at = rows.optText(5)) invitation["accepted_at"] = *at;
            if (const auto at = rows.optText(6)) invitation["revoked_at"] = *at;
            // An invitation whose link ran out is no longer open either.
            else if (!rows.optText(5) && rows.text(4) <= ctx.svc.nowIso()) invitation["revoked_at"] = rows.text(4);
            invitations.push_back(std::move(invitation));
        }
    }
    return {{"members", members}, {"invitations", invitations}};
}

}  // namespace

void installTeam(Service& svc) {
    svc.member("GET", "/members", Roles::owner(), [](Ctx& ctx) -> json { return teamOf(ctx); });

    // A new invitation to an address replaces its open one; the link works once, only for a user
    // signed in with the invited address (POST /auth/invitations/accept).
    svc.member("POST", "/invitations", Roles::owner(), [](Ctx& ctx) -> json {
        const std::string email = normalizedAddress(ctx.text("email"));
        const std::string wanted = ctx.text("role");
        const auto at = email.find('@');
        // Only the first '@' is checked: "a@b" passes, while "@b" and "a@" fail. Blanks, angle
        // brackets, quotes, commas and semicolons are refused anywhere in the address.
        if (email.size() > 254 || at == std::string::npos || at == 0 || at + 1 == email.size() ||
            email.find_first_of(" \t\r\n<>\",;") != std::string::npos)
            throw HttpError{422, "INVALID_EMAIL"};
        if (!invitableRole(wanted)) throw HttpError{422, "INVALID_ROLE"};
        {
            auto member = ctx.db.prepare("SELECT 1 FROM memberships m JOIN users u ON u.id = m.user_id "
                                         "WHERE m.org_id = ? AND u.email = ?");
            member.bind(1, ctx.org).bind(2, email);
            // Checked before the cap and the revocation, so a refused request changes nothing.
            if (member.step()) throw HttpError{409, "ALREADY_MEMBER"};
        }
        {
            auto sent = ctx.db.prepare("SELECT COUNT(*) FROM invitations WHERE org_id = ? AND created_at > ?");
            sent.bind(1, ctx.org).bind(2, isoTime(ctx.svc.now() - std::chrono::hours(24)));
            // Counted before the new row goes in: with 20 invitations in the last 24 hours, the
            // next one is refused with 429.
            if (sent.step() && sent.integer(0) >= kMaxInvitationsPerDay) throw HttpError{429, "TOO_MANY_INVITATIONS"};
        }
        const std::string now = ctx.svc.nowIso();
        // Revokes with the same time as the new invitation's created_at, so at most one invitation
        // per address stays open.
        ctx.db.prepare("UPDATE invitations SET revoked_at = ? WHERE org_id = ? AND email = ? "
                       "AND accepted_at IS NULL AND revoked_at IS NULL")
            .bind(1, now).bind(2, ctx.org).bind(3, email)
            .run();
        const std::string token = randomHex(32);
        const std::string expires = isoTime(ctx.svc.now() + kInvitationLifetime);
        // Only the hash is stored; the plain token exists only in the links sent by mail.
        ctx.db.prepare("INSERT INTO invitations(org_id, email, role, token_hash, created_at, expires_at, invited_by) "
                       "VALUES(?, ?, ?, ?, ?, ?, ?)")
            .bind(1, ctx.org).bind(2, email).bind(3, wanted).bind(4, sha256Hex(token)).bind(5, now).bind(6, expires)
            .bind(7, ctx.user->id)
            .run();
        // Read right after the INSERT, before any other statement on the connection can change it.
        const auto id = ctx.db.lastId();
        std::string business;
        {
            auto row = ctx.db.prepare("SELECT name FROM organizations WHERE id = ?");
            row.bind(1, ctx.org);
            // A missing organization row leaves the business name empty in the mail.
            if (row.step()) business = row.text(0);
        }
        const std::string appLink = "quorvel://invite?token=" + token;
        // The token sits after '#', which browsers do not send to the server when they request the
        // page.
        const std::string webLink = ctx.svc.origin() + "/invite#token=" + token;
        const Mail mail = invitationMail(ctx.text("lang"), business, webLink);
        ctx.svc.sendMail(email, mail.subject, mail.body, {appLink, webLink});
        ctx.res.status = 201;
        return {{"id", id}, {"email", email}, {"role", wanted}, {"created_at", now}, {"expires_at", expires}};
    });

    // "role": null takes the member's access away; one of the invitable roles changes it. The owner
    // keeps access, and nobody takes away their own.
    svc.member("POST", "/members/{user}", Roles::owner(), [](Ctx& ctx) -> json {
        const std::int64_t target = ctx.id("user");
        // contains tells an absent role (400) from an explicit null, which removes the member.
        if (!ctx.body.contains("role")) throw HttpError{400, "ROLE_MISSING"};
        const json& wanted = ctx.body["role"];
        if (!wanted.is_null() && !(wanted.is_string() && invitableRole(wanted.get<std::string>())))
            throw HttpError{422, "INVALID_ROLE"};
        std::string current;
        {
            auto row = ctx.db.prepare("SELECT role FROM memberships WHERE org_id = ? AND user_id = ?");
            row.bind(1, ctx.org).bind(2, target);
            // Membership is looked up first, so an id outside this business gets 404 before the
            // other checks.
            if (!row.step()) throw HttpError{404, "NOT_FOUND"};
            current = row.text(0);
        }
        // Tested before the owner check, so an owner targeting themselves gets CANNOT_CHANGE_SELF.
        if (target == ctx.user->id) throw HttpError{409, "CANNOT_CHANGE_SELF"};
        if (current == role::kOwner) throw HttpError{409, "CANNOT_CHANGE_OWNER"};
        if (wanted.is_null())
            ctx.db.prepare("DELETE FROM memberships WHERE org_id = ? AND user_id = ?").bind(1, ctx.org).bind(2, target).run();
        else
            ctx.db.prepare("UPDATE memberships SET role = ? WHERE org_id = ? AND user_id = ?")
                .bind(1, wanted.get<std::string>()).bind(2, ctx.org).bind(3, target)
                .run();
        // Returns the whole refreshed team, as GET /members does.
        return teamOf(ctx);
    });
}

}  // namespace quorvel::service
