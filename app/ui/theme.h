// The look: colours from the seed #126153, the page background, role colours with their lighter
// container colours, one style sheet, and a few helpers that give widgets a role.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QLabel;
class QWidget;

namespace quorvel::theme {

inline const QColor seed{0x12, 0x61, 0x53};
inline const QColor brand{0x0B, 0x5D, 0x4B};
inline const QColor pageBackground{0xF4, 0xF8, 0xF6};
inline const QColor rootBackground{0xE7, 0xEF, 0xEB};
inline const QColor surface{0xFF, 0xFF, 0xFF};
inline const QColor onSurface{0x17, 0x1D, 0x1B};
inline const QColor muted{0x50, 0x5F, 0x5A};
inline const QColor outline{0xC4, 0xD1, 0xCC};
inline const QColor primaryContainer{0xD2, 0xEB, 0xE3};
inline const QColor success{0x1B, 0x7A, 0x3D};
inline const QColor successContainer{0xDC, 0xF3, 0xE1};
inline const QColor warning{0x8A, 0x5A, 0x00};
inline const QColor warningContainer{0xFF, 0xEF, 0xCC};
inline const QColor error{0xB3, 0x26, 0x1E};
inline const QColor errorContainer{0xFB, 0xE1, 0xDE};
// Icons on the brand colour (the wide sign-in's product panel).
inline const QColor onBrandIcon{0xCF, 0xF0, 0xE4};
inline const QColor onBrandMuted{0xB5, 0xD9, 0xCC};

// Palette and style sheet for the whole application.
void apply(QApplication& app);
QString styleSheet();

// Fixed-width, selectable text (keys, recovery codes).
QFont fixedFont();

// Roles picked up by the style sheet (property "role").
void setRole(QWidget* widget, const char* role);
// A heading of a page or card.
void heading(QLabel* label, int level = 1);

}  // namespace quorvel::theme
