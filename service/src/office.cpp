/*
 * Builds the bookkeeper's overview of client businesses, with the helpers it uses and the large
 * seed's office data. The GET /office/clients handler first loads the user's memberships into a
 * vector, with an id-to-position map next to it. Three grouped count queries then fill
 * per-business counts through that map. For each active business the handler derives the VAT
 * return of the last finished period from vatPeriodOf and vatDeadline. Last, it turns the counts
 * into tasks with a severity and sums them into totals. seedOfficeClients spreads businesses over
 * these same cases by index arithmetic, so every kind of task shows up in the large seed.
 */
#include "office.h"

#include "auth.h"
#include "questions.h"

#include <map>

namespace quorvel::service {

namespace {

// December is handled apart because month + 1 would be 13; otherwise the result is the first of
// the next month minus one day, e.g. (2024, 2) → 2024-03-01 − 1 = 2024-02-29.
Day lastOfMonth(int year, int month) {
    return month == 12 ? Day{year, 12, 31} : Day{year, month + 1, 1}.plusDays(-1);
}

// One business of the office's list and the counts its tasks are made of.
struct Client {
    std::int64_t id = 0;
    std::string name;
    std::string role;
    std::string activation;
    // The "old" counts decide only a task's severity; the plain counts are the numbers shown.
    std::int64_t documents = 0, oldDocuments = 0;
    std::int64_t bankLines = 0, oldBankLines = 0;
    std::int64_t questions = 0;
};

// Runs a grouped count over the user's businesses (?1 the user, ?2 a time): rows of (org_id, count,
// count of the old ones).
template <class Apply>
void countPerBusiness(Store& db, const std::string& sql, std::int64_t user, const std::string& at, Apply apply) {
    auto rows = db.prepare(sql);
    // The SQL uses numbered parameters ?1 and ?2, so a query may use the time, or skip it, in any
    // place.
    rows.bind(1, user).bind(2, at);
    while (rows.step()) apply(rows.integer(0), rows.integer(1), rows.integer(2));
}

}  // namespace

// No row means quarterly. The stored text is upper-cased and searched for English or Dutch words,
// with MONTH tested before YEAR. For example, "maandelijks" contains MAAND and gives MONTH, and
// any other text gives QUARTER.
std::string vatPeriodOf(Store& db, std::int64_t org) {
    auto row = db.prepare("SELECT value FROM business_choices WHERE org_id = ? AND topic = 'VAT_PERIOD'");
    row.bind(1, org);
    if (!row.step()) return "QUARTER";
    std::string value = row.text(0);
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (value.find("MONTH") != std::string::npos || value.find("MAAND") != std::string::npos) return "MONTH";
    if (value.find("YEAR") != std::string::npos || value.find("JAAR") != std::string::npos) return "YEAR";
    return "QUARTER";
}

json vatDeadline(Store& db, std::int64_t org, const std::string& period, const Day& today) {
    Day first, deadline;
    std::string name;
    // The month before today's month, with its deadline at the end of the month after it. For
    // today 2025-01-10 this gives the period 2024-12, first 2024-12-01, and deadline
    // lastOfMonth(2025, 1) = 2025-01-31.
    if (period == "MONTH") {
        const int month = today.month == 1 ? 12 : today.month - 1;
        const int year = today.month == 1 ? today.year - 1 : today.year;
        first = Day{year, month, 1};
        deadline = lastOfMonth(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1);
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d", year, month);
        name = text;
    } else if (period == "YEAR") {
        // The previous calendar year, due on 31 March of this year.
        first = Day{today.year - 1, 1, 1};
        deadline = Day{today.year, 3, 31};
        name = std::to_string(today.year - 1);
    } else {
        // The quarter before the one that holds today.
        const Quarter previous = quarterOf(quarterOf(today).first.plusDays(-1));
        first = previous.first;
        const int month = previous.last.month;
        deadline = lastOfMonth(month == 12 ? previous.last.year + 1 : previous.last.year, month == 12 ? 1 : month + 1);
        name = "Q" + std::to_string(previous.number) + " " + std::to_string(previous.first.year);
    }
    // A filing counts only when its period_start equals this period's first day exactly.
    auto filed = db.prepare("SELECT 1 FROM vat_filings WHERE org_id = ? AND period_start = ?");
    filed.bind(1, org).bind(2, first.iso());
    const std::int64_t daysLeft = deadline.serial() - today.serial();
    // A recorded filing wins over any deadline. Otherwise the deadline day itself (daysLeft 0) is
    // still DUE, and from the next day it is OVERDUE.
    const std::string status = filed.step() ? "FILED" : daysLeft < 0 ? "OVERDUE" : "DUE";
    return {{"status", status}, {"period", name}, {"deadline", deadline.iso()}, {"daysLeft", daysLeft}};
}

void seedOfficeClients(Store& db, std::int64_t bookkeeper, int count, const Day& today, const std::string& now) {
    static const char* const trades[] = {"Bakkerij", "Kapsalon", "Fietsenmaker", "Installatiebedrijf", "Bloemist",
                                         "Adviesbureau", "Schilder", "Timmerbedrijf", "Fotostudio", "Hoveniers"};
    static const char* const names[] = {"de Boer", "Visser", "Smit", "Meijer", "de Groot", "Bos", "Vos", "Peters",
                                        "Hendriks", "Dekker", "Brouwer", "de Wit", "Dijkstra", "Smits", "de Graaf"};
    const Quarter previous = quarterOf(quarterOf(today).first.plusDays(-1));
    for (int i = 0; i < count; ++i) {
        // Trades repeat every 10 businesses and surnames change every 10. The trailing number i +
        // 1 keeps each name apart, e.g. i = 12 gives "Kapsalon Visser 13".
        const std::string name = std::string(trades[i % 10]) + " " + names[(i / 10) % 15] + " " + std::to_string(i + 1);
        // Businesses 4, 13, 22… stay unverified, so they get no VAT block and count in noAccess.
        const bool pending = i % 9 == 4;
        db.prepare("INSERT INTO organizations(name, legal_form, activation_status, is_demo, created_at) VALUES(?,?,?,0,?)")
            .bind(1, name).bind(2, i % 3 == 0 ? "VOF" : "EENMANSZAAK")
            .bind(3, pending ? "PENDING_VERIFICATION" : "ACTIVE").bind(4, now)
            .run();
        const std::int64_t org = db.lastId();
        db.prepare("INSERT INTO memberships(user_id, org_id, role) VALUES(?, ?, 'ACCOUNTANT')").bind(1, bookkeeper).bind(2, org).run();
        seedChart(db, org);
        // The filing is for the previous quarter, so it matches only for businesses that stay
        // quarterly; a business that also gets MONTH (for example i = 17) shows its monthly return
        // as unfiled.
        if (i % 4 == 1) {
            db.prepare("INSERT INTO vat_filings(org_id, period_start, period_end, reference, filed_at) VALUES(?,?,?,?,?)")
                .bind(1, org).bind(2, previous.first.iso()).bind(3, previous.last.iso())
                .bind(4, "OB-" + std::to_string(org)).bind(5, now)
                .run();
        }
        if (i % 7 == 3) {
            db.prepare("INSERT INTO business_choices(org_id, topic, value, chosen_at) VALUES(?, 'VAT_PERIOD', 'MONTH', ?)")
                .bind(1, org).bind(2, now)
                .run();
        }
        // Either 0, 3, 6, 9 or 12 open lines, dated a week apart from i % 11 days back. With 9 or
        // 12 lines some are older than 30 days, which makes BANK_TO_CHECK high.
        for (int line = 0; line < (i % 5) * 3; ++line) {
            db.prepare("INSERT INTO bank_lines(org_id, booking_date, counterparty, description, amount_cents, status) "
                       "VALUES(?, ?, ?, ?, ?, 'OPEN')")
                .bind(1, org).bind(2, today.plusDays(-(line * 7 + i % 11)).iso()).bind(3, "Tegenpartij " + std::to_string(line + 1))
                .bind(4, "Betaling").bind(5, static_cast<std::int64_t>(-(1000 + line * 137 + i)))
                .run();
        }
        // Zero to two documents, created now, so they are never older than 14 days and the invoice
        // task stays normal.
        for (int doc = 0; doc < i % 3; ++doc) {
            db.prepare("INSERT INTO documents(org_id, workflow, file_name, mime, size, content, status, created_at) "
                       "VALUES(?, 'upload', ?, 'application/pdf', 5, '%PDF-', 'RECEIVED', ?)")
                .bind(1, org).bind(2, "factuur-" + std::to_string(doc + 1) + ".pdf").bind(3, now)
                .run();
        }
        if (i % 6 == 2) seedQuestions(db, org, false, today, now);
    }
}

bool roleNeedsTwoStep(const std::string& role) { return role == role::kBookkeeper || role == role::kManager; }

// GET /office/clients, for the signed-in user:
//   clients  every business the user is a member of (personal workspaces left out), in name order:
//            "role" (a bookkeeper's ACCOUNTANT shown as MANAGER), "access" (OK; TWO_STEP_REQUIRED when
//            the role needs two-step sign-in and the user has it off; NO_FIGURES for data entry),
//            "activation", "vat" (only for an active business: vatDeadline) and "tasks":
//              INVOICES_TO_CONFIRM  documents still RECEIVED that no posted entry refers to (as the
//                                   owner's overview counts them); high when one is older than 14 days;
//              BANK_TO_CHECK        bank lines not BOOKED; high when one is older than 30 days;
//              QUESTIONS_OPEN       open questions that are not snoozed;
//              VAT_DUE              1 when the VAT return is overdue or due within 14 days; high
//                                   when overdue or within 7 days.
//   totals   clients; vatOverdue and vatDueSoon (DUE with at most 14 days left); openTasks (the sum
//            of every task's count); noAccess (not active, or active without access to the figures).
//   asOf     today (Amsterdam).
void installOffice(Service& svc) {
    // Anyone signed in may call this; the businesses come only from the caller's own memberships.
    svc.signedIn("GET", "/office/clients", [](Ctx& ctx) -> json {
        const Day today = dayOf(ctx.svc.now());
        const std::string now = ctx.svc.nowIso();
        // Two-step is a setting of the user, not of a business, so it is read once for every row.
        const bool twoStep = twoStepEnabled(ctx.db, ctx.user->id);
        std::vector<Client> clients;
        std::map<std::int64_t, std::size_t> index;
        {
            // Ordered by name and then by id, so businesses with the same name keep a stable
            // order.
            auto rows = ctx.db.prepare("SELECT o.id, o.name, m.role, o.activation_status FROM memberships m "
                                       "JOIN organizations o ON o.id = m.org_id WHERE m.user_id = ? "
                                       "AND o.legal_form <> 'PERSONAL_PILOT' ORDER BY o.name, o.id");
            rows.bind(1, ctx.user->id);
            while (rows.step()) {
                // The vector is not grown after this loop, so the pointers handed out by `client`
                // stay valid.
                index[rows.integer(0)] = clients.size();
                clients.push_back({rows.integer(0), rows.text(1), rows.text(2), rows.text(3)});
            }
        }
        // Returns null for businesses left out of the list. The count queries join memberships
        // without the PERSONAL_PILOT filter, so their rows for such businesses are dropped here.
        auto client = [&](std::int64_t org) -> Client* {
            const auto it = index.find(org);
            return it == index.end() ? nullptr : &clients[it->second];
        };
        // SUM over a comparison counts the rows where it holds: here, the documents created more
        // than 14 days ago.
        countPerBusiness(ctx.db,
                         "SELECT d.org_id, COUNT(*), SUM(d.created_at < ?2) FROM documents d "
                         "JOIN memberships m ON m.org_id = d.org_id AND m.user_id = ?1 WHERE d.status = 'RECEIVED' "
                         "AND NOT EXISTS (SELECT 1 FROM journal_entries e WHERE e.document_id = d.id AND e.org_id = d.org_id "
                         "AND e.status = 'POSTED') "
                         "AND NOT EXISTS (SELECT 1 FROM sales_statements s WHERE s.document_id = d.id AND s.state = 'SET_ASIDE') "
                         "GROUP BY d.org_id",
                         ctx.user->id, isoTime(ctx.svc.now() - std::chrono::hours(24 * 14)),
                         [&](std::int64_t org, std::int64_t count, std::int64_t old) {
                             if (Client* c = client(org)) c->documents = count, c->oldDocuments = old;
                         });
        // The booking dates are compared as ISO text, so "older than 30 days" is a string
        // comparison against today − 30.
        countPerBusiness(ctx.db,
                         "SELECT b.org_id, COUNT(*), SUM(b.booking_date < ?2) FROM bank_lines b "
                         "JOIN memberships m ON m.org_id = b.org_id AND m.user_id = ?1 WHERE b.status <> 'BOOKED' "
                         "GROUP BY b.org_id",
                         ctx.user->id, today.plusDays(-30).iso(),
                         [&](std::int64_t org, std::int64_t count, std::int64_t old) {
                             if (Client* c = client(org)) c->bankLines = count, c->oldBankLines = old;
                         });
        // The third column is a fixed 0 because questions have no severity. A snooze that has run
        // out counts the question as open again.
        countPerBusiness(ctx.db,
                         "SELECT q.org_id, COUNT(*), 0 FROM questions q "
                         "JOIN memberships m ON m.org_id = q.org_id AND m.user_id = ?1 WHERE q.state = 'OPEN' "
                         "AND (q.snoozed_until IS NULL OR q.snoozed_until <= ?2) GROUP BY q.org_id",
                         ctx.user->id, now,
                         [&](std::int64_t org, std::int64_t count, std::int64_t) {
                             if (Client* c = client(org)) c->questions = count;
                         });

        json list = json::array();
        std::int64_t overdue = 0, dueSoon = 0, openTasks = 0, noAccess = 0;
        for (const Client& c : clients) {
            std::string access = "OK";
            if (c.role == role::kDataEntry) access = "NO_FIGURES";
            else if (roleNeedsTwoStep(c.role) && !twoStep) access = "TWO_STEP_REQUIRED";
            const bool active = c.activation == "ACTIVE";
            json tasks = json::array();
            // A zero count adds no task, so "tasks" lists only work that exists; each count added
            // also goes into openTasks.
            auto task = [&](const char* type, std::int64_t count, bool high) {
                if (count <= 0) return;
                tasks.push_back({{"type", type}, {"count", count}, {"severity", high ? "high" : "normal"}});
                openTasks += count;
            };
            json record = {{"id", c.id},
                           {"name", c.name},
                           {"role", c.role == role::kBookkeeper ? role::kManager : c.role},
                           {"access", access},
                           {"activation", c.activation}};
            if (active) {
                json vat = vatDeadline(ctx.db, c.id, vatPeriodOf(ctx.db, c.id), today);
                const std::string status = vat["status"];
                const std::int64_t daysLeft = vat["daysLeft"];
                if (status == "OVERDUE") ++overdue;
                if (status == "DUE" && daysLeft <= 14) ++dueSoon;
                // Overdue, or due within 14 days, gives a count of 1, which is high when overdue
                // or at most 7 days remain. For example, DUE with 10 days is normal, with 5 days
                // is high, and with 20 days gives no task.
                task("VAT_DUE", status == "OVERDUE" || (status == "DUE" && daysLeft <= 14) ? 1 : 0,
                     status == "OVERDUE" || daysLeft <= 7);
                record["vat"] = std::move(vat);
            }
            task("INVOICES_TO_CONFIRM", c.documents, c.oldDocuments > 0);
            task("BANK_TO_CHECK", c.bankLines, c.oldBankLines > 0);
            task("QUESTIONS_OPEN", c.questions, false);
            // An inactive business counts here even when its role gives full access.
            if (!active || access != "OK") ++noAccess;
            record["tasks"] = std::move(tasks);
            list.push_back(std::move(record));
        }
        return {{"asOf", today.iso()},
                {"totals",
                 {{"clients", clients.size()},
                  {"vatOverdue", overdue},
                  {"vatDueSoon", dueSoon},
                  {"openTasks", openTasks},
                  {"noAccess", noAccess}}},
                {"clients", list}};
    });
}

}  // namespace quorvel::service
