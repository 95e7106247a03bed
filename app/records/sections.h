// What the business's records add to a business's home: the "records" section of the shell, and
// the page home opens from its links and from the money tile's cash box.
#pragma once

#include "core/business.h"
#include "ui/sections.h"

namespace quorvel {

class Page;

namespace records {

QList<SectionRow> sections();
// "My records" of the business.
Page* recordsPage(const Business& business);

}  // namespace records
}  // namespace quorvel
