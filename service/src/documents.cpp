/*
 * Stores uploaded documents and handover evidence for a business, serves them back, and builds the
 * archive view of them. An upload is named after the type its leading bytes show and stored with
 * its bytes. It is then read at once, and the reading may become a sales statement. The archive
 * joins each document with its reading, purchase invoice, journal entry and sales statement to
 * derive a group, title, date, status and amount, then adds handover evidence, sorts newest first
 * and counts per group. Evidence uploads are checked against fixed kinds, a status pattern and
 * file rules, and a file already stored for the business is answered with the existing record.
 */
#include "core/file_rules.h"
#include "documents.h"

#include "crypto.h"
#include "review.h"
#include "sales_statements.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

namespace quorvel::service {

namespace {

// The type is judged only by leading magic bytes, since rfind(x, 0) == 0 is a prefix test. The
// type the client declares is never used, and anything unrecognised, text included, becomes
// application/octet-stream.
std::string sniffMime(const std::string& bytes) {
    if (bytes.rfind("%PDF-", 0) == 0) return "application/pdf";
    if (bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0) return "image/png";
    if (bytes.rfind("\xFF\xD8\xFF", 0) == 0) return "image/jpeg";
    return "application/octet-stream";
}

// Only a base name is kept: a file name never reaches a path.
std::string safeName(std::string name) {
    // Both separators are stripped, so "C:\scans\a.pdf" and "../a.pdf" both become "a.pdf".
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    std::string out;
    for (unsigned char c : name) {
        // Control bytes, NUL included, are dropped rather than replaced.
        if (c < 32 || c == 127) continue;
        out.push_back(static_cast<char>(c));
    }
    // An empty name, or "." or "..", would be no usable base name.
    if (out.empty() || out == "." || out == "..") out = "file";
    // Keeps the last 200 bytes so the extension survives: a 250-byte name keeps bytes 50 to 249.
    if (out.size() > 200) out = out.substr(out.size() - 200);
    return out;
}

// The name ends in the extension of what the file is (the client sends every photo or picked file
// as "invoice.jpg"), so that it opens as what it is once saved.
std::string withExtension(const std::string& name, const std::string& mime) {
    // Only the three sniffed types get an extension; for octet-stream the name is returned
    // unchanged.
    const std::string wanted = mime == "application/pdf" ? ".pdf" : mime == "image/png" ? ".png" : mime == "image/jpeg" ? ".jpg" : "";
    if (wanted.empty() || endsWithNoCase(name, wanted) || (wanted == ".jpg" && endsWithNoCase(name, ".jpeg"))) return name;
    const auto dot = name.find_last_of('.');
    // "invoice.jpg" holding a PDF becomes "invoice.pdf", "scan" becomes "scan.pdf", and ".hidden"
    // (dot at 0) becomes ".hidden.pdf".
    return (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + wanted;
}

// A request that is not multipart or has no "file" part fails with 400 before anything is stored.
httplib::MultipartFormData filePart(Ctx& ctx) {
    if (!ctx.req.is_multipart_form_data() || !ctx.req.has_file("file")) throw HttpError{400, "FILE_MISSING"};
    return ctx.req.get_file_value("file");
}

// Multipart text fields arrive as parts too; an absent field gives an empty string.
std::string field(Ctx& ctx, const char* name) {
    return ctx.req.has_file(name) ? ctx.req.get_file_value(name).content : std::string();
}

// Built once on first use; POST /handover-evidence rejects any kind outside it with 422.
const std::set<std::string>& evidenceKinds() {
    static const std::set<std::string> kinds = {"BANK_STATEMENT", "SALES_EXPORT", "TRIAL_BALANCE", "OPEN_ITEMS",
                                                "ANNUAL_ACCOUNTS", "VAT_RETURN", "FIXED_ASSETS", "PAYROLL",
                                                "CONTRACT", "OTHER", "TAX_LETTER", "VAT_RECEIPT",
                                                "PAYROLL_RETURN", "ACCOUNTANT_EXPORT", "KVK_EXTRACT",
                                                "LEASE_CONTRACT",
                                                // What the handover from the previous bookkeeper asks for.
                                                "YEAR_ACCOUNTS", "CONCEPT", "HISTORIC_INVOICES"};
    return kinds;
}

// Expects the columns in the order id, kind, status, file_name, mime, size, created_at, which both
// evidence queries select.
json evidenceRecord(Stmt& row) {
    return {{"id", row.integer(0)},     {"kind", row.text(1)},        {"status", row.text(2)},
            {"fileName", row.text(3)}, {"mime", row.text(4)},         {"size", row.integer(5)},
            {"createdAt", row.text(6)}};
}

// A Content-Disposition for a download: an ASCII stand-in name in quotes (no quote, backslash or
// control character can break out of it) and the real name percent-encoded as UTF-8.
std::string contentDisposition(const std::string& name) {
    std::string ascii, encoded;
    static constexpr char hex[] = "0123456789ABCDEF";
    for (unsigned char c : name) {
        // Only ASCII letters, digits and "-._~" pass into either form unchanged.
        const bool unreserved = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
        // A space is kept in the quoted name but percent-encoded in filename*; for "café.pdf" the
        // quoted name is "caf__.pdf" and filename* is "caf%C3%A9.pdf".
        ascii.push_back(unreserved || c == ' ' ? static_cast<char>(c) : '_');
        if (unreserved) encoded.push_back(static_cast<char>(c));
        else {
            encoded.push_back('%');
            // High nibble, then low nibble, of each byte.
            encoded.push_back(hex[c >> 4]);
            encoded.push_back(hex[c & 15]);
        }
    }
    // A name left with nothing but underscores, dots and spaces, such as one made only of
    // non-ASCII letters, gets a plain fallback.
    if (ascii.find_first_not_of("_. ") == std::string::npos) ascii = "document";
    return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

// Gives an empty string for a non-object (a discarded parse result included), a missing key or a
// non-string value.
std::string textIn(const json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                                 : std::string();
}

// The archive: every document and piece of evidence of the business, newest first, with its group,
// what it is, its status and amount, and where its file is fetched (relative to the business).
// With `only`, the items are that one document of the business (none when it is not one of its).
json archive(Store& db, std::int64_t org, std::optional<std::int64_t> only = std::nullopt) {
    // order breaks ties on equal dates: document ids are positive and evidence ids negated, so on
    // one day documents come first, newest id first, and evidence follows in ascending id.
    struct Item {
        std::string date;
        std::int64_t order;
        json record;
    };
    std::vector<Item> items;
    bool personal = false;
    {
        auto row = db.prepare("SELECT legal_form FROM organizations WHERE id = ?");
        row.bind(1, org);
        // A missing organization row leaves personal false; for PERSONAL_PILOT no classification
        // is done, and every document stays OTHER and FILED.
        personal = row.step() && row.text(0) == "PERSONAL_PILOT";
    }
    // LEFT JOINs keep a document that has no reading, invoice, entry or statement, with those
    // columns null.
    auto rows = db.prepare(
        "SELECT d.id, d.file_name, d.mime, d.status, d.created_at, r.state, r.kind, r.result, p.supplier, "
        "p.invoice_number, p.invoice_date, p.gross_cents, e.status, s.state, s.figures "
        "FROM documents d LEFT JOIN document_readings r ON r.document_id = d.id "
        "LEFT JOIN purchase_invoices p ON p.document_id = d.id LEFT JOIN journal_entries e ON e.id = p.entry_id "
        "LEFT JOIN sales_statements s ON s.document_id = d.id WHERE d.org_id = ?" +
        std::string(only ? " AND d.id = ?" : ""));
    rows.bind(1, org);
    // The second placeholder exists only when `only` appended " AND d.id = ?".
    if (only) rows.bind(2, *only);
    while (rows.step()) {
        const std::int64_t id = rows.integer(0);
        const std::string fileName = rows.text(1), kind = rows.isNull(6) ? "" : rows.text(6);
        const std::string readingState = rows.isNull(5) ? "" : rows.text(5);
        // Parsing without exceptions turns malformed JSON into a discarded value, which textIn
        // reads as empty.
        const json result = rows.isNull(7) ? json::object() : json::parse(rows.text(7), nullptr, false);
        // A non-null supplier marks a purchase invoice row, and a non-null statement state marks a
        // sales statement.
        const bool invoice = !rows.isNull(8), statement = !rows.isNull(13);
        const json figures = statement ? json::parse(rows.text(14), nullptr, false) : json::object();
        json item = {{"id", std::to_string(id)},
                     {"mime", rows.text(2)},
                     {"path", "/documents/" + std::to_string(id)},
                     {"fileName", fileName}};
        std::string group = "OTHER", title, subtitle, date, status = "FILED";
        std::optional<std::int64_t> amount;
        // The stored invoice columns win over the reading's guesses once an invoice row exists.
        if (!personal && (kind == "PURCHASE_INVOICE" || kind == "RECEIPT" || invoice)) {
            group = kind == "RECEIPT" ? "RECEIPTS" : "PURCHASES";
            title = invoice ? rows.text(8) : textIn(result, "supplier");
            subtitle = invoice ? rows.text(9) : textIn(result, "invoiceNumber");
            date = invoice ? rows.text(10) : textIn(result, "invoiceDate");
            if (invoice) amount = rows.integer(11);
            else if (const auto gross = parseDecimalCents(textIn(result, "gross"))) amount = *gross;
            // With an invoice, a POSTED entry shows BOOKED, a DRAFT entry DRAFT, anything else
            // FILED. Without one, a REJECTED document is FILED and the rest wait TO_REVIEW.
            status = invoice ? (rows.text(12) == "POSTED" ? "BOOKED" : rows.text(12) == "DRAFT" ? "DRAFT" : "FILED")
                             : rows.text(3) == "REJECTED" ? "FILED" : "TO_REVIEW";
        } else if (!personal && statement) {
            group = "SALES";
            // A payout is known by its platform, a till report by the name it prints.
            const bool payout = kind == "PLATFORM_PAYOUT" && !textIn(figures, "platform").empty();
            // The brand is used only for a non-payout with a brand set; otherwise the platform,
            // which may itself be empty and then falls back to the file name.
            title = payout || textIn(figures, "brand").empty() ? textIn(figures, "platform") : textIn(figures, "brand");
            subtitle = textIn(figures, "periodFrom") + " – " + textIn(figures, "periodTo");
            date = textIn(figures, "periodTo");
            // Only an integer grossTotal counts; a float or string leaves the amount absent.
            if (figures.is_object() && figures.contains("grossTotal") && figures["grossTotal"].is_number_integer())
                amount = figures["grossTotal"].get<std::int64_t>();
            // POSTED shows BOOKED and SET_ASIDE shows FILED; any other state waits for review.
            status = rows.text(13) == "POSTED" ? "BOOKED" : rows.text(13) == "SET_ASIDE" ? "FILED" : "TO_REVIEW";
        } else if (!personal && (readingState == "FAILED" || readingState == "LIMIT_REACHED")) {
            status = "TO_REVIEW";
        }
        if (title.empty()) title = fileName;
        // A subtitle that only repeats the title is left out.
        if (!subtitle.empty() && subtitle != title) item["subtitle"] = subtitle;
        // Any derived date that is not a valid day falls back to the upload day.
        if (!parseDay(date)) date = dayOfInstant(rows.text(4));
        item["group"] = group;
        item["title"] = title;
        item["date"] = date;
        item["status"] = status;
        if (amount) item["amountCents"] = *amount;
        items.push_back({date, id, std::move(item)});
    }
    auto evidence = db.prepare("SELECT id, kind, file_name, mime, created_at FROM handover_evidence WHERE org_id = ?");
    evidence.bind(1, org);
    // `only` is tested first, so a single-document lookup never steps the evidence query.
    while (!only && evidence.step()) {
        static const std::set<std::string> official = {"TAX_LETTER", "VAT_RETURN", "VAT_RECEIPT", "KVK_EXTRACT"};
        static const std::set<std::string> payroll = {"PAYROLL", "PAYROLL_RETURN"};
        const std::string kind = evidence.text(1), date = dayOfInstant(evidence.text(4));
        // The "evidence-" prefix keeps these ids apart from document ids, which are bare numbers.
        json item = {{"id", "evidence-" + std::to_string(evidence.integer(0))},
                     {"group", official.count(kind) ? "OFFICIAL" : payroll.count(kind) ? "PAYROLL"
                                                     : kind == "SALES_EXPORT"           ? "SALES"
                                                                                        : "OTHER"},
                     {"title", evidence.text(2)},
                     {"date", date},
                     {"status", "FILED"},
                     {"mime", evidence.text(3)},
                     {"path", "/handover-evidence/" + std::to_string(evidence.integer(0))},
                     {"fileName", evidence.text(2)}};
        // Negated so that evidence sorts after documents of the same date; see Item.
        items.push_back({date, -evidence.integer(0), std::move(item)});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        // Dates are compared as text, so the newest-first order depends on a fixed-width day
        // format.
        return a.date != b.date ? a.date > b.date : a.order > b.order;
    });
    json list = json::array();
    // ALL counts every item; a group gets a key only when at least one item is in it.
    json counts = {{"ALL", items.size()}};
    for (auto& item : items) {
        const std::string group = item.record["group"];
        counts[group] = counts.value(group, 0) + 1;
        list.push_back(std::move(item.record));
    }
    return {{"items", list}, {"counts", counts}};
}

}  // namespace

void installDocuments(Service& svc) {
    svc.member("POST", "/documents", Roles::any(), [](Ctx& ctx) -> json {
        const auto file = filePart(ctx);
        // Empty and oversized files are refused before any row is written.
        if (file.content.empty()) throw HttpError{422, "FILE_EMPTY"};
        if (file.content.size() > kEvidenceLimit) throw HttpError{413, "FILE_TOO_LARGE"};
        const std::string workflow = ctx.req.has_param("workflow") ? ctx.req.get_param_value("workflow") : "upload";
        if (workflow != "chat" && workflow != "upload") throw HttpError{400, "UNKNOWN_WORKFLOW"};
        const std::string mime = sniffMime(file.content);
        // The stored name is built from the sniffed type, never from what the client declares.
        const std::string name = withExtension(safeName(file.filename), mime);
        ctx.db.prepare("INSERT INTO documents(org_id, uploaded_by, workflow, file_name, mime, size, content, status, "
                       "created_at) VALUES(?, ?, ?, ?, ?, ?, ?, 'RECEIVED', ?)")
            .bind(1, ctx.org).bind(2, ctx.user->id).bind(3, workflow).bind(4, name).bind(5, mime)
            .bind(6, static_cast<std::int64_t>(file.content.size())).bindBlob(7, file.content).bind(8, ctx.svc.nowIso())
            .run();
        // Read straight after the insert, before another statement can change the last inserted
        // id.
        const std::int64_t id = ctx.db.lastId();
        // The stand-in reads a document as it arrives (see reading.h); a till report or payout
        // statement becomes a sales statement to check and book.
        const Reading reading = readDocument(file.content, dayOf(ctx.svc.now()));
        // The reading is stored before the statement is derived, and analysisOf then reads the
        // analysis back from the store.
        storeReading(ctx.db, id, reading, ctx.svc.nowIso());
        const auto statement = statementFromReading(ctx.db, ctx.org, id, reading, ctx.svc.nowIso());
        ctx.res.status = 201;
        json record = {{"id", id},
                       {"fileName", name},
                       {"mime", mime},
                       {"size", file.content.size()},
                       {"status", "RECEIVED"},
                       {"workflow", workflow},
                       {"provider", kReadingProvider},
                       {"analysis", analysisOf(ctx.db, ctx.org, id)}};
        // Present only when the reading produced a sales statement.
        if (statement) record["salesStatement"] = statementRecord(ctx.db, ctx.org, *statement);
        return record;
    });

    svc.member("GET", "/documents/{doc}", Roles::any(), [](Ctx& ctx) -> json {
        auto row = ctx.db.prepare("SELECT content, mime, file_name FROM documents WHERE id = ? AND org_id = ?");
        // The org filter makes another business's document a plain 404.
        row.bind(1, ctx.id("doc")).bind(2, ctx.org);
        if (!row.step()) throw HttpError{404, "NOT_FOUND"};
        // Offered as a download under its own base name, never rendered by a browser as a page.
        ctx.res.set_header("Content-Disposition", contentDisposition(row.text(2)));
        ctx.res.set_header("X-Content-Type-Options", "nosniff");
        // The body is already set here, so the handler returns null.
        ctx.bytes(row.blob(0), row.text(1));
        return nullptr;
    });

    // Listing needs the figures role, while fetching a single file needs any role.
    svc.member("GET", "/archive", Roles::figures(), [](Ctx& ctx) -> json { return archive(ctx.db, ctx.org); });

    // One document as the archive lists it, without reading the whole archive.
    svc.member("GET", "/documents/{doc}/record", Roles::figures(), [](Ctx& ctx) -> json {
        // Reuses the archive with `only`, so the record matches the archive entry field for field.
        const json one = archive(ctx.db, ctx.org, ctx.id("doc"));
        if (one["items"].empty()) throw HttpError{404, "NOT_FOUND"};
        return one["items"][0];
    });

    svc.member("GET", "/handover-evidence", Roles::any(), [](Ctx& ctx) -> json {
        auto rows = ctx.db.prepare("SELECT id, kind, status, file_name, mime, size, created_at FROM handover_evidence "
                                   "WHERE org_id = ? ORDER BY id");
        rows.bind(1, ctx.org);
        json items = json::array();
        json counts = json::object();
        while (rows.step()) {
            items.push_back(evidenceRecord(rows));
            const std::string kind = rows.text(1);
            counts[kind] = counts.value(kind, 0) + 1;
        }
        return {{"items", items}, {"counts", counts}};
    });

    svc.member("POST", "/handover-evidence", Roles::owner(), [](Ctx& ctx) -> json {
        const auto file = filePart(ctx);
        const std::string kind = field(ctx, "kind");
        std::string status = field(ctx, "status");
        if (status.empty()) status = "RECEIVED";
        if (!evidenceKinds().count(kind)) throw HttpError{422, "UNKNOWN_KIND"};
        // Only upper-case letters and underscores, at most 40 bytes.
        if (status.size() > 40 || status.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") != std::string::npos)
            throw HttpError{422, "INVALID_STATUS"};
        // Unlike documents, evidence keeps its sent name without an extension change.
        const std::string name = safeName(file.filename);
        // CSV and XML are decided by kind and extension, since sniffMime recognises neither.
        const bool csv = allowsCsvEvidence(kind) && endsWithNoCase(name, ".csv");
        const bool xml = allowsXmlEvidence(kind) && endsWithNoCase(name, ".xml");
        // CSV evidence has its own size limit.
        if (file.content.size() > (csv ? kCsvEvidenceLimit : kEvidenceLimit)) throw HttpError{413, "FILE_TOO_LARGE"};
        if (!supportedHandoverFile(file.content, name, kind)) throw HttpError{415, "UNSUPPORTED_FILE"};
        const std::string mime = csv ? "text/csv" : xml ? "application/xml" : sniffMime(file.content);
        // The same file sent again for this business is not stored twice: the answer (201 as for a
        // new file: the file is there) is the record already kept, marked as a duplicate.
        {
            // Rows with no stored hash are matched on size and full bytes. Kind and status are
            // ignored, so the same bytes sent under another kind return the first record with its
            // original kind.
            auto same = ctx.db.prepare("SELECT id, kind, status, file_name, mime, size, created_at FROM handover_evidence "
                                       "WHERE org_id = ? AND (content_hash = ? OR (content_hash IS NULL AND size = ? "
                                       "AND content = ?)) ORDER BY id LIMIT 1");
            same.bind(1, ctx.org).bind(2, sha256Hex(file.content)).bind(3, static_cast<std::int64_t>(file.content.size()))
                .bindBlob(4, file.content);
            if (same.step()) {
                json record = evidenceRecord(same);
                record["duplicate"] = true;
                ctx.res.status = 201;
                return record;
            }
        }
        ctx.db.prepare("INSERT INTO handover_evidence(org_id, kind, status, file_name, mime, size, content, created_at, "
                       "content_hash) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, ctx.org).bind(2, kind).bind(3, status).bind(4, name).bind(5, mime)
            .bind(6, static_cast<std::int64_t>(file.content.size())).bindBlob(7, file.content).bind(8, ctx.svc.nowIso())
            .bind(9, sha256Hex(file.content))
            .run();
        // Read back so the answer has created_at and the column order evidenceRecord expects.
        auto row = ctx.db.prepare("SELECT id, kind, status, file_name, mime, size, created_at FROM handover_evidence "
                                  "WHERE id = ?");
        row.bind(1, ctx.db.lastId());
        row.step();
        ctx.res.status = 201;
        json record = evidenceRecord(row);
        record["duplicate"] = false;
        return record;
    });

    svc.member("GET", "/handover-evidence/{evidence}", Roles::any(), [](Ctx& ctx) -> json {
        auto row = ctx.db.prepare("SELECT content, mime FROM handover_evidence WHERE id = ? AND org_id = ?");
        row.bind(1, ctx.id("evidence")).bind(2, ctx.org);
        if (!row.step()) throw HttpError{404, "NOT_FOUND"};
        // Stored CSV is served with an explicit UTF-8 charset; other types go out as stored.
        ctx.bytes(row.blob(0), row.text(1) == "text/csv" ? "text/csv; charset=utf-8" : row.text(1));
        return nullptr;
    });
}

}  // namespace quorvel::service
