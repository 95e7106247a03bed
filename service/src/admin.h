// The operators' control panel (admin.cpp).
#pragma once

#include "service.h"

namespace quorvel::service {

// Deletes a business and every row that belongs to it.
void purgeBusiness(Store& db, std::int64_t org);

void installAdmin(Service& svc);

}  // namespace quorvel::service
