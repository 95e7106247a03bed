/*
 * Decides from a business record whether its user may see a section: the record's legal form
 * decides partnership sections, and its role decides owner sections.
 */
#include "ui/sections.h"

#include "core/json.h"

namespace quorvel {

bool sectionAllowed(const SectionRow& row, const QJsonObject& organization, bool bankAvailable) {
    const QString form = js::str(organization, QStringLiteral("legal_form"));
    const bool owner = js::str(organization, QStringLiteral("role")) == QLatin1String("OWNER");
    switch (row.access) {
    case SectionAccess::anyone: return true;
    case SectionAccess::partnership:
        return form == QLatin1String("VOF") || form == QLatin1String("MAATSCHAP") || form == QLatin1String("CV");
    case SectionAccess::owner: return owner;
    case SectionAccess::ownerWithBank: return owner && bankAvailable;
    }
    // This is reached only for a value outside the four enum cases.
    return false;
}

}  // namespace quorvel
