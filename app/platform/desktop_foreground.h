// The desktop's app-foreground notice: said when the program comes back after the user was away
// in another program (or the window was minimised), never at the first activation after start.
#pragma once

#include "core/platform.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace quorvel {

// Follows the application's state (active, inactive, hidden) and the activation of the program's
// window, whichever the desktop reports: Windows tells a window's activation first. Each return
// from away is said once, however many of the two report it.
class DesktopForeground : public AppForeground {
    Q_OBJECT
public:
    explicit DesktopForeground(QWidget* window = nullptr);
    ~DesktopForeground() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void active();
    void away();

    enum class State { starting, active, away };
    State state_ = State::starting;
    QPointer<QWidget> window_;
};

std::unique_ptr<AppForeground> desktopForeground(QWidget* window);

}  // namespace quorvel
