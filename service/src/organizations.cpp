/*
 * Lists the user's businesses and creates new ones. Both routes select the columns in kOrgColumns
 * and turn each row into JSON with orgRecord, so the order of that constant and the offsets in
 * orgRecord must stay in step. Creating a business inserts it as pending, makes the caller its
 * OWNER and seeds its chart, then reads it back through the membership join so the answer has the
 * same shape as the list.
 */
#include "organizations.h"

#include "books.h"
#include "kvk.h"

namespace quorvel::service {

// Reads six consecutive columns from c onward; any non-zero is_demo becomes true.
json orgRecord(Stmt& row, int c) {
    json org = {{"id", row.integer(c)},
                {"name", row.text(c + 1)},
                {"role", row.text(c + 2)},
                {"legal_form", row.text(c + 3)},
                {"activation_status", row.text(c + 4)},
                {"is_demo", row.integer(c + 5) != 0}};
    return org;
}

namespace {
const char* kOrgColumns = "o.id, o.name, m.role, o.legal_form, o.activation_status, o.is_demo";
}

void installOrganizations(Service& svc) {
    svc.signedIn("GET", "/organizations", [](Ctx& ctx) -> json {
        auto rows = ctx.db.prepare(std::string("SELECT ") + kOrgColumns +
                                   " FROM memberships m JOIN organizations o ON o.id = m.org_id "
                                   "WHERE m.user_id = ? ORDER BY o.name, o.id");
        rows.bind(1, ctx.user->id);
        json list = json::array();
        while (rows.step()) list.push_back(orgRecord(rows, 0));
        return list;
    });

    svc.signedIn("POST", "/organizations/request", [](Ctx& ctx) -> json {
        std::string name = ctx.text("name");
        const auto first = name.find_first_not_of(" \t\r\n");
        // Trims spaces, tabs and line breaks at both ends; an all-blank name becomes empty and
        // fails the length check below.
        name = first == std::string::npos ? "" : name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
        std::string legalForm = ctx.text("legalForm");
        // A business found in the trade register takes its name and legal form from there.
        std::optional<std::string> kvkNumber;
        // With kvkNumber present, the register's name and legal form replace whatever was sent,
        // and an unknown number is refused before any name check.
        if (ctx.body.contains("kvkNumber")) {
            const auto entry = kvkEntry(ctx.text("kvkNumber"));
            if (!entry) throw HttpError{422, "INVALID_KVK_NUMBER"};
            if (!supportedLegalForm(entry->legalForm)) throw HttpError{422, "UNSUPPORTED_LEGAL_FORM"};
            name = entry->name;
            legalForm = entry->legalForm;
            kvkNumber = entry->kvkNumber;
        }
        if (name.size() < 3 || name.size() > 200) throw HttpError{422, "INVALID_NAME"};
        // A legal form the register check accepts must still be EENMANSZAAK or VOF to be created.
        if (legalForm != "EENMANSZAAK" && legalForm != "VOF") throw HttpError{422, "INVALID_LEGAL_FORM"};
        ctx.db.prepare("INSERT INTO organizations(name, legal_form, activation_status, is_demo, created_at) "
                       "VALUES(?, ?, 'PENDING_VERIFICATION', 0, ?)")
            .bind(1, name).bind(2, legalForm).bind(3, ctx.svc.nowIso())
            .run();
        // Read straight after the insert, before any other statement can change the last inserted
        // id.
        const auto org = ctx.db.lastId();
        if (kvkNumber)
            ctx.db.prepare("UPDATE organizations SET kvk_number = ? WHERE id = ?").bind(1, *kvkNumber).bind(2, org).run();
        ctx.db.prepare("INSERT INTO memberships(user_id, org_id, role) VALUES(?, ?, 'OWNER')")
            .bind(1, ctx.user->id).bind(2, org)
            .run();
        seedChart(ctx.db, org);
        auto row = ctx.db.prepare(std::string("SELECT ") + kOrgColumns +
                                  " FROM memberships m JOIN organizations o ON o.id = m.org_id "
                                  "WHERE m.user_id = ? AND o.id = ?");
        row.bind(1, ctx.user->id).bind(2, org);
        // The membership was just inserted, so this row exists and carries the role OWNER.
        row.step();
        ctx.res.status = 201;
        return orgRecord(row, 0);
    });
}

}  // namespace quorvel::service
