/*
 * Registers the records page as the shell section "records", built for each business, and gives
 * home a direct way to open the same page.
 */
#include "records/sections.h"

#include "records/business_records.h"

namespace quorvel::records {

QList<SectionRow> sections() {
    return {
        {"records", {QStringLiteral("Overige posten"), QStringLiteral("Other items"), QStringLiteral("بنود أخرى")}, {}, 1100,
         SectionAccess::anyone, 150,
         [](const SectionContext& c) -> QWidget* { return new BusinessRecords(c.business); }},
    };
}

Page* recordsPage(const Business& business) { return new BusinessRecords(business); }

}  // namespace quorvel::records
