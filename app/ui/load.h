// The load pattern, written once: what a screen (or a part of one) reads from the service to show.
//
//     Loader load_{this};                                     // a member, owned by the screen
//     body()->addWidget(load_.waitingBar("progress"));        // the kit's bar; the screen places it
//     load_.run(account::members(business_), [this](QJsonObject list) { list_ = list; render(); });
//
// A load is waiting (nothing shown yet), failed or loaded. Only the newest run counts: when runs
// overlap, an older answer that arrives later is dropped, and so is its failure. A reload keeps
// what is shown until the new answer arrives (the reloading bar runs meanwhile). A failure goes
// into the load's failed line when the screen placed one, otherwise into the error line of the
// screen that owns the load (a load owned by a widget that draws its own failure, from error(),
// reports nowhere else); either way it follows a language switch. The runs are jobs of the
// load itself (ui/job.h): once the load (and so its screen) is gone, nothing of a run goes on.
#pragma once

#include "core/l10n.h"
#include "ui/job.h"
#include "ui/widgets.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QProgressBar>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvel {

class Screen;

// The standard busy bar (an endless bar without text), for a load or an action's busy state.
QProgressBar* progressBar(const QString& name);

// The screen a widget or other object belongs to: the object itself or its nearest Screen ancestor.
Screen* screenOf(QObject* object);

class Loader : public QObject {
    Q_OBJECT
public:
    explicit Loader(QObject* owner);

    // The newest run is on its way.
    bool running() const { return running_; }
    // Nothing is shown yet and no failure either: the first answer is awaited.
    bool waiting() const { return !loaded_ && (running() || !failure_); }
    // An answer arrived (now or earlier); what it brought stays shown through later runs.
    bool loaded() const { return loaded_; }
    // The newest finished run failed (a later success clears it).
    bool failed() const { return static_cast<bool>(failure_); }
    // The failure in the language of the moment; "" when the newest run did not fail.
    QString error() const { return failure_ ? failure_() : QString(); }

    // A text of the screen's own for every failure, in place of the failure's own text.
    void setFailureText(l10n::Text text) { failureText_ = std::move(text); }

    // The kit's widgets for this load; each is made once and placed by the screen.
    // Visible while the first answer is awaited.
    QProgressBar* waitingBar(const QString& name = QStringLiteral("progress"));
    // A thin bar, visible while a reload runs over what is shown.
    QProgressBar* reloadingBar(const QString& name = QStringLiteral("reloading"));
    // The failure, while nothing is shown and nothing runs; the failure goes here and not into the
    // screen's error line.
    MessageLine* failedLine(const QString& name = QStringLiteral("loadFailed"));

    // Runs `task` and hands its answer to `apply`, unless a newer run started meanwhile. The
    // returned job ends once the run is over; it does not rethrow the failure (shown as above).
    template <class T, class Apply>
    Job run(QCoro::Task<T> task, Apply apply) {
        const quint64 mine = begin();
        try {
            // The state is final before `apply` runs, so that what it renders sees the load as ended.
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                if (mine != latest_) co_return;
                answered();
                apply();
            } else {
                T value = co_await std::move(task);
                if (mine != latest_) co_return;
                answered();
                apply(std::move(value));
            }
            tell();
        } catch (const std::exception& error) {
            failedWith(mine, error);
        }
    }

    // Drops every run on its way and what was shown: the load starts again from waiting.
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // After every change of state (a run started, answered, failed or was dropped).
    void changed();

private:
    quint64 begin();
    void answered();
    void tell();
    void failedWith(quint64 run, const std::exception& error);
    void show();

    quint64 latest_ = 0;
    bool running_ = false;
    bool loaded_ = false;
    std::function<QString()> failure_;
    std::optional<l10n::Text> failureText_;
    QProgressBar* waitingBar_ = nullptr;
    QProgressBar* reloadingBar_ = nullptr;
    MessageLine* failedLine_ = nullptr;
};

}  // namespace quorvel
