// Demo and test data for an empty database.
#pragma once

#include "service.h"

namespace quorvel::service {

// which: "demo", "test" or "large".
void seed(Service& svc, const std::string& which);

}  // namespace quorvel::service
