// Swing and the randomiser of a score document: its properties 8322 to 8326
// (in the document's local set, where its settings pages keep them) say
// which play; the model holds them as styles of its tracks, and each switch
// is one undo step that fills the tracks it reaches again.
#include "Shell/Quavermill4Doc.h"

#include "Ids/PropertyIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiPlaybackStyles.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Score/Operations/Operation.h"
#include "Score/Operations/Transaction.h"
#include "UI/MidiViews/MidiView.h"

#include <algorithm>

namespace qv {

namespace {

// The undo steps ("Change the swing settings", "Change the randomizer settings").
constexpr int kLabelSwing = 32795;
constexpr int kLabelRandomizer = 32796;

// One switch of a style property: sets it and lets the model play with the
// styles as they are then.
class COpMidiPlaybackStyle : public CAtomOperation {
public:
    COpMidiPlaybackStyle(CQuavermill4Doc* pDocument, int nProperty, bool bOn)
        : m_pDocument(pDocument)
        , m_nProperty(nProperty)
        , m_bOn(bOn)
    {
    }
    COperation* CreateInverse() override { return new COpMidiPlaybackStyle(m_pDocument, m_nProperty, m_bWasOn); }
    bool Apply() override
    {
        if (m_pDocument == nullptr)
            return false;
        m_bWasOn = m_pDocument->GetLocalBool(m_nProperty) != FALSE;
        m_pDocument->SetLocalBool(m_nProperty, m_bOn ? TRUE : FALSE);
        m_pDocument->ApplyPlaybackStyles();
        return m_bWasOn != m_bOn;
    }
    // The styles are settings of the program's score document alone.
    void AttachDocument(IScoreDocument* pDocument) override { m_pDocument = dynamic_cast<CQuavermill4Doc*>(pDocument); }

private:
    CQuavermill4Doc* m_pDocument;
    int m_nProperty;
    bool m_bOn;
    bool m_bWasOn = false;
};

} // namespace

MidiPlaybackStyles CQuavermill4Doc::GetPlaybackStyles() const
{
    MidiPlaybackStyles styles;
    styles.bSwing = GetLocalBool(PROP_SWING_STYLE) != FALSE;
    styles.bRandom = GetLocalBool(PROP_RANDOM_STYLE) != FALSE;
    styles.nTimeAmount = std::clamp(GetLocalInt(PROP_RANDOM_TIME), 1, 50);
    styles.nVelocityAmount = std::clamp(GetLocalInt(PROP_RANDOM_VELOCITY), 1, 50);
    return styles;
}

bool CQuavermill4Doc::ApplyPlaybackStyles()
{
    // The styles play a score's notes: a MIDI file's model has none. A model
    // still to be built takes the styles as it is built.
    if (m_pMidi == nullptr || m_pScore == nullptr || GetPlaybackStyles() == m_pMidi->GetPlaybackStyles())
        return false;
    // The tracks the styles reach fill their measures again in them.
    m_pMidi->SetPlaybackStyles(GetPlaybackStyles());
    return true;
}

void CQuavermill4Doc::TogglePlaybackStyle(int nProperty, int nLabel)
{
    if (GetMidi() == nullptr || m_pScore == nullptr || !m_pTransaction)
        return;
    m_pTransaction->Begin(nLabel);
    m_pTransaction->Execute(new COpMidiPlaybackStyle(this, nProperty, GetLocalBool(nProperty) == FALSE));
    m_pTransaction->End();
    RebuildMidiDocumentViews(this);
}

void CQuavermill4Doc::OnSwing()
{
    TogglePlaybackStyle(PROP_SWING_STYLE, kLabelSwing);
}

void CQuavermill4Doc::OnRandomizer()
{
    TogglePlaybackStyle(PROP_RANDOM_STYLE, kLabelRandomizer);
}

void CQuavermill4Doc::OnUpdateSwing(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasMidi() && m_pScore != nullptr ? TRUE : FALSE);
    pCmdUI->SetCheck(HasMidi() && GetLocalBool(PROP_SWING_STYLE) != FALSE ? 1 : 0);
}

void CQuavermill4Doc::OnUpdateRandomizer(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasMidi() && m_pScore != nullptr ? TRUE : FALSE);
    pCmdUI->SetCheck(HasMidi() && GetLocalBool(PROP_RANDOM_STYLE) != FALSE ? 1 : 0);
}

} // namespace qv
