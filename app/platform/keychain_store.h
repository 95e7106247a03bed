// The secure store on the system keychain (the credential store on Windows, the Secret Service on
// Linux). Where no keychain answers, entries are kept in memory for this run: never in a file.
//
// A call still waiting on the keychain when the store goes away, or when the application quits,
// answers "nothing" (read: none, write and remove: false), so no coroutine is left waiting on it.
#pragma once

#include "core/platform.h"

#include <chrono>
#include <functional>
#include <memory>

namespace QKeychain {
class Job;
}

namespace quorvel {

class KeychainStore : public SecureStore {
public:
    // `keychain` false: no keychain can answer in this session; the store keeps entries in memory
    // from the start and never asks the system.
    explicit KeychainStore(std::chrono::milliseconds patience = std::chrono::seconds(3), bool keychain = true);
    ~KeychainStore() override;
    KeychainStore(const KeychainStore&) = delete;
    KeychainStore& operator=(const KeychainStore&) = delete;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    bool memoryOnly() const;
    bool lasting() const override { return !memoryOnly(); }

    // Whether a keychain service can be reached in this session at all, decided at once. On Linux
    // the Secret Service lives on the D-Bus session bus: without a reachable session bus there is
    // nothing to wait for.
    static bool keychainReachable();

    struct Shared;

protected:
    // Hands a job to the system keychain; it reports through its finished signal, or never. Tests
    // put a keychain that never answers in its place.
    virtual void start(QKeychain::Job& job);

private:
    // start() of this store, for a call that runs on (used only before the call's first wait).
    std::function<void(QKeychain::Job&)> starter() {
        return [this](QKeychain::Job& job) { start(job); };
    }

    std::chrono::milliseconds patience_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace quorvel
