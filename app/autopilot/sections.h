// What the autopilot adds to a business's home: the "books" section of the desktop shell ("My
// books": how far the books are, the autopilot run and its undo), and the banner of the books that
// the dashboard and the narrow home show.
#pragma once

#include "ui/sections.h"

#include <functional>

class QObject;
class QWidget;

namespace quorvel::autopilot {

QList<SectionRow> sections();

// The card that sums up the books and opens "My books"; `afterClose` runs (with `context` alive)
// once that page was closed and the card has read the status again.
QWidget* banner(const Business& business, QObject* context, std::function<void()> afterClose);

}  // namespace quorvel::autopilot
