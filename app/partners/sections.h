// What the partners add to a business's home: the shell's "Partners" section, for a partnership.
#pragma once

#include "ui/sections.h"

namespace quorvel {

class Page;

namespace partners {

QList<SectionRow> sections();
Page* partnersPage(const Business& business);

}  // namespace partners
}  // namespace quorvel
