// The lead-in of a recording as the metronome settings give it: none in
// step mode or with synchro start on, else the stored measures.
#include "Score/ApplicationProperty.h"
#include "UI/MidiMetronomeDialog.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(MidiMetronomeSettings, TheLeadInIsNoneInStepModeOrWithSynchroStart)
{
    const bool bSynchro = ApplicationBoolProperty(1440, false);
    const int nLeadIn = ApplicationIntProperty(1441, 2);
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
