/*
 * Builds a register of businesses in memory on first use and answers number lookups and word
 * searches against it. The register starts with four fixed entries, then adds up to 320 more made
 * by index arithmetic over the surname, trade and place tables, so every start produces the same
 * list in the same order. kvkRegister keeps that list in a function-local static, and kvkEntry,
 * kvkSearch and both routes read the one shared vector. A query made only of digits goes through
 * kvkEntry; any other query is matched word by word against each entry's name and place. The
 * profile route adds the legal form, its register text and whether the service supports it.
 */
#include "kvk.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace quorvel::service {

namespace {

const char* const kSurnames[] = {"Jansen",   "de Vries",  "van den Berg", "Bakker",     "Visser",    "Smit",
                                 "Meijer",   "de Boer",   "Mulder",       "de Groot",   "Bos",       "Vos",
                                 "Peters",   "Hendriks",  "van Leeuwen",  "Dekker",     "Brouwer",   "de Wit",
                                 "Dijkstra", "Smits",     "de Graaf",     "van der Meer", "Kok",     "Jacobs",
                                 "de Haan",  "Vermeulen", "van Dijk",     "Schouten",   "Willems",   "Hoekstra"};
const char* const kTrades[] = {"Bakkerij",        "Schildersbedrijf",  "Fietsenmakerij",   "Kapsalon",
                               "Hoveniersbedrijf", "Timmerbedrijf",    "Loodgietersbedrijf", "Bloemenhandel",
                               "Administratiekantoor", "Fotografie",   "Webdesign",        "Klusbedrijf",
                               "Schoonmaakbedrijf", "Koffiebar",       "Installatietechniek", "Vertaalbureau",
                               "Dierenpraktijk",   "Rijschool",        "Catering",         "Stucadoorsbedrijf"};
const char* const kPlaces[] = {"Amsterdam", "Rotterdam", "Utrecht",   "Den Haag",  "Eindhoven", "Groningen", "Tilburg",
                               "Almere",    "Breda",     "Nijmegen",  "Apeldoorn", "Haarlem",   "Arnhem",    "Amersfoort",
                               "Zwolle",    "Leiden",    "Maastricht", "Dordrecht", "Delft",    "'s-Hertogenbosch"};

// The index wraps with modulo N, so any size_t gives a valid entry: kSurnames has 30 names, so for
// i = 0 the surname index 0 * 7 + 3 picks entry 3.
template <class T, std::size_t N>
const char* pick(const T (&list)[N], std::size_t i) {
    return list[i % N];
}

// Any code not listed here, CV included, gets the last text.
std::string formText(const std::string& form) {
    if (form == "EENMANSZAAK") return "Eenmanszaak";
    if (form == "VOF") return "Vennootschap onder firma";
    if (form == "BV") return "Besloten Vennootschap";
    if (form == "STICHTING") return "Stichting";
    if (form == "VERENIGING") return "Vereniging";
    return "Commanditaire Vennootschap";
}

// A name's or query's words: lower case, split at everything that is not a letter or a digit
// (bytes of accented letters count as letters).
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    // Reading each byte as unsigned char keeps bytes from 0x80 up non-negative, so std::isalnum
    // gets a valid argument and multi-byte letters stay inside a word; "Bakker & Visser" gives
    // "bakker" and "visser".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c >= 0x80) {
            word.push_back(static_cast<char>(std::tolower(c)));
        } else if (!word.empty()) {
            out.push_back(std::move(word));
            word.clear();
        }
    }
    // A word is only pushed when a separator follows it, so the word at the end of the text is
    // flushed here.
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<KvkEntry> build() {
    // A few fixed entries first (one of each kind the onboarding meets), then invented ones.
    std::vector<KvkEntry> list = {
        {"31415926", "Schildersbedrijf Bakker", "Amersfoort", "EENMANSZAAK", ""},
        {"27182818", "Bakker & Visser Installatietechniek", "Zwolle", "VOF", ""},
        {"16180339", "Bakker Holding B.V.", "Utrecht", "BV", ""},
        {"14142135", "Stichting Buurthuis De Linde", "Leiden", "STICHTING", ""},
    };
    std::set<std::string> taken;
    for (const auto& e : list) taken.insert(e.kvkNumber);
    // i % 10 picks the form: 0–4 EENMANSZAAK, 5–6 VOF, 7–8 BV; 9 is split by i % 30 into STICHTING
    // (9), VERENIGING (19) and CV (29).
    for (std::size_t i = 0; i < 320; ++i) {
        const std::string surname = pick(kSurnames, i * 7 + 3);
        const std::string other = pick(kSurnames, i * 11 + 5);
        // i * 3 % 20 repeats every 20 indices, and adding i / 20 shifts that cycle by one for each
        // block of 20.
        const std::string trade = pick(kTrades, i * 3 + i / 20);
        const std::string place = pick(kPlaces, i * 13 + 1);
        std::string form, name;
        switch (i % 10) {
            case 0: case 1: case 2: case 3: case 4:
                form = "EENMANSZAAK";
                name = i % 2 == 0 ? trade + " " + surname : surname + " " + trade;
                if (surname.front() >= 'a') name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
                break;
            case 5: case 6:
                form = "VOF";
                name = surname + " & " + (other == surname ? std::string("Zonen") : other) + " " + trade;
                break;
            case 7: case 8:
                form = "BV";
                name = surname + " " + trade + " B.V.";
                break;
            default:
                if (i % 30 == 9) {
                    form = "STICHTING";
                    name = "Stichting " + trade + " " + place;
                } else if (i % 30 == 19) {
                    form = "VERENIGING";
                    name = "Vereniging Vrienden van " + place;
                } else {
                    form = "CV";
                    name = surname + " Beheer C.V.";
                }
        }
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // For i = 1 this is 30000000 + 104729 + 37 = 30104766; the largest, for i = 319, stays
        // below 63410000, so every number has eight digits.
        const std::string number = std::to_string(30000000 + i * 104729 + (i * i * 37) % 1000);
        // A number already taken skips the candidate; the fixed entries were inserted into taken
        // first, so they always keep their numbers.
        if (!taken.insert(number).second) continue;
        list.push_back({number, name, place, form, ""});
    }
    // Filled in after the loop, so the fixed entries and the generated ones get the text the same
    // way.
    for (auto& e : list) e.legalFormText = formText(e.legalForm);
    return list;
}

json record(const KvkEntry& e) { return {{"kvkNumber", e.kvkNumber}, {"name", e.name}, {"place", e.place}}; }

}  // namespace

const std::vector<KvkEntry>& kvkRegister() {
    // Initialized once, on the first call, which C++11 makes thread-safe.
    static const std::vector<KvkEntry> list = build();
    return list;
}

bool supportedLegalForm(const std::string& legalForm) { return legalForm == "EENMANSZAAK" || legalForm == "VOF"; }

std::optional<KvkEntry> kvkEntry(const std::string& kvkNumber) {
    for (const auto& e : kvkRegister())
        if (e.kvkNumber == kvkNumber) return e;
    return std::nullopt;
}

std::vector<KvkEntry> kvkSearch(const std::string& query, std::size_t limit) {
    // Blanks are dropped only for the length and digit tests, so "3010 4766" finds 30104766; the
    // word search uses the query as typed.
    const std::string compact = withoutBlanks(query);
    if (compact.size() < 2) return {};
    // A number is looked up whole: part of one finds nothing.
    if (allDigits(compact)) {
        if (compact.size() != 8) return {};
        if (auto e = kvkEntry(compact)) return {*e};
        return {};
    }
    const std::vector<std::string> asked = words(query);
    if (asked.empty()) return {};
    std::vector<KvkEntry> found;
    for (const auto& e : kvkRegister()) {
        std::vector<std::string> own = words(e.name);
        for (auto& w : words(e.place)) own.push_back(std::move(w));
        bool all = true;
        // Each query word but the last must equal a word of the name or place, in any order; the
        // last may be a prefix, so "bakker zw" finds the Zwolle installer. One entry word may
        // satisfy several query words.
        for (std::size_t i = 0; i < asked.size() && all; ++i) {
            const bool last = i + 1 == asked.size();
            all = std::any_of(own.begin(), own.end(), [&](const std::string& w) {
                return last ? w.rfind(asked[i], 0) == 0 : w == asked[i];
            });
        }
        if (!all) continue;
        found.push_back(e);
        // Results come in register order, so the fixed entries come before the generated ones.
        if (found.size() >= limit) break;
    }
    return found;
}

void installKvk(Service& svc) {
    svc.signedIn("GET", "/kvk/search", [](Ctx& ctx) -> json {
        const std::string q = ctx.query("q");
        // A query over 100 bytes is refused before any search.
        if (q.size() > 100) throw HttpError{422, "INVALID_QUERY"};
        json results = json::array();
        for (const auto& e : kvkSearch(q)) results.push_back(record(e));
        return {{"results", results}};
    });

    svc.signedIn("GET", "/kvk/profile/{kvk:text}", [](Ctx& ctx) -> json {
        const std::string number = ctx.segment("kvk");
        // A malformed number gets 422; a well-formed number that is not registered gets 404.
        if (number.size() != 8 || !allDigits(number)) throw HttpError{422, "INVALID_KVK_NUMBER"};
        const auto e = kvkEntry(number);
        if (!e) throw HttpError{404, "NOT_FOUND"};
        json out = record(*e);
        out["legalForm"] = e->legalForm;
        out["legalFormText"] = e->legalFormText;
        // Only EENMANSZAAK and VOF are supported, so a BV profile is still returned, with
        // supported false.
        out["supported"] = supportedLegalForm(e->legalForm);
        return out;
    });
}

}  // namespace quorvel::service
