// The import driver: the part list, the parts and their measures, the
// moves of the position (backup, forward), system breaks, the staves the
// MusicXML staves become, their instruments and the finishing pass.
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXmlContainer.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"

#include "Base/Logging.h"
#include "IO/MusicXML_Import/MusicXmlElements.h"
#include "IO/MusicXML_Import/XmlTree.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "MIDI/MidiInstrument.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Barline.h"
#include "Score/Beam.h"
#include "Score/ColumnSpacer.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Ottava.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/Score.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/StemDirection.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "Score/Tuplet.h"
#include "Score/Text.h"
#include "Score/VerticalEvent.h"

#include <QtCore/QObject>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

// The import's log lines name it, not the file they come from.
#define QV_MUSICXML_LOG_WARNING                                                                          \
    QV_LAZY_STREAM(::qv::logging::LogMessage("MusicXMLImport", __LINE__, ::qv::logging::LOG_WARNING).stream(), \
                   ::qv::logging::ShouldCreateLogMessage(::qv::logging::LOG_WARNING))

namespace qv {

using namespace musicxml;

namespace {

// The free width an imported column gives its shortest time between notes
// (a quarter; a little less for shorter, more for longer ones) beside its
// symbols' room, in spacing units (9/8 of a staff space); longer times get
// more, as the spacing weighs them. Set on the suite files 01-39 and three
// generated orchestral scores of other seeds than the yardsticks, so that
// their lines hold about as many measures as MuseScore 3 sets.
constexpr double kImportFreeUnitsForShortest = 1.15;
// How far a tuplet's bracket stands above the bracket of a tuplet nested in
// it (a fine position: five staff steps, its number's height and a little).
// Both stood at the default height and their numbers overprinted.
constexpr DWORD kImportNestedTupletRise = 5 * 256;
// Layouts the import runs to give the columns that start a line after its
// widening the room of their header. Each is a full layout of the part (a
// third of the import's time on a large score), and one catches the lines
// the widening breaks anew.
constexpr int kImportFurniturePasses = 4;
// The most lines at the end of a part that share their columns out again
// when its last line is nearly empty.
constexpr size_t kImportBalancedLines = 8;
// What the last of those lines lacks of a third of the width weighs this
// many times the free width of a line before it.
constexpr double kShortLastLine = 4.0;

// Shares the columns of the given content widths out to exactly `lines`
// lines, each of which holds them with `extra` more (its indents and the
// header its first column carries) within `available`, so that the squares
// of the free widths of the lines before the last sum to the least, and the
// last line holds a third of the width or as near to it as it can (the
// last line stays short: evened out with the others, a tail of five
// measures became lines of two and three where engravers set four and one
// or three and two). The index each line after the first begins with;
// empty when no such sharing exists.
std::vector<size_t> BalancedLineStarts(const std::vector<long long>& content, size_t lines, long long extra,
                                       long long available)
{
    const size_t n = content.size();
    std::vector<long long> sums(n + 1, 0);
    for (size_t i = 0; i < n; ++i)
        sums[i + 1] = sums[i] + content[i];
    constexpr double kNone = std::numeric_limits<double>::infinity();
    // cost[j][i]: the least sum for the first i columns in j lines; from[j][i]
    // the column the last of those lines begins with.
    std::vector<std::vector<double>> cost(lines + 1, std::vector<double>(n + 1, kNone));
    std::vector<std::vector<size_t>> from(lines + 1, std::vector<size_t>(n + 1, 0));
    cost[0][0] = 0.0;
    for (size_t j = 1; j <= lines; ++j) {
        for (size_t i = j; i <= n; ++i) {
            for (size_t a = i; a-- > j - 1;) {
                const long long width = sums[i] - sums[a] + extra;
                // A line of one column stands however wide it is.
                if (width > available && a + 1 < i)
                    break;
                if (cost[j - 1][a] == kNone)
                    continue;
                const double free = j < lines ? double(available - width)
                                              : std::max(0.0, double(available) / 3.0 - double(width)) * kShortLastLine;
                if (cost[j - 1][a] + free * free < cost[j][i]) {
                    cost[j][i] = cost[j - 1][a] + free * free;
                    from[j][i] = a;
                }
            }
        }
    }
    std::vector<size_t> starts;
    if (lines < 2 || cost[lines][n] == kNone)
        return starts;
    for (size_t j = lines, i = n; j > 1; --j) {
        i = from[j][i];
        starts.insert(starts.begin(), i);
    }
    return starts;
}

// The note elements inside the element, itself included.
int CountNotes(const CQVXmlElement* pElement)
{
    int n = pElement->IsNamed("note") ? 1 : 0;
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        n += CountNotes(pChild);
    return n;
}

} // namespace

CMusicXmlImporter::CMusicXmlImporter(CScore* pScore, IProgress* pProgress)
    : m_pScore(pScore)
    , m_pProgress(pProgress)
{
}

void CMusicXmlImporter::BeginRange(int nSteps)
{
    if (m_pProgress != nullptr)
        m_pProgress->BeginRange(std::max(nSteps, 1));
}

void CMusicXmlImporter::Step()
{
    if (m_pProgress != nullptr)
        m_pProgress->Step(1);
}

void CMusicXmlImporter::EndRange()
{
    if (m_pProgress != nullptr)
        m_pProgress->EndRange();
}

CMusicXmlImporter::~CMusicXmlImporter() = default;

int CMusicXmlImporter::NoteTypeCode(const CString& strType)
{
    static const struct {
        const char* pszName;
        int nCode;
    } kTypes[] = {{"long", kLongaCode}, {"breve", 1}, {"whole", 2}, {"half", 3},  {"quarter", 4}, {"eighth", 5},
                  {"16th", 6},   {"32nd", 7},  {"64th", 8},  {"128th", 9}, {"256th", 9}};
    for (const auto& type : kTypes) {
        if (strType == type.pszName)
            return type.nCode;
    }
    return 0;
}

void CMusicXmlImporter::DurationToType(int nDuration, int* pCode, int* pDots) const
{
    static const struct {
        double fAtLeast;
        int nCode;
        int nDots;
    } kRows[] = {{8, 1, 0}, {6, 2, 1},   {4, 2, 0},   {3.5, 3, 2},   {3, 3, 1},     {2, 3, 0},
                 {1.5, 4, 1}, {1, 4, 0}, {0.5, 5, 0}, {0.25, 6, 0}, {0.125, 7, 0}, {0.0625, 8, 0}};
    const double q = double(nDuration) / double(m_nDivisions);
    for (const auto& row : kRows) {
        if (q >= row.fAtLeast) {
            *pCode = row.nCode;
            *pDots = row.nDots;
            return;
        }
    }
    *pCode = 9;
    *pDots = 0;
}

int CMusicXmlImporter::PlaceOf(int nPosition) const
{
    const int64_t x = (int64_t(nPosition) + 1) * m_nStep - 1;
    return int(std::clamp<int64_t>(x, 0, INT_MAX / 2));
}

int CMusicXmlImporter::ClefPlaceOf(int nPosition) const
{
    return int(std::clamp<int64_t>(int64_t(nPosition) * m_nStep, 0, INT_MAX / 2));
}

void CMusicXmlImporter::RecomputeStep()
{
    // beats x divisions x 4 / beat type divisions fill a measure; without a
    // time signature (or one that gives no whole division) the step is 8.
    m_nStep = 8;
    if (m_nBeatType <= 0 || m_nBeats <= 0)
        return;
    const int64_t perMeasure = int64_t(m_nBeats) * m_nDivisions * 4 / m_nBeatType;
    if (perMeasure <= 0)
        return;
    m_nStep = int(std::max<int64_t>(1, 0x8000 / perMeasure));
}

int64_t CMusicXmlImporter::MeasureDivisions() const
{
    const int64_t perMeasure =
        m_nBeatType > 0 && m_nBeats > 0 ? int64_t(m_nBeats) * m_nDivisions * 4 / m_nBeatType : 0;
    return perMeasure > 0 ? perMeasure : 0x8000 / m_nStep;
}

// ------------------------------------------------------------------ driver

void CMusicXmlImporter::RenewStep()
{
    // A transaction without history keeps its atoms only until its step
    // ends, and each new atom looks back over them for one to merge with:
    // an import that never closed its step would grow slower with every
    // change. Closing the outermost step and opening the next lets them go.
    if (!m_pTransaction->HasHistory()) {
        m_pTransaction->End();
        m_pTransaction->Begin(0);
    }
}

// ------------------------------------------------------------------ read-ahead

namespace {

// The file read ahead, its name made absolute, and its tree (null when the
// file could not be read as XML: the import reads it again and fails so).
struct MusicXmlReadAhead {
    std::mutex mutex;
    std::string path;
    std::future<std::unique_ptr<CQVXmlDocument>> tree;
};

MusicXmlReadAhead& TheReadAhead()
{
    static MusicXmlReadAhead ahead;
    return ahead;
}

std::string AbsoluteFileName(const char* pszFileName)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::weakly_canonical(pszFileName, error);
    return error ? std::string(pszFileName) : path.string();
}

// The tree read ahead for the file (waiting for the read), or null; any
// read-ahead is over after it.
std::unique_ptr<CQVXmlDocument> TakeReadAhead(const char* pszFileName)
{
    MusicXmlReadAhead& ahead = TheReadAhead();
    const std::lock_guard<std::mutex> lock(ahead.mutex);
    if (!ahead.tree.valid())
        return nullptr;
    std::unique_ptr<CQVXmlDocument> pTree = ahead.tree.get();
    const bool bSameFile = pszFileName != nullptr && ahead.path == AbsoluteFileName(pszFileName);
    ahead.path.clear();
    return bSameFile ? std::move(pTree) : nullptr;
}

} // namespace

void ReadMusicXmlAhead(const char* pszFileName)
{
    DropMusicXmlReadAhead();
    MusicXmlReadAhead& ahead = TheReadAhead();
    const std::lock_guard<std::mutex> lock(ahead.mutex);
    ahead.path = AbsoluteFileName(pszFileName);
    ahead.tree = std::async(std::launch::async, [path = std::string(pszFileName)] {
        auto pTree = std::make_unique<CQVXmlDocument>();
        if (!LoadMusicXmlTree(pTree.get(), path.c_str()))
            pTree.reset();
        return pTree;
    });
}

void DropMusicXmlReadAhead()
{
    TakeReadAhead(nullptr);
}

bool CMusicXmlImporter::Import(CTransaction* pTransaction, const char* pszFileName)
{
    if (std::unique_ptr<CQVXmlDocument> pTree = TakeReadAhead(pszFileName))
        return ImportTree(pTransaction, pTree.get(), pszFileName);
    CQVXmlDocument tree;
    if (!LoadMusicXmlTree(&tree, pszFileName))
        return false;
    return ImportTree(pTransaction, &tree, pszFileName);
}

bool CMusicXmlImporter::ImportTree(CTransaction* pTransaction, CQVXmlDocument* pTree, const char* pszFileName)
{
    m_strFileName = pszFileName != nullptr && *pszFileName != 0 ? pszFileName : "(no file)";
    const CQVXmlElement* pRoot = pTree->GetRoot();
    if (pRoot == nullptr || pTransaction == nullptr || m_pScore == nullptr)
        return false;
    m_pTransaction = pTransaction;
    m_pTransaction->Begin(0);

    // The new part: one staff and one column with its measure and barlines.
    DWORD ids[6];
    for (DWORD& id : ids)
        id = m_pTransaction->NewObjectId();
    m_pPart = new CPart(ids[0]);
    m_pPart->AttachWithIds(m_pScore, ids[1], ids[2], ids[3], ids[4], ids[5]);
    // Staves and columns the part makes itself draw from the same counter.
    m_pPart->GetSystemManager()->SetIdCounter(m_pTransaction->GetIdCounter());
    m_pScore->AddPart(m_pPart);
    // The first line is indented as far as the names it prints need (the
    // pages measure them), not by a fixed amount.
    if (CSystem* pFirst = m_pPart->GetSystemManager()->GetFirstSystem()) {
        pFirst->SetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT, 0);
        pFirst->SetLayoutParam(CSystem::PARAM_LINE_OFFSET, -2286);
    }
    m_bFirstStaffPending = true;

    bool bResult = false;
    BeginRange(2);
    if (pRoot->IsNamed("score-partwise") && pRoot->HasChildren()) {
        ReadHeader(pRoot);
        BeginRange(pRoot->GetChildCount());
        for (const CQVXmlElement* pChild = pRoot->GetFirstChild(); pChild != nullptr;
             pChild = pChild->GetNextSibling(), Step()) {
            if (pChild->IsNamed("part-list")) {
                for (const CQVXmlElement* p = pChild->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
                    if (p->IsNamed("score-part"))
                        ReadScorePart(p);
                    else if (p->IsNamed("part-group"))
                        ReadPartGroup(p);
                }
            } else if (pChild->IsNamed("part")) {
                ReadPart(pChild);
            } else if (const int nNotes = CountNotes(pChild); nNotes > 0) {
                QV_MUSICXML_LOG_WARNING << "MusicXML import: " << m_strFileName.GetString() << ": " << nNotes
                                        << " notes outside any part are dropped";
            }
        }
        EndRange();
        bResult = true;
    }
    pTree->Clear();
    // One line per kind the score could not hold.
    for (const NotImported& kind : m_notImported)
        QV_MUSICXML_LOG_WARNING << "MusicXML import: " << m_strFileName.GetString() << ": not imported: " << kind.nCount
                                << " " << (kind.nCount == 1 ? kind.pszSingular : kind.pszPlural);
    Step();
    Finish();
    Step();
    EndRange();
    m_pTransaction->End();
    // A transaction made without a document counts ids of its own and
    // frees them with itself: the part goes on with the score's counter.
    m_pPart->GetSystemManager()->SetIdCounter(m_pScore->GetIdCounter());
    return bResult;
}

void CMusicXmlImporter::ReadHeader(const CQVXmlElement* pRoot)
{
    // The work's title names the piece, the movement's title stands in when
    // the work has none; the credits (the printed page's own texts) serve
    // a file that gives neither.
    CString strWork;
    CString strMovement;
    CString strComposer;
    CString strCreditTitle;
    CString strCreditComposer;
    // The first page's further texts: from the identification, else from
    // the credits of those types.
    CString strSubtitle;
    CString strLyricist;
    CString strRights;
    CString strCreditLyricist;
    CString strCreditRights;
    const auto words = [](const CQVXmlElement* pCredit) {
        CString text;
        for (const CQVXmlElement* p = pCredit->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
            if (p->IsNamed("credit-words"))
                text += p->GetText();
        }
        return text;
    };
    for (const CQVXmlElement* pChild = pRoot->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        if (pChild->IsNamed("work")) {
            if (const CQVXmlElement* p = FindFirstChild(pChild, "work-title"))
                strWork = p->GetText();
        } else if (pChild->IsNamed("defaults")) {
            ReadDefaults(pChild);
        } else if (pChild->IsNamed("movement-title")) {
            strMovement = pChild->GetText();
        } else if (pChild->IsNamed("identification")) {
            for (const CQVXmlElement* p = pChild->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
                CString type;
                if (p->IsNamed("creator") && p->GetAttribute("type", &type) && type == "composer"
                    && strComposer.IsEmpty())
                    strComposer = p->GetText();
                else if (p->IsNamed("creator") && (type == "lyricist" || type == "poet") && strLyricist.IsEmpty())
                    strLyricist = p->GetText();
                else if (p->IsNamed("rights") && !p->GetText().IsEmpty())
                    strRights += (strRights.IsEmpty() ? "" : "\n") + p->GetText();
            }
        } else if (pChild->IsNamed("credit")) {
            const CQVXmlElement* pType = FindFirstChild(pChild, "credit-type");
            const CString type = pType != nullptr ? pType->GetText() : CString();
            if (type == "title" && strCreditTitle.IsEmpty())
                strCreditTitle = words(pChild);
            else if (type == "composer" && strCreditComposer.IsEmpty())
                strCreditComposer = words(pChild);
            else if (type == "subtitle" && strSubtitle.IsEmpty())
                strSubtitle = words(pChild);
            else if (type == "lyricist" && strCreditLyricist.IsEmpty())
                strCreditLyricist = words(pChild);
            else if (type == "rights" && strCreditRights.IsEmpty())
                strCreditRights = words(pChild);
        }
    }
    const auto firstOf = [](std::initializer_list<CString> texts) {
        for (CString text : texts) {
            text.TrimLeft();
            text.TrimRight();
            if (!text.IsEmpty())
                return text;
        }
        return CString();
    };
    const CString strTitle = firstOf({strWork, strMovement, strCreditTitle});
    const CString strBy = firstOf({strComposer, strCreditComposer});
    if (!strTitle.IsEmpty()) {
        m_pScore->SetTitle(strTitle);
        m_pPart->SetParam(CPart::PARAM_SHOW_TITLE, 1);
    }
    const CString strSub = firstOf({strSubtitle});
    const CString strWords = firstOf({strLyricist, strCreditLyricist});
    m_pScore->SetSubtitle(strSub);
    m_pScore->SetLyricist(strWords);
    m_pScore->SetRights(firstOf({strRights, strCreditRights}));
    // The subtitle and the lyricist stand on the composer's line.
    if (!strBy.IsEmpty() || !strSub.IsEmpty() || !strWords.IsEmpty()) {
        m_pScore->SetComposer(strBy);
        m_pPart->SetParam(CPart::PARAM_SHOW_COMPOSER, 1);
    }
}

bool CMusicXmlImporter::ReadScorePart(const CQVXmlElement* pElement)
{
    // A score-part without a name or instruments still lists its part:
    // skipping it would drop that part's music.
    auto record = std::make_unique<PartRecord>();
    pElement->GetAttribute("id", &record->strId);
    // Every MusicXML part has at least one staff.
    StaffEntry* pEntry = CreateStaffEntry(record.get(), 0);
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        if (pChild->IsNamed("part-name")) {
            record->strName = pChild->GetText();
            pEntry->pStaff->SetName(pChild->GetText());
            CString strPrint;
            if (!pChild->GetText().IsEmpty() && !(pChild->GetAttribute("print-object", &strPrint) && strPrint == "no"))
                m_bPrintsPartNames = true;
        } else if (pChild->IsNamed("part-abbreviation")) {
            pEntry->pStaff->SetNames(pEntry->pStaff->GetOwnName(), pChild->GetText());
        } else if (pChild->IsNamed("part-name-display") || pChild->IsNamed("part-abbreviation-display")) {
            // The text shown in place of the name or abbreviation: its
            // display-text pieces run together.
            CString strShown;
            for (const CQVXmlElement* p = pChild->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
                if (p->IsNamed("display-text"))
                    strShown += p->GetText();
            }
            if (strShown.IsEmpty())
                continue;
            if (pChild->IsNamed("part-name-display")) {
                pEntry->pStaff->SetNames(strShown, pEntry->pStaff->GetOwnAbbreviation());
                m_bPrintsPartNames = true;
            } else {
                pEntry->pStaff->SetNames(pEntry->pStaff->GetOwnName(), strShown);
            }
        } else if (pChild->IsNamed("score-instrument")) {
            ReadScoreInstrument(pChild, record.get());
        } else if (pChild->IsNamed("midi-instrument")) {
            ReadMidiInstrument(pChild, record.get());
        }
    }
    // The first part listed under an id is the one its music goes to.
    m_partIndexById.emplace(record->strId, m_partRecords.size());
    m_partRecords.push_back(std::move(record));
    return true;
}

bool CMusicXmlImporter::ReadScoreInstrument(const CQVXmlElement* pElement, PartRecord* pRecord)
{
    CString strId;
    if (!pElement->GetAttribute("id", &strId) || pRecord->instruments.count(strId) != 0)
        return false;
    // The first child, whatever its name (instrument-name in MusicXML).
    const CQVXmlElement* pFirst = pElement->GetFirstChild();
    if (pFirst == nullptr || pFirst->GetText().IsEmpty())
        return false;
    Instrument instrument;
    instrument.strName = pFirst->GetText();
    pRecord->instruments[strId] = instrument;
    return true;
}

bool CMusicXmlImporter::ReadMidiInstrument(const CQVXmlElement* pElement, PartRecord* pRecord)
{
    CString strId;
    if (!pElement->GetAttribute("id", &strId))
        return false;
    auto found = pRecord->instruments.find(strId);
    if (found == pRecord->instruments.end())
        return false;
    Instrument& instrument = found->second;
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        if (pChild->GetText().IsEmpty())
            continue;
        const int value = ReadSmallNumber(pChild->GetText());
        if (pChild->IsNamed("midi-channel")) {
            instrument.nChannel = std::clamp(value - 1, 0, 15);
        } else if (pChild->IsNamed("midi-program")) {
            instrument.nProgram = std::clamp(value - 1, 0, 127);
        } else if (pChild->IsNamed("volume")) {
            instrument.nVolume = std::clamp(int(double(value) * 127 / 100.0), 0, 127);
        } else if (pChild->IsNamed("pan")) {
            instrument.nPan = std::clamp(int(double(value) * 63.5 / 90 + 63.5), 0, 127);
        } else if (pChild->IsNamed("midi-unpitched")) {
            // A drum of a percussion part: its key is kept for the drum-set
            // map, and the instrument never becomes a voice instrument.
            pRecord->unpitchedNotes[strId] = value;
            pRecord->instruments.erase(found);
            return true;
        }
    }
    return true;
}

bool CMusicXmlImporter::ReadPart(const CQVXmlElement* pElement)
{
    CString strId;
    const bool bId = pElement->GetAttribute("id", &strId);
    int nPart = -1;
    if (const auto found = m_partIndexById.find(strId); bId && found != m_partIndexById.end())
        nPart = int(found->second);
    // A part without an id is the part list's only part when no other part
    // element has taken it: there is no other it could be.
    if (!bId && m_partRecords.size() == 1 && !m_partRecords[0]->bRead)
        nPart = 0;
    // A second part element with an id already read would write its
    // measures over the first one's: the first stands, the repeat is
    // dropped.
    const bool bRepeated = nPart >= 0 && m_partRecords[size_t(nPart)]->bRead;
    if (nPart < 0 || bRepeated) {
        // The part list decides which parts a file has; music of a part it
        // does not list has no staff to go to.
        int nMeasures = 0;
        for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
             pChild = pChild->GetNextSibling())
            nMeasures += pChild->IsNamed("measure") ? 1 : 0;
        QV_MUSICXML_LOG_WARNING << "MusicXML import: " << m_strFileName.GetString() << ": part \""
                                << strId.GetString() << "\" is skipped"
                                << (bRepeated ? ", a part with its id came before"
                                    : bId     ? ", the part list does not name it"
                                              : ", it has no id")
                                << " ("
                                << nMeasures << " measures, " << CountNotes(pElement) << " notes dropped)";
        return false;
    }
    m_partRecords[size_t(nPart)]->bRead = true;
    if (!pElement->HasChildren())
        return false;
    m_bPrintObject = true;
    m_nStaffLines = 5;
    m_pendingTies.clear();
    for (OpenSpanner& slot : m_octaveShiftSlots)
        slot = OpenSpanner();
    // Trills and glissandi join chords and notes of one part.
    std::fill(std::begin(m_openTrills), std::end(m_openTrills), OpenTrill());
    std::fill(std::begin(m_openGlissandi), std::end(m_openGlissandi), nullptr);
    m_openBeams.clear();
    m_openTremolos.clear();
    m_nDamagedNotes = 0;
    m_nCutGaps = 0;
    m_lyricNames.clear();
    m_openPedalLines.clear();

    int nMeasure = 0;
    int nOutside = 0;
    BeginRange(pElement->GetChildCount());
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling(), Step()) {
        if (pChild->IsNamed("measure")) {
            ReadMeasure(pChild, nMeasure++, nPart);
            RenewStep();
        } else {
            nOutside += CountNotes(pChild);
        }
    }
    EndRange();
    while (!m_openPedalLines.empty())
        FlushPedalLine(m_openPedalLines.begin()->first);
    if (nOutside > 0)
        QV_MUSICXML_LOG_WARNING << "MusicXML import: " << m_strFileName.GetString() << ": part \""
                                << strId.GetString() << "\" has " << nOutside
                                << " notes outside any measure; they are dropped";
    if (m_nDamagedNotes > 0)
        QV_MUSICXML_LOG_WARNING << "MusicXML import: " << m_strFileName.GetString() << ": part \""
                                << strId.GetString() << "\" has " << m_nDamagedNotes
                                << " notes with a staff or octave out of range; they are dropped";
    if (m_nCutGaps > 0)
        QV_MUSICXML_LOG_WARNING << "MusicXML import: " << m_strFileName.GetString() << ": part \""
                                << strId.GetString() << "\" has " << m_nCutGaps
                                << " gaps in a voice longer than their measure; each is filled only to the measure's end";

    // Voices no note named an instrument for play the one whose id sorts first.
    PartRecord* pRecord = m_partRecords[size_t(nPart)].get();
    if (!pRecord->instruments.empty()) {
        const Instrument& first = pRecord->instruments.begin()->second;
        for (const auto& pEntry : pRecord->staves) {
            if (pEntry == nullptr)
                continue;
            for (int slot = 0; slot < CStaff::kVoices; ++slot) {
                if (!pEntry->voiceInstrumentSet[slot])
                    ApplyInstrument(pEntry->pStaff, slot, first);
            }
        }
    }
    return true;
}

bool CMusicXmlImporter::ReadMeasure(const CQVXmlElement* pElement, int nMeasure, int nPart)
{
    CSystemManager* pManager = m_pPart->GetSystemManager();
    while (pManager->GetSystemCount() <= nMeasure) {
        CSystem* pSystem = pManager->CreateSystem(m_pTransaction->NewObjectId(), m_pTransaction->NewObjectId(),
                                                  pManager->GetSystemCount(), false);
        pSystem->CreateMissingMeasures();
    }
    m_openTuplets.clear();
    m_implicitTuplets.clear();
    // The first part's measures carry the file's numbering: an implicit
    // measure is not counted; a plain number stands as the file gives it.
    if (CSystem* pSystem = pManager->GetSystem(nMeasure); pSystem != nullptr && nPart == 0) {
        CString value;
        if (pElement->GetAttribute("implicit", &value) && value == "yes") {
            pSystem->SetUncounted(true);
        } else if (pElement->GetAttribute("number", &value) && !value.IsEmpty()) {
            const char* p = value.GetString();
            while (*p >= '0' && *p <= '9')
                ++p;
            const int nNumber = ReadNumber(value);
            if (*p == 0 && nNumber >= 0 && nNumber <= 99999)
                pSystem->SetGivenNumber(nNumber);
        }
    }
    ApplyPendingKeys(nPart, nMeasure);
    ApplyStaffLines(nMeasure, nPart);
    // An empty measure still takes the staves' line count and visibility,
    // so that it looks like its neighbours.
    if (!pElement->HasChildren()) {
        ApplyVisibility(nMeasure, nPart);
        return false;
    }

    int p = 0;
    // How far the measure's music reaches, in divisions.
    int nEnd = 0;
    CStemChunk* pStem = nullptr;
    m_pTabStem = nullptr;
    m_measureRests.clear();
    m_pendingJumps.clear();
    m_voiceEnds.clear();
    m_voiceSlots.clear();
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling(), nEnd = std::max(nEnd, p)) {
        if (pChild->IsNamed("attributes")) {
            ReadAttributes(pChild, nPart, nMeasure, p);
            ApplyStaffLines(nMeasure, nPart);
        } else if (pChild->IsNamed("note")) {
            ReadNote(pChild, nPart, nMeasure, &p, &pStem);
        } else if (pChild->IsNamed("backup")) {
            for (const CQVXmlElement* p2 = pChild->GetFirstChild(); p2 != nullptr; p2 = p2->GetNextSibling()) {
                if (p2->IsNamed("duration"))
                    p = AddToPosition(p, -ReadDuration(p2->GetText()));
            }
        } else if (pChild->IsNamed("forward")) {
            ReadForward(pChild, nPart, nMeasure, &p);
        } else if (pChild->IsNamed("direction")) {
            // The staff and voice come first, whatever their place.
            // Words with dashes that start after them are one word line.
            int nStaff = 0;
            int nVoice = -1;
            const CQVXmlElement* pWords = nullptr;
            bool bDashesStart = false;
            for (const CQVXmlElement* p2 = pChild->GetFirstChild(); p2 != nullptr; p2 = p2->GetNextSibling()) {
                if (p2->IsNamed("staff"))
                    nStaff = ReadSmallNumber(p2->GetText()) - 1;
                else if (p2->IsNamed("voice"))
                    nVoice = (ReadSmallNumber(p2->GetText()) - 1) % 4;
                else if (p2->IsNamed("direction-type")) {
                    if (pWords == nullptr)
                        pWords = FindFirstChild(p2, "words");
                    CString type;
                    const CQVXmlElement* pDashes = FindFirstChild(p2, "dashes");
                    bDashesStart = bDashesStart || (pDashes != nullptr && pDashes->GetAttribute("type", &type) && type == "start");
                }
            }
            const CQVXmlElement* pLineWords = bDashesStart ? pWords : nullptr;
            const size_t nJumpsBefore = m_pendingJumps.size();
            for (const CQVXmlElement* p2 = pChild->GetFirstChild(); p2 != nullptr; p2 = p2->GetNextSibling()) {
                if (p2->IsNamed("direction-type"))
                    ReadDirection(p2, nPart, nMeasure, p, std::max(nStaff, 0), nVoice, pLineWords);
                else if (p2->IsNamed("sound"))
                    ReadDirectionSound(p2, p, nJumpsBefore);
            }
        } else if (pChild->IsNamed("barline")) {
            ReadBarline(pChild, nPart, nMeasure);
        } else if (pChild->IsNamed("figured-bass")) {
            ReadFiguredBass(pChild, nPart, nMeasure, p);
        } else if (pChild->IsNamed("harmony")) {
            ReadHarmony(pChild, nPart, nMeasure, OffsetPosition(pChild, p));
        } else if (pChild->IsNamed("print")) {
            ReadPrint(pChild, nMeasure);
        }
    }

    ApplyMeasureRests(nEnd);
    ApplyPendingJumps(nMeasure, nEnd);
    ApplyVisibility(nMeasure, nPart);
    return true;
}

int CMusicXmlImporter::OffsetPosition(const CQVXmlElement* pElement, int nPosition)
{
    const CQVXmlElement* pOffset = FindLastChild(pElement, "offset");
    CString value;
    // A symbol placed by default-x is drawn where that puts it: the offset
    // then only tells when it sounds.
    if (pOffset == nullptr || (pElement->GetAttribute("default-x", &value) && !value.IsEmpty()))
        return nPosition;
    return std::max(AddToPosition(nPosition, ReadNumber(pOffset->GetText())), 0);
}

void CMusicXmlImporter::ApplyMeasureRests(int nMeasureEnd)
{
    for (const MeasureRestCandidate& candidate : m_measureRests) {
        CRestChunk* pRest = candidate.pRest;
        const CMeasure* pMeasure = pRest->GetMeasure();
        if (candidate.nStart != 0 || candidate.nDuration < nMeasureEnd || pMeasure == nullptr)
            continue;
        // Alone in its voice: no other chord or rest of the slot.
        const int nSlot = pRest->GetVoice();
        bool bAlone = nSlot >= 0;
        for (const CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
            const CDurationChunk* pOther = bAlone ? pEvent->GetVoiceChunk(nSlot) : nullptr;
            bAlone = bAlone && (pOther == nullptr || pOther == pRest);
        }
        // The whole rest is the rest of a whole measure, whatever its meter.
        if (bAlone) {
            pRest->SetDurationCode(2);
            pRest->SetDots(0);
        }
    }
    m_measureRests.clear();
}

void CMusicXmlImporter::ApplyVisibility(int nMeasure, int nPart)
{
    // What staff-details said about showing the staves holds from here on.
    PartRecord* pRecord = m_partRecords[size_t(nPart)].get();
    for (int i = 0; i < int(pRecord->staves.size()); ++i) {
        if (CMeasure* pMeasure = GetEntryMeasure(nPart, i, nMeasure))
            pMeasure->SetVisible(m_bPrintObject);
    }
}

void CMusicXmlImporter::ReadPrint(const CQVXmlElement* pElement, int nMeasure)
{
    CString value;
    const bool bKeptLine = pElement->GetAttribute("new-system", &value) && value == "no";
    const bool bNewLine = pElement->GetAttribute("new-system", &value) && value == "yes";
    const bool bNewPage = pElement->GetAttribute("new-page", &value) && value != "no";
    if (bNewPage || bNewLine)
        m_bFileBreaksLines = true;
    CSystem* pSystem = m_pPart->GetSystemManager()->GetSystem(nMeasure);
    if (pSystem == nullptr || pSystem->GetLeftBarline() == nullptr)
        return;
    // The lines of the file are the lines its engraver (or its author)
    // chose: kept as MuseScore keeps them, unless the caller asks for lines
    // of our own. A line too long for our spacing is still split.
    int nBreak = CBarlineChunk::BREAK_NONE;
    if (bNewPage)
        nBreak = CBarlineChunk::BREAK_PAGE;
    else if (bNewLine && m_bKeepLineBreaks)
        nBreak = CBarlineChunk::BREAK_LINE;
    else if (bKeptLine)
        nBreak = CBarlineChunk::BREAK_NEVER;
    pSystem->GetLeftBarline()->SetParam(CBarlineChunk::PARAM_LAYOUT_BREAK, nBreak);
}

bool CMusicXmlImporter::ReadForward(const CQVXmlElement* pElement, int nPart, int nMeasure, int* pPosition)
{
    if (!pElement->HasChildren())
        return false;
    int nDuration = 0;
    int nVoice = -1;
    int nStaff = 0;
    bool bVoice = false;
    for (const CQVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling()) {
        if (pChild->IsNamed("duration")) {
            nDuration = ReadDuration(pChild->GetText());
        } else if (pChild->IsNamed("voice")) {
            nVoice = ReadSmallNumber(pChild->GetText()) - 1;
            bVoice = true;
        } else if (pChild->IsNamed("staff")) {
            nStaff = ReadSmallNumber(pChild->GetText()) - 1;
        }
    }
    if (bVoice && nStaff < kMaxStavesPerPart) {
        int nCode = 0;
        int nDots = 0;
        DurationToType(nDuration, &nCode, &nDots);
        CMeasure* pMeasure = GetEntryMeasure(nPart, std::max(nStaff, 0), nMeasure);
        CVerticalEventChunk* pEvent = MainEventAt(pMeasure, PlaceOf(*pPosition));
        const int nSlot = pMeasure != nullptr && nVoice >= 0 && nVoice < 8 ? ChooseSlot(pEvent, SlotOfVoice(pMeasure, nVoice + 1))
                                                                           : ChooseSlot(pEvent, nVoice % 4);
        FillVoiceGap(pMeasure, nSlot, *pPosition, nDuration);
        if (nSlot >= 0) {
            if (CRestChunk* pRest = m_pTransaction->InsertRest(pEvent, nSlot, nCode))
                pRest->SetDots(nDots);
        }
    }
    *pPosition = AddToPosition(*pPosition, nDuration);
    return true;
}

// ------------------------------------------------------------------ staves

CMusicXmlImporter::StaffEntry* CMusicXmlImporter::CreateStaffEntry(PartRecord* pRecord, int nIndex)
{
    if (nIndex < 0 || nIndex >= kMaxStavesPerPart)
        return nullptr;
    if (nIndex < int(pRecord->staves.size()) && pRecord->staves[size_t(nIndex)] != nullptr)
        return pRecord->staves[size_t(nIndex)].get();
    // Entries are made in order, so the staves of a part stay together.
    StaffEntry* pPrevious = nIndex > 0 ? CreateStaffEntry(pRecord, nIndex - 1) : nullptr;
    auto entry = std::make_unique<StaffEntry>();
    CSystemManager* pManager = m_pPart->GetSystemManager();
    if (m_bFirstStaffPending) {
        entry->pStaff = pManager->GetStaff(0);
        m_bFirstStaffPending = false;
    } else {
        const int nPosition = pPrevious != nullptr ? pPrevious->pStaff->GetIndex() + 1 : pManager->GetStaffCount();
        entry->pStaff = m_pPart->InsertStaff(nPosition, m_pTransaction->NewObjectId(), CStaff::KIND_NORMAL);
        pManager->CreateMissingStaffMeasures(entry->pStaff->GetIndex(), m_pTransaction);
    }
    // Nothing read during the import needs the dynamics in force: they are
    // worked out once, after the columns are spaced.
    entry->pStaff->SuspendDynamicsTracking();
    if (int(pRecord->staves.size()) <= nIndex)
        pRecord->staves.resize(size_t(nIndex) + 1);
    pRecord->staves[size_t(nIndex)] = std::move(entry);
    return pRecord->staves[size_t(nIndex)].get();
}

CMeasure* CMusicXmlImporter::GetEntryMeasure(int nPart, int nEntry, int nMeasure)
{
    StaffEntry* pEntry = CreateStaffEntry(m_partRecords[size_t(nPart)].get(), nEntry);
    return pEntry != nullptr ? pEntry->pStaff->GetMeasure(nMeasure) : nullptr;
}

void CMusicXmlImporter::ApplyStaffLines(int nMeasure, int nPart)
{
    PartRecord* pRecord = m_partRecords[size_t(nPart)].get();
    for (int i = 0; i < int(pRecord->staves.size()); ++i) {
        if (CMeasure* pMeasure = GetEntryMeasure(nPart, i, nMeasure))
            pMeasure->SetParam(CMeasure::PARAM_LINE_COUNT, m_nStaffLines);
    }
}

void CMusicXmlImporter::ApplyInstrument(CStaff* pStaff, int nSlot, const Instrument& instrument)
{
    // The instrument a voice had (one made on first use, say) gives its own
    // transposition to the new one.
    int nTransposition = CMidiInstrument::kFollowTransposition;
    if (CMidiInstrument* pOld = pStaff->GetVoiceInstrument(nSlot))
        nTransposition = pOld->GetTranspositionValue();
    auto* pInstrument = new CMidiInstrument;
    pInstrument->SetChannel(instrument.nChannel);
    pInstrument->SetProgram(instrument.nProgram);
    pInstrument->SetVolume(instrument.nVolume);
    pInstrument->SetPan(instrument.nPan);
    pInstrument->SetTransposition(nTransposition);
    pStaff->SetVoiceInstrument(pInstrument, nSlot);
}

void CMusicXmlImporter::KeepNumberJumps()
{
    // Counted as the part numbers its measures (CSystemManager): the
    // file's number of a measure stays only where it is not the counted
    // one, as a new start of the count that edits before it keep.
    CSystemManager* pManager = m_pPart->GetSystemManager();
    const IPropertiesOwner* pProperties = m_pScore->GetDocumentProperties();
    long long number = pProperties != nullptr ? pProperties->GetLocalInt(PropertyId(PROP_FIRST_MEASURE_NUMBER)) : 0;
    // A score without a document counts from 0 where its files count from 1.
    const int offset = pProperties != nullptr ? 0 : 1;
    for (int i = 0; i < pManager->GetSystemCount(); ++i) {
        CSystem* pSystem = pManager->GetSystem(i);
        const CSystem* pPrevious = i > 0 ? pManager->GetSystem(i - 1) : nullptr;
        long long counted = number;
        if (pPrevious == nullptr)
            counted -= pSystem->IsUncounted() ? 1 : 0;
        else if (!pSystem->IsUncounted())
            counted += std::max(1, pPrevious->GetMultiRest());
        if (pSystem->GetGivenNumber() != CSystem::kCountedNumber)
            pSystem->SetGivenNumber(std::max(pSystem->GetGivenNumber() - offset, 0));
        if (pSystem->GetGivenNumber() == counted || pSystem->IsUncounted())
            pSystem->SetGivenNumber(CSystem::kCountedNumber);
        number = pSystem->GetGivenNumber() != CSystem::kCountedNumber ? pSystem->GetGivenNumber() : counted;
    }
}

std::vector<CMusicXmlImporter::AnchoredText> CMusicXmlImporter::AnchorTexts() const
{
    std::vector<AnchoredText> anchors;
    const CSystemManager* pManager = m_pPart->GetSystemManager();
    for (int s = 0; s < pManager->GetStaffCount(); ++s) {
        const CStaff* pStaff = pManager->GetStaff(s);
        for (int m = 0; m < pStaff->GetMeasureCount(); ++m) {
            const CMeasure* pMeasure = pStaff->GetMeasure(m);
            if (pMeasure == nullptr)
                continue;
            const std::vector<CMeasureChunk*>& chunks = pMeasure->GetChunks();
            const CVerticalEventChunk* pBefore = nullptr;
            for (size_t i = 0; i < chunks.size(); ++i) {
                if (chunks[i]->GetTag() == TAG_VERTICAL_EVENT) {
                    pBefore = static_cast<const CVerticalEventChunk*>(chunks[i]);
                    continue;
                }
                if (chunks[i]->GetTag() != TAG_TEXT)
                    continue;
                const int x = chunks[i]->GetPosition();
                const CVerticalEventChunk* pAfter = nullptr;
                for (size_t j = i + 1; j < chunks.size() && pAfter == nullptr; ++j) {
                    if (chunks[j]->GetTag() == TAG_VERTICAL_EVENT)
                        pAfter = static_cast<const CVerticalEventChunk*>(chunks[j]);
                }
                const int b = pBefore != nullptr ? pBefore->GetPosition() : 0;
                const int d = pAfter != nullptr ? pAfter->GetPosition() : MEASURE_X_END;
                anchors.push_back({static_cast<CTextChunk*>(chunks[i]), pBefore, pAfter,
                                   d > b ? std::clamp(double(x - b) / double(d - b), 0.0, 1.0) : 1.0});
            }
        }
    }
    return anchors;
}

void CMusicXmlImporter::FollowAnchors(const std::vector<AnchoredText>& anchors)
{
    for (const AnchoredText& anchor : anchors) {
        const int b = anchor.pBefore != nullptr ? anchor.pBefore->GetPosition() : 0;
        const int d = anchor.pAfter != nullptr ? anchor.pAfter->GetPosition() : MEASURE_X_END;
        const int x = int(std::lround(b + anchor.fraction * (d - b)));
        if (x != anchor.pText->GetPosition())
            anchor.pText->SetPositionUndoable(m_pTransaction, std::clamp(x, 0, MEASURE_X_END));
    }
}

void CMusicXmlImporter::Finish()
{
    // A beam whose begin found no second note (or whose notes were
    // skipped) joins nothing.
    std::erase_if(m_beams, [this](CBeamChunkData* pBeam) {
        if (pBeam->GetStemCount() >= 2)
            return false;
        pBeam->DeleteUndoable(m_pTransaction, 0);
        return true;
    });
    SignUnshownAlterations();
    InsertArpeggios();
    WriteNotesUnderOctaveLines();
    FindHairpinEnds();
    BeamUnbeamedParts();
    ApplyStemDirections();
    InsertFingerings();
    LowerDynamicsUnderTheirChords();
    PlaceOctaveLinesClearOfTheirChords();
    m_beams.clear();
    m_openBeams.clear();
    m_openTremolos.clear();
    for (const auto& pRecord : m_partRecords) {
        std::vector<CStaff*> staves;
        for (const auto& pEntry : pRecord->staves) {
            if (pEntry != nullptr)
                staves.push_back(pEntry->pStaff);
        }
        if (staves.empty())
            continue;
        // The staves of one MusicXML part are one instrument (a piano's
        // two hands): braced as a grand staff, with barlines that run
        // through the gaps from the first staff to the last. They carry
        // the part's name.
        if (staves.size() >= 2) {
            constexpr int kBarlineEnds = CStaff::FLAG_BARLINE_FIRST | CStaff::FLAG_BARLINE_LAST;
            for (CStaff* pStaff : staves)
                pStaff->SetFlags((pStaff->GetFlags() & ~kBarlineEnds) | CStaff::FLAG_BARLINE_GROUP
                                 | CStaff::FLAG_GRAND_STAFF);
            staves.front()->SetFlags(staves.front()->GetFlags() | CStaff::FLAG_BARLINE_FIRST
                                     | CStaff::FLAG_GRAND_STAFF_FIRST);
            staves.back()->SetFlags(staves.back()->GetFlags() | CStaff::FLAG_BARLINE_LAST
                                    | CStaff::FLAG_GRAND_STAFF_LAST);
        }
        for (size_t i = 1; i < staves.size(); ++i)
            staves[i]->SetNames(staves.front()->GetOwnName(), staves.front()->GetOwnAbbreviation());
    }
    MakeMultiRests();
    KeepNumberJumps();
    ApplyPartGroups();
    // The names a file prints stand before the first line and the
    // abbreviations before the others, as engravers set them; a file whose
    // names are all hidden or empty keeps the document's setting.
    // Measure numbers stand at the start of every line but the first, as
    // engravers number a score.
    UprightPageFurniture();
    if (IPropertiesOwner* pProperties = m_pScore->GetDocumentProperties()) {
        if (m_bPrintsPartNames)
            pProperties->SetLocalInt(PropertyId(PROP_SHOW_PART_NAMES), 0);
        pProperties->SetLocalInt(PropertyId(PROP_MEASURE_NUMBERS), kMeasureNumbersAtLineStarts);
        pProperties->SetLocalBool(PropertyId(PROP_NUMBER_FIRST_MEASURE), FALSE);
    }
    ApplyDefaults();
    CSystemManager* pManager = m_pPart->GetSystemManager();
    pManager->RenumberSystems();
    pManager->RelinkTimeSignatures();

    BeginRange(3);
    m_pScore->RelayoutParts();
    m_pScore->CollectPages();
    Step();
    // The columns' places follow their music, with a quarter more room
    // than the tightest spacing gives.
    if (m_bSpaceColumns) {
        const std::vector<AnchoredText> anchors = AnchorTexts();
        // Without a time signature a full measure lasts as long as the
        // part's longest column.
        int nLongest = 0;
        for (int i = 0; i < pManager->GetSystemCount(); ++i) {
            if (const CSystem* pSystem = pManager->GetSystem(i))
                nLongest = std::max(nLongest, pSystem->GetContentDuration());
        }
        // The spacing shares a column's whole width among its notes, but a
        // column that starts a line gives part of it to the line's clef, key
        // and time signature (one that ends a line to the courtesy signs):
        // its notes stood closer than their heads, flags and lyrics need.
        // Once spaced, a column is widened by the header and trailer its
        // line gives it, its places kept.
        std::vector<int> furniture(size_t(pManager->GetSystemCount()), 0);
        for (int i = 0; i < pManager->GetSystemCount(); ++i) {
            if (CSystem* pSystem = pManager->GetSystem(i)) {
                furniture[size_t(i)] = std::max(pSystem->GetLeftX() + pSystem->GetRightInset(), 0);
                ReleaseShortColumn(pSystem, nLongest);
                // Every column starts at the default width; it takes the
                // width its music needs: its symbols' room (heads,
                // accidentals where the room before them cannot hold them,
                // lyrics, chord names, grace notes, clefs), the free room its
                // durations earn, and what tempo and pedal marks need beyond
                // their notes' room. Only ever widened from the default (and
                // by a quarter more, symbols' room too), a bar of four
                // quarters stood as wide as one of sixteenths, whole notes
                // and bar rests far apart: four measures a line where
                // engravers set eight to twelve.
                pSystem->SetWidth(CColumnSpacer(pSystem, m_pTransaction, 0, pSystem->GetMeasureCount() - 1, false)
                                      .NaturalWidth(kImportFreeUnitsForShortest));
                // The rounding of the fractions may still leave a symbol
                // without its room: widened until all fit.
                for (int tries = 0; !pSystem->RespaceUndoable(m_pTransaction) && tries < 8; ++tries)
                    pSystem->SetWidth(int(int64_t(pSystem->GetWidth()) * 125 / 100));
                pSystem->SetWidth(pSystem->GetWidth() + furniture[size_t(i)]);
            }
            RenewStep();
        }
        // The wider columns break the lines elsewhere: a column that starts
        // a line only now gets its header's room, and one that no longer
        // starts a line gives it back (kept, it stood wider than its
        // neighbours of the same music).
        for (int pass = 0; pass < kImportFurniturePasses; ++pass) {
            m_pScore->RelayoutParts(m_pPart);
            bool bResized = false;
            for (int i = 0; i < pManager->GetSystemCount(); ++i) {
                CSystem* pSystem = pManager->GetSystem(i);
                const int now = pSystem != nullptr ? pSystem->GetLeftX() + pSystem->GetRightInset() : 0;
                if (pSystem != nullptr && now != furniture[size_t(i)]) {
                    pSystem->SetWidth(pSystem->GetWidth() + now - furniture[size_t(i)]);
                    furniture[size_t(i)] = now;
                    bResized = true;
                }
            }
            if (!bResized)
                break;
        }
        BalanceLastLines();
        FollowAnchors(anchors);
    }
    for (int i = 0; i < pManager->GetStaffCount(); ++i)
        pManager->GetStaff(i)->ResumeDynamicsTracking();
    Step();
    // The spanners of every staff follow the spaced chords once; each slur
    // then refits itself alone.
    if (!m_slurs.empty() || !m_octaveLines.empty() || !m_hairpins.empty() || !m_trills.empty()) {
        for (int i = 0; i < pManager->GetStaffCount(); ++i)
            pManager->GetStaff(i)->RecalcLongChunks();
    }
    // Spacing moves the chords but not the markers of a slur, an octave
    // line or a hairpin: the end marker first, so that the covered chords run on to the
    // last one, then the start.
    const auto putBack = [this](const MadeSpanner& made) -> CLongChunkData* {
        CLongChunkData* pData = made.pStaff->FindLongChunkData(made.nId);
        auto* pStart = pData != nullptr ? dynamic_cast<CMeasureChunk*>(pData->GetStart()) : nullptr;
        auto* pEnd = pData != nullptr ? dynamic_cast<CMeasureChunk*>(pData->GetEnd()) : nullptr;
        if (pStart == nullptr || pEnd == nullptr)
            return nullptr;
        pEnd->MoveToMeasureUndoable(m_pTransaction, made.pEndMeasure, made.pLast->GetEventPosition() + 1);
        pStart->MoveToMeasureUndoable(m_pTransaction, made.pStartMeasure,
                                      std::max(made.pFirst->GetEventPosition() - 1, 0));
        return pData;
    };
    BeginRange(int(m_slurs.size() + m_octaveLines.size() + m_hairpins.size() + m_trills.size()));
    for (const MadeSpanner& made : m_slurs) {
        if (auto* pSlur = dynamic_cast<CSlurChunkData*>(putBack(made)))
            pSlur->FitToNotesUndoable(m_pTransaction, pSlur->IsCurvedDown(), false);
        RenewStep();
        Step();
    }
    // An octave line covers the chords whose notes were written under it.
    for (const MadeSpanner& made : m_octaveLines) {
        if (CLongChunkData* pLine = putBack(made))
            pLine->Recalc();
        RenewStep();
        Step();
    }
    // A hairpin left where spacing put its markers ran from the clef to
    // before its first note.
    for (const MadeSpanner& made : m_hairpins) {
        if (CLongChunkData* pHairpin = putBack(made))
            pHairpin->Recalc();
        RenewStep();
        Step();
    }
    // A trill's line runs from its first chord to its last.
    for (const MadeSpanner& made : m_trills) {
        if (CLongChunkData* pTrill = putBack(made))
            pTrill->Recalc();
        RenewStep();
        Step();
    }
    EndRange();
    m_slurs.clear();
    m_octaveLines.clear();
    m_hairpins.clear();
    m_trills.clear();
    PlaceTuplets();
    StackNestedTuplets();
    m_pScore->RelayoutParts();
    m_pScore->CollectPages();
    Step();
    EndRange();
}

void CMusicXmlImporter::SignUnshownAlterations()
{
    // Measure by measure in the order they were read (a tie carries the
    // alteration of its first note on into the next measure), the notes in
    // x order: an accidental given changes the pitch of the later notes of
    // its step, so the context is worked out again after each.
    std::unordered_map<const CMeasure*, size_t> order;
    for (const UnshownAlteration& note : m_unshownAlterations)
        order.try_emplace(note.pMeasure, order.size());
    std::stable_sort(m_unshownAlterations.begin(), m_unshownAlterations.end(),
                     [&order](const UnshownAlteration& a, const UnshownAlteration& b) {
                         const size_t nA = order[a.pMeasure];
                         const size_t nB = order[b.pMeasure];
                         return nA != nB ? nA < nB : a.nPlace < b.nPlace;
                     });
    const auto sign = [](int nAlter) -> BYTE {
        switch (nAlter) {
        case -2:
            return ACCIDENTAL_DOUBLE_FLAT;
        case -1:
            return ACCIDENTAL_FLAT;
        case 0:
            return ACCIDENTAL_NATURAL;
        case 1:
            return ACCIDENTAL_SHARP;
        case 2:
            return ACCIDENTAL_DOUBLE_SHARP;
        default:
            return ACCIDENTAL_NONE;
        }
    };
    for (auto first = m_unshownAlterations.begin(); first != m_unshownAlterations.end();) {
        const auto last = std::find_if(first, m_unshownAlterations.end(), [first](const UnshownAlteration& note) {
            return note.pMeasure != first->pMeasure;
        });
        auto next = first;
        for (first->pMeasure->RefreshClefContext(); next != last; ++next) {
            const BYTE nSign = sign(next->nAlter);
            if (nSign == ACCIDENTAL_NONE || next->pNote->RefreshAlteration() == next->nAlter)
                continue;
            next->pNote->SetAccidentalDirect(nSign);
            first->pMeasure->RefreshClefContext();
            // A note tied on from it reads the alteration it keeps.
            next->pNote->RefreshAlteration();
        }
        first = last;
    }
    m_unshownAlterations.clear();
}

void CMusicXmlImporter::BalanceLastLines()
{
    m_pScore->RelayoutParts(m_pPart);
    std::vector<const CSystemLayout*> lines;
    for (int p = 0; p < m_pPart->GetPageCount(); ++p) {
        const CScorePage* pPage = m_pPart->GetPage(p);
        for (int l = 0; pPage != nullptr && l < pPage->GetLayoutCount(); ++l)
            lines.push_back(pPage->GetLayout(l));
    }
    if (m_bFileBreaksLines || lines.size() < 2 || lines.back()->GetUsedWidth() * 3 >= lines.back()->GetAvailableWidth())
        return;
    // The last lines of the last line's width and indents (the first line
    // is indented further), back to one a forced break begins.
    const CSystemLayout* pLastLine = lines.back();
    const long long available = pLastLine->GetAvailableWidth();
    size_t count = 0;
    while (count < std::min(lines.size(), kImportBalancedLines)) {
        const CSystemLayout* pLine = lines[lines.size() - 1 - count];
        if (pLine->GetAvailableWidth() != available || pLine->GetLeftIndent() != pLastLine->GetLeftIndent()
            || pLine->GetRightIndent() != pLastLine->GetRightIndent())
            break;
        ++count;
        if (pLine->GetSystem() != nullptr && pLine->GetSystem()->IsNewLineForced())
            break;
    }
    if (count < 2)
        return;
    const std::vector<const CSystemLayout*> tail(lines.end() - long(count), lines.end());
    // The tail's columns, with the header each line start carries beyond
    // a column inside a line taken out of its width.
    std::vector<CSystem*> columns;
    std::vector<bool> starts;
    long long startLeft = 0;
    long long narrowestStart = LLONG_MAX;
    long long innerLeft = LLONG_MAX;
    for (const CSystemLayout* pLine : tail) {
        for (int c = 0; c < pLine->GetColumnCount(); ++c) {
            CSystem* pSystem = pLine->GetColumnSystem(c);
            // Columns kept together or begun on a new page stay where they are.
            if (pSystem == nullptr || (c > 0 && (pSystem->IsKeptWithPrevious() || pSystem->IsNewLineForced())))
                return;
            columns.push_back(pSystem);
            starts.push_back(c == 0);
            if (c == 0) {
                startLeft = std::max<long long>(startLeft, pSystem->GetLeftX());
                narrowestStart = std::min<long long>(narrowestStart, pSystem->GetLeftX());
            } else
                innerLeft = std::min<long long>(innerLeft, pSystem->GetLeftX());
        }
    }
    // A line start gives back the room of the clef alone (the narrowest
    // header: a key it changes to stays in its music's width); a new line
    // start gets the widest header's room.
    const long long header = innerLeft == LLONG_MAX ? 0 : std::max(0LL, startLeft - innerLeft);
    const long long clef = innerLeft == LLONG_MAX ? 0 : std::max(0LL, narrowestStart - innerLeft);
    std::vector<long long> content;
    for (size_t i = 0; i < columns.size(); ++i)
        content.push_back(std::max(1LL, columns[i]->GetWidth() - (starts[i] ? clef : 0)));
    const long long extra = (long long)tail.front()->GetLeftIndent() + tail.front()->GetRightIndent() + header;
    std::vector<size_t> begins = BalancedLineStarts(content, count, extra, available);
    if (begins.empty())
        return;
    // Every line but the last fills the width exactly, so that the line
    // breaker takes the same columns; each line start gets the header's room.
    begins.insert(begins.begin(), 0);
    begins.push_back(columns.size());
    for (size_t line = 0; line + 1 < begins.size(); ++line) {
        const size_t a = begins[line];
        const size_t b = begins[line + 1];
        long long sum = 0;
        for (size_t i = a; i < b; ++i)
            sum += content[i];
        const bool bLast = line + 2 == begins.size();
        const double scale = bLast || sum <= 0 ? 1.0 : double(std::max(1LL, available - extra)) / double(sum);
        for (size_t i = a; i < b; ++i) {
            const long long width = (long long)(double(content[i]) * scale) + (i == a ? header : 0);
            columns[i]->SetWidth(int(std::clamp<long long>(width, 1, INT_MAX)));
        }
    }
}

void CMusicXmlImporter::UprightPageFurniture()
{
    // Titles, composers and part names are set upright in roman type by the
    // engravers whose pages the file came from (MuseScore and Verovio alike);
    // the program's bold italic standard suits its own drawn scores.
    CETextStyleMgr& styles = m_pScore->GetTextStyles();
    for (const int nStyle : {TEXT_STYLE_TITLE, TEXT_STYLE_COMPOSER, TEXT_STYLE_PART_NAMES}) {
        if (nStyle >= styles.GetSize())
            continue;
        styles.ElementAt(nStyle).font.lfWeight = FW_NORMAL;
        styles.ElementAt(nStyle).font.lfItalic = 0;
    }
}

void CMusicXmlImporter::ReleaseShortColumn(CSystem* pSystem, int nFullDuration)
{
    const CTimeSignatureChunk* pTime = pSystem->GetTimeSignature();
    const int full = pTime != nullptr ? pTime->GetMeasureLength() : nFullDuration;
    const int music = pSystem->GetContentDuration();
    if (music <= 0 || full <= 0 || music >= full)
        return;
    // Held to its time signature, the column counted the beats its music
    // leaves out: its notes stood at the left of a full measure's width,
    // the missing beats empty after them, and it was marked as a rhythm
    // error.
    if (pTime != nullptr)
        pSystem->SetLayoutParamUndoable(m_pTransaction, CSystem::PARAM_LOCK_TO_TIME_SIGNATURE, 0);
}

void CMusicXmlImporter::WriteNotesUnderOctaveLines()
{
    for (MadeSpanner& made : m_octaveLines) {
        auto* pLine = dynamic_cast<CAll8ChunkData*>(made.pStaff->FindLongChunkData(made.nId));
        if (pLine == nullptr)
            continue;
        pLine->CollectCovered();
        const std::vector<CStemChunk*> chords = pLine->GetStems();
        // A line over rests alone shows nothing a player needs.
        if (chords.empty()) {
            pLine->DeleteUndoable(m_pTransaction, 0);
            continue;
        }
        const int nSteps = -7 * pLine->GetShift();
        for (CStemChunk* pChord : chords) {
            for (CNoteChunk* pNote : pChord->GetNotes()) {
                const DWORD nWord = pNote->GetPitchWord();
                const DWORD nPosition = DWORD(int(nWord & PITCH_WORD_POSITION_MASK) + nSteps) & PITCH_WORD_POSITION_MASK;
                pNote->SetPitchWordUndoable(m_pTransaction, (nWord & ~PITCH_WORD_POSITION_MASK) | nPosition, true);
            }
        }
        made.pStartMeasure = chords.front()->GetMeasure();
        made.pFirst = chords.front();
        made.pEndMeasure = chords.back()->GetMeasure();
        made.pLast = chords.back();
    }
    std::erase_if(m_octaveLines, [](const MadeSpanner& made) { return made.pFirst == nullptr; });
}

void CMusicXmlImporter::FindHairpinEnds()
{
    // The notes or rests of the hairpin's own voice (or of the first voice
    // that has one) at its first and last covered events.
    const auto voiceChunk = [](const CVerticalEventChunk* pEvent, int nVoice) -> CDurationChunk* {
        if (nVoice >= 0 && nVoice < CVerticalEventChunk::kVoiceSlots && pEvent->GetVoiceChunk(nVoice) != nullptr)
            return pEvent->GetVoiceChunk(nVoice);
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            if (CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot))
                return pChunk;
        }
        return nullptr;
    };
    for (MadeSpanner& made : m_hairpins) {
        CLongChunkData* pHairpin = made.pStaff->FindLongChunkData(made.nId);
        if (pHairpin == nullptr)
            continue;
        std::vector<CVerticalEventChunk*> events;
        pHairpin->ForEachCoveredEvent([&events](CVerticalEventChunk* pEvent) { events.push_back(pEvent); });
        if (events.empty())
            continue;
        made.pFirst = voiceChunk(events.front(), pHairpin->GetVoice());
        made.pLast = voiceChunk(events.back(), pHairpin->GetVoice());
        made.pStartMeasure = events.front()->GetMeasure();
        made.pEndMeasure = events.back()->GetMeasure();
    }
    std::erase_if(m_hairpins, [](const MadeSpanner& made) { return made.pFirst == nullptr || made.pLast == nullptr; });
}

void CMusicXmlImporter::PlaceTuplets()
{
    CSystemManager* pManager = m_pPart->GetSystemManager();
    for (int i = 0; i < pManager->GetStaffCount(); ++i) {
        for (CLongChunkData* pData : pManager->GetStaff(i)->GetLongChunks()) {
            auto* pTuplet = dynamic_cast<CTupletChunkData*>(pData);
            if (pTuplet == nullptr || pTuplet->IsHidden() || pTuplet->GetMembers().empty())
                continue;
            bool bBelow = false;
            if (const auto placed = m_tupletPlacements.find(pTuplet); placed != m_tupletPlacements.end()) {
                bBelow = placed->second;
            } else {
                bool bChords = false;
                bBelow = true;
                for (const CDurationChunk* pMember : pTuplet->GetMembers()) {
                    const auto* pChord = dynamic_cast<const CStemChunk*>(pMember);
                    if (pChord == nullptr || !HasStem(pChord->GetDurationCode()))
                        continue;
                    bChords = true;
                    bBelow = bBelow && pChord->IsStemDown();
                }
                bBelow = bBelow && bChords;
            }
            if (bBelow)
                pTuplet->PlaceBracketUndoable(m_pTransaction, true);
        }
    }
    m_tupletPlacements.clear();
}

void CMusicXmlImporter::StackNestedTuplets()
{
    CSystemManager* pManager = m_pPart->GetSystemManager();
    for (int i = 0; i < pManager->GetStaffCount(); ++i) {
        std::vector<CTupletChunkData*> tuplets;
        for (CLongChunkData* pData : pManager->GetStaff(i)->GetLongChunks()) {
            auto* pTuplet = dynamic_cast<CTupletChunkData*>(pData);
            if (pTuplet != nullptr && !pTuplet->IsHidden() && !pTuplet->GetMembers().empty())
                tuplets.push_back(pTuplet);
        }
        // The inner tuplets first, so that each outer one rises above the
        // highest bracket it holds.
        std::stable_sort(tuplets.begin(), tuplets.end(), [](const CTupletChunkData* a, const CTupletChunkData* b) {
            return a->GetMembers().size() < b->GetMembers().size();
        });
        for (size_t outer = 0; outer < tuplets.size(); ++outer) {
            const std::vector<CDurationChunk*>& members = tuplets[outer]->GetMembers();
            DWORD pitch = tuplets[outer]->GetBracketPitch(0);
            for (size_t inner = 0; inner < outer; ++inner) {
                const std::vector<CDurationChunk*>& held = tuplets[inner]->GetMembers();
                const bool bNested = held.size() < members.size()
                                     && std::all_of(held.begin(), held.end(), [&members](const CDurationChunk* p) {
                                            return std::find(members.begin(), members.end(), p) != members.end();
                                        });
                if (bNested)
                    pitch = std::max<DWORD>(pitch, tuplets[inner]->GetBracketPitch(0) + kImportNestedTupletRise);
            }
            if (pitch != tuplets[outer]->GetBracketPitch(0)) {
                tuplets[outer]->SetBracketPitchUndoable(m_pTransaction, 0, pitch);
                tuplets[outer]->SetBracketPitchUndoable(m_pTransaction, 1, pitch);
            }
        }
    }
}

void CMusicXmlImporter::BeamUnbeamedParts()
{
    CSystemManager* pManager = m_pPart->GetSystemManager();
    for (const auto& pRecord : m_partRecords) {
        if (pRecord->bBeamsGiven)
            continue;
        for (const auto& pEntry : pRecord->staves) {
            if (pEntry == nullptr || pEntry->pStaff->IsTablature())
                continue;
            for (int m = 0; m < pManager->GetSystemCount(); ++m) {
                CMeasure* pMeasure = pEntry->pStaff->GetMeasure(m);
                if (pMeasure == nullptr)
                    continue;
                // The beat groups count from the events' times.
                pMeasure->RebuildVerticalEvents(0);
                pMeasure->AutoBeamUndoable(m_pTransaction);
                // The new beams are fitted with the others once their
                // chords' stems are turned.
                for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                    for (CStemChunk* pChord : pMeasure->GetVoiceChords(slot)) {
                        auto* pBeam = dynamic_cast<CBeamChunkData*>(pChord->GetBeam());
                        if (pBeam != nullptr && std::find(m_beams.begin(), m_beams.end(), pBeam) == m_beams.end())
                            m_beams.push_back(pBeam);
                    }
                }
            }
            RenewStep();
        }
    }
}

void CMusicXmlImporter::ApplyStemDirections()
{
    std::vector<std::pair<CStemChunk*, bool>> turns;
    CSystemManager* pManager = m_pPart->GetSystemManager();
    for (int i = 0; i < pManager->GetStaffCount(); ++i) {
        CStaff* pStaff = pManager->GetStaff(i);
        for (int m = 0; pStaff != nullptr && m < pManager->GetSystemCount(); ++m) {
            const CMeasure* pMeasure = pStaff->GetMeasure(m);
            if (pMeasure == nullptr)
                continue;
            for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
                for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                    auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot));
                    if (pStem == nullptr || !HasStem(pStem->GetDurationCode()))
                        continue;
                    // The file's own direction, which fitting a beam to its
                    // first chord may have turned on the way.
                    if (const auto found = m_fixedStems.find(pStem); found != m_fixedStems.end()) {
                        turns.emplace_back(pStem, found->second);
                        PlaceUnplacedMarks(pStem, found->second);
                        continue;
                    }
                    bool bDown = IsNaturalStemDown(pStem);
                    // A beam's chords point one way: the way the file gave
                    // for the first of them it gave one for.
                    if (const auto* pBeam = dynamic_cast<const CBeamChunkData*>(pStem->GetBeam())) {
                        for (const CDurationChunk* pOther : pBeam->GetStems()) {
                            const auto found = m_fixedStems.find(dynamic_cast<const CStemChunk*>(pOther));
                            if (found != m_fixedStems.end()) {
                                bDown = found->second;
                                break;
                            }
                        }
                    }
                    turns.emplace_back(pStem, bDown);
                    PlaceUnplacedMarks(pStem, bDown);
                }
            }
        }
    }
    // Decided first and turned afterwards, so that no turn changes what
    // another chord's rule reads.
    // A stem of notes far beyond the staff reaches its middle line.
    for (const auto& [pStem, bDown] : turns) {
        int height = std::max(pStem->GetStemHeight(), -pStem->GetStemHeight());
        if (pStem->GetGraceKind() == GRACE_NONE)
            height = std::max(height, StemHeightToMiddleLine(pStem, bDown));
        const int wanted = bDown ? -height : height;
        if (pStem->GetStemHeight() != wanted)
            pStem->SetHeightUndoable(m_pTransaction, wanted);
    }
    // A beam the file draws with stems both ways keeps them, the beam
    // between its chords.
    for (CBeamChunkData* pBeam : m_beams) {
        if (!pBeam->FitKneeUndoable(m_pTransaction))
            pBeam->FitPitchesUndoable(m_pTransaction);
    }
    m_fixedStems.clear();
    m_unplacedMarks.clear();
}

void CMusicXmlImporter::PlaceUnplacedMarks(CStemChunk* pStem, bool bDown)
{
    const auto found = m_unplacedMarks.find(pStem);
    if (found == m_unplacedMarks.end())
        return;
    // Alone on the staff the marks stand at the heads, away from the stem.
    // Where other voices share the measure they stand on the voice's own
    // side, over the upper voices (1 and 3) and under the lower ones: that
    // is the stem's side, but a stem the file turns the other way must not
    // take its marks in among the other voice's notes.
    const CMeasure* pMeasure = pStem->GetMeasure();
    const bool bVoices = pMeasure != nullptr && pMeasure->CountUsedVoices() > 1;
    const bool bBelow = bVoices ? pStem->GetVoice() % 2 == 1 : !bDown;
    const auto side = static_cast<signed char>(bBelow ? 1 : -1);
    ArticulationSet set = pStem->GetArticulations();
    for (int mark = 0; mark < ArticulationSet::kSize; ++mark) {
        if ((found->second >> mark & 1u) != 0)
            set[mark] = side;
    }
    for (int mark = 0; mark < ArticulationSet::kFurtherSize; ++mark) {
        if ((found->second >> (kUnplacedFurther + mark) & 1u) != 0)
            set.further[size_t(mark)] = side;
    }
    pStem->SetArticulationRecord(set);
}

// ------------------------------------------------------------------ events

CVerticalEventChunk* CMusicXmlImporter::MainEventAt(CMeasure* pMeasure, int x)
{
    if (pMeasure == nullptr)
        return nullptr;
    if (CVerticalEventChunk* pEvent = pMeasure->FindEventAtX(x, true, false))
        return pEvent;
    return m_pTransaction->InsertVerticalEvent(pMeasure, x);
}

int CMusicXmlImporter::ChooseSlot(const CVerticalEventChunk* pEvent, int nVoice, int nSlots)
{
    if (pEvent == nullptr)
        return -1;
    if (nVoice >= 0 && nVoice < nSlots && pEvent->IsVoiceFree(nVoice))
        return nVoice;
    for (int slot = 0; slot < nSlots; ++slot) {
        if (pEvent->IsVoiceFree(slot))
            return slot;
    }
    return -1;
}

int CMusicXmlImporter::SlotOfVoice(const CMeasure* pMeasure, int nVoice, int nSlots)
{
    if (nVoice >= 1 && nVoice <= nSlots) {
        m_voiceSlots[{pMeasure, nVoice}] = nVoice - 1;
        return nVoice - 1;
    }
    // A number beyond a second staff's voices is damaged: the first free
    // slot of each event takes it.
    if (nVoice < 1 || nVoice > 2 * nSlots)
        return -1;
    const auto found = m_voiceSlots.find({pMeasure, nVoice});
    if (found != m_voiceSlots.end())
        return found->second;
    // A higher voice (a second staff's voices 5 to 8) takes its number's
    // remainder when no voice of the measure has that slot, else the first
    // slot none has. Given the first free slot note by note, its chords
    // changed slots wherever another voice rested, and so the way their
    // stems point.
    std::vector<bool> taken(size_t(nSlots), false);
    for (auto it = m_voiceSlots.lower_bound({pMeasure, INT_MIN}); it != m_voiceSlots.end() && it->first.first == pMeasure;
         ++it) {
        if (it->second >= 0 && it->second < nSlots)
            taken[size_t(it->second)] = true;
    }
    int nSlot = ((nVoice - 1) % nSlots + nSlots) % nSlots;
    if (taken[size_t(nSlot)]) {
        const auto free = std::find(taken.begin(), taken.end(), false);
        if (free != taken.end())
            nSlot = int(free - taken.begin());
    }
    m_voiceSlots[{pMeasure, nVoice}] = nSlot;
    return nSlot;
}

// ------------------------------------------------------------------ entry

bool ImportMusicXmlFile(CScore* pScore, const char* pszFileName, IProgress* pProgress, CString* pNotImported)
{
    if (pScore == nullptr)
        return false;
    CTransaction transaction(pScore->GetDocument(), nullptr, pScore->GetIdCounter());
    transaction.SetScoreOverride(pScore);
    CMusicXmlImporter importer(pScore, pProgress);
    const bool bImported = importer.Import(&transaction, pszFileName);
    if (pNotImported != nullptr)
        *pNotImported = bImported ? importer.NotImportedSummary() : CString();
    return bImported;
}

CString MusicXmlFailureCause(const char* pszFileName)
{
    CQVXmlDocument tree;
    XmlLoadError error;
    if (!LoadMusicXmlTree(&tree, pszFileName, &error)) {
        // The parser's place of the fault, for the file's author to find it.
        if (error.nLine > 0)
            return CString(QObject::tr("The file is not well-formed XML: line %1, column %2: %3.")
                               .arg(error.nLine)
                               .arg(error.nColumn)
                               .arg(QString::fromUtf8(error.strMessage.GetString())));
        return CString(QObject::tr("The file cannot be read as MusicXML: %1.")
                           .arg(QString::fromUtf8(error.strMessage.GetString())));
    }
    return CString(QObject::tr("The file holds no part-wise MusicXML score (score-partwise)."));
}

bool ImportMusicXml(CScore* pScore, IScoreDocument* pDocument, const char* pszFileName, CString* pNotImported)
{
    if (pScore == nullptr || pszFileName == nullptr)
        return false;
    pScore->SetDocument(pDocument);
    const CString strFileName(pszFileName);
    // The import ends with its own layout (and moves the change counter on):
    // laying the parts out again here gave the same pages at the cost of a
    // tenth of a large score's open, on the window's thread.
    return RunWithProgress([pScore, strFileName, pNotImported](IProgress* pProgress) {
        CString strStatus;
        strStatus.Format(IDS_LOADING_FILE, strFileName.GetString());
        pProgress->SetStatusText(strStatus);
        return ImportMusicXmlFile(pScore, strFileName, pProgress, pNotImported);
    });
}

} // namespace qv
