// File-kind rules for handover evidence. Plain C++ (no Qt): the client checks a file before it
// uploads it and the service checks it again when it arrives, with this same code.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel {

inline constexpr std::size_t kCsvEvidenceLimit = 2'097'152;    // 2 MiB
inline constexpr std::size_t kEvidenceLimit = 10'485'760;      // 10 MiB

// Evidence kinds that accept a CSV export.
bool allowsCsvEvidence(std::string_view kind);
// Evidence kinds that accept an XML export.
bool allowsXmlEvidence(std::string_view kind);
// True when the bytes, under this name, are a file the service takes as evidence of this kind.
bool supportedHandoverFile(std::string_view bytes, std::string_view name, std::string_view kind);

// What a file is by its first bytes: a PDF ("%PDF-"), a PNG or a JPEG picture, or none of these.
enum class FileSignature { none, pdf, png, jpeg };
inline constexpr std::size_t kSignatureLength = 8;  // the most of its first bytes a signature looks at
FileSignature fileSignature(std::string_view firstBytes);
// The signature a file name's extension promises (.pdf; .png; .jpg and .jpeg), none for others.
FileSignature promisedSignature(std::string_view name);

// Helpers shared by the rules and their callers.
bool endsWithNoCase(std::string_view text, std::string_view suffix);
bool isValidUtf8(std::string_view bytes);

}  // namespace quorvel
