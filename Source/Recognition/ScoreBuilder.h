// CScoreBuilder: turns one recognised page into a page score. The page
// recogniser starts a part, begins the page, builds one measure column per
// printed system from the staff table, lets the location managers emit the
// page's symbols through the emitters, and ends the page. Every object the
// builder creates stands in one open step of the page score's document
// that keeps no history.
//
// Coordinates come in page pixels and go into the score as layout units
// (1/9144 inch): x * 9144 / dpi. Emitters find their measure through one
// of four cursors, each selecting a printed system and a stave of the
// page's StaveMap, and a horizontal place.
#pragma once

#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/StaveMap.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/SubRecord.h"

#include <memory>
#include <vector>

namespace qv {

class CArpeggioChunk;
class CBarlineChunk;
class CBeamChunkData;
class CClefChunk;
class CDynaSymbolChunk;
class CGuitarChordChunk;
class CJumpChunk;
class CKeySignatureChunk;
class CLongChunkData;
class CLongPedalChunkData;
class CMeasure;
class CNoteChunk;
class CPart;
class CPedalChunk;
class CRestChunk;
class CScore;
class CSlurChunkData;
class CStemChunk;
class CSystem;
class CTempoSymbolChunk;
class CTextChunk;
class CTieChunkData;
class CTimeSignatureChunk;
class CTabulatureNoteChunk;
class CTabulatureStemChunk;
class CTransaction;
class CTupletChunkData;
class KeyProfileSearch;
class Lexicon;
struct CGuitarChunkData;
struct StaffEntry;
struct StaffTable;

// "Refuse pages over 32,767 pixels": the page's rectangles are 16-bit.
inline constexpr int kMaxRecognizedPageSide = 32767;
inline constexpr const char* kPageTooLargeText =
    "The page is %d x %d pixels; pages larger than 32767 pixels on a side cannot be recognized.";
// A clef code with this bit stands inside its measure at its place (a clef
// change); without it the clef opens the measure and widens its indent.
inline constexpr int kClefPlaced = 0x80;
// Palette tools an arc became.
inline constexpr int kToolTie = ID_TOOL_TIE;
inline constexpr int kToolLegato = ID_TOOL_LEGATO;

// An arc the arc locator found: its two ends (first the left one), its
// bounding box and whether it bends over its notes (opens downwards).
struct RecognizedArc {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    IntRect box;
    bool above = false;
};

class CScoreBuilder {
public:
    static constexpr int kCursors = 4;
    static constexpr int kNextStep = 0x7fff;
    enum State { STATE_DETACHED = 0, STATE_PART = 1, STATE_PAGE = 2, STATE_SYSTEMS = 3 };

    // Opens the builder's step on the page score's document (no history,
    // the document's id counter).
    explicit CScoreBuilder(CScore* pPageScore);
    ~CScoreBuilder();
    CScoreBuilder(const CScoreBuilder&) = delete;
    CScoreBuilder& operator=(const CScoreBuilder&) = delete;

    // ---- life cycle
    void StartPart();
    // False, with the message shown and nothing begun, for a page larger
    // than 32,767 pixels on a side. The image path may be empty (no image
    // is registered with the part then).
    bool BeginPage(const CString& strImagePath, int nImagePage, int nWidth, int nHeight, int nDpi);
    void BuildSystems(const StaffTable& table);
    void EndPage();
    void Detach();

    // ---- cursors
    void ResetCursor(int k);
    void ResetStave(int k);
    void CopyCursor(int from, int to);
    bool StepSystem(int k, int a);
    bool StepStave(int k, int a);
    bool SelectStave(int k, int nPageStave);
    bool SelectStaveBelow(int k, int y);
    bool SelectStaveAbove(int k, int y);
    bool SelectStaveAt(int k, int y);
    bool SelectNearestStave(int k, int y);
    StaveMapEntry* CurrentStaff(int k) const;
    StaveMapSystem* CurrentSystem(int k) const;
    int CurrentStaveIndex(int k) const { return m_staveCursor[k]; }
    int CurrentPageStave(int k) const;
    int StaveCount(int k) const;
    int SystemCount() const;
    // The height of the page BeginPage began, in pixels.
    int PageHeightPixels() const { return m_nPageHeight; }

    // ---- look-ups
    // x in layout units from the left edge of the cursor's printed system;
    // *pInside gets the x inside the column returned.
    CSystem* FindColumn(int k, int x, int* pInside) const;
    // x in page layout units; the cursor's staff among the column's shown
    // measures, or null.
    CMeasure* FindMeasure(int k, int x, int* pInside) const;
    // The place (0..0x8000 of the usable width) of an x inside the column;
    // 0 when the measure's indent leaves no usable width.
    static int XToPosition(const CMeasure* pMeasure, int nInside);
    bool IsPageSystem(const CMeasure* pMeasure) const;
    bool IsLastColumn(const CSystem* pColumn) const;

    // ---- emitters (nothing made, null or false, without a place)
    CBarlineChunk* EmitBarline(int k, int x, int nTolerance);
    CClefChunk* EmitClef(int k, const IntRect& r, int nCode);
    CKeySignatureChunk* EmitKeySignature(int k, const IntRect& r, int nKind, int nCount);
    // A key read inside a line (its naturals and its signs, each box
    // united), checked by its ink against the key and clef in force on the
    // cursor's staff in the score built so far: naturals alone where that
    // key has no sign are no change (false: nothing to emit); naturals alone
    // that cancel only the key's last signs leave its first ones (kind and
    // count change); a row of signs read short takes the count the
    // profiles read from its first sign.
    bool CheckKeySignature(int k, const KeyProfileSearch& profiles, const StaffEntry& entry, const IntRect& naturals,
                           const IntRect& signs, int& nKind, int& nCount) const;
    CTimeSignatureChunk* EmitTimeSignature(int k, const IntRect& r, int nNumerator, int nDenominator);
    CRestChunk* EmitRest(int k, int x, int nCode, int nDots, const IntRect& r);
    // With a beam, the chord joins it (once).
    CStemChunk* EmitChord(int k, int x, int nCode, int nDots, int nStemFlag, CBeamChunkData* pBeam = nullptr);
    // A note at the half-space step on the last chord, with the accidental
    // byte printed before it (8, 32, 48, 128 or 192; any other value none).
    CNoteChunk* EmitNote(int nStep, int nAccidental, int nSide, const IntRect& r);
    // The chord's stem spans r's height on the cursor's stave, upwards with
    // bUp; nothing without a stave.
    void SetStemLength(int k, CStemChunk* pChord, bool bUp, const IntRect& r);
    bool EmitArc(int k, const RecognizedArc& arc, bool bSlurAllowed, int* pToolId);
    CTieChunkData* EmitTie(int k, const RecognizedArc& arc);
    CSlurChunkData* EmitSlur(int k, const RecognizedArc& arc);
    // An empty beam on the cursor's staff, its outer line at the page's y
    // at its first and at its last stem; its chords join it through
    // EmitChord.
    CBeamChunkData* EmitBeamData(int k, int nStartY, int nEndY);
    // After a beam's chords: a beam left with fewer than two goes. True
    // when it stays.
    bool EndBeam(CBeamChunkData* pBeam);
    CDynaSymbolChunk* EmitDynamic(int k, const IntRect& r, int nKind);
    // A pedal-down mark (Ped.) or its release in the measure under r's
    // left, placed at r's middle.
    CPedalChunk* EmitPedal(int k, const IntRect& r, bool bDown);
    // A pedal line from the measure under r's left to the one under its
    // right: the line at r's bottom, its hooks up to r's top, a change (a
    // notch) at each x of the list between its ends.
    CLongPedalChunkData* EmitLongPedal(int k, const IntRect& r, const std::vector<int>& changes);
    // The measure under r's middle repeats the bar before it; a measure
    // that holds symbols keeps them and takes no doubtful sign. False when
    // nothing was marked.
    bool EmitMeasureRepeat(int k, const IntRect& r, bool bLowConfidence);
    // With a word list the text's words are corrected first; the reader's
    // class signs become blanks.
    CTextChunk* EmitText(int k, const IntRect& r, const CString& strText, int nSizePixels, int nStyleFlag);
    // A fingering's digits as printed (no word list), as small text in the
    // measure under r's left at r's top.
    CTextChunk* EmitFingering(int k, const IntRect& r, const CString& strText, int nSizePixels, int nStyleFlag);
    // A chord symbol in the measure under r's middle, at r's bottom. Looked
    // up, a chord the library has takes the library's diagram; one it has
    // not keeps its name only.
    CGuitarChordChunk* EmitChordSymbol(int k, const IntRect& r, const CGuitarChunkData& chord, bool bLookUp,
                                       int nDisplay);

    // A jump sign or word on the barline nearer r's centre (of the measure
    // under it): a coda (8) is not added where a "To Coda" (9) stands, a
    // "To Coda" replaces a coda, and a type the barline has is not doubled.
    CJumpChunk* EmitJump(int k, const IntRect& r, int nType);
    // A tempo word (Lento 1 .. a tempo 9) under r's left, placed at r's bottom.
    CTempoSymbolChunk* EmitTempoWord(int k, const IntRect& r, int nWord);
    // Spanners from the measure under r's left to the one under its right,
    // their place r's middle; nothing when either end has no measure. An
    // ottava is an 8va (5) above the stave's middle, an 8vb (6) below it.
    CLongChunkData* EmitTrill(int k, const IntRect& r);
    CLongChunkData* EmitCrescendo(int k, const IntRect& r, int nKind);
    // A hairpin wedge, opening (crescendo) or closing, across r.
    CLongChunkData* EmitHairpin(int k, const IntRect& r, bool bCrescendo);
    // An ending bracket over the bars under r: with its left hook the
    // barline before the bar under r's left starts the ending with the
    // number bits (bit 0 ending 1; none read: no number), with its right
    // hook the barline after the bar under r's right closes it. False when
    // no barline took it.
    bool EmitEnding(int k, const IntRect& r, bool bLeftHook, bool bRightHook, int nNumbers);
    CLongChunkData* EmitAccelerando(int k, const IntRect& r, int nKind);
    CLongChunkData* EmitOttava(int k, const IntRect& r);
    // A tuplet of the number (2..10) over the chords of the cursor's staff
    // from r's left to its right, the ratio its number usually stands for
    // (3 in the time of 2, 5 and 6 of 4); nothing outside 2..10, without a
    // measure at either end, or over no chord. nSide > 0: the number stands
    // under the notes (their bracket goes below).
    CTupletChunkData* EmitTuplet(int k, const IntRect& r, int nNumber, int nSide = 0);
    // The column under r's middle becomes a rest of nCount measures, its
    // notes and rests gone; false without a column or for a count under 2.
    bool EmitMultiRest(int k, const IntRect& r, int nCount);
    // Every ossia of the table (a partial staff over its staff) gets its
    // ossia range over the measures it spans, once the barlines made the
    // columns; returns how many.
    int EmitOssiaRanges(const StaffTable& table);
    // An arpeggio on the chord of the cursor's staff nearest right of r
    // whose heads start less than nReach past r's right and share rows
    // with r; linked below pUpper (the same line on the staff above). Null
    // without such a chord, or when it has one already.
    CArpeggioChunk* EmitArpeggio(int k, const IntRect& r, int nReach, CArpeggioChunk* pUpper);
    // A tablature chord of the duration code in the measure under r's left
    // on the cursor's stave; null without a measure.
    CTabulatureStemChunk* AddTabChord(int k, const IntRect& r, int nCode);
    // The fret (0..99) on the chord's string (0 the lowest line); null
    // outside those or on a string the chord has already.
    CTabulatureNoteChunk* AddTabNote(CTabulatureStemChunk* pChord, int nString, int nFret);

    // The page job's own palette mode word. Emission steps that run as in
    // the palette's Insert mode set it here, never in the program's palette
    // manager, whose word the GUI thread and the other jobs use meanwhile.
    DWORD GetModeWord() const { return m_nModeWord; }
    void SetModeFlags(DWORD nClear, DWORD nSet) { m_nModeWord = (m_nModeWord & ~nClear) | nSet; }

    // The word list texts are corrected with (none: texts stay as read).
    void SetLexicon(const Lexicon* pLexicon) { m_pLexicon = pLexicon; }
    const Lexicon* GetLexicon() const { return m_pLexicon; }

    // ---- state and statistics
    CScore* GetScore() const { return m_pScore; }
    CPart* GetPart() const { return m_pPart; }
    int GetState() const { return m_nState; }
    int GetDpi() const { return m_nDpi; }
    const CPageTemplate& GetPageTemplate() const { return m_pageTemplate; }
    const std::vector<CSystem*>& GetPageSystems() const { return m_pageSystems; }
    StaveMap* GetStaveMap() const { return m_pStaveMap.get(); }
    CStemChunk* GetLastChord() const { return m_pLastChord; }
    int GetSystemsBuilt() const { return m_nSystemsBuilt; }
    int GetPagesEnded() const { return m_nPagesEnded; }
    // The systems of most and of fewest staves: their staves, how many
    // systems have that many, and the builder's page (from 1) of the first.
    void GetLargestSystem(int* pStaves, int* pCount, int* pPage) const
    {
        *pStaves = m_nLargestStaves, *pCount = m_nLargestCount, *pPage = m_nLargestPage;
    }
    void GetSmallestSystem(int* pStaves, int* pCount, int* pPage) const
    {
        *pStaves = m_nSmallestStaves, *pCount = m_nSmallestCount, *pPage = m_nSmallestPage;
    }
    // The next id of the document's counter, taken atomically: builders of
    // several workers draw from one counter at once.
    DWORD NextId();

    // Pixels to layout units.
    int ToLayout(int nPixels) const;

private:
    int AddSystem(const StaffTable& table, int nFirst);
    void MarkShownMeasures(CSystem* pColumn, const StaveMapSystem& system) const;
    void ComputeStaffSpacing();
    void SetMeasureFromEntry(CMeasure* pMeasure, const StaffEntry& entry) const;
    CSubRecord SourceRegion(const IntRect& r) const;
    // The measure under a page x (pixels) for cursor k.
    CMeasure* MeasureAtPixel(int k, int x, int* pInside) const;
    // The half of a tie across a line's turn whose two ends lie nearest the
    // note's chord (positions nStart and nEnd in its measure): the line's
    // last chord ties to the same pitch at the next line's start, or the
    // next line's first chord takes the tie from the line before. Null for
    // any other arc.
    CTieChunkData* EmitLineBreakTie(CNoteChunk* pNote, CMeasure* pMeasure, int nStart, int nEnd, bool bBelow);
    // The cursor's staff: its index among the first column's shown measures.
    CMeasure* ShownMeasure(CSystem* pColumn, int nStave) const;
    int FinePos(int k, int y) const;
    CNoteChunk* FindTieNote(CMeasure* pMeasure, int nInside, int nStavePos) const;
    CLongChunkData* EmitSpanner(int k, const IntRect& r, DWORD nTag, int nKind, bool bWholeMeasureEnd);
    bool PartLinking() const;

    CScore* m_pScore;
    CPart* m_pPart = nullptr;
    CStemChunk* m_pLastChord = nullptr;
    DWORD* m_pIdCounter;
    std::unique_ptr<CTransaction> m_pTransaction;
    const Lexicon* m_pLexicon = nullptr;
    int m_nPageIndex = -1;
    CPageTemplate m_pageTemplate;
    int m_nDpi = 300;
    int m_nPageHeight = 0;
    int m_nPageOrdinal = -1;
    std::vector<CSystem*> m_pageSystems;
    std::unique_ptr<StaveMap> m_pStaveMap;
    int m_systemCursor[kCursors] = {-1, -1, -1, -1};
    int m_staveCursor[kCursors] = {-1, -1, -1, -1};
    int m_nState = STATE_DETACHED;
    DWORD m_nModeWord = 0;
    int m_nSystemsBuilt = 0;
    int m_nPagesEnded = 0;
    int m_nLargestStaves = 0;
    int m_nLargestCount = 0;
    int m_nLargestPage = 0;
    int m_nSmallestStaves = 0x7FFFFFFF;
    int m_nSmallestCount = 0;
    int m_nSmallestPage = 0;
};

} // namespace qv
