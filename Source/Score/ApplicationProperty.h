// The application's properties as the notation objects read them: the
// defaults of new symbols (velocities, tempo factors, playback amounts).
#pragma once

namespace qv {

// The application's integer property; nDefault when there is no
// application or the property is not registered (it answers -1 then).
int ApplicationIntProperty(int nProperty, int nDefault);
// The application's switch; bDefault when there is no application or the
// property is not registered as a switch.
bool ApplicationBoolProperty(int nProperty, bool bDefault);

} // namespace qv
