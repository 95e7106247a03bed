/*
 * Keeps a home card in step with the books status. The constructor builds the card and renders it
 * hidden, and firstShown starts the first read. From then on, every render derives the card's
 * visibility, text and accessible name from status_ alone. A click, Space, Return or Enter on the
 * card reaches eventFilter and opens the books page on the surrounding PageStack. After that page
 * is popped, the status is read again, and only then is pageClosed emitted, so listeners see the
 * fresh counts.
 */
#include "autopilot/books_banner.h"

#include "autopilot/books_page.h"
#include "autopilot/calls.h"
#include "core/l10n.h"
#include "ui/cards.h"
#include "ui/form.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

BooksBanner::BooksBanner(Business business, QWidget* parent) : Screen(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("booksBanner"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const BannerCard banner = bannerCard("card", "booksCard", "booksTitle", "booksLine", this);
    card_ = banner.card;
    title_ = banner.title;
    line_ = banner.line;
    outer->addWidget(card_);
    // Rendering here, with status_ still empty, keeps the card hidden until the first answer
    // arrives.
    render();
}

BooksBanner::~BooksBanner() = default;

void BooksBanner::firstShown() { load(); }

Job BooksBanner::load() {
    // The banner never shows a failure: what it showed stays (nothing before the first answer).
    try {
        // On failure, status_ keeps its earlier value and the render below repeats it unchanged.
        status_ = co_await autopilot::status(business_);
    } catch (const std::exception&) {
    }
    render();
}

Job BooksBanner::openPage() {
    PageStack* stack = PageStack::of(this);
    // Without a PageStack ancestor nothing opens, and pageClosed is not emitted either.
    if (!stack) co_return;
    co_await stack->push(new BooksPage(business_));
    // Awaited so that pageClosed goes out only after the new status has been read and rendered.
    co_await load();
    emit pageClosed();
}

bool BooksBanner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == card_) {
        if (event->type() == QEvent::MouseButtonRelease) {
            // Returning true consumes the release so it goes no further. The Job is started and
            // not awaited.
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

void BooksBanner::render() {
    // A card is hidden while no status has ever been read.
    card_->setVisible(status_.has_value());
    title_->setText(l10n::tr(QStringLiteral("Mijn boekhouding"), QStringLiteral("My books"), QStringLiteral("دفاتري")));
    line_->setText(status_ ? autopilot::bannerLine(*status_) : QString());
    // The name joins the title and the line, for example "My books: Everything is up to date."
    card_->setAccessibleName(title_->text() + QStringLiteral(": ") + line_->text());
}

}  // namespace quorvel
