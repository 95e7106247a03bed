/*
 * Adds a "questions" section whose widget is a QuestionsPage for the context's business, and
 * builds the questions banner; its pageClosed runs afterClose only while context lives, since
 * context is the connection's receiver.
 */
#include "questions/sections.h"

#include "questions/questions_page.h"

namespace quorvel::questions {

QList<SectionRow> sections() {
    return {
        {"questions", {QStringLiteral("Vragen"), QStringLiteral("Questions"), QStringLiteral("الأسئلة")}, {}, 1100,
         SectionAccess::anyone, 100, [](const SectionContext& context) -> QWidget* { return new QuestionsPage(context.business); }},
    };
}

QWidget* banner(const Business& business, QObject* context, std::function<void()> afterClose) {
    auto* card = new QuestionsBanner(business);
    QObject::connect(card, &QuestionsBanner::pageClosed, context, std::move(afterClose));
    return card;
}

}  // namespace quorvel::questions
