// The versioned schema of the service's store.
#pragma once

#include <string>
#include <vector>

namespace quorvel::service {

const std::vector<std::string>& migrations();

}  // namespace quorvel::service
