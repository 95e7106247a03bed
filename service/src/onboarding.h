// The account's onboarding (who the user is, the bookkeeper's office, finishing with the accepted
// terms) and a new business's handover from its previous bookkeeper (the chosen path, the first day
// with the service).
#pragma once

#include "service.h"

namespace quorvel::service {

// The onboarding members of POST /auth/profile ("userKind", "officeName", "officeKvk", "complete"),
// applied after the personal fields of the same request.
void applyOnboardingFields(Ctx& ctx);
// The onboarding members of the profile as read ("officeName", "officeKvk" when set).
void addOnboardingFields(Store& db, std::int64_t userId, json& profile);

void installOnboarding(Service& svc);

}  // namespace quorvel::service
