// Files handed to the user: what a document from the service may be called on this computer, and
// which kinds the desktop may open by itself. Downloaded content is never run: only documents (PDF,
// images, plain text and CSV, office files without macros) are opened with the system, and only
// when both their name and their content type say so.
#pragma once

#include "core/file_names.h"

#include <QString>

namespace quorvel::documents {

using quorvel::kMaxFileNameLength;

// The service's "fileName" reduced to a safe base name by the one file-name rule: the part after
// the last slash or backslash; "document" when nothing is left.
inline QString safeFileName(const QString& name) { return quorvel::safeFileName(name); }

// True when a file of this name and content type is a document the system may open: the last
// extension names a document kind and the content type is one of that kind's.
bool openableDocument(const QString& name, const QString& mime);

}  // namespace quorvel::documents
