/*
 * Handles password sign-in, sign-up on first use and sign-out. Both sign-in routes share one path:
 * the address is trimmed and lowered, recent failures for it are counted against a limit, the
 * account is looked up, and the password is checked. A wrong password is thrown as a FailureLog
 * that carries a write adding a login_failures row, together with the 401 answer. A right password
 * clears that address's failures and then either opens a session or returns the two-step
 * challenge.
 */
#include "auth.h"

#include "crypto.h"

namespace quorvel::service {

namespace {

// Five failures for one address inside a fifteen-minute window make further attempts answer 429;
// failures older than the window no longer count.
constexpr int kMaxFailures = 5;
constexpr auto kFailureWindow = std::chrono::minutes(15);
constexpr std::size_t kMinPasswordLength = 12;

// Counts UTF-8 code points by counting every byte that is not a continuation byte (10xxxxxx).
// Example: "é" is 0xC3 0xA9, so only 0xC3 counts and the result is 1; the length rule therefore
// counts characters, not bytes.
std::size_t characters(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// Matching on email is exact, so the address must be normalized the same way here as when its
// failures were inserted; both routes pass the lowered, trimmed text.
void checkThrottle(Ctx& ctx, const std::string& who) {
    auto count = ctx.db.prepare("SELECT COUNT(*) FROM login_failures WHERE email = ? AND at > ?");
    count.bind(1, who).bind(2, isoTime(ctx.svc.now() - kFailureWindow));
    if (count.step() && count.integer(0) >= kMaxFailures) throw HttpError{429, "TOO_MANY_ATTEMPTS"};
}

struct Account {
    std::int64_t id;
    std::string hash;
};

std::optional<Account> findAccount(Ctx& ctx, const std::string& identifier) {
    // One identifier is tried as both email and phone; only the first row returned is used.
    auto row = ctx.db.prepare("SELECT id, password_hash FROM users WHERE email = ? OR phone = ?");
    row.bind(1, identifier).bind(2, identifier);
    if (!row.step()) return std::nullopt;
    return Account{row.integer(0), row.text(1)};
}

// Checks the password of an account (or of none, at the same cost).
std::int64_t checkPassword(Ctx& ctx, const std::string& who, const std::string& password,
                           const std::optional<Account>& account) {
    // An unknown address costs one key derivation too, so timing does not tell whether it exists.
    static const std::string unknownAccountHash = hashPassword(randomHex(16), ctx.svc.kdfIterations());
    // With no account the dummy hash is still verified, and the comma operator discards that
    // result so ok is false.
    const bool ok = account ? verifyPassword(password, account->hash)
                            : (verifyPassword(password, unknownAccountHash), false);
    if (!ok) {
        // The address and the time are captured by value, because the write is carried out of this
        // frame inside the thrown object.
        throw FailureLog{[who, at = ctx.svc.nowIso()](Store& db) {
                             db.prepare("INSERT INTO login_failures(email, at) VALUES(?, ?)").bind(1, who).bind(2, at).run();
                         },
                         {401, "INVALID_CREDENTIALS"}};
    }
    // Success wipes this address's failure history, so the throttle starts again from zero. The
    // next line is reached only when ok is true, which needs an account.
    ctx.db.prepare("DELETE FROM login_failures WHERE email = ?").bind(1, who).run();
    return account->id;
}

// A right password opens a session, unless the account asks for a second step first.
json signIn(Ctx& ctx, std::int64_t userId) {
    // Two-step accounts get only the challenge here, so no session exists until that second step
    // is completed.
    if (twoStepEnabled(ctx.db, userId)) return twoStepChallenge(ctx, userId);
    return ctx.svc.openSession(ctx, userId);
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Same normalization as the two routes below, so stored addresses and lookups agree.
std::string normalizedAddress(const std::string& text) { return lower(trimmed(text)); }

void checkNewPassword(const std::string& password) {
    if (characters(password) < kMinPasswordLength) throw HttpError{400, "PASSWORD_TOO_SHORT"};
}

void installAuth(Service& svc) {
    svc.publicRoute("GET", "/config", [](Ctx& ctx) -> json {
        return {{"registration", ctx.svc.registration}, {"production", ctx.svc.production},
                {"aiProvider", ctx.svc.options().aiProvider}, {"readingProvider", "synthetic-mock"}};
    });

    svc.publicRoute("POST", "/auth/login", [](Ctx& ctx) -> json {
        // Trimmed and lowered first, so "A@x" and " a@x" share one failure count and one account
        // row.
        const std::string identifier = lower(trimmed(ctx.text("identifier")));
        const std::string password = ctx.text("password");
        if (identifier.empty() || password.empty()) throw HttpError{400, "MISSING_CREDENTIALS"};
        checkThrottle(ctx, identifier);
        const auto account = findAccount(ctx, identifier);
        return signIn(ctx, checkPassword(ctx, identifier, password, account));
    });

    svc.publicRoute("POST", "/auth/continue", [](Ctx& ctx) -> json {
        const std::string email = lower(trimmed(ctx.text("email")));
        const std::string password = ctx.text("password");
        if (email.empty() || password.empty()) throw HttpError{400, "MISSING_CREDENTIALS"};
        checkThrottle(ctx, email);
        auto account = findAccount(ctx, email);
        if (!account) {
            // An unknown address without the create flag only answers exists false; no failure is
            // recorded and no password is checked.
            if (!ctx.flag("create")) return {{"exists", false}};
            if (!ctx.svc.registration) throw HttpError{403, "REGISTRATION_CLOSED"};
            // The only format rule is that an '@' is present.
            if (email.find('@') == std::string::npos) throw HttpError{422, "INVALID_EMAIL"};
            checkNewPassword(password);
            ctx.db.prepare("INSERT INTO users(email, password_hash, user_kind, profile_completed, created_at) "
                           "VALUES(?, ?, 'OWNER', 0, ?)")
                .bind(1, email).bind(2, hashPassword(password, ctx.svc.kdfIterations())).bind(3, ctx.svc.nowIso())
                .run();
            // The freshly inserted row's id signs the new owner in at once, in the same request.
            json out = signIn(ctx, ctx.db.lastId());
            out["exists"] = true;
            out["created"] = true;
            return out;
        }
        json out = signIn(ctx, checkPassword(ctx, email, password, account));
        out["exists"] = true;
        return out;
    });

    svc.signedIn("POST", "/auth/logout", [](Ctx& ctx) -> json {
        ctx.db.prepare("DELETE FROM sessions WHERE id = ?").bind(1, ctx.user->sessionId).run();
        // Max-Age=0 with an empty value clears the session cookie; the session row is deleted by
        // id just before, so an old cookie no longer matches it.
        ctx.res.set_header("Set-Cookie", "quorvel_session=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax");
        return {{"ok", true}};
    });
    // The account itself (GET and POST /auth/profile) is in account.cpp.
}

}  // namespace quorvel::service
