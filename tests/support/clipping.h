// Texts that do not fit where they are drawn: a button whose label is wider than the room its style
// leaves for it, or a label whose single line is wider than the label. For a test that looks at a
// screen as the user sees it, at a given width and language.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace quorvel::testing {

// "name: text (needs N px, has M)" for every visible button under `root` whose text is clipped.
inline QStringList clippedButtons(const QWidget* root) {
    QStringList clipped;
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(root->window()) || !button->isVisible() || button->text().isEmpty()) continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        int needs = button->fontMetrics().horizontalAdvance(text);
        if (!button->icon().isNull()) needs += button->iconSize().width() + 4;
        if (needs > room.width())
            clipped << QStringLiteral("%1: %2 (needs %3 px, has %4)")
                           .arg(button->objectName(), text)
                           .arg(needs)
                           .arg(room.width());
    }
    return clipped;
}

// "name: text (needs N px, has M)" for every visible label under `root` that keeps its text on one
// line and whose line is wider than the label.
inline QStringList clippedLabels(const QWidget* root) {
    QStringList clipped;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            continue;
        const int needs = label->fontMetrics().horizontalAdvance(label->text());
        const int has = label->contentsRect().width() - 2 * label->margin() - 2 * label->indent();
        if (needs > has)
            clipped << QStringLiteral("%1: %2 (needs %3 px, has %4)").arg(label->objectName(), label->text()).arg(needs).arg(has);
    }
    return clipped;
}

}  // namespace quorvel::testing
