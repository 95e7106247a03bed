// The file-kind rules judge any bytes under any name and kind; a file they accept as CSV or XML
// evidence is valid UTF-8.
#include "core/file_rules.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Eleven kinds in all, the last one empty; data[0] modulo 11 picks one, so a first byte of 11
    // picks "BANK_STATEMENT" again.
    static constexpr std::string_view kinds[] = {"BANK_STATEMENT", "SALES_EXPORT", "TRIAL_BALANCE", "OPEN_ITEMS",
                                                  "ANNUAL_ACCOUNTS", "VAT_RETURN", "FIXED_ASSETS", "PAYROLL",
                                                  "CONTRACT", "OTHER", ""};
    // Without a first byte there is no kind to pick.
    if (size < 1) return 0;
    const std::string_view kind = kinds[data[0] % std::size(kinds)];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // "name\nbytes"
    const auto newline = rest.find('\n');
    // With no newline, all of rest is the name and the content is empty: "a.csv" judges an empty
    // file named "a.csv".
    const std::string_view name = newline == std::string_view::npos ? rest : rest.substr(0, newline);
    const std::string_view bytes = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    const bool accepted = quorvel::supportedHandoverFile(bytes, name, kind);
    const bool text = (quorvel::allowsCsvEvidence(kind) && quorvel::endsWithNoCase(name, ".csv")) ||
                      (quorvel::allowsXmlEvidence(kind) && quorvel::endsWithNoCase(name, ".xml"));
    // UTF-8 is demanded only of files that were accepted under a name whose ending the kind allows
    // as CSV or XML evidence.
    if (accepted && text && !quorvel::isValidUtf8(bytes)) std::abort();
    (void)quorvel::isValidUtf8(rest);
    return 0;
}
