// The frame of the piano roll inside the main window: a document frame
// whose caption carries the title of the track shown.
#pragma once

#include "ChildFrm.h"

namespace qv {

class CDocTemplate;
class CQuavermill4Doc;

class CMidiFrame : public CChildFrame {
    DECLARE_DYNCREATE(CMidiFrame)
public:
    CMidiFrame();
    ~CMidiFrame() override;
};

// The template of piano-roll frames on score documents, made at its first
// use and kept for the program's run. It opens no files, so it stays out of
// the document manager's list.
CDocTemplate* GetPianoRollTemplate();
// Opens a piano roll on the document's MIDI model through the template;
// null when the document, its model or the template is missing.
CFrameWnd* OpenPianoRoll(CQuavermill4Doc* pDocument, CDocTemplate* pTemplate);

} // namespace qv
