// The signed-in person's account (personal details, e-mail address and its confirmation), the
// business details the owner keeps, and the processing agreement of a business.
#pragma once

#include "service.h"

namespace quorvel::service {

// The agreement kind of the data processing agreement, and its newest published version.
inline constexpr const char* kDpa = "DPA";
std::int64_t currentAgreementVersion(Store& db, const std::string& kind);

// Demo and test data of this unit: personal details, business details and accepted agreements.
void seedAccountDetails(Store& db, bool demo, const std::string& now);

void installAccount(Service& svc);

}  // namespace quorvel::service
