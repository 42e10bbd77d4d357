/*
 * Fills a settings form from the first system of a MIDI part, or from defaults when there is no
 * part or system, and hands the edited values back through members the caller reads after OK. The
 * constructor reads signature, tempo, time base and bank before any window exists; the form
 * factory then tags the controls so that the data exchange can find them by ID. OK checks the
 * inherited tempo field first, then transfers the rest and tests the time base.
 */
#include "UI/MidiFileDialog.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Score/InstrumentNames.h"
#include "Score/Score.h"

#include "ui_MidiFileDialog.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include <cctype>
#include <climits>

namespace qv {

namespace {

// The beep of refused input (MB_ICONHAND).
constexpr UINT kRefusedInputBeep = 16;

} // namespace

CMidiFileDialog::CMidiFileDialog(CMidiPart* pPart, CWnd* pParentWnd) : CMidiSignatureDialog(IDD, pParentWnd)
{
    const CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    m_strTimeBase.Format("%d", pMidi != nullptr ? pMidi->GetDivision() : CMidi::kDefaultDivision);
    if (pPart != nullptr && pPart->GetFirstSystem() != nullptr) {
        ReadSignature(pPart->GetFirstSystem());
        ReadTempo(pMidi, pPart->GetFirstSystem()->GetStart() + 1);
    } else {
        // Without a system the tempo is read at tick 1, the same tick the branch above uses for a
        // system that starts at 0.
        ReadTempo(pMidi, 1);
    }
    SetHeightPolicy(kSizePolicyFixed);
    if (const CScore* pScore = pMidi != nullptr ? pMidi->GetScore() : nullptr)
        m_nIdSystem = pScore->GetInstrumentTemplates().GetMelodicBank();
    RegisterFormFactory<Ui::CMidiFileDialog>([this](Ui::CMidiFileDialog& ui, QVQtDialog*) {
        TagSignatureControls(ui);
        SetControlID(ui.comboBoxTimeBase, IDC_TIME_BASE, 0);
        SetControlID(ui.comboBoxIdSystem, IDC_ID_SYSTEM, 0);
        for (int nKind = 0; nKind < kIdSystemCount; ++nKind)
            ui.comboBoxIdSystem->addItem(GetBankName(nKind).ToQString());
    });
}

CMidiFileDialog::~CMidiFileDialog()
{
    DestroyWindow();
}

void CMidiFileDialog::DoDataExchange(CDataExchange* pDX)
{
    CMidiSignatureDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TIME_BASE, m_comboTimeBase);
    DDX_CBIndex(pDX, IDC_ID_SYSTEM, m_nIdSystem);
    DDX_CBString(pDX, IDC_TIME_BASE, m_strTimeBase);
}

// Parses by hand and stops at the first other character: " 480x" gives 480, "abc" gives 0 and "-5"
// gives -5. OnOK refuses the last two.
int CMidiFileDialog::GetTimeBase() const
{
    // Optional blanks and sign, then digits.
    const char* p = m_strTimeBase.GetString();
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long long nValue = 0;
    // Capping after each digit keeps the product within long long and the result within int,
    // however long the text is.
    for (; std::isdigit(static_cast<unsigned char>(*p)) != 0; ++p)
        nValue = std::min<long long>(nValue * 10 + (*p - '0'), INT_MAX);
    return int(bNegative ? -nValue : nValue);
}

void CMidiFileDialog::OnOK()
{
    if (!ReadTempoField() || !UpdateData(TRUE))
        return;
    // GetTimeBase reads m_strTimeBase, which holds the typed text only after the UpdateData above.
    if (GetTimeBase() < 1) {
        // A model without ticks per quarter has bars of no length.
        MessageBeep(kRefusedInputBeep);
        if (auto* pCombo = qobject_cast<QComboBox*>(m_comboTimeBase.GetSafeHwnd())) {
            pCombo->setFocus();
            if (QLineEdit* pEdit = pCombo->lineEdit())
                pEdit->selectAll();
        }
        return;
    }
    EndDialog(IDOK);
}

} // namespace qv
