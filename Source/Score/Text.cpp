/*
 * Implements free text blocks and rehearsal marks standing in a measure. Measure works out width,
 * height and frame margin from the score's styles; Place turns them into a box in a graphic entry,
 * and Draw prints from that entry, so measuring has to come before placing. Edits with a
 * transaction go through COpTextChangeData, without one straight to SetTextData. The rehearsal
 * mark reuses all this but forces its own style whenever lines are read or set, and it has a
 * second, older file form.
 */
#include "Score/Text.h"

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Measure.h"
#include "Score/Operations/OpMeasureChunk.h"
#include "Score/Operations/OpText.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/RozStream.h"
#include "Score/Score.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qv {

namespace {

// The rehearsal-mark style was inserted at index 5 in this version: older
// files' styles from 5 on move up by one (as the score's table does).
constexpr WORD kFirstVersionWithRehearsalStyle = 586;
// Number 0 gives code 49, the character "1"; 8 gives 57, "9"; 16 gives 65, "A".
constexpr int kFirstDigitCode = 49;

// The one line of a numbered rehearsal mark: the character number + 49.
CTextLines NumberLine(int nNumber)
{
    CTextLines text;
    text.InsertChar(0, 0, char32_t(nNumber + kFirstDigitCode));
    text.SetStyle(TEXT_STYLE_REHEARSAL_MARK);
    return text;
}

} // namespace

// ================================================================ CTextChunk

CTextChunk::CTextChunk(DWORD nId)
    : CTextChunk(TAG_TEXT, nId)
{
}

CTextChunk::CTextChunk(DWORD nTag, DWORD nId)
    : CMeasureSimplePosChunk(nTag, nId, kDefaultPitchPos)
{
}

void CTextChunk::ReadText(CRozReader* pReader)
{
    m_text.Read(pReader);
    // In such a file style 4 stays 4 and style 5 becomes 6. The shift belongs to reading alone:
    // applied again to a converted text it would move the style once more.
    if (pReader->GetVersion() < kFirstVersionWithRehearsalStyle && m_text.GetStyle() >= TEXT_STYLE_REHEARSAL_MARK)
        m_text.SetStyle(m_text.GetStyle() + 1);
}

void CTextChunk::Read(CRozReader* pReader)
{
    CMeasureSimplePosChunk::Read(pReader);
    ReadText(pReader);
}

void CTextChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMeasureSimplePosChunk::WriteBody(pWriter, bSelectionOnly);
    m_text.Write(pWriter);
}

void CTextChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    // While the in-place editor has the text open it shows the lines itself.
    if (pContext == nullptr || pEntry == nullptr || m_bEditing)
        return;
    const UINT flags = UINT(nFlags) | (IsPendingSelected() || IsSelected() ? DRAW_SELECTED : 0);
    pContext->PushStateColor(flags, -1, 0);
    // The line may have moved the text clear of another mark: it stands
    // where its entry does.
    const long long rise = pEntry->owner != nullptr && pEntry->owner->m_nSpace != 0
                               ? (long long)m_nFrameMargin * 512 / pEntry->owner->m_nSpace
                               : 0;
    // Place set the box's edge above the pitch position by the frame margin, so the same amount is
    // taken off to get back to the lines. With a margin of 600 and a staff space of 300 that is
    // 600 * 512 / 300 = 1024.
    pContext->DrawText(pEntry->anchor, int(pEntry->top - rise), m_text);
    pContext->PopColor(1);
}

bool CTextChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return CMeasureSimplePosChunk::DeleteUndoable(nullptr);
    pTransaction->Begin(IDS_UNDO_DELETE_TEXT);
    // Setting the text to itself changes nothing now but puts the lines into the history ahead of
    // the deletion, where undo reaches them after the chunk exists again.
    if (pTransaction->HasHistory())
        SetTextUndoable(pTransaction, m_text);
    const bool bResult = CMeasureSimplePosChunk::DeleteUndoable(pTransaction);
    pTransaction->End();
    return bResult;
}

bool CTextChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    // Mode 0x10 demands the text tool itself, while mode 0x40 also accepts no tool.
    return (nOption & 1) != 0 || ((nMode & 0x10) != 0 && nTool == ID_TOOL_TEXT) || (nMode & 0x100) != 0
           || ((nMode & 0x40) != 0 && (nTool == 0 || nTool == ID_TOOL_TEXT));
}

int CTextChunk::GetToolId(CDrawnItem*)
{
    return ID_TOOL_TEXT;
}

void CTextChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices, int)
{
    const int x = nOriginX + GetX();
    const int index = TakeGraphicEntry(pPool);
    // Without a graphic entry the text gets no box and no index is added.
    if (index < 0)
        return;
    // The lines hang from the text's position downward, the frame (a ring
    // a half margin wider) around them.
    const auto toFine = [nStaffSpace](long long units) { return nStaffSpace != 0 ? units * 512 / nStaffSpace : 0; };
    // Vertical distances are in 512ths of a staff space. With a space of 300, a height of -1200
    // and a margin of 600, drop is 1800 * 512 / 300 = 3072 and rise 1024. The arithmetic is 64-bit
    // and clamped afterwards, so large blocks cannot overflow int.
    const long long drop = toFine(std::abs(m_nHeight) + m_nFrameMargin);
    const long long rise = toFine(m_nFrameMargin);
    // One and a half margins on either side: 900 for a margin of 600, 0 for an unframed text.
    const int side = m_nFrameMargin * 3 / 2;
    (*pPool)[index].Set(this, x - side, int(std::clamp<long long>(m_nPitchPos - drop, INT_MIN, INT_MAX)),
                        x + m_nWidth + side, int(std::clamp<long long>(m_nPitchPos + rise, INT_MIN, INT_MAX)), x);
    pIndices->push_back(index);
}

void CTextChunk::InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                    const BYTE*, int nOffsetX)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return;
    // The id is drawn first because the operation does not hand back the chunk; it is the key for
    // finding the copy in the target measure.
    const DWORD id = pTransaction->NewObjectId();
    pTransaction->Execute(new COpMeasureChunkIns(pTarget, TAG_TEXT, m_nX + nOffsetX, id, 0));
    auto* pCopy = dynamic_cast<CTextChunk*>(pTarget->FindChunkById(id));
    if (pCopy == nullptr)
        return;
    if (pMap != nullptr)
        pMap->Associate(m_nId, pCopy);
    // No style translation reaches a paste yet: the copy keeps the lines in
    // the style index they had (rather than arriving empty).
    pTransaction->Execute(new COpTextChangeData(pCopy, m_text));
    // The insertion was given only an x, so the pitch position has to follow as a step of its own.
    pCopy->SetPitchPosUndoable(pTransaction, int(m_nPitchPos));
}

void CTextChunk::SetTextData(const CTextLines& text)
{
    m_text = text;
}

const tagETextStyle* CTextChunk::GetStyleRecord() const
{
    CScore* pScore = m_pMeasure != nullptr ? m_pMeasure->GetScore() : nullptr;
    if (pScore == nullptr)
        return nullptr;
    return pScore->GetTextStyles().GetStyle(m_text.GetStyle());
}

void CTextChunk::Measure(CDC* pDC)
{
    CScore* pScore = m_pMeasure != nullptr ? m_pMeasure->GetScore() : nullptr;
    // Without a score there are no styles to measure with, and the previous measurements stay.
    if (pScore == nullptr)
        return;
    CTextDataDrawer drawer(pDC, &m_text, &pScore->GetTextStyles(), 100.0, 0);
    // Stored negative whatever sign the drawer reports; Place takes the absolute value.
    m_nHeight = -std::abs(drawer.GetHeight());
    m_nWidth = drawer.GetMaxLineWidth();
    // The drawer's frame margin at zoom 100.
    m_nFrameMargin = (drawer.GetFrameFlags() & TEXT_STYLE_FRAME) != 0 ? 600 : 0;
}

void CTextChunk::SetTextUndoable(CTransaction* pTransaction, const CTextLines& text)
{
    if (pTransaction == nullptr) {
        SetTextData(text);
        return;
    }
    pTransaction->Begin(IDS_UNDO_CHANGE_TEXT);
    pTransaction->Execute(new COpTextChangeData(this, text));
    pTransaction->End();
}

void CTextChunk::SetStyleUndoable(CTransaction* pTransaction, int nStyle)
{
    // Leaving early keeps a change to the same style from adding an empty undo step.
    if (m_text.GetStyle() == nStyle)
        return;
    // Works on a copy so that m_text still holds the old style when the change is executed.
    CTextLines text = m_text;
    text.SetStyle(nStyle);
    SetTextUndoable(pTransaction, text);
}

void CTextChunk::ResetStyleUndoable(CTransaction* pTransaction, int nStyle)
{
    if (m_text.GetStyle() != nStyle)
        return;
    CTextLines text = m_text;
    text.SetStyle(0);
    SetTextUndoable(pTransaction, text);
}

// =========================================================== CRehearsalChunk

CRehearsalChunk::CRehearsalChunk(DWORD nId)
    : CTextChunk(TAG_REHEARSAL_MARK, nId)
{
    m_text.SetStyle(TEXT_STYLE_REHEARSAL_MARK);
}

CRehearsalChunk::CRehearsalChunk(DWORD nId, int nNumber)
    : CRehearsalChunk(nId)
{
    // Replaces the whole value, style included, which is why NumberLine sets the style itself.
    m_text = NumberLine(nNumber);
}

void CRehearsalChunk::Read(CRozReader* pReader)
{
    // Bypasses CTextChunk::Read, which would expect lines at once; files before version 586 hold a
    // 16-bit number here instead.
    CMeasureSimplePosChunk::Read(pReader);
    if (pReader->GetVersion() >= kFirstVersionWithRehearsalStyle) {
        ReadText(pReader);
    } else {
        m_text = NumberLine(ReadScalar<WORD>(pReader));
    }
    // Overrides whatever style index the file carried.
    m_text.SetStyle(TEXT_STYLE_REHEARSAL_MARK);
    // The trailing hidden byte is the one that counts.
    m_bHidden = ReadScalar<BYTE>(pReader) != 0;
}

void CRehearsalChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    // Writes lines and then the hidden byte, the layout that Read expects from version 586 on.
    CTextChunk::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<BYTE>(pWriter, m_bHidden ? 1 : 0);
}

bool CRehearsalChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    return (nOption & 1) != 0 || ((nMode & 0x40) != 0 && (nTool == 0 || nTool == ID_TOOL_REHEARSAL_MARK))
           || (nMode & 0x100) != 0 || ((nMode & 0x10) != 0 && nTool == ID_TOOL_REHEARSAL_MARK);
}

int CRehearsalChunk::GetToolId(CDrawnItem*)
{
    return ID_TOOL_REHEARSAL_MARK;
}

void CRehearsalChunk::SetTextData(const CTextLines& text)
{
    // The base takes over the style of the given text too, so the rehearsal style must be set
    // after it, not before.
    CTextChunk::SetTextData(text);
    m_text.SetStyle(TEXT_STYLE_REHEARSAL_MARK);
}

} // namespace qv
