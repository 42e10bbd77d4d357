// The lead-in of a recording as the metronome settings give it: none in
// step mode or with synchro start on, else the stored measures.
#include "Ids/PropertyIds.h"
#include "Score/ApplicationProperty.h"
#include "UI/MidiMetronomeDialog.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(MidiMetronomeSettings, TheLeadInIsNoneInStepModeOrWithSynchroStart)
{
    const bool bSynchro = ApplicationBoolProperty(PROP_METRONOME_SYNCHRO_START, false);
    const int nLeadIn = ApplicationIntProperty(PROP_METRONOME_LEAD_IN, 2);
    struct Case {
        int nMode;
        bool bSynchro;
        int nExpected;
    };
    SetApplicationIntProperty(1441, 3);
    for (const Case& c : {Case{0, false, 3}, Case{1, false, 3}, Case{2, false, 0}, Case{0, true, 0}, Case{1, true, 0}}) {
        SetApplicationBoolProperty(1440, c.bSynchro);
        EXPECT_EQ(GetRecordLeadInMeasures(c.nMode), c.nExpected) << c.nMode << " " << c.bSynchro;
    }
    SetApplicationBoolProperty(1440, bSynchro);
    SetApplicationIntProperty(1441, nLeadIn);
}

} // namespace
} // namespace qv
