// CTupletChunkData: a tuplet, a group of notes played in the time of a
// different number of normal notes (ActualNotes in the time of NormalNotes).
// Every member duration chunk lists the tuplets it belongs to and scales
// its length by each of them.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/LongChunk.h"

#include <vector>

namespace qv {

class CDurationChunk;

class CTupletChunkData : public CLongChunkData {
public:
    static constexpr DWORD kDefaultBracketPitch = 0x08801000;

    explicit CTupletChunkData(DWORD nId);
    // The members forget the tuplet.
    ~CTupletChunkData() override;

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // A tuplet whose numbers cannot scale a length (either is 0) is damaged:
    // it lets go of its members and is destroyed.
    bool DropIfIncomplete(CTransaction* pTransaction) override;

    int GetActualNotes() const { return m_nActualNotes; }
    int GetNormalNotes() const { return m_nNormalNotes; }
    const CString& GetText() const { return m_strText; }
    // Both numbers positive: the ratio may scale lengths.
    bool HasValidRatio() const { return m_nActualNotes > 0 && m_nNormalNotes > 0; }
    // Sets the ratio and text; a ratio with a number below 1 is refused.
    bool SetRatio(int nActual, int nNormal, const CString& strText);
    int GetVoice() const { return m_nVoice; }

    // The member list, kept by the duration chunks' AddTuplet and RemoveTuplet.
    void AddChunk(CDurationChunk* pChunk);
    void RemoveChunk(CDurationChunk* pChunk);
    const std::vector<CDurationChunk*>& GetMembers() const { return m_members; }

private:
    std::vector<CDurationChunk*> m_members;
    int m_nActualNotes = 3;
    int m_nNormalNotes = 2;
    CString m_strText;
    int m_nVoice = -1;
    DWORD m_nStartBracketPitch = kDefaultBracketPitch;
    DWORD m_nEndBracketPitch = kDefaultBracketPitch;
};

} // namespace qv
