// What the bank adds to a business's home: the "bank" section of the shell (the bank connections,
// for the owner when bank connections are offered), and the pages home and the books open.
#pragma once

#include "core/business.h"
#include "ui/sections.h"

class QWidget;

namespace quorvel {

class Page;

namespace bank {

QList<SectionRow> sections();
// The bank connections page.
Page* connectionsPage(const Business& business);
// The page that books open bank lines.
QWidget* reviewPage(const Business& business);

}  // namespace bank
}  // namespace quorvel
