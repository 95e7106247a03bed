#include "start/brand_start.h"

#include "core/completion.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {

namespace {
QImage& loadedMark() {
    static QImage mark;
    return mark;
}
}  // namespace

QImage brandMark() { return loadedMark(); }

QCoro::Task<> preloadBrandMark() {
    if (!loadedMark().isNull()) co_return;
    Completion<bool> ready;
    auto* watcher = new QFutureWatcher<QImage>;
    QObject::connect(watcher, &QFutureWatcher<QImage>::finished, watcher, [watcher, ready]() mutable {
        loadedMark() = watcher->result();
        ready.complete(true);
        watcher->deleteLater();
    });
    // The mark is drawn 288 pixels wide: a screen of one device pixel per pixel reads the image of
    // that size, a quarter of the pixels of the sharper one to decode.
    const QString file = qGuiApp->devicePixelRatio() > 1.0 ? QStringLiteral(":/brand/splash_mark.png")
                                                         : QStringLiteral(":/brand/splash_mark_288.png");
    // Read as PNG, as it is: finding the format out would load every image format plugin first.
    watcher->setFuture(QtConcurrent::run([file] {
        QImageReader reader(file, "png");
        reader.setAutoDetectImageFormat(false);
        return reader.read();
    }));
    // Giving up after a second completes normally; the mark may still arrive later.
    QTimer::singleShot(1000, watcher, [ready]() mutable { ready.complete(false); });
    co_await ready;
}

BrandStart::BrandStart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("brandStart"));
    setAccessibleName(QStringLiteral("Quorvel"));
    ringTimer_ = new QTimer(this);
    ringTimer_->setSingleShot(true);
    ringTimer_->setInterval(700);
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setDuration(300);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        ringOpacity_ = v.toReal();
        update();
    });
    spin_ = new QTimer(this);
    spin_->setInterval(16);
    connect(spin_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 6) % 360;
        update();
    });
    onFirstShow(this, [this] { ringTimer_->start(); });
    connect(ringTimer_, &QTimer::timeout, this, [this] {
        fade_->start();
        spin_->start();
    });
}

void BrandStart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), theme::brand);
    const QImage mark = brandMark();
    if (!mark.isNull()) {
        const QRect target((width() - 288) / 2, (height() - 288) / 2, 288, 288);
        p.drawImage(target, mark);
    }
    if (ringOpacity_ > 0) {
        QColor white(255, 255, 255);
        white.setAlphaF(0.7 * ringOpacity_);
        p.setPen(QPen(white, 2, Qt::SolidLine, Qt::RoundCap));
        const QRectF ring(width() / 2.0 - 11, height() - 72 - 11, 22, 22);
        p.drawArc(ring.adjusted(1, 1, -1, -1), -angle_ * 16, 270 * 16);
    }
}

}  // namespace quorvel
