// Statement files the owner imports: the lines the client read from a bank's own export (see
// bank.h), stored like fetched ones. The whole file is one request and so one transaction: a line
// the service refuses stores none of the file.
#include "bank.h"

#include "books.h"

namespace quorvel::service {

namespace {

// Caps for one file: its number of lines, and the byte lengths, after trimming, of a reference and
// of a free-text member.
constexpr std::size_t kMaxLines = 50'000;
constexpr std::size_t kMaxReference = 100;
constexpr std::size_t kMaxText = 1'000;

// Returns member key of line index (zero-based) trimmed, with absent and null both read as empty.
// A non-string value, an empty required one, one over limit bytes or one hasControl rejects throws
// 422 INVALID_LINE_n with n = index + 1, so a fault on the third line reads INVALID_LINE_3.
std::string member(const json& line, const char* key, std::size_t limit, bool required, std::size_t index) {
    const auto it = line.find(key);
    std::string value;
    if (it != line.end() && !it->is_null()) {
        if (!it->is_string()) throw HttpError{422, "INVALID_LINE_" + std::to_string(index + 1)};
        value = trimmed(it->get<std::string>());
    }
    if ((required && value.empty()) || value.size() > limit || hasControl(value))
        throw HttpError{422, "INVALID_LINE_" + std::to_string(index + 1)};
    return value;
}

}  // namespace

// Checks every line before returning any, in file order, and throws at the first bad one. An
// absent, non-array or empty list is 422 NO_LINES; more than kMaxLines is 413 TOO_MANY_LINES.
std::vector<GeneratedLine> importedLines(const json& body) {
    const auto list = body.find("lines");
    if (list == body.end() || !list->is_array() || list->empty()) throw HttpError{422, "NO_LINES"};
    if (list->size() > kMaxLines) throw HttpError{413, "TOO_MANY_LINES"};
    std::vector<GeneratedLine> lines;
    lines.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& l = (*list)[i];
        const std::string where = "INVALID_LINE_" + std::to_string(i + 1);
        if (!l.is_object()) throw HttpError{422, where};
        GeneratedLine g;
        g.date = member(l, "date", 10, true, i);
        // The date must parse and print back unchanged.
        if (!parseDay(g.date) || parseDay(g.date)->iso() != g.date) throw HttpError{422, where};
        const auto amount = l.find("amount_cents");
        if (amount == l.end() || !amount->is_number_integer()) throw HttpError{422, where};
        g.amountCents = amount->get<std::int64_t>();
        // Nonzero and at most 100,000,000,000 cents, one billion euros, either way; the sign gives
        // the direction.
        if (g.amountCents == 0 || g.amountCents > 100'000'000'000LL || g.amountCents < -100'000'000'000LL)
            throw HttpError{422, where};
        g.reference = member(l, "reference", kMaxReference, true, i);
        g.counterparty = member(l, "counterparty", kMaxText, false, i);
        g.iban = member(l, "iban", 34, false, i);
        if (!g.iban.empty() && !ibanValid(g.iban)) throw HttpError{422, where};
        g.description = member(l, "description", kMaxText, false, i);
        lines.push_back(std::move(g));
    }
    return lines;
}

void installBankImport(Service& svc) {
    // A statement file's lines: stored unless the bank's reference is already held (fetched or
    // imported before); a line equal to a held one under another reference waits as a possible
    // duplicate.
    svc.member("POST", "/bank/import", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        // Checked before the first insert, so a refused file leaves neither an import row nor any
        // line.
        const std::vector<GeneratedLine> lines = importedLines(ctx.body);
        std::string file = trimmed(ctx.text("fileName"));
        if (file.size() > 255 || hasControl(file)) throw HttpError{422, "INVALID_FILE_NAME"};
        const std::string format = ctx.text("format");
        if (format != "CAMT053" && format != "MT940") throw HttpError{422, "INVALID_FORMAT"};
        ctx.db.prepare("INSERT INTO bank_imports(org_id, file_name, format, imported_at) VALUES(?,?,?,?)")
            .bind(1, ctx.org).bind(2, file).bind(3, format).bind(4, ctx.svc.nowIso())
            .run();
        const std::int64_t importId = ctx.db.lastId();
        // OR IGNORE skips a line the table's uniqueness rules refuse; changes() then reports 0.
        auto insert = ctx.db.prepare(
            "INSERT OR IGNORE INTO bank_lines(org_id, booking_date, counterparty, description, amount_cents, status, "
            "reference, counterparty_iban, import_id) VALUES(?,?,?,?,?,?,?,?,?)");
        // IS NOT also counts a NULL reference as a different reference.
        auto same = ctx.db.prepare("SELECT 1 FROM bank_lines WHERE org_id = ? AND booking_date = ? AND counterparty = ? "
                                   "AND description = ? AND amount_cents = ? AND reference IS NOT ?");
        int added = 0, known = 0, duplicates = 0;
        for (const GeneratedLine& g : lines) {
            same.reset().bind(1, ctx.org).bind(2, g.date).bind(3, g.counterparty).bind(4, g.description)
                .bind(5, g.amountCents).bind(6, g.reference);
            // Run before this line's own insert, so a line never matches itself, but it can match
            // an earlier line of the same file stored moments before.
            const bool duplicate = same.step();
            // An empty IBAN is stored as NULL.
            insert.reset().bind(1, ctx.org).bind(2, g.date).bind(3, g.counterparty).bind(4, g.description)
                .bind(5, g.amountCents).bind(6, duplicate ? "REVIEW_DUPLICATE" : "OPEN").bind(7, g.reference)
                .bind(8, g.iban.empty() ? std::optional<std::string>() : g.iban).bind(9, importId)
                .run();
            // A line already held is counted as known, never as a duplicate.
            if (ctx.db.changes() == 0) {
                ++known;
                continue;
            }
            ++added;
            duplicates += duplicate;
        }
        // Example: 10 lines, 3 already held and 2 of the rest matching under other references,
        // give added 7, known 3, duplicates 2.
        ctx.db.prepare("UPDATE bank_imports SET added = ?, known = ? WHERE id = ?")
            .bind(1, added).bind(2, known).bind(3, importId)
            .run();
        ctx.res.status = 201;
        return {{"id", std::to_string(importId)}, {"added", added}, {"known", known}, {"duplicates", duplicates}};
    });
}

}  // namespace quorvel::service
