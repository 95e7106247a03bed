/*
 * Builds the language button for a top bar: an instant-popup menu of three languages, each named
 * in its own language, as checkable actions in one exclusive group. Picking an action sets the app
 * language. A change of the app language from anywhere redraws the tooltip and moves the check
 * mark, so the button always follows the current language.
 */
#include "ui/language_picker.h"

#include "core/l10n.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QActionGroup>
#include <QMenu>
#include <QToolButton>

namespace quorvel {

QToolButton* languagePicker(bool onDark) {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("languagePicker"));
    button->setIcon(icons::line(icons::Glyph::globe, onDark ? theme::onBrandIcon : theme::brand));
    button->setIconSize(QSize(22, 22));
    button->setPopupMode(QToolButton::InstantPopup);
    theme::setRole(button, "menu-button");
    auto* menu = new QMenu(button);
    auto* group = new QActionGroup(menu);
    // Each name is a UTF-8 literal, read with fromUtf8 so that the Arabic entry keeps its letters.
    const struct {
        AppLanguage language;
        const char* name;
    } entries[] = {{AppLanguage::nl, "Nederlands"}, {AppLanguage::en, "English"}, {AppLanguage::ar, "العربية"}};
    for (const auto& entry : entries) {
        auto* action = menu->addAction(QString::fromUtf8(entry.name));
        action->setCheckable(true);
        // The language is stored as an int, and render compares it with the current language to
        // find which entry to check.
        action->setData(static_cast<int>(entry.language));
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, button,
                         [language = entry.language] { appLanguage().set(language); });
    }
    button->setMenu(menu);
    // The button is the context of the connection below, so the redraw stops when the button is
    // destroyed.
    const auto render = [button, group] {
        button->setToolTip(l10n::tr("Kies taal", "Choose language", "اختر اللغة"));
        button->setAccessibleName(button->toolTip());
        for (auto* action : group->actions())
            action->setChecked(action->data().toInt() == static_cast<int>(appLanguage().value()));
    };
    render();
    QObject::connect(&appLanguage(), &Notifier::changed, button, render);
    return button;
}

}  // namespace quorvel
