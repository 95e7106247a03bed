/*
 * Takes one uploaded file and files it by its content. PDF and image files with a "Soort:" label
 * other than the four content kinds are stored as evidence letters. Read invoices and receipts
 * become documents, and read sales reports or payouts also produce a sales statement. CSV text is
 * recognised by its headers as a bank statement, a wage list or a sales export, and anything else
 * is kept as OTHER evidence. A ZIP is checked and unpacked as a whole and each entry is sorted on
 * its own; ZIPs with more than kZipInlineEntries entries are sorted on a background thread that
 * records its outcome in smart_uploads, which GET /smart-uploads/{upload} reads back, and
 * finishSmartUploads joins those threads.
 */
#include "smart_upload.h"

#include "core/file_rules.h"
#include "crypto.h"
#include "questions.h"
#include "reading.h"
#include "review.h"
#include "sales_statements.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <thread>

namespace quorvel::service {

namespace {

// ---------------------------------------------------------------------------------------------
// Small text helpers

// A cell without blanks, line ends and quotes around it.
std::string trimmedCell(const std::string& s) {
    // Quote characters count as padding too, so "\"12,50\" " gives "12,50"; a cell made only of
    // padding gives "".
    const auto first = s.find_first_not_of(" \t\r\n\"");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n\"") - first + 1);
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127; only ASCII letters
// change.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Only a base name is kept: a file name never reaches a path.
std::string baseName(std::string name) {
    // Takes the part after the last "/" or "\", drops control bytes, and turns "", "." and ".."
    // into "file". A name over 200 bytes keeps its last 200, so the extension survives.
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    std::string out;
    for (unsigned char c : name)
        if (c >= 32 && c != 127) out.push_back(static_cast<char>(c));
    if (out.empty() || out == "." || out == "..") out = "file";
    if (out.size() > 200) out = out.substr(out.size() - 200);
    return out;
}

// The value printed after `label` on a text line of the file (up to ")" or a control byte).
std::vector<std::string> printedAll(const std::string& bytes, const std::string& label) {
    // The search resumes one byte after each hit, so every occurrence is tried, including labels
    // inside earlier values.
    std::vector<std::string> out;
    for (std::size_t at = bytes.find(label); at != std::string::npos; at = bytes.find(label, at + 1)) {
        // The label starts a line: at the file's start or after "(" or a control byte.
        if (at > 0 && bytes[at - 1] != '(' && static_cast<unsigned char>(bytes[at - 1]) >= 32) continue;
        std::size_t end = at + label.size();
        while (end < bytes.size() && bytes[end] != ')' && static_cast<unsigned char>(bytes[end]) >= 32) ++end;
        const std::string value = trimmedCell(bytes.substr(at + label.size(), end - at - label.size()));
        // Empty values and values over 200 bytes are skipped rather than truncated.
        if (!value.empty() && value.size() <= 200) out.push_back(value);
    }
    return out;
}
std::optional<std::string> printed(const std::string& bytes, const std::string& label) {
    // The first acceptable occurrence in file order, or none.
    auto all = printedAll(bytes, label);
    return all.empty() ? std::nullopt : std::optional<std::string>(all.front());
}

// A day written as YYYY-MM-DD, DD-MM-YYYY, DD/MM/YYYY or YYYYMMDD; none otherwise.
std::optional<Day> dayFrom(const std::string& text) {
    // Eight digits are first split into year, month and day: "20240315" becomes "2024-03-15".
    std::string t = trimmedCell(text);
    if (t.size() == 8 && t.find_first_not_of("0123456789") == std::string::npos)
        t = t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2);
    // Separators at positions 2 and 5 mean day first: "15/03/2024" becomes "2024-03-15". ISO text
    // has its separators at 4 and 7, so it passes through unchanged, and parseDay decides
    // validity.
    if (t.size() == 10 && (t[2] == '-' || t[2] == '/') && (t[5] == '-' || t[5] == '/'))
        t = t.substr(6, 4) + "-" + t.substr(3, 2) + "-" + t.substr(0, 2);
    return parseDay(t);
}

// An amount as a bank or till writes it: "-12,50", "12.50", "1.234,56", "1,234.56"; cents.
std::optional<std::int64_t> amountFrom(const std::string& text) {
    // A leading "+" is dropped. When both separators appear, the one written last is the decimal
    // mark and the other is removed: "1.234,56" becomes "1234,56", and "1,234.56" becomes
    // "1234.56". With only one separator the text goes to parseDecimalCents as it is.
    std::string t = trimmedCell(text);
    if (t.rfind("+", 0) == 0) t = t.substr(1);
    const auto comma = t.rfind(','), dot = t.rfind('.');
    if (comma != std::string::npos && dot != std::string::npos) {
        const char thousands = comma > dot ? '.' : ',';
        t.erase(std::remove(t.begin(), t.end(), thousands), t.end());
    }
    return parseDecimalCents(t, true, true);
}

// ---------------------------------------------------------------------------------------------
// CSV

std::vector<std::string> csvFields(const std::string& line, char delimiter) {
    // Starts with one empty field, so a line without delimiters gives one field. A delimiter
    // inside quotes is kept, and a doubled quote inside quotes gives one quote: a;"b;c";d gives a,
    // b;c, d.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back().push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back().push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == delimiter) {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    // Trimming also strips quote characters left at either end of a field's value.
    for (auto& f : fields) f = trimmedCell(f);
    return fields;
}

// Headers are keyed in lower case; a repeated header keeps its first column, because emplace does
// not overwrite.
struct Table {
    std::map<std::string, std::size_t> columns;  // lower-case header -> index
    std::vector<std::vector<std::string>> rows;

    bool has(const std::string& column) const { return columns.count(column) != 0; }
    std::string at(const std::vector<std::string>& row, const std::string& column) const {
        const auto it = columns.find(column);
        // A missing column, or a row shorter than the header, reads as "".
        return it != columns.end() && it->second < row.size() ? row[it->second] : std::string();
    }
};

// A table of at least a header and one row, split on the delimiter its header uses most; none for
// anything that is no such table.
std::optional<Table> csvTable(const std::string& text) {
    // Lines split on "\n" with a trailing "\r" removed. Blank lines are skipped, so a header plus
    // one row means at least two non-blank lines.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!trimmedCell(line).empty()) lines.push_back(line);
        start = end + 1;
    }
    if (lines.size() < 2) return std::nullopt;
    std::string header = lines[0];
    // Only the header can carry the UTF-8 byte order mark, which would otherwise stick to the
    // first column name.
    if (header.rfind("\xEF\xBB\xBF", 0) == 0) header = header.substr(3);
    char delimiter = ',';
    std::size_t most = 0;
    // A delimiter must beat the current count strictly, so ties go to the earlier of ";", tab and
    // ",". For example, "a;b,c,d" splits on "," (two against one), while "a;b,c" splits on ";".
    for (const char d : {';', '\t', ','}) {
        const auto n = static_cast<std::size_t>(std::count(header.begin(), header.end(), d));
        if (n > most) {
            most = n;
            delimiter = d;
        }
    }
    // A header with no delimiter at all is a single column and is not taken as a table.
    if (most == 0) return std::nullopt;
    Table table;
    const auto names = csvFields(header, delimiter);
    for (std::size_t i = 0; i < names.size(); ++i) table.columns.emplace(lower(names[i]), i);
    for (std::size_t i = 1; i < lines.size(); ++i) table.rows.push_back(csvFields(lines[i], delimiter));
    return table;
}

// ---------------------------------------------------------------------------------------------
// Filing

struct Sorter {
    // Every row a sort writes uses this business, this uploader (which may be absent) and the
    // timestamp text `now`; `today` is passed to readDocument.
    Store& db;
    std::int64_t org;
    std::optional<std::int64_t> user;
    std::string now;
    Day today;

    // A file already held for this business, matched by hash or, for rows stored without a hash,
    // by equal size and bytes, is not stored again. Its existing id comes back with duplicate
    // true.
    json evidence(const std::string& kind, const std::string& name, const std::string& mime, const std::string& bytes) {
        const std::string hash = sha256Hex(bytes);
        {
            auto same = db.prepare("SELECT id FROM handover_evidence WHERE org_id = ? AND (content_hash = ? OR "
                                   "(content_hash IS NULL AND size = ? AND content = ?)) ORDER BY id LIMIT 1");
            same.bind(1, org).bind(2, hash).bind(3, static_cast<std::int64_t>(bytes.size())).bindBlob(4, bytes);
            if (same.step()) return {{"evidenceId", std::to_string(same.integer(0))}, {"duplicate", true}};
        }
        db.prepare("INSERT INTO handover_evidence(org_id, kind, status, file_name, mime, size, content, created_at, content_hash) "
                   "VALUES(?, ?, 'RECEIVED', ?, ?, ?, ?, ?, ?)")
            .bind(1, org).bind(2, kind).bind(3, name).bind(4, mime).bind(5, static_cast<std::int64_t>(bytes.size()))
            .bindBlob(6, bytes).bind(7, now).bind(8, hash)
            .run();
        return {{"evidenceId", std::to_string(db.lastId())}, {"duplicate", false}};
    }

    // Unlike evidence, documents are not deduplicated: each call inserts a RECEIVED upload row and
    // returns its id.
    std::int64_t document(const std::string& name, const std::string& mime, const std::string& bytes) {
        db.prepare("INSERT INTO documents(org_id, uploaded_by, workflow, file_name, mime, size, content, status, created_at) "
                   "VALUES(?, ?, 'upload', ?, ?, ?, ?, 'RECEIVED', ?)")
            .bind(1, org).bind(2, user).bind(3, name).bind(4, mime).bind(5, static_cast<std::int64_t>(bytes.size()))
            .bindBlob(6, bytes).bind(7, now)
            .run();
        return db.lastId();
    }

    // Routes to EVIDENCE and adds evidenceId and duplicate from evidence().
    json filed(const std::string& kind, const std::string& name, const std::string& mime, const std::string& bytes) {
        json result = {{"route", "EVIDENCE"}, {"evidenceKind", kind}};
        result.update(evidence(kind, name, mime, bytes));
        return result;
    }

    // A letter, return, extract or payslip labelled with its kind.
    json letter(const std::string& kindText, const std::string& name, const std::string& mime, const std::string& bytes) {
        // Maps the printed "Soort:" label to an evidence kind. An unknown label is filed as OTHER
        // but still gives the title fallback below.
        static const std::map<std::string, std::string> kinds = {
            {"Belastingbrief", "TAX_LETTER"},   {"Aanslag", "TAX_LETTER"},       {"Btw-aangifte", "VAT_RETURN"},
            {"Betalingsbewijs btw", "VAT_RECEIPT"}, {"Loonaangifte", "PAYROLL_RETURN"}, {"Loonstrook", "PAYROLL"},
            {"KVK-uittreksel", "KVK_EXTRACT"},  {"Rekeningafschrift", "BANK_STATEMENT"}, {"Contract", "CONTRACT"}};
        const auto it = kinds.find(kindText);
        const std::string kind = it == kinds.end() ? "OTHER" : it->second;
        json result = filed(kind, name, mime, bytes);
        json sort = {{"title", printed(bytes, "Titel:").value_or(kindText)}};
        const auto from = dayFrom(printed(bytes, "Periode van:").value_or(""));
        const auto to = dayFrom(printed(bytes, "Periode tot en met:").value_or(""));
        // A period is reported only when both ends parse as days.
        if (from && to) {
            sort["periodStart"] = from->iso();
            sort["periodEnd"] = to->iso();
        }
        // A due date is looked for only when an amount due was read.
        if (const auto due = amountFrom(printed(bytes, "Te betalen:").value_or(""))) {
            sort["amountDue"] = decimalText(*due);
            if (const auto by = dayFrom(printed(bytes, "Uiterlijk betalen:").value_or(""))) sort["dueDate"] = by->iso();
        }
        result["sort"] = sort;
        // A file seen before returns its sort data but fills in no choices and opens no questions
        // a second time.
        if (result.value("duplicate", false)) return result;
        json filledIn = json::array();
        // Printed registration values overwrite the business's stored choice through choose's
        // upsert.
        if (const auto number = printed(bytes, "Loonheffingennummer:")) {
            choose("WAGE_TAX_NUMBER", *number);
            filledIn.push_back("WAGE_TAX_NUMBER");
        }
        if (const auto period = printed(bytes, "Aangiftetijdvak:")) {
            choose("VAT_PERIOD", *period);
            filledIn.push_back("VAT_PERIOD");
        }
        result["filled"] = filledIn;
        // Partners named on the extract are compared with stored partner names by exact text. A
        // question opens only when at least one is new, and it carries all names plus the new
        // ones.
        if (kind == "KVK_EXTRACT") {
            const auto names = printedAll(bytes, "Vennoot:");
            if (!names.empty()) {
                std::set<std::string> known;
                auto rows = db.prepare("SELECT name FROM partners WHERE org_id = ?");
                rows.bind(1, org);
                while (rows.step()) known.insert(rows.text(0));
                json all = json::array(), fresh = json::array();
                for (const auto& n : names) {
                    all.push_back(n);
                    if (!known.count(n)) fresh.push_back(n);
                }
                result["partners"] = all;
                if (!fresh.empty())
                    openQuestion(db, org, "KVK_PARTNERS", {{"names", all}, {"newNames", fresh}}, json::array({"ADD", "IGNORE"}),
                                 false, now);
            }
        }
        if (kind == "PAYROLL") {
            const std::string person = printed(bytes, "Naam:").value_or("");
            // "Maand:" is expected as year and month: "2024-03" plus "-01" parses as 2024-03-01
            // and yields month "2024-03".
            const auto month = dayFrom(printed(bytes, "Maand:").value_or("") + "-01");
            const auto net = amountFrom(printed(bytes, "Netto:").value_or(""));
            // A payslip feeds the wage question only with a name, a month and a positive net
            // amount, as a one-person, one-month list.
            if (!person.empty() && month && net && *net > 0) {
                result["wageList"] = {{"people", 1}, {"months", 1}};
                wageQuestion(name, {{person, month->iso().substr(0, 7), decimalText(*net), std::nullopt}});
            }
        }
        return result;
    }

    // One stored value per business and topic; the latest call wins and updates chosen_at.
    void choose(const std::string& topic, const std::string& value) {
        db.prepare("INSERT INTO business_choices(org_id, topic, value, chosen_at) VALUES(?,?,?,?) "
                   "ON CONFLICT(org_id, topic) DO UPDATE SET value = excluded.value, chosen_at = excluded.chosen_at")
            .bind(1, org).bind(2, topic).bind(3, value).bind(4, now)
            .run();
    }

    struct WageRow {
        std::string name, month, net;
        // Set only when the row has no net amount; wageQuestion sends net in preference to hours.
        std::optional<double> hours;
    };

    // A WAGE_LIST question for the rows: per month, with the employees already known and whether the
    // month's wages are booked. Gives the number of people and months.
    std::pair<std::size_t, std::size_t> wageQuestion(const std::string& source, const std::vector<WageRow>& rows) {
        // Known employees are matched by exact name. A name not on record is listed in newPeople
        // once, however many of its rows appear, because the check runs before the name joins
        // `people`.
        std::map<std::string, std::int64_t> employees;
        {
            auto known = db.prepare("SELECT name, id FROM employees WHERE org_id = ?");
            known.bind(1, org);
            while (known.step()) employees.emplace(known.text(0), known.integer(1));
        }
        // Keys are "YYYY-MM", so the std::map yields the months in date order in the question.
        std::map<std::string, json> months;
        std::set<std::string> people;
        json fresh = json::array();
        for (const WageRow& row : rows) {
            json out = {{"name", row.name}};
            if (const auto it = employees.find(row.name); it != employees.end()) out["employeeId"] = std::to_string(it->second);
            else if (!people.count(row.name)) fresh.push_back(row.name);
            if (!row.net.empty()) out["net"] = row.net;
            else if (row.hours) out["hours"] = *row.hours;
            people.insert(row.name);
            months[row.month].push_back(out);
        }
        json list = json::array();
        for (auto& [month, monthRows] : months) {
            // A month counts as booked when a POSTED payroll entry has memo "Lonen " plus that
            // month, for example "Lonen 2024-03".
            auto booked = db.prepare("SELECT 1 FROM journal_entries WHERE org_id = ? AND source = 'PAYROLL' AND memo = ? "
                                     "AND status = 'POSTED'");
            booked.bind(1, org).bind(2, "Lonen " + month);
            list.push_back({{"month", month}, {"posted", booked.step()}, {"rows", monthRows}});
        }
        openQuestion(db, org, "WAGE_LIST", {{"source", source}, {"months", list}, {"newPeople", fresh}},
                     json::array({"APPLY", "IGNORE"}), false, now);
        // Distinct names and distinct months, as reported back to the caller.
        return {people.size(), months.size()};
    }

    // The layout is chosen by which columns exist: "boekdatum" first, then "af/bij", else the
    // transactiedatum layout that sort() has already confirmed.
    json bankStatement(const Table& t) {
        struct Line {
            Day day;
            std::string counterparty, description;
            std::int64_t cents;
        };
        std::vector<Line> lines;
        for (const auto& row : t.rows) {
            Line line{};
            std::optional<Day> day;
            std::optional<std::int64_t> cents;
            if (t.has("boekdatum")) {  // signed amounts, counterparty in its own column
                day = dayFrom(t.at(row, "boekdatum"));
                cents = amountFrom(t.at(row, "bedrag"));
                line.counterparty = t.at(row, "tegenpartij");
                line.description = t.at(row, "omschrijving");
            } else if (t.has("af/bij")) {  // unsigned amounts with their direction
                day = dayFrom(t.at(row, "datum"));
                cents = amountFrom(t.at(row, "bedrag (eur)"));
                const std::string direction = lower(t.at(row, "af/bij"));
                // In the af/bij layout the amount must be unsigned, and the direction must be "af"
                // (made negative) or "bij". Anything else empties the amount, which refuses the
                // file: "Af" with "12,50" gives -1250 cents.
                if (cents && *cents < 0) cents.reset();
                if (cents && direction == "af") *cents = -*cents;
                else if (direction != "bij") cents.reset();
                line.counterparty = t.at(row, "naam");
                line.description = t.at(row, "mededeling");
            } else {  // one description that starts with the counterparty
                day = dayFrom(t.at(row, "transactiedatum"));
                cents = amountFrom(t.at(row, "transactiebedrag"));
                const std::string text = t.at(row, "omschrijving");
                // The counterparty is the text before the first "/" or ",", capped at 60 bytes:
                // "Bakker BV/Factuur 12" gives "Bakker BV".
                const auto cut = text.find_first_of("/,");
                line.counterparty = trimmedCell(text.substr(0, std::min<std::size_t>(cut == std::string::npos ? text.size() : cut, 60)));
                line.description = text;
            }
            // A single bad row refuses the whole file before any line is stored. This covers a
            // missing day or amount, a zero amount, and any amount beyond 100,000,000.00 either
            // way.
            if (!day || !cents || *cents == 0 || *cents > 100'000'000'00 || *cents < -100'000'000'00)
                throw HttpError{422, "INVALID_BANK_FILE"};
            line.day = *day;
            line.cents = *cents;
            if (line.counterparty.empty()) line.counterparty = "Onbekend";
            if (line.counterparty.size() > 200) line.counterparty.resize(200);
            if (line.description.size() > 500) line.description.resize(500);
            lines.push_back(std::move(line));
        }
        int fresh = 0;
        // A line equal in date, amount, counterparty and description to a stored line is skipped.
        // An identical line later in the same file matches the one just inserted, so it is stored
        // once.
        for (const Line& l : lines) {
            auto same = db.prepare("SELECT 1 FROM bank_lines WHERE org_id = ? AND booking_date = ? AND amount_cents = ? "
                                   "AND counterparty = ? AND description = ?");
            same.bind(1, org).bind(2, l.day.iso()).bind(3, l.cents).bind(4, l.counterparty).bind(5, l.description);
            if (same.step()) continue;
            db.prepare("INSERT INTO bank_lines(org_id, booking_date, counterparty, description, amount_cents, status) "
                       "VALUES(?,?,?,?,?,'OPEN')")
                .bind(1, org).bind(2, l.day.iso()).bind(3, l.counterparty).bind(4, l.description).bind(5, l.cents)
                .run();
            ++fresh;
        }
        // count is every row read; newCount is only the rows inserted.
        return {{"route", "BANK"}, {"newCount", fresh}, {"count", lines.size()}};
    }

    json wageList(const Table& t, const std::string& name) {
        std::vector<WageRow> rows;
        for (const auto& row : t.rows) {
            WageRow w;
            w.name = t.at(row, "naam");
            const auto month = dayFrom(t.at(row, "maand") + "-01");
            const auto net = amountFrom(t.at(row, "netto"));
            const std::string hoursText = t.at(row, "uren");
            // Any row without a name, with a name over 200 bytes, or without a parseable month
            // refuses the whole list.
            if (w.name.empty() || w.name.size() > 200 || !month) throw HttpError{422, "INVALID_WAGE_LIST"};
            w.month = month->iso().substr(0, 7);
            // A positive net amount wins. Otherwise hours are parsed like an amount and must lie
            // above zero and at most 744: "7,5" gives 750 and then 7.5 hours.
            if (net && *net > 0) w.net = decimalText(*net);
            else if (const auto hours = amountFrom(hoursText); hours && *hours > 0 && *hours <= 744'00)
                w.hours = static_cast<double>(*hours) / 100.0;
            else throw HttpError{422, "INVALID_WAGE_LIST"};
            rows.push_back(std::move(w));
        }
        const auto [people, months] = wageQuestion(name, rows);
        return {{"route", "WAGES"}, {"people", people}, {"months", months}};
    }

    // Sums the 9% and 21% turnover columns and the optional "contant" and "pin" columns, in which
    // an unreadable cell counts as zero. It also tracks the first and last day.
    json salesExport(const Table& t, const std::string& name, const std::string& bytes) {
        std::int64_t gross9 = 0, gross21 = 0, cash = 0, card = 0;
        std::optional<Day> first, last;
        for (const auto& row : t.rows) {
            const auto day = dayFrom(t.at(row, "datum"));
            const auto low = amountFrom(t.at(row, "omzet 9%")), high = amountFrom(t.at(row, "omzet 21%"));
            // A missing day or amount, or a negative turnover, refuses the file.
            if (!day || !low || !high || *low < 0 || *high < 0) throw HttpError{422, "INVALID_SALES_FILE"};
            gross9 += *low;
            gross21 += *high;
            if (t.has("contant")) cash += amountFrom(t.at(row, "contant")).value_or(0);
            if (t.has("pin")) card += amountFrom(t.at(row, "pin")).value_or(0);
            if (!first || *day < *first) first = day;
            if (!last || *last < *day) last = day;
            // The running total is checked after each row, so the file is refused as soon as it
            // passes 100,000,000.00.
            if (gross9 + gross21 > 100'000'000'00) throw HttpError{422, "INVALID_SALES_FILE"};
        }
        Reading reading{"READ", "SALES_REPORT", json::object()};
        json& r = reading.result;
        const auto dot = name.find_last_of('.');
        // The brand is the file name without its extension ("kassa.csv" gives "kassa"); a name
        // starting with its only dot is kept whole.
        r["brand"] = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        // csvTable yields at least one row, and every row either sets a day or throws, so first
        // and last are set here.
        r["periodFrom"] = first->iso();
        r["periodTo"] = last->iso();
        r["grossTotal"] = decimalText(gross9 + gross21);
        r["gross9"] = decimalText(gross9);
        r["gross21"] = decimalText(gross21);
        json channels = json::array();
        if (t.has("contant")) channels.push_back({{"channel", "Contant"}, {"total", decimalText(cash)}});
        if (t.has("pin")) channels.push_back({{"channel", "Pin"}, {"total", decimalText(card)}});
        if (!channels.empty()) r["channels"] = channels;
        const std::int64_t doc = document(name, "text/csv", bytes);
        storeReading(db, doc, reading, now);
        json result = {{"route", "SALES"}, {"evidenceKind", "SALES_EXPORT"}, {"documentId", std::to_string(doc)}};
        // Only when statementFromReading produces a statement does the answer carry its record.
        if (const auto statement = statementFromReading(db, org, doc, reading, now))
            result["salesStatement"] = statementRecord(db, org, *statement);
        return result;
    }

    // One file, by its content.
    json sort(const std::string& rawName, const std::string& bytes) {
        // The stored name is always the cleaned base name; the type comes only from the leading
        // bytes.
        const std::string name = baseName(rawName);
        const FileSignature signature = fileSignature(std::string_view(bytes).substr(0, kSignatureLength));
        // Binary handling needs a recognised signature and at least 8 bytes. PDF and PNG get their
        // own types, and any other recognised signature is labelled image/jpeg.
        if (signature != FileSignature::none && bytes.size() >= 8) {
            const std::string mime = signature == FileSignature::pdf   ? "application/pdf"
                                     : signature == FileSignature::png ? "image/png"
                                                                       : "image/jpeg";
            const auto kind = printed(bytes, "Soort:");
            // Files labelled as invoice, receipt, sales report or payout, and unlabelled files, go
            // on to readDocument. Any other label is treated as a letter.
            if (kind && *kind != "Factuur" && *kind != "Kassabon" && *kind != "Omzetrapport" && *kind != "Uitbetaling")
                return letter(*kind, name, mime, bytes);
            // A reading that is not READ, or is of another kind, leads to the file being kept as
            // OTHER evidence below.
            const Reading reading = readDocument(bytes, today);
            if (reading.state == "READ" && (reading.kind == "PURCHASE_INVOICE" || reading.kind == "RECEIPT")) {
                const std::int64_t doc = document(name, mime, bytes);
                storeReading(db, doc, reading, now);
                return {{"route", "INVOICE"}, {"documentId", std::to_string(doc)}};
            }
            if (reading.state == "READ" && (reading.kind == "SALES_REPORT" || reading.kind == "PLATFORM_PAYOUT")) {
                const std::int64_t doc = document(name, mime, bytes);
                storeReading(db, doc, reading, now);
                json result = {{"route", "SALES"}, {"evidenceKind", "SALES_EXPORT"}, {"documentId", std::to_string(doc)}};
                if (const auto statement = statementFromReading(db, org, doc, reading, now))
                    result["salesStatement"] = statementRecord(db, org, *statement);
                return result;
            }
            return filed("OTHER", name, mime, bytes);
        }
        // Text: UTF-8 with no control characters but tabs, line breaks and form feeds.
        const bool text = isValidUtf8(bytes) && std::none_of(bytes.begin(), bytes.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return (u < 32 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || u == 127;
        });
        // Unsupported files store nothing. An empty file can reach this point only as a ZIP entry,
        // because the route refuses empty uploads.
        if (bytes.empty() || !text) return {{"route", "UNSUPPORTED"}};
        if (bytes.rfind("{\\rtf", 0) == 0) return filed("OTHER", name, "application/rtf", bytes);
        // Text over kCsvEvidenceLimit bytes is never read as a table and is kept as plain text
        // evidence.
        if (bytes.size() <= kCsvEvidenceLimit) {
            if (const auto table = csvTable(bytes)) {
                const Table& t = *table;
                // Bank lines are stored first, and the CSV itself is then kept as BANK_STATEMENT
                // evidence. For a repeated file, evidence reports duplicate true and the line
                // check has already skipped the known lines.
                const bool bank = (t.has("boekdatum") && t.has("tegenpartij") && t.has("bedrag")) ||
                                  (t.has("datum") && t.has("naam") && t.has("af/bij") && t.has("bedrag (eur)")) ||
                                  (t.has("transactiedatum") && t.has("transactiebedrag") && t.has("omschrijving"));
                if (bank) {
                    json result = bankStatement(t);
                    result["evidenceKind"] = "BANK_STATEMENT";
                    result.update(evidence("BANK_STATEMENT", name, "text/csv", bytes));
                    return result;
                }
                // Checked after the bank layouts, so a table with both sets of headers is taken as
                // a bank statement; a table matching none is filed as plain text.
                if (t.has("naam") && t.has("maand") && (t.has("netto") || t.has("uren"))) return wageList(t, name);
                if (t.has("datum") && t.has("omzet 9%") && t.has("omzet 21%")) return salesExport(t, name, bytes);
            }
        }
        return filed("OTHER", name, "text/plain; charset=utf-8", bytes);
    }
};

// ---------------------------------------------------------------------------------------------
// ZIP

struct Entry {
    std::string name;
    std::string bytes;
};

// Unsafe means empty, absolute ("/" or "\" first), starting with a drive letter and colon, or
// having any segment exactly "..": "a/../b" is unsafe, while "a..b" is not.
bool unsafePath(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return true;
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return true;
    std::size_t start = 0;
    // The `<=` lets a trailing separator yield one last empty segment, so the loop ends at npos +
    // 1 wrapping past size without a special case.
    while (start <= name.size()) {
        auto end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// The files of a ZIP, checked as a whole before any is read: no entry may point outside the ZIP,
// and the entries together may unpack to at most kZipMaxTotal bytes (counted as they are read,
// whatever the ZIP's directory claims).
std::vector<Entry> unpack(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The final 0 tells libzip not to free the buffer; the request's bytes outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw HttpError{422, "INVALID_ZIP"};
    }
    // Once the open succeeds the archive owns the source; only a failed open leaves it for the
    // code below to free.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        throw HttpError{422, "INVALID_ZIP"};
    }
    // Discards the archive, writing nothing back, on every way out of this function, throws
    // included.
    struct Closer {
        zip_t* archive;
        ~Closer() { zip_discard(archive); }
    } closer{archive};
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // The entry count is limited before any name or size is looked at.
    if (count < 0 || static_cast<std::size_t>(count) > kZipMaxEntries) throw HttpError{413, "ZIP_TOO_LARGE"};
    std::uint64_t declared = 0;
    // The first pass checks every name and the sum of declared sizes, so one bad entry refuses the
    // whole ZIP before any content is read.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name || unsafePath(name)) throw HttpError{422, "UNSAFE_ZIP_PATH"};
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            throw HttpError{422, "INVALID_ZIP"};
        declared += stat.size;
        if (declared > kZipMaxTotal) throw HttpError{413, "ZIP_TOO_LARGE"};
    }
    std::vector<Entry> entries;
    std::size_t total = 0;
    // The second pass counts the bytes actually read, so a ZIP whose directory understates its
    // sizes still stops at kZipMaxTotal.
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // The names were checked as non-null and non-empty in the first pass, so back() is valid.
        if (name.back() == '/' || name.back() == '\\') continue;  // a folder
        const std::string base = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
        // macOS resource forks, Finder and Windows thumbnail files are skipped as not being the
        // user's files.
        if (name.rfind("__MACOSX/", 0) == 0 || base.rfind("._", 0) == 0 || base == ".DS_Store" || base == "Thumbs.db") continue;
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file) throw HttpError{422, "INVALID_ZIP"};
        std::string content;
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
            total += static_cast<std::size_t>(n);
            if (total > kZipMaxTotal) {
                zip_fclose(file);
                throw HttpError{413, "ZIP_TOO_LARGE"};
            }
            content.append(buffer, static_cast<std::size_t>(n));
        }
        zip_fclose(file);
        // A negative count from zip_fread is a read error that refuses the whole ZIP, not only
        // this entry.
        if (n < 0) throw HttpError{422, "INVALID_ZIP"};
        entries.push_back({name, std::move(content)});
    }
    return entries;
}

bool isZip(const std::string& bytes) {
    // Accepts a local file header or, for an archive with no entries, the end-of-central-directory
    // record at the start.
    return bytes.rfind(std::string("PK\x03\x04", 4), 0) == 0 || bytes.rfind(std::string("PK\x05\x06", 4), 0) == 0;
}

// A ZIP inside a ZIP is not unpacked. A refusal from one entry becomes that entry's UNSUPPORTED
// result with its code, and the remaining entries still run; other exceptions end the whole loop.
json sortEntries(Sorter& sorter, const std::vector<Entry>& entries) {
    json results = json::array();
    for (const Entry& entry : entries) {
        json result;
        try {
            result = isZip(entry.bytes) ? json{{"route", "UNSUPPORTED"}} : sorter.sort(entry.name, entry.bytes);
        } catch (const HttpError& refused) {
            result = {{"route", "UNSUPPORTED"}, {"reason", refused.code}};
        }
        result["name"] = baseName(entry.name);
        results.push_back(std::move(result));
    }
    return results;
}

// ZIPs sorted after the answer: one thread each, joined before their service goes away.
struct Background {
    // The mutex guards the map; each service's threads are kept apart so finishSmartUploads joins
    // only its own.
    std::mutex mutex;
    std::map<const Service*, std::vector<std::thread>> threads;
};
Background& background() {
    // Created on first use and shared by every Service in the process.
    static Background b;
    return b;
}

std::int64_t recordUpload(Store& db, std::int64_t org, const std::string& name, const std::string& state, const json& result,
                          const std::string& now) {
    // finished_at stays NULL while PROCESSING and is `now` for any other state; the result is
    // stored as JSON text.
    db.prepare("INSERT INTO smart_uploads(org_id, file_name, state, result, created_at, finished_at) VALUES(?,?,?,?,?,?)")
        .bind(1, org).bind(2, name).bind(3, state).bind(4, result.dump()).bind(5, now)
        .bind(6, state == "PROCESSING" ? std::nullopt : std::optional<std::string>(now))
        .run();
    return db.lastId();
}

}  // namespace

void finishSmartUploads(Service& svc) {
    // The threads are moved out under the lock and joined after it is released. Each thread takes
    // the service's lock, so a caller holding service.lock() here would wait forever.
    std::vector<std::thread> threads;
    {
        std::lock_guard guard(background().mutex);
        const auto it = background().threads.find(&svc);
        if (it == background().threads.end()) return;
        threads = std::move(it->second);
        background().threads.erase(it);
    }
    for (auto& t : threads) t.join();
}

void installSmartUpload(Service& svc) {
    // Reviewers may not upload; any member role may read results through the GET route below.
    svc.member("POST", "/smart-upload", Roles::of({role::kOwner, role::kManager, role::kDataEntry}), [](Ctx& ctx) -> json {
        if (!ctx.req.is_multipart_form_data() || !ctx.req.has_file("file")) throw HttpError{400, "FILE_MISSING"};
        const auto file = ctx.req.get_file_value("file");
        if (file.content.empty()) throw HttpError{422, "FILE_EMPTY"};
        if (file.content.size() > kSmartUploadLimit) throw HttpError{413, "FILE_TOO_LARGE"};
        const std::string name = baseName(file.filename);
        const std::string now = ctx.svc.nowIso();
        // Sorting runs on the request's own store, so a refusal thrown from a single-file sort
        // refuses the whole request.
        Sorter sorter{ctx.db, ctx.org, ctx.user->id, now, dayOf(ctx.svc.now())};
        json result;
        // Problems with the ZIP itself (paths, size, format) refuse the whole upload, unlike
        // problems with one entry.
        if (isZip(file.content)) {
            std::vector<Entry> entries = unpack(file.content);
            result = {{"route", "ZIP"}, {"count", entries.size()}};
            if (entries.size() > kZipInlineEntries) {
                result["state"] = "PROCESSING";
                // The PROCESSING row is written in the request, and its id is answered so the
                // client can poll the GET route.
                const std::int64_t id = recordUpload(ctx.db, ctx.org, name, "PROCESSING", result, now);
                result["uploadId"] = std::to_string(id);
                Service* service = &ctx.svc;
                const std::int64_t org = ctx.org, user = ctx.user->id;
                std::lock_guard guard(background().mutex);
                // The thread owns the entries and a copy of the answer. It holds the service's
                // lock for the whole sort, so it runs one at a time with other work that takes
                // that lock.
                background().threads[service].emplace_back([service, org, user, id, entries = std::move(entries), result]() mutable {
                    std::lock_guard lock(service->lock());
                    Store& db = service->store();
                    // The time is read once as the thread starts and is used for every row it
                    // writes and for finished_at.
                    const std::string finished = service->nowIso();
                    try {
                        // Sorting and the DONE update share a transaction of their own. When
                        // either throws, the row is marked FAILED by a separate statement, and its
                        // result carries no per-file results.
                        Transaction tx(db);
                        Sorter later{db, org, user, finished, dayOf(service->now())};
                        result["results"] = sortEntries(later, entries);
                        result["state"] = "DONE";
                        db.prepare("UPDATE smart_uploads SET state = 'DONE', result = ?, finished_at = ? WHERE id = ?")
                            .bind(1, result.dump()).bind(2, finished).bind(3, id)
                            .run();
                        tx.commit();
                    } catch (const std::exception&) {
                        result["state"] = "FAILED";
                        db.prepare("UPDATE smart_uploads SET state = 'FAILED', result = ?, finished_at = ? WHERE id = ?")
                            .bind(1, result.dump()).bind(2, finished).bind(3, id)
                            .run();
                    }
                });
                return result;
            }
            // Small ZIPs are sorted inline, each entry under its own name in `results`.
            result["results"] = sortEntries(sorter, entries);
        } else {
            result = sorter.sort(name, file.content);
        }
        // The stored result is written before uploadId is added, so the stored JSON lacks the id;
        // the GET route adds it back.
        result["uploadId"] = std::to_string(recordUpload(ctx.db, ctx.org, name, "DONE", result, now));
        return result;
    });

    // A smart upload's result; for a ZIP sorted in the background, its state ("PROCESSING", then
    // "DONE" with the per-file results).
    svc.member("GET", "/smart-uploads/{upload}", Roles::any(), [](Ctx& ctx) -> json {
        // The business is part of the lookup, so another business's upload id answers 404 like a
        // missing one.
        auto row = ctx.db.prepare("SELECT state, result, file_name FROM smart_uploads WHERE id = ? AND org_id = ?");
        row.bind(1, ctx.id("upload")).bind(2, ctx.org);
        if (!row.step()) throw HttpError{404, "NOT_FOUND"};
        // Parsing without exceptions: unreadable stored text becomes a discarded value and is
        // replaced by an empty object.
        json result = json::parse(row.text(1), nullptr, false);
        if (!result.is_object()) result = json::object();
        // The row's state, id and file name override any same-named fields in the stored result.
        result["state"] = row.text(0);
        result["uploadId"] = std::to_string(ctx.id("upload"));
        result["fileName"] = row.text(2);
        return result;
    });
}

}  // namespace quorvel::service
