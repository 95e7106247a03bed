/*
 * Turns an uploaded file's bytes into a Reading without any model. readDocument checks the leading
 * bytes for a PDF, PNG or JPEG signature and then looks for a printed "Soort:" line. When that
 * line is found, the bytes go to labelledInvoice or labelledSales, which take values after fixed
 * Dutch labels through printed, printedAmount and isoDate. Any other file goes to hashed, which
 * derives every value from the SHA-256 digest of the bytes and kSuppliers. Amounts are integer
 * cents inside and leave as decimalText strings; parseDecimalCents, decimalText, moneyText and
 * vatOnNet are also used by the rest of the service.
 */
#include "reading.h"

#include "crypto.h"

#include <array>
#include <cstdio>
#include <vector>

namespace quorvel::service {

namespace {

// One fictitious supplier that hashed can pick. A digest byte modulo the array size selects it, so
// reordering or adding entries changes which supplier an existing file reads as.
struct SupplierKind {
    const char* name;
    const char* prefix;
    int rate;        // the first (or only) VAT rate: 0, 9 or 21
    int secondRate;  // 0: one rate only
    // Copied into the reading unchanged; proposalOf in review.cpp maps FOOD, RENT_ENERGY and
    // OTHER_EXPENSE to an account code.
    const char* category;
    bool receipt;    // issues till receipts rather than invoices
};

// Invented businesses; no real company's name.
constexpr std::array<SupplierKind, 8> kSuppliers = {{
    {"Meelfabriek De Molen", "MDM-", 9, 0, "FOOD", false},
    {"Zuivelhandel Groen", "ZG", 9, 0, "FOOD", false},
    {"Verpakkingen Noord", "VN-", 21, 0, "OTHER_EXPENSE", false},
    {"Groothandel Van der Berg", "GVB", 9, 21, "FOOD", false},
    {"Energiebedrijf Polderstroom", "EP", 21, 0, "RENT_ENERGY", false},
    {"Kantoorhuis Veldman", "KV-", 21, 0, "OTHER_EXPENSE", false},
    {"Buurtsuper De Hoek", "BON-", 9, 21, "FOOD", true},
    {"Stichting Pandbeheer Oost", "HUUR-", 0, 0, "RENT_ENERGY", false},
}};

// Returns a format name when the bytes begin with that format's signature, else an empty string,
// which readDocument treats as unreadable. rfind at position 0 only tests the prefix and never
// scans the whole file.
std::string sniff(const std::string& bytes) {
    if (bytes.rfind("%PDF-", 0) == 0) return "pdf";
    if (bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0) return "png";
    if (bytes.rfind("\xFF\xD8\xFF", 0) == 0) return "jpeg";
    return {};
}

// Strips spaces and tabs at both ends; a value made only of blanks gives an empty string.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The value printed after `label` at the start of a text line, or none.
std::optional<std::string> printed(const std::string& bytes, const std::string& label) {
    // Tries each occurrence of the label in turn. The first one at a line start wins even when its
    // value is empty, and later occurrences are then never looked at.
    for (std::size_t at = bytes.find(label); at != std::string::npos; at = bytes.find(label, at + 1)) {
        const char before = at == 0 ? '\n' : bytes[at - 1];
        // A label counts only right after "(", a line break or a NUL byte, so the same words in
        // the middle of a longer line are skipped.
        if (before != '(' && before != '\n' && before != '\r' && before != '\0') continue;
        // The scan stops about 300 bytes from the label's start, so a missing line end cannot make
        // the value run on through the rest of the file.
        std::size_t end = at + label.size();
        // The line ends at ")" (a PDF string), a line break or any other control byte.
        while (end < bytes.size() && bytes[end] != ')' &&
               (static_cast<unsigned char>(bytes[end]) >= 0x20 || bytes[end] == '\t') && end - at < 300)
            ++end;
        std::string value = trim(bytes.substr(at + label.size(), end - at - label.size()));
        return value;
    }
    return std::nullopt;
}

// A printed amount as on a Dutch invoice: "€ 1.234,56", "EUR 1234,56", "-12,00"; none otherwise.
std::optional<std::int64_t> printedAmount(const std::string& text) {
    // Builds a compact copy without currency marks, spaces and points. "€ 1.234,56" becomes
    // "1234,56", which parses with the comma as 123456 cents.
    std::string s;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "\xE2\x82\xAC") == 0 || text.compare(i, 3, "EUR") == 0) {  // the euro sign in UTF-8
            // Together with the loop's own increment, this steps past all three bytes of the mark.
            i += 2;
            continue;
        }
        if (static_cast<unsigned char>(text[i]) == 0x80) continue;  // the euro sign of a PDF's WinAnsi text
        if (text[i] == ' ' || text[i] == '.') continue;
        s.push_back(text[i]);
    }
    return parseDecimalCents(s, true, true);
}

// "2026-03-04", "4-3-2026", "04/03/2026" or "4 maart 2026" as YYYY-MM-DD; the text itself otherwise.
std::string isoDate(const std::string& text) {
    // Text that parseDay already accepts as a date is returned unchanged.
    if (parseDay(text)) return text;
    static const char* months[] = {"januari", "februari", "maart",     "april",   "mei",      "juni",
                                   "juli",    "augustus", "september", "oktober", "november", "december"};
    // Day, month and year as printed, each a run of at most four digits (or a month's name).
    std::vector<std::string> parts;
    std::string part;
    // The appended space flushes the last part, and repeated separators produce no empty parts.
    for (const char c : text + " ") {
        if (c == '-' || c == '/' || c == '.' || c == ' ') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    // Capping the length at four digits keeps stoi far from overflow. Anything else, including a
    // month name, gives -1.
    auto number = [](const std::string& s) {
        return !s.empty() && s.size() <= 4 && s.find_first_not_of("0123456789") == std::string::npos ? std::stoi(s) : -1;
    };
    // Only day, month and four-digit year in that order are tried, so "2026/03/04" with the year
    // first stays as printed.
    if (parts.size() != 3 || parts[2].size() != 4) return text;
    int month = number(parts[1]);
    // A month that is not a number is looked up among the lowercase Dutch names by exact match, so
    // a capitalised "Maart" stays -1.
    for (int i = 0; i < 12 && month < 0; ++i)
        if (parts[1] == months[i]) month = i + 1;
    // Example: "4 maart 2026" gives the parts 4, maart and 2026, month 3 and Day{2026, 3, 4}. Its
    // iso() text is used only when parseDay accepts it; otherwise the printed text is kept.
    const Day day{number(parts[2]), month, number(parts[0])};
    return parseDay(day.iso()) ? day.iso() : text;
}

// Exact, case-sensitive match on the full name; any other name, including an empty one, is
// unknown.
const SupplierKind* knownSupplier(const std::string& name) {
    for (const auto& s : kSuppliers)
        if (name == s.name) return &s;
    return nullptr;
}

// Leaves the key absent when the label is missing or its value is not an amount, instead of
// writing zero.
void putAmount(json& result, const char* key, const std::optional<std::string>& text) {
    if (!text) return;
    if (const auto cents = printedAmount(*text)) result[key] = decimalText(*cents);
}

Reading labelledInvoice(const std::string& bytes, const std::string& kind) {
    // Only "Factuur" and "Kassabon" reach this function, and only "Kassabon" makes the reading a
    // receipt.
    Reading reading{"READ", kind == "Kassabon" ? "RECEIPT" : "PURCHASE_INVOICE", json::object()};
    json& r = reading.result;
    // An empty supplier is not written, and later it falls back to the OTHER_EXPENSE category.
    const std::string supplier = printed(bytes, "Leverancier:").value_or("");
    if (!supplier.empty()) r["supplier"] = supplier;
    // "Factuurnummer:" takes precedence over "Bonnummer:", just as "Factuurdatum:" does over
    // "Datum:" below.
    if (auto number = printed(bytes, "Factuurnummer:")) r["invoiceNumber"] = *number;
    else if (auto bon = printed(bytes, "Bonnummer:")) r["invoiceNumber"] = *bon;
    if (auto date = printed(bytes, "Factuurdatum:")) r["invoiceDate"] = isoDate(*date);
    else if (auto plain = printed(bytes, "Datum:")) r["invoiceDate"] = isoDate(*plain);
    json lines = json::array();
    std::int64_t net = 0, vat = 0;
    // A rate adds a line only when its "Netto N%:" value reads as an amount. For 9 and 21 the "Btw
    // N%:" value must read too, while rate 0 has zero VAT and no label. Example: "Netto 9%: €
    // 100,00" with "Btw 9%: € 9,00" adds a line of 100.00 and 9.00.
    for (int rate : {0, 9, 21}) {
        const std::string suffix = " " + std::to_string(rate) + "%:";
        const auto lineNet = printed(bytes, "Netto" + suffix);
        if (!lineNet) continue;
        const auto n = printedAmount(*lineNet);
        const auto v = rate ? printedAmount(printed(bytes, "Btw" + suffix).value_or("")) : std::optional<std::int64_t>(0);
        if (!n || !v) continue;
        lines.push_back({{"rate", rate}, {"net", decimalText(*n)}, {"vat", decimalText(*v)}});
        net += *n;
        vat += *v;
    }
    if (!lines.empty()) {
        r["net"] = decimalText(net);
        r["vat"] = decimalText(vat);
        // The loop runs 0, 9, 21, so vatRate is the highest rate that produced a line.
        r["vatRate"] = lines.back()["rate"];
        r["lines"] = lines;
    }
    // Gross comes from "Totaal:" alone and is not compared with net plus VAT.
    putAmount(r, "gross", printed(bytes, "Totaal:"));
    const SupplierKind* known = knownSupplier(supplier);
    r["category"] = known ? known->category : "OTHER_EXPENSE";
    r["receipt"] = reading.kind == "RECEIPT";
    return reading;
}

Reading labelledSales(const std::string& bytes, bool payout) {
    Reading reading{"READ", payout ? "PLATFORM_PAYOUT" : "SALES_REPORT", json::object()};
    json& r = reading.result;
    if (auto brand = printed(bytes, "Naam:")) r["brand"] = *brand;
    if (auto platform = printed(bytes, "Platform:")) r["platform"] = *platform;
    if (auto from = printed(bytes, "Periode van:")) r["periodFrom"] = isoDate(*from);
    if (auto to = printed(bytes, "Periode tot en met:")) r["periodTo"] = isoDate(*to);
    putAmount(r, "grossTotal", printed(bytes, "Omzet incl. btw:"));
    putAmount(r, "gross9", printed(bytes, "Waarvan 9%:"));
    putAmount(r, "gross21", printed(bytes, "Waarvan 21%:"));
    json channels = json::array();
    // Each payment channel whose amount reads becomes one entry, in the fixed order Contant, Pin,
    // Online.
    for (const char* channel : {"Contant", "Pin", "Online"}) {
        const auto total = printed(bytes, std::string(channel) + ":");
        if (!total) continue;
        if (const auto cents = printedAmount(*total)) channels.push_back({{"channel", channel}, {"total", decimalText(*cents)}});
    }
    if (!channels.empty()) r["channels"] = channels;
    const std::pair<const char*, const char*> payoutLabels[] = {
        {"fees", "Commissie:"},         {"feesVat", "Btw op commissie:"},   {"refunds", "Terugbetaald:"},
        {"refundsVat", "Btw op terugbetaald:"}, {"extra9", "Extra omzet 9%:"}, {"extra9Vat", "Btw op extra omzet:"},
        {"other0", "Overig zonder btw:"}, {"tips", "Fooien:"},             {"payout", "Uitbetaald:"}};
    // Payout fields are read only for an Uitbetaling; a sales report never carries them, even when
    // the labels are printed on it.
    if (payout)
        for (const auto& [key, label] : payoutLabels) putAmount(r, key, printed(bytes, label));
    return reading;
}

Reading hashed(const std::string& bytes, const Day& received) {
    const std::string hex = sha256Hex(bytes);
    // h(i) is byte i of the digest, read back from two hex digits, so its value is 0 to 255.
    auto h = [&](int i) { return std::stoi(hex.substr(static_cast<std::size_t>(i) * 2, 2), nullptr, 16); };
    // About one file in sixteen reads as failed and one in sixteen as over the limit, and the same
    // bytes always give the same outcome.
    if (h(0) % 16 == 0) return {"FAILED", "OTHER", json::object()};
    if (h(0) % 16 == 1) return {"LIMIT_REACHED", "OTHER", json::object()};
    const SupplierKind& s = kSuppliers[static_cast<std::size_t>(h(1)) % kSuppliers.size()];
    // A till receipt is a slip of paper photographed; a PDF from the same shop is its invoice.
    const bool receipt = s.receipt && sniff(bytes) != "pdf";
    Reading reading{"READ", receipt ? "RECEIPT" : "PURCHASE_INVOICE", json::object()};
    json lines = json::array();
    std::int64_t net = 0, vat = 0;
    int i = 0;
    // Builds at most two lines, and the second one only for a supplier with a second rate.
    // Example: h(5) = 1 and h(6) = 2 give 1000 + 258 % 50000 = 1258 cents, with VAT at 9% of 113
    // cents.
    for (int rate : {s.rate, s.secondRate}) {
        if (i == 1 && !s.secondRate) break;
        const std::int64_t n = 1000 + (h(5 + 2 * i) * 256 + h(6 + 2 * i)) % 50000;
        const std::int64_t v = vatOnNet(n, rate);
        lines.push_back({{"rate", rate}, {"net", decimalText(n)}, {"vat", decimalText(v)}});
        net += n;
        vat += v;
        ++i;
    }
    // The invoice number is the prefix plus a number from 1000 to 9999, and the date falls 0 to 27
    // days before received. Gross is net plus VAT, and vatRate is the second rate when there is
    // one.
    reading.result = {{"supplier", s.name},
                      {"invoiceNumber", std::string(s.prefix) + std::to_string(1000 + (h(2) * 256 + h(3)) % 9000)},
                      {"invoiceDate", received.plusDays(-(h(4) % 28)).iso()},
                      {"net", decimalText(net)},
                      {"vat", decimalText(vat)},
                      {"gross", decimalText(net + vat)},
                      {"vatRate", s.secondRate ? s.secondRate : s.rate},
                      {"lines", lines},
                      {"category", s.category},
                      {"receipt", receipt}};
    return reading;
}

}  // namespace

std::optional<std::int64_t> parseDecimalCents(const std::string& text, bool allowComma, bool allowNegative) {
    std::size_t i = 0;
    bool negative = false;
    if (allowNegative && !text.empty() && text[0] == '-') {
        negative = true;
        i = 1;
    }
    std::int64_t whole = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        // Thirteen whole digits at most keep whole * 100 well inside int64.
        if (digits >= 13) return std::nullopt;  // beyond any invoice
        whole = whole * 10 + (text[i] - '0');
    }
    if (digits == 0) return std::nullopt;
    std::int64_t fraction = 0;
    // After the whole part only one separator may follow, then one or two digits that end the
    // text, so "12." and "12,345" give none. Example: "12,5" with allowComma gives 12 and 5,
    // scaled to 50, so 1250 cents.
    if (i < text.size()) {
        if (text[i] != '.' && !(allowComma && text[i] == ',')) return std::nullopt;
        ++i;
        const std::size_t start = i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) fraction = fraction * 10 + (text[i] - '0');
        const std::size_t decimals = i - start;
        if (decimals < 1 || decimals > 2 || i != text.size()) return std::nullopt;
        if (decimals == 1) fraction *= 10;
    }
    const std::int64_t cents = whole * 100 + fraction;
    return negative ? -cents : cents;
}

std::string decimalText(std::int64_t cents) {
    const bool negative = cents < 0;
    // Negating in unsigned arithmetic keeps even the most negative int64 representable.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
    return text;
}

std::string moneyText(std::int64_t cents, const std::string& locale) {
    const bool english = locale == "en";
    const std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    const std::string whole = std::to_string(magnitude / 100);
    std::string text = cents < 0 ? "-€ " : "€ ";
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the right.
        // "133198" gets one before index 3, giving 133.198 in Dutch.
        if (i && (whole.size() - i) % 3 == 0) text.push_back(english ? ',' : '.');
        text.push_back(whole[i]);
    }
    char fraction[4];
    std::snprintf(fraction, sizeof fraction, "%02u", static_cast<unsigned>(magnitude % 100));
    text += (english ? "." : ",") + std::string(fraction);
    if (locale == "ar") return "\xE2\x81\xA6" + text + "\xE2\x81\xA9";  // U+2066 LRI … U+2069 PDI
    return text;
}

std::int64_t vatOnNet(std::int64_t netCents, int rate) {
    const std::int64_t scaled = netCents * rate;
    // Rounds half away from zero. Example: 1250 cents at 9% is 11250, plus 50 is 11300, so 113
    // cents; -1250 gives -113.
    return scaled >= 0 ? (scaled + 50) / 100 : -((-scaled + 50) / 100);
}

Reading readDocument(const std::string& bytes, const Day& received) {
    // The format check comes first, so a plain text file with labels in it is still unreadable.
    if (sniff(bytes).empty()) return {"FAILED", "OTHER", json::object()};
    if (const auto kind = printed(bytes, "Soort:")) {
        if (*kind == "Factuur" || *kind == "Kassabon") return labelledInvoice(bytes, *kind);
        if (*kind == "Omzetrapport") return labelledSales(bytes, false);
        if (*kind == "Uitbetaling") return labelledSales(bytes, true);
        // Any other kind word reads as OTHER, with the word kept as its title.
        return {"READ", "OTHER", {{"title", *kind}}};
    }
    // Without a "Soort:" line, the content matters only through its hash.
    return hashed(bytes, received);
}

}  // namespace quorvel::service
