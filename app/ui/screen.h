// The base of every screen and page: the busy state of its actions, its error and info lines, and
// its language connection. A screen builds its widgets once, keeps its state in members and maps
// that state onto the widgets in render(); the base calls render() whenever the language changes.
//
//     class ExamplePage : public Page {
//         Job save();                          // an action: a bound member coroutine
//         void render() override;              // texts, visibility, enabled (busy())
//     };
//     connect(save_, &QPushButton::clicked, this, [this] { act(&ExamplePage::save); });
//
// `act` is the busy pattern, written once: busy on → lines cleared → the action (call, reload,
// success text through showInfo) → busy off in every case; a failure goes into the error line. A
// second start while busy does nothing, so a double click or Enter sends one request.
#pragma once

#include "core/l10n.h"
#include "ui/job.h"

#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

namespace quorvel {

class MessageLine;

class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);
    ~Screen() override;

    bool busy() const { return busy_; }

    // The lines, made by the base and placed by the screen where it wants them.
    MessageLine* errorLine();
    MessageLine* infoLine();
    // What the lines show now (the text in the current language; empty when hidden).
    QString errorShown() const;
    QString infoShown() const;

    // A failure in the error line, kept as what failed so that it follows a language switch.
    void showError(const std::exception& error);
    void showError(const l10n::Text& text);
    void showInfo(const l10n::Text& text);
    void clearLines();

    // A failure's own text on this screen, or none for the general text form.
    using FailureText = std::optional<l10n::Text> (*)(const std::exception&);

protected:
    // Maps the state onto the widgets. Called by the base after every language switch and after the
    // busy state changed; screens call it after their own state changes.
    virtual void render() {}
    // Runs once, when the screen is shown for the first time (its first loads start here).
    virtual void firstShown() {}
    // Texts of the frame around the screen (a page's back button); pages keep it.
    virtual void renderFrame() {}

    template <class S, class... P, class... A>
    Job act(Job (S::*action)(P...), A... args) {
        return run(std::function<Job()>([self = static_cast<S*>(this), action, args...]() mutable {
                       return (self->*action)(args...);
                   }),
                   nullptr);
    }
    template <class S, class... P, class... A>
    Job act(FailureText failureText, Job (S::*action)(P...), A... args) {
        return run(std::function<Job()>([self = static_cast<S*>(this), action, args...]() mutable {
                       return (self->*action)(args...);
                   }),
                   failureText);
    }

    void showEvent(QShowEvent* event) override;

private:
    Job run(std::function<Job()> start, FailureText failureText);
    void languageChanged();
    void renderLines();

    bool busy_ = false;
    bool shown_ = false;
    std::function<QString()> error_;
    std::optional<l10n::Text> info_;
    MessageLine* errorLine_ = nullptr;
    MessageLine* infoLine_ = nullptr;
};

}  // namespace quorvel
