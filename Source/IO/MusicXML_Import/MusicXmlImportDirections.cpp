// The readers of directions (dynamics, wedges, pedal marks, metronome marks,
// tempo words, jump signs and words) and of the lyrics of notes.
#include "Base/Logging.h"
#include "IO/MusicXML_Import/MusicXmlElements.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXmlExporter.h"
#include "Score/Barline.h"
#include "Score/Crescendo.h"
#include "Score/DynaSymbol.h"
#include "Score/Jump.h"
#include "Score/LongPedal.h"
#include "Score/LyricSyllable.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Ottava.h"
#include "Score/Part.h"
#include "Score/PedalMark.h"
#include "Score/Operations/Transaction.h"
#include "Score/Staff.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/TempoSymbol.h"
#include "Score/Text.h"
#include "Score/TextLines.h"
#include "Score/VerticalEvent.h"

#include <QtCore/QString>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <iterator>

// The import's log lines name it, not the file they come from.
#define QV_MUSICXML_LOG_ERROR                                                                          \
    QV_LAZY_STREAM(::qv::logging::LogMessage("MusicXMLImport", __LINE__, ::qv::logging::LOG_ERROR).stream(), \
                   ::qv::logging::ShouldCreateLogMessage(::qv::logging::LOG_ERROR))

namespace qv {

using namespace musicxml;

namespace {

// The fine position of a dynamics mark below the staff: three spaces
// under its bottom line, clear of the heads just below the staff.
constexpr DWORD kDynamicsBelow = 0x087FFA00;
// A hairpin above the staff: its middle a space and a half over the top
// line, so that its open end keeps about a space from the staff (at two
// and a half it floated far above the music it belongs to).
constexpr DWORD kHairpinAbove = 0x08800B00;
// The flag that marks an open wedge as placed above.
constexpr int kWedgeAbove = 0x100;

// Whether a direction's element is placed above the staff: by its own
// placement, or else by that of the direction it belongs to.
CString PlacementOf(const CQVXmlElement* pElement)
{
    CString placement;
    if (pElement->GetAttribute("placement", &placement))
        return placement;
    const CQVXmlElement* pType = pElement->GetParent();
    const CQVXmlElement* pDirection = pType != nullptr ? pType->GetParent() : nullptr;
    if (pDirection != nullptr && pDirection->IsNamed("direction"))
        pDirection->GetAttribute("placement", &placement);
    return placement;
}

bool PlacedAbove(const CQVXmlElement* pElement)
{
    return PlacementOf(pElement) == "above";
}

// The baseline of words below the staff: four spaces under its bottom
// line, below the dynamics.
constexpr DWORD kTextBelow = 0x087FF800;

// The kinds of directions the score has no home for, by the names the
// user's message gives them.
constexpr UnheldKind kUnheldDirections[] = {
    {"bracket", "bracket line", "bracket lines"},
    {"image", "image", "images"},
    {"accordion-registration", "accordion registration", "accordion registrations"},
    {"percussion", "percussion pictogram", "percussion pictograms"},
    {"harp-pedals", "harp pedal diagram", "harp pedal diagrams"},
    {"damp", "damp mark", "damp marks"},
    {"damp-all", "damp mark", "damp marks"},
    {"eyeglasses", "eyeglasses mark", "eyeglasses marks"},
    {"string-mute", "string mute mark", "string mute marks"},
    {"scordatura", "scordatura", "scordaturas"},
    {"principal-voice", "principal-voice mark", "principal-voice marks"},
    {"staff-divide", "staff divide", "staff divides"},
    {"other-direction", "other direction", "other directions"},
};

// The room a mark below or a line over the chords keeps from them: two
// spaces.
constexpr int kMarkRoom = 4 * 256;

// The lowest (or highest) a visible chord reaches on its own staff, with its
// stem, beam and the marks on that side; as far as it can go the other way
// when it is hidden or its head stands on another staff.
int ChordReach(const CStemChunk* pChord, bool bBelow)
{
    constexpr int kOwnStaffBits = int(PITCH_WORD_OWN_STAFF << 8);
    constexpr int kStaffBits = int(PITCH_WORD_STAFF_MASK << 8);
    constexpr int kMarkHeight = 3 * 256;
    const int none = bBelow ? INT_MAX : INT_MIN;
    if (pChord->IsHidden())
        return none;
    int reach = bBelow ? pChord->GetBottomExtent(false) : pChord->GetTopExtent(false);
    if ((reach & kStaffBits) != kOwnStaffBits)
        return none;
    if (bBelow && pChord->GetArticulations().HasBelow())
        reach -= kMarkHeight;
    if (!bBelow && pChord->GetArticulations().HasAbove())
        reach += kMarkHeight;
    return reach;
}

// The mark between elided syllables when the file gives none (U+203F).
constexpr const char* kUndertie = "\xE2\x80\xBF";

// Beats per minute a metronome mark may set.
constexpr int kSlowestTempo = 30;
constexpr int kFastestTempo = 200;

// The whole decimal number the text begins with (after blanks and an
// optional sign); false when it begins with none or it exceeds 32 bits.
bool ParseTempo(const char* pszText, int* pValue)
{
    const char* p = pszText;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
        bNegative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    int64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p++ - '0');
        if (value > int64_t(INT_MAX) + 1)
            return false;
    }
    value = bNegative ? -value : value;
    if (value > INT_MAX || value < INT_MIN)
        return false;
    *pValue = int(value);
    return true;
}

// Words that ask for less: "dim.", "decresc.", "diminuendo" (any case).
bool SofterWords(const CString& strWords)
{
    const QString words = QString::fromUtf8(strWords.GetString()).trimmed().toLower();
    return words.startsWith(QLatin1String("dim")) || words.startsWith(QLatin1String("decresc"))
           || words.startsWith(QLatin1String("descresc"));
}

} // namespace

bool CMusicXmlImporter::ReadDirection(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition,
                                      int nStaff, int nVoice, const CQVXmlElement* pLineWords)
{
    if (nStaff >= kMaxStavesPerPart)
        return false;
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        if (pChild->IsNamed("wedge") || pChild->IsNamed("dashes"))
            ReadWedge(pChild, nPart, nMeasure, nPosition, nStaff, nVoice, pLineWords);
        else if (pChild == pLineWords)
            continue;
        else if (pChild->IsNamed("dynamics"))
            ReadDynamics(pChild, GetEntryMeasure(nPart, nStaff, nMeasure), PlaceOf(nPosition) - 1);
        else if (pChild->IsNamed("pedal"))
            ReadPedal(pChild, nPart, nMeasure, nPosition, nStaff);
        else if (pChild->IsNamed("metronome"))
            ReadMetronome(pChild, nPart, nMeasure, nPosition, nStaff);
        else if (pChild->IsNamed("words") && !ReadJumpWords(pChild, nPosition)
                 && !ReadTempoWords(pChild, nPart, nMeasure, nPosition, nStaff))
            ReadWords(pChild, GetEntryMeasure(nPart, nStaff, nMeasure), PlaceOf(nPosition) - 1, false);
        else if (pChild->IsNamed("rehearsal"))
            ReadWords(pChild, GetEntryMeasure(nPart, nStaff, nMeasure), PlaceOf(nPosition) - 1, true);
        else if (pChild->IsNamed("octave-shift"))
            ReadOctaveShift(pChild, nPart, nMeasure, nPosition, nStaff);
        else if (pChild->IsNamed("segno"))
            m_pendingJumps.push_back({CJumpChunk::TYPE_SEGNO, nPosition});
        else if (pChild->IsNamed("coda"))
            m_pendingJumps.push_back({CJumpChunk::TYPE_CODA, nPosition});
        else if (const UnheldKind* pKind = FindUnheldKind(pChild, kUnheldDirections))
            NoteNotImported(pKind->pszSingular, pKind->pszPlural);
    }
    return true;
}

void CMusicXmlImporter::ReadDirectionSound(const CQVXmlElement* pElement, int nPosition, size_t nJumpsBefore)
{
    // The jump a sound element performs is printed by the words of its
    // direction; a direction whose words are none the score knows ("After
    // solos, D.C. al Coda") still gets its sign, where the words stand.
    if (m_pendingJumps.size() > nJumpsBefore)
        return;
    static const struct {
        const char* pszAttribute;
        int nType;
    } kJumps[] = {{"dacapo", CJumpChunk::TYPE_DC},
                  {"dalsegno", CJumpChunk::TYPE_DS},
                  {"tocoda", CJumpChunk::TYPE_TO_CODA},
                  {"fine", CJumpChunk::TYPE_FINE}};
    for (const auto& jump : kJumps) {
        CString value;
        if (!pElement->GetAttribute(jump.pszAttribute, &value) || value.IsEmpty() || value == "no")
            continue;
        m_pendingJumps.push_back({jump.nType, nPosition > 0 ? INT_MAX : 0});
        return;
    }
}

bool CMusicXmlImporter::ReadWords(const CQVXmlElement* pElement, CMeasure* pMeasure, int nPlace, bool bRehearsal)
{
    CString text = pElement->GetText();
    text.TrimLeft();
    text.TrimRight();
    // Words of blanks alone (a no-break space keeping "subito" apart from
    // the dynamics after it) print nothing.
    if (pMeasure == nullptr || QString::fromUtf8(text.GetString()).trimmed().isEmpty())
        return false;
    CTextChunk* pText = bRehearsal ? m_pTransaction->InsertRehearsalMark(pMeasure, std::max(nPlace, 0))
                                   : m_pTransaction->InsertText(pMeasure, std::max(nPlace, 0));
    if (pText == nullptr)
        return false;
    // Every line break the file gives (LF, CR, CR LF) begins a line.
    CTextLines lines;
    lines.RemoveAll();
    lines.SetStyle(bRehearsal ? TEXT_STYLE_REHEARSAL_MARK : pText->GetText().GetStyle());
    int nStart = 0;
    const int nLength = text.GetLength();
    for (int i = 0; i <= nLength; ++i) {
        if (i < nLength && text[i] != '\n' && text[i] != '\r')
            continue;
        lines.AppendLine(text.Mid(nStart, i - nStart));
        if (i + 1 < nLength && text[i] == '\r' && text[i + 1] == '\n')
            ++i;
        nStart = i + 1;
    }
    pText->SetTextData(lines);
    // Words stand above the staff, as most are written, or below where
    // the file places them.
    if (PlacementOf(pElement) == "below")
        pText->SetPitchPosUndoable(m_pTransaction, int(kTextBelow));
    return true;
}

bool CMusicXmlImporter::ReadJumpWords(const CQVXmlElement* pElement, int nPosition)
{
    // Only the exact words the export writes. Words at the measure's start
    // stand at its opening barline, as they are printed; anywhere later
    // ("D.S. al Coda" over the last note) they are performed where the
    // measure ends, at its closing barline.
    for (const int nType : {CJumpChunk::TYPE_DC_AL_CODA, CJumpChunk::TYPE_DS_AL_CODA, CJumpChunk::TYPE_DC_AL_FINE,
                            CJumpChunk::TYPE_DC_AL_SEGNO, CJumpChunk::TYPE_FINE, CJumpChunk::TYPE_DS_AL_FINE,
                            CJumpChunk::TYPE_TO_CODA, CJumpChunk::TYPE_DC, CJumpChunk::TYPE_DS}) {
        if (pElement->GetText() == MusicXmlJumpWords(nType)) {
            m_pendingJumps.push_back({nType, nPosition > 0 ? INT_MAX : 0});
            return true;
        }
    }
    return false;
}

void CMusicXmlImporter::ApplyPendingJumps(int nMeasure, int nMeasureEnd)
{
    CSystem* pSystem = m_pPart->GetSystemManager()->GetSystem(nMeasure);
    for (const PendingJump& jump : m_pendingJumps) {
        if (pSystem == nullptr)
            break;
        const bool bClosing = jump.nPosition == INT_MAX || (nMeasureEnd > 0 && jump.nPosition >= nMeasureEnd);
        AttachJumpSign(bClosing ? pSystem->GetRightBarline() : pSystem->GetLeftBarline(), jump.nType);
    }
    m_pendingJumps.clear();
}

void CMusicXmlImporter::AttachJumpSign(CBarlineChunk* pBarline, int nType)
{
    // Every part of a score repeats its signs, and a sign given both as a
    // direction and in the barline is one sign.
    if (pBarline == nullptr || pBarline->HasJumpOfType(nType))
        return;
    (new CJumpChunk(m_pTransaction->NewObjectId(), nType))->AttachToBarline(pBarline);
}

int CMusicXmlImporter::PedalKind(const CQVXmlElement* pElement)
{
    if (pElement->GetFirstAttribute() == nullptr)
        return -1;
    CString type;
    if (!pElement->GetAttribute("type", &type))
        return PEDAL_MARK_DOWN;
    if (type == "stop")
        return PEDAL_MARK_UP;
    // A line carried on past a system break, or broken off and taken up
    // again, says nothing about the pedal itself: a 'Ped' there would
    // press it once more.
    if (type == "continue" || type == "discontinue" || type == "resume")
        return -1;
    // A start, and a change (lifted and pressed again, which is what a
    // 'Ped' mark plays while the pedal is down).
    return PEDAL_MARK_DOWN;
}

bool CMusicXmlImporter::ReadPedal(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition, int nStaff)
{
    CString value;
    // The score's pedal is the damper pedal: the middle one's mark is
    // printed as words under the staff.
    if (pElement->GetAttribute("type", &value) && value == "sostenuto") {
        CMeasure* pMeasure = GetEntryMeasure(nPart, nStaff, nMeasure);
        CTextChunk* pText = pMeasure != nullptr ? m_pTransaction->InsertText(pMeasure, std::max(PlaceOf(nPosition) - 1, 0))
                                                : nullptr;
        if (pText == nullptr)
            return false;
        CTextLines lines(CString("Sost. Ped."), pText->GetText().GetStyle());
        pText->SetTextData(lines);
        pText->SetPitchPosUndoable(m_pTransaction, int(kTextBelow));
        return true;
    }
    if (ReadPedalLine(pElement, GetEntryMeasure(nPart, nStaff, nMeasure), PlaceOf(nPosition)))
        return true;
    const int nKind = PedalKind(pElement);
    if (nKind < 0)
        return false;
    CMeasure* pMeasure = GetEntryMeasure(nPart, nStaff, nMeasure);
    return pMeasure != nullptr && m_pTransaction->InsertPedalMark(pMeasure, nKind, PlaceOf(nPosition)) != nullptr;
}

bool CMusicXmlImporter::ReadPedalLine(const CQVXmlElement* pElement, CMeasure* pMeasure, int nPlace)
{
    CString type;
    if (pMeasure == nullptr || !pElement->GetAttribute("type", &type))
        return false;
    const int x = std::max(nPlace, 0);
    CString line;
    if (type == "start" && pElement->GetAttribute("line", &line) && line == "yes") {
        FlushPedalLine(pMeasure->GetStaff());
        m_openPedalLines[pMeasure->GetStaff()] = {pMeasure, x, {}};
        return true;
    }
    // Whatever the later marks say of their line, they belong to the open
    // line of their staff: a change notches it, a stop ends it, a line
    // carried on or broken off changes nothing.
    const auto found = m_openPedalLines.find(pMeasure->GetStaff());
    if (found == m_openPedalLines.end())
        return false;
    OpenPedalLine& open = found->second;
    if (type == "change") {
        open.changes.emplace_back(pMeasure, x);
        return true;
    }
    if (type != "stop")
        return type == "continue" || type == "discontinue" || type == "resume";
    // The line from its press to its release, notched at each change.
    CLongPedalChunkData* pLine = m_pTransaction->CreateLongPedal(LONG_PEDAL_LINE, open.pMeasure, open.nPlace, pMeasure, x);
    if (pLine != nullptr) {
        for (const auto& [pChangeMeasure, nChange] : open.changes)
            m_pTransaction->InsertPedalStep(pChangeMeasure, nChange, pLine);
        pLine->SortSteps();
    }
    m_openPedalLines.erase(found);
    return true;
}

void CMusicXmlImporter::FlushPedalLine(const CStaff* pStaff)
{
    // A line the file never ends is a press all the same: its mark stays.
    const auto found = m_openPedalLines.find(pStaff);
    if (found == m_openPedalLines.end())
        return;
    m_pTransaction->InsertPedalMark(found->second.pMeasure, PEDAL_MARK_DOWN, found->second.nPlace);
    for (const auto& [pMeasure, nPlace] : found->second.changes)
        m_pTransaction->InsertPedalMark(pMeasure, PEDAL_MARK_DOWN, nPlace);
    m_openPedalLines.erase(found);
}

int CMusicXmlImporter::DynamicsKind(const CString& strName)
{
    static const struct {
        const char* pszName;
        int nKind;
    } kKinds[] = {{"ppp", 3},    {"pp", 4},     {"p", 5},       {"mp", 6},     {"mf", 7},
                  {"f", 8},      {"ff", 9},     {"fff", 10},    {"pppp", 13},  {"ppppp", 13},
                  {"pppppp", 13}, {"ffff", 14}, {"fffff", 14},  {"ffffff", 14}, {"fp", 15},
                  {"sf", 11},     {"sfz", 12}};
    for (const auto& kind : kKinds) {
        if (strName == kind.pszName)
            return kind.nKind;
    }
    return 0;
}

int CMusicXmlImporter::OtherDynamicsKind(const CQVXmlElement* pElement, CString* pText)
{
    // The accents (fz, rf, sffz) play as the sforzato they are; sfp and its
    // kin as the forte-piano; pf and n as where they end.
    static const struct {
        const char* pszName;
        int nKind;
    } kOthers[] = {{"sfp", 15}, {"sfpp", 15}, {"sfzp", 15}, {"fz", 11}, {"rf", 11}, {"rfz", 11},
                   {"sffz", 12}, {"pf", 8}, {"n", 3}};
    for (const auto& other : kOthers) {
        if (pElement->GetName() == other.pszName) {
            *pText = other.pszName;
            return other.nKind;
        }
    }
    if (!pElement->IsNamed("other-dynamics"))
        return 0;
    // Words such as "sempre pp" play at the last level they name.
    CString text = pElement->GetText();
    text.TrimLeft();
    text.TrimRight();
    int nKind = 0;
    for (const QString& word : QString::fromUtf8(text.GetString()).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (const int nWordKind = DynamicsKind(CString(word.toUtf8().constData())); nWordKind != 0)
            nKind = nWordKind;
    }
    if (nKind != 0)
        *pText = text;
    return nKind;
}

bool CMusicXmlImporter::ReadDynamics(const CQVXmlElement* pElement, CMeasure* pMeasure, int nPlace)
{
    if (!pElement->HasChildren())
        return false;
    if (pMeasure == nullptr)
        return true;
    // Dynamics stand below the staff unless the element, or the direction
    // it belongs to, places them above: above they would meet the tempo
    // words and metronome marks.
    const bool bAbove = PlacedAbove(pElement);
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        // The marks the score has no level of its own for print their own
        // letters and play at the level nearest to what they ask.
        CString strOwnText;
        int nKind = DynamicsKind(pChild->GetName());
        if (nKind == 0)
            nKind = OtherDynamicsKind(pChild, &strOwnText);
        if (nKind == 0)
            NoteNotImported("dynamics mark of another kind", "dynamics marks of other kinds");
        CDynaSymbolChunk* pSymbol =
            nKind != 0 ? m_pTransaction->InsertDynamicsSymbol(pMeasure, nKind, std::max(nPlace, 0)) : nullptr;
        if (pSymbol != nullptr && !strOwnText.IsEmpty())
            pSymbol->SetUncommonName(strOwnText);
        if (pSymbol != nullptr && !bAbove) {
            pSymbol->SetPitchPosUndoable(m_pTransaction, int(kDynamicsBelow));
            m_dynamicsBelow.emplace_back(pMeasure, pSymbol);
        }
    }
    return true;
}

void CMusicXmlImporter::LowerDynamicsUnderTheirChords()
{
    // The lowest a mark's chords reach on its own staff, with their stems,
    // beams and the marks below them, must stay two spaces over the mark's
    // baseline: a beam bent under the staff met the mark drawn at its
    // usual place.
    for (const auto& [pMeasure, pSymbol] : m_dynamicsBelow) {
        const auto& chunks = pMeasure->GetChunks();
        if (std::find(chunks.begin(), chunks.end(), pSymbol) == chunks.end())
            continue;
        const CVerticalEventChunk* pEvent = nullptr;
        for (const CVerticalEventChunk* pCandidate : pMeasure->CollectEvents()) {
            if (pCandidate->GetPosition() >= pSymbol->GetPosition()
                && (pEvent == nullptr || pCandidate->GetPosition() < pEvent->GetPosition()))
                pEvent = pCandidate;
        }
        if (pEvent == nullptr)
            continue;
        int lowest = pSymbol->GetPitchPos() + kMarkRoom;
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(slot));
            if (pChord != nullptr)
                lowest = std::min(lowest, ChordReach(pChord, true));
        }
        if (lowest - kMarkRoom < pSymbol->GetPitchPos())
            pSymbol->SetPitchPosUndoable(m_pTransaction, lowest - kMarkRoom);
    }
    m_dynamicsBelow.clear();
}

namespace {

// The height of a line of fingering or figures in fine positions (a space
// is 512): their styles' small type with its leading.
constexpr int kSmallTextLine = 3 * 256;
// The room between a chord and its fingering: a space.
constexpr int kFingeringRoom = 2 * 256;
// The baseline of the top figure under the staff: as far below it as
// words; the figures under it follow.
constexpr DWORD kFiguresBelow = 0x087FF800;

// Lines of text in the style, in their order.
CTextLines StyledLines(const std::vector<CString>& lines, int nStyle)
{
    CTextLines text;
    text.RemoveAll();
    text.SetStyle(nStyle);
    for (const CString& line : lines)
        text.AppendLine(line);
    return text;
}

} // namespace

void CMusicXmlImporter::InsertFingerings()
{
    if (m_fingerings.empty())
        return;
    const int nStyle = m_pScore->GetTextStyles().FindOrAddNamedStyle(kFingeringStyleName, 11, false, false);
    for (Fingering& fingering : m_fingerings) {
        CStemChunk* pStem = fingering.pStem;
        CMeasure* pMeasure = pStem->GetMeasure();
        if (pMeasure == nullptr)
            continue;
        // The highest note's finger on the top line.
        std::stable_sort(fingering.fingers.begin(), fingering.fingers.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<CString> lines;
        for (const auto& finger : fingering.fingers)
            lines.push_back(finger.second);
        CTextChunk* pText = m_pTransaction->InsertText(pMeasure, std::max(pStem->GetEventPosition(), 0));
        if (pText == nullptr)
            continue;
        pText->SetTextData(StyledLines(lines, nStyle));
        // A text's position is its first line's baseline, the others
        // follow under it: above the chord the last line keeps a space from
        // the chord's reach, below it the first line's top does.
        // The heads bound the reach too: a beamed chord's extent left out
        // its head on the beam's other side.
        int reach = ChordReach(pStem, fingering.bBelow);
        for (const CNoteChunk* pNote : pStem->GetNotes()) {
            const int head = int(PITCH_WORD_OWN_STAFF | (pNote->GetPitchWord() & PITCH_WORD_POSITION_MASK)) << 8;
            if (fingering.bBelow && reach != INT_MAX)
                reach = std::min(reach, head - 256);
            else if (!fingering.bBelow && reach != INT_MIN)
                reach = std::max(reach, head + 256);
        }
        const int lineCount = int(lines.size());
        int position = 0;
        if (fingering.bBelow)
            position = (reach == INT_MAX ? int(kTextBelow) : reach - kFingeringRoom - kSmallTextLine);
        else
            position = (reach == INT_MIN ? int(CTextChunk::kDefaultPitchPos) : reach + kFingeringRoom)
                       + (lineCount - 1) * kSmallTextLine;
        pText->SetPitchPosUndoable(m_pTransaction, position);
    }
    m_fingerings.clear();
}

void CMusicXmlImporter::ReadFiguredBass(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition)
{
    // The signs before and after a figure's number as printed.
    static const struct {
        const char* pszName;
        const char* pszSign;
    } kSigns[] = {{"sharp", "\xE2\x99\xAF"},       {"flat", "\xE2\x99\xAD"},  {"natural", "\xE2\x99\xAE"},
                  {"double-sharp", "\xF0\x9D\x84\xAA"}, {"sharp-sharp", "\xE2\x99\xAF\xE2\x99\xAF"},
                  {"flat-flat", "\xE2\x99\xAD\xE2\x99\xAD"}, {"slash", "/"}, {"back-slash", "\\"},
                  {"plus", "+"}};
    const auto sign = [](const CQVXmlElement* pSign) {
        CString text;
        if (pSign == nullptr)
            return text;
        for (const auto& known : kSigns) {
            if (pSign->GetText() == known.pszName)
                text = known.pszSign;
        }
        return text;
    };
    std::vector<CString> lines;
    for (const CQVXmlElement* pFigure = pElement->GetFirstChild(); pFigure != nullptr;
         pFigure = pFigure->GetNextSibling()) {
        if (!pFigure->IsNamed("figure"))
            continue;
        const CQVXmlElement* pNumber = FindFirstChild(pFigure, "figure-number");
        CString line = sign(FindFirstChild(pFigure, "prefix"));
        if (pNumber != nullptr) {
            CString number = pNumber->GetText();
            number.TrimLeft();
            number.TrimRight();
            line += number;
        }
        line += sign(FindFirstChild(pFigure, "suffix"));
        // A figure that only carries a line on from the one before prints
        // nothing of its own.
        if (!line.IsEmpty())
            lines.push_back(line);
    }
    // The figures stand under the part's lowest staff, the bass.
    const PartRecord* pRecord = nPart >= 0 && nPart < int(m_partRecords.size()) ? m_partRecords[size_t(nPart)].get() : nullptr;
    const int nStaff = pRecord != nullptr ? std::max(int(pRecord->staves.size()) - 1, 0) : 0;
    CMeasure* pMeasure = GetEntryMeasure(nPart, nStaff, nMeasure);
    if (lines.empty() || pMeasure == nullptr)
        return;
    const int nStyle = m_pScore->GetTextStyles().FindOrAddNamedStyle(kFiguredBassStyleName, 13, false, false);
    CTextChunk* pText = m_pTransaction->InsertText(pMeasure, std::max(PlaceOf(nPosition), 0));
    if (pText == nullptr)
        return;
    pText->SetTextData(StyledLines(lines, nStyle));
    pText->SetPitchPosUndoable(m_pTransaction, int(kFiguresBelow));
}

void CMusicXmlImporter::PlaceOctaveLinesClearOfTheirChords()
{
    // An 8vb line under a beam bent below the staff stood on the beam; an
    // 8va line over notes far above the staff stood among their ledger
    // lines. Each keeps two spaces from the farthest its chords reach on
    // its side, or its usual place when that is farther.
    for (const MadeSpanner& made : m_octaveLines) {
        auto* pLine = dynamic_cast<CAll8ChunkData*>(made.pStaff->FindLongChunkData(made.nId));
        if (pLine == nullptr)
            continue;
        const bool bBelow = !pLine->IsAlta();
        int position = int(bBelow ? CAll8ChunkData::kBelowPosition : CAll8ChunkData::kAbovePosition);
        for (const CStemChunk* pChord : pLine->GetStems()) {
            const int reach = ChordReach(pChord, bBelow);
            position = bBelow ? std::min(position, reach - kMarkRoom) : std::max(position, reach + kMarkRoom);
        }
        pLine->SetValue(position);
    }
}

bool CMusicXmlImporter::ReadWedge(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition, int nStaff,
                                  int nVoice, const CQVXmlElement* pWords)
{
    // Dashes after words are the score's word line ("cresc. - - -"): its
    // kind by the words, which it prints. Dashes alone have no home.
    const bool bDashes = pElement->IsNamed("dashes");
    CString value;
    int nType = 0;
    if (pElement->GetAttribute("type", &value)) {
        if (value == "stop")
            nType = 3;
        else if (bDashes && value == "start" && pWords != nullptr)
            nType = SofterWords(pWords->GetText()) ? DYNAMICS_SOFTER : DYNAMICS_LOUDER;
        else if (!bDashes)
            nType = value == "crescendo" ? 1 : value == "diminuendo" ? 2 : 0;
    }
    if (bDashes && value == "start" && nType == 0)
        NoteNotImported("dashed line", "dashed lines");
    int nSlot = 0;
    if (pElement->GetAttribute("number", &value))
        nSlot = ReadSmallNumber(value) - 1;
    if (nType == 0 || nSlot < 0 || nSlot >= kWedgeNumbers)
        return false;
    OpenSpanner& slot = (bDashes ? m_wordLineSlots : m_wedgeSlots)[nSlot];
    CMeasure* pMeasure = GetEntryMeasure(nPart, nStaff, nMeasure);
    if (pMeasure == nullptr)
        return false;
    const int x = PlaceOf(nPosition);
    if (nType != 3) {
        // The start's placement travels with its kind to the stop.
        slot = {nType | (PlacedAbove(bDashes ? pWords : pElement) ? kWedgeAbove : 0), pMeasure, nMeasure, x};
        if (bDashes) {
            CString words = pWords->GetText();
            words.TrimLeft();
            words.TrimRight();
            // The line's own words print "crescendo" and "decrescendo" too.
            const char* pszOwn = nType == DYNAMICS_LOUDER ? "crescendo" : "decrescendo";
            m_wordLineTexts[nSlot] = words == pszOwn ? CString() : words;
        }
        return true;
    }
    if (slot.pStartMeasure == nullptr)
        return true;
    // The line stands on the staff where it started, and a stop before its
    // start (a damaged file) makes none.
    CMeasure* pEnd = slot.pStartMeasure->GetStaff()->GetMeasure(nMeasure);
    const int nEndX = x + 1;
    if (pEnd != nullptr && (nMeasure > slot.nStartColumn || (nMeasure == slot.nStartColumn && nEndX > slot.nStartPlace))) {
        const int nKind = slot.nKind & ~kWedgeAbove;
        const int nStartX = std::max(slot.nStartPlace - 1, 0);
        CLongChunkData* pLine = nullptr;
        if (bDashes) {
            if (CCrescendoChunkData* pWordLine =
                    m_pTransaction->CreateCrescendoUndoable(slot.pStartMeasure, nStartX, pEnd, nEndX, nKind)) {
                pWordLine->SetUncommonName(m_wordLineTexts[nSlot]);
                pLine = pWordLine;
            }
        } else {
            pLine = m_pTransaction->CreateHairpinUndoable(slot.pStartMeasure, nStartX, pEnd, nEndX, nKind);
        }
        if (pLine != nullptr) {
            // At the height of the dynamics it leads to or from.
            pLine->SetValue(int((slot.nKind & kWedgeAbove) != 0 ? kHairpinAbove : kDynamicsBelow));
            pLine->SetVoice(nVoice >= 0 && nVoice < CStaff::kVoices ? nVoice : -1);
            pLine->AfterVoiceChange();
            m_hairpins.push_back({pLine->GetStaff(), pLine->GetId(), nullptr, nullptr, nullptr, nullptr});
        }
    }
    slot = OpenSpanner();
    return true;
}

bool CMusicXmlImporter::ReadOctaveShift(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition,
                                        int nStaff)
{
    CString value;
    int nType = 0;
    if (pElement->GetAttribute("type", &value))
        nType = value == "down" ? OTTAVA_ALTA : value == "up" ? OTTAVA_BASSA : value == "stop" ? -1 : 0;
    int nSlot = 0;
    if (pElement->GetAttribute("number", &value))
        nSlot = ReadSmallNumber(value) - 1;
    if (nType == 0 || nSlot < 0 || nSlot >= kOctaveShiftNumbers)
        return false;
    OpenSpanner& slot = m_octaveShiftSlots[nSlot];
    CMeasure* pMeasure = GetEntryMeasure(nPart, nStaff, nMeasure);
    if (pMeasure == nullptr)
        return false;
    // The line covers the time points from its start on, grace notes before
    // the start's notes included, up to the stop's: places s * p, between
    // the previous time point's (p + 1) * s - 1 and the first grace note's.
    const int x = int(std::clamp<int64_t>(int64_t(nPosition) * GetPositionStep(), 0, INT_MAX / 2));
    if (nType != -1) {
        // Drums and frets have no octave to write.
        if (pMeasure->IsOnPercussionStaff() || pMeasure->IsOnTablatureStaff()) {
            slot = OpenSpanner();
            return true;
        }
        // A 15 shifts by two octaves, a 22 by three; other sizes by one.
        const int nSize = pElement->GetAttribute("size", &value) ? ReadSmallNumber(value) : 8;
        slot = {nType | (nSize == 22 ? OTTAVA_THREE_OCTAVES : nSize == 15 ? OTTAVA_TWO_OCTAVES : 0), pMeasure, nMeasure, x};
        return true;
    }
    CMeasure* pEnd = slot.pStartMeasure != nullptr ? slot.pStartMeasure->GetStaff()->GetMeasure(nMeasure) : nullptr;
    if (pEnd != nullptr && (nMeasure > slot.nStartColumn || (nMeasure == slot.nStartColumn && x > slot.nStartPlace))) {
        if (auto* pLine = dynamic_cast<CAll8ChunkData*>(CreateSpannerWithMarkersUndoable(
                m_pTransaction, slot.pStartMeasure, slot.nStartPlace, pEnd, x, TAG_OTTAVA, slot.nKind)))
            m_octaveLines.push_back({pLine->GetStaff(), pLine->GetId(), nullptr, nullptr, nullptr, nullptr});
    }
    slot = OpenSpanner();
    return true;
}

bool CMusicXmlImporter::ReadMetronome(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition,
                                      int nStaff)
{
    if (!pElement->HasChildren())
        return false;
    int nUnit = 0;
    int nDots = 0;
    int nTempo = 120;
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        if (pChild->IsNamed("beat-unit")) {
            nUnit = NoteTypeCode(pChild->GetText());
        } else if (pChild->IsNamed("beat-unit-dot")) {
            ++nDots;
        } else if (pChild->IsNamed("per-minute")) {
            if (!ParseTempo(pChild->GetText(), &nTempo))
                QV_MUSICXML_LOG_ERROR << "MusicXml import: cannot convert " << pChild->GetText().GetString()
                                      << " to tempo value";
        }
    }
    CMeasure* pMeasure = GetEntryMeasure(nPart, nStaff, nMeasure);
    CTempoMarkChunk* pMark = m_pTransaction->InsertTempoMark(pMeasure, PlaceOf(nPosition), m_pTransaction->NewObjectId());
    if (pMark == nullptr)
        return false;
    // A tempo mark counts in the values from the double whole note on: a
    // beat of longas is read as one of double whole notes.
    const int nBeatUnit = nUnit == 0 ? 4 : nUnit == kLongaCode ? 1 : nUnit;
    pMark->Set(nBeatUnit, std::min(nDots, 3), std::clamp(nTempo, kSlowestTempo, kFastestTempo), true);
    return true;
}

bool CMusicXmlImporter::ReadTempoWords(const CQVXmlElement* pElement, int nPart, int nMeasure, int nPosition,
                                       int nStaff)
{
    // The words a tempo symbol knows, by their code 1 .. 9; only the exact
    // text counts.
    int nWord = TEMPO_LENTO;
    while (TempoWordName(nWord) != nullptr && pElement->GetText() != TempoWordName(nWord))
        ++nWord;
    if (TempoWordName(nWord) == nullptr)
        return false;
    return m_pTransaction->InsertTempoWord(GetEntryMeasure(nPart, nStaff, nMeasure), nWord, PlaceOf(nPosition),
                                           m_pTransaction->NewObjectId())
           != nullptr;
}

bool CMusicXmlImporter::ReadLyric(const CQVXmlElement* pElement, int nVoice, std::vector<LyricRun>* pLyrics,
                                  StaffEntry* pEntry)
{
    CString value;
    int nVerse = 0;
    if (pElement->GetAttribute("number", &value)) {
        // The number is a token, not always a figure: some programs name
        // their lines ("part1verse2"); each name of a part is a verse of its
        // own, in the order the names first come.
        const bool bFigure = !value.IsEmpty() && std::all_of(value.GetString(), value.GetString() + value.GetLength(),
                                                              [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        if (bFigure) {
            nVerse = ReadSmallNumber(value) - 1;
        } else {
            const auto found = m_lyricNames.try_emplace(value, int(m_lyricNames.size()));
            nVerse = found.first->second;
        }
    }
    // A verse the event cannot hold is damaged data.
    if (nVerse < 0 || nVerse >= CVerticalEventChunk::kMaxLyricLines)
        return false;
    auto found = pEntry->lyricLines.find({nVoice, nVerse});
    if (found == pEntry->lyricLines.end()) {
        const auto taken = [pEntry](int nLine) {
            return std::any_of(pEntry->lyricLines.begin(), pEntry->lyricLines.end(),
                               [nLine](const auto& line) { return line.second == nLine; });
        };
        int nLine = nVerse;
        while (nLine < CVerticalEventChunk::kMaxLyricLines && taken(nLine))
            ++nLine;
        found = pEntry->lyricLines.emplace(std::make_pair(nVoice, nVerse), nLine).first;
    }
    nVerse = found->second;
    if (nVerse >= CVerticalEventChunk::kMaxLyricLines)
        return false;
    LyricRun run;
    run.bSet = true;
    CString strElision;
    const auto open = [pEntry, nVerse] {
        if (std::find(pEntry->lyricExtensions.begin(), pEntry->lyricExtensions.end(), nVerse)
            == pEntry->lyricExtensions.end())
            pEntry->lyricExtensions.push_back(nVerse);
    };
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        if (pChild->IsNamed("syllabic")) {
            const CString& text = pChild->GetText();
            if (text == "single" || text == "end")
                run.cSeparator = ' ';
            else if (text == "begin" || text == "middle")
                run.cSeparator = '-';
        } else if (pChild->IsNamed("elision")) {
            // Syllables sung on one note are joined by the elision's own
            // mark, an undertie when it gives none.
            strElision = pChild->GetText().IsEmpty() ? CString(kUndertie) : pChild->GetText();
        } else if (pChild->IsNamed("text")) {
            if (!strElision.IsEmpty() && !run.strText.IsEmpty())
                run.strText += strElision + pChild->GetText();
            else
                run.strText = pChild->GetText();
            strElision.Empty();
            if (pChild->GetText() == "_") {
                open();
            } else {
                auto& extensions = pEntry->lyricExtensions;
                extensions.erase(std::remove(extensions.begin(), extensions.end(), nVerse), extensions.end());
            }
        } else if (pChild->IsNamed("extend")) {
            open();
        }
    }
    if (int(pLyrics->size()) <= nVerse)
        pLyrics->resize(size_t(nVerse) + 1);
    (*pLyrics)[size_t(nVerse)] = run;
    return true;
}

void CMusicXmlImporter::ApplyLyrics(CVerticalEventChunk* pEvent, std::vector<LyricRun>* pLyrics,
                                    StaffEntry* pEntry)
{
    if (pEvent == nullptr)
        return;
    // A melisma ends at its last sung note: a rest takes no extender and
    // closes what was open.
    if (pEvent->CountNotes() == 0)
        pEntry->lyricExtensions.clear();
    for (int nVerse : pEntry->lyricExtensions) {
        if (int(pLyrics->size()) <= nVerse)
            pLyrics->resize(size_t(nVerse) + 1);
        LyricRun& run = (*pLyrics)[size_t(nVerse)];
        if (run.strText.IsEmpty()) {
            run.strText = "_";
            run.cSeparator = '_';
            run.bSet = true;
        }
    }
    // Verses the note has no syllable for keep what another voice of the
    // event gave them.
    for (int nVerse = 0; nVerse < int(pLyrics->size()); ++nVerse) {
        const LyricRun& run = (*pLyrics)[size_t(nVerse)];
        if (run.bSet && !run.strText.IsEmpty())
            pEvent->SetLyricLine(LyricSyllable(run.strText, run.cSeparator, nVerse), nVerse);
    }
}

} // namespace qv
