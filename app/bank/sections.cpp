/*
 * Lists the shell's "bank" section, which opens BankConnections, and creates the bank connections
 * and booking pages for a business.
 */
#include "bank/sections.h"

#include "bank/bank_connections.h"
#include "bank/bank_review.h"

namespace quorvel::bank {

QList<SectionRow> sections() {
    return {
        {"bank", {QStringLiteral("Bankverbindingen"), QStringLiteral("Bank connections"), QStringLiteral("الاتصالات البنكية")},
         {}, 1100, SectionAccess::ownerWithBank, 180,
         [](const SectionContext& c) -> QWidget* { return new BankConnections(c.business); }},
    };
}

Page* connectionsPage(const Business& business) { return new BankConnections(business); }

// The booking page is handed out as a plain QWidget.
QWidget* reviewPage(const Business& business) { return new BankReviewPage(business); }

}  // namespace quorvel::bank
