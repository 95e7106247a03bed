/*
 * A timer ticking every 40 ms moves the ring by 24 degrees and repaints, so the ring turns once
 * every 15 ticks, or 600 ms. setBusy starts and stops the timer and swaps the text, and paintEvent
 * draws the arc over the normal button.
 */
#include "busy_button.h"

#include <QPainter>
#include <QTimer>

namespace quorvel {

BusyButton::BusyButton(QWidget* parent) : QPushButton(parent) {
    timer_ = new QTimer(this);
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 24) % 360;
        update();
    });
}

void BusyButton::setLabel(const QString& text) {
    label_ = text;
    setAccessibleName(text);
    // While busy the new label is only stored, and setBusy shows it when busy ends.
    if (!busy_) setText(text);
}

void BusyButton::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    setEnabled(!busy);
    // The text goes while busy; the button keeps its size.
    setMinimumWidth(busy ? width() : 0);
    setText(busy ? QString() : label_);
    if (busy) timer_->start();
    else timer_->stop();
    update();
}

void BusyButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!busy_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ring's side is 20 px, or the height minus 12 when that is smaller, centred in the
    // button. drawArc counts in sixteenths of a degree, so this draws a 270° arc starting at
    // -angle_.
    const int side = qMin(20, height() - 12);
    const QRectF ring((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, -angle_ * 16, 270 * 16);
}

}  // namespace quorvel
