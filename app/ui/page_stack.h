// Navigation: pages pushed on top of a screen, each closing with a result that the caller awaits.
// Several stacks can live side by side (one per section of a wide window) and stay alive, with their
// pages, scroll positions and typed text, while hidden.
#pragma once

#include "core/completion.h"
#include "ui/screen.h"

#include <QStackedWidget>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QToolButton;
class QVBoxLayout;
class QScrollArea;

namespace quorvel {

class PageStack;

class Page : public Screen {
    Q_OBJECT
public:
    explicit Page(QWidget* parent = nullptr);
    ~Page() override;

    // Closes the page with a result (true, a record, a map, or nothing) and takes it off its stack.
    void finish(QVariant result = {});
    // The back action (back button, Escape, mouse back button): closes with no result when allowed.
    bool back();
    // A page that cannot be left by the back action (a required step).
    void setLeavable(bool leavable);
    bool leavable() const { return leavable_; }

    void setTitle(const QString& title);
    // The page's content: a column of at most `maxWidth` pixels, centred, that scrolls.
    QVBoxLayout* body() const { return body_; }
    QScrollArea* scrollArea() const { return scroll_; }
    void setMaxContentWidth(int width);

    PageStack* stack() const;
    const Completion<QVariant>& result() const { return result_; }

signals:
    void finished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void renderFrame() override;

private:
    Completion<QVariant> result_;
    bool leavable_ = true;
    QToolButton* backButton_;
    QLabel* title_;
    QScrollArea* scroll_;
    QWidget* column_;
    QVBoxLayout* body_;
};

class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    // `base` is the screen at the bottom of the stack; it is never popped.
    explicit PageStack(QWidget* base, QWidget* parent = nullptr);

    // Shows the page on top and waits until it closes; gives its result (empty when closed without one).
    QCoro::Task<QVariant> push(Page* page);
    // Closes every page above the base, without results.
    void popToFirst();
    int depth() const { return count() - 1; }
    Page* top() const;

    // The stack a widget is on (its nearest enclosing stack), or none.
    static PageStack* of(const QWidget* widget);

private:
    void remove(Page* page);
    friend class Page;
};

}  // namespace quorvel
