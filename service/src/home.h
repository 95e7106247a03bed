// The owner's home: the overview of a business computed from its posted books, its document list,
// the account's administration flag and bank-data providers, account deletion requests, and the
// export of a business's records as one ZIP archive (export_zip.cpp).
#pragma once

#include "books.h"

namespace quorvel::service {

// The overview of a business on `today`, from its booked journal lines (see home.cpp for how each
// figure is derived).
json ownerOverview(Store& db, std::int64_t org, const Day& today);

// The records of a business as CSV files and its original documents, in one ZIP archive.
std::string exportArchive(Store& db, std::int64_t org, const Day& today);

// One CSV cell as the books write it: in double quotes, inner quotes doubled, a text that a
// spreadsheet would read as a formula guarded by a leading "'". Amounts use a decimal comma.
std::string csvText(const std::string& text);
std::string csvAmount(std::int64_t cents);

void installHome(Service& svc);

}  // namespace quorvel::service
