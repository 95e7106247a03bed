// Every screen of the client, once: its name, the account it is opened as, its window width, the
// service paths it loads and the calls its buttons make, and how to open it against the stand-in
// service. The gallery renders each entry, the shape fuzzer (test_screen_shapes) answers each load
// with mutated records, and test_lifetime deletes each screen in the middle of each load and action.
// A new screen joins with one line in screen_catalogue.cpp.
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

// What a screen is opened with: the signed-in client, the service, the page stack of the window and
// the account's first business (empty when signed out or without one).
struct ScreenContext {
    Api& api;
    ServiceProcess& service;
    PageStack& stack;
    QJsonObject business;
};

// One GET of a screen. The path may hold {org} (the business's id), {from} and {to} (the selected
// book period), {today} and a query string; the service's hooks match the path without its query.
struct Load {
    QString path;
    // A failed load shows a failure on the screen (error line, own error text); otherwise the load
    // only decorates, and its failure leaves the screen's defaults without an error.
    bool failureShown = true;
    // The answer the shape fuzzer mutates, where the stand-in's own is too bare to mutate (an empty
    // list); none: the stand-in's answer.
    QJsonValue sample = QJsonValue(QJsonValue::Undefined);
};
inline Load shown(QString path, QJsonValue sample = QJsonValue(QJsonValue::Undefined)) {
    return {std::move(path), true, std::move(sample)};
}
inline Load silent(QString path, QJsonValue sample = QJsonValue(QJsonValue::Undefined)) {
    return {std::move(path), false, std::move(sample)};
}

// What a user does on the opened screen that calls the service at `path` (typing, a click).
struct Action {
    QString name;
    QString path;
    std::function<void(QWidget& window)> run;
};

struct ScreenEntry {
    QString name;     // also the gallery's file names: <name>-<language>-<width>.png
    QString account;  // signed in as this account first; empty: signed out
    int width = 800;  // window width (1000 and more: the desktop layouts); the gallery renders both
    QList<Load> loads;
    // Builds the screen and returns it (it then fills the window), or pushes it on the stack and
    // returns nullptr.
    std::function<QWidget*(ScreenContext&)> open;
    QList<Action> actions = {};
    // The gallery only: sample answers served before opening, so that every part of the screen shows
    // in the picture; the time loads and animations get to settle; a step before the picture (press a
    // button) and the time given to what it started.
    std::function<void(ScreenContext&)> stage = {};
    int settleMs = 400;
    std::function<void(QWidget& window)> after = {};
    int afterMs = 50;
    // The shape fuzzer only: where the screen shows a failure of a load, when not in an
    // error-coloured line (e.g. the address field's entry by hand; empty: any visible error-coloured
    // text), and the object names of labels and item views that show a member in its text form,
    // whatever it holds (the garbage check passes them over).
    std::function<bool(QWidget& window)> showsFailure = {};
    QStringList textForm = {};
};

const std::vector<ScreenEntry>& screenCatalogue();

// A load's or action's path with {org}, {from}, {to} and {today} filled in (the period: the one
// selected now).
QString filledPath(const QString& path, const QJsonObject& business);
// The path as the service's hooks (fault, delay) match it: without its query.
QString hookPath(const QString& path);

}  // namespace testing
}  // namespace quorvel
