// Small line icons, drawn at run time so they stay sharp at any scale and take the colour of
// where they stand; and QR codes.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace quorvel::icons {

enum class Glyph { eye, eyeOff, key, table, ledger, spark, download, phone, remove, shield, globe, person, people };

QIcon line(Glyph glyph, const QColor& colour);

// The product icon (the brand asset), for the places that show the product's name.
QIcon product();

// The QR code of `text` (error correction M), black on white with a four-module quiet zone, each
// module `scale` pixels. A null image when the text cannot be encoded.
QImage qrCode(const QString& text, int scale = 5);

}  // namespace quorvel::icons
