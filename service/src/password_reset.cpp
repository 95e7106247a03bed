// Setting a new password through a link sent by mail. The link's token is random, single use and
// valid for an hour; only its hash is stored.
#include "crypto.h"
#include "auth.h"

namespace quorvel::service {

namespace {

constexpr auto kTokenLifetime = std::chrono::hours(1);
constexpr auto kMailWindow = std::chrono::hours(1);
constexpr int kMaxMailsPerWindow = 5;

struct Mail {
    std::string subject;
    std::string body;
};

Mail resetMail(const std::string& lang, const std::string& link) {
    if (lang.rfind("en", 0) == 0)
        return {"Reset your Quorvel password",
                "Hello,\n\nYou asked for a new password for your Quorvel account. Choose one with this link:\n\n" + link +
                    "\n\nThe link works once, for one hour. Did you not ask for this? Then ignore this email; your "
                    "password stays the same.\n\nQuorvel"};
    if (lang.rfind("ar", 0) == 0)
        return {"إعادة تعيين كلمة المرور في Quorvel",
                "مرحبًا،\n\nطلبت كلمة مرور جديدة لحسابك في Quorvel. اختر كلمة مرور جديدة عبر هذا الرابط:\n\n" + link +
                    "\n\nيعمل الرابط مرة واحدة ولمدة ساعة واحدة. إذا لم تطلب ذلك فتجاهل هذه الرسالة، وتبقى كلمة المرور "
                    "كما هي.\n\nQuorvel"};
    return {"Nieuw wachtwoord voor Quorvel",
            "Hallo,\n\nJe hebt een nieuw wachtwoord gevraagd voor je Quorvel-account. Kies het via deze link:\n\n" + link +
                "\n\nDe link werkt één keer en blijft een uur geldig. Heb je dit niet gevraagd? Negeer deze e-mail dan; "
                "je wachtwoord blijft hetzelfde.\n\nQuorvel"};
}

bool isToken(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

void installPasswordReset(Service& svc) {
    // The answer never tells whether an account exists.
    svc.publicRoute("POST", "/auth/password-reset/request", [](Ctx& ctx) -> json {
        const json ok = {{"ok", true}};
        const std::string address = normalizedAddress(ctx.text("email"));
        if (address.empty()) return ok;
        std::int64_t userId = 0;
        std::string email;
        {
            auto user = ctx.db.prepare("SELECT id, email FROM users WHERE email = ?");
            user.bind(1, address);
            if (!user.step()) return ok;
            userId = user.integer(0);
            email = user.text(1);
        }
        {
            // A few mails an hour per address, so that nobody can flood an inbox with them.
            auto sent = ctx.db.prepare("SELECT COUNT(*) FROM password_resets WHERE user_id = ? AND created_at > ?");
            sent.bind(1, userId).bind(2, isoTime(ctx.svc.now() - kMailWindow));
            if (sent.step() && sent.integer(0) >= kMaxMailsPerWindow) return ok;
        }
        const std::string token = randomHex(32);
        ctx.db.prepare("INSERT INTO password_resets(user_id, token_hash, created_at, expires_at) VALUES(?, ?, ?, ?)")
            .bind(1, userId).bind(2, sha256Hex(token)).bind(3, ctx.svc.nowIso()).bind(4, isoTime(ctx.svc.now() + kTokenLifetime))
            .run();
        // The app opens the custom-scheme link; the web link (token in the fragment, which never reaches a
        // server log) opens the app too, or the web page where the app is missing.
        const std::string appLink = "quorvel://reset-password?token=" + token;
        const std::string webLink = ctx.svc.origin() + "/reset-password#token=" + token;
        const Mail mail = resetMail(ctx.text("lang"), webLink);
        ctx.svc.sendMail(email, mail.subject, mail.body, {appLink, webLink});
        return ok;
    });

    svc.publicRoute("POST", "/auth/password-reset/confirm", [](Ctx& ctx) -> json {
        const std::string token = ctx.text("token");
        const std::string password = ctx.text("password");
        checkNewPassword(password);
        if (!isToken(token)) throw HttpError{400, "INVALID_TOKEN"};
        std::int64_t userId = 0;
        std::string email;
        {
            auto row = ctx.db.prepare("SELECT r.user_id, u.email, r.expires_at, r.used_at FROM password_resets r "
                                      "JOIN users u ON u.id = r.user_id WHERE r.token_hash = ?");
            row.bind(1, sha256Hex(token));
            if (!row.step() || !row.isNull(3) || row.text(2) <= ctx.svc.nowIso()) throw HttpError{400, "INVALID_TOKEN"};
            userId = row.integer(0);
            email = row.text(1);
        }
        ctx.db.prepare("UPDATE users SET password_hash = ? WHERE id = ?")
            .bind(1, hashPassword(password, ctx.svc.kdfIterations())).bind(2, userId)
            .run();
        // Every open link, session and pending second step of the account belongs to the old password.
        ctx.db.prepare("UPDATE password_resets SET used_at = ? WHERE user_id = ? AND used_at IS NULL")
            .bind(1, ctx.svc.nowIso()).bind(2, userId)
            .run();
        ctx.db.prepare("DELETE FROM sessions WHERE user_id = ?").bind(1, userId).run();
        ctx.db.prepare("DELETE FROM mfa_challenges WHERE user_id = ?").bind(1, userId).run();
        ctx.db.prepare("DELETE FROM login_failures WHERE email = ?").bind(1, email).run();
        return {{"email", email}};
    });
}

}  // namespace quorvel::service
