/*
 * Ties one row of channel controls to one instrument on one MIDI track, showing the model's values
 * and writing the user's edits back. Create places and fills the widgets and gives the strip its
 * container, through which it reaches the model; before that, edits have no effect. ConnectSignals
 * sends the widgets' signals to OnControl, which changes the model, through a transaction where
 * one records the step, and then has the affected strips read their values again through Refresh.
 * The strips are linked in one static list, so a solo on one row can reach the others. The track
 * is kept as indices and the instrument as a pointer that is checked against the track before use.
 */
#include "UI/Consoles/TrackStrip.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "UI/ScoreWindowDoc.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Score/ApplicationProperty.h"
#include "Score/ControlChunk.h"
#include "Score/InstrumentNames.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Measure.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/OpMidiValue.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "UI/Consoles/MidiConsoleChannels.h"
#include "UI/StyledComboBox.h"
#include "UI/Theme.h"

#include "ui_TrackStrip.h"

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QColorDialog>

#include <algorithm>
#include <map>

namespace qv {

namespace {

constexpr int kControllerVolume = 7;
constexpr int kControllerPan = 10;
// The MIDI status of a control change with its channel bits left at 0; a new event gets its
// instrument from the operation that follows the insertion.
constexpr int kStatusControl = 0xB0;
// "Changing of voice color is available only when current color mode is Part/Color."
constexpr UINT kVoiceColourNotAvailable = 126;
// The pictures of the lock, mute and solo boxes, and of the strips' faders.
constexpr int kCheckBoxIcon = 647968;

// Head of the doubly linked list of all living strips. The constructor links a strip in and the
// destructor takes it out, with no lock, so both belong on one thread.
CTrPlayCtrls* s_pFirstStrip = nullptr;

// The colour a channel is shown in where its staff's template gives none.
constexpr COLORREF kChannelColors[16] = {
    0x3C3CDC, 0x2A8CE8, 0x1EB4D2, 0x3CB43C, 0x8CB428, 0xB4A01E, 0xC8781E, 0xC84646,
    0xA03CB4, 0x7846C8, 0x5A5A5A, 0x3C78A0, 0x5AA05A, 0xA0785A, 0x785AA0, 0x969632,
};

// A widget that swallows the mouse and keys: the lock only shows.
class CSwallowInput : public QObject {
public:
    using QObject::QObject;
    // Returning true keeps the event from the watched widget. Everything not listed, painting
    // included, passes with false, so the box still draws its state.
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            pEvent->accept();
            return true;
        default:
            return false;
        }
    }
};

// Gives 0 without a theme. Create uses state 0 for the normal picture, 1 for hovering, 2 for
// pressed and 3 for disabled.
int CommandIcon(int nCommand, int nState)
{
    CTheme* pTheme = GetTheme();
    return pTheme != nullptr ? pTheme->GetCommandIconForState(nCommand, nState, 0, false) : 0;
}

// A list can hold instruments that have no events; this test leaves them out when channels are
// silenced or a solo is turned into mutes.
bool IsInUse(const CMidiInstrument* pInstrument)
{
    return pInstrument->GetEventCount() > 0;
}

// Every instrument of the list on the instrument's port and channel.
template <typename F>
void ForSameChannel(CMidiInstrument* pInstrument, F&& action)
{
    CMidiInstrumentList* pList = pInstrument->GetList();
    // An instrument without a list stands alone here, even if another one in the model shares its
    // channel. Mutes need the wider reach and go through SetChannelMute with ModelInstruments
    // instead.
    if (pList == nullptr) {
        action(pInstrument);
        return;
    }
    for (CMidiInstrument* pOther : pList->GetInstruments())
        if (pOther->IsSameChannel(pInstrument))
            action(pOther);
}

// Every instrument the model's tracks play through (and those of its list).
std::vector<CMidiInstrument*> ModelInstruments(CMidi* pMidi)
{
    std::vector<CMidiInstrument*> instruments;
    if (pMidi == nullptr)
        return instruments;
    // Drops null and repeated instruments while keeping the order of discovery: a list of A and B
    // and a track that plays B and C give A, B, C.
    auto add = [&instruments](CMidiInstrument* pInstrument) {
        if (pInstrument != nullptr && std::find(instruments.begin(), instruments.end(), pInstrument) == instruments.end())
            instruments.push_back(pInstrument);
    };
    if (CMidiInstrumentList* pList = pMidi->GetInstrumentList())
        for (CMidiInstrument* pInstrument : pList->GetInstruments())
            add(pInstrument);
    for (CMidiTrack* pTrack = pMidi->GetFirstTrack(); pTrack != nullptr; pTrack = pMidi->GetNextTrack(pTrack))
        for (const auto& [pInstrument, nUses] : pTrack->GetUseCounts())
            if (nUses > 0)
                add(pInstrument);
    return instruments;
}

// The instruments' own mutes from before the solo of a model without list.
std::map<CMidiInstrument*, bool>& SavedMutes()
{
    static std::map<CMidiInstrument*, bool> s_mutes;
    return s_mutes;
}

// The instrument that plays solo: its list's, else the one marked solo.
CMidiInstrument* SoloOf(CMidi* pMidi)
{
    // For a model with a list the list's answer is final, even when it is null; the single marks
    // are searched just for models without one.
    if (pMidi != nullptr && pMidi->GetInstrumentList() != nullptr)
        return pMidi->GetInstrumentList()->GetSolo();
    for (CMidiInstrument* pInstrument : ModelInstruments(pMidi))
        if (pInstrument->IsSolo())
            return pInstrument;
    return nullptr;
}

void ClearSolo(CMidi* pMidi)
{
    // Solo can be kept in the list or as a mark on an instrument, and SoloOf reads either one, so
    // both are cleared here.
    if (pMidi != nullptr && pMidi->GetInstrumentList() != nullptr)
        pMidi->GetInstrumentList()->SetSolo(nullptr);
    for (CMidiInstrument* pInstrument : ModelInstruments(pMidi))
        if (pInstrument->IsSolo())
            pInstrument->SetSolo(false);
    SavedMutes().clear();
}

// Instruments on one port and channel share their mute.
void SetChannelMute(const std::vector<CMidiInstrument*>& instruments, CMidiInstrument* pInstrument, bool bMute)
{
    // Set directly first, so that the instrument gets the mute even if the vector does not contain
    // it.
    pInstrument->SetMute(bMute);
    for (CMidiInstrument* pOther : instruments)
        if (pOther->IsSameChannel(pInstrument))
            pOther->SetMute(bMute);
}

// A muted instrument's channel falls silent at once.
void SilenceInstrument(const CMidiInstrument* pInstrument)
{
    // The pedal goes up first: a synthesizer that holds the sustain pedal may keep notes sounding
    // after an all notes off until the pedal is released.
    pInstrument->SendSustainOff();
    pInstrument->SendAllNotesOff();
}


// A coarse controller value as the model keeps controllers 0-31 (14 bits).
int ControllerWord(int nValue)
{
    // The seven bits become the upper half of the 14-bit word and the lower half stays 0: 100
    // becomes 12800 and 127 becomes 16256. Higher bits of the argument are cut off, not clamped.
    return (nValue & 0x7F) << 7;
}

// The staff's controller mark of the voice at the start of its first measure.
CControlEvChunk* FindStartControlMark(CMeasure* pMeasure, int nVoice, int nController)
{
    // Index 0 is the one entry of a mark that is compared, and the first mark that fits in time,
    // voice and controller is taken.
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        auto* pMark = dynamic_cast<CControlEvChunk*>(pChunk);
        if (pMark != nullptr && pMark->GetControlTime(0) == 0 && pMark->GetControlVoice(0) == nVoice &&
            pMark->GetController(0) == nController)
            return pMark;
    }
    return nullptr;
}

CMidiControlEvent* FindStartController(const CMidiMeasure* pMeasure, const CMidiInstrument* pInstrument, int nController)
{
    for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
        // Stops at the first event after the start, which relies on the events being in time
        // order. The nominal offset decides, and one of 0 or less still counts as the start.
        if (pEvent->GetNominalTimeOffset() > 0)
            break;
        auto* pControl = dynamic_cast<CMidiControlEvent*>(pEvent);
        if (pControl != nullptr && pControl->GetController() == nController && pControl->GetInstrument() == pInstrument)
            return pControl;
    }
    return nullptr;
}

// The instrument's controller at tick 0 of every track it plays in, so that
// the value is what playback from the start sends and what the file keeps:
// a score keeps it as a controller mark at the start of the voice's staff,
// a MIDI file as an event of each track. One undo step; false when the
// model has no document or transaction to record it.
bool WriteStartController(CMidi* pMidi, CMidiInstrument* pInstrument, int nController, int nValue)
{
    // False means that nothing was begun or changed, and callers use it to give up the edit. True
    // means the step was recorded, not that a value was written: a staff without a first measure,
    // or an instrument no track plays, also ends in true.
    IScoreDocument* pDocument = pMidi != nullptr ? pMidi->GetDocument() : nullptr;
    CTransaction* pTransaction = pDocument != nullptr ? pDocument->GetTransaction() : nullptr;
    if (pInstrument == nullptr || pTransaction == nullptr)
        return false;
    const int nWord = ControllerWord(nValue);
    // In OnSolo this pair of Begin and End runs inside one that is already open, so that all the
    // channels it writes share one step. No path between here and End returns early.
    pTransaction->Begin(IDS_UNDO_CHANGE_CONTROLLER);
    if (CStaff* pStaff = pInstrument->GetStaff()) {
        if (CMeasure* pFirst = pStaff->GetMeasure(0)) {
            const int nVoice = pInstrument->GetVoice();
            // A mark already at the start has its value changed, so repeated edits of a fader do
            // not pile up marks at time 0.
            if (CControlEvChunk* pMark = FindStartControlMark(pFirst, nVoice, nController))
                pMark->SetValueUndoable(pTransaction, 0, nWord);
            else
                pTransaction->InsertControlEvent(pFirst, pTransaction->NewObjectId(), 0, nVoice, nController, nWord);
        }
    } else {
        for (CMidiTrack* pTrack = pMidi->GetFirstTrack(); pTrack != nullptr; pTrack = pMidi->GetNextTrack(pTrack)) {
            CMidiMeasure* pFirst = pTrack->GetFirstMeasure();
            // Without this test each track of the file would get a controller event for an
            // instrument it does not play.
            if (pFirst == nullptr || pTrack->GetInstrumentUseCount(pInstrument) == 0)
                continue;
            CMidiControlEvent* pEvent = FindStartController(pFirst, pInstrument, nController);
            if (pEvent == nullptr) {
                const int nId = int(pTransaction->NewObjectId());
                // The operation makes the event inside the model, so it is fetched again by the id
                // given to it. If the insertion fails, pEvent stays null and the change below is
                // skipped.
                if (pTransaction->Execute(new COpMidiEventIns(pFirst, nId, 0, kStatusControl, nController)))
                    pEvent = dynamic_cast<CMidiControlEvent*>(pFirst->FindEventById(nId));
            }
            // An event found at the start already belongs to the instrument, so there the value
            // decides; a new one may need both the value and the instrument. When both fit, no
            // operation is recorded.
            if (pEvent != nullptr && (pEvent->GetControlValue() != nWord || pEvent->GetInstrument() != pInstrument))
                pTransaction->Execute(new COpMidiControlChg(pEvent, nController, nWord, pInstrument->GetId()));
        }
    }
    pTransaction->End();
    return true;
}

} // namespace

// Builds the widgets in a holder that is not shown; Create then moves the ones it needs into the
// grid of the channels widget.
CTrPlayCtrls::CTrPlayCtrls(int nRow, QVQtMidiConsoleChannelsWidget* pChannels)
    : m_pHolder(std::make_unique<QWidget>())
    , m_pUi(std::make_unique<Ui::CTrPlayCtrls>())
    , m_pChannels(pChannels)
    , m_nRow(nRow)
{
    // New strips go to the front of the list, so AllStrips returns the newest first.
    m_pNext = s_pFirstStrip;
    if (s_pFirstStrip != nullptr)
        s_pFirstStrip->m_pPrevious = this;
    s_pFirstStrip = this;

    m_pUi->setupUi(m_pHolder.get());
    Ui::CTrPlayCtrls& ui = *m_pUi;
    ui.cbPartName->lineEdit()->setStyleSheet("QLineEdit { background: transparent; }");
    for (QVQtStyledComboBox* pCombo : {ui.cbChan, ui.cbPort, ui.cbTransp, ui.cbInstrument})
        pCombo->SetShowArrow(false);
    const std::pair<QWidget*, int> ids[] = {
        {ui.labelTrack, 21200},     {ui.btnVoice, 21201},     {ui.labelPartName, 21202}, {ui.lineEditPartName, 21203},
        {ui.cbPartName, 21204},     {ui.cbChan, 21205},       {ui.cbPort, 21206},        {ui.checkBoxLock, 21207},
        {ui.cbInstrument, 21208},   {ui.checkBoxMute, 21209}, {ui.checkBoxSolo, 21210},  {ui.sliderVolume, 21211},
        {ui.labelVolume, 21212},    {ui.sliderPan, 21213},    {ui.labelPan, 21214},      {ui.cbTransp, 21215},
    };
    for (const auto& [pWidget, nId] : ids)
        CWnd::SetControlID(pWidget, nId, 0);
    // The filter is a child of the box and is deleted with it.
    ui.checkBoxLock->installEventFilter(new CSwallowInput(ui.checkBoxLock));
    m_voice.Attach(ui.btnVoice);
    m_lock.Attach(ui.checkBoxLock);
    m_mute.Attach(ui.checkBoxMute);
    m_solo.Attach(ui.checkBoxSolo);
    m_volumeBar.Attach(ui.sliderVolume);
    m_panBar.Attach(ui.sliderPan);
    // The label stays hidden but keeps a job: its text is the name last taken from the track, and
    // OnControl compares typed names with it to tell a real change from an echo.
    ui.labelPartName->hide();
}

CTrPlayCtrls::~CTrPlayCtrls()
{
    // A strip without a predecessor is the head, so the head moves on to the next one; otherwise
    // the neighbours are joined around it.
    if (m_pPrevious != nullptr)
        m_pPrevious->m_pNext = m_pNext;
    else if (s_pFirstStrip == this)
        s_pFirstStrip = m_pNext;
    if (m_pNext != nullptr)
        m_pNext->m_pPrevious = m_pPrevious;
    // The wrappers let go of the widgets before the widgets go.
    for (CWnd* pWrapper : std::initializer_list<CWnd*>{&m_voice, &m_lock, &m_mute, &m_solo, &m_volumeBar, &m_panBar})
        pWrapper->Detach();
    Ui::CTrPlayCtrls& ui = *m_pUi;
    // Deleted by hand because the cells put into the grid need not belong to the holder any more.
    // A deleted QWidget leaves its parent, so neither the grid nor the holder deletes it a second
    // time.
    const std::initializer_list<QWidget*> widgets = {
        ui.labelTrack,   ui.btnVoice,     ui.labelPartName, ui.lineEditPartName, ui.cbPartName, ui.cbChan,
        ui.cbPort,       ui.checkBoxLock, ui.cbInstrument,  ui.checkBoxMute,     ui.checkBoxSolo, ui.widgetVolume,
        ui.widgetPanorama, ui.cbTransp};
    for (QWidget* pWidget : widgets)
        delete pWidget;
}

std::vector<CTrPlayCtrls*> CTrPlayCtrls::AllStrips()
{
    // The result is a copy of the links at this moment; a strip destroyed later leaves a dangling
    // pointer in it.
    std::vector<CTrPlayCtrls*> strips;
    for (CTrPlayCtrls* p = s_pFirstStrip; p != nullptr; p = p->m_pNext)
        strips.push_back(p);
    return strips;
}

CMidi* CTrPlayCtrls::GetMidi() const
{
    return m_pContainer != nullptr ? m_pContainer->GetMidi() : nullptr;
}

void CTrPlayCtrls::Forget()
{
    // With both indices at -1 GetTrack returns null, so Refresh and OnControl do nothing until
    // Create binds the strip again. The instrument pointer is dropped without being followed.
    m_nPart = m_nTrack = -1;
    m_pInstrument = nullptr;
}

CMidiTrack* CTrPlayCtrls::GetTrack() const
{
    // Found anew on each call from the part and track numbers, so no track pointer is held across
    // edits. The result is null without a model, after Forget, or when the part no longer has that
    // many tracks. If other tracks moved into this place, the test in GetInstrument decides
    // whether the strip still fits.
    CMidi* pMidi = GetMidi();
    CMidiPart* pPart = pMidi != nullptr && m_nPart >= 0 ? pMidi->GetPart(m_nPart) : nullptr;
    return pPart != nullptr && m_nTrack >= 0 && m_nTrack < pPart->GetTrackCount() ? pPart->GetTrack(m_nTrack) : nullptr;
}

CMidiInstrument* CTrPlayCtrls::GetInstrument() const
{
    // Compared as a key only: an instrument the track no longer uses may be gone.
    const CMidiTrack* pTrack = GetTrack();
    if (pTrack == nullptr || m_pInstrument == nullptr)
        return nullptr;
    const auto& uses = pTrack->GetUseCounts();
    auto it = uses.find(m_pInstrument);
    // An entry whose count has fallen to 0 is treated like a missing one.
    return it != uses.end() && it->second > 0 ? m_pInstrument : nullptr;
}

void CTrPlayCtrls::Create(int nIdBase, CTrPlDlg* pContainer, CMidiTrack* pTrack, CMidiInstrument* pInstrument)
{
    // The container comes first, since GetMidi reads the model from it and the part number below
    // is looked up in that model.
    m_pContainer = pContainer;
    m_pInstrument = pInstrument;
    CMidi* pModel = GetMidi();
    // A part or track that cannot be found becomes -1, which leaves the strip idle instead of
    // pointing at the first one.
    m_nPart = pModel != nullptr && pTrack != nullptr ? pModel->IndexOfPart(pTrack->GetPart()) : -1;
    m_nTrack = pTrack != nullptr ? pTrack->GetIndex() : -1;
    m_nIdBase = nIdBase;
    Ui::CTrPlayCtrls& ui = *m_pUi;
    CMidi* pMidi = GetMidi();
    const bool bScore = pMidi != nullptr && pMidi->GetScore() != nullptr;

    m_pChannels->InsertRow(m_nRow);
    m_pChannels->AddCell(ui.labelTrack, m_nRow, 0);
    m_pChannels->AddCell(ui.btnVoice, m_nRow, 1);
    // In a score the name is chosen from a box of staff and template names; in a plain MIDI file
    // it is typed freely. The unused one of the two is hidden and stays in the holder. The lock is
    // likewise placed just for a score.
    if (bScore) {
        m_pChannels->AddCell(ui.cbPartName, m_nRow, 2);
        ui.lineEditPartName->hide();
    } else {
        m_pChannels->AddCell(ui.lineEditPartName, m_nRow, 2, Qt::AlignHCenter);
        ui.cbPartName->hide();
    }
    m_pChannels->AddCell(ui.cbChan, m_nRow, 3);
    m_pChannels->AddCell(ui.cbPort, m_nRow, 4);
    if (bScore)
        m_pChannels->AddCell(ui.checkBoxLock, m_nRow, 5);
    else
        ui.checkBoxLock->hide();
    m_pChannels->AddCell(ui.cbInstrument, m_nRow, 6);
    m_pChannels->AddCell(ui.checkBoxMute, m_nRow, 7);
    m_pChannels->AddCell(ui.checkBoxSolo, m_nRow, 8);
    m_pChannels->AddCell(ui.widgetVolume, m_nRow, 9, Qt::AlignLeft);
    m_pChannels->AddCell(ui.widgetPanorama, m_nRow, 10, Qt::AlignLeft);
    m_pChannels->AddCell(ui.cbTransp, m_nRow, 11);

    // An empty combo box selects the first item added to it and would announce that as a user's
    // choice. The blockers last until the end of Create and so cover the final Refresh too. Mute
    // and solo need none, because they are connected to clicked, which setChecked does not emit.
    const QSignalBlocker blockers[] = {QSignalBlocker(ui.cbChan),      QSignalBlocker(ui.cbPort),
                                       QSignalBlocker(ui.cbTransp),    QSignalBlocker(ui.cbInstrument),
                                       QSignalBlocker(ui.cbPartName),  QSignalBlocker(ui.lineEditPartName),
                                       QSignalBlocker(ui.sliderVolume), QSignalBlocker(ui.sliderPan)};
    if (bScore)
        FillPartNames();
    // Item index and channel are the same number, 0 to 15, while the text counts from 1. OnControl
    // and Refresh both depend on that.
    for (int i = 1; i <= 16; ++i)
        ui.cbChan->addItem(QString::asprintf("%2d", i));
    {
        const CMidiChannelMap* pMap = GetMidiChannelMap();
        for (const CMidiPortInfo& port : pMap->GetPorts()) {
            if (port.GetIndex() < 0)
                continue; // the mapper is never offered
            // Port 1 is shown as A and port 2 as B, since 64 comes just before A in the character
            // table. The number itself travels as the item's data, because skipped ports make the
            // index differ from it.
            ui.cbPort->addItem(QString(QChar(64 + port.GetPortNumber())), port.GetPortNumber());
        }
    }
    if (bScore) {
        m_lock.SetNormalAndPressedImages(CommandIcon(kCheckBoxIcon, 0), CommandIcon(kCheckBoxIcon, 2), 0, 0, 0, 0);
        m_lock.SetHoverImages(CommandIcon(kCheckBoxIcon, 1), 0, 0);
        m_lock.SetDisabledImages(CommandIcon(kCheckBoxIcon, 3), 0, 0);
    }
    for (CMCCheckBox* pBox : {&m_mute, &m_solo}) {
        pBox->SetNormalAndPressedImages(CommandIcon(kCheckBoxIcon, 0), CommandIcon(kCheckBoxIcon, 2), 0, 0, 0, 0);
        pBox->SetHoverImages(CommandIcon(kCheckBoxIcon, 1), 0, 0);
        // The mute box has its own picture for the disabled state; the solo box keeps the normal
        // one.
        pBox->SetDisabledImages(CommandIcon(kCheckBoxIcon, pBox == &m_mute ? 3 : 0), 0, 0);
    }
    FillPrograms();
    CTheme* pTheme = GetTheme();
    for (auto [pBridge, pBar] : {std::pair{&m_volume, &m_volumeBar}, std::pair{&m_pan, &m_panBar}}) {
        pBridge->Attach(pBar);
        if (pTheme != nullptr) {
            auto image = [pTheme](int n) { return pTheme->GetSliderImageId(kSliderConsoleChannelFader, n); };
            pBar->SetSliderStyle(image(0), image(2), image(4), image(3), image(5));
        }
        // The range of a MIDI controller's coarse value, for volume and pan alike.
        pBridge->SetScrollRange(0, 127);
    }
    // Runs downwards so that higher transpositions stand higher in the list: 24 has index 0, 0 has
    // index 24 and -24 has index 48.
    for (int t = 24; t >= -24; --t)
        ui.cbTransp->addItem(QString::number(t), t);
    if (QWidget* pFont = m_pChannels) {
        for (QWidget* pWidget : m_pHolder->findChildren<QWidget*>())
            pWidget->setFont(pFont->font());
    }
    // The full range of items fills each control from the model once the lists are there to select
    // from.
    Refresh(kTrack, kTransposition);
}

void CTrPlayCtrls::ConnectSignals()
{
    // The second argument of OnControl matters for the two faders alone, where 4 means that the
    // position is taken as the new value. The other items ignore it.
    Ui::CTrPlayCtrls& ui = *m_pUi;
    connect(ui.btnVoice, &QPushButton::clicked, this, [this] { OnControl(kVoice, 0); });
    connect(ui.lineEditPartName, &QLineEdit::textChanged, this, [this] { OnControl(kNameEdit, 512); });
    connect(ui.cbPartName, &QComboBox::currentTextChanged, this, [this](const QString& strText) {
        if (strText.isEmpty())
            return;
        {
            // The chosen name is copied into the line edit with its signals blocked, or the same
            // change would also arrive as an edit of kNameEdit.
            const QSignalBlocker blocker(m_pUi->lineEditPartName);
            m_pUi->lineEditPartName->setText(strText);
        }
        OnControl(kNameBox, 9);
    });
    connect(ui.cbChan, &QComboBox::currentTextChanged, this, [this] { OnControl(kChannel, 9); });
    connect(ui.cbPort, &QComboBox::currentTextChanged, this, [this] { OnControl(kPort, 9); });
    connect(ui.cbInstrument, &QComboBox::currentTextChanged, this, [this] { OnControl(kProgram, 9); });
    // Mute and solo listen to clicked, so setting their boxes in Refresh does not come back here
    // as a click.
    connect(ui.checkBoxMute, &QCheckBox::clicked, this, [this] { OnControl(kMute, 0); });
    connect(ui.checkBoxSolo, &QCheckBox::clicked, this, [this] { OnControl(kSolo, 0); });
    connect(ui.sliderVolume, &QAbstractSlider::valueChanged, this,
            [this](int nValue) { OnControl(kVolume, 4, nValue, true); });
    connect(ui.sliderPan, &QAbstractSlider::valueChanged, this,
            [this](int nValue) { OnControl(kPan, 4, nValue, true); });
    connect(ui.cbTransp, &QComboBox::currentTextChanged, this, [this] { OnControl(kTransposition, 1); });
}

void CTrPlayCtrls::FillPartNames()
{
    CMidi* pMidi = GetMidi();
    CScore* pScore = pMidi != nullptr ? pMidi->GetScore() : nullptr;
    // Clearing and filling the box changes its current text, so callers block its signals first,
    // as Create and Refresh do.
    QComboBox* pBox = m_pUi->cbPartName;
    pBox->clear();
    if (pScore == nullptr)
        return;
    QStringList names;
    for (int p = 0; p < pScore->GetPartCount(); ++p) {
        const CSystemManager* pManager = pScore->GetPart(p)->GetSystemManager();
        for (int s = 0; s < pManager->GetStaffCount(); ++s) {
            const QString strName = QString::fromUtf8(pManager->GetStaff(s)->GetName().GetString());
            // Staff names are listed once each and come before the templates. A template of the
            // same name is still added below, so a staff called Flute next to a Flute template
            // gives two entries, and a search finds the staff's first.
            if (!strName.isEmpty() && !names.contains(strName))
                names << strName;
        }
    }
    const CInstrumentTemplateSet& templates = pScore->GetInstrumentTemplates();
    // Item order follows the template set, but the place in the box is not a template index,
    // because the staff names come first. ApplyPartName therefore finds the template by its name.
    for (int i = 0; i < templates.GetCount(); ++i)
        names << QString::fromUtf8(templates.GetTemplate(i).name);
    pBox->addItems(names);
}

// Gives the staff the sound that goes with a name and returns the name to store. Templates are
// tried before other staves, both without regard to case: typing violin where a template is called
// Violin returns Violin. A name that fits nothing comes back as typed and leaves the sound alone.
// The caller has to have the transaction open.
CString CTrPlayCtrls::ApplyPartName(CStaff* pStaff, CTransaction* pTransaction, const CString& strName)
{
    CMidi* pMidi = GetMidi();
    CScore* pScore = pMidi != nullptr ? pMidi->GetScore() : nullptr;
    if (pScore == nullptr)
        return strName;
    const CInstrumentTemplateSet& templates = pScore->GetInstrumentTemplates();
    for (int i = 0; i < templates.GetCount(); ++i) {
        const InstrumentTemplate& instrument = templates.GetTemplate(i);
        if (strName.CompareNoCase(instrument.name) != 0)
            continue;
        pStaff->SetTemplateUndoable(pTransaction, i);
        for (int nVoice = 0; nVoice < CStaff::kVoices; ++nVoice) {
            pStaff->SetVoiceInstrumentUndoable(pTransaction, nVoice, instrument.program);
            // The voice may have no instrument, and then just the program change is made for it.
            if (CMidiInstrument* pVoice = pStaff->GetVoiceInstrument(nVoice))
                pVoice->SetTransposition(CMidiInstrument::kFollowTransposition);
        }
        return CString(instrument.name);
    }
    // No template: the first staff that has the name plays the same.
    for (int p = 0; p < pScore->GetPartCount(); ++p) {
        CSystemManager* pManager = pScore->GetPart(p)->GetSystemManager();
        for (int s = 0; s < pManager->GetStaffCount(); ++s) {
            CStaff* pOther = pManager->GetStaff(s);
            const CString strOther = pOther->GetName();
            // The staff itself is skipped, since it may carry the name already and would then be
            // copied onto itself, hiding a later staff with the same name.
            if (pOther == pStaff || strOther.IsEmpty() || strName.CompareNoCase(strOther.GetString()) != 0)
                continue;
            for (int nVoice = 0; nVoice < CStaff::kVoices; ++nVoice) {
                CMidiInstrument* pFrom = pOther->GetVoiceInstrument(nVoice);
                CMidiInstrument* pTo = pStaff->GetVoiceInstrument(nVoice);
                // A voice the other staff has no instrument for keeps its present sound here.
                if (pFrom == nullptr)
                    continue;
                pStaff->SetVoiceInstrumentUndoable(pTransaction, nVoice, pFrom->GetProgram());
                if (pTo != nullptr)
                    pTo->SetTransposition(pFrom->GetTranspositionValue());
            }
            return strName;
        }
    }
    return strName;
}

void CTrPlayCtrls::FillPrograms()
{
    QComboBox* pBox = m_pUi->cbInstrument;
    // Remembered because clear drops the selection, and put back at the end, so that exchanging
    // melodic names for drum names keeps the program number.
    const int nCurrent = pBox->currentIndex();
    pBox->clear();
    // The pointer is followed here without the check of GetInstrument, so callers must know that
    // the instrument still exists. Create has just been given it, and AfterRouting checks it
    // first.
    if (m_pInstrument == nullptr)
        return;
    // General MIDI names serve when no score is there to name its own banks.
    int nMelodic = BANK_GENERAL_MIDI;
    int nDrums = BANK_GENERAL_MIDI;
    if (CMidi* pMidi = GetMidi(); pMidi != nullptr && pMidi->GetScore() != nullptr) {
        nMelodic = pMidi->GetScore()->GetInstrumentTemplates().GetMelodicBank();
        nDrums = pMidi->GetScore()->GetInstrumentTemplates().GetDrumBank();
    }
    const bool bDrums = m_pInstrument->IsPercussion();
    // One entry for each program, so the index in the box is the program number; OnControl stores
    // that index as it is.
    for (int n = 0; n < 128; ++n) {
        const CString strName = bDrums ? GetDrumName(n, nDrums) : GetInstrumentName(n, nMelodic);
        pBox->addItem(QString::fromUtf8(strName.GetString()));
    }
    if (nCurrent != -1)
        pBox->setCurrentIndex(nCurrent);
}

// Reads a run of items from the model into the widgets. It ends at once when the track or the
// instrument is gone, and after that test m_pInstrument can be followed directly. No case returns
// early, so the flag set here is reset at the end.
void CTrPlayCtrls::Refresh(int nFirst, int nLast)
{
    CMidiTrack* pTrack = GetTrack();
    if (pTrack == nullptr || GetInstrument() == nullptr)
        return;
    Ui::CTrPlayCtrls& ui = *m_pUi;
    CMidi* pMidi = GetMidi();
    // While this is set OnControl turns every signal away, which also covers the widgets that have
    // no blocker of their own below.
    m_bRefreshing = true;
    const CMidiChannelMap* pMap = GetMidiChannelMap();
    const QString strName = QString::fromUtf8(pTrack->GetName().GetString());
    // Walks the items by number, so the order of the constants counts: a call with kNameLabel and
    // kNameBox also refreshes what lies between them. Ends outside the known items are cut off.
    for (int nItem = std::max(0, nFirst); nItem <= std::min(int(kTransposition), nLast); ++nItem) {
        switch (nItem) {
        case kTrack:
            // With more than two parts the number alone would not tell the part: the third track
            // of the second part shows as 2:3. Otherwise the track's running number is enough.
            if (pMidi != nullptr && pMidi->GetPartCount() > 2)
                ui.labelTrack->setText(QString("%1:%2").arg(m_nPart + 1).arg(m_nTrack + 1));
            else
                ui.labelTrack->setText(QString::number(pTrack->GetGlobalNumber()));
            break;
        case kVoice: {
            // The channel's colour is the starting point, and the staff's template replaces it
            // when its index is valid and its colour is not 0.
            COLORREF color = kChannelColors[m_pInstrument->GetChannel() & 15];
            if (CStaff* pStaff = m_pInstrument->GetStaff(); pStaff != nullptr && pStaff->GetTemplateSet() != nullptr &&
                                                             pStaff->GetTemplate() >= 0 &&
                                                             pStaff->GetTemplate() < pStaff->GetTemplateSet()->GetCount()) {
                const int nColour = pStaff->GetTemplateSet()->GetTemplate(pStaff->GetTemplate()).colour;
                if (nColour != 0)
                    color = COLORREF(nColour);
            }
            m_voice.SetColor(color);
            m_voice.SetChannel(m_pInstrument->GetChannel());
            break;
        }
        case kNameLabel:
            ui.labelPartName->setText(strName);
            break;
        case kNameEdit:
            if (pMidi == nullptr || pMidi->GetScore() == nullptr) {
                const QSignalBlocker blocker(ui.lineEditPartName);
                // Set just when it differs, because setText moves the cursor to the end. Typing in
                // this field leads back here through OnControl, and the cursor would jump after
                // each letter.
                if (ui.lineEditPartName->text() != strName)
                    ui.lineEditPartName->setText(strName);
            }
            break;
        case kNameBox:
            if (pMidi != nullptr && pMidi->GetScore() != nullptr) {
                const QSignalBlocker blocker(ui.cbPartName);
                FillPartNames();
                // The search ignores case. A name that is neither a staff's nor a template's is
                // shown as plain text in the edit field.
                const int nIndex = ui.cbPartName->findText(strName, Qt::MatchFixedString);
                if (nIndex >= 0)
                    ui.cbPartName->setCurrentIndex(nIndex);
                else
                    ui.cbPartName->setEditText(strName);
            }
            break;
        case kChannel: {
            const QSignalBlocker blocker(ui.cbChan);
            ui.cbChan->setCurrentIndex(m_pInstrument->GetChannel() & 15);
            break;
        }
        case kPort: {
            const QSignalBlocker blocker(ui.cbPort);
            auto* pModel = qobject_cast<QStandardItemModel*>(ui.cbPort->model());
            int nSelect = -1;
            int nLastEnabled = -1;
            for (int i = 0; i < ui.cbPort->count(); ++i) {
                const int nPort = ui.cbPort->itemData(i).toInt();
                // The items count ports from 1 and the selection counts them from 0, hence the
                // step down by one.
                const bool bEnabled = IsPortSelected(nPort - 1, pMap->GetSelectedPorts());
                if (pModel != nullptr && pModel->item(i) != nullptr)
                    pModel->item(i)->setEnabled(bEnabled);
                // An instrument on a port that is switched off shows the nearest enabled port
                // before it, or its own if there is none. With B off, an instrument on B shows A;
                // with A off as well it shows B. This changes the display, not the instrument's
                // port.
                if (nPort == m_pInstrument->GetPort())
                    nSelect = bEnabled ? i : (nLastEnabled >= 0 ? nLastEnabled : i);
                if (bEnabled)
                    nLastEnabled = i;
            }
            if (nSelect >= 0)
                ui.cbPort->setCurrentIndex(nSelect);
            break;
        }
        case kLock:
            ui.checkBoxLock->setChecked(m_pInstrument->IsChannelLocked());
            break;
        case kProgram: {
            const QSignalBlocker blocker(ui.cbInstrument);
            // A program outside the list is shown as its first or last entry; the instrument keeps
            // its value.
            ui.cbInstrument->setCurrentIndex(std::clamp(m_pInstrument->GetProgram(), 0, 127));
            break;
        }
        case kMute:
            ui.checkBoxMute->setChecked(m_pInstrument->IsMuted());
            break;
        case kSolo: {
            const CMidiInstrument* pSolo = SoloOf(pMidi);
            // The solo belongs to the channel: every strip on the solo instrument's port and
            // channel shows it, not just the one that was clicked.
            ui.checkBoxSolo->setChecked(pSolo != nullptr && m_pInstrument->IsSameChannel(pSolo));
            break;
        }
        case kVolume: {
            const QSignalBlocker blocker(ui.sliderVolume);
            m_volume.SetScrollPos(m_pInstrument->GetVolume());
            break;
        }
        case kVolumeText:
            ui.labelVolume->setText(QString::number(m_pInstrument->GetVolume()));
            break;
        case kPan: {
            const QSignalBlocker blocker(ui.sliderPan);
            m_pan.SetScrollPos(m_pInstrument->GetPan());
            break;
        }
        case kPanText:
            // Pan is shown around the middle: 64 reads 0, 0 reads -64 and 127 reads 63.
            ui.labelPan->setText(QString::number(m_pInstrument->GetPan() - 64));
            break;
        case kTransposition: {
            const QSignalBlocker blocker(ui.cbTransp);
            // The match is made on the item's data. A transposition beyond 24 either way finds no
            // item and leaves the selection as it was.
            for (int i = 0; i < ui.cbTransp->count(); ++i)
                if (static_cast<signed char>(ui.cbTransp->itemData(i).toInt()) == m_pInstrument->GetTransposition()) {
                    ui.cbTransp->setCurrentIndex(i);
                    break;
                }
            break;
        }
        default:
            break;
        }
    }
    m_bRefreshing = false;
}

// Works out the new fader value for a scroll code, within 0 to 127. The position is used by codes
// 4 and 5 alone, and an unknown code leaves the value unchanged.
int CTrPlayCtrls::StripValueStep(int nValue, int nCode, int nPosition)
{
    switch (nCode) {
    case 0:
        return std::max(0, nValue - 1);
    case 1:
        return std::min(127, nValue + 1);
    case 2:
        // A step of ten that would leave the range is not taken at all, rather than cut short: 10
        // goes to 0 but 9 stays 9. Upwards, 117 goes to 127 and 118 stays.
        return nValue - 10 < 0 ? nValue : nValue - 10;
    case 3:
        return nValue + 10 > 127 ? nValue : nValue + 10;
    case 4:
    case 5:
        return std::clamp(nPosition, 0, 127);
    case 6:
        return 0;
    case 7:
        return 127;
    default:
        return nValue;
    }
}

void CTrPlayCtrls::UpdateDocumentViews() const
{
    CMidi* pMidi = GetMidi();
    // A model without a document has no views to tell, so this does nothing.
    if (IScoreDocument* pDocument = pMidi != nullptr ? pMidi->GetDocument() : nullptr)
        pDocument->NotifyAllViews(0, nullptr);
}

// The one entry for all the row's edits. It ignores signals that Refresh causes and strips whose
// track or instrument is gone. The cases share a pattern: leave if nothing changed, change the
// model, send to the device where needed, then refresh the strips, and the document's views where
// the edit shows in them.
void CTrPlayCtrls::OnControl(int nItem, int nCode, int nPosition, bool bFromUser)
{
    CMidiTrack* pTrack = GetTrack();
    if (m_bRefreshing || pTrack == nullptr || GetInstrument() == nullptr)
        return;
    Ui::CTrPlayCtrls& ui = *m_pUi;
    CMidi* pMidi = GetMidi();
    IScoreDocument* pDocument = pMidi != nullptr ? pMidi->GetDocument() : nullptr;
    CTransaction* pTransaction = pDocument != nullptr ? pDocument->GetTransaction() : nullptr;
    const bool bPlaying = pMidi != nullptr && pMidi->IsPlaying();
    CMidiInstrument* pInstrument = m_pInstrument;
    switch (nItem) {
    case kVoice:
        OnVoiceColour();
        return;
    case kNameEdit:
    case kNameBox: {
        const QString strText = nItem == kNameEdit ? ui.lineEditPartName->text() : ui.cbPartName->currentText();
        // Both name widgets are held against the hidden label, so a name that is already in force
        // opens no undo step.
        if (strText == ui.labelPartName->text())
            return;
        const CString strTyped(strText.toUtf8().constData());
        CString strName = strTyped;
        CStaff* pStaff = pTrack->GetStaff();
        if (pStaff != nullptr && pTransaction != nullptr) {
            // The staff keeps its name in the score: one step that undo takes back.
            pTransaction->Begin(IDS_UNDO_CHANGE_STAFF_NAME);
            if (nItem == kNameBox)
                strName = ApplyPartName(pStaff, pTransaction, strTyped);
            // The abbreviation is passed back unchanged, because the call sets both names
            // together.
            pStaff->SetNamesUndoable(pTransaction, strName, pStaff->GetAbbreviation());
            pTransaction->End();
        }
        // Looked up again rather than through pTrack, which dates from before the transaction.
        // With a staff the track takes the name the staff really ended up with, not the typed one.
        if (CMidiTrack* pRenamed = GetTrack())
            pRenamed->SetName(pStaff != nullptr ? pStaff->GetName() : strName);
        RefreshMidiConsoleStrips(nullptr, kNameLabel, kNameBox);
        UpdateDocumentViews();
        return;
    }
    case kChannel:
    case kPort: {
        // Each box changes its own half of the address and the other half is taken from the
        // instrument, so moving to another port keeps the channel.
        const int nChannel = nItem == kChannel ? ui.cbChan->currentIndex() : pInstrument->GetChannel();
        const int nPort = nItem == kPort ? ui.cbPort->currentData().toInt() : pInstrument->GetPort();
        if (nChannel < 0 || (nChannel == pInstrument->GetChannel() && nPort == pInstrument->GetPort()))
            return;
        // Read before the move, since the new channel can turn a melodic instrument into
        // percussion or back; AfterRouting compares the two states.
        const bool bWasPercussion = pInstrument->IsPercussion();
        CMidiChannelMap* pMap = GetMidiChannelMap();
        if (pMap->IsRegistered(pInstrument)) {
            // The channel map moves the instruments registered with it and can refuse. In that
            // case nothing has been routed and the updates below are skipped.
            if (!pMap->MoveInstrument(pInstrument, nPort, nChannel))
                return;
        } else {
            pInstrument->SetPort(nPort);
            pInstrument->SetChannel(nChannel);
        }
        AfterRouting(bWasPercussion);
        return;
    }
    case kProgram: {
        const int nProgram = ui.cbInstrument->currentIndex();
        if (nProgram < 0 || nProgram == pInstrument->GetProgram())
            return;
        CStaff* pStaff = pInstrument->GetStaff();
        if (pStaff != nullptr && pTransaction != nullptr) {
            pTransaction->Begin(IDS_UNDO_CHANGE_INSTRUMENT);
            // In a score the program belongs to a voice of the staff and the change can be undone;
            // without a staff or a transaction it is set on the instrument directly.
            pStaff->SetVoiceInstrumentUndoable(pTransaction, pInstrument->GetVoice(), nProgram);
            pTransaction->End();
        } else {
            pInstrument->SetProgram(nProgram);
        }
        ForSameChannel(pInstrument, [nProgram](CMidiInstrument* p) { p->SetCurrentProgram(nProgram); });
        if (bPlaying) {
            // Sounding notes are ended before the setup goes out, so none hangs on under the old
            // program.
            SilenceInstrument(pInstrument);
            pInstrument->SendSetup();
        }
        RefreshMidiConsoleStrips(pInstrument, kChannel, kProgram);
        UpdateDocumentViews();
        return;
    }
    case kMute:
        OnMute();
        return;
    case kSolo:
        OnSolo();
        return;
    case kVolume:
    case kPan: {
        const bool bVolume = nItem == kVolume;
        const int v = StripValueStep(bVolume ? pInstrument->GetVolume() : pInstrument->GetPan(), nCode, nPosition);
        CMCScrollBar& bridge = bVolume ? m_volume : m_pan;
        {
            // Blocked because moving the bar to the computed value would emit valueChanged and
            // enter this case again.
            const QSignalBlocker blocker(bVolume ? static_cast<QWidget*>(ui.sliderVolume) : ui.sliderPan);
            bridge.SetScrollPos(v);
        }
        (bVolume ? ui.labelVolume : ui.labelPan)->setText(QString::number(bVolume ? v : v - 64));
        // The value holds once the tracks start with it; without a document
        // to record it the strip only shows it.
        if (!bFromUser || !WriteStartController(pMidi, pInstrument, bVolume ? kControllerVolume : kControllerPan, v))
            return;
        // Runs after the start controller has been recorded, so the live instruments and the
        // tracks agree on the value.
        ForSameChannel(pInstrument, [bVolume, v](CMidiInstrument* p) { bVolume ? p->SetVolume(v) : p->SetPan(v); });
        // Sent whether or not the model is playing, unlike the setup after a change of program or
        // transposition.
        pInstrument->SendSetup();
        RefreshMidiConsoleStrips(pInstrument, bVolume ? kVolume : kPan, bVolume ? kVolumeText : kPanText);
        UpdateDocumentViews();
        return;
    }
    case kTransposition: {
        const int t = static_cast<signed char>(ui.cbTransp->currentData().toInt());
        ForSameChannel(pInstrument, [t](CMidiInstrument* p) { p->SetTransposition(t); });
        // The channel map is told as well as the instruments, so that both hold the same
        // transposition for the channel.
        GetMidiChannelMap()->SetChannelTransposition(t, pInstrument);
        if (bPlaying) {
            SilenceInstrument(pInstrument);
            pInstrument->SendSetup();
        }
        RefreshMidiConsoleStrips(pInstrument, kTransposition, kTransposition);
        return;
    }
    default:
        return;
    }
}

// A staff's voice colour is its instrument template's, shown only in the
// Part/Color colour mode.
void CTrPlayCtrls::OnVoiceColour()
{
    CMidi* pMidi = GetMidi();
    CScore* pScore = pMidi != nullptr ? pMidi->GetScore() : nullptr;
    CStaff* pStaff = m_pInstrument->GetStaff();
    // The lowest two bits of the property decide: 2 and 6 both count as this mode, 1 and 3 do not.
    const bool bColourMode = (ApplicationIntProperty(PROP_COLOUR_MODE, 0) & 3) == 2;
    if (pScore == nullptr || pStaff == nullptr || !bColourMode) {
        AfxMessageBox(kVoiceColourNotAvailable, MB_ICONERROR);
        return;
    }
    CInstrumentTemplateSet& templates = pScore->GetInstrumentTemplates();
    const int nTemplate = pStaff->GetTemplate();
    // A staff without a valid template has no colour to change, so the click ends without a
    // message.
    if (nTemplate < 0 || nTemplate >= templates.GetCount())
        return;
    const COLORREF preset = m_voice.GetTextColor();
    // A COLORREF keeps red in its lowest byte: 0x3C3CDC, the first of the channel colours, opens
    // the dialog with red 220, green 60 and blue 60.
    const QColor chosen = QColorDialog::getColor(QColor(int(preset & 0xFF), int(preset >> 8 & 0xFF), int(preset >> 16 & 0xFF)),
                                                 m_pUi->btnVoice);
    // A cancelled dialog returns an invalid colour.
    if (!chosen.isValid())
        return;
    const COLORREF colour = RGB(chosen.red(), chosen.green(), chosen.blue());
    if (colour == preset)
        return;
    // The colour is stored in the template, not in the staff, so every staff that uses the
    // template takes it on; hence the refresh names no single instrument.
    templates.GetTemplate(nTemplate).colour = int(colour);
    UpdateDocumentViews();
    RefreshMidiConsoleStrips(nullptr, kVoice, kVoice);
}

void CTrPlayCtrls::AfterRouting(bool bWasPercussion)
{
    UpdateDocumentViews();
    // Checked again after the views were updated, because the lines below follow the pointer.
    if (GetInstrument() == nullptr)
        return;
    // The program box lists drum names or melodic names, so it is filled anew just when the move
    // crossed that border.
    if (bWasPercussion != m_pInstrument->IsPercussion())
        FillPrograms();
    RefreshTrackStrips(GetTrack(), m_pInstrument, kNameLabel, kTransposition);
    CMidiInstrumentList* pList = m_pInstrument->GetList();
    // Solo boxes compare channels with the solo instrument. Once that one moves, the rows on its
    // old and new channels can both be showing the wrong state.
    if (pList != nullptr && pList->GetSolo() == m_pInstrument)
        RefreshMidiConsoleStrips(nullptr, kMute, kSolo);
}

// Muting while one instrument plays solo turns the solo into mutes of
// everything else, so that the click changes only what was clicked.
void CTrPlayCtrls::OnMute()
{
    CMidiInstrument* pInstrument = m_pInstrument;
    CMidi* pMidi = GetMidi();
    const bool bChecked = m_pUi->checkBoxMute->isChecked();
    // The tracks start at the volume the strip shows, which a muted
    // instrument's file then writes as 0.
    if (!WriteStartController(pMidi, pInstrument, kControllerVolume, pInstrument->GetVolume())) {
        // The click has already changed the box, so it is set back from the model when the mute
        // could not be recorded.
        RefreshMidiConsoleStrips(pInstrument, kMute, kMute);
        return;
    }
    const std::vector<CMidiInstrument*> instruments = ModelInstruments(pMidi);
    // Fetched before any mute changes and kept, because ClearSolo removes the mark that SoloOf
    // would look for.
    CMidiInstrument* pSolo = SoloOf(pMidi);
    SetChannelMute(instruments, pInstrument, bChecked);
    if (pSolo != nullptr) {
        ClearSolo(pMidi);
        // With a solo on channel 1 and a click that unmutes channel 2, this loop frees 1 and mutes
        // 2 and 3. The call after it frees 2 again, so 1 and 2 play and 3 stays silent.
        // Instruments without events keep their mute unless they share the solo's channel.
        for (CMidiInstrument* pOther : instruments)
            if (IsInUse(pOther) || pOther->IsSameChannel(pSolo))
                pOther->SetMute(!pOther->IsSameChannel(pSolo));
        // Needed a second time, since the loop above has just overwritten the state that was
        // clicked.
        SetChannelMute(instruments, pInstrument, bChecked);
    }
    if (pMidi != nullptr && pMidi->IsPlaying()) {
        // Muting does not end notes that are already sounding, so each muted channel in use is
        // silenced before its flags go out. The clicked instrument gets its full setup when it is
        // to be heard again.
        for (CMidiInstrument* pOther : instruments)
            if (IsInUse(pOther) && pOther->IsMuted()) {
                SilenceInstrument(pOther);
                pOther->SendFlags();
            }
        if (!pInstrument->IsMuted())
            pInstrument->SendSetup();
    }
    RefreshMidiConsoleStrips(nullptr, kMute, kSolo);
}

void CTrPlayCtrls::OnSolo()
{
    CMidiInstrument* pInstrument = m_pInstrument;
    CMidi* pMidi = GetMidi();
    const bool bChecked = m_pUi->checkBoxSolo->isChecked();
    const std::vector<CMidiInstrument*> instruments = ModelInstruments(pMidi);
    if (pInstrument->GetList() != nullptr) {
        // An instrument with a list needs no mutes from here; the solo is set on it, and SoloOf
        // reads it back from the list.
        pInstrument->SetSolo(bChecked);
    } else {
        // A score's instruments belong to their staves and no list keeps
        // their solo: it plays as mutes of the other channels, and the
        // mutes they had come back when the solo ends.
        CMidiInstrument* pOld = SoloOf(pMidi);
        if (bChecked) {
            if (pOld == nullptr) {
                SavedMutes().clear();
                for (CMidiInstrument* pOther : instruments)
                    SavedMutes()[pOther] = pOther->IsOwnMuted();
            }
            // The previous solo is taken off before the new one is set, so one instrument at most
            // carries the mark when SoloOf searches for it.
            ClearSolo(pMidi);
            pInstrument->SetSolo(true);
            // The other channels are muted while the whole solo channel is opened, including
            // further instruments that share it.
            for (CMidiInstrument* pOther : instruments)
                pOther->SetMute(!pOther->IsSameChannel(pInstrument));
        } else if (pOld != nullptr && pOld->IsSameChannel(pInstrument)) {
            ClearSolo(pMidi);
            for (CMidiInstrument* pOther : instruments) {
                auto saved = SavedMutes().find(pOther);
                pOther->SetMute(saved != SavedMutes().end() && saved->second);
            }
            SavedMutes().clear();
        }
    }
    // Every other channel starts at its own volume in the tracks, as for a
    // mute; the click is one undo step.
    CTransaction* pTransaction = pMidi != nullptr && pMidi->GetDocument() != nullptr ? pMidi->GetDocument()->GetTransaction()
                                                                                    : nullptr;
    // Opened around the loop, because WriteStartController begins and ends a step of its own for
    // each strip.
    if (pTransaction != nullptr)
        pTransaction->Begin(IDS_UNDO_CHANGE_CONTROLLER);
    for (CTrPlayCtrls* pStrip : AllStrips()) {
        CMidiInstrument* pOther = pStrip->GetInstrument();
        // Strips without a living instrument or a model are passed over, as are those on the
        // clicked channel, whose volume is not written here.
        if (pOther == nullptr || pStrip->GetMidi() == nullptr || pOther->IsSameChannel(pInstrument))
            continue;
        if (!WriteStartController(pStrip->GetMidi(), pOther, kControllerVolume, pOther->GetVolume()))
            break;
    }
    // Reached after the break as well, so the step opened above is closed in either case.
    if (pTransaction != nullptr)
        pTransaction->End();
    // When a solo starts, the muted channels are silenced and the clicked one gets its setup. When
    // it ends, each channel in use that is free again also gets its setup, so that it plays on
    // with its own program and values.
    if (pMidi != nullptr && pMidi->IsPlaying()) {
        for (CMidiInstrument* pOther : instruments) {
            if (!IsInUse(pOther))
                continue;
            if (pOther->IsMuted()) {
                SilenceInstrument(pOther);
                pOther->SendFlags();
            } else if (!bChecked) {
                pOther->SendSetup();
            }
        }
        if (!pInstrument->IsMuted())
            pInstrument->SendSetup();
    }
    // Mute boxes on other rows may have changed along with the solo, so both items are refreshed
    // and no single instrument is named.
    RefreshMidiConsoleStrips(nullptr, kMute, kSolo);
}

} // namespace qv
