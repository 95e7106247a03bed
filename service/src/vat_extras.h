// VAT beside the ordinary return: corrections of filed returns, the listing of supplies to EU
// customers (ICP), the one-stop shop for distance sales to consumers in other EU countries (OSS) and
// the small-business scheme (KOR). Every path begins with /organizations/{org}/vat-extra.
//
// Corrections. An error found in a filed return is recorded per box by the owner
// (POST …/amendments {"date": a day of the filed quarter, "box", "baseCents", "vatCents", "memo"}).
// A correction whose VAT is at most €1,000 either way goes into the next return: the first quarter
// after the corrected one that is not filed when it is recorded; that quarter's return (GET /vat/…)
// then counts the correction's base and VAT in its boxes. A larger one needs a supplementary
// return: it is listed per filed return under …/corrections with the boxes it changes, in whole
// euros rounded as the return rounds them, until the owner marks it as sent
// (POST …/corrections {"filingId", "method": "SUPPLETIE"}). Marking it again answers the same
// (200, the first "sentAt") and changes nothing.
//
// ICP of a quarter: the booked revenue lines with VAT code EU_SUPPLY, per customer; the line's memo
// holds the customer's VAT number. Lines on 8100 are goods, on any other revenue account services.
// Over €50,000 of goods in the quarter the listing is due monthly.
//
// OSS of a quarter: the booked lines whose memo begins with "OSS " and a two-letter country code
// (how distance sales to consumers are booked): revenue lines are the base, the others the VAT owed
// to that country. The threshold for the year's distance sales is €10,000.
//
// KOR: this year's turnover (the booked revenue accounts from 1 January) against the turnover
// limit of the year, kept as data with the year it applies from and where it is published. The
// owner records a registration once (its first day, the 1st of this month or later, and the
// reference of the tax authority's letter); recording the same again answers the same, a different
// one is refused (409 KOR_ALREADY_RECORDED).
#pragma once

#include "books.h"

#include <map>

namespace quorvel::service {

// The turnover limit of the small-business scheme in force in `year`: the entry of that year or
// the latest before it (the earliest one for a year before every entry).
struct KorLimit {
    int fromYear;
    std::int64_t cents;
    const char* source;
};
const KorLimit& korLimit(int year);

// Adds the corrections that go into the return of quarter `q` to its bases, VAT and input VAT
// (cents, by box).
void addCorrections(Store& db, std::int64_t org, const Quarter& q, std::map<std::string, std::int64_t>& base,
                    std::map<std::string, std::int64_t>& vat, std::int64_t& input);

void installVatExtras(Service& svc);

}  // namespace quorvel::service
