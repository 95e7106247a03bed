/*
 * Serves the signed-in person's own account and the current business's owner-facing details
 * through routes that installAccount registers on the service. The read builders account,
 * businessProfile and agreements make the JSON replies, and most POST routes update rows first and
 * then answer through the same builder, so the reply shows what was stored. The e-mail change and
 * resend routes share sendConfirmation, which limits mails per user by counting stored
 * confirmation rows and keeps only a hash of each token. seedAccountDetails writes accepted
 * agreements and, for demo data, sample personal and business details.
 */
#include "account.h"

#include "auth.h"
#include "crypto.h"
#include "onboarding.h"

namespace quorvel::service {

namespace {

// Lifetime of a confirmation link. sendConfirmation also uses it to turn stored expiry times back
// into send times for the hourly limit.
constexpr auto kLinkLifetime = std::chrono::hours(24 * 7);
constexpr auto kMailWindow = std::chrono::hours(1);
constexpr int kMaxMailsPerWindow = 5;
constexpr std::size_t kMaxField = 200;

// A text member of the body: absent (or not a text) gives none; otherwise trimmed and checked.
std::optional<std::string> field(const Ctx& ctx, const char* key, std::size_t max = kMaxField) {
    if (!ctx.body.contains(key) || !ctx.body[key].is_string()) return std::nullopt;
    std::string value = trimmed(ctx.body[key].get<std::string>());
    // Length is checked after trimming, so surrounding blanks do not count. A value over the
    // limit, or one holding a control character, fails the whole request with 422 rather than
    // being cut short.
    if (value.size() > max || hasControl(value)) throw HttpError{422, std::string("INVALID_FIELD")};
    return value;
}

// Strong means two-step sign-in is on or at least one passkey row exists. The passkey count is
// only queried when two-step is off.
bool strongAccount(Store& db, std::int64_t userId) {
    if (twoStepEnabled(db, userId)) return true;
    auto row = db.prepare("SELECT COUNT(*) FROM passkeys WHERE user_id = ?");
    row.bind(1, userId);
    return row.step() && row.integer(0) > 0;
}

json account(Store& db, std::int64_t userId) {
    auto row = db.prepare("SELECT email, email_verified, user_kind, profile_completed, first_name, last_name, mobile, "
                          "home_address FROM users WHERE id = ?");
    row.bind(1, userId);
    // A missing user row is treated as a lost session, hence 401 rather than 404.
    if (!row.step()) throw HttpError{401, "UNAUTHENTICATED"};
    json profile = {{"email", row.text(0)}, {"userKind", row.text(2)}, {"completed", row.integer(3) != 0}};
    const char* keys[] = {"firstName", "lastName", "phone", "homeAddress"};
    // Result columns 4 to 7 line up in order with the keys array. A null column leaves its key out
    // of the profile instead of sending null.
    for (int i = 0; i < 4; ++i)
        if (const auto value = row.optText(4 + i)) profile[keys[i]] = *value;
    addOnboardingFields(db, userId, profile);
    // The reply's recommended flag is the inverse of strong, so the client is urged to add a
    // second factor only when neither two-step nor a passkey is set up.
    const bool strong = strongAccount(db, userId);
    return {{"email", row.text(0)},
            {"emailVerified", row.integer(1) != 0},
            {"security", {{"recommended", !strong}, {"strong", strong}}},
            {"profile", profile}};
}

bool validEmail(const std::string& email) {
    const auto at = email.find('@');
    // The address needs exactly one '@' (its first and last positions agree), not at the start and
    // with at least one character after it. It may have at most 254 characters and none of blank,
    // tab, line break, angle brackets, double quote, comma or semicolon. For example "a@b" passes,
    // while "@b", "a@" and "a@b@c" fail; no dot is required after the '@'.
    return email.size() <= 254 && at != std::string::npos && at > 0 && at == email.rfind('@') && at + 1 < email.size() &&
           email.find_first_of(" \t\r\n<>\",;") == std::string::npos;
}

struct Mail {
    std::string subject;
    std::string body;
};

Mail confirmationMail(const std::string& lang, const std::string& link) {
    // rfind at position 0 is a starts-with test, so "en" and "en-GB" get English and "ar-EG" gets
    // Arabic. Every other language tag falls through to the Dutch text.
    if (lang.rfind("en", 0) == 0)
        return {"Confirm your email address for Quorvel",
                "Hello,\n\nConfirm this email address for your Quorvel account with this link:\n\n" + link +
                    "\n\nThe link works once, for seven days. Did you not ask for this? Then ignore this email.\n\nQuorvel"};
    if (lang.rfind("ar", 0) == 0)
        return {"أكّد عنوان بريدك الإلكتروني في Quorvel",
                "مرحبًا،\n\nأكّد عنوان البريد الإلكتروني هذا لحسابك في Quorvel عبر هذا الرابط:\n\n" + link +
                    "\n\nيعمل الرابط مرة واحدة ولمدة سبعة أيام. إذا لم تطلب ذلك فتجاهل هذه الرسالة.\n\nQuorvel"};
    return {"Bevestig je e-mailadres voor Quorvel",
            "Hallo,\n\nBevestig dit e-mailadres voor je Quorvel-account via deze link:\n\n" + link +
                "\n\nDe link werkt één keer en blijft zeven dagen geldig. Heb je dit niet gevraagd? Negeer deze e-mail "
                "dan.\n\nQuorvel"};
}

// A confirmation link to `to`; with `newEmail` it makes that the account's address once followed.
void sendConfirmation(Ctx& ctx, const std::string& to, const std::optional<std::string>& newEmail) {
    {
        // A few mails an hour per account, so that nobody can flood an inbox with them.
        auto sent = ctx.db.prepare("SELECT COUNT(*) FROM email_confirmations WHERE user_id = ? AND expires_at > ?");
        // Each row expires a fixed lifetime after it is written, so an expiry later than now plus
        // lifetime minus one hour selects rows written in the last hour. At 12:00, for example, a
        // link written at 11:30 expires seven days later at 11:30, past the 11:00 cutoff, and
        // counts. Five such rows make the next request fail with 429.
        sent.bind(1, ctx.user->id).bind(2, isoTime(ctx.svc.now() + kLinkLifetime - kMailWindow));
        if (sent.step() && sent.integer(0) >= kMaxMailsPerWindow) throw HttpError{429, "TOO_MANY_MAILS"};
    }
    // Only the SHA-256 hex of the token is stored. The raw token exists only in the mailed links,
    // so a stored row cannot rebuild a working link.
    const std::string token = randomHex(32);
    ctx.db.prepare("INSERT INTO email_confirmations(user_id, token_hash, expires_at, new_email) VALUES(?, ?, ?, ?)")
        .bind(1, ctx.user->id).bind(2, sha256Hex(token)).bind(3, isoTime(ctx.svc.now() + kLinkLifetime)).bind(4, newEmail)
        .run();
    const std::string appLink = "quorvel://verify-email?token=" + token;
    // The web link puts the token after '#', so browsers do not send it to the server when loading
    // the page. The app link carries it as a query parameter instead.
    const std::string webLink = ctx.svc.origin() + "/verify-email#token=" + token;
    // The language comes from the request's lang text, so the mail follows the caller's language,
    // not a setting of the recipient.
    const Mail mail = confirmationMail(ctx.text("lang"), webLink);
    ctx.svc.sendMail(to, mail.subject, mail.body, {appLink, webLink});
}

json agreements(Store& db, std::int64_t org) {
    const std::int64_t version = currentAgreementVersion(db, kDpa);
    auto row = db.prepare("SELECT MAX(version) FROM agreement_acceptances WHERE org_id = ? AND kind = ?");
    row.bind(1, org).bind(2, kDpa);
    json dpa = {{"version", version}, {"accepted", false}, {"acceptedVersion", nullptr}};
    if (row.step() && !row.isNull(0)) {
        dpa["acceptedVersion"] = row.integer(0);
        // The highest accepted version is compared with the current one. With current 3 and
        // accepted 2, the reply holds accepted false and acceptedVersion 2. With no acceptance
        // rows, MAX yields null and the defaults stay.
        dpa["accepted"] = row.integer(0) >= version;
    }
    return {{"dpa", dpa}};
}

// The version sent back: the number as loaded, or its text form.
std::optional<std::int64_t> sentVersion(const json& value) {
    // A JSON number counts only as an integer; 3.0 parsed as a float gives no version.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // At most nine digits keeps stoll far below the int64 range. Signs, blanks and decimal
        // points are refused, while leading zeros pass, so "007" gives 7.
        if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        return std::stoll(text);
    }
    return std::nullopt;
}

json businessProfile(Ctx& ctx) {
    auto row = ctx.db.prepare("SELECT name, legal_form, kvk_number, address, identity_verified FROM organizations WHERE id = ?");
    row.bind(1, ctx.org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    // Only owners may edit, and identity fields only until the business is verified; this mirrors
    // checkIdentityEditable on the write side.
    const bool owner = ctx.role == role::kOwner;
    return {{"name", row.text(0)},
            {"legalForm", row.text(1)},
            {"kvkNumber", row.optText(2).value_or("")},
            {"address", row.optText(3).value_or("")},
            {"verified", row.integer(4) != 0},
            {"canEdit", owner},
            {"canEditIdentity", owner && row.integer(4) == 0}};
}

void checkIdentityEditable(Ctx& ctx) {
    auto row = ctx.db.prepare("SELECT identity_verified FROM organizations WHERE id = ?");
    row.bind(1, ctx.org);
    // Refuses with 409 once the organization is verified, so its name and registry number stop
    // changing after verification.
    if (row.step() && row.integer(0) != 0) throw HttpError{409, "IDENTITY_VERIFIED"};
}

}  // namespace

std::int64_t currentAgreementVersion(Store& db, const std::string& kind) {
    auto row = db.prepare("SELECT COALESCE(MAX(version), 0) FROM agreement_versions WHERE kind = ?");
    row.bind(1, kind);
    // The aggregate always yields one row, so the step result is not checked. With no versions of
    // the kind, COALESCE gives 0.
    row.step();
    return row.integer(0);
}

void installAccount(Service& svc) {
    svc.signedIn("GET", "/auth/profile", [](Ctx& ctx) -> json { return account(ctx.db, ctx.user->id); });

    // Only the fields sent change; an empty text clears the field.
    svc.signedIn("POST", "/auth/profile", [](Ctx& ctx) -> json {
        // Request keys map to fixed column names, so only these four columns can be updated here.
        const std::pair<const char*, const char*> fields[] = {
            {"firstName", "first_name"}, {"lastName", "last_name"}, {"phone", "mobile"}, {"homeAddress", "home_address"}};
        for (const auto& [key, column] : fields) {
            const auto value = field(ctx, key);
            if (!value) continue;
            // The phone rule runs on the trimmed value: at most 20 characters, drawn from digits,
            // plus, blank, dash, parentheses and dot. An empty phone passes both tests and so
            // clears the stored number.
            if (std::string(key) == "phone" && (value->size() > 20 || value->find_first_not_of("+0123456789 -().") != std::string::npos))
                throw HttpError{422, "INVALID_PHONE"};
            // The column comes from the table above, never from the request.
            ctx.db.prepare(std::string("UPDATE users SET ") + column + " = ? WHERE id = ?")
                .bind(1, value->empty() ? std::optional<std::string>() : value).bind(2, ctx.user->id)
                .run();
        }
        applyOnboardingFields(ctx);
        // The reply is rebuilt from the database after every write, so it shows what was actually
        // stored.
        return account(ctx.db, ctx.user->id);
    });

    svc.member("GET", "/business-profile", Roles::any(), [](Ctx& ctx) -> json { return businessProfile(ctx); });

    svc.member("POST", "/business-profile", Roles::owner(), [](Ctx& ctx) -> json {
        // A name sent is the new name: a blank one is refused, never passed over as if it were saved.
        if (const auto name = field(ctx, "name")) {
            // The length is counted in bytes after trimming.
            if (name->size() < 3) throw HttpError{422, "INVALID_NAME"};
            // The verification check runs after the length test, so a too-short name on a verified
            // business reports 422 rather than 409. It is skipped when no name is sent, so the
            // address stays editable after verification.
            checkIdentityEditable(ctx);
            ctx.db.prepare("UPDATE organizations SET name = ? WHERE id = ?").bind(1, *name).bind(2, ctx.org).run();
        }
        // The address allows 300 characters. An empty address is ignored rather than clearing the
        // stored one.
        if (const auto address = field(ctx, "address", 300); address && !address->empty())
            ctx.db.prepare("UPDATE organizations SET address = ? WHERE id = ?").bind(1, *address).bind(2, ctx.org).run();
        return businessProfile(ctx);
    });

    // The stand-in has no connection to the trade register: a well-formed number (eight digits) is
    // recorded and waits for the register's confirmation.
    svc.member("POST", "/business-registry/check", Roles::owner(), [](Ctx& ctx) -> json {
        checkIdentityEditable(ctx);
        std::string number;
        // All whitespace is dropped first, so "9000 0001" becomes "90000001", which then passes
        // the eight-digit test.
        for (char c : ctx.text("kvkNumber"))
            if (!std::isspace(static_cast<unsigned char>(c))) number.push_back(c);
        if (number.size() != 8 || number.find_first_not_of("0123456789") != std::string::npos)
            throw HttpError{422, "INVALID_KVK_NUMBER"};
        // Only the number is stored and identity_verified is left untouched, so this reply reports
        // PENDING and not verified.
        ctx.db.prepare("UPDATE organizations SET kvk_number = ? WHERE id = ?").bind(1, number).bind(2, ctx.org).run();
        return {{"kvkNumber", number}, {"status", "PENDING"}, {"verified", false}};
    });

    // The new address takes effect when the link mailed to it is followed (POST /auth/email/confirm);
    // until then the old one stays in use. The old address is told about the change.
    svc.signedIn("POST", "/auth/email/change", [](Ctx& ctx) -> json {
        const std::string email = normalizedAddress(ctx.text("email"));
        if (!validEmail(email)) throw HttpError{422, "INVALID_EMAIL"};
        // Both sides are normalized before comparing, so two spellings that normalize alike count
        // as the same address.
        if (email == normalizedAddress(ctx.user->email)) throw HttpError{422, "SAME_EMAIL"};
        {
            auto taken = ctx.db.prepare("SELECT 1 FROM users WHERE email = ?");
            taken.bind(1, email);
            if (taken.step()) throw HttpError{409, "EMAIL_IN_USE"};
        }
        // The confirmation goes out first. If the hourly limit throws 429, the old address gets no
        // notice either.
        sendConfirmation(ctx, email, email);
        // The notice has an empty link list, so it offers no way to confirm the change.
        ctx.svc.sendMail(ctx.user->email, "Quorvel: email change requested",
                         "A link to change your Quorvel email address to " + email +
                             " has been sent there. Did you not ask for this? Change your password.", {});
        return {{"ok", true}, {"email", email}};
    });

    svc.signedIn("POST", "/auth/email/resend-mine", [](Ctx& ctx) -> json {
        auto row = ctx.db.prepare("SELECT email_verified FROM users WHERE id = ?");
        row.bind(1, ctx.user->id);
        // A verified account returns early, so no mail is sent and nothing counts toward the
        // hourly limit.
        if (row.step() && row.integer(0) != 0) return {{"ok", true}, {"alreadyVerified", true}};
        sendConfirmation(ctx, ctx.user->email, std::nullopt);
        return {{"ok", true}, {"alreadyVerified", false}};
    });

    svc.member("GET", "/agreements", Roles::owner(), [](Ctx& ctx) -> json { return agreements(ctx.db, ctx.org); });

    // Accepts the newest version only: an owner who read an older one must read the new one first.
    // A business waiting for its consent becomes active.
    svc.member("POST", "/agreements/dpa/accept", Roles::owner(), [](Ctx& ctx) -> json {
        // confirm must be the JSON value true; the string "true" or the number 1 is refused.
        if (!ctx.body.contains("confirm") || ctx.body["confirm"] != true) throw HttpError{400, "CONFIRM_REQUIRED"};
        const auto version = ctx.body.contains("version") ? sentVersion(ctx.body["version"]) : std::nullopt;
        if (!version) throw HttpError{422, "INVALID_VERSION"};
        // Only the current version is accepted; an older one gets 409.
        if (*version != currentAgreementVersion(ctx.db, kDpa)) throw HttpError{409, "VERSION_OUTDATED"};
        // OR IGNORE lets a repeated acceptance that hits a uniqueness rule of the table pass
        // without an error.
        ctx.db.prepare("INSERT OR IGNORE INTO agreement_acceptances(org_id, kind, version, accepted_by, accepted_at) "
                       "VALUES(?, ?, ?, ?, ?)")
            .bind(1, ctx.org).bind(2, kDpa).bind(3, *version).bind(4, ctx.user->id).bind(5, ctx.svc.nowIso())
            .run();
        // Only a business still in PENDING_VERIFICATION moves to ACTIVE; any other status is left
        // as it is.
        ctx.db.prepare("UPDATE organizations SET activation_status = 'ACTIVE' WHERE id = ? "
                       "AND activation_status = 'PENDING_VERIFICATION'")
            .bind(1, ctx.org)
            .run();
        return agreements(ctx.db, ctx.org);
    });
}

void seedAccountDetails(Store& db, bool demo, const std::string& now) {
    // Every active business has accepted the current processing agreement; a business waiting for
    // verification has not.
    db.prepare("INSERT OR IGNORE INTO agreement_acceptances(org_id, kind, version, accepted_at) "
               "SELECT id, ?, ?, ? FROM organizations WHERE activation_status = 'ACTIVE'")
        .bind(1, kDpa).bind(2, currentAgreementVersion(db, kDpa)).bind(3, now)
        .run();
    // Without demo data, only the agreement rows are written.
    if (!demo) return;
    db.prepare("UPDATE users SET first_name = 'Eva', last_name = 'de Vries', mobile = '+31612345678', "
               "home_address = 'Lindelaan 8, 3511AB Utrecht' WHERE email = 'demo@quorvel.test'")
        .run();
    // Invented details; the numbers are no real registration.
    const char* businesses[][3] = {{"Bakkerij De Vries", "90000001", "Dorpsstraat 12, 1234AB Voorbeeldam"},
                                   {"Fietsenmaker Jansen", "90000002", "Molenweg 3, 3511CD Utrecht"},
                                   {"Jansen Verhuur", "90000003", "Havenkade 21, 9711EF Groningen"}};
    // Each business is matched by its exact name, and a name with no row updates nothing. Matched
    // businesses are marked verified, which locks their identity fields.
    for (const auto& b : businesses)
        db.prepare("UPDATE organizations SET kvk_number = ?, address = ?, identity_verified = 1 WHERE name = ?")
            .bind(1, b[1]).bind(2, b[2]).bind(3, b[0])
            .run();
    // Two private documents in each personal workspace, so that its list is not empty.
    const std::string pdf = "%PDF-1.7\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";
    // The insert runs once per file name and adds one row for every personal workspace. The stored
    // size is the byte length of the small PDF text.
    for (const char* name : {"Energierekening november.pdf", "Zorgverzekering 2026.pdf"})
        db.prepare("INSERT INTO documents(org_id, workflow, file_name, mime, size, content, status, created_at) "
                   "SELECT id, 'upload', ?, 'application/pdf', ?, ?, 'RECEIVED', ? FROM organizations "
                   "WHERE legal_form = 'PERSONAL_PILOT'")
            .bind(1, name).bind(2, static_cast<std::int64_t>(pdf.size())).bindBlob(3, pdf).bind(4, now)
            .run();
}

}  // namespace quorvel::service
