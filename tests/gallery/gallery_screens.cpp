#include "gallery_screens.h"

#include "start/brand_start.h"
#include "ui/navigation.h"
#include "signin/passkeys.h"
#include "signin/two_step.h"
#include "ui/page_stack.h"

#include <QAbstractButton>

namespace quorvel {

namespace {
void click(QWidget& window, const char* name) {
    for (auto* button : window.findChildren<QAbstractButton*>(QString::fromLatin1(name)))
        if (button->isVisible()) {
            button->click();
            return;
        }
}
}  // namespace

std::vector<GalleryScreen> galleryScreens() {
    std::vector<GalleryScreen> screens;
    screens.push_back({"start", "", [](Api&, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return new BrandStart;
                       }, 1200});
    screens.push_back({"sign-in", "", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return screenFactories().signIn(api, [](const QJsonObject&) {}, [] {}, std::nullopt);
                       }});
    screens.push_back({"set-password", "", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           stack.push(screenFactories().setPassword(api, QString(64, QLatin1Char('a'))));
                           return nullptr;
                       }});
    screens.push_back({"sign-in-reset", "", [](Api& api, testing::ServiceProcess&, PageStack&) -> QWidget* {
                           return screenFactories().signIn(api, [](const QJsonObject&) {}, [] {}, std::nullopt);
                       }, 400, [](QWidget& window) { click(window, "toggleReset"); }});
    screens.push_back({"two-step", "demo@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           stack.push(new TwoStepPage(api));
                           return nullptr;
                       }, 600, [](QWidget& window) { click(window, "turnOn"); }, 800});
    screens.push_back({"passkeys", "twee@quorvel.test", [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           stack.push(new PasskeysPage(api));
                           return nullptr;
                       }, 600});
    screens.push_back({"security-setup", "office@quorvel.test",
                       [](Api& api, testing::ServiceProcess&, PageStack& stack) -> QWidget* {
                           stack.push(new SecuritySetupPage(api, true));
                           return nullptr;
                       }});
    return screens;
}

}  // namespace quorvel
