// The provider's account lines: IBANs and the generator of a business account's Dutch bank lines.
#include "bank.h"

#include "books.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace quorvel::service {

namespace {

// The remainder of the IBAN's number form (letters as 10…35) modulo 97, read digit by digit.
int ibanRemainder(const std::string& rearranged) {
    // Folds the remainder in as it reads, so the value stays small: a digit shifts it one decimal
    // place, a letter two places, since A to Z stand for 10 to 35. The input must hold only ASCII
    // letters and digits.
    int rest = 0;
    for (char c : rearranged) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            rest = (rest * 10 + (c - '0')) % 97;
        } else {
            const int value = std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
            rest = (rest * 100 + value) % 97;
        }
    }
    return rest;
}

// Drops spaces and upper-cases, so grouped and lower-case forms check alike.
std::string compact(const std::string& iban) {
    std::string out;
    for (char c : iban)
        if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A small deterministic generator: the same business and day give the same lines.
struct Dice {
    std::uint64_t state;
    std::int64_t between(std::int64_t low, std::int64_t high) {
        // One linear congruential step; the top 31 bits modulo the size of the inclusive range
        // low..high give the value, so high must not be below low. between(0, 9) yields one of ten
        // values.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return low + static_cast<std::int64_t>((state >> 33) % static_cast<std::uint64_t>(high - low + 1));
    }
};

// n modulo 100 with a leading zero: 7 gives 07, and a four-digit year keeps its last two digits.
std::string twoDigits(int n) {
    char text[4];
    std::snprintf(text, sizeof text, "%02d", n % 100);
    return text;
}

const char* const kMonths[] = {"januari", "februari", "maart", "april", "mei", "juni",
                               "juli", "augustus", "september", "oktober", "november", "december"};

// A shop's name and town and the bounds in cents of one card payment there.
struct Shop {
    const char* name;
    const char* town;
    std::int64_t low;
    std::int64_t high;
};
// Card payments at the shops a small business uses.
const Shop kShops[] = {
    {"Bouwmarkt Hamerslag", "Utrecht", 1'250, 8'900},
    {"Tankstation De Waaier", "Houten", 4'500, 9'800},
    {"Kantoorboekhandel Pen & Blad", "Amersfoort", 650, 4'200},
    {"Groothandel Vers & Co", "Nieuwegein", 5'400, 24'000},
};

}  // namespace

// Shape first: 15 to 34 characters after compact, two letters, two digits, then only letters and
// digits. Then the check: with the first four characters moved to the end, the remainder modulo 97
// must be 1.
bool ibanValid(const std::string& iban) {
    const std::string s = compact(iban);
    if (s.size() < 15 || s.size() > 34) return false;
    if (!std::isalpha(static_cast<unsigned char>(s[0])) || !std::isalpha(static_cast<unsigned char>(s[1]))) return false;
    if (!std::isdigit(static_cast<unsigned char>(s[2])) || !std::isdigit(static_cast<unsigned char>(s[3]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    // The Netherlands: NL, two check digits, a bank code of four letters, ten digits.
    if (s.rfind("NL", 0) == 0) {
        if (s.size() != 18) return false;
        for (int i = 4; i < 8; ++i)
            if (!std::isalpha(static_cast<unsigned char>(s[i]))) return false;
        for (int i = 8; i < 18; ++i)
            if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return ibanRemainder(s.substr(4) + s.substr(0, 4)) == 1;
}

// Keeps the last ten decimal digits of account, zero-padded, so 2'445'588 becomes 0002445588. The
// check digits are 98 minus the remainder of the bank code and digits followed by NL00, which
// makes ibanValid's remainder come out at 1.
std::string dutchIban(const std::string& bankCode, std::uint64_t account) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010llu", static_cast<unsigned long long>(account % 10'000'000'000ULL));
    const std::string bban = bankCode + digits;
    const int check = 98 - ibanRemainder(bban + "NL00");
    return "NL" + twoDigits(check) + bban;
}

// Lines for each day from input.from to input.to inclusive; none if either day fails to parse or
// to comes first. Shop and refund lines come from a Dice seeded by business and day alone, so a
// day's draws are the same whatever range is asked for.
std::vector<GeneratedLine> generateBankLines(const GeneratorInput& input) {
    std::vector<GeneratedLine> lines;
    const auto first = parseDay(input.from), last = parseDay(input.to);
    if (!first || !last || *last < *first) return lines;

    std::int64_t cardReceipts = input.cardReceiptsCents;
    std::int64_t vatToPay = input.vatToPayCents;
    // Working copies: each sum and each invoice is paid once in the range, then zeroed or erased.
    std::vector<OpenInvoice> unpaid = input.openInvoices;
    const std::uint64_t orgSalt = static_cast<std::uint64_t>(input.org) * 0x9e3779b97f4a7c15ULL;
    const std::string ownerIban = dutchIban("QVBK", 4'100'000'000ULL + static_cast<std::uint64_t>(input.org) * 7'919);
    const std::string payoutIban = dutchIban("BTNL", 5'503'221'904ULL);
    const std::string houseBankIban = dutchIban("HBZK", 1'000'000'017ULL);
    const std::string taxIban = dutchIban("RKSB", 2'445'588ULL);
    const std::string staffIban = dutchIban("ZUID", 3'021'774'650ULL + static_cast<std::uint64_t>(input.org));
    const std::string shopIban = dutchIban("KTPL", 6'870'215'333ULL);

    // The line's place on its day, restarted at each day, so a day's third line gets reference
    // QB<org>-<day>-3.
    int sequence = 0;
    auto add = [&](const Day& day, std::string counterparty, std::string iban, std::string description,
                   std::int64_t amount) {
        // The bank's reference: the business, the day and the line's place on that day's statement.
        const std::string reference = "QB" + std::to_string(input.org) + "-" + day.iso() + "-" + std::to_string(++sequence);
        lines.push_back({day.iso(), std::move(counterparty), std::move(iban), std::move(description), amount, reference});
    };

    for (Day day = *first; !(*last < day); day = day.plusDays(1)) {
        sequence = 0;
        Dice dice{orgSalt ^ static_cast<std::uint64_t>(day.serial()) * 0x2545f4914f6cdd1dULL};
        // The first draw is thrown away; the day's values start from the second.
        dice.between(0, 1);
        const std::string stamp = twoDigits(day.day) + "-" + twoDigits(day.month) + "-" + std::to_string(day.year);

        // What the return asks for is paid on the first day fetched.
        if (vatToPay > 0) {
            add(day, "Belastingdienst", taxIban,
                "SEPA Overboeking Omzetbelasting betalingskenmerk " + std::to_string(1'000'000'000'000'000LL + input.org * 37),
                -vatToPay);
            vatToPay = 0;
        }
        // Card takings are paid out on Mondays.
        if (day.weekday() == 0 && cardReceipts > 0) {
            add(day, "Betaalnet Pinservice", payoutIban, "SEPA Overboeking Uitbetaling pinbetalingen t/m " + stamp, cardReceipts);
            cardReceipts = 0;
        }
        // Purchase invoices are paid on their due day (an overdue one on the first day fetched).
        for (auto it = unpaid.begin(); it != unpaid.end();) {
            // ISO days compare as text: an invoice due on or before this day is paid now.
            if (it->dueDate <= day.iso()) {
                // The account number comes from a hash of the supplier name, so one supplier's
                // invoices share an IBAN.
                const std::uint64_t account = 7'000'000'000ULL + std::hash<std::string>{}(it->supplier) % 999'999'999ULL;
                add(day, it->supplier, dutchIban("LVRN", account), "SEPA Overboeking Factuur " + it->number, -it->remainingCents);
                // erase returns the next invoice, so only the else branch advances.
                it = unpaid.erase(it);
            } else {
                ++it;
            }
        }
        // Charges name the month before: (month + 10) % 12 is 11, december, for month 1, and 3,
        // april, for month 5.
        if (day.day == 1)
            add(day, "Huisbank Zakelijk", houseBankIban,
                "Kosten zakelijke rekening " + std::string(kMonths[(day.month + 10) % 12]), -1'850);
        if (day.day == 24)
            add(day, "M. de Wit", staffIban, "SEPA Overboeking Salaris " + std::string(kMonths[day.month - 1]), -184'250);
        if (day.day == 25) add(day, "Privérekening eigenaar", ownerIban, "SEPA Overboeking Privéopname", -200'000);
        if (day.day == 28)
            add(day, "Belastingdienst", taxIban,
                "SEPA Incasso Loonheffingen " + std::string(kMonths[(day.month + 10) % 12]) + " " + std::to_string(day.year),
                -41'300);
        // Now and then a card payment at a shop, and a web shop's refund.
        if (day.weekday() < 6 && dice.between(0, 9) < 3) {
            // The draws are taken in a fixed order; moving or adding one changes every later value
            // of that day.
            const Shop& shop = kShops[dice.between(0, 3)];
            const std::int64_t amount = dice.between(shop.low, shop.high);
            add(day, shop.name, "",
                "BEA, Betaalpas " + std::string(shop.name) + ",PAS" + std::to_string(dice.between(100, 999)) + " NR:" +
                    std::to_string(dice.between(10'000, 99'999)) + " " + twoDigits(day.day) + "." + twoDigits(day.month) +
                    "." + twoDigits(day.year) + "/" + twoDigits(static_cast<int>(dice.between(8, 18))) + "." +
                    twoDigits(static_cast<int>(dice.between(0, 59))) + " " + shop.town,
                -amount);
        }
        // Drawn after any shop draws, so whether a refund comes depends on whether that day had a
        // shop payment.
        if (day.day == 12 && dice.between(0, 1) == 0)
            add(day, "Webwinkel Kantoorplein", shopIban,
                "SEPA Overboeking Retour bestelling " + std::to_string(dice.between(4'000, 4'999)) + "-" +
                    std::to_string(dice.between(100, 999)),
                dice.between(1'500, 6'500));
        // The bank sometimes delivers the month's charges twice.
        if (day.day == 1 && day.month % 4 == 0)
            add(day, "Huisbank Zakelijk", houseBankIban,
                "Kosten zakelijke rekening " + std::string(kMonths[(day.month + 10) % 12]), -1'850);
    }
    return lines;
}

}  // namespace quorvel::service
