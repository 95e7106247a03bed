/*
 * Builds a shown test window around a PageStack, and swaps fresh in-memory fakes into the
 * platform's secure store and clock, returning references that stay valid until the next swap.
 */
#include "test_helpers.h"

#include <QTest>
#include <QVBoxLayout>

namespace quorvel::testing {

// Any earlier window held in `window` is destroyed first; the stack is parented to the new window
// through its layout.
PageStack* showOnStack(std::unique_ptr<QWidget>& window, QWidget* base, int width, int height) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new PageStack(base);
    layout->addWidget(stack);
    window->resize(width, height);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("the test window was not shown");
    return stack;
}

MemorySecureStore& freshSecureStore() {
    auto store = std::make_unique<MemorySecureStore>();
    auto& ref = *store;
    platform().secureStore_ = std::move(store);
    return ref;
}

FixedClock& fixedClock() {
    auto clock = std::make_unique<FixedClock>();
    auto& ref = *clock;
    platform().clock_ = std::move(clock);
    return ref;
}

}  // namespace quorvel::testing
