// The screens the shape fuzzer runs: those of the screen catalogue (tests/support) that load
// something.
#pragma once

#include "screen_catalogue.h"

namespace quorvel::fuzz {

using testing::Load;
using testing::ScreenContext;
using testing::ScreenEntry;

inline const std::vector<ScreenEntry>& screenRegistry() {
    static const std::vector<ScreenEntry> loading = [] {
        std::vector<ScreenEntry> entries;
        for (const ScreenEntry& entry : testing::screenCatalogue())
            if (!entry.loads.isEmpty()) entries.push_back(entry);
        return entries;
    }();
    return loading;
}

}  // namespace quorvel::fuzz
