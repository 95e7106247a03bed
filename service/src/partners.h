// The partners of a partnership (VOF, maatschap, CV): each with a capital account of its own
// (0550–0599), an optional private IBAN and a profit share in basis points (100 = 1 %).
//
//   GET  /partners          "year", "resultCents" and "profitYearCents" (the year's booked result so
//                           far), "sharesComplete" (the shares add up to 100 %), "partners": per
//                           partner "id", "name" and "full_name", "iban", "shareBp" and "share_bp",
//                           "drawingsCents" (what it took out this year: the debits on its capital
//                           account), and once the shares are complete "profitShareCents" and
//                           "leftCents" (its share less what it took out).
//   POST /partners          "fullName", "iban", "sharePercent" ("33,33"; empty is 0): a new partner.
//   PUT  /partners/{id}     the same three: the partner changed.
//   PUT  /partners/shares   "shares" {partner id: percent}: every partner's share at once, together
//                           exactly 100 (SHARES_NOT_100).
//
// Only the owner changes partners (OWNER_ONLY for every other role); only a partnership has them
// (NOT_A_PARTNERSHIP). A name is required (NAME_REQUIRED) and unique in the business
// (PARTNER_EXISTS, 409); an IBAN, when given, must pass its check (INVALID_IBAN); a share is 0 to
// 100 with at most two decimals (INVALID_SHARE); no change may bring the shares above 100 % together
// (SHARES_OVER_100).
#pragma once

#include "books.h"

namespace quorvel::service {

// Adds a partner with its capital account; gives its id.
std::int64_t addPartner(Store& db, std::int64_t org, const std::string& name, int shareBp, const std::string& now);

// A percentage as basis points: a whole number 0–100, or a text with at most two decimals ("33,33",
// "33.33"); none when it is neither or out of range.
std::optional<std::int64_t> shareBp(const json& value);

void installPartners(Service& svc);

}  // namespace quorvel::service
