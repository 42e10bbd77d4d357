/*
 * Handles the time signature, key and tempo controls for a dialog whose template and widgets are
 * supplied from outside through the constructor and TagSignatureWidgets. ReadSignature and
 * ReadTempo load the members from the model and have to run before the window is initialised.
 * OnInitDialog then replaces the numerator and denominator by their combo indexes, and
 * GetNumerator and GetDenominator turn the indexes back into numbers. The tempo edit and its
 * scroll bar both work through m_tempo.
 */
#include "UI/MidiSignatureDialog.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>

namespace qv {

namespace {

constexpr int kTempoScrollMin = 20;
constexpr int kTempoScrollMax = 300;
constexpr int kLargestNumerator = 32;
constexpr int kLargestDenominator = 64;

// Fills the combo with the numbers and answers the index of the value
// among them (-1 when it is not one of them), which is selected.
int FillNumberCombo(CComboBox& combo, const std::vector<int>& numbers, int nValue)
{
    combo.ResetContent();
    int nIndex = -1;
    for (size_t i = 0; i < numbers.size(); ++i) {
        CString strNumber;
        strNumber.Format("%u", unsigned(numbers[i]));
        combo.AddString(strNumber);
        if (numbers[i] == nValue)
            nIndex = int(i);
    }
    // An index of -1 leaves the combo without a selection.
    combo.SetCurSel(nIndex);
    return nIndex;
}

} // namespace

CMidiSignatureDialog::CMidiSignatureDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CMidiSignatureDialog::~CMidiSignatureDialog()
{
    *m_pAlive = false;
}

void CMidiSignatureDialog::ReadSignature(const CMidiSystem* pSystem)
{
    if (pSystem == nullptr)
        return;
    m_nNumerator = pSystem->GetMetrum().numerator;
    m_nDenominator = pSystem->GetMetrum().denominator;
    m_nKey = kNoKeyIndex;
    m_nMode = 0;
    if (const CMidiMetaKeySignature* pKey = pSystem->FindKeySignature()) {
        // Key indexes lie around kNoKeyIndex, flats below and sharps above: three flats (-3) give
        // kNoKeyIndex - 3. No key signature and one without accidentals share the same index.
        m_nKey = kNoKeyIndex + pKey->GetSharpsFlats();
        m_nMode = pKey->GetMode();
    }
}

void CMidiSignatureDialog::ReadTempo(const CMidi* pMidi, int nTick)
{
    // An event in force at the tick comes first, then the model's general one. The default is
    // converted from microseconds per quarter note, as 500000 would give 120 beats per minute.
    const CMidiTempo* pTempo = pMidi != nullptr ? pMidi->GetTempoEventAt(nTick) : nullptr;
    if (pTempo == nullptr && pMidi != nullptr)
        pTempo = pMidi->GetTempoEvent();
    // Without a tempo event the model plays at the default tempo: that is
    // what the field offers.
    m_nTempo = pTempo != nullptr && pTempo->GetBPM() > 0 ? pTempo->GetBPM()
                                                          : 60000000 / CMidiTempo::kDefaultMicroseconds;
}

void CMidiSignatureDialog::TagSignatureWidgets(QLineEdit* pTempo, QScrollBar* pScroll, QComboBox* pNumerator,
                                               QComboBox* pDenominator, QComboBox* pKey, QRadioButton* pMajor,
                                               QRadioButton* pMinor)
{
    SetControlID(pTempo, IDC_TEMPO, 0);
    SetControlID(pScroll, IDC_TEMPO_SCROLL, 0);
    SetControlID(pNumerator, IDC_NUMERATOR, 0);
    SetControlID(pDenominator, IDC_DENOMINATOR, 0);
    SetControlID(pKey, IDC_KEY, 0);
    SetControlID(pMajor, IDC_MAJOR, 0);
    SetControlID(pMinor, IDC_MINOR, 0);
    CMidiNumberField::WatchFocus(
        pTempo, this, [this] { OnTempoSetFocus(); }, [this] { OnTempoKillFocus(); });
    // textEdited reports the user's typing only, so text written by code does not run the check.
    QObject::connect(pTempo, &QLineEdit::textEdited, this, [this] { OnTempoUpdate(); });
}

void CMidiSignatureDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEMPO, m_editTempo);
    DDX_Control(pDX, IDC_NUMERATOR, m_comboNumerator);
    DDX_Control(pDX, IDC_DENOMINATOR, m_comboDenominator);
    DDX_Control(pDX, IDC_KEY, m_comboKey);
    DDX_Control(pDX, IDC_TEMPO_SCROLL, m_scrollTempo);
    DDX_CBIndex(pDX, IDC_KEY, m_nKey);
    // The time-signature combos are filled once the dialog is open: their
    // indexes are exchanged only when they are read back.
    if (pDX->m_bSaveAndValidate) {
        // Until OnInitDialog has converted them these members hold plain numbers; loading them
        // here would take a denominator of 4 as index 4, which is the entry 16.
        DDX_CBIndex(pDX, IDC_DENOMINATOR, m_nDenominator);
        DDX_CBIndex(pDX, IDC_NUMERATOR, m_nNumerator);
    }
    DDX_TextInt(pDX, IDC_TEMPO, m_nTempo);
    DDX_Radio(pDX, IDC_MAJOR, m_nMode);
}

BOOL CMidiSignatureDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::vector<int> numerators;
    for (int n = 1; n <= kLargestNumerator; ++n)
        numerators.push_back(n);
    std::vector<int> denominators;
    for (int n = 1; n <= kLargestDenominator; n *= 2)
        denominators.push_back(n);
    // From here on both members are indexes, so 3/4 becomes 2 and 2. A number that is not in its
    // list becomes -1, for which the getters return 0.
    m_nNumerator = FillNumberCombo(m_comboNumerator, numerators, m_nNumerator);
    m_nDenominator = FillNumberCombo(m_comboDenominator, denominators, m_nDenominator);
    QObject::connect(&m_scrollTempo, &CScrollBar::scrollActionTriggered, this,
                     [this](UINT nCode, UINT nPos, CScrollBar* pBar) { OnHScroll(nCode, nPos, pBar); });
    m_tempo.Init(kTempoScrollMin, kTempoScrollMax, m_nTempo);
    return TRUE;
}

int CMidiSignatureDialog::GetNumerator() const
{
    return m_nNumerator >= 0 && m_nNumerator < kLargestNumerator ? m_nNumerator + 1 : 0;
}

int CMidiSignatureDialog::GetDenominator() const
{
    // The denominators are the powers of two, so index 3 means 8 and the last valid index, 6,
    // means 64.
    return m_nDenominator >= 0 && (1 << m_nDenominator) <= kLargestDenominator ? 1 << m_nDenominator : 0;
}

void CMidiSignatureDialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar == nullptr) {
        CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    if (pScrollBar->GetDlgCtrlID() == IDC_TEMPO_SCROLL)
        m_tempo.Scroll(nSBCode, nPos);
}

void CMidiSignatureDialog::OnOK()
{
    // A tempo that cannot be read keeps the dialog open.
    if (ReadTempoField())
        CDialog::OnOK();
}

void CMidiSignatureDialog::SelectTempoLater()
{
    // Selecting is put off until the focus event is over, because a mouse click that gives the
    // focus then places the caret and would drop the selection. The dialog may be gone by that
    // time, so the task holds only a weak pointer to the flag that the destructor clears.
    PostTask([this, pAlive = std::weak_ptr<bool>(m_pAlive)] {
        const std::shared_ptr<bool> pLive = pAlive.lock();
        if (pLive != nullptr && *pLive)
            m_tempo.SelectAll();
    });
}

void CMidiSignatureDialog::OnTempoSetFocus()
{
    SelectTempoLater();
}

void CMidiSignatureDialog::OnTempoUpdate()
{
    m_tempo.CheckText();
}

void CMidiSignatureDialog::OnTempoKillFocus()
{
    // Typing only checks the text; the number is read when the edit is left.
    m_tempo.Read();
}

} // namespace qv
