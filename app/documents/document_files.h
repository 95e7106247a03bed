// Files handed to the user: what a document from the service may be called on this computer, and
// which kinds the desktop may open by itself. Downloaded content is never run: only documents (PDF,
// images, plain text and CSV, office files without macros) are opened with the system, and only
// when both their name and their content type say so.
#pragma once

#include <QString>

namespace quorvel::documents {

// The longest name a shared file gets, in characters, extension included.
inline constexpr int kMaxFileNameLength = 120;

// The service's "fileName" reduced to a safe base name: the part after the last slash or backslash,
// without control, direction-changing or reserved characters, without leading dots or trailing dots
// and spaces, cut to kMaxFileNameLength keeping its extension; "document" when nothing is left or
// the name is a device name of the system ("CON", "nul.txt").
QString safeFileName(const QString& name);

// True when a file of this name and content type is a document the system may open: the last
// extension names a document kind and the content type is one of that kind's.
bool openableDocument(const QString& name, const QString& mime);

}  // namespace quorvel::documents
