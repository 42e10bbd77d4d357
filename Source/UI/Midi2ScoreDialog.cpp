/*
 * Collects the options for converting a MIDI model into a score in plain fields, which a caller
 * reads directly or through GetChoices and the tick getters. The constructor registers a factory
 * that gives the form's widgets their ids and connects some to handlers; OnInitDialog then fills
 * in the defaults. The two grid combos correct one another: a handler stores its own field,
 * adjusts the other combo with signals blocked and calls the other handler, until the pair agrees.
 * Controls without a handler reach their fields through DoDataExchange.
 */
#include "UI/Midi2ScoreDialog.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"

#include "ui_Midi2ScoreDialog.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QButtonGroup>

#include <algorithm>

namespace qv {

// The lambda runs when a form is built, so until then Form() gives null. Passing this as the
// connection context lets Qt drop the connections when the dialog object goes away.
CMidi2ScoreDialog::CMidi2ScoreDialog(CMidi* pMidi, CWnd* pParentWnd) : CDialog(IDD, pParentWnd), m_pMidi(pMidi)
{
    RegisterFormFactory<Ui::CMidi2ScoreDialog>([this](Ui::CMidi2ScoreDialog& ui, QVQtDialog*) {
        SetControlID(ui.checkBox1, IDC_NONE, 0);
        SetControlID(ui.checkBox2, IDC_INTERPRET_TUPLETS, 0);
        SetControlID(ui.checkBox3, IDC_BY_CHANNEL, 0);
        SetControlID(ui.checkBox4, IDC_DIVIDE_BY_BEATS, 0);
        SetControlID(ui.checkBox5, IDC_SMOOTH_VOICES, 0);
        // The radio buttons of a group take consecutive ids, so the offset from the first is the
        // mode number: IDC_SHORTEN + 2 is duration mode 2.
        SetControlID(ui.radioButton4, IDC_QUANTIZE_ON_OFF, 0);
        SetControlID(ui.radioButton5, IDC_QUANTIZE_ON_OFF + 1, 0);
        SetControlID(ui.radioButton6, IDC_SHORTEN, 0);
        SetControlID(ui.radioButton7, IDC_SHORTEN + 1, 0);
        SetControlID(ui.radioButton8, IDC_SHORTEN + 2, 0);
        SetControlID(ui.label1, IDC_SECOND_LABEL, 0);
        SetControlID(ui.label2, IDC_NOTE_ON_LABEL, 0);
        SetControlID(ui.comboBox1, IDC_NOTE_ON_GRID, 0);
        SetControlID(ui.comboBox2, IDC_SECOND_GRID, 0);
        SetControlID(ui.comboBox3, IDC_MEASURES_PER_SYSTEM, 0);
        SetControlID(ui.comboBox4, IDC_SYSTEMS_PER_PAGE, 0);
        SetControlID(ui.comboBox5, IDC_MAX_VOICE, 0);
        QObject::connect(ui.checkBox1, &QCheckBox::toggled, this, [this] { OnNone(); });
        QObject::connect(ui.comboBox1, &QComboBox::currentIndexChanged, this, [this] { OnNoteOnGridChange(); });
        QObject::connect(ui.comboBox2, &QComboBox::currentIndexChanged, this, [this] { OnSecondGridChange(); });
        // Switching modes toggles two buttons, one off and one on, so the handler runs twice; it
        // reads the buttons' state instead of the id, and both runs give the same mode.
        QObject::connect(ui.radioButton4, &QRadioButton::toggled, this, [this] { OnQuantizeMode(IDC_QUANTIZE_ON_OFF); });
        QObject::connect(ui.radioButton5, &QRadioButton::toggled, this,
                         [this] { OnQuantizeMode(IDC_QUANTIZE_ON_OFF + 1); });
        for (int i = 0; i < 3; ++i) {
            QRadioButton* pButton = i == 0 ? ui.radioButton6 : i == 1 ? ui.radioButton7 : ui.radioButton8;
            QObject::connect(pButton, &QRadioButton::toggled, this, [this, i] { OnDurationMode(IDC_SHORTEN + i); });
        }
    });
}

CMidi2ScoreDialog::~CMidi2ScoreDialog() = default;

Ui::CMidi2ScoreDialog* CMidi2ScoreDialog::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CMidi2ScoreDialog>() : nullptr;
}

int CMidi2ScoreDialog::GetNoteOnGridTicks() const
{
    return GridIndexToTicks(m_nNoteOnGrid, m_pMidi != nullptr ? m_pMidi->GetDivision() : CMidi::kDefaultDivision);
}

int CMidi2ScoreDialog::GetSecondGridTicks() const
{
    return GridIndexToTicks(m_nSecondGrid, m_pMidi != nullptr ? m_pMidi->GetDivision() : CMidi::kDefaultDivision);
}

// Smooth voices, divide by beats, None and systems per page are not part of the result, so a
// caller that wants them reads the fields. nMaxVoice stays a zero-based index: 3 stands for four
// voices.
MidiToScoreChoices CMidi2ScoreDialog::GetChoices() const
{
    MidiToScoreChoices choices;
    choices.nNoteOnGrid = m_nNoteOnGrid;
    choices.nSecondGrid = m_nSecondGrid;
    choices.nQuantizeMode = m_nQuantizeMode;
    choices.nDurationMode = m_nDurationMode;
    choices.bInterpretTuplets = m_nInterpretTuplets != 0;
    choices.bByChannel = m_nByChannel != 0;
    choices.nMaxVoice = m_nMaxVoice;
    choices.nMeasuresPerSystem = m_nMeasuresPerSystem;
    return choices;
}

// The boxes for channel, smoothing and beats and the combos for measures, systems and voices have
// no change handler, so after OnInitDialog this exchange is what brings the user's choice into
// their fields.
void CMidi2ScoreDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SMOOTH_VOICES, m_nSmoothVoices);
    DDX_Check(pDX, IDC_BY_CHANNEL, m_nByChannel);
    DDX_Check(pDX, IDC_INTERPRET_TUPLETS, m_nInterpretTuplets);
    DDX_Check(pDX, IDC_DIVIDE_BY_BEATS, m_nDivideByBeats);
    DDX_Check(pDX, IDC_NONE, m_nNone);
    DDX_CBIndex(pDX, IDC_NOTE_ON_GRID, m_nNoteOnGrid);
    DDX_CBIndex(pDX, IDC_SECOND_GRID, m_nSecondGrid);
    DDX_CBIndex(pDX, IDC_MEASURES_PER_SYSTEM, m_nMeasuresPerSystem);
    DDX_CBIndex(pDX, IDC_SYSTEMS_PER_PAGE, m_nSystemsPerPage);
    DDX_CBIndex(pDX, IDC_MAX_VOICE, m_nMaxVoice);
    DDX_Radio(pDX, IDC_QUANTIZE_ON_OFF, m_nQuantizeMode);
    DDX_Radio(pDX, IDC_SHORTEN, m_nDurationMode);
}

// Shows an index without storing it: the caller has set the field already or calls the handler,
// which reads the combo back. An id other than IDC_NOTE_ON_GRID means the second combo.
void CMidi2ScoreDialog::ShowGrid(int nIDC, int nIndex)
{
    Ui::CMidi2ScoreDialog* pForm = Form();
    if (pForm == nullptr)
        return;
    QComboBox* pCombo = nIDC == IDC_NOTE_ON_GRID ? pForm->comboBox1 : pForm->comboBox2;
    // A selection made here raises no change: the caller runs the other
    // combo's handler itself.
    const QSignalBlocker blocker(pCombo);
    pCombo->setCurrentIndex(nIndex);
}

void CMidi2ScoreDialog::EnableControl(int nIDC, bool bEnable)
{
    if (CWnd* pControl = GetDlgItem(nIDC))
        pControl->EnableWindow(bEnable ? TRUE : FALSE);
}

void CMidi2ScoreDialog::SetCheck(int nIDC, bool bChecked)
{
    CheckDlgButton(nIDC, bChecked ? 1 : 0);
}

void CMidi2ScoreDialog::UpdateTupletCheck(int nIndex)
{
    m_nInterpretTuplets = IsTripletGrid(nIndex) ? 1 : 0;
    SetCheck(IDC_INTERPRET_TUPLETS, m_nInterpretTuplets != 0);
    EnableControl(IDC_INTERPRET_TUPLETS, false);
}

BOOL CMidi2ScoreDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The same first choices every time, which the command line's
    // conversion takes too.
    const MidiToScoreChoices defaults = MidiToScoreChoices::DefaultsFor(m_pMidi);
    m_nNoteOnGrid = defaults.nNoteOnGrid;
    m_nSecondGrid = defaults.nSecondGrid;
    ShowGrid(IDC_NOTE_ON_GRID, m_nNoteOnGrid);
    ShowGrid(IDC_SECOND_GRID, m_nSecondGrid);
    m_nInterpretTuplets = defaults.bInterpretTuplets ? 1 : 0;
    SetCheck(IDC_INTERPRET_TUPLETS, defaults.bInterpretTuplets);
    EnableControl(IDC_INTERPRET_TUPLETS, false);
    m_nQuantizeMode = defaults.nQuantizeMode;
    m_nDurationMode = defaults.nDurationMode;
    // The buttons must be set before OnQuantizeMode runs below, because it reads the mode back
    // from them and overwrites m_nQuantizeMode.
    if (Ui::CMidi2ScoreDialog* pForm = Form()) {
        (m_nQuantizeMode == 0 ? pForm->radioButton4 : pForm->radioButton5)->setChecked(true);
        (m_nDurationMode == 0 ? pForm->radioButton6 : m_nDurationMode == 1 ? pForm->radioButton7 : pForm->radioButton8)
            ->setChecked(true);
    }
    OnQuantizeMode(IDC_QUANTIZE_ON_OFF);
    SetCheck(IDC_SMOOTH_VOICES, m_nSmoothVoices != 0);
    SetCheck(IDC_DIVIDE_BY_BEATS, m_nDivideByBeats != 0);
    // Only a format-0 model has one track to split by channel.
    const bool bFormat0 = m_pMidi != nullptr && m_pMidi->GetFileFormat() == 0;
    m_nByChannel = defaults.bByChannel ? 1 : 0;
    SetCheck(IDC_BY_CHANNEL, defaults.bByChannel);
    EnableControl(IDC_BY_CHANNEL, bFormat0);
    m_nMaxVoice = defaults.nMaxVoice;
    if (Ui::CMidi2ScoreDialog* pForm = Form()) {
        pForm->comboBox5->setCurrentIndex(m_nMaxVoice);
        // OnNone sets both grids again, to the sixteenth while None is clear and to the 128th
        // while it is checked, so its values replace the grids chosen above.
        OnNone();
        m_nMeasuresPerSystem = defaults.nMeasuresPerSystem;
        pForm->comboBox3->setCurrentIndex(m_nMeasuresPerSystem);
        m_nSystemsPerPage = 0;
        for (int i = 1; i <= m_nSystemsPerPageCount; ++i)
            pForm->comboBox4->addItem(QString::number(i));
        pForm->comboBox4->setCurrentIndex(0);
        // The tuplet box follows the grids and is never shown.
        pForm->checkBox2->setChecked(IsTripletGrid(m_nNoteOnGrid));
        pForm->checkBox2->setEnabled(false);
        pForm->checkBox2->setVisible(false);
    }
    SetHeightPolicy(1);
    return TRUE;
}

void CMidi2ScoreDialog::OnNone()
{
    m_nNone = IsDlgButtonChecked(IDC_NONE) != 0 ? 1 : 0;
    const bool bEnable = m_nNone == 0;
    for (int nIDC : {IDC_QUANTIZE_ON_OFF, IDC_SHORTEN, IDC_NOTE_ON_GRID, IDC_SECOND_GRID, IDC_SECOND_LABEL,
                     IDC_NOTE_ON_LABEL})
        EnableControl(nIDC, bEnable);
    SetCheck(IDC_INTERPRET_TUPLETS, m_nInterpretTuplets != 0);
    if (bEnable) {
        m_nNoteOnGrid = m_nSecondGrid = kGridSixteenth;
        ShowGrid(IDC_NOTE_ON_GRID, m_nNoteOnGrid);
        ShowGrid(IDC_SECOND_GRID, m_nSecondGrid);
        // The loop above has enabled the duration choice whatever the mode, so OnQuantizeMode runs
        // last to disable it again in mode 0. std::max turns the unset mode -1 into 0 before it
        // becomes an id.
        OnQuantizeMode(UINT(IDC_QUANTIZE_ON_OFF + std::max(m_nQuantizeMode, 0)));
    } else {
        // Without quantisation the notes still go onto the finest grid.
        m_nNoteOnGrid = m_nSecondGrid = kGrid128th;
        ShowGrid(IDC_NOTE_ON_GRID, m_nNoteOnGrid);
        ShowGrid(IDC_SECOND_GRID, m_nSecondGrid);
    }
}

// Fits the second grid to a newly chosen note-on grid. The pair agrees when both are triplets or
// neither is, and the second index is not above the note-on index.
void CMidi2ScoreDialog::OnNoteOnGridChange()
{
    Ui::CMidi2ScoreDialog* pForm = Form();
    if (pForm == nullptr)
        return;
    const int n = pForm->comboBox1->currentIndex();
    const int d = m_nSecondGrid;
    // Stored before the other handler can run, since that one compares against this field and not
    // against the combo.
    m_nNoteOnGrid = n;
    if (n <= 0) {
        SetCheck(IDC_NONE, true);
        OnNone();
        return;
    }
    UpdateTupletCheck(n);
    // -1 means the second grid can stay. When the kinds differ, its index moves one step, capped
    // at n. With n = 1 (1/1) and d = 9 (1/32 triplet) the result is min(1, 8) = 1;
    // OnSecondGridChange then finds 1 and 1 and stops.
    int nSecond = -1;
    if (IsTripletGrid(n) && !IsTripletGrid(d))
        nSecond = std::min(n, d + 1);
    else if (!IsTripletGrid(n) && IsTripletGrid(d))
        nSecond = std::min(n, d - 1);
    else if (n < d)
        nSecond = n;
    if (nSecond < 0)
        return;
    ShowGrid(IDC_SECOND_GRID, nSecond);
    OnSecondGridChange();
}

void CMidi2ScoreDialog::OnSecondGridChange()
{
    Ui::CMidi2ScoreDialog* pForm = Form();
    if (pForm == nullptr)
        return;
    const int d = pForm->comboBox2->currentIndex();
    const int n = m_nNoteOnGrid;
    m_nSecondGrid = d;
    // The test is on the note-on grid: while that is 0 or unset, a choice in this combo leads back
    // to None, and OnNone puts both grids at the 128th.
    if (n <= 0) {
        SetCheck(IDC_NONE, true);
        OnNone();
        return;
    }
    UpdateTupletCheck(d);
    // The mirror of the step in OnNoteOnGridChange. With d = 9 and n = 1 the note-on index becomes
    // max(2, 9) = 9, and the other handler then finds two equal grids and ends the exchange.
    int nNoteOn = -1;
    if (IsTripletGrid(n) && !IsTripletGrid(d))
        nNoteOn = std::max(n - 1, d);
    else if (!IsTripletGrid(n) && IsTripletGrid(d))
        nNoteOn = std::max(n + 1, d);
    else if (d > n)
        nNoteOn = d;
    if (nNoteOn < 0)
        return;
    ShowGrid(IDC_NOTE_ON_GRID, nNoteOn);
    OnNoteOnGridChange();
}

void CMidi2ScoreDialog::OnQuantizeMode(UINT)
{
    Ui::CMidi2ScoreDialog* pForm = Form();
    if (pForm == nullptr)
        return;
    // The argument is ignored. Mode 1 pairs note-on with duration, so the rounding choice is
    // enabled there; in mode 0 the second combo is labelled as a note-off grid.
    m_nQuantizeMode = pForm->radioButton5->isChecked() ? 1 : 0;
    EnableControl(IDC_SHORTEN, m_nQuantizeMode == 1);
    CString strLabel;
    strLabel.LoadString(m_nQuantizeMode == 0 ? IDS_MIDI_TO_SCORE_NOTE_OFF : IDS_MIDI_TO_SCORE_NOTE_DURATION);
    SetDlgItemText(IDC_SECOND_LABEL, strLabel);
}

void CMidi2ScoreDialog::OnDurationMode(UINT)
{
    Ui::CMidi2ScoreDialog* pForm = Form();
    if (pForm == nullptr)
        return;
    m_nDurationMode = pForm->radioButton6->isChecked() ? 0 : pForm->radioButton7->isChecked() ? 1 : 2;
}

} // namespace qv
