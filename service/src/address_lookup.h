// A small public address service in the form of the national location service's search API
// ("/bzk/locatieserver/search/v3_1/free" and ".../suggest"), answering from the address register
// table, so that the client's address field can be pointed at the stand-in.
#pragma once

#include "service.h"

namespace quorvel::service {

void installAddressLookup(Service& svc);

}  // namespace quorvel::service
