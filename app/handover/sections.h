// What the handover from the previous bookkeeper adds to a business's home: the owner's
// "handover" section of the desktop shell and the page the home's link and the chat's next steps
// open.
#pragma once

#include "ui/sections.h"

#include <QString>

#include <optional>

namespace quorvel {

class Page;

namespace handover {

QList<SectionRow> sections();

// The handover page; with `kind`, a file of that evidence kind is asked for once it has loaded.
Page* handoverPage(const Business& business, std::optional<QString> kind);

}  // namespace handover
}  // namespace quorvel
