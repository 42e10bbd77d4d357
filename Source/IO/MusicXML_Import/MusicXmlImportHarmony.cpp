// The reader of harmony elements: a chord symbol from the root, kind, bass,
// degrees and fretboard frame, placed at its position in a staff of the
// MusicXML part; symbols that land on one place are spread back toward the
// time point before them.
#include "IO/MusicXML_Import/MusicXmlElements.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "Score/ChordNameAnalysis.h"
#include "Score/GuitarChord.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace qv {

using namespace musicxml;

namespace {

// The longest suffix a chord symbol holds.
constexpr size_t kMaxSuffix = CGuitarChunkData::kAugmentationWidth - 1;

// A step letter C .. B as 1 .. 7, else 0.
int StepNumber(const CString& strText)
{
    static const char kSteps[] = "CDEFGAB";
    // An empty text or a longer one such as "C#" is no step, so an alteration cannot slip in with
    // the letter.
    if (strText.GetLength() != 1)
        return 0;
    // strchr also matches the terminating null, which is why the result is tested for '\0' too.
    // "C" is found at offset 0 and gives 1, "B" at offset 6 gives 7.
    const char* pFound = std::strchr(kSteps, strText.GetString()[0]);
    return pFound != nullptr && *pFound != '\0' ? int(pFound - kSteps) + 1 : 0;
}

// A root or bass: the first child names the step (a text outside the
// letters clears it and fails), the next may alter it by exactly "1" or
// "-1".
bool ReadChordNote(const CQVXmlElement* pElement, const char* pszStep, const char* pszAlter, BYTE* pNote)
{
    // The note is packed in one byte: the low six bits take the step, 0x40 raises it and 0x80
    // lowers it. F sharp is 4 | 0x40 = 0x44, B flat is 7 | 0x80 = 0x87.
    const CQVXmlElement* pStep = pElement->GetFirstChild();
    if (pStep == nullptr || !pStep->IsNamed(pszStep))
        return false;
    const int nStep = StepNumber(pStep->GetText());
    *pNote = BYTE((*pNote & 0xC0) | nStep);
    // The zero step is already in the byte here, and both callers write the byte back whatever the
    // result.
    if (nStep == 0)
        return false;
    const CQVXmlElement* pAlter = pStep->GetNextSibling();
    if (pAlter != nullptr && pAlter->IsNamed(pszAlter)) {
        // Any other text, such as "0" or "2", leaves the alteration bits as they came in, and the
        // note still counts as read.
        if (pAlter->GetText() == "1")
            *pNote |= 0x40;
        else if (pAlter->GetText() == "-1")
            *pNote |= 0x80;
    }
    return true;
}

// One row of the kind table. ReadHarmonyKind passes the quality to SetTonality, the extension to
// SetExtension and the suffix to SetAugmentation.
struct KindEntry {
    const char* pszKind;
    const char* pszQuality;
    const char* pszExtension;
    const char* pszSuffix;
};

// Kind texts to what the symbol writes; null leaves a field as it is.
const KindEntry* FindKind(const CString& strKind)
{
    // The table is static, so the returned pointer stays valid after the call.
    static const KindEntry kKinds[] = {
        {"major", nullptr, nullptr, nullptr},
        {"minor", "min", nullptr, nullptr},
        {"augmented", "aug", nullptr, nullptr},
        {"diminished", "dim", nullptr, nullptr},
        {"dominant", nullptr, "7", nullptr},
        {"major-seventh", "maj", "7", nullptr},
        {"minor-seventh", "min", "7", nullptr},
        {"diminished-seventh", "dim", "7", nullptr},
        {"augmented-seventh", "aug", "7", nullptr},
        // A minor seventh with a lowered fifth; left empty it read as a major triad.
        {"half-diminished", "min", "7", "b5"},
        {"major-minor", "min", nullptr, "(maj7)"},
        {"major-sixth", nullptr, "6", nullptr},
        {"minor-sixth", "min", "6", nullptr},
        {"dominant-ninth", nullptr, "9", nullptr},
        {"major-ninth", "maj", "9", nullptr},
        {"minor-ninth", "min", "9", nullptr},
        {"dominant-11th", nullptr, "11", nullptr},
        {"major-11th", "maj", "11", nullptr},
        {"minor-11th", "min", "11", nullptr},
        {"dominant-13th", nullptr, "13", nullptr},
        {"major-13th", "maj", "13", nullptr},
        {"minor-13th", "min", "13", nullptr},
        {"suspended-second", nullptr, nullptr, "sus2"},
        {"suspended-fourth", nullptr, nullptr, "sus4"},
        {"Neapolitan", nullptr, nullptr, "N"},
        {"Italian", nullptr, nullptr, "It"},
        {"French", nullptr, nullptr, "Fr"},
        {"German", nullptr, nullptr, "Ge"},
        {"pedal", nullptr, nullptr, "ped"},
        {"power", nullptr, nullptr, "5"},
        {"Tristan", nullptr, nullptr, "Tristan"},
    };
    for (const KindEntry& entry : kKinds) {
        if (strKind == entry.pszKind)
            return &entry;
    }
    // A kind outside the table, such as "none" or "other", ends here; ReadHarmonyKind then fails
    // and ReadHarmony drops the whole symbol.
    return nullptr;
}

} // namespace

// Starts from the chord's present byte and stores it back even on failure. ReadHarmony gives the
// symbol up when this returns false.
bool CMusicXmlImporter::ReadHarmonyRoot(const CQVXmlElement* pElement, CGuitarChunkData* pChord)
{
    BYTE nRoot = pChord->Root();
    const bool bRead = ReadChordNote(pElement, "root-step", "root-alter", &nRoot);
    pChord->SetRoot(nRoot);
    return bRead;
}

// Works as ReadHarmonyRoot does, but ReadHarmony ignores the result: a chord whose bass cannot be
// read is still imported.
bool CMusicXmlImporter::ReadHarmonyBass(const CQVXmlElement* pElement, CGuitarChunkData* pChord)
{
    BYTE nBass = pChord->Bass();
    const bool bRead = ReadChordNote(pElement, "bass-step", "bass-alter", &nBass);
    pChord->SetBass(nBass);
    return bRead;
}

bool CMusicXmlImporter::ReadHarmonyKind(const CQVXmlElement* pElement, CGuitarChunkData* pChord, bool* pParentheses)
{
    CString value;
    *pParentheses = pElement->GetAttribute("parentheses-degrees", &value) && value == "yes";
    const KindEntry* pKind = FindKind(pElement->GetText());
    if (pKind == nullptr)
        return false;
    // Only the fields the row gives are set. "dominant" sets just the extension "7", while
    // "half-diminished" sets "min", "7" and the suffix "b5".
    if (pKind->pszQuality != nullptr)
        pChord->SetTonality(pKind->pszQuality);
    if (pKind->pszExtension != nullptr)
        pChord->SetExtension(pKind->pszExtension);
    if (pKind->pszSuffix != nullptr)
        pChord->SetAugmentation(pKind->pszSuffix);
    return true;
}

// Turns one degree into a piece of text and appends it to the chord's suffix. The children must
// come in the order degree-value, degree-alter, degree-type; otherwise it returns false with the
// suffix untouched. pOpened carries over from one degree to the next whether the bracket has been
// opened.
bool CMusicXmlImporter::ReadHarmonyDegree(const CQVXmlElement* pElement, const CQVXmlElement* pKind,
                                          CGuitarChunkData* pChord, bool bParentheses, bool* pOpened)
{
    CString value;
    // A missing print-object counts as printed; only "no" hides the degree.
    const bool bPrinted = !pElement->GetAttribute("print-object", &value) || value != "no";
    const CQVXmlElement* pValue = pElement->GetFirstChild();
    if (pValue == nullptr || !pValue->IsNamed("degree-value") || pValue->GetText().IsEmpty())
        return false;
    const int nValue = ReadNumber(pValue->GetText());
    const CQVXmlElement* pAlter = pValue->GetNextSibling();
    if (nValue <= 0 || pAlter == nullptr || !pAlter->IsNamed("degree-alter") || pAlter->GetText().IsEmpty())
        return false;
    const int nAlter = ReadNumber(pAlter->GetText());
    const bool bPlusMinus = pAlter->GetAttribute("plus-minus", &value) && value == "yes";
    const CQVXmlElement* pType = pAlter->GetNextSibling();
    if (pType == nullptr || !pType->IsNamed("degree-type") || pType->GetText().IsEmpty())
        return false;
    std::string degree;
    if (!bPrinted) {
        // Only a suspension is shown by an unprinted degree: the kind's
        // third moved to a second or a fourth, named as the kind's text
        // names it ("sus" alone for the fourth when the text says so).
        const int nThird = GetHarmonyKindIntervals(pKind->GetText()).front() + nAlter;
        // The third is counted in semitones. A major third of 4 altered by 1 gives 5, the fourth,
        // and altered by -2 gives 2, the second; other results are not written.
        if (nValue != 3 || pType->GetText() != "alter" || (nThird != 2 && nThird != 5))
            return false;
        CString strText;
        pKind->GetAttribute("text", &strText);
        const std::string text = strText.GetString();
        const size_t at = text.rfind("sus");
        // "7sus" ends in a bare "sus" and "sus4" does not. The BYTE cast keeps characters above
        // 127 from reaching isdigit as negative numbers, which it does not allow.
        const bool bBare = at != std::string::npos && (at + 3 == text.size() || !std::isdigit(BYTE(text[at + 3])));
        degree = nThird == 2 ? "sus2" : bBare ? "sus" : "sus4";
    } else {
        const char* pszPrefix = nullptr;
        // The sign of the alteration decides before the degree's type does. Value 9 altered by 1
        // gives "#9", or "+9" with plus-minus; value 5 altered by -1 gives "b5". Unaltered, "add"
        // 9 gives "add9" and "subtract" 3 gives "no3".
        if (nAlter > 0)
            pszPrefix = bPlusMinus ? "+" : "#";
        else if (nAlter < 0)
            pszPrefix = bPlusMinus ? "-" : "b";
        else if (pType->GetText() == "add")
            pszPrefix = "add";
        else if (pType->GetText() == "subtract")
            pszPrefix = "no";
        else
            return false;
        degree = pszPrefix + std::to_string(nValue);
    }

    // The suffix may already hold what the kind wrote, so degrees follow it: "sus4" with an added
    // 9 becomes "sus4add9".
    std::string suffix = pChord->Augmentation();
    if (!bParentheses) {
        suffix += degree;
    } else if (!*pOpened) {
        suffix += "(" + degree + ")";
        *pOpened = true;
    } else if (!suffix.empty() && suffix.back() == ')') {
        // A later degree goes inside the bracket already open: "(b9)" loses its end and becomes
        // "(b9#11)". If the length cut has taken the closing bracket away, the degree is left out.
        suffix.pop_back();
        suffix += degree + ")";
    }
    // A suffix the field cannot hold is cut.
    if (suffix.size() > kMaxSuffix)
        suffix.resize(kMaxSuffix);
    pChord->SetAugmentation(suffix);
    return true;
}

// Walks the children once, in order: frame-strings, frame-frets, an optional first-fret, then
// frame-notes to the end. On failure, what was stored so far stays in the chord, and ReadHarmony
// goes on without looking at the result.
bool CMusicXmlImporter::ReadFrame(const CQVXmlElement* pElement, CGuitarChunkData* pChord)
{
    const CQVXmlElement* pChild = pElement->GetFirstChild();
    if (pChild == nullptr || !pChild->IsNamed("frame-strings"))
        return false;
    const int nStrings = ReadNumber(pChild->GetText());
    if (nStrings <= 0)
        return false;
    // The grid byte holds the strings in its high four bits and the frets plus one in its low
    // four. Six strings and four frets give 0x65.
    pChord->SetGrid(BYTE(((nStrings & 0x0F) << 4) | (pChord->Grid() & 0x0F)));
    pChild = pChild->GetNextSibling();
    if (pChild == nullptr || !pChild->IsNamed("frame-frets"))
        return false;
    const int nFrets = ReadNumber(pChild->GetText());
    if (nFrets < 1)
        return false;
    pChord->SetGrid(BYTE((pChord->Grid() & 0xF0) | ((nFrets + 1) & 0x0F)));
    pChild = pChild->GetNextSibling();
    // Without a first-fret element the value is 0 and pChild does not advance, so the loop below
    // still sees that child as a possible frame-note.
    int nFirstFret = 0;
    if (pChild != nullptr && pChild->IsNamed("first-fret") && ReadNumber(pChild->GetText()) >= 0) {
        nFirstFret = ReadNumber(pChild->GetText()) & 0x0F;
        pChild = pChild->GetNextSibling();
    }
    // Stored before the notes are read, because ReadFrameNote counts its frets from the chord's
    // first fret. The high four bits of the byte are kept.
    pChord->SetFirstFretByte(BYTE((pChord->FirstFretByte() & 0xF0) | nFirstFret));
    pChord->ClearFingering();
    // Marks the strings that a frame-note has written, so that the muting pass below does not
    // overwrite them.
    std::vector<bool> set(size_t(CGuitarChunkData::kMaxStrings), false);
    for (; pChild != nullptr; pChild = pChild->GetNextSibling()) {
        // Another element or a note that cannot be read ends the frame at once, before the muting
        // pass.
        if (!pChild->IsNamed("frame-note") || !ReadFrameNote(pChild, pChord, &set))
            return false;
    }
    // Strings no note names are not played.
    for (int i = 0; i < pChord->StoredStringCount(); ++i) {
        if (!set[size_t(i)])
            pChord->SetStringWord(i, CGuitarChunkData::kMuted);
    }
    return true;
}

// Reads one dot: string, fret, an optional fingering and an optional barre, in that order. The
// string word is written as soon as string and fret are known, so it stays even when a later child
// makes the note fail.
bool CMusicXmlImporter::ReadFrameNote(const CQVXmlElement* pElement, CGuitarChunkData* pChord,
                                      std::vector<bool>* pSet)
{
    const int nStrings = pChord->StoredStringCount();
    const CQVXmlElement* pChild = pElement->GetFirstChild();
    if (pChild == nullptr || !pChild->IsNamed("string") || pChild->GetText().IsEmpty())
        return false;
    // String 1, the highest, is the last index.
    const int nIndex = nStrings - ReadNumber(pChild->GetText());
    // With six strings, string 6 becomes index 0 and string 1 index 5; a string number outside 1
    // to 6 is refused here.
    if (nIndex < 0 || nIndex >= nStrings)
        return false;
    pChild = pChild->GetNextSibling();
    if (pChild == nullptr || !pChild->IsNamed("fret") || pChild->GetText().IsEmpty())
        return false;
    int nFret = ReadNumber(pChild->GetText());
    // Frets are stored relative to the top of the diagram. With a first fret of 5, fret 7 becomes
    // 7 + 1 - 5 = 3, the third row.
    if (pChord->FirstFret() != 0)
        nFret = nFret + 1 - pChord->FirstFret();
    if (nFret < 0 || nFret > pChord->StoredFretLineCount() - 2)
        return false;
    WORD nWord = WORD(nFret | CGuitarChunkData::kDot);
    pChord->SetStringWord(nIndex, nWord);
    (*pSet)[size_t(nIndex)] = true;
    pChild = pChild->GetNextSibling();
    // A fingering is stepped over; its text is not kept in the diagram.
    if (pChild != nullptr && pChild->IsNamed("fingering"))
        pChild = pChild->GetNextSibling();
    if (pChild == nullptr)
        return true;
    CString strType;
    if (!pChild->IsNamed("barre") || !pChild->GetAttribute("type", &strType))
        return false;
    if (strType == "start") {
        // A barre start repeats its fret from bit 8 upward and sets the barre flag, which the
        // matching stop looks for.
        nWord = WORD(nWord | CGuitarChunkData::kBarre | (nFret << 8));
        pChord->SetStringWord(nIndex, nWord);
    } else if (strType == "stop") {
        // Searches toward index 0, the lower strings, for the nearest barre start. The start's
        // frame-note must therefore have been read before the stop's.
        int nStart = nIndex - 1;
        while (nStart >= 0 && (pChord->StringWord(nStart) & CGuitarChunkData::kBarre) == 0)
            --nStart;
        if (nIndex == 0 || nStart < 0)
            return false;
        // The end of the barre is kept in the word of the string it starts on, from bit 12 upward.
        // A barre from index 0 to index 5 puts 5 << 12 = 0x5000 there, after the old end is
        // cleared.
        pChord->SetStringWord(nStart, WORD((pChord->StringWord(nStart) & ~CGuitarChunkData::kBarreEndMask)
                                           | (nIndex << 12)));
    }
    return pChild->GetNextSibling() == nullptr;
}

// Builds the whole symbol before the measure sees it. Until release() the unique_ptr owns it, so
// each early return false frees it and leaves the measure unchanged.
bool CMusicXmlImporter::ReadHarmony(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition)
{
    auto pSymbol = std::make_unique<CGuitarChordChunk>(m_pTransaction->NewObjectId());
    // How the symbol shows: 0 as the score says, 1 name and diagram, 2 the
    // diagram, 3 the name alone.
    CString strObject;
    CString strFrame;
    const bool bObject = pElement->GetAttribute("print-object", &strObject);
    const bool bFrame = pElement->GetAttribute("print-frame", &strFrame);
    int nMode = 0;
    // print-frame "no" gives the name alone. Otherwise a print-frame gives name and diagram when
    // print-object is also present, and the diagram when it is not; with print-object "no" the
    // mode stays 0 and the symbol is hidden instead.
    if (bFrame && strFrame == "no")
        nMode = 3;
    else if (bFrame && !(bObject && strObject == "no"))
        nMode = bObject ? 1 : 2;
    pSymbol->SetAppearanceOverride(nMode);
    if (bObject && strObject == "no")
        pSymbol->SetHidden(true);

    // When a child is repeated, the first root, kind and bass are used, but the last frame and
    // staff.
    const CQVXmlElement* pRoot = FindFirstChild(pElement, "root");
    const CQVXmlElement* pKind = FindFirstChild(pElement, "kind");
    const CQVXmlElement* pBass = FindFirstChild(pElement, "bass");
    const CQVXmlElement* pFrame = FindLastChild(pElement, "frame");
    const CQVXmlElement* pStaff = FindLastChild(pElement, "staff");
    // A harmony that gives no frame shows its name alone, not an empty grid.
    if (pFrame == nullptr && nMode == 0)
        pSymbol->SetAppearanceOverride(3);
    CGuitarChunkData& chord = pSymbol->GetChordData();
    bool bParentheses = false;
    // Root and kind are both required, and the root is read first. Bass, degrees and frame are
    // optional: their failure does not cost the symbol.
    if (pRoot == nullptr || pKind == nullptr || !ReadHarmonyRoot(pRoot, &chord)
        || !ReadHarmonyKind(pKind, &chord, &bParentheses))
        return false;
    if (pBass != nullptr)
        ReadHarmonyBass(pBass, &chord);
    bool bOpened = false;
    // Runs after the kind, since degrees append to the suffix while the kind sets it outright.
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        if (pChild->IsNamed("degree"))
            ReadHarmonyDegree(pChild, pKind, &chord, bParentheses, &bOpened);
    }
    if (pFrame != nullptr)
        ReadFrame(pFrame, &chord);

    // Staves count from 1 in the file and from 0 here: "2" gives 1. A missing or empty staff gives
    // 0, and so does "0", through the max.
    const int nStaff = pStaff != nullptr && !pStaff->GetText().IsEmpty()
                           ? std::max(ReadSmallNumber(pStaff->GetText()) - 1, 0)
                           : 0;
    if (nStaff >= kMaxStavesPerPart)
        return false;
    CMeasure* pMeasure = GetEntryMeasure(nPart, nStaff, nMeasure);
    if (pMeasure == nullptr)
        return false;
    const int nPlace = PlaceOf(nPosition);
    pSymbol->SetPosition(nPlace);
    CString strRelative;
    const bool bSpread = !pElement->GetAttribute("relative-x", &strRelative) || strRelative.IsEmpty();
    // Ownership is given up only after the last return false. The symbol has to be in the measure
    // before SpreadChordSymbols, which looks it up in the chunk list.
    CGuitarChordChunk* pAdded = pSymbol.release();
    pMeasure->AddChunk(pAdded);
    if (bSpread)
        SpreadChordSymbols(pMeasure, pAdded);
    return true;
}

// Makes room when a new symbol lands on the place of the one before it, by moving the earlier
// symbols back. The walk expects the measure's chunks in order of position.
void CMusicXmlImporter::SpreadChordSymbols(CMeasure* pMeasure, CGuitarChordChunk* pSymbol)
{
    const std::vector<CMeasureChunk*>& chunks = pMeasure->GetChunks();
    const auto self = std::find(chunks.begin(), chunks.end(), pSymbol);
    if (self == chunks.end())
        return;
    const int nPlace = pSymbol->GetPosition();
    // The symbols before this one back to the time point before them (the
    // nearest first), when the nearest of them shares this one's place.
    std::vector<CMeasureChunk*> group;
    int nFrom = 0;
    // The reverse iterator starts at the chunk just before this symbol. If no vertical event is
    // met, nFrom stays 0, the start of the measure.
    for (auto it = std::make_reverse_iterator(self); it != chunks.rend(); ++it) {
        if ((*it)->GetTag() == TAG_VERTICAL_EVENT) {
            nFrom = (*it)->GetPosition();
            break;
        }
        if ((*it)->GetTag() != TAG_GUITAR_CHORD)
            continue;
        // Only the nearest symbol is compared. Those further back may have been moved by an
        // earlier call and no longer share the place, yet they belong to the same group.
        if (group.empty() && (*it)->GetPosition() != nPlace)
            return;
        group.push_back(*it);
    }
    if (group.empty())
        return;
    // From the earliest to this one, toward the place: the i-th of K at
    // (J + L) / 2 + i (L - J) / 2K, this one (i = K) staying at L.
    std::reverse(group.begin(), group.end());
    group.push_back(pSymbol);
    const double count = double(group.size());
    // With nFrom 0 and nPlace 480, two symbols stand at 360 and 480. When a third arrives, the
    // group is spread again to 320, 400 and 480. The last entry, the new symbol, is not moved.
    for (size_t i = 0; i + 1 < group.size(); ++i) {
        const double x = (double(nFrom) + nPlace) / 2.0 + double(i + 1) * (double(nPlace) - nFrom) / (2.0 * count);
        group[i]->SetPosition(int(x));
    }
    // The moved symbols may have passed other chunks, so the order is restored. The iterators
    // taken above must not be used after this.
    pMeasure->SortChunks();
}

} // namespace qv
