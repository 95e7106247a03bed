// The screens the gallery renders. Each entry builds its screen (or pushes a page on `stack`).
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace quorvel {
class Api;
class PageStack;
namespace testing {
class ServiceProcess;
}

struct GalleryScreen {
    QString name;
    QString account;  // signed in as this account first; empty: signed out
    std::function<QWidget*(Api&, testing::ServiceProcess&, PageStack&)> make;
    int settleMs = 400;
    std::function<void(QWidget& window)> after;  // e.g. press a button before the picture
    int afterMs = 50;                             // time given to what `after` started
};

std::vector<GalleryScreen> galleryScreens();

}  // namespace quorvel
