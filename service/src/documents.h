// Uploaded documents and handover evidence of a business.
#pragma once

#include "service.h"

namespace quorvel::service {

void installDocuments(Service& svc);

}  // namespace quorvel::service
