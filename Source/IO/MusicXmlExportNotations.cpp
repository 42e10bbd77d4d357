// The notations of exported notes and rests: ties, slurs, tuplets,
// glissandos, ornaments, technical marks, articulations, fermatas and
// arpeggios. Open spanners get numbers 1 to 6 from one pool per family; a
// spanner that finds its pool full is written neither at its start nor at
// its end.
#include "MusicXmlExporter.h"

#include "IO/MusicXmlMarkNames.h"
#include "IO/XmlWriter.h"
#include "Score/Arpeggio.h"
#include "Score/ArticulationSet.h"
#include "Score/Breath.h"
#include "Score/Glissando.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Slur.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/Tie.h"
#include "Score/Tremolo.h"
#include "Score/Trill.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace qv {

namespace {

// A quarter on the grid on which tuplet units are named: score ticks
// (43008 a quarter) times 15, so that every number a group may show up to
// 10 divides it. On the ticks' own grid a quintuplet's members, each short
// by a fifth, did not add up to whole units, and the group went out with
// neither its start nor its stop.
constexpr int kTupletUnitQuarter = 43008 * 15;

// Reaches the arpeggio through the note's vertical event, then asks whether the arpeggio covers
// this very note, so a chord that is arpeggiated in part marks just the notes covered. *ppArpeggio
// is set on success alone; the caller has to start it at null.
bool NoteInArpeggio(const CNoteChunk* pNote, const CArpeggioChunk** ppArpeggio)
{
    const CVerticalEventChunk* pEvent = pNote->GetVerticalEvent();
    const CArpeggioChunk* pArpeggio = pEvent != nullptr ? pEvent->GetArpeggio() : nullptr;
    if (pArpeggio == nullptr)
        return false;
    const std::vector<CNoteChunk*> covered = pArpeggio->GetCoveredNotes();
    if (std::find(covered.begin(), covered.end(), pNote) == covered.end())
        return false;
    *ppArpeggio = pArpeggio;
    return true;
}

// Takes the side from the sign of the byte: below zero is above, everything else below, so callers
// test for zero first. In the writer calls here the second argument of StartElement marks an
// element without content, which gets no EndElement, and the third one announces attributes, which
// need CloseStartTag after the last of them.
void WritePlacedEmpty(CXmlWriter* pWriter, const char* pszName, int nByte)
{
    pWriter->StartElement(pszName, true, true);
    pWriter->WriteAttribute("placement", nByte < 0 ? "above" : "below");
    pWriter->CloseStartTag();
}

// Whether the chord holds a further mark of the technical kind (or of the
// articulations' kind).
bool HasFurtherMarks(const ArticulationSet& marks, bool bTechnical)
{
    // The index into further is also the index that IsTechnicalMark and kFurtherMarkNames take, so
    // the three must keep the same order.
    for (int i = 0; i < ArticulationSet::kFurtherSize; ++i) {
        if (marks.further[size_t(i)] != 0 && musicxml::IsTechnicalMark(i) == bTechnical)
            return true;
    }
    return false;
}

// The chord's further marks of the one kind or the other.
void WriteFurtherMarks(CXmlWriter* pWriter, const ArticulationSet& marks, bool bTechnical)
{
    // The test is the one HasFurtherMarks makes. WriteNotations relies on that: it opens the
    // technical or articulations element for these marks just when this loop has something to put
    // there.
    for (int i = 0; i < ArticulationSet::kFurtherSize; ++i) {
        const int nValue = marks.further[size_t(i)];
        if (nValue == 0 || musicxml::IsTechnicalMark(i) != bTechnical)
            continue;
        const char* pszName = musicxml::kFurtherMarkNames[i];
        // Marks from kFirstLine on go out bare, without a placement, so the sign of their value
        // has no effect.
        if (i >= ArticulationSet::kFirstLine) {
            pWriter->StartElement(pszName, true, false);
        } else if (i == ArticulationSet::HARMONIC) {
            // A harmonic has a child element and therefore can't go through WritePlacedEmpty. The
            // sign gives the side and the size gives the kind: -2 is an artificial harmonic above,
            // 1 a natural one below.
            pWriter->StartElement(pszName, false, true);
            pWriter->WriteAttribute("placement", nValue < 0 ? "above" : "below");
            pWriter->CloseStartTag();
            pWriter->StartElement(std::abs(nValue) == 2 ? "artificial" : "natural", true, false);
            pWriter->EndElement();
        } else {
            WritePlacedEmpty(pWriter, pszName, nValue);
        }
    }
}

} // namespace

// The common form of a spanner's start or stop, used for slurs, tuplet stops, glissandos and wavy
// lines. A null line type leaves the attribute out. Attributes have to be written before
// CloseStartTag.
void CMusicXmlExporter::WriteNumberedEmpty(CXmlWriter* pWriter, const char* pszName, const char* pszType, int nNumber,
                                           const char* pszLineType)
{
    pWriter->StartElement(pszName, true, true);
    pWriter->WriteAttribute("type", pszType);
    pWriter->WriteAttributeInt("number", nNumber);
    if (pszLineType != nullptr)
        pWriter->WriteAttribute("line-type", pszLineType);
    pWriter->CloseStartTag();
}

// Runs once for each note of a chord and once for a rest. It first works out which groups have
// content, since an element such as technical or articulations is opened by its own writer, and
// then writes them one after another. A rest comes with both note pointers null and can have
// tuplets and a fermata; a tablature note adds its fret and string.
void CMusicXmlExporter::WriteNotations(CXmlWriter* pWriter, CDurationChunk* pChunk, CNoteChunk* pNote,
                                       CTabulatureNoteChunk* pTabNote, bool bFirstNote)
{
    // Stays null for rests and tablature chords, which come without pNote. pMarks is null exactly
    // when pChord is, so the tests below may check either one before they read the marks.
    auto* pChord = pNote != nullptr ? dynamic_cast<CStemChunk*>(pChunk) : nullptr;
    const ArticulationSet* pMarks = pChord != nullptr ? &pChord->GetArticulations() : nullptr;
    // The accidentals above and below an ornament are not asked for here: WriteOrnaments writes
    // them solely as companions of a turn or mordent, so alone they must not open the element.
    const bool bOrnaments =
        pChord != nullptr
        && (!pChord->GetTrills().empty() || (*pMarks)[ArticulationSet::TURN] != 0
            || (*pMarks)[ArticulationSet::INVERTED_MORDENT] != 0 || (*pMarks)[ArticulationSet::MORDENT] != 0
            || (*pMarks)[ArticulationSet::TREMOLO_STROKES] != 0 || pChord->GetTremolo() != nullptr);
    const bool bBowing = pMarks != nullptr && (*pMarks)[ArticulationSet::BOWING] != 0;
    const bool bStringMarks = pMarks != nullptr && HasFurtherMarks(*pMarks, true);
    // The map holds the fingerings of the chord being written. AssignFingerings empties and
    // refills it before the chord's first note, so it must have run before this lookup.
    const auto fingering = pNote != nullptr ? m_noteFingerings.find(pNote) : m_noteFingerings.end();
    const CString strFingering = fingering != m_noteFingerings.end() ? fingering->second : CString();
    // A breath mark after the chord goes with its first note.
    const auto breath = pChord != nullptr && bFirstNote ? m_breathAfter.find(pChord->GetVerticalEvent())
                                                        : m_breathAfter.end();
    const bool bBreath = breath != m_breathAfter.end();
    // The marks are repeated on all notes of the chord, but bBreath is true for the first note
    // alone, so a chord with nothing but a breath mark gets its articulations element once.
    const bool bArticulations =
        pMarks != nullptr
        && ((*pMarks)[ArticulationSet::ACCENT] != 0 || (*pMarks)[ArticulationSet::SOFT_ACCENT] != 0
            || (*pMarks)[ArticulationSet::STACCATO] != 0 || (*pMarks)[ArticulationSet::TENUTO] != 0 || bBreath
            || HasFurtherMarks(*pMarks, false));
    const CArpeggioChunk* pArpeggio = nullptr;
    const bool bArpeggio = pNote != nullptr && NoteInArpeggio(pNote, &pArpeggio);
    // Collects the reasons for a notations element. Whatever is written further down needs its
    // condition here too, or it is lost on notes that carry nothing else.
    bool bWrite = pTabNote != nullptr || !pChunk->GetTuplets().empty() || pChunk->GetFermata() != 0;
    if (pNote != nullptr) {
        bWrite = bWrite || (pChord != nullptr && !pChord->GetSlurs().empty()) || pNote->GetTie(0) != nullptr
                 || pNote->GetTie(1) != nullptr || pNote->GetGlissando(0) != nullptr
                 || pNote->GetGlissando(1) != nullptr || bOrnaments || bBowing || bStringMarks || bArticulations || bArpeggio
                 || !strFingering.IsEmpty();
    }
    if (!bWrite)
        return;
    pWriter->StartElement("notations", false, false);
    if (pNote != nullptr) {
        // Index 0 is the tie that ends on this note, index 1 the one that starts. The stop goes
        // first, so that its number is back in the pool when the start asks for one; in a chain of
        // ties the middle note can then do with a single number.
        if (CLongChunkData* pTie = pNote->GetTie(0))
            WriteTied(pWriter, pTie, false);
        if (CLongChunkData* pTie = pNote->GetTie(1))
            WriteTied(pWriter, pTie, true);
    }
    // Slurs belong to the chord, not to a note, so they go with its first note; repeating them
    // would ask the pool again for the same slur.
    if (bFirstNote && pChord != nullptr) {
        for (CSlurChunkData* pSlur : pChord->GetSlurs()) {
            // WriteSlur reads the first and the last chord of the list, which needs a list that
            // isn't empty. With a single chord, start and stop would fall on the same note.
            if (pSlur->GetStems().size() >= 2)
                WriteSlur(pWriter, pSlur, pChord);
        }
    }
    // Tuplets count rests and tablature chords among their members as well, so this step doesn't
    // ask for pChord. WriteRest passes true for bFirstNote for this reason.
    if (bFirstNote) {
        for (CTupletChunkData* pTuplet : pChunk->GetTuplets()) {
            if (pTuplet != nullptr)
                WriteTuplet(pWriter, pTuplet, pChunk);
        }
    }
    if (pNote != nullptr) {
        // Glissandos join single notes, so unlike slurs they are handled for each note of the
        // chord, with the same order of stop before start as the ties.
        if (CLongChunkData* pGlissando = pNote->GetGlissando(0))
            WriteGlissando(pWriter, pGlissando, false);
        if (CLongChunkData* pGlissando = pNote->GetGlissando(1))
            WriteGlissando(pWriter, pGlissando, true);
    }
    if (bOrnaments)
        WriteOrnaments(pWriter, pChord);
    // The chord is handed over only if it has a bowing or a technical mark. With a fingering or
    // tablature note alone it is null, and WriteTechnical passes over the chord's marks.
    if (bBowing || bStringMarks || pTabNote != nullptr || !strFingering.IsEmpty())
        WriteTechnical(pWriter, bBowing || bStringMarks ? pChord : nullptr, strFingering, pTabNote);
    // A shape of -1 stands for no breath mark, because 0 is a shape of its own.
    if (bArticulations)
        WriteArticulations(pWriter, pChord, bBreath ? breath->second : -1);
    // The byte holds two things: FermataShapeOf reads the shape, with 0 for no fermata, and the
    // sign tells upright (negative) from inverted.
    if (const int nShape = FermataShapeOf(pChunk->GetFermata()); nShape != 0) {
        // The normal shape is the element without text.
        const bool bShaped = nShape != FERMATA_NORMAL;
        pWriter->StartElement("fermata", !bShaped, true);
        pWriter->WriteAttribute("type", pChunk->GetFermata() < 0 ? "upright" : "inverted");
        pWriter->CloseStartTag();
        if (bShaped) {
            pWriter->WriteText(musicxml::kFermataShapeNames[nShape]);
            pWriter->EndElement();
        }
    }
    if (bArpeggio) {
        // Only kind 1 has an attribute. For the other kinds the start tag is complete at once, and
        // CloseStartTag must not be called.
        pWriter->StartElement("arpeggiate", true, pArpeggio->GetKind() == 1);
        if (pArpeggio->GetKind() == 1) {
            pWriter->WriteAttribute("direction", "down");
            pWriter->CloseStartTag();
        }
    }
    pWriter->EndElement();
}

void CMusicXmlExporter::WriteTied(CXmlWriter* pWriter, CLongChunkData* pTie, bool bStart)
{
    // The number is tied to the id of the spanner: the start draws it and the stop gives it back,
    // so both ends show the same one. A stop whose start got 0 gets 0 as well and is left out with
    // it.
    const int nNumber = bStart ? AllocateNumber(POOL_TIE, pTie->GetId()) : ReleaseNumber(POOL_TIE, pTie->GetId());
    if (nNumber == 0)
        return;
    const auto* pTieData = dynamic_cast<const CTieChunkData*>(pTie);
    pWriter->StartElement("tied", true, true);
    pWriter->WriteAttribute("type", bStart ? "start" : "stop");
    pWriter->WriteAttributeInt("number", nNumber);
    // A tie whose data is not a CTieChunkData has no side to ask for and counts as lying over the
    // notes.
    pWriter->WriteAttribute("orientation", pTieData != nullptr && pTieData->IsBelow() ? "under" : "over");
    pWriter->CloseStartTag();
}

// Compares the chord with both ends of the slur; chords in between write nothing. The caller makes
// sure that there are at least two chords.
void CMusicXmlExporter::WriteSlur(CXmlWriter* pWriter, CSlurChunkData* pSlur, CStemChunk* pChord)
{
    const std::vector<CStemChunk*>& stems = pSlur->GetStems();
    if (stems.front() == pChord) {
        if (const int nNumber = AllocateNumber(POOL_SLUR, pSlur->GetId())) {
            // An editorial slur says how it is drawn; a solid one says nothing.
            const CSlurChunkData::LineType nLine = pSlur->GetLineType();
            WriteNumberedEmpty(pWriter, "slur", "start", nNumber,
                               nLine == CSlurChunkData::LINE_DASHED   ? "dashed"
                               : nLine == CSlurChunkData::LINE_DOTTED ? "dotted"
                                                                      : nullptr);
        }
    }
    if (stems.back() == pChord) {
        if (const int nNumber = ReleaseNumber(POOL_SLUR, pSlur->GetId())) {
            WriteNumberedEmpty(pWriter, "slur", "stop", nNumber);
        }
    }
}

void CMusicXmlExporter::WriteTuplet(CXmlWriter* pWriter, CTupletChunkData* pTuplet, CDurationChunk* pChunk)
{
    const std::vector<CDurationChunk*>& members = pTuplet->GetMembers();
    int nCode = 0;
    int nDots = 0;
    // The unit is asked for at the stop as well as at the start, and before any number is drawn,
    // so a group without a nameable unit leaves out both ends. On the finer grid a quintuplet
    // eighth is 322560 * 4 / 5 = 258048, a whole number, where score ticks would give 17203.2.
    if (members.empty() || !pTuplet->GetUnitValue(kTupletUnitQuarter, &nCode, &nDots))
        return;
    if (members.front() == pChunk) {
        const int nNumber = AllocateNumber(POOL_TUPLET, pTuplet->GetId());
        if (nNumber != 0) {
            pWriter->StartElement("tuplet", false, true);
            pWriter->WriteAttribute("type", "start");
            pWriter->WriteAttributeInt("number", nNumber);
            // A hidden group shows neither bracket nor number; one with an
            // empty text shows its bracket alone.
            if (pTuplet->IsHidden())
                pWriter->WriteAttribute("bracket", "no");
            if (pTuplet->IsHidden() || pTuplet->GetText().IsEmpty())
                pWriter->WriteAttribute("show-number", "none");
            pWriter->CloseStartTag();
            // Both halves name the same unit and dots and differ in the count alone. A triplet of
            // eighths gives 3 eighths as actual and 2 eighths as normal.
            for (const bool bActual : {true, false}) {
                pWriter->StartElement(bActual ? "tuplet-actual" : "tuplet-normal", false, false);
                pWriter->WriteIntElement("tuplet-number",
                                         bActual ? pTuplet->GetActualNotes() : pTuplet->GetNormalNotes());
                WriteNoteType(pWriter, "tuplet-type", nCode);
                for (int i = 0; i < nDots; ++i)
                    pWriter->StartElement("tuplet-dot", true, false);
                pWriter->EndElement();
            }
            pWriter->EndElement();
        }
    }
    // Not an else of the start: a group of one member has both its ends on the same chunk.
    if (members.back() == pChunk) {
        if (const int nNumber = ReleaseNumber(POOL_TUPLET, pTuplet->GetId())) {
            WriteNumberedEmpty(pWriter, "tuplet", "stop", nNumber);
        }
    }
}

void CMusicXmlExporter::WriteGlissando(CXmlWriter* pWriter, CLongChunkData* pGlissando, bool bStart)
{
    const int nNumber = bStart ? AllocateNumber(POOL_GLISSANDO, pGlissando->GetId())
                               : ReleaseNumber(POOL_GLISSANDO, pGlissando->GetId());
    if (nNumber == 0)
        return;
    WriteNumberedEmpty(pWriter, "glissando", bStart ? "start" : "stop", nNumber);
}

// Runs for each note of the chord. First the starting lines get their numbers, then the trills are
// written, and last the turn, mordents and tremolos. An accidental mark belongs to the ornament
// written just before it, so each must directly follow its own.
void CMusicXmlExporter::WriteOrnaments(CXmlWriter* pWriter, CStemChunk* pChord)
{
    const ArticulationSet& marks = pChord->GetArticulations();
    pWriter->StartElement("ornaments", false, false);
    // A line that begins where another ends takes a number of its own
    // (readers take a number stopped and started on one note for lines
    // that overlap): the new lines' numbers are drawn while the ending
    // ones still hold theirs, and the ends are written first.
    for (CTrillChunkData* pTrill : pChord->GetTrills()) {
        const std::vector<CStemChunk*>& stems = pTrill->GetStems();
        // The lookup by id keeps the number that was drawn at the chord's first note when the
        // method runs again for the other notes. A trill of one chord has no line and needs no
        // number.
        if (stems.size() >= 2 && stems.front() == pChord && FindNumber(POOL_WAVY_LINE, pTrill->GetId()) == 0)
            AllocateNumber(POOL_WAVY_LINE, pTrill->GetId());
    }
    for (const bool bEnding : {true, false}) {
        for (CTrillChunkData* pTrill : pChord->GetTrills()) {
            const std::vector<CStemChunk*>& stems = pTrill->GetStems();
            // Each trill passes in exactly one of the two rounds: with bEnding true the lines that
            // stop on this chord, with false all others, one-chord trills included.
            if ((stems.size() >= 2 && stems.back() == pChord) == bEnding)
                WriteTrill(pWriter, pTrill, pChord);
        }
    }
    const int nAbove = marks[ArticulationSet::ORNAMENT_ACCIDENTAL_ABOVE];
    const int nBelow = marks[ArticulationSet::ORNAMENT_ACCIDENTAL_BELOW];
    if (marks[ArticulationSet::TURN] != 0) {
        WritePlacedEmpty(pWriter, "turn", marks[ArticulationSet::TURN]);
        // The codes are kept in signed bytes; BYTE() makes the unsigned code of them again before
        // it is compared with the accidental constants. A turn can have both accidentals, so each
        // says on which side it stands.
        WriteAccidentalMark(pWriter, BYTE(nAbove), -1);
        WriteAccidentalMark(pWriter, BYTE(nBelow), 1);
    }
    if (marks[ArticulationSet::INVERTED_MORDENT] != 0) {
        WritePlacedEmpty(pWriter, "inverted-mordent", marks[ArticulationSet::INVERTED_MORDENT]);
        // The inverted mordent uses the upper neighbour and the mordent the lower one, so each
        // takes just one of the two accidentals, and placement 0 leaves the attribute out.
        WriteAccidentalMark(pWriter, BYTE(nAbove), 0);
    }
    if (marks[ArticulationSet::MORDENT] != 0) {
        WritePlacedEmpty(pWriter, "mordent", marks[ArticulationSet::MORDENT]);
        WriteAccidentalMark(pWriter, BYTE(nBelow), 0);
    }
    if (marks[ArticulationSet::TREMOLO_STROKES] != 0)
        pWriter->WriteIntElement("tremolo", marks[ArticulationSet::TREMOLO_STROKES]);
    // A tremolo between two chords is an object of its own, apart from the strokes on a single
    // stem above. Its first chord gets the start, its second the stop, both with the number of
    // strokes as text.
    if (const auto* pTremolo = dynamic_cast<const CLongTremoloChunkData*>(pChord->GetTremolo())) {
        const bool bFirst = pTremolo->GetFirstStem() == pChord;
        if (bFirst || pTremolo->GetSecondStem() == pChord) {
            pWriter->StartElement("tremolo", false, true);
            pWriter->WriteAttribute("type", bFirst ? "start" : "stop");
            pWriter->CloseStartTag();
            pWriter->WriteIntText(pTremolo->GetStrokes());
            pWriter->EndElement();
        }
    }
    pWriter->EndElement();
}

void CMusicXmlExporter::WriteTrill(CXmlWriter* pWriter, CTrillChunkData* pTrill, CStemChunk* pChord)
{
    const std::vector<CStemChunk*>& stems = pTrill->GetStems();
    if (stems.empty())
        return;
    const bool bFirst = stems.front() == pChord;
    const bool bLast = stems.back() == pChord;
    // The trill sign needs no number from the pool, so it is written even for a trill of one chord
    // or when no number was free for the line.
    if (bFirst) {
        pWriter->StartElement("trill-mark", true, false);
        if (pTrill->GetAccidental() != 0)
            WriteAccidentalMark(pWriter, pTrill->GetAccidental(), -1);
    }
    // A line is given by its start and its stop: a "continue" on the chords
    // between says nothing more, and MuseScore 3 refuses it.
    if (stems.size() < 2 || !(bFirst || bLast))
        return;
    const DWORD nId = pTrill->GetId();
    // The start merely looks its number up: WriteOrnaments has drawn it beforehand, while the
    // ending lines still held theirs. Calling this method without that step would leave out the
    // line's start.
    const int nNumber = bFirst ? FindNumber(POOL_WAVY_LINE, nId) : ReleaseNumber(POOL_WAVY_LINE, nId);
    if (nNumber == 0)
        return;
    WriteNumberedEmpty(pWriter, "wavy-line", bFirst ? "start" : "stop", nNumber);
}

// A negative placement means above, a positive one below, and 0 writes no attribute, in which case
// CloseStartTag isn't called either. Code 0 means no accidental, so callers may pass it on
// untested.
void CMusicXmlExporter::WriteAccidentalMark(CXmlWriter* pWriter, int nCode, int nPlacement)
{
    if (nCode == 0)
        return;
    pWriter->StartElement("accidental-mark", false, nPlacement != 0);
    if (nPlacement != 0) {
        pWriter->WriteAttribute("placement", nPlacement < 0 ? "above" : "below");
        pWriter->CloseStartTag();
    }
    pWriter->WriteText(AccidentalName(nCode));
    pWriter->EndElement();
}

void CMusicXmlExporter::WriteTechnical(CXmlWriter* pWriter, CStemChunk* pChord, const CString& strFingering,
                                       CTabulatureNoteChunk* pTabNote)
{
    pWriter->StartElement("technical", false, false);
    if (pChord != nullptr && pChord->GetArticulations()[ArticulationSet::BOWING] != 0) {
        // As an unsigned byte a stored -2 reads as 254, which is the up-bow; any other value but 0
        // is a down-bow.
        const BYTE nBowing = BYTE(pChord->GetArticulations()[ArticulationSet::BOWING]);
        pWriter->StartElement(nBowing == 254 ? "up-bow" : "down-bow", true, true);
        pWriter->WriteAttribute("placement", "above");
        pWriter->CloseStartTag();
    }
    if (pChord != nullptr)
        WriteFurtherMarks(pWriter, pChord->GetArticulations(), true);
    // A change of finger on the note ("1-2") is two fingerings, the second
    // a substitution; another choice in brackets ("3(4)") an alternate.
    const auto writeFingering = [pWriter](const CString& strFinger, const char* pszAttribute) {
        // Pieces may be empty: "(4)" has no finger before its bracket, and "-2" none before its
        // hyphen. Such a piece writes nothing, but the 2 still counts as the second finger and so
        // as a substitution.
        if (strFinger.IsEmpty())
            return;
        pWriter->StartElement("fingering", false, pszAttribute != nullptr);
        if (pszAttribute != nullptr) {
            pWriter->WriteAttribute(pszAttribute, "yes");
            pWriter->CloseStartTag();
        }
        pWriter->WriteText(strFinger);
        pWriter->EndElement();
    };
    int nStart = 0;
    // Splits the text at its hyphens. "1-2" gives "1" with nEnd 1, then from 2 on no hyphen is
    // found, nEnd becomes 3 and the piece is "2"; nStart is then 4, past the length, and the loop
    // ends.
    for (int nFinger = 0; nStart <= strFingering.GetLength() && !strFingering.IsEmpty(); ++nFinger) {
        int nEnd = strFingering.Find('-', nStart);
        if (nEnd < 0)
            nEnd = strFingering.GetLength();
        CString strFinger = strFingering.Mid(nStart, nEnd - nStart);
        CString strAlternate;
        // In "3(4)" the bracket stands at 1 and the length is 4, so the alternate is the 4 - 1 - 2
        // = 1 character from 2 on, "4", and the finger is "3". Without a closing bracket at its
        // end the piece stays whole.
        if (const int nOpen = strFinger.Find('('); nOpen >= 0 && strFinger.Right(1) == ")") {
            strAlternate = strFinger.Mid(nOpen + 1, strFinger.GetLength() - nOpen - 2);
            strFinger = strFinger.Left(nOpen);
        }
        writeFingering(strFinger, nFinger > 0 ? "substitution" : nullptr);
        writeFingering(strAlternate, "alternate");
        nStart = nEnd + 1;
    }
    if (pTabNote != nullptr) {
        const CMeasure* pMeasure = pTabNote->GetMeasure();
        pWriter->WriteIntElement("fret", pTabNote->GetFret());
        // MusicXML counts strings from 1, so the count runs the other way round: on six lines,
        // string 0 becomes 6 and string 5 becomes 1. Six lines are assumed when the note has no
        // measure.
        pWriter->WriteIntElement("string", (pMeasure != nullptr ? pMeasure->GetLineCount() : 6) - pTabNote->GetString());
    }
    pWriter->EndElement();
}

void CMusicXmlExporter::WriteArticulations(CXmlWriter* pWriter, CStemChunk* pChord, int nBreathShape)
{
    const ArticulationSet& marks = pChord->GetArticulations();
    pWriter->StartElement("articulations", false, false);
    struct Mark {
        int nByte;
        const char* pszName;
        bool bExactAbove; // above only for exactly -1
    };
    static const Mark kMarks[] = {{ArticulationSet::ACCENT, "accent", false},
                                  {ArticulationSet::SOFT_ACCENT, "strong-accent", false},
                                  {ArticulationSet::STACCATO, "staccato", true},
                                  {ArticulationSet::TENUTO, "tenuto", true}};
    for (const Mark& mark : kMarks) {
        const int nValue = marks[mark.nByte];
        if (nValue == 0)
            continue;
        // The bytes are read by two rules. A value of -2 puts an accent above but a staccato or
        // tenuto below; the result is brought down to -1 or 1 because WritePlacedEmpty looks at
        // the sign alone.
        const bool bAbove = mark.bExactAbove ? nValue == -1 : nValue < 0;
        WritePlacedEmpty(pWriter, mark.pszName, bAbove ? -1 : 1);
    }
    WriteFurtherMarks(pWriter, marks, false);
    // A breath mark by its shape; a caesura is an element of its own.
    static constexpr const char* kBreathValues[] = {nullptr, "tick", "upbow", "normal", "curved", "salzedo"};
    if (nBreathShape >= 0) {
        const bool bCaesura = nBreathShape == BREATH_CAESURA || nBreathShape == BREATH_CAESURA_CURVED;
        // The shape is the index into kBreathValues. Shape 0 has no text there, and one past the
        // table's end, from 6 on, is not looked up; both go out as an empty breath-mark.
        const char* pszValue = nBreathShape < int(std::size(kBreathValues)) ? kBreathValues[nBreathShape] : nullptr;
        if (pszValue == nullptr) {
            pWriter->StartElement("breath-mark", true, false);
        } else {
            pWriter->StartElement(bCaesura ? "caesura" : "breath-mark", false, false);
            pWriter->WriteText(pszValue);
            pWriter->EndElement();
        }
    }
    pWriter->EndElement();
}

} // namespace qv
