// The books' sections of a business's desktop shell: purchases, sales, bank, ledger, journal and the
// reports.
#pragma once

#include "ui/sections.h"

namespace quorvel::books {

QList<SectionRow> sections();

}  // namespace quorvel::books
