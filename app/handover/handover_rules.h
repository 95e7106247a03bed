// What the handover from the previous bookkeeper offers: the evidence kinds with their titles, the
// rows each path asks for, and the file kinds the picker offers for a kind. Widget-free.
#pragma once

#include "core/l10n.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel::handover {

inline const QString kPriorAccountant = QStringLiteral("PRIOR_ACCOUNTANT");
inline const QString kNoPriorAccountant = QStringLiteral("NO_PRIOR_ACCOUNTANT");

// The title of an evidence kind in the current language ("Other handover file" for one it does
// not know).
QString titleFor(const QString& kind);

// One file the owner is asked for: its kind, the status sent with it and a hint.
struct EvidenceRow {
    QString kind;
    QString status;
    l10n::Text hint;
};

// The rows of a path ("PRIOR_ACCOUNTANT" or "NO_PRIOR_ACCOUNTANT"); none for anything else.
QList<EvidenceRow> rowsFor(const QString& path);

// The status a kind is sent with when it is added without a row: "FILED" for a VAT receipt,
// "UNKNOWN" otherwise.
QString statusFor(const QString& kind);

// The extensions the picker offers for a kind: "xml" or "csv" alone when that format is asked,
// otherwise pdf and pictures plus csv and xml where the kind accepts them.
QStringList extensionsFor(const QString& kind, const QString& format = {});

}  // namespace quorvel::handover
