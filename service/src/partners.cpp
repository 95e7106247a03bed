/*
 * Keeps a partnership's partners, their profit shares in basis points and the year's split of the
 * result. Each change route first checks that the business's legal form is a partnership. POST and
 * PUT by id validate through fieldsOf, which also refuses duplicate names and totals above 10,000,
 * while PUT /partners/shares replaces every share at once and requires exactly 10,000. addPartner
 * gives each new partner an equity account coded from the partner count, and partnersOverview
 * joins the booked journal lines with those accounts to compute drawings and each partner's part
 * of the result.
 */
#include "partners.h"

#include "bank.h"
#include "reading.h"

#include <cctype>

namespace quorvel::service {

namespace {

bool isPartnership(Store& db, std::int64_t org) {
    auto row = db.prepare("SELECT legal_form FROM organizations WHERE id = ?");
    row.bind(1, org);
    // A business that no longer exists counts as no partnership.
    if (!row.step()) return false;
    const std::string form = row.text(0);
    return form == "VOF" || form == "MAATSCHAP" || form == "CV";
}

std::string lowered(std::string text) {
    // Lowercases byte by byte, so the duplicate-name check ignores case for the letters tolower
    // maps.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::optional<std::string> optionalText(const std::string& text) {
    // Empty becomes none, so an omitted IBAN is stored as NULL rather than an empty text.
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

std::string compactIban(const std::string& iban) {
    std::string out;
    for (char c : iban)
        if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The sum of every partner's share but `except`'s.
std::int64_t sharesBesides(Store& db, std::int64_t org, std::int64_t except) {
    // COALESCE makes a business without other partners give 0 rather than NULL.
    auto row = db.prepare("SELECT COALESCE(SUM(share_bp), 0) FROM partners WHERE org_id = ? AND id != ?");
    row.bind(1, org).bind(2, except);
    return row.step() ? row.integer(0) : 0;
}

// The partner's fields from a POST or PUT, checked; `self` is the partner changed (0 for a new one).
struct PartnerFields {
    std::string name;
    std::string iban;
    std::int64_t bp = 0;
};

// Every failed check throws, so a returned value has passed them all; the partnership check comes
// first, so a sole proprietorship gets 409 whatever fields were sent.
PartnerFields fieldsOf(Ctx& ctx, std::int64_t self) {
    if (!isPartnership(ctx.db, ctx.org)) throw HttpError{409, "NOT_A_PARTNERSHIP"};
    PartnerFields f;
    f.name = trimmed(ctx.text("fullName"));
    if (f.name.empty()) throw HttpError{422, "NAME_REQUIRED"};
    f.iban = compactIban(ctx.text("iban"));
    if (!f.iban.empty() && !ibanValid(f.iban)) throw HttpError{422, "INVALID_IBAN"};
    const std::string share = trimmed(ctx.text("sharePercent"));
    // An empty share counts as 0; otherwise the text goes through shareBp as a JSON string, so
    // "33,33" becomes 3,333.
    const auto bp = share.empty() ? std::optional<std::int64_t>(0) : shareBp(json(share));
    if (!bp) throw HttpError{422, "INVALID_SHARE"};
    f.bp = *bp;
    auto same = ctx.db.prepare("SELECT id, name FROM partners WHERE org_id = ? AND id != ?");
    same.bind(1, ctx.org).bind(2, self);
    while (same.step())
        if (lowered(same.text(1)) == lowered(f.name)) throw HttpError{409, "PARTNER_EXISTS"};
    // Example: others holding 7,000 and a new share of 33,33 (3,333) give 10,333, which is
    // refused.
    if (sharesBesides(ctx.db, ctx.org, self) + f.bp > 10'000) throw HttpError{422, "SHARES_OVER_100"};
    return f;
}

// The year's booked result (revenue less expenses, 1 January to today) and per partner what it
// took out and, once the shares are complete, its part of the result: result × share rounded
// down, the last partner with a share what the rounding left.
json partnersOverview(Store& db, std::int64_t org, const Day& today) {
    // The year runs from 1 January to today inclusive, both as ISO days for the BETWEEN
    // comparisons.
    const std::string first = Day{today.year, 1, 1}.iso(), last = today.iso();
    std::int64_t profit = 0;
    {
        // Credits less debits on revenue and expense accounts: revenue of 50,000 cents and
        // expenses of 20,000 give 30,000; a loss comes out negative.
        auto row = db.prepare("SELECT COALESCE(SUM(l.credit_cents - l.debit_cents), 0) FROM journal_lines l "
                              "JOIN accounts a ON a.id = l.account_id WHERE l.org_id = ? AND l.booked = 1 "
                              "AND a.kind IN ('REVENUE', 'EXPENSE') AND l.entry_date BETWEEN ? AND ?");
        row.bind(1, org).bind(2, first).bind(3, last);
        if (row.step()) profit = row.integer(0);
    }
    json partners = json::array();
    std::int64_t total = 0;
    {
        auto rows = db.prepare(
            "SELECT p.id, p.name, p.iban, p.share_bp, "
            "(SELECT COALESCE(SUM(l.debit_cents), 0) FROM journal_lines l JOIN accounts a ON a.id = l.account_id "
            " WHERE l.org_id = p.org_id AND a.org_id = p.org_id AND a.code = p.account_code AND l.booked = 1 "
            " AND l.entry_date BETWEEN ? AND ?) "
            "FROM partners p WHERE p.org_id = ? ORDER BY p.id");
        rows.bind(1, first).bind(2, last).bind(3, org);
        while (rows.step()) {
            json p = {{"id", std::to_string(rows.integer(0))},
                      {"name", rows.text(1)},
                      {"full_name", rows.text(1)},
                      {"iban", rows.isNull(2) ? json(nullptr) : json(rows.text(2))},
                      {"shareBp", rows.integer(3)},
                      {"share_bp", rows.integer(3)},
                      {"drawingsCents", rows.integer(4)}};
            total += rows.integer(3);
            partners.push_back(std::move(p));
        }
    }
    // Parts are computed only with at least one partner and shares totalling exactly 10,000;
    // otherwise profitShareCents and leftCents are absent.
    const bool complete = !partners.empty() && total == 10'000;
    if (complete) {
        // The last partner in id order with a positive share takes the remainder, so the parts add
        // up to the result exactly.
        std::size_t lastShared = 0;
        for (std::size_t i = 0; i < partners.size(); ++i)
            if (partners[i]["shareBp"].get<std::int64_t>() > 0) lastShared = i;
        std::int64_t given = 0;
        for (std::size_t i = 0; i < partners.size(); ++i) {
            const std::int64_t bp = partners[i]["shareBp"].get<std::int64_t>();
            // Example: result 10,001 with shares 3,333, 3,333 and 3,334 gives 3,333, 3,333 and
            // 10,001 − 6,666 = 3,335. Integer division truncates toward zero, so with a loss each
            // part rounds toward zero before the remainder is taken.
            const std::int64_t part = i == lastShared ? profit - given : profit * bp / 10'000;
            given += part;
            partners[i]["profitShareCents"] = part;
            // Part less drawings; negative when a partner took out more than its part.
            partners[i]["leftCents"] = part - partners[i]["drawingsCents"].get<std::int64_t>();
        }
    }
    return {{"year", today.year},
            {"resultCents", profit},
            {"profitYearCents", std::to_string(profit)},
            {"sharesComplete", complete},
            {"partners", partners}};
}

}  // namespace

std::int64_t addPartner(Store& db, std::int64_t org, const std::string& name, int shareBp, const std::string& now) {
    // Each partner has a capital account of its own (0550–0599), which takes its capital, private
    // withdrawals and what the business owes it.
    int used = 0;
    {
        auto count = db.prepare("SELECT COUNT(*) FROM partners WHERE org_id = ?");
        count.bind(1, org);
        if (count.step()) used = static_cast<int>(count.integer(0));
    }
    // Fifty is the limit because a fifty-first partner would get the code 05100.
    if (used >= 50) throw HttpError{422, "TOO_MANY_PARTNERS"};
    const std::string code = "05" + std::to_string(50 + used);
    db.prepare("INSERT OR IGNORE INTO accounts(org_id, code, name_nl, name_en, name_ar, kind) VALUES(?,?,?,?,?,'EQUITY')")
        .bind(1, org).bind(2, code).bind(3, "Kapitaal en privé " + name).bind(4, "Capital and drawings " + name)
        .bind(5, "رأس المال والمسحوبات " + name)
        .run();
    db.prepare("INSERT INTO partners(org_id, name, share_bp, account_code, created_at) VALUES(?,?,?,?,?)")
        .bind(1, org).bind(2, name).bind(3, shareBp).bind(4, code).bind(5, now)
        .run();
    return db.lastId();
}

// A JSON integer is whole percent, 25 becoming 2,500; a string is read as a decimal whose cents
// are the basis points, "33,33" becoming 3,333. A JSON fraction such as 33.5 is neither and gives
// none.
std::optional<std::int64_t> shareBp(const json& value) {
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        return v >= 0 && v <= 100 ? std::optional<std::int64_t>(v * 100) : std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    const auto cents = parseDecimalCents(trimmed(value.get<std::string>()), true);
    if (!cents || *cents < 0 || *cents > 10'000) return std::nullopt;
    return cents;
}

void installPartners(Service& svc) {
    svc.member("GET", "/partners", Roles::figures(),
               [](Ctx& ctx) -> json { return partnersOverview(ctx.db, ctx.org, dayOf(ctx.svc.now())); });

    svc.member("POST", "/partners", Roles::owner(), [](Ctx& ctx) -> json {
        // Self 0 stands for a new partner, so every existing partner counts in the name and total
        // checks.
        const PartnerFields f = fieldsOf(ctx, 0);
        const std::int64_t id = addPartner(ctx.db, ctx.org, f.name, static_cast<int>(f.bp), ctx.svc.nowIso());
        // The IBAN is set separately because addPartner takes none.
        ctx.db.prepare("UPDATE partners SET iban = ? WHERE id = ?")
            .bind(1, optionalText(f.iban)).bind(2, id).run();
        return {{"id", std::to_string(id)}};
    });

    svc.member("PUT", "/partners/shares", Roles::owner(), [](Ctx& ctx) -> json {
        if (!isPartnership(ctx.db, ctx.org)) throw HttpError{409, "NOT_A_PARTNERSHIP"};
        const json shares = ctx.body.value("shares", json());
        // Any non-object, including a missing member, is refused as SHARES_NOT_100.
        if (!shares.is_object()) throw HttpError{422, "SHARES_NOT_100"};
        std::vector<std::pair<std::int64_t, std::int64_t>> split;
        std::int64_t total = 0;
        auto partners = ctx.db.prepare("SELECT id FROM partners WHERE org_id = ? ORDER BY id");
        partners.bind(1, ctx.org);
        while (partners.step()) {
            const std::string id = std::to_string(partners.integer(0));
            // A partner missing from the map gets 0; one invalid value stops the request before
            // anything is written.
            const auto bp = shares.contains(id) ? shareBp(shares[id]) : std::optional<std::int64_t>(0);
            if (!bp) throw HttpError{422, "INVALID_SHARE"};
            split.emplace_back(partners.integer(0), *bp);
            total += *bp;
        }
        for (const auto& item : shares.items()) {
            bool known = false;
            for (const auto& s : split) known = known || std::to_string(s.first) == item.key();
            // Keys that name no partner of this business are refused, so the map cannot touch
            // another business's partners.
            if (!known) throw HttpError{422, "UNKNOWN_PARTNER"};
        }
        // The updates run only after all checks pass; a business without partners is refused.
        if (split.empty() || total != 10'000) throw HttpError{422, "SHARES_NOT_100"};
        for (const auto& [id, bp] : split)
            ctx.db.prepare("UPDATE partners SET share_bp = ? WHERE id = ?").bind(1, bp).bind(2, id).run();
        return partnersOverview(ctx.db, ctx.org, dayOf(ctx.svc.now()));
    });

    svc.member("PUT", "/partners/{partner}", Roles::owner(), [](Ctx& ctx) -> json {
        if (!isPartnership(ctx.db, ctx.org)) throw HttpError{409, "NOT_A_PARTNERSHIP"};
        const std::int64_t id = ctx.id("partner");
        {
            auto found = ctx.db.prepare("SELECT 1 FROM partners WHERE id = ? AND org_id = ?");
            found.bind(1, id).bind(2, ctx.org);
            // The partner must belong to the current business, else 404, before its fields are
            // checked.
            if (!found.step()) throw HttpError{404, "NOT_FOUND"};
        }
        // Passing the partner's id leaves its own name and old share out of the duplicate and
        // total checks.
        const PartnerFields f = fieldsOf(ctx, id);
        ctx.db.prepare("UPDATE partners SET name = ?, iban = ?, share_bp = ? WHERE id = ?")
            .bind(1, f.name).bind(2, optionalText(f.iban)).bind(3, f.bp).bind(4, id)
            .run();
        return {{"id", std::to_string(id)}};
    });
}

}  // namespace quorvel::service
