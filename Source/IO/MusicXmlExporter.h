// CMusicXmlExporter: writes one part of a score (CPart) as a MusicXML
// score-partwise file through CXmlWriter. The staves of the score part are
// grouped into MusicXML parts (a grand staff's lower staff joins the staff
// above it; ossia staves are left out), every measure column becomes one
// measure (a multi-measure rest as many), and the voice slots of each
// vertical event become notes with backup and forward between them. The
// exporter only reads the score, apart from the page layout it brings up to
// date first.
//
// MusicXML durations are recomputed from duration code, dots and tuplets on
// a grid of divisions per quarter: ten times the least common multiple of
// what every chunk of the score part needs.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <map>
#include <set>
#include <memory>
#include <vector>

namespace qv {

class CBarlineChunk;
class CBeamChunkData;
class CClefChunk;
class CDurationChunk;
class CGuitarChordChunk;
class CKeySignatureChunk;
class CLongChunkData;
class CMeasure;
class CMeasureChunk;
class CMidiInstrument;
class CNoteChunk;
class IProgress;
class CRestChunk;
class CScore;
class CSlurChunkData;
class CTextChunk;
class CStaff;
class CStemChunk;
class CSystem;
class CSystemLayout;
class CTabulatureNoteChunk;
class CTabulatureStemChunk;
class CTimeSignatureChunk;
class CTrillChunkData;
class CTupletChunkData;
class CVerticalEventChunk;
class CXmlWriter;

class CMusicXmlExporter {
public:
    // One score-instrument of a part: its id and the voice it is written from.
    struct ExportInstrument {
        CString strId;
        CStaff* pStaff = nullptr;
        CMidiInstrument* pInstrument = nullptr;
    };
    struct ExportPart {
        std::vector<CStaff*> staves;
        CString strId;
        std::vector<int> usedVoices;
        // The part's instruments: voices that sound alike share one, so a
        // part changes instrument only where its voices truly differ.
        std::vector<ExportInstrument> instruments;
        // The id each used voice plays, by staff index in the part and slot.
        std::map<std::pair<int, int>, CString> voiceInstrumentIds;
    };
    // The families of spanners whose open instances are numbered 1 to 6.
    enum Pool { POOL_TUPLET = 0, POOL_SLUR, POOL_TIE, POOL_GLISSANDO, POOL_WAVY_LINE, POOL_OCTAVE_SHIFT, POOL_WEDGE };
    static constexpr int kPoolCount = 7;
    static constexpr int kPoolSize = 6;

    // Brings the score's page layout up to date, so that the widths and
    // system breaks written are current.
    CMusicXmlExporter(CScore* pScore, const CString& strFileName);
    ~CMusicXmlExporter();
    CMusicXmlExporter(const CMusicXmlExporter&) = delete;
    CMusicXmlExporter& operator=(const CMusicXmlExporter&) = delete;

    // Writes the file of score part nPart (named as FileNameOfPart gives
    // it); true when it was saved whole.
    bool WriteFile(IProgress* pProgress, int nPart);
    // The document of score part nPart, as WriteFile saves it.
    void WriteDocument(CXmlWriter* pWriter, int nPart);
    // The chosen name, with "_part" and nPart + 1 put in front of its last
    // four characters when the score has several parts.
    CString FileNameOfPart(int nPart) const;

    int GetDivisions() const { return m_nDivisions; }
    const std::vector<ExportPart>& GetExportParts() const { return m_exportParts; }

    // Spanner numbers: 1 to 6, or 0 when the pool is full (allocate) or
    // does not hold the id (find, release).
    int AllocateNumber(int nPool, DWORD nId);
    int FindNumber(int nPool, DWORD nId) const;
    int ReleaseNumber(int nPool, DWORD nId);

    // The numbers k + 1 of the set bits k, joined by ", ".
    static CString FormatEndingNumbers(DWORD nBits);
    // The need of divisions of one chunk, and its duration in divisions.
    static int DivisionsNeeded(const CDurationChunk* pChunk);
    static int DurationOf(const CDurationChunk* pChunk, int nDivisions);

private:
    // ---- frame, part list, parts and measures (MusicXmlExporter.cpp)
    void BuildExportParts(bool bNewPart, CStaff* pStaff);
    // Fills the part's instruments and the id of each voice (pitched parts).
    static void AssignInstruments(ExportPart* pPart);
    void WriteEncoding(CXmlWriter* pWriter);
    void WriteDefaults(CXmlWriter* pWriter, int nPart);
    // A part-group of the part list: the export parts from first to last,
    // its symbol and whether barlines run through it.
    struct ExportGroup {
        size_t nFirst;
        size_t nLast;
        const char* pszSymbol;
        bool bBarline;
    };
    std::vector<ExportGroup> CollectPartGroups() const;
    void WritePartList(CXmlWriter* pWriter);
    void WritePart(CXmlWriter* pWriter, ExportPart* pPart);
    void WriteMeasure(CXmlWriter* pWriter, ExportPart* pPart, int nColumn);
    void WriteStaffMeasure(CXmlWriter* pWriter, ExportPart* pPart, int nStaff, CMeasure* pMeasure, int nLength);
    static bool HoldsEvents(CMeasure* pMeasure);
    // A bar of a multi-measure rest on one staff: a whole-measure rest.
    void WriteMultiRestBar(CXmlWriter* pWriter, int nStaff, int nStaffCount, int nLength);
    void WriteVerticalEvent(CXmlWriter* pWriter, CVerticalEventChunk* pEvent, std::array<int, 4>* pVoiceEnds,
                            int nStaff, int nStaffCount, ExportPart* pPart);
    void WriteBackupForward(CXmlWriter* pWriter, int n);
    void WritePrint(CXmlWriter* pWriter, CSystemLayout* pLayout, ExportPart* pPart);
    int MeasureLength(const CSystem* pSystem) const;
    // The chunk's duration in this file's divisions; a measure rest lasts
    // its whole measure.
    int ExportedDuration(const CDurationChunk* pChunk) const;
    int PartDivisionsNeed(int nPart) const;

    // ---- attributes and barlines (MusicXmlExportAttributes.cpp)
    void WriteOpeningAttributes(CXmlWriter* pWriter, ExportPart* pPart);
    void WriteChangeAttributes(CXmlWriter* pWriter, ExportPart* pPart, int nColumn);
    void WriteKeys(CXmlWriter* pWriter, ExportPart* pPart, int nColumn, bool bOpening);
    void WriteKey(CXmlWriter* pWriter, const CKeySignatureChunk* pKey, int nNumber);
    void WriteTime(CXmlWriter* pWriter, const CTimeSignatureChunk* pTime, int nNumber);
    void WriteClef(CXmlWriter* pWriter, const CClefChunk* pClef, int nNumber);
    void WriteStaffDetails(CXmlWriter* pWriter, CMeasure* pMeasure, int nStaff);
    void WriteTranspose(CXmlWriter* pWriter, CStaff* pStaff, int nNumber);
    void WriteMeasureStyle(CXmlWriter* pWriter, CMeasure* pMeasure, int nStaff, bool bStart);
    void WriteBarline(CXmlWriter* pWriter, CBarlineChunk* pBarline, bool bLeft);
    void WriteJumpWords(CXmlWriter* pWriter, CBarlineChunk* pBarline);
    void WriteJumpDirection(CXmlWriter* pWriter, int nKind);
    void WriteSegnoCoda(CXmlWriter* pWriter, CBarlineChunk* pBarline);

    // ---- notes, rests and lyrics (MusicXmlExportNotes.cpp)
    void WriteChordNotes(CXmlWriter* pWriter, CStemChunk* pChord, int nStaff, int nStaffCount, bool bFirstChunk,
                         ExportPart* pPart);
    // The notehead element of a note's head kind; nothing for the normal head
    // or a kind without a MusicXML value.
    void WriteNotehead(CXmlWriter* pWriter, int nHeadKind);
    void WriteTabChordNotes(CXmlWriter* pWriter, CTabulatureStemChunk* pChord, int nStaff, bool bFirstChunk);
    void WriteRest(CXmlWriter* pWriter, CRestChunk* pRest, int nStaff, bool bFirstChunk);
    void WriteNoteBody(CXmlWriter* pWriter, CDurationChunk* pChunk, bool bTieStop, bool bTieStart, int nAccidental,
                       int nStaffNumber, bool bGrace, const CString& strInstrument);
    static void WriteNoteType(CXmlWriter* pWriter, const char* pszElement, int nCode);
    static void WriteAccidental(CXmlWriter* pWriter, int nCode);
    // The accidental's MusicXML name (parentheses aside); empty for an
    // unknown code.
    static const char* AccidentalName(int nCode);
    void WriteBeams(CXmlWriter* pWriter, CStemChunk* pChord);
    void WriteLyrics(CXmlWriter* pWriter, CVerticalEventChunk* pEvent);

    // ---- notations (MusicXmlExportNotations.cpp)
    void WriteNotations(CXmlWriter* pWriter, CDurationChunk* pChunk, CNoteChunk* pNote,
                        CTabulatureNoteChunk* pTabNote, bool bFirstNote);
    void WriteTied(CXmlWriter* pWriter, CLongChunkData* pTie, bool bStart);
    void WriteSlur(CXmlWriter* pWriter, CSlurChunkData* pSlur, CStemChunk* pChord);
    void WriteTuplet(CXmlWriter* pWriter, CTupletChunkData* pTuplet, CDurationChunk* pChunk);
    void WriteGlissando(CXmlWriter* pWriter, CLongChunkData* pGlissando, bool bStart);
    void WriteOrnaments(CXmlWriter* pWriter, CStemChunk* pChord);
    void WriteTrill(CXmlWriter* pWriter, CTrillChunkData* pTrill, CStemChunk* pChord);
    // Bowing, a fingering (empty: none) and a tablature note's fret and string.
    void WriteTechnical(CXmlWriter* pWriter, CStemChunk* pChord, const CString& strFingering,
                        CTabulatureNoteChunk* pTabNote);
    // The figures of a text in the figured-bass style, top first.
    void WriteFiguredBass(CXmlWriter* pWriter, const CTextChunk* pText);
    // Which fingering of the event's texts each note of the chord carries:
    // a line a note from the highest down when the counts agree, else all
    // lines on the highest note.
    void AssignFingerings(const CStemChunk* pChord);
    // The chord's accents, staccato and tenuto marks and further marks, and
    // a breath mark after it of the shape nBreathShape (none for -1).
    void WriteArticulations(CXmlWriter* pWriter, CStemChunk* pChord, int nBreathShape);
    static void WriteAccidentalMark(CXmlWriter* pWriter, int nCode, int nPlacement);
    // An empty spanner element: <name type=".." number="n"/>.
    // With a line type, the spanner says how it is drawn (a dashed slur).
    static void WriteNumberedEmpty(CXmlWriter* pWriter, const char* pszName, const char* pszType, int nNumber,
                                   const char* pszLineType = nullptr);

    // ---- directions and chord symbols (MusicXmlExportDirections.cpp)
    // Writes the object as a direction when it is one; false otherwise.
    bool WriteDirectionChunk(CXmlWriter* pWriter, CMeasureChunk* pChunk, int nStaff, int nPosition, int nLength);
    static void StartDirection(CXmlWriter* pWriter, int nPlacement);
    static void WriteWordsDirection(CXmlWriter* pWriter, int nPlacement, const char* pszStyle, const char* pszValue,
                                    const CString& strWords, int nStaff);
    // strOwnText: the letters the mark prints instead of its level's (none: the level's).
    void WriteDynamics(CXmlWriter* pWriter, int nPlacement, int nKind, int nVelocity, int nStaff,
                       const CString& strOwnText = CString());
    static void WriteSoundTempo(CXmlWriter* pWriter, int nCode, int nDots, int nBeatsPerMinute);
    void WriteTextFormat(CXmlWriter* pWriter, const CString& strLines, CMeasureChunk* pChunk, int nPosition,
                         int nLength, int nStyle);
    void WriteHarmony(CXmlWriter* pWriter, CGuitarChordChunk* pSymbol, int nStaff, int nPosition, int nLength,
                      int nEventPlace);

    CScore* m_pScore;
    // Layout units per tenth of the exported part's staff space.
    double m_dLayoutPerTenth = 60.9; // a default staff's, until the part's defaults are written
    CString m_strFileName;
    int m_nDivisions = 10;
    // Where the measure walk stands, in divisions from the measure's start.
    int m_nPosition = 0;
    // The whole rest that fills the staff measure being walked (written as
    // a measure rest of the measure's length), and that length.
    const CDurationChunk* m_pMeasureRest = nullptr;
    int m_nMeasureRestLength = 0;
    std::vector<ExportPart> m_exportParts;
    std::map<int, bool> m_lyricHyphens;
    std::map<const CLongChunkData*, int> m_beamStaffNumbers;
    std::array<std::array<DWORD, kPoolSize>, kPoolCount> m_pools{};
    // The printed lines of the score part, by the column each begins.
    std::map<const CSystem*, CSystemLayout*> m_lineStarts;
    // The chord symbols of the measure being walked, by vertical event.
    std::map<const CVerticalEventChunk*, std::vector<CGuitarChordChunk*>> m_chordSymbols;
    // The events of the measure being walked that a breath mark follows
    // (it stands after them, before the next event), with its shape: their
    // chords carry it.
    std::map<const CVerticalEventChunk*, int> m_breathAfter;
    // The texts of the measure being walked in the fingering and the
    // figured-bass styles, by the vertical event nearest to them; they are
    // written with that event's notes instead of as words.
    std::map<const CVerticalEventChunk*, std::vector<const CTextChunk*>> m_fingerings;
    std::map<const CVerticalEventChunk*, std::vector<const CTextChunk*>> m_figuredBass;
    // The fingering of each note of the chord being written.
    std::map<const CNoteChunk*, CString> m_noteFingerings;
    int m_nFingeringStyle = -1;
    int m_nFiguredBassStyle = -1;
};

// The task body of the document's MusicXML export: every score part of the
// score is written by its own exporter, also after a failure; true when
// all were saved.
bool ExportMusicXmlTask(IProgress* pProgress, CScore* pScore, const CString& strFileName);

// The words a jump of the kind is written as ("Fine", "D.S. al Coda" ...);
// nullptr for the signs (segno, coda) and kinds without words. The import
// reads the same words back as jumps.
const char* MusicXmlJumpWords(int nKind);

// MusicXML's name of a key's mode (CKeySignatureChunk::Mode), "" for none
// named; the import reads the names back.
const char* MusicXmlModeName(int nMode);

// The text styles that hold what the score has no kind of its own for: a
// note's fingering (its lines, top first, over or under the chord) and the
// figures of a figured bass (top first, under the staff). The export writes
// texts in them back as fingerings and figured bass.
inline constexpr const char* kFingeringStyleName = "Fingering";
inline constexpr const char* kFiguredBassStyleName = "Figured bass";

} // namespace qv
