// What every screen test sets up: the stand-in service, a client pointed at it, a fresh secure store,
// desktop fakes that record what screens hand them, and helpers to find what a screen shows.
#pragma once

#include "core/api.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "core/settings.h"
#include "service_process.h"
#include "test_helpers.h"
#include "ui/dialogs.h"
#include "ui/page_stack.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include <memory>

namespace quorvel::testing {

// The service's clock, pinned by the test and moved forward a minute at a time, so that each code
// falls in a fresh 30-second step (a spent step never signs in again).
class ServiceClock {
public:
    explicit ServiceClock(const ServiceProcess& service) : service_(service) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        at_ = QDateTime::fromSecsSinceEpoch(now - now % 30 + 5, Qt::UTC);
        pin();
    }
    ~ServiceClock() { service_.pinClock({}); }
    QDateTime now() const { return at_; }
    void advance() {
        at_ = at_.addSecs(60);
        pin();
    }

private:
    void pin() { service_.pinClock(at_.toString(Qt::ISODate)); }
    const ServiceProcess& service_;
    QDateTime at_;
};

// Records what the screens put on the clipboard.
class RecordingClipboard : public Clipboard {
public:
    void setText(const QString& text) override { last = text; }
    QString text() const override { return last; }
    QString last;
};

// Records every address the screens ask the desktop to open (`asked`), and what it opened: only
// what the scheme check allows (`opened`).
class RecordingUrls : public UrlLauncher {
public:
    bool open(const QUrl& url, const QStringList& schemes) override {
        asked << url;
        if (!schemes.contains(url.scheme())) return false;
        opened << url;
        return true;
    }
    QList<QUrl> asked;
    QList<QUrl> opened;
};

template <class Slot, class Fake>
Fake* install(std::unique_ptr<Slot>& slot, Fake* fake) {
    slot.reset(fake);
    return fake;
}

// The awaited dialog that is open now, if any.
inline AwaitedDialog* openDialog() {
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<AwaitedDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// A button of the open dialog by its text.
inline QAbstractButton* dialogButton(AwaitedDialog* dialog, const QString& text) {
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

// The text of a visible label, or "" while hidden.
inline QString shown(const QLabel* label) { return label && label->isVisible() ? label->text() : QString(); }

// Lets any reply still on its way arrive: a call to the service that is itself slowed down like
// `path`, made now, answers only after every earlier call to that path.
inline void drain(const ServiceProcess& service, const QString& path, const QJsonObject& body = {}) {
    service.call("POST", path, body);
    QCoreApplication::processEvents();
}

// What each screen test sets up: a fresh service (its clock pinned when asked), a client pointed at
// it, a fresh secure store and English texts; and takes down in the right order.
struct ScreenSession {
    std::unique_ptr<ServiceProcess> service;
    std::unique_ptr<ServiceClock> clock;
    std::unique_ptr<Api> api;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
    MemorySecureStore* store = nullptr;

    void startSession(bool pinClock) {
        service = std::make_unique<ServiceProcess>();
        if (pinClock) clock = std::make_unique<ServiceClock>(*service);
        settings().useService(service->origin());
        store = &freshSecureStore();
        api = std::make_unique<Api>(settings().baseAddress);
        appLanguage().set(AppLanguage::en);
    }

    // A widget the screen shows, by object name: on the page on top of the stack, else anywhere in
    // the window.
    template <class T>
    T* child(const char* name) const {
        QWidget* root = stack && stack->top() ? static_cast<QWidget*>(stack->top()) : window.get();
        T* found = root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        if (!found && root != window.get() && window) found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found) qWarning("no child named %s", name);
        return found;
    }

    void endSession() {
        if (auto* dialog = openDialog()) delete dialog;
        window.reset();
        // Awaiters of closed pages resume on the next turn of the event loop.
        QCoreApplication::processEvents();
        // Open keep-alive connections would hold up the service's shutdown.
        api->close();
        api.reset();
        clock.reset();
        service.reset();
    }
};

}  // namespace quorvel::testing
