/*
 * Loads a business's open questions and shows each in its own QuestionCard, and offers a banner
 * that counts them and opens that page. The page runs questions::open through its Loader, filters
 * the list with shownQuestions and hands it to take, which keeps one card per question key so what
 * was typed survives a reload; any card's answered signal starts another load. The banner reads
 * the same list unfiltered on its own, shows its card only while the count is above zero, and on a
 * click or Space, Return or Enter pushes the page onto the enclosing PageStack, reading the count
 * again once that page is popped. Both render methods set every text from l10n each time they run.
 */
#include "questions/questions_page.h"

#include "core/counts.h"
#include "core/json.h"
#include "questions/calls.h"
#include "questions/question_card.h"
#include "questions/question_rules.h"
#include "ui/cards.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

QuestionsPage::QuestionsPage(Business business, QWidget* parent) : Page(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("questionsPage"));
    body()->addWidget(load_.waitingBar());
    body()->addWidget(load_.reloadingBar());
    body()->addWidget(errorLine());
    empty_ = paragraph("muted");
    empty_->setObjectName(QStringLiteral("noQuestions"));
    body()->addWidget(empty_);
    list_ = new QVBoxLayout;
    list_->setSpacing(12);
    body()->addLayout(list_);
    body()->addStretch(1);
    // Runs before any load, so only the title is set and the empty line stays hidden because
    // load_.loaded() is still false.
    render();
}

QuestionsPage::~QuestionsPage() = default;

void QuestionsPage::firstShown() { load(); }

QList<QuestionCard*> QuestionsPage::cards() const {
    QList<QuestionCard*> out;
    for (const QString& key : order_)
        if (auto card = cards_.value(key)) out << card;
    return out;
}

Job QuestionsPage::load() {
    // Rendering before the await lets the page reflect the starting load; rendering after it
    // updates the empty line for what was kept.
    render();
    const auto keep = [this](QJsonArray list) { take(questions::shownQuestions(list)); };
    co_await load_.run(questions::open(business_), keep);
    render();
}

void QuestionsPage::take(const QList<QJsonObject>& shown) {
    clearLines();
    // A question still open keeps its card (and what was typed in it) across reloads.
    QList<QString> order;
    for (const QJsonObject& question : shown) {
        const QString key = js::text(question, QStringLiteral("key"));
        // A record without a key, or with a key already seen in this list, is skipped, so each key
        // has at most one card and the first record with that key decides it.
        if (key.isEmpty() || order.contains(key)) continue;
        order << key;
        // cards_ holds QPointers, so a card destroyed elsewhere reads as null here and gets a
        // fresh card built from the current record.
        if (!cards_.value(key)) {
            auto* card = new QuestionCard(business_, question);
            // Every answer reloads the whole list; the answered question then drops out of it and
            // its card goes in the loop below.
            connect(card, &QuestionCard::answered, this, [this] { load(); });
            cards_.insert(key, card);
        }
    }
    // Cards whose key is no longer listed leave the map, are hidden at once and deleted later by
    // the event loop, so a card still on the call stack is not destroyed under it.
    for (const QString& key : order_)
        if (!order.contains(key))
            if (QuestionCard* card = cards_.take(key)) {
                card->hide();
                card->deleteLater();
            }
    order_ = order;
    // Placing each card at its index in turn leaves the layout in order_'s order; for an old order
    // [a, b] and a new one [b, a], b goes to 0 and a to 1.
    for (int i = 0; i < order_.size(); ++i) list_->insertWidget(i, cards_.value(order_[i]));
}

void QuestionsPage::render() {
    setTitle(l10n::tr("Vragen", "Questions", "الأسئلة"));
    empty_->setText(l10n::tr("Geen open vragen.", "No open questions.", "لا توجد أسئلة مفتوحة."));
    // The empty line needs a finished load, no cards and no error showing, so a failed load shows
    // only its error, not "No open questions".
    empty_->setVisible(load_.loaded() && order_.isEmpty() && errorShown().isEmpty());
}

QuestionsBanner::QuestionsBanner(Business business, QWidget* parent) : Screen(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("questionsBanner"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const BannerCard banner = bannerCard("card-warning", "questionsCard", "questionsCount", nullptr, this);
    card_ = banner.card;
    title_ = banner.title;
    line_ = banner.line;
    outer->addWidget(card_);
    render();
}

QuestionsBanner::~QuestionsBanner() = default;

void QuestionsBanner::firstShown() { load(); }

Job QuestionsBanner::load() {
    // The banner keeps its failures to itself: the count stays as it was.
    try {
        const QJsonArray list = co_await questions::open(business_);
        // The list here is not filtered, so requests count as well, unlike on the page.
        count_ = static_cast<int>(list.size());
    } catch (const std::exception&) {
    }
    // Rendering after a failure keeps the previous count, so the card stays as it was.
    render();
}

Job QuestionsBanner::openPage() {
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    co_await stack->push(new QuestionsPage(business_));
    // The page has been popped here; load is not awaited, so pageClosed is emitted while the count
    // is still being read again.
    load();
    emit pageClosed();
}

bool QuestionsBanner::eventFilter(QObject* watched, QEvent* event) {
    // Only events of the banner card are handled; a mouse release or one of the three keys opens
    // the page and is consumed so it goes no further.
    if (watched == card_) {
        if (event->type() == QEvent::MouseButtonRelease) {
            openPage();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                openPage();
                return true;
            }
        }
    }
    return Screen::eventFilter(watched, event);
}

void QuestionsBanner::render() {
    // With a count of zero the whole card is hidden.
    card_->setVisible(count_ > 0);
    // l10n::count picks one of these ten forms by count_ and the current language.
    title_->setText(l10n::count(count_, {QStringLiteral("%1 vraag over je administratie"), QStringLiteral("%1 vragen over je administratie"),
                                         QStringLiteral("%1 question about your books"), QStringLiteral("%1 questions about your books"),
                                         QStringLiteral("لا أسئلة حول دفاترك"), QStringLiteral("سؤال واحد حول دفاترك"),
                                         QStringLiteral("سؤالان حول دفاترك"), QStringLiteral("%1 أسئلة حول دفاترك"),
                                         QStringLiteral("%1 سؤالًا حول دفاترك"), QStringLiteral("%1 سؤال حول دفاترك")}));
    line_->setText(l10n::tr("Beantwoord ze hier; de app past de administratie zelf aan.",
                            "Answer them here; the app adjusts the books itself.",
                            "أجب عنها هنا؛ يعدّل التطبيق الدفاتر بنفسه."));
}

}  // namespace quorvel
