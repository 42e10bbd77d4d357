// CMusicXmlImporter: turns one MusicXML score-partwise file into a new part
// of an empty score. Every MusicXML part becomes one or more staves of that
// part, in part-list order, and measure k of every MusicXML part lands in
// measure column k. All changes go through one transaction that keeps no
// undo history. What the score has no kind for is counted by kind, logged
// and summed up for the user; other elements no reader handles (layout,
// identification) are skipped.
//
// Inside a measure the reader keeps a position p in divisions from the
// measure start; the step s turns divisions into places of the measure
// (0 to 0x8000 of its width): an object at p stands at (p + 1) * s - 1.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/TimeSignature.h"

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

class CBarlineChunk;
class CBeamChunkData;
class CDurationChunk;
class CDynaSymbolChunk;
class CGuitarChordChunk;
struct CGuitarChunkData;
class CMeasure;
class CNoteChunk;
class CPart;
class IProgress;
class IScoreDocument;
class CQVXmlDocument;
class CQVXmlElement;
class CRestChunk;
class CScore;
class CStaff;
class CStemChunk;
class CSystem;
class CTabulatureStemChunk;
class CTextChunk;
class CTransaction;
class CTupletChunkData;
class CVerticalEventChunk;

class CMusicXmlImporter {
public:
    // A MusicXML part may use this many staves; a staff number above it
    // is a damaged value and its element is skipped.
    static constexpr int kMaxStavesPerPart = 32;
    // The largest division count and duration taken from a file, so that
    // positions stay far from the limits of an int.
    static constexpr int kMaxDivisions = 1 << 20;
    static constexpr int kMaxDuration = 1 << 24;
    // The largest number of a tuplet ratio taken from a file.
    static constexpr int kMaxTupletNumber = 64;

    struct Instrument {
        CString strName;
        int nChannel = 0;
        int nProgram = 0;
        int nVolume = 100;
        int nPan = 64;
    };
    // No key change waits for the next measure.
    static constexpr int kNoPendingKey = INT_MIN;
    struct StaffEntry {
        CStaff* pStaff = nullptr;
        bool voiceInstrumentSet[4] = {};
        // A key given inside a measure, which holds from the next measure
        // on (a measure's key stands at its start), in fifths.
        int nPendingFifths = kNoPendingKey;
        int nPendingMode = 0;
        // Verses whose extender line is open on this staff.
        std::vector<int> lyricExtensions;
        // The line each voice's verse takes on the staff: a verse number
        // that another voice of the staff sings already gets the next free
        // line (two voices' verse 1 at the same notes would overwrite each
        // other's syllables in one line).
        std::map<std::pair<int, int>, int> lyricLines;
    };
    // One verse's syllable of a note (separator ' ' or '-', or '_' for an
    // extender), as read from a lyric element.
    struct LyricRun {
        CString strText;
        char cSeparator = ' ';
        bool bSet = false;
    };
    struct PartRecord {
        CString strId;
        CString strName;
        std::map<CString, int> unpitchedNotes;
        std::map<CString, Instrument> instruments;
        std::vector<std::unique_ptr<StaffEntry>> staves;
        // Whether any note of the part gave a beam: a part that gives none
        // leaves its beaming to the reader.
        bool bBeamsGiven = false;
        // Whether a part element has been read into the record.
        bool bRead = false;
    };

    // Progress goes to the dialog's task ranges when one is given.
    explicit CMusicXmlImporter(CScore* pScore, IProgress* pProgress = nullptr);
    ~CMusicXmlImporter();
    CMusicXmlImporter(const CMusicXmlImporter&) = delete;
    CMusicXmlImporter& operator=(const CMusicXmlImporter&) = delete;

    // The whole import of a file: true when it is well-formed XML whose root
    // is score-partwise with at least one child.
    bool Import(CTransaction* pTransaction, const char* pszFileName);
    // The same over a tree already loaded, which is emptied once its parts
    // are read: the spacing and layout that follow reuse its memory instead
    // of touching fresh pages. The file name only goes into the log's
    // warnings when music is dropped (a part the part list does not name,
    // notes outside any measure).
    bool ImportTree(CTransaction* pTransaction, CQVXmlDocument* pTree, const char* pszFileName = nullptr);

    // The finishing pass spaces every column by its music (the default);
    // without it each object keeps the place its position in the file gave
    // it, which is what a check of the readers' places needs.
    void SetSpaceColumns(bool bSpace) { m_bSpaceColumns = bSpace; }
    // Whether a print element's new-system="yes" starts a line here (the
    // default) or the layout chooses the lines alone.
    void SetKeepLineBreaks(bool bKeep) { m_bKeepLineBreaks = bKeep; }

    CPart* GetPart() const { return m_pPart; }
    const std::vector<std::unique_ptr<PartRecord>>& GetPartRecords() const { return m_partRecords; }

    // Note type names to duration codes (1 breve ... 9 128th, 0 unknown).
    static int NoteTypeCode(const CString& strType);
    // A duration in divisions to a duration code and dots.
    void DurationToType(int nDuration, int* pCode, int* pDots) const;
    // The place of position p: (p + 1) * s - 1, kept inside an int.
    int PlaceOf(int nPosition) const;
    // The place of a clef given at position p: p * s, after the notes that
    // start before p (at PlaceOf(p - 1) and earlier) and before the grace
    // notes and the notes at p.
    int ClefPlaceOf(int nPosition) const;
    // How many divisions fill a measure of the meter in force (without a
    // time signature, the measure's span of places at the current step).
    int64_t MeasureDivisions() const;
    int GetDivisions() const { return m_nDivisions; }
    int GetPositionStep() const { return m_nStep; }

    // ---- readers (element, part index, measure index, ...)
    // The title and composer of the file's header, shown on the first page.
    void ReadHeader(const CQVXmlElement* pRoot);
    // The file's scaling and page layout, kept for ApplyDefaults.
    void ReadDefaults(const CQVXmlElement* pDefaults);
    // The part's page templates take the file's paper and every staff the
    // file's staff size (its distances kept in spaces), smaller where the
    // first page cannot hold a system of the part's staves.
    void ApplyDefaults();
    void ApplyFilePage();
    void ApplyStaffSize();
    bool ReadScorePart(const CQVXmlElement* pElement);
    // A part-group of the part list opens before the next score-part or
    // closes after the last one.
    void ReadPartGroup(const CQVXmlElement* pElement);
    // The groups as staff flags: outermost brackets, sub-brackets inside
    // them, braces, and barlines through the groups that ask for them.
    void ApplyPartGroups();
    // The runs of bars rest the file shows as one (multiple-rest) become
    // one column each, split before a bar where something happens.
    void MakeMultiRests();
    // The file's measure numbers stay only where they are not the ones
    // the count gives (a piece that starts at bar 42, a jump).
    void KeepNumberJumps();
    // Whether the column holds nothing but rests (and, with bSignatures,
    // the clefs and keys that begin it).
    static bool IsRestOnlyColumn(const CSystem* pSystem, bool bSignatures);
    bool ReadScoreInstrument(const CQVXmlElement* pElement, PartRecord* pRecord);
    bool ReadMidiInstrument(const CQVXmlElement* pElement, PartRecord* pRecord);
    bool ReadPart(const CQVXmlElement* pElement);
    bool ReadMeasure(const CQVXmlElement* pElement, int nMeasure, int nPart);
    bool ReadForward(const CQVXmlElement* pElement, int nPart, int nMeasure, int* pPosition);
    void ReadPrint(const CQVXmlElement* pElement, int nMeasure);
    bool ReadAttributes(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition);
    // A key for every staff of the part, or for the one its number names;
    // given inside the measure (past its start), it waits for the next one.
    bool ReadKey(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition);
    // The keys that waited for this measure begin in it.
    void ApplyPendingKeys(int nPart, int nMeasure);
    bool ReadClef(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition);
    bool ReadTime(const CQVXmlElement* pElement, int nPart, int nMeasure);
    // The meter of a time element's beats and beat types, a composite one
    // summed up; beats 0 (no meter) when a part of it cannot be read.
    static void CompositeMeter(const CQVXmlElement* pElement, int* pBeats, int* pBeatType);
    // The fractions of a composite meter as the page writes them; empty for
    // a plain fraction.
    static CTimeSignatureChunk::CompositeTerms CompositeTerms(const CQVXmlElement* pElement);
    bool ReadStaves(const CQVXmlElement* pElement, int nPart, int nMeasure);
    // The open strings of staff-details (line 1 the lowest) tune the
    // tablature clef in effect at the position in the staff it numbers;
    // false when that staff has none.
    bool ReadStaffTuning(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition);
    bool ReadTranspose(const CQVXmlElement* pElement, int nPart);
    bool ReadBarline(const CQVXmlElement* pElement, int nPart, int nMeasure);
    bool ReadNote(const CQVXmlElement* pElement, int nPart, int nMeasure, int* pPosition, CStemChunk** ppStem);
    // A lyric of a note of the voice into its list of verses (index the
    // line its verse takes on the staff).
    bool ReadLyric(const CQVXmlElement* pElement, int nVoice, std::vector<LyricRun>* pLyrics, StaffEntry* pEntry);
    // Gives the event the note's verses, with extenders where a verse's
    // line is open and the note has no syllable of its own.
    void ApplyLyrics(CVerticalEventChunk* pEvent, std::vector<LyricRun>* pLyrics, StaffEntry* pEntry);
    // The tuplet of a note's notations at its event: started, carried on
    // to this note (its end marker moved here) or ended; the tuplet, or
    // null when there is none (a ratio that changes no length).
    CTupletChunkData* ApplyTuplet(CVerticalEventChunk* pEvent, int nSlot, int nNumber, bool bStop, int nActual,
                                  int nNormal);
    // A note whose time-modification no tuplet element carries still lasts
    // its share of the group: it joins a hidden tuplet of its voice, which
    // ends once its notes fill the ratio's normal number of their type. The
    // voice key is TieVoiceKey's; nCode the note's type.
    void ApplyImplicitTuplet(CVerticalEventChunk* pEvent, int nSlot, int nVoiceKey, int nActual, int nNormal,
                             int nDuration, int nCode);
    // Slur numbers 1 to 6 of one note: what the note does with each (a note
    // may end one slur of a number and start the next), with the placement
    // its start asks for (0 none, 1 above, 2 below) and its line (solid,
    // dashed, dotted; the slur's line types).
    struct SlurMark {
        bool bStart = false;
        bool bStop = false;
        bool bContinue = false;
        int nPlacement = 0;
        int nLineType = 0;
    };
    static constexpr int kSlurNumbers = 6;
    // A slur element into the note's marks; false for a number outside 1..6.
    static bool ReadSlur(const CQVXmlElement* pElement, SlurMark* pMarks);
    // Starts, stops and carries on the slurs of the note's marks at its chord.
    void ApplySlurs(const SlurMark* pMarks, CStemChunk* pStem);
    // The tremolo marks of one note: the strokes through its own stem
    // (single, 0 for none), and whether it begins or ends a tremolo
    // between two chords, with that tremolo's bar count.
    struct TremoloMark {
        int nSingle = 0;
        bool bStart = false;
        bool bStop = false;
        int nStrokes = 0;
    };
    // A tremolo element into the note's marks; false for a type or count
    // the score cannot show (an unmeasured roll, no strokes).
    static bool ReadTremolo(const CQVXmlElement* pElement, TremoloMark* pMark);
    // The note's tremolo on its chord: strokes on the stem; a start waits
    // for the next chord of its voice (the voice key is TieVoiceKey's),
    // whose stop joins the two. A new chord or rest of the voice (bNewChord)
    // ends a start left waiting. Chords on a beam or on two staves are not
    // joined. Whether the chord is in a tremolo or begins one.
    bool ApplyTremolo(const TremoloMark& mark, CStemChunk* pStem, int nVoiceKey, bool bNewChord);
    // The marks of a note's notations the score keeps beyond articulations,
    // slurs, tuplets, ties and tremolos: ornaments by the side they stand
    // on (-1 above, 1 below, 0 none), the bowing byte (-1 down-bow, -2
    // up-bow), the trill's sign and wavy line (numbers 1 to 6, 0 none), a
    // glissando or slide begun or ended (by number), an arpeggio (1 plain,
    // 2 with its arrow down) and the head's kind (-1 the file gives none).
    struct NoteMarks {
        signed char nTurn = 0;
        signed char nMordent = 0;
        signed char nInvertedMordent = 0;
        signed char nBowing = 0;
        bool bTrillMark = false;
        // The accidentals of the ornaments (codes as a note's: 128 sharp,
        // 32 flat, 8 natural ...): above and below a turn, a mordent's
        // below, an inverted mordent's above, and the trill's.
        int nAccidentalAbove = 0;
        int nAccidentalBelow = 0;
        int nTrillAccidental = 0;
        int nWavyStart = 0;
        int nWavyStop = 0;
        int nGlissandoStart = 0;
        int nGlissandoStop = 0;
        int nArpeggio = 0;
        int nHeadKind = -1;
        // A breath mark after the note, at the place just before the next
        // time point (its end's place, less two).
        bool bBreath = false;
        int nBreathPlace = 0;
        // Its shape (BreathShape): a caesura is one too.
        int nBreathShape = 0;
        // The note's fingering ("3", or "1-2" for a change on the note),
        // below the chord where the file places it so.
        CString strFingering;
        bool bFingeringBelow = false;
    };
    static constexpr int kLineNumbers = 6;
    // The children of a notations element the note reader itself does not
    // read into the marks; those the score has no kind for are counted.
    void ReadNotationMarks(const CQVXmlElement* pElement, NoteMarks* pMarks);
    // A notehead element into the head kind; a shape the score lacks is
    // counted. bOpen: the note's value has an open head (half and longer).
    void ReadNotehead(const CQVXmlElement* pElement, bool bOpen, NoteMarks* pMarks);
    // The marks on the chord and the note just read: ornaments and bowing
    // on the chord, a trill begun, carried or ended (voice key as
    // TieVoiceKey's), a glissando from the note that began it by number,
    // the arpeggio kept for the event, the head kind on the note.
    void ApplyNoteMarks(const NoteMarks& marks, CStemChunk* pStem, CNoteChunk* pNote);
    // The arpeggios of the events that asked for one, once their chords
    // hold all their notes.
    void InsertArpeggios();
    // The fingerings of each chord as one text in the fingering style, a
    // line a note (the highest first), clear of the chord on its side, once
    // the stems have their directions.
    void InsertFingerings();

    // The figures of a figured-bass element as a text in its style under
    // the staff, at the place of the note it belongs to.
    void ReadFiguredBass(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition);
    // Something of the file the score has no kind for: counted by kind, for
    // the log and the message after the import.
    void NoteNotImported(const char* pszSingular, const char* pszPlural, int nCount = 1);
    // What was not imported, as the user reads it ("12 fingerings and 3
    // breath marks were not imported."); empty when nothing was left out.
    CString NotImportedSummary() const;
    // A tie from the oldest pending start of the same pitch on the same
    // staff (in the note's voice when it has one there) to the note, then
    // the note's own start; the voice key is the note's MusicXML staff and
    // voice (TieVoiceKey).
    void ApplyTies(CNoteChunk* pNote, bool bStop, bool bStart, int nVoiceKey);
    // A new chord or rest of the voice begins: a tie can only end on the
    // chord right after its start, so starts from before the chord that
    // just ended are dropped (a start the file never stops, such as a tie
    // left to ring, ties to nothing).
    void AdvanceTies(int nVoiceKey);
    static int TieVoiceKey(int nStaffNumber, int nVoice) { return nStaffNumber * 2048 + nVoice; }
    // A direction-type with the direction's staff index and voice slot;
    // pLineWords: the direction's words that its dashes' word line prints
    // (read with the dashes, not as a text of their own), or null.
    bool ReadDirection(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition, int nStaff, int nVoice,
                       const CQVXmlElement* pLineWords = nullptr);
    // Dynamics marks of the element's children (kinds by name; names
    // outside the table skipped) at the place of the measure; false
    // without children.
    bool ReadDynamics(const CQVXmlElement* pElement, CMeasure* pMeasure, int nPlace);
    static int DynamicsKind(const CString& strName);
    // The level a dynamics element the score has no level for plays at (0
    // for none), and the letters it prints.
    static int OtherDynamicsKind(const CQVXmlElement* pElement, CString* pText);
    // A wedge numbered 1 to 6 starts a hairpin or ends the one its number
    // started; false for another number or type.
    // Dashes start the score's word line when pWords, the words of their
    // direction, name it ("cresc.", "dim." ...); their stop ends it.
    bool ReadWedge(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition, int nStaff, int nVoice,
                   const CQVXmlElement* pWords = nullptr);
    // An octave shift numbered 1 to 16: "down" starts an 8va line, "up" an
    // 8vb line on the staff, "stop" ends the one its number started (a
    // line over no note makes none). The score's lines shift by one octave,
    // so a larger size (15, 22) or one MusicXML does not know gives the
    // same line; the notes under it are written an octave from their
    // sounding pitch all the same. False for another number or type.
    bool ReadOctaveShift(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition, int nStaff);
    // A chord symbol from a harmony element at the position, in the staff
    // its staff child names; false (and nothing added) without a root and
    // a kind of the table.
    bool ReadHarmony(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition);
    // Where a chord symbol read at the position stands: moved by its offset
    // (divisions, never before the measure), unless default-x places it.
    // (The offsets of directions are not read: files place octave-shift
    // ends by them in ways the shifted notes do not follow.)
    static int OffsetPosition(const CQVXmlElement* pElement, int nPosition);
    static bool ReadHarmonyRoot(const CQVXmlElement* pElement, CGuitarChunkData* pChord);
    static bool ReadHarmonyBass(const CQVXmlElement* pElement, CGuitarChunkData* pChord);
    static bool ReadHarmonyKind(const CQVXmlElement* pElement, CGuitarChunkData* pChord, bool* pParentheses);
    // A degree added to the suffix (in one pair of parentheses with the
    // others when the kind asks for them); false when it is skipped. An
    // unprinted alteration of the kind's third that makes it a second or a
    // fourth is the suspension the kind's text names ("m7sus2").
    static bool ReadHarmonyDegree(const CQVXmlElement* pElement, const CQVXmlElement* pKind,
                                  CGuitarChunkData* pChord, bool bParentheses, bool* pOpened);
    // The fretboard diagram: strings, frets, first fret and the notes;
    // strings no note names are muted once every note was read.
    static bool ReadFrame(const CQVXmlElement* pElement, CGuitarChunkData* pChord);
    static bool ReadFrameNote(const CQVXmlElement* pElement, CGuitarChunkData* pChord, std::vector<bool>* pSet);
    // The pedal mark a pedal element asks for: 1 'Ped' (start, change and
    // any other type), 0 '*' (stop); -1 for none (no attributes, or a type
    // that only draws its line on).
    static int PedalKind(const CQVXmlElement* pElement);
    bool ReadPedal(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition, int nStaff);
    // A pedal drawn as a line: a start with line="yes" opens the staff's
    // line, a change notches it, the stop makes it, from press to release.
    // False when the element is no part of a line (a pedal mark).
    bool ReadPedalLine(const CQVXmlElement* pElement, CMeasure* pMeasure, int nPlace);
    // The staff's line left open (never stopped) becomes its pedal marks.
    void FlushPedalLine(const CStaff* pStaff);
    bool ReadMetronome(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition, int nStaff);
    // Words that are one of the tempo words the score knows, exactly, as
    // that tempo mark; false for other words.
    bool ReadTempoWords(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition, int nStaff);
    // Words as a text of the measure at the place (its lines broken where
    // the file breaks them), or a rehearsal mark; below the staff when the
    // file places them there. False for empty words.
    bool ReadWords(const CQVXmlElement* pElement, CMeasure* pMeasure, int nPlace, bool bRehearsal);
    // The jump a direction's sound element performs (da capo, dal segno,
    // to coda, fine), when the direction's words gave none: nJumpsBefore
    // is the count of pending jumps before its direction-types were read.
    void ReadDirectionSound(const CQVXmlElement* pElement, int nPosition, size_t nJumpsBefore);
    // A beam element of a note whose voice (plus 100 for a grace note) is
    // the key and whose staff entry is given: level 1 begins a beam on that
    // staff, or continues or ends the open one of the key, which it returns
    // (null otherwise), and says true; other levels only set the hook (1
    // forward, 0 backward) and say false.
    bool ReadBeam(const CQVXmlElement* pElement, int nKey, StaffEntry* pEntry, CBeamChunkData** ppBeam, int* pHook);
    static void ReadPitch(const CQVXmlElement* pElement, const char* pszStep, const char* pszOctave, int* pStep,
                          int* pOctave);
    static int ReadAccidental(const CQVXmlElement* pElement);
    // A fret on the tablature chord: on the string MusicXML numbers from
    // the highest when the staff has it and the fret is one a note can
    // carry, else on the string and fret the editor gives the sounding
    // pitch (none without a pitch, -1, or when no string reaches it).
    void InsertTabNote(CTabulatureStemChunk* pTab, int nString, int nFret, int nPitch);
    // A treble clef at the start of the staff, when it has no clef there.
    void InsertDefaultClef(CStaff* pStaff);
    // Whether the staff of the part's entry (made when missing) is a
    // tablature staff.
    bool IsTablatureEntry(PartRecord* pRecord, int nEntry);

    // ---- staves
    StaffEntry* CreateStaffEntry(PartRecord* pRecord, int nIndex);
    StaffEntry* GetStaffEntry(PartRecord* pRecord, int nIndex) { return CreateStaffEntry(pRecord, nIndex); }
    // The measure of the entry's staff in the column (the entry made when missing).
    CMeasure* GetEntryMeasure(int nPart, int nEntry, int nMeasure);
    void ApplyInstrument(CStaff* pStaff, int nSlot, const Instrument& instrument);
    void ApplyStaffLines(int nMeasure, int nPart);
    // The measures of the part's staves in the column are shown or hidden
    // as staff-details last said.
    void ApplyVisibility(int nMeasure, int nPart);
    // The staves of parts that give no beams at all are beamed by the
    // score's own rule (by beat group, voice by voice).
    void BeamUnbeamedParts();
    // Every chord whose direction the file left open points its stem as
    // the engraver's rules say (a beam's chords all one way, as the file's
    // own direction for one of them has it when it gives one), and the
    // beams are fitted to their chords again.
    void ApplyStemDirections();
    // Notes whose alteration the file gave without an accidental to show
    // it (the key and the accidentals before them make their pitch here)
    // take the accidental that keeps the file's pitch: a C in the key of
    // C flat major stays a C, with its natural.
    void SignUnshownAlterations();
    // The staccato, tenuto and accents the file gave without a placement
    // stand at the chord's heads, away from its stem and beam; in a measure
    // of several voices on the stem's side, away from the other voices.
    void PlaceUnplacedMarks(CStemChunk* pStem, bool bDown);
    // Dynamics marks below the staff move down, once stems and beams are
    // final, until their chords' stems, beams and marks clear them.
    void LowerDynamicsUnderTheirChords();
    // Octave lines move away from the staff until their chords' stems,
    // beams and marks clear them.
    void PlaceOctaveLinesClearOfTheirChords();
    // A column whose music falls short of a full measure (a pickup, a
    // measure split in two) plays as written, and is spaced as long as its
    // music lasts.
    // The score's title, composer and part-name styles upright and roman.
    void UprightPageFurniture();
    void ReleaseShortColumn(CSystem* pSystem, int nFullDuration);
    // A last line that its music fills by less than a third shares the
    // columns of the last lines out with them, as many lines as before and
    // each about as full as the others (a last line of two measures under
    // lines of ten reads as music that ran short; engravers even such lines
    // out). The line breaker fills lines as far as they go, so the lines
    // before the last are widened to fill the page width exactly with the
    // columns they are to hold: justified, they look as before.
    void BalanceLastLines();
    // A text of the import with the time points on either side of it (null
    // for the measure's start or end) and how far between them it stands.
    // Spacing keeps texts where they are (a user's text stays where it was
    // put); the import's stand by time, so they follow those time points.
    struct AnchoredText {
        CTextChunk* pText;
        const CVerticalEventChunk* pBefore;
        const CVerticalEventChunk* pAfter;
        double fraction;
    };
    std::vector<AnchoredText> AnchorTexts() const;
    void FollowAnchors(const std::vector<AnchoredText>& anchors);
    // MusicXML gives sounding pitches, the score keeps written ones: the
    // notes of every chord under an octave line the import made move an
    // octave towards the staff (down under 8va), and so sound as the file
    // says once the line shifts them back.
    void WriteNotesUnderOctaveLines();
    // Each hairpin's first and last covered notes or rests, which its
    // markers are put back beside once the columns are spaced.
    void FindHairpinEnds();
    // A tuplet stands where its start's placement says; without one, under
    // its notes when all their stems point down (the beam's side), else
    // above them as it was made.
    void PlaceTuplets();
    // A tuplet that holds another tuplet's notes stands its bracket and
    // number above that tuplet's.
    void StackNestedTuplets();
    // The part's brackets and names, then its layout: laid out, every
    // column spaced, widened by a quarter and spaced again, the slurs
    // refitted to the spaced notes, and laid out once more.
    void Finish();

private:
    // Chord symbols that share the new one's place move back toward the
    // time point before them, the new one keeping the place.
    static void SpreadChordSymbols(CMeasure* pMeasure, CGuitarChordChunk* pSymbol);
    // The event of the measure at the place that is not a grace event, or a new one.
    CVerticalEventChunk* MainEventAt(CMeasure* pMeasure, int x);
    // The slot the voice asks for when it is free, else the first free one
    // of the first nSlots, else -1.
    static int ChooseSlot(const CVerticalEventChunk* pEvent, int nVoice, int nSlots = 4);
    // The slot a MusicXML voice asks for in the measure (of nSlots): its
    // own for voices 1 to nSlots; a higher voice keeps the one it was given
    // first in the measure.
    int SlotOfVoice(const CMeasure* pMeasure, int nVoice, int nSlots = 4);
    void RecomputeStep();
    // A key signature of the fifths and mode at the start of the measure
    // (its own one changed when it has one).
    void InsertKey(CMeasure* pMeasure, int nFifths, int nMode);
    // Lets the atoms of the import's step go (it keeps no history).
    void RenewStep();
    // The pitch word of a written step and octave in the reference measure
    // at the place, with the relation flag.
    DWORD PitchWord(CMeasure* pReference, int x, int nStep, int nOctave, DWORD nRelation) const;

    void BeginRange(int nSteps);
    void Step();
    void EndRange();

    CScore* m_pScore;
    IProgress* m_pProgress;
    // The file the warnings of dropped music name.
    CString m_strFileName;
    CPart* m_pPart = nullptr;
    CTransaction* m_pTransaction = nullptr;
    std::vector<std::unique_ptr<PartRecord>> m_partRecords;
    // The part list's groups: the part records from first up to last (one
    // past the last record), symbol, barlines through the group; an open
    // group awaits its stop.
    struct PartGroup {
        size_t nFirst = 0;
        size_t nLast = 0;
        CString strNumber;
        CString strSymbol;
        // The name and abbreviation the group prints (empty when hidden).
        CString strName;
        CString strAbbreviation;
        bool bBarline = false;
        bool bOpen = true;
    };
    std::vector<PartGroup> m_partGroups;
    // Whether some part's name is printed (not hidden, not empty).
    bool m_bPrintsPartNames = false;
    // The multiple-rest counts by the measure index they start at.
    std::map<int, int> m_multiRests;
    // Each part record's index by its id: a file of a thousand parts is
    // read without a walk over the part list per part.
    std::map<CString, size_t> m_partIndexById;
    bool m_bFirstStaffPending = false;
    bool m_bSpaceColumns = true;
    bool m_bKeepLineBreaks = true;
    // Whether the file begins a line or page of its own somewhere: its
    // author chose the lines, and the import shares none out again.
    bool m_bFileBreaksLines = false;
    // The staff space and page of the file's defaults, 0 when not given.
    struct FilePage {
        int width = 0;
        int height = 0;
        int leftMargin = 0;
        int rightMargin = 0;
        int topMargin = 0;
        int bottomMargin = 0;
        bool bMargins = false;
    };
    int m_nFileStaffSpace = 0;
    FilePage m_filePage;
    int m_nDivisions = 4;
    int m_nStep = 8;
    int m_nBeats = 0;
    int m_nBeatType = 0;
    bool m_bPrintObject = true;
    // The attributes element being read gave keys staff by staff.
    bool m_bStaffKeys = false;
    int m_nStaffLines = 5;
    int m_nGraceCounter = 0;
    // Notes of the part being read that damaged values made the import
    // skip, for the part's warning.
    int m_nDamagedNotes = 0;
    // Gaps in a voice longer than their whole measure, filled only to the
    // measure's end, for the part's warning.
    int m_nCutGaps = 0;
    // Slurs started and not yet stopped, by number: the voice (-1 once
    // another voice carried it on), the start measure and place, placement.
    struct OpenSlur {
        int nVoice = -1;
        CMeasure* pStartMeasure = nullptr;
        CStemChunk* pStartStem = nullptr;
        int nStartPlace = 0;
        int nPlacement = 0;
        int nLineType = 0;
    };
    OpenSlur m_slurSlots[kSlurNumbers];
    // Wedges and octave shifts started and not yet stopped, by number: the
    // kind (hairpin 1 opening, 2 closing; octave line 8va or 8vb), the start
    // measure, its column and place.
    struct OpenSpanner {
        int nKind = 0;
        CMeasure* pStartMeasure = nullptr;
        int nStartColumn = 0;
        int nStartPlace = 0;
    };
    static constexpr int kWedgeNumbers = 6;
    OpenSpanner m_wedgeSlots[kWedgeNumbers];
    // Word lines by their dashes' number, with their words.
    OpenSpanner m_wordLineSlots[kWedgeNumbers];
    CString m_wordLineTexts[kWedgeNumbers];
    static constexpr int kOctaveShiftNumbers = 16;
    OpenSpanner m_octaveShiftSlots[kOctaveShiftNumbers];
    // Chords whose stem direction the file gave, with that direction (true
    // for down); the finishing pass turns every other chord's stem the way
    // the engraver's rules say.
    std::unordered_map<const CStemChunk*, bool> m_fixedStems;
    // The notes read without an accidental, with the alteration their
    // pitch has in the file, the measure whose staff draws them and their
    // place in it.
    struct UnshownAlteration {
        CMeasure* pMeasure;
        CNoteChunk* pNote;
        int nPlace;
        int nAlter;
    };
    std::vector<UnshownAlteration> m_unshownAlterations;
    // Chords with marks the file gave no placement, as bits by their byte
    // in the articulation record (the further marks from bit
    // kUnplacedFurther); the finishing pass places them.
    static constexpr int kUnplacedFurther = 16;
    std::unordered_map<const CStemChunk*, unsigned> m_unplacedMarks;
    // The placement a tuplet's start gives: true below, false above.
    std::unordered_map<const CTupletChunkData*, bool> m_tupletPlacements;
    // Dynamics marks placed below the staff, with their measures.
    std::vector<std::pair<CMeasure*, CDynaSymbolChunk*>> m_dynamicsBelow;
    // Beams begun and not yet ended in the part, by voice (plus 100 for
    // grace notes), and every beam the import made.
    std::map<int, CBeamChunkData*> m_openBeams;
    std::vector<CBeamChunkData*> m_beams;
    // A two-chord tremolo begun and not yet ended, by voice key: its first
    // chord and bar count, and the next chord of the voice once it has
    // begun (the only one whose stop ends it).
    struct OpenTremolo {
        CStemChunk* pFirst = nullptr;
        int nStrokes = 0;
        CStemChunk* pNext = nullptr;
    };
    std::map<int, OpenTremolo> m_openTremolos;
    // Pedal lines begun and not yet ended, by staff: the press's measure and
    // place and the changes since.
    struct OpenPedalLine {
        CMeasure* pMeasure = nullptr;
        int nPlace = 0;
        std::vector<std::pair<CMeasure*, int>> changes;
    };
    std::map<const CStaff*, OpenPedalLine> m_openPedalLines;
    // The verse of each lyric line the part names instead of numbering it.
    std::map<CString, int> m_lyricNames;
    // The chord the last breath mark was made for.
    const CStemChunk* m_pBreathChord = nullptr;
    // Trills whose wavy line is open, by number: the chord it began on and
    // the accidental of its sign.
    struct OpenTrill {
        CStemChunk* pStart = nullptr;
        int nAccidental = 0;
    };
    OpenTrill m_openTrills[kLineNumbers];
    // Notes a glissando or slide began on, by number.
    CNoteChunk* m_openGlissandi[kLineNumbers] = {};
    // Events whose notes asked for an arpeggio, with its kind (1 plain, 2
    // with its arrow).
    std::vector<std::pair<CVerticalEventChunk*, int>> m_arpeggios;
    // The fingered notes of chords, by chord: each note's position and its
    // fingering, and whether the chord's fingering stands below it.
    struct Fingering {
        CStemChunk* pStem;
        std::vector<std::pair<int, CString>> fingers;
        bool bBelow;
    };
    std::vector<Fingering> m_fingerings;
    // What the score could not hold, by kind (singular, plural), with how
    // often it came, in the order first met.
    struct NotImported {
        const char* pszSingular;
        const char* pszPlural;
        int nCount;
    };
    std::vector<NotImported> m_notImported;
    // Every slur and octave line the import made, by its staff and id, with
    // the measures of its markers and the chords it runs between (an octave
    // line's once its notes are written): once the columns are spaced, its
    // markers are put back next to those chords, a slur is refitted to them
    // and a line covers them again.
    struct MadeSpanner {
        CStaff* pStaff;
        DWORD nId;
        CMeasure* pStartMeasure;
        CDurationChunk* pFirst;
        CMeasure* pEndMeasure;
        CDurationChunk* pLast;
    };
    std::vector<MadeSpanner> m_slurs;
    std::vector<MadeSpanner> m_octaveLines;
    std::vector<MadeSpanner> m_hairpins;
    std::vector<MadeSpanner> m_trills;
    // The last tablature chord made in the current measure, which the
    // chord notes after it join.
    CTabulatureStemChunk* m_pTabStem = nullptr;
    // Notes whose tie started and has not stopped yet, oldest first, with
    // their voice key and whether the next chord of that voice has begun.
    struct PendingTie {
        CNoteChunk* pNote;
        int nVoiceKey;
        bool bNextChordBegun;
    };
    std::vector<PendingTie> m_pendingTies;
    // Rests of the current measure without a type (or marked as the
    // measure's rest), with their position and duration in divisions: one
    // that is alone in its voice and lasts the whole measure becomes the
    // measure's whole rest once the measure is read.
    struct MeasureRestCandidate {
        CRestChunk* pRest;
        int nStart;
        int nDuration;
    };
    std::vector<MeasureRestCandidate> m_measureRests;
    void ApplyMeasureRests(int nMeasureEnd);
    // Jumps of the current measure's directions (jump type and position in
    // divisions, INT_MAX for words after the measure's start). They belong
    // to a barline, not to a staff: the measure's opening one, or its
    // closing one when the jump stands after all its music.
    struct PendingJump {
        int nType;
        int nPosition;
    };
    std::vector<PendingJump> m_pendingJumps;
    void ApplyPendingJumps(int nMeasure, int nMeasureEnd);
    // Gives the barline a jump sign of the type unless it has one already.
    void AttachJumpSign(CBarlineChunk* pBarline, int nType);
    // Words that are a jump ("Fine", "D.C. al Coda" ...) become a pending
    // jump; false for any other words.
    bool ReadJumpWords(const CQVXmlElement* pElement, int nPosition);
    // How far each voice slot of the current measure's staves has got, in
    // divisions. A slot's chords and rests follow one another in time, each
    // after the lengths before it, so a chord or rest that starts later
    // (its voice was on the other staff, or a forward without a voice moved
    // on) has the gap before it filled with hidden rests.
    std::map<std::pair<const CMeasure*, int>, int> m_voiceEnds;
    // The slot each MusicXML voice of a measure took, by measure and voice
    // number.
    std::map<std::pair<const CMeasure*, int>, int> m_voiceSlots;
    void FillVoiceGap(CMeasure* pMeasure, int nSlot, int nPosition, int nDuration);
    // Tuplets of the current measure by their number (the hidden ones of
    // notes without a tuplet element under a negative key of their voice).
    std::map<int, CTupletChunkData*> m_openTuplets;
    // The hidden tuplets' groups being filled, by the same key: the ratio,
    // and the divisions read and needed.
    struct ImplicitTuplet {
        int nActual = 0;
        int nNormal = 0;
        int64_t nFilled = 0;
        int64_t nNeeded = 0;
    };
    std::map<int, ImplicitTuplet> m_implicitTuplets;
};

// Imports the file (plain or compressed MusicXML) into the score (which
// gets one new part) through a transaction without undo history that draws
// ids from the score's counter: false, with no message, when the file is not
// a readable score-partwise MusicXML file. Progress goes to the dialog when
// one is given; what the score has no kind for is summed up in the text
// when one is given (empty when all came in).
bool ImportMusicXmlFile(CScore* pScore, const char* pszFileName, IProgress* pProgress = nullptr,
                        CString* pNotImported = nullptr);
// The document's import: the score learns the document, and the import runs
// as a task behind the progress dialog ("Loading file ... please wait...");
// on success the score's change counter has moved on.
bool ImportMusicXml(CScore* pScore, IScoreDocument* pDocument, const char* pszFileName,
                    CString* pNotImported = nullptr);
// Why a readable file did not import, in the words the program's open
// reports: the import itself only answers whether it did. Asked after the
// failure only, so that a good file is parsed once.
CString MusicXmlFailureCause(const char* pszFileName);
// Reads the file into its element tree on a thread of its own, for an import
// of that file soon after (a score named on the command line, read while the
// program makes its window); the next import of the same file takes the tree
// instead of reading the file again. A read-ahead of another file, or one no
// import took, is dropped by the next read-ahead or by DropMusicXmlReadAhead.
void ReadMusicXmlAhead(const char* pszFileName);
void DropMusicXmlReadAhead();

} // namespace qv
