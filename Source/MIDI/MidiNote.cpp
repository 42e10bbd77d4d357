/*
 * Implements a MIDI note as one piece of a doubly linked tie chain, with its editing, its messages
 * and its pitch names. An edit arrives through SetParam, which opens a transaction step and
 * executes an operation on the note; the velocity of a note with a score partner goes to the score
 * instead. Output runs from Write or WriteEnd through WriteMessage, which joins status, transposed
 * pitch and velocity. Both tie pointers must agree between neighbours, because deletion, durations
 * and chain-wide velocities all walk them. Forward walks start at the note they are called on, so
 * the piece chosen matters.
 */
#include "MIDI/MidiNote.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiTrack.h"
#include "Score/Note.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/Transaction.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <memory>

namespace qv {

// The three other velocities copy m_nVelocity after it is clamped. This relies on m_nVelocity
// being declared before them, since members are initialised in declaration order.
CMidiNote::CMidiNote(int nId, int nPitch, int nVelocity)
    : CMidiDurationEvent(nId), m_nPitch(ClampTo7Bit(nPitch)), m_nVelocity(ClampTo7Bit(nVelocity)),
      m_nNominalVelocity(m_nVelocity), m_nOffVelocity(m_nVelocity), m_nNominalOffVelocity(m_nVelocity)
{
    m_nStatus = 0x90;
    m_bCountsAsNote = true;
}

// Each neighbour takes over this note's link to the other side: deleting B from A-B-C leaves A-C,
// and at either end of the chain the remaining neighbour gets null.
CMidiNote::~CMidiNote()
{
    if (m_pTiePrevious != nullptr)
        m_pTiePrevious->m_pTieNext = m_pTieNext;
    if (m_pTieNext != nullptr)
        m_pTieNext->m_pTiePrevious = m_pTiePrevious;
}

// The copy keeps the id but not the tie links, so it starts outside any chain. The constructor
// sets every velocity to the performed one, which is why the other three are assigned afterwards.
CMidiTrackEvent* CMidiNote::Clone() const
{
    auto* pCopy = new CMidiNote(GetId(), m_nPitch, m_nVelocity);
    pCopy->m_nNominalVelocity = m_nNominalVelocity;
    pCopy->m_nOffVelocity = m_nOffVelocity;
    pCopy->m_nNominalOffVelocity = m_nNominalOffVelocity;
    pCopy->SetTimes(GetTimeOffset(), GetNominalTimeOffset());
    pCopy->SetDurations(GetDuration(), GetNominalDuration());
    pCopy->SetInstrument(GetInstrument());
    return pCopy;
}

namespace {

constexpr int kUndoChangeNotePitch = 137; // "Edit note's MIDI pitch"

// The velocity column: a value 0-127, or its percentage.
CMidiNumericBoundParam* MakeVelocityParam(int nVelocity, CMidiNote* pNote)
{
    return new CMidiNumericBoundParam(nVelocity, 0, 127, pNote, 5, CString(), 10, PROP_MIDI_VELOCITY_DISPLAY);
}

} // namespace

CString CMidiNote::GetParamText(int nKind, int nMode) const
{
    // The parameter objects below need a non-const note, although they are made just to format a
    // text and are gone on return.
    auto* pSelf = const_cast<CMidiNote*>(this);
    if (nKind == 3) {
        // Without a measure the duration column stays empty; CreateParam and SetParam test for the
        // measure in the same way.
        if (GetMeasure() == nullptr)
            return CString();
        CMidiDurationParam duration(pSelf, 3);
        duration.SetTimeMode(nMode);
        duration.Reload();
        return duration.GetText();
    }
    if (nKind == 4)
        return GetNoteName(m_nPitch);
    if (nKind == 5) {
        const std::unique_ptr<CMidiNumericBoundParam> pVelocity(MakeVelocityParam(GetVelocityByMode(nMode), pSelf));
        return pVelocity->GetText();
    }
    return CMidiDurationEvent::GetParamText(nKind, nMode);
}

CMidiParam* CMidiNote::CreateParam(int nKind)
{
    if (nKind == 3)
        return GetMeasure() != nullptr ? new CMidiDurationParam(this, 3) : nullptr;
    // A staff's note is spelled on its staff, and the refill that follows
    // a pitch change there replaces the MIDI note under its parameter.
    if (nKind == 4)
        return GetScorePartner() == nullptr ? new CMidiPitchParam(m_nPitch, this, 4) : nullptr;
    // Editing starts from the nominal velocity, which is also the value SetParam compares the
    // result with.
    if (nKind == 5)
        return MakeVelocityParam(m_nNominalVelocity, this);
    // A score note's time is the score's: it moves there, not here. Its
    // voice too: the event list writes a staff's edited notes back into
    // the score outside the step, which would leave a voice change without
    // its undo (SetParam still moves the note for a caller in a step).
    if ((nKind == 2 || nKind == 1) && GetScorePartner() != nullptr)
        return nullptr;
    return CMidiDurationEvent::CreateParam(nKind);
}

// Kinds outside 3 to 5, and a null parameter, go to the base class. For the rest, false means the
// edit was refused before a step was opened; true also covers an unchanged value.
bool CMidiNote::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetKind() < 3 || pParam->GetKind() > 5)
        return CMidiDurationEvent::SetParam(pTransaction, pParam);
    const auto* pValue = dynamic_cast<const CMidiNumericParam*>(pParam);
    if (pValue == nullptr || pTransaction == nullptr)
        return false;
    if (pParam->GetKind() == 3) {
        if (GetMeasure() == nullptr)
            return true;
        pTransaction->Begin(IDS_UNDO_CHANGE_NOTE_DURATION);
        // The edited value is the length of the chain from this note on, so it is compared with
        // the total and not with this piece's own duration. A value of 0 or less becomes 1.
        if (pValue->GetIntValue() != GetTotalDuration(MIDI_MODE_NOMINAL))
            pTransaction->Execute(new COpMidiNoteDurationChg(this, std::max(1, pValue->GetIntValue())));
        pTransaction->End();
        return true;
    }
    if (pParam->GetKind() == 4) {
        const int nPitch = ClampTo7Bit(pValue->GetIntValue());
        // Tested before Begin, so that a refusal leaves no open step behind.
        if (GetScorePartner() != nullptr)
            return false;
        pTransaction->Begin(kUndoChangeNotePitch);
        if (nPitch != m_nPitch)
            pTransaction->Execute(new COpMidiNotePitchChg(this, nPitch));
        pTransaction->End();
        return true;
    }
    const int nVelocity = ClampTo7Bit(pValue->GetIntValue());
    pTransaction->Begin(IDS_UNDO_CHANGE_NOTE_VELOCITY);
    // Just the nominal velocity is compared: entering the value it already has changes nothing,
    // even if the performed velocity differs. A real change on a note without a score partner sets
    // both to the same value.
    if (nVelocity != m_nNominalVelocity) {
        // A staff's notes keep their velocities in the score; the model
        // follows the score when the step ends.
        if (GetScorePartner() != nullptr)
            SetScoreVelocityUndoable(pTransaction, std::max(kMinVelocity, nVelocity));
        else
            pTransaction->Execute(new COpMidiNoteVelocityChg(this, nVelocity, nVelocity));
    }
    pTransaction->End();
    return true;
}

// Works on the score side: from the score note to its stem, and from there to the event that holds
// one slot per voice. If any of these is missing, nothing happens.
void CMidiNote::ChangeVoice(CTransaction* pTransaction, int nVoice)
{
    auto* pHead = dynamic_cast<CNoteChunk*>(GetScorePartner());
    auto* pStem = pHead != nullptr ? dynamic_cast<CStemChunk*>(pHead->GetStem()) : nullptr;
    CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    if (pTransaction == nullptr || pEvent == nullptr || nVoice < 0 || nVoice >= CVerticalEventChunk::kVoiceSlots
        || pStem->GetVoice() == nVoice)
        return;
    CDurationChunk* pSlot = pEvent->GetVoiceChunk(nVoice);
    auto* pTarget = dynamic_cast<CStemChunk*>(pSlot);
    if (pSlot != nullptr && pTarget == nullptr)
        return; // a rest stands in that voice
    if (pTarget == nullptr) {
        // A stem with a single note can move as a whole, so its voice is changed in place and no
        // second stem is needed.
        if (pStem->GetNotes().size() < 2) {
            pStem->SetVoiceUndoable(pTransaction, nVoice);
            pStem->SetPermanentVoiceUndoable(pTransaction, nVoice);
            return;
        }
        // Other notes stay behind in the old voice, so this one gets a new stem with the same
        // duration code.
        pTarget = pTransaction->InsertStem(pEvent, nVoice, pStem->GetDurationCode());
        if (pTarget == nullptr)
            return;
    }
    pHead->ChangeStemUndoable(pTransaction, pTarget);
    // Tested after the move: when the last note has joined an existing chord, the old stem is
    // empty and must go.
    if (pStem->GetNotes().empty())
        pStem->DeleteUndoable(pTransaction);
}

// Runs forward from this note, so pieces tied before it are not reached; call it on the first
// piece to cover the chain. Pieces without a score note are skipped.
void CMidiNote::SetScoreVelocityUndoable(CTransaction* pTransaction, int nVelocity)
{
    for (CMidiNote* pPiece = this; pPiece != nullptr; pPiece = pPiece->GetTieNext()) {
        if (auto* pScoreNote = dynamic_cast<CNoteBaseChunk*>(pPiece->GetScorePartner()))
            pScoreNote->SetScaledVelocityUndoable(pTransaction, nVelocity);
    }
}

void CMidiNote::Delete(CTransaction* pTransaction)
{
    if (pTransaction == nullptr || GetMeasure() == nullptr)
        return;
    // Fetched while the note is still in its measure, because the track is needed again after the
    // deletions.
    CMidiTrack* pTrack = GetTrack();
    pTransaction->Begin(IDS_UNDO_DELETE_MIDI_EVENT);
    // The last piece first: each one is then the end of what is left of
    // the chain, and undo ties each piece on to the one made before it.
    CMidiNote* pPiece = GetLastTied();
    while (pPiece != nullptr) {
        // Read before the operation runs, as the deletion may cut this link. Walking back from the
        // last piece reaches the whole chain, whichever piece Delete was called on.
        CMidiNote* pPrevious = pPiece->GetTiePrevious();
        if (pPiece->GetMeasure() != nullptr && !pTransaction->Execute(new COpMidiEventDel(pPiece)))
            break;
        pPiece = pPrevious;
    }
    if (pTrack != nullptr)
        pTrack->UpdateEndOfTrack();
    pTransaction->End();
}

// For the note-off the upper four bits are replaced by 8 and the channel bits are kept: 0x93
// becomes 0x83.
DWORD CMidiNote::GetStatus(int nIndex) const
{
    const DWORD dwStatus = CMidiDurationEvent::GetStatus(nIndex);
    if (nIndex >= 1)
        return dwStatus;
    return (dwStatus & ~DWORD(0xF0)) | 0x80;
}

// Packs the message with the status in the lowest byte, then pitch, then velocity: status 0x90,
// pitch 60 and velocity 64 give 0x403C90. The pitch is the stored one, without the instrument's
// transposition that WriteMessage applies. Index 0 yields no message.
DWORD CMidiNote::GetMessage(int nIndex) const
{
    if (nIndex == 0)
        return 0;
    const int nVelocity = nIndex < 0 ? m_nOffVelocity : m_nVelocity;
    return GetStatus(nIndex) | DWORD(m_nPitch & 0x7F) << 8 | DWORD(nVelocity & 0x7F) << 16;
}

CString CMidiNote::GetDescription() const
{
    return GetNoteName(m_nPitch);
}

int CMidiNote::GetSoundingPitch() const
{
    const CMidiInstrument* pInstrument = GetInstrument();
    // Without an instrument the transposition is 0. The sum is clamped because it can leave the
    // range: 120 raised by 12 gives 127, not 132.
    return ClampTo7Bit(m_nPitch + (pInstrument != nullptr ? pInstrument->GetTransposition() : 0));
}

bool CMidiNote::WriteMessage(CMidiWriteBuffer* pBuffer, int nStatusIndex, int nMode) const
{
    pBuffer->push_back(BYTE(GetStatus(nStatusIndex)));
    pBuffer->push_back(BYTE(GetSoundingPitch()));
    pBuffer->push_back(BYTE(GetVelocityByMode(nMode)));
    return true;
}

bool CMidiNote::Write(CMidiWriteBuffer* pBuffer, int nMode) const
{
    return WriteMessage(pBuffer, 1, nMode);
}

bool CMidiNote::WriteEnd(CMidiWriteBuffer* pBuffer, int nMode) const
{
    return WriteMessage(pBuffer, -1, nMode);
}

bool CMidiNote::ReadData(int, CMidiReadBytes bytes)
{
    // Too few bytes leave the note untouched.
    if (bytes.size() < 2)
        return false;
    m_nPitch = ClampTo7Bit(bytes[0]);
    const int nVelocity = ClampTo7Bit(bytes[1]);
    // In MIDI a note-on with velocity 0 means note-off. Neither branch changes the note-off
    // velocities.
    if (nVelocity == 0) {
        m_nStatus = 0x80;
        m_nVelocity = m_nNominalVelocity = 64;
    } else
        m_nVelocity = m_nNominalVelocity = nVelocity;
    return true;
}

// The member pointers select the on or off pair, so both setters share one walk. For a whole chain
// it first goes back to the front and then forward over each piece; otherwise the loop ends after
// this note.
void CMidiNote::SetVelocityPair(int CMidiNote::*pPerformed, int CMidiNote::*pNominal, int nPerformed, int nNominal,
                                bool bWholeChain)
{
    nPerformed = ClampTo7Bit(nPerformed);
    nNominal = ClampTo7Bit(nNominal);
    CMidiNote* pFirst = this;
    if (bWholeChain)
        while (pFirst->m_pTiePrevious != nullptr)
            pFirst = pFirst->m_pTiePrevious;
    for (CMidiNote* pNote = pFirst; pNote != nullptr; pNote = bWholeChain ? pNote->m_pTieNext : nullptr) {
        pNote->*pPerformed = nPerformed;
        pNote->*pNominal = nNominal;
    }
}

void CMidiNote::SetOnVelocities(int nPerformed, int nNominal, bool bWholeChain)
{
    SetVelocityPair(&CMidiNote::m_nVelocity, &CMidiNote::m_nNominalVelocity, nPerformed, nNominal, bWholeChain);
}

void CMidiNote::SetOffVelocities(int nPerformed, int nNominal, bool bWholeChain)
{
    SetVelocityPair(&CMidiNote::m_nOffVelocity, &CMidiNote::m_nNominalOffVelocity, nPerformed, nNominal, bWholeChain);
}

// Keeps both directions of the chain consistent by releasing the old partners first. With A tied
// to B, calling this on C with A clears B's previous link and leaves A-C; whatever follows B stays
// tied to B.
void CMidiNote::SetTiePrevious(CMidiNote* pPrevious)
{
    if (m_pTiePrevious != nullptr && m_pTiePrevious->m_pTieNext == this)
        m_pTiePrevious->m_pTieNext = nullptr;
    m_pTiePrevious = pPrevious;
    if (pPrevious != nullptr) {
        if (pPrevious->m_pTieNext != nullptr && pPrevious->m_pTieNext != this)
            pPrevious->m_pTieNext->m_pTiePrevious = nullptr;
        pPrevious->m_pTieNext = this;
    }
}

CMidiNote* CMidiNote::GetLastTied()
{
    CMidiNote* pNote = this;
    while (pNote->m_pTieNext != nullptr)
        pNote = pNote->m_pTieNext;
    return pNote;
}

// Pieces before this note are not counted: in a chain of 480 and 240 the first piece answers 720,
// the second 240.
int CMidiNote::GetTotalDuration(int nMode) const
{
    int nTotal = 0;
    for (const CMidiNote* pNote = this; pNote != nullptr; pNote = pNote->m_pTieNext)
        nTotal += pNote->GetDurationByMode(nMode);
    return nTotal;
}

CMidiDurationEndEvent* CMidiNote::GetTieEndEvent()
{
    return GetLastTied()->GetEndEvent();
}

// Pitch 66 leaves 6, which becomes 7 past the gap after E: step 3 (F), odd and therefore sharp, in
// octave 5. Pitch 71 leaves 11, becomes 12 and gives step 6 (B) without a sharp.
void CMidiNote::SplitPitch(int nPitch, int* pOctave, int* pStep, bool* pSharp)
{
    // Truncating division, as the names have always been counted.
    int nRest = nPitch % 12;
    if (nRest >= 5)
        ++nRest; // E to F is a half step: F takes the even place after E
    *pOctave = nPitch / 12;
    *pStep = nRest / 2;
    *pSharp = (nRest & 1) != 0;
}

CString CMidiNote::GetPitchClassName(int nPitch)
{
    int nOctave = 0;
    int nStep = 0;
    bool bSharp = false;
    SplitPitch(nPitch, &nOctave, &nStep, &bSharp);
    CString strName;
    // The clamp keeps the index inside the string: a negative pitch leaves a negative remainder,
    // so -2 gives step -1, which is held at C.
    strName.Format("%c%s", "CDEFGAB"[std::clamp(nStep, 0, 6)], bSharp ? "#" : "");
    return strName;
}

CString CMidiNote::GetNoteName(int nPitch)
{
    int nOctave = 0;
    int nStep = 0;
    bool bSharp = false;
    SplitPitch(nPitch, &nOctave, &nStep, &bSharp);
    CString strName;
    strName.Format("%c%s-%d", "CDEFGAB"[std::clamp(nStep, 0, 6)], bSharp ? "#" : "", nOctave);
    return strName;
}

} // namespace qv
