/*
 * Contributes the autopilot's single section row, whose factory builds a BooksPage from the
 * context's business and requests, and builds the books banner card.
 */
#include "autopilot/sections.h"

#include "autopilot/books_banner.h"
#include "autopilot/books_page.h"

namespace quorvel::autopilot {

QList<SectionRow> sections() {
    return {
        {"books", {QStringLiteral("Alles verwerken"), QStringLiteral("Process everything"), QStringLiteral("معالجة كل شيء")},
         {QStringLiteral("Werk"), QStringLiteral("Work"), QStringLiteral("العمل")}, 1100, SectionAccess::anyone, 90,
         [](const SectionContext& c) -> QWidget* { return new BooksPage(c.business, c.requests); }},
    };
}

QWidget* banner(const Business& business, QObject* context, std::function<void()> afterClose) {
    auto* card = new BooksBanner(business);
    // With `context` as the receiver, Qt drops this connection once `context` is destroyed, so
    // `afterClose` never runs without it.
    QObject::connect(card, &BooksBanner::pageClosed, context, std::move(afterClose));
    return card;
}

}  // namespace quorvel::autopilot
