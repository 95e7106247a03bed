// The prompt for the code of a pending two-step sign-in.
#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace quorvel {

// Asks for the code of a pending sign-in. Cannot be dismissed by clicking beside it or by Escape:
// "Cancel" answers none, "Continue" the typed text, trimmed.
QCoro::Task<std::optional<QString>> askTwoStepCode(QWidget* context);

}  // namespace quorvel
