// Hooks for tests, only with --test-hooks: outbox, faults, delays, clock, per-run settings.
#pragma once

#include "service.h"

namespace quorvel::service {

void installTestHooks(Service& svc);

}  // namespace quorvel::service
