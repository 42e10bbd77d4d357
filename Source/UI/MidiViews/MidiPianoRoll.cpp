/*
 * Shows one track of a MIDI model as note bars beside a keyboard and lets the user play keys, drag
 * events and draw new notes. SetPart picks a track and hands it to SetTrack, which fits zoom and
 * scroll to its pitches and calls RebuildLayout. That fills two parallel lists of bar cells,
 * m_layout for notes and m_strip for program changes, which drawing and hit tests read. The mouse
 * handlers share one set of drag fields; m_pDragEvent, m_pDraggedNote and m_nDragOperation tell
 * which drag is running. Edits run as transaction steps, and the views then rebuild from the
 * model.
 */
#include "UI/MidiViews/MidiPianoRoll.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiQuantizer.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/MidiValueEvents.h"
#include "MIDI/NotePreview.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "UI/ChildFrm.h"
#include "UI/WindowsApp.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/Note.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/OpMidiTrack.h"
#include "Score/Operations/Transaction.h"
#include "Score/Staff.h"
#include "UI/MidiVelocityDurationDialog.h"
#include "UI/MidiViews/MidiEventEditing.h"

#include <algorithm>

#include <QtCore/QMetaObject>
#include <QtWidgets/QWidget>

namespace qv {

namespace {

constexpr UINT_PTR kPianoRollAutoScrollTimer = 2;
// This and the next value are MIDI status bytes with the channel bits zero (0xC0 and 0x90), so a
// stored status must be masked with 0xF0 before it is compared with them.
constexpr int kPianoRollStatusProgramChange = 192;
constexpr int kPianoRollStatusNote = 144;
constexpr int kNewNoteVelocity = 85;

// The bar colours of the sixteen channels, so that the instruments of a
// track tell apart.
constexpr COLORREF kPianoRollChannelColors[16] = {
    0x0000C0, 0xC00000, 0x008000, 0x0080C0, 0x800080, 0x808000, 0x004080, 0x8000C0,
    0x00A0A0, 0xC06000, 0x408040, 0x6040C0, 0x404080, 0x808080, 0x0060FF, 0x606000,
};

// Channels above 15 wrap round the table by their low four bits. An event that is no channel
// event, or whose channel is negative, gets the default fill.
COLORREF PianoRollNoteColor(const CMidiTrackEvent* pEvent)
{
    const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pEvent);
    const int nChannel = pChannelEvent != nullptr ? pChannelEvent->GetChannel() : -1;
    return nChannel >= 0 ? kPianoRollChannelColors[nChannel & 15] : CMidiRect::kDefaultFill;
}

// A key is black when SplitPitch spells its pitch with a sharp, so the keyboard follows the same
// spelling as the notes.
bool PianoRollIsBlackKey(int nPitch)
{
    int nOctave = 0;
    int nStep = 0;
    bool bSharp = false;
    CMidiNote::SplitPitch(nPitch, &nOctave, &nStep, &bSharp);
    return bSharp;
}

// Delete and Velocity/Duration share Cut's update handler, and Paste Special shares Paste's, so a
// change to one of those enabling rules reaches all the commands tied to it.
void MidiPianoRollCommandTable(CommandRegistry& registry)
{
    using V = CMidiPianoRoll;
    constexpr int L = kCommandLevelView;
    registry.AddCommand<V>(ID_NEXT_PAGE, L, &V::OnNextTrack, &V::OnUpdateNextTrack);
    registry.AddCommand<V>(ID_PREV_PAGE, L, &V::OnPreviousTrack, &V::OnUpdatePreviousTrack);
    registry.AddCommand<V>(ID_EDIT_SELECT_ALL, L, &V::OnSelectAll);
    registry.AddCommand<V>(ID_EDIT_COPY, L, &V::OnEditCopy, &V::OnUpdateEditCopy);
    registry.AddCommand<V>(ID_EDIT_CUT, L, &V::OnEditCut, &V::OnUpdateEditCut);
    registry.AddCommand<V>(ID_EDIT_DELETE, L, &V::OnEditDelete, &V::OnUpdateEditCut);
    registry.AddCommand<V>(ID_EDIT_PASTE, L, &V::OnEditPaste, &V::OnUpdateEditPaste);
    registry.AddCommand<V>(ID_MIDI_PASTE_SPECIAL, L, &V::OnPasteSpecial, &V::OnUpdateEditPaste);
    registry.AddCommand<V>(ID_VELOCITY_DURATION, L, &V::OnVelocityDuration, &V::OnUpdateEditCut);
    registry.AddCommand<V>(ID_DELETE_TRACK, L, &V::OnDeleteTrack, &V::OnUpdateDeleteTrack);
    registry.AddCommand<V>(ID_PROGRAM_CHANGE, L, &V::OnProgramChange, &V::OnUpdateProgramChange);
    registry.AddCommand<V>(ID_RECORD, L, &V::OnRecordTarget, &V::OnUpdateRecordTarget);
}

// The program change of the track at the tick (notated), or a new one made
// there in a step "Insert midi event" of the model's transaction, which is
// left open for the caller (*ppStep) to end or roll back. On a staff's track
// the new one is a program change mark of the score, in the voice's
// instrument (its event follows at once); on a track of its own it plays
// through the instrument of the last program change before the tick with
// its program, else a new instrument with program 0. Null when there is
// none; a step begun is then still the caller's to roll back.
CMidiProgramChange* FindOrInsertProgramChange(CMidi* pMidi, CMidiTrack* pTrack, int nVoice, CTransaction** ppStep,
                                              int nTick)
{
    *ppStep = nullptr;
    CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    if (pMidi == nullptr || pPart == nullptr)
        return nullptr;
    // The latest change before the tick. Of two at the same time, the one met later in the event
    // lists wins.
    CMidiProgramChange* pLast = nullptr;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            auto* pChange = dynamic_cast<CMidiProgramChange*>(pEvent);
            if (pChange == nullptr || pChange->GetNominalTime() > nTick)
                continue;
            // Returned before any step has begun, so *ppStep stays null. OnProgramChange reads
            // that as "this one was there already" and lets the dialog offer its deletion.
            if (pChange->GetNominalTime() == nTick)
                return pChange;
            if (pLast == nullptr || pChange->GetNominalTime() >= pLast->GetNominalTime())
                pLast = pChange;
        }
    }
    // A missing transaction or a negative tick ends the search while *ppStep is still null, so the
    // caller has nothing to roll back.
    CTransaction* pStep = pMidi->GetTransaction();
    if (pStep == nullptr || nTick < 0)
        return nullptr;
    *ppStep = pStep;
    // From here on a null return leaves the step open with *ppStep set, and the caller has to roll
    // it back.
    pStep->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    const int nProgram = pLast != nullptr ? pLast->GetProgram() & 0x7F : 0;
    if (CStaff* pStaff = pTrack->GetStaff()) {
        // A staff's bars are the score's: the mark goes into the score
        // measure the tick lies in.
        CMidiMeasure* pMeasure = nTick < pPart->GetEndTime() ? pTrack->GetMeasureAt(nTick, false) : nullptr;
        CMidiSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
        // The system is tested together with the score measure, because the insertion below needs
        // its start to turn the tick into a position within the bar.
        auto* pScoreMeasure = pSystem != nullptr ? dynamic_cast<CMeasure*>(pMeasure->GetScorePartner()) : nullptr;
        if (pScoreMeasure == nullptr)
            return nullptr;
        // Before any program change the voice plays its instrument's program.
        const CMidiInstrument* pInstrument = pStaff->GetVoiceInstrument(nVoice % 4);
        // With no earlier change and a voice instrument on program 40, the mark gets 40 and not
        // the 0 that nProgram holds in that case.
        const int nMarkProgram = pLast == nullptr && pInstrument != nullptr ? pInstrument->GetProgram() & 0x7F : nProgram;
        CProgramChangeChunk* pMark = pStep->InsertProgramChange(
            pScoreMeasure, pStep->NewObjectId(), pSystem->MidiToScoreTicks(nTick - pSystem->GetStart()), nVoice % 4,
            nMarkProgram);
        return pMark != nullptr ? SyncMidiProgramChange(pMark, pMeasure) : nullptr;
    }
    // A bar does not include its end tick, so the systems must reach one tick further: a change at
    // tick 1920 needs a part that ends at 1921 or later.
    if (!pStep->AppendMidiSystemsUpTo(pPart, nTick + 1))
        return nullptr;
    CMidiMeasure* pMeasure = pTrack->GetMeasureAt(nTick, false);
    if (pMeasure == nullptr || pMeasure->GetSystem() == nullptr)
        return nullptr;
    // The earlier change passes on its instrument, so the new one goes on in the same sound. A new
    // instrument is made only when there is none to take over.
    CMidiInstrument* pInstrument = pLast != nullptr ? pLast->GetInstrument() : nullptr;
    if (pInstrument == nullptr && pMidi->GetInstrumentList() != nullptr)
        pInstrument = pMidi->GetInstrumentList()->FindOrCreate(pStep, pTrack, 0, 0, false);
    if (pInstrument == nullptr)
        return nullptr;
    // A local template: the model inserts a copy of it, so it may go out of scope here. It is set
    // not to follow its instrument, as the program it carries is its own.
    CMidiProgramChange source(0);
    source.SetFollowInstrument(false);
    source.SetProgram(nProgram);
    return dynamic_cast<CMidiProgramChange*>(
        pStep->InsertMidiEventCopy(pMeasure, nTick - pMeasure->GetSystem()->GetStart(), &source, pInstrument));
}

// The comma expression registers the table while this file's statics are initialised, before a
// view needs its commands. The constant exists only to make that call happen.
const bool s_bMidiPianoRollCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::MidiPianoRoll, MidiPianoRollCommandTable), true);

} // namespace

IMPLEMENT_DYNCREATE(CMidiPianoRoll, CMidiViewBase)

CMidiPianoRoll::CMidiPianoRoll()
{
    // The ruler's 100 pixels are the width of the keyboard. The vertical zoom is a starting value
    // until SetTrack can fit the track's pitches to a real window.
    m_nRulerLeft = 100;
    m_dHorzZoom = 0.25;
    m_dVertZoom = 0.1;
    m_dMinVertZoom = 0.02;
}

// The document knows its record target by the view's pointer, so the view has to withdraw before
// it goes. The cells were built with a pointer to this view and are released while it still
// exists.
CMidiPianoRoll::~CMidiPianoRoll()
{
    if (CScoreWindowDoc* pDocument = GetMidiDocument())
        pDocument->ClearRecordTarget(this);
    m_strip.clear();
    m_layout.clear();
}

// ---------------------------------------------------------------- track

namespace {

// Stops at the first note, so a track with notes near its start costs little. The track must not
// be null.
bool PianoRollTrackHasNotes(const CMidiTrack* pTrack)
{
    for (const CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (dynamic_cast<const CMidiNote*>(pEvent) != nullptr)
                return true;
        }
    }
    return false;
}

} // namespace

// There is a single track to show, so the row plays no part: every row is a pitch of the same
// measure.
CMidiMeasure* CMidiPianoRoll::GetRowMeasure(CMidiSystem* pSystem, int /*nRow*/) const
{
    return m_pTrack != nullptr && pSystem != nullptr ? pSystem->GetTrackMeasure(m_pTrack) : nullptr;
}

void CMidiPianoRoll::SetPart(CMidiPart* pPart)
{
    // Cleared first, so that nothing the base class does with the new part can reach the old
    // track, and so that SetTrack below does not take its early return for the track shown before.
    m_pTrack = nullptr;
    CMidiViewBase::SetPart(pPart);
    CMidiTrack* pTrack = nullptr;
    if (pPart != nullptr && pPart->GetTrackCount() > 0) {
        // The first track that has notes (a karaoke file's words come
        // first), the control track, which holds the tempo and the
        // signatures, only when no other one has; without any, the first
        // after the control track in format 1.
        for (int i = 1; i <= pPart->GetTrackCount() && pTrack == nullptr; ++i) {
            // The remainder moves track 0 to the end of the search: three tracks are tried in the
            // order 1, 2, 0. A part with a single track gives 1 % 1 = 0 and tries that one.
            CMidiTrack* pCandidate = pPart->GetTrack(i % pPart->GetTrackCount());
            if (PianoRollTrackHasNotes(pCandidate))
                pTrack = pCandidate;
        }
        const CMidi* pMidi = GetMidi();
        const bool bFormat0 = pMidi != nullptr && pMidi->GetFileFormat() == 0;
        // The fallback index is limited to the last track, so a part with just one track yields 0
        // in either format.
        if (pTrack == nullptr)
            pTrack = pPart->GetTrack(bFormat0 ? 0 : std::min(1, pPart->GetTrackCount() - 1));
    }
    SetTrack(pTrack);
}

void CMidiPianoRoll::SetTrack(CMidiTrack* pTrack)
{
    // The same track does nothing, not even a new fit. A caller that wants the fit again, as
    // OnInitialUpdate does, sets m_pTrack to null first.
    if (pTrack == m_pTrack)
        return;
    // The view has no track while the base class changes the part, so a layout built on the way
    // cannot pair the old track with the new part.
    m_pTrack = nullptr;
    if (pTrack != nullptr)
        CMidiViewBase::SetPart(pTrack->GetPart());
    m_pTrack = pTrack;
    // The index outlives the pointer: after the model has been rebuilt, RevalidateTargets uses it
    // to find the track at the same place. It is kept when the track becomes null.
    if (pTrack != nullptr)
        m_nTrackIndex = pTrack->GetIndex();
    UpdateTitle();
    if (m_pTrack == nullptr)
        return;
    // The rows of the track's pitches fill the height, with half a key row
    // above the highest note.
    int nLow = 128;
    int nHigh = -1;
    for (CMidiMeasure* pMeasure = m_pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent)) {
                nLow = std::min(nLow, pNote->GetPitch());
                nHigh = std::max(nHigh, pNote->GetPitch());
            }
        }
    }
    // Notes from 48 to 72 give 72 - 48 + 2 = 26 rows. A track without notes gets the same view
    // through the defaults of 26 rows and a highest pitch of 72.
    int nRows = 26;
    if (nHigh >= 0)
        nRows = std::min(128, nHigh - nLow + 2);
    else
        nHigh = 72;
    RebuildLayout();
    // Without a window there is no height to fit, so the current zoom is just applied.
    // OnInitialUpdate calls again once the window exists.
    if (GetSafeHwnd() == nullptr) {
        SetVertZoom(m_dVertZoom);
        return;
    }
    const CRect content = GetContentRect();
    // 26 rows in a height of 520 pixels make each row 20 pixels high. For a highest pitch of 72
    // the scroll is then 54.5 rows, or 1090 pixels, while the row of 72 starts at 1100: half a row
    // stays free above it. The scroll is worked out after ZoomAt, from the zoom then in force.
    ZoomAt(m_dHorzZoom, double(std::max(1, content.Height())) / (nRows * kRowUnits), content.CenterPoint());
    ScrollContentTo(GetScrollPos(SB_HORZ), int((127 - nHigh - 0.5) * kRowUnits * m_dVertZoom));
}

bool CMidiPianoRoll::CopyTrack()
{
    return m_pTrack != nullptr && GetMidiClipboard().CopyTrack(m_pTrack);
}

void CMidiPianoRoll::UpdateTitle()
{
    SetMidiFrameTitleSuffix(this, m_pTrack != nullptr ? m_pTrack->GetTitle(false) : CString());
}

// ---------------------------------------------------------------- geometry

CRect CMidiPianoRoll::NoteBarRect(int nPitch, int nOffset, int nDuration, int nVelocity)
{
    // The bar's thickness shows the velocity: 127 gives a half height of 128 and fills a row of
    // 256 units, 85 gives 85, and soft notes stop at the minimum so they stay visible. 32640 is
    // 127.5 such rows, the middle of pitch 0's row; pitch 60 is centred at 17280, the middle of
    // row 67.
    const int h = std::max(int(nVelocity * 256.0 / 127), 2 * kMinHalfThickness) / 2;
    const int nCentre = 32640 - kRowUnits * nPitch;
    return CRect(nOffset, nCentre - h, nOffset + nDuration, nCentre + h);
}

// The result is not limited to 0..127, so callers that store a pitch clamp it. Division truncates
// towards zero: a point less than a row above the top still gives 127, which is why KeyAt tests
// for a negative y itself.
int CMidiPianoRoll::PitchFromY(int y) const
{
    return 127 - ClientToModel(CPoint(0, y)).y / kRowUnits;
}

int CMidiPianoRoll::KeyAt(CPoint point) const
{
    const CPoint model = ClientToModel(point);
    // Row 66 is pitch 61, a black key. In the right quarter of the keyboard its lower half counts
    // as pitch 60 (126 - 66) and its upper half as 62 (128 - 66), as the white keys meet there in
    // the middle of the black one.
    const int c = model.y / kRowUnits;
    int p = 127 - c;
    if (p < 0 || p > 127 || point.x > m_nRulerLeft || model.y < 0)
        return -1;
    // Right of a black key's three quarters lie the white keys beside it.
    if (PianoRollIsBlackKey(p) && point.x > m_nRulerLeft * 3 / 4)
        p = std::clamp(model.y > kRowUnits * c + kRowUnits / 2 ? 126 - c : 128 - c, 0, 127);
    return p;
}

// Moving within one key does not strike it again, and a point off the keyboard leaves the last key
// sounding. OnLButtonUp stops the sound.
void CMidiPianoRoll::SoundKeyAt(CPoint point)
{
    const int p = KeyAt(point);
    if (p < 0 || p == m_nSoundingPitch)
        return;
    m_nSoundingPitch = p;
    // The preview uses the instrument of the first entry in the track's note counts. A track with
    // no notes leaves it null.
    CMidiInstrument* pInstrument = nullptr;
    if (m_pTrack != nullptr && !m_pTrack->GetNoteCounts().empty())
        pInstrument = m_pTrack->GetNoteCounts().begin()->first;
    // The note is asked for with a length of twice the model's division, or 240 ticks without a
    // model, but releasing the button ends it sooner.
    PlayPreviewNote(p, 2 * (GetMidi() != nullptr ? GetMidi()->GetDivision() : 120), pInstrument, 1);
}

// ---------------------------------------------------------------- layout

void CMidiPianoRoll::RebuildLayout()
{
    // The hot items point at rectangles that the cells own, so they are dropped before the cells
    // are destroyed.
    ClearHotItems();
    m_layout.clear();
    // There is one row even when there is no track, so the code that reads m_layout[0] after a
    // build finds an empty row and not a missing one.
    m_layout.resize(1);
    m_strip.clear();
    if (m_pPart == nullptr || m_pTrack == nullptr)
        return;
    int nStart = 0;
    for (CMidiSystem* pSystem = m_pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext()) {
        // A system can stand for several bars that share one measure object. One of 3 bars of 1920
        // ticks starting at 3840 gets cells at 3840, 5760 and 7680, all filled from the same
        // measure. A bar count of 0 still makes one cell.
        const int nPasses = std::max(1, pSystem->GetBarCount());
        const int nPass = pSystem->GetBarLength();
        CMidiMeasure* pMeasure = pSystem->GetTrackMeasure(m_pTrack);
        for (int nRepeat = 0; nRepeat < nPasses; ++nRepeat) {
            const int nEnd = nStart + nPass;
            auto pCell = std::make_unique<CMidiMeasureRect>(pMeasure, this);
            pCell->SetRect(nStart, 0, nEnd, kRollUnits);
            pCell->m_bOutline = TRUE;
            auto pStrip = std::make_unique<CMidiMeasureRect>(pMeasure, this);
            pStrip->SetRect(nStart, 0, nEnd, kRowUnits);
            pStrip->m_bOutline = TRUE;
            // Plain pointers are taken before the move. They stay valid when the vectors grow,
            // since the cells live on the heap and only their owners are moved. Both cells are
            // made even without a measure, which keeps the bar outlines and the two lists in step.
            CMidiMeasureRect* pNoteCell = pCell.get();
            CMidiMeasureRect* pStripCell = pStrip.get();
            m_layout[0].push_back(std::move(pCell));
            m_strip.push_back(std::move(pStrip));
            if (pMeasure != nullptr)
                FillNoteCell(pNoteCell, pStripCell, pMeasure);
            nStart = nEnd;
        }
    }
}

void CMidiPianoRoll::FillNoteCell(CMidiMeasureRect* pNoteCell, CMidiMeasureRect* pStripCell, CMidiMeasure* pMeasure)
{
    pNoteCell->Clear();
    pStripCell->Clear();
    const CMidiSystem* pSystem = pMeasure->GetSystem();
    // The cell's distance from the start of its system. In the second bar of a system at 3840 the
    // cell starts at 5760, so r is 1920 and an event at offset 2000 lands at 80. In the first bar
    // r is 0, and 2000 is past the width of 1920, so it is left out there.
    const int r = pNoteCell->left - (pSystem != nullptr ? pSystem->GetStart() : 0);
    const int L = pNoteCell->Width();
    const int nMode = m_nTimeMode == kTimeModeNotated ? MIDI_MODE_NOMINAL : MIDI_MODE_PERFORMED;
    for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
        const int nStatus = pEvent->GetStoredStatus() & 0xF0;
        if (nStatus == kPianoRollStatusProgramChange) {
            // The range includes the cell's start but not its end, so an event on a bar line goes
            // into the later bar and is never added twice. The same test is used for the notes
            // below.
            const int s = (nMode == MIDI_MODE_NOMINAL ? pEvent->GetNominalTimeOffset() : pEvent->GetTimeOffset()) - r;
            if (s < 0 || s >= L)
                continue;
            auto pRect = std::make_unique<CMidiPChRect>(pEvent);
            // A program change has no length, so its rectangle has no width. The triangle is
            // centred on this time and reaches out to both sides of it.
            pRect->SetRect(s, 0, s, kRowUnits);
            pRect->m_crFill = PianoRollNoteColor(pEvent);
            pStripCell->AddRect(std::move(pRect));
            continue;
        }
        auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
        if (nStatus != kPianoRollStatusNote || pNote == nullptr || !IsEventShown(pNote))
            continue;
        const int s = (nMode == MIDI_MODE_NOMINAL ? pNote->GetNominalTimeOffset() : pNote->GetTimeOffset()) - r;
        if (s < 0 || s >= L)
            continue;
        // The start alone decides which cell a note belongs to. Its length is not cut at the bar's
        // end, so a long note's bar may run on past its cell.
        const int d = pNote->GetDurationByMode(nMode);
        auto pRect = std::make_unique<CMidiRect>(pNote);
        static_cast<CRect&>(*pRect) = NoteBarRect(pNote->GetPitch(), s, d, pNote->GetVelocityByMode(nMode));
        pRect->m_crFill = PianoRollNoteColor(pNote);
        // The link is made with the pointer AddRect returns, as pRect has given up its rectangle
        // by then.
        LinkTieChainItem(pNoteCell->AddRect(std::move(pRect)), pNote);
    }
}

// ---------------------------------------------------------------- drawing

void CMidiPianoRoll::DrawFrame(CDC* pDC)
{
    CMidiViewBase::DrawFrame(pDC);
    int sx, sy, W, H;
    GetVisibleRange(&sx, &sy, &W, &H);
    pDC->SetViewportOrg(0, 0);
    // The clip is given in client pixels, so it is set while the origin is at 0, 0. The origin
    // then moves to the scrolled strip, whose top is half way down the ruler. Removing the clip at
    // the end keeps it from cutting off later drawing.
    pDC->IntersectClipRect(m_nRulerLeft, 0, m_nRulerLeft + m_sizeContent.cx + 1,
                           m_nRulerTop + m_sizeContent.cy + 1);
    pDC->SetViewportOrg(m_nRulerLeft - sx, m_nRulerTop / 2);
    DrawProgramChangeStrip(pDC);
    DrawProgramChangeOutline(pDC);
    pDC->SelectClipRgn(nullptr);
}

void CMidiPianoRoll::DrawProgramChangeStrip(CDC* pDC)
{
    const double dScaleY = GetStripScaleY();
    ForEachVisibleCell(m_strip, [&](CMidiMeasureRect& cell) { cell.Draw(pDC, m_dHorzZoom, dScaleY); });
}

void CMidiPianoRoll::DrawProgramChangeOutline(CDC* pDC)
{
    // An event without a dragged note means a program change is being dragged; a new note has
    // neither. While the first move is pending nothing is drawn, so a mere click shows no outline.
    if (!m_bDragActive || m_pDraggedNote != nullptr || m_pDragEvent == nullptr || m_bFirstMovePending)
        return;
    // The triangle's box where the program change would go.
    const int x = int(m_nCurrentTime * m_dHorzZoom);
    const int nHeight = int(kRowUnits * GetStripScaleY());
    const CPoint corners[] = {{x - nHeight / 2, 0}, {x + nHeight / 2, 0}, {x + nHeight / 2, nHeight},
                              {x - nHeight / 2, nHeight}, {x - nHeight / 2, 0}};
    CPen pen(PS_DOT, 1, 0x808080);
    // The old pen goes back before this one is destroyed at the end of the function, since a pen
    // must not be deleted while it is selected.
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(corners[0]);
    for (const CPoint& corner : corners)
        pDC->LineTo(corner);
    pDC->SelectObject(pOldPen);
}

void CMidiPianoRoll::DrawRowHeaders(CDC* pDC)
{
    // Both edges are rounded from the row number, not from a rounded height, so neighbours share
    // an edge. Rows of 25.6 pixels start at 0, 25, 51 and 76, with no gaps and no drift further
    // down.
    for (int k = GetFirstRow(); k < GetRowEnd(); ++k)
        DrawRowHeader(pDC, int(kRowUnits * k * m_dVertZoom), int(kRowUnits * (k + 1) * m_dVertZoom), k);
}

void CMidiPianoRoll::DrawRowHeader(CDC* pDC, int y0, int y1, int nRow)
{
    const int p = 127 - nRow;
    const int left = m_nRulerLeft;
    CPen keyPen(PS_SOLID, 2, 0x000000);
    CPen* pOldPen = pDC->SelectObject(&keyPen);
    if (PianoRollIsBlackKey(p)) {
        // The line crosses the full width first and the black key then covers three quarters of
        // it. What remains on the right is the border between the two white keys beside it.
        pDC->MoveTo(0, (y0 + y1) / 2);
        pDC->LineTo(left - 1, (y0 + y1) / 2);
        pDC->FillSolidRect(0, y0, left * 3 / 4, y1 - y0, 0x000000);
    } else {
        // White keys get an edge only where they touch another white key or the end of the
        // keyboard. Pitch 64 draws its top edge and 65 its bottom edge, because no black key lies
        // between them.
        if (p == 0 || !PianoRollIsBlackKey(p - 1)) {
            pDC->MoveTo(0, y1);
            pDC->LineTo(left - 1, y1);
        }
        if (p < 127 && !PianoRollIsBlackKey(p + 1)) {
            pDC->MoveTo(0, y0);
            pDC->LineTo(left - 1, y0);
        }
    }
    pDC->SelectObject(pOldPen);
    pDC->MoveTo(left - 1, y0);
    pDC->LineTo(left - 1, y1);
    // Only the Cs are named: pitches 0, 12, 24 and so on, 60 among them.
    if (p % 12 == 0) {
        // The name takes the key's whole height: a key row is often no
        // taller than the font.
        CRect text(3, y0, left - 3 - 5, y1);
        pDC->SetBkMode(TRANSPARENT);
        pDC->DrawText(CMidiNote::GetNoteName(p), &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
}

void CMidiPianoRoll::DrawItems(CDC* pDC)
{
    if (m_layout.empty())
        return;
    ForEachVisibleCell(m_layout[0], [&](CMidiMeasureRect& cell) { cell.Draw(pDC, m_dHorzZoom, m_dVertZoom); });
}

void CMidiPianoRoll::DrawRangeMarks(CDC* pDC)
{
    if (m_layout.empty())
        return;
    int sx, sy, W, H;
    GetVisibleRange(&sx, &sy, &W, &H);
    // A marked stretch of the track greys the whole height.
    ForEachVisibleCell(m_layout[0], [&](const CMidiMeasureRect& cell) { FillRangeMark(pDC, cell, sy, H); });
}

// ---------------------------------------------------------------- selection and editing

void CMidiPianoRoll::SelectInRect(const CRect& band)
{
    // A band replaces the earlier marks, including those in tracks this view does not show.
    if (CMidi* pMidi = GetMidi())
        pMidi->ClearMarkedAll(true);
    CMidiViewBase::SelectInRect(band);
}

int CMidiPianoRoll::DragPitchAt(const CMidiNote* /*pNote*/, CPoint point) const
{
    // All rows have one scale here, so the note being dragged does not matter.
    return PitchFromY(point.y);
}

void CMidiPianoRoll::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (point.x < m_nRulerLeft && point.y > m_nRulerTop && !IsSeparatorHot() && !IsZoomMode()) {
        m_bKeySounding = true;
        // Forgetting the last pitch lets a second click on the same key sound again.
        m_nSoundingPitch = -1;
        SoundKeyAt(point);
        return;
    }
    // The hot item is looked up again at the press, because both drags below start from it and it
    // may date from an earlier mouse position. They are tried in turn, and a press that starts
    // neither goes to the base class.
    if (!IsSeparatorHot())
        UpdateHotItem(point);
    if (m_pTrack != nullptr && (BeginNoteDrag(point) || BeginProgramChangeDrag(point)))
        return;
    CMidiViewBase::OnLButtonDown(nFlags, point);
}

CMidiRect* CMidiPianoRoll::HitHeaderItem(CPoint point, unsigned* pZone) const
{
    // Triangles can be hit in notated times only. On a track that cannot be edited the zone is 0,
    // which BeginProgramChangeDrag refuses since it asks for the body zone.
    CMidiRect* pTriangle =
        m_pTrack != nullptr && m_nTimeMode == kTimeModeNotated ? ProgramChangeAt(point) : nullptr;
    if (pTriangle != nullptr && pZone != nullptr)
        *pZone = m_pTrack->IsEditable() ? unsigned(kMidiZoneBody) : 0u;
    return pTriangle;
}

CMidiRect* CMidiPianoRoll::ProgramChangeAt(CPoint point) const
{
    if (point.x <= m_nRulerLeft || point.y < 0 || point.y > m_nRulerTop)
        return nullptr;
    const double dScaleY = GetStripScaleY();
    const int x = point.x + GetScrollPos(SB_HORZ) - m_nRulerLeft;
    const int y = point.y - m_nRulerTop / 2;
    // A triangle reaches half its height left of its time.
    const int nReach = int(kRowUnits * dScaleY);
    // The cells run in time order, so the search may stop at the first one out of reach. A cell
    // just right of the point is still tested, as a triangle at its very start extends over the
    // bar before it.
    for (const auto& pCell : m_strip) {
        if (int(pCell->left * m_dHorzZoom) > x + nReach)
            break;
        if (CMidiRect* pItem = pCell->HitTest(x, y, m_dHorzZoom, dScaleY))
            return pItem;
    }
    return nullptr;
}

bool CMidiPianoRoll::BeginProgramChangeDrag(CPoint point)
{
    auto* pChange = m_pHotItem != nullptr ? dynamic_cast<CMidiProgramChange*>(m_pHotItem->GetObject()) : nullptr;
    CMidi* pMidi = GetMidi();
    // The track is used without a null test, so the caller must have checked it, as OnLButtonDown
    // does. No step has begun when this returns false.
    if (pChange == nullptr || pMidi == nullptr || m_nHotZone != kMidiZoneBody || m_nTimeMode != kTimeModeNotated
        || !m_pTrack->IsEditable() || IsShuttleMode() || IsZoomMode() || IsTracking())
        return false;
    // When the model belongs to a score, a change that carries its own program is not dragged: it
    // is marked, the edit cursor goes to it, and the press passes on to the base class.
    if (!pChange->FollowsInstrument() && pMidi->GetScore() != nullptr) {
        pChange->SetMarked();
        SetEditCursor(pChange->GetTime());
        UpdateDocumentViews(kMidiHintRangeMarks);
        return false;
    }
    // The tip is the program change's time: the drag keeps the pointer's
    // distance from it.
    const int nTip = ModelToClient(CPoint(pChange->GetNominalTime(), 0)).x;
    // With the tip at x 300 and a press at 304 the offset is 4. TrackProgramChangeDrag subtracts
    // it again, so the triangle does not jump on the first move.
    m_ptGrabOffset = CPoint(point.x - nTip, 0);
    m_ptDragAnchor = m_ptDragPoint = point;
    m_nDragOperation = kOpChangeStart;
    // The step stays open for the whole drag and FinishNoteDrag is called on release. The
    // operation's number is also the step's label.
    if (CTransaction* pTransaction = pMidi->GetTransaction())
        pTransaction->Begin(m_nDragOperation);
    m_pDragEvent = pChange;
    m_pDraggedNote = nullptr;
    m_bDragActive = true;
    m_bFirstMovePending = true;
    m_nLimitTime = m_nCurrentTime = m_nStartOfDragTime = pChange->GetNominalTime();
    SetCapture();
    SetTimer(kPianoRollAutoScrollTimer, 0, nullptr);
    return true;
}

bool CMidiPianoRoll::TrackProgramChangeDrag(CPoint point)
{
    // False hands the move on to the next kind of drag in OnMouseMove.
    if (!m_bDragActive || m_pDragEvent == nullptr || m_pDraggedNote != nullptr)
        return false;
    // The y given here lies just below the ruler, so a pointer that stays up in the strip does not
    // count as past the top edge.
    const CSize delta = GetAutoScrollDelta(CPoint(point.x, m_nRulerTop + 1));
    const CPoint moved(point.x - delta.cx, point.y);
    if (delta.cx != 0)
        ScrollContentTo(GetScrollPos(SB_HORZ) + delta.cx, GetScrollPos(SB_VERT));
    // Read after the scroll, so the tick belongs to the position now on screen. The time is
    // snapped first and limited to 0 afterwards.
    const int nTick = ClientToModel(CPoint(moved.x - m_ptGrabOffset.x, m_nRulerTop)).x;
    m_nCurrentTime = std::max(0, GetSnappedTime(nTick, m_nStartOfDragTime));
    m_ptDragPoint = moved;
    m_bFirstMovePending = false;
    return true;
}

BOOL CMidiPianoRoll::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_bDragActive)
        return TRUE;
    // The base class finds the row boundaries first. What follows corrects them in the right
    // quarter of the keyboard, where the white keys meet at the middle of a black one.
    const BOOL bResult = CMidiViewBase::OnSetCursor(pWnd, nHitTest, message);
    const CPoint p = m_ptLastMouse;
    if (nHitTest != HTCLIENT || IsTracking() || p.x >= m_nRulerLeft || p.y <= m_nRulerTop
        || p.x <= m_nRulerLeft * 3 / 4)
        return bResult;
    // Right of the black keys a boundary next to a black key is no edge of
    // a white key; there a black key's middle line is the edge to drag.
    const double dKeyHeight = kRowUnits * m_dVertZoom;
    if (dKeyHeight <= 0)
        return bResult;
    const double y = p.y + GetScrollPos(SB_VERT) - m_nRulerTop;
    if (m_nRowSeparator <= 0) {
        const int nRow = int(y / dKeyHeight);
        // With keys 20 pixels high, row 66 (pitch 61) has its middle at 1330, and any y less than
        // 2 pixels from that takes it as a separator.
        if (nRow >= 0 && nRow < GetRowEnd() && PianoRollIsBlackKey(127 - nRow)
            && std::abs((nRow + 0.5) * dKeyHeight - y) < 2) {
            m_nRowSeparator = nRow - GetFirstRow() + 1;
            SetCursor(LoadCursorById(32645));
        }
    } else {
        // Turns the separator's number back into the row above it, the reverse of the assignment
        // in the branch above. Pitch 126 - nAbove is then the row below.
        const int nAbove = GetFirstRow() + m_nRowSeparator - 1;
        const bool bBlackAbove = nAbove < GetRowEnd() && PianoRollIsBlackKey(127 - nAbove);
        const bool bBlackBelow = nAbove + 1 < GetRowEnd() && PianoRollIsBlackKey(126 - nAbove);
        if (bBlackAbove || bBlackBelow) {
            m_nRowSeparator = -1;
            // A column separator under the pointer keeps its own cursor when the row separator is
            // given up.
            SetCursor(LoadCursorById(m_nColumnSeparator >= 0 ? 32644 : 32512));
        }
    }
    return bResult;
}

void CMidiPianoRoll::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_pTrack == nullptr) {
        CMidiViewBase::OnMouseMove(nFlags, point);
        return;
    }
    Invalidate(FALSE);
    m_ptLastMouse = point;
    // Each tracker refuses a drag that is not its own, so at most one of them handles the move.
    // The base class is reached only when no drag and no sounding key claims it.
    if (TrackProgramChangeDrag(point) || TrackNoteDrag(point))
        return;
    // The start stays where the button went down; the pitch and the other end follow the pointer,
    // so a new note can still change its pitch while it is drawn.
    if (m_bDragActive && m_nDragOperation == kOpAddNote) {
        const CSize delta = GetAutoScrollDelta(point);
        const CPoint moved(point.x - delta.cx, point.y - delta.cy);
        m_nNewNotePitch = std::clamp(PitchFromY(moved.y), 0, 127);
        m_nCurrentTime = std::max(GetSnappedTime(ClientToModel(moved).x, m_nStartOfDragTime), 0);
        m_ptDragPoint = moved;
        m_bFirstMovePending = false;
        return;
    }
    if (m_bKeySounding) {
        SoundKeyAt(point);
        return;
    }
    CMidiViewBase::OnMouseMove(nFlags, point);
}

void CMidiPianoRoll::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Asking for a drag event leaves out the drawing of a new note, which has none and ends with
    // the right button.
    if (m_bDragActive && m_pDragEvent != nullptr && m_nDragOperation != 0) {
        FinishNoteDrag();
        return;
    }
    if (m_bKeySounding) {
        m_bKeySounding = false;
        m_nSoundingPitch = -1;
        StopPreviewNote();
        return;
    }
    CMidiViewBase::OnLButtonUp(nFlags, point);
}

void CMidiPianoRoll::OnRButtonDown(UINT nFlags, CPoint point)
{
    UpdateHotItem(point);
    if (m_pHotItem == nullptr && m_nTimeMode == kTimeModeNotated && m_pTrack != nullptr && m_pTrack->IsEditable()
        && !IsShuttleMode() && !IsZoomMode() && !IsTracking() && point.x > m_nRulerLeft && point.y > m_nRulerTop) {
        // Start and end are equal at first, so a right click without a move makes an empty span,
        // which AddNote refuses. No step is opened here: AddNote begins its own when the button is
        // released.
        m_nStartOfDragTime = m_nCurrentTime = GetSnappedTime(ClientToModel(point).x, 0);
        m_nNewNotePitch = std::clamp(PitchFromY(point.y), 0, 127);
        m_nDragOperation = kOpAddNote;
        m_ptDragAnchor = m_ptDragPoint = point;
        m_ptGrabOffset = CPoint(0, 0);
        m_bDragActive = true;
        m_pDraggedNote = nullptr;
        m_pDragEvent = nullptr;
        m_nLimitTime = 0;
        m_bFirstMovePending = true;
        SetCapture();
        SetTimer(kPianoRollAutoScrollTimer, 0, nullptr);
        return;
    }
    CMidiViewBase::OnRButtonDown(nFlags, point);
}

void CMidiPianoRoll::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragActive && m_pDraggedNote == nullptr && m_nDragOperation == kOpAddNote) {
        // Drawing to the left puts the current time before the start, so the two are put in order.
        // All three values are taken before EndDrag clears up the drag.
        const int a = std::min(m_nStartOfDragTime, m_nCurrentTime);
        const int e = std::max(m_nStartOfDragTime, m_nCurrentTime);
        const int nPitch = m_nNewNotePitch;
        EndDrag();
        if (AddNote(a, e, nPitch))
            UpdateDocumentViews(kMidiHintRebuild);
        return;
    }
    CMidiViewBase::OnRButtonUp(nFlags, point);
}

// Adds a note from tick a up to e and returns false, with the step rolled back, when it cannot. A
// track of its own grows to hold the note, while a staff's track must already reach e. An empty
// span, a negative start or a track that cannot be edited is refused before the marks or the model
// change.
bool CMidiPianoRoll::AddNote(int a, int e, int nPitch)
{
    CMidi* pMidi = GetMidi();
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    CMidiPart* pPart = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
    if (a >= e || a < 0 || pTransaction == nullptr || pPart == nullptr || !m_pTrack->IsEditable())
        return false;
    const bool bStaff = m_pTrack->GetStaff() != nullptr;
    // A staff's bars are the score's: a note past them has nowhere to be
    // written.
    if (bStaff && e > pPart->GetEndTime())
        return false;
    pMidi->ClearMarkedAll(true);
    pTransaction->Begin(kOpAddNote);
    std::unique_ptr<CTransaction> pStaffChange = bStaff ? BeginStaffTrackChange(pMidi, kOpAddNote) : nullptr;
    // A staff's note is made in a separate change nested in the model's step; any other note goes
    // straight into the step. If the nested change cannot begin, no note is made and the step is
    // rolled back below.
    CTransaction* pChange = pStaffChange != nullptr ? pStaffChange.get() : pTransaction;
    CMidiNote* pNote = nullptr;
    if (!bStaff || pStaffChange != nullptr) {
        // The part is extended to the note's end, not just its start, so that a note running over
        // several bars finds them all. The measure is then looked up at the start.
        CMidiMeasure* pMeasure = pChange->AppendMidiSystemsUpTo(pPart, e) ? m_pTrack->GetMeasureAt(a, false) : nullptr;
        CMidiInstrument* pInstrument = m_pTrack->GetInstrumentAt(a);
        // A staff's notes play through its voices' instruments.
        if (pInstrument == nullptr && !bStaff && pMidi->GetInstrumentList() != nullptr)
            pInstrument = pMidi->GetInstrumentList()->FindOrCreate(pTransaction, m_pTrack, 0, 0, false);
        // The note's position counts from the start of its system: a note from 5000 to 5480 in a
        // system at 3840 is inserted at 1160 with a length of 480.
        if (pMeasure != nullptr && pMeasure->GetSystem() != nullptr && pInstrument != nullptr)
            pNote = pChange->InsertNote(pMeasure, pInstrument, a - pMeasure->GetSystem()->GetStart(), e - a,
                                        std::clamp(nPitch, 0, 127), kNewNoteVelocity);
    }
    // The nested change ends before the model's step is rolled back, so the inner one never
    // outlives the outer.
    if (pNote == nullptr) {
        if (pStaffChange != nullptr)
            pStaffChange->End();
        pTransaction->Rollback();
        return false;
    }
    if (pStaffChange != nullptr) {
        // A note across bar lines may be a chain of tied notes, so the measures of the whole chain
        // are passed on. They are gathered before the nested change is handed over, and pNote is
        // not used after that.
        std::vector<CMidiMeasure*> measures;
        CollectTieChainMeasures(pNote, &measures);
        EndStaffTrackChange(std::move(pStaffChange), measures, pTransaction);
        pTransaction->End();
        return true;
    }
    // Channels are assigned before the step ends, as the note may have brought in a new
    // instrument.
    if (CMidiInstrumentList* pList = pMidi->GetInstrumentList())
        pList->AssignChannels();
    pTransaction->End();
    pNote->SetMarked();
    return true;
}

// ---------------------------------------------------------------- commands

void CMidiPianoRoll::ShowNeighbourTrack(bool bNext)
{
    // Does nothing when there is no neighbour in that direction. Only this view is updated, since
    // turning to another track changes nothing in the model.
    if (CMidiTrack* pTrack = GetNeighbourTrack(bNext)) {
        SetTrack(pTrack);
        OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    }
}

void CMidiPianoRoll::OnSelectAll()
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr || m_pTrack == nullptr)
        return;
    // Marks are cleared over the whole model first, so a later edit does not act on events left
    // marked in other tracks.
    pMidi->ClearMarkedAll(true);
    m_pTrack->MarkAll(true);
    UpdateDocumentViews(kMidiHintRangeMarks);
}

void CMidiPianoRoll::OnEditCopy()
{
    CopyTrack();
}

// False without a track. It stops at the first marked event, which matters because the update
// handlers ask it again and again.
bool CMidiPianoRoll::HasMarkedEvents() const
{
    for (CMidiMeasure* pMeasure = m_pTrack != nullptr ? m_pTrack->GetFirstMeasure() : nullptr; pMeasure != nullptr;
         pMeasure = pMeasure->GetNext()) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (pEvent->IsMarked())
                return true;
        }
    }
    return false;
}

void CMidiPianoRoll::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasMarkedEvents() ? TRUE : FALSE);
}

void CMidiPianoRoll::OnEditCut()
{
    // The mode is tested here as well as in the update handler, so the command stays without
    // effect in performed times however it is called.
    if (m_nTimeMode == kTimeModeNotated)
        CutTrack();
}

void CMidiPianoRoll::OnEditDelete()
{
    if (m_nTimeMode == kTimeModeNotated)
        DeleteTrackMarks();
}

void CMidiPianoRoll::OnUpdateEditCut(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nTimeMode == kTimeModeNotated && HasMarkedEvents() ? TRUE : FALSE);
}

void CMidiPianoRoll::OnVelocityDuration()
{
    if (m_nTimeMode != kTimeModeNotated || m_pTrack == nullptr)
        return;
    CMidiVelocityDurationDialog dialog(this);
    if (dialog.DoModal() == IDOK)
        ScaleTrackMarks(dialog.m_nVelocityPercent, dialog.m_nDurationPercent);
}

void CMidiPianoRoll::OnEditPaste()
{
    if (m_nTimeMode != kTimeModeNotated || m_pTrack == nullptr)
        return;
    const CMidi* pMidi = GetMidi();
    // A cursor that is not set may be negative, and a missing model gives none; both paste at the
    // start.
    PasteTrack(pMidi != nullptr ? std::max(0, pMidi->GetEditCursor()) : 0);
}

void CMidiPianoRoll::OnPasteSpecial()
{
    if (m_nTimeMode != kTimeModeNotated || m_pTrack == nullptr)
        return;
    const CMidi* pMidi = GetMidi();
    PasteSpecialTrack(pMidi != nullptr ? std::max(0, pMidi->GetEditCursor()) : 0, this);
}

void CMidiPianoRoll::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nTimeMode == kTimeModeNotated && !GetMidiClipboard().IsEmpty() ? TRUE : FALSE);
}

void CMidiPianoRoll::OnDeleteTrack()
{
    CMidi* pMidi = GetMidi();
    // A failed or refused deletion leaves here, so the frame stays open. After it succeeds
    // m_pTrack is not used again.
    if (pMidi == nullptr || m_pTrack == nullptr || !DeleteMidiTrackStep(pMidi->GetTransaction(), m_pTrack))
        return;
    RebuildMidiDocumentViews(ScoreDocumentOf(pMidi));
    // The frame closes as its close button would, once this command has
    // returned (the view goes with it).
    if (CFrameWnd* pFrame = GetSafeHwnd() != nullptr ? GetParentFrame() : nullptr)
        if (QWidget* pWidget = pFrame->GetSafeHwnd())
            QMetaObject::invokeMethod(pWidget, "close", Qt::QueuedConnection);
}

void CMidiPianoRoll::OnUpdateDeleteTrack(CCmdUI* pCmdUI)
{
    const CMidiPart* pPart = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
    pCmdUI->Enable(pPart != nullptr && pPart->CanRemoveTrack(m_pTrack) ? TRUE : FALSE);
}

void CMidiPianoRoll::OnProgramChange()
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr || m_pTrack == nullptr || m_nTimeMode != kTimeModeNotated)
        return;
    CTransaction* pStep = nullptr;
    CMidiProgramChange* pChange =
        FindOrInsertProgramChange(pMidi, m_pTrack, GetCurrentVoice(), &pStep, std::max(0, pMidi->GetEditCursor()));
    if (pChange == nullptr) {
        // The rollback also takes back bars that were appended before the insertion failed. A null
        // pStep means nothing was begun.
        if (pStep != nullptr)
            pStep->Rollback();
        return;
    }
    // A program change just made goes again with the step's rollback: only
    // one that was there already offers its deletion.
    EditMidiEvent(pMidi, pChange, this, pStep, pStep == nullptr);
    // Done whatever the dialog's outcome, since the edit, a deletion or a rollback can each have
    // changed what the views show.
    RebuildMidiDocumentViews(ScoreDocumentOf(pMidi));
}

void CMidiPianoRoll::OnUpdateProgramChange(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(0);
}

void CMidiPianoRoll::OnRecordTarget()
{
    CScoreWindowDoc* pDocument = GetMidiDocument();
    if (pDocument == nullptr)
        return;
    // The command toggles target 0 between this view and none; target 1 is cleared in both cases.
    if (pDocument->IsRecordTarget(this))
        pDocument->ClearRecordTarget(this);
    else
        pDocument->SetRecordTarget(0, this);
    pDocument->SetRecordTarget(1, nullptr);
}

void CMidiPianoRoll::OnUpdateRecordTarget(CCmdUI* pCmdUI)
{
    const CScoreWindowDoc* pDocument = GetMidiDocument();
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(m_pTrack != nullptr && pDocument != nullptr && pDocument->IsRecordTarget(this) ? 1 : 0);
}

void CMidiPianoRoll::OnSnapTo(UINT nID)
{
    // The base class goes first and stores the chosen snap type, so the grid read further down is
    // the new one. The grid is at least 1 tick, which rules out a division by zero.
    CMidiViewBase::OnSnapTo(nID);
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr || m_pTrack == nullptr || m_nTimeMode != kTimeModeNotated || !HasMarkedEvents())
        return;
    if (SnapMarkedMidiNotes({m_pTrack}, std::max(1, pMidi->GetSnapGrid()), CMidiQuantizer::Lengthen))
        RebuildMidiDocumentViews(ScoreDocumentOf(pMidi));
}

// ---------------------------------------------------------------- window

void CMidiPianoRoll::OnInitialUpdate()
{
    CMidiViewBase::OnInitialUpdate();
    // The keyboard's fit needs the window's height, known only now.
    if (CMidiTrack* pTrack = m_pTrack) {
        // SetTrack ignores the track it already has, so the pointer is taken away for a moment to
        // make it fit the view again.
        m_pTrack = nullptr;
        SetTrack(pTrack);
    }
    SetScrollBarVisible(0, true);
}

// Checks that part and track still exist after a change to the model and finds replacements if
// not. False means there is nothing left to show.
bool CMidiPianoRoll::RevalidateTargets()
{
    // Kept from before the base class runs, since it may put another part in m_pPart; the
    // comparison below detects that.
    CMidiPart* pPart = m_pPart;
    const int nTrack = m_nTrackIndex;
    // A part the model no longer holds took its tracks with it.
    if (const CMidi* pMidi = GetMidi(); pMidi == nullptr || pMidi->IndexOfPart(m_pPart) < 0)
        m_pTrack = nullptr;
    if (!CMidiViewBase::RevalidateTargets()) {
        m_pTrack = nullptr;
        m_strip.clear();
        return false;
    }
    if (pPart == m_pPart && m_pPart->IndexOfTrack(m_pTrack) >= 0)
        return true;
    // The model was rebuilt: the track at the same place of the new part.
    m_bTargetsReplaced = true;
    m_strip.clear();
    // The old place is limited to the tracks there are: index 5 in a part of 3 tracks takes the
    // last one, 2.
    CMidiTrack* pTrack = m_pPart->GetTrack(std::clamp(nTrack, 0, std::max(0, m_pPart->GetTrackCount() - 1)));
    // Set directly and not through SetTrack, so the user's zoom and scroll survive the rebuild.
    // m_nTrackIndex also keeps the old place, which a later rebuild with more tracks can use
    // again.
    m_pTrack = pTrack;
    UpdateTitle();
    return m_pTrack != nullptr;
}

void CMidiPianoRoll::ForgetTargets()
{
    // Track and strip go before the base class lets go of the part they came from.
    m_pTrack = nullptr;
    m_strip.clear();
    CMidiViewBase::ForgetTargets();
}

void CMidiPianoRoll::OnTrackLeaving(CMidiTrack* pTrack)
{
    // The notice may be about another track, which does not concern this view.
    if (pTrack == nullptr || pTrack != m_pTrack)
        return;
    if (CMidiTrack* pInstead = GetTrackInsteadOfLeaving()) {
        // This must happen while the leaving track still exists, because the view reads its
        // replacement in place of it and afterwards holds no pointer to the old one.
        SetTrack(pInstead);
        OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    } else {
        ForgetTargets();
    }
}

void CMidiPianoRoll::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // A view that has lost its track ignores ordinary updates. It lets through those that can give
    // it a track again: changes of the model's structure and the hints on which it takes up its
    // targets.
    if (m_pTrack == nullptr && !IsMidiStructureHint(lHint) && !TakesTargetsAgainOn(lHint))
        return;
    CMidiViewBase::OnUpdate(pSender, lHint, pHint);
}

} // namespace qv
