// Seeded books: every figure is booked through the journal, so that the journal, the ledgers,
// the purchase and bank books, the sales days and the VAT return agree with each other.
#include "books.h"

#include "review.h"
#include "sales_statements.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel::service {

namespace {

// VAT inside a gross amount at `rate` percent, rounded half up to the cent.
std::int64_t vatIn(std::int64_t gross, int rate) { return (gross * rate * 2 + (100 + rate)) / (2 * (100 + rate)); }
// VAT on a net amount at `rate` percent, rounded half up to the cent.
std::int64_t vatOn(std::int64_t net, int rate) { return (net * rate * 2 + 100) / 200; }

// A small deterministic generator, so that a seed gives the same books every time.
struct Dice {
    std::uint64_t state;
    std::int64_t between(std::int64_t low, std::int64_t high) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return low + static_cast<std::int64_t>((state >> 33) % static_cast<std::uint64_t>(high - low + 1));
    }
};

class Books {
public:
    Books(Store& db, std::int64_t org, const std::string& now)
        : db_(db),
          chart_((seedChart(db, org), true)),
          journal_(db, org, now),
          sales_(db.prepare("INSERT INTO sales_days(org_id, sales_date, source, gross_9_cents, gross_21_cents, vat_9_cents, "
                            "vat_21_cents, cash_cents, card_cents, online_cents, entry_id) VALUES(?,?,?,?,?,?,?,?,?,?,?)")),
          purchase_(db.prepare("INSERT INTO purchase_invoices(org_id, entry_id, invoice_date, supplier, invoice_number, "
                               "net_cents, vat_cents, gross_cents) VALUES(?,?,?,?,?,?,?,?)")),
          bank_(db.prepare("INSERT INTO bank_lines(org_id, booking_date, counterparty, description, amount_cents, status, "
                           "entry_id) VALUES(?,?,?,?,?,?,?)")),
          allocation_(db.prepare("INSERT INTO bank_allocations(bank_line_id, purchase_invoice_id, amount_cents) VALUES(?,?,?)")) {
    }

    Journal& journal() { return journal_; }
    std::int64_t org() const { return journal_.org(); }

    std::int64_t entry(const std::string& date, const std::string& source, const std::string& memo,
                       std::vector<LineIn> lines) {
        return journal_.add(EntryIn{date, source, memo, "POSTED", std::nullopt, std::nullopt, std::move(lines)});
    }

    // A day's takings: cash into the till, card and online payments on their way to the bank.
    void salesDay(const Day& day, const std::string& source, std::int64_t gross9, std::int64_t gross21,
                  std::int64_t cash, std::int64_t card, std::int64_t online) {
        const std::int64_t vat9 = vatIn(gross9, 9), vat21 = vatIn(gross21, 21);
        std::vector<LineIn> lines;
        if (cash) lines.push_back({"1000", cash, 0, "", "Kasontvangsten"});
        if (card + online) lines.push_back({"1150", card + online, 0, "", "Pin en online"});
        if (gross9) {
            lines.push_back({"8010", 0, gross9 - vat9, "S9", ""});
            lines.push_back({"1511", 0, vat9, "S9", ""});
        }
        if (gross21) {
            lines.push_back({"8000", 0, gross21 - vat21, "S21", ""});
            lines.push_back({"1510", 0, vat21, "S21", ""});
        }
        const std::int64_t id = entry(day.iso(), "SALES_DAY", "Dagomzet " + source, std::move(lines));
        sales_.reset().bind(1, org()).bind(2, day.iso()).bind(3, source).bind(4, gross9).bind(5, gross21).bind(6, vat9)
            .bind(7, vat21).bind(8, cash).bind(9, card).bind(10, online).bind(11, id)
            .run();
    }

    // A purchase invoice at 0, 9 or 21 % VAT, or bought in another EU country (VAT reverse-charged).
    std::int64_t purchase(const Day& day, const std::string& supplier, const std::string& number,
                          const std::string& account, std::int64_t net, int rate, bool fromEu = false,
                          std::optional<std::int64_t> invoicedVat = std::nullopt) {
        const std::int64_t vat = invoicedVat ? *invoicedVat : vatOn(net, rate);
        std::vector<LineIn> lines;
        std::int64_t gross = net;
        if (fromEu) {
            lines = {{account, net, 0, "EU_PURCHASE", ""},
                     {"1520", vat, 0, "INPUT", ""},
                     {"1512", 0, vat, "EU_PURCHASE", ""},
                     {"1600", 0, net, "", supplier}};
        } else {
            gross = net + vat;
            lines.push_back({account, net, 0, rate ? "INPUT" : "", ""});
            if (vat) lines.push_back({"1520", vat, 0, "INPUT", ""});
            lines.push_back({"1600", 0, gross, "", supplier});
        }
        const std::int64_t id = entry(day.iso(), "PURCHASE_INVOICE", supplier + " " + number, std::move(lines));
        purchase_.reset().bind(1, org()).bind(2, id).bind(3, day.iso()).bind(4, supplier).bind(5, number).bind(6, net)
            .bind(7, fromEu ? 0 : vat).bind(8, gross)
            .run();
        return db_.lastId();
    }

    // A credit note on a purchase invoice: part of the cost and its input VAT go back.
    void creditNote(std::int64_t invoice, const Day& day, const std::string& account, std::int64_t net, int rate) {
        const std::int64_t vat = vatOn(net, rate);
        std::string supplier, number;
        {
            auto row = db_.prepare("SELECT supplier, invoice_number FROM purchase_invoices WHERE id = ?");
            row.bind(1, invoice);
            row.step();
            supplier = row.text(0);
            number = row.text(1);
        }
        std::vector<LineIn> lines = {{"1600", net + vat, 0, "", supplier}, {account, 0, net, rate ? "INPUT" : "", ""}};
        if (vat) lines.push_back({"1520", 0, vat, "INPUT", ""});
        entry(day.iso(), "PURCHASE_INVOICE", "Creditnota " + supplier + " " + number, std::move(lines));
        db_.prepare("UPDATE purchase_invoices SET credited_cents = credited_cents + ? WHERE id = ?")
            .bind(1, net + vat).bind(2, invoice)
            .run();
    }

    // A bank line; booked against `account` unless its status is not BOOKED.
    std::int64_t bankLine(const Day& day, const std::string& counterparty, const std::string& description,
                          std::int64_t amount, const std::string& account, const std::string& status = "BOOKED") {
        std::optional<std::int64_t> id;
        if (status == "BOOKED") {
            const std::int64_t a = amount < 0 ? -amount : amount;
            std::vector<LineIn> lines = amount > 0
                                            ? std::vector<LineIn>{{"1100", a, 0, "", ""}, {account, 0, a, "", ""}}
                                            : std::vector<LineIn>{{account, a, 0, "", ""}, {"1100", 0, a, "", ""}};
            id = entry(day.iso(), "BANK_LINE", counterparty + ": " + description, std::move(lines));
        }
        bank_.reset().bind(1, org()).bind(2, day.iso()).bind(3, counterparty).bind(4, description).bind(5, amount)
            .bind(6, status).bind(7, id)
            .run();
        return db_.lastId();
    }

    // Pays (part of) a purchase invoice from the bank.
    void pay(std::int64_t invoice, const Day& day, std::int64_t amount) {
        std::string supplier, number;
        {
            auto row = db_.prepare("SELECT supplier, invoice_number FROM purchase_invoices WHERE id = ?");
            row.bind(1, invoice);
            row.step();
            supplier = row.text(0);
            number = row.text(1);
        }
        const std::int64_t line = bankLine(day, supplier, "Factuur " + number, -amount, "1600");
        allocation_.reset().bind(1, line).bind(2, invoice).bind(3, amount).run();
    }

    // Files the quarter's return on `filedOn` and, when `paidOn` is given, pays what it says.
    void file(const Quarter& q, const std::string& reference, const Day& filedOn, std::optional<Day> paidOn) {
        recordVatFiling(db_, journal_, q, reference, filedOn.iso() + "T10:00:00Z", std::nullopt);
        const json record = vatPeriod(db_, org(), q.first, filedOn);
        const std::int64_t toPay = record["cents"]["5g"].get<std::int64_t>();
        if (paidOn && toPay != 0)
            bankLine(*paidOn, "Belastingdienst", "Omzetbelasting " + record["label"].get<std::string>() + " " + reference,
                     -toPay, "1530");
    }

private:
    Store& db_;
    bool chart_;  // the chart is seeded before the journal reads it
    Journal journal_;
    Stmt sales_;
    Stmt purchase_;
    Stmt bank_;
    Stmt allocation_;
};

struct Supplier {
    const char* name;
    const char* prefix;
    const char* account;
    int rate;
    int everyDays;
    std::int64_t lowNet;
    std::int64_t highNet;
};

struct Trade {
    const char* till;
    int share9;  // percent of the takings at 9 %
    std::int64_t lowGross;
    std::int64_t highGross;
    unsigned closed;  // closed weekdays: bit 0 Monday … bit 6 Sunday
    std::int64_t rent;
    std::vector<Supplier> suppliers;
    bool euPurchases;
};

Trade tradeOf(DemoTrade trade) {
    switch (trade) {
    case DemoTrade::Bakery:
        return {"Kassa", 88, 55'000, 90'000, 1u << 6, 185'000,
                {{"Meelfabriek De Molen", "MDM-", "7000", 9, 7, 35'000, 65'000},
                 {"Zuivelhandel Groen", "ZG", "7000", 9, 14, 12'000, 26'000},
                 {"Verpakkingen Noord", "VN-", "7000", 21, 30, 8'000, 19'000}},
                true};
    case DemoTrade::BicycleShop:
        return {"Kassa", 0, 30'000, 110'000, 1u << 6 | 1u, 160'000,
                {{"Fietsonderdelen Groothandel BV", "FOG", "7000", 21, 7, 40'000, 90'000}}, false};
    case DemoTrade::Rental:
        return {"Verhuurbalie", 0, 15'000, 60'000, 1u << 6, 120'000,
                {{"Onderhoud & Reparatie Visser", "ORV", "4900", 21, 30, 15'000, 40'000}}, false};
    case DemoTrade::Hairdresser:
        return {"Kassa", 0, 25'000, 70'000, 1u << 6 | 1u, 140'000,
                {{"Kappersgroothandel Haarmode", "KH", "7000", 21, 14, 20'000, 45'000}}, false};
    case DemoTrade::Office:
        return {"Kassa", 0, 20'000, 65'000, 1u << 5 | 1u << 6, 150'000,
                {{"Kantoorartikelen Direct", "KAD", "4300", 21, 30, 6'000, 18'000}}, false};
    }
    return {};
}

// The sample documents (service/samples, made by scripts/make-samples.sh), uploaded as the owner
// would: each is read as it arrives, a till report or payout becomes a sales statement, and an
// energy bill of this year is booked automatically (undoable), as an owner's setting for regular
// bills would. Without the folder the demo simply has no documents.
void seedDemoDocuments(Store& db, std::int64_t org, const Day& first, const Day& today, const std::string& now) {
#ifdef QUORVEL_SAMPLES_DIR
    const std::filesystem::path dir = QUORVEL_SAMPLES_DIR;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string content = bytes.str();
        const std::string mime = content.rfind("%PDF-", 0) == 0          ? "application/pdf"
                                 : content.rfind("\x89PNG", 0) == 0      ? "image/png"
                                 : content.rfind("\xFF\xD8\xFF", 0) == 0 ? "image/jpeg"
                                                                          : "";
        if (mime.empty()) continue;
        db.prepare("INSERT INTO documents(org_id, workflow, file_name, mime, size, content, status, created_at) "
                   "VALUES(?, 'upload', ?, ?, ?, ?, 'RECEIVED', ?)")
            .bind(1, org).bind(2, path.filename().string()).bind(3, mime).bind(4, static_cast<std::int64_t>(content.size()))
            .bindBlob(5, content).bind(6, now)
            .run();
        const std::int64_t document = db.lastId();
        const Reading reading = readDocument(content, today);
        storeReading(db, document, reading, now);
        statementFromReading(db, org, document, reading, now);
        const auto it = reading.result.find("supplier");
        const auto date = reading.result.find("invoiceDate");
        if (it != reading.result.end() && *it == "Energiebedrijf Polderstroom" && date != reading.result.end() &&
            date->is_string() && first.iso() <= date->get<std::string>() && date->get<std::string>() <= today.iso())
            autoPostProposal(db, org, document, now);
    }
#else
    (void)db, (void)org, (void)first, (void)today, (void)now;
#endif
}

}  // namespace

// A year of trading from 1 January up to today (the year before when today is before May, so that
// the first quarter is over, filed and paid): an opening balance, the takings of every open day,
// weekly card payouts and monthly cash deposits, the suppliers' invoices paid two weeks later
// (the last ones still open, one partly credited), rent, energy, insurance, bank charges, the
// owner's drawings, the first quarter's VAT filed and paid, and a few bank lines not yet booked.
void seedDemoBooks(Store& db, std::int64_t org, DemoTrade which, const Day& today, const std::string& now) {
    const Trade trade = tradeOf(which);
    Books books(db, org, now);
    Dice dice{0x5eed0000ULL + static_cast<std::uint64_t>(which)};
    const int year = today.month >= 5 ? today.year : today.year - 1;
    const Day first{year, 1, 1};
    const Day last = today.year == year ? today.plusDays(-1) : Day{year, 12, 31};

    books.entry(first.iso(), "OPENING", "Beginbalans",
                {{"0100", 1'800'000, 0, "", ""}, {"1100", 1'250'000, 0, "", ""}, {"1000", 30'000, 0, "", ""},
                 {"0500", 0, 3'080'000, "", ""}});

    struct Unpaid {
        std::int64_t invoice;
        Day due;
        std::int64_t gross;
        std::string account;
        int rate;
    };
    std::vector<Unpaid> unpaid;
    std::int64_t pendingCards = 0, cashInTill = 30'000;
    int invoiceNumber = 100;
    bool credited = false;
    auto buy = [&](const Day& day, const char* supplier, const std::string& number, const char* account,
                   std::int64_t net, int rate, bool eu) {
        const std::int64_t id = books.purchase(day, supplier, number, account, net, rate, eu);
        const std::int64_t gross = eu ? net : net + vatOn(net, rate);
        unpaid.push_back({id, day.plusDays(14), gross, account, eu ? 0 : rate});
    };

    for (Day day = first; !(last < day); day = day.plusDays(1)) {
        // Money moves first: card payouts on Mondays, the till to the bank on the first of the month.
        if (day.weekday() == 0 && pendingCards > 0) {
            books.bankLine(day, "Betaalnet Pinservice", "Uitbetaling pinbetalingen", pendingCards, "1150");
            pendingCards = 0;
        }
        if (day.day == 1 && cashInTill > 40'000) {
            books.bankLine(day, "Eigen storting", "Storting kasgeld", cashInTill - 30'000, "1000");
            cashInTill = 30'000;
        }
        for (auto it = unpaid.begin(); it != unpaid.end();) {
            if (it->due < day || it->due.iso() == day.iso()) {
                std::int64_t amount = it->gross;
                if (!credited && it->rate > 0 && it->gross >= 10'000 && day.month >= 5) {
                    // One invoice is partly credited (40 %) and the rest paid.
                    const std::int64_t net = it->gross * 40 / (100 + it->rate);
                    books.creditNote(it->invoice, day, it->account, net, it->rate);
                    amount = it->gross - (net + vatOn(net, it->rate));
                    credited = true;
                }
                books.pay(it->invoice, day, amount);
                it = unpaid.erase(it);
            } else {
                ++it;
            }
        }

        if (!(trade.closed >> day.weekday() & 1u)) {
            const std::int64_t gross = dice.between(trade.lowGross, trade.highGross);
            const std::int64_t gross9 = gross * trade.share9 / 100;
            const std::int64_t gross21 = gross - gross9;
            const std::int64_t card = gross * dice.between(55, 70) / 100;
            const std::int64_t online = gross * dice.between(3, 10) / 100;
            const std::int64_t cash = gross - card - online;
            books.salesDay(day, trade.till, gross9, gross21, cash, card, online);
            pendingCards += card + online;
            cashInTill += cash;
        }

        const int dayOfYear = static_cast<int>(day.serial() - first.serial());
        for (const Supplier& supplier : trade.suppliers)
            if (dayOfYear % supplier.everyDays == 3)
                buy(day, supplier.name, supplier.prefix + std::to_string(year) + "-" + std::to_string(++invoiceNumber),
                    supplier.account, dice.between(supplier.lowNet, supplier.highNet), supplier.rate, false);
        if (trade.euPurchases && day.day == 10 && day.month % 3 == 2)
            buy(day, "Backwaren Import GmbH", "DE-" + std::to_string(++invoiceNumber), "7000", 145'000, 9, true);
        if (day.day == 1) {
            buy(day, "Vastgoed Centrum BV", "HUUR-" + day.iso().substr(0, 7), "4000", trade.rent, 21, false);
            books.bankLine(day, "Huisbank Zakelijk", "Kosten zakelijke rekening", -1'850, "4600");
        }
        if (day.day == 5) buy(day, "Energiebedrijf Polderstroom", "PS" + std::to_string(++invoiceNumber), "4100", dice.between(18'000, 42'000), 21, false);
        if (day.day == 15 && day.month % 3 == 1)
            buy(day, "Verzekeraar Dijkzicht", "POL-" + std::to_string(++invoiceNumber), "4200", 38'000, 0, false);
        if (day.day == 25) books.bankLine(day, "Privérekening eigenaar", "Privéopname", -200'000, "0510");

        // The first quarter: filed on 20 April, paid on 28 April.
        if (day.month == 4 && day.day == 20) {
            const Quarter q1 = quarterOf(Day{year, 1, 1});
            books.file(q1, "OB-" + std::to_string(year) + "-Q1-" + std::to_string(40'000 + org), day, Day{year, 4, 28});
        }
    }

    // Not booked yet: they wait in the bank review.
    books.bankLine(last, "Webwinkel Kantoorplein", "Bestelling 4021-883", -3'499, "", "OPEN");
    books.bankLine(last, "Onbekend", "Overboeking NL91ABNA0417164300", 12'000, "", "OPEN");
    books.bankLine(last, "Huisbank Zakelijk", "Kosten zakelijke rekening", -1'850, "", "REVIEW_DUPLICATE");

    if (which == DemoTrade::Bakery) seedDemoDocuments(db, org, first, today, now);
}

// A small fixed set for the client's tests (demo@'s business), dates around the turn of the year:
//   2025: opening 10,000.00 to the bank; a day's sales of 1,210.00 (21 %, paid by card, paid out in
//         January); an office invoice of 242.00 paid in December; Q4 2025 filed (reference
//         TEST-Q4-2025) but not yet paid. Result 2025: 800.00.
//   2026: a day's sales of 109.00 at 9 % and 121.00 at 21 % (30.00 cash); MF-1001 (109.00, unpaid);
//         DS-17 (100.00: 60.00 paid, 40.00 credited); bank charges of 18.50; one open bank line
//         and one possible duplicate.
void seedTestBooks(Store& db, std::int64_t org, const std::string& now) {
    Books books(db, org, now);
    books.entry("2025-12-01", "OPENING", "Beginbalans", {{"1100", 1'000'000, 0, "", ""}, {"0500", 0, 1'000'000, "", ""}});
    books.salesDay(Day{2025, 12, 15}, "Kassa", 0, 121'000, 0, 121'000, 0);
    const std::int64_t office = books.purchase(Day{2025, 12, 20}, "Kantoor Depot", "INV-2025-77", "4300", 20'000, 21);
    books.pay(office, Day{2025, 12, 28}, 24'200);
    books.file(quarterOf(Day{2025, 12, 1}), "TEST-Q4-2025", Day{2026, 1, 20}, std::nullopt);

    books.bankLine(Day{2026, 1, 5}, "Betaalnet Pinservice", "Uitbetaling pinbetalingen", 121'000, "1150");
    books.salesDay(Day{2026, 1, 10}, "Kassa", 10'900, 12'100, 3'000, 20'000, 0);
    books.purchase(Day{2026, 1, 15}, "Meelfabriek Holland", "MF-1001", "7000", 10'000, 9);
    // 100.00 gross: 82.64 net and 17.36 VAT as invoiced.
    const std::int64_t print = books.purchase(Day{2026, 2, 3}, "Drukkerij Snel", "DS-17", "4400", 8'264, 21, false, 1'736);
    books.creditNote(print, Day{2026, 2, 10}, "4400", 3'306, 21);
    books.pay(print, Day{2026, 2, 20}, 6'000);
    books.bankLine(Day{2026, 2, 25}, "Huisbank Zakelijk", "Kosten zakelijke rekening", -1'850, "4600");
    books.bankLine(Day{2026, 3, 2}, "Onbekend", "Overboeking", 7'500, "", "OPEN");
    books.bankLine(Day{2026, 3, 3}, "Huisbank Zakelijk", "Kosten zakelijke rekening", -1'850, "", "REVIEW_DUPLICATE");
}

// `lines` journal lines spread over one year, in four kinds of entries (takings, purchases,
// payments, card payouts), written through the journal with its prepared statements.
void seedLargeBooks(Store& db, std::int64_t org, int year, int lines, const std::string& now) {
    Books books(db, org, now);
    Dice dice{0x1a49eULL};
    const Day first{year, 1, 1};
    int written = 0, n = 0;
    auto dayFor = [&] { return first.plusDays(static_cast<int>(static_cast<std::int64_t>(written) * 365 / lines)); };
    auto takings = [&] {
        const std::int64_t gross = dice.between(5'000, 250'000), vat = vatIn(gross, 21), card = gross * 7 / 10;
        books.entry(dayFor().iso(), "SALES_DAY", "Dagomzet " + std::to_string(++n),
                    {{"1000", gross - card, 0, "", ""}, {"1150", card, 0, "", ""}, {"8000", 0, gross - vat, "S21", ""},
                     {"1510", 0, vat, "S21", ""}});
        written += 4;
    };
    auto purchase = [&] {
        const std::int64_t net = dice.between(1'000, 150'000), vat = vatOn(net, 21);
        books.entry(dayFor().iso(), "PURCHASE_INVOICE", "Inkoop " + std::to_string(++n),
                    {{"7000", net, 0, "INPUT", ""}, {"1520", vat, 0, "INPUT", ""}, {"1600", 0, net + vat, "", ""}});
        written += 3;
    };
    auto twoLines = [&](const char* debit, const char* credit, const char* source) {
        const std::int64_t amount = dice.between(1'000, 100'000);
        books.entry(dayFor().iso(), source, "Bank " + std::to_string(++n),
                    {{debit, amount, 0, "", ""}, {credit, 0, amount, "", ""}});
        written += 2;
    };
    while (lines - written >= 6) {
        switch (n % 4) {
        case 0: takings(); break;
        case 1: purchase(); break;
        case 2: twoLines("1600", "1100", "BANK_LINE"); break;
        default: twoLines("1100", "1150", "BANK_LINE"); break;
        }
    }
    switch (lines - written) {
    case 5: purchase(); twoLines("1600", "1100", "BANK_LINE"); break;
    case 4: takings(); break;
    case 3: purchase(); break;
    case 2: twoLines("1600", "1100", "BANK_LINE"); break;
    default: break;
    }
}

}  // namespace quorvel::service
