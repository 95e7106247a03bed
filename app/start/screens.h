// The root's whole screens and the pages it opens itself, built through factories so that each
// area plugs in its own screen (and tests can plug in theirs).
#pragma once

#include <QJsonObject>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class Api;
class Page;

using SignedIn = std::function<void(const QJsonObject& organization)>;
using Callback = std::function<void()>;

struct ScreenFactories {
    // Sign-in: the client, signedIn, the bookkeeper callback and the prefill after a password reset.
    std::function<QWidget*(Api&, SignedIn, Callback bookkeeper, std::optional<QVariantMap> prefill)> signIn;
    // The owner's home; backToOffice is empty unless the user came from the office.
    std::function<QWidget*(Api&, const QJsonObject& organization, Callback signedOut, Callback backToOffice)> home;
    // The bookkeeper's office.
    std::function<QWidget*(Api&, SignedIn, Callback signedOut)> office;
    // The onboarding wizard as a whole screen; `finished` when done.
    std::function<QWidget*(Api&, Callback finished)> onboarding;
    // The onboarding wizard as a full-screen page (pushed by sign-in); closes when left or done.
    std::function<Page*(Api&)> onboardingPage;
    // The page of a "reset-password" link; closes with {"email", "password"} once saved.
    std::function<Page*(Api&, const QString& token)> setPassword;
};

// The factories in use; filled with the app's screens (and stand-ins for areas still to come).
ScreenFactories& screenFactories();

// A plain screen that names the screen that comes in its place.
QWidget* placeholderScreen(const QString& name, Callback signedOut = {});

}  // namespace quorvel
