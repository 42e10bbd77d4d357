#include "Score/Note.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Score/KeySignature.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/PitchSpelling.h"

#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/DynaSymbol.h"
#include "Score/Glissando.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Operations/OpNote.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/Tie.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <set>

namespace qv {

namespace {

// The diatonic step number of middle C (7 steps an octave from the C of
// MIDI octave 0).
constexpr int kMiddleCDiatonicStep = 35;
// Middle C in the numbers of a place under a clef without one.
constexpr int kDisplayMiddleC = 28;
// Semitones of C, D, E, F, G, A, B above their C.
constexpr int kStepSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
// Bits of the accidental byte that take part in the pitch.
constexpr int kAccidentalPitchBits = 0xFC;
// The first version that stores a note's sounding pitch.
constexpr int kSoundingPitchVersion = 579;
// Cells of the spanner row: the ties in and out, then the glissandi in
// and out.
constexpr int kTieInCell = 0;
constexpr int kTieOutCell = 1;
constexpr int kNoteSpannerCells = 4;

// The cell of an accidental context for a diatonic step; a step below the
// lowest C (a head far below the staff, from a file or a drag) has none.
int ContextCell(const AccidentalContext& context, int nStep)
{
    if (nStep < 0)
        return 0;
    return context[size_t((nStep / 7) % 11)][size_t(nStep % 7)];
}

signed char ClampToSignedByte(int nValue)
{
    return static_cast<signed char>(std::clamp(nValue, -128, 127));
}

} // namespace

int DisplayDiatonicOf(DWORD nWord, int nLines)
{
    int p = int(PitchWordPosition(nWord)) - 0x8000;
    switch (nLines) {
    case 2: p -= 2; break;
    case 4: p += 3; break;
    case 5: p += 4; break;
    default: break;
    }
    return p + 26;
}

int AccidentalAlteration(int nAccidental)
{
    switch (nAccidental) {
    case ACCIDENTAL_FLAT:
        return -1;
    case ACCIDENTAL_DOUBLE_FLAT:
        return -2;
    case ACCIDENTAL_SHARP:
        return 1;
    case ACCIDENTAL_DOUBLE_SHARP:
        return 2;
    default:
        return 0;
    }
}

// ---------------------------------------------------------- CNoteBaseChunk

CNoteBaseChunk::CNoteBaseChunk(DWORD nTag, DWORD nId)
    : CChunk(nTag, nId)
{
}

bool CNoteBaseChunk::IsMarked() const
{
    return CChunk::IsMarked() || (m_pStem != nullptr && m_pStem->IsMarked());
}

bool CNoteBaseChunk::IsHidden() const
{
    return m_pStem != nullptr ? m_pStem->IsHidden() : CChunk::IsHidden();
}

int CNoteBaseChunk::GetVoice() const
{
    return m_pStem != nullptr ? m_pStem->GetVoice() : -1;
}

void CNoteBaseChunk::DetachAndDestroy()
{
    if (m_pStem != nullptr)
        m_pStem->RemoveNote(this);
    delete this;
}

int CNoteBaseChunk::GetParam(int nIndex) const
{
    return nIndex == PARAM_VELOCITY ? GetEffectiveVelocity() : 0;
}

void CNoteBaseChunk::SetParam(int nIndex, int nValue)
{
    if (nIndex != PARAM_VELOCITY)
        return;
    m_nVelocity = nValue;
    // The MIDI note follows at once: an undo sets the value back without a
    // resync of its measure.
    auto* pMidiNote = dynamic_cast<CMidiNote*>(GetMidiNote());
    if (pMidiNote == nullptr)
        return;
    const int nVelocity = GetEffectiveVelocity();
    pMidiNote->SetOnVelocities(nVelocity, nVelocity, false);
    pMidiNote->SetOffVelocities(nVelocity, nVelocity, false);
    if (CMidiMeasure* pMidiMeasure = pMidiNote->GetMeasure())
        pMidiMeasure->SortEvents();
}

bool CNoteBaseChunk::MoveToStem(CDurationChunk* pStem)
{
    if (pStem == nullptr || pStem == m_pStem)
        return false;
    return pStem->AddNote(this);
}

int CNoteBaseChunk::GetStoredParam(int nIndex) const
{
    return nIndex == PARAM_VELOCITY ? m_nVelocity : GetParam(nIndex);
}

void CNoteBaseChunk::SetParamUndoable(CTransaction* pTransaction, int nIndex, int nValue)
{
    if (pTransaction == nullptr || !pTransaction->HasHistory()) {
        COpNoteParam::ApplyTo(this, nIndex, nValue);
        return;
    }
    pTransaction->Execute(new COpNoteParam(this, nIndex, nValue));
}

void CNoteBaseChunk::SetVelocityUndoable(CTransaction* pTransaction, int nVelocity)
{
    SetParamUndoable(pTransaction, PARAM_VELOCITY, nVelocity);
}

void CNoteBaseChunk::ChangeStemUndoable(CTransaction* pTransaction, CDurationChunk* pStem)
{
    if (pStem == nullptr || pStem == m_pStem)
        return;
    if (pTransaction == nullptr || !pTransaction->HasHistory()) {
        COpNoteHeadChgStem::ApplyTo(this, pStem);
        return;
    }
    pTransaction->Execute(new COpNoteHeadChgStem(this, pStem));
}

int CNoteBaseChunk::GetEffectiveVelocity() const
{
    int velocity = m_nVelocity;
    // The dynamics mark in force scales the velocity: a note of the default
    // velocity plays at the mark's.
    const CVerticalEventChunk* pEvent = m_pStem != nullptr ? m_pStem->GetVerticalEvent() : nullptr;
    if (const CDynaSymbolChunk* pMark = pEvent != nullptr ? pEvent->GetDynamics() : nullptr)
        velocity = velocity * pMark->GetVelocity() / kDefaultVelocity;
    if (m_pStem != nullptr && m_pStem->GetGraceKind() != GRACE_NONE)
        velocity = velocity * 5 / 4;
    // A grace note of the stored maximum would give 318 (0xFF x 5 / 4):
    // MIDI velocities stop at 127, and 0 would be a note-off.
    return std::clamp(velocity, kMinVelocity, kMaxVelocity);
}

int CNoteBaseChunk::RefreshSoundingPitch()
{
    m_nSoundingPitch = GetSoundingPitch(false);
    return m_nSoundingPitch;
}

int CNoteBaseChunk::GetStemDurationCode() const
{
    return m_pStem != nullptr ? m_pStem->GetDurationCode() : 0;
}

int CNoteBaseChunk::GetStemDots() const
{
    return m_pStem != nullptr ? m_pStem->GetDots() : 0;
}

CVerticalEventChunk* CNoteBaseChunk::GetVerticalEvent() const
{
    return m_pStem != nullptr ? m_pStem->GetVerticalEvent() : nullptr;
}

int CNoteBaseChunk::GetEventTime() const
{
    const CVerticalEventChunk* pEvent = GetVerticalEvent();
    return pEvent != nullptr ? pEvent->GetEventTime() : 0;
}

CMeasure* CNoteBaseChunk::GetMeasure() const
{
    return m_pStem != nullptr ? m_pStem->GetMeasure() : nullptr;
}

// -------------------------------------------------------------- CNoteChunk

CNoteChunk::CNoteChunk(DWORD nId, DWORD nPitchWord, BYTE nAccidental)
    : CNoteBaseChunk(TAG_NOTE, nId)
    , m_nPitchWord(nPitchWord)
    , m_nAccidental(nAccidental)
{
}

CNoteChunk::~CNoteChunk()
{
    // The ties and glissandi at the note forget it (they stay, incomplete).
    for (CLongChunkData* pSpanner : {m_pTieIn, m_pTieOut}) {
        if (auto* pTie = dynamic_cast<CTieChunkData*>(pSpanner))
            pTie->RemoveNote(this);
    }
    for (CLongChunkData* pSpanner : {m_pGlissIn, m_pGlissOut}) {
        if (auto* pGliss = dynamic_cast<CGlissChunkData*>(pSpanner))
            pGliss->ReleaseNote(this);
    }
}

void CNoteChunk::PrepareLinkIds()
{
    // A note being read has no rows yet.
    if (m_linkIds.empty()) {
        m_linkIds.LayOut({1, kNoteSpannerCells, 0});
        return;
    }
    CChunk::PrepareLinkIds();
    m_linkIds[kLinkRowStem].assign(1, 0);
    m_linkIds[kLinkRowSpanners].assign(kNoteSpannerCells, 0);
}

void CNoteChunk::Read(CRozReader* pReader)
{
    CNoteBaseChunk::Read(pReader);
    pReader->ReadRaw(&m_linkIds[kLinkRowStem][0], 4);
    pReader->ReadRaw(&m_nPitchWord, 4);
    pReader->ReadRaw(&m_nAccidental, 1);
    signed char step = 0;
    signed char alteration = 0;
    pReader->ReadRaw(&step, 1);
    pReader->ReadRaw(&alteration, 1);
    m_nDiatonicStep = step;
    m_nAlteration = alteration;
    if (pReader->GetVersion() >= kSoundingPitchVersion) {
        signed char pitch = 0;
        pReader->ReadRaw(&pitch, 1);
        m_nSoundingPitch = pitch;
    } else {
        m_bSoundingPitchPending = true;
    }
    pReader->ReadIdVector(m_linkIds[kLinkRowSpanners]);
    BYTE velocity = 0;
    BYTE headKind = 0;
    pReader->ReadRaw(&velocity, 1);
    pReader->ReadRaw(&headKind, 1);
    m_nVelocity = velocity;
    m_nHeadKind = headKind;
    m_recogRect.Read(pReader);
}

void CNoteChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CNoteBaseChunk::WriteBody(pWriter, bSelectionOnly);
    // A selection goes to another place of the score: what it carries must
    // not depend on the context it leaves.
    if (bSelectionOnly) {
        RefreshDiatonicStep();
        RefreshAlteration();
    }
    RefreshSoundingPitch();
    const DWORD stemId = m_pStem != nullptr ? m_pStem->GetId() : 0;
    const signed char step = ClampToSignedByte(m_nDiatonicStep);
    const signed char alteration = ClampToSignedByte(m_nAlteration);
    const signed char pitch = ClampToSignedByte(m_nSoundingPitch);
    pWriter->WriteRaw(&stemId, 4);
    pWriter->WriteRaw(&m_nPitchWord, 4);
    pWriter->WriteRaw(&m_nAccidental, 1);
    pWriter->WriteRaw(&step, 1);
    pWriter->WriteRaw(&alteration, 1);
    pWriter->WriteRaw(&pitch, 1);
    const WORD count = kNoteSpannerCells;
    pWriter->WriteRaw(&count, 2);
    for (const CLongChunkData* pSpanner : {m_pTieIn, m_pTieOut, m_pGlissIn, m_pGlissOut}) {
        const DWORD id = pSpanner != nullptr ? pSpanner->GetId() : 0;
        pWriter->WriteRaw(&id, 4);
    }
    const BYTE velocity = BYTE(m_nVelocity);
    const BYTE headKind = BYTE(m_nHeadKind);
    pWriter->WriteRaw(&velocity, 1);
    pWriter->WriteRaw(&headKind, 1);
    m_recogRect.Write(pWriter);
}

void CNoteChunk::Link(CScoreObject*)
{
    // The chord binds its notes while it links. Ties and glissandi bind their
    // two notes themselves (CTieChunkData::Link, CGlissChunkData::Link): a
    // note that named a spanner which does not name it would keep a pointer
    // the spanner never clears.
}

bool CNoteChunk::DropIfIncomplete(CTransaction*)
{
    // A note that no chord took would belong to nobody.
    if (m_pStem != nullptr)
        return false;
    delete this;
    return true;
}

void CNoteChunk::AfterLoad()
{
    // Files before the sounding pitch was stored: it is worked out from the
    // pitch word, the clef and the key.
    if (m_bSoundingPitchPending) {
        m_bSoundingPitchPending = false;
        RefreshSoundingPitch();
    }
}

bool CNoteChunk::IsPendingSelectedForward() const
{
    return false;
}

int CNoteChunk::GetParam(int nIndex) const
{
    switch (nIndex) {
    case PARAM_ACCIDENTAL:
        return m_nAccidental;
    case PARAM_PITCH_TIED:
    case PARAM_PITCH:
        return int(m_nPitchWord);
    case PARAM_HEAD_KIND:
        return m_nHeadKind;
    default:
        return CNoteBaseChunk::GetParam(nIndex);
    }
}

void CNoteChunk::SetParam(int nIndex, int nValue)
{
    switch (nIndex) {
    case PARAM_ACCIDENTAL:
        m_nAccidental = BYTE(nValue);
        NotifyStem();
        break;
    case PARAM_PITCH_TIED:
        SetPitchWord(DWORD(nValue), true);
        break;
    case PARAM_PITCH:
        SetPitchWord(DWORD(nValue), false);
        break;
    case PARAM_HEAD_KIND:
        m_nHeadKind = nValue;
        break;
    default:
        CNoteBaseChunk::SetParam(nIndex, nValue);
        break;
    }
}

void CNoteChunk::SetPitchWord(DWORD nWord, bool bFollowTies)
{
    m_nPitchWord = nWord;
    NotifyStem();
    if (!bFollowTies)
        return;
    // Along the tie chain both ways; a note already at the word stops the walk.
    for (CNoteChunk* pNext = GetTiedNextNote(); pNext != nullptr && pNext->m_nPitchWord != nWord;
         pNext = pNext->GetTiedNextNote()) {
        pNext->m_nPitchWord = nWord;
        pNext->NotifyStem();
    }
    for (CNoteChunk* pPrev = GetTiedPrevNote(); pPrev != nullptr && pPrev->m_nPitchWord != nWord;
         pPrev = pPrev->GetTiedPrevNote()) {
        pPrev->m_nPitchWord = nWord;
        pPrev->NotifyStem();
    }
}

void CNoteChunk::NotifyStem()
{
    if (auto* pStem = dynamic_cast<CStemChunk*>(m_pStem))
        pStem->NotesChanged();
}

CNoteChunk* CNoteChunk::GetTiedNextNote() const
{
    const auto* pTie = dynamic_cast<const CTieChunkData*>(m_pTieOut);
    return pTie != nullptr ? pTie->GetEndNote() : nullptr;
}

CNoteChunk* CNoteChunk::GetTiedPrevNote() const
{
    const auto* pTie = dynamic_cast<const CTieChunkData*>(m_pTieIn);
    return pTie != nullptr ? pTie->GetStartNote() : nullptr;
}

void CNoteChunk::SetTieLink(CLongChunkData* pTie, bool bIncoming)
{
    CTieChainWalks::Forget();
    (bIncoming ? m_pTieIn : m_pTieOut) = pTie;
}

void CNoteChunk::SetGlissLink(CLongChunkData* pGliss, bool bIncoming)
{
    (bIncoming ? m_pGlissIn : m_pGlissOut) = pGliss;
}

void CNoteChunk::SetTieLinkId(bool bIncoming, DWORD nId)
{
    if (m_linkIds.size() <= size_t(kLinkRowSpanners))
        PrepareLinkIds();
    const CLinkIdRow cells = m_linkIds[kLinkRowSpanners];
    if (cells.size() < size_t(kNoteSpannerCells))
        cells.resize(kNoteSpannerCells, 0);
    cells[bIncoming ? kTieInCell : kTieOutCell] = int(nId);
}

bool CNoteChunk::IsGrace() const
{
    return m_pStem != nullptr && m_pStem->GetGraceKind() != GRACE_NONE;
}

CStaff* CNoteChunk::GetStaff() const
{
    const CMeasure* pMeasure = GetMeasure();
    return pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
}

CClefChunk* CNoteChunk::GetClefForStaff(DWORD nStaffBits) const
{
    const CVerticalEventChunk* pEvent = GetVerticalEvent();
    return pEvent != nullptr ? pEvent->GetClefForStaff(nStaffBits) : nullptr;
}

CMeasure* CNoteChunk::GetMeasureForStaff(DWORD nStaffBits) const
{
    CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return nullptr;
    CMeasure* pDrawn = nStaffBits == PITCH_WORD_STAFF_ABOVE   ? pMeasure->GetMeasureAbove(false)
                       : nStaffBits == PITCH_WORD_STAFF_BELOW ? pMeasure->GetMeasureBelow(false)
                                                              : pMeasure;
    return pDrawn != nullptr ? pDrawn : pMeasure;
}

int CNoteChunk::GetSoundingPitch(bool bIgnoreTie) const
{
    if (!bIgnoreTie) {
        // The chain's first note; a damaged chain that closes on itself
        // stops where it would come round again. Most notes are tied from
        // none: they make no set (the MIDI model asks every note).
        if (const CNoteChunk* pPrev = GetTiedPrevNote(); pPrev != nullptr) {
            const CNoteChunk* pFirst = this;
            std::set<const CNoteChunk*> seen{this};
            for (; pPrev != nullptr && seen.insert(pPrev).second; pPrev = pPrev->GetTiedPrevNote())
                pFirst = pPrev;
            if (pFirst != this)
                return pFirst->GetSoundingPitch(true);
        }
    }
    const int kind = (m_nAccidental & ACCIDENTAL_PARENTHESIS) != 0 ? 0 : (m_nAccidental & kAccidentalPitchBits);
    return ComputeMidiPitch(m_nPitchWord, kind);
}

int CNoteChunk::ComputeMidiPitch(DWORD nPitchWord, int nAccidentalKind) const
{
    const DWORD staff = PitchWordStaff(nPitchWord);
    const DWORD position = PitchWordPosition(nPitchWord);
    const CClefChunk* pClef = GetClefForStaff(staff);
    if (pClef == nullptr)
        return int(position);
    if (pClef->GetType() == CClefChunk::TYPE_PERCUSSION)
        return PercussionNote();
    const bool bTablature = pClef->GetType() == CClefChunk::TYPE_TABLATURE;
    const int step = StepUnderClef(pClef, nPitchWord);
    if (step < 0)
        return 0;
    int alteration = 0;
    if (bTablature) {
        // No key signature or earlier accidental reaches past that clef.
        alteration = nAccidentalKind != 0 ? AccidentalAlteration(nAccidentalKind) : 0;
    } else if (nAccidentalKind == 0) {
        const AccidentalContext* pContext = GetVerticalEvent()->GetContextTable(staff);
        alteration = pContext != nullptr ? ContextCell(*pContext, step) : 0;
    } else {
        alteration = AccidentalAlteration(nAccidentalKind);
    }
    const CStemChunk* pStem = AsChord(m_pStem);
    const int ottava = pStem != nullptr ? pStem->GetOttavaShift() : 0;
    return alteration + kStepSemitones[step % 7] + 12 * (step / 7) + 12 * ottava;
}

int CNoteChunk::StepUnderClef(const CClefChunk* pClef, DWORD nPitchWord) const
{
    if (pClef->GetType() != CClefChunk::TYPE_TABLATURE)
        return pClef->DiatonicFromStaffPosition(int(PitchWordPosition(nPitchWord)));
    // A tablature clef on a staff of notes has no middle C: the head plays
    // the step its place shows, as it is laid out and written.
    const CMeasure* pDrawn = GetMeasureForStaff(PitchWordStaff(nPitchWord));
    if (pDrawn == nullptr)
        return -1;
    return DisplayDiatonicOf(nPitchWord, pDrawn->GetVisibleLineCount()) + kMiddleCDiatonicStep - kDisplayMiddleC;
}

int CNoteChunk::PercussionNote() const
{
    // The staff's drum-set map gives the drum of the note's own position,
    // in the row of the measure's visible lines.
    const CMeasure* pMeasure = GetMeasure();
    const CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    if (pStaff == nullptr)
        return 0;
    return pStaff->GetDrumSetMap().GetNote(pMeasure->GetVisibleLineCount(), m_nPitchWord);
}

int CNoteChunk::RefreshDiatonicStep()
{
    const CClefChunk* pClef = GetClefForStaff(PitchWordStaff(m_nPitchWord));
    if (pClef != nullptr)
        m_nDiatonicStep = StepUnderClef(pClef, m_nPitchWord);
    return m_nDiatonicStep;
}

int CNoteChunk::RefreshAlteration()
{
    const DWORD staff = PitchWordStaff(m_nPitchWord);
    const CClefChunk* pClef = GetClefForStaff(staff);
    if (pClef == nullptr) {
        m_nAlteration = 0;
        return 0;
    }
    if (pClef->GetType() == CClefChunk::TYPE_TABLATURE) {
        // Under a tablature clef only the note's own sign counts (as it plays).
        m_nAlteration = (m_nAccidental & ACCIDENTAL_PARENTHESIS) != 0
                            ? 0
                            : AccidentalAlteration(m_nAccidental & kAccidentalPitchBits);
        return m_nAlteration;
    }
    const int step = StepUnderClef(pClef, m_nPitchWord);
    const AccidentalContext* pContext = GetVerticalEvent()->GetContextTable(staff);
    m_nAlteration = pContext != nullptr ? ContextCell(*pContext, step) : 0;
    if (m_nAlteration == 0 && (m_nAccidental & ACCIDENTAL_NATURAL) == 0) {
        if (const CNoteChunk* pPrev = GetTiedPrevNote())
            m_nAlteration = pPrev->m_nAlteration;
    }
    return m_nAlteration;
}

bool CNoteChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr) {
        DetachAndDestroy();
        return true;
    }
    pTransaction->Begin(IDS_UNDO_DELETE_NOTEHEAD);
    const bool bHistory = pTransaction->HasHistory();
    if (bHistory) {
        // The glissandi at the note go with it.
        for (CLongChunkData* pGliss : {m_pGlissOut, m_pGlissIn}) {
            if (pGliss != nullptr)
                pGliss->DeleteUndoable(pTransaction, 0);
        }
        // Undo creates the note afresh, then these atoms' inverses give it
        // back its values.
        SetAccidentalUndoable(pTransaction, ACCIDENTAL_NONE);
        SetVelocityUndoable(pTransaction, 0);
        SetHeadKindUndoable(pTransaction, 0);
        // This note's word alone: its tied neighbours keep theirs.
        SetPitchWordUndoable(pTransaction, m_nPitchWord, true);
    }
    // Its ties go too; undo brings them back once the note is back.
    for (CLongChunkData* pTie : {m_pTieIn, m_pTieOut}) {
        if (pTie != nullptr)
            pTie->DeleteUndoable(pTransaction, 0);
    }
    bool bDone = true;
    if (bHistory)
        bDone = pTransaction->Execute(new COpNoteDel(this));
    else
        DetachAndDestroy();
    pTransaction->End();
    return bDone;
}

void CNoteChunk::SetAccidentalUndoable(CTransaction* pTransaction, BYTE nAccidental)
{
    if (pTransaction != nullptr)
        pTransaction->Begin(IDS_UNDO_INSERT_ACCIDENTAL);
    SetParamUndoable(pTransaction, PARAM_ACCIDENTAL, nAccidental);
    // The notes tied on from this one keep their signs but take the
    // changed pitch (each records itself for the MIDI peer).
    const std::vector<CNoteChunk*> chain = GetTieChain();
    auto self = std::find(chain.begin(), chain.end(), this);
    for (auto next = self != chain.end() ? self + 1 : chain.end(); next != chain.end(); ++next)
        (*next)->SetParamUndoable(pTransaction, PARAM_ACCIDENTAL, (*next)->m_nAccidental);
    if (pTransaction != nullptr)
        pTransaction->End();
}

void CNoteChunk::SetHeadKindUndoable(CTransaction* pTransaction, int nKind)
{
    SetParamUndoable(pTransaction, PARAM_HEAD_KIND, nKind);
}

void CNoteChunk::SetPitchWordUndoable(CTransaction* pTransaction, DWORD nWord, bool bOnlyThisNote)
{
    auto* pChord = dynamic_cast<CStemChunk*>(m_pStem);
    const auto stemEnd = [pChord]() {
        return pChord->IsStemDown() ? pChord->GetStemBottomPitch() : pChord->GetStemTopPitch();
    };
    const int before = pChord != nullptr ? stemEnd() : 0;
    // The same word recorded again still gives undo of a deletion its value.
    if (bOnlyThisNote || pTransaction == nullptr || !pTransaction->HasHistory()) {
        SetParamUndoable(pTransaction, bOnlyThisNote ? PARAM_PITCH : PARAM_PITCH_TIED, int(nWord));
    } else {
        // The tie chain's notes each recorded alone, walked as SetPitchWord
        // walks them: a chain may hold a note changed alone before, and one
        // atom for the chain would give every note this note's old word back.
        SetParamUndoable(pTransaction, PARAM_PITCH, int(nWord));
        for (CNoteChunk* pNext = GetTiedNextNote(); pNext != nullptr && pNext->m_nPitchWord != nWord;
             pNext = pNext->GetTiedNextNote()) {
            pNext->SetParamUndoable(pTransaction, PARAM_PITCH, int(nWord));
            if (pNext->m_nPitchWord != nWord)
                break;
        }
        for (CNoteChunk* pPrev = GetTiedPrevNote(); pPrev != nullptr && pPrev->m_nPitchWord != nWord;
             pPrev = pPrev->GetTiedPrevNote()) {
            pPrev->SetParamUndoable(pTransaction, PARAM_PITCH, int(nWord));
            if (pPrev->m_nPitchWord != nWord)
                break;
        }
    }
    if (pChord == nullptr)
        return;
    // The beam follows a stem end that moved, at the beam's first or last stem.
    const int after = stemEnd();
    auto* pBeam = dynamic_cast<CBeamChunkData*>(pChord->GetBeam());
    if (pBeam == nullptr || after == before || PitchWordStaff(DWORD(after)) != PitchWordStaff(DWORD(before)))
        return;
    const DWORD shift = DWORD(after - before) * 256;
    if (!pBeam->GetStems().empty() && pBeam->GetStems().front() == pChord)
        pBeam->SetStartPitchUndoable(pTransaction, pBeam->GetStartPitch() + shift);
    else if (!pBeam->GetStems().empty() && pBeam->GetStems().back() == pChord)
        pBeam->SetEndPitchUndoable(pTransaction, pBeam->GetEndPitch() + shift);
}

void CNoteChunk::SetAccidentalDirect(BYTE nAccidental)
{
    m_nAccidental = nAccidental;
    NotifyStem();
}

bool CNoteChunk::CanShareHeadWith(const CNoteChunk* pOther) const
{
    const CMeasure* pMeasure = GetMeasure();
    const CScore* pScore = pMeasure != nullptr ? pMeasure->GetScore() : nullptr;
    const IPropertiesOwner* pProperties = pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
    if (pOther == nullptr || pProperties == nullptr || !pProperties->GetLocalBool(PROP_OVERLAP_NOTES))
        return false;
    const int code = GetStemDurationCode();
    const int otherCode = pOther->GetStemDurationCode();
    if (code <= 2 || otherCode <= 2)
        return false;
    if ((code == 3) != (otherCode == 3))
        return false;
    return GetStemDots() == pOther->GetStemDots();
}

void CNoteChunk::GetAccidentalExtents(int* pAbove, int* pBelow, int* pWidth) const
{
    struct Extent {
        BYTE accidental;
        int above, below, width;
    };
    static constexpr Extent kExtents[] = {
        {0x08, 3, 3, 3}, {0x0C, 3, 3, 6}, {0x20, 4, 2, 3}, {0x24, 4, 3, 6}, {0x30, 4, 2, 6},
        {0x34, 4, 3, 8}, {0x80, 3, 3, 4}, {0x84, 3, 3, 6}, {0xC0, 1, 1, 4}, {0xC4, 1, 1, 6},
    };
    *pAbove = *pBelow = *pWidth = 0;
    for (const Extent& extent : kExtents) {
        if (extent.accidental == m_nAccidental) {
            *pAbove = extent.above;
            *pBelow = extent.below;
            *pWidth = extent.width;
            return;
        }
    }
}

// ---------------------------------------------------------- sounding pitch

void CNoteBaseChunk::SetSoundingPitch(int, CTransaction*) {}

std::vector<CNoteChunk*> CNoteChunk::GetTieChain()
{
    // A chain longer than any real one is a damaged cycle: it ends there.
    constexpr int kMaxTieChain = 4096;
    std::vector<CNoteChunk*> chain{this};
    for (CNoteChunk* pPrev = GetTiedPrevNote(); pPrev != nullptr && int(chain.size()) < kMaxTieChain;
         pPrev = pPrev->GetTiedPrevNote()) {
        if (std::find(chain.begin(), chain.end(), pPrev) != chain.end())
            break;
        chain.insert(chain.begin(), pPrev);
    }
    for (CNoteChunk* pNext = GetTiedNextNote(); pNext != nullptr && int(chain.size()) < kMaxTieChain;
         pNext = pNext->GetTiedNextNote()) {
        if (std::find(chain.begin(), chain.end(), pNext) != chain.end())
            break;
        chain.push_back(pNext);
    }
    return chain;
}

void CNoteChunk::SetSoundingPitch(int nPitch, CTransaction* pTransaction)
{
    const std::vector<CNoteChunk*> chain = GetTieChain();
    // The measures the chain spans, in staff order.
    std::vector<CMeasure*> measures;
    for (CNoteChunk* pNote : chain) {
        CMeasure* pMeasure = pNote->GetMeasure();
        if (pMeasure != nullptr && std::find(measures.begin(), measures.end(), pMeasure) == measures.end())
            measures.push_back(pMeasure);
    }
    std::sort(measures.begin(), measures.end(),
              [](const CMeasure* a, const CMeasure* b) { return a->GetIndexInStaff() < b->GetIndexInStaff(); });
    // Every note of those measures, with the pitch it has to keep sounding.
    std::vector<std::pair<CNoteChunk*, int>> targets;
    for (CMeasure* pMeasure : measures) {
        for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            if (pChunk->GetTag() != TAG_VERTICAL_EVENT)
                continue;
            auto* pEvent = static_cast<CVerticalEventChunk*>(pChunk);
            for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot));
                if (pStem == nullptr)
                    continue;
                for (CNoteChunk* pNote : pStem->GetNotes()) {
                    const bool bTarget = std::find(chain.begin(), chain.end(), pNote) != chain.end();
                    targets.emplace_back(pNote, bTarget ? nPitch : pNote->GetSoundingPitch(false));
                }
            }
        }
    }
    if (measures.empty())
        targets.emplace_back(this, nPitch);
    // Changing one note can change the context of the notes after it; each
    // is written again only when it no longer sounds its pitch.
    for (const auto& [pNote, target] : targets) {
        if (pNote->GetSoundingPitch(true) != target)
            pNote->SetPitchFromMidiUndoable(target, pTransaction);
    }
}

void CNoteChunk::SetPitchFromMidiUndoable(int nPitch, CTransaction* pTransaction)
{
    const CMeasure* pMeasure = GetMeasure();
    const CVerticalEventChunk* pEvent = GetVerticalEvent();
    if (pMeasure == nullptr || pEvent == nullptr)
        return;
    if (pMeasure->IsOnPercussionStaff()) {
        const CStaff* pStaff = pMeasure->GetStaff();
        const int word = pStaff != nullptr ? pStaff->GetDrumSetMap().FindPosition(pMeasure->GetVisibleLineCount(), nPitch)
                                           : -1;
        if (word != -1)
            SetPitchWordUndoable(pTransaction, DWORD(word), false);
        return;
    }
    const DWORD staff = PitchWordStaff(m_nPitchWord);
    const CClefChunk* pClef = GetClefForStaff(staff);
    if (pClef == nullptr)
        return;
    const CStemChunk* pStem = AsChord(m_pStem);
    const int ottava = pStem != nullptr ? pStem->GetOttavaShift() : 0;
    const CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
    const SpelledPitch spelled = SpellPitch(nPitch - 12 * ottava, pKey != nullptr ? pKey->GetAccidentalKind() : 0,
                                            pKey != nullptr ? pKey->GetAccidentalCount() : 0);
    const int step = spelled.octave * 7 + spelled.step;
    const int position = pClef->GetMiddleCPosition() + step - kMiddleCDiatonicStep;
    // What the context before the event already gives the step decides
    // whether the sign is written.
    const int context = ContextCell(pEvent->GetContextBefore(), step);
    int accidental = spelled.accidental;
    if ((context == 1 && accidental == SPELL_SHARP) || (context == -1 && accidental == SPELL_FLAT))
        accidental = ACCIDENTAL_NONE;
    else if (context != 0 && accidental == 0)
        accidental = ACCIDENTAL_NATURAL;
    SetPitchWordUndoable(pTransaction, staff | (DWORD(position) & 0xFFFF), false);
    SetAccidentalUndoable(pTransaction, BYTE(accidental));
}

} // namespace qv
