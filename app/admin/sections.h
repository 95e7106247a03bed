// What the control panel adds to a home: its first page, opened from the account menu of an operator.
#pragma once

namespace quorvel {

class Api;
class Page;

namespace admin {

// The control panel ("Control panel" in an operator's account menu).
Page* controlPanel(Api& api);

}  // namespace admin
}  // namespace quorvel
