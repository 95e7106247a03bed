// The business's records as the owner's overview asks for them: open customer invoices, refunds
// still owed either way, and the result of the year so far. Open supplier invoices, sales days, open
// bank lines, the archive and the VAT periods with their filed state are answered by their own areas.
#pragma once

#include "service.h"

namespace quorvel::service {

void installRecords(Service& svc);

}  // namespace quorvel::service
