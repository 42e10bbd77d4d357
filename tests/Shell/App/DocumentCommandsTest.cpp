// The score document's recording options: program-wide settings that its
// commands toggle, with their check marks.
#include "AppTestSupport.h"

#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"

#include "Mac/MacMFC/Commands/CmdUI.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>

using namespace qv;
using qv::testing::TheApp;

// Runs each option's toggle twice and after each call lets the matching update handler mark a
// fresh action, so that setting and check mark are compared at both steps. The second toggle
// returns the setting to its earlier value, which leaves the program-wide settings as they were
// found.
TEST(DocumentCommands, RecordingOptionsToggleTheirSettingsAndCheckMarks)
{
    CQuavermill4Doc document;
    using Toggle = void (CQuavermill4Doc::*)();
    using Update = void (CQuavermill4Doc::*)(CCmdUI*);
    const struct {
        Toggle pfnToggle;
        Update pfnUpdate;
        PropertyId nProperty;
    } kCases[] = {
        {&CQuavermill4Doc::OnExternalTimer, &CQuavermill4Doc::OnUpdateExternalTimer, 1430},
        {&CQuavermill4Doc::OnMetronome, &CQuavermill4Doc::OnUpdateMetronome, 1431},
        {&CQuavermill4Doc::OnSynchroStart, &CQuavermill4Doc::OnUpdateSynchroStart, 1440},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.nProperty);
        const BOOL bBefore = TheApp().GetBool(entry.nProperty);
        for (int i = 0; i < 2; ++i) {
            (document.*entry.pfnToggle)();
            QAction action;
            CCmdUI update;
            update.m_pAction = &action;
            (document.*entry.pfnUpdate)(&update);
            const bool bOn = TheApp().GetBool(entry.nProperty) != FALSE;
            // The first pass must give the opposite of the starting value and the second the
            // starting value again: from FALSE, true and then false.
            EXPECT_EQ(bOn, i == 0 ? bBefore == FALSE : bBefore != FALSE);
            EXPECT_EQ(action.isChecked(), bOn);
        }
    }
}
