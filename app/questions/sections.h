// What the questions add to a business's home: the "questions" section of the desktop shell, and
// the banner of open questions the dashboard and the narrow home show.
#pragma once

#include "ui/sections.h"

#include <functional>

class QObject;
class QWidget;

namespace quorvel::questions {

QList<SectionRow> sections();

// The card that counts the open questions and opens the questions page; `afterClose` runs (with
// `context` alive) once that page was closed.
QWidget* banner(const Business& business, QObject* context, std::function<void()> afterClose);

}  // namespace quorvel::questions
