#include "seed.h"

#include "account.h"
#include "books.h"
#include "crypto.h"
#include "payroll.h"
#include "payroll_agreements.h"
#include "questions.h"
#include "office.h"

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
// Every business gets the chart of accounts. demo: each business has a year of books (books_seed.cpp);
// test: demo@'s business has a small fixed set of books.
// large: the demo seed plus groot@quorvel.test, owner of a business with 100,000 journal lines, and
//        200 more client businesses for office@.
void seed(Service& svc, const std::string& which) {
    if (which != "demo" && which != "test" && which != "large") throw std::runtime_error("unknown seed: " + which);
    std::lock_guard guard(svc.lock());
    {
        auto count = svc.store().prepare("SELECT COUNT(*) FROM users");
        if (count.step() && count.integer(0) > 0) return;  // seeded before
    }
    Transaction tx(svc.store());
    // One salt for all seeded accounts keeps start-up quick; accounts made later get their own.
    Seeder s{svc, hashPassword(svc.options().demoPassword, svc.kdfIterations())};
    const bool demo = which != "test";
    const Day today = dayOf(svc.now());
    const std::string now = svc.nowIso();
    auto books = [&](std::int64_t org, DemoTrade trade) {
        if (demo) seedDemoBooks(svc.store(), org, trade, today, now);
        else seedChart(svc.store(), org);
    };

    const auto owner = s.user("demo@quorvel.test", "OWNER");
    const auto first = s.org(demo ? "Bakkerij De Vries" : "Testbedrijf Eén", "EENMANSZAAK");
    s.member(owner, first, "OWNER");
    if (demo) seedDemoBooks(svc.store(), first, DemoTrade::Bakery, today, now);
    else seedTestBooks(svc.store(), first, now);

    const auto twee = s.user("twee@quorvel.test", "OWNER");
    const auto bikes = s.org(demo ? "Fietsenmaker Jansen" : "Test VOF Twee", "VOF");
    s.member(twee, bikes, "OWNER");
    books(bikes, DemoTrade::BicycleShop);
    const auto drie = s.org(demo ? "Jansen Verhuur" : "Test Drie", "EENMANSZAAK");
    s.member(twee, drie, "OWNER");
    books(drie, DemoTrade::Rental);
    // Open questions: in every demo business, and in the test partnership.
    seedQuestions(svc.store(), bikes, true, today, now);
    if (demo) {
        seedQuestions(svc.store(), first, false, today, now);
        seedQuestions(svc.store(), drie, false, today, now);
    }
    s.passkey(twee, "iPhone van Sanne", "2026-11-30T09:12:00Z");

    const auto office = s.user("office@quorvel.test", "ACCOUNTANT");
    if (demo) {
        const auto noor = s.org("Kapsalon Noor", "EENMANSZAAK");
        s.member(office, noor, "ACCOUNTANT");
        books(noor, DemoTrade::Hairdresser);
        seedQuestions(svc.store(), noor, false, today, now);
        const auto vdb = s.org("Van Dijk & Bakker", "VOF");
        s.member(office, vdb, "ACCOUNTANT");
        books(vdb, DemoTrade::Office);
        seedQuestions(svc.store(), vdb, true, today, now);
        const auto mulder = s.org("Schildersbedrijf Mulder", "EENMANSZAAK", "PENDING_VERIFICATION");
        s.member(office, mulder, "ACCOUNTANT");
        seedChart(svc.store(), mulder);
    }

    // The operator signs in to a workspace of their own (the control panel sits in its account menu)
    // and has two-step sign-in on, which the operator routes require. The key follows from the demo
    // password, so the run command can show it: the first 20 bytes of SHA-256("two-step:" + password).
    const auto admin = s.user("admin@quorvel.test", "OPERATOR");
    if (demo) {
        s.member(admin, s.org("Persoonlijk", "PERSONAL_PILOT"), "OWNER");
        const std::string digest = sha256Hex("two-step:" + svc.options().demoPassword);
        std::string key;
        for (std::size_t i = 0; i < 40; i += 2) key.push_back(static_cast<char>(std::stoi(digest.substr(i, 2), nullptr, 16)));
        svc.store().prepare("INSERT INTO two_step(user_id, secret) VALUES(?, ?)").bind(1, admin).bind(2, base32Encode(key)).run();
    }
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

        // Every kind of caller of demo@'s business, for the access tests: one member per role, a
        // bookkeeper with it as client, the owner of a business B whose texts carry the marker
        // "ZQXB" (so that a leak into another business's answer is plain to see), and an operator
        // with two-step sign-in on (key: "operator-key-0123456").
        s.member(s.user("manager@quorvel.test", "OWNER"), first, "MANAGER");
        s.member(s.user("reviewer@quorvel.test", "OWNER"), first, "REVIEWER");
        s.member(s.user("invoer@quorvel.test", "OWNER"), first, "DATA_ENTRY");
        s.member(s.user("boekhouder@quorvel.test", "ACCOUNTANT"), first, "ACCOUNTANT");
        const auto markerOrg = s.org("ZQXB Markeer Holding", "EENMANSZAAK");
        s.member(s.user("eigenaar-b@quorvel.test", "OWNER"), markerOrg, "OWNER");
        seedChart(svc.store(), markerOrg);
        const auto beheer = s.user("beheer@quorvel.test", "OPERATOR");
        svc.store().prepare("INSERT INTO two_step(user_id, secret) VALUES(?, ?)")
            .bind(1, beheer).bind(2, base32Encode("operator-key-0123456"))
            .run();
    }
    if (which == "large") {
        const auto groot = s.user("groot@quorvel.test", "OWNER");
        const auto org = s.org("Groothandel Groot BV", "EENMANSZAAK");
        s.member(groot, org, "OWNER");
        seedLargeBooks(svc.store(), org, today.year, 100'000, now);
        // The bookkeeper's office at scale: over two hundred clients.
        seedOfficeClients(svc.store(), office, 200, today, now);
    }
    // demo@'s business runs its payroll here: employees, their hours this year, payroll switched on.
    seedPayroll(svc.store(), first, today, now);
    seedAccountDetails(svc.store(), demo, now);
    // Its proposed sector agreement and the extra allowances it keeps.
    seedPayrollAgreements(svc.store(), first);
    tx.commit();
}

}  // namespace quorvel::service
