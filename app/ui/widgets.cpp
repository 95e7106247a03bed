/*
 * Provides the small shared widgets: a plain-text message label that stays hidden while empty, a
 * snack-bar host that shows queued texts one at a time over the bottom of its host widget, a
 * process-wide pointer to the current host, layout helpers for a centred column and role-styled
 * cards, a checkable chip, and a one-shot hook on a widget's first show. In SnackBarHost, say()
 * queues text and next() shows the head of the queue and starts a single-shot timer. The timer's
 * timeout hides the bar and calls next() again, so messages chain until the queue is empty. A
 * resize filter on the host keeps the visible bar placed.
 */
#include "ui/widgets.h"

#include "ui/theme.h"

#include "core/l10n.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

namespace quorvel {

// Role and object name both follow the kind: Error gets "error" and "errorLine", and every other
// kind gets "success" and "infoLine". Plain text format keeps text from the server from being read
// as rich text.
MessageLine::MessageLine(Kind kind, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    theme::setRole(this, kind == Error ? "error" : "success");
    setObjectName(kind == Error ? QStringLiteral("errorLine") : QStringLiteral("infoLine"));
    // The line starts hidden; show(text) with non-empty text is what makes it visible.
    QLabel::hide();
}

// This show(text) hides QWidget::show() by name. Empty text hides the line. In a right-to-left
// language, non-empty text gets the mark character put in front, but only when it does not already
// start with it, so repeated calls never stack marks.
void MessageLine::show(const QString& text) {
    // "Exception: " starts the line with Latin letters; in Arabic the line still reads right to left.
    setText(!text.isEmpty() && l10n::rightToLeft() && !text.startsWith(QChar(0x200F)) ? QChar(0x200F) + text : text);
    setVisible(!text.isEmpty());
}

namespace {
// QPointer turns null when the host is destroyed, so messenger() then returns nullptr rather than
// a dangling pointer.
QPointer<SnackBarHost> currentMessenger;
}

void setMessenger(SnackBarHost* host) { currentMessenger = host; }
SnackBarHost* messenger() { return currentMessenger; }

// The bar is a child of the host, so it paints over the host's area. This object is also parented
// to the host, so both go away with it. Each message stays for 4000 ms on a single-shot timer.
SnackBarHost::SnackBarHost(QWidget* host) : QObject(host), host_(host) {
    bar_ = new QLabel(host);
    bar_->setObjectName(QStringLiteral("snackBar"));
    bar_->setTextFormat(Qt::PlainText);
    bar_->setWordWrap(true);
    bar_->hide();
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(4000);
    // When the queue is empty, the bar stays hidden and the timer stays inactive, so the next
    // say() shows its text at once.
    connect(timer_, &QTimer::timeout, this, [this] {
        bar_->hide();
        next();
    });
    host->installEventFilter(this);
}

// An active timer means a message is on screen, so new text only waits in the queue. Example:
// say("A") then say("B") shows A, queues B, and after 4 s swaps to B for another 4 s.
void SnackBarHost::say(const QString& text) {
    queue_.enqueue(text);
    if (!timer_->isActive()) next();
}

// Returns an empty string whenever the bar is hidden, for example after the last message has timed
// out.
QString SnackBarHost::current() const { return bar_->isVisible() ? bar_->text() : QString(); }

// raise() keeps the bar above sibling widgets that were added to the host after this host object
// was built.
void SnackBarHost::next() {
    if (queue_.isEmpty()) return;
    bar_->setText(queue_.dequeue());
    place();
    bar_->show();
    bar_->raise();
    timer_->start();
}

// The width is the host width minus 16 px on each side, capped at 560. A 400 px host gives 368 px
// at x 16, and a 1000 px host gives 560 px at x 220. adjustSize() after fixing the width lets word
// wrap set the height, and the bottom edge sits 24 px above the host's bottom.
void SnackBarHost::place() {
    const int width = qMin(host_->width() - 32, 560);
    bar_->setFixedWidth(width);
    bar_->adjustSize();
    bar_->move((host_->width() - width) / 2, host_->height() - bar_->height() - 24);
}

// Only re-places while the bar is visible, because next() places it anyway before each show. It
// passes the event on, so the host still gets its resize.
bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize && bar_->isVisible()) place();
    return QObject::eventFilter(watched, event);
}

// The stretches have factor 0 and the content has factor 1. The content therefore grows up to
// maxWidth, and any width left over is split evenly between the two stretches. The holder has no
// parent, so the caller must put it in a layout.
QWidget* centredColumn(QWidget* content, int maxWidth) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setMaximumWidth(maxWidth);
    layout->addStretch(0);
    layout->addWidget(content, 1);
    layout->addStretch(0);
    return holder;
}

// WA_StyledBackground lets the style sheet draw the background that goes with the role on this
// plain frame.
QFrame* card(const char* role) {
    auto* frame = new QFrame;
    frame->setAttribute(Qt::WA_StyledBackground);
    theme::setRole(frame, role);
    return frame;
}

// Checkable, so a click toggles the checked state that the "chip" role's styling can show.
Chip::Chip(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCheckable(true);
    theme::setRole(this, "chip");
}

namespace {
// Parented to the watched widget, so it is deleted with the widget if the widget is never shown.
class FirstShow : public QObject {
public:
    FirstShow(QWidget* widget, std::function<void()> action) : QObject(widget), action_(std::move(action)) {
        widget->installEventFilter(this);
    }

protected:
    // On the first Show event it removes itself as a filter and schedules its own deletion before
    // running the action. A show set off inside the action therefore cannot run the action again.
    // Moving the action out leaves action_ empty, and returning false never consumes the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            deleteLater();
            const auto action = std::move(action_);
            action();
        }
        return false;
    }

private:
    std::function<void()> action_;
};
}  // namespace

// No handle is returned: the FirstShow object is owned by the widget through its parent.
void onFirstShow(QWidget* widget, std::function<void()> action) { new FirstShow(widget, std::move(action)); }

// For a line edit, AlignAbsolute makes AlignLeft mean the physical left instead of flipping under
// a right-to-left layout.
void keepLeftToRight(QWidget* widget) {
    widget->setLayoutDirection(Qt::LeftToRight);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
}

}  // namespace quorvel
