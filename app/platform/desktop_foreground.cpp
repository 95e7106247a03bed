/*
 * Merges the application's state changes and the watched window's activation events into one
 * foreground signal: both feed active() and away(), and only a move from away back to active
 * emits, so the first activation after start stays silent.
 */
#include "platform/desktop_foreground.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <utility>

namespace quorvel {

DesktopForeground::DesktopForeground(QWidget* window) : window_(window) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) active();
        else away();
    });
    if (window_) window_->installEventFilter(this);
}

DesktopForeground::~DesktopForeground() {
    if (window_) window_->removeEventFilter(this);
}

bool DesktopForeground::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::WindowActivate) active();
        else if (event->type() == QEvent::WindowDeactivate) away();
    }
    return AppForeground::eventFilter(watched, event);
}

void DesktopForeground::active() {
    // Storing the new state before the check makes a second report of the same return see active,
    // not away, and stay silent.
    const State was = std::exchange(state_, State::active);
    if (was == State::away) emit foreground();
}

void DesktopForeground::away() {
    // Before the first activation the program has not been in front yet: nothing to come back to.
    if (state_ == State::active) state_ = State::away;
}

std::unique_ptr<AppForeground> desktopForeground(QWidget* window) { return std::make_unique<DesktopForeground>(window); }

}  // namespace quorvel
