// The secure store on the system keychain (the credential store on Windows, the Secret Service on
// Linux). Where no keychain answers, entries are kept in memory for this run: never in a file.
#pragma once

#include "core/platform.h"

#include <chrono>

namespace quorvel {

class KeychainStore : public SecureStore {
public:
    explicit KeychainStore(std::chrono::milliseconds patience = std::chrono::seconds(3));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    bool memoryOnly() const { return memoryOnly_; }

private:
    std::chrono::milliseconds patience_;
    bool memoryOnly_ = false;
    MemorySecureStore memory_;
};

}  // namespace quorvel
