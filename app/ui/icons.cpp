/*
 * Paints the app's line icons from vector strokes on a 48-unit grid, loads the product icon from
 * its PNG resource, and renders QR codes with libqrencode. line() sets up the pen, brush and
 * scale, then hands the painter to draw(), which only adds the strokes of one glyph. Each icon
 * carries a normal pixmap and one at double size. qrCode() turns the library's module matrix into
 * a black-on-white image with a quiet border.
 */
#include "ui/icons.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <qrencode.h>

#include <memory>

namespace quorvel::icons {

namespace {

// The side of the drawing grid in logical pixels; every coordinate in draw() lies within it.
constexpr int kSize = 48;

// Strokes only: line() has already set the pen and switched off the brush, so closed shapes stay
// hollow. Every Glyph value has a case here; a value without one would leave the icon fully
// transparent.
void draw(QPainter& p, Glyph glyph) {
    switch (glyph) {
        case Glyph::eye:
        case Glyph::eyeOff: {
            QPainterPath lid;
            lid.moveTo(5, 24);
            lid.quadTo(24, 3, 43, 24);
            lid.quadTo(24, 45, 5, 24);
            p.drawPath(lid);
            p.drawEllipse(QPointF(24, 24), 6.5, 6.5);
            // The crossed-out eye is the open eye plus one diagonal stroke across it.
            if (glyph == Glyph::eyeOff) p.drawLine(QPointF(9, 41), QPointF(39, 7));
            break;
        }
        case Glyph::key: {
            p.drawEllipse(QPointF(15, 24), 8, 8);
            p.drawLine(QPointF(23, 24), QPointF(43, 24));
            p.drawLine(QPointF(36, 24), QPointF(36, 32));
            p.drawLine(QPointF(42, 24), QPointF(42, 30));
            break;
        }
        case Glyph::table: {
            p.drawRoundedRect(QRectF(6, 9, 36, 30), 4, 4);
            p.drawLine(QPointF(6, 19), QPointF(42, 19));
            p.drawLine(QPointF(6, 29), QPointF(42, 29));
            p.drawLine(QPointF(19, 19), QPointF(19, 39));
            break;
        }
        case Glyph::ledger: {
            p.drawRoundedRect(QRectF(10, 6, 28, 36), 3, 3);
            p.drawLine(QPointF(16, 6), QPointF(16, 42));
            p.drawLine(QPointF(21, 16), QPointF(32, 16));
            p.drawLine(QPointF(21, 23), QPointF(32, 23));
            p.drawLine(QPointF(21, 30), QPointF(29, 30));
            break;
        }
        case Glyph::spark: {
            QPainterPath star;
            star.moveTo(22, 6);
            star.quadTo(24, 20, 38, 22);
            star.quadTo(24, 24, 22, 38);
            star.quadTo(20, 24, 6, 22);
            star.quadTo(20, 20, 22, 6);
            p.drawPath(star);
            p.drawLine(QPointF(38, 34), QPointF(38, 44));
            p.drawLine(QPointF(33, 39), QPointF(43, 39));
            break;
        }
        case Glyph::download: {
            p.drawLine(QPointF(24, 6), QPointF(24, 30));
            p.drawLine(QPointF(15, 21), QPointF(24, 30));
            p.drawLine(QPointF(33, 21), QPointF(24, 30));
            QPainterPath tray;
            tray.moveTo(8, 30);
            tray.lineTo(8, 41);
            tray.lineTo(40, 41);
            tray.lineTo(40, 30);
            p.drawPath(tray);
            break;
        }
        case Glyph::phone: {
            p.drawRoundedRect(QRectF(14, 5, 20, 38), 4, 4);
            p.drawLine(QPointF(21, 37), QPointF(27, 37));
            break;
        }
        case Glyph::remove: {
            p.drawLine(QPointF(10, 13), QPointF(38, 13));
            p.drawLine(QPointF(19, 13), QPointF(20, 7));
            p.drawLine(QPointF(20, 7), QPointF(28, 7));
            p.drawLine(QPointF(28, 7), QPointF(29, 13));
            QPainterPath bin;
            bin.moveTo(13, 13);
            bin.lineTo(15, 41);
            bin.lineTo(33, 41);
            bin.lineTo(35, 13);
            p.drawPath(bin);
            p.drawLine(QPointF(21, 20), QPointF(21, 34));
            p.drawLine(QPointF(27, 20), QPointF(27, 34));
            break;
        }
        case Glyph::shield: {
            QPainterPath shield;
            shield.moveTo(24, 5);
            shield.lineTo(40, 11);
            shield.quadTo(40, 34, 24, 43);
            shield.quadTo(8, 34, 8, 11);
            // Closing the subpath joins the last curve back to the top point, so the outline has
            // no open corner.
            shield.closeSubpath();
            p.drawPath(shield);
            p.drawLine(QPointF(17, 24), QPointF(22, 29));
            p.drawLine(QPointF(22, 29), QPointF(31, 19));
            break;
        }
        case Glyph::person: {
            p.drawEllipse(QPointF(24, 16), 8, 8);
            QPainterPath body;
            body.moveTo(9, 42);
            body.quadTo(10, 28, 24, 28);
            body.quadTo(38, 28, 39, 42);
            p.drawPath(body);
            break;
        }
        case Glyph::people: {
            p.drawEllipse(QPointF(18, 17), 7, 7);
            p.drawEllipse(QPointF(33, 19), 5.5, 5.5);
            QPainterPath front;
            front.moveTo(5, 41);
            front.quadTo(6, 29, 18, 29);
            front.quadTo(30, 29, 31, 41);
            p.drawPath(front);
            QPainterPath back;
            back.moveTo(29, 30);
            back.quadTo(32, 28.5, 34, 28.5);
            back.quadTo(43, 29, 43, 39);
            p.drawPath(back);
            break;
        }
        case Glyph::globe: {
            p.drawEllipse(QRectF(6, 6, 36, 36));
            p.drawEllipse(QRectF(16, 6, 16, 36));
            p.drawLine(QPointF(6, 24), QPointF(42, 24));
            QPainterPath latitudes;
            latitudes.moveTo(9, 15);
            latitudes.quadTo(24, 19, 39, 15);
            latitudes.moveTo(9, 33);
            latitudes.quadTo(24, 29, 39, 33);
            p.drawPath(latitudes);
            break;
        }
    }
}

}  // namespace

QIcon product() {
    // Read once, as PNG: finding the format out would load every image format plugin first.
    static const QImage image = [] {
        QImageReader reader(QStringLiteral(":/brand/icon.png"), "png");
        // With auto-detection off, the reader trusts the "png" format it was given.
        reader.setAutoDetectImageFormat(false);
        return reader.read();
    }();
    return QIcon(QPixmap::fromImage(image));
}

QIcon line(Glyph glyph, const QColor& colour) {
    QIcon out;
    // Scale 1 gives a 48-pixel pixmap and scale 2 a 96-pixel one; QIcon picks between them by the
    // requested size and device pixel ratio.
    for (int scale : {1, 2}) {
        QPixmap pixmap(kSize * scale, kSize * scale);
        // A new QPixmap's contents are undefined, so it is cleared to transparent before drawing.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Scaling the painter keeps draw()'s coordinates in 48-unit space, and the 3.2 pen width
        // scales with them (6.4 pixels at double size).
        p.scale(scale, scale);
        p.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        draw(p, glyph);
        // Painting is ended before the pixmap is added to the icon.
        p.end();
        out.addPixmap(pixmap);
    }
    return out;
}

QImage qrCode(const QString& text, int scale) {
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    // On encoding failure (for example, text too long) the caller gets a null QImage.
    if (!code || code->width <= 0) return {};
    constexpr int quiet = 4;
    // Example: a 21-module code with a 4-module quiet zone on each side spans 29 modules; at scale
    // 5 that is a 145-pixel square.
    const int modules = code->width + 2 * quiet;
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                p.fillRect((x + quiet) * scale, (y + quiet) * scale, scale, scale, Qt::black);
    p.end();
    return image;
}

}  // namespace quorvel::icons
