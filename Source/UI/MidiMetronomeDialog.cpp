/*
 * Edits the metronome settings on a working copy: the constructor loads the application properties
 * into members, the signal handlers keep those members in step with the controls, and OnOK writes
 * them all back. Plain values travel by data exchange, while port and pitches travel as item data
 * of their lists, because a row there is not the value itself. Port and channel together decide
 * whether the pitch lists show drum names, so a change of either refills both lists. Closing
 * without OK leaves the properties as they were.
 */
#include "UI/MidiMetronomeDialog.h"

#include "Ids/PropertyIds.h"
#include "MIDI/MidiChannelMap.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Score/ApplicationProperty.h"
#include "Score/InstrumentNames.h"

#include "ui_MidiMetronomeDialog.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace qv {

namespace {

// The recording mode in which GetRecordLeadInMeasures gives no lead-in.
constexpr int kStepRecording = 2;
constexpr int kKeyCount = 128;

// The list runs from the highest key down, so the row is 127 minus the key: key 127 is row 0 and
// key 42 is row 85. Signals are blocked so that selecting a row from code does not run the pitch
// handlers. A key outside 0 to 127 leaves the selection as it is.
void SelectKey(QComboBox* pCombo, int nKey)
{
    const QSignalBlocker blocker(pCombo);
    if (nKey >= 0 && nKey < kKeyCount)
        pCombo->setCurrentIndex(kKeyCount - 1 - nKey);
}

} // namespace

// Synchro start wins over the stored measures, which default to 2. The dialog's constructor calls
// this with mode 0, which skips the step test, so the dialog opens with a lead-in of 0 whenever
// synchro start is on.
int GetRecordLeadInMeasures(int nMode)
{
    if (nMode == kStepRecording || ApplicationBoolProperty(PROP_METRONOME_SYNCHRO_START, false))
        return 0;
    return ApplicationIntProperty(PROP_METRONOME_LEAD_IN, 2);
}

// Each value has a default for a property that was never stored. The channel counts from 0, so the
// default 9 is the one shown as 10. Switches are held as 0 or 1 because the check box exchange
// works on ints. Step mode has no property and starts off.
CMidiMetronomeDialog::CMidiMetronomeDialog(CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd)
    , m_nMetronome(ApplicationBoolProperty(PROP_METRONOME_ON, true) ? 1 : 0)
    , m_nPrimaryOn(ApplicationBoolProperty(PROP_METRONOME_PRIMARY_ON, true) ? 1 : 0)
    , m_nSecondaryOn(ApplicationBoolProperty(PROP_METRONOME_SECONDARY_ON, true) ? 1 : 0)
    , m_nSynchro(ApplicationBoolProperty(PROP_METRONOME_SYNCHRO_START, false) ? 1 : 0)
    , m_nLeadIn(GetRecordLeadInMeasures(0))
    , m_nPrimaryVolume(ApplicationIntProperty(PROP_METRONOME_PRIMARY_VOLUME, 120))
    , m_nSecondaryVolume(ApplicationIntProperty(PROP_METRONOME_SECONDARY_VOLUME, 90))
    , m_nChannel(ApplicationIntProperty(PROP_METRONOME_CHANNEL, 9))
    , m_nPort(ApplicationIntProperty(PROP_METRONOME_PORT, 0))
    , m_nPrimaryPitch(ApplicationIntProperty(PROP_METRONOME_PRIMARY_PITCH, 42))
    , m_nSecondaryPitch(ApplicationIntProperty(PROP_METRONOME_SECONDARY_PITCH, 42))
{
    RegisterFormFactory<Ui::CMidiMetronomeDialog>([this](Ui::CMidiMetronomeDialog& ui, QVQtDialog*) {
        // The channels are added before the signals are connected: the first item added makes row
        // 0 current, and with the connection in place that could overwrite the loaded channel with
        // 0.
        for (int i = 1; i <= 16; ++i)
            ui.comboBoxMIDIChannel->addItem(QString::number(i));
        SetControlID(ui.checkBoxMetronome, IDC_METRONOME, 0);
        SetControlID(ui.checkBoxSynchro, IDC_SYNCHRO, 0);
        SetControlID(ui.checkBoxStep, IDC_STEP, 0);
        SetControlID(ui.comboBoxMIDIPort, IDC_PORT, 0);
        SetControlID(ui.comboBoxMIDIChannel, IDC_CHANNEL, 0);
        SetControlID(ui.checkBoxPrimaryBeat, IDC_PRIMARY_ON, 0);
        SetControlID(ui.comboBoxPrimaryPitch, IDC_PRIMARY_PITCH, 0);
        SetControlID(ui.checkBoxSecondaryBeat, IDC_SECONDARY_ON, 0);
        SetControlID(ui.comboBoxSecondaryPitch, IDC_SECONDARY_PITCH, 0);
        // Each spin box gets two IDs, one for the spin itself, which the control wrappers bind to,
        // and one for its inner edit, from which the number is exchanged.
        for (const auto& [pSpin, nSpin, nEdit] :
             {std::tuple{ui.spinBoxLeadInMeas, IDC_LEAD_IN_SPIN, IDC_LEAD_IN_EDIT},
              std::tuple{ui.spinBoxPrimaryVolume, IDC_PRIMARY_VOLUME_SPIN, IDC_PRIMARY_VOLUME_EDIT},
              std::tuple{ui.spinBoxSecondaryVolume, IDC_SECONDARY_VOLUME_SPIN, IDC_SECONDARY_VOLUME_EDIT}}) {
            SetControlID(pSpin, nSpin, 0);
            SetControlID(pSpin->GetBuddyEdit(), nEdit, 0);
        }
        // The check boxes use clicked, which setChecked does not emit. OnMetronome and OnStep can
        // therefore clear each other's box without calling each other.
        QObject::connect(ui.checkBoxMetronome, &QCheckBox::clicked, this, [this] { OnMetronome(); });
        QObject::connect(ui.checkBoxSynchro, &QCheckBox::clicked, this, [this] { OnSynchro(); });
        QObject::connect(ui.checkBoxStep, &QCheckBox::clicked, this, [this] { OnStep(); });
        QObject::connect(ui.comboBoxMIDIPort, &QComboBox::currentIndexChanged, this, [this] { OnPortChange(); });
        QObject::connect(ui.comboBoxMIDIChannel, &QComboBox::currentIndexChanged, this, [this] { OnChannelChange(); });
        QObject::connect(ui.comboBoxPrimaryPitch, &QComboBox::currentIndexChanged, this,
                         [this] { OnPrimaryPitchChange(); });
        QObject::connect(ui.comboBoxSecondaryPitch, &QComboBox::currentIndexChanged, this,
                         [this] { OnSecondaryPitchChange(); });
        QObject::connect(ui.spinBoxLeadInMeas, &QSpinBox::valueChanged, this, [this](int nValue) {
            m_nLeadIn = nValue;
            // A lead-in counts measures from the start: no waiting for a message.
            if (nValue != 0) {
                m_nSynchro = 0;
                // The box has to be cleared along with the member, or the data exchange on OK
                // would read the old tick back into m_nSynchro.
                if (Ui::CMidiMetronomeDialog* pForm = Form())
                    pForm->checkBoxSynchro->setChecked(false);
            }
        });
        QObject::connect(ui.spinBoxSecondaryVolume, &QSpinBox::valueChanged, this,
                         [this](int nValue) { m_nSecondaryVolume = nValue; });
        QObject::connect(ui.spinBoxPrimaryVolume, &QSpinBox::valueChanged, this,
                         [this](int nValue) { m_nPrimaryVolume = nValue; });
    });
}

CMidiMetronomeDialog::~CMidiMetronomeDialog()
{
    // The spins' wrappers go while the dialog's window still exists.
    DestroyWindow();
}

// Null while there is no dialog widget, so callers test the result before they touch a control.
Ui::CMidiMetronomeDialog* CMidiMetronomeDialog::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CMidiMetronomeDialog>() : nullptr;
}

// Port and pitches are missing here on purpose of their storage: they are item data, which
// OnInitDialog and OnOK handle through SelectedData. The channel can go by index because rows 0 to
// 15 are the channel numbers themselves.
void CMidiMetronomeDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LEAD_IN_SPIN, m_spinLeadIn);
    DDX_Control(pDX, IDC_PRIMARY_VOLUME_SPIN, m_spinPrimaryVolume);
    DDX_Control(pDX, IDC_SECONDARY_VOLUME_SPIN, m_spinSecondaryVolume);
    DDX_Check(pDX, IDC_METRONOME, m_nMetronome);
    DDX_Check(pDX, IDC_PRIMARY_ON, m_nPrimaryOn);
    DDX_Check(pDX, IDC_SECONDARY_ON, m_nSecondaryOn);
    DDX_Check(pDX, IDC_SYNCHRO, m_nSynchro);
    DDX_Check(pDX, IDC_STEP, m_nStep);
    DDX_TextInt(pDX, IDC_LEAD_IN_EDIT, m_nLeadIn);
    DDX_TextInt(pDX, IDC_PRIMARY_VOLUME_EDIT, m_nPrimaryVolume);
    DDX_TextInt(pDX, IDC_SECONDARY_VOLUME_EDIT, m_nSecondaryVolume);
    DDX_CBIndex(pDX, IDC_CHANNEL, m_nChannel);
}

BOOL CMidiMetronomeDialog::OnInitDialog()
{
    // A stored channel outside 1-16 shows channel 10, the drum channel.
    if (m_nChannel < 0 || m_nChannel > 15)
        m_nChannel = 9;
    // The base call transfers the members to the controls and binds the spin wrappers. The channel
    // must be corrected before it, and the buddies can be set only after it.
    CDialog::OnInitDialog();
    for (const auto& [pSpin, nEdit] :
         {std::pair{&m_spinLeadIn, IDC_LEAD_IN_EDIT}, std::pair{&m_spinPrimaryVolume, IDC_PRIMARY_VOLUME_EDIT},
          std::pair{&m_spinSecondaryVolume, IDC_SECONDARY_VOLUME_EDIT}})
        pSpin->SetBuddy(GetDlgItem(nEdit));
    Ui::CMidiMetronomeDialog* pForm = Form();
    if (pForm == nullptr)
        return TRUE;
    // The selected output ports but the mapper, by letter as the device
    // dialog names them.
    QComboBox* pPorts = pForm->comboBoxMIDIPort;
    {
        // Clearing and filling would otherwise run OnPortChange, which would replace m_nPort with
        // the first port added before findData below looks for the stored one.
        const QSignalBlocker blocker(pPorts);
        pPorts->clear();
        const CMidiChannelMap* pMap = GetMidiChannelMap();
        for (const CMidiPortInfo& port : pMap->GetPorts()) {
            // The letter is the port number counted from A: 64 + 1 is "A", 64 + 2 is "B". The
            // number itself goes along as item data, since ports left out of the list make row and
            // number differ.
            if (port.GetIndex() >= 0 && port.IsSelectedIn(pMap->GetSelectedPorts()))
                pPorts->addItem(QString(QChar(64 + port.GetPortNumber())), port.GetPortNumber());
        }
        // A stored port that is not listed gives -1 and falls back to the first row.
        const int nStored = pPorts->findData(m_nPort);
        pPorts->setCurrentIndex(nStored >= 0 ? nStored : 0);
    }
    // Without a listed port the stored one is kept.
    m_nPort = SelectedData(pPorts, m_nPort);
    // Comes last because the choice of drum names depends on the port settled just above.
    FillPitchLists();
    return TRUE;
}

// Without a current row, as in an empty list, currentData is invalid and the caller's present
// value survives.
int CMidiMetronomeDialog::SelectedData(const QComboBox* pCombo, int nDefault)
{
    const QVariant data = pCombo != nullptr ? pCombo->currentData() : QVariant();
    return data.isValid() ? data.toInt() : nDefault;
}

// Refills both pitch lists for the current port and channel and selects each pitch again. It is
// called once on opening and then after each port or channel change.
void CMidiMetronomeDialog::FillPitchLists()
{
    Ui::CMidiMetronomeDialog* pForm = Form();
    if (pForm == nullptr)
        return;
    // The port's entry sits at its number in the list (the mapper first):
    // without a listed port the mapper decides.
    const std::vector<CMidiPortInfo>& ports = GetMidiChannelMap()->GetPorts();
    // A negative port becomes a huge size_t, so the single bounds test below rejects it as well as
    // one past the end. The lists then show no drum names.
    const size_t nEntry = size_t(pForm->comboBoxMIDIPort->count() > 0 ? m_nPort : 0);
    const bool bDrums = nEntry < ports.size() && ports[nEntry].IsDrumChannel(m_nChannel);
    // The pairs copy both pitches before either list is refilled, so the key selected again is the
    // old one even if filling a list runs a pitch handler.
    for (const auto& [pCombo, nPitch] :
         {std::pair{pForm->comboBoxPrimaryPitch, m_nPrimaryPitch}, std::pair{pForm->comboBoxSecondaryPitch, m_nSecondaryPitch}}) {
        FillKeyNameCombo(pCombo, bDrums, BANK_GENERAL_MIDI_DRUMS);
        SelectKey(pCombo, nPitch);
    }
}

// The row is the channel counted from 0: choosing "10" stores 9. The pitch lists follow, since the
// new channel may switch between drum names and note names.
void CMidiMetronomeDialog::OnChannelChange()
{
    if (Ui::CMidiMetronomeDialog* pForm = Form())
        m_nChannel = pForm->comboBoxMIDIChannel->currentIndex();
    FillPitchLists();
}

// Takes the port number from the item data, not from the row, before the pitch lists are rebuilt
// for it.
void CMidiMetronomeDialog::OnPortChange()
{
    if (Ui::CMidiMetronomeDialog* pForm = Form())
        m_nPort = SelectedData(pForm->comboBoxMIDIPort, m_nPort);
    FillPitchLists();
}

void CMidiMetronomeDialog::OnPrimaryPitchChange()
{
    if (Ui::CMidiMetronomeDialog* pForm = Form())
        m_nPrimaryPitch = SelectedData(pForm->comboBoxPrimaryPitch, m_nPrimaryPitch);
}

void CMidiMetronomeDialog::OnSecondaryPitchChange()
{
    if (Ui::CMidiMetronomeDialog* pForm = Form())
        m_nSecondaryPitch = SelectedData(pForm->comboBoxSecondaryPitch, m_nSecondaryPitch);
}

// Metronome and step mode exclude each other, but both may be off: ticking one clears the other,
// while unticking one leaves the other alone.
void CMidiMetronomeDialog::OnMetronome()
{
    Ui::CMidiMetronomeDialog* pForm = Form();
    if (pForm == nullptr)
        return;
    m_nMetronome = pForm->checkBoxMetronome->isChecked() ? 1 : 0;
    if (m_nMetronome != 0) {
        m_nStep = 0;
        pForm->checkBoxStep->setChecked(false);
    }
}

// The mirror of OnMetronome. Member and box are changed together, so the data exchange on OK finds
// them in agreement.
void CMidiMetronomeDialog::OnStep()
{
    Ui::CMidiMetronomeDialog* pForm = Form();
    if (pForm == nullptr)
        return;
    m_nStep = pForm->checkBoxStep->isChecked() ? 1 : 0;
    if (m_nStep != 0) {
        m_nMetronome = 0;
        pForm->checkBoxMetronome->setChecked(false);
    }
}

void CMidiMetronomeDialog::OnSynchro()
{
    if (Ui::CMidiMetronomeDialog* pForm = Form())
        m_nSynchro = pForm->checkBoxSynchro->isChecked() ? 1 : 0;
}

// A failed transfer leaves the dialog open with nothing stored. After a good one the three values
// held as item data are read again from their lists, because the exchange does not cover them.
void CMidiMetronomeDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (Ui::CMidiMetronomeDialog* pForm = Form()) {
        m_nPort = SelectedData(pForm->comboBoxMIDIPort, m_nPort);
        m_nPrimaryPitch = SelectedData(pForm->comboBoxPrimaryPitch, m_nPrimaryPitch);
        m_nSecondaryPitch = SelectedData(pForm->comboBoxSecondaryPitch, m_nSecondaryPitch);
    }
    SetApplicationBoolProperty(PROP_METRONOME_ON, m_nMetronome != 0);
    SetApplicationBoolProperty(PROP_METRONOME_PRIMARY_ON, m_nPrimaryOn != 0);
    SetApplicationBoolProperty(PROP_METRONOME_SECONDARY_ON, m_nSecondaryOn != 0);
    SetApplicationBoolProperty(PROP_METRONOME_SYNCHRO_START, m_nSynchro != 0);
    SetApplicationIntProperty(PROP_METRONOME_LEAD_IN, m_nLeadIn);
    SetApplicationIntProperty(PROP_METRONOME_PRIMARY_VOLUME, m_nPrimaryVolume);
    SetApplicationIntProperty(PROP_METRONOME_SECONDARY_VOLUME, m_nSecondaryVolume);
    SetApplicationIntProperty(PROP_METRONOME_PRIMARY_PITCH, m_nPrimaryPitch);
    SetApplicationIntProperty(PROP_METRONOME_SECONDARY_PITCH, m_nSecondaryPitch);
    SetApplicationIntProperty(PROP_METRONOME_CHANNEL, m_nChannel);
    SetApplicationIntProperty(PROP_METRONOME_PORT, m_nPort);
    // The base closes the dialog, so it is called only when every property has been written.
    CDialog::OnOK();
}

} // namespace qv
