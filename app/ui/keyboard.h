// How screens answer the keyboard the way a desktop program does: buttons that act on Enter as well
// as Space, lists and tables that are one Tab stop, shortcuts that work anywhere on their screen,
// and the focus put into a section's content when it is opened from the keyboard.
#pragma once

#include <QKeySequence>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QApplication;
class QAbstractItemView;
class QFontMetrics;
class QShortcut;

class QWidget;

namespace quorvel {

// Every focused push or tool button of the application is pressed by Enter (and Return) as well as
// by Space (a tool button with a menu opens it); no scroll area (a page's scrolling column) is a
// Tab stop. theme::apply installs this.
void installKeyboard(QApplication& app);
// The same for one button, without the application-wide filter: the kit's buttons (primaryButton,
// secondaryButton, linkButton, BusyButton) do this themselves.
void actsOnEnter(QAbstractButton* button);

// A table or list is one stop of the Tab chain: Tab and Shift+Tab leave it, the arrows move inside.
void oneTabStop(QAbstractItemView* view);

// A shortcut that works wherever the focus is on the screen `owner` belongs to (its nearest
// enclosing Screen, else its window), not only inside `owner`; it goes with `owner`. Taken when
// `owner` is first shown, when it knows where it sits.
void screenShortcut(QWidget* owner, const QKeySequence& keys, std::function<void()> action);

// Puts the focus into an area that was just opened: its first search field, table or list in Tab
// order, else its first field or button, else the area itself (so that its shortcuts answer).
void focusContent(QWidget* area);

// The width a column of figures or short texts needs so that none of `texts` is cut, with
// `padding` on both sides together.
int widthToShow(const QFontMetrics& metrics, const QStringList& texts, int padding);

}  // namespace quorvel
