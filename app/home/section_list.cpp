/*
 * Lists the desktop sections for the narrow layout, one heading label and one tile button per
 * section in the given order; a tile's click emits sectionChosen with its key. An event filter on
 * the rows remembers the last focused row and moves focus with Up and Down. focusInEvent hands the
 * page's focus back to that row. render refreshes the texts from each section's optional group and
 * label callbacks. sectionAsPage turns a section's built widget into a Page tagged with its key,
 * and sectionPageKey reads that tag back.
 */
#include "home/section_list.h"

#include "core/l10n.h"
#include "ui/form.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The property name written by sectionAsPage and read by sectionPageKey; the two must match.
const char* const kSectionKey = "sectionKey";

}  // namespace

SectionListPage::SectionListPage(QList<DesktopSection> sections, QWidget* parent)
    : Page(parent), sections_(std::move(sections)) {
    setObjectName(QStringLiteral("sectionList"));
    body()->setSpacing(6);
    // groups_, rows_ and sections_ get one entry each per section in the same order, so render can
    // index all three with i.
    for (const DesktopSection& section : sections_) {
        auto* group = new QLabel;
        group->setTextFormat(Qt::PlainText);
        theme::setRole(group, "overline");
        body()->addWidget(group);
        groups_ << group;
        auto* row = secondaryButton("");
        theme::setRole(row, "tile");
        row->setCursor(Qt::PointingHandCursor);
        row->setObjectName(QStringLiteral("section:") + section.key);
        // Lets eventFilter see each row's focus and key events.
        row->installEventFilter(this);
        const QString key = section.key;
        connect(row, &QPushButton::clicked, this, [this, key] { emit sectionChosen(key); });
        body()->addWidget(row);
        rows_ << row;
    }
    render();
}

QStringList SectionListPage::keys() const {
    QStringList list;
    for (const DesktopSection& section : sections_) list << section.key;
    return list;
}

// The focus given to the page (when it is pushed, or a section closes over it) goes on to the row
// that had it last, the first one at the start.
void SectionListPage::focusInEvent(QFocusEvent* event) {
    Page::focusInEvent(event);
    if (rows_.isEmpty()) return;
    // qBound keeps last_ in range: with 3 rows and last_ at 5, row 2 gets focus.
    rows_[qBound(0, last_, static_cast<int>(rows_.size()) - 1)]->setFocus(Qt::TabFocusReason);
}

// Up and Down move between the rows, round the ends; Enter opens (the kit's buttons act on it).
bool SectionListPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Only a row's FocusIn updates last_; indexOf gives -1 for any other watched object.
        if (const int index = rows_.indexOf(static_cast<QPushButton*>(watched)); index >= 0) last_ = index;
    } else if (event->type() == QEvent::KeyPress) {
        const int index = rows_.indexOf(static_cast<QPushButton*>(watched));
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier still counts as plain, so keypad arrows move between rows, while
        // Shift+Down does not.
        const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        if (index >= 0 && plain && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // Adding the size before the modulo keeps the index non-negative. With 4 rows, Up on
            // row 0 gives (0-1+4)%4 = 3, and Down on row 3 gives 0. Returning true consumes the
            // key.
            const int next = (index + step + rows_.size()) % rows_.size();
            rows_[next]->setFocus(Qt::TabFocusReason);
            scrollArea()->ensureWidgetVisible(rows_[next]);
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void SectionListPage::render() {
    Page::render();
    setTitle(l10n::tr("Boeken en rapporten", "Books and reports", "الدفاتر والتقارير"));
    for (int i = 0; i < sections_.size(); ++i) {
        // A missing group callback or an empty text hides the heading; a non-empty one is shown in
        // upper case.
        const QString group = sections_[i].group ? sections_[i].group() : QString();
        groups_[i]->setText(group.toUpper());
        groups_[i]->setVisible(!group.isEmpty());
        // Space above a group's heading, except at the top.
        groups_[i]->setContentsMargins(0, i > 0 ? 12 : 0, 0, 0);
        // Without a label callback the row shows the section's key.
        const QString label = sections_[i].label ? sections_[i].label() : sections_[i].key;
        rows_[i]->setText(label);
        rows_[i]->setAccessibleName(label);
    }
}

Page* sectionAsPage(const DesktopSection& section) {
    // A missing build callback gives an empty widget. A built widget that is already a Page is
    // used as it is; anything else is wrapped in a new Page.
    QWidget* first = section.build ? section.build() : new QWidget;
    auto* page = qobject_cast<Page*>(first);
    if (!page) {
        page = new Page;
        page->setObjectName(QStringLiteral("sectionPage"));
        if (section.label) page->setTitle(section.label());
        // A book draws its own heading with a back button: the page's bar and column stay unused.
        if (first->findChild<QToolButton*>(QStringLiteral("bookBack"))) {
            // The page's own back button hides its parent bar only when that parent is not the
            // page itself, so the page is never hidden.
            if (auto* back = page->findChild<QToolButton*>(QStringLiteral("back")); back && back->parentWidget() != page)
                back->parentWidget()->hide();
        }
        // The scroll area is hidden, and the widget goes straight into the page's top layout,
        // taken as a QBoxLayout, with stretch 1 so it fills the page.
        page->scrollArea()->hide();
        auto* layout = static_cast<QBoxLayout*>(page->layout());
        layout->addWidget(first);
        layout->setStretchFactor(first, 1);
    }
    // Both paths are tagged, so sectionPageKey works on either kind of page.
    page->setProperty(kSectionKey, section.key);
    return page;
}

// A null page, or one never tagged, gives an empty string.
QString sectionPageKey(const QWidget* page) { return page ? page->property(kSectionKey).toString() : QString(); }

}  // namespace quorvel
