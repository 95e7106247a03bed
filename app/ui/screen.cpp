/*
 * Provides the shared screen behaviour. Message lines are created on first request and redrawn
 * from stored text sources. A language switch redraws the frame, the lines and the content, in
 * that order. firstShown() is called once, on the first show event. run() wraps each action in the
 * busy state and routes any exception into the error line.
 */
#include "ui/screen.h"

#include "core/api.h"
#include "ui/widgets.h"


namespace quorvel {

Screen::Screen(QWidget* parent) : QWidget(parent) {
    // Every screen follows the app language from construction on, whether or not it is visible.
    connect(&appLanguage(), &Notifier::changed, this, &Screen::languageChanged);
}

Screen::~Screen() = default;

MessageLine* Screen::errorLine() {
    // The line is made on first request. Until then, renderLines skips it.
    if (!errorLine_) errorLine_ = new MessageLine(MessageLine::Error);
    return errorLine_;
}

MessageLine* Screen::infoLine() {
    if (!infoLine_) infoLine_ = new MessageLine(MessageLine::Info);
    return infoLine_;
}

QString Screen::errorShown() const { return error_ ? error_() : QString(); }
QString Screen::infoShown() const { return info_ ? (*info_)() : QString(); }

void Screen::showError(const std::exception& error) {
    error_ = errorTextLater(error);
    renderLines();
}

void Screen::showError(const l10n::Text& text) {
    error_ = [text] { return text(); };
    renderLines();
}

void Screen::showInfo(const l10n::Text& text) {
    info_ = text;
    renderLines();
}

void Screen::clearLines() {
    error_ = nullptr;
    info_.reset();
    renderLines();
}

void Screen::renderLines() {
    if (errorLine_) errorLine_->show(errorShown());
    if (infoLine_) infoLine_->show(infoShown());
}

void Screen::languageChanged() {
    renderFrame();
    renderLines();
    render();
}

void Screen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // show events repeat on every re-show, but shown_ makes firstShown fire only once.
    if (shown_) return;
    shown_ = true;
    firstShown();
}

Job Screen::run(std::function<Job()> start, FailureText failureText) {
    // A start while busy ends at once, so the action runs only once.
    if (busy_) co_return;
    busy_ = true;
    clearLines();
    render();
    try {
        co_await start();
    } catch (const std::exception& e) {
        // A screen-specific text takes precedence. When failureText is null or returns nullopt,
        // the exception's own text is shown.
        std::optional<l10n::Text> own = failureText ? failureText(e) : std::nullopt;
        if (own) showError(*own);
        else showError(e);
    }
    // This is reached after both success and a caught failure, so busy always ends.
    busy_ = false;
    render();
}

}  // namespace quorvel
