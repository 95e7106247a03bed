/*
 * Lists payroll's single shell section, keyed "staff", whose builder makes a payroll page for the
 * context's business; payrollPage also builds that page for callers outside the shell.
 */
#include "payroll/sections.h"

#include "payroll/payroll_page.h"

namespace quorvel::payroll {

QList<SectionRow> sections() {
    return {
        {"staff", {QStringLiteral("Medewerkers"), QStringLiteral("Employees"), QStringLiteral("الموظفون")},
         {QStringLiteral("Organisatie"), QStringLiteral("Organisation"), QStringLiteral("المنشأة")}, 1100,
         SectionAccess::anyone, 130, [](const SectionContext& context) -> QWidget* { return payrollPage(context.business); }},
    };
}

Page* payrollPage(const Business& business) { return new PayrollPage(business); }

}  // namespace quorvel::payroll
