/*
 * Implements spanners that raise or lower loudness between two markers, with a shared base for the
 * covered chords, a layer of two per-mille factors and the drawn piece. Chords and spanner point
 * to each other: collecting clears the old links, walks the covered events and lets each matching
 * chord register itself. The first usable note among those chords sets the reference velocity,
 * from which the end velocities are worked out on request. Reading follows the file's version,
 * while writing uses the newest layout throughout.
 */
#include "Score/DynamicsSpanner.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/ApplicationProperty.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpDynamics.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

constexpr WORD kDynamicsSpannerFirstVersionWithVoice = 524;
constexpr WORD kFirstVersionWithPermill = 586;

// The last character of a tag tells its role: ~ piece, - data, [ start marker, ] end marker.
class CCrescendoTypes : public CDynamicCommonChunkData::ChunkTypes {
public:
    DWORD GetPieceTag() const override { return MakeTag("cre~"); }
    DWORD GetDataTag() const override { return MakeTag("cre-"); }
    DWORD GetStartTag() const override { return MakeTag("cre["); }
    DWORD GetEndTag() const override { return MakeTag("cre]"); }
};

class CHairpinTypes : public CDynamicCommonChunkData::ChunkTypes {
public:
    DWORD GetPieceTag() const override { return MakeTag("dyn~"); }
    DWORD GetDataTag() const override { return MakeTag("dyn-"); }
    DWORD GetStartTag() const override { return MakeTag("dyn["); }
    DWORD GetEndTag() const override { return MakeTag("dyn]"); }
};

} // namespace

const CDynamicCommonChunkData::ChunkTypes* GetCrescendoTypes()
{
    static const CCrescendoTypes types;
    return &types;
}

const CDynamicCommonChunkData::ChunkTypes* GetHairpinTypes()
{
    static const CHairpinTypes types;
    return &types;
}

int VelocityFromPermill(int nPermill, int nReference)
{
    // Adding 500 before the division rounds to the nearest velocity: 700 per mille of 85 is 59500,
    // plus 500 gives 60. The product is formed in 64 bits so that large factors can't overflow,
    // and 1300 per mille of 100 is cut from 130 to 127.
    const long long velocity = (static_cast<long long>(nPermill) * nReference + 500) / 1000;
    return int(std::clamp<long long>(velocity, 0, 127));
}

// ================================================= CDynamicCommonChunkData

CDynamicCommonChunkData::CDynamicCommonChunkData(DWORD nId, const ChunkTypes* pTypes, int nSubtype)
    : CLongChunkData(pTypes->GetDataTag(), nId)
    , m_pTypes(pTypes)
    , m_nSubtype(DWORD(nSubtype))
{
}

CDynamicCommonChunkData::~CDynamicCommonChunkData()
{
    // The chords hold pointers to this spanner, so they must let go before it is gone.
    ClearChords();
}

void CDynamicCommonChunkData::Read(CRozReader* pReader)
{
    CLongChunkData::Read(pReader);
    m_nVoice = -1;
    if (pReader->GetVersion() >= kDynamicsSpannerFirstVersionWithVoice)
        m_nVoice = static_cast<signed char>(ReadScalar<BYTE>(pReader));
    m_nSubtype = ReadScalar<DWORD>(pReader);
    m_nBasePitch = ReadScalar<DWORD>(pReader);
}

void CDynamicCommonChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CLongChunkData::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<BYTE>(pWriter, BYTE(m_nVoice));
    WriteScalar<DWORD>(pWriter, m_nSubtype);
    WriteScalar<DWORD>(pWriter, m_nBasePitch);
}

int CDynamicCommonChunkData::GetDeleteLabel() const
{
    // Any subtype other than louder, the loader's 0 included, gets the decrescendo label.
    return m_nSubtype == DYNAMICS_LOUDER ? IDS_UNDO_DELETE_CRESCENDO : IDS_UNDO_DELETE_DECRESCENDO;
}

void CDynamicCommonChunkData::AddChord(CStemChunk* pChord)
{
    m_chords.push_back(pChord);
    // The covered notes join the MIDI modifier once staves have MIDI peers.
}

void CDynamicCommonChunkData::RemoveChord(CStemChunk* pChord)
{
    std::erase(m_chords, pChord);
}

void CDynamicCommonChunkData::ClearChords()
{
    // Works on a copy, because each chord's RemoveDynamics comes back through RemoveChord and
    // erases from m_chords during the loop.
    const std::vector<CStemChunk*> chords = m_chords;
    for (CStemChunk* pChord : chords)
        pChord->RemoveDynamics(this);
    m_chords.clear();
}

void CDynamicCommonChunkData::ReattachChords()
{
    // Clearing comes before the checks, so a spanner with a missing marker, both ends on one
    // marker or a voice out of range ends up covering nothing instead of keeping old chords.
    ClearChords();
    if (m_pStart == nullptr || m_pEnd == nullptr || m_pStart == m_pEnd || m_nVoice < -1
        || m_nVoice >= CVerticalEventChunk::kVoiceSlots)
        return;
    ForEachCoveredEvent([this](CVerticalEventChunk* pEvent) {
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            if (m_nVoice != -1 && slot != m_nVoice)
                continue;
            // The tag is tested as well as the type, since the cast alone would also let through a
            // class derived from CStemChunk. AddDynamics registers the chord here through
            // AddChord, so m_chords follows the order of events, then of slots, and
            // GetReferenceVelocity depends on that order.
            if (auto* pChord = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot));
                pChord != nullptr && pChord->GetTag() == TAG_CHORD)
                pChord->AddDynamics(this);
        }
    });
}

void CDynamicCommonChunkData::MarkCovered(bool bMark)
{
    for (CStemChunk* pChord : m_chords) {
        if (bMark)
            pChord->SetMarked();
        else
            pChord->ClearMarked();
    }
}

CLongChunkData* CDynamicCommonChunkData::CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                            CPasteAssociationsMap* pMap, int, int nOffsetX)
{
    return PasteWithMarkersUndoable(pStaff, pTransaction, pMap, nOffsetX, true);
}

// =============================================== CRelativeDynamicChunkData

CRelativeDynamicChunkData::CRelativeDynamicChunkData(DWORD nId, const ChunkTypes* pTypes, int nSubtype)
    : CDynamicCommonChunkData(nId, pTypes, nSubtype)
{
    // The properties are in percent and the factors in per mille, hence the 10: 70 becomes 700.
    // Other subtypes keep the 1000 set in the class.
    if (nSubtype == DYNAMICS_LOUDER) {
        m_nBeginPermill = ApplicationIntProperty(PROP_CRESCENDO_BEGIN_PERCENT, 70) * 10;
        m_nEndPermill = ApplicationIntProperty(PROP_CRESCENDO_END_PERCENT, 130) * 10;
    } else if (nSubtype == DYNAMICS_SOFTER) {
        m_nBeginPermill = ApplicationIntProperty(PROP_DECRESCENDO_BEGIN_PERCENT, 130) * 10;
        m_nEndPermill = ApplicationIntProperty(PROP_DECRESCENDO_END_PERCENT, 70) * 10;
    }
}

void CRelativeDynamicChunkData::Read(CRozReader* pReader)
{
    CDynamicCommonChunkData::Read(pReader);
    if (pReader->GetVersion() >= kFirstVersionWithPermill) {
        m_nBeginPermill = ReadScalar<WORD>(pReader);
        m_nEndPermill = ReadScalar<WORD>(pReader);
    } else {
        // Velocities relative to a note of the default velocity.
        m_nBeginPermill = ReadScalar<BYTE>(pReader) * 1000 / DEFAULT_NOTE_VELOCITY;
        m_nEndPermill = ReadScalar<BYTE>(pReader) * 1000 / DEFAULT_NOTE_VELOCITY;
    }
}

void CRelativeDynamicChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CDynamicCommonChunkData::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<WORD>(pWriter, WORD(m_nBeginPermill));
    WriteScalar<WORD>(pWriter, WORD(m_nEndPermill));
}

int CRelativeDynamicChunkData::GetReferenceVelocity() const
{
    // Only the first note of each chord is asked; a chord without one, or whose first note is no
    // CNoteBaseChunk, is passed over.
    for (const CStemChunk* pChord : m_chords) {
        if (const auto* pNote = dynamic_cast<const CNoteBaseChunk*>(pChord->GetFirstNote()))
            return pNote->GetVelocity();
    }
    return DEFAULT_NOTE_VELOCITY;
}

int CRelativeDynamicChunkData::GetBeginVelocity() const
{
    return VelocityFromPermill(m_nBeginPermill, GetReferenceVelocity());
}

int CRelativeDynamicChunkData::GetEndVelocity() const
{
    return VelocityFromPermill(m_nEndPermill, GetReferenceVelocity());
}

void CRelativeDynamicChunkData::SetBeginPermill(int nValue)
{
    // The factor is stored first, so that the two MIDI calls already work with the new value.
    m_nBeginPermill = nValue;
    UpdateMidiModifier();
    SyncMidi();
}

void CRelativeDynamicChunkData::SetEndPermill(int nValue)
{
    m_nEndPermill = nValue;
    UpdateMidiModifier();
    SyncMidi();
}

bool CRelativeDynamicChunkData::SetBeginEndUndoable(CTransaction* pTransaction, int nBegin, int nEnd)
{
    if (pTransaction == nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_DYNAMICS_PROPERTIES);
    // Both factors go into one operation, so undo takes them back together. End runs even if
    // Execute fails, which keeps Begin and End paired.
    const bool bResult = pTransaction->Execute(new COpDynamicsBeginEndPermill(this, nBegin, nEnd));
    pTransaction->End();
    return bResult;
}

// Needs a transaction, as the pointer is used unchecked. The second operation sets the factors to
// the values they already have: nothing changes, but the history then holds them for undo.
void CRelativeDynamicChunkData::RecordValuesUndoable(CTransaction* pTransaction)
{
    SetVoiceUndoable(pTransaction, -1);
    pTransaction->Execute(new COpDynamicsBeginEndPermill(this, m_nBeginPermill, m_nEndPermill));
}

// ===================================================== CDynamicCommonChunk

CDynamicCommonChunk::CDynamicCommonChunk(DWORD nId, CDynamicCommonChunkData* pData)
    : CLongChunk(pData->GetTypes()->GetPieceTag(), nId, pData)
{
}

int CDynamicCommonChunk::GetToolId(CDrawnItem*)
{
    const CDynamicCommonChunkData* pData = GetKindData();
    // A piece without data reports the decrescendo tool, as does any subtype other than louder.
    return pData != nullptr && pData->GetSubtype() == DYNAMICS_LOUDER ? ID_TOOL_CRESCENDO : ID_TOOL_DECRESCENDO;
}

bool CDynamicCommonChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    // The tool test relies on the ids from the opening hairpin to the decrescendo being
    // consecutive. One bit of the 0x100, 0x400 and 0x100000 group is enough whatever the tool,
    // whereas 0x10010 needs both its bits and no tool chosen.
    return (nOption & 1) != 0
           || ((nMode & 0x40) != 0 && (nTool == 0 || (nTool >= ID_TOOL_HAIRPIN_OPENING && nTool <= ID_TOOL_DECRESCENDO)))
           || (nMode & (0x100 | 0x400 | 0x100000)) != 0 || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

void CDynamicCommonChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices, int)
{
    PlaceWordLine(pPool, nOriginX, nStaffSpace, pIndices);
}

} // namespace qv
