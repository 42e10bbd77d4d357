#include "UI/DrumTrackCreateDialog.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiIterator.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ui_DrumTrackCreateDialog.h"

#include <QtCore/QScopedValueRollback>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <memory>

namespace qv {

namespace {

constexpr UINT kDrumCreateNoName = 61467;      // "Please enter name for new style."
constexpr UINT kDrumCreateOverwrite = 61468;   // "Style exist!\nOverwrite previous style definition?"
constexpr UINT kDrumCreateNoDrums = 61469;     // "There aren't drum events in selected region. ..."
constexpr UINT kDrumCreateAllTracks = 61478;   // "All"
// Far above any score; the ranges are narrowed once the model is known.
constexpr int kDrumCreateMeasureLimit = 65535;

// Measures of a part as it plays them: a system of several bars counts each.
int PlayedMeasureCount(const CMidiPart* pPart)
{
    const CMidiSystem* pLast = pPart != nullptr ? pPart->GetLastSystem() : nullptr;
    return pLast != nullptr ? pPart->GetBarIndex(pLast) + pLast->GetBarCount() : 0;
}

} // namespace

CDrumTrackCreateDialog::CDrumTrackCreateDialog(CMidi* pMidi, CWnd* pParentWnd) : CDialog(IDD, pParentWnd), m_pMidi(pMidi)
{
    RegisterFormFactory<Ui::CDrumTrackCreateDialog>([this](Ui::CDrumTrackCreateDialog& ui, QVQtDialog*) {
        SetControlID(ui.comboBoxTrack, IDC_TRACK, 0);
        SetControlID(ui.spinBoxBegMeasure, IDC_START_SPIN, 0);
        SetControlID(ui.spinBoxBegMeasure->GetBuddyEdit(), IDC_START_EDIT, 0);
        SetControlID(ui.spinBoxLength, IDC_LENGTH_SPIN, 0);
        SetControlID(ui.spinBoxLength->GetBuddyEdit(), IDC_LENGTH_EDIT, 0);
        SetControlID(ui.comboBoxStyle, IDC_GENRE, 0);
        SetControlID(ui.lineEditName, IDC_NAME, 0);
        SetControlID(ui.btnGenerate, IDOK, 0);
        ui.spinBoxBegMeasure->setRange(1, kDrumCreateMeasureLimit);
        ui.spinBoxLength->setRange(1, kDrumCreateMeasureLimit);
        // The filling of the form runs no update: OnInitDialog runs one.
        const auto update = [this] {
            if (m_bInitialised)
                OnUpdateRanges();
        };
        QObject::connect(ui.spinBoxBegMeasure, &QSpinBox::valueChanged, this, update);
        QObject::connect(ui.spinBoxLength, &QSpinBox::valueChanged, this, update);
        QObject::connect(ui.comboBoxTrack, &QComboBox::currentIndexChanged, this, update);
    });
}

CDrumTrackCreateDialog::~CDrumTrackCreateDialog()
{
    // The wrappers of the spins' edits go while the spins still exist.
    DestroyWindow();
}

Ui::CDrumTrackCreateDialog* CDrumTrackCreateDialog::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CDrumTrackCreateDialog>() : nullptr;
}

void CDrumTrackCreateDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_TRACK, m_nTrack);
    DDX_TextInt(pDX, IDC_START_EDIT, m_nStartMeasure);
    DDX_TextInt(pDX, IDC_LENGTH_EDIT, m_nLength);
    DDX_CBIndex(pDX, IDC_GENRE, m_nGenre);
    DDX_Text(pDX, IDC_NAME, m_strName);
}

BOOL CDrumTrackCreateDialog::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    Ui::CDrumTrackCreateDialog* pForm = Form();
    if (m_pMidi == nullptr || pForm == nullptr)
        return TRUE;
    {
        const QSignalBlocker trackBlocker(pForm->comboBoxTrack);
        pForm->comboBoxTrack->clear();
        pForm->comboBoxStyle->clear();
        for (CMidiTrack* pTrack = m_pMidi->GetNextTrack(nullptr); pTrack != nullptr;
             pTrack = m_pMidi->GetNextTrack(pTrack))
            pForm->comboBoxTrack->addItem(pTrack->GetTitle(false).ToQString(),
                                          QVariant::fromValue(static_cast<void*>(pTrack)));
        CString strAll;
        strAll.LoadString(kDrumCreateAllTracks);
        pForm->comboBoxTrack->addItem(strAll.ToQString(), QVariant::fromValue(static_cast<void*>(nullptr)));
        pForm->comboBoxTrack->setCurrentIndex(pForm->comboBoxTrack->count() - 1);
        for (int nGenre = 0; nGenre < kGenreCount; ++nGenre)
            pForm->comboBoxStyle->addItem(CDrumData::GetGenreName(nGenre).ToQString(), nGenre);
        pForm->comboBoxStyle->setCurrentIndex(pForm->comboBoxStyle->findData(m_nGenre));
    }
    OnUpdateRanges();
    m_bInitialised = true;
    return TRUE;
}

CMidiTrack* CDrumTrackCreateDialog::SelectedTrack() const
{
    const Ui::CDrumTrackCreateDialog* pForm = Form();
    if (pForm == nullptr || pForm->comboBoxTrack->currentIndex() < 0)
        return nullptr;
    return static_cast<CMidiTrack*>(pForm->comboBoxTrack->currentData().value<void*>());
}

void CDrumTrackCreateDialog::OnUpdateRanges()
{
    Ui::CDrumTrackCreateDialog* pForm = Form();
    // Narrowing the spins below changes them again: that runs no update.
    if (m_pMidi == nullptr || pForm == nullptr || m_bUpdatingRanges)
        return;
    const QScopedValueRollback guard(m_bUpdatingRanges, true);
    UpdateData(TRUE);
    int nMeasures = 0;
    if (const CMidiTrack* pTrack = SelectedTrack())
        nMeasures = PlayedMeasureCount(pTrack->GetPart());
    else
        for (int i = 0; i < m_pMidi->GetPartCount(); ++i)
            nMeasures = std::max(nMeasures, PlayedMeasureCount(m_pMidi->GetPart(i)));
    // A model without measures still offers measure 1.
    nMeasures = std::max(nMeasures, 1);
    m_nStartMeasure = std::clamp(m_nStartMeasure, 1, nMeasures);
    m_nLength = std::clamp(m_nLength, 1, nMeasures - m_nStartMeasure + 1);
    pForm->spinBoxBegMeasure->setRange(1, nMeasures);
    pForm->spinBoxLength->setRange(1, nMeasures - m_nStartMeasure + 1);
    UpdateData(FALSE);
}

bool CDrumTrackCreateDialog::Generate(CDrumData* pStyle) const
{
    CMidiTrack* pTrack = SelectedTrack();
    CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : m_pMidi->GetPart(0);
    if (pPart == nullptr || pPart->GetSystemCount() == 0)
        return false;
    // The measure bound counts the bars of every system, the range picks
    // systems by number: a start past the last system takes the last one.
    const int nFirst = std::min(m_nStartMeasure - 1, pPart->GetSystemCount() - 1);
    const int nLast = nFirst + m_nLength - 1;
    CMidiSystem* pFirst = pPart->GetSystem(nFirst);
    CMidiSystem* pLast = nLast < pPart->GetSystemCount() ? pPart->GetSystem(nLast) : pPart->GetLastSystem();
    const int nEnd = pLast->GetEndTime();
    const int nFirstBar = pPart->GetBarIndex(pFirst);
    pStyle->SetBeats(WORD(pFirst->GetMetrum().numerator));

    // One track alone, or every track merged by time; along the systems.
    std::unique_ptr<CMidiTrackIterator> pTrackWalk;
    std::unique_ptr<CMidiFlatIterator> pFlatWalk;
    IMidiIterator* pWalk = nullptr;
    if (pTrack != nullptr)
        pWalk = (pTrackWalk = std::make_unique<CMidiTrackIterator>(true, pTrack, nullptr, false)).get();
    else
        pWalk = (pFlatWalk = std::make_unique<CMidiFlatIterator>(true, m_pMidi, false)).get();
    pWalk->Seek(MIDI_MODE_PERFORMED, pFirst->GetStart());
    while (pWalk->Next() && pWalk->IsValid()) {
        const int nTime = pWalk->GetTime(MIDI_MODE_PERFORMED);
        if (nTime >= nEnd)
            break;
        const CMidiEventCursor& cursor = pTrackWalk != nullptr ? pTrackWalk->GetCursor() : pFlatWalk->GetCursor();
        const auto* pNote = dynamic_cast<const CMidiNote*>(cursor.GetEvent());
        // A tied note is part of the step of the note it continues.
        if (pNote == nullptr || pNote->GetTiePrevious() != nullptr || pNote->GetInstrument() == nullptr ||
            !pNote->GetInstrument()->IsPercussion())
            continue;
        // A note of another part counts in this part's measure at its time.
        CMidiSystem* pSystem = pNote->GetMeasure() != nullptr ? pNote->GetMeasure()->GetSystem() : nullptr;
        if (pSystem == nullptr || pSystem->GetPart() != pPart)
            pSystem = pPart->FindSystemAt(nTime, false);
        if (pSystem == nullptr)
            continue;
        DrumStep step;
        step.measure = WORD(pPart->GetBarIndex(pSystem) - nFirstBar);
        step.key = BYTE(pNote->GetPitch());
        step.velocity = BYTE(pNote->GetVelocity());
        step.SetFromTicks(nTime - pSystem->GetStart(), pNote->GetTotalDuration(MIDI_MODE_PERFORMED),
                          pSystem->GetLength(), pSystem->GetMetrum().numerator);
        pStyle->AddStep(step);
    }
    // Trailing measures without percussion still belong to the pattern.
    pStyle->SetMinMeasures(WORD(m_nLength));
    return pStyle->HasSteps();
}

void CDrumTrackCreateDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_strName.IsEmpty()) {
        AfxMessageBox(kDrumCreateNoName, MB_ICONERROR);
        return;
    }
    CDrumData style;
    style.SetName(m_strName);
    if (style.UserFileExists() && AfxMessageBox(kDrumCreateOverwrite, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (const Ui::CDrumTrackCreateDialog* pForm = Form(); pForm != nullptr && pForm->comboBoxStyle->currentIndex() >= 0)
        style.SetStyle(BYTE(pForm->comboBoxStyle->currentData().toInt()));
    if (m_pMidi == nullptr || !Generate(&style)) {
        AfxMessageBox(kDrumCreateNoDrums, MB_ICONERROR);
        return;
    }
    // A file that cannot be written closes the dialog all the same: the
    // name and genre are still the document's pattern.
    style.Save();
    m_generated = style;
    CDialog::OnOK();
}

} // namespace qv
