/*
 * Keeps an arpeggio bound to one vertical event and, through its upper and lower neighbours,
 * joined into a chain that is selected, given its spread, deleted and drawn as a whole. On
 * loading, Read stores only ids, Link turns them into pointers as objects are offered, and
 * AfterLoad then removes links that do not agree on both sides. The undoable edits run as atoms in
 * a transaction, while the plain setters change the state directly. Walks along the chain are
 * bounded, and the pitch range limits notes only at sides without a neighbour.
 */
#include "Score/Arpeggio.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/ApplicationProperty.h"
#include "Score/Note.h"
#include "Score/Operations/OpArpeggio.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/RozStream.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

// Rows of m_linkIds: the first holds the event's id, the third the upper and then the lower
// neighbour's id. The row between them is not used here.
enum { ROW_EVENT = 0, ROW_NEIGHBOURS = 2 };
// Walks along a chain stop after this many links: a damaged file may join
// a chain into a ring.
constexpr int kMaxChain = 64;

int ApplicationSpread()
{
    // The clamp keeps the value within the BYTE that stores it.
    return std::clamp(ApplicationIntProperty(PROP_ARPEGGIO_SPREAD, CArpeggioChunk::kDefaultSpread), 0, 128);
}

// A range end as the position word it means: a bare position (some files
// store the range so) stands on the arpeggio's own staff like a word with
// the own-staff bit; bits beside the staff selectors and the position are
// no part of it (a damaged file's stray bits).
int OnOwnStaff(int nEnd)
{
    // A bare position 20 and the own-staff word for position 20 thus give the same result and can
    // be compared.
    const DWORD staff = PitchWordStaff(DWORD(nEnd));
    return int((staff != 0 ? staff : PITCH_WORD_OWN_STAFF) | PitchWordPosition(DWORD(nEnd)));
}

} // namespace

CArpeggioChunk::CArpeggioChunk(DWORD nId, int nKind)
    : CChunk(TAG_ARPEGGIO, nId)
    , m_nKind(nKind)
    , m_nSpread(BYTE(ApplicationSpread()))
{
}

// Partners are released only where they still point back here, so a link that meanwhile belongs to
// another arpeggio is not cleared. A neighbour let go becomes an end of its chain, where its own
// range limit applies again.
CArpeggioChunk::~CArpeggioChunk()
{
    if (m_pEvent != nullptr && m_pEvent->GetArpeggio() == this)
        m_pEvent->SetArpeggio(nullptr);
    m_pEvent = nullptr;
    if (m_pUpper != nullptr && m_pUpper->m_pLower == this) {
        m_pUpper->m_pLower = nullptr;
        m_pUpper->UpdateMidiNotes();
    }
    if (m_pLower != nullptr && m_pLower->m_pUpper == this) {
        m_pLower->m_pUpper = nullptr;
        m_pLower->UpdateMidiNotes();
    }
}

CArpeggioChunk* CArpeggioChunk::GetTopmost() const
{
    const CArpeggioChunk* pCurrent = this;
    // The walk ends at the top, just before it would return to this arpeggio, or after kMaxChain
    // links when it runs into a ring that does not contain this one.
    for (int i = 0; i < kMaxChain && pCurrent->m_pUpper != nullptr && pCurrent->m_pUpper != this; ++i)
        pCurrent = pCurrent->m_pUpper;
    return const_cast<CArpeggioChunk*>(pCurrent);
}

CArpeggioChunk* CArpeggioChunk::GetLowest() const
{
    const CArpeggioChunk* pCurrent = this;
    for (int i = 0; i < kMaxChain && pCurrent->m_pLower != nullptr && pCurrent->m_pLower != this; ++i)
        pCurrent = pCurrent->m_pLower;
    return const_cast<CArpeggioChunk*>(pCurrent);
}

// ------------------------------------------------------------- selection

void CArpeggioChunk::SetPendingSelected()
{
    // The own flag is set before the neighbours are asked; they skip whoever is already flagged,
    // which is what ends the recursion between two linked arpeggios.
    CChunk::SetPendingSelected();
    for (CArpeggioChunk* pNeighbour : {m_pUpper, m_pLower}) {
        if (pNeighbour != nullptr && !pNeighbour->IsPendingSelected())
            pNeighbour->SetPendingSelected();
    }
}

void CArpeggioChunk::ClearPendingSelected()
{
    // Cleared first for the same reason: a neighbour goes on only to those still flagged.
    CChunk::ClearPendingSelected();
    for (CArpeggioChunk* pNeighbour : {m_pUpper, m_pLower}) {
        if (pNeighbour != nullptr && pNeighbour->IsPendingSelected())
            pNeighbour->ClearPendingSelected();
    }
}

// ------------------------------------------------------------------ record

void CArpeggioChunk::PrepareLinkIds()
{
    CChunk::PrepareLinkIds();
    // Gives the rows their fixed lengths, so that Read and Link can index them directly; 0 stands
    // for no partner.
    m_linkIds[ROW_EVENT].resize(1, 0);
    m_linkIds[ROW_NEIGHBOURS].resize(2, 0);
}

void CArpeggioChunk::Read(CRozReader* pReader)
{
    CChunk::Read(pReader);
    PrepareLinkIds();
    // The order and widths of the fields must match WriteBody. The ids are only kept here; the
    // pointers stay unset until Link meets the objects.
    m_linkIds[ROW_EVENT][0] = int(ReadScalar<DWORD>(pReader));
    m_linkIds[ROW_NEIGHBOURS][0] = int(ReadScalar<DWORD>(pReader));
    m_linkIds[ROW_NEIGHBOURS][1] = int(ReadScalar<DWORD>(pReader));
    m_nKind = ReadScalar<BYTE>(pReader);
    m_nTop = int(ReadScalar<DWORD>(pReader));
    m_nBottom = int(ReadScalar<DWORD>(pReader));
    m_nSpread = ReadScalar<BYTE>(pReader);
}

void CArpeggioChunk::WriteBody(CRozWriter* pWriter, bool)
{
    // A missing partner is written as id 0. Neighbours are written whether or not they are
    // selected, as the selection argument is not used.
    WriteScalar<DWORD>(pWriter, m_pEvent != nullptr ? m_pEvent->GetId() : 0);
    WriteScalar<DWORD>(pWriter, m_pUpper != nullptr ? m_pUpper->GetId() : 0);
    WriteScalar<DWORD>(pWriter, m_pLower != nullptr ? m_pLower->GetId() : 0);
    WriteScalar<BYTE>(pWriter, BYTE(m_nKind));
    WriteScalar<DWORD>(pWriter, DWORD(m_nTop));
    WriteScalar<DWORD>(pWriter, DWORD(m_nBottom));
    WriteScalar<BYTE>(pWriter, m_nSpread);
}

void CArpeggioChunk::Link(CScoreObject* pObject)
{
    // Without the three prepared rows there are no ids to compare. An arpeggio whose record names
    // itself must not become its own neighbour.
    if (m_linkIds.size() != 3 || pObject == this)
        return;
    const DWORD id = pObject->GetId();
    if (pObject->GetTag() == TAG_ARPEGGIO) {
        auto* pArpeggio = static_cast<CArpeggioChunk*>(pObject);
        // Each side takes the first match and keeps it. The two sides are filled independently, so
        // they may disagree with the neighbour's own record until AfterLoad.
        if (DWORD(m_linkIds[ROW_NEIGHBOURS][0]) == id && m_pUpper == nullptr)
            m_pUpper = pArpeggio;
        else if (DWORD(m_linkIds[ROW_NEIGHBOURS][1]) == id && m_pLower == nullptr)
            m_pLower = pArpeggio;
    } else if (pObject->GetTag() == TAG_VERTICAL_EVENT && DWORD(m_linkIds[ROW_EVENT][0]) == id && m_pEvent == nullptr) {
        auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pObject);
        // An event holds one arpeggio: the first that names it.
        if (pEvent != nullptr && pEvent->GetArpeggio() == nullptr)
            SetVerticalEvent(pEvent);
    }
}

void CArpeggioChunk::AfterLoad()
{
    CChunk::AfterLoad();
    // A link stands only if the neighbour points back. If this record names an upper neighbour
    // whose lower link leads elsewhere, the link is dropped here.
    if (m_pUpper != nullptr && m_pUpper->m_pLower != this)
        m_pUpper = nullptr;
    if (m_pLower != nullptr && m_pLower->m_pUpper != this)
        m_pLower = nullptr;
    // Two arpeggios that name each other on both sides form a ring of two. Cutting the lower side
    // leaves this one below the other, as a normal chain.
    if (m_pUpper != nullptr && m_pUpper == m_pLower) {
        m_pLower->m_pUpper = nullptr;
        m_pLower = nullptr;
    }
    // A chain that leads back to this arpeggio is cut above it, so that
    // every chain has a top and a bottom.
    const CArpeggioChunk* pCurrent = m_pUpper;
    for (int i = 0; i < kMaxChain && pCurrent != nullptr; ++i) {
        if (pCurrent == this) {
            // The neighbour's link goes first, since it is reached through m_pUpper. This arpeggio
            // becomes the top and its former upper neighbour the bottom.
            m_pUpper->m_pLower = nullptr;
            m_pUpper = nullptr;
            break;
        }
        pCurrent = pCurrent->m_pUpper;
    }
}

bool CArpeggioChunk::DropIfIncomplete(CTransaction*)
{
    if (m_pEvent != nullptr)
        return false;
    // The destructor unhooks the neighbours. After a result of true the caller must not use the
    // object again.
    delete this;
    return true;
}

// ------------------------------------------------------------------ chain

void CArpeggioChunk::SetVerticalEvent(CVerticalEventChunk* pEvent)
{
    m_pEvent = pEvent;
    if (pEvent != nullptr)
        pEvent->SetArpeggio(this);
}

void CArpeggioChunk::ConnectNext(CArpeggioChunk* pLower, bool bBothSides)
{
    if (pLower == m_pLower || pLower == this)
        return;
    // With bBothSides the former lower neighbour is released and the new one points back here;
    // without it only this arpeggio's own pointer changes. A null pLower ends the chain here.
    // Gaining or losing a neighbour changes what GetCoveredNotes returns, hence the MIDI updates
    // on each side touched.
    if (bBothSides) {
        if (m_pLower != nullptr && m_pLower->m_pUpper == this) {
            m_pLower->m_pUpper = nullptr;
            m_pLower->UpdateMidiNotes();
        }
        if (pLower != nullptr) {
            pLower->m_pUpper = this;
            pLower->UpdateMidiNotes();
        }
    }
    m_pLower = pLower;
    UpdateMidiNotes();
}

void CArpeggioChunk::SetPitchRange(int nTop, int nBottom)
{
    m_nTop = nTop;
    m_nBottom = nBottom;
    UpdateMidiNotes();
}

void CArpeggioChunk::SetPlayback(int nSpread)
{
    // Out-of-range values are pulled in: -5 becomes 0 and 200 becomes 128.
    const BYTE spread = BYTE(std::clamp(nSpread, 0, 128));
    m_nSpread = spread;
    // Along the chain both ways; each link once, a ring ends the walk.
    CArpeggioChunk* pCurrent = this;
    // Stops at the first neighbour that already has the new spread, taking the rest of the chain
    // beyond it to agree. As this arpeggio's own value was set above, a ring also stops here.
    for (int i = 0; i < kMaxChain && pCurrent->m_pUpper != nullptr && pCurrent->m_pUpper->m_nSpread != spread; ++i) {
        pCurrent = pCurrent->m_pUpper;
        pCurrent->m_nSpread = spread;
    }
    pCurrent = this;
    for (int i = 0; i < kMaxChain && pCurrent->m_pLower != nullptr && pCurrent->m_pLower->m_nSpread != spread; ++i) {
        pCurrent = pCurrent->m_pLower;
        pCurrent->m_nSpread = spread;
    }
    // The topmost arpeggio re-applies the MIDI group and the MIDI measure
    // recomputes, once arpeggios have MIDI groups.
}

std::vector<CNoteChunk*> CArpeggioChunk::GetCoveredNotes() const
{
    std::vector<CNoteChunk*> notes;
    if (m_pEvent == nullptr)
        return notes;
    // The range is kept as position words (the staff bits of a note's word
    // or of a dragged handle come with it) or, in some files, as bare
    // positions: only the positions are compared.
    const DWORD top = PitchWordPosition(DWORD(m_nTop));
    const DWORD bottom = PitchWordPosition(DWORD(m_nBottom));
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        const auto* pChord = dynamic_cast<const CStemChunk*>(m_pEvent->GetVoiceChunk(slot));
        // Empty slots and voices that hold something other than a chord fail the cast and are
        // passed over.
        if (pChord == nullptr)
            continue;
        for (CNoteChunk* pNote : pChord->GetNotes()) {
            const DWORD p = PitchWordPosition(pNote->GetPitchWord());
            // A side with a neighbour is open, because the chain continues there. With bottom 20
            // and top 30, an arpeggio on its own covers positions 20 to 30 inclusive; with a lower
            // neighbour a note at 15 is covered too.
            if ((p >= bottom || m_pLower != nullptr) && (p <= top || m_pUpper != nullptr))
                notes.push_back(pNote);
        }
    }
    return notes;
}

void CArpeggioChunk::DetachAndDestroy(bool bDestroy)
{
    CVerticalEventChunk* pEvent = m_pEvent;
    // The link is cleared on both sides before any deletion. Without bDestroy the object lives on
    // with its neighbours still linked and can be given an event again.
    m_pEvent = nullptr;
    if (pEvent != nullptr && pEvent->GetArpeggio() == this)
        pEvent->SetArpeggio(nullptr);
    if (bDestroy)
        delete this;
}

bool CArpeggioChunk::ChainAccepts(int x, bool bUpward, bool bDownward) const
{
    // Both flags mark the call that starts the test, and then the own event is not asked. In a
    // chain A, B, C, starting at B asks A by recursion and C by the loop below; these calls carry
    // at most one flag, so A and C do ask their events. An arpeggio without an event refuses.
    if (!(bUpward && bDownward)) {
        int proposed = x;
        if (m_pEvent == nullptr || !m_pEvent->AcceptsPosition(x, &proposed))
            return false;
    }
    if (bUpward && m_pUpper != nullptr && !m_pUpper->ChainAccepts(x, true, false))
        return false;
    // Downward one by one: the chain may be long.
    if (bDownward) {
        const CArpeggioChunk* pCurrent = m_pLower;
        for (int i = 0; i < kMaxChain && pCurrent != nullptr && pCurrent != this; ++i) {
            if (!pCurrent->ChainAccepts(x, false, false))
                return false;
            pCurrent = pCurrent->m_pLower;
        }
    }
    return true;
}

bool CArpeggioChunk::MoveChain(CTransaction* pTransaction, int x, bool bUpward, bool bDownward)
{
    // Moves without asking ChainAccepts, so a caller that needs the consent of the chain must ask
    // first. The result is that of the arpeggio moved last.
    bool bResult = m_pEvent != nullptr && m_pEvent->SetOwnPositionUndoable(pTransaction, x);
    if (bUpward && m_pUpper != nullptr)
        bResult = m_pUpper->MoveChain(pTransaction, x, true, false);
    if (bDownward) {
        CArpeggioChunk* pCurrent = m_pLower;
        for (int i = 0; i < kMaxChain && pCurrent != nullptr && pCurrent != this; ++i) {
            // Neither flag is passed on, so each lower arpeggio moves only itself and this loop
            // does the walking.
            bResult = pCurrent->MoveChain(pTransaction, x, false, false);
            pCurrent = pCurrent->m_pLower;
        }
    }
    return bResult;
}

// ---------------------------------------------------------------- editing

bool CArpeggioChunk::ChangePitchesUndoable(CTransaction* pTransaction, int nTop, int nBottom)
{
    return pTransaction != nullptr && pTransaction->Execute(new COpArpeggioChangePitches(this, nTop, nBottom));
}

bool CArpeggioChunk::SetPlaybackUndoable(CTransaction* pTransaction, int nSpread)
{
    return pTransaction != nullptr && pTransaction->Execute(new COpArpeggioProperty(this, nSpread));
}

bool CArpeggioChunk::ConnectUndoable(CTransaction* pTransaction, CArpeggioChunk* pLower)
{
    return pTransaction != nullptr && pLower != nullptr
           && pTransaction->Execute(new COpArpeggioConnect(this, pLower, true));
}

bool CArpeggioChunk::DisconnectUndoable(CTransaction* pTransaction, CArpeggioChunk* pNeighbour)
{
    if (pTransaction == nullptr || pNeighbour == nullptr)
        return false;
    // The connect atom takes the upper arpeggio first and the lower second, so the arguments
    // depend on which side the neighbour is. A chunk that is no neighbour is refused.
    if (pNeighbour == m_pUpper)
        return pTransaction->Execute(new COpArpeggioConnect(m_pUpper, this, false));
    if (pNeighbour == m_pLower)
        return pTransaction->Execute(new COpArpeggioConnect(this, m_pLower, false));
    return false;
}

bool CArpeggioChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return false;
    // The whole chain goes within this step: deleting B in a chain A, B, C lets go and deletes A,
    // then C, and B itself last.
    pTransaction->Begin(IDS_UNDO_DELETE_ARPEGGIO);
    if (pTransaction->HasHistory()) {
        // Undo re-creates a plain arpeggio; these atoms' inverses give it
        // back its range and spread.
        ChangePitchesUndoable(pTransaction, m_nTop, m_nBottom);
        SetPlaybackUndoable(pTransaction, kDefaultSpread);
    }
    // The list copies both pointers before the loop starts, so the disconnecting inside cannot
    // change which neighbours are visited.
    for (CArpeggioChunk* pNeighbour : {m_pUpper, m_pLower}) {
        if (pNeighbour == nullptr)
            continue;
        // A neighbour that cannot be let go (its atom refused) is left, so
        // that the recursion cannot come back here.
        if (DisconnectUndoable(pTransaction, pNeighbour) && pNeighbour != m_pUpper && pNeighbour != m_pLower)
            pNeighbour->DeleteUndoable(pTransaction);
    }
    // This arpeggio may be gone once the atom has run, so nothing after it reads a member.
    const bool bResult = pTransaction->Execute(new COpArpeggioDel(this));
    pTransaction->End();
    return bResult;
}

CArpeggioChunk* CArpeggioChunk::InsertCopyUndoable(CVerticalEventChunk* pTarget, CTransaction* pTransaction,
                                                   CPasteAssociationsMap* pMap)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return nullptr;
    CArpeggioChunk* pCopy = pTransaction->InsertArpeggio(pTarget, m_nKind);
    if (pCopy == nullptr)
        return nullptr;
    pCopy->ChangePitchesUndoable(pTransaction, m_nTop, m_nBottom);
    pCopy->SetPlaybackUndoable(pTransaction, m_nSpread);
    // Without a map there is no way to find copied neighbours, and the copy stays on its own.
    if (pMap == nullptr)
        return pCopy;
    // Entered before the neighbours are looked up, so the order of copying does not matter. If A
    // above B is copied first, B's copy is not found yet; when B follows, it finds A's copy and
    // joins the two.
    pMap->Associate(m_nId, pCopy);
    if (m_pUpper != nullptr) {
        if (auto* pUpperCopy = dynamic_cast<CArpeggioChunk*>(pMap->Find(m_pUpper->GetId())))
            pUpperCopy->ConnectUndoable(pTransaction, pCopy);
    }
    if (m_pLower != nullptr) {
        if (auto* pLowerCopy = dynamic_cast<CArpeggioChunk*>(pMap->Find(m_pLower->GetId())))
            pCopy->ConnectUndoable(pTransaction, pLowerCopy);
    }
    return pCopy;
}

// ------------------------------------------------------- handles, palette

void CArpeggioChunk::DragTo(CDrawnItem* pItem, int, int y, CTransaction* pTransaction)
{
    if (pItem == nullptr)
        return;
    // The mouse gives a word with the staff bits, a drag by an offset from
    // a bare handle none: the ends are compared as words either way, and
    // the end that is not passed keeps its stored form.
    const int position = y / 256;
    const int word = OnOwnStaff(position);
    // The dragged end pushes the other one along rather than crossing it. With top 30 and bottom
    // 20, dragging the top to 25 leaves the bottom at 20, while dragging it to 15 sets both to 15.
    if (pItem->handleKind == HANDLE_TOP)
        ChangePitchesUndoable(pTransaction, position, OnOwnStaff(m_nBottom) > word ? position : m_nBottom);
    else if (pItem->handleKind == HANDLE_BOTTOM)
        ChangePitchesUndoable(pTransaction, OnOwnStaff(m_nTop) < word ? position : m_nTop, position);
}

void CArpeggioChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    if (pPool == nullptr || pEntry == nullptr)
        return;
    const int x = (pEntry->left + pEntry->right) / 2;
    auto add = [&](int y, unsigned nKind) {
        // A negative index means that the pool gave no handle; this one is then left out.
        const int index = TakeHandle(pPool);
        if (index < 0)
            return;
        (*pPool)[index].Set(x, unsigned(y), 1, this, nKind);
        pIndices->push_back(index);
    };
    // Only the free ends of a chain get handles, since at a side with a neighbour the range has no
    // effect on the covered notes.
    if (m_pUpper == nullptr)
        add(m_nTop * 256, HANDLE_TOP);
    if (m_pLower == nullptr)
        add(m_nBottom * 256, HANDLE_BOTTOM);
}

bool CArpeggioChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    // The 0x10010 test needs both of its bits together with no tool, whereas 0x100 or a bit of
    // kModeAll is enough by itself.
    return (nOption & 1) != 0 || ((nMode & kModeRemove) != 0 && (nTool == ID_TOOL_ARPEGGIO || nTool == 0))
           || (nMode & (0x100 | kModeAll)) != 0 || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

// ---------------------------------------------------------------- layout

void CArpeggioChunk::Place(CGraphicEntryPool* pPool, int nX, int nStaffSpace, std::vector<int>* pIndices)
{
    // The widest accidental of the chain's chords, in quarter head widths.
    int c = 0;
    // Measured over the whole chain, so that each of its arpeggios moves left by the same amount
    // for the same staff space and x, and the line stays straight across the staves. An arpeggio
    // without an event adds nothing.
    auto widen = [&c](const CArpeggioChunk* pArpeggio) {
        if (pArpeggio->m_pEvent != nullptr)
            c = std::max(c, 2 + pArpeggio->m_pEvent->GetMaxAccidentalWidth());
    };
    widen(this);
    const CArpeggioChunk* pCurrent = this;
    for (int i = 0; i < kMaxChain && pCurrent->m_pUpper != nullptr && pCurrent->m_pUpper != this; ++i)
        widen(pCurrent = pCurrent->m_pUpper);
    pCurrent = this;
    for (int i = 0; i < kMaxChain && pCurrent->m_pLower != nullptr && pCurrent->m_pLower != this; ++i)
        widen(pCurrent = pCurrent->m_pLower);
    const int width = nStaffSpace * 9 / 8;
    // With a staff space of 8 the width is 9; an accidental width of 2 makes c 4 and e 9. For nX
    // 100 the entry then runs from 82 to 91, with its anchor at 91.
    const int e = width * c / 4;
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    // In the words a click gives, so that the entry is hit where it is drawn.
    (*pPool)[index].Set(this, nX - width - e, (OnOwnStaff(m_nBottom) - 1) * 256, nX - e, (OnOwnStaff(m_nTop) + 1) * 256,
                        nX - e);
    pIndices->push_back(index);
}

void CArpeggioChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    // Only the lowest arpeggio draws, in one stroke for the whole chain. Any other returns without
    // drawing, or with nExtra set first has the lowest draw from its own entry.
    if (m_pLower != nullptr) {
        CArpeggioChunk* pLowest = GetLowest();
        // GetLowest may stop early in a ring or a very long chain; an arpeggio that still has a
        // lower neighbour is no real bottom and is not asked to draw.
        if (nExtra != 0 && pLowest != this && pLowest->m_pLower == nullptr && pLowest->GetFirstDrawnItem() != nullptr)
            pLowest->Draw(pContext, pLowest->GetFirstDrawnItem(), nFlags, 0);
        return;
    }
    const CArpeggioChunk* pTop = GetTopmost();
    const ChunkGraphicEntry* pTopEntry = pTop->GetFirstDrawnItem();
    // When the topmost arpeggio has no drawn item, the line starts at the top of this entry
    // instead.
    if (pTopEntry == nullptr)
        pTopEntry = pEntry;
    const UINT flags = UINT(nFlags) | (IsPendingSelected() || IsSelected() ? DRAW_SELECTED : 0);
    pContext->PushStateColor(flags, -1, 0);
    pContext->DrawArpeggio(pEntry->anchor, pTopEntry->owner, pTopEntry->top, pEntry->owner, pEntry->bottom,
                           m_nKind == ARPEGGIO_ARROW);
    pContext->PopColor(1);
}

// ============================================================ CTransaction

CArpeggioChunk* CTransaction::InsertArpeggio(CVerticalEventChunk* pEvent, int nKind)
{
    if (pEvent == nullptr)
        return nullptr;
    const DWORD id = NewObjectId();
    if (!Execute(new COpArpeggioIns(pEvent, id, nKind)))
        return nullptr;
    // The id tells whether the event now holds the arpeggio just requested; one that was there
    // under another id is not handed out as new.
    CArpeggioChunk* pArpeggio = pEvent->GetArpeggio();
    return pArpeggio != nullptr && pArpeggio->GetId() == id ? pArpeggio : nullptr;
}

} // namespace qv
