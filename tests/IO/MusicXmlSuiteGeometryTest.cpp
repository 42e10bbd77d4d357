// What a reader sees on the pages of every file of the public MusicXML suite,
// checked from the layout's own records (the graphic entries each staff line
// places, and the lyric marks its anchors lay out), not from pixels: texts,
// lyrics, dynamics and rests never overprint one another, nor do lyrics and
// rests overprint the notes; every chord of a beam stands under its beam,
// its stem reaching it;
// every stem the file leaves open points the way the engraver's rules say;
// slurs pass clear of the chords between their ends;
// measure numbers stand clear of the clefs, keys and times after their
// barlines and of the notes; part names stand clear of one another and of
// the brackets, inside the page; signatures keep clear of the notes;
// nothing is placed outside its system's box. The files are opened into a
// document as the program opens them, so that its settings (part names,
// measure numbers) are the ones a user sees.
#include "MissingPrerequisite.h"
#include "MusicXmlImportSupport.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Barline.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/DynaSymbol.h"
#include "Score/DynamicsSpanner.h"
#include "Score/Jump.h"
#include "Score/GuitarChord.h"
#include "Score/LyricSyllable.h"
#include "Score/KeySignature.h"
#include "Score/Note.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/PedalMark.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/Rest.h"
#include "Score/Slur.h"
#include "Score/StemDirection.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/TempoSymbol.h"
#include "Score/Text.h"
#include "Score/TimeSignature.h"
#include "Score/TextLines.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

using namespace qv;

namespace {

std::string SuiteDir()
{
    return std::string(QV_SHARED_DATA_DIR) + "/musicxml-suite";
}

std::vector<std::string> SuiteFiles()
{
    const QStringList names =
        QDir(QString::fromStdString(SuiteDir())).entryList({"*.xml", "*.musicxml"}, QDir::Files, QDir::Name);
    std::vector<std::string> files;
    for (const QString& name : names)
        files.push_back(name.toStdString());
    if (files.empty())
        files.push_back("(missing)");
    return files;
}

// A box in the system's own units: x from the staff lines' left edge, y
// downward from the top of the system (its extra space and margin included).
struct Box {
    long long left = 0;
    long long top = 0;
    long long right = 0;
    long long bottom = 0;
    std::string what;
};

bool Overlap(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Describe(const Box& box)
{
    std::ostringstream text;
    text << box.what << " [" << box.left << ".." << box.right << " x " << box.top << ".." << box.bottom << "]";
    return text.str();
}

// One laid-out system: its staff lines with their tops, and its height.
struct SystemView {
    CSystemLayout* pLayout = nullptr;
    int nPage = 0;
    int nIndex = 0;
    long long height = 0;
    std::vector<std::pair<CStaffLine*, long long>> lines;

    // The system y of a fine position (pitch word x 256) on the line.
    long long Y(const CStaffLine* pLine, long long lineTop, long long fine) const
    {
        const long long topFine = (long long)(PITCH_WORD_OWN_STAFF | DWORD(pLine->m_nTopLinePos & 0xFFFF)) * 256;
        return lineTop + (topFine - fine) * pLine->m_nSpace / 512;
    }
    Box FromEntry(const CStaffLine* pLine, long long lineTop, const ChunkGraphicEntry& entry) const
    {
        Box box;
        box.left = entry.left;
        box.right = entry.right;
        box.top = Y(pLine, lineTop, entry.top);
        box.bottom = Y(pLine, lineTop, entry.bottom);
        box.what = entry.chunk != nullptr ? entry.chunk->GetTagText() : std::string("?");
        return box;
    }
    // The system y of a fine position placed on line k: a word of the own
    // staff is measured on that line, one of the staff above or below (a
    // cross-staff note) on the neighbouring line. False for a word that
    // names no staff (a beam piece's entry holds its x only).
    bool YOnLine(size_t k, long long fine, long long* pY) const
    {
        const long long selector = (fine >> 8) & 0x2F0000;
        size_t at = k;
        if (selector == 0x200000 && k > 0)
            at = k - 1;
        else if (selector == 0x10000 && k + 1 < lines.size())
            at = k + 1;
        else if (selector != 0x80000)
            return false;
        const long long own = (fine & ~(0x2F0000LL << 8)) | (0x80000LL << 8);
        *pY = Y(lines[at].first, lines[at].second, own);
        return true;
    }
    // The entry's box measured on line k's staff, or on the neighbouring
    // staff its positions name; false where a position names no staff.
    bool BoxOnLine(size_t k, const ChunkGraphicEntry& entry, Box* pBox) const
    {
        *pBox = FromEntry(lines[k].first, lines[k].second, entry);
        return YOnLine(k, entry.top, &pBox->top) && YOnLine(k, entry.bottom, &pBox->bottom);
    }
    std::string Name() const
    {
        return "page " + std::to_string(nPage + 1) + " system " + std::to_string(nIndex + 1);
    }
};

// An imported and laid-out suite file, kept for all checks of the file.
class LaidOutFile {
public:
    explicit LaidOutFile(const std::string& strName)
        : m_image(16, 16, QImage::Format_ARGB32_Premultiplied)
    {
        m_document.SetScore(m_pScore);
        m_document.CreateTransaction();
        m_pScore->SetDocument(&m_document);
        m_bImported = ImportMusicXmlFile(m_pScore, (SuiteDir() + "/" + strName).c_str());
        QFile source(QString::fromStdString(SuiteDir() + "/" + strName));
        m_bGivesStems = source.open(QIODevice::ReadOnly) && source.readAll().contains("<stem");
        for (int i = 0; m_bImported && i < m_pScore->GetPageCount(); ++i) {
            CScorePage* pPage = m_pScore->GetScorePage(i);
            pPage->RelayoutSystems();
            for (int j = 0; j < pPage->GetLayoutCount(); ++j) {
                SystemView view;
                view.pLayout = pPage->GetLayout(j);
                view.nPage = i;
                view.nIndex = j;
                view.height = view.pLayout->ComputeHeight();
                long long top = (long long)view.pLayout->GetExtraSpace() + view.pLayout->GetVerticalMargin();
                for (int k = 0; k < view.pLayout->GetLineCount(); ++k) {
                    CStaffLine* pLine = view.pLayout->GetLine(k);
                    view.lines.emplace_back(pLine, top + pLine->m_nDistAbove);
                    top += (long long)pLine->m_nDistAbove + pLine->GetStaffHeight() + pLine->m_nDistBelow;
                }
                m_systems.push_back(view);
            }
        }
        // Text widths are measured as the printed page measures them.
        m_pDC = std::make_unique<CDC>(nullptr, new QPainter(&m_image), nullptr);
    }

    bool Imported() const { return m_bImported; }
    // Whether the file gives any stem direction of its own.
    bool GivesStems() const { return m_bGivesStems; }
    const std::vector<SystemView>& Systems() const { return m_systems; }
    CScore& Score() { return *m_pScore; }
    CDC* DC() const { return m_pDC.get(); }

    // The boxes of the syllables and hyphens the line's lyric anchors lay
    // out, as they are drawn: centred on their x, standing on their verse's
    // line.
    std::vector<Box> LyricBoxes(const SystemView& view, const CStaffLine* pLine, long long lineTop)
    {
        std::vector<Box> boxes;
        const std::vector<int>& anchors = pLine->GetLyricEntries();
        if (pLine->m_measures.empty() || pLine->m_measures.front() == nullptr || anchors.empty())
            return boxes;
        const CTextLines empty(CString(), TEXT_STYLE_LYRIC);
        const int lineHeight = CTextDataDrawer(nullptr, &empty, &m_pScore->GetTextStyles(), 100.0, 0).GetLineHeight();
        const long long baseFine = pLine->GetDrawnLyricsPos();
        for (size_t i = 0; i < anchors.size(); ++i) {
            const ChunkGraphicEntry* pEntry = pLine->GetEntry(anchors[i]);
            const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pEntry->chunk);
            if (pEvent == nullptr)
                continue;
            const ChunkGraphicEntry* pPrevious = i > 0 ? pLine->GetEntry(anchors[i - 1]) : nullptr;
            const ChunkGraphicEntry* pNext = i + 1 < anchors.size() ? pLine->GetEntry(anchors[i + 1]) : nullptr;
            const int count = pEvent->GetMeasure() != nullptr ? pEvent->GetMeasure()->GetLyricLineCount() : 0;
            for (const auto& mark : pEvent->LayoutLyrics(*pEntry, pPrevious, pNext)) {
                // A hyphen stands between the syllables it joins: where
                // they leave it no room it overprints one of them.
                if (mark.kind == CVerticalEventChunk::LyricMark::EXTENDER)
                    continue;
                const bool bHyphen = mark.kind == CVerticalEventChunk::LyricMark::HYPHEN;
                const CTextLines text(mark.text, TEXT_STYLE_LYRIC);
                CTextDataDrawer drawer(m_pDC.get(), &text, &m_pScore->GetTextStyles(), 100.0, 1);
                const int height = drawer.GetHeight();
                // A syllable's width as the spacing measured it (a syllable
                // that is only a hyphen or an underscore takes none).
                LyricSyllable syllable(mark.text, ' ', mark.line);
                syllable.Measure(m_pDC.get(), &m_pScore->GetTextStyles());
                const int width = bHyphen ? drawer.GetMaxLineWidth() : syllable.Width;
                Box box;
                box.left = mark.x - width / 2;
                box.right = box.left + width;
                box.bottom = view.Y(pLine, lineTop, baseFine) - (count * lineHeight) / 8 + mark.line * lineHeight;
                box.top = box.bottom - height;
                box.what = std::string(bHyphen ? "hyphen" : "lyric")
                           + " \"" + mark.text.GetString() + "\"";
                boxes.push_back(box);
            }
        }
        return boxes;
    }

private:
    // The document owns the score.
    CQuavermill4Doc m_document;
    CScore* m_pScore = new CScore;
    bool m_bImported = false;
    bool m_bGivesStems = false;
    std::vector<SystemView> m_systems;
    QImage m_image;
    std::unique_ptr<CDC> m_pDC;
};

// The files laid out so far, for the other checks of the same file; let go
// when the checks end, while the application still runs.
std::map<std::string, std::unique_ptr<LaidOutFile>>& LaidOutFiles()
{
    static std::map<std::string, std::unique_ptr<LaidOutFile>> files;
    return files;
}

LaidOutFile& LaidOut(const std::string& strName)
{
    auto& pFile = LaidOutFiles()[strName];
    if (pFile == nullptr)
        pFile = std::make_unique<LaidOutFile>(strName);
    return *pFile;
}

// Texts, tempo marks and words, dynamics, hairpins, pedal marks, chord
// symbols, jump signs, rests, and the marks over and under chords and rests
// (their own entries): what a reader must be able to read apart.
bool IsMark(const ChunkGraphicEntry& entry)
{
    const CChunk* pChunk = entry.chunk;
    if (pChunk == nullptr || pChunk->IsHidden())
        return false;
    if (dynamic_cast<const CStemChunk*>(pChunk) != nullptr)
        return (entry.entryFlags & (CHORD_ITEM_ARTICULATIONS_ABOVE | CHORD_ITEM_ARTICULATIONS_BELOW)) != 0;
    return dynamic_cast<const CTextChunk*>(pChunk) != nullptr || dynamic_cast<const CTempoMarkChunk*>(pChunk) != nullptr
           || dynamic_cast<const CTempoSymbolChunk*>(pChunk) != nullptr
           || dynamic_cast<const CDynaSymbolChunk*>(pChunk) != nullptr || dynamic_cast<const CRestChunk*>(pChunk) != nullptr
           || dynamic_cast<const CPedalBaseChunk*>(pChunk) != nullptr
           || dynamic_cast<const CDynamicCommonChunk*>(pChunk) != nullptr
           || dynamic_cast<const CJumpChunk*>(pChunk) != nullptr
           || dynamic_cast<const CGuitarChordChunk*>(pChunk) != nullptr;
}

// The box named by its kind and, for a chord's marks, its side and place.
Box WithKindNamed(Box box, const ChunkGraphicEntry& entry)
{
    if ((entry.entryFlags & (CHORD_ITEM_ARTICULATIONS_ABOVE | CHORD_ITEM_ARTICULATIONS_BELOW)) != 0)
        box.what += std::string((entry.entryFlags & CHORD_ITEM_ARTICULATIONS_ABOVE) != 0 ? " marks above" : " marks below")
                    + " at x " + std::to_string(entry.anchor);
    return box;
}

// Every pair of boxes that overlap, one from each list (or, without a
// second list, two of the first), as a fault of the system.
void AddOverlaps(const SystemView& view, const std::vector<Box>& first, const std::vector<Box>* pSecond,
                 const char* pszVerb, std::vector<std::string>* pFaults)
{
    for (size_t i = 0; i < first.size(); ++i) {
        const std::vector<Box>& others = pSecond != nullptr ? *pSecond : first;
        for (size_t j = pSecond != nullptr ? 0 : i + 1; j < others.size(); ++j) {
            if (Overlap(first[i], others[j]))
                pFaults->push_back(view.Name() + ": " + Describe(first[i]) + " " + pszVerb + " " + Describe(others[j]));
        }
    }
}

// The heads and chords a line prints (each chord's own box holds its heads
// and stem) and, with pRests, its rests, measured on line k's staff; hidden
// notes and rests are not printed.
std::vector<Box> NoteBoxes(const SystemView& view, size_t k, std::vector<Box>* pRests = nullptr)
{
    std::vector<Box> notes;
    CStaffLine* pLine = view.lines[k].first;
    for (int index : pLine->GetChunkEntries()) {
        const ChunkGraphicEntry& entry = *pLine->GetEntry(index);
        if (entry.chunk == nullptr || entry.chunk->IsHidden())
            continue;
        const auto* pNote = dynamic_cast<const CNoteChunk*>(entry.chunk);
        const auto* pStem = dynamic_cast<const CStemChunk*>(entry.chunk);
        const bool bHead = pNote != nullptr && (entry.entryFlags & int(NOTE_ACCIDENTAL_ITEM)) == 0;
        const bool bChord = pStem != nullptr && &entry == pStem->FindDrawnItemOnLine(pLine);
        const bool bRest = pRests != nullptr && dynamic_cast<const CRestChunk*>(entry.chunk) != nullptr;
        Box box;
        if ((!bHead && !bChord && !bRest) || !view.BoxOnLine(k, entry, &box))
            continue;
        box.what = (bRest ? "rest" : bHead ? "head" : "chord") + std::string(" at x ") + std::to_string(entry.anchor);
        (bRest ? *pRests : notes).push_back(box);
    }
    return notes;
}

// The clefs, keys and times line k prints, as far as their ink reaches.
std::vector<Box> SignBoxes(const SystemView& view, size_t k)
{
    const auto& [pLine, lineTop] = view.lines[k];
    const auto y = [&, pLine = pLine, lineTop = lineTop](int position) {
        return view.Y(pLine, lineTop, (long long)(PITCH_WORD_OWN_STAFF | DWORD(position & 0xFFFF)) * 256);
    };
    std::vector<Box> signs;
    for (int index : pLine->GetChunkEntries()) {
        const ChunkGraphicEntry& entry = *pLine->GetEntry(index);
        if (const auto* pKey = dynamic_cast<const CKeySignatureChunk*>(entry.chunk)) {
            Box box = view.FromEntry(pLine, lineTop, entry);
            if (const int inkTop = pKey->GetInkTopPosition(entry); inkTop != 0)
                box.top = std::min(box.top, y(inkTop));
            signs.push_back(box);
        } else if (dynamic_cast<const CClefChunk*>(entry.chunk) != nullptr
                   || dynamic_cast<const CTimeSignatureChunk*>(entry.chunk) != nullptr) {
            // A clef's entry holds its ink, its octave figure too.
            signs.push_back(view.FromEntry(pLine, lineTop, entry));
        }
    }
    return signs;
}

// The measure numbers over the system's top staff and, with bEndings, the
// endings' numbers, hooks and lines, as the barlines draw them.
std::vector<Box> BarlineMarkBoxes(const SystemView& view, bool bEndings)
{
    std::vector<Box> boxes;
    if (view.lines.empty())
        return boxes;
    const auto& [pLine, lineTop] = view.lines.front();
    const long long s = pLine->m_nSpace;
    const auto y = [&, pLine = pLine, lineTop = lineTop](int position) {
        return view.Y(pLine, lineTop, (long long)(PITCH_WORD_OWN_STAFF | DWORD(position & 0xFFFF)) * 256);
    };
    for (int index : pLine->GetBarlineEntries()) {
        const ChunkGraphicEntry& entry = *pLine->GetEntry(index);
        const auto* pBarline = dynamic_cast<const CBarlineChunk*>(entry.chunk);
        if (pBarline == nullptr || (entry.entryFlags & ENTRY_REPEAT_START_COPY) != 0)
            continue;
        const bool bOpening = (entry.entryFlags & ENTRY_FIRST_COLUMN) != 0;
        const bool bSystemEnd = (entry.entryFlags & ENTRY_LAST_COLUMN) != 0;
        if (pBarline->DrawsMeasureNumber(entry)) {
            const CBarlineChunk::NumberPlace place = pBarline->GetMeasureNumberPlace(entry);
            Box box;
            box.left = entry.anchor + place.shift - place.halfWidth;
            box.right = entry.anchor + place.shift + place.halfWidth;
            box.bottom = y(place.baseline);
            box.top = box.bottom - s;
            box.what = "measure number " + std::to_string(pBarline->GetMeasureNumber());
            boxes.push_back(box);
        }
        if (!bEndings)
            continue;
        // The hooks down from the line and the line itself, a quarter
        // millimetre thick (a tenth of a space will do), and the numbers
        // under the line beside the hook. A closing hook comes down just
        // left of its barline, from the line of its ending.
        const long long upper = lineTop - 17 * s / 4;
        if (pBarline->DrawsClosingHook(entry)) {
            const std::string closing = "closing hook at x " + std::to_string(entry.anchor);
            // Drawn a thick line's width (182 units) left of the barline,
            // a thin one (91) wide.
            const long long hook = entry.anchor - 182;
            boxes.push_back({hook - 91, upper + s / 10, hook, lineTop - s / 4, closing});
        }
        if (bSystemEnd)
            continue;
        const long long length = pBarline->GetEndingLineLength(entry, bOpening, bSystemEnd);
        const std::string what = "ending at x " + std::to_string(entry.anchor);
        if (pBarline->GetEndingNumbers() != 0) {
            boxes.push_back({entry.anchor, upper + s / 10, entry.anchor + s / 10, lineTop - s / 4, what + " hook"});
            boxes.push_back({entry.anchor + s / 4, lineTop - 3 * s, entry.anchor + 2 * s, lineTop - 2 * s,
                             what + " number"});
        }
        const long long reach = std::max(length, pBarline->GetEndingNumbers() != 0 ? 4 * s : 0);
        if (reach > 0)
            boxes.push_back({entry.anchor, upper, entry.anchor + reach, upper + s / 10, what + " line"});
    }
    return boxes;
}

// Files whose pages still show a fault these checks find, with the fault:
// the check is skipped for them (and says why) until it is mended. Set
// QV_SUITE_GEOMETRY_ALL=1 to run them too.
struct KnownGeometryFault {
    const char* file;
    const char* check;
    const char* fault;
};
// None at present.
constexpr std::array<KnownGeometryFault, 0> kKnownGeometryFaults{};

class MusicXmlSuiteGeometry : public testing::TestWithParam<std::string> {
public:
    static void TearDownTestSuite() { LaidOutFiles().clear(); }

protected:
    void SetUp() override
    {
        if (GetParam() == "(missing)")
            QV_MISSING_PREREQUISITE("the MusicXML suite of the shared data folder is missing");
        if (!qEnvironmentVariableIsEmpty("QV_SUITE_GEOMETRY_ALL"))
            return;
        const std::string check = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (const KnownGeometryFault& known : kKnownGeometryFaults) {
            if (GetParam().rfind(known.file, 0) == 0 && check.rfind(known.check, 0) == 0)
                GTEST_SKIP() << "known fault: " << known.fault;
        }
    }
};

} // namespace

TEST_P(MusicXmlSuiteGeometry, MarksLyricsAndRestsDoNotOverlap)
{
    // Everything a reader reads apart over and under the staves: texts,
    // tempo marks, dynamics, hairpins, pedal marks, chord symbols, jump
    // signs, the marks over and under chords and rests (articulations,
    // ornaments, fermatas), lyrics, measure numbers and endings.
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        std::vector<Box> boxes = BarlineMarkBoxes(view, true);
        for (size_t k = 0; k < view.lines.size(); ++k) {
            const auto& [pLine, lineTop] = view.lines[k];
            for (int index : pLine->GetChunkEntries()) {
                const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
                Box box;
                if (IsMark(*pEntry) && pEntry->right > pEntry->left && pEntry->top > pEntry->bottom
                    && view.BoxOnLine(k, *pEntry, &box))
                    boxes.push_back(WithKindNamed(box, *pEntry));
            }
            for (Box& box : file.LyricBoxes(view, pLine, lineTop))
                boxes.push_back(std::move(box));
        }
        AddOverlaps(view, boxes, nullptr, "overlaps", &faults);
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

TEST_P(MusicXmlSuiteGeometry, DynamicsAndMarksUnderTheStaffStayNearWhatTheyFollow)
{
    // A dynamic, or a chord's marks, under a staff stand at most three
    // spaces below what lies above them in their columns: the staff's bottom
    // line, the notes and chords, the marks placed before them. Farther, the
    // reader no longer sees which note they belong to.
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        for (size_t k = 0; k < view.lines.size(); ++k) {
            const auto& [pLine, lineTop] = view.lines[k];
            const long long bottomLine = lineTop + pLine->GetStaffHeight();
            std::vector<Box> above = NoteBoxes(view, k);
            std::vector<Box> under;
            for (int index : pLine->GetChunkEntries()) {
                const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
                Box box;
                if (!IsMark(*pEntry) || pEntry->right <= pEntry->left || pEntry->top <= pEntry->bottom
                    || !view.BoxOnLine(k, *pEntry, &box))
                    continue;
                box = WithKindNamed(box, *pEntry);
                above.push_back(box);
                const bool bChordMarks = (pEntry->entryFlags & CHORD_ITEM_ARTICULATIONS_BELOW) != 0;
                if ((bChordMarks || dynamic_cast<const CDynaSymbolChunk*>(pEntry->chunk) != nullptr)
                    && box.top > bottomLine)
                    under.push_back(box);
            }
            for (const Box& mark : under) {
                long long reach = bottomLine;
                for (const Box& other : above) {
                    if (other.left < mark.right && mark.left < other.right && other.bottom <= mark.top)
                        reach = std::max(reach, other.bottom);
                }
                if (mark.top - reach > 3 * pLine->m_nSpace)
                    faults.push_back(view.Name() + ": " + Describe(mark) + " stands "
                                     + std::to_string((mark.top - reach) * 10 / pLine->m_nSpace) + " tenths of a space "
                                     + "below what it follows");
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

TEST_P(MusicXmlSuiteGeometry, EveryBeamedChordStandsUnderItsBeam)
{
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        for (const auto& [pLine, lineTop] : view.lines) {
            for (int index : pLine->GetChunkEntries()) {
                const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
                const auto* pPiece = dynamic_cast<const CBeamChunk*>(pEntry->chunk);
                if (pPiece == nullptr)
                    continue;
                // The bars run between the stems as the chords drew them;
                // each stem of the piece lies within the piece's reach.
                for (const CDurationChunk* pStem : pPiece->GetStems()) {
                    const ChunkGraphicEntry* pChord = pStem->FindDrawnItemOnLine(pLine);
                    if (pChord == nullptr)
                        faults.push_back(view.Name() + ": a beamed chord is not placed");
                    else if (pChord->anchor < pEntry->left || pChord->anchor > pEntry->right)
                        faults.push_back(view.Name() + ": the stem at " + std::to_string(pChord->anchor)
                                         + " lies outside its beam " + std::to_string(pEntry->left) + ".."
                                         + std::to_string(pEntry->right));
                }
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

TEST_P(MusicXmlSuiteGeometry, EveryBeamedChordsStemReachesItsBeam)
{
    // The placed chord reaches from its heads to the beam's line at its
    // stem (within a step): a beam floating over bare heads, or stems
    // pressed short under it, fail. Beams within one measure of one staff.
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        for (const auto& [pLine, lineTop] : view.lines) {
            for (int index : pLine->GetChunkEntries()) {
                const auto* pPiece = dynamic_cast<const CBeamChunk*>(pLine->GetEntry(index)->chunk);
                const CBeamChunkData* pBeam = pPiece != nullptr ? pPiece->GetKindData() : nullptr;
                if (pBeam == nullptr || pBeam->GetPieces().size() != 1 || pBeam->IsHidden())
                    continue;
                std::vector<const CStemChunk*> chords;
                for (const CDurationChunk* pStem : pBeam->GetStems()) {
                    const auto* pChord = dynamic_cast<const CStemChunk*>(pStem);
                    if (pChord == nullptr || PitchWordStaff(DWORD(pChord->GetTopPitch())) != PITCH_WORD_OWN_STAFF
                        || PitchWordStaff(DWORD(pChord->GetBottomPitch())) != PITCH_WORD_OWN_STAFF)
                        break;
                    chords.push_back(pChord);
                }
                if (chords.size() != pBeam->GetStems().size() || chords.size() < 2
                    || PitchWordStaff(pBeam->GetStartPitch() >> 8) != PITCH_WORD_OWN_STAFF)
                    continue;
                const long long firstX = chords.front()->GetStemX(-1);
                const long long width = std::max(1LL, chords.back()->GetStemX(-1) - firstX);
                const long long start = int(pBeam->GetStartPitch());
                const long long end = int(pBeam->GetEndPitch());
                for (const CStemChunk* pChord : chords) {
                    const ChunkGraphicEntry* pEntry = pChord->FindDrawnItemOnLine(pLine);
                    if (pEntry == nullptr || pChord->IsHidden())
                        continue;
                    const long long beam = start + (end - start) * (pChord->GetStemX(-1) - firstX) / width;
                    const bool bDown = pChord->IsStemDown();
                    const long long gap = bDown ? (long long)pEntry->bottom - beam : beam - (long long)pEntry->top;
                    if (gap > 256)
                        faults.push_back(view.Name() + ": the stem at x " + std::to_string(pEntry->anchor) + " stops "
                                         + std::to_string(gap) + " fine units short of its beam");
                }
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

TEST_P(MusicXmlSuiteGeometry, StemsTheFileLeavesOpenPointAsTheRulesSay)
{
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        for (const auto& [pLine, lineTop] : view.lines) {
            for (int index : pLine->GetChunkEntries()) {
                const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
                const auto* pStem = dynamic_cast<const CStemChunk*>(pEntry->chunk);
                if (pStem == nullptr || pStem->GetDurationCode() <= 2 || pStem->GetNotes().empty()
                    || pEntry != pStem->FindDrawnItemOnLine(pLine))
                    continue;
                // Which way the placed chord reaches beyond its heads.
                const long long above = (long long)pEntry->top - (long long)pStem->GetTopPitch() * 256;
                const long long below = (long long)pStem->GetBottomPitch() * 256 - pEntry->bottom;
                const bool bDrawnDown = below > above;
                if (bDrawnDown != pStem->IsStemDown())
                    faults.push_back(view.Name() + ": a chord is drawn with its stem the other way than it points");
                else if (!file.GivesStems() && bDrawnDown != IsNaturalStemDown(pStem))
                    faults.push_back(view.Name() + ": a chord at x " + std::to_string(pEntry->anchor) + " points "
                                     + (bDrawnDown ? "down" : "up") + " against the rules");
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

TEST_P(MusicXmlSuiteGeometry, ChordsOfOneVoiceStandApart)
{
    // One chord after another in a voice, their heads at least a staff
    // space apart: closer, they overprint. The heads stand left of an up
    // stem and right of a down one (the chord's entry spans them), so an up
    // stem may come nearer the down stem after it.
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        for (const auto& [pLine, lineTop] : view.lines) {
            std::map<int, std::vector<int>> headsByVoice;
            for (int index : pLine->GetChunkEntries()) {
                const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
                const auto* pStem = dynamic_cast<const CStemChunk*>(pEntry->chunk);
                if (pStem != nullptr && pStem->GetGraceKind() == GRACE_NONE && pEntry == pStem->FindDrawnItemOnLine(pLine))
                    headsByVoice[pStem->GetVoice()].push_back(int(((long long)pEntry->left + pEntry->right) / 2));
            }
            for (auto& [voice, heads] : headsByVoice) {
                std::sort(heads.begin(), heads.end());
                for (size_t i = 1; i < heads.size(); ++i) {
                    if (heads[i] - heads[i - 1] < pLine->m_nSpace)
                        faults.push_back(view.Name() + ": voice " + std::to_string(voice + 1) + " heads at "
                                         + std::to_string(heads[i - 1]) + " and " + std::to_string(heads[i]));
                }
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

TEST_P(MusicXmlSuiteGeometry, LyricsAndRestsKeepClearOfTheNotes)
{
    // A syllable under a low note, or one voice's rest on another voice's
    // heads or stem, overprints what is sung or played. The notes are the
    // heads and each chord's own box (its heads and stem); hidden notes and
    // rests are not printed.
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        for (size_t k = 0; k < view.lines.size(); ++k) {
            const auto& [pLine, lineTop] = view.lines[k];
            std::vector<Box> marks = file.LyricBoxes(view, pLine, lineTop);
            const std::vector<Box> notes = NoteBoxes(view, k, &marks);
            AddOverlaps(view, marks, &notes, "overprints", &faults);
        }
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

TEST_P(MusicXmlSuiteGeometry, SlursPassClearOfTheChordsBetweenTheirEnds)
{
    // A slur over (under) notes passes above the top (below the bottom) of
    // every chord between its first and last event, stems and heads, as
    // the chords are placed on the line; its ends may meet the chords they
    // start and stop at.
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        for (const auto& [pLine, lineTop] : view.lines) {
            for (int index : pLine->GetChunkEntries()) {
                const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
                const auto* pPiece = dynamic_cast<const CSlurChunk*>(pEntry->chunk);
                if (pPiece == nullptr || pPiece->IsHidden() || pPiece->GetKindData() == nullptr)
                    continue;
                const CSlurChunkData* pSlur = pPiece->GetKindData();
                const std::vector<CStemChunk*>& stems = pSlur->GetStems();
                if (stems.size() < 3)
                    continue;
                ArcPoint q[CArcChunkData::kPoints];
                pSlur->ComputeCurve(pPiece, pEntry->left, pEntry->right, pLine->m_nSpace, true, q);
                const auto at = [&q](double t, bool bY) {
                    const double u = 1 - t;
                    const auto c = [bY](const ArcPoint& p) { return double(bY ? p.y : p.x); };
                    return u * u * u * c(q[0]) + 3 * u * u * t * c(q[1]) + 3 * u * t * t * c(q[2]) + t * t * t * c(q[3]);
                };
                const bool bBelow = pSlur->IsCurvedDown();
                for (const CStemChunk* pStem : stems) {
                    if (pStem->GetVerticalEvent() == stems.front()->GetVerticalEvent()
                        || pStem->GetVerticalEvent() == stems.back()->GetVerticalEvent() || pStem->IsHidden())
                        continue;
                    const ChunkGraphicEntry* pChord = pStem->FindDrawnItemOnLine(pLine);
                    if (pChord == nullptr || PitchWordStaff(DWORD(pStem->GetTopPitch())) != PITCH_WORD_OWN_STAFF)
                        continue;
                    const double x = (double(pChord->left) + pChord->right) / 2;
                    if (x <= q[0].x || x >= q[3].x)
                        continue;
                    // The curve's parameter at the chord's x, by halving.
                    double lo = 0;
                    double hi = 1;
                    for (int step = 0; step < 40; ++step)
                        (at((lo + hi) / 2, false) < x ? lo : hi) = (lo + hi) / 2;
                    const double y = at(lo, true);
                    if (bBelow ? y > pChord->bottom : y < pChord->top)
                        faults.push_back(view.Name() + ": a slur " + (bBelow ? "under" : "over") + " x "
                                         + std::to_string(q[0].x) + ".." + std::to_string(q[3].x)
                                         + " crosses the chord at x " + std::to_string(pChord->anchor) + " ("
                                         + std::to_string(int(y) - (bBelow ? pChord->bottom : pChord->top))
                                         + " fine units)");
                }
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

TEST_P(MusicXmlSuiteGeometry, NothingIsPlacedOutsideItsSystem)
{
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        for (size_t k = 0; k < view.lines.size(); ++k) {
            const auto& [pLine, lineTop] = view.lines[k];
            const long long width = pLine->GetTotalWidth();
            const long long pageWidth = std::max<long long>(width, view.pLayout->GetAvailableWidth());
            std::vector<Box> boxes;
            for (int index : pLine->GetChunkEntries()) {
                const ChunkGraphicEntry& entry = *pLine->GetEntry(index);
                // A time point's entry marks its column across the staves
                // (what it holds has entries of its own); a lyric anchor
                // stands for the syllables measured below.
                if (dynamic_cast<const CVerticalEventChunk*>(entry.chunk) != nullptr
                    || (entry.entryFlags & ENTRY_LYRIC_ANCHOR) != 0)
                    continue;
                Box box;
                if (!view.BoxOnLine(k, entry, &box))
                    box.top = box.bottom = 0;
                // Words run on right of their note, past the end of a
                // short last line's staff too, while they stay on the page.
                if (dynamic_cast<const CTextChunk*>(entry.chunk) != nullptr && box.right <= pageWidth)
                    box.right = std::min(box.right, width);
                boxes.push_back(box);
            }
            for (Box& box : file.LyricBoxes(view, pLine, lineTop))
                boxes.push_back(std::move(box));
            for (const Box& box : boxes) {
                if (box.left < 0 || box.right > width || box.top < 0 || box.bottom > view.height)
                    faults.push_back(view.Name() + " (" + std::to_string(width) + " x " + std::to_string(view.height)
                                     + "): " + Describe(box));
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

TEST_P(MusicXmlSuiteGeometry, MeasureNumbersStandClearOfClefsKeysTimesAndNotes)
{
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        if (view.lines.empty())
            continue;
        // Barlines and their numbers are drawn once, on the system's top staff.
        const std::vector<Box> numbers = BarlineMarkBoxes(view, false);
        std::vector<Box> signs = SignBoxes(view, 0);
        for (Box& note : NoteBoxes(view, 0))
            signs.push_back(std::move(note));
        AddOverlaps(view, numbers, &signs, "overprints", &faults);
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

// Staves stand far enough apart that nothing one prints (heads, rests,
// clefs, keys, times) overprints what the next one prints, also on a
// page too short for the system's natural height (41c's 27 staves printed
// their clefs over one another).
TEST_P(MusicXmlSuiteGeometry, NeighbouringStavesDoNotOverprint)
{
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        std::vector<Box> above;
        for (size_t k = 0; k < view.lines.size(); ++k) {
            // Heads, not chords: the stems of a beam across the staves
            // reach between them by right.
            std::vector<Box> items;
            std::vector<Box> rests;
            for (Box& box : NoteBoxes(view, k, &rests)) {
                if (box.what.rfind("head", 0) == 0)
                    items.push_back(std::move(box));
            }
            for (Box& box : rests)
                items.push_back(std::move(box));
            for (Box& box : SignBoxes(view, k))
                items.push_back(std::move(box));
            for (Box& box : items)
                box.what = "staff " + std::to_string(k + 1) + " " + box.what;
            if (k > 0)
                AddOverlaps(view, above, &items, "overprints", &faults);
            above = std::move(items);
        }
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

// A system stands above its page's bottom margin: one too tall for the page
// at the file's staff size is set smaller (41c's 27 staves ran a third of
// a page past the foot).
TEST_P(MusicXmlSuiteGeometry, EverySystemEndsAboveItsPagesBottomMargin)
{
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        const CScorePage* pPage = view.pLayout->GetPage();
        ASSERT_NE(pPage, nullptr);
        const long long bottom = (long long)pPage->GetLayoutTop(view.pLayout) + view.height;
        const long long foot = (long long)pPage->GetTemplate().height - pPage->GetTemplate().bottomMargin;
        if (bottom > foot)
            faults.push_back(view.Name() + " ends at " + std::to_string(bottom) + ", the margin at "
                             + std::to_string(foot));
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

TEST_P(MusicXmlSuiteGeometry, PartNamesStandClearOfOneAnotherAndOfTheBracketsInsideThePage)
{
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        const CSystemLayout* pLayout = view.pLayout;
        const int show = pLayout->GetShowPartNames();
        const bool bFirst = pLayout->IsFirstOfPart();
        int furniture = 0;
        for (const auto& [pLine, lineTop] : view.lines)
            furniture = std::max(furniture, CSystemLayout::FurnitureWidth(pLine->m_nFlags));
        // The brackets' room left of the staves, over the whole system.
        Box brackets;
        brackets.left = -furniture;
        brackets.right = 0;
        brackets.top = view.lines.empty() ? 0 : view.lines.front().second;
        brackets.bottom = view.lines.empty() ? 0 : view.lines.back().second + view.lines.back().first->GetStaffHeight();
        brackets.what = "brackets";
        // A label as the system draws it: right-aligned at x, centred on
        // lines k to last.
        const auto labelBox = [&](const CString& text, bool bSmall, size_t k, size_t last, long long right,
                                  const char* pszWhat) {
            const CTextLines lines = CTextLines::FromLines(text, kPartNameTextStyle);
            CTextDataDrawer drawer(file.DC(), &lines, &file.Score().GetTextStyles(), bSmall ? 75.0 : 100.0, 1);
            const long long top = view.lines[k].second;
            const long long bottom = view.lines[last].second + view.lines[last].first->GetStaffHeight();
            Box box;
            box.right = right;
            box.left = box.right - drawer.GetMaxLineWidth();
            box.top = (top + bottom) / 2 - drawer.GetHeight() / 2;
            box.bottom = box.top + drawer.GetHeight();
            box.what = std::string(pszWhat) + " \"" + text.GetString() + "\"";
            return box;
        };
        // Each staff's label right-aligned a gap before the brackets,
        // centred on its staves (a grand staff's once).
        std::vector<Box> labels;
        for (size_t k = 0; k < view.lines.size(); ++k) {
            const CStaffLine* pLine = view.lines[k].first;
            bool bSmall = true;
            const CString text = CSystemLayout::LabelText(pLine->m_pStaff, show, bFirst, &bSmall);
            if (text.IsEmpty() || pLine->IsSpecial())
                continue;
            size_t last = k;
            while (show != 4 && last + 1 < view.lines.size() && (view.lines[last].first->m_nFlags & LINE_BRACE_LAST) == 0
                   && (view.lines[last + 1].first->m_nFlags & LINE_BRACE_GROUP) != 0
                   && (view.lines[last + 1].first->m_nFlags & LINE_BRACE_FIRST) == 0) {
                bool bNextSmall = true;
                if (CSystemLayout::LabelText(view.lines[last + 1].first->m_pStaff, show, bFirst, &bNextSmall) != text)
                    break;
                ++last;
            }
            labels.push_back(labelBox(text, bSmall, k, last, -(furniture + kLabelGap), "label"));
            k = last;
        }
        // Group names in their column left of the labels, right-aligned in
        // it, centred on their group's staves.
        const CSystemManager* pManager = pLayout->GetSystem()->GetSystemManager();
        const long long groupRight = -(long long)pManager->GetLabelRoom(bFirst) + kLabelGap
                                     + pManager->GetGroupLabelWidth(bFirst);
        for (size_t k = 0; k < view.lines.size(); ++k) {
            const CStaffLine* pLine = view.lines[k].first;
            bool bSmall = true;
            const CString text = CSystemLayout::GroupLabelText(pLine->m_pStaff, show, bFirst, &bSmall);
            if (text.IsEmpty() || pLine->IsSpecial())
                continue;
            const size_t last = pLayout->GroupEnd(k, pLine->m_pStaff->GetGroupLabel().lastStaffId);
            labels.push_back(labelBox(text, bSmall, k, last, groupRight, "group name"));
        }
        for (size_t i = 0; i < labels.size(); ++i) {
            if (labels[i].left < -(long long)pLayout->GetLeftIndent())
                faults.push_back(view.Name() + ": " + Describe(labels[i]) + " reaches into the margin (indent "
                                 + std::to_string(pLayout->GetLeftIndent()) + ")");
        }
        const std::vector<Box> furnitureBoxes{brackets};
        AddOverlaps(view, labels, &furnitureBoxes, "overlaps", &faults);
        AddOverlaps(view, labels, nullptr, "overlaps", &faults);
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

TEST_P(MusicXmlSuiteGeometry, SignaturesKeepClearOfTheNotes)
{
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        for (size_t k = 0; k < view.lines.size(); ++k) {
            const auto& [pLine, lineTop] = view.lines[k];
            std::vector<Box> signs;
            for (int index : pLine->GetChunkEntries()) {
                const ChunkGraphicEntry& entry = *pLine->GetEntry(index);
                if (entry.chunk == nullptr || entry.chunk->IsHidden())
                    continue;
                if (dynamic_cast<const CClefChunk*>(entry.chunk) != nullptr
                    || dynamic_cast<const CKeySignatureChunk*>(entry.chunk) != nullptr
                    || dynamic_cast<const CTimeSignatureChunk*>(entry.chunk) != nullptr)
                    signs.push_back(view.FromEntry(pLine, lineTop, entry));
            }
            const std::vector<Box> notes = NoteBoxes(view, k);
            AddOverlaps(view, signs, &notes, "overprints", &faults);
        }
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

// Texts, tempo marks, dynamics, pedal marks, chord symbols and jump signs
// stand clear of the heads, stems, rests and signatures of their staff
// ("Allegro" over a line's first notes sat on the first stem).
TEST_P(MusicXmlSuiteGeometry, TextsAndDynamicsKeepClearOfTheNotesAndSignatures)
{
    LaidOutFile& file = LaidOut(GetParam());
    ASSERT_TRUE(file.Imported());
    std::vector<std::string> faults;
    for (const SystemView& view : file.Systems()) {
        for (size_t k = 0; k < view.lines.size(); ++k) {
            const auto& [pLine, lineTop] = view.lines[k];
            std::vector<Box> marks;
            for (int index : pLine->GetChunkEntries()) {
                const ChunkGraphicEntry& entry = *pLine->GetEntry(index);
                Box box;
                if (IsMark(entry) && dynamic_cast<const CDurationChunk*>(entry.chunk) == nullptr
                    && entry.right > entry.left && entry.top > entry.bottom && view.BoxOnLine(k, entry, &box))
                    marks.push_back(WithKindNamed(box, entry));
            }
            std::vector<Box> rests;
            std::vector<Box> music = NoteBoxes(view, k, &rests);
            for (Box& box : rests)
                music.push_back(std::move(box));
            for (Box& box : SignBoxes(view, k))
                music.push_back(std::move(box));
            AddOverlaps(view, marks, &music, "overprints", &faults);
        }
    }
    EXPECT_TRUE(faults.empty()) << GetParam() << "\n" << testing::PrintToString(faults);
}

// A melisma's extender runs to its last sung note, not on over the rest
// after it.
TEST(MusicXmlSuiteLyrics, ExtendersStopAtTheLastNoteOfTheirMelisma)
{
    const std::string name = "61h-Lyrics-BeamsMelismata.xml";
    if (!QFile::exists(QString::fromStdString(SuiteDir() + "/" + name)))
        QV_MISSING_PREREQUISITE("the MusicXML suite of the shared data folder is missing");
    LaidOutFile& file = LaidOut(name);
    ASSERT_TRUE(file.Imported());
    int extended = 0;
    for (const SystemView& view : file.Systems()) {
        for (const auto& [pLine, lineTop] : view.lines) {
            for (int index : pLine->GetLyricEntries()) {
                const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pLine->GetEntry(index)->chunk);
                if (pEvent == nullptr || !pEvent->GetLyricLine(0).IsContinuation())
                    continue;
                ++extended;
                EXPECT_GT(pEvent->CountNotes(), 0) << view.Name() << ": an extender runs on over a rest at x "
                                                   << pLine->GetEntry(index)->anchor;
            }
        }
    }
    EXPECT_GT(extended, 0);
}

INSTANTIATE_TEST_SUITE_P(Suite, MusicXmlSuiteGeometry, testing::ValuesIn(SuiteFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find('-'));
                             return name == "(missing)" ? std::string("missing") : "f" + name;
                         });
