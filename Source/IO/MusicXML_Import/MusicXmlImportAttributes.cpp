// The readers of a measure's attributes (divisions, keys, time signatures,
// staves, clefs, staff details, transposition) and of its barlines.
#include "IO/MusicXML_Import/MusicXmlElements.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXmlExporter.h"
#include "MIDI/MidiInstrument.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/Jump.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/PlayOrder.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/TabNote.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace qv {

using namespace musicxml;

namespace {

// The largest key signature and transposition the import takes from a file.
constexpr int kMaxFifths = 7;
constexpr int kMaxTransposition = 48;
constexpr int kMaxStaffLines = 16;
constexpr int kMaxRepeatCount = 255;
constexpr int kMaxMultiRest = 9999;

// Clef kinds by sign, line and octave change (the clef's small 8 above or
// below); 0 for a clef the score has none for.
int ClefKind(const CString& strSign, int nLine, int nOctaveChange)
{
    if (strSign == "percussion")
        return CClefChunk::TYPE_PERCUSSION;
    if (strSign == "TAB")
        return CClefChunk::TYPE_TABLATURE;
    // Treble and bass clefs with an 8 above or below, or a 15 (two
    // octaves); three octaves the score has no clef for: the 15 clef keeps
    // the notes' pitches and leaves them an octave off the staff.
    const int octave = std::clamp(nOctaveChange, -2, 2);
    const int twoOctaves = std::abs(octave) == 2 ? int(CClefChunk::TWO_OCTAVES) : 0;
    // The clefs on other lines have no octave forms: their figure is left
    // out and the notes keep their pitch.
    if (strSign == "G") {
        if (nLine == 1)
            return CClefChunk::TYPE_G_LINE_1;
        return nLine == 2 ? (octave > 0   ? CClefChunk::TYPE_TREBLE_8_ABOVE | twoOctaves
                             : octave < 0 ? CClefChunk::TYPE_TREBLE_8_BELOW | twoOctaves
                                          : int(CClefChunk::TYPE_TREBLE))
                          : 0;
    }
    if (strSign == "F") {
        if (nLine == 3)
            return CClefChunk::TYPE_F_LINE_3;
        if (nLine == 5)
            return CClefChunk::TYPE_F_LINE_5;
        return nLine == 4 ? (octave > 0   ? CClefChunk::TYPE_BASS_8_ABOVE | twoOctaves
                             : octave < 0 ? CClefChunk::TYPE_BASS_8_BELOW | twoOctaves
                                          : int(CClefChunk::TYPE_BASS))
                          : 0;
    }
    if (strSign == "C") {
        switch (nLine) {
        case 1: return CClefChunk::TYPE_C_LINE_1;
        case 2: return 3;
        case 3: return 4;
        case 4: return 5;
        case 5: return CClefChunk::TYPE_C_LINE_5;
        default: return 0;
        }
    }
    return 0;
}

// Bar styles that change a barline's kind.
enum BarStyle { BAR_OTHER = 0, BAR_LIGHT_LIGHT = 4, BAR_LIGHT_HEAVY = 5, BAR_HEAVY_LIGHT = 6, BAR_HEAVY_HEAVY = 7 };

int BarStyleCode(const CString& strStyle, int nPrevious)
{
    static const char* const kStyles[] = {"regular", "dotted", "dashed", "heavy", "light-light",
                                          "light-heavy", "heavy-light", "heavy-heavy", "none"};
    for (int i = 0; i < int(std::size(kStyles)); ++i) {
        if (strStyle == kStyles[i])
            return i;
    }
    return nPrevious;
}

// The passes an ending's number text names ("1", "1, 2", "1,2" or "1 2"):
// bit k for pass k + 1; the score keeps endings for eight passes.
int EndingPassBits(const CString& strNumbers)
{
    int bits = 0;
    const char* p = strNumbers.GetString();
    while (*p != 0) {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        int nPass = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            nPass = std::min(nPass * 10 + (*p - '0'), 1000);
        if (nPass >= 1 && nPass <= 8)
            bits |= int(1u << (nPass - 1));
    }
    return bits;
}

// The sum of a beats text such as "3+2" (a single number reads as
// itself); 0 for a text that is no sum of numbers.
int64_t SumOfBeats(const CString& strText)
{
    int64_t sum = 0;
    const char* p = strText.GetString();
    for (;;) {
        const int nTerm = ReadNumber(p);
        if (nTerm <= 0)
            return 0;
        sum += nTerm;
        p = std::strchr(p, '+');
        if (p == nullptr || sum > INT_MAX)
            return sum > INT_MAX ? 0 : sum;
        ++p;
    }
}

} // namespace

void CMusicXmlImporter::CompositeMeter(const CQVXmlElement* pElement, int* pBeats, int* pBeatType)
{
    // The score holds one meter a measure: a composite one, such as 3+2/8
    // or 3+2/8 + 3/4, is the sum of its parts over their common beat type
    // (5/8, 11/8), which counts the measure as the file does.
    int64_t nNumerator = 0;
    int64_t nDenominator = 0;
    bool bAny = false;
    const CQVXmlElement* pBeatsText = nullptr;
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        if (pChild->IsNamed("beats")) {
            pBeatsText = pChild;
            continue;
        }
        if (!pChild->IsNamed("beat-type") || pBeatsText == nullptr)
            continue;
        const int64_t nSum = SumOfBeats(pBeatsText->GetText());
        const int nType = ReadNumber(pChild->GetText());
        pBeatsText = nullptr;
        // A part that cannot be read makes no meter the score counts with.
        if (nSum <= 0 || nType <= 0) {
            *pBeats = 0;
            return;
        }
        if (!bAny) {
            nNumerator = nSum;
            nDenominator = nType;
            bAny = true;
            continue;
        }
        const int64_t nCommon = std::lcm(nDenominator, int64_t(nType));
        if (nCommon > INT_MAX) {
            *pBeats = 0;
            return;
        }
        nNumerator = nNumerator * (nCommon / nDenominator) + nSum * (nCommon / nType);
        nDenominator = nCommon;
        if (nNumerator > INT_MAX) {
            *pBeats = 0;
            return;
        }
    }
    if (bAny) {
        *pBeats = int(nNumerator);
        *pBeatType = int(nDenominator);
        return;
    }
    // Only one of the two: the other keeps 4.
    if (const CQVXmlElement* pOnly = FindLastChild(pElement, "beats"))
        *pBeats = int(std::min<int64_t>(SumOfBeats(pOnly->GetText()), INT_MAX));
    if (const CQVXmlElement* pOnly = FindLastChild(pElement, "beat-type"))
        *pBeatType = ReadNumber(pOnly->GetText());
}

bool CMusicXmlImporter::ReadAttributes(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition)
{
    // Tunings reach the tablature clefs once every clef of the element is in.
    std::vector<const CQVXmlElement*> tunings;
    m_bStaffKeys = false;
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        if (pChild->IsNamed("divisions")) {
            const int value = ReadNumber(pChild->GetText());
            // Below 1 the rest of the attributes is not read.
            if (value < 1)
                return false;
            if (value <= kMaxDivisions) {
                m_nDivisions = value;
                RecomputeStep();
            }
        } else if (pChild->IsNamed("key")) {
            ReadKey(pChild, nPart, nMeasure, nPosition);
        } else if (pChild->IsNamed("time")) {
            ReadTime(pChild, nPart, nMeasure);
        } else if (pChild->IsNamed("staves")) {
            ReadStaves(pChild, nPart, nMeasure);
        } else if (pChild->IsNamed("clef")) {
            ReadClef(pChild, nPart, nMeasure, nPosition);
        } else if (pChild->IsNamed("staff-details")) {
            CString value;
            if (pChild->GetAttribute("print-object", &value)) {
                if (value == "no")
                    m_bPrintObject = false;
                else if (value == "yes")
                    m_bPrintObject = true;
            }
            if (const CQVXmlElement* pLines = FindLastChild(pChild, "staff-lines")) {
                const int nLines = ReadNumber(pLines->GetText());
                if (nLines >= 0 && nLines <= kMaxStaffLines)
                    m_nStaffLines = nLines;
            }
            if (FindFirstChild(pChild, "staff-tuning") != nullptr)
                tunings.push_back(pChild);
        } else if (pChild->IsNamed("transpose")) {
            ReadTranspose(pChild, nPart);
        } else if (pChild->IsNamed("measure-style")) {
            // A run of bars rest shown as one; the run is made when the
            // whole score is in (MakeMultiRests).
            if (const CQVXmlElement* pRest = FindLastChild(pChild, "multiple-rest")) {
                const int nCount = std::min(ReadNumber(pRest->GetText()), kMaxMultiRest);
                if (nCount >= 2)
                    m_multiRests[nMeasure] = std::max(m_multiRests[nMeasure], nCount);
            }
        }
    }
    for (const CQVXmlElement* pDetails : tunings)
        ReadStaffTuning(pDetails, nPart, nMeasure, nPosition);
    return true;
}

bool CMusicXmlImporter::ReadStaffTuning(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition)
{
    CString value;
    const int nNumber = pElement->GetAttribute("number", &value) ? ReadSmallNumber(value) : 1;
    if (nNumber < 1 || nNumber > kMaxStavesPerPart)
        return false;
    CMeasure* pMeasure = GetEntryMeasure(nPart, nNumber - 1, nMeasure);
    CClefChunk* pClef = pMeasure != nullptr ? pMeasure->GetClefAt(ClefPlaceOf(nPosition)) : nullptr;
    if (pClef == nullptr || pClef->GetType() != CClefChunk::TYPE_TABLATURE)
        return false;
    for (const CQVXmlElement* pTuning = pElement->GetFirstChild(); pTuning != nullptr;
         pTuning = pTuning->GetNextSibling()) {
        if (!pTuning->IsNamed("staff-tuning"))
            continue;
        // Line 1 is the lowest string, as the staff counts them.
        const int nLine = pTuning->GetAttribute("line", &value) ? ReadSmallNumber(value) : 0;
        const CQVXmlElement* pStep = FindLastChild(pTuning, "tuning-step");
        const CQVXmlElement* pOctave = FindLastChild(pTuning, "tuning-octave");
        const CQVXmlElement* pAlter = FindLastChild(pTuning, "tuning-alter");
        const int nStep = pStep != nullptr ? StepOfLetter(pStep->GetText(), -1) : -1;
        const int nOctave = pOctave != nullptr ? ReadSmallNumber(pOctave->GetText()) : -1;
        const int nAlter = pAlter != nullptr ? ReadSmallNumber(pAlter->GetText()) : 0;
        if (nLine < 1 || nLine > kMaxTabStrings || nStep < 0 || nOctave < 0 || nOctave > 9 || std::abs(nAlter) > 2)
            continue;
        // MusicXML tunes a string to the pitch it sounds; the staff keeps
        // the pitch its frets are written at, an octave higher, as guitar
        // and bass music is written.
        const int nPitch = MidiPitch(nStep, nAlter, nOctave) + 12;
        if (nPitch <= 127)
            pClef->SetTabStringPitchUndoable(m_pTransaction, nLine - 1, nPitch);
    }
    return true;
}

bool CMusicXmlImporter::ReadKey(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition)
{
    if (!pElement->HasChildren())
        return false;
    const CQVXmlElement* pFifths = FindLastChild(pElement, "fifths");
    // A key of its own steps and alterations (or beyond seven) the score's
    // keys cannot show; the notes keep the pitches the file gives them.
    if (pFifths == nullptr && FindFirstChild(pElement, "key-step") != nullptr) {
        NoteNotImported("non-traditional key signature (its notes keep their pitches)",
                        "non-traditional key signatures (their notes keep their pitches)");
        return false;
    }
    const int nFifths = pFifths != nullptr ? ReadSmallNumber(pFifths->GetText()) : 0;
    int nMode = CKeySignatureChunk::MODE_UNNAMED;
    if (const CQVXmlElement* pMode = FindLastChild(pElement, "mode")) {
        for (int mode = 1; mode < CKeySignatureChunk::kModeCount; ++mode) {
            if (pMode->GetText() == MusicXmlModeName(mode))
                nMode = mode;
        }
    }
    if (std::abs(nFifths) > kMaxFifths) {
        NoteNotImported("key signature beyond seven sharps or flats (its notes keep their pitches)",
                        "key signatures beyond seven sharps or flats (their notes keep their pitches)");
        return false;
    }
    // A key numbered for one staff (a piano's hands in different keys) is
    // that staff's alone; without a number it is every staff's.
    CString value;
    const bool bNumbered = pElement->GetAttribute("number", &value);
    const int nNumber = bNumbered ? ReadSmallNumber(value) : 0;
    if (bNumbered && (nNumber < 1 || nNumber > kMaxStavesPerPart))
        return false;
    m_bStaffKeys = m_bStaffKeys || bNumbered;
    PartRecord* pRecord = m_partRecords[size_t(nPart)].get();
    if (bNumbered)
        CreateStaffEntry(pRecord, nNumber - 1);
    for (int i = bNumbered ? nNumber - 1 : 0; i < (bNumbered ? nNumber : int(pRecord->staves.size())); ++i) {
        StaffEntry* pEntry = CreateStaffEntry(pRecord, i);
        // A measure holds one key, from its start: a change inside the
        // measure holds from the next measure on (the notes keep their
        // written steps either way).
        if (nPosition > 0) {
            if (i == (bNumbered ? nNumber - 1 : 0))
                NoteNotImported("key change inside a measure (it holds from the next measure)",
                                "key changes inside measures (they hold from the next measure)");
            pEntry->nPendingFifths = nFifths;
            pEntry->nPendingMode = nMode;
            continue;
        }
        pEntry->nPendingFifths = kNoPendingKey;
        InsertKey(pEntry->pStaff->GetMeasure(nMeasure), nFifths, nMode);
    }
    return true;
}

void CMusicXmlImporter::InsertKey(CMeasure* pMeasure, int nFifths, int nMode)
{
    if (pMeasure == nullptr)
        return;
    CKeySignatureChunk* pKey = m_pTransaction->InsertKeySignature(m_pTransaction->NewObjectId(), pMeasure);
    if (pKey == nullptr)
        return;
    pKey->Set(std::abs(nFifths), nFifths > 0 ? CKeySignatureChunk::KIND_SHARPS : CKeySignatureChunk::KIND_FLATS, true);
    pKey->SetMode(nMode);
}

void CMusicXmlImporter::ApplyPendingKeys(int nPart, int nMeasure)
{
    for (const auto& pEntry : m_partRecords[size_t(nPart)]->staves) {
        if (pEntry != nullptr && pEntry->nPendingFifths != kNoPendingKey) {
            InsertKey(pEntry->pStaff->GetMeasure(nMeasure), pEntry->nPendingFifths, pEntry->nPendingMode);
            pEntry->nPendingFifths = kNoPendingKey;
        }
    }
}

bool CMusicXmlImporter::ReadTime(const CQVXmlElement* pElement, int nPart, int nMeasure)
{
    if (!pElement->HasChildren())
        return false;
    // Senza misura has no meter: the measures count as 4/4 and no
    // signature is shown.
    const bool bSenzaMisura = FindFirstChild(pElement, "senza-misura") != nullptr;
    int nBeats = 4;
    int nBeatType = 4;
    CompositeMeter(pElement, &nBeats, &nBeatType);
    // The symbol forms: common time is 4/4 and alla breve 2/2 as written.
    CString strSymbol;
    pElement->GetAttribute("symbol", &strSymbol);
    int nShownType = nBeatType;
    if ((strSymbol == "common" && nBeats == 4 && nBeatType == 4) || (strSymbol == "cut" && nBeats == 2 && nBeatType == 2))
        nShownType = 0;

    CMeasure* pMeasure = GetEntryMeasure(nPart, 0, nMeasure);
    CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    // A second part that repeats the time of the column adds nothing; a
    // meter the score cannot count with is not set.
    if (pSystem != nullptr && (pSystem->GetTimeSignature() == nullptr || !pSystem->OwnsTimeSignature())
        && CTimeSignatureChunk::IsValidMeter(nBeats, nBeatType)) {
        if (CTimeSignatureChunk* pTime = m_pTransaction->InsertTimeSignature(pSystem, m_pTransaction->NewObjectId())) {
            pTime->Set(nBeats, nShownType, true);
            if (bSenzaMisura || strSymbol == "none")
                pTime->SetHidden(true);
            else if (nShownType != 0)
                pTime->SetCompositeTerms(CompositeTerms(pElement));
        }
    }
    m_nBeats = nBeats;
    m_nBeatType = nBeatType;
    RecomputeStep();
    return true;
}

CTimeSignatureChunk::CompositeTerms CMusicXmlImporter::CompositeTerms(const CQVXmlElement* pElement)
{
    // The fractions as written, kept only when the meter is written as more
    // than one plain fraction (3+2/8, or 3/8 + 2/8 + 3/4).
    CTimeSignatureChunk::CompositeTerms terms;
    const CQVXmlElement* pBeats = nullptr;
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        if (pChild->IsNamed("beats")) {
            pBeats = pChild;
        } else if (pChild->IsNamed("beat-type") && pBeats != nullptr) {
            std::string beats;
            for (const char* p = pBeats->GetText().GetString(); *p != 0; ++p) {
                if ((*p >= '0' && *p <= '9') || *p == '+')
                    beats += *p;
            }
            const int nType = ReadNumber(pChild->GetText());
            if (beats.empty() || beats.size() > 16 || nType <= 0)
                return {};
            terms.emplace_back(beats, nType);
            pBeats = nullptr;
        }
    }
    const bool bComposite = terms.size() > 1 || (terms.size() == 1 && terms[0].first.find('+') != std::string::npos);
    return bComposite && terms.size() <= 8 ? terms : CTimeSignatureChunk::CompositeTerms();
}

bool CMusicXmlImporter::ReadStaves(const CQVXmlElement* pElement, int nPart, int nMeasure)
{
    const int nStaves = std::clamp(ReadNumber(pElement->GetText()), 1, kMaxStavesPerPart);
    for (int i = 0; i < nStaves; ++i) {
        if (CMeasure* pMeasure = GetEntryMeasure(nPart, i, nMeasure))
            pMeasure->SetVisible(true);
    }
    // The key read for the first staff (key comes before staves) reaches
    // the staves made just now, unless the keys were given staff by staff.
    CMeasure* pFirst = GetEntryMeasure(nPart, 0, nMeasure);
    if (!m_bStaffKeys && pFirst != nullptr && pFirst->OwnsKeySignature() && pFirst->GetKeySignature() != nullptr) {
        const CKeySignatureChunk* pKey = pFirst->GetKeySignature();
        PartRecord* pRecord = m_partRecords[size_t(nPart)].get();
        for (int i = 1; i < int(pRecord->staves.size()); ++i) {
            CMeasure* pMeasure = GetEntryMeasure(nPart, i, nMeasure);
            CKeySignatureChunk* pCopy = m_pTransaction->InsertKeySignature(m_pTransaction->NewObjectId(), pMeasure);
            if (pCopy != nullptr) {
                pCopy->Set(pKey->GetAccidentalCount(), pKey->GetAccidentalKind(), true);
                pCopy->SetMode(pKey->GetMode());
            }
        }
    }
    return true;
}

bool CMusicXmlImporter::ReadClef(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition)
{
    if (!pElement->HasChildren())
        return false;
    CString value;
    const int nNumber = pElement->GetAttribute("number", &value) ? ReadSmallNumber(value) : 1;
    const CQVXmlElement* pSign = FindLastChild(pElement, "sign");
    const CQVXmlElement* pLine = FindLastChild(pElement, "line");
    const CQVXmlElement* pOctave = FindLastChild(pElement, "clef-octave-change");
    const int nKind = ClefKind(pSign != nullptr ? pSign->GetText() : CString("G"),
                               pLine != nullptr ? ReadNumber(pLine->GetText()) : 2,
                               pOctave != nullptr ? ReadSmallNumber(pOctave->GetText()) : 0);
    if (nKind == 0 || nNumber > kMaxStavesPerPart)
        return false;
    CMeasure* pMeasure = GetEntryMeasure(nPart, std::max(nNumber - 1, 0), nMeasure);
    CClefChunk* pClef = m_pTransaction->InsertClef(pMeasure, ClefPlaceOf(nPosition), m_pTransaction->NewObjectId());
    if (pClef == nullptr)
        return false;
    pClef->SetType(nKind);
    return true;
}

bool CMusicXmlImporter::ReadTranspose(const CQVXmlElement* pElement, int nPart)
{
    const CQVXmlElement* pChromatic = FindFirstChild(pElement, "chromatic");
    if (pChromatic == nullptr || pChromatic->GetText().IsEmpty())
        return false;
    int nSemitones = ReadSmallNumber(pChromatic->GetText());
    // The octaves stand apart from the chromatic steps: a guitar's -12 is
    // chromatic 0 and one octave down.
    if (const CQVXmlElement* pOctaves = FindFirstChild(pElement, "octave-change"))
        nSemitones += 12 * ReadSmallNumber(pOctaves->GetText());
    if (std::abs(nSemitones) > kMaxTransposition)
        return false;
    // The staff it names, else the first staff of the part.
    CString value;
    const int nNumber = pElement->GetAttribute("number", &value) ? ReadSmallNumber(value) : 1;
    if (nNumber < 1 || nNumber > kMaxStavesPerPart)
        return false;
    StaffEntry* pEntry = CreateStaffEntry(m_partRecords[size_t(nPart)].get(), nNumber - 1);
    for (int slot = 0; slot < CStaff::kVoices; ++slot) {
        if (CMidiInstrument* pInstrument = pEntry->pStaff->GetVoiceInstrument(slot))
            pInstrument->SetTransposition(nSemitones);
    }
    return true;
}

bool CMusicXmlImporter::ReadBarline(const CQVXmlElement* pElement, int, int nMeasure)
{
    CString strLocation = "right";
    pElement->GetAttribute("location", &strLocation);
    const bool bRight = strLocation == "right";
    if (!bRight && strLocation != "left")
        return false;
    if (!pElement->HasChildren())
        return false;
    int nStyle = 0;
    bool bBackward = false;
    bool bForward = false;
    // How often the repeated section is played, when the file says.
    int nTimes = 0;
    // The passes of an ending that starts here (bit k for pass k + 1), and
    // whether one ends here.
    int nEndingStarts = 0;
    bool bEndingStops = false;
    // The ending stops without a closing hook.
    bool bEndingOpen = false;
    std::vector<int> jumps;
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        if (pChild->IsNamed("ending")) {
            CString type;
            CString numbers;
            pChild->GetAttribute("type", &type);
            pChild->GetAttribute("number", &numbers);
            if (type == "start")
                nEndingStarts |= EndingPassBits(numbers);
            else if (type == "stop" || type == "discontinue")
                bEndingStops = true;
            bEndingOpen = bEndingOpen || type == "discontinue";
        } else if (pChild->IsNamed("bar-style")) {
            nStyle = BarStyleCode(pChild->GetText(), nStyle);
        } else if (pChild->IsNamed("repeat")) {
            CString value;
            if (pChild->GetAttribute("direction", &value)) {
                bBackward = bBackward || value == "backward";
                bForward = bForward || value == "forward";
            }
            if (pChild->GetAttribute("times", &value) && ReadNumber(value) >= 1)
                nTimes = std::min(ReadNumber(value), kMaxRepeatCount);
        } else if (pChild->IsNamed("segno")) {
            jumps.push_back(CJumpChunk::TYPE_SEGNO);
        } else if (pChild->IsNamed("coda")) {
            jumps.push_back(CJumpChunk::TYPE_CODA);
        }
    }
    CSystem* pSystem = m_pPart->GetSystemManager()->GetSystem(nMeasure);
    CBarlineChunk* pBarline =
        pSystem == nullptr ? nullptr : (bRight ? pSystem->GetRightBarline() : pSystem->GetLeftBarline());
    if (pBarline == nullptr)
        return false;
    // One barline stands between two columns: a right repeat end and the
    // next measure's left repeat start meet in it.
    const int k = pBarline->GetType();
    int nKind = k;
    switch (nStyle) {
    case BAR_LIGHT_LIGHT:
    case BAR_HEAVY_HEAVY:
        if (k == CBarlineChunk::TYPE_SINGLE)
            nKind = CBarlineChunk::TYPE_DOUBLE;
        break;
    case BAR_LIGHT_HEAVY:
        if (bBackward) {
            if (k == CBarlineChunk::TYPE_SINGLE)
                nKind = CBarlineChunk::TYPE_REPEAT_END;
            else if (k == CBarlineChunk::TYPE_REPEAT_START)
                nKind = CBarlineChunk::TYPE_REPEAT_BOTH;
        } else if (k == CBarlineChunk::TYPE_SINGLE) {
            nKind = CBarlineChunk::TYPE_FINAL;
        }
        break;
    case BAR_HEAVY_LIGHT:
        if (!bForward)
            break;
        switch (k) {
        case CBarlineChunk::TYPE_SINGLE: nKind = CBarlineChunk::TYPE_REPEAT_START; break;
        case CBarlineChunk::TYPE_DOUBLE: nKind = CBarlineChunk::TYPE_DOUBLE_REPEAT_START; break;
        case CBarlineChunk::TYPE_FINAL: nKind = CBarlineChunk::TYPE_FINAL_REPEAT_START; break;
        case CBarlineChunk::TYPE_REPEAT_END: nKind = CBarlineChunk::TYPE_REPEAT_BOTH; break;
        default: break;
        }
        // A second part's forward repeat without a count leaves the count
        // the first part's backward repeat gave.
        if (nTimes > 0)
            pBarline->SetParam(CBarlineChunk::PARAM_REPEAT_COUNT, nTimes);
        break;
    default:
        break;
    }
    pBarline->SetParam(CBarlineChunk::PARAM_TYPE, nKind);
    // The count of a backward repeat belongs to the section it closes, kept
    // at the barline that opens the section.
    if (bRight && bBackward && nTimes > 0 &&
        (nKind == CBarlineChunk::TYPE_REPEAT_END || nKind == CBarlineChunk::TYPE_REPEAT_BOTH)) {
        if (CBarlineChunk* pOpening = SectionOpeningBarline(pSystem))
            pOpening->SetParam(CBarlineChunk::PARAM_REPEAT_COUNT, nTimes);
    }
    // The file's own bar style stays: the editor's rule that turns a closed
    // ending's barline into a repeat or final barline is not applied.
    if (nEndingStarts != 0)
        pBarline->SetEndingNumbers(pBarline->GetEndingNumbers() | nEndingStarts);
    if (bEndingStops && bEndingOpen)
        pBarline->SetEndingLeftOpen();
    else if (bEndingStops)
        pBarline->SetEndingStops(true);
    for (const int nType : jumps)
        AttachJumpSign(pBarline, nType);
    return true;
}

bool CMusicXmlImporter::IsRestOnlyColumn(const CSystem* pSystem, bool bSignatures)
{
    for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
        const CMeasure* pMeasure = pSystem->GetMeasure(i);
        if (pMeasure == nullptr)
            continue;
        for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            if (bSignatures && (pChunk->GetTag() == TAG_CLEF || pChunk->GetTag() == TAG_KEY_SIGNATURE))
                continue;
            if (pChunk->GetTag() != TAG_VERTICAL_EVENT
                || static_cast<const CVerticalEventChunk*>(pChunk)->CountNotes() > 0)
                return false;
        }
    }
    return true;
}

void CMusicXmlImporter::MakeMultiRests()
{
    CSystemManager* pManager = m_pPart->GetSystemManager();
    // From the last run back, so that the columns of earlier runs keep
    // their indices.
    for (auto it = m_multiRests.rbegin(); it != m_multiRests.rend(); ++it) {
        const int nStart = it->first;
        CSystem* pFirst = pManager->GetSystem(nStart);
        if (pFirst == nullptr || pFirst->GetMultiRest() != 0 || !IsRestOnlyColumn(pFirst, true))
            continue;
        // The run stops before a bar where something happens: a new time
        // or key, a barline other than a plain one (a double bar, a repeat,
        // an ending, a sign), a text or any other mark, a note.
        int nCount = 1;
        while (nCount < it->second) {
            const CSystem* pNext = pManager->GetSystem(nStart + nCount);
            const CBarlineChunk* pBarline = pNext != nullptr ? pNext->GetLeftBarline() : nullptr;
            if (pNext == nullptr || pBarline == nullptr || pNext->OwnsTimeSignature()
                || pBarline->GetType() != CBarlineChunk::TYPE_SINGLE || pBarline->GetEndingNumbers() != 0
                || pBarline->GetEndingStops() || !pBarline->GetJumps().empty() || !IsRestOnlyColumn(pNext, false)
                || m_multiRests.count(nStart + nCount) != 0)
                break;
            bool bKey = false;
            for (int i = 0; i < pNext->GetMeasureCount() && !bKey; ++i)
                bKey = pNext->GetMeasure(i) != nullptr && pNext->GetMeasure(i)->OwnsKeySignature();
            if (bKey)
                break;
            ++nCount;
        }
        if (nCount < 2)
            continue;
        for (int k = nCount - 1; k >= 1; --k) {
            if (CSystem* pAbsorbed = pManager->GetSystem(nStart + k))
                pAbsorbed->DeleteUndoable(m_pTransaction);
        }
        pFirst->SetMultiRestUndoable(m_pTransaction, nCount);
        RenewStep();
    }
    m_multiRests.clear();
}

} // namespace qv
