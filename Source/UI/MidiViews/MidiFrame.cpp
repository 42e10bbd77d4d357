#include "UI/MidiViews/MidiFrame.h"

#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Quavermill4Doc.h"
#include "UI/MidiViews/MidiPianoRoll.h"

namespace qv {

namespace {

// The resource of the MIDI view frames (menus, icon and caption strings).
constexpr UINT kMidiFrameResource = 20753;

} // namespace

IMPLEMENT_DYNCREATE(CMidiFrame, CChildFrame)

CMidiFrame::CMidiFrame() = default;
CMidiFrame::~CMidiFrame() = default;

CDocTemplate* GetPianoRollTemplate()
{
    static CDocTemplate* const s_pPianoRollTemplate = new CMultiDocTemplate(
        kMidiFrameResource, RUNTIME_CLASS(CQuavermill4Doc), RUNTIME_CLASS(CMidiFrame), RUNTIME_CLASS(CMidiPianoRoll));
    return s_pPianoRollTemplate;
}

CFrameWnd* OpenPianoRoll(CQuavermill4Doc* pDocument, CDocTemplate* pTemplate)
{
    if (pDocument == nullptr || pDocument->GetMidi() == nullptr || pTemplate == nullptr)
        return nullptr;
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDocument, nullptr);
    if (pFrame != nullptr)
        pTemplate->InitialUpdateFrame(pFrame, pDocument, TRUE);
    return pFrame;
}

} // namespace qv
