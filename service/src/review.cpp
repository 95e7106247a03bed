/*
 * Turns stored readings into purchase-invoice proposals and books them. proposalOf suggests an
 * account and VAT code from the supplier's last posted invoice or from the reading's category.
 * invoiceFromBody validates an invoice entered by a reviewer, createInvoice writes it with a draft
 * journal entry, and the approve route posts that draft. autoPostProposal runs proposal,
 * createInvoice and postDraft with no reviewer, and undoAutoPost reverses such a posting. Shared
 * state lives in document_readings and proposal_decisions, each with one row per document, and in
 * documents.revision: every change bumps it, and an approval must quote the current value.
 */
#include "review.h"

#include "chat.h"

#include <map>

namespace quorvel::service {

namespace {

// The only codes invoiceFromBody accepts. rateOf, reverseCharged and reverseChargeCode read
// meaning from their prefixes and suffixes, so a new code must follow the same pattern.
constexpr const char* kTaxCodes[] = {"INPUT_9",  "INPUT_21", "NO_VAT",    "COST_VAT_9",  "COST_VAT_21", "RC_NL_21",
                                     "RC_NL_9",  "RC_EU_21", "RC_EU_9",   "RC_NONEU_21", "RC_NONEU_9"};

bool knownTaxCode(const std::string& code) {
    for (const char* known : kTaxCodes)
        if (code == known) return true;
    return false;
}

int rateOf(const std::string& code) {
    if (code == "NO_VAT") return 0;
    // Any code other than NO_VAT that does not end in "21" counts as 9%. For example, "RC_EU_21"
    // gives 21 and "COST_VAT_9" gives 9.
    return code.size() > 2 && code.compare(code.size() - 2, 2, "21") == 0 ? 21 : 9;
}

bool reverseCharged(const std::string& code) { return code.rfind("RC_", 0) == 0; }

// The VAT code of the journal for a reverse-charged treatment.
std::string reverseChargeCode(const std::string& code) {
    if (code.rfind("RC_NL_", 0) == 0) return "REVERSE_CHARGE";
    if (code.rfind("RC_EU_", 0) == 0) return "EU_PURCHASE";
    // Reached for every RC_ code that is neither RC_NL_ nor RC_EU_, which among the known codes
    // means RC_NONEU_.
    return "IMPORT";
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    // Unlike reading.cpp's trim, this one also strips carriage returns and line feeds.
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string textOf(const json& object, const char* key) {
    const auto it = object.find(key);
    // A missing key and a non-string value both give an empty string, so callers treat empty as
    // absent.
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool readingOnly(Store& db, std::int64_t org) {
    auto row = db.prepare("SELECT legal_form FROM organizations WHERE id = ?");
    row.bind(1, org);
    // An organisation that does not exist counts as not reading-only. A reading-only organisation
    // gets no proposals and may not create invoices.
    return row.step() && row.text(0) == "PERSONAL_PILOT";
}

void checkDocument(Store& db, std::int64_t org, std::int64_t document) {
    auto row = db.prepare("SELECT 1 FROM documents WHERE id = ? AND org_id = ?");
    row.bind(1, document).bind(2, org);
    // A document of another organisation gets the same 404 as one that does not exist.
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
}

void bumpRevision(Store& db, std::int64_t document) {
    // The revision counts changes to a document's review state. The approve route compares it, so
    // each change here makes any older approval request stale.
    db.prepare("UPDATE documents SET revision = revision + 1 WHERE id = ?").bind(1, document).run();
}

std::int64_t revisionOf(Store& db, std::int64_t document) {
    auto row = db.prepare("SELECT revision FROM documents WHERE id = ?");
    row.bind(1, document);
    // Gives 0 for a missing document.
    return row.step() ? row.integer(0) : 0;
}

std::optional<Reading> storedReading(Store& db, std::int64_t document) {
    auto row = db.prepare("SELECT state, kind, result FROM document_readings WHERE document_id = ?");
    row.bind(1, document);
    if (!row.step()) return std::nullopt;
    // Parsing with exceptions off means a damaged result becomes an empty object instead of an
    // error.
    json result = json::parse(row.text(2), nullptr, false);
    return Reading{row.text(0), row.text(1), result.is_object() ? result : json::object()};
}

std::optional<std::string> decisionOf(Store& db, std::int64_t document) {
    auto row = db.prepare("SELECT state FROM proposal_decisions WHERE document_id = ?");
    row.bind(1, document);
    return row.step() ? std::optional(row.text(0)) : std::nullopt;
}

void decide(Store& db, std::int64_t document, const std::string& state, const std::string& reason,
            std::optional<std::int64_t> user, const std::string& now) {
    // One decision per document: a later decision overwrites state, reason, user and time. An
    // empty reason is stored as NULL, and an absent user marks an automatic decision.
    db.prepare("INSERT INTO proposal_decisions(document_id, state, reason, decided_by, decided_at) VALUES(?,?,?,?,?) "
               "ON CONFLICT(document_id) DO UPDATE SET state = excluded.state, reason = excluded.reason, "
               "decided_by = excluded.decided_by, decided_at = excluded.decided_at")
        .bind(1, document).bind(2, state).bind(3, reason.empty() ? std::optional<std::string>() : reason).bind(4, user)
        .bind(5, now)
        .run();
}

struct Account {
    std::int64_t id = 0;
    std::string code, name;
};

std::optional<Account> accountByCode(Store& db, std::int64_t org, const std::string& code) {
    auto row = db.prepare("SELECT id, code, name_nl FROM accounts WHERE org_id = ? AND code = ?");
    row.bind(1, org).bind(2, code);
    if (!row.step()) return std::nullopt;
    return Account{row.integer(0), row.text(1), row.text(2)};
}

// The invoice made from a document, if any: id, entry and the entry's status.
struct InvoiceRow {
    // gross is in cents, the same as purchase_invoices.gross_cents.
    std::int64_t id = 0, entry = 0, gross = 0;
    // status is the journal entry's status, such as DRAFT, POSTED or REVERSED.
    std::string supplier, number, status;
};

std::optional<InvoiceRow> invoiceOfDocument(Store& db, std::int64_t org, std::int64_t document) {
    // Matches through document_id, so after undoAutoPost clears that column the old invoice no
    // longer counts for the document.
    auto row = db.prepare("SELECT p.id, p.entry_id, p.gross_cents, p.supplier, p.invoice_number, e.status "
                          "FROM purchase_invoices p JOIN journal_entries e ON e.id = p.entry_id "
                          "WHERE p.org_id = ? AND p.document_id = ?");
    row.bind(1, org).bind(2, document);
    if (!row.step()) return std::nullopt;
    return InvoiceRow{row.integer(0), row.integer(1), row.integer(2), row.text(3), row.text(4), row.text(5)};
}

// The proposal of a reading: the account and VAT treatment of the supplier's last booked invoice
// (basis SUPPLIER_HISTORY), or else an account by the reading's category and the VAT treatment by
// its rate. None for a reading that is not a complete invoice or receipt.
std::optional<json> proposalOf(Store& db, std::int64_t org, std::int64_t document, const Reading& reading) {
    // Only READ invoices and receipts get a proposal; sales reports, payouts and OTHER never do.
    if (reading.state != "READ" || (reading.kind != "PURCHASE_INVOICE" && reading.kind != "RECEIPT")) return std::nullopt;
    const json& r = reading.result;
    const std::string supplier = textOf(r, "supplier");
    const auto net = parseDecimalCents(textOf(r, "net")), vat = parseDecimalCents(textOf(r, "vat")),
               gross = parseDecimalCents(textOf(r, "gross"));
    // The amounts are parsed with a point only, which matches the decimalText form of stored
    // readings. A reading without a supplier or any of the three amounts gets no proposal.
    if (supplier.empty() || !net || !vat || !gross) return std::nullopt;

    std::optional<Account> account;
    std::string family = "INPUT_";  // the treatment, without its rate
    std::string basis = "CATEGORY";
    {
        // Takes the supplier's latest posted invoice, compared case-insensitively. The invoice
        // made from this same document is left out, so a proposal never copies itself.
        auto last = db.prepare("SELECT p.entry_id FROM purchase_invoices p JOIN journal_entries e ON e.id = p.entry_id "
                               "WHERE p.org_id = ? AND lower(p.supplier) = ? AND e.status = 'POSTED' "
                               "AND (p.document_id IS NULL OR p.document_id <> ?) "
                               "ORDER BY p.invoice_date DESC, p.id DESC LIMIT 1");
        last.bind(1, org).bind(2, lower(supplier)).bind(3, document);
        if (last.step()) {
            auto lines = db.prepare("SELECT a.id, a.code, a.name_nl, a.kind, COALESCE(a.purpose, ''), l.vat_code, "
                                    "l.debit_cents FROM journal_lines l JOIN accounts a ON a.id = l.account_id "
                                    "WHERE l.entry_id = ? ORDER BY l.id");
            lines.bind(1, last.integer(0));
            bool input = false;
            std::string rc;
            // One pass over the entry's lines. A reverse-charge VAT code sets the family, a line
            // on a VAT_INPUT account marks deductible input VAT, and the first debit on an expense
            // or asset account without a purpose becomes the account.
            while (lines.step()) {
                const std::string kind = lines.text(3), purpose = lines.text(4);
                const std::string code = lines.isNull(5) ? "" : lines.text(5);
                if (purpose == "VAT_INPUT") input = true;
                if (code == "EU_PURCHASE") rc = "RC_EU_";
                if (code == "IMPORT") rc = "RC_NONEU_";
                if (code == "REVERSE_CHARGE") rc = "RC_NL_";
                if (!account && lines.integer(6) > 0 && purpose.empty() && (kind == "EXPENSE" || kind == "ASSET"))
                    account = Account{lines.integer(0), lines.text(1), lines.text(2)};
            }
            if (account) {
                basis = "SUPPLIER_HISTORY";
                // Reverse charge wins over input VAT, and input VAT over VAT kept as cost. A
                // history entry without a usable account falls through to the category rule.
                family = !rc.empty() ? rc : input ? "INPUT_" : "COST_VAT_";
            }
        }
    }
    if (!account) {
        static const std::map<std::string, std::string> byCategory = {
            {"FOOD", "7000"}, {"RENT_ENERGY", "4100"}, {"OTHER_EXPENSE", "4900"}, {"OTHER", "4900"}};
        const auto it = byCategory.find(textOf(r, "category"));
        // An unknown or missing category uses 4900. When the organisation's chart has no account
        // with that code, there is no proposal.
        account = accountByCode(db, org, it == byCategory.end() ? "4900" : it->second);
        if (!account) return std::nullopt;
    }
    // Rate 0 gives NO_VAT unless the family is reverse charge, which then uses 21. For example,
    // family COST_VAT_ with rate 9 gives COST_VAT_9, and family RC_EU_ with rate 0 gives RC_EU_21.
    auto codeFor = [&](int rate) { return rate == 0 && family.rfind("RC_", 0) != 0 ? std::string("NO_VAT") : family + std::to_string(rate ? rate : 21); };
    // A reading without an integer vatRate is proposed at 21%.
    const int mainRate = r.contains("vatRate") && r["vatRate"].is_number_integer() ? r["vatRate"].get<int>() : 21;
    json proposal = {{"supplier", supplier},
                     {"invoiceNumber", textOf(r, "invoiceNumber")},
                     {"invoiceDate", textOf(r, "invoiceDate")},
                     {"net", decimalText(*net)},
                     {"vat", decimalText(*vat)},
                     {"gross", decimalText(*gross)},
                     {"vatRate", mainRate},
                     {"receipt", reading.kind == "RECEIPT"},
                     {"accountId", std::to_string(account->id)},
                     {"accountCode", account->code},
                     {"accountName", account->name},
                     {"taxCode", codeFor(mainRate)},
                     {"basis", basis}};
    // Per-rate lines are proposed only when the reading has two or more. autoPostProposal refuses
    // any proposal with lines, so only single-rate documents are posted automatically.
    if (r.contains("lines") && r["lines"].is_array() && r["lines"].size() >= 2) {
        json lines = json::array();
        for (const json& line : r["lines"]) {
            const int rate = line.value("rate", 0);
            lines.push_back({{"rate", rate}, {"net", textOf(line, "net")}, {"vat", textOf(line, "vat")}, {"taxCode", codeFor(rate)}});
        }
        proposal["lines"] = lines;
    }
    return proposal;
}

// The proposal state record of a document.
json proposalState(Store& db, std::int64_t org, std::int64_t document) {
    // Precedence: REJECTED first, without even loading the reading, then AUTO_POSTED, then an
    // existing invoice, then NONE when no proposal can be made, and otherwise PROPOSED.
    const auto decision = decisionOf(db, document);
    if (decision == "REJECTED") return {{"state", "REJECTED"}};
    const auto reading = storedReading(db, document);
    const auto proposal = reading ? proposalOf(db, org, document, *reading) : std::nullopt;
    if (decision == "AUTO_POSTED") {
        json record = {{"state", "AUTO_POSTED"}};
        if (proposal) record["proposal"] = *proposal;
        return record;
    }
    if (invoiceOfDocument(db, org, document)) return {{"state", "INVOICED"}};
    if (!proposal) return {{"state", "NONE"}};
    return {{"state", "PROPOSED"}, {"proposal", *proposal}};
}

// ---------------------------------------------------------------------------------------------
// Purchase invoices

struct LineIn2 {
    Account account;
    std::string accountKind;
    std::int64_t net = 0, vat = 0;
    std::string taxCode;
    // Percentage of the VAT that may be deducted, from 0 to 100, applied with integer division in
    // linesOf.
    int deductible = 100;
    // Set only for a line on an ASSET account; it is the number of months to write the cost off
    // over.
    std::optional<int> assetMonths;
};

struct InvoiceIn {
    std::int64_t document = 0;
    std::string supplier, number, date;
    std::int64_t net = 0, vat = 0, gross = 0;
    std::vector<LineIn2> lines;
};

// The journal lines of one invoice line (the supplier's side is added once for the invoice).
std::vector<LineIn> linesOf(const LineIn2& line) {
    std::vector<LineIn> out;
    // Zero amounts add no journal line, so a 100% deductible line gives no non-deductible part.
    auto add = [&](const std::string& code, std::int64_t debit, std::int64_t credit, const std::string& vat) {
        if (debit > 0 || credit > 0) out.push_back({code, debit, credit, vat, ""});
    };
    const std::string& code = line.taxCode;
    const int rate = rateOf(code);
    // Example: net 10000, VAT 2100 and 50% deductible give a deductible part of 1050. The account
    // is debited 10000 and 1050, and account 1520 is debited 1050, for a total of 12100.
    if (code.rfind("INPUT_", 0) == 0) {
        const std::int64_t deductible = line.vat * line.deductible / 100;
        add(line.account.code, line.net, 0, "INPUT");
        add(line.account.code, line.vat - deductible, 0, "");
        add("1520", deductible, 0, "INPUT");
    } else if (code == "NO_VAT") {
        add(line.account.code, line.net, 0, "");
    } else if (code.rfind("COST_VAT_", 0) == 0) {
        // The whole VAT stays on the line's own account as cost.
        add(line.account.code, line.net + line.vat, 0, "");
    } else {
        const std::string journalCode = reverseChargeCode(code);
        // Reverse-charged VAT is computed from the net, since the supplier charges none. Example:
        // net 10000 under RC_EU_21 owes 2100; at 100% deductible 1520 is debited 2100 and 1512 is
        // credited 2100, so the net effect is zero.
        const std::int64_t owed = vatOnNet(line.net, rate);
        const std::int64_t deductible = owed * line.deductible / 100;
        add(line.account.code, line.net, 0, journalCode);
        add(line.account.code, owed - deductible, 0, "");
        add("1520", deductible, 0, "INPUT");
        add("1512", 0, owed, journalCode);
    }
    return out;
}

std::vector<LineIn> journalLines(const InvoiceIn& in) {
    std::vector<LineIn> out;
    for (const LineIn2& line : in.lines)
        for (LineIn& booked : linesOf(line)) out.push_back(std::move(booked));
    // One credit of the gross on account 1600 balances the debits. This holds because
    // invoiceFromBody requires net + VAT = gross and zero VAT on reverse-charge and NO_VAT lines.
    if (in.gross > 0) out.push_back({"1600", 0, in.gross, "", ""});
    return out;
}

// What a line puts on its own account: the net and the VAT that is not deducted. For a business
// asset, the amount that is written off.
std::int64_t costOf(const LineIn2& line) {
    std::int64_t cost = 0;
    // Adds up the debits that linesOf puts on the line's own account. For the input example above
    // this is 10000 + 1050 = 11050, the amount that depreciation writes off.
    for (const LineIn& booked : linesOf(line))
        if (booked.code == line.account.code) cost += booked.debitCents;
    return cost;
}

std::int64_t amountOf(const json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) throw HttpError{400, "INVALID_AMOUNT"};
    // The amount must be a JSON string; the comma is accepted as a decimal mark, while a minus
    // sign and thousands separators are not.
    const auto cents = parseDecimalCents(trim(it->get<std::string>()), true);
    if (!cents) throw HttpError{400, "INVALID_AMOUNT"};
    return *cents;
}

InvoiceIn invoiceFromBody(Store& db, std::int64_t org, const json& body) {
    InvoiceIn in;
    const auto document = idOf(body.value("documentId", json()));
    if (!document) throw HttpError{400, "DOCUMENT_REQUIRED"};
    {
        auto row = db.prepare("SELECT 1 FROM documents WHERE id = ? AND org_id = ?");
        row.bind(1, *document).bind(2, org);
        // 422 rather than 404, because the missing document is named inside the body and not in
        // the path.
        if (!row.step()) throw HttpError{422, "UNKNOWN_DOCUMENT"};
    }
    in.document = *document;
    in.supplier = trim(textOf(body, "supplier"));
    in.number = trim(textOf(body, "invoiceNumber"));
    // Supplier and number are trimmed before the empty and length checks.
    if (in.supplier.empty() || in.number.empty() || in.supplier.size() > 200 || in.number.size() > 100)
        throw HttpError{400, "INVALID_INVOICE"};
    in.date = textOf(body, "invoiceDate");
    if (!parseDay(in.date)) throw HttpError{400, "INVALID_DATE"};
    // vatDate may be absent or null; when present it must be a valid day.
    if (body.contains("vatDate") && !body["vatDate"].is_null() && !parseDay(textOf(body, "vatDate")))
        throw HttpError{400, "INVALID_DATE"};
    // An absent currency is taken as EUR.
    if (body.contains("currency") && textOf(body, "currency") != "EUR") throw HttpError{422, "UNSUPPORTED_CURRENCY"};
    in.net = amountOf(body, "net");
    in.vat = amountOf(body, "vat");
    in.gross = amountOf(body, "gross");
    if (in.net + in.vat != in.gross) throw HttpError{400, "TOTALS_MISMATCH"};
    const auto lines = body.find("lines");
    // Between 1 and 50 lines.
    if (lines == body.end() || !lines->is_array() || lines->empty() || lines->size() > 50) throw HttpError{400, "LINES_REQUIRED"};
    std::int64_t net = 0, vat = 0;
    for (const json& l : *lines) {
        if (!l.is_object()) throw HttpError{400, "INVALID_BODY"};
        LineIn2 line;
        const auto accountId = idOf(l.value("expenseAccountId", json()));
        if (!accountId) throw HttpError{422, "UNKNOWN_ACCOUNT"};
        // Only the organisation's own expense or asset accounts without a special purpose can
        // carry an invoice line.
        auto account = db.prepare("SELECT id, code, name_nl, kind FROM accounts WHERE id = ? AND org_id = ? "
                                  "AND purpose IS NULL AND kind IN ('EXPENSE', 'ASSET')");
        account.bind(1, *accountId).bind(2, org);
        if (!account.step()) throw HttpError{422, "UNKNOWN_ACCOUNT"};
        line.account = Account{account.integer(0), account.text(1), account.text(2)};
        line.accountKind = account.text(3);
        line.net = amountOf(l, "net");
        line.vat = amountOf(l, "vat");
        line.taxCode = textOf(l, "taxCode");
        if (!knownTaxCode(line.taxCode)) throw HttpError{422, "UNKNOWN_TAX_CODE"};
        // The supplier charges no VAT on these: a VAT amount would be booked as owed and paid twice.
        if ((reverseCharged(line.taxCode) || line.taxCode == "NO_VAT") && line.vat != 0) throw HttpError{422, "VAT_MISMATCH"};
        if (l.contains("deductiblePercent")) {
            const json& p = l["deductiblePercent"];
            // Checked as int64 before it is read as int, so a very large number is refused and not
            // truncated.
            if (!p.is_number_integer() || p.get<std::int64_t>() < 0 || p.get<std::int64_t>() > 100)
                throw HttpError{400, "INVALID_DEDUCTIBLE_PART"};
            line.deductible = p.get<int>();
        }
        if (l.contains("assetMonths")) {
            const json& m = l["assetMonths"];
            if (!m.is_number_integer() || m.get<std::int64_t>() < 1 || m.get<std::int64_t>() > 600)
                throw HttpError{400, "INVALID_ASSET_MONTHS"};
            // Only a business asset is written off; a cost is a cost in its month.
            if (line.accountKind != "ASSET") throw HttpError{422, "ASSET_ACCOUNT_REQUIRED"};
            line.assetMonths = m.get<int>();
        }
        net += line.net;
        vat += line.vat;
        in.lines.push_back(std::move(line));
    }
    // The per-line nets and VATs must add up exactly to the invoice's totals.
    if (net != in.net || vat != in.vat) throw HttpError{400, "LINES_MISMATCH"};
    return in;
}

// Creates the invoice and its draft entry; refuses a second invoice for one document (409).
std::int64_t createInvoice(Store& db, std::int64_t org, const InvoiceIn& in, const std::string& now) {
    // An invoice, in any status, already tied to the document blocks a second one; after
    // undoAutoPost the old one no longer counts.
    if (invoiceOfDocument(db, org, in.document)) throw HttpError{409, "INVOICE_EXISTS"};
    Journal journal(db, org, now);
    // A draft that could never be approved would hold the document's one invoice for good.
    journal.checkOpen(in.date);
    // The entry starts as DRAFT and is posted later by the approve route or by autoPostProposal.
    const std::int64_t entry = journal.add(
        EntryIn{in.date, "PURCHASE_INVOICE", in.supplier + " " + in.number, "DRAFT", in.document, std::nullopt, journalLines(in)});
    const std::int64_t vatOnInvoice = in.vat;
    db.prepare("INSERT INTO purchase_invoices(org_id, entry_id, invoice_date, supplier, invoice_number, net_cents, "
               "vat_cents, gross_cents, document_id) VALUES(?,?,?,?,?,?,?,?,?)")
        .bind(1, org).bind(2, entry).bind(3, in.date).bind(4, in.supplier).bind(5, in.number).bind(6, in.net)
        .bind(7, vatOnInvoice).bind(8, in.gross).bind(9, in.document)
        .run();
    // Read straight after the insert, before the depreciation inserts change the last id.
    const std::int64_t id = db.lastId();
    // The depreciation plan of each business asset on it, booked when the entry is posted.
    for (const LineIn2& line : in.lines) {
        const std::int64_t cost = costOf(line);
        // Lines without asset months, or with no cost on their own account, get no plan.
        if (!line.assetMonths || cost <= 0) continue;
        db.prepare("INSERT INTO asset_depreciations(org_id, purchase_invoice_id, account_id, amount_cents, months) "
                   "VALUES(?,?,?,?,?)")
            .bind(1, org).bind(2, id).bind(3, line.account.id).bind(4, cost).bind(5, std::int64_t{*line.assetMonths})
            .run();
    }
    // Creating an invoice changes what the review shows, so approvals made against the earlier
    // revision become stale.
    bumpRevision(db, in.document);
    return id;
}

json invoiceRecord(Store& db, std::int64_t org, std::int64_t id) {
    auto row = db.prepare("SELECT p.id, p.supplier, p.invoice_number, p.invoice_date, p.net_cents, p.vat_cents, "
                          "p.gross_cents, p.entry_id, p.document_id, e.status FROM purchase_invoices p "
                          "JOIN journal_entries e ON e.id = p.entry_id WHERE p.id = ? AND p.org_id = ?");
    row.bind(1, id).bind(2, org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    // Ids are sent as strings, as everywhere else in these records.
    json record = {{"id", std::to_string(row.integer(0))}, {"supplier", row.text(1)},   {"invoice_number", row.text(2)},
                   {"invoice_date", row.text(3)},           {"net_cents", row.integer(4)}, {"vat_cents", row.integer(5)},
                   {"gross_cents", row.integer(6)},         {"entry_id", std::to_string(row.integer(7))},
                   {"status", row.text(9)}};
    // A null document_id, as after an undo, leaves the key out.
    if (!row.isNull(8)) record["document_id"] = std::to_string(row.integer(8));
    return record;
}

json journalRecord(Store& db, std::int64_t org, std::int64_t entry) {
    auto row = db.prepare("SELECT id, entry_date, status, document_id FROM journal_entries WHERE id = ? AND org_id = ?");
    row.bind(1, entry).bind(2, org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    json record = {{"id", std::to_string(row.integer(0))}, {"date", row.text(1)}, {"status", row.text(2)}};
    // Used by the approve route to find the document whose revision must match.
    if (!row.isNull(3)) record["documentId"] = std::to_string(row.integer(3));
    return record;
}

json reviewRecord(Store& db, std::int64_t org, std::int64_t document) {
    // The invoice and journal keys appear only once an invoice stands for the document.
    json record = {{"documentId", std::to_string(document)},
                   {"analysis", analysisOf(db, org, document)},
                   {"revision", revisionOf(db, document)}};
    if (const auto invoice = invoiceOfDocument(db, org, document)) {
        record["invoice"] = invoiceRecord(db, org, invoice->id);
        record["journal"] = journalRecord(db, org, invoice->entry);
    }
    return record;
}

std::string money(std::int64_t cents, const std::string& locale) { return moneyText(cents, locale); }

}  // namespace

void storeReading(Store& db, std::int64_t document, const Reading& reading, const std::string& now) {
    // One reading per document; reading the document again replaces state, kind, result and time.
    db.prepare("INSERT INTO document_readings(document_id, state, kind, result, read_at) VALUES(?,?,?,?,?) "
               "ON CONFLICT(document_id) DO UPDATE SET state = excluded.state, kind = excluded.kind, "
               "result = excluded.result, read_at = excluded.read_at")
        .bind(1, document).bind(2, reading.state).bind(3, reading.kind).bind(4, reading.result.dump()).bind(5, now)
        .run();
}

json analysisOf(Store& db, std::int64_t org, std::int64_t document) {
    const auto reading = storedReading(db, document);
    // A document that was never read is UNAVAILABLE, with an empty result.
    if (!reading) return {{"state", "UNAVAILABLE"}, {"provider", kReadingProvider}, {"result", json::object()}};
    json analysis = {{"state", reading->state},
                     {"provider", kReadingProvider},
                     {"kind", reading->kind},
                     {"result", reading->result}};
    // A reading-only organisation gets the reading without any proposal key.
    if (!readingOnly(db, org)) analysis["proposal"] = proposalState(db, org, document);
    return analysis;
}

bool autoPostProposal(Store& db, std::int64_t org, std::int64_t document, const std::string& now) {
    const auto reading = storedReading(db, document);
    const auto proposal = reading ? proposalOf(db, org, document, *reading) : std::nullopt;
    // Multi-rate proposals, and documents without a proposal, are left for review by hand.
    if (!proposal || (*proposal).contains("lines")) return false;
    // The account is looked up again by the proposed code; if it cannot be found, nothing is
    // posted.
    const auto account = accountByCode(db, org, (*proposal)["accountCode"].get<std::string>());
    if (!account) return false;
    InvoiceIn in;
    in.document = document;
    in.supplier = (*proposal)["supplier"].get<std::string>();
    in.number = (*proposal)["invoiceNumber"].get<std::string>();
    in.date = (*proposal)["invoiceDate"].get<std::string>();
    in.net = *parseDecimalCents((*proposal)["net"].get<std::string>());
    in.vat = *parseDecimalCents((*proposal)["vat"].get<std::string>());
    in.gross = *parseDecimalCents((*proposal)["gross"].get<std::string>());
    // One line for the whole invoice, treated as an expense, 100% deductible and never an asset.
    in.lines.push_back({*account, "EXPENSE", in.net, in.vat, (*proposal)["taxCode"].get<std::string>(), 100, std::nullopt});
    // All refusals (bad date, empty number, closed period) return false before anything is
    // written. Errors from createInvoice, such as an existing invoice, propagate instead.
    if (!parseDay(in.date) || in.number.empty()) return false;
    try {
        Journal(db, org, now).checkOpen(in.date);
    } catch (const HttpError&) {
        return false;
    }
    createInvoice(db, org, in, now);
    const auto invoice = invoiceOfDocument(db, org, document);
    // The invoice just created always exists here, so its draft entry is posted at once.
    postDraft(db, org, invoice->entry, now);
    db.prepare("UPDATE documents SET status = 'BOOKED' WHERE id = ?").bind(1, document).run();
    decide(db, document, "AUTO_POSTED", "", std::nullopt, now);
    return true;
}

void undoAutoPost(Store& db, std::int64_t org, std::int64_t doc, std::optional<std::int64_t> user,
                  const std::string& now, const std::string& reversalDate) {
    // Only an automatic posting can be undone this way; a reviewed posting gets 409.
    if (decisionOf(db, doc) != "AUTO_POSTED") throw HttpError{409, "NOT_AUTO_POSTED"};
    const auto invoice = invoiceOfDocument(db, org, doc);
    // A draft or an already reversed entry gets no reversal; the invoice is still detached below.
    if (invoice && invoice->status == "POSTED") {
        EntryIn reversal;
        reversal.date = reversalDate;
        reversal.source = "PURCHASE_INVOICE";
        reversal.memo = "Tegenboeking #" + std::to_string(invoice->entry) + ": " + invoice->supplier + " " + invoice->number;
        reversal.reversalOf = invoice->entry;
        auto lines = db.prepare("SELECT a.code, l.debit_cents, l.credit_cents, COALESCE(l.vat_code, '') "
                            "FROM journal_lines l JOIN accounts a ON a.id = l.account_id WHERE l.entry_id = ? "
                            "ORDER BY l.id");
        lines.bind(1, invoice->entry);
        while (lines.step())
            reversal.lines.push_back({lines.text(0), lines.integer(2), lines.integer(1), lines.text(3), ""});
        Journal journal(db, org, now);
        journal.add(reversal);
        // Marked REVERSED after the reversal is added; reverseDepreciation then works from the
        // original entry on the reversal day.
        db.prepare("UPDATE journal_entries SET status = 'REVERSED' WHERE id = ?").bind(1, invoice->entry).run();
        reverseDepreciation(db, journal, invoice->entry, *parseDay(reversal.date));
    }
    // Detaching the invoice frees the document for a new invoice by hand, while the old invoice
    // stays in the books.
    if (invoice) db.prepare("UPDATE purchase_invoices SET document_id = NULL WHERE id = ?").bind(1, invoice->id).run();
    decide(db, doc, "UNDONE", "", user, now);
    // The document goes back to RECEIVED, and its revision is bumped so any earlier approval
    // request is stale.
    db.prepare("UPDATE documents SET status = 'RECEIVED' WHERE id = ?").bind(1, doc).run();
    bumpRevision(db, doc);
}

void installReview(Service& svc) {
    // The chart of accounts: id, code, name (?lang=nl|en|ar, Dutch by default) and kind.
    svc.member("GET", "/accounts", Roles::any(), [](Ctx& ctx) -> json {
        const std::string lang = ctx.query("lang");
        // Any lang other than en or ar, including none, gives the Dutch names.
        auto rows = ctx.db.prepare("SELECT id, code, CASE ? WHEN 'en' THEN name_en WHEN 'ar' THEN name_ar ELSE name_nl END, "
                                   "kind FROM accounts WHERE org_id = ? ORDER BY code");
        rows.bind(1, lang).bind(2, ctx.org);
        json list = json::array();
        while (rows.step())
            list.push_back({{"id", std::to_string(rows.integer(0))}, {"code", rows.text(1)}, {"name", rows.text(2)},
                            {"kind", rows.text(3)}});
        return list;
    });

    svc.member("GET", "/documents/{doc}/proposal", Roles::figures(), [](Ctx& ctx) -> json {
        checkDocument(ctx.db, ctx.org, ctx.id("doc"));
        // Reading-only organisations always see NONE here, without the proposal being worked out.
        if (readingOnly(ctx.db, ctx.org)) return {{"state", "NONE"}};
        return proposalState(ctx.db, ctx.org, ctx.id("doc"));
    });

    // Reads the document again (the simulation gives the same reading for the same bytes).
    svc.member("POST", "/documents/{doc}/analyze", Roles::of({role::kOwner, role::kManager, role::kDataEntry}),
               [](Ctx& ctx) -> json {
                   const std::int64_t doc = ctx.id("doc");
                   auto row = ctx.db.prepare("SELECT content, created_at FROM documents WHERE id = ? AND org_id = ?");
                   row.bind(1, doc).bind(2, ctx.org);
                   if (!row.step()) throw HttpError{404, "NOT_FOUND"};
                   // The received day is the day of the document's creation. When that cannot be
                   // parsed, today is used, which can move the derived invoice date.
                   const auto received = parseDay(dayOfInstant(row.text(1)));
                   storeReading(ctx.db, doc, readDocument(row.blob(0), received ? *received : dayOf(ctx.svc.now())),
                                ctx.svc.nowIso());
                   // The revision is bumped even when the new reading equals the old one.
                   bumpRevision(ctx.db, doc);
                   return analysisOf(ctx.db, ctx.org, doc);
               });

    svc.member("POST", "/documents/{doc}/proposal/reject", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const std::int64_t doc = ctx.id("doc");
        checkDocument(ctx.db, ctx.org, doc);
        const std::string reason = ctx.text("reason");
        // NOT_PURCHASE_INVOICE is the only reason accepted.
        if (reason != "NOT_PURCHASE_INVOICE") throw HttpError{400, "UNKNOWN_REASON"};
        // A document that already has an invoice cannot be rejected; the invoice has to be handled
        // first.
        if (invoiceOfDocument(ctx.db, ctx.org, doc)) throw HttpError{409, "INVOICE_EXISTS"};
        decide(ctx.db, doc, "REJECTED", reason, ctx.user->id, ctx.svc.nowIso());
        ctx.db.prepare("UPDATE documents SET status = 'REJECTED' WHERE id = ?").bind(1, doc).run();
        bumpRevision(ctx.db, doc);
        return proposalState(ctx.db, ctx.org, doc);
    });

    // Undoes an automatic posting: the entry is reversed today, the invoice no longer stands for
    // the document, and the document waits for a review by hand.
    svc.member("POST", "/documents/{doc}/proposal/undo", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const std::int64_t doc = ctx.id("doc");
        checkDocument(ctx.db, ctx.org, doc);
        undoAutoPost(ctx.db, ctx.org, doc, ctx.user->id, ctx.svc.nowIso(), dayOf(ctx.svc.now()).iso());
        return proposalState(ctx.db, ctx.org, doc);
    });

    // A purchase invoice from a reviewed document, with its draft journal entry. One per document.
    svc.member("POST", "/invoices", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        if (readingOnly(ctx.db, ctx.org)) throw HttpError{409, "READING_ONLY"};
        const InvoiceIn in = invoiceFromBody(ctx.db, ctx.org, ctx.body);
        const std::int64_t id = createInvoice(ctx.db, ctx.org, in, ctx.svc.nowIso());
        // 201, because a new invoice was created.
        ctx.res.status = 201;
        return invoiceRecord(ctx.db, ctx.org, id);
    });

    // The draft journal entry of an invoice (made with the invoice).
    svc.member("POST", "/invoices/{invoice}/draft", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        // Returns the invoice's entry in whatever status it has, not only a draft.
        auto row = ctx.db.prepare("SELECT entry_id FROM purchase_invoices WHERE id = ? AND org_id = ?");
        row.bind(1, ctx.id("invoice")).bind(2, ctx.org);
        if (!row.step()) throw HttpError{404, "NOT_FOUND"};
        json record = journalRecord(ctx.db, ctx.org, row.integer(0));
        record["invoiceId"] = std::to_string(ctx.id("invoice"));
        return record;
    });

    svc.member("GET", "/conversations/{conv}/documents/{doc}/review", Roles::figures(), [](Ctx& ctx) -> json {
        checkConversation(ctx.db, ctx.org, ctx.id("conv"));
        checkDocument(ctx.db, ctx.org, ctx.id("doc"));
        return reviewRecord(ctx.db, ctx.org, ctx.id("doc"));
    });

    svc.member("POST", "/conversations/{conv}/journals/{journal}/link", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const std::int64_t conv = ctx.id("conv"), entry = ctx.id("journal");
        checkConversation(ctx.db, ctx.org, conv);
        const json journal = journalRecord(ctx.db, ctx.org, entry);
        // INSERT OR IGNORE makes linking the same entry twice harmless; the record is returned
        // either way.
        ctx.db.prepare("INSERT OR IGNORE INTO conversation_journals(conversation_id, entry_id, linked_at) VALUES(?,?,?)")
            .bind(1, conv).bind(2, entry).bind(3, ctx.svc.nowIso())
            .run();
        return journal;
    });

    // {"revision": the review's revision, "idempotencyKey": text}.
    svc.member("POST", "/conversations/{conv}/journals/{journal}/approve", Roles::bookkeeping(), [](Ctx& ctx) -> json {
        const std::int64_t conv = ctx.id("conv"), entry = ctx.id("journal");
        checkConversation(ctx.db, ctx.org, conv);
        json journal = journalRecord(ctx.db, ctx.org, entry);
        const std::string key = ctx.text("idempotencyKey");
        // The key must have 1 to 200 characters and is scoped to the organisation.
        if (key.empty() || key.size() > 200) throw HttpError{400, "IDEMPOTENCY_KEY_REQUIRED"};
        const auto revision = ctx.body.find("revision");
        if (revision == ctx.body.end() || !revision->is_number_integer()) throw HttpError{400, "REVISION_REQUIRED"};
        {
            // The same approval again: what it did the first time, nothing more.
            auto done = ctx.db.prepare("SELECT entry_id FROM approvals WHERE org_id = ? AND idempotency_key = ?");
            done.bind(1, ctx.org).bind(2, key);
            // A repeated key is answered before the link, revision and draft checks, so a retry
            // after success returns the current record marked repeated. The same key for another
            // entry is refused.
            if (done.step()) {
                if (done.integer(0) != entry) throw HttpError{409, "IDEMPOTENCY_KEY_REUSED"};
                journal["repeated"] = true;
                if (journal.contains("documentId")) journal["revision"] = revisionOf(ctx.db, std::stoll(journal["documentId"].get<std::string>()));
                return journal;
            }
        }
        {
            auto linked = ctx.db.prepare("SELECT 1 FROM conversation_journals WHERE conversation_id = ? AND entry_id = ?");
            linked.bind(1, conv).bind(2, entry);
            // Only entries linked to this conversation can be approved from it.
            if (!linked.step()) throw HttpError{409, "NOT_LINKED"};
        }
        if (!journal.contains("documentId")) throw HttpError{409, "NOT_FROM_DOCUMENT"};
        const std::int64_t doc = std::stoll(journal["documentId"].get<std::string>());
        // Example: the client read revision 3, then a new analysis bumped it to 4, so an approval
        // quoting 3 is refused.
        if (revision->get<std::int64_t>() != revisionOf(ctx.db, doc)) throw HttpError{409, "STALE_REVISION"};
        // Compared after the revision check, so an entry posted in the meantime usually shows up
        // first as a stale revision.
        if (journal["status"] != "DRAFT") throw HttpError{409, "NOT_DRAFT"};
        postDraft(ctx.db, ctx.org, entry, ctx.svc.nowIso());
        ctx.db.prepare("UPDATE documents SET status = 'BOOKED' WHERE id = ?").bind(1, doc).run();
        bumpRevision(ctx.db, doc);
        // The approval is recorded after posting and carries its key, so later retries with that
        // key are answered from here.
        ctx.db.prepare("INSERT INTO approvals(org_id, idempotency_key, entry_id, revision, approved_by, approved_at) "
                       "VALUES(?,?,?,?,?,?)")
            .bind(1, ctx.org).bind(2, key).bind(3, entry).bind(4, revision->get<std::int64_t>()).bind(5, ctx.user->id)
            .bind(6, ctx.svc.nowIso())
            .run();
        if (const auto invoice = invoiceOfDocument(ctx.db, ctx.org, doc)) {
            const std::string locale = conversationLocale(ctx.db, conv);
            // The gross is written as money in the conversation's locale.
            const std::string what = invoice->supplier + " · " + invoice->number + " · " + money(invoice->gross, locale);
            // English and Arabic by their codes; any other locale gets Dutch.
            const std::string body = locale == "en"   ? "Posted: " + what + ". Ask about profit to see the update."
                                     : locale == "ar" ? "تم الترحيل: " + what + ". اسأل عن الربح لترى التحديث."
                                                      : "Geboekt: " + what + ". Vraag naar je winst om de nieuwe stand te zien.";
            addMessage(ctx.db, conv, "assistant", std::nullopt, body, {{"documentId", std::to_string(doc)}}, ctx.svc.nowIso());
        }
        // Read again so the answer shows the posted status and the bumped revision.
        json posted = journalRecord(ctx.db, ctx.org, entry);
        posted["revision"] = revisionOf(ctx.db, doc);
        return posted;
    });
}

}  // namespace quorvel::service
