// The books of a business: chart of accounts, journal, ledgers, trial balance, purchase invoices,
// bank lines, sales days and the quarterly VAT return. Amounts are integer cents everywhere; the
// books are SQL aggregates over the journal lines, which carry their entry's date and whether the
// entry is booked (POSTED or REVERSED; a DRAFT counts nowhere). The financial year is the calendar
// year: revenue and expense accounts start again on 1 January, and the result of earlier years is
// carried into the equity account whose purpose is RESULT_CARRIED.
#pragma once

#include "service.h"

#include <map>
#include <set>

namespace quorvel::service {

// A calendar day.
struct Day {
    int year = 0;
    int month = 0;
    int day = 0;

    std::string iso() const;  // YYYY-MM-DD
    Day plusDays(int days) const;
    std::int64_t serial() const;  // days since 1970-01-01
    int weekday() const;          // 0 = Monday … 6 = Sunday
    friend bool operator<(const Day& a, const Day& b) { return a.iso() < b.iso(); }
};
// A valid YYYY-MM-DD day, or none.
std::optional<Day> parseDay(const std::string& text);
// The day an instant falls on in the Netherlands (Europe/Amsterdam), as the client's
// amsterdamToday: UTC+1, and UTC+2 from 01:00 UTC on the last Sunday of March up to 01:00 UTC on
// the last Sunday of October. The service's "today" is always this day, never the UTC date.
Day dayOf(std::chrono::system_clock::time_point t);
// The Dutch day of a stored instant ("YYYY-MM-DDTHH:MM:SSZ"); the text's first ten characters
// when it is no such instant.
std::string dayOfInstant(const std::string& isoInstant);

// The calendar quarter that holds a day: its first and last day.
struct Quarter {
    Day first;
    Day last;
    int number = 0;
};
Quarter quarterOf(const Day& day);

struct LineIn {
    std::string code;  // account code
    std::int64_t debitCents = 0;
    std::int64_t creditCents = 0;
    std::string vatCode;  // "" or one of vatCodes()
    std::string memo;
};

struct EntryIn {
    std::string date;  // YYYY-MM-DD
    std::string source;
    std::string memo;
    std::string status = "POSTED";  // DRAFT or POSTED
    std::optional<std::int64_t> documentId;
    std::optional<std::int64_t> reversalOf;
    std::vector<LineIn> lines;
};

// The VAT codes a journal line may carry and the box of the Dutch return each one feeds.
const std::map<std::string, std::string>& vatCodes();

// Writes the journal of one business; its statements are prepared once and reused, so that a
// long run of entries (a seed) stays quick inside one transaction.
class Journal {
public:
    Journal(Store& db, std::int64_t org, std::string now);

    // Checks and stores an entry; throws HttpError when it is refused (400 with a code for a
    // malformed or unbalanced entry, 422 for an unknown account or VAT code, 409 for a date in a
    // filed VAT quarter). Gives the entry's id.
    std::int64_t add(const EntryIn& entry);
    // The id of an account of this business by code; throws 422 UNKNOWN_ACCOUNT.
    std::int64_t accountId(const std::string& code) const;
    // Refuses a day that lies in a VAT quarter already filed.
    void checkOpen(const std::string& date) const;
    // Whether a day lies outside every filed VAT quarter.
    bool isOpen(const std::string& date) const;
    void noteFiled(const std::string& first, const std::string& last) { filed_.emplace_back(first, last); }
    std::int64_t org() const { return org_; }

private:
    struct Account {
        std::int64_t id;
        std::string purpose;
    };
    Store& db_;
    std::int64_t org_;
    std::string now_;
    std::map<std::string, Account> accounts_;
    std::vector<std::pair<std::string, std::string>> filed_;  // first and last day of each filed quarter
    Stmt insertEntry_;
    Stmt insertLine_;
};

// Gives a business its chart of accounts (once).
void seedChart(Store& db, std::int64_t org);

// The VAT period record of the quarter holding `day`.
json vatPeriod(Store& db, std::int64_t org, const Day& day, const Day& today);
// Records the filed return of a quarter: closes the quarter's VAT onto the VAT return balance
// (1530) and closes the quarter for posting.
void recordVatFiling(Store& db, Journal& journal, const Quarter& q, const std::string& reference,
                     const std::string& filedAt, std::optional<std::int64_t> userId);

// Posts a draft entry (409 PERIOD_FILED for a day in a filed quarter) and books what its posting
// brings with it: the depreciation of the business assets on it (bookDepreciation).
void postDraft(Store& db, std::int64_t org, std::int64_t entry, const std::string& now);

// Business assets. A purchase invoice line booked on an asset account with "assetMonths" carries a
// depreciation plan (asset_depreciations): the amount booked on the asset account (the net plus
// any VAT that is not deducted) written off in equal monthly amounts, rounded down to the cent,
// over the months given, the last month taking what the rounding left so that the entries add up
// to the asset amount exactly. Each month's entry is dated on the month's last day, from the month
// of the invoice date on: debit 4800 Afschrijvingen, credit the asset account, source
// DEPRECIATION, the invoice's document, memo "Afschrijving {n}/{months}: {supplier} {number}".
// A month in a filed VAT quarter cannot take an entry: its amount goes with the next open month.
//
// Books the plans of the invoice whose entry is `invoiceEntry` (once; a plan already booked is
// left alone). Called when that entry is posted.
void bookDepreciation(Store& db, Journal& journal, std::int64_t invoiceEntry);
// Reverses the posted depreciation entries of the invoice whose entry is `invoiceEntry`, each on
// `date` or, for a month still to come, on its own day, so that every month nets out.
void reverseDepreciation(Store& db, Journal& journal, std::int64_t invoiceEntry, const Day& date);

void installBooks(Service& svc);

// Seeded books (books_seed.cpp). Demo: a full year up to `today` for a business of the given
// trade; test: a small fixed set around the turn of 2025/2026; large: `lines` journal lines in one
// year, for measuring.
enum class DemoTrade { Bakery, BicycleShop, Rental, Hairdresser, Office };
void seedDemoBooks(Store& db, std::int64_t org, DemoTrade trade, const Day& today, const std::string& now);
void seedTestBooks(Store& db, std::int64_t org, const std::string& now);
void seedLargeBooks(Store& db, std::int64_t org, int year, int lines, const std::string& now);

}  // namespace quorvel::service
