/*
 * Lays out a wide window as a fixed navigation column beside a content area. For each section the
 * column holds a group label and a checkable entry; the content area is a QStackedWidget with one
 * PageStack per section, built on first use by keyFor() and cached by key. open() builds if
 * needed, switches, records the index in visited_ and calls render(), which re-sets every label
 * and checked state from the section callbacks. Ctrl+1…9, F5, plain Escape, and arrows and Enter
 * inside the column (through eventFilter) drive the same open() and page-stack calls.
 */
#include "home/desktop_shell.h"

#include "ui/form.h"
#include "ui/icons.h"
#include "ui/keyboard.h"
#include "ui/language_picker.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

// A null context, or a window narrower than kDesktopShellWidth, means the narrow layout.
bool useDesktopShell(const QWidget* context) {
    const QWidget* window = context ? context->window() : nullptr;
    return window && window->width() >= kDesktopShellWidth;
}

DesktopShell::DesktopShell(std::function<QString()> name, std::function<QString()> subtitle,
                           QList<DesktopSection> sections, QWidget* parent)
    : Screen(parent), name_(std::move(name)), subtitle_(std::move(subtitle)), sections_(std::move(sections)) {
    setObjectName(QStringLiteral("desktopShell"));
    // Index 0 counts as visited from the start, matching the first section whose stack is built at
    // the end of the constructor.
    visited_.insert(0);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The navigation column.
    auto* nav = new QWidget;
    nav->setObjectName(QStringLiteral("shellNav"));
    nav->setAttribute(Qt::WA_StyledBackground);
    theme::setRole(nav, "shell-nav");
    nav->setFixedWidth(248);
    auto* column = new QVBoxLayout(nav);
    column->setContentsMargins(14, 18, 14, 14);
    column->setSpacing(2);
    auto* brandRow = new QHBoxLayout;
    brandRow->setSpacing(10);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("productIcon"));
    icon->setPixmap(icons::product().pixmap(28, 28));
    brandRow->addWidget(icon);
    brand_ = new QLabel(QStringLiteral("Quorvel"));
    theme::setRole(brand_, "heading");
    brandRow->addWidget(brand_, 1);
    column->addLayout(brandRow);
    column->addSpacing(14);
    business_ = paragraph("strong");
    business_->setObjectName(QStringLiteral("shellBusiness"));
    // Caps a long business name at two lines of text plus 4 px, so it cannot push the entries
    // down.
    business_->setMaximumHeight(business_->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(business_);
    subtitleLabel_ = paragraph("muted");
    subtitleLabel_->setObjectName(QStringLiteral("shellSubtitle"));
    column->addWidget(subtitleLabel_);
    column->addSpacing(10);

    auto* entriesHolder = new QWidget;
    auto* entries = new QVBoxLayout(entriesHolder);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(2);
    // Each section gets its own group label above its entry; render() hides any label whose group
    // text is empty.
    for (int i = 0; i < sections_.size(); ++i) {
        auto* group = new QLabel;
        group->setTextFormat(Qt::PlainText);
        theme::setRole(group, "nav-group");
        entries->addWidget(group);
        groups_ << group;
        auto* entry = new QPushButton;
        entry->setObjectName(QStringLiteral("section:") + sections_[i].key);
        entry->setCheckable(true);
        entry->setAutoDefault(false);
        theme::setRole(entry, "nav-entry");
        // The shell filters each entry's keys so arrows move between entries and Enter opens one.
        entry->installEventFilter(this);
        const QString key = sections_[i].key;
        // The lambda captures the key, not the index, so the click goes through open()'s lookup.
        connect(entry, &QPushButton::clicked, this, [this, key] { open(key); });
        entries->addWidget(entry);
        entries_ << entry;
    }
    entries->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(entriesHolder);
    // Transparent over the dark column (setWidget turns the background on).
    scroll->viewport()->setAutoFillBackground(false);
    entriesHolder->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    theme::setRole(line, "divider");
    column->addWidget(line);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(0, 8, 0, 0);
    bottom->setSpacing(6);
    account_ = new QPushButton;
    account_->setObjectName(QStringLiteral("accountMenu"));
    account_->setAutoDefault(false);
    connect(account_, &QPushButton::clicked, this, &DesktopShell::accountMenuRequested);
    bottom->addWidget(account_);
    bottom->addWidget(languagePicker(true), 0, Qt::AlignLeading);
    column->addLayout(bottom);
    row->addWidget(nav);

    // The content: only the current section, its page stack no wider than the section allows.
    auto* contentArea = new QWidget;
    contentArea->setAttribute(Qt::WA_StyledBackground);
    theme::setRole(contentArea, "shell-content");
    auto* contentLayout = new QVBoxLayout(contentArea);
    contentLayout->setContentsMargins(24, 0, 24, 0);
    content_ = new QStackedWidget;
    content_->setObjectName(QStringLiteral("shellContent"));
    contentLayout->addWidget(content_);
    row->addWidget(contentArea, 1);

    // Keys: Ctrl+1 … Ctrl+9 open the first nine sections with the focus in their content, F5
    // reloads the current one.
    for (int i = 0; i < qMin(9, static_cast<int>(sections_.size())); ++i) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const QString key = sections_[i].key;
        connect(shortcut, &QShortcut::activated, this, [this, key] {
            open(key);
            focusCurrent();
        });
    }
    auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, [this] { refreshCurrent(); });

    // Only the first section is built now, and it is the first page in content_, so the content is
    // not blank. The others wait until they are opened.
    if (!sections_.isEmpty()) keyFor(sections_[0].key);
    render();
}

DesktopShell::~DesktopShell() = default;

// Linear search; the first match wins if keys repeat, and -1 marks an unknown key.
int DesktopShell::indexOf(const QString& key) const {
    for (int i = 0; i < sections_.size(); ++i)
        if (sections_[i].key == key) return i;
    return -1;
}

bool DesktopShell::has(const QString& key) const { return indexOf(key) >= 0; }

// With no sections there is no current key, so an empty string is returned instead of indexing.
QString DesktopShell::current() const { return sections_.isEmpty() ? QString() : sections_[current_].key; }

QStringList DesktopShell::keys() const {
    QStringList list;
    for (const auto& section : sections_) list << section.key;
    return list;
}

// Returns the cached stack if there is one. Otherwise it builds the section, or a blank QWidget
// when build is empty. The zero-stretch spacers on both sides centre the stack once maxWidth is
// narrower than the content area. An unknown key gives nullptr and builds nothing.
PageStack* DesktopShell::keyFor(const QString& key) {
    if (auto* stack = stacks_.value(key)) return stack;
    const int index = indexOf(key);
    if (index < 0) return nullptr;
    const DesktopSection& section = sections_[index];
    auto* stack = new PageStack(section.build ? section.build() : new QWidget);
    stack->setObjectName(QStringLiteral("stack:") + key);
    stack->setMaximumWidth(section.maxWidth);
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(0);
    layout->addWidget(stack, 1);
    layout->addStretch(0);
    content_->addWidget(holder);
    stacks_.insert(key, stack);
    holders_.insert(key, holder);
    return stack;
}

void DesktopShell::open(const QString& key) {
    const int index = indexOf(key);
    if (index < 0) return;
    PageStack* stack = keyFor(key);
    // Opening the section already shown returns its stack to the first page, so a second click on
    // the entry goes back to the section's start.
    if (index == current_) stack->popToFirst();
    current_ = index;
    visited_.insert(index);
    content_->setCurrentWidget(holders_.value(key));
    render();
    // The overview is refreshed on every open, including a repeat open.
    if (key == QLatin1String("overview")) emit refreshRequested();
}

// F5 on the overview asks the owner to refresh. Elsewhere it calls reload() on the shown page only
// if that page's meta-object declares the method; otherwise the key does nothing.
void DesktopShell::refreshCurrent() {
    if (sections_.isEmpty()) return;
    if (current() == QLatin1String("overview")) {
        emit refreshRequested();
        return;
    }
    // A section's page may offer a reload of its own.
    PageStack* stack = stacks_.value(current());
    QWidget* shown = stack ? stack->currentWidget() : nullptr;
    if (shown && shown->metaObject()->indexOfMethod("reload()") >= 0) QMetaObject::invokeMethod(shown, "reload");
}

// The focus goes to what the section shows: a page that knows where its own focus belongs (a book
// still loading) says so through focusContent(), any other gets its first search field or table.
void DesktopShell::focusCurrent() {
    PageStack* stack = stacks_.value(current());
    QWidget* shown = stack ? stack->currentWidget() : nullptr;
    if (!shown) return;
    if (shown->metaObject()->indexOfMethod("focusContent()") >= 0) QMetaObject::invokeMethod(shown, "focusContent");
    else quorvel::focusContent(shown);
}

// Only plain Escape is intercepted. When the top page's back() returns true the key is consumed;
// otherwise it goes on to Screen.
void DesktopShell::keyPressEvent(QKeyEvent* event) {
    // Escape with the focus in the navigation column leaves the page open in the section, as it
    // does from inside the page.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        PageStack* stack = stacks_.value(current());
        if (stack && stack->top() && stack->top()->back()) return;
    }
    Screen::keyPressEvent(event);
}

// Puts the keyboard on the current section's entry, so the arrow keys work right away.
void DesktopShell::firstShown() {
    if (!entries_.isEmpty()) entries_[current_]->setFocus();
}

void DesktopShell::showEvent(QShowEvent* event) {
    Screen::showEvent(event);
    // Counted as a wide layout from the frame after the first one on.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !claim_) claim_.emplace();
    });
}

// Up and Down wrap around the entries. Example with 5 entries: Up on index 0 gives (0 − 1 + 5) % 5
// = 4, and Down on 4 gives 0. KeypadModifier is accepted so keypad arrows and Enter count too.
// Every other key goes on to Screen.
bool DesktopShell::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int index = entries_.indexOf(static_cast<QPushButton*>(watched));
        if (index >= 0) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
                if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                    const int step = key->key() == Qt::Key_Down ? 1 : -1;
                    const int next = (index + step + entries_.size()) % entries_.size();
                    entries_[next]->setFocus(Qt::TabFocusReason);
                    return true;
                }
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    entries_[index]->click();
                    return true;
                }
            }
        }
    }
    return Screen::eventFilter(watched, event);
}

// The name, subtitle, group and entry texts come from callbacks on each call; an entry with no
// label callback shows its key. Only the first nine tooltips name a shortcut, matching the nine
// made in the constructor.
void DesktopShell::render() {
    business_->setText(name_ ? name_() : QString());
    const QString subtitle = subtitle_ ? subtitle_() : QString();
    subtitleLabel_->setText(subtitle);
    subtitleLabel_->setVisible(!subtitle.isEmpty());
    for (int i = 0; i < sections_.size(); ++i) {
        const QString group = sections_[i].group ? sections_[i].group() : QString();
        groups_[i]->setText(group.toUpper());
        groups_[i]->setVisible(!group.isEmpty());
        const QString label = sections_[i].label ? sections_[i].label() : sections_[i].key;
        entries_[i]->setText(label);
        entries_[i]->setChecked(i == current_);
        entries_[i]->setAccessibleName(label);
        if (i < 9)
            entries_[i]->setToolTip(label + QStringLiteral(" (") +
                                    QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i))
                                        .toString(QKeySequence::NativeText) +
                                    QStringLiteral(")"));
    }
    account_->setText(l10n::tr("Account en instellingen", "Account and settings", "الحساب والإعدادات"));
    account_->setAccessibleName(account_->text());
}

}  // namespace quorvel
