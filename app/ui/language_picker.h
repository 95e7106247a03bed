#pragma once

class QToolButton;

namespace quorvel {

// The language button for a screen's top bar: a globe with the three languages, each in its own.
QToolButton* languagePicker();

}  // namespace quorvel
