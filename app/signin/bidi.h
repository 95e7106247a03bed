// Lines that mix a Latin start ("Exception: …", a device name) with text in the interface
// language: in Arabic they are laid out as right-to-left paragraphs, like the rest of the screen.
#pragma once

#include "core/l10n.h"

#include <QString>

namespace quorvel::signin {

inline QString inUiDirection(const QString& text) {
    if (text.isEmpty() || !l10n::rightToLeft()) return text;
    return QChar(0x200F) + text;  // RIGHT-TO-LEFT MARK: sets the paragraph direction, shows nothing
}

}  // namespace quorvel::signin
