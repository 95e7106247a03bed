// The rules of the review card that need no service and no widget: invoice dates as read or typed,
// the VAT amount against the chosen treatment, the line that says how a document was read, and the
// checks before an invoice is made.
#pragma once

#include "core/l10n.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// One VAT rate's line of an invoice as the owner corrected it.
struct InvoiceLineInput {
    QString net, vat, taxCode;
};

// A typed or read invoice date as "YYYY-MM-DD" when it names a real day (ISO, day-month-year with
// "-", "/" or ".", or a Dutch month name); otherwise the text as it came.
QString normalizeInvoiceDateText(const QString& text);
// Whether the VAT amount is what the treatment's rate gives on the net amount, rounded half up to the
// cent. An unknown treatment never matches.
bool reviewVatMatches(qint64 netCents, qint64 vatCents, const QString& taxCode);

// The VAT treatments of a purchase, in the order offered to the owner.
struct VatTreatment {
    QString code;
    int rate;  // the rate the VAT amount must follow; 0 where the supplier charges none
    l10n::Text text;
};
const QList<VatTreatment>& vatTreatments();
// The expense account code a reading's category points to; "" for none.
QString categoryAccountCode(const QString& category);

// The line saying how the document was read: the reading (the newer one after a retry), whether
// automatic reading is on (unknown until the service says), and whether the workspace only reads.
QString reviewStatusText(const QJsonObject& analysis, std::optional<bool> aiReading, bool readingOnly);

// What the owner typed and chose for an invoice, as the draft step checks it.
struct InvoiceInput {
    QString supplier, invoiceNumber, date, net, vat, gross;
    QString accountId, taxCode;
    bool proposalLines = false;  // the proposal's own lines are booked (their VAT is not checked here)
    // The lines per VAT rate that the owner edited: each holds its own rate's VAT, and together they
    // make the net and VAT amounts. Empty: one line at the chosen treatment.
    QList<InvoiceLineInput> lines = {};
};

// An amount as the form shows it: the service's decimal text with a decimal comma ("12.50" → "12,50").
QString formAmount(const QString& text);
// The reason an invoice cannot be made from the input, or none when it can.
std::optional<l10n::Text> invoiceInputProblem(const InvoiceInput& input);

}  // namespace quorvel
