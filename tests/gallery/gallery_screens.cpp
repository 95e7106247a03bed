#include "gallery_screens.h"

#include "start/brand_start.h"
#include "start/screens.h"
#include "ui/page_stack.h"

namespace quorvel {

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
    return screens;
}

}  // namespace quorvel
