// The export of a business's records: every book as a CSV file in the format of the books' own CSV
// export (UTF-8 with a byte-order mark, ";" between cells, every cell in double quotes, amounts with
// a decimal comma, a line feed after every line), and the original documents and handover evidence
// as they were received, in one ZIP archive made with libzip.
#include "home.h"

#include <zip.h>

#include <deque>
#include <memory>

namespace quorvel::service {

std::string csvText(const std::string& text) {
    std::string out = "\"";
    // A cell that a spreadsheet would read as a formula is kept as text.
    if (!text.empty() && std::string("=+-@\t\r").find(text.front()) != std::string::npos) out += '\'';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

std::string csvAmount(std::int64_t cents) {
    const bool negative = cents < 0;
    // Written from the magnitude as unsigned, so that the smallest 64-bit value has no overflow.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    std::string fraction = std::to_string(magnitude % 100);
    if (fraction.size() < 2) fraction.insert(0, "0");
    return std::string("\"") + (negative ? "-" : "") + std::to_string(magnitude / 100) + "," + fraction + "\"";
}

namespace {

class CsvFile {
public:
    CsvFile() : out_("\xEF\xBB\xBF") {}
    CsvFile& text(const std::string& value) { return cell(csvText(value)); }
    CsvFile& amount(std::int64_t cents) { return cell(csvAmount(cents)); }
    CsvFile& number(std::int64_t value) { return cell("\"" + std::to_string(value) + "\""); }
    CsvFile& row(std::initializer_list<const char*> titles) {
        for (const char* title : titles) text(title);
        return end();
    }
    CsvFile& end() {
        out_ += '\n';
        first_ = true;
        return *this;
    }
    std::string take() { return std::move(out_); }

private:
    CsvFile& cell(const std::string& quoted) {
        if (!first_) out_ += ';';
        first_ = false;
        out_ += quoted;
        return *this;
    }
    std::string out_;
    bool first_ = true;
};

std::string optional(Stmt& row, int column) { return row.isNull(column) ? std::string() : row.text(column); }

std::string accountsFile(Store& db, std::int64_t org) {
    CsvFile csv;
    csv.row({"Code", "Name", "Kind", "Purpose"});
    auto rows = db.prepare("SELECT code, name_nl, kind, COALESCE(purpose, '') FROM accounts WHERE org_id = ? ORDER BY code");
    rows.bind(1, org);
    while (rows.step()) csv.text(rows.text(0)).text(rows.text(1)).text(rows.text(2)).text(rows.text(3)).end();
    return csv.take();
}

// Every line of every booked entry (drafts are no part of the books), with a total row.
std::string journalFile(Store& db, std::int64_t org) {
    CsvFile csv;
    csv.row({"Date", "Entry", "Status", "Source", "Memo", "Account", "Account name", "Debit", "Credit", "VAT code"});
    auto rows = db.prepare("SELECT e.entry_date, e.id, e.status, e.source, COALESCE(l.memo, e.memo), a.code, a.name_nl, "
                           "l.debit_cents, l.credit_cents, l.vat_code FROM journal_entries e "
                           "JOIN journal_lines l ON l.entry_id = e.id JOIN accounts a ON a.id = l.account_id "
                           "WHERE e.org_id = ? AND e.status <> 'DRAFT' ORDER BY e.entry_date, e.id, l.id");
    rows.bind(1, org);
    std::int64_t debit = 0, credit = 0;
    while (rows.step()) {
        debit += rows.integer(7);
        credit += rows.integer(8);
        csv.text(rows.text(0)).number(rows.integer(1)).text(rows.text(2)).text(optional(rows, 3)).text(optional(rows, 4))
            .text(rows.text(5)).text(rows.text(6)).amount(rows.integer(7)).amount(rows.integer(8))
            .text(optional(rows, 9)).end();
    }
    csv.text("Total").text("").text("").text("").text("").text("").text("").amount(debit).amount(credit).text("").end();
    return csv.take();
}

// The trial balance of one financial year (1 January to 31 December): balance accounts open with
// everything booked before the year, the equity account with purpose RESULT_CARRIED also with the
// results of earlier years; revenue and expense accounts open at 0.
std::string trialBalanceFile(Store& db, std::int64_t org, int year) {
    const std::string from = Day{year, 1, 1}.iso(), to = Day{year, 12, 31}.iso();
    std::int64_t carried = 0;
    {
        auto row = db.prepare("SELECT COALESCE(SUM(l.debit_cents - l.credit_cents), 0) FROM journal_lines l "
                              "JOIN accounts a ON a.id = l.account_id WHERE l.org_id = ? AND l.booked = 1 "
                              "AND l.entry_date < ? AND a.kind IN ('REVENUE', 'EXPENSE')");
        row.bind(1, org).bind(2, from);
        row.step();
        carried = row.integer(0);
    }
    auto rows = db.prepare(
        "WITH m AS (SELECT account_id, "
        "SUM(CASE WHEN entry_date < ?1 THEN debit_cents - credit_cents ELSE 0 END) AS before, "
        "SUM(CASE WHEN entry_date >= ?1 THEN debit_cents ELSE 0 END) AS debit, "
        "SUM(CASE WHEN entry_date >= ?1 THEN credit_cents ELSE 0 END) AS credit "
        "FROM journal_lines WHERE org_id = ?3 AND booked = 1 AND entry_date <= ?2 GROUP BY account_id) "
        "SELECT a.code, a.name_nl, a.kind, COALESCE(a.purpose, ''), COALESCE(m.before, 0), COALESCE(m.debit, 0), "
        "COALESCE(m.credit, 0) FROM accounts a LEFT JOIN m ON m.account_id = a.id WHERE a.org_id = ?3 ORDER BY a.code");
    rows.bind(1, from).bind(2, to).bind(3, org);
    CsvFile csv;
    csv.row({"Code", "Name", "Kind", "Opening", "Debit", "Credit", "Closing"});
    std::int64_t opening = 0, debit = 0, credit = 0;
    while (rows.step()) {
        const std::string kind = rows.text(2);
        std::int64_t open = kind == "REVENUE" || kind == "EXPENSE" ? 0 : rows.integer(4);
        if (rows.text(3) == "RESULT_CARRIED") open += carried;
        const std::int64_t d = rows.integer(5), c = rows.integer(6);
        if (open == 0 && d == 0 && c == 0) continue;
        opening += open;
        debit += d;
        credit += c;
        csv.text(rows.text(0)).text(rows.text(1)).text(kind).amount(open).amount(d).amount(c).amount(open + d - c).end();
    }
    csv.text("Total").text("").text("").amount(opening).amount(debit).amount(credit).amount(opening + debit - credit).end();
    return csv.take();
}

std::string purchaseInvoicesFile(Store& db, std::int64_t org) {
    CsvFile csv;
    csv.row({"Date", "Supplier", "Invoice number", "Net", "VAT", "Gross", "Credited", "Entry", "Document"});
    // The booked invoices, as the purchases book lists them: a draft waiting for approval is no part of the books.
    auto rows = db.prepare("SELECT p.invoice_date, p.supplier, p.invoice_number, p.net_cents, p.vat_cents, p.gross_cents, "
                           "p.credited_cents, p.entry_id, p.document_id FROM purchase_invoices p "
                           "JOIN journal_entries e ON e.id = p.entry_id WHERE p.org_id = ? AND e.status <> 'DRAFT' "
                           "ORDER BY p.invoice_date, p.id");
    rows.bind(1, org);
    while (rows.step()) {
        csv.text(rows.text(0)).text(rows.text(1)).text(rows.text(2)).amount(rows.integer(3)).amount(rows.integer(4))
            .amount(rows.integer(5)).amount(rows.integer(6)).number(rows.integer(7)).text(optional(rows, 8)).end();
    }
    return csv.take();
}

std::string bankLinesFile(Store& db, std::int64_t org) {
    CsvFile csv;
    csv.row({"Date", "Counterparty", "Description", "Amount", "Status", "Entry"});
    auto rows = db.prepare("SELECT booking_date, counterparty, description, amount_cents, status, entry_id "
                           "FROM bank_lines WHERE org_id = ? ORDER BY booking_date, id");
    rows.bind(1, org);
    while (rows.step()) {
        csv.text(rows.text(0)).text(rows.text(1)).text(rows.text(2)).amount(rows.integer(3)).text(rows.text(4))
            .text(optional(rows, 5)).end();
    }
    return csv.take();
}

std::string salesDaysFile(Store& db, std::int64_t org) {
    CsvFile csv;
    csv.row({"Date", "Source", "Gross 9%", "Gross 21%", "VAT 9%", "VAT 21%", "Cash", "Card", "Online"});
    auto rows = db.prepare("SELECT sales_date, source, gross_9_cents, gross_21_cents, vat_9_cents, vat_21_cents, "
                           "cash_cents, card_cents, online_cents FROM sales_days WHERE org_id = ? ORDER BY sales_date, id");
    rows.bind(1, org);
    while (rows.step()) {
        csv.text(rows.text(0)).text(rows.text(1));
        for (int c = 2; c <= 8; ++c) csv.amount(rows.integer(c));
        csv.end();
    }
    return csv.take();
}

struct ZipError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Builds an archive in memory. libzip reads the added buffers only when the archive is closed, so
// they are kept here until then.
class ZipWriter {
public:
    ZipWriter() {
        zip_error_init(&error_);
        source_ = zip_source_buffer_create(nullptr, 0, 0, &error_);
        if (!source_) throw ZipError("zip buffer");
        archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error_);
        if (!archive_) {
            zip_source_free(source_);
            throw ZipError("zip open");
        }
        zip_source_keep(source_);  // stays readable after the archive is closed
    }
    ~ZipWriter() {
        if (archive_) zip_discard(archive_);
        zip_source_free(source_);
        zip_error_fini(&error_);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void add(const std::string& name, std::string data) {
        const std::string& kept = data_.emplace_back(std::move(data));
        zip_source_t* part = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
        if (!part) throw ZipError("zip source");
        if (zip_file_add(archive_, name.c_str(), part, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(part);
            throw ZipError("zip add");
        }
    }

    std::string finish() {
        zip_t* archive = archive_;
        archive_ = nullptr;
        if (zip_close(archive) < 0) {
            zip_discard(archive);
            throw ZipError("zip close");
        }
        if (zip_source_open(source_) < 0) throw ZipError("zip reopen");
        std::string out;
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_source_read(source_, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
        zip_source_close(source_);
        if (n < 0) throw ZipError("zip read");
        return out;
    }

private:
    zip_error_t error_;
    zip_source_t* source_ = nullptr;
    zip_t* archive_ = nullptr;
    std::deque<std::string> data_;
};

}  // namespace

// books/accounts.csv, books/journal.csv, books/trial-balance-YYYY.csv (each year with booked lines,
// and the current one), books/purchase-invoices.csv, books/bank-lines.csv, books/sales-days.csv;
// documents/{id}-{file name} and evidence/{id}-{file name} with the original bytes. The stored file
// names are base names already; the id in front keeps two files of the same name apart.
std::string exportArchive(Store& db, std::int64_t org, const Day& today) {
    ZipWriter zip;
    zip.add("books/accounts.csv", accountsFile(db, org));
    zip.add("books/journal.csv", journalFile(db, org));
    std::set<int> years = {today.year};
    {
        auto rows = db.prepare("SELECT DISTINCT CAST(substr(entry_date, 1, 4) AS INTEGER) FROM journal_lines "
                               "WHERE org_id = ? AND booked = 1");
        rows.bind(1, org);
        while (rows.step()) years.insert(static_cast<int>(rows.integer(0)));
    }
    for (int year : years) zip.add("books/trial-balance-" + std::to_string(year) + ".csv", trialBalanceFile(db, org, year));
    zip.add("books/purchase-invoices.csv", purchaseInvoicesFile(db, org));
    zip.add("books/bank-lines.csv", bankLinesFile(db, org));
    zip.add("books/sales-days.csv", salesDaysFile(db, org));
    {
        auto rows = db.prepare("SELECT id, file_name, content FROM documents WHERE org_id = ? ORDER BY id");
        rows.bind(1, org);
        while (rows.step()) zip.add("documents/" + std::to_string(rows.integer(0)) + "-" + rows.text(1), rows.blob(2));
    }
    {
        auto rows = db.prepare("SELECT id, file_name, content FROM handover_evidence WHERE org_id = ? ORDER BY id");
        rows.bind(1, org);
        while (rows.step()) zip.add("evidence/" + std::to_string(rows.integer(0)) + "-" + rows.text(1), rows.blob(2));
    }
    return zip.finish();
}

}  // namespace quorvel::service
