/*
 * Registers the handover screen with the shell as an owner-only section, and gives other screens a
 * way to open it, optionally with one evidence kind asked for at once.
 */
#include "handover/sections.h"

#include "handover/handover_page.h"

namespace quorvel::handover {

QList<SectionRow> sections() {
    return {
        {"handover",
         {QStringLiteral("Overstap van boekhouder"), QStringLiteral("Switching accountant"), QStringLiteral("تغيير المحاسب")},
         {}, 1100, SectionAccess::owner, 160,
         [](const SectionContext& context) -> QWidget* { return new Handover(context.business); }},
    };
}

// The section factory builds the page without a kind. Only this entry point can pass one through.
Page* handoverPage(const Business& business, std::optional<QString> kind) { return new Handover(business, std::move(kind)); }

}  // namespace quorvel::handover
