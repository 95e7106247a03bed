// The base of the root's whole screens (sign-in, home, the office, onboarding): what each tells the
// root, as signals the root connects to by member, so the compiler checks both ends. A screen emits
// those that apply to it; the others stay unused.
//
//     class Home : public RootScreen { … };
//     emit signedOut();                                                  // in Home
//     connect(screen, &RootScreen::signedOut, this, &Quorvel::signedOut); // in the root
#pragma once

#include "ui/screen.h"

#include <QJsonObject>

namespace quorvel {

class RootScreen : public Screen {
    Q_OBJECT
public:
    using Screen::Screen;

signals:
    // Sign-in or the office: the account works in this business.
    void signedIn(const QJsonObject& organization);
    // Sign-in: a bookkeeper, to the office.
    void bookkeeperSignedIn();
    // Home, the office: the user signed out (the service's session is ended by then).
    void signedOut();
    // Home: back to the office (offered only when asked for).
    void backToOfficeRequested();
    // Onboarding: done.
    void finished();
};

}  // namespace quorvel
