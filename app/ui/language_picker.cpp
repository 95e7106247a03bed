#include "language_picker.h"

#include "core/l10n.h"
#include "theme.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace quorvel {

namespace {

QIcon globeIcon() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::brand, 3));
    p.setBrush(Qt::NoBrush);
    const QRectF r(6, 6, 36, 36);
    p.drawEllipse(r);
    p.drawEllipse(QRectF(16, 6, 16, 36));
    p.drawLine(QPointF(6, 24), QPointF(42, 24));
    p.drawLine(QPointF(24, 6), QPointF(24, 42));
    QPainterPath lat;
    lat.moveTo(9, 15);
    lat.quadTo(24, 19, 39, 15);
    lat.moveTo(9, 33);
    lat.quadTo(24, 29, 39, 33);
    p.drawPath(lat);
    return QIcon(pixmap);
}

}  // namespace

QToolButton* languagePicker() {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("languagePicker"));
    button->setIcon(globeIcon());
    button->setIconSize(QSize(22, 22));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(button);
    auto* group = new QActionGroup(menu);
    const struct {
        AppLanguage language;
        const char* name;
    } entries[] = {{AppLanguage::nl, "Nederlands"}, {AppLanguage::en, "English"}, {AppLanguage::ar, "العربية"}};
    for (const auto& entry : entries) {
        auto* action = menu->addAction(QString::fromUtf8(entry.name));
        action->setCheckable(true);
        action->setData(static_cast<int>(entry.language));
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, button,
                         [language = entry.language] { appLanguage().set(language); });
    }
    button->setMenu(menu);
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
