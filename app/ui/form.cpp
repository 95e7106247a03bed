/*
 * Builds the form pieces screens share: themed labels, role-styled push buttons that also act on
 * Enter, a password field with a show/hide toggle inside it, a button that spins a ring while
 * busy, and a card that stacks rows with dividers. PasswordField keeps its echo mode, the toggle's
 * icon and texts, and the toggle's position in step through render(), which runs on each toggle,
 * on each language change and when a follower joins. BusyButton keeps its label apart from the
 * text it shows, so it can blank the text while busy and restore it afterwards. ListSection counts
 * its rows so that addRow knows when a divider is due.
 */
#include "ui/form.h"

#include "core/l10n.h"
#include "ui/icons.h"
#include "ui/keyboard.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

// The buddy may be null. The label starts without text; the screen's render() fills it in.
QLabel* fieldLabel(QWidget* buddy) {
    auto* label = new QLabel;
    label->setBuddy(buddy);
    theme::setRole(label, "field-label");
    return label;
}

QLabel* sectionHeading(int level) {
    auto* label = new QLabel;
    theme::heading(label, level);
    return label;
}

QLabel* paragraph(const char* role) {
    auto* label = new QLabel;
    label->setWordWrap(true);
    // Plain text, so characters in the text are never read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    // A null role leaves the label with the theme's default look.
    if (role) theme::setRole(label, role);
    return label;
}

QLabel* codeLabel(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme::fixedFont());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    theme::setRole(label, "fixed");
    keepLeftToRight(label);
    // AlignAbsolute keeps AlignLeft on the left edge even when the surrounding layout runs right
    // to left.
    label->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}

QLabel* amountLabel() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    // With the label's own direction fixed left to right, the trailing alignment always resolves
    // to its right edge.
    label->setLayoutDirection(Qt::LeftToRight);
    label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

namespace {
// A null role gives the unstyled button that secondaryButton relies on. Every button made here is
// pressed by Enter as well as Space.
QPushButton* button(const char* name, const char* role) {
    auto* b = new QPushButton;
    b->setObjectName(QString::fromLatin1(name));
    if (role) theme::setRole(b, role);
    actsOnEnter(b);
    return b;
}
}  // namespace

QPushButton* primaryButton(const char* name) { return button(name, "primary"); }
QPushButton* secondaryButton(const char* name) { return button(name, nullptr); }
QPushButton* linkButton(const char* name) {
    auto* b = button(name, "link");
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// toggle_ must exist before button_ takes it as its default action, and render() runs last because
// it touches both. Because the field is the context of the language connection, that connection
// ends when the field is destroyed.
PasswordField::PasswordField(const char* name, QWidget* parent) : QLineEdit(parent) {
    setObjectName(QString::fromLatin1(name));
    setEchoMode(QLineEdit::Password);
    toggle_ = new QAction(this);
    toggle_->setObjectName(QStringLiteral("eye"));
    connect(toggle_, &QAction::triggered, this, [this] { setRevealed(!revealed_); });
    // A real button inside the field's end, so Tab reaches it after the field.
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("eyeButton"));
    button_->setDefaultAction(toggle_);
    // TabFocus lets Tab reach the button, but a click on it leaves the focus in the field.
    button_->setFocusPolicy(Qt::TabFocus);
    // Without this, the button would inherit the field's text cursor.
    button_->setCursor(Qt::ArrowCursor);
    button_->setIconSize(QSize(18, 18));
    theme::setRole(button_, "field-button");
    connect(&appLanguage(), &Notifier::changed, this, &PasswordField::render);
    render();
}

void PasswordField::resizeEvent(QResizeEvent* event) {
    // The base class handles the resize first; place() then works from the new width and height.
    QLineEdit::resizeEvent(event);
    place();
}

void PasswordField::place() {
    // Example: at height 40, side is max(24, 32) = 32 and y is 4. Left to right at width 300, the
    // button sits at x 264, and the right text margin of 36 keeps typed text clear of it.
    const int side = qMax(24, height() - 8);
    button_->resize(side, side);
    const int y = (height() - side) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    button_->move(rtl ? 4 : width() - side - 4, y);
    setTextMargins(rtl ? side + 4 : 0, 0, rtl ? 0 : side + 4, 0);
}

void PasswordField::setRevealed(bool revealed) {
    revealed_ = revealed;
    render();
}

void PasswordField::follow(QLineEdit* other) {
    // Adding the same field twice only sets its echo mode twice. render() applies the current
    // state to the new follower at once.
    followers_.append(other);
    render();
}

void PasswordField::render() {
    const auto echo = revealed_ ? QLineEdit::Normal : QLineEdit::Password;
    setEchoMode(echo);
    for (auto* other : followers_) other->setEchoMode(echo);
    // The icon shows the action the toggle will take, so a revealed field shows the crossed-out
    // eye.
    toggle_->setIcon(icons::line(revealed_ ? icons::Glyph::eyeOff : icons::Glyph::eye, theme::muted));
    toggle_->setToolTip(revealed_ ? l10n::words::hidePassword()() : l10n::words::showPassword()());
    toggle_->setText(toggle_->toolTip());
    // The tooltip, action text and accessible name always carry the same words.
    button_->setAccessibleName(toggle_->toolTip());
    // This positions the button before the first resize event, and again after a language change,
    // when the layout direction may have changed.
    place();
}

BusyButton::BusyButton(QWidget* parent) : QPushButton(parent) {
    actsOnEnter(this);
    timer_ = new QTimer(this);
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Each 40 ms tick adds 24 degrees, so one full turn takes 15 ticks (0.6 s); the angle
        // stays between 0 and 336.
        angle_ = (angle_ + 24) % 360;
        update();
    });
}

void BusyButton::setLabel(const QString& text) {
    label_ = text;
    // The accessible name keeps the label even while the visible text is blank.
    setAccessibleName(text);
    // While busy, the label is only stored; setBusy(false) puts it back on the button.
    if (!busy_) setText(text);
}

void BusyButton::setBusy(bool busy) {
    // Repeated calls with the same state return early, so they neither re-pin the width nor
    // restart the timer.
    if (busy_ == busy) return;
    busy_ = busy;
    setEnabled(!busy);
    // The text goes while busy; the button keeps its size.
    setMinimumWidth(busy ? width() : 0);
    setText(busy ? QString() : label_);
    if (busy) timer_->start();
    else timer_->stop();
    update();
}

void BusyButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!busy_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Example: at height 36 the ring is 20 across, and at height 28 it is 16.
    const int side = qMin(20, height() - 12);
    const QRectF ring((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(QPen(theme::surface, 2.4, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree. A start angle that grows negative turns the
    // 270-degree arc clockwise, leaving a 90-degree gap.
    p.drawArc(ring, -angle_ * 16, 270 * 16);
}

ListSection::ListSection(const char* name, QWidget* parent) : QFrame(parent) {
    setObjectName(QString::fromLatin1(name));
    theme::setRole(this, "card");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(8, 6, 8, 6);
    layout_->setSpacing(0);
}

void ListSection::clear() {
    // takeAt(0) returns null once the layout is empty. The loop removes dividers as well as rows.
    while (auto* item = layout_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // This deletes the layout item, not its widget; the widget goes later through deleteLater.
        delete item;
    }
    // With the count back at zero, the next row is added without a leading divider.
    rows_ = 0;
}

void ListSection::addRow(QWidget* row) {
    // A divider goes before every row except the first, so three rows take five widgets.
    if (rows_ > 0) {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        theme::setRole(line, "divider");
        layout_->addWidget(line);
    }
    layout_->addWidget(row);
    ++rows_;
}

}  // namespace quorvel
