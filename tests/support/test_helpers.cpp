#include "test_helpers.h"

namespace quorvel::testing {

MemorySecureStore& freshSecureStore() {
    auto store = std::make_unique<MemorySecureStore>();
    auto& ref = *store;
    platform().secureStore_ = std::move(store);
    return ref;
}

FixedClock& fixedClock() {
    auto clock = std::make_unique<FixedClock>();
    auto& ref = *clock;
    platform().clock_ = std::move(clock);
    return ref;
}

}  // namespace quorvel::testing
