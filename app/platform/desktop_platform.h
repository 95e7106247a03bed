// The desktop implementations of the platform seams.
#pragma once

#include "core/platform.h"

#include <QString>

class QLocalServer;

namespace quorvel {

// Account links: the first instance listens on a local socket that only this user can reach; a
// later start with a link hands it over there and exits.
class DesktopLinks : public LinkSource {
    Q_OBJECT
public:
    explicit DesktopLinks(std::optional<QString> startLink);
    std::optional<QString> startLink() override;
    // Starts listening; false when another instance already listens.
    bool listen();
    // Hands a link to the instance that listens; true when it took it.
    static bool handOver(const QString& link);
    static QString socketName();

private:
    std::optional<QString> startLink_;
    QLocalServer* server_ = nullptr;
};

// Installs the desktop parts into platform().
void installDesktopPlatform(std::unique_ptr<DesktopLinks> links);

}  // namespace quorvel
