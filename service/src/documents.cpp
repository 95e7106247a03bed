#include "core/file_rules.h"
#include "documents.h"

#include <set>

namespace quorvel::service {

namespace {

std::string sniffMime(const std::string& bytes) {
    if (bytes.rfind("%PDF-", 0) == 0) return "application/pdf";
    if (bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0) return "image/png";
    if (bytes.rfind("\xFF\xD8\xFF", 0) == 0) return "image/jpeg";
    return "application/octet-stream";
}

// Only a base name is kept: a file name never reaches a path.
std::string safeName(std::string name) {
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    std::string out;
    for (unsigned char c : name) {
        if (c < 32 || c == 127) continue;
        out.push_back(static_cast<char>(c));
    }
    if (out.empty() || out == "." || out == "..") out = "file";
    if (out.size() > 200) out = out.substr(out.size() - 200);
    return out;
}

httplib::MultipartFormData filePart(Ctx& ctx) {
    if (!ctx.req.is_multipart_form_data() || !ctx.req.has_file("file")) throw HttpError{400, "FILE_MISSING"};
    return ctx.req.get_file_value("file");
}

std::string field(Ctx& ctx, const char* name) {
    return ctx.req.has_file(name) ? ctx.req.get_file_value(name).content : std::string();
}

const std::set<std::string>& evidenceKinds() {
    static const std::set<std::string> kinds = {"BANK_STATEMENT", "SALES_EXPORT", "TRIAL_BALANCE", "OPEN_ITEMS",
                                                "ANNUAL_ACCOUNTS", "VAT_RETURN", "FIXED_ASSETS", "PAYROLL",
                                                "CONTRACT", "OTHER", "TAX_LETTER", "VAT_RECEIPT",
                                                "PAYROLL_RETURN", "ACCOUNTANT_EXPORT", "KVK_EXTRACT",
                                                "LEASE_CONTRACT"};
    return kinds;
}

json evidenceRecord(Stmt& row) {
    return {{"id", row.integer(0)},     {"kind", row.text(1)},        {"status", row.text(2)},
            {"fileName", row.text(3)}, {"mime", row.text(4)},         {"size", row.integer(5)},
            {"createdAt", row.text(6)}};
}

}  // namespace

void installDocuments(Service& svc) {
    svc.member("POST", "/documents", Roles::any(), [](Ctx& ctx) -> json {
        const auto file = filePart(ctx);
        if (file.content.empty()) throw HttpError{422, "FILE_EMPTY"};
        if (file.content.size() > kEvidenceLimit) throw HttpError{413, "FILE_TOO_LARGE"};
        const std::string workflow = ctx.req.has_param("workflow") ? ctx.req.get_param_value("workflow") : "upload";
        if (workflow != "chat" && workflow != "upload") throw HttpError{400, "UNKNOWN_WORKFLOW"};
        const std::string mime = sniffMime(file.content);
        const std::string name = safeName(file.filename);
        ctx.db.prepare("INSERT INTO documents(org_id, uploaded_by, workflow, file_name, mime, size, content, status, "
                       "created_at) VALUES(?, ?, ?, ?, ?, ?, ?, 'RECEIVED', ?)")
            .bind(1, ctx.org).bind(2, ctx.user->id).bind(3, workflow).bind(4, name).bind(5, mime)
            .bind(6, static_cast<std::int64_t>(file.content.size())).bindBlob(7, file.content).bind(8, ctx.svc.nowIso())
            .run();
        ctx.res.status = 201;
        return {{"id", ctx.db.lastId()},
                {"fileName", name},
                {"mime", mime},
                {"size", file.content.size()},
                {"status", "RECEIVED"},
                {"workflow", workflow},
                {"provider", "synthetic-mock"}};
    });

    svc.member("GET", "/documents/{doc}", Roles::any(), [](Ctx& ctx) -> json {
        auto row = ctx.db.prepare("SELECT content, mime FROM documents WHERE id = ? AND org_id = ?");
        row.bind(1, ctx.id("doc")).bind(2, ctx.org);
        if (!row.step()) throw HttpError{404, "NOT_FOUND"};
        ctx.bytes(row.blob(0), row.text(1));
        return nullptr;
    });

    svc.member("GET", "/handover-evidence", Roles::any(), [](Ctx& ctx) -> json {
        auto rows = ctx.db.prepare("SELECT id, kind, status, file_name, mime, size, created_at FROM handover_evidence "
                                   "WHERE org_id = ? ORDER BY id");
        rows.bind(1, ctx.org);
        json items = json::array();
        while (rows.step()) items.push_back(evidenceRecord(rows));
        return {{"items", items}};
    });

    svc.member("POST", "/handover-evidence", Roles::owner(), [](Ctx& ctx) -> json {
        const auto file = filePart(ctx);
        const std::string kind = field(ctx, "kind");
        std::string status = field(ctx, "status");
        if (status.empty()) status = "RECEIVED";
        if (!evidenceKinds().count(kind)) throw HttpError{422, "UNKNOWN_KIND"};
        if (status.size() > 40 || status.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") != std::string::npos)
            throw HttpError{422, "INVALID_STATUS"};
        const std::string name = safeName(file.filename);
        const bool csv = allowsCsvEvidence(kind) && endsWithNoCase(name, ".csv");
        const bool xml = allowsXmlEvidence(kind) && endsWithNoCase(name, ".xml");
        if (file.content.size() > (csv ? kCsvEvidenceLimit : kEvidenceLimit)) throw HttpError{413, "FILE_TOO_LARGE"};
        if (!supportedHandoverFile(file.content, name, kind)) throw HttpError{415, "UNSUPPORTED_FILE"};
        const std::string mime = csv ? "text/csv" : xml ? "application/xml" : sniffMime(file.content);
        // The same file sent again for this business is not stored twice: the answer (201 as for a
        // new file: the file is there) is the record already kept, marked as a duplicate.
        {
            auto same = ctx.db.prepare("SELECT id, kind, status, file_name, mime, size, created_at FROM handover_evidence "
                                       "WHERE org_id = ? AND size = ? AND content = ? ORDER BY id LIMIT 1");
            same.bind(1, ctx.org).bind(2, static_cast<std::int64_t>(file.content.size())).bindBlob(3, file.content);
            if (same.step()) {
                json record = evidenceRecord(same);
                record["duplicate"] = true;
                ctx.res.status = 201;
                return record;
            }
        }
        ctx.db.prepare("INSERT INTO handover_evidence(org_id, kind, status, file_name, mime, size, content, created_at) "
                       "VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, ctx.org).bind(2, kind).bind(3, status).bind(4, name).bind(5, mime)
            .bind(6, static_cast<std::int64_t>(file.content.size())).bindBlob(7, file.content).bind(8, ctx.svc.nowIso())
            .run();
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
        ctx.bytes(row.blob(0), row.text(1) == "text/csv" ? "text/csv; charset=utf-8" : row.text(1));
        return nullptr;
    });
}

}  // namespace quorvel::service
