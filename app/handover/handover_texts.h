// The texts of the handover from the previous bookkeeper: the request for the records up to the
// first day with the service, the mail link that carries it, and the name a received file is saved
// under.
#pragma once

#include <QString>

namespace quorvel::handover {

// The calendar day before a "YYYY-MM-DD" day, in the same form; "" for a text that is no day.
QString dayBefore(const QString& day);

// The request to the previous bookkeeper for the records through the day before `cutover`, in
// `language` ("nl", "en" or "ar"; anything else gives Dutch).
QString accountantRequestText(const QString& cutover, const QString& language);

// Every byte of the text's UTF-8 form as %XX (capitals) except the unreserved A–Z a–z 0–9 - . _ ~;
// a line break (LF, CR LF or CR) becomes %0D%0A, as mail bodies carry it.
QString strictPercentEncoded(const QString& text);

// A "mailto:" link to `to` (may be empty) with the subject and body, strictly encoded.
QString mailLink(const QString& to, const QString& subject, const QString& body);

// The name a file received from the service is written under: the sent name's base made safe on
// every system (reserved characters, device names, trailing dots and spaces, a length cap), with
// the extension of its checked content type in place of the one it came with. `fallback` when
// nothing is left of the name.
QString receivedFileName(const QString& sentName, const QString& contentType,
                         const QString& fallback = QStringLiteral("handover-document"));

}  // namespace quorvel::handover
