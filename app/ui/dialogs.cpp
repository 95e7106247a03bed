/*
 * Makes dialogs whose answer is awaited. AwaitedDialog and BottomSheet each hold a completion that
 * ask() or open() awaits after showing the widget, so callers wait without a nested event loop.
 * The completion gets the chosen value from answer() or close(result), and an empty value when the
 * widget is dismissed; the destructors also complete it with an empty value. ask() builds a dialog
 * with a plain-text title and body and one button per choice. The bottom sheet dims its whole
 * window and sets its panel at the bottom, placing it again when the window resizes.
 */
#include "ui/dialogs.h"

#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

AwaitedDialog::AwaitedDialog(QWidget* parent, bool dismissible) : QDialog(parent), dismissible_(dismissible) {
    setWindowModality(Qt::WindowModal);
    // Closing deletes the dialog, and its destructor completes result_ with an empty value for any
    // waiter.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(380);
    setMaximumWidth(560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(14);
    content_ = new QVBoxLayout;
    content_->setSpacing(10);
    layout->addLayout(content_);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    layout->addLayout(buttons_);
}

AwaitedDialog::~AwaitedDialog() { result_.complete(QVariant()); }

void AwaitedDialog::answer(QVariant value) {
    result_.complete(std::move(value));
    QDialog::done(0);
}

QPushButton* AwaitedDialog::addButton(const QString& text, QVariant value, bool primary) {
    auto* button = new QPushButton(text);
    if (primary) {
        theme::setRole(button, "primary");
        button->setDefault(true);
    } else {
        // Non-primary buttons never become the default, so Enter goes to the primary one.
        button->setAutoDefault(false);
    }
    connect(button, &QPushButton::clicked, this, [this, value] { answer(value); });
    buttons_->addWidget(button);
    return button;
}

QCoro::Task<QVariant> AwaitedDialog::ask() {
    // open() returns at once with the dialog window-modal; the answer arrives through result_.
    open();
    co_return co_await result_;
}

void AwaitedDialog::reject() {
    // A non-dismissible dialog stays open on reject, so only a button answers it.
    if (dismissible_) answer(QVariant());
}

void AwaitedDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is stopped here too for a non-dismissible dialog; otherwise QDialog would reject on
    // Escape.
    if (event->key() == Qt::Key_Escape && !dismissible_) return;
    QDialog::keyPressEvent(event);
}

QCoro::Task<QVariant> ask(QWidget* parent, QString title, QString text, QList<Choice> choices,
                          bool dismissible) {
    auto* dialog = new AwaitedDialog(parent, dismissible);
    dialog->setWindowTitle(title);
    auto* heading = new QLabel(title);
    theme::heading(heading, 2);
    // Plain text, so the title and message are shown as written and never as rich text.
    heading->setTextFormat(Qt::PlainText);
    auto* body = new QLabel(text);
    body->setWordWrap(true);
    body->setTextFormat(Qt::PlainText);
    dialog->content()->addWidget(heading);
    dialog->content()->addWidget(body);
    for (const auto& choice : choices) dialog->addButton(choice.text, choice.value, choice.primary);
    co_return co_await dialog->ask();
}

BottomSheet::BottomSheet(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("sheet"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 8, 0, 16);
    auto* handle = new QFrame;
    handle->setFixedSize(36, 4);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    content_ = new QVBoxLayout(inner);
    content_->setContentsMargins(24, 12, 24, 0);
    content_->setSpacing(12);
    scroll_->setWidget(inner);
    layout->addWidget(scroll_);
    // Watching the window lets the sheet follow its resizes.
    window->installEventFilter(this);
}

BottomSheet::~BottomSheet() { result_.complete(QVariant()); }

void BottomSheet::close(QVariant result) {
    result_.complete(std::move(result));
    QWidget::close();
}

QCoro::Task<QVariant> BottomSheet::open() {
    place();
    show();
    raise();
    setFocus();
    co_return co_await result_;
}

void BottomSheet::place() {
    auto* window = parentWidget();
    setGeometry(window->rect());
    const int width = qMin(window->width(), 720);
    // Example: content 300 high in a 1000×600 window gives wanted 344, height min(344, 540) = 344,
    // width 720, and the panel at x 140, y 256.
    const int wanted = scroll_->widget()->sizeHint().height() + 44;
    const int height = qMin(wanted, int(window->height() * 0.9));
    panel_->setGeometry((window->width() - width) / 2, window->height() - height, width, height);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
    // A press outside the panel closes the sheet with no result.
    if (!panel_->geometry().contains(event->position().toPoint())) close();
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) close();
    else QWidget::keyPressEvent(event);
}

}  // namespace quorvel
