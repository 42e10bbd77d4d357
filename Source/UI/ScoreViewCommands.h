// The score view's command table: every command id the score view answers,
// with its handler and update handler, entered into the command registry at
// view level when the registry is first built. The handlers choose the editing
// operation, set palette modes, switch views and open dialogs; editing is
// the editing context's. GUI thread only.
#pragma once

namespace qv {

class CQuavermill4View;

class CScoreViewCommands {
public:
    // The Esc key: Properties mode with no tool selected.
    static void OnPropertiesKey(CQuavermill4View* pView);
    // System Manager (32819) and Unify Signatures (32853) on the view's score,
    // as their commands run them.
    static void OpenSystemManager(CQuavermill4View* pView);
    static void UnifySignatures(CQuavermill4View* pView);
};

} // namespace qv
