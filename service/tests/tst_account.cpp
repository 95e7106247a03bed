// The account and the team: personal and business details, changing and confirming the e-mail
// address through the mailed link, the processing agreement (only owners, only the current
// version, a newer version asks again), team invitations (roles, a link bound to the invited
// address that works once) and taking access away, and the address look-up.
#include "account.h"
#include "crypto.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// The id of the first business GET /organizations lists for the token. It is 0 when there is none
// or the reply is no array.
std::int64_t firstOrg(ServiceFixture& f, const std::string& token) {
    const Reply orgs = f.call("GET", "/organizations", nullptr, token);
    return orgs.body.is_array() && !orgs.body.empty() ? orgs.body[0].value("id", std::int64_t{0}) : 0;
}

// An account made directly in the store (optionally a member of `org` with `role`); its session.
std::string addUser(ServiceFixture& f, const std::string& email, std::int64_t org = 0, const std::string& role = {}) {
    {
        // The service answers requests on the fixture's thread. These store writes are made while
        // holding its lock, and the lock is released at the end of this block, before signIn sends
        // a request.
        std::lock_guard guard(f.service().lock());
        // The hash is made from kPassword, so signIn with its default password can sign the new
        // account in. The account is stored with user_kind OWNER.
        f.service().store().prepare("INSERT INTO users(email, password_hash, user_kind, created_at) VALUES(?, ?, 'OWNER', ?)")
            .bind(1, email).bind(2, hashPassword(kPassword, 1000)).bind(3, f.service().nowIso())
            .run();
        // With org 0 no membership is made. lastId() is read while the second insert is prepared,
        // before it runs, so it is still the new user's id.
        if (org)
            f.service().store().prepare("INSERT INTO memberships(user_id, org_id, role) VALUES(?, ?, ?)")
                .bind(1, f.service().store().lastId()).bind(2, org).bind(3, role)
                .run();
    }
    return f.signIn(email);
}

// The token of the last mailed link of a kind ("verify-email", "invite") to an address.
std::string mailedToken(ServiceFixture& f, const std::string& to, const std::string& kind) {
    std::string token;
    for (const json& mail : f.outbox()) {
        // The address is compared exactly; the tests pass it trimmed and in lower case.
        if (mail.value("to", "") != to) continue;
        // memberOf gives null for a mail without links, and iterating null yields nothing. Links
        // that are not strings count as "".
        for (const json& link : memberOf(mail, "links")) {
            const std::string text = link.is_string() ? link.get<std::string>() : "";
            const std::string prefix = "quorvel://" + kind + "?token=";
            if (text.rfind(prefix, 0) == 0) token = text.substr(prefix.size());
        }
    }
    return token;
}

// The team entry whose email matches, or null when there is none; the tests use the null to show
// that a member is gone.
json memberRow(const json& team, const std::string& email) {
    for (const json& m : memberOf(team, "members"))
        if (m.value("email", "") == email) return m;
    return nullptr;
}

}  // namespace

class AccountTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;
    std::string owner;  // demo@'s session
    std::int64_t org = 0;
    std::string base;

private slots:
    // Runs before every test and row: a fresh service, demo@ signed in, and org and base set from
    // demo@'s first business.
    void init() {
        fx = std::make_unique<ServiceFixture>();
        owner = fx->signIn("demo@quorvel.test");
        org = firstOrg(*fx, owner);
        base = "/organizations/" + std::to_string(org);
    }
    void cleanup() { fx.reset(); }

    // Only the fields sent change; what is sent is kept trimmed.
    void profileKeepsFieldsNotSent() {
        // The first save sets all three fields. The first name is sent with blanks around it and
        // must come back trimmed.
        QCOMPARE(fx->call("POST", "/auth/profile", {{"firstName", " Eva "}, {"lastName", "de Vries"}, {"phone", "+31612345678"}},
                          owner).status, 200);
        // Only lastName is sent; firstName and phone must keep their earlier values.
        const Reply after = fx->call("POST", "/auth/profile", {{"lastName", "Jansen"}}, owner);
        QCOMPARE(after.status, 200);
        const json profile = after.member("profile");
        QCOMPARE(profile.value("firstName", ""), std::string("Eva"));
        QCOMPARE(profile.value("lastName", ""), std::string("Jansen"));
        QCOMPARE(profile.value("phone", ""), std::string("+31612345678"));
        const Reply read = fx->call("GET", "/auth/profile", nullptr, owner);
        QCOMPARE(read.member("email").get<std::string>(), std::string("demo@quorvel.test"));
        // The seeded address counts as unconfirmed.
        QCOMPARE_JSON(read.member("emailVerified"), false);
        QCOMPARE_JSON(read.member("security"), json({{"recommended", true}, {"strong", false}}));
        QCOMPARE_JSON(memberOf(read.member("profile"), "completed"), true);
        // A phone number with markup in it is refused with 422.
        QCOMPARE(fx->call("POST", "/auth/profile", {{"phone", "06-1234 <script>"}}, owner).status, 422);
    }

    // The new address counts only once its link is followed; the link works once.
    void emailChangeConfirmedThroughLink() {
        // The new address has blanks and capitals; the link is mailed to its trimmed, lower-case
        // form, as the look-up below shows.
        const Reply change = fx->call("POST", "/auth/email/change", {{"email", " Nieuw.Adres@Example.TEST "}, {"lang", "en"}}, owner);
        QCOMPARE(change.status, 200);
        const std::string token = mailedToken(*fx, "nieuw.adres@example.test", "verify-email");
        // The mailed link carries a 64-character token.
        QCOMPARE(token.size(), std::size_t{64});
        // Until then the old address stays in use.
        QCOMPARE(fx->call("GET", "/auth/profile", nullptr, owner).member("email").get<std::string>(), std::string("demo@quorvel.test"));
        // Until the link is followed, the old address still signs in.
        QVERIFY(!fx->signIn("demo@quorvel.test").empty());

        // Confirming is sent without a session: the token alone identifies the change.
        QCOMPARE(fx->call("POST", "/auth/email/confirm", {{"token", token}}).status, 200);
        const Reply after = fx->call("GET", "/auth/profile", nullptr, owner);
        QCOMPARE(after.member("email").get<std::string>(), std::string("nieuw.adres@example.test"));
        QCOMPARE_JSON(after.member("emailVerified"), true);
        QVERIFY(!fx->signIn("nieuw.adres@example.test").empty());
        // Once the change is confirmed, the new address signs in and the old one no longer does.
        QVERIFY(fx->signIn("demo@quorvel.test").empty());
        // A used link is refused with 400 the second time.
        QCOMPARE(fx->call("POST", "/auth/email/confirm", {{"token", token}}).status, 400);
    }

    void emailChangeRefusals_data() {
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<int>("status");
        QTest::newRow("no at sign") << QByteArray("nieuw.example.test") << 422;
        // The current address in other capitals counts as the same address: 422, not a change.
        QTest::newRow("the same address") << QByteArray("DEMO@quorvel.test") << 422;
        // An address that another account uses answers 409, apart from the 422 of invalid input.
        QTest::newRow("another account's") << QByteArray("twee@quorvel.test") << 409;
        QTest::newRow("two at signs") << QByteArray("a@b@example.test") << 422;
    }
    void emailChangeRefusals() {
        QFETCH(QByteArray, email);
        QFETCH(int, status);
        QCOMPARE(fx->call("POST", "/auth/email/change", {{"email", email.toStdString()}}, owner).status, status);
        // A refused change sends no mail.
        QVERIFY(fx->outbox().empty());
    }

    // "Send again" mails a new link to the account's own address; following it confirms it.
    void resendConfirmsOwnAddress() {
        // resend-mine mails the link to the account's current address.
        QCOMPARE(fx->call("POST", "/auth/email/resend-mine", {{"lang", "nl"}}, owner).status, 200);
        const std::string token = mailedToken(*fx, "demo@quorvel.test", "verify-email");
        QCOMPARE(token.size(), std::size_t{64});
        QCOMPARE(fx->call("POST", "/auth/email/confirm", {{"token", token}}).status, 200);
        QCOMPARE_JSON(fx->call("GET", "/auth/profile", nullptr, owner).member("emailVerified"), true);
        // Once the address is confirmed, asking again answers alreadyVerified true.
        QCOMPARE_JSON(fx->call("POST", "/auth/email/resend-mine", {{"lang", "nl"}}, owner).member("alreadyVerified"), true);
    }

    void businessProfile() {
        const Reply read = fx->call("GET", base + "/business-profile", nullptr, owner);
        QCOMPARE(read.status, 200);
        // While the registration is unverified, the owner may edit both the details and the
        // identity.
        QCOMPARE_JSON(read.member("canEdit"), true);
        QCOMPARE_JSON(read.member("canEditIdentity"), true);
        QCOMPARE(read.member("legalForm").get<std::string>(), std::string("EENMANSZAAK"));
        // The name is sent with blanks around it and saved trimmed.
        const Reply saved = fx->call("POST", base + "/business-profile", {{"name", " Testbedrijf Twee "}, {"address", "Molenweg 3, 3511CD Utrecht"}}, owner);
        QCOMPARE(saved.status, 200);
        QCOMPARE(saved.member("name").get<std::string>(), std::string("Testbedrijf Twee"));
        QCOMPARE(saved.member("address").get<std::string>(), std::string("Molenweg 3, 3511CD Utrecht"));
        // A blank (or too short) name is refused, and nothing of the request is saved: the page
        // must not say "saved" while the name stayed as it was.
        for (const char* name : {"", "   ", "ab"}) {
            const Reply refused = fx->call("POST", base + "/business-profile", {{"name", name}, {"address", "Elders 1"}}, owner);
            QCOMPARE(refused.status, 422);
            QCOMPARE(refused.message(), std::string("INVALID_NAME"));
        }
        const Reply kept = fx->call("GET", base + "/business-profile", nullptr, owner);
        QCOMPARE(kept.member("name").get<std::string>(), std::string("Testbedrijf Twee"));
        QCOMPARE(kept.member("address").get<std::string>(), std::string("Molenweg 3, 3511CD Utrecht"));
        // Blanks in the KvK number are dropped: " 1234 5678 " becomes "12345678". Four digits are
        // refused with 422.
        const Reply check = fx->call("POST", base + "/business-registry/check", {{"kvkNumber", " 1234 5678 "}}, owner);
        QCOMPARE(check.status, 200);
        QCOMPARE(check.member("kvkNumber").get<std::string>(), std::string("12345678"));
        QCOMPARE(fx->call("POST", base + "/business-registry/check", {{"kvkNumber", "1234"}}, owner).status, 422);

        // A reviewer reads the profile but cannot edit it: both flags are false and a save answers
        // 403.
        const std::string reviewer = addUser(*fx, "kijker@quorvel.test", org, "REVIEWER");
        const Reply seen = fx->call("GET", base + "/business-profile", nullptr, reviewer);
        QCOMPARE_JSON(seen.member("canEdit"), false);
        QCOMPARE_JSON(seen.member("canEditIdentity"), false);
        QCOMPARE(fx->call("POST", base + "/business-profile", {{"address", "Elders 1"}}, reviewer).status, 403);
        // A verified registration fixes name and number.
        {
            std::lock_guard guard(fx->service().lock());
            // The verified flag is set straight in the store, under the service's lock.
            fx->service().store().prepare("UPDATE organizations SET identity_verified = 1 WHERE id = ?").bind(1, org).run();
        }
        QCOMPARE_JSON(fx->call("GET", base + "/business-profile", nullptr, owner).member("canEditIdentity"), false);
        // After verification, a name change or another registry check answers 409, not 403.
        QCOMPARE(fx->call("POST", base + "/business-profile", {{"name", "Andere Naam"}}, owner).status, 409);
        QCOMPARE(fx->call("POST", base + "/business-registry/check", {{"kvkNumber", "87654321"}}, owner).status, 409);
    }

    // The version loaded is accepted as it came (number or text); other versions are refused; a
    // newer version asks again.
    void agreementAcceptance() {
        // A business the owner just asked for waits for its agreement.
        const Reply made = fx->call("POST", "/organizations/request", {{"name", "Nieuwe Zaak"}, {"legalForm", "VOF"}}, owner);
        QCOMPARE(made.status, 201);
        const std::string newBase = "/organizations/" + std::to_string(made.body.value("id", 0));
        // dpa holds the current version and whether it has been accepted.
        const json dpa = fx->call("GET", newBase + "/agreements", nullptr, owner).member("dpa");
        QCOMPARE_JSON(memberOf(dpa, "accepted"), false);
        const json version = memberOf(dpa, "version");
        // Without confirm: true, even the right version answers 400.
        QCOMPARE(fx->call("POST", newBase + "/agreements/dpa/accept", {{"version", version}}, owner).status, 400);
        // A version that is not the current one answers 409, even when confirmed.
        QCOMPARE(fx->call("POST", newBase + "/agreements/dpa/accept", {{"version", version.get<std::int64_t>() + 1}, {"confirm", true}}, owner).status, 409);
        // The version goes back exactly as it was loaded, as a JSON number.
        const Reply accepted = fx->call("POST", newBase + "/agreements/dpa/accept", {{"version", version}, {"confirm", true}}, owner);
        QCOMPARE(accepted.status, 200);
        QCOMPARE_JSON(memberOf(accepted.member("dpa"), "accepted"), true);
        QCOMPARE_JSON(memberOf(fx->call("GET", newBase + "/agreements", nullptr, owner).member("dpa"), "accepted"), true);
        // After acceptance the new business is listed as ACTIVE. An entry without an id reads as 0
        // and matches no business.
        for (const json& o : fx->call("GET", "/organizations", nullptr, owner).body)
            if (o.value("id", 0) == made.body.value("id", 0)) QCOMPARE(o.value("activation_status", ""), std::string("ACTIVE"));

        // A newer version: not accepted until accepted again, also as text.
        {
            std::lock_guard guard(fx->service().lock());
            // A newer DPA version, one above the accepted one, is published straight in the store.
            fx->service().store().prepare("INSERT INTO agreement_versions(kind, version, published_at) VALUES('DPA', ?, ?)")
                .bind(1, version.get<std::int64_t>() + 1).bind(2, fx->service().nowIso())
                .run();
        }
        const json newer = fx->call("GET", newBase + "/agreements", nullptr, owner).member("dpa");
        QCOMPARE_JSON(memberOf(newer, "accepted"), false);
        // The version accepted before is now refused with 409.
        QCOMPARE(fx->call("POST", newBase + "/agreements/dpa/accept", {{"version", version}, {"confirm", true}}, owner).status, 409);
        // Example: if the accepted version is 1, the newer one is 2 and is sent as the text "2",
        // which is accepted like a number.
        const std::string asText = std::to_string(memberOf(newer, "version").get<std::int64_t>());
        QCOMPARE_JSON(memberOf(fx->call("POST", newBase + "/agreements/dpa/accept", {{"version", asText}, {"confirm", true}}, owner)
                                   .member("dpa"), "accepted"), true);
        // The seeded active businesses had accepted the first version.
        QCOMPARE_JSON(memberOf(fx->call("GET", base + "/agreements", nullptr, owner).member("dpa"), "acceptedVersion"), version);
    }

    void agreementIsForOwners_data() {
        QTest::addColumn<QByteArray>("role");
        // One row for each non-owner role.
        for (const char* role : {"MANAGER", "REVIEWER", "DATA_ENTRY", "ACCOUNTANT"}) QTest::newRow(role) << QByteArray(role);
    }
    void agreementIsForOwners() {
        QFETCH(QByteArray, role);
        // A member of demo@'s business with the row's role, made straight in the store.
        const std::string other = addUser(*fx, "lid@quorvel.test", org, role.toStdString());
        const Reply read = fx->call("GET", base + "/agreements", nullptr, other);
        QCOMPARE(read.status, 403);
        QCOMPARE(read.message(), std::string("OWNER_ONLY"));
        // Accepting is refused with 403 as well.
        QCOMPARE(fx->call("POST", base + "/agreements/dpa/accept", {{"version", 1}, {"confirm", true}}, other).status, 403);
    }

    // An invitation: mailed, listed as open, accepted through its link by the invited address
    // only, once; the new member then appears once.
    void invitationAcceptedOnce() {
        // The address has blanks and capitals; the mail goes to its trimmed, lower-case form.
        const Reply sent = fx->call("POST", base + "/invitations", {{"email", " Boekhouder@Kantoor.TEST "}, {"role", "MANAGER"}, {"lang", "en"}}, owner);
        QCOMPARE(sent.status, 201);
        const std::string token = mailedToken(*fx, "boekhouder@kantoor.test", "invite");
        QCOMPARE(token.size(), std::size_t{64});
        json team = fx->call("GET", base + "/members", nullptr, owner).body;
        // The open invitation is listed once and has no accepted_at yet.
        QCOMPARE(memberOf(team, "invitations").size(), std::size_t{1});
        QVERIFY(!memberOf(team, "invitations")[0].contains("accepted_at"));

        const std::string stranger = addUser(*fx, "iemand@anders.test");
        // The link is bound to the invited address: another signed-in account gets 404.
        QCOMPARE(fx->call("POST", "/auth/invitations/accept", {{"token", token}}, stranger).status, 404);
        // The invited account is made only now, with the address the link was sent to.
        const std::string invited = addUser(*fx, "boekhouder@kantoor.test");
        const Reply accepted = fx->call("POST", "/auth/invitations/accept", {{"token", token}}, invited);
        QCOMPARE(accepted.status, 200);
        // The reply names the business the member joined.
        QCOMPARE(accepted.member("organizationId").get<std::int64_t>(), org);
        // The link works once; a second use answers 404.
        QCOMPARE(fx->call("POST", "/auth/invitations/accept", {{"token", token}}, invited).status, 404);

        team = fx->call("GET", base + "/members", nullptr, owner).body;
        int rows = 0;
        // Each row with the address adds 1 (the bool adds as 0 or 1), so the count catches a
        // duplicate membership.
        for (const json& m : memberOf(team, "members")) rows += m.value("email", "") == "boekhouder@kantoor.test";
        QCOMPARE(rows, 1);
        QCOMPARE(memberRow(team, "boekhouder@kantoor.test").value("role", ""), std::string("MANAGER"));
        // The same invitation now carries accepted_at.
        QVERIFY(memberOf(team, "invitations")[0].contains("accepted_at"));
        // The team list marks the viewer's own row with you: true.
        QCOMPARE_JSON(memberOf(memberRow(team, "demo@quorvel.test"), "you"), true);
        // The member now reads the business's books.
        QCOMPARE(fx->call("GET", base + "/owner-overview", nullptr, invited).status, 200);
    }

    // A second invitation to the same address withdraws the first one's link.
    void newInvitationReplacesOpenOne() {
        QCOMPARE(fx->call("POST", base + "/invitations", {{"email", "staf@zaak.test"}, {"role", "REVIEWER"}}, owner).status, 201);
        const std::string first = mailedToken(*fx, "staf@zaak.test", "invite");
        QCOMPARE(fx->call("POST", base + "/invitations", {{"email", "staf@zaak.test"}, {"role", "DATA_ENTRY"}}, owner).status, 201);
        // mailedToken returns the last link, so this is the second invitation's token.
        const std::string second = mailedToken(*fx, "staf@zaak.test", "invite");
        QVERIFY(first != second);
        const std::string invited = addUser(*fx, "staf@zaak.test");
        // The first link was withdrawn and answers 404. The second one works and gives the role of
        // the second invitation.
        QCOMPARE(fx->call("POST", "/auth/invitations/accept", {{"token", first}}, invited).status, 404);
        QCOMPARE(fx->call("POST", "/auth/invitations/accept", {{"token", second}}, invited).status, 200);
        QCOMPARE(memberRow(fx->call("GET", base + "/members", nullptr, owner).body, "staf@zaak.test").value("role", ""),
                 std::string("DATA_ENTRY"));
    }

    void invitationRefusals_data() {
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<int>("status");
        // Roles outside the ones an invitation may give answer 422, like a malformed address; an
        // address that already belongs to a member answers 409.
        QTest::newRow("role OWNER") << QByteArray("nieuw@zaak.test") << QByteArray("OWNER") << 422;
        QTest::newRow("bookkeeper's stored role") << QByteArray("nieuw@zaak.test") << QByteArray("ACCOUNTANT") << 422;
        QTest::newRow("unknown role") << QByteArray("nieuw@zaak.test") << QByteArray("ADMIN") << 422;
        QTest::newRow("no at sign") << QByteArray("nieuw.zaak.test") << QByteArray("MANAGER") << 422;
        QTest::newRow("already a member") << QByteArray("demo@quorvel.test") << QByteArray("REVIEWER") << 409;
    }
    void invitationRefusals() {
        QFETCH(QByteArray, email);
        QFETCH(QByteArray, role);
        QFETCH(int, status);
        QCOMPARE(fx->call("POST", base + "/invitations", {{"email", email.toStdString()}, {"role", role.toStdString()}}, owner).status, status);
        // A refused invitation sends no mail.
        QVERIFY(fx->outbox().empty());
    }

    void teamIsForOwners() {
        // A manager is a member, yet team listing and invitations both answer 403 for them.
        const std::string manager = addUser(*fx, "manager-x@quorvel.test", org, "MANAGER");
        QCOMPARE(fx->call("GET", base + "/members", nullptr, manager).status, 403);
        QCOMPARE(fx->call("POST", base + "/invitations", {{"email", "x@y.test"}, {"role", "REVIEWER"}}, manager).status, 403);
    }

    // Access is taken away from members, never from the owner or from oneself.
    void removal() {
        const std::string reviewer = addUser(*fx, "weg@quorvel.test", org, "REVIEWER");
        json team = fx->call("GET", base + "/members", nullptr, owner).body;
        // The user ids come from the team list, since the member routes take them in the path.
        const auto ownerId = memberRow(team, "demo@quorvel.test").value("user_id", std::int64_t{0});
        const auto reviewerId = memberRow(team, "weg@quorvel.test").value("user_id", std::int64_t{0});
        QVERIFY(ownerId > 0 && reviewerId > 0);
        // Role null takes a member's access away; on the owner's own row this answers 409.
        QCOMPARE(fx->call("POST", base + "/members/" + std::to_string(ownerId), {{"role", nullptr}}, owner).status, 409);
        // A manager takes nothing away.
        const std::string manager = addUser(*fx, "chef@quorvel.test", org, "MANAGER");
        // A manager's request answers 403, here even against the owner's row.
        QCOMPARE(fx->call("POST", base + "/members/" + std::to_string(ownerId), {{"role", nullptr}}, manager).status, 403);
        // Making a member OWNER this way answers 422.
        QCOMPARE(fx->call("POST", base + "/members/" + std::to_string(reviewerId), {{"role", "OWNER"}}, owner).status, 422);

        const Reply removed = fx->call("POST", base + "/members/" + std::to_string(reviewerId), {{"role", nullptr}}, owner);
        QCOMPARE(removed.status, 200);
        // The reply carries the updated team, without the removed member.
        QVERIFY(memberRow(removed.body, "weg@quorvel.test").is_null());
        // The removed reviewer now gets 404, as a stranger to the business does.
        QCOMPARE(fx->call("GET", base + "/owner-overview", nullptr, reviewer).status, 404);
        // Removing the same user again answers 404: there is no membership left.
        QCOMPARE(fx->call("POST", base + "/members/" + std::to_string(reviewerId), {{"role", nullptr}}, owner).status, 404);
    }

    // The owner's own access and that of another owner (a partner with the role OWNER) stay.
    void ownersAndYourselfKeepAccess() {
        // A second account with the role OWNER in the same business; its session is not needed.
        addUser(*fx, "vennoot@quorvel.test", org, "OWNER");
        // Counts the team rows, read fresh at each call.
        const auto members = [&] { return memberOf(fx->call("GET", base + "/members", nullptr, owner).body, "members").size(); };
        const std::size_t before = members();
        const json team = fx->call("GET", base + "/members", nullptr, owner).body;
        const auto self = memberRow(team, "demo@quorvel.test").value("user_id", std::int64_t{0});
        const auto partner = memberRow(team, "vennoot@quorvel.test").value("user_id", std::int64_t{0});
        const Reply yourself = fx->call("POST", base + "/members/" + std::to_string(self), {{"role", nullptr}}, owner);
        QCOMPARE(yourself.status, 409);
        QCOMPARE(yourself.message(), std::string("CANNOT_CHANGE_SELF"));
        const Reply other = fx->call("POST", base + "/members/" + std::to_string(partner), {{"role", nullptr}}, owner);
        QCOMPARE(other.status, 409);
        QCOMPARE(other.message(), std::string("CANNOT_CHANGE_OWNER"));
        // Both refusals leave the team as it was.
        QCOMPARE(members(), before);
    }

    void addressLookup_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("names");  // display lines, "|" between them
        QTest::newRow("postcode and number") << QByteArray("postcode:1234AB and huisnummer:14")
                                             << QByteArray("Dorpsstraat 14, 1234AB Voorbeeldam");
        // House number 12 finds the plain number, the one with an addition and the one with a
        // letter, in this order.
        QTest::newRow("number with letter and addition")
            << QByteArray("postcode:1234AB and huisnummer:12")
            << QByteArray("Dorpsstraat 12, 1234AB Voorbeeldam|Dorpsstraat 12-A1, 1234AB Voorbeeldam|"
                          "Dorpsstraat 12B, 1234AB Voorbeeldam");
        // A lower-case postcode with a blank, in quotes, finds the same address as 3511CD.
        QTest::newRow("postcode in lower case with a blank") << QByteArray("postcode:\"3511 cd\" and huisnummer:3")
                                                             << QByteArray("Molenweg 3, 3511CD Utrecht");
        // An unknown number and an unknown field both give no documents, so the joined list is
        // empty, like the empty names column.
        QTest::newRow("unknown number") << QByteArray("postcode:1234AB and huisnummer:99") << QByteArray();
        QTest::newRow("unknown field") << QByteArray("gemeente:Utrecht") << QByteArray();
    }
    void addressLookup() {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, names);
        // The look-up goes to the service's own address at the locatieserver path, not under
        // /pilot-api, and without a session.
        httplib::Client client(fx->service().address());
        // The query is URL-encoded; fq keeps addresses, rows caps the results at 20, and fl names
        // the fields each document returns.
        const auto reply = client.Get("/bzk/locatieserver/search/v3_1/free?q=" +
                                      httplib::detail::encode_query_param(query.toStdString()) +
                                      "&fq=type:adres&rows=20&fl=weergavenaam,huisletter,huisnummertoevoeging");
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        const json body = json::parse(reply->body);
        QStringList got;
        // The order of the documents counts: the joined names must match exactly.
        for (const json& doc : body["response"]["docs"]) {
            got << QString::fromStdString(doc.value("weergavenaam", ""));
            QVERIFY(!doc.contains("postcode"));  // only the fields asked for
        }
        QCOMPARE(got.join('|'), QString::fromUtf8(names));
    }

    void addressSuggestions() {
        httplib::Client client(fx->service().address());
        // "molenweg%205" is "molenweg 5" encoded; the suggestions are the 5A and 5B addresses on
        // that street.
        const auto reply = client.Get("/bzk/locatieserver/search/v3_1/suggest?q=molenweg%205&fq=type:adres&rows=6");
        QVERIFY(reply);
        const json docs = json::parse(reply->body)["response"]["docs"];
        QStringList got;
        for (const json& doc : docs) got << QString::fromStdString(doc.value("weergavenaam", ""));
        QCOMPARE(got.join('|'), QString("Molenweg 5A, 3511CD Utrecht|Molenweg 5B, 3511CD Utrecht"));
        // rows=2 caps the suggestions at two, however many addresses match.
        const auto few = client.Get("/bzk/locatieserver/search/v3_1/suggest?q=dorpsstraat&fq=type:adres&rows=2");
        QCOMPARE(json::parse(few->body)["response"]["docs"].size(), std::size_t{2});
    }
};

QTEST_GUILESS_MAIN(AccountTest)
#include "tst_account.moc"
