// Process-wide observable values. Screens connect to `changed` and call their render().
#pragma once

#include <QObject>

namespace quorvel {

class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

template <class T>
class Observable : public Notifier {
public:
    explicit Observable(T start) : value_(start) {}
    const T& value() const { return value_; }
    void set(const T& value) {
        if (value_ == value) return;
        value_ = value;
        emit changed();
    }

private:
    T value_;
};

class Counter : public Observable<int> {
public:
    Counter() : Observable<int>(0) {}
    void add(int delta) { set(value() + delta); }
};

// Number of wide layouts currently shown; while it is 1 or more the root drops its width cap.
Counter& wideShell();
// Bumped whenever the account's e-mail address is confirmed through a link.
Counter& accountChanged();

// Counts a wide layout in wideShell() for as long as it lives.
class WideShellClaim {
public:
    WideShellClaim() { wideShell().add(1); }
    ~WideShellClaim() { wideShell().add(-1); }
    WideShellClaim(const WideShellClaim&) = delete;
    WideShellClaim& operator=(const WideShellClaim&) = delete;
};

}  // namespace quorvel
