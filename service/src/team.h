// The team of a business: its members, invitations to join it, and taking access away.
#pragma once

#include "service.h"

namespace quorvel::service {

void installTeam(Service& svc);

}  // namespace quorvel::service
