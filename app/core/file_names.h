// The one rule for the name of a file this program writes on the user's computer. A name that
// passes it is a valid file name on Windows, Linux and macOS alike.
#pragma once

#include <QString>

namespace quorvel {

// The longest name a written file gets, in characters, extension included.
inline constexpr int kMaxFileNameLength = 120;

struct FileNameRule {
    // The name when nothing is left of the given one, or when it is a device name of Windows.
    QString fallback = QStringLiteral("document");
    // Only the part after the last slash or backslash (a name that came from elsewhere, with its
    // folders); otherwise separators are dropped or replaced like any other reserved character.
    bool lastSegment = true;
    // Only a–z, A–Z, 0–9, "-", "_" and "." are kept; every run of other characters becomes one "_".
    bool latinOnly = false;
};

// The name made safe: without control characters, direction-changing marks and the reserved
// characters <>:"/\|?*, without leading dots and spaces, trailing dots and spaces, cut to
// kMaxFileNameLength keeping a short extension (and never inside a character); the rule's fallback
// when nothing is left or when the name is a device name (CON, PRN, AUX, NUL, COM0–9, LPT0–9, also
// with an extension: "nul.txt").
QString safeFileName(const QString& name, const FileNameRule& rule = {});

}  // namespace quorvel
