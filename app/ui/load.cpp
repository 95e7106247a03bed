/*
 * Tracks one load's state (running, loaded, failed) and keeps its optional kit widgets in step
 * with that state. A run calls begin(), which numbers it. Then answered() and tell() follow on
 * success, or failedWith() on failure. Only the run whose number still equals latest_ may change
 * the state. show() is the single place that maps the state onto the bars and the failed line. It
 * runs after each change, on a language switch and whenever a kit widget gets a parent.
 */
#include "ui/load.h"

#include "core/api.h"
#include "ui/screen.h"
#include "ui/widgets.h"

#include <QEvent>
#include <QProgressBar>

namespace quorvel {

QProgressBar* progressBar(const QString& name) {
    auto* bar = new QProgressBar;
    bar->setObjectName(name);
    // A range of 0 to 0 makes the bar an endless busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    return bar;
}

Screen* screenOf(QObject* object) {
    // The walk starts at the object itself, so a Screen passed in is returned as is.
    for (QObject* o = object; o; o = o->parent())
        if (auto* screen = qobject_cast<Screen*>(o)) return screen;
    return nullptr;
}

Loader::Loader(QObject* owner) : QObject(owner) {
    // The failure is kept as a function that builds the text on demand, so a language switch only
    // needs show() to redraw it.
    connect(&appLanguage(), &Notifier::changed, this, &Loader::show);
}

QProgressBar* Loader::waitingBar(const QString& name) {
    if (!waitingBar_) {
        waitingBar_ = progressBar(name);
        // The bar is made before the screen places it. The filter catches its ParentChange, so
        // that it gets its right visibility once it has a parent.
        waitingBar_->installEventFilter(this);
        show();
    }
    return waitingBar_;
}

QProgressBar* Loader::reloadingBar(const QString& name) {
    if (!reloadingBar_) {
        reloadingBar_ = progressBar(name);
        reloadingBar_->setFixedHeight(3);
        reloadingBar_->installEventFilter(this);
        show();
    }
    return reloadingBar_;
}

MessageLine* Loader::failedLine(const QString& name) {
    if (!failedLine_) {
        failedLine_ = new MessageLine(MessageLine::Error);
        failedLine_->setObjectName(name);
        failedLine_->installEventFilter(this);
        show();
    }
    return failedLine_;
}

quint64 Loader::begin() {
    running_ = true;
    show();
    emit changed();
    // Example: a first begin returns 1, and an overlapping second begin returns 2. When run 1
    // answers, mine is 1 but latest_ is 2, so its answer is dropped.
    return ++latest_;
}

void Loader::answered() {
    running_ = false;
    loaded_ = true;
    failure_ = nullptr;
}

void Loader::tell() {
    show();
    emit changed();
}

void Loader::failedWith(quint64 run, const std::exception& error) {
    if (run != latest_) return;  // a newer run took over: its answer counts, not this failure
    running_ = false;
    if (failureText_) {
        const l10n::Text text = *failureText_;
        // The screen's own text is wrapped so that it is translated at each read, just like the
        // text of errorTextLater.
        failure_ = [text] { return text(); };
    } else {
        failure_ = errorTextLater(error);
    }
    if (!failedLine_) {
        // The failure goes to the screen only when the load's direct parent is a Screen. A load
        // owned by any other object reports nowhere else.
        if (auto* screen = qobject_cast<Screen*>(parent())) {
            if (failureText_) screen->showError(*failureText_);
            else screen->showError(error);
        }
    }
    show();
    emit changed();
}

void Loader::reset() {
    // Bumping latest_ makes every run still on its way fail the mine == latest_ check, so both its
    // answer and its failure are ignored.
    ++latest_;
    running_ = false;
    loaded_ = false;
    failure_ = nullptr;
    show();
    emit changed();
}

namespace {

// Shows or hides a widget of the kit; one not placed yet is never shown (it would open as a window
// of its own): it is shown with the widget it is placed in, and looked at again then.
void place(QWidget* widget, bool visible) {
    if (widget->parentWidget() || !visible) widget->setVisible(visible);
}

}  // namespace

bool Loader::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ParentChange) show();
    return QObject::eventFilter(watched, event);
}

void Loader::show() {
    if (waitingBar_) place(waitingBar_, waiting());
    if (reloadingBar_) place(reloadingBar_, loaded_ && running_);
    if (failedLine_) {
        // The failed line shows text only while nothing is loaded and nothing runs. In every other
        // state it gets an empty text.
        const QString text = !loaded_ && !running_ ? error() : QString();
        // This follows the same rule as place(): an unplaced line is only ever given an empty
        // text.
        if (failedLine_->parentWidget() || text.isEmpty()) failedLine_->show(text);
    }
}

}  // namespace quorvel
