// Every screen that loads something, with how to open it against the stand-in service and the
// service paths it loads. The shape fuzzer (test_screen_shapes) answers each load with mutated
// records and checks what the screen shows. A new screen joins with one line in screen_registry.cpp.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace quorvel {
class Api;
class PageStack;
namespace testing {
class ServiceProcess;
}

namespace fuzz {

// What a screen is opened with: the signed-in client, the service, the page stack of the window and
// the account's first business (empty when signed out or without one).
struct ScreenContext {
    Api& api;
    testing::ServiceProcess& service;
    PageStack& stack;
    QJsonObject business;
};

// One GET of a screen. The path may hold {org} (the business's id), {from} and {to} (the selected
// book period) and a query string; the mutated answer is served for the path without its query.
struct Load {
    QString path;
    // A failed load shows a failure on the screen (error line, own error text); otherwise the load
    // only decorates, and its failure leaves the screen's defaults without an error.
    bool failureShown = true;
    // The answer mutated, where the stand-in's own is too bare to mutate (an empty list); none: the
    // stand-in's answer.
    QJsonValue sample = QJsonValue(QJsonValue::Undefined);
};
inline Load shown(QString path, QJsonValue sample = QJsonValue(QJsonValue::Undefined)) {
    return {std::move(path), true, std::move(sample)};
}
inline Load silent(QString path, QJsonValue sample = QJsonValue(QJsonValue::Undefined)) {
    return {std::move(path), false, std::move(sample)};
}

struct ScreenEntry {
    QString name;
    QString account;  // signed in as this account first; empty: signed out
    int width = 800;  // window width (1000 and more: the desktop layouts)
    QList<Load> loads;
    // Builds the screen and returns it (it then fills the window), or pushes it on the stack and
    // returns nullptr.
    std::function<QWidget*(ScreenContext&)> open;
    // Where the screen shows a failure of a load, when not in an error-coloured line (e.g. the
    // address field's entry by hand). Empty: any visible error-coloured text.
    std::function<bool(QWidget& window)> showsFailure = {};
    // Object names of labels and item views that show a member in its text form, whatever it holds
    // (a list as its JSON too): the garbage check passes them over.
    QStringList textForm = {};
};

const std::vector<ScreenEntry>& screenRegistry();

}  // namespace fuzz
}  // namespace quorvel
