// Drum pattern documents: the automatic drum track dialog's "New Pattern"
// opens a new score of the drum system template, its "Modify" a document
// that shows the style's notes on a drum staff. In either the user writes
// or changes the pattern and saves it as a style with "Save Pattern" (the
// pattern generation dialog), which the document prefills from its own
// drum pattern.
#include "Shell/Quavermill4Doc.h"

#include "MIDI/Files/MidiToScoreConverter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Shell/Quavermill4.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplates.h"
#include "UI/NewEmfDlg.h"

#include <memory>

namespace qv {

namespace {

// The General MIDI drum channel, which the score conversion writes as a
// drum staff.
constexpr int kDrumChannel = 9;
// The time signature's clocks per click and 32nds per quarter of a pattern
// measure.
constexpr int kPatternClocks = 120;
constexpr int kPatternThirtySeconds = 8;
constexpr char kDrumKitName[] = "Drums";
constexpr char kDrumKitAbbreviation[] = "Dr.";

} // namespace

BOOL CQuavermill4Doc::BuildDrumScore()
{
    // The new score dialog's values, without showing it.
    CNewEmfDlg dialog;
    dialog.m_settings.systemType = FindSystemTemplate(dialog.m_templates, "IDR_ST_SYSTEM_DRUM");
    if (dialog.m_settings.systemType < 0)
        return FALSE;
    return BuildNewScore(dialog.m_pageTemplate, dialog.m_settings, dialog.m_system, dialog.m_pageTemplates,
                         dialog.m_templates);
}

BOOL CQuavermill4Doc::FillWithDrumPattern(const CDrumData& pattern)
{
    m_drumData = pattern;
    // The pattern's first measure plays in the first bar.
    m_drumData.SetStartMeasure(0);
    m_drumData.SetEndMeasure(DRUM_RANGE_OPEN_END);

    // The pattern as the MIDI model plays it: the control track and one
    // drum track, a system per pattern measure in the style's metre.
    auto pPattern = std::make_unique<CMidi>();
    pPattern->Reset(this);
    CMidiInstrumentList* pInstruments = pPattern->MakeOwnInstrumentList();
    CMidiPart* pPart = pPattern->InsertNewPart(0);
    auto* pTrack = new CMidiTrack(pPattern->NewObjectId(), pPart, false);
    if (!pPart->AppendTrack(pTrack)) {
        delete pTrack;
        return FALSE;
    }
    pInstruments->GetPercussionInstrument()->SetChannel(kDrumChannel);
    const int nBeats = std::max<int>(m_drumData.GetBeats(), 1);
    while (pPart->GetSystemCount() < std::max<int>(m_drumData.GetMeasures(), 1))
        pPart->AppendSystem(true);
    for (CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext()) {
        pSystem->SetMetrum(nBeats, 4, kPatternClocks, kPatternThirtySeconds);
        if (CMidiMeasure* pMeasure = pSystem->GetTrackMeasure(pTrack))
            pMeasure->FillFromDrumPattern(&m_drumData);
    }

    // Written on a drum staff, so that it is edited as notes.
    CMidiToScoreConverter converter(pPattern.get());
    SetScore(new CScore);
    CreateTransaction();
    if (converter.Run(m_pScore) != 1) {
        m_pTransaction.reset();
        SetScore(nullptr);
        return FALSE;
    }
    m_pScore->SetTitle(m_drumData.GetName());
    // The staff plays a drum kit, so that its voices play percussion and
    // "Save Pattern" finds its notes: the score's first percussion template,
    // or one made for it.
    CInstrumentTemplateSet& templates = m_pScore->GetInstrumentTemplates();
    int nKit = -1;
    for (int i = 0; i < templates.GetCount() && nKit < 0; ++i)
        if (templates.GetTemplate(i).percussion != 0)
            nKit = i;
    if (nKit < 0 && (nKit = templates.AddTemplate()) >= 0) {
        InstrumentTemplate& kit = templates.GetTemplate(nKit);
        kit.SetName(kDrumKitName);
        kit.SetAbbreviation(kDrumKitAbbreviation);
        kit.percussion = 1;
    }
    for (int i = 0; i < m_pScore->GetPartCount() && nKit >= 0; ++i)
        for (CStaff* pStaff : m_pScore->GetPart(i)->GetSystemManager()->GetStaves())
            pStaff->SetTemplate(nKit);
    AttachMidiToScore();
    return TRUE;
}

void CQuavermill4App::NewDrumScore()
{
    m_nFlags |= kAppFlagDrumScore;
    OnFileNew();
    // A request the new document did not take is not left for the next one.
    m_nFlags &= ~unsigned(kAppFlagDrumScore);
}

void CQuavermill4App::NewDrumPatternDocument(const CDrumData& pattern)
{
    m_drumPattern = pattern;
    m_nFlags |= kAppFlagDrumPattern;
    OnFileNew();
    m_nFlags &= ~unsigned(kAppFlagDrumPattern);
}

} // namespace qv
