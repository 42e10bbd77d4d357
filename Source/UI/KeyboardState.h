// The state of the keyboard's lock keys, read from the X server (the
// windows' own key events do not carry it).
#pragma once

namespace qv {

// Whether Caps Lock is toggled on; false without a display.
bool IsCapsLockOn();

} // namespace qv
