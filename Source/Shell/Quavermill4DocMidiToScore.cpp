// "MIDI To ROZ": a document that holds only a MIDI model is turned into a
// new score document. The model is quantised in place as the dialog asks
// (its notes stay quantised afterwards), its channels get tracks of their
// own, and a new document builds its score from it.
#include "Shell/Quavermill4Doc.h"

#include "MIDI/Files/MidiToScoreConverter.h"
#include "MIDI/Midi.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Shell/Quavermill4.h"
#include "Score/Score.h"
#include "UI/Midi2ScoreDialog.h"


namespace qv {

namespace {

// The application's request that the next new document is filled from the
// current MIDI-to-score converter.
constexpr unsigned kAppFlagMidiToScore = 0x2;

} // namespace

void CQuavermill4Doc::OnConvertMidiToRoz()
{
    if (m_pMidi == nullptr || m_pScore != nullptr)
        return;
    CMidi2ScoreDialog dialog(m_pMidi);
    if (dialog.DoModal() != IDOK) {
        UpdateAllViews(nullptr, 0, nullptr);
        return;
    }
    const MidiToScoreChoices choices = dialog.GetChoices();
    m_pMidi->StopPlayback();
    PrepareMidiForScore(m_pMidi, choices);
    UpdateAllViews(nullptr, 0, nullptr);

    CDocTemplate* pTemplate = nullptr;
    CQuavermill4App* pApp = GetApp();
    if (pApp != nullptr)
        pTemplate = pApp->GetDocTemplateByMask(1u << kTemplateScore);
    if (pTemplate == nullptr)
        pTemplate = GetDocTemplate();
    if (pTemplate != nullptr) {
        CMidiToScoreConverter converter(m_pMidi);
        CMidiToScoreConverter::UseChoices(choices);
        if (pApp != nullptr)
            pApp->m_nFlags |= kAppFlagMidiToScore;
        pTemplate->OpenDocumentFile(nullptr, TRUE);
        // A request the new document did not take is not left for the next one.
        if (pApp != nullptr)
            pApp->m_nFlags &= ~kAppFlagMidiToScore;
    }
    UpdateAllViews(nullptr, 0, nullptr);
}

// The new document of a MIDI-to-score conversion builds its score from the
// current converter's model.
BOOL CQuavermill4Doc::FillFromMidiConverter()
{
    CMidiToScoreConverter* pConverter = CMidiToScoreConverter::GetCurrent();
    if (pConverter == nullptr || pConverter->GetMidi() == nullptr)
        return FALSE;
    SetScore(new CScore);
    CreateTransaction();
    // A cancelled job keeps what it had built: the score opens as it is.
    pConverter->Run(m_pScore);
    AttachMidiToScore();
    return TRUE;
}

} // namespace qv
