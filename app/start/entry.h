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
    bool exitAfterFirstFrame = false; // --exit-after-first-frame
    std::optional<QString> link;      // an account link the app was started with
};
Launch parseArguments(const std::vector<std::string>& arguments);

// Builds the app into `window` and shows the window once the first frame can be drawn with the brand
// mark (at most a second). False when the arguments' link went to an instance already running: the
// host then exits.
bool startApp(QWidget& window, const std::vector<std::string>& arguments);

// Milliseconds since this process started (Linux; -1 elsewhere).
qint64 msSinceProcessStart();

}  // namespace quorvel
