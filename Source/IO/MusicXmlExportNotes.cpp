// The notes of exported vertical events: chords, tablature chords and
// rests with pitch, duration, ties, instrument, voice, type, dots,
// accidental, time modification, stem, staff and beams, and the lyrics of
// the event.
#include "MusicXmlExporter.h"

#include "IO/MusicXmlMarkNames.h"
#include "IO/XmlWriter.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Rest.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/Text.h"
#include "Score/TextLines.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <QtCore/QString>

#include <algorithm>

namespace qv {

namespace {

// Indexed by the diatonic step counted from C, 0 to 6. Callers bring their number into this range
// with FloorModulo or take it from a table.
constexpr const char* kStepLetters[] = {"C", "D", "E", "F", "G", "A", "B"};

// Rounds down, where the division of C++ rounds towards zero, so that steps below C of octave 0
// land in the octave beneath: -1 by 7 gives -1, not 0, and -8 gives -2. The divisor must be
// positive.
int FloorDivide(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The remainder that goes with FloorDivide lies between 0 and b - 1 for negative numbers too: -1
// by 7 gives 6, the letter B, and is safe as an index.
int FloorModulo(int a, int b)
{
    return a - FloorDivide(a, b) * b;
}

// Splits a diatonic number that counts C of octave 0 as 0: 30 is 4 * 7 + 2 and so gives E in
// octave 4. The element names are passed in because pitched and unpitched notes name them
// differently.
void WriteStepAndOctave(CXmlWriter* pWriter, const char* pszStep, const char* pszOctave, int nDiatonic)
{
    pWriter->WriteTextElement(pszStep, kStepLetters[FloorModulo(nDiatonic, 7)]);
    pWriter->WriteIntElement(pszOctave, FloorDivide(nDiatonic, 7));
}

} // namespace

// Codes run from 1 for the breve to 9 for the 128th, so 4 is a quarter; the longa has a code
// outside this row. Any other code writes no element at all. Tuplet units go through here as well
// as the notes' own types.
void CMusicXmlExporter::WriteNoteType(CXmlWriter* pWriter, const char* pszElement, int nCode)
{
    static const char* const kTypeNames[] = {"breve", "whole", "half", "quarter", "eighth",
                                             "16th",  "32nd",  "64th", "128th"};
    if (nCode == kLongaCode)
        pWriter->WriteTextElement(pszElement, "long");
    else if (nCode >= 1 && nCode <= 9)
        pWriter->WriteTextElement(pszElement, kTypeNames[nCode - 1]);
}

// Drops the parenthesis bit before it compares, so a sharp in brackets is still "sharp";
// WriteAccidental reads the bit itself. An unknown code gives an empty text, never null.
const char* CMusicXmlExporter::AccidentalName(int nCode)
{
    switch (nCode & ~ACCIDENTAL_PARENTHESIS) {
    case ACCIDENTAL_NATURAL: return "natural";
    case ACCIDENTAL_FLAT: return "flat";
    case ACCIDENTAL_DOUBLE_FLAT: return "flat-flat";
    case ACCIDENTAL_SHARP: return "sharp";
    case ACCIDENTAL_DOUBLE_SHARP: return "double-sharp";
    default: return "";
    }
}

void CMusicXmlExporter::WriteAccidental(CXmlWriter* pWriter, int nCode)
{
    pWriter->StartElement("accidental", false, true);
    pWriter->WriteAttribute("parentheses", (nCode & ACCIDENTAL_PARENTHESIS) != 0 ? "yes" : "no");
    pWriter->CloseStartTag();
    pWriter->WriteText(AccidentalName(nCode));
    pWriter->EndElement();
}

void CMusicXmlExporter::AssignFingerings(const CStemChunk* pChord)
{
    // Cleared before any of the returns below, so that a chord without fingerings doesn't leave
    // those of an earlier chord for WriteNotations to find.
    m_noteFingerings.clear();
    const CVerticalEventChunk* pEvent = pChord->GetVerticalEvent();
    const auto found = pEvent != nullptr ? m_fingerings.find(pEvent) : m_fingerings.end();
    if (found == m_fingerings.end() || pChord->GetNotes().empty())
        return;
    // The event's fingerings belong to its first chord that has notes.
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        // Goes through the slots in order and passes over empty ones, rests and chords without
        // notes. If the first chord with notes is another one, this chord gets nothing, and the
        // fingerings are not written twice for one event.
        const auto* pFirst = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(slot));
        if (pFirst != nullptr && !pFirst->GetNotes().empty()) {
            if (pFirst != pChord)
                return;
            break;
        }
    }
    std::vector<CString> lines;
    for (const CTextChunk* pText : found->second) {
        const CTextLines& text = pText->GetText();
        for (int i = 0; i < text.GetLineCount(); ++i) {
            // All texts of the event are put into one list. Lines that are blank after trimming
            // don't count, since the number of lines decides below how they are shared out.
            const CString line(QString::fromStdU32String(text.GetLine(i)).trimmed().toUtf8().constData());
            if (!line.IsEmpty())
                lines.push_back(line);
        }
    }
    std::vector<const CNoteChunk*> notes(pChord->GetNotes().begin(), pChord->GetNotes().end());
    // Puts the note with the greatest position bits first, to receive the first line. The other
    // bits of the pitch word are masked out of the comparison, and notes of equal position keep
    // their order in the chord.
    std::stable_sort(notes.begin(), notes.end(), [](const CNoteChunk* a, const CNoteChunk* b) {
        return (a->GetPitchWord() & PITCH_WORD_POSITION_MASK) > (b->GetPitchWord() & PITCH_WORD_POSITION_MASK);
    });
    // As many lines as notes: they are paired one to one.
    if (lines.size() == notes.size()) {
        for (size_t i = 0; i < lines.size(); ++i)
            m_noteFingerings[notes[i]] = lines[i];
        return;
    }
    CString joined;
    // Otherwise the lines are joined by hyphens and given to the first note. Two lines "1" and "2"
    // over a single note become "1-2", which WriteTechnical reads as a change of finger.
    for (const CString& line : lines)
        joined += joined.IsEmpty() ? line : "-" + line;
    if (!joined.IsEmpty())
        m_noteFingerings[notes.front()] = joined;
}

void CMusicXmlExporter::WriteChordNotes(CXmlWriter* pWriter, CStemChunk* pChord, int nStaff, int nStaffCount,
                                        bool bFirstChunk, ExportPart* pPart)
{
    // Written once for the chord and before its first note, as it is an element beside the notes
    // and not inside one.
    const signed char nSforzando = pChord->GetArticulations()[ArticulationSet::SFORZATO];
    if (nSforzando != 0)
        WriteDynamics(pWriter, 1, nSforzando == 1 ? 11 : 12, 110, nStaff);
    const CVerticalEventChunk* pEvent = pChord->GetVerticalEvent();
    const BYTE nGraceKind = pEvent != nullptr ? pEvent->GetGraceKind() : 0;
    const bool bGrace = nGraceKind != 0;
    const CMeasure* pMeasure = pChord->GetMeasure();
    const bool bPercussion = pMeasure != nullptr && pMeasure->IsOnPercussionStaff();
    const int nShift = pChord->GetOttavaShift();
    // Has to come before the loop, since WriteNotations looks up the fingering of each note in the
    // map filled here.
    AssignFingerings(pChord);
    const std::vector<CNoteChunk*>& notes = pChord->GetNotes();
    for (size_t i = 0; i < notes.size(); ++i) {
        CNoteChunk* pNote = notes[i];
        const DWORD nWord = pNote->GetPitchWord();
        pWriter->StartElement("note", false, false);
        if (bGrace) {
            pWriter->StartElement("grace", true, true);
            // The stroke through the stem is for a grace chord without a beam, unless its kind is
            // 2.
            pWriter->WriteAttribute("slash", pChord->GetBeam() == nullptr && nGraceKind != 2 ? "yes" : "no");
            pWriter->CloseStartTag();
        }
        // In MusicXML the chord element joins a note to the one before it, so the first note goes
        // without and the others share its start.
        if (i > 0)
            pWriter->StartElement("chord", true, false);
        // A clef change on a percussion staff gives its notes pitches again:
        // they are unpitched only under the percussion clef (or, without a
        // clef, on a percussion staff). A note shown on a neighbouring staff
        // keeps the rule of its own staff.
        const DWORD nStaffBits = PitchWordStaff(nWord);
        // Looked up for notes on their own staff alone. For a note shown on a neighbouring staff
        // it stays null, which lets the staff's own rule decide below.
        const CClefChunk* pClef =
            nStaffBits == PITCH_WORD_OWN_STAFF ? pNote->GetClefForStaff(PITCH_WORD_OWN_STAFF) : nullptr;
        const bool bUnpitched =
            pClef != nullptr ? pClef->GetType() == CClefChunk::TYPE_PERCUSSION : bPercussion;
        // A tablature clef on a staff of notes gives no pitch: its notes
        // keep the step and octave of their display position.
        const CClefChunk* pDrawnClef = nStaffBits == PITCH_WORD_OWN_STAFF ? pClef : pNote->GetClefForStaff(nStaffBits);
        const bool bDisplayPitch =
            !bUnpitched && pDrawnClef != nullptr && pDrawnClef->GetType() == CClefChunk::TYPE_TABLATURE;
        if (bUnpitched) {
            pWriter->StartElement("unpitched", false, false);
            WriteStepAndOctave(pWriter, "display-step", "display-octave",
                               DisplayDiatonicOf(nWord, pMeasure->GetVisibleLineCount()));
            pWriter->EndElement();
        } else if (bDisplayPitch) {
            // The display position depends on the number of visible lines, so it is counted on the
            // staff where the note is drawn; the chord's own measure steps in if there is none.
            const CMeasure* pDrawnMeasure = pNote->GetMeasureForStaff(nStaffBits);
            if (pDrawnMeasure == nullptr)
                pDrawnMeasure = pMeasure;
            pWriter->StartElement("pitch", false, false);
            WriteStepAndOctave(pWriter, "step", "octave",
                               DisplayDiatonicOf(nWord, pDrawnMeasure->GetVisibleLineCount()));
            pWriter->EndElement();
        } else {
            // The kept step follows the clef only once the note's staff has
            // been looked at: a note on a neighbouring staff keeps the step of
            // whatever word it was made with until its visiting event exists.
            // Worked out here from the word and the clef it stands under, as
            // the alteration from the key and the accidentals before it (the
            // kept one is refreshed only when a selection is copied).
            const int n = pNote->RefreshDiatonicStep();
            const int nAlteration = pNote->RefreshAlteration();
            pWriter->StartElement("pitch", false, false);
            pWriter->WriteTextElement("step", kStepLetters[FloorModulo(n, 7)]);
            if (nAlteration != 0)
                pWriter->WriteIntElement("alter", nAlteration);
            // This step number lies an octave higher than the one WriteStepAndOctave takes: 35
            // gives C with 35 / 7 - 1 = 4. The ottava shift is added in whole octaves, so a shift
            // of 1 makes it octave 5.
            pWriter->WriteIntElement("octave", FloorDivide(n, 7) + nShift - 1);
            pWriter->EndElement();
        }
        // The offset to the staff on which the note is shown. The bounds keep it inside the part:
        // no staff above the first, none below the last. A note of the second staff (nStaff 1)
        // shown above has o = -1 and goes out as staff 1.
        int o = 0;
        if (nStaff >= 1 && (nWord & PITCH_WORD_STAFF_ABOVE) != 0)
            o = -1;
        else if (nStaff >= 0 && nStaff < nStaffCount - 1 && (nWord & PITCH_WORD_STAFF_BELOW) != 0)
            o = 1;
        CString strInstrument;
        if (bPercussion) {
            // On a percussion staff the instrument follows from the sounding key: part "P1" and
            // key 38 make "P1-M38". A key outside 0 to 127 leaves the text empty, and
            // WriteNoteBody then writes no instrument.
            const int nKey = pNote->GetSoundingPitch(true);
            if (nKey >= 0 && nKey < 128)
                strInstrument.Format("%s-M%i", pPart->strId.GetString(), nKey);
        }
        else if (pPart->instruments.size() >= 2) {
            // With a single instrument in the part there is nothing to tell apart. With more,
            // staff and voice choose one; a negative nStaff counts as the first staff, and a pair
            // that isn't listed gives no instrument.
            const auto found = pPart->voiceInstrumentIds.find({std::max(nStaff, 0), pChord->GetVoice()});
            if (found != pPart->voiceInstrumentIds.end())
                strInstrument = found->second;
        }
        // MusicXML prescribes the order of a note's children: pitch, duration, ties, instrument,
        // voice, type, dots, accidental and time modification, then stem, notehead, staff, beams,
        // notations and lyrics. The calls from here to the end of the loop follow it and can't be
        // swapped.
        WriteNoteBody(pWriter, pChord, pNote->GetTie(0) != nullptr, pNote->GetTie(1) != nullptr,
                      pNote->GetAccidental(), std::max(nStaff, 0) + 1 + o, bGrace, strInstrument);
        const int nCode = pChord->GetDurationCode();
        pWriter->WriteTextElement("stem", !HasStem(nCode) ? "none" : pChord->IsStemDown() ? "down" : "up");
        // Shaped heads are drawn from the half note on (longer values keep
        // their whole-note head); no value draws a head that has none.
        if (nCode >= 3 || pNote->GetHeadKind() == CNoteChunk::HEAD_NONE)
            WriteNotehead(pWriter, pNote->GetHeadKind());
        if (nStaff >= 0)
            pWriter->WriteIntElement("staff", nStaff + o + 1);
        WriteBeams(pWriter, pChord);
        WriteNotations(pWriter, pChord, pNote, nullptr, i == 0);
        // The lyrics belong to the event, so they go with the first note of its first chunk.
        // Writing them a second time would also upset the hyphen state that WriteLyrics carries
        // on.
        if (bFirstChunk && i == 0 && pChord->GetVerticalEvent() != nullptr)
            WriteLyrics(pWriter, pChord->GetVerticalEvent());
        pWriter->EndElement();
    }
}

void CMusicXmlExporter::WriteNotehead(CXmlWriter* pWriter, int nHeadKind)
{
    if (nHeadKind == CNoteChunk::HEAD_NORMAL)
        return;
    // A row of the table holds two kinds, a filled and an open one, and either of them finds it. A
    // kind that is in no row writes no notehead, so the reader draws its usual one.
    const auto* pName =
        std::find_if(std::begin(musicxml::kNoteheadNames), std::end(musicxml::kNoteheadNames),
                     [nHeadKind](const musicxml::NoteheadName& n) { return n.nFilled == nHeadKind || n.nOpen == nHeadKind; });
    if (pName == std::end(musicxml::kNoteheadNames))
        return;
    // Shapes with an inside say whether it is filled.
    const bool bFill = pName->nFilled != pName->nOpen;
    pWriter->StartElement("notehead", false, bFill);
    if (bFill) {
        pWriter->WriteAttribute("filled", nHeadKind == pName->nOpen ? "no" : "yes");
        pWriter->CloseStartTag();
    }
    pWriter->WriteText(pName->pszValue);
    pWriter->EndElement();
}

void CMusicXmlExporter::WriteTabChordNotes(CXmlWriter* pWriter, CTabulatureStemChunk* pChord, int nStaff,
                                           bool bFirstChunk)
{
    // Step and alteration for the twelve semitones from C, with all the black keys spelled as
    // sharps, because a fret gives a sound and no spelling.
    static const int kSteps[] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    static const int kAlters[] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    const std::vector<CTabulatureNoteChunk*>& notes = pChord->GetNotes();
    for (size_t i = 0; i < notes.size(); ++i) {
        CTabulatureNoteChunk* pNote = notes[i];
        // The clamp keeps k % 12 a valid index for both tables. Key 61 gives 61 % 12 = 1, which is
        // C with alter 1, and octave 61 / 12 - 1 = 4.
        const int k = std::clamp(pNote->GetSoundingPitch(true), 0, 127);
        pWriter->StartElement("note", false, false);
        if (i > 0)
            pWriter->StartElement("chord", true, false);
        pWriter->StartElement("pitch", false, false);
        pWriter->WriteTextElement("step", kStepLetters[kSteps[k % 12]]);
        if (kAlters[k % 12] != 0)
            pWriter->WriteIntElement("alter", 1);
        pWriter->WriteIntElement("octave", k / 12 - 1);
        pWriter->EndElement();
        WriteNoteBody(pWriter, pChord, false, false, 0, std::max(nStaff, 0) + 1, false, CString());
        pWriter->WriteTextElement("stem", "none");
        if (nStaff >= 0)
            pWriter->WriteIntElement("staff", nStaff + 1);
        // The note goes in as pTabNote with pNote null, which adds fret and string and leaves out
        // the notations read from a noted chord.
        WriteNotations(pWriter, pChord, nullptr, pNote, i == 0);
        if (bFirstChunk && i == 0 && pChord->GetVerticalEvent() != nullptr)
            WriteLyrics(pWriter, pChord->GetVerticalEvent());
        pWriter->EndElement();
    }
}

void CMusicXmlExporter::WriteRest(CXmlWriter* pWriter, CRestChunk* pRest, int nStaff, bool bFirstChunk)
{
    pWriter->StartElement("note", false, false);
    // A comparison of pointers: just the rest held in m_pMeasureRest is marked as filling its
    // measure, whatever its written value.
    if (pRest == m_pMeasureRest) {
        pWriter->StartElement("rest", true, true);
        pWriter->WriteAttribute("measure", "yes");
        pWriter->CloseStartTag();
    } else {
        pWriter->StartElement("rest", true, false);
    }
    WriteNoteBody(pWriter, pRest, false, false, 0, std::max(nStaff, 0) + 1, false, CString());
    if (nStaff >= 0)
        pWriter->WriteIntElement("staff", nStaff + 1);
    // A rest counts as its own first note, so that a tuplet beginning or ending on it gets its
    // start or stop.
    WriteNotations(pWriter, pRest, nullptr, nullptr, true);
    if (bFirstChunk && pRest->GetVerticalEvent() != nullptr)
        WriteLyrics(pWriter, pRest->GetVerticalEvent());
    pWriter->EndElement();
}

// The part that chords, tablature chords and rests have in common. It is called after the pitch or
// rest element and before the stem and staff, as the fixed order of children demands.
void CMusicXmlExporter::WriteNoteBody(CXmlWriter* pWriter, CDurationChunk* pChunk, bool bTieStop, bool bTieStart,
                                     int nAccidental, int nStaffNumber, bool bGrace, const CString& strInstrument)
{
    // A grace note takes no time of its own, and MusicXML gives it no duration.
    if (!bGrace)
        pWriter->WriteIntElement("duration", ExportedDuration(pChunk));
    // A note in the middle of a chain of ties has both elements. These are the sounding ties; the
    // drawn ones are the tied elements of WriteTied.
    if (bTieStop) {
        pWriter->StartElement("tie", true, true);
        pWriter->WriteAttribute("type", "stop");
        pWriter->CloseStartTag();
    }
    if (bTieStart) {
        pWriter->StartElement("tie", true, true);
        pWriter->WriteAttribute("type", "start");
        pWriter->CloseStartTag();
    }
    if (!strInstrument.IsEmpty()) {
        pWriter->StartElement("instrument", true, true);
        pWriter->WriteAttribute("id", strInstrument);
        pWriter->CloseStartTag();
    }
    int h = nStaffNumber;
    const auto* pChord = dynamic_cast<const CStemChunk*>(pChunk);
    if (const CLongChunkData* pBeam = pChord != nullptr ? pChord->GetBeam() : nullptr) {
        // Every chord under one beam keeps the voice of the staff where the
        // beam begins.
        h = m_beamStaffNumbers.emplace(pBeam, h).first->second;
    }
    // Sets four voice numbers aside for each staff, so that staves don't share one as long as
    // GetVoice stays within 0 to 3: voice 0 on staff 1 becomes 1, voice 0 on staff 2 becomes 5 and
    // voice 3 there becomes 8.
    pWriter->WriteIntElement("voice", pChunk->GetVoice() + 4 * h - 3);
    WriteNoteType(pWriter, "type", pChunk->GetDurationCode());
    for (int i = 0; i < pChunk->GetDots(); ++i)
        pWriter->StartElement("dot", true, false);
    if (nAccidental != 0)
        WriteAccidental(pWriter, nAccidental);
    const bool bTremolo = pChord != nullptr && pChord->IsInTremolo();
    if (!bGrace && (!pChunk->GetTuplets().empty() || bTremolo)) {
        long long nActual = 1;
        long long nNormal = 1;
        // Nested groups multiply: a triplet 3:2 inside a quintuplet 5:4 gives 15:8. A group
        // without a valid ratio counts as 1:1.
        for (const CTupletChunkData* pTuplet : pChunk->GetTuplets()) {
            if (pTuplet != nullptr && pTuplet->HasValidRatio()) {
                nActual *= pTuplet->GetActualNotes();
                nNormal *= pTuplet->GetNormalNotes();
            }
        }
        // Each chord of a two-chord tremolo is written with the value of the whole but lasts half
        // of it, which a ratio of 2:1 expresses.
        if (bTremolo)
            nActual *= 2;
        pWriter->StartElement("time-modification", false, false);
        // The products are kept in 64 bits and capped at 1 << 30, so that deep nesting can't
        // overflow the int that is written.
        pWriter->WriteIntElement("actual-notes", int(std::min<long long>(nActual, 1 << 30)));
        pWriter->WriteIntElement("normal-notes", int(std::min<long long>(nNormal, 1 << 30)));
        pWriter->EndElement();
    }
}

// Works out how many lines the chord shares with its left neighbour (L1) and its right one (R1),
// then how far its own lines reach on either side with the stubs added (L0 and R0), and turns that
// into one beam element for each level.
void CMusicXmlExporter::WriteBeams(CXmlWriter* pWriter, CStemChunk* pChord)
{
    const auto* pBeam = dynamic_cast<const CBeamChunkData*>(pChord->GetBeam());
    if (pBeam == nullptr)
        return;
    // The number of beam lines of the value: code 5, an eighth, has 1 and code 6, a 16th, has 2. A
    // missing neighbour counts as 0.
    const int b = pChord->GetDurationCode() - 4;
    const CDurationChunk* pPrevious = pBeam->GetPrevStem(pChord);
    const CDurationChunk* pNext = pBeam->GetNextStem(pChord);
    const int nPrevious = pPrevious != nullptr ? pPrevious->GetDurationCode() - 4 : 0;
    const int nNext = pNext != nullptr ? pNext->GetDurationCode() - 4 : 0;
    // A break of the secondary lines caps what joins two neighbours.
    const auto capped = [](int nShared, const CDurationChunk* pRight) {
        // The break is kept on the right-hand chord of a pair. So the chord's own break caps its
        // left side and the next chord's break its right side, and both chords of a pair arrive at
        // the same number.
        return pRight->GetBeamBreak() > 0 ? std::min(nShared, pRight->GetBeamBreak()) : nShared;
    };
    const int L1 = pPrevious != nullptr ? capped(std::min(b, nPrevious), pChord) : 0;
    const int R1 = pNext != nullptr ? capped(std::min(b, nNext), pNext) : 0;
    int L0 = L1;
    int R0 = R1;
    // Neither side takes all the lines, so some are left as stubs. With hook 0 they point left if
    // there is a previous chord, with 1 right if there is a next one; other values add none. A
    // 16th between two eighths has L1 = R1 = 1 and, with hook 0, L0 = 2.
    if (L1 < b && R1 < b) {
        const int nHook = pChord->GetHookRight();
        L0 = pPrevious != nullptr ? (nHook != 0 ? L1 : b) : 0;
        R0 = pNext != nullptr ? (nHook == 1 ? b : R1) : 0;
    }
    const int nLevels = std::max({L1, R1, L0, R0});
    // For that 16th, level 0 lies below both L1 and R1 and is "continue"; level 1 lies below L0
    // alone and is "backward hook". The shared lines must be tested before the stubs, since L0 and
    // R0 include them. MusicXML readers get at most 6 levels.
    for (int i = 0; i < 6 && i < nLevels; ++i) {
        const char* pszText = "forward hook";
        if (i < L1 && i < R1)
            pszText = "continue";
        else if (i < L1)
            pszText = "end";
        else if (i < R1)
            pszText = "begin";
        else if (i < L0)
            pszText = "backward hook";
        pWriter->StartElement("beam", false, true);
        pWriter->WriteAttributeInt("number", i + 1);
        pWriter->CloseStartTag();
        pWriter->WriteText(pszText);
        pWriter->EndElement();
    }
}

void CMusicXmlExporter::WriteLyrics(CXmlWriter* pWriter, CVerticalEventChunk* pEvent)
{
    const std::vector<LyricSyllable>& lyrics = pEvent->GetLyrics();
    const CStaff* pStaff = pEvent->GetStaff();
    // The following event of the staff is needed to see whether a syllable is held on; without a
    // staff no extension is written.
    const CVerticalEventChunk* pNext = pStaff != nullptr ? pStaff->FindNextVerticalEvent(pEvent) : nullptr;
    for (size_t i = 0; i < lyrics.size(); ++i) {
        const LyricSyllable& syllable = lyrics[i];
        // An underscore holds the syllable before it and is no text of its own. Skipping it leaves
        // the hyphen state alone, so a word can go on after it.
        if (syllable.IsEmpty || syllable.Text == "_")
            continue;
        pWriter->StartElement("lyric", false, true);
        pWriter->WriteAttributeInt("number", int(i) + 1);
        pWriter->CloseStartTag();
        const bool bHyphen = syllable.Separator != ' ';
        // Remembers for each verse, from one event to the next, whether the last syllable ended in
        // a hyphen, so events must come in score order. "A-" followed by "men" gives "begin" and
        // stores true, then "end" and stores false.
        bool& bPrevious = m_lyricHyphens[int(i)];
        const char* pszSyllabic = bPrevious ? (bHyphen ? "middle" : "end") : (bHyphen ? "begin" : "single");
        bPrevious = bHyphen;
        pWriter->WriteTextElement("syllabic", pszSyllabic);
        pWriter->WriteTextElement("text", syllable.Text);
        // The next event may have fewer verses than this one, so its size is checked before the
        // same verse is read there.
        if (pNext != nullptr && i < pNext->GetLyrics().size() && !pNext->GetLyrics()[i].IsEmpty
            && pNext->GetLyrics()[i].Text == "_")
            pWriter->StartElement("extend", true, false);
        pWriter->EndElement();
    }
}

} // namespace qv
