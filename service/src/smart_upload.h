// The smart upload: a file of any supported kind, recognised by its content (never by its name),
// filed where it belongs and read as far as the stand-in reads:
//   ZIP          every entry sorted as a file of its own (no nested ZIPs); an entry with an absolute
//                path or a ".." part, more than kZipMaxEntries entries, or more than kZipMaxTotal bytes
//                unpacked refuses the whole ZIP (422 UNSAFE_ZIP_PATH, 413 ZIP_TOO_LARGE); more than
//                kZipInlineEntries entries answer "PROCESSING" and are sorted after the answer;
//   bank CSV     a statement export, known by its columns (three column sets): its lines become open
//                bank lines, lines already there are skipped ("newCount" the new ones);
//   wage CSV     "Naam", "Maand" and "Netto" or "Uren": a WAGE_LIST question;
//   sales CSV    "Datum", "Omzet 9%", "Omzet 21%": a sales statement for the period it covers;
//   PDF, PNG, JPEG  read (reading.h): an invoice or receipt becomes a document to check, a till report
//                or payout a sales statement, a labelled letter ("Soort:") evidence of its kind with
//                what it states ("sort") and what it filled in;
//   text, RTF    evidence OTHER;
//   anything else "UNSUPPORTED", stored nowhere.
// Evidence is kept once per content (SHA-256): the same file again answers "duplicate".
#pragma once

#include "service.h"

namespace quorvel::service {

inline constexpr std::size_t kSmartUploadLimit = 52'428'800;   // 50 MiB sent
inline constexpr std::size_t kZipMaxTotal = 104'857'600;       // 100 MiB unpacked
inline constexpr std::size_t kZipMaxEntries = 500;
inline constexpr std::size_t kZipInlineEntries = 20;

// Waits for the ZIPs of `svc` still being sorted (called before the service goes away).
void finishSmartUploads(Service& svc);

void installSmartUpload(Service& svc);

}  // namespace quorvel::service
