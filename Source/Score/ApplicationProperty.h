// The application's properties as the notation objects read them: the
// defaults of new symbols (velocities, tempo factors, playback amounts) and
// the preferences that change how the score shows. Each property is read
// from the set that declares it: the preferences pages' local set or the
// owner set.
#pragma once

namespace qv {

class CPropertySet;
class IPropertiesOwner;

// The set of pOwner that declares the property: its local set (where the
// preferences pages declare their items) first, then its owner set; null
// when neither does or there is no owner.
CPropertySet* PropertySetDeclaring(const IPropertiesOwner* pOwner, int nProperty);

// The application's integer property (an int or an unsigned-word item);
// nDefault when there is no application, the property is not registered
// or its value is negative.
int ApplicationIntProperty(int nProperty, int nDefault);
// The application's switch; bDefault when there is no application or the
// property is not registered as a switch.
bool ApplicationBoolProperty(int nProperty, bool bDefault);
// Stores the integer property in the set that declares it (saved at once
// in an auto-saving set); nothing when it is not registered.
void SetApplicationIntProperty(int nProperty, int nValue);
// Stores the switch in the set that declares it; nothing when it is not
// registered as a switch.
void SetApplicationBoolProperty(int nProperty, bool bValue);

} // namespace qv
