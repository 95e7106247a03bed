#include "seed.h"

#include "crypto.h"

namespace quorvel::service {

namespace {

struct Seeder {
    Service& svc;
    std::string passwordHash;

    std::int64_t user(const std::string& email, const std::string& kind, bool completed = true) {
        svc.store()
            .prepare("INSERT INTO users(email, password_hash, user_kind, profile_completed, created_at) VALUES(?,?,?,?,?)")
            .bind(1, email).bind(2, passwordHash).bind(3, kind).bind(4, completed).bind(5, svc.nowIso())
            .run();
        return svc.store().lastId();
    }

    std::int64_t org(const std::string& name, const std::string& legalForm, const std::string& status = "ACTIVE",
                     bool demo = false) {
        svc.store()
            .prepare("INSERT INTO organizations(name, legal_form, activation_status, is_demo, created_at) VALUES(?,?,?,?,?)")
            .bind(1, name).bind(2, legalForm).bind(3, status).bind(4, demo).bind(5, svc.nowIso())
            .run();
        return svc.store().lastId();
    }

    void passkey(std::int64_t user, const std::string& name, const std::optional<std::string>& lastUsed) {
        svc.store().prepare("INSERT INTO passkeys(user_id, name, last_used_at, created_at) VALUES(?,?,?,?)")
            .bind(1, user).bind(2, name).bind(3, lastUsed).bind(4, svc.nowIso())
            .run();
    }

    void member(std::int64_t user, std::int64_t org, const std::string& role) {
        svc.store().prepare("INSERT INTO memberships(user_id, org_id, role) VALUES(?,?,?)")
            .bind(1, user).bind(2, org).bind(3, role)
            .run();
    }
};

std::string repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

}  // namespace

// Seeds an empty database. Every seeded account gets the --demo-password.
// demo: an owner with one sole proprietorship, a bookkeeper with three client businesses, an owner
//       of two businesses (with a passkey from her phone), an operator, and an account that has not
//       finished onboarding.
// test: the same accounts, small; the bookkeeper has no client businesses yet.
void seed(Service& svc, const std::string& which) {
    if (which != "demo" && which != "test") throw std::runtime_error("unknown seed: " + which);
    std::lock_guard guard(svc.lock());
    {
        auto count = svc.store().prepare("SELECT COUNT(*) FROM users");
        if (count.step() && count.integer(0) > 0) return;  // seeded before
    }
    Transaction tx(svc.store());
    // One salt for all seeded accounts keeps start-up quick; accounts made later get their own.
    Seeder s{svc, hashPassword(svc.options().demoPassword, svc.kdfIterations())};
    const bool demo = which == "demo";

    const auto owner = s.user("demo@quorvel.test", "OWNER");
    s.member(owner, s.org(demo ? "Bakkerij De Vries" : "Testbedrijf Eén", "EENMANSZAAK"), "OWNER");

    const auto twee = s.user("twee@quorvel.test", "OWNER");
    s.member(twee, s.org(demo ? "Fietsenmaker Jansen" : "Test VOF Twee", "VOF"), "OWNER");
    const auto drie = s.org(demo ? "Jansen Verhuur" : "Test Drie", "EENMANSZAAK");
    s.member(twee, drie, "OWNER");
    s.passkey(twee, "iPhone van Sanne", "2026-11-30T09:12:00Z");

    const auto office = s.user("office@quorvel.test", "ACCOUNTANT");
    if (demo) {
        s.member(office, s.org("Kapsalon Noor", "EENMANSZAAK"), "ACCOUNTANT");
        s.member(office, s.org("Van Dijk & Bakker", "VOF"), "ACCOUNTANT");
        s.member(office, s.org("Schildersbedrijf Mulder", "EENMANSZAAK", "PENDING_VERIFICATION"), "ACCOUNTANT");
    }

    s.user("admin@quorvel.test", "OPERATOR");
    s.user("nieuw@quorvel.test", "OWNER", false);
    s.user("leeg@quorvel.test", "OWNER");
    if (!demo) {
        // Links with known tokens for the client's tests: "ab"×32 invites demo@ to the second business
        // of twee@, "cd"×32 confirms demo@'s e-mail address.
        const std::string week = isoTime(svc.now() + std::chrono::hours(24 * 7));
        svc.store()
            .prepare("INSERT INTO invitations(org_id, email, role, token_hash, created_at, expires_at) VALUES(?,?,?,?,?,?)")
            .bind(1, drie).bind(2, "demo@quorvel.test").bind(3, "MANAGER").bind(4, sha256Hex(repeat("ab", 32)))
            .bind(5, svc.nowIso()).bind(6, week)
            .run();
        svc.store()
            .prepare("INSERT INTO email_confirmations(user_id, token_hash, expires_at) VALUES(?,?,?)")
            .bind(1, owner).bind(2, sha256Hex(repeat("cd", 32))).bind(3, week)
            .run();
    }
    tx.commit();
}

}  // namespace quorvel::service
