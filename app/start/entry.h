// The app's entry routine, called by the host program with its window and its arguments (UTF-8,
// program path dropped).
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quorvel {

struct Launch {
    std::optional<QString> service;  // --service URL: the stand-in service's origin
    std::optional<QString> lookup;   // --lookup URL: the address register's base address
    bool exitAfterFirstFrame = false; // --exit-after-first-frame
    bool exitAfterFirstScreen = false; // --exit-after-first-screen: once sign-in (or home…) is drawn
    std::optional<QString> link;      // an account link the app was started with
};
Launch parseArguments(const std::vector<std::string>& arguments);

// Builds the app into `window` and shows the window once the first frame can be drawn with the brand
// mark (at most a second). False when an instance already runs: it was asked to come forward and
// given the link, if any; the host then exits.
bool startApp(QWidget& window, const std::vector<std::string>& arguments);

// Brings the window forward (out of the task bar, on top, active): another start asked for it.
void bringForward(QWidget& window);

// Ends what the app leaves running once its window, and the root in it, are destroyed: keychain
// calls still waiting answer "nothing", transfers in flight are aborted, and every coroutine waiting
// on them runs to its end. The host calls it after the window is gone and before the application
// object ends, so nothing is left pending when the process exits.
void endApp();

// Milliseconds since this process started (Linux; -1 elsewhere).
qint64 msSinceProcessStart();

}  // namespace quorvel
