/*
 * Reads the keyboard indicators over an X connection opened and closed within each call.
 */
#include "UI/KeyboardState.h"

#include <X11/XKBlib.h>

namespace qv {

bool IsCapsLockOn()
{
    Display* pDisplay = XOpenDisplay(nullptr);
    if (pDisplay == nullptr)
        return false;
    unsigned nState = 0;
    const bool bRead = XkbGetIndicatorState(pDisplay, XkbUseCoreKbd, &nState) == Success;
    XCloseDisplay(pDisplay);
    // Bit 0 is Caps Lock; a failed read counts as off.
    return bRead && (nState & 0x1) != 0;
}

} // namespace qv
