// Stand-ins for the official pages the client sends the owner to (the tax authority's business
// portal and information pages, the Chamber of Commerce's extract order page, the UWV report page),
// served at the same paths so that a client pointed at this service opens them here.
#pragma once

#include "service.h"

namespace quorvel::service {

void installOfficialPages(Service& svc);

}  // namespace quorvel::service
