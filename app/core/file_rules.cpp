/*
 * Checks uploaded evidence bytes against the file kinds each evidence kind accepts.
 * supportedHandoverFile picks a path by kind and name. XML and CSV exports get text checks: valid
 * UTF-8 and no disallowed control bytes, plus, for XML, a leading '<' and no DOCTYPE. Every other
 * file must start with a PDF, PNG or JPEG signature. isValidUtf8 and endsWithNoCase serve these
 * checks and are also exposed to callers.
 */
#include "core/file_rules.h"

#include <array>
#include <cctype>

namespace quorvel {

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// "<!", optional white space, then DOCTYPE as a whole word, in any case.
bool hasDoctype(std::string_view text) {
    constexpr std::string_view word = "doctype";
    // Scans every "<!" pair; i + 1 < size keeps text[i + 1] in range. A match needs the full word
    // followed by a non-word byte, so "<! DocType" counts but "<!doctypes" does not.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '<' || text[i + 1] != '!') continue;
        std::size_t j = i + 2;
        while (j < text.size() && isSpace(static_cast<unsigned char>(text[j]))) ++j;
        if (j + word.size() > text.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (std::tolower(static_cast<unsigned char>(text[j + k])) != word[k]) { same = false; break; }
        }
        if (!same) continue;
        const std::size_t end = j + word.size();
        if (end < text.size() && isWordChar(static_cast<unsigned char>(text[end]))) continue;
        return true;
    }
    return false;
}

bool supportedXml(std::string_view bytes) {
    if (!isValidUtf8(bytes)) return false;
    std::string_view text = bytes;
    // A leading UTF-8 byte order mark is skipped so that it does not count as the first character.
    if (startsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.find('\0') != std::string_view::npos) return false;
    std::size_t i = 0;
    while (i < text.size() && isSpace(static_cast<unsigned char>(text[i]))) ++i;
    // Empty or white-space-only text, or text whose first non-space byte is not '<', is refused.
    if (i >= text.size() || text[i] != '<') return false;
    return !hasDoctype(text);
}

bool supportedCsv(std::string_view bytes) {
    if (!isValidUtf8(bytes)) return false;
    for (unsigned char c : bytes) {
        // Below 32, only tab, line feed and carriage return are allowed; a single NUL or form feed
        // rejects the whole file.
        if (c < 32 && c != 9 && c != 10 && c != 13) return false;
    }
    return true;
}

}  // namespace

bool allowsCsvEvidence(std::string_view kind) {
    return kind == "BANK_STATEMENT" || kind == "SALES_EXPORT" || kind == "TRIAL_BALANCE" || kind == "OPEN_ITEMS";
}

bool allowsXmlEvidence(std::string_view kind) { return kind == "TRIAL_BALANCE" || kind == "OTHER"; }

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const auto tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    }
    return true;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) { ++i; continue; }
        std::size_t len;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

bool supportedHandoverFile(std::string_view bytes, std::string_view name, std::string_view kind) {
    const std::size_t size = bytes.size();
    // The XML and CSV paths are taken only when kind, extension and size (1 byte up to the limit)
    // all match. A file that fails any of these, such as an 11 MiB .xml, falls through to the
    // signature test below.
    if (allowsXmlEvidence(kind) && endsWithNoCase(name, ".xml") && size >= 1 && size <= kEvidenceLimit)
        return supportedXml(bytes);
    if (allowsCsvEvidence(kind) && endsWithNoCase(name, ".csv") && size >= 1 && size <= kCsvEvidenceLimit)
        return supportedCsv(bytes);
    // Fewer than 8 bytes is refused before any signature is checked, even a 5-byte "%PDF-" file.
    if (size < 8) return false;
    return fileSignature(bytes) != FileSignature::none;
}

FileSignature fileSignature(std::string_view firstBytes) {
    if (startsWith(firstBytes, "%PDF-")) return FileSignature::pdf;
    if (startsWith(firstBytes, std::string_view("\x89PNG\r\n\x1A\n", 8))) return FileSignature::png;
    if (startsWith(firstBytes, "\xFF\xD8\xFF")) return FileSignature::jpeg;
    return FileSignature::none;
}

FileSignature promisedSignature(std::string_view name) {
    if (endsWithNoCase(name, ".pdf")) return FileSignature::pdf;
    if (endsWithNoCase(name, ".png")) return FileSignature::png;
    if (endsWithNoCase(name, ".jpg") || endsWithNoCase(name, ".jpeg")) return FileSignature::jpeg;
    return FileSignature::none;
}

}  // namespace quorvel
