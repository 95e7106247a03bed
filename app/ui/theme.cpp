/*
 * Sets the look of the whole app. A style sheet is keyed on object names and on a "role" property.
 * A palette covers what the sheet does not set, and there is one base font. apply() installs all
 * of this once, together with the keyboard handling. It then reinstalls the sheet at each language
 * switch, adjusted for Arabic. setRole is the way widgets opt into the role selectors, and
 * heading() builds on it for titles.
 */
#include "ui/theme.h"

#include "core/l10n.h"
#include "ui/keyboard.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace quorvel::theme {

// Selectors match object names such as page, root, sheet and snackBar, or the "role" property set
// through setRole. Rules like QWidget[role="shell-nav"] QLabel style every descendant label of
// such a container, so a container's role restyles its children. Focus rules trade padding for
// border width so that content does not shift. For a line edit, 1px border plus 8px/10px padding
// becomes 2px plus 7px/9px, 9 and 11 in both cases; for a tool button, 0 plus 6 becomes 2 plus 4.
// The exact text "letter-spacing: 1px;" is what the Arabic replacement in apply searches for.
QString styleSheet() {
    return QStringLiteral(R"(
QWidget { color: #171D1B; font-size: 14px; }
QWidget#page, QScrollArea#page, QScrollArea#page > QWidget > QWidget { background: #F4F8F6; }
QLabel[role="muted"] { color: #505F5A; }
QLabel[role="title"] { font-size: 22px; font-weight: 600; }
QLabel[role="heading"] { font-size: 17px; font-weight: 600; }
QLabel[role="error"] { color: #B3261E; }
QLabel[role="success"] { color: #1B7A3D; }
QLabel[role="badge-success"] { color: #1B7A3D; background: #DCF3E1; border-radius: 10px; padding: 2px 10px; }
QLabel[role="field-label"], QLabel[role="strong"] { font-weight: 600; }
QLabel[role="success-strong"] { color: #1B7A3D; font-weight: 600; }
QLabel[role="brand-name"] { font-size: 20px; font-weight: 700; color: #0B5D4B; }
QLabel[role="qr"] { border: 1px solid #C4D1CC; border-radius: 8px; background: #FFFFFF; }
QFrame[role="divider"] { color: #DCE5E1; }
QLabel#snackBar { background: #2B3532; color: #FFFFFF; border-radius: 8px; padding: 12px 16px; }
QPushButton[role="chip"] { border-radius: 8px; padding: 6px 12px; font-weight: 500; }
QPushButton[role="chip"]:checked { background: #D2EBE3; border-color: #126153; }
QWidget[role="brand-panel"] { background: #0B5D4B; }
QWidget[role="brand-panel"] QLabel { color: #FFFFFF; background: transparent; }
QWidget[role="brand-panel"] QLabel[role="panel-name"] { font-size: 22px; font-weight: 700; }
QWidget[role="brand-panel"] QLabel[role="panel-headline"] { font-size: 34px; font-weight: 700; }
QWidget[role="brand-panel"] QLabel[role="panel-icon"] { background: rgba(255,255,255,0.16); border-radius: 12px; }
QWidget[role="brand-panel"] QLabel[role="panel-badge"] { background: rgba(255,255,255,0.12); border-radius: 10px; }
QWidget[role="brand-panel"] QLabel[role="panel-point"] { font-size: 16px; color: #E6F4EF; }
QWidget[role="brand-panel"] QLabel[role="panel-footer"] { color: #B5D9CC; }
QWidget#root { background: #E7EFEB; }
QWidget#sheet { background: #FFFFFF; border-top-left-radius: 18px; border-top-right-radius: 18px; }
QFrame#sheetHandle { background: #C4D1CC; border-radius: 2px; }
QToolButton[role="menu-button"]::menu-indicator { image: none; }
QToolButton[role="menu-button"]:!hover { background: transparent; }
QToolButton[role="field-button"] { border-radius: 6px; padding: 2px; }
QToolButton[role="field-button"]:focus { border: 2px solid #126153; padding: 0px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: #C4D1CC; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:vertical:hover { background: #9FB5AE; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: #C4D1CC; border-radius: 3px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QLabel[role="fixed"] { background: #FFFFFF; border: 1px solid #C4D1CC; border-radius: 8px; padding: 8px; }
QFrame[role="card"] { background: #FFFFFF; border: 1px solid #DCE5E1; border-radius: 14px; }
QFrame[role="card-warning"] { background: #FFEFCC; border-radius: 14px; }
QFrame[role="card-error"] { background: #FBE1DE; border-radius: 14px; }
QFrame[role="card-success"] { background: #DCF3E1; border-radius: 14px; }
QLabel[role="warning"] { color: #8A5A00; }
QListView[role="card-list"] { background: #FFFFFF; border: 1px solid #DCE5E1; border-radius: 14px; padding: 4px; }
QListView[role="card-list"]:focus { border: 2px solid #126153; padding: 3px; }
QListWidget[role="suggestions"] { background: #FFFFFF; border: 1px solid #C4D1CC; border-radius: 8px; padding: 4px; }
QListWidget[role="suggestions"]::item { padding: 6px 8px; border-radius: 6px; }
QListWidget[role="suggestions"]::item:selected, QListWidget[role="suggestions"]::item:hover { background: #D2EBE3; color: #171D1B; }
QFrame[role="card-success"] { background: #DCF3E1; border-radius: 14px; }
QLabel[role="warning"] { color: #8A5A00; }
QLabel[role="overline"] { color: #505F5A; font-size: 12px; font-weight: 700; letter-spacing: 1px; }
QLabel[role="figure"] { font-size: 22px; font-weight: 700; }
QLabel[role="figure-warning"] { font-size: 22px; font-weight: 700; color: #8A5A00; }
QLabel[role="figure-error"] { font-size: 22px; font-weight: 700; color: #B3261E; }
QPushButton[role="tile"] { background: #FFFFFF; border: 1px solid #DCE5E1; border-radius: 14px; padding: 14px 16px;
  text-align: left; color: #171D1B; font-weight: 400; }
QPushButton[role="tile"]:hover { background: #F0F6F3; }
QPushButton[role="tile"]:focus { border: 2px solid #126153; }
QPushButton[role="tile"]:checked { background: #D2EBE3; border: 2px solid #126153; }
QLabel[role="count"] { font-size: 22px; font-weight: 700; }
QLabel[role="count-brand"] { font-size: 22px; font-weight: 700; color: #0B5D4B; }
QLabel[role="count-warning"] { font-size: 22px; font-weight: 700; color: #8A5A00; }
QLabel[role="count-error"] { font-size: 22px; font-weight: 700; color: #B3261E; }
QLabel[role="task-chip"] { background: #EEF3F1; color: #2B3532; border-radius: 8px; padding: 3px 10px; }
QLabel[role="task-chip-high"] { background: #FBE1DE; color: #B3261E; border-radius: 8px; padding: 3px 10px; font-weight: 600; }
QFrame[role="card-dark"] { background: #0E2A26; border-radius: 14px; }
QFrame[role="card-dark"] QLabel { color: #FFFFFF; background: transparent; }
QFrame[role="card-dark"] QLabel[role="muted"] { color: #B5D9CC; }
QFrame[role="card-dark"] QLabel[role="figure-warning"] { color: #FFD27A; }
QFrame[role="card-dark"] QLabel[role="figure-error"] { color: #FFB4AB; }
QFrame[role="card-dark"] QPushButton { background: transparent; border: none; border-radius: 10px; text-align: left; }
QFrame[role="card-dark"] QPushButton:hover { background: rgba(255,255,255,0.08); }
QFrame[role="card-dark"] QPushButton:focus { border: 2px solid #B5D9CC; }
QFrame[role="card-dark"] QFrame[role="divider"] { color: rgba(255,255,255,0.25); }
QWidget[role="shell-nav"] { background: #0E2A26; }
QWidget[role="shell-nav"] QLabel { color: #FFFFFF; background: transparent; }
QWidget[role="shell-nav"] QLabel[role="muted"] { color: #B5D9CC; }
QWidget[role="shell-nav"] QLabel[role="nav-group"] { color: #8FB8AA; font-size: 11px; font-weight: 700;
  letter-spacing: 1px; padding: 10px 10px 2px 10px; }
QWidget[role="shell-nav"] QFrame[role="divider"] { color: rgba(255,255,255,0.18); }
QWidget[role="shell-nav"] QPushButton { background: transparent; color: #FFFFFF; border: 1px solid rgba(255,255,255,0.3); }
QWidget[role="shell-nav"] QPushButton:hover { background: rgba(255,255,255,0.08); }
QWidget[role="shell-nav"] QPushButton:focus { border: 2px solid #B5D9CC; }
QWidget[role="shell-nav"] QPushButton[role="nav-entry"] { border: none; border-radius: 8px; padding: 7px 10px;
  text-align: left; font-weight: 400; color: #DDEDE7; min-height: 18px; }
QWidget[role="shell-nav"] QPushButton[role="nav-entry"]:checked { background: rgba(255,255,255,0.16); color: #FFFFFF;
  font-weight: 700; }
QWidget[role="shell-nav"] QPushButton[role="nav-entry"]:focus { border: 2px solid #B5D9CC; padding: 5px 8px; }
QWidget[role="shell-nav"] QToolButton { color: #FFFFFF; }
QWidget[role="shell-nav"] QToolButton:hover { background: rgba(255,255,255,0.12); }
QWidget[role="shell-nav"] QToolButton:focus { border: 2px solid #B5D9CC; padding: 4px; }
QWidget[role="shell-content"] { background: #F4F8F6; }
QPushButton[role="sheet-entry"] { background: transparent; border: none; border-radius: 10px; text-align: left;
  padding: 10px 12px; font-weight: 500; color: #171D1B; }
QPushButton[role="sheet-entry"]:hover { background: #E8F3EF; }
QPushButton[role="sheet-entry"]:focus { border: 2px solid #126153; }
QPushButton[role="sheet-entry-danger"] { background: transparent; border: none; border-radius: 10px; text-align: left;
  padding: 10px 12px; font-weight: 500; color: #B3261E; }
QPushButton[role="sheet-entry-danger"]:hover { background: #FBE1DE; }
QPushButton[role="sheet-entry-danger"]:focus { border: 2px solid #B3261E; }
QLineEdit, QComboBox, QPlainTextEdit, QSpinBox {
  background: #FFFFFF; border: 1px solid #C4D1CC; border-radius: 8px; padding: 8px 10px; min-height: 20px;
  selection-background-color: #126153;
}
QComboBox::drop-down { border: none; width: 26px; }
QComboBox QAbstractItemView { background: #FFFFFF; border: 1px solid #C4D1CC; selection-background-color: #D2EBE3;
  selection-color: #171D1B; }
QLineEdit:focus, QComboBox:focus, QPlainTextEdit:focus { border: 2px solid #126153; padding: 7px 9px; }
QLineEdit:disabled { color: #8A9692; background: #EEF3F1; }
QPushButton {
  background: #FFFFFF; color: #0B5D4B; border: 1px solid #9FB5AE; border-radius: 18px; padding: 8px 18px;
  min-height: 20px; font-weight: 600;
}
QPushButton:hover { background: #E8F3EF; }
QPushButton:focus { border: 2px solid #126153; }
QPushButton:disabled { color: #8A9692; border-color: #D3DDD9; background: #F1F4F3; }
QPushButton[role="primary"] { background: #126153; color: #FFFFFF; border: none; }
QPushButton[role="primary"]:hover { background: #0B5D4B; }
QPushButton[role="primary"]:focus { border: 2px solid #06382D; }
QPushButton[role="primary"]:disabled { background: #A9C4BC; color: #F4F8F6; }
QPushButton[role="link"] { background: transparent; border: none; color: #126153; padding: 4px 6px; }
QPushButton[role="link"]:hover { text-decoration: underline; }
QPushButton[role="link"]:focus { border: 2px solid #126153; border-radius: 6px; padding: 2px 4px; }
QPushButton[role="link"]:disabled { color: #8A9692; }
QToolButton { border: none; border-radius: 16px; padding: 6px; background: transparent; }
QToolButton:hover { background: #E3EEEA; }
QToolButton:focus { border: 2px solid #126153; padding: 4px; }
QCheckBox { spacing: 8px; }
QProgressBar { border: none; background: #D2EBE3; border-radius: 2px; max-height: 4px; }
QProgressBar::chunk { background: #126153; border-radius: 2px; }
QScrollArea { border: none; }
QMenu { background: #FFFFFF; border: 1px solid #C4D1CC; padding: 4px; }
QMenu::item { padding: 6px 18px; border-radius: 6px; }
QMenu::item:selected { background: #D2EBE3; color: #171D1B; }
QToolTip { background: #2B3532; color: #FFFFFF; border: none; padding: 4px 8px; }
)");
}

void apply(QApplication& app) {
    // Fusion gives one base style on every platform, under the sheet.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The palette supplies colours the sheet does not set, such as the placeholder text, links and
    // highlighted text, and it fills in for widgets no rule matches.
    QPalette palette = app.palette();
    palette.setColor(QPalette::Window, pageBackground);
    palette.setColor(QPalette::WindowText, onSurface);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::Text, onSurface);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, brand);
    palette.setColor(QPalette::Highlight, seed);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, seed);
    palette.setColor(QPalette::PlaceholderText, muted);
    app.setPalette(palette);
    // The 14 pixels match the sheet's base font-size on QWidget.
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(14);
    app.setFont(font);
    // The sheet is set after the palette and font so that its rules take precedence where both
    // speak.
    app.setStyleSheet(styleSheet());
    // The keys a desktop program answers to, with the look that marks the focus.
    installKeyboard(app);
    // Spaced capitals suit the Latin headings; spacing Arabic letters apart breaks their joining.
    QObject::connect(&appLanguage(), &Notifier::changed, &app, [&app] {
        // The sheet is rebuilt from its source at each switch, so leaving Arabic restores the
        // spacing that was removed for it.
        QString sheet = styleSheet();
        // QString::replace removes every occurrence, including the overline and navigation-group
        // spacing.
        if (appLanguage().value() == AppLanguage::ar) sheet.replace(QStringLiteral("letter-spacing: 1px;"), QString());
        // Setting the application style sheet restyles all widgets, so open screens pick up the
        // change.
        app.setStyleSheet(sheet);
    });
}

QFont fixedFont() {
    // The system's monospace font is brought to the same 14 pixels as the app font, for
    // fixed-width text.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(14);
    return font;
}

// Qt matches property selectors when a widget is polished. Unpolish and polish make a role set
// after creation take effect at once.
void setRole(QWidget* widget, const char* role) {
    widget->setProperty("role", QString::fromLatin1(role));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void heading(QLabel* label, int level) {
    // Level 1 gets the title role, and every other level gets heading.
    setRole(label, level == 1 ? "title" : "heading");
    // Word wrap keeps a long heading, such as a longer translation, inside a narrow column.
    label->setWordWrap(true);
}

}  // namespace quorvel::theme
