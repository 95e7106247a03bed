// What payroll adds to a business's home: the shell's "Employees" section (the payroll page) and
// the payroll page that home's employees tile opens.
#pragma once

#include "ui/sections.h"

namespace quorvel {

class Page;

namespace payroll {

QList<SectionRow> sections();
Page* payrollPage(const Business& business);

}  // namespace payroll
}  // namespace quorvel
