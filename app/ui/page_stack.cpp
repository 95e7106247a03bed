/*
 * Implements pages that stack over a base screen, and the stack that holds them. push() adds a
 * page, shows it and awaits its Completion. The page ends that Completion in finish(), through
 * back() or when it is destroyed. finish() then asks the enclosing PageStack to remove the page,
 * and remove() shows the widget below it. A page finds its stack by walking up its parents, so a
 * page can only take itself off the stack it sits in.
 */
#include "ui/page_stack.h"

#include "core/l10n.h"
#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

Page::Page(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The bar holds the back button and the title, which stretches to take the remaining width.
    auto* bar = new QWidget;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 10, 16, 6);
    backButton_ = new QToolButton;
    backButton_->setObjectName(QStringLiteral("back"));
    backButton_->setAutoRaise(true);
    backButton_->setIconSize(QSize(22, 22));
    connect(backButton_, &QToolButton::clicked, this, &Page::back);
    title_ = new QLabel;
    theme::heading(title_, 2);
    barLayout->addWidget(backButton_);
    barLayout->addWidget(title_, 1);
    outer->addWidget(bar);

    scroll_ = new QScrollArea;
    // The object name "page" matches the theme's page selectors, which give the page and the
    // content holder inside the scroll area their background.
    scroll_->setObjectName(QStringLiteral("page"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The stretches on both sides of the column centre it once the window is wider than its
    // maximum width of 640.
    auto* holder = new QWidget;
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(20, 16, 20, 24);
    column_ = new QWidget;
    column_->setMaximumWidth(640);
    body_ = new QVBoxLayout(column_);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(12);
    body_->setAlignment(Qt::AlignTop);
    holderLayout->addStretch(0);
    holderLayout->addWidget(column_, 1);
    holderLayout->addStretch(0);
    scroll_->setWidget(holder);
    outer->addWidget(scroll_, 1);
    renderFrame();
}

// When the page is destroyed, the result is completed with an empty QVariant, the same result
// back() gives.
Page::~Page() { result_.complete(QVariant()); }

void Page::setTitle(const QString& title) { title_->setText(title); }

void Page::setMaxContentWidth(int width) { column_->setMaximumWidth(width); }

void Page::setLeavable(bool leavable) {
    leavable_ = leavable;
    backButton_->setVisible(leavable);
}

PageStack* Page::stack() const { return PageStack::of(this); }

void Page::finish(QVariant result) {
    // The guard makes finish run once: a second call, such as Escape after a click on back, emits
    // no second finished and removes nothing.
    if (result_.done()) return;
    result_.complete(std::move(result));
    emit finished();
    // A page that is not on a stack is only completed.
    if (auto* s = stack()) s->remove(this);
}

bool Page::back() {
    if (!leavable_) return false;
    finish();
    return true;
}

void Page::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && leavable_) {
        back();
        return;
    }
    Screen::keyPressEvent(event);
}

void Page::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton && leavable_) {
        back();
        return;
    }
    Screen::mousePressEvent(event);
}

void Page::renderFrame() {
    // Either the widget's layout direction or the app language can make the frame right-to-left.
    // The back arrow then points right.
    const bool rtl = layoutDirection() == Qt::RightToLeft || l10n::rightToLeft();
    backButton_->setArrowType(rtl ? Qt::RightArrow : Qt::LeftArrow);
    backButton_->setToolTip(l10n::words::back()());
    backButton_->setAccessibleName(backButton_->toolTip());
}

void Page::changeEvent(QEvent* event) {
    // Language switches reach renderFrame through Screen::languageChanged. This handles changes of
    // the layout direction alone.
    if (event->type() == QEvent::LayoutDirectionChange) renderFrame();
    Screen::changeEvent(event);
}

// The base sits at index 0, and depth() counts only the widgets above it.
PageStack::PageStack(QWidget* base, QWidget* parent) : QStackedWidget(parent) { addWidget(base); }

QCoro::Task<QVariant> PageStack::push(Page* page) {
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    // The coroutine suspends until the page's result completes, and then hands that value to the
    // caller.
    co_return co_await page->result();
}

// The result is null when only the base remains, or when the top widget is not a Page.
Page* PageStack::top() const { return depth() > 0 ? qobject_cast<Page*>(widget(count() - 1)) : nullptr; }

void PageStack::popToFirst() {
    while (auto* page = top()) page->finish();
}

void PageStack::remove(Page* page) {
    const int index = indexOf(page);
    // Index 0 is the base, which is never removed, and -1 means the page is not on this stack.
    if (index <= 0) return;
    removeWidget(page);
    setCurrentIndex(count() - 1);
    page->hide();
    // Deletion is deferred because remove runs inside finish, which can be called from the page's
    // own event handlers.
    page->deleteLater();
    if (auto* current = currentWidget()) current->setFocus();
}

PageStack* PageStack::of(const QWidget* widget) {
    // The walk starts at the parent, so a stack is found only among the widget's ancestors.
    for (auto* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w)) return stack;
    return nullptr;
}

}  // namespace quorvel
