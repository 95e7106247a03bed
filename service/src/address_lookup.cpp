/*
 * Answers two GET endpoints shaped like a public location search API, using the register_addresses
 * table. Each request parses q into field terms and free words, scans every address under the
 * service lock and keeps those that match. It then caps the list at rows and trims each document
 * to the fields named in fl. free returns full address documents, and suggest returns short ones
 * with an empty highlighting map; both send a CORS header that allows any origin.
 */
#include "address_lookup.h"

#include <algorithm>
#include <cctype>

namespace quorvel::service {

namespace {

constexpr const char* kBase = "/bzk/locatieserver/search/v3_1";
constexpr int kDefaultRows = 10;
constexpr int kMaxRows = 100;

struct Address {
    std::int64_t id;
    std::string street;
    std::int64_t number;
    std::string letter;
    std::string addition;
    std::string postcode;
    std::string town;

    // "Dorpsstraat 12B-1, 1234AB Voorbeeldam"
    std::string display() const {
        std::string out = street + " " + std::to_string(number) + letter;
        if (!addition.empty()) out += "-" + addition;
        return out + ", " + postcode + " " + town;
    }
};

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Used for postcode, letter and addition, so "1234 ab" compares equal to a stored "1234AB".
std::string upperNoBlanks(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (!std::isspace(c)) out.push_back(static_cast<char>(std::toupper(c)));
    return out;
}

// Splits on whitespace and commas and drops empty pieces, so "Molenweg 3, 3511CD" gives three
// words.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            if (!word.empty()) out.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

// A query of the search API: "field:value" terms (postcode, huisnummer, huisletter,
// huisnummertoevoeging, woonplaatsnaam, straatnaam) joined by "and", and free words that must each
// begin a word of the display line. Unknown fields match nothing.
struct Query {
    std::vector<std::pair<std::string, std::string>> terms;
    std::vector<std::string> words;
};

// The words of a query; a value in double quotes may hold blanks ("postcode:\"1234 AB\"").
std::vector<std::string> queryWords(const std::string& q) {
    std::vector<std::string> out;
    std::string word;
    bool quoted = false;
    for (char c : q) {
        // The quote character is kept in the word and only switches whether blanks and commas
        // split. An unmatched quote keeps the rest of the query as one word.
        if (c == '"') quoted = !quoted;
        if (!quoted && (std::isspace(static_cast<unsigned char>(c)) || c == ',')) {
            if (!word.empty()) out.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

Query parse(const std::string& q) {
    Query query;
    for (auto& word : queryWords(q)) {
        // A joining "and" in any letter case is skipped.
        if (lower(word) == "and") continue;
        const auto colon = word.find(':');
        // A colon at position 0 does not make a term, so ":x" is a free word. Field names are
        // lowercased, while values keep their case and lose one pair of surrounding quotes. For
        // example, postcode:"1234 AB" and 12 gives the term (postcode, 1234 AB) and the free word
        // 12.
        if (colon != std::string::npos && colon > 0) {
            std::string value = word.substr(colon + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            query.terms.emplace_back(lower(word.substr(0, colon)), value);
        } else {
            query.words.push_back(lower(word));
        }
    }
    return query;
}

bool matches(const Address& a, const Query& q) {
    for (const auto& [field, value] : q.terms) {
        if (field == "postcode") {
            if (upperNoBlanks(value) != a.postcode) return false;
        } else if (field == "huisnummer") {
            // The house number is compared as text, so "012" does not find 12.
            if (value != std::to_string(a.number)) return false;
        } else if (field == "huisletter") {
            if (upperNoBlanks(value) != a.letter) return false;
        } else if (field == "huisnummertoevoeging") {
            if (upperNoBlanks(value) != a.addition) return false;
        } else if (field == "woonplaatsnaam") {
            if (lower(value) != lower(a.town)) return false;
        } else if (field == "straatnaam") {
            if (lower(value) != lower(a.street)) return false;
        } else if (field != "type" || value != "adres") {
            return false;
        }
    }
    // Each free word starts a word of the display line ("5" finds "5A", not "3511CD").
    const auto lineWords = words(lower(a.display()));
    return std::all_of(q.words.begin(), q.words.end(), [&](const std::string& w) {
        return std::any_of(lineWords.begin(), lineWords.end(), [&](const std::string& l) { return l.rfind(w, 0) == 0; });
    });
}

json document(const Address& a, bool full) {
    // Every document scores 1.0, since no ranking is done.
    json doc = {{"id", "adr-" + std::to_string(a.id)}, {"type", "adres"}, {"weergavenaam", a.display()}, {"score", 1.0}};
    if (!full) return doc;
    doc["straatnaam"] = a.street;
    doc["huisnummer"] = a.number;
    if (!a.letter.empty()) doc["huisletter"] = a.letter;
    if (!a.addition.empty()) doc["huisnummertoevoeging"] = a.addition;
    doc["postcode"] = a.postcode;
    doc["woonplaatsnaam"] = a.town;
    return doc;
}

std::string param(const httplib::Request& req, const char* name) {
    return req.has_param(name) ? req.get_param_value(name) : std::string();
}

void answer(Service& svc, const httplib::Request& req, httplib::Response& res, bool full) {
    int rows = kDefaultRows;
    const std::string rowsText = param(req, "rows");
    if (!rowsText.empty()) {
        // rows defaults to 10 and is capped at 100: rows=250 gives 100, while five or more
        // characters, such as 99999, or any non-digit is refused with 400.
        if (rowsText.size() > 4 || rowsText.find_first_not_of("0123456789") != std::string::npos) {
            res.status = 400;
            res.set_content(json{{"error", "rows"}}.dump(), "application/json");
            return;
        }
        rows = std::min(std::stoi(rowsText), kMaxRows);
    }
    // Only addresses are kept; another type filter finds nothing.
    const std::string filter = param(req, "fq");
    const bool addresses = filter.empty() || filter == "type:adres";
    const Query query = parse(param(req, "q"));

    std::vector<Address> found;
    // With no terms and no words, nothing is read, so an empty q answers with numFound 0. The lock
    // is held only while the table is scanned.
    if (addresses && (!query.terms.empty() || !query.words.empty())) {
        std::lock_guard guard(svc.lock());
        auto all = svc.store().prepare("SELECT id, street, number, letter, addition, postcode, town FROM register_addresses "
                                       "ORDER BY postcode, number, letter, addition");
        // The whole table is read and filtered in memory. The SQL order (postcode, number, letter,
        // addition) becomes the order of the returned docs.
        while (all.step()) {
            Address a{all.integer(0), all.text(1), all.integer(2), all.text(3), all.text(4), all.text(5), all.text(6)};
            if (matches(a, query)) found.push_back(std::move(a));
        }
    }
    // ?fl= names the fields to return (comma separated); without it, all of them.
    std::vector<std::string> fields;
    {
        std::string list = param(req, "fl");
        std::replace(list.begin(), list.end(), ',', ' ');
        // Commas become blanks before splitting, so fl=id,weergavenaam gives the words id and
        // weergavenaam.
        fields = words(list);
    }
    json docs = json::array();
    for (std::size_t i = 0; i < found.size() && static_cast<int>(i) < rows; ++i) {
        json doc = document(found[i], full);
        // A lone "*" keeps everything. Names a document lacks, such as postcode in a suggest
        // answer, are dropped without an error.
        if (!fields.empty() && fields != std::vector<std::string>{"*"}) {
            json kept = json::object();
            for (const auto& f : fields)
                if (doc.contains(f)) kept[f] = doc[f];
            doc = std::move(kept);
        }
        docs.push_back(std::move(doc));
    }
    // numFound counts every match, including those beyond rows, while docs holds at most rows of
    // them.
    json body = {{"response",
                  {{"numFound", found.size()}, {"start", 0}, {"maxScore", found.empty() ? 0.0 : 1.0},
                   {"numFoundExact", true}, {"docs", docs}}}};
    if (!full) body["highlighting"] = json::object();
    res.set_header("Access-Control-Allow-Origin", "*");
    res.status = 200;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

}  // namespace

void installAddressLookup(Service& svc) {
    const std::string free = std::string(kBase) + "/free";
    const std::string suggest = std::string(kBase) + "/suggest";
    svc.declareOutsideApi("GET", free);
    svc.declareOutsideApi("GET", suggest);
    // The handlers are attached to the HTTP server directly, with free giving full documents and
    // suggest short ones. svc is captured by reference, so it must outlive the server.
    svc.http().Get(free, [&svc](const httplib::Request& req, httplib::Response& res) { answer(svc, req, res, true); });
    svc.http().Get(suggest, [&svc](const httplib::Request& req, httplib::Response& res) { answer(svc, req, res, false); });
}

}  // namespace quorvel::service
