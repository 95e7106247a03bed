/*
 * Builds the book frame declared in book_page.h and switches it between the loader's states. The
 * constructor lays out the heading and a three-page stack (waiting, failed, content holder), then
 * connects the loader's changed signal to loaded(). loaded() rebuilds the content only when the
 * data version moved, then calls render() to pick the stack page. firstShown() starts the first
 * load. focusContent() either focuses the content at once or marks the focus as pending, and
 * loaded() settles it once content is on screen.
 */
#include "books/book_page.h"

#include "books/period_loader.h"
#include "books/period_picker.h"

#include "core/l10n.h"
#include "ui/keyboard.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The page this book was pushed as (or is part of), if any.
Page* enclosingPage(QWidget* widget) {
    // Walks up the whole parent chain, so a book nested deeper inside a page still finds it; the
    // nearest Page ancestor wins.
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* page = qobject_cast<Page*>(w)) return page;
    return nullptr;
}

}  // namespace

BookPage::BookPage(Title title, Title subtitle, PeriodLoader* loader, Content content, QList<QWidget*> extras,
                   bool showPicker, QWidget* parent)
    : Screen(parent),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      loader_(loader),
      build_(std::move(content)) {
    setObjectName(QStringLiteral("bookPage"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Reparented to the page, so the loader is deleted together with it.
    loader_->setParent(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    back_ = new QToolButton;
    back_->setObjectName(QStringLiteral("bookBack"));
    back_->setArrowType(Qt::LeftArrow);
    back_->hide();
    // The page is looked up at each click, so the button acts on whatever page holds the book at
    // that moment.
    connect(back_, &QToolButton::clicked, this, [this] {
        if (Page* page = enclosingPage(this)) page->back();
    });
    heading->addWidget(back_, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titleLabel_ = new QLabel;
    titleLabel_->setObjectName(QStringLiteral("bookTitle"));
    titleLabel_->setTextFormat(Qt::PlainText);
    theme::heading(titleLabel_, 1);
    titles->addWidget(titleLabel_);
    subtitleLabel_ = new QLabel;
    subtitleLabel_->setObjectName(QStringLiteral("bookSubtitle"));
    subtitleLabel_->setTextFormat(Qt::PlainText);
    subtitleLabel_->setWordWrap(true);
    theme::setRole(subtitleLabel_, "muted");
    titles->addWidget(subtitleLabel_);
    heading->addLayout(titles, 1);
    for (QWidget* extra : extras) {
        heading->addWidget(extra, 0, Qt::AlignVCenter);
        heading->addSpacing(8);
    }
    if (showPicker) {
        picker_ = new PeriodPicker;
        heading->addWidget(picker_, 0, Qt::AlignVCenter);
    }
    layout->addLayout(heading);

    states_ = new QStackedWidget;
    // The waiting page is kept in no member: render() reaches it as the spinner's parent, which
    // the layout sets when the spinner is added below.
    auto* waiting = new QWidget;
    auto* waitingLayout = new QVBoxLayout(waiting);
    spinner_ = loader_->waitingBar(QStringLiteral("bookSpinner"));
    spinner_->setFixedWidth(160);
    waitingLayout->addStretch(1);
    waitingLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    waitingLayout->addStretch(1);
    states_->addWidget(waiting);
    failed_ = new QWidget;
    auto* failedLayout = new QVBoxLayout(failed_);
    failedLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* error = loader_->failedLine(QStringLiteral("bookError"));
    error->setAlignment(Qt::AlignCenter);
    failedLayout->addWidget(error);
    states_->addWidget(failed_);
    contentHolder_ = new QWidget;
    contentLayout_ = new QVBoxLayout(contentHolder_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(0);
    // The reloading bar stays first in the holder; every content built later is added below it
    // with stretch 1.
    contentLayout_->addWidget(loader_->reloadingBar(QStringLiteral("bookReloading")));
    states_->addWidget(contentHolder_);
    layout->addWidget(states_, 1);

    connect(loader_, &PeriodLoader::changed, this, &BookPage::loaded);
    // Picks the starting stack page before any data has arrived: the spinner while waiting, else
    // the failed line.
    render();
}

void BookPage::firstShown() {
    // The back button shows only when the book sits inside a Page, which is settled once it is
    // shown; the load also waits for this first show.
    back_->setVisible(enclosingPage(this) != nullptr);
    loader_->start();
}

void BookPage::focusContent() {
    if (content_ && states_->currentWidget() == contentHolder_) {
        quorvel::focusContent(content_);
        return;
    }
    // Still loading: the page holds the focus (its keys answer) and hands it on once the content is in.
    focusPending_ = true;
    setFocus(Qt::ShortcutFocusReason);
}

void BookPage::loaded() {
    // Builds only when there is data, a builder is set and the data version differs from the last
    // one built; a changed signal for a version already built only re-renders.
    if (loader_->data() && loader_->dataVersion() != builtVersion_ && build_) {
        builtVersion_ = loader_->dataVersion();
        QWidget* next = build_(*loader_->data());
        if (next != content_) {
            // A builder that returns its previous widget keeps it in place with its state.
            // Otherwise the old widget is deleted later and the new one, if any, joins the holder
            // below the reloading bar. A null result leaves no content.
            if (content_) content_->deleteLater();
            content_ = next;
            if (content_) contentLayout_->addWidget(content_, 1);
        }
    }
    render();
    // Only acts when an earlier focusContent() found the content not yet shown.
    if (focusPending_ && content_ && states_->currentWidget() == contentHolder_) {
        focusPending_ = false;
        // The content is shown on the next turn (a widget put into a shown layout is shown then);
        // unless the user has put the focus elsewhere meanwhile.
        QTimer::singleShot(0, this, [this] {
            if (content_ && window()->focusWidget() == this) quorvel::focusContent(content_);
        });
    }
}

void BookPage::render() {
    // Titles are called on every render, so they follow the language.
    titleLabel_->setText(title_ ? title_() : QString());
    const QString subtitle = subtitle_ ? subtitle_() : QString();
    subtitleLabel_->setText(subtitle);
    subtitleLabel_->setVisible(!subtitle.isEmpty());
    back_->setToolTip(l10n::tr("Terug", "Back", "رجوع"));
    // The arrow flips with the reading direction so it always points back.
    back_->setArrowType(l10n::rightToLeft() ? Qt::RightArrow : Qt::LeftArrow);
    // The loader shows and hides its bars and its failed line; the page picks what fills the frame.
    if (loader_->data().has_value()) states_->setCurrentWidget(contentHolder_);
    else if (loader_->waiting()) states_->setCurrentWidget(spinner_->parentWidget());
    else states_->setCurrentWidget(failed_);
}

}  // namespace quorvel
