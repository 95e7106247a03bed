/*
 * Registers the partners section for partnership businesses and builds its page. Whether the user
 * is an owner is taken from the role in the business record.
 */
#include "partners/sections.h"

#include "core/json.h"
#include "partners/partners_page.h"

namespace quorvel::partners {

QList<SectionRow> sections() {
    return {
        {"partners", {QStringLiteral("Vennoten"), QStringLiteral("Partners"), QStringLiteral("الشركاء")}, {}, 1100,
         SectionAccess::partnership, 140,
         [](const SectionContext& context) -> QWidget* { return partnersPage(context.business); }},
    };
}

Page* partnersPage(const Business& business) {
    // Only the exact role "OWNER" gets editing rights. Any other role, or a missing one, opens a
    // page where cards do nothing.
    const bool owner = js::str(business.record(), QStringLiteral("role")) == QLatin1String("OWNER");
    return new PartnersPage(business, owner);
}

}  // namespace quorvel::partners
