// The attributes of exported measures (divisions, keys, time, staves,
// clefs, staff details, transposition, measure styles) and their barlines
// with endings, repeats and the jump marks that travel with them.
#include "MusicXmlExporter.h"

#include "IO/XmlWriter.h"
#include "MIDI/MidiInstrument.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Jump.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/PlayOrder.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int kKeySharps = CKeySignatureChunk::KIND_SHARPS;
constexpr int kKeyFlats = CKeySignatureChunk::KIND_FLATS;

// The lines a staff shows in the measure (its hidden lines left out).
int VisibleLines(const CMeasure* pMeasure)
{
    int nLines = 0;
    for (int i = 0; i < pMeasure->GetLineCount(); ++i)
        nLines += (pMeasure->GetHiddenLines() & (1u << (i & 31))) == 0 ? 1 : 0;
    return nLines;
}

// Does the measure show other lines than the staff's measure before it?
bool LinesChange(const CMeasure* pMeasure, const CMeasure* pPrevious)
{
    // A measure without one before it counts as unchanged. Only the numbers of visible lines are
    // compared, the same number staff-lines carries, so hiding a different line while the total
    // stays the same is no change.
    return pMeasure != nullptr && pPrevious != nullptr && VisibleLines(pMeasure) != VisibleLines(pPrevious);
}

// A missing key compares as kind 0, count 0 and mode 0, so two missing keys are the same, and
// either pointer may be null.
bool SameKey(const CKeySignatureChunk* pA, const CKeySignatureChunk* pB)
{
    const int nKindA = pA != nullptr ? pA->GetAccidentalKind() : 0;
    const int nKindB = pB != nullptr ? pB->GetAccidentalKind() : 0;
    const int nCountA = pA != nullptr ? pA->GetAccidentalCount() : 0;
    const int nCountB = pB != nullptr ? pB->GetAccidentalCount() : 0;
    // A key naming another mode (D dorian after E minor) is written too.
    const int nModeA = pA != nullptr ? pA->GetMode() : 0;
    const int nModeB = pB != nullptr ? pB->GetMode() : 0;
    return nKindA == nKindB && nCountA == nCountB && nModeA == nModeB;
}

// The transposition of a voice in semitones: its own, else its staff's
// template's.
int TranspositionOfVoice(CStaff* pStaff, const CMidiInstrument* pInstrument)
{
    // An instrument's own value wins even when it is 0, so a voice can override a transposing
    // template with none.
    if (pInstrument->HasOwnTransposition())
        return pInstrument->GetTranspositionValue();
    // The template index is checked against the set before use; a staff without a set, or with an
    // index outside it, does not transpose.
    const CInstrumentTemplateSet* pSet = pStaff->GetTemplateSet();
    if (pSet != nullptr && pStaff->GetTemplate() >= 0 && pStaff->GetTemplate() < pSet->GetCount())
        return pSet->GetTemplate(pStaff->GetTemplate()).transposition;
    return 0;
}

} // namespace

// The children are written in the order the MusicXML schema demands: divisions, key, time, staves,
// clef, staff-details, transpose, measure-style. Keep that order when adding one, or validating
// readers reject the file. The loops over the staves are separate for the same reason: all clefs
// must come before the first staff-details.
void CMusicXmlExporter::WriteOpeningAttributes(CXmlWriter* pWriter, ExportPart* pPart)
{
    // The last argument of StartElement tells whether attributes follow: with false, children come
    // at once; with true, the attributes are written and CloseStartTag must be called before any
    // content.
    pWriter->StartElement("attributes", false, false);
    pWriter->WriteIntElement("divisions", m_nDivisions);
    WriteKeys(pWriter, pPart, 0, true);
    // A score without a first system passes null here, which WriteTime turns into 4/4.
    CSystem* pFirst = pPart->staves.front()->GetSystemManager()->GetSystem(0);
    WriteTime(pWriter, pFirst != nullptr ? pFirst->GetTimeSignature() : nullptr, -1);
    const int nStaves = int(pPart->staves.size());
    if (nStaves >= 2)
        pWriter->WriteIntElement("staves", nStaves);
    // A staff without a clef (a file that gave none) is written without one,
    // as the file had it: the sign "none" is no clef older readers know.
    for (int j = 0; j < nStaves; ++j) {
        CMeasure* pMeasure = pPart->staves[size_t(j)]->GetMeasure(0);
        // A number of -1 leaves the number attribute out, so a part of one staff writes an
        // unnumbered clef; with two or more, staff index 0 becomes number 1.
        if (pMeasure != nullptr && pMeasure->GetStartClef() != nullptr)
            WriteClef(pWriter, pMeasure->GetStartClef(), nStaves >= 2 ? j : -1);
    }
    for (int j = 0; j < nStaves; ++j) {
        if (CMeasure* pMeasure = pPart->staves[size_t(j)]->GetMeasure(0))
            WriteStaffDetails(pWriter, pMeasure, j);
    }
    for (int j = 0; j < nStaves; ++j)
        WriteTranspose(pWriter, pPart->staves[size_t(j)], nStaves >= 2 ? j : -1);
    for (int j = 0; j < nStaves; ++j) {
        if (CMeasure* pMeasure = pPart->staves[size_t(j)]->GetMeasure(0))
            WriteMeasureStyle(pWriter, pMeasure, j, true);
    }
    pWriter->EndElement();
}

// Writes what changes at a column inside the score, in the same schema order as the opening
// attributes. Keys, times and staff details are skipped for column 0, since WriteOpeningAttributes
// writes those. The element is opened before any test, so a call for a column where nothing
// changes still leaves an empty attributes element.
void CMusicXmlExporter::WriteChangeAttributes(CXmlWriter* pWriter, ExportPart* pPart, int nColumn)
{
    pWriter->StartElement("attributes", false, false);
    CMeasure* pFirstMeasure = pPart->staves.front()->GetMeasure(nColumn);
    // A measure can return a key that belongs to another measure; only when it is the key's owner
    // does the key start here. Without the owner test a key merely carried on would be taken for a
    // change. The first staff's measure answers for the part.
    if (nColumn > 0 && pFirstMeasure != nullptr && pFirstMeasure->GetKeySignature() != nullptr
        && pFirstMeasure->GetKeySignature()->GetOwner() == pFirstMeasure)
        WriteKeys(pWriter, pPart, nColumn, false);
    CSystem* pSystem = pPart->staves.front()->GetSystemManager()->GetSystem(nColumn);
    // The same owner test for the time signature, against the system instead of a measure. Above
    // column 0 the column must have its system.
    if (nColumn > 0 && pSystem->GetTimeSignature() != nullptr && pSystem->GetTimeSignature()->GetOwner() == pSystem)
        WriteTime(pWriter, pSystem->GetTimeSignature(), -1);
    if (nColumn > 0) {
        bool bChanged = false;
        // Each staff is compared with its own measure one column back; a staff lacking either
        // measure takes no part.
        for (CStaff* pStaff : pPart->staves) {
            const CMeasure* pMeasure = pStaff->GetMeasure(nColumn);
            const CMeasure* pPrevious = pStaff->GetMeasure(nColumn - 1);
            if (pMeasure != nullptr && pPrevious != nullptr
                && (pMeasure->GetStaffSpace() != pPrevious->GetStaffSpace()
                    || pMeasure->IsVisible() != pPrevious->IsVisible() || LinesChange(pMeasure, pPrevious)))
                bChanged = true;
        }
        for (size_t j = 0; bChanged && j < pPart->staves.size(); ++j) {
            CMeasure* pMeasure = pPart->staves[j]->GetMeasure(nColumn);
            const CMeasure* pPrevious = pPart->staves[j]->GetMeasure(nColumn - 1);
            if (pMeasure != nullptr && pPrevious != nullptr
                && (pMeasure->GetStaffSpace() != pPrevious->GetStaffSpace() || LinesChange(pMeasure, pPrevious)))
                WriteStaffDetails(pWriter, pMeasure, int(j));
        }
    }
    // Measure styles have no column test: a multiple rest or a repeated measure is written
    // wherever its measure holds one.
    for (size_t j = 0; j < pPart->staves.size(); ++j) {
        if (CMeasure* pMeasure = pPart->staves[j]->GetMeasure(nColumn))
            WriteMeasureStyle(pWriter, pMeasure, int(j), true);
    }
    pWriter->EndElement();
}

// Writes one unnumbered key when the staves agree and one numbered key per staff when they do not.
// MusicXML reads a key without a number as valid for all staves of the part.
void CMusicXmlExporter::WriteKeys(CXmlWriter* pWriter, ExportPart* pPart, int nColumn, bool bOpening)
{
    const CMeasure* pFirst = pPart->staves.front()->GetMeasure(nColumn);
    const CKeySignatureChunk* pFirstKey = pFirst != nullptr ? pFirst->GetKeySignature() : nullptr;
    // Readers need a key to start from, so an opening without one gets 0 fifths. This returns
    // before the other staves are compared.
    if (bOpening && pFirstKey == nullptr) {
        WriteKey(pWriter, nullptr, -1);
        return;
    }
    bool bDiffer = false;
    // The comparison starts at the second staff, against the first. A staff without a key does not
    // count as differing.
    for (size_t j = 1; j < pPart->staves.size(); ++j) {
        const CMeasure* pMeasure = pPart->staves[j]->GetMeasure(nColumn);
        const CKeySignatureChunk* pKey = pMeasure != nullptr ? pMeasure->GetKeySignature() : nullptr;
        if (pKey != nullptr && !SameKey(pKey, pFirstKey))
            bDiffer = true;
    }
    if (!bDiffer) {
        WriteKey(pWriter, pFirstKey, -1);
        return;
    }
    // Once one staff differs, all of them are numbered. A staff without a key is then written with
    // 0 fifths, while WriteKey still drops any key equal to the one before it.
    for (size_t j = 0; j < pPart->staves.size(); ++j) {
        const CMeasure* pMeasure = pPart->staves[j]->GetMeasure(nColumn);
        WriteKey(pWriter, pMeasure != nullptr ? pMeasure->GetKeySignature() : nullptr, int(j));
    }
}

// Writes nothing when the key repeats its predecessor. A null key has no predecessor and becomes 0
// fifths without a mode.
void CMusicXmlExporter::WriteKey(CXmlWriter* pWriter, const CKeySignatureChunk* pKey, int nNumber)
{
    const CKeySignatureChunk* pPrevious = pKey != nullptr ? pKey->GetPrevious() : nullptr;
    if (pPrevious != nullptr && SameKey(pPrevious, pKey))
        return;
    pWriter->StartElement("key", false, true);
    if (nNumber >= 0)
        pWriter->WriteAttributeInt("number", nNumber + 1);
    pWriter->CloseStartTag();
    if (pPrevious != nullptr) {
        // The accidentals to cancel: those of the old key, less those the new key keeps when both
        // are of one kind. Three sharps to one sharp gives 3 - 1 = 2; two sharps to three flats
        // gives 2; one sharp to three sharps gives -2, so nothing is cancelled. Flats are written
        // negative: three flats to one flat gives -2.
        int b = pPrevious->GetAccidentalCount();
        if (pPrevious->GetAccidentalKind() == pKey->GetAccidentalKind())
            b -= pKey->GetAccidentalCount();
        if (b > 0)
            pWriter->WriteIntElement("cancel", pPrevious->GetAccidentalKind() == kKeyFlats ? -b : b);
    }
    int nFifths = 0;
    // Sharps count up and any other kind counts down: two flats give -2, and a count of 0 gives 0
    // whatever the kind.
    if (pKey != nullptr)
        nFifths = pKey->GetAccidentalKind() == kKeySharps ? pKey->GetAccidentalCount() : -pKey->GetAccidentalCount();
    pWriter->WriteIntElement("fifths", nFifths);
    if (pKey != nullptr && pKey->GetMode() != CKeySignatureChunk::MODE_UNNAMED)
        pWriter->WriteTextElement("mode", MusicXmlModeName(pKey->GetMode()));
    pWriter->EndElement();
}

// Returns an empty string for the unnamed mode 0 and for any value outside the table, never null,
// so the result can be written directly.
const char* MusicXmlModeName(int nMode)
{
    static const char* const kNames[] = {"",       "major",      "minor",   "dorian", "phrygian", "lydian",
                                         "mixolydian", "aeolian", "ionian", "locrian", "none"};
    // The names are indexed by mode value, so a mode added to the class without a name here stops
    // the build. The assertion checks only the number of names; their order must be kept by hand.
    static_assert(std::size(kNames) == CKeySignatureChunk::kModeCount);
    return nMode > 0 && nMode < int(std::size(kNames)) ? kNames[nMode] : "";
}

// A null signature is written as 4/4. A denominator of 0 marks a time shown as a symbol, whose
// numerator serves for both numbers: numerator 2 gives the cut sign with 2/2, numerator 4 the
// common sign with 4/4.
void CMusicXmlExporter::WriteTime(CXmlWriter* pWriter, const CTimeSignatureChunk* pTime, int nNumber)
{
    pWriter->StartElement("time", false, true);
    if (nNumber >= 0)
        pWriter->WriteAttributeInt("number", nNumber + 1);
    if (pTime != nullptr && pTime->GetDenominator() == 0)
        pWriter->WriteAttribute("symbol", pTime->GetNumerator() == 2 ? "cut" : "common");
    pWriter->CloseStartTag();
    const int nBeats = pTime != nullptr ? pTime->GetNumerator() : 4;
    // Without this replacement a symbol time would be written with a beat-type of 0.
    const int nBeatType = pTime == nullptr ? 4 : pTime->GetDenominator() != 0 ? pTime->GetDenominator() : nBeats;
    pWriter->WriteIntElement("beats", nBeats);
    pWriter->WriteIntElement("beat-type", nBeatType);
    pWriter->EndElement();
}

void CMusicXmlExporter::WriteClef(CXmlWriter* pWriter, const CClefChunk* pClef, int nNumber)
{
    struct ClefForm {
        const char* pszSign;
        int nLine; // 0: none
        int nOctaveChange;
    };
    // Indexed by the clef's base type, so the order of the rows matters and a new base type needs
    // its row at the matching place.
    static const ClefForm kClefForms[] = {
        {"G", 2, 0},  {"G", 2, 0},  {"F", 4, 0}, {"C", 2, 0}, {"C", 3, 0},          {"C", 4, 0},   {"G", 2, 1},
        {"G", 2, -1}, {"F", 4, 1},  {"F", 4, -1}, {"percussion", 0, 0}, {"TAB", 5, 0}, {"C", 1, 0},
        {"F", 3, 0},  {"F", 5, 0},  {"G", 1, 0}, {"C", 5, 0},
    };
    ClefForm form{"none", 0, 0};
    if (pClef != nullptr) {
        const int nType = pClef->GetType();
        const int nBase = CClefChunk::BaseType(nType);
        form = nBase >= 0 && nBase < int(std::size(kClefForms)) ? kClefForms[nBase] : kClefForms[1];
        // The octave change is taken from the full type and replaces the row's value, so it is
        // this result that decides whether clef-octave-change is written.
        form.nOctaveChange = CClefChunk::OctaveChange(nType);
    }
    pWriter->StartElement("clef", false, true);
    if (nNumber >= 0)
        pWriter->WriteAttributeInt("number", nNumber + 1);
    pWriter->CloseStartTag();
    pWriter->WriteTextElement("sign", form.pszSign);
    // Percussion and none stand on no line; their 0 leaves the element out.
    if (form.nLine != 0)
        pWriter->WriteIntElement("line", form.nLine);
    if (form.nOctaveChange != 0)
        pWriter->WriteIntElement("clef-octave-change", form.nOctaveChange);
    pWriter->EndElement();
}

// Describes one staff at one measure. The number is written even for a part of a single staff,
// unlike that of clefs and transpositions.
void CMusicXmlExporter::WriteStaffDetails(CXmlWriter* pWriter, CMeasure* pMeasure, int nStaff)
{
    pWriter->StartElement("staff-details", false, true);
    pWriter->WriteAttributeInt("number", nStaff + 1);
    pWriter->WriteAttribute("print-object", pMeasure->IsVisible() ? "yes" : "no");
    pWriter->CloseStartTag();
    const CStaff* pStaff = pMeasure->GetStaff();
    const bool bTablature = pStaff != nullptr && pStaff->IsTablature();
    const bool bPercussion = pStaff != nullptr && pStaff->IsPercussion();
    // A plain staff says its lines when they are not the five every reader
    // assumes, or when they change back to five.
    const int nLines = VisibleLines(pMeasure);
    if (bTablature || bPercussion || nLines != 5 || LinesChange(pMeasure, pMeasure->GetPrevMeasureOfStaff()))
        pWriter->WriteIntElement("staff-lines", nLines);
    if (bTablature) {
        static const char* const kTuningSteps[] = {"E", "A", "D", "G", "B", "E"};
        static const int kSixStringOctaves[] = {3, 3, 4, 4, 4, 5};
        static const int kOtherOctaves[] = {2, 2, 3, 3, 3, 4};
        // Tunings go by the full line count, hidden lines included, whereas staff-lines gives the
        // visible ones.
        const int nStrings = pMeasure->GetLineCount();
        // The table has six strings; further strings of a wider staff are
        // left without a tuning.
        for (int i = 0; i < nStrings && i < 6; ++i) {
            pWriter->StartElement("staff-tuning", false, true);
            pWriter->WriteAttributeInt("line", i + 1);
            pWriter->CloseStartTag();
            pWriter->WriteTextElement("tuning-step", kTuningSteps[i]);
            pWriter->WriteIntElement("tuning-octave", nStrings == 6 ? kSixStringOctaves[i] : kOtherOctaves[i]);
            pWriter->EndElement();
        }
    }
    // Multiplying before the integer division keeps the precision: a space of 540 gives 5400 / 54
    // = 100, and 500 gives 92, where dividing first would give 90. A hidden staff states no size.
    if (pMeasure->IsVisible())
        pWriter->WriteIntElement("staff-size", pMeasure->GetStaffSpace() * 10 / 54);
    pWriter->EndElement();
}

// The instrument of voice 0 speaks for the whole staff. A staff that does not transpose writes no
// element.
void CMusicXmlExporter::WriteTranspose(CXmlWriter* pWriter, CStaff* pStaff, int nNumber)
{
    const CMidiInstrument* pInstrument = pStaff->GetVoiceInstrument(0);
    const int t = pInstrument != nullptr ? TranspositionOfVoice(pStaff, pInstrument) : 0;
    if (t == 0)
        return;
    // Diatonic steps for -11 to 11 semitones, with 0 at index 11, hence the offset of 11 in the
    // lookup.
    static const int kDiatonic[] = {-6, -6, -5, -5, -4, -3, -3, -2, -2, -1, -1, 0,
                                    1,  1,  2,  2,  3,  4,  4,  5,  5,  6,  6};
    // C++ division truncates toward zero, so the remainder keeps the sign of t and chromatic plus
    // 12 times octave-change gives t again. For t = -14 the remainder is -2, the table at index 9
    // gives -1 and the octave change is -1; for t = -12 only the octave change is not 0.
    const int c = t % 12;
    // Without a number a transposition applies to every staff of the part:
    // a guitar's tablature, written an octave up, would take its notation
    // staff an octave down with it.
    pWriter->StartElement("transpose", false, true);
    if (nNumber >= 0)
        pWriter->WriteAttributeInt("number", nNumber + 1);
    pWriter->CloseStartTag();
    pWriter->WriteIntElement("diatonic", kDiatonic[c + 11]);
    pWriter->WriteIntElement("chromatic", c);
    pWriter->WriteIntElement("octave-change", t / 12);
    pWriter->EndElement();
}

// A multiple rest, held by the system, goes before a measure repeat when both are present at a
// start, as only one of them is written. With bStart false, the multiple rest is ignored and only
// a repeat's stop can come out.
void CMusicXmlExporter::WriteMeasureStyle(CXmlWriter* pWriter, CMeasure* pMeasure, int nStaff, bool bStart)
{
    const int nMultiRest = pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->GetMultiRest() : 0;
    const bool bRepeat = pMeasure->GetRepeatLast();
    if (!((bStart && nMultiRest > 0) || bRepeat))
        return;
    pWriter->StartElement("measure-style", false, true);
    pWriter->WriteAttributeInt("number", nStaff + 1);
    pWriter->CloseStartTag();
    if (bStart && nMultiRest > 0) {
        pWriter->WriteIntElement("multiple-rest", nMultiRest);
    } else {
        // An element started with true as second argument has no content and gets no EndElement;
        // the one below closes measure-style. The ending and repeat elements of the barlines work
        // the same way.
        pWriter->StartElement("measure-repeat", true, true);
        pWriter->WriteAttribute("type", bStart ? "start" : "stop");
        pWriter->CloseStartTag();
    }
    pWriter->EndElement();
}

// ---------------------------------------------------------------- barlines

CString CMusicXmlExporter::FormatEndingNumbers(DWORD nBits)
{
    // Bit k stands for ending k + 1, so the bits 0b101 give "1, 3". No bits give an empty string,
    // which callers avoid by testing for 0 first.
    CString strNumbers;
    for (int k = 0; k < 32; ++k) {
        if ((nBits & (DWORD(1) << k)) == 0)
            continue;
        CString strNumber;
        strNumber.Format(strNumbers.IsEmpty() ? "%d" : ", %d", k + 1);
        strNumbers += strNumber;
    }
    return strNumbers;
}

// Writes one side of a barline: as the left edge of the measure after it, or as the right edge of
// the measure before it. A kind can speak on both sides: kind 6 gives a backward repeat on the
// right and a forward one on the left. Within the element the schema wants bar-style, ending,
// repeat in that order.
void CMusicXmlExporter::WriteBarline(CXmlWriter* pWriter, CBarlineChunk* pBarline, bool bLeft)
{
    const int nKind = pBarline->GetType();
    if (bLeft) {
        const bool bRepeat = nKind == 4 || nKind == 6 || nKind == 7 || nKind == 8;
        // A left barline that neither repeats nor starts an ending is the default and gets no
        // element.
        if (bRepeat || pBarline->GetEndingNumbers() != 0) {
            pWriter->StartElement("barline", false, true);
            pWriter->WriteAttribute("location", "left");
            pWriter->CloseStartTag();
            if (bRepeat)
                pWriter->WriteTextElement("bar-style", "heavy-light");
            if (pBarline->GetEndingNumbers() != 0) {
                pWriter->StartElement("ending", true, true);
                pWriter->WriteAttribute("number", FormatEndingNumbers(DWORD(pBarline->GetEndingNumbers())));
                pWriter->WriteAttribute("type", "start");
                pWriter->CloseStartTag();
            }
            if (bRepeat) {
                pWriter->StartElement("repeat", true, true);
                pWriter->WriteAttribute("direction", "forward");
                pWriter->CloseStartTag();
            }
            pWriter->EndElement();
        }
        // Signs are directions, not children of the barline, so they follow its closed element;
        // they are written even when no barline was.
        WriteSegnoCoda(pWriter, pBarline);
        return;
    }
    // A sign on the closing barline of the last column has no left barline
    // after it to travel with: it is written here, after the music, where
    // the import puts it back.
    if (pBarline->GetRightSystem() == nullptr)
        WriteSegnoCoda(pWriter, pBarline);
    // The jump words go out before the test below can return, so a plain barline still delivers
    // them.
    WriteJumpWords(pWriter, pBarline);
    const bool bEndingStops = pBarline->GetEndingStops();
    if (!bEndingStops && !(nKind == 2 || nKind == 3 || (nKind >= 5 && nKind <= 8)))
        return;
    pWriter->StartElement("barline", false, true);
    pWriter->WriteAttribute("location", "right");
    pWriter->CloseStartTag();
    // An ending may stop at a barline of another kind, which then has no bar-style but still
    // carries the stop.
    if (nKind == 2 || nKind == 7)
        pWriter->WriteTextElement("bar-style", "light-light");
    else if (nKind == 3 || nKind == 5 || nKind == 6 || nKind == 8)
        pWriter->WriteTextElement("bar-style", "light-heavy");
    if (bEndingStops) {
        // The ending's numbers stand at the nearest earlier left barline
        // that starts one, found column by column back.
        DWORD nNumbers = 0;
        // The search starts at the left barline of the measure being closed. With ending 1 over
        // columns 3 and 4 and ending 2 over column 5, closing column 4 passes its own left barline
        // and finds 1 at column 3, while closing column 5 finds 2 at once.
        for (const CSystem* pSystem = pBarline->GetLeftSystem(); pSystem != nullptr; pSystem = pSystem->GetPrev()) {
            const CBarlineChunk* pLeft = pSystem->GetLeftBarline();
            if (pLeft == nullptr)
                break;
            // Numbers are tested before stops because one barline can stop an ending and start the
            // next.
            if (pLeft->GetEndingNumbers() != 0) {
                nNumbers = DWORD(pLeft->GetEndingNumbers());
                break;
            }
            // An ending that stopped here was closed already; going further back would repeat its
            // numbers for a stop that has no start.
            if (pLeft->GetEndingStops())
                break;
        }
        if (nNumbers != 0) {
            pWriter->StartElement("ending", true, true);
            pWriter->WriteAttribute("number", FormatEndingNumbers(nNumbers));
            pWriter->WriteAttribute("type", "stop");
            pWriter->CloseStartTag();
        }
    }
    // With no ending stopping here, an opening barline with a count of 3 gives times 3, a count of
    // 0 gives times 1, and a count of 2 leaves the attribute out, two passes being what readers
    // assume. Without an opening barline no count is written either.
    if (nKind == 5 || nKind == 6) {
        pWriter->StartElement("repeat", true, true);
        pWriter->WriteAttribute("direction", "backward");
        // A section played other than twice says how often; one closed by
        // an ending takes its passes from the endings' numbers.
        const CBarlineChunk* pOpening = SectionOpeningBarline(pBarline->GetLeftSystem());
        // (A damaged count below one plays once, as the play order reads it.)
        if (!bEndingStops && pOpening != nullptr && pOpening->GetRepeatCount() != 2)
            pWriter->WriteAttributeInt("times", std::max(pOpening->GetRepeatCount(), 1));
        pWriter->CloseStartTag();
    }
    pWriter->EndElement();
}

void CMusicXmlExporter::WriteJumpWords(CXmlWriter* pWriter, CBarlineChunk* pBarline)
{
    // Kinds 6 and 8 are left out because WriteSegnoCoda writes them as signs. Several jumps on one
    // barline come out in the order of this list.
    for (const int nKind : {1, 2, 3, 4, 5, 7, 9, 11, 12}) {
        if (pBarline->HasJumpOfType(nKind))
            WriteJumpDirection(pWriter, nKind);
    }
}

// Null means the kind has no words, and WriteJumpDirection relies on that to draw a sign instead;
// giving 6 or 8 a text here would turn their signs into words.
const char* MusicXmlJumpWords(int nKind)
{
    switch (nKind) {
    case 1: return "D.C. al Coda";
    case 2: return "D.S. al Coda";
    case 3: return "D.C. al Fine";
    case 4: return "D.C. al Segno";
    case 5: return "Fine";
    case 7: return "D.S. al Fine";
    case 9: return "To Coda";
    case 11: return "D.C.";
    case 12: return "D.S.";
    default: return nullptr;
    }
}

// Without words, kind 8 becomes a coda and any other kind a segno, so callers must pass only kinds
// with words, 6 or 8.
void CMusicXmlExporter::WriteJumpDirection(CXmlWriter* pWriter, int nKind)
{
    const char* pszWords = MusicXmlJumpWords(nKind);
    StartDirection(pWriter, -1);
    pWriter->StartElement("direction-type", false, false);
    if (pszWords != nullptr)
        pWriter->WriteTextElement("words", pszWords);
    else
        pWriter->StartElement(nKind == 8 ? "coda" : "segno", true, false);
    pWriter->EndElement();
    // Closes the direction that StartDirection opened; the call before it closed direction-type.
    pWriter->EndElement();
}

// A barline may carry both signs; each gets its own direction, the coda first.
void CMusicXmlExporter::WriteSegnoCoda(CXmlWriter* pWriter, CBarlineChunk* pBarline)
{
    if (pBarline->HasJumpOfType(8))
        WriteJumpDirection(pWriter, 8);
    if (pBarline->HasJumpOfType(6))
        WriteJumpDirection(pWriter, 6);
}

} // namespace qv
