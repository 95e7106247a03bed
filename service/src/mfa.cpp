// Two-step sign-in: a time-based code (RFC 6238: HMAC-SHA-1, 6 digits, 30-second steps) from a key
// the user adds to an authenticator app, with one-time recovery codes as the fallback, and the
// challenge that stands between a right password and a session.
#include "auth.h"
#include "crypto.h"

#include <cctype>

namespace quorvel::service {

namespace {

constexpr auto kChallengeLifetime = std::chrono::minutes(5);
constexpr int kMaxCodeFailures = 5;
constexpr auto kCodeFailureWindow = std::chrono::minutes(15);
constexpr std::int64_t kStepSeconds = 30;
constexpr std::size_t kKeyBytes = 20;
constexpr int kRecoveryCodeCount = 10;
// Letters only, without i, l and o, which are easily mistaken for 1, 1 and 0.
constexpr std::string_view kRecoveryAlphabet = "abcdefghjkmnpqrstuvwxyz";

struct TwoStep {
    std::optional<std::string> secret;
    std::optional<std::string> pending;
    std::optional<std::int64_t> lastStep;
};

std::optional<TwoStep> loadTwoStep(Store& db, std::int64_t userId) {
    auto row = db.prepare("SELECT secret, pending_secret, last_step FROM two_step WHERE user_id = ?");
    row.bind(1, userId);
    if (!row.step()) return std::nullopt;
    TwoStep state{row.optText(0), row.optText(1), std::nullopt};
    if (!row.isNull(2)) state.lastStep = row.integer(2);
    return state;
}

// A typed code as it is compared: without white space and hyphens, in lower case.
std::string normalizedCode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isspace(c) || c == '-') continue;
        out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

bool looksLikeTotp(const std::string& code) {
    return code.size() == 6 && code.find_first_not_of("0123456789") == std::string::npos;
}

// The step, within one step of `now` either way, whose code is `code`; steps up to `lastStep` are
// spent and never match again.
std::optional<std::int64_t> matchingStep(const std::string& keyBase32, const std::string& code,
                                         std::optional<std::int64_t> lastStep, std::chrono::system_clock::time_point now) {
    const std::string key = base32Decode(keyBase32);
    if (key.empty() || !looksLikeTotp(code)) return std::nullopt;
    const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    const std::int64_t current = seconds / kStepSeconds;
    std::optional<std::int64_t> found;
    // Every candidate is computed and compared, so the answer takes as long whichever one matches.
    for (std::int64_t step = current - 1; step <= current + 1; ++step) {
        const bool same = constantTimeEquals(totpCode(key, step * kStepSeconds), code);
        if (same && !found && (!lastStep || step > *lastStep)) found = step;
    }
    return found;
}

std::string recoveryHash(const std::string& normalized) { return sha256Hex("recovery:" + normalized); }

// Twelve letters from the alphabet above, shown as three groups of four ("abcd-efgh-jkmn").
std::string newRecoveryCode() {
    // 253 is the largest multiple of the alphabet's 23 letters below 256: larger bytes are drawn
    // again so that every letter is equally likely.
    constexpr unsigned kLimit = 256 - 256 % kRecoveryAlphabet.size();
    std::string code;
    while (code.size() < 14) {
        for (unsigned char byte : randomBytes(16)) {
            if (code.size() == 14) break;
            if (byte >= kLimit) continue;
            if (code.size() == 4 || code.size() == 9) code.push_back('-');
            code.push_back(kRecoveryAlphabet[byte % kRecoveryAlphabet.size()]);
        }
    }
    return code;
}

// Percent-encodes everything but the unreserved characters of RFC 3986.
std::string percentEncoded(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// Accepts a code from the authenticator app or an unused recovery code, and spends it.
bool spendCode(Ctx& ctx, std::int64_t userId, const std::string& typed) {
    const std::string code = normalizedCode(typed);
    const auto state = loadTwoStep(ctx.db, userId);
    if (!state || !state->secret || code.empty()) return false;
    if (looksLikeTotp(code)) {
        const auto step = matchingStep(*state->secret, code, state->lastStep, ctx.svc.now());
        if (!step) return false;
        ctx.db.prepare("UPDATE two_step SET last_step = ? WHERE user_id = ?").bind(1, *step).bind(2, userId).run();
        return true;
    }
    ctx.db.prepare("UPDATE recovery_codes SET used_at = ? WHERE id = (SELECT id FROM recovery_codes "
                   "WHERE user_id = ? AND code_hash = ? AND used_at IS NULL LIMIT 1)")
        .bind(1, ctx.svc.nowIso()).bind(2, userId).bind(3, recoveryHash(code))
        .run();
    return ctx.db.changes() == 1;
}

// A refused code, kept on record per account although the request fails.
FailureLog codeFailure(Ctx& ctx, std::int64_t userId, HttpError refusal) {
    return FailureLog{[userId, at = ctx.svc.nowIso()](Store& db) {
                          db.prepare("INSERT INTO mfa_failures(user_id, at) VALUES(?, ?)").bind(1, userId).bind(2, at).run();
                      },
                      std::move(refusal)};
}

void checkCodeThrottle(Ctx& ctx, std::int64_t userId) {
    auto count = ctx.db.prepare("SELECT COUNT(*) FROM mfa_failures WHERE user_id = ? AND at > ?");
    count.bind(1, userId).bind(2, isoTime(ctx.svc.now() - kCodeFailureWindow));
    if (count.step() && count.integer(0) >= kMaxCodeFailures) throw HttpError{429, "TOO_MANY_ATTEMPTS"};
}

void clearCodeFailures(Ctx& ctx, std::int64_t userId) {
    ctx.db.prepare("DELETE FROM mfa_failures WHERE user_id = ?").bind(1, userId).run();
}

}  // namespace

bool twoStepEnabled(Store& db, std::int64_t userId) {
    auto row = db.prepare("SELECT 1 FROM two_step WHERE user_id = ? AND secret IS NOT NULL");
    row.bind(1, userId);
    return row.step();
}

// The answer to a right password when the account has two-step sign-in on. Only the challenge's
// hash is stored; the client sends the challenge back with the code.
json twoStepChallenge(Ctx& ctx, std::int64_t userId) {
    const std::string now = ctx.svc.nowIso();
    ctx.db.prepare("DELETE FROM mfa_challenges WHERE expires_at <= ?").bind(1, now).run();
    const std::string challenge = randomHex(32);
    ctx.db.prepare("INSERT INTO mfa_challenges(user_id, challenge_hash, expires_at) VALUES(?, ?, ?)")
        .bind(1, userId).bind(2, sha256Hex(challenge)).bind(3, isoTime(ctx.svc.now() + kChallengeLifetime))
        .run();
    return {{"mfaRequired", true}, {"methods", json::array({"totp"})}, {"challenge", challenge}};
}

void installTwoStep(Service& svc) {
    svc.publicRoute("POST", "/auth/login/mfa", [](Ctx& ctx) -> json {
        const std::string challenge = ctx.text("challenge");
        const std::string code = ctx.text("code");
        std::int64_t challengeId = 0, userId = 0;
        {
            auto row = ctx.db.prepare("SELECT id, user_id, expires_at FROM mfa_challenges WHERE challenge_hash = ?");
            row.bind(1, sha256Hex(challenge));
            if (challenge.empty() || !row.step() || row.text(2) <= ctx.svc.nowIso())
                throw HttpError{401, "CHALLENGE_EXPIRED"};
            challengeId = row.integer(0);
            userId = row.integer(1);
        }
        checkCodeThrottle(ctx, userId);
        if (!spendCode(ctx, userId, code)) throw codeFailure(ctx, userId, {401, "INVALID_CODE"});
        ctx.db.prepare("DELETE FROM mfa_challenges WHERE id = ?").bind(1, challengeId).run();
        clearCodeFailures(ctx, userId);
        return ctx.svc.openSession(ctx, userId);
    });

    svc.signedIn("GET", "/auth/mfa", [](Ctx& ctx) -> json {
        auto left = ctx.db.prepare("SELECT COUNT(*) FROM recovery_codes WHERE user_id = ? AND used_at IS NULL");
        left.bind(1, ctx.user->id);
        left.step();
        return {{"available", true},
                {"enabled", twoStepEnabled(ctx.db, ctx.user->id)},
                {"recoveryCodesLeft", left.integer(0)}};
    });

    svc.signedIn("POST", "/auth/mfa/setup", [](Ctx& ctx) -> json {
        // Replacing the key of an active set-up would take no code at all: turn it off first.
        if (twoStepEnabled(ctx.db, ctx.user->id)) throw HttpError{409, "ALREADY_ENABLED"};
        const std::string secret = base32Encode(randomBytes(kKeyBytes));
        ctx.db.prepare("INSERT INTO two_step(user_id, pending_secret) VALUES(?, ?) "
                       "ON CONFLICT(user_id) DO UPDATE SET pending_secret = excluded.pending_secret")
            .bind(1, ctx.user->id).bind(2, secret)
            .run();
        const std::string uri = "otpauth://totp/Quorvel:" + percentEncoded(ctx.user->email) + "?secret=" + secret +
                                "&issuer=Quorvel&algorithm=SHA1&digits=6&period=30";
        return {{"secret", secret}, {"otpauthUri", uri}};
    });

    svc.signedIn("POST", "/auth/mfa/confirm", [](Ctx& ctx) -> json {
        const auto state = loadTwoStep(ctx.db, ctx.user->id);
        if (!state || !state->pending) throw HttpError{409, "NO_SETUP"};
        const auto step = matchingStep(*state->pending, normalizedCode(ctx.text("code")), std::nullopt, ctx.svc.now());
        if (!step) throw HttpError{400, "INVALID_CODE"};
        // The confirming code counts as used: it does not sign in a second time.
        ctx.db.prepare("UPDATE two_step SET secret = pending_secret, pending_secret = NULL, last_step = ? WHERE user_id = ?")
            .bind(1, *step).bind(2, ctx.user->id)
            .run();
        ctx.db.prepare("DELETE FROM recovery_codes WHERE user_id = ?").bind(1, ctx.user->id).run();
        json codes = json::array();
        for (int i = 0; i < kRecoveryCodeCount; ++i) {
            const std::string code = newRecoveryCode();
            ctx.db.prepare("INSERT INTO recovery_codes(user_id, code_hash) VALUES(?, ?)")
                .bind(1, ctx.user->id).bind(2, recoveryHash(normalizedCode(code)))
                .run();
            codes.push_back(code);
        }
        return {{"recoveryCodes", codes}};
    });

    svc.signedIn("POST", "/auth/mfa/disable", [](Ctx& ctx) -> json {
        const std::int64_t userId = ctx.user->id;
        if (!twoStepEnabled(ctx.db, userId)) throw HttpError{409, "NOT_ENABLED"};
        // A stolen session must not be able to guess the password or the code here at leisure.
        checkCodeThrottle(ctx, userId);
        {
            auto user = ctx.db.prepare("SELECT password_hash FROM users WHERE id = ?");
            user.bind(1, userId);
            if (!user.step() || !verifyPassword(ctx.text("password"), user.text(0)))
                throw codeFailure(ctx, userId, {401, "INVALID_CREDENTIALS"});
        }
        if (!spendCode(ctx, userId, ctx.text("code"))) throw codeFailure(ctx, userId, {400, "INVALID_CODE"});
        ctx.db.prepare("DELETE FROM two_step WHERE user_id = ?").bind(1, userId).run();
        ctx.db.prepare("DELETE FROM recovery_codes WHERE user_id = ?").bind(1, userId).run();
        ctx.db.prepare("DELETE FROM mfa_challenges WHERE user_id = ?").bind(1, userId).run();
        clearCodeFailures(ctx, userId);
        return {{"ok", true}};
    });
}

}  // namespace quorvel::service
