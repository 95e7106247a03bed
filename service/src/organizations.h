// Businesses, memberships and invitations.
#pragma once

#include "service.h"

namespace quorvel::service {

json orgRecord(Stmt& row, int firstColumn);  // id, name, role, legal_form, activation_status, is_demo

void installOrganizations(Service& svc);
void installInvitations(Service& svc);

}  // namespace quorvel::service
