// What the areas hand back to the root, and the factories through which the root builds each area's
// whole screen (and tests build theirs). Areas include this header, never the root's.
//
// A whole screen is a RootScreen (ui/root_screen.h) and tells the root what happened with its signals.
#pragma once

#include "ui/root_screen.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

class Api;
class Page;

// The e-mail address and password a new-password page closes with; sign-in uses them once.
struct SignInPrefill {
    QString email;
    QString password;
};

// Where an account lands once it is signed in.
struct Landing {
    enum Kind {
        Home,        // one business: `organization`
        Office,      // several businesses, or a bookkeeper's profile
        Onboarding,  // onboarding is not finished
        NoBusiness,  // no business and no bookkeeper
    };
    Kind kind = NoBusiness;
    std::optional<QJsonObject> organization;
    bool viaOffice = false;  // home of one of several businesses: the way back to the office stays
};

// Decides where a signed-in account lands, in one place for start-up, sign-in and an accepted
// invitation. `checkOnboarding`: an unfinished onboarding comes first. `preferred`: the id of a
// business to open when the account has it (the business of an accepted invitation). Throws when
// the service's answers do not say (a failed call, a business list that is not a list).
QCoro::Task<Landing> land(Api& api, bool checkOnboarding, QString preferred = {});

struct ScreenFactories {
    // Sign-in, with the prefill after a password reset: signedIn, bookkeeperSignedIn.
    std::function<RootScreen*(Api&, std::optional<SignInPrefill> prefill)> signIn;
    // The owner's home: signedOut, and backToOfficeRequested when `offersOffice` (the user came from
    // the office).
    std::function<RootScreen*(Api&, const QJsonObject& organization, bool offersOffice)> home;
    // The bookkeeper's office: signedIn, signedOut.
    std::function<RootScreen*(Api&)> office;
    // The onboarding wizard as a whole screen: finished.
    std::function<RootScreen*(Api&)> onboarding;
    // The onboarding wizard as a full-screen page (pushed by sign-in); closes when left or done.
    std::function<Page*(Api&)> onboardingPage;
    // The page of a "reset-password" link; closes with a SignInPrefill once saved.
    std::function<Page*(Api&, const QString& token)> setPassword;
};

// The factories in use; filled with the app's screens (and stand-ins for areas still to come).
ScreenFactories& screenFactories();

// A plain screen that names the screen that comes in its place; with `offersSignOut` its button
// emits signedOut().
RootScreen* placeholderScreen(const QString& name, bool offersSignOut = false);

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::SignInPrefill)
