/*
 * Builds and keeps the root of a MIDI model: an ordered list of parts that it owns, plus the
 * division, styles, port volumes, play range and snap grid that belong to the whole model.
 * Attaching a score links the two, empties the model, fills it again from the score and then
 * places the tempo event in the first measure of the first track. Every insertion or removal of a
 * part renumbers the parts behind it and sends hints to the document's MIDI views. Playback is
 * reached through an interface that may be absent. Questions about bars and beats go to the first
 * part, while the end time is taken over all parts.
 */
#include "MIDI/Midi.h"

#include "Ids/CommandIds.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiModelHints.h"
#include "MIDI/MidiModelPlayback.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiQuantizer.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Score/ScoreDocument.h"
#include "Score/Part.h"
#include "Score/Score.h"

#include <algorithm>
#include <climits>

namespace qv {

// Multiplying before dividing keeps the fraction until the end, and 64 bits hold a product that an
// int could not. With division 960 and 500000 microseconds a quarter, 960 ticks give 960 * 500000
// / 960 / 1000 = 500 ms. A result beyond the int range is held to its limits instead of wrapping.
int MidiTicksToMilliseconds(int nDivision, int nTicks, int nTempo)
{
    if (nDivision <= 0)
        return 0;
    const long long nMilliseconds = static_cast<long long>(nTicks) * nTempo / nDivision / 1000;
    return int(std::clamp<long long>(nMilliseconds, INT_MIN, INT_MAX));
}

CMidi::CMidi()
{
    // The two arrays have no initialisers in the class, so they must be filled here. 0xFFFF is
    // also the upper limit that the setters hold a volume to.
    m_portVolumeLeft.fill(0xFFFF);
    m_portVolumeRight.fill(0xFFFF);
}

// Without a playback interface this does nothing, and IsPlaying and IsScrubbing answer false, so a
// model can be used where no player exists.
void CMidi::StopPlayback()
{
    if (IMidiModelPlayback* pPlayback = GetMidiModelPlayback())
        pPlayback->StopModel(this);
}

bool CMidi::IsPlaying() const
{
    const IMidiModelPlayback* pPlayback = GetMidiModelPlayback();
    return pPlayback != nullptr && pPlayback->IsPlaying(this);
}

bool CMidi::IsScrubbing() const
{
    const IMidiModelPlayback* pPlayback = GetMidiModelPlayback();
    return pPlayback != nullptr && pPlayback->IsScrubbing(this);
}

CMidi::~CMidi()
{
    // Playback has to let go of the model before the parts, whose events it may still name, are
    // deleted.
    StopPlayback();
    // RemoveAllParts would not do here, because it ends by calling EnsureTempoEvent, which would
    // make a new tempo event when the old one went with its measure.
    while (!m_parts.empty())
        RemovePart(m_parts.front(), true);
    // A tempo event in a measure went with it and was forgotten.
    delete m_pTempoEvent;
    m_pTempoEvent = nullptr;
    // The events that played through the own instruments are gone now.
    m_pOwnedInstruments.reset();
    m_pOwnPercussion.reset();
}

// The unique_ptr owns the list, while m_pOwnInstruments names the list in use, which
// SetOwnInstrumentList may have pointed elsewhere. Calling this again makes no second list but
// puts the owned one back in use.
CMidiInstrumentList* CMidi::MakeOwnInstrumentList()
{
    if (m_pOwnedInstruments == nullptr)
        m_pOwnedInstruments = std::make_unique<CMidiInstrumentList>();
    m_pOwnInstruments = m_pOwnedInstruments.get();
    m_pOwnedInstruments->SetOwnerModel(this);
    return m_pOwnInstruments;
}

// Replaces whatever the vector held with the parts in model order; the pointers stay owned by the
// model.
void CMidi::GetSelectionChildren(std::vector<CMidiObject*>* pChildren) const
{
    pChildren->assign(m_parts.begin(), m_parts.end());
}

void CMidi::SetPendingSelectedInRange(int nFrom, int nTo, DWORD dwVoiceMask)
{
    // The parts are given the range as StoreRange left it in m_nRangeFrom and m_nRangeTo, not the
    // raw arguments, so this call must come before the loop.
    StoreRange(nFrom, nTo, GetEndTime());
    SetPendingSelected();
    for (CMidiPart* pPart : m_parts)
        pPart->SetPendingSelectedInRange(m_nRangeFrom, m_nRangeTo, dwVoiceMask);
}

void CMidi::Reset(IScoreDocument* pDocument)
{
    StopPlayback();
    // The document is set before the parts go, because RemoveAllParts may make a new tempo event,
    // whose id comes from this document's counter.
    m_pDocument = pDocument;
    RemoveAllParts();
    m_nDivision = kDefaultDivision;
}

void CMidi::SetSnapType(int nCommandId)
{
    // Duration codes: 2 a whole, 3 a half, 4 a quarter ... 7 a 32nd; a
    // triplet grid is two thirds of its value. Any other command snaps to
    // the finest grid, a 128th (code 9).
    struct SnapChoice {
        int nId;
        int nCode;
        bool bTriplet;
    };
    static constexpr SnapChoice kSnapChoices[] = {{ID_SNAP_WHOLE, 2, false}, {ID_SNAP_HALF, 3, false},
                                                  {ID_SNAP_EIGHTH, 5, false}, {ID_SNAP_EIGHTH_TRIPLET, 5, true},
                                                  {ID_SNAP_QUARTER, 4, false}, {ID_SNAP_SIXTEENTH, 6, false},
                                                  {ID_SNAP_SIXTEENTH_TRIPLET, 6, true}, {ID_SNAP_32ND, 7, false},
                                                  {ID_SNAP_32ND_TRIPLET, 7, true}};
    m_nSnapType = nCommandId;
    // With snapping off the grid is one tick, so it is never 0 for code that divides by it or
    // steps along it.
    if (nCommandId == ID_SNAP_NOTHING) {
        m_nSnapGrid = 1;
        return;
    }
    // Starts as the fallback, a 128th, and is replaced only when the table holds the command.
    SnapChoice chosen{nCommandId, 9, false};
    for (const SnapChoice& choice : kSnapChoices)
        if (choice.nId == nCommandId)
            chosen = choice;
    // The grid is counted in ticks of the division held at this call. At division 960 an eighth is
    // 480 ticks, so its triplet grid is 320. A small division could bring a fine grid down to 0,
    // hence the lower limit of 1.
    m_nSnapGrid = std::max(1, GetMidiGridTicks(m_nDivision, chosen.bTriplet ? 2 : 1, chosen.bTriplet ? 3 : 1,
                                               chosen.nCode, 0));
}

void CMidi::AttachScore(CScore* pScore)
{
    StopPlayback();
    // A score that is already linked is not built again; playback has been stopped all the same.
    if (GetScorePartner() == pScore)
        return;
    // The link comes before the parts are removed, because EnsureTempoEvent finds the score
    // through it and takes the default tempo from there. For null the link is all that changes,
    // and the parts stay.
    LinkScoreObject(pScore);
    if (pScore == nullptr)
        return;
    StopPlayback();
    m_pDocument = pScore->GetDocument();
    RemoveAllParts();
    // The division must stand before the build, which creates the events in its ticks.
    m_nDivision = kScoreDivision;
    pScore->SetMidi(this, true);
    pScore->ApplyOutputLevels(this);
    SetScoreSyncEnabled(true);
    BuildMidiFromScore(pScore, this);
    // RemoveAllParts has already seen to a tempo event, but with no parts there was no measure to
    // hold it. Now that the build has made tracks, this second call puts it into the first
    // measure.
    EnsureTempoEvent();
    // The instrument plug-in plays each channel as the score gives it, so
    // while it is an output no channel may be moved. Without it the locks
    // the score's file gave stay as they are.
    const IMidiModelPlayback* pPlayback = GetMidiModelPlayback();
    if (pPlayback != nullptr && pPlayback->OutputKeepsChannels())
        SetAllChannelsLocked(true);
}

// Restores the rule that a part's m_nPartIndex equals its place in m_parts. Parts before nFrom
// have not moved and are left alone.
void CMidi::RenumberParts(int nFrom)
{
    for (int i = std::max(0, nFrom); i < int(m_parts.size()); ++i)
        m_parts[size_t(i)]->m_nPartIndex = i;
}

CMidiPart* CMidi::InsertNewPart(int nIndex)
{
    // The part joins the model before its own Reset, so Reset already finds the model pointer, the
    // index and the styles set. The insert hint therefore goes out before Reset has run.
    auto* pPart = new CMidiPart(NewObjectId(), this);
    InsertPart(nIndex, pPart);
    pPart->Reset();
    return pPart;
}

// On success the model owns the part. Null or a part already in the list gives false and changes
// nothing, so the caller still owns what it passed. The index is clamped: -1 inserts at the front,
// and anything past the end appends.
bool CMidi::InsertPart(int nIndex, CMidiPart* pPart)
{
    if (pPart == nullptr || IndexOfPart(pPart) >= 0)
        return false;
    StopPlayback();
    nIndex = std::clamp(nIndex, 0, int(m_parts.size()));
    m_parts.insert(m_parts.begin() + nIndex, pPart);
    pPart->m_pMidi = this;
    RenumberParts(nIndex);
    pPart->CopyStylesFrom(m_stylesGroup);
    CMidiPartInsertHint inserted(pPart);
    UpdateViews(CMidiPartInsertHint::kKind, &inserted);
    return true;
}

void CMidi::RemovePart(CMidiPart* pPart, bool bDelete)
{
    const int nIndex = IndexOfPart(pPart);
    if (nIndex < 0)
        return;
    // Views are told twice: first while the part is still in the list at its old index, then after
    // it has left and the others are renumbered. Deletion waits until after the second hint,
    // because that hint still carries the pointer. With bDelete false the part passes to the
    // caller.
    CMidiPartRemoveHint removing(CMidiPartRemoveHint::kRemoving, pPart, pPart->GetId());
    UpdateViews(CMidiPartRemoveHint::kRemoving, &removing);
    m_parts.erase(m_parts.begin() + nIndex);
    RenumberParts(nIndex);
    CMidiPartRemoveHint removed(CMidiPartRemoveHint::kRemoved, pPart, pPart->GetId());
    UpdateViews(CMidiPartRemoveHint::kRemoved, &removed);
    if (bDelete)
        delete pPart;
}

void CMidi::UpdateViews(int nHint, CHint* pHint) const
{
    NotifyMidiViews(m_pDocument, nHint, pHint);
}

void CMidi::RemoveAllParts()
{
    while (!m_parts.empty())
        RemovePart(m_parts.front(), true);
    // A tempo event that sat in a measure was deleted with its part, so a new one is made here;
    // the model is left with a tempo even when it is empty.
    EnsureTempoEvent();
}

CMidiPart* CMidi::GetPart(int nIndex) const
{
    if (nIndex < 0 || nIndex >= int(m_parts.size()))
        return nullptr;
    return m_parts[size_t(nIndex)];
}

int CMidi::IndexOfPart(const CMidiPart* pPart) const
{
    const auto found = std::find(m_parts.begin(), m_parts.end(), pPart);
    return pPart != nullptr && found != m_parts.end() ? int(found - m_parts.begin()) : -1;
}

CMidiPart* CMidi::FindPartById(int nId) const
{
    for (CMidiPart* pPart : m_parts) {
        if (pPart->GetId() == nId)
            return pPart;
    }
    return nullptr;
}

// Null starts the walk at the first part, and the last part gives null, so the result can be fed
// back in until it is null. A part that is not in the model also ends the walk. GetPrevPart
// mirrors this from the back.
CMidiPart* CMidi::GetNextPart(const CMidiPart* pPart) const
{
    if (pPart == nullptr)
        return GetPart(0);
    const int nIndex = IndexOfPart(pPart);
    return nIndex >= 0 ? GetPart(nIndex + 1) : nullptr;
}

CMidiPart* CMidi::GetPrevPart(const CMidiPart* pPart) const
{
    if (pPart == nullptr)
        return GetPart(GetPartCount() - 1);
    const int nIndex = IndexOfPart(pPart);
    return nIndex >= 0 ? GetPart(nIndex - 1) : nullptr;
}

CMidiTrack* CMidi::GetFirstTrack() const
{
    const CMidiPart* pPart = GetPart(0);
    return pPart != nullptr ? pPart->GetFirstTrack() : nullptr;
}

// A null track, or one that belongs to no part, starts the walk at the first track. Past a part's
// last track it goes on with the first track of the next part. A track that its part does not list
// gives null.
CMidiTrack* CMidi::GetNextTrack(const CMidiTrack* pTrack) const
{
    if (pTrack == nullptr || pTrack->GetPart() == nullptr)
        return GetFirstTrack();
    const CMidiPart* pPart = pTrack->GetPart();
    const int nIndex = pPart->IndexOfTrack(pTrack);
    if (nIndex < 0)
        return nullptr;
    if (nIndex < pPart->GetTrackCount() - 1)
        return pPart->GetTrack(nIndex + 1);
    const CMidiPart* pNext = GetNextPart(pPart);
    return pNext != nullptr ? pNext->GetFirstTrack() : nullptr;
}

CMidiTrack* CMidi::GetPrevTrack(const CMidiTrack* pTrack) const
{
    if (pTrack == nullptr || pTrack->GetPart() == nullptr) {
        const CMidiPart* pLast = GetPrevPart(nullptr);
        return pLast != nullptr ? pLast->GetTrack(pLast->GetTrackCount() - 1) : nullptr;
    }
    const CMidiPart* pPart = pTrack->GetPart();
    const int nIndex = pPart->IndexOfTrack(pTrack);
    if (nIndex < 0)
        return nullptr;
    if (nIndex > 0)
        return pPart->GetTrack(nIndex - 1);
    // Before a part's first track comes the last track of the part in front; before the very first
    // part there is none.
    const CMidiPart* pPrev = GetPrevPart(pPart);
    return pPrev != nullptr ? pPrev->GetTrack(pPrev->GetTrackCount() - 1) : nullptr;
}

CScore* CMidi::GetScore() const
{
    return dynamic_cast<CScore*>(GetScorePartner());
}

int CMidi::NewObjectId()
{
    if (m_pDocument == nullptr)
        return 0;
    DWORD* pCounter = m_pDocument->GetIdCounter();
    // The counter holds the last id given out and is raised before use, so a counter at 0 yields 1
    // and the 0 returned without a document stays distinct from it.
    return int(++*pCounter);
}

DWORD* CMidi::GetObjectIdCounter() const
{
    return m_pDocument != nullptr ? m_pDocument->GetIdCounter() : nullptr;
}

CTransaction* CMidi::GetTransaction() const
{
    return m_pDocument != nullptr ? m_pDocument->GetTransaction() : nullptr;
}

void CMidi::RelayoutScore()
{
    if (CScore* pScore = GetScore())
        pScore->RelayoutParts(nullptr);
}

void CMidi::SortEvents(int nMode)
{
    for (CMidiPart* pPart : m_parts) {
        for (int i = 0; i < pPart->GetTrackCount(); ++i)
            pPart->GetTrack(i)->SortEvents(nMode);
    }
}

// A port outside the range reads as 0, not as the full volume that a real port starts with.
int CMidi::GetPortVolumeLeft(int nPort) const
{
    return nPort >= 0 && nPort < kPortCount ? m_portVolumeLeft[size_t(nPort)] : 0;
}

int CMidi::GetPortVolumeRight(int nPort) const
{
    return nPort >= 0 && nPort < kPortCount ? m_portVolumeRight[size_t(nPort)] : 0;
}

void CMidi::SetPortVolumeLeft(int nPort, int nVolume)
{
    if (nPort >= 0 && nPort < kPortCount)
        m_portVolumeLeft[size_t(nPort)] = std::clamp(nVolume, 0, 0xFFFF);
}

void CMidi::SetPortVolumeRight(int nPort, int nVolume)
{
    if (nPort >= 0 && nPort < kPortCount)
        m_portVolumeRight[size_t(nPort)] = std::clamp(nVolume, 0, 0xFFFF);
}

void CMidi::SetTransposition(int nSemitones)
{
    m_nTransposition = std::clamp(nSemitones, -24, 24);
}

void CMidi::SetAllChannelsLocked(bool bLocked)
{
    m_bChannelsLocked = bLocked ? 1 : 0;
    if (m_pOwnInstruments != nullptr)
        for (CMidiInstrument* pInstrument : m_pOwnInstruments->GetInstruments())
            pInstrument->SetChannelLocked(bLocked);
    // Through the tracks too, for a score's voice instruments, which no list
    // of the model holds.
    for (const CMidiPart* pPart : m_parts)
        for (int i = 0; i < pPart->GetTrackCount(); ++i)
            for (const auto& [pInstrument, nCount] : pPart->GetTrack(i)->GetNoteCounts())
                pInstrument->SetChannelLocked(bLocked);
}

CMidiInstrument* CMidi::NewInstrument()
{
    return m_pOwnInstruments != nullptr ? m_pOwnInstruments->CreateInstrument() : nullptr;
}

CMidiInstrument* CMidi::NewChannelInstrument(int nChannel)
{
    CMidiInstrument* pInstrument = NewInstrument();
    if (pInstrument == nullptr)
        return nullptr;
    const CMidiChannelMap* pMap = GetMidiChannelMap();
    // Without a selected port it keeps a new instrument's port.
    const int nPort = pMap->GetFirstSelectedPort();
    if (nPort >= 0)
        pInstrument->SetPort(nPort);
    // Channels count from 0 to 15 on a port, so 20 becomes 15 and -1 becomes 0.
    const int nChannelOnPort = std::clamp(nChannel, 0, 15);
    pInstrument->SetChannel(nChannelOnPort);
    pInstrument->SetProgram(0);
    pInstrument->SetTransposition(0);
    pInstrument->SetPercussion(pMap->IsPercussionChannel(pInstrument->GetPort(), nChannelOnPort));
    pInstrument->SetChannelLocked(true);
    return pInstrument;
}

void CMidi::ConvertToFormat1(bool bByChannel)
{
    // The format doubles as the mark that the split was done, so a second call does not split the
    // parts again.
    if (m_nFileFormat != 0)
        return;
    for (CMidiPart* pPart : m_parts)
        pPart->SplitChannels(bByChannel);
    m_nFileFormat = 1;
}

void CMidi::SetDrumTrackPart(CMidiPart* pPart)
{
    // The other parts lose their drum tracks before this one is updated, which keeps the drum
    // track in at most one part. With null no part is spared.
    for (CMidiPart* pOther : m_parts)
        if (pOther != pPart && pOther->GetDrumTrack() != nullptr)
            pOther->RemoveTrack(pOther->GetDrumTrack(), true);
    if (pPart != nullptr)
        pPart->UpdateDrumTrack();
}

void CMidi::UpdateScoreDrumTrack()
{
    CScore* pScore = GetScore();
    if (pScore == nullptr)
        return;
    const CPart* pDrumPart = pScore->GetDrumPart();
    // A MIDI part is matched to the score's drum part by id, so the two must carry the same one.
    // Without a match, or without steps in the patterns, null goes on to SetDrumTrackPart and
    // clears the drum track everywhere.
    CMidiPart* pPart = pDrumPart != nullptr ? FindPartById(int(pDrumPart->GetId())) : nullptr;
    SetDrumTrackPart(pPart != nullptr && pScore->GetDrumPatternList().HasSteps() ? pPart : nullptr);
}

CMidiInstrument* CMidi::GetPercussionInstrument()
{
    if (m_pOwnInstruments != nullptr)
        return m_pOwnInstruments->GetPercussionInstrument();
    // Made on first use and kept until the model is destroyed, so later calls return the same
    // instrument with the same id.
    if (m_pOwnPercussion == nullptr) {
        m_pOwnPercussion = std::make_unique<CMidiInstrument>();
        m_pOwnPercussion->SetId(NewObjectId());
        m_pOwnPercussion->SetUpForDrumPatterns();
    }
    return m_pOwnPercussion.get();
}

void CMidi::AddStyle(CMidiStyle* pStyle)
{
    if (pStyle == nullptr)
        return;
    // The group keeps the style as well as the parts, because InsertPart copies the styles from it
    // to a part that joins later.
    m_stylesGroup.AddStyle(pStyle);
    for (CMidiPart* pPart : m_parts)
        pPart->AddStyle(pStyle);
}

void CMidi::RemoveStyle(int nKind)
{
    m_stylesGroup.RemoveStyle(nKind);
    for (CMidiPart* pPart : m_parts)
        pPart->RemoveStyle(nKind);
}

void CMidi::ReapplyStyles()
{
    for (CMidiPart* pPart : m_parts)
        pPart->ReapplyStyles();
}

MidiPlaybackStyles CMidi::GetPlaybackStyles() const
{
    MidiPlaybackStyles styles;
    styles.bSwing = m_stylesGroup.FindStyle(CMidiStyle::kSwing) != nullptr;
    styles.bRandom = m_stylesGroup.FindStyle(CMidiStyle::kRandom) != nullptr;
    styles.nTimeAmount = m_nRandomTimeRange;
    styles.nVelocityAmount = m_nRandomVelocityRange;
    return styles;
}

void CMidi::SetPlaybackStyles(const MidiPlaybackStyles& styles)
{
    const bool bSwing = m_stylesGroup.FindStyle(CMidiStyle::kSwing) != nullptr;
    if (styles.bSwing && !bSwing)
        AddStyle(new CStyleSwing);
    else if (!styles.bSwing && bSwing)
        RemoveStyle(CMidiStyle::kSwing);
    const bool bNewRanges =
        styles.nTimeAmount != m_nRandomTimeRange || styles.nVelocityAmount != m_nRandomVelocityRange;
    // The ranges are stored before the randomiser is looked at, since a new one is built from
    // them. They are kept even while it is off, so GetPlaybackStyles reports them unchanged.
    m_nRandomTimeRange = styles.nTimeAmount;
    m_nRandomVelocityRange = styles.nVelocityAmount;
    auto* pRandom = static_cast<CMidiRandomStyle*>(m_stylesGroup.FindStyle(CMidiStyle::kRandom));
    if (styles.bRandom && pRandom == nullptr) {
        AddStyle(new CMidiRandomStyle(m_nRandomTimeRange, m_nRandomVelocityRange));
    } else if (!styles.bRandom && pRandom != nullptr) {
        // Removal needs no new ranges; they wait in the fields until the randomiser is switched on
        // again.
        RemoveStyle(CMidiStyle::kRandom);
    } else if (pRandom != nullptr && bNewRanges) {
        // Here the randomiser was on and stays on. Changing its ranges does not alter measures
        // already filled, so they are filled again; with equal ranges this is skipped.
        pRandom->SetRanges(m_nRandomTimeRange, m_nRandomVelocityRange);
        ReapplyStyles();
    }
}

void CMidi::TimeToBarBeatTick(int nTime, int* pBar, int* pBeat, int* pTick) const
{
    if (const CMidiPart* pPart = GetPart(0)) {
        pPart->TimeToBarBeatTick(nTime, pBar, pBeat, pTick);
        return;
    }
    *pBar = 0;
    *pBeat = 0;
}

int CMidi::BarBeatTickToTime(int nBar, int nBeat, int nTick) const
{
    const CMidiPart* pPart = GetPart(0);
    return pPart != nullptr ? pPart->BarBeatTickToTime(nBar, nBeat, nTick) : 0;
}

CString CMidi::FormatTime(int nTime, int nMode) const
{
    const CMidiPart* pPart = GetPart(0);
    return pPart != nullptr ? pPart->FormatTime(nTime, nMode) : CString();
}

int CMidi::ParseTime(const char* pszText, int nMode) const
{
    const CMidiPart* pPart = GetPart(0);
    return pPart != nullptr ? pPart->ParseTime(pszText, nMode) : 0;
}

int CMidi::GetEndTime() const
{
    int nEnd = 0;
    for (const CMidiPart* pPart : m_parts)
        nEnd = std::max(nEnd, pPart->GetEndTime());
    return nEnd;
}

int CMidi::GetBarCount() const
{
    const CMidiPart* pPart = GetPart(0);
    if (pPart == nullptr)
        return 0;
    int nBar = 0, nBeat = 0, nTick = 0;
    pPart->TimeToBarBeatTick(GetEndTime(), &nBar, &nBeat, &nTick);
    // A bar that is only begun counts as whole. An end at bar 4, beat 0, tick 0 gives 4 bars,
    // while bar 4, beat 1 gives 5. The end is that of the longest part, measured in the first
    // part's bars.
    return nBar + (nBeat > 0 || nTick > 0 ? 1 : 0);
}

// Code 1 is twice a whole note, code 2 a whole, and each further code halves the value. At
// division 960, code 4 gives 3840 / 4 = 960 and code 9 gives 3840 / 128 = 30. The remainder by 32
// keeps the shift defined for any code, and values too short for the division come out as 0.
int CMidi::DurationCodeToTicks(int nCode) const
{
    if (nCode == 1)
        return m_nDivision * 8;
    const unsigned nShift = unsigned(nCode - 2) % 32u;
    return int(static_cast<long long>(m_nDivision) * 4 / (1LL << nShift));
}

CMidiTempo* CMidi::GetTempoEventAt(int nTick) const
{
    const CMidiTrack* pControl = GetFirstTrack();
    if (pControl == nullptr)
        return nullptr;
    // In a MIDI file 0xFF marks a meta event and 0x51 is its set-tempo type. They are looked for
    // in the model's first track alone, and the cast gives null when none is found.
    return dynamic_cast<CMidiTempo*>(pControl->FindLastEventBefore(nTick, 0xFF, 0x51));
}

int CMidi::TicksToMilliseconds(int nTicks) const
{
    // One tempo is applied to all the ticks; tempo events further on in the tracks do not enter
    // into it.
    const int nTempo =
        m_pTempoEvent != nullptr ? m_pTempoEvent->GetMicrosecondsPerQuarter() : CMidiTempo::kDefaultMicroseconds;
    return MidiTicksToMilliseconds(m_nDivision, nTicks, nTempo);
}

// The two bars may be stored in either order, so the smaller one starts the range and the larger
// one ends it. With bars 5 and 2 in a piece of 8, playback runs from the start of bar 2 to the
// start of bar 6, counted from 0. In a piece of 4 bars the 5 is held to 3, and the end is the
// start of bar 4. Parts without any bar give -1.
int CMidi::GetPlayRangeStart() const
{
    if (m_bWholePiece != 0 || m_parts.empty())
        return 0;
    const int nBars = GetBarCount();
    if (nBars < 1)
        return -1;
    const int nBar = std::clamp(std::min(m_playRangeBars[0], m_playRangeBars[1]), 0, nBars - 1);
    return BarBeatTickToTime(nBar, 0, 0);
}

int CMidi::GetPlayRangeEnd() const
{
    if (m_bWholePiece != 0)
        return GetEndTime() + 1;
    if (m_parts.empty())
        return 0;
    const int nBars = GetBarCount();
    if (nBars < 1)
        return -1;
    const int nBar = std::clamp(std::max(m_playRangeBars[0], m_playRangeBars[1]), 0, nBars - 1);
    return BarBeatTickToTime(nBar + 1, 0, 0);
}

void CMidi::SetPlayRange(int nFirstBar, int nLastBar, bool bWholePiece)
{
    m_playRangeBars[0] = nFirstBar;
    m_playRangeBars[1] = nLastBar;
    m_bWholePiece = bWholePiece ? 1 : 0;
}

void CMidi::EnsureTempoEvent()
{
    const CScore* pScore = GetScore();
    if (m_pTempoEvent == nullptr) {
        m_pTempoEvent = new CMidiTempo(NewObjectId());
        m_pTempoEvent->SetModel(this);
        // A score gives its own default tempo; a model standing alone starts at 100 quarters a
        // minute. An existing event keeps its tempo.
        m_pTempoEvent->SetQuarterTempo(pScore != nullptr ? pScore->GetDefaultTempoValue() : 100);
    }
    // Without a score the event stays outside every measure, and the model itself must delete it.
    if (pScore == nullptr)
        return;
    const CMidiTrack* pControl = GetFirstTrack();
    CMidiMeasure* pTarget = pControl != nullptr ? pControl->GetFirstMeasure() : nullptr;
    CMidiMeasure* pCurrent = m_pTempoEvent->GetMeasure();
    // The first measure may be another one than before, for instance after a part was inserted in
    // front. The event is then taken out of the old measure but kept, as it is used again below.
    if (pCurrent != nullptr && pCurrent != pTarget) {
        m_pTempoEvent->DetachFromMeasure(pCurrent, false);
        pCurrent = nullptr;
    }
    m_pTempoEvent->SetTimes(0, 0);
    // With no track or measure yet, the event waits outside; a later call puts it in.
    if (pTarget == nullptr)
        return;
    // An event already in the right measure is only put in its place again for time 0; any other
    // is added as new, and from then on goes with that measure when it is deleted.
    if (pCurrent != nullptr)
        pTarget->InsertEventInOrder(m_pTempoEvent, nullptr);
    else
        pTarget->AddEvent(m_pTempoEvent);
}

void CMidi::ProcessPendingSync(bool bReapply)
{
    for (CMidiPart* pPart : m_parts)
        pPart->ProcessPendingSync(bReapply);
}

} // namespace qv
