#include "ui/keyboard.h"

#include "ui/screen.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStringList>
#include <QToolButton>

namespace quorvel {

namespace {

class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A scrolling column of a page is no Tab stop: it would hold the focus with nothing to show
        // for it. Its fields and buttons are, and the wheel and the scroll bar still scroll it.
        if (event->type() == QEvent::Polish) {
            if (auto* area = qobject_cast<QScrollArea*>(watched)) area->setFocusPolicy(Qt::NoFocus);
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) return false;
        // Only the focused push or tool button itself (not a parent the key travels on to); check
        // boxes and radio buttons keep Enter for the screen's default action.
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || button != QApplication::focusWidget() || !button->isEnabled()) return false;
        if (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button)) return false;
        if (key->isAutoRepeat()) return true;
        if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->menu()) tool->showMenu();
        else button->click();
        return true;
    }
};

EnterPresses* enterPresses() {
    static QPointer<EnterPresses> filter;
    if (!filter) filter = new EnterPresses(QCoreApplication::instance());
    return filter;
}

bool takesTab(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

bool isSearchOrList(const QWidget* widget) {
    if (qobject_cast<const QAbstractItemView*>(widget)) return true;
    const auto* field = qobject_cast<const QLineEdit*>(widget);
    return field && !field->isReadOnly();
}

Screen* enclosingScreen(QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* screen = qobject_cast<Screen*>(w)) return screen;
    return nullptr;
}

}  // namespace

void actsOnEnter(QAbstractButton* button) { button->installEventFilter(enterPresses()); }

void installKeyboard(QApplication& app) { app.installEventFilter(enterPresses()); }

void oneTabStop(QAbstractItemView* view) { view->setTabKeyNavigation(false); }

void screenShortcut(QWidget* owner, const QKeySequence& keys, std::function<void()> action) {
    // Runs from the owner's own first show, so the owner is there.
    onFirstShow(owner, [owner, keys, action = std::move(action)] {
        QWidget* scope = enclosingScreen(owner);
        if (!scope) scope = owner->window();
        // Two owners on one screen asking for the same keys would make them answer neither: the
        // second keeps them inside itself.
        for (auto* taken : scope->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
            if (taken->key() == keys) scope = owner;
        auto* shortcut = new QShortcut(keys, scope);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, owner, action);
        if (scope != owner) QObject::connect(owner, &QObject::destroyed, shortcut, [shortcut] { delete shortcut; });
    });
}

void focusContent(QWidget* area) {
    if (!area) return;
    QWidget* first = nullptr;
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
        if (!area->isAncestorOf(w) || !takesTab(w)) continue;
        if (isSearchOrList(w)) {
            w->setFocus(Qt::ShortcutFocusReason);
            return;
        }
        if (!first) first = w;
    }
    (first ? first : area)->setFocus(Qt::ShortcutFocusReason);
}

int widthToShow(const QFontMetrics& metrics, const QStringList& texts, int padding) {
    int widest = 0;
    for (const QString& text : texts) widest = qMax(widest, metrics.horizontalAdvance(text));
    return widest + padding + 2;
}

}  // namespace quorvel
