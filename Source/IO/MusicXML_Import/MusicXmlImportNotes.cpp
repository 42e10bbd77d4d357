// The note reader: a MusicXML note, rest or chord note becomes a rest or a
// chord in a voice slot of the vertical event at its position, with its
// note head at the staff position its clef gives the written pitch.
#include "IO/MusicXML_Import/MusicXmlElements.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXmlMarkNames.h"
#include "Score/ArticulationSet.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/DrumSetMap.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Rest.h"
#include "Score/Staff.h"
#include "Score/Slur.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/Tremolo.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <numeric>

namespace qv {

using namespace musicxml;

namespace {

// Relation of a note to its chord's staff, part of its pitch word.
constexpr DWORD kOwnStaff = 0x80000;
constexpr DWORD kStaffAbove = 0x200000;
constexpr DWORD kStaffBelow = 0x10000;
// The pitch word of a note whose staff has no clef to place it by.
constexpr DWORD kNoClefPitchWord = 0x88000;
// Written octaves the import takes (MusicXML's range).
constexpr int kMaxOctave = 9;

// Articulation marks read from a note's notations: 0 none, 1 present
// where the file gives no placement, 2 below the note, 3 above it.
struct Articulations {
    int staccato = 0;
    int accent = 0;
    int strongAccent = 0;
    int tenuto = 0;
    // The further marks by ArticulationSet::Further, the same way; a
    // harmonic may be an artificial one.
    std::array<int, ArticulationSet::kFurtherSize> further{};
    bool bArtificialHarmonic = false;
    bool Any() const
    {
        return staccato != 0 || accent != 0 || strongAccent != 0 || tenuto != 0
               || std::any_of(further.begin(), further.end(), [](int nMark) { return nMark != 0; });
    }
};

int MarkPlacement(const CQVXmlElement* pElement)
{
    CString placement;
    return !pElement->GetAttribute("placement", &placement) ? 1 : placement == "below" ? 2 : 3;
}

// A further mark of the element's name, with its placement.
bool ReadFurtherMark(const CQVXmlElement* pElement, Articulations* pMarks)
{
    for (int i = 0; i < ArticulationSet::kFurtherSize; ++i) {
        if (!pElement->IsNamed(kFurtherMarkNames[i]))
            continue;
        pMarks->further[size_t(i)] = MarkPlacement(pElement);
        if (i == ArticulationSet::HARMONIC)
            pMarks->bArtificialHarmonic = FindFirstChild(pElement, "artificial") != nullptr;
        return true;
    }
    return false;
}

void ReadArticulations(const CQVXmlElement* pElement, Articulations* pMarks)
{
    for (const CQVXmlElement* p = pElement->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
        const int nPlace = MarkPlacement(p);
        if (ReadFurtherMark(p, pMarks))
            continue;
        // A detached legato is a tenuto line over a staccato dot.
        if (p->IsNamed("detached-legato")) {
            pMarks->staccato = nPlace;
            pMarks->tenuto = nPlace;
            continue;
        }
        int* pField = p->IsNamed("staccato")        ? &pMarks->staccato
                      : p->IsNamed("accent")        ? &pMarks->accent
                      : p->IsNamed("strong-accent") ? &pMarks->strongAccent
                      : p->IsNamed("tenuto")        ? &pMarks->tenuto
                                                    : nullptr;
        if (pField != nullptr)
            *pField = nPlace;
    }
}

} // namespace

void CMusicXmlImporter::ReadPitch(const CQVXmlElement* pElement, const char* pszStep, const char* pszOctave,
                                  int* pStep, int* pOctave)
{
    *pStep = 0;
    *pOctave = 4;
    for (const CQVXmlElement* p = pElement->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
        if (p->IsNamed(pszStep))
            *pStep = StepOfLetter(p->GetText(), *pStep);
        else if (p->IsNamed(pszOctave))
            *pOctave = ReadNumber(p->GetText());
    }
}

int CMusicXmlImporter::ReadAccidental(const CQVXmlElement* pElement)
{
    const CString& text = pElement->GetText();
    if (text == "sharp" || text == "natural-sharp")
        return 128;
    if (text == "flat" || text == "natural-flat")
        return 32;
    if (text == "natural")
        return 8;
    if (text == "double-sharp" || text == "sharp-sharp")
        return 192;
    if (text == "flat-flat")
        return 48;
    return 0;
}

DWORD CMusicXmlImporter::PitchWord(CMeasure* pReference, int x, int nStep, int nOctave, DWORD nRelation) const
{
    const CClefChunk* pClef = pReference != nullptr ? pReference->GetClefAt(x) : nullptr;
    if (pClef == nullptr)
        return kNoClefPitchWord;
    const int nType = pClef->GetType();
    if (nType == CClefChunk::TYPE_PERCUSSION || nType == CClefChunk::TYPE_TABLATURE) {
        // Percussion notes stand where the display step and octave put them
        // on a staff of that many lines. A tablature clef on a staff of
        // notes has no middle C either: its notes are placed by the same
        // rule (as on a treble staff of five lines), so that they stay on
        // their staff and the export can spell them again.
        static const int kLineShift[] = {0, 2, 4, 2, -1, -2};
        const int nLines = pReference->GetVisibleLineCount();
        const int nShift = nLines >= 1 && nLines <= 5 ? kLineShift[nLines] : 0;
        const DWORD nStaff = nType == CClefChunk::TYPE_PERCUSSION ? kOwnStaff : nRelation;
        return nStaff | DWORD(nStep + 7 * nOctave + 32740 + nShift);
    }
    return nRelation | DWORD(pClef->GetMiddleCPosition() + nStep + 7 * (nOctave - 4));
}

bool CMusicXmlImporter::ReadNote(const CQVXmlElement* pElement, int nPart, int nMeasure, int* pPosition,
                                 CStemChunk** ppStem)
{
    if (!pElement->HasChildren())
        return false;
    PartRecord* pRecord = m_partRecords[size_t(nPart)].get();
    bool bChord = false;
    bool bRest = false;
    bool bGrace = false;
    bool bPitched = false;
    bool bMeasureRest = false;
    bool bRestPlaced = false;
    int nRestStep = 0;
    int nRestOctave = 4;
    // A note or rest the file does not print is hidden (a chord as a whole,
    // as its first note says).
    CString strPrintObject;
    const bool bHidden = pElement->GetAttribute("print-object", &strPrintObject) && strPrintObject == "no";
    int nDuration = 1;
    int nVoice = 1;
    int nStaffNumber = 1;
    int nCode = 0;
    int nDots = 0;
    int nStep = 0;
    int nOctave = 4;
    int nGraceKind = GRACE_APPOGGIATURA;
    int nStemDirection = 0;
    int nAccidental = 0;
    int nHook = -2;
    // The beam lines the note shares with the one before at most, 0 for all.
    int nBeamBreak = 0;
    CBeamChunkData* pBeam = nullptr;
    CString strInstrument;
    Articulations marks;
    // The fermata over (-1) or under (1) the chord or rest, 0 none.
    int nFermata = 0;
    std::vector<LyricRun> lyrics;
    std::vector<const CQVXmlElement*> dynamics;
    std::vector<const CQVXmlElement*> beamElements;
    bool bTuplet = false;
    bool bTupletStop = false;
    int nTupletNumber = 0;
    // The group's number is shown as a ratio ("3:2"), as the file asks.
    bool bTupletRatio = false;
    // show-number="none": the group shows no number; with bracket="no"
    // as well it shows nothing at all.
    bool bTupletNoNumber = false;
    bool bTupletNoBracket = false;
    // The start's placement: 0 none, 1 above, 2 below.
    int nTupletPlacement = 0;
    int nActual = 1;
    int nNormal = 1;
    SlurMark slurs[kSlurNumbers];
    TremoloMark tremolo;
    NoteMarks noteMarks;
    const CQVXmlElement* pNotehead = nullptr;
    bool bTieStart = false;
    bool bTieStop = false;
    // The string (1 the highest) and fret of a tablature note, 0 when not
    // given; the alteration only places a tablature note without them.
    int nTabString = 0;
    int nTabFret = 0;
    int nAlter = 0;
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        if (pChild->IsNamed("chord")) {
            bChord = true;
        } else if (pChild->IsNamed("rest")) {
            bRest = true;
            CString value;
            bMeasureRest = pChild->GetAttribute("measure", &value) && value == "yes";
            // A rest the file places on the staff stands at that step.
            if (FindFirstChild(pChild, "display-step") != nullptr) {
                ReadPitch(pChild, "display-step", "display-octave", &nRestStep, &nRestOctave);
                bRestPlaced = nRestOctave >= 0 && nRestOctave <= kMaxOctave;
            }
        } else if (pChild->IsNamed("duration")) {
            nDuration = ReadDuration(pChild->GetText());
        } else if (pChild->IsNamed("voice")) {
            nVoice = ReadSmallNumber(pChild->GetText());
        } else if (pChild->IsNamed("staff")) {
            nStaffNumber = std::max(ReadSmallNumber(pChild->GetText()), 1);
        } else if (pChild->IsNamed("type")) {
            nCode = NoteTypeCode(pChild->GetText());
        } else if (pChild->IsNamed("dot")) {
            ++nDots;
        } else if (pChild->IsNamed("pitch")) {
            ReadPitch(pChild, "step", "octave", &nStep, &nOctave);
            if (const CQVXmlElement* pAlter = FindLastChild(pChild, "alter"))
                nAlter = ReadSmallNumber(pAlter->GetText());
            bPitched = true;
        } else if (pChild->IsNamed("unpitched")) {
            ReadPitch(pChild, "display-step", "display-octave", &nStep, &nOctave);
            bPitched = true;
        } else if (pChild->IsNamed("grace")) {
            bGrace = true;
            CString slash;
            nGraceKind = pChild->GetAttribute("slash", &slash) && slash == "yes" ? GRACE_ACCIACCATURA
                                                                                 : GRACE_APPOGGIATURA;
        } else if (pChild->IsNamed("stem")) {
            if (pChild->GetText() == "up")
                nStemDirection = -1;
            else if (pChild->GetText() == "down")
                nStemDirection = 1;
        } else if (pChild->IsNamed("accidental")) {
            nAccidental = ReadAccidental(pChild);
        } else if (pChild->IsNamed("beam")) {
            pRecord->bBeamsGiven = true;
            beamElements.push_back(pChild);
        } else if (pChild->IsNamed("notehead")) {
            pNotehead = pChild;
        } else if (pChild->IsNamed("notations")) {
            ReadNotationMarks(pChild, &noteMarks);
            for (const CQVXmlElement* p = pChild->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
                if (p->IsNamed("articulations")) {
                    ReadArticulations(p, &marks);
                } else if (p->IsNamed("fermata")) {
                    CString type;
                    // The shape is the element's text; an empty or unknown
                    // one is the normal fermata.
                    int nShape = FERMATA_NORMAL;
                    for (int i = FERMATA_ANGLED; i <= FERMATA_HALF_CURVE; ++i) {
                        if (p->GetText() == kFermataShapeNames[i])
                            nShape = i;
                    }
                    nFermata = p->GetAttribute("type", &type) && type == "inverted" ? nShape : -nShape;
                } else if (p->IsNamed("slur")) {
                    ReadSlur(p, slurs);
                } else if (p->IsNamed("dynamics")) {
                    dynamics.push_back(p);
                } else if (p->IsNamed("ornaments")) {
                    for (const CQVXmlElement* q = p->GetFirstChild(); q != nullptr; q = q->GetNextSibling()) {
                        if (q->IsNamed("tremolo"))
                            ReadTremolo(q, &tremolo);
                    }
                } else if (p->IsNamed("technical")) {
                    for (const CQVXmlElement* q = p->GetFirstChild(); q != nullptr; q = q->GetNextSibling())
                        ReadFurtherMark(q, &marks);
                    if (const CQVXmlElement* pString = FindLastChild(p, "string"))
                        nTabString = ReadSmallNumber(pString->GetText());
                    if (const CQVXmlElement* pFret = FindLastChild(p, "fret"))
                        nTabFret = ReadSmallNumber(pFret->GetText());
                } else if (p->IsNamed("tuplet")) {
                    bTuplet = true;
                    CString value;
                    if (p->GetAttribute("number", &value))
                        nTupletNumber = ReadSmallNumber(value);
                    if (p->GetAttribute("type", &value) && value == "stop")
                        bTupletStop = true;
                    else if (p->GetAttribute("show-number", &value)) {
                        bTupletRatio = value == "both";
                        bTupletNoNumber = value == "none";
                    }
                    if (p->GetAttribute("bracket", &value))
                        bTupletNoBracket = value == "no";
                    if (!bTupletStop && p->GetAttribute("placement", &value))
                        nTupletPlacement = value == "below" ? 2 : value == "above" ? 1 : 0;
                }
            }
        } else if (pChild->IsNamed("tie")) {
            CString type;
            if (pChild->GetAttribute("type", &type)) {
                bTieStart = bTieStart || type == "start";
                bTieStop = bTieStop || type == "stop";
            }
        } else if (pChild->IsNamed("time-modification")) {
            if (const CQVXmlElement* p = FindLastChild(pChild, "actual-notes"))
                nActual = ReadSmallNumber(p->GetText());
            if (const CQVXmlElement* p = FindLastChild(pChild, "normal-notes"))
                nNormal = ReadSmallNumber(p->GetText());
        } else if (pChild->IsNamed("lyric")) {
            if (nStaffNumber <= kMaxStavesPerPart)
                ReadLyric(pChild, nVoice, &lyrics, CreateStaffEntry(pRecord, nStaffNumber - 1));
        } else if (pChild->IsNamed("instrument")) {
            pChild->GetAttribute("id", &strInstrument);
        }
    }
    // A staff number or octave outside what MusicXML allows is damaged
    // data: the note is skipped, but its time passes, so that the notes
    // after it keep their beats.
    if (nStaffNumber > kMaxStavesPerPart || (bPitched && (nOctave < 0 || nOctave > kMaxOctave))) {
        ++m_nDamagedNotes;
        if (!bChord && !bGrace)
            *pPosition = AddToPosition(*pPosition, nDuration);
        return false;
    }
    // Beams join chords only: a tablature staff shows its rhythm without
    // them.
    if (!IsTablatureEntry(pRecord, nStaffNumber - 1)) {
        const int nBeamKey = nVoice + (bGrace ? 100 : 0);
        bool bPrimary = false;
        for (const CQVXmlElement* pBeamElement : beamElements) {
            bPrimary = ReadBeam(pBeamElement, nBeamKey, CreateStaffEntry(pRecord, nStaffNumber - 1), &pBeam, &nHook)
                       || bPrimary;
            // A secondary line that begins or hooks here does not come from
            // the note before: the lines below it are all that join them.
            CString number;
            const CString& text = pBeamElement->GetText();
            const int nLevel = pBeamElement->GetAttribute("number", &number) ? ReadNumber(number) : 1;
            if (nLevel >= 2 && nLevel <= 6 && text != "continue" && text != "end"
                && (nBeamBreak == 0 || nLevel - 1 < nBeamBreak))
                nBeamBreak = nLevel - 1;
        }
        // A beam joins neighbouring chords of its voice: a note of the voice
        // that no beam takes ends the open one (a file that never ends its
        // beams drew them on over the unbeamed notes).
        if (!bPrimary && !bRest && !bChord)
            m_openBeams.erase(nBeamKey);
    }
    // A rest the file gives no type (or marks as a measure's rest) may
    // be the whole measure's rest, decided once the measure is read.
    const bool bMayFillMeasure = bRest && (nCode == 0 || bMeasureRest) && !bChord && !bGrace;
    if (nCode == 0)
        DurationToType(nDuration, &nCode, &nDots);
    nDots = std::min(nDots, CDurationChunk::kMaxDots);
    // Heads are open from the half note on.
    if (pNotehead != nullptr && !bRest)
        ReadNotehead(pNotehead, nCode <= 3, &noteMarks);
    noteMarks.nBreathPlace = PlaceOf(AddToPosition(*pPosition, nDuration)) - 2;

    const int nEntry = nStaffNumber - 1;
    CMeasure* pNoteMeasure = GetEntryMeasure(nPart, nEntry, nMeasure);
    if (pNoteMeasure == nullptr)
        return false;
    // A note of a tablature staff becomes a fret on a string of a
    // tablature chord; such chords have no beams.
    const bool bTablature = !bRest && pNoteMeasure->IsOnTablatureStaff();
    // A chord note goes with its chord's beam. A beamed note of another
    // staff than its beam's stands in its beam's staff as a cross-staff
    // note, so that the beam's chords share one staff.
    if (bChord && !bRest && !bTablature && *ppStem != nullptr)
        pBeam = dynamic_cast<CBeamChunkData*>((*ppStem)->GetBeam());
    CMeasure* pMeasure = pNoteMeasure;
    if (pBeam != nullptr && !bRest && !bTablature && pBeam->GetStaff() != nullptr
        && pBeam->GetStaff() != pNoteMeasure->GetStaff()) {
        if (CMeasure* pBeamMeasure = pBeam->GetStaff()->GetMeasure(nMeasure))
            pMeasure = pBeamMeasure;
    }
    const int x = PlaceOf(*pPosition);
    // Grace notes stand between a tie's two notes without breaking it.
    if (!bChord && !bGrace)
        AdvanceTies(TieVoiceKey(nStaffNumber, nVoice));

    // The event: grace notes each get one of their own just after the
    // previous time point; other notes share the main event at x.
    CVerticalEventChunk* pEvent = nullptr;
    CDurationChunk* pCurrent = bTablature ? static_cast<CDurationChunk*>(m_pTabStem) : *ppStem;
    const bool bJoinsChord = bChord && !bRest && pCurrent != nullptr;
    if (bJoinsChord) {
        // A chord note sounds with the note before it: it goes to that
        // note's chord and event and makes no event of its own.
        pEvent = pCurrent->GetVerticalEvent();
    } else if (bGrace) {
        const int k = m_nGraceCounter++;
        pEvent = m_pTransaction->InsertVerticalEvent(
            pMeasure, int(std::clamp<int64_t>(int64_t(*pPosition) * m_nStep + 1 + k, 0, INT_MAX / 2)));
        if (pEvent != nullptr)
            pEvent->SetGraceKind(BYTE(nGraceKind));
    } else {
        m_nGraceCounter = 0;
        pEvent = MainEventAt(pMeasure, x);
    }
    // Tablature has two voices, the rhythm above and below the lines.
    const int nSlots = bTablature ? 2 : CVerticalEventChunk::kVoiceSlots;
    const int nSlot = bJoinsChord || pEvent == nullptr
                          ? -1
                          : ChooseSlot(pEvent, SlotOfVoice(pEvent->GetMeasure(), nVoice, nSlots), nSlots);
    if (!bGrace && pEvent != nullptr)
        FillVoiceGap(pEvent->GetMeasure(), nSlot, *pPosition, nDuration);

    int nUsedSlot = -1;
    if (bRest) {
        if (nSlot >= 0) {
            if (CRestChunk* pRest = m_pTransaction->InsertRest(pEvent, nSlot, nCode)) {
                pRest->SetDots(nDots);
                pRest->SetFermata(nFermata);
                nUsedSlot = pRest->GetVoice();
                const CClefChunk* pClef = bRestPlaced ? pMeasure->GetClefAt(pEvent->GetPosition()) : nullptr;
                if (pClef != nullptr && pClef->GetType() != CClefChunk::TYPE_TABLATURE)
                    pRest->SetBasePitchUndoable(
                        m_pTransaction, PitchWord(pMeasure, pEvent->GetPosition(), nRestStep, nRestOctave, kOwnStaff));
                if (bHidden)
                    pRest->SetHidden(true);
                if (bMayFillMeasure)
                    m_measureRests.push_back({pRest, *pPosition, nDuration});
            }
        }
    } else if (bTablature) {
        CTabulatureStemChunk* pTab = m_pTabStem;
        const bool bNewChord = !bJoinsChord && nSlot >= 0;
        if (bNewChord) {
            pTab = m_pTransaction->InsertTabStem(pEvent, nSlot, nCode);
            if (pTab != nullptr)
                pTab->SetDots(nDots);
        }
        if (pTab != nullptr) {
            const int nPitch = bPitched ? MidiPitch(nStep, nAlter, nOctave) : -1;
            InsertTabNote(pTab, nTabString, nTabFret, nPitch);
            if (bNewChord && pTab->GetNotes().empty()) {
                // A chord without a fret to show is no chord.
                pTab->DeleteUndoable(m_pTransaction);
                pTab = nullptr;
            } else {
                if (bNewChord)
                    m_pTabStem = pTab;
                nUsedSlot = pTab->GetVoice();
                pEvent = pTab->GetVerticalEvent();
            }
        }
    } else {
        CStemChunk* pStem = *ppStem;
        if ((!bChord || pStem == nullptr) && nSlot >= 0) {
            pStem = m_pTransaction->InsertStem(pEvent, nSlot, nCode);
            if (pStem != nullptr) {
                pStem->SetDots(nDots);
                if (bHidden)
                    pStem->SetHidden(true);
                // A grace chord has a stem of half the length. Where the file
                // gives no direction the finishing pass chooses it by the
                // engraver's rules, once the measure's voices and the beam's
                // chords are known.
                if (nStemDirection != 0 || bGrace) {
                    int nHeight = std::abs(pStem->GetStemHeight());
                    if (bGrace)
                        nHeight /= 2;
                    pStem->SetStemHeight(nStemDirection > 0 ? -nHeight : nHeight);
                }
                if (nStemDirection != 0)
                    m_fixedStems[pStem] = nStemDirection > 0;
                if (marks.Any()) {
                    ArticulationSet set = pStem->GetArticulations();
                    const auto side = [](int nMark) { return static_cast<signed char>(nMark == 2 ? 1 : -1); };
                    // Marks the file does not place stand at the heads once
                    // the stem's way is known; a strong accent stays above.
                    unsigned unplaced = 0;
                    const auto put = [&](ArticulationSet::Byte mark, int nMark, bool bAtHeads) {
                        if (nMark == 0)
                            return;
                        set[mark] = side(nMark);
                        if (nMark == 1 && bAtHeads)
                            unplaced |= 1u << mark;
                    };
                    put(ArticulationSet::STACCATO, marks.staccato, true);
                    put(ArticulationSet::ACCENT, marks.accent, true);
                    put(ArticulationSet::SOFT_ACCENT, marks.strongAccent, false);
                    put(ArticulationSet::TENUTO, marks.tenuto, true);
                    // The dots' and accents' kin stand at the heads like
                    // them, the string players' marks above; the lines
                    // before and after the heads have no side.
                    for (int i = 0; i < ArticulationSet::kFurtherSize; ++i) {
                        const int nMark = marks.further[size_t(i)];
                        if (nMark == 0)
                            continue;
                        if (i >= ArticulationSet::kFirstLine) {
                            set.further[size_t(i)] = 1;
                            continue;
                        }
                        const int nTimes = i == ArticulationSet::HARMONIC && marks.bArtificialHarmonic ? 2 : 1;
                        set.further[size_t(i)] = static_cast<signed char>(side(nMark) * nTimes);
                        if (nMark == 1 && i < ArticulationSet::HARMONIC)
                            unplaced |= 1u << (kUnplacedFurther + i);
                    }
                    pStem->SetArticulationRecord(set);
                    if (unplaced != 0)
                        m_unplacedMarks[pStem] = unplaced;
                }
                if (nHook >= 0)
                    pStem->SetParam(PARAM_HOOK_RIGHT, nHook);
                if (nBeamBreak > 0)
                    pStem->SetParam(PARAM_BEAM_BREAK, nBeamBreak);
                if (pBeam != nullptr && pBeam->GetStaff() == pMeasure->GetStaff())
                    pBeam->AssociateUndoable(m_pTransaction, pStem);
                *ppStem = pStem;
            }
        }
        if (pStem != nullptr) {
            // Any note of a chord may carry the chord's fermata.
            if (nFermata != 0)
                pStem->SetFermata(nFermata);
            // The note stands on its chord's staff or, for a chord note of
            // another staff, on the staff above or below it.
            CMeasure* pStemMeasure = pStem->GetMeasure();
            if (pStemMeasure == nullptr)
                pStemMeasure = pMeasure;
            CStaff* pStemStaff = pStemMeasure->GetStaff();
            CMeasure* pReference = pNoteMeasure;
            DWORD nRelation = kOwnStaff;
            if (pStemStaff != pNoteMeasure->GetStaff()) {
                const bool bAbove = pNoteMeasure->GetStaff()->GetIndex() < pStemStaff->GetIndex();
                pReference = bAbove ? pStemMeasure->GetMeasureAbove(false) : pStemMeasure->GetMeasureBelow(false);
                nRelation = bAbove ? kStaffAbove : kStaffBelow;
                if (pReference == nullptr) {
                    pReference = pStemMeasure;
                    nRelation = kOwnStaff;
                }
            }
            const int nPlace = pStem->GetEventPosition();
            if (pReference->GetClefAt(nPlace) == nullptr)
                InsertDefaultClef(pReference->GetStaff());
            const DWORD nWord = PitchWord(pReference, nPlace, nStep, nOctave, nRelation);
            const CClefChunk* pClef = pReference->GetClefAt(nPlace);
            if (pClef != nullptr && pClef->GetType() == CClefChunk::TYPE_PERCUSSION) {
                if (!strInstrument.IsEmpty()) {
                    // The drum-set map learns which drum the instrument's
                    // notes at this place play.
                    const auto found = pRecord->unpitchedNotes.find(strInstrument);
                    CDrumSetMap map = pStemStaff->GetDrumSetMap();
                    map.SetNote(pReference->GetVisibleLineCount(), nWord,
                                found != pRecord->unpitchedNotes.end() ? found->second - 1 : -1);
                    pStemStaff->SetDrumSetMap(map);
                }
            } else if (!strInstrument.IsEmpty()) {
                const auto found = pRecord->instruments.find(strInstrument);
                StaffEntry* pEntry = CreateStaffEntry(pRecord, nEntry);
                const int nVoiceSlot = pStem->GetVoice();
                if (found != pRecord->instruments.end() && pEntry != nullptr && nVoiceSlot >= 0
                    && nVoiceSlot < CStaff::kVoices && !pEntry->voiceInstrumentSet[nVoiceSlot]) {
                    ApplyInstrument(pStemStaff, nVoiceSlot, found->second);
                    pEntry->voiceInstrumentSet[nVoiceSlot] = true;
                }
            }
            if (CNoteChunk* pNote = m_pTransaction->InsertNote(pStem, nWord)) {
                pNote->SetAccidentalDirect(BYTE(nAccidental));
                // The file's alteration is the pitch, its accidental only what
                // is printed: without one the key would make the pitch.
                if (nAccidental == 0 && pClef != nullptr && pClef->GetType() != CClefChunk::TYPE_PERCUSSION
                    && pClef->GetType() != CClefChunk::TYPE_TABLATURE)
                    m_unshownAlterations.push_back({pReference, pNote, nPlace, nAlter});
                ApplyTies(pNote, bTieStop, bTieStart, TieVoiceKey(nStaffNumber, nVoice));
                // The other staff draws the note's ledger lines and counts its
                // accidental through the chord's visiting event there, which
                // the direct accidental above never looked up.
                if (nRelation != kOwnStaff && pStem->GetVerticalEvent() != nullptr)
                    pStem->GetVerticalEvent()->EnsureVisitingEvent(nRelation);
                ApplyNoteMarks(noteMarks, pStem, pNote);
            }
            ApplySlurs(slurs, pStem);
            // The beam's line follows the heads of its chords.
            if (auto* pStemBeam = dynamic_cast<CBeamChunkData*>(pStem->GetBeam()))
                pStemBeam->FitPitchesUndoable(m_pTransaction);
            nUsedSlot = pStem->GetVoice();
            pEvent = pStem->GetVerticalEvent();
        }
    }
    // The two chords of a tremolo each last half their written value,
    // which their time-modification doubles. Without that doubling the file
    // plays them at full length and they stay apart; with it, the tremolo
    // halves them itself and only the rest of the ratio is a tuplet's.
    if (nActual < 2 || nActual % 2 != 0) {
        tremolo.bStart = false;
        tremolo.bStop = false;
    }
    if (!bGrace && !bRest && !bTablature) {
        if (ApplyTremolo(tremolo, nUsedSlot >= 0 ? *ppStem : nullptr, TieVoiceKey(nStaffNumber, nVoice),
                         !bJoinsChord))
            nActual /= 2;
    } else if (!bGrace && !bChord) {
        m_openTremolos.erase(TieVoiceKey(nStaffNumber, nVoice));
    }
    if (bTuplet && nUsedSlot >= 0) {
        CTupletChunkData* pTuplet = ApplyTuplet(pEvent, nUsedSlot, nTupletNumber, bTupletStop, nActual, nNormal);
        if (pTuplet != nullptr && nTupletPlacement != 0)
            m_tupletPlacements[pTuplet] = nTupletPlacement == 2;
        if (pTuplet != nullptr && (bTupletRatio || bTupletNoNumber)) {
            CString text;
            if (bTupletRatio)
                text.Format("%i:%i", pTuplet->GetActualNotes(), pTuplet->GetNormalNotes());
            pTuplet->SetRatio(pTuplet->GetActualNotes(), pTuplet->GetNormalNotes(), text);
            // The bracket's style is the document's; a group that shows
            // neither number nor bracket is a hidden tuplet.
            if (bTupletNoNumber && bTupletNoBracket)
                pTuplet->SetHidden(true);
        }
    } else if (nUsedSlot >= 0 && !bJoinsChord && !bGrace)
        ApplyImplicitTuplet(pEvent, nUsedSlot, TieVoiceKey(nStaffNumber, nVoice), nActual, nNormal, nDuration, nCode);
    ApplyLyrics(pEvent, &lyrics, CreateStaffEntry(pRecord, nEntry));
    // Dynamics of the notations stand just before the note's event.
    for (const CQVXmlElement* pDynamics : dynamics) {
        if (pEvent != nullptr)
            ReadDynamics(pDynamics, pEvent->GetMeasure(), pEvent->GetPosition() - 1);
    }
    if (!bChord && !bGrace)
        *pPosition = AddToPosition(*pPosition, nDuration);
    return true;
}

void CMusicXmlImporter::FillVoiceGap(CMeasure* pMeasure, int nSlot, int nPosition, int nDuration)
{
    if (pMeasure == nullptr || nSlot < 0)
        return;
    int& nReached = m_voiceEnds[{pMeasure, nSlot}];
    // A gap longer than its whole measure (a forward of a million divisions)
    // is the file's fault: it is filled to the measure's end at most, not
    // with rest after rest far past the barline.
    int nEnd = nPosition;
    if (const int64_t nMeasure = MeasureDivisions(); int64_t(nPosition) - nReached > nMeasure) {
        nEnd = int(std::clamp<int64_t>(nMeasure, nReached, nPosition));
        ++m_nCutGaps;
    }
    // The longest plain values that fit, one after another; a remainder no
    // value holds exactly (a gap of tuplet notes) is left.
    int p = nReached;
    while (p < nEnd) {
        int nCode = 0;
        int64_t nLength = 0;
        for (int code = 1; code <= 9 && nCode == 0; ++code) {
            const int64_t nWhole = int64_t(m_nDivisions) * 8;
            const int64_t nValue = nWhole >> (code - 1);
            if ((nValue << (code - 1)) == nWhole && nValue <= nEnd - p) {
                nCode = code;
                nLength = nValue;
            }
        }
        CVerticalEventChunk* pEvent = nCode != 0 ? MainEventAt(pMeasure, PlaceOf(p)) : nullptr;
        if (pEvent == nullptr || !pEvent->IsVoiceFree(nSlot))
            break;
        if (CRestChunk* pRest = m_pTransaction->InsertRest(pEvent, nSlot, nCode))
            pRest->SetHidden(true);
        p = int(p + nLength);
    }
    nReached = std::max(nReached, AddToPosition(nPosition, nDuration));
}

void CMusicXmlImporter::InsertTabNote(CTabulatureStemChunk* pTab, int nString, int nFret, int nPitch)
{
    const int nStrings = TabStringCount(pTab->GetMeasure());
    if (nString >= 1 && nString <= nStrings && nFret >= 0 && nFret <= kMaxTabFret) {
        // MusicXML counts strings from the highest, the staff's lines from
        // the lowest.
        CTabulatureNoteChunk* pNote = m_pTransaction->InsertTabNote(pTab, nStrings - nString);
        if (pNote != nullptr)
            pNote->SetParamUndoable(m_pTransaction, CTabulatureNoteChunk::PARAM_FRET, nFret);
        return;
    }
    // Without a string and fret of the staff the note goes where the
    // editor puts a note of its pitch; without a pitch it is lost.
    if (nPitch < 0 || nStrings == 0)
        return;
    CTabulatureNoteChunk* pNote = m_pTransaction->InsertTabNote(pTab, 0);
    if (pNote == nullptr)
        return;
    const DWORD nId = pNote->GetId();
    // The chord's strings are shared out again, which may take the note
    // away when no string is left for it; a pitch no string reaches stays
    // out too instead of sounding another.
    pNote->SetSoundingPitch(nPitch, m_pTransaction);
    for (CTabulatureNoteChunk* pPlaced : pTab->GetNotes()) {
        if (pPlaced->GetId() == nId && pPlaced->GetSoundingPitch(true) != nPitch) {
            pPlaced->DeleteUndoable(m_pTransaction);
            break;
        }
    }
}

void CMusicXmlImporter::InsertDefaultClef(CStaff* pStaff)
{
    // A staff whose music begins before any clef reads as treble, as
    // MusicXML has it; the clef stands at the start of the staff, so that
    // every measure before the file's own first clef takes it.
    CMeasure* pFirst = pStaff != nullptr ? pStaff->GetMeasure(0) : nullptr;
    if (pFirst != nullptr && pFirst->GetClefAt(0) == nullptr) {
        if (CClefChunk* pClef = m_pTransaction->InsertClef(pFirst, 0, m_pTransaction->NewObjectId()))
            pClef->SetType(CClefChunk::TYPE_TREBLE);
    }
}

bool CMusicXmlImporter::IsTablatureEntry(PartRecord* pRecord, int nEntry)
{
    const StaffEntry* pEntry = CreateStaffEntry(pRecord, nEntry);
    return pEntry != nullptr && pEntry->pStaff != nullptr && pEntry->pStaff->IsTablature();
}

bool CMusicXmlImporter::ReadBeam(const CQVXmlElement* pElement, int nKey, StaffEntry* pEntry,
                                 CBeamChunkData** ppBeam, int* pHook)
{
    CString value;
    if (pElement->GetAttribute("number", &value) && ReadNumber(value) != 1) {
        // Secondary levels follow from the note values; they only say on
        // which side a hook stands.
        if (pElement->GetText() == "forward hook")
            *pHook = 1;
        else if (pElement->GetText() == "backward hook")
            *pHook = 0;
        return false;
    }
    const CString& text = pElement->GetText();
    const auto found = m_openBeams.find(nKey);
    CBeamChunkData* pOpen = found != m_openBeams.end() ? found->second : nullptr;
    if (text == "begin") {
        if (pOpen == nullptr && pEntry != nullptr) {
            pOpen = CreateBeamUndoable(m_pTransaction, pEntry->pStaff);
            if (pOpen != nullptr) {
                m_openBeams[nKey] = pOpen;
                m_beams.push_back(pOpen);
            }
        }
        *ppBeam = pOpen;
    } else if (text == "continue") {
        *ppBeam = pOpen;
    } else if (text == "end") {
        *ppBeam = pOpen;
        if (pOpen != nullptr)
            m_openBeams.erase(found);
    }
    return true;
}

bool CMusicXmlImporter::ReadSlur(const CQVXmlElement* pElement, SlurMark* pMarks)
{
    CString value;
    int nIndex = 0;
    if (pElement->GetAttribute("number", &value)) {
        const int nNumber = ReadSmallNumber(value);
        if (nNumber < 1 || nNumber > kSlurNumbers)
            return false;
        nIndex = nNumber - 1;
    }
    SlurMark& mark = pMarks[nIndex];
    bool bStart = false;
    if (pElement->GetAttribute("type", &value)) {
        bStart = value == "start";
        mark.bStart = mark.bStart || bStart;
        mark.bStop = mark.bStop || value == "stop";
        mark.bContinue = mark.bContinue || value == "continue";
    }
    // Only a start's placement shapes a slur; the stop of the slur before
    // it on the same note must not turn the new one over.
    if (bStart && pElement->GetAttribute("placement", &value)) {
        if (value == "above")
            mark.nPlacement = 1;
        else if (value == "below")
            mark.nPlacement = 2;
    }
    // An editorial slur is printed dashed or dotted ("wavy" has no curve of
    // its own and is drawn solid).
    if (bStart && pElement->GetAttribute("line-type", &value)) {
        if (value == "dashed")
            mark.nLineType = CSlurChunkData::LINE_DASHED;
        else if (value == "dotted")
            mark.nLineType = CSlurChunkData::LINE_DOTTED;
    }
    return true;
}

void CMusicXmlImporter::ApplySlurs(const SlurMark* pMarks, CStemChunk* pStem)
{
    CMeasure* pMeasure = pStem->GetMeasure();
    if (pMeasure == nullptr)
        return;
    const int nPlace = pStem->GetEventPosition();
    for (int i = 0; i < kSlurNumbers; ++i) {
        OpenSlur& slot = m_slurSlots[i];
        const SlurMark& mark = pMarks[i];
        // A note that ends one slur and starts the next of the same number
        // ends the old one first.
        if (mark.bStop && slot.pStartMeasure != nullptr) {
            // The slur stands on the staff where it started: the stop is
            // taken there within the same column.
            CMeasure* pEnd = pMeasure;
            CStaff* pStartStaff = slot.pStartMeasure->GetStaff();
            for (int n = 0; pEnd != nullptr && pEnd->GetStaff() != pStartStaff; ++n) {
                if (n > kMaxStavesPerPart * 64) {
                    pEnd = nullptr;
                    break;
                }
                pEnd = pEnd->GetStaff()->GetIndex() < pStartStaff->GetIndex() ? pEnd->GetMeasureBelow(false)
                                                                                : pEnd->GetMeasureAbove(false);
            }
            if (pEnd != nullptr) {
                if (CSlurChunkData* pSlur = CreateSlurUndoable(m_pTransaction, slot.pStartMeasure, slot.nStartPlace,
                                                               pEnd, nPlace + 1)) {
                    pSlur->SetVoice(slot.nVoice);
                    pSlur->SetLineType(CSlurChunkData::LineType(slot.nLineType));
                    pSlur->AfterVoiceChange();
                    // The finishing pass fits the curve once the columns
                    // are spaced; here it only takes its side.
                    pSlur->SetCurveSideUndoable(m_pTransaction, slot.nPlacement != 2);
                    m_slurs.push_back({pStartStaff, pSlur->GetId(), slot.pStartMeasure, slot.pStartStem, pEnd, pStem});
                }
            }
            slot = OpenSlur();
        }
        if (mark.bStart)
            slot = {pStem->GetVoice(), pMeasure, pStem, std::max(nPlace - 1, 0), mark.nPlacement, mark.nLineType};
        else if (mark.bContinue && slot.pStartMeasure != nullptr && slot.nVoice != pStem->GetVoice())
            slot.nVoice = -1;
    }
}

bool CMusicXmlImporter::ReadTremolo(const CQVXmlElement* pElement, TremoloMark* pMark)
{
    CString type = "single";
    pElement->GetAttribute("type", &type);
    const int nStrokes = ReadSmallNumber(pElement->GetText());
    if (nStrokes < 1)
        return false;
    if (type == "single") {
        // The stem takes one to four strokes; more are drawn as four.
        pMark->nSingle = std::min(nStrokes, 4);
        return true;
    }
    if (type != "start" && type != "stop")
        return false;
    (type == "start" ? pMark->bStart : pMark->bStop) = true;
    pMark->nStrokes = std::min(nStrokes, CLongTremoloChunkData::kMaxStrokes);
    return true;
}

bool CMusicXmlImporter::ApplyTremolo(const TremoloMark& mark, CStemChunk* pStem, int nVoiceKey, bool bNewChord)
{
    if (pStem != nullptr && mark.nSingle > 0) {
        ArticulationSet set = pStem->GetArticulations();
        set[ArticulationSet::TREMOLO_STROKES] = static_cast<signed char>(mark.nSingle);
        pStem->SetArticulationRecord(set);
    }
    // A tremolo joins a chord and the next chord of its voice; a chord
    // note adds its marks to its chord.
    auto found = m_openTremolos.find(nVoiceKey);
    if (found != m_openTremolos.end() && bNewChord) {
        if (found->second.pNext == nullptr && pStem != nullptr && pStem != found->second.pFirst) {
            found->second.pNext = pStem;
        } else {
            m_openTremolos.erase(found);
            found = m_openTremolos.end();
        }
    }
    if (pStem == nullptr)
        return false;
    if (mark.bStop && found != m_openTremolos.end() && found->second.pNext == pStem) {
        CStemChunk* pFirst = found->second.pFirst;
        const int nStrokes = found->second.nStrokes;
        m_openTremolos.erase(found);
        if (pFirst->GetBeam() == nullptr && pStem->GetBeam() == nullptr && !pFirst->IsInTremolo()
            && !pStem->IsInTremolo() && pFirst->GetMeasure() != nullptr && pStem->GetMeasure() != nullptr
            && pFirst->GetMeasure()->GetStaff() == pStem->GetMeasure()->GetStaff()) {
            if (CLongTremoloChunkData* pTremolo = m_pTransaction->CreateLongTremolo(pFirst, pStem))
                pTremolo->SetProperty(CLongTremoloChunkData::kPropertyStrokes, nStrokes);
        }
    }
    // A beamed chord keeps its beam and its full length.
    if (mark.bStart && !pStem->IsInTremolo() && pStem->GetBeam() == nullptr) {
        m_openTremolos[nVoiceKey] = {pStem, mark.nStrokes, nullptr};
        return true;
    }
    return pStem->IsInTremolo();
}

void CMusicXmlImporter::ApplyTies(CNoteChunk* pNote, bool bStop, bool bStart, int nVoiceKey)
{
    if (bStop) {
        // The note's own voice first; a tie from another voice (a hand
        // taking over a held note) otherwise.
        const auto matches = [pNote](const PendingTie& tie) {
            return tie.pNote->GetPitchWord() == pNote->GetPitchWord() && tie.pNote->GetStaff() == pNote->GetStaff();
        };
        auto found = std::find_if(m_pendingTies.begin(), m_pendingTies.end(), [&](const PendingTie& tie) {
            return tie.nVoiceKey == nVoiceKey && matches(tie);
        });
        if (found == m_pendingTies.end())
            found = std::find_if(m_pendingTies.begin(), m_pendingTies.end(), matches);
        if (found != m_pendingTies.end()) {
            CNoteChunk* pStart = found->pNote;
            m_pendingTies.erase(found);
            // Bent the way the editor bends a tie of that head.
            pStart->CreateTieAutoUndoable(m_pTransaction, pNote, false);
        }
    }
    // After the stop, so that a note can end one tie and start the next.
    if (bStart)
        m_pendingTies.push_back({pNote, nVoiceKey, false});
}

void CMusicXmlImporter::AdvanceTies(int nVoiceKey)
{
    std::erase_if(m_pendingTies,
                  [nVoiceKey](const PendingTie& tie) { return tie.nVoiceKey == nVoiceKey && tie.bNextChordBegun; });
    for (PendingTie& tie : m_pendingTies) {
        if (tie.nVoiceKey == nVoiceKey)
            tie.bNextChordBegun = true;
    }
}

CTupletChunkData* CMusicXmlImporter::ApplyTuplet(CVerticalEventChunk* pEvent, int nSlot, int nNumber, bool bStop,
                                                 int nActual, int nNormal)
{
    // A ratio of 1:1 changes no length; one outside what a tuplet can be
    // is damaged data.
    if (pEvent == nullptr || (nActual == 1 && nNormal == 1) || nActual < 1 || nNormal < 1
        || nActual > kMaxTupletNumber || nNormal > kMaxTupletNumber)
        return nullptr;
    CMeasure* pMeasure = pEvent->GetMeasure();
    const int x = pEvent->GetPosition();
    auto found = m_openTuplets.find(nNumber);
    CTupletChunkData* pTuplet = found != m_openTuplets.end() ? found->second : nullptr;
    if (pTuplet == nullptr) {
        // A note's time modification is the whole of its tuplets' scaling,
        // while a member of nested tuplets takes each one's ratio in turn:
        // the new tuplet keeps what the tuplets already open in its voice
        // leave (15:4 inside a 3:2 is the 5:2 the engraver numbers "5").
        // An open tuplet of the note's own ratio is one the file left
        // unstopped, not one that holds the note.
        long long nOwnActual = nActual;
        long long nOwnNormal = nNormal;
        bool bNested = false;
        for (const auto& [nOpenNumber, pOpen] : m_openTuplets) {
            const auto* pStart = dynamic_cast<const CMeasureChunk*>(pOpen->GetStart());
            if (pOpen->GetVoice() == nSlot && pStart != nullptr && pStart->GetMeasure() == pMeasure
                && pOpen->HasValidRatio()
                && (pOpen->GetActualNotes() != nActual || pOpen->GetNormalNotes() != nNormal)) {
                nOwnActual *= pOpen->GetNormalNotes();
                nOwnNormal *= pOpen->GetActualNotes();
                bNested = true;
            }
        }
        if (bNested) {
            const long long nCommon = std::gcd(nOwnActual, nOwnNormal);
            nOwnActual /= nCommon;
            nOwnNormal /= nCommon;
            // What the open tuplets already scale needs no tuplet of its own.
            if (nOwnActual == nOwnNormal || nOwnActual > kMaxTupletNumber || nOwnNormal > kMaxTupletNumber)
                return nullptr;
        }
        pTuplet = CreateTupletUndoable(m_pTransaction, pMeasure, std::max(x - 1, 0), pMeasure, x + 1);
        if (pTuplet == nullptr)
            return nullptr;
        // A nested group is numbered by its count alone, as engravers do.
        CString text = FormatTupletText(int(nOwnNormal), int(nOwnActual));
        if (bNested)
            text.Format("%i", int(nOwnActual));
        pTuplet->SetRatio(int(nOwnActual), int(nOwnNormal), text);
        // The group is the notes of the voice that carries it.
        pTuplet->SetVoice(nSlot);
        m_openTuplets[nNumber] = pTuplet;
    } else if (auto* pEnd = dynamic_cast<CMeasureChunk*>(pTuplet->GetEnd())) {
        pEnd->SetPositionUndoable(m_pTransaction, x + 1);
    }
    pTuplet->RebuildMembers();
    if (bStop)
        m_openTuplets.erase(nNumber);
    return pTuplet;
}

void CMusicXmlImporter::ApplyImplicitTuplet(CVerticalEventChunk* pEvent, int nSlot, int nVoiceKey, int nActual,
                                            int nNormal, int nDuration, int nCode)
{
    const int nKey = -1 - nVoiceKey;
    const bool bModified = nActual != nNormal && nActual >= 1 && nNormal >= 1;
    const auto open = m_implicitTuplets.find(nKey);
    if (!bModified || (open != m_implicitTuplets.end()
                       && (open->second.nActual != nActual || open->second.nNormal != nNormal))) {
        // A note of another length ends the voice's group where it stands.
        if (open != m_implicitTuplets.end()) {
            m_implicitTuplets.erase(open);
            m_openTuplets.erase(nKey);
        }
        if (!bModified)
            return;
    }
    // The notes of a tuplet the file opened with its element belong to it.
    for (const auto& [nNumber, pOpen] : m_openTuplets) {
        const auto* pStart = dynamic_cast<const CMeasureChunk*>(pOpen->GetStart());
        if (nNumber >= 0 && pOpen->GetVoice() == nSlot && pStart != nullptr
            && pStart->GetMeasure() == pEvent->GetMeasure())
            return;
    }
    ImplicitTuplet& group = m_implicitTuplets[nKey];
    if (group.nNeeded == 0) {
        // The group holds the normal number of notes of the type, played
        // as the actual number: three eighths of a triplet last two.
        const int64_t nWhole = int64_t(m_nDivisions) * 8;
        const int64_t nPlain = nCode >= 1 && nCode <= 9 ? nWhole >> (nCode - 1) : 0;
        group = {nActual, nNormal, 0, nPlain * nNormal};
    }
    group.nFilled += nDuration;
    const bool bStop = group.nFilled >= group.nNeeded;
    const bool bNew = m_openTuplets.find(nKey) == m_openTuplets.end();
    CTupletChunkData* pTuplet = ApplyTuplet(pEvent, nSlot, nKey, bStop, nActual, nNormal);
    if (pTuplet != nullptr && bNew)
        pTuplet->SetHidden(true);
    if (bStop || pTuplet == nullptr)
        m_implicitTuplets.erase(nKey);
}

} // namespace qv
