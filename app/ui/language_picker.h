#pragma once

class QToolButton;

namespace quorvel {

// The language button for a screen's top bar: a globe with the three languages, each in its own.
// `onDark`: drawn light, for the dark navigation column.
QToolButton* languagePicker(bool onDark = false);

}  // namespace quorvel
