// The owner's home: the overview's figures agree with the books (bank and cash with the ledgers,
// profit this year with the profit and loss result of the trial balance, what is owed with the
// liability accounts), the due groups of hand-made books, the records export as a ZIP archive
// whose CSV totals agree with the books, the evidence upload's duplicate answer, and the smaller
// routes of the home screen.
#include "crypto.h"
#include "home.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

#include <zip.h>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// The same bytes are uploaded in several tests, so a service that keeps evidence by content sees
// every upload of kPdf as one file, and kPdf + "%" as a different one.
const std::string kPdf = "%PDF-1.7\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";
const auto kMay2026 = std::chrono::system_clock::from_time_t(1'778'407'200);  // 2026-05-10T10:00:00Z

// Yields 0 both when the member is missing and when it is not an integer, so a missing figure
// compares equal to a zero figure.
std::int64_t centsOf(const json& object, const char* key) {
    const json value = memberOf(object, key);
    return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

// The id of the first business the session can see, or 0 when the reply is not a non-empty array;
// a 0 leads later requests to "/organizations/0".
std::int64_t firstOrg(ServiceFixture& f, const std::string& token) {
    const Reply orgs = f.call("GET", "/organizations", nullptr, token);
    return orgs.body.is_array() && !orgs.body.empty() ? orgs.body[0].value("id", std::int64_t{0}) : 0;
}

// Closing balances of the trial balance from 1 January to `day`, by account code.
std::map<std::string, json> trialBalance(ServiceFixture& f, const std::string& base, const std::string& token,
                                         const std::string& day) {
    // The period starts on 1 January of the year in the first four characters of `day`, so
    // "2026-05-10" asks for 2026-01-01 up to 2026-05-10.
    const Reply tb = f.call("GET", base + "/books/trial-balance?from=" + day.substr(0, 4) + "-01-01&to=" + day, nullptr, token);
    std::map<std::string, json> out;
    // Accounts are keyed by their code; an account without a code is kept under "", and a later
    // account with the same code replaces an earlier one.
    for (const json& a : memberOf(tb.body, "accounts")) out[a.value("code", "")] = a;
    return out;
}

// Adds the closing balances of the given codes; a code not in the trial balance adds nothing, so
// an account never booked counts as 0.
std::int64_t closing(const std::map<std::string, json>& tb, std::initializer_list<const char*> codes) {
    std::int64_t sum = 0;
    for (const char* code : codes)
        if (const auto it = tb.find(code); it != tb.end()) sum += centsOf(it->second, "closingCents");
    return sum;
}

// One journal line in cents; the vatCode member is set only when a VAT code is given, so lines
// without VAT carry no such member.
json line(const std::string& code, std::int64_t debit, std::int64_t credit, const std::string& vat = {}) {
    json l = {{"code", code}, {"debitCents", debit}, {"creditCents", credit}};
    if (!vat.empty()) l["vatCode"] = vat;
    return l;
}

// A member of a business with a role, made directly in the store; the session token.
std::string addMember(ServiceFixture& f, const std::string& email, std::int64_t org, const std::string& role) {
    {
        std::lock_guard guard(f.service().lock());
        // The user is written straight into the store under the service's lock, with the shared
        // test password hashed by the same hashPassword the service uses, so signIn below can
        // succeed.
        f.service().store().prepare("INSERT INTO users(email, password_hash, user_kind, created_at) VALUES(?, ?, 'OWNER', ?)")
            .bind(1, email).bind(2, hashPassword(kPassword, 1000)).bind(3, f.service().nowIso())
            .run();
        // lastId() is read right after the users insert, so the membership row points at the user
        // just made; another insert in between would tie it to the wrong row.
        f.service().store().prepare("INSERT INTO memberships(user_id, org_id, role) VALUES(?, ?, ?)")
            .bind(1, f.service().store().lastId()).bind(2, org).bind(3, role)
            .run();
    }
    // The block above ends the guard first, so the lock is no longer held when signIn goes through
    // the service.
    return f.signIn(email);
}

// The files of a ZIP archive, read with libzip.
std::map<std::string, std::string> unzipped(const std::string& bytes) {
    std::map<std::string, std::string> files;
    zip_error_t error;
    zip_error_init(&error);
    // A freep of 0 leaves the bytes owned by the caller's string, which lives until this function
    // returns and is not freed by libzip.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // ZIP_CHECKCONS has libzip check the archive's consistency on open, so a broken archive gives
    // no files at all rather than partial ones.
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        // When opening fails the archive never took the source, so it is freed here; on success
        // zip_close below releases it along with the archive.
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return files;
    }
    // Each entry is read in full by its index; the map is keyed by the entry's name inside the
    // archive, such as "books/journal.csv".
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        std::string content(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        // A file that cannot be opened gives -1, which never equals the size, so that entry is
        // left out.
        const zip_int64_t n = file ? zip_fread(file, content.data(), st.size) : -1;
        if (file) zip_fclose(file);
        // Only entries read to their full stated size are kept; a short read drops the entry, and
        // a test that then calls files.at() on it fails.
        if (n == static_cast<zip_int64_t>(st.size)) files[st.name] = content;
    }
    // Closing the archive also releases the buffer source, so the error record is finished only
    // after it.
    zip_close(archive);
    zip_error_fini(&error);
    return files;
}

// The rows of a CSV file as the books write it; false when it breaks the format (BOM, quoted cells,
// ";" between them, a line feed after every line, no carriage return).
bool parseCsv(const std::string& file, std::vector<std::vector<std::string>>& rows) {
    // The three bytes are the UTF-8 byte order mark; a file without it, an empty file, a file not
    // ending in a line feed, or one holding any carriage return is rejected before parsing.
    if (file.rfind("\xEF\xBB\xBF", 0) != 0 || file.empty() || file.back() != '\n' || file.find('\r') != std::string::npos)
        return false;
    // Parsing starts past the three-byte mark; every row is then a run of quoted cells joined by
    // ";" and ended by a line feed.
    std::size_t i = 3;
    while (i < file.size()) {
        std::vector<std::string> row;
        while (true) {
            // Each cell must open with a quote, so an unquoted cell or an empty line (a line feed
            // where a cell should start) rejects the file.
            if (file[i] != '"') return false;
            std::string cell;
            ++i;
            while (i < file.size()) {
                if (file[i] == '"') {
                    // Inside a cell a doubled quote stands for one quote: the text "a ""b"""
                    // between the outer quotes reads back as a "b".
                    if (i + 1 < file.size() && file[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    break;
                }
                cell += file[i++];
            }
            // Running out of input before the closing quote means an unterminated cell, which
            // breaks the format.
            if (i >= file.size()) return false;
            ++i;  // closing quote
            row.push_back(cell);
            // After a cell only ";" (another cell follows) or a line feed (the row ends) is
            // accepted; anything else, such as a space, rejects the file.
            if (file[i] == ';') {
                ++i;
                continue;
            }
            if (file[i] == '\n') {
                ++i;
                break;
            }
            return false;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

// "-1234,05" → -123405; a cell that is no amount gives none.
std::optional<std::int64_t> amountCell(const std::string& cell) {
    // Only a comma followed by exactly two digits is an amount: "12,5" and "12" give none, "0,05"
    // gives 5.
    const auto comma = cell.find(',');
    // With "-1234,05" the comma is at 5 and the size is 8, so 8 - 5 = 3 passes.
    if (comma == std::string::npos || cell.size() - comma != 3) return std::nullopt;
    const bool negative = !cell.empty() && cell[0] == '-';
    const std::string euros = cell.substr(negative ? 1 : 0, comma - (negative ? 1 : 0));
    const std::string cents = cell.substr(comma + 1);
    if (euros.empty() || euros.find_first_not_of("0123456789") != std::string::npos ||
        cents.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // Worked through: euros "1234" and cents "05" give 1234 * 100 + 5 = 123405, negated to
    // -123405; a lone "-" before the comma leaves euros empty and was already refused.
    const std::int64_t value = std::stoll(euros) * 100 + std::stoll(cents);
    return negative ? -value : value;
}

// The index of the header cell with exactly this title, or -1 when no header cell matches.
int column(const std::vector<std::string>& header, const std::string& title) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == title) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Each slot builds its own ServiceFixture, so tests share no store; slots with a _data partner run
// once for each row added there.
class HomeTest : public QObject {
    Q_OBJECT

private slots:
    // The overview of seeded books against their trial balance and ledgers.
    void overviewAgreesWithBooks_data() {
        QTest::addColumn<QByteArray>("seedName");
        QTest::addColumn<QByteArray>("whoName");
        QTest::addColumn<bool>("pinned");
        // Only the small "test" books are pinned to the fixed clock; the demo rows run at the
        // service's own time, which is why asOf is compared with the service's day rather than a
        // fixed date.
        QTest::newRow("small books, May 2026") << QByteArray("test") << QByteArray("demo@quorvel.test") << true;
        QTest::newRow("a bakery's year") << QByteArray("demo") << QByteArray("demo@quorvel.test") << false;
        QTest::newRow("a partnership's year") << QByteArray("demo") << QByteArray("twee@quorvel.test") << false;
    }
    void overviewAgreesWithBooks() {
        QFETCH(QByteArray, seedName);
        const std::string seed = seedName.toStdString();
        QFETCH(QByteArray, whoName);
        const std::string who = whoName.toStdString();
        QFETCH(bool, pinned);
        ServiceFixture f(seed);
        // pinClock returns whether the clock was set; a failed pin stops the row before any figure
        // is compared.
        if (pinned) QVERIFY(f.pinClock(kMay2026));
        const std::string token = f.signIn(who);
        const std::string base = "/organizations/" + std::to_string(firstOrg(f, token));
        const Reply reply = f.call("GET", base + "/owner-overview", nullptr, token);
        QCOMPARE(reply.status, 200);
        const json& o = reply.body;
        const std::string asOf = o.value("asOf", "");
        // The overview must be dated to the service's current day, and that day is also the end of
        // the trial balance used for every comparison below.
        QCOMPARE(asOf, dayOf(f.service().now()).iso());
        // The trial balance runs from 1 January of asOf's year to asOf, the same period the
        // overview's year-to-date figures cover.
        const auto tb = trialBalance(f, base, token, asOf);

        QCOMPARE(centsOf(o, "bankCents"), closing(tb, {"1100"}));
        QCOMPARE(centsOf(o, "cashCents"), closing(tb, {"1000"}));
        QCOMPARE(centsOf(o, "bankAndCashCents"), closing(tb, {"1100", "1000"}));
        // Profit this year is the result of the profit and loss account for the year.
        std::int64_t result = 0;
        for (const auto& [code, a] : tb)
            if (a.value("kind", "") == "REVENUE" || a.value("kind", "") == "EXPENSE") result -= centsOf(a, "closingCents");
        QCOMPARE(centsOf(o, "preTaxProfitYearCents"), result);
        // A zero result would let the profit and reserve checks pass without checking anything, so
        // each seeded book must show a profit or a loss.
        QVERIFY(result != 0);
        // The reserve is 30% of a profit, truncated by integer division, and 0 for a loss: 10000
        // gives 3000, -50000 gives 0.
        QCOMPARE(centsOf(o, "taxReserveCents"), result > 0 ? result * 30 / 100 : 0);

        std::int64_t due = 0, suppliers = 0, vat = 0;
        for (const json& g : memberOf(o, "dueGroups")) {
            QVERIFY(centsOf(g, "cents") > 0);
            due += centsOf(g, "cents");
            const std::string key = g.value("key", "");
            if (key == "VAT") vat = centsOf(g, "cents");
            if (key == "STOCK_PURCHASES" || key == "OPERATING_BILLS" || key == "SUPPLIER_REVIEW") suppliers += centsOf(g, "cents");
        }
        QCOMPARE(centsOf(o, "knownDueCents"), due);
        // VAT owed is the credit on the VAT accounts, so their debit-positive closing is negated;
        // a net debit, meaning a refund, makes the VAT group 0 and it is then not listed at all.
        QCOMPARE(vat, std::max<std::int64_t>(0, -closing(tb, {"1510", "1511", "1512", "1520", "1530"})));
        QCOMPARE(suppliers, std::max<std::int64_t>(0, -closing(tb, {"1600"})));
        const json w = memberOf(o, "withdrawable");
        // Withdrawable is bank and cash less everything known to be owed and the tax reserve, and
        // may go below zero.
        QCOMPARE(centsOf(w, "netCents"), centsOf(o, "bankAndCashCents") - due - centsOf(o, "taxReserveCents"));
        QCOMPARE(centsOf(w, "knownDueCents"), due);
        QCOMPARE(centsOf(w, "bankAndCashCents"), centsOf(o, "bankAndCashCents"));
        // The counts of missing work only have to be integers here; their values depend on the
        // seed.
        QVERIFY(memberOf(memberOf(o, "missing"), "openBankLines").is_number_integer());
        QVERIFY(memberOf(memberOf(o, "missing"), "unreviewedDocuments").is_number_integer());
    }

    // Hand-made books of a new business: which groups are owed, and the withdrawable amount.
    void dueGroups_data() {
        QTest::addColumn<QByteArray>("entriesText");
        QTest::addColumn<QByteArray>("groupsText");  // {key: cents}
        QTest::addColumn<std::int64_t>("net");
        // Entries and expected groups pass through the data table as JSON text and are parsed
        // again in dueGroups.
        auto row = [](const char* name, const json& entries, const json& groups, std::int64_t net) {
            QTest::newRow(name) << QByteArray::fromStdString(entries.dump()) << QByteArray::fromStdString(groups.dump()) << net;
        };
        // With no bookings there is no group at all, not groups of 0, and nothing to withdraw.
        row("nothing booked", json::array(), json::object(), 0);
        // 1000.00 in the bank from the owner; a sale of 121.00 with VAT into the bank; 30% of the
        // profit of 100.00 is kept as the tax reserve.
        row("VAT on a sale",
            json{json{line("1100", 100000, 0), line("0520", 0, 100000)},
                 json{line("1100", 12100, 0), line("8000", 0, 10000, "S21"), line("1510", 0, 2100, "S21")}},
            json{{"VAT", 2100}}, 100000 + 12100 - 2100 - 3000);
        // A bill booked straight onto the payables account, without a purchase invoice record: the
        // books owe it, so it is listed as a supplier to check; the cost makes a loss, so no reserve.
        row("supplier debt to check, shortfall", json{json{line("4000", 50000, 0), line("1600", 0, 50000)}},
            json{{"SUPPLIER_REVIEW", 50000}}, -50000);
        // Input VAT larger than VAT due is a refund, not a debt; a customer's overpayment is owed back.
        row("VAT refund, customer overpaid",
            json{json{line("4300", 10000, 0), line("1520", 2100, 0, "INPUT"), line("1100", 0, 12100)},
                 json{line("1100", 30000, 0), line("1300", 0, 30000)}},
            json{{"CUSTOMER_REFUNDS", 30000}}, -12100 + 30000 - 30000);
    }
    void dueGroups() {
        QFETCH(QByteArray, entriesText);
        const json entries = json::parse(entriesText.toStdString());
        QFETCH(QByteArray, groupsText);
        const json groups = json::parse(groupsText.toStdString());
        QFETCH(std::int64_t, net);
        // The default seed is used; the business is made below by this user, so its books hold
        // only the entries of the row.
        ServiceFixture f;
        QVERIFY(f.pinClock(kMay2026));
        const std::string token = f.signIn("leeg@quorvel.test");
        // Creating the business answers 201 with its id in the body; that id is the base of every
        // request in this row.
        const Reply made = f.call("POST", "/organizations/request", {{"name", "Klusbedrijf Test"}, {"legalForm", "EENMANSZAAK"}}, token);
        QCOMPARE(made.status, 201);
        const std::string base = "/organizations/" + std::to_string(made.body.value("id", 0));
        for (const json& lines : entries) {
            // Every entry is dated 2026-04-01, inside the year of the pinned clock, so all of them
            // count toward this year's figures.
            const Reply posted = f.call("POST", base + "/books/journals", {{"date", "2026-04-01"}, {"memo", "test"}, {"lines", lines}}, token);
            QCOMPARE(posted.status, 201);
        }
        const Reply o = f.call("GET", base + "/owner-overview", nullptr, token);
        QCOMPARE(o.status, 200);
        json got = json::object();
        // Groups are gathered into a key-to-cents object so the whole set is compared at once: an
        // extra group, a missing one or a wrong amount all fail.
        for (const json& g : memberOf(o.body, "dueGroups")) got[g.value("key", "")] = centsOf(g, "cents");
        QCOMPARE_JSON(got, groups);
        QCOMPARE(centsOf(memberOf(o.body, "withdrawable"), "netCents"), net);
    }

    // An invoice booked with its purchase record is listed under its kind with its open amount;
    // a payment allocated to it takes it off.
    void openPurchaseInvoicesAreListed() {
        ServiceFixture f("demo");
        const std::string token = f.signIn("demo@quorvel.test");
        const std::string base = "/organizations/" + std::to_string(firstOrg(f, token));
        const Reply o = f.call("GET", base + "/owner-overview", nullptr, token);
        // The purchase invoices are only checked to answer 200; the list itself is not compared
        // with the group.
        const Reply invoices = f.call("GET", base + "/books/purchase-invoices?from=2000-01-01&to=" + o.body.value("asOf", ""), nullptr, token);
        QCOMPARE(invoices.status, 200);
        std::int64_t stockItems = 0;
        for (const json& g : memberOf(o.body, "dueGroups")) {
            if (g.value("key", "") != "STOCK_PURCHASES") continue;
            std::int64_t sum = 0;
            for (const json& item : memberOf(g, "items")) {
                QVERIFY(centsOf(item, "cents") > 0);
                QVERIFY(!item.value("supplier", "").empty());
                sum += centsOf(item, "cents");
                ++stockItems;
            }
            // The items of the stock purchases group must add up to the group's total, each item
            // being a positive open amount with a supplier name.
            QCOMPARE(sum, centsOf(g, "cents"));
        }
        // The demo seed must hold at least one open stock invoice, otherwise the loop above checks
        // nothing.
        QVERIFY(stockItems > 0);
    }

    // The export: a real ZIP whose books agree with the service's books, in the books' CSV form,
    // with the original documents.
    void exportZipAgreesWithBooks() {
        ServiceFixture f;
        QVERIFY(f.pinClock(kMay2026));
        const std::string token = f.signIn("demo@quorvel.test");
        const std::int64_t org = firstOrg(f, token);
        const std::string base = "/organizations/" + std::to_string(org);
        // A memo a spreadsheet would run as a formula, and one with quotes.
        QCOMPARE(f.call("POST", base + "/books/journals",
                        {{"date", "2026-05-02"}, {"memo", "=HYPERLINK(\"x\")"},
                         {"lines", {line("4300", 1234, 0), line("1100", 0, 1234)}}}, token).status, 201);
        QCOMPARE(f.call("POST", base + "/books/journals",
                        {{"date", "2026-05-03"}, {"memo", "Pen \"Luxe\"; blauw"},
                         {"lines", {line("4300", 505, 0), line("1000", 0, 505)}}}, token).status, 201);
        const Reply doc = f.upload(base + "/documents", token, "bon mei.pdf", kPdf);
        QCOMPARE(doc.status, 201);

        const Reply reply = f.call("GET", base + "/export.zip", nullptr, token);
        QCOMPARE(reply.status, 200);
        // The export must be served as a ZIP archive, not only have bytes that unzip.
        QCOMPARE(reply.header("Content-Type"), std::string("application/zip"));
        const auto files = unzipped(reply.raw);
        QVERIFY(!files.empty());
        // The uploaded document is stored under "documents/" as its id, a dash and the original
        // name, with its bytes unchanged.
        QCOMPARE(files.at("documents/" + std::to_string(doc.body.value("id", 0)) + "-bon mei.pdf"), kPdf);

        // The journal: every booked line once, debit and credit totals as the books have them.
        std::vector<std::vector<std::string>> journal;
        QVERIFY(parseCsv(files.at("books/journal.csv"), journal));
        // Columns are found by their header title, so the order of the columns in the export may
        // change without breaking the test.
        const int debitColumn = column(journal[0], "Debit"), creditColumn = column(journal[0], "Credit");
        const int memoColumn = column(journal[0], "Memo");
        QVERIFY(debitColumn >= 0 && creditColumn >= 0 && memoColumn >= 0);
        std::int64_t debit = 0, credit = 0;
        bool guarded = false, quoted = false;
        // Row 0 is the header and the last row is the total, so only the rows between them are
        // added.
        for (std::size_t i = 1; i + 1 < journal.size(); ++i) {
            // A cell that is no amount adds -1, which throws the sums off so that the comparisons
            // below cannot pass by chance on a well-formed file.
            debit += amountCell(journal[i][debitColumn]).value_or(-1);
            credit += amountCell(journal[i][creditColumn]).value_or(-1);
            // A memo starting with "=" must come out with a leading apostrophe so a spreadsheet
            // shows it as text, while the memo with quotes and ";" must come back unchanged after
            // unquoting.
            guarded |= journal[i][memoColumn] == "'=HYPERLINK(\"x\")";
            quoted |= journal[i][memoColumn] == "Pen \"Luxe\"; blauw";
        }
        QVERIFY(guarded);
        QVERIFY(quoted);
        QCOMPARE(journal.back()[0], std::string("Total"));
        QCOMPARE(amountCell(journal.back()[debitColumn]).value_or(-1), debit);
        QCOMPARE(debit, credit);
        std::int64_t booked = 0;
        // The pinned clock puts "now" in 2026, and the debits of 2025 and 2026 are added as the
        // booked total the journal must match.
        for (const std::string& year : {"2025", "2026"}) {
            const Reply tb = f.call("GET", base + "/books/trial-balance?from=" + year + "-01-01&to=" + year + "-12-31", nullptr, token);
            for (const json& a : memberOf(tb.body, "accounts")) booked += centsOf(a, "debitCents");
        }
        // Every booked line appears once in the journal, so its debit column must add up to the
        // debits of both years' trial balances.
        QCOMPARE(debit, booked);

        // The trial balance of this year: the same closing balances as the service's, summing to 0.
        std::vector<std::vector<std::string>> tbRows;
        QVERIFY(parseCsv(files.at("books/trial-balance-2026.csv"), tbRows));
        const auto tb = trialBalance(f, base, token, "2026-12-31");
        const int closingColumn = column(tbRows[0], "Closing");
        std::int64_t result = 0;
        // Again the header and the total row are skipped; column 0 holds the account code and
        // column 2 its kind, by fixed position.
        for (std::size_t i = 1; i + 1 < tbRows.size(); ++i) {
            const std::int64_t closingCents = amountCell(tbRows[i][closingColumn]).value_or(-1);
            // Each exported closing balance must equal the service's balance for the same code
            // over all of 2026.
            QCOMPARE(closingCents, closing(tb, {tbRows[i][0].c_str()}));
            // The same sign rule as in overviewAgreesWithBooks: subtracting the revenue and
            // expense closings gives the year's profit.
            if (tbRows[i][2] == "REVENUE" || tbRows[i][2] == "EXPENSE") result -= closingCents;
        }
        QCOMPARE(tbRows.back()[0], std::string("Total"));
        // Debit-positive closing balances of a balanced book add up to 0, so the total row of the
        // closing column must read "0,00".
        QCOMPARE(amountCell(tbRows.back()[closingColumn]).value_or(-1), std::int64_t{0});
        QCOMPARE(result, centsOf(f.call("GET", base + "/owner-overview", nullptr, token).body, "preTaxProfitYearCents"));
    }

    void csvCells_data() {
        QTest::addColumn<QByteArray>("textBytes");
        QTest::addColumn<QByteArray>("cellBytes");
        QTest::newRow("plain") << QByteArray("Huur") << QByteArray("\"Huur\"");
        QTest::newRow("quotes doubled") << QByteArray("a \"b\"") << QByteArray("\"a \"\"b\"\"\"");
        // Each of these leading characters would make a spreadsheet read the cell as a formula, so
        // the cell must start with an apostrophe inside its quotes.
        for (const char* lead : {"=", "+", "-", "@", "\t", "\r"})
            QTest::newRow(("formula " + std::to_string(lead[0])).c_str())
                << QByteArray(lead) + "1+1" << "\"'" + QByteArray(lead) + "1+1\"";
        QTest::newRow("inner formula sign kept") << QByteArray("a=b") << QByteArray("\"a=b\"");
        QTest::newRow("empty") << QByteArray() << QByteArray("\"\"");
    }
    void csvCells() {
        QFETCH(QByteArray, textBytes);
        const std::string text = textBytes.toStdString();
        QFETCH(QByteArray, cellBytes);
        const std::string cell = cellBytes.toStdString();
        // csvText always returns the quoted cell, so even empty text becomes two quotes.
        QCOMPARE(csvText(text), cell);
    }

    void csvAmounts() {
        // Amounts are written with a comma and exactly two cent digits, and a minus sign also for
        // amounts under one euro, as in -5 → "-0,05".
        QCOMPARE(csvAmount(-705), std::string("\"-7,05\""));
        QCOMPARE(csvAmount(100000), std::string("\"1000,00\""));
        QCOMPARE(csvAmount(-5), std::string("\"-0,05\""));
        // The most negative 64-bit value must be written in full, even though its negation does
        // not fit in the same type.
        QCOMPARE(csvAmount(std::numeric_limits<std::int64_t>::min()), std::string("\"-92233720368547758,08\""));
    }

    // Only the owner downloads the books.
    void exportIsForTheOwner() {
        ServiceFixture f;
        const std::string token = f.signIn("demo@quorvel.test");
        const std::int64_t org = firstOrg(f, token);
        const std::string manager = addMember(f, "beheerder-x@quorvel.test", org, "MANAGER");
        // A manager of the same business is refused with 403.
        QCOMPARE(f.call("GET", "/organizations/" + std::to_string(org) + "/export.zip", nullptr, manager).status, 403);
        // A user who is not a member of this business gets 404 instead, so the answer does not
        // show that the business exists.
        QCOMPARE(f.call("GET", "/organizations/" + std::to_string(org) + "/export.zip", nullptr, f.signIn("twee@quorvel.test")).status, 404);
    }

    // The same evidence file sent twice is kept once; the second answer says it is a duplicate.
    void evidenceDuplicate() {
        ServiceFixture f;
        const std::string token = f.signIn("demo@quorvel.test");
        const std::string base = "/organizations/" + std::to_string(firstOrg(f, token));
        const Reply first = f.upload(base + "/handover-evidence", token, "brief.pdf", kPdf, {{"kind", "TAX_LETTER"}, {"status", "UNKNOWN"}});
        QCOMPARE(first.status, 201);
        QCOMPARE_JSON(first.member("duplicate"), false);
        // Same bytes under another name: the answer is still 201, flagged as a duplicate and
        // pointing at the first record's id, so duplicates are found by content, not by name.
        const Reply again = f.upload(base + "/handover-evidence", token, "brief (1).pdf", kPdf, {{"kind", "TAX_LETTER"}, {"status", "UNKNOWN"}});
        QCOMPARE(again.status, 201);
        QCOMPARE_JSON(again.member("duplicate"), true);
        QCOMPARE_JSON(again.member("id"), first.member("id"));
        // One extra byte makes the content different, so this upload is new even though the rest
        // of the file is the same.
        const Reply other = f.upload(base + "/handover-evidence", token, "uittreksel.pdf", kPdf + "%", {{"kind", "KVK_EXTRACT"}});
        QCOMPARE(other.status, 201);
        QCOMPARE_JSON(other.member("duplicate"), false);
        // Three uploads leave two records, because the duplicate was not stored again.
        QCOMPARE(memberOf(f.call("GET", base + "/handover-evidence", nullptr, token).body, "items").size(), std::size_t{2});
    }

    void documentsListNewestFirst() {
        ServiceFixture f;
        const std::string token = f.signIn("demo@quorvel.test");
        const std::string base = "/organizations/" + std::to_string(firstOrg(f, token));
        QCOMPARE(f.upload(base + "/documents", token, "eerste.pdf", kPdf).status, 201);
        QCOMPARE(f.upload(base + "/documents", token, "tweede.pdf", kPdf).status, 201);
        const Reply list = f.call("GET", base + "/documents", nullptr, token);
        QCOMPARE(list.status, 200);
        // The default seed holds no documents, so the list has exactly the two uploaded here, the
        // later upload first.
        QCOMPARE(list.body.size(), std::size_t{2});
        QCOMPARE(list.body[0].value("original_name", ""), std::string("tweede.pdf"));
        // A newly uploaded document is already in the READY_FOR_REVIEW state when it is listed.
        QCOMPARE(list.body[0].value("ai_state", ""), std::string("READY_FOR_REVIEW"));
        QVERIFY(list.body[0].value("id", 0) > 0);
    }

    void adminFlagAndConnections() {
        ServiceFixture f("demo");
        const Reply admin = f.call("GET", "/admin/me", nullptr, f.signIn("demo@quorvel.test"));
        QCOMPARE_JSON(admin.member("admin"), false);
        // The operator's account has two-step sign-in on; its sign-in needs the code, so its session
        // is made here the way a finished second step makes it.
        std::string operatorToken;
        {
            std::lock_guard guard(f.service().lock());
            // The token handed to the service is random; only its SHA-256 is stored, next to the
            // SHA-256 of an unrelated random cookie value.
            operatorToken = randomHex(32);
            // The session is made for the operator's user through a SELECT by email, valid from
            // the service's now for one hour, so it has not expired when used below.
            f.service().store()
                .prepare("INSERT INTO sessions(user_id, cookie_hash, token_hash, created_at, expires_at) "
                         "SELECT id, ?, ?, ?, ? FROM users WHERE email = 'admin@quorvel.test'")
                .bind(1, sha256Hex(randomHex(32))).bind(2, sha256Hex(operatorToken)).bind(3, f.service().nowIso())
                .bind(4, isoTime(f.service().now() + std::chrono::hours(1)))
                .run();
        }
        // The same route answers admin: true for the operator's session and false for the demo
        // owner.
        QCOMPARE_JSON(f.call("GET", "/admin/me", nullptr, operatorToken).member("admin"), true);

        const std::string token = f.signIn("demo@quorvel.test");
        const std::int64_t org = firstOrg(f, token);
        const Reply connections = f.call("GET", "/organizations/" + std::to_string(org) + "/connections", nullptr, token);
        QCOMPARE(connections.status, 200);
        // The connections reply must list bank providers as an array, whatever that array holds.
        QVERIFY(memberOf(memberOf(connections.member("available"), "bank"), "providers").is_array());
    }

    void deletionRequest() {
        ServiceFixture f;
        const std::string token = f.signIn("demo@quorvel.test");
        // A request without the confirm flag is refused with 400 before any deletion request
        // exists.
        QCOMPARE(f.call("POST", "/auth/account-deletion-requests", json::object(), token).status, 400);
        const Reply first = f.call("POST", "/auth/account-deletion-requests", {{"confirm", true}}, token);
        QCOMPARE(first.status, 201);
        QVERIFY(first.member("id").is_number_integer());
        // Asked again while open: the same request.
        QCOMPARE_JSON(f.call("POST", "/auth/account-deletion-requests", {{"confirm", true}}, token).member("id"), first.member("id"));
        // Without a session token the route answers 401.
        QCOMPARE(f.call("POST", "/auth/account-deletion-requests", {{"confirm", true}}).status, 401);
    }

    // The demo data holds a business of each form the home screen tells apart.
    void demoBusinessesOfEachForm_data() {
        QTest::addColumn<QByteArray>("whoName");
        QTest::addColumn<QByteArray>("legalFormName");
        QTest::newRow("sole proprietorship") << QByteArray("demo@quorvel.test") << QByteArray("EENMANSZAAK");
        QTest::newRow("partnership") << QByteArray("twee@quorvel.test") << QByteArray("VOF");
        QTest::newRow("personal workspace") << QByteArray("admin@quorvel.test") << QByteArray("PERSONAL_PILOT");
    }
    void demoBusinessesOfEachForm() {
        QFETCH(QByteArray, whoName);
        const std::string who = whoName.toStdString();
        QFETCH(QByteArray, legalFormName);
        const std::string legalForm = legalFormName.toStdString();
        ServiceFixture f("demo");
        // The guard is held for the rest of the slot, so the query runs under the service's lock.
        std::lock_guard guard(f.service().lock());
        auto row = f.service().store().prepare("SELECT COUNT(*) FROM memberships m JOIN users u ON u.id = m.user_id "
                                               "JOIN organizations o ON o.id = m.org_id "
                                               "WHERE u.email = ? AND o.legal_form = ? AND m.role = 'OWNER'");
        row.bind(1, who).bind(2, legalForm);
        // COUNT(*) always gives one row, so step() only confirms the query ran; the real check is
        // that the count is at least one.
        QVERIFY(row.step());
        QVERIFY(row.integer(0) >= 1);
    }
};

// Runs the test object without a GUI application, as the service tests need no windows.
QTEST_GUILESS_MAIN(HomeTest)
#include "tst_home.moc"
