// The service's own web pages (terms, privacy, processing agreement).
#pragma once

#include "service.h"

namespace quorvel::service {

void installPages(Service& svc);

}  // namespace quorvel::service
