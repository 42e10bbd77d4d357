// Score files older than version 512.
//
// Such files have no object records: they describe each part page by page as
// the recognition of their time produced it, every page a list of printed
// lines, every line a block of symbol records per staff. The loader builds
// the parts, staves, measure columns and symbols of the current model from
// them. Every count, index and offset the file gives is checked before use:
// a damaged file fails as a whole (the caller reports "File corrupted"),
// and a symbol whose context is missing or whose values the model cannot
// hold is skipped.
#pragma once

#include "Score/OldChunkRecord.h"

#include <map>
#include <memory>
#include <vector>

namespace qv {

class CArpeggioChunk;
class CBeamChunkData;
class CLongChunkData;
class CLongPedalChunkData;
class CMeasure;
class CNoteChunk;
class CPart;
class CRozReader;
class CScore;
class CStaff;
class CStemChunk;
class CSystem;
class CTransaction;
class CTupletChunkData;
class CVerticalEventChunk;

class COldRozLoader {
public:
    // The staff-size table has room for this many entries.
    static constexpr int kStaffSizeSlots = 17;

    COldRozLoader(CRozReader* pReader, CScore* pScore);
    COldRozLoader(const COldRozLoader&) = delete;
    COldRozLoader& operator=(const COldRozLoader&) = delete;
    ~COldRozLoader();

    // Reads the file from just after its header. On success the parts, in
    // file order, go to *pParts (the caller owns them); the score's title,
    // composer, text styles, instrument templates and drum track are set on
    // the way. False when the file is damaged; no part is handed over then.
    bool Load(std::vector<CPart*>* pParts);

private:
    struct StaffSize {
        int first = 0;
        int second = 0;
    };
    struct LineEntry {
        int staff = 0;
        int table = 0;
        int y = 0;
    };

    bool AtEnd() const;
    bool ReadTextStyles();
    bool SkipOldTable();
    bool ReadPart();
    bool ReadStaves(CPart* pPart, int nCount);
    bool ReadLine(int r);
    // Reads one staff block into the record list and the text pool.
    bool ReadStaffBlock(int r);
    // Makes the line's columns and barlines from the records just read.
    void BuildLineStructure();
    void ConvertBlock(CStaff* pStaff, int nStaffIndex, int nStaffSpace);
    void ConvertClefKeyOrTime(const COldChunkRecord& record, int nStaffIndex);
    void ConvertEvent(const COldChunkRecord& record, int nStaffIndex);
    void ConvertStem(const COldChunkRecord& record, int nStaffSpace);
    // Lines with start and end markers: hairpins, crescendos, accelerandos,
    // ottavas, trills and slurs.
    void ConvertLine(const COldChunkRecord& record, CStaff* pStaff, int nStaffIndex, int nStaffSpace);
    // Beams, ties and tuplets, joined across records by their span numbers.
    void ConvertBound(const COldChunkRecord& record, CStaff* pStaff, int nStaffSpace);
    // Symbols at one place: texts, breath, dynamics and tempo marks,
    // rehearsal marks, jumps.
    void ConvertSymbol(const COldChunkRecord& record, int nStaffIndex, int nStaffSpace);
    // Pedal marks, long pedals with their further steps, and arpeggios
    // chained across the staves of a column by their span numbers.
    void ConvertPedalOrArpeggio(const COldChunkRecord& record, int nStaffIndex, int nStaffSpace);
    // A spanner of the data tag on the staff with its markers at the two
    // horizontal places of the line; null when it cannot be made.
    CLongChunkData* CreateMarkedLine(CStaff* pStaff, int nStaffIndex, DWORD nDataTag, int nSubtype, int nStart,
                                     int nEnd);
    // Beams that kept fewer than two chords are dropped.
    void DropIncompleteBeams();

    // The line's system that holds the horizontal place, its index in the
    // line, and the place within its measure (0 to 32768).
    int SystemAt(int h) const;
    int LeftEdge(int nSystem) const;
    int PlaceInMeasure(int nSystem, int nStaffIndex, int h) const;
    int& Margin(int nSystem, int nStaffIndex);
    CMeasure* MeasureAt(int nStaffIndex, int h, int* pPlace) const;

    CRozReader* m_pReader;
    CScore* m_pScore;
    int m_nVersion = 0;
    DWORD m_nOwnIdCounter = 0;
    DWORD* m_pIdCounter = nullptr;
    std::unique_ptr<CTransaction> m_pTransaction;
    std::vector<CPart*> m_parts;

    std::vector<StaffSize> m_staffSizes;
    std::vector<std::unique_ptr<COldChunkRecord>> m_records;
    COldTextPool m_pool;
    int m_blockLeft = 0;
    int m_blockRight = 0;

    // Per part; the current symbols carry over from line to line.
    CPart* m_pPart = nullptr;
    CVerticalEventChunk* m_pEvent = nullptr;
    CStemChunk* m_pStem = nullptr;
    CNoteChunk* m_pNote = nullptr;
    // The current chord's record: where a beam meets its stem.
    int m_nStemTop = 0;
    int m_nStemBottom = 0;
    bool m_bStemUp = false;
    // Beams, ties and tuplets waiting for their further records, by span
    // number. They are kept per part: a spanner cannot reach into another.
    struct PendingTie {
        CNoteChunk* pStart = nullptr;
        bool bBelow = false;
        bool bHidden = false;
    };
    std::map<int, CBeamChunkData*> m_beams;
    std::map<int, PendingTie> m_ties;
    std::map<int, CTupletChunkData*> m_tuplets;
    // A long pedal takes further steps up to the count its first record
    // gives, each at an offset from the pedal's start, in the pedal's staff.
    struct PendingPedal {
        CLongPedalChunkData* pData = nullptr;
        int nSteps = 0;
        int nStart = 0;
        int nStaffIndex = 0;
        int nAdded = 0;
    };
    struct PendingArpeggio {
        CArpeggioChunk* pArpeggio = nullptr;
        int nStaffIndex = 0;
    };
    std::map<int, PendingPedal> m_pedals;
    std::map<int, PendingArpeggio> m_arpeggios;
    std::vector<CBeamChunkData*> m_allBeams;
    // Per line: its columns left to right, and the left margin of each
    // measure (system-major) that key and time signatures and clefs widen.
    std::vector<CSystem*> m_lineSystems;
    std::vector<int> m_margins;
};

} // namespace qv
