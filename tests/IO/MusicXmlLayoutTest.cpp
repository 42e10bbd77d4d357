// Imported MusicXML laid out on its pages: where the layout places clef
// changes, key signatures, dynamics, rests, lyrics and the last line, read from the graphic
// entries each staff line places.
#include "MusicXmlImportSupport.h"
#include "Score/Pagging/StaffDesk.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Barline.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/DynaSymbol.h"
#include "Score/KeySignature.h"
#include "Score/Note.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/PlayOrder.h"
#include "Score/Rest.h"
#include "Score/TempoMark.h"
#include "Score/TempoSymbol.h"
#include "Score/TextLines.h"
#include "Score/Tremolo.h"
#include "Score/Trill.h"
#include "Score/VerticalEvent.h"
#include "Score/System.h"
#include "Score/Stem.h"
#include "Score/StemDirection.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

std::string LayoutNote(const std::string& strStep, int nOctave, int nDuration, const std::string& strType,
                 const std::string& strExtra = "")
{
    return "<note><pitch><step>" + strStep + "</step><octave>" + std::to_string(nOctave) + "</octave></pitch>"
           + "<duration>" + std::to_string(nDuration) + "</duration><voice>1</voice><type>" + strType + "</type>"
           + strExtra + "</note>";
}

std::string LayoutQuarter(const std::string& strStep, int nOctave, const std::string& strExtra = "")
{
    return LayoutNote(strStep, nOctave, 1, "quarter", strExtra);
}

const std::string kStart = "<attributes><divisions>1</divisions><key><fifths>0</fifths></key>"
                           "<time><beats>4</beats><beat-type>4</beat-type></time>"
                           "<clef><sign>G</sign><line>2</line></clef></attributes>";

// A grand staff in 4/4, treble over bass, two divisions a quarter.
const std::string kGrandStaffStart =
    "<attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type>"
    "</time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
    "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";

// An eighth of voice 1 on the staff, with its place in a level-1 beam.
std::string BeamedEighth(const char* pszStep, int nOctave, int nStaff, const char* pszBeam)
{
    return LayoutNote(pszStep, nOctave, 1, "eighth",
                      "<staff>" + std::to_string(nStaff) + "</staff><beam number=\"1\">" + pszBeam + "</beam>");
}

// The pages laid out as they are drawn.
std::vector<CSystemLayout*> LaidOutLines(ImportedScore& score)
{
    std::vector<CSystemLayout*> layouts;
    for (int i = 0; i < score.Score().GetPageCount(); ++i) {
        CScorePage* pPage = score.Score().GetScorePage(i);
        pPage->RelayoutSystems();
        for (int j = 0; j < pPage->GetLayoutCount(); ++j)
            layouts.push_back(pPage->GetLayout(j));
    }
    return layouts;
}

const ChunkGraphicEntry* LayoutEntryOf(const CStaffLine* pLine, const CChunk* pChunk)
{
    for (int index : pLine->GetChunkEntries()) {
        const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
        if (pEntry->chunk == pChunk)
            return pEntry;
    }
    return nullptr;
}

// The heights of a laid-out system: each staff line's top, y downward.
struct SystemHeights {
    explicit SystemHeights(const CSystemLayout* pLayout)
        : m_pLayout(pLayout)
    {
        long long top = (long long)pLayout->GetExtraSpace() + pLayout->GetVerticalMargin();
        for (int k = 0; k < pLayout->GetLineCount(); ++k) {
            const CStaffLine* pLine = pLayout->GetLine(k);
            m_tops.push_back(top + pLine->m_nDistAbove);
            top += (long long)pLine->m_nDistAbove + pLine->GetStaffHeight() + pLine->m_nDistBelow;
        }
    }
    long long Top(int k) const { return m_tops[size_t(k)]; }
    long long Bottom(int k) const { return Top(k) + m_pLayout->GetLine(k)->GetStaffHeight(); }
    // The system y of a fine position placed on line k, on the staff it names.
    long long Y(int k, long long fine) const
    {
        const long long staff = (fine >> 8) & PITCH_WORD_STAFF_MASK;
        const int at = staff == PITCH_WORD_STAFF_ABOVE ? k - 1 : staff == PITCH_WORD_STAFF_BELOW ? k + 1 : k;
        const CStaffLine* pLine = m_pLayout->GetLine(at);
        const long long position = (fine >> 8) & PITCH_WORD_POSITION_MASK;
        return Top(at) + ((long long)pLine->m_nTopLinePos - position) * pLine->m_nSpace / 2
               - (fine & 0xFF) * pLine->m_nSpace / 512;
    }

private:
    const CSystemLayout* m_pLayout;
    std::vector<long long> m_tops;
};

// The score's first page drawn as it is printed, saved among the test
// artefacts under the given name.
struct PrintedPage {
    PrintedPage(CScore& doc, const char* pszName)
        : context(&doc.GetTextStyles())
    {
        context.SetDocument(doc.GetDocumentProperties());
        context.SetScale(2.0);
        context.Reset(ARRANGE_PRINT);
        for (int i = 0; i < doc.GetPageCount(); ++i)
            doc.GetScorePage(i)->AddToDrawContext(&context);
        context.ComputeTextStaffSpace();
        CScorePage* pPage = doc.GetScorePage(0);
        rect = context.GetPageRect(context.GetPageIndex(pPage));
        image = QImage(std::max(1, rect.Width()), std::max(1, rect.Height()), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            CDC dc(nullptr, new QPainter(&image), nullptr);
            dc.SetViewportOrg(-rect.left, -rect.top);
            context.Begin(&dc, false, true);
            pPage->Draw(&context, nullptr, nullptr);
            context.End();
        }
        const QString folder = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(folder);
        image.save(folder + "/" + pszName + ".png");
    }
    // The page's first staff; the image's x of an x on it and its top line's y.
    const DrawStaffEntry& FirstStaff() const { return context.GetPageEntry(0)->staffEntries[0]; }
    int X(int nStaffX) const { return context.ToPixels(nStaffX + FirstStaff().left) - rect.left; }
    int Top() const { return FirstStaff().top - rect.top; }
    CDrawContext context;
    CRect rect;
    QImage image;
};

} // namespace

// A clef that changes at a barline in mid-line stands before the barline,
// after the last note it does not apply to; the key signature that changes
// with it follows the barline, before the measure's first note.
TEST(MusicXmlLayout, AClefChangeAtABarlineStandsBeforeTheBarlineAndTheKeyAfterIt)
{
    const std::string next = "<attributes><key><fifths>2</fifths></key><clef><sign>F</sign><line>4</line></clef>"
                             "</attributes>";
    ImportedScore score(OnePart({kStart + LayoutQuarter("C", 5) + LayoutQuarter("D", 5) + LayoutQuarter("E", 5) + LayoutQuarter("F", 5),
                                 next + LayoutQuarter("A", 3) + LayoutQuarter("B", 3) + LayoutQuarter("C", 4) + LayoutQuarter("D", 4)}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_EQ(layouts.size(), 1U);
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    const CMeasure* pSecond = score.Measure(0, 1);
    ASSERT_NE(pSecond->GetStartClef(), nullptr);
    ASSERT_EQ(pSecond->GetStartClef()->GetMeasure(), pSecond);
    const ChunkGraphicEntry* pClef = LayoutEntryOf(pLine, pSecond->GetStartClef());
    const ChunkGraphicEntry* pKey = LayoutEntryOf(pLine, pSecond->GetKeySignature());
    const ChunkGraphicEntry* pFirst = score.Chord(0, 1, 0, 0)->FindDrawnItemOnLine(pLine);
    const ChunkGraphicEntry* pLastBefore = score.Chord(0, 0, 3, 0)->FindDrawnItemOnLine(pLine);
    ASSERT_NE(pClef, nullptr);
    ASSERT_NE(pKey, nullptr);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pLastBefore, nullptr);
    const int barline = pSecond->GetDrawnX();
    EXPECT_LT(pLastBefore->right, pClef->left);
    EXPECT_LT(pClef->right, barline);
    EXPECT_GT(pKey->left, barline);
    EXPECT_LT(pKey->right, pFirst->left);
}

// Two trills, the second starting on the note where the first ends: the
// second stands over the first (its sign printed on the first one's wave
// before), their lines half a space apart; a lone trill keeps its height.
TEST(MusicXmlLayout, ATrillThatStartsWhereAnotherEndsStandsOverIt)
{
    const auto trill = [](const char* pszLines) {
        return std::string("<notations><ornaments>") + pszLines + "</ornaments></notations>";
    };
    ImportedScore score(OnePart(
        {kStart + LayoutQuarter("C", 5, trill("<trill-mark/><wavy-line type=\"start\" number=\"1\"/>"))
         + LayoutQuarter("D", 5, trill("<wavy-line type=\"stop\" number=\"1\"/><trill-mark/>"
                                       "<wavy-line type=\"start\" number=\"2\"/>"))
         + LayoutQuarter("E", 5, trill("<wavy-line type=\"stop\" number=\"2\"/>")) + LayoutQuarter("F", 5),
         LayoutQuarter("C", 5, trill("<trill-mark/>")) + LayoutQuarter("D", 5) + LayoutQuarter("E", 5)
             + LayoutQuarter("F", 5)}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_EQ(layouts.size(), 1U);
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    std::vector<const ChunkGraphicEntry*> trills;
    for (int index : pLine->GetChunkEntries()) {
        const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
        if (dynamic_cast<const CTrillChunk*>(pEntry->chunk) != nullptr)
            trills.push_back(pEntry);
    }
    ASSERT_EQ(trills.size(), 3U);
    std::sort(trills.begin(), trills.end(), [](const auto* a, const auto* b) { return a->left < b->left; });
    const auto height = [](const ChunkGraphicEntry* p) {
        return (static_cast<long long>(p->top) + p->bottom) / 2;
    };
    const auto* pData = static_cast<const CTrillChunk*>(trills[2]->chunk)->GetData();
    EXPECT_EQ(height(trills[2]), pData->GetValue()) << "a lone trill stays where it was put";
    EXPECT_GT(trills[0]->right, trills[1]->left) << "the lines meet on the second note";
    EXPECT_GE(trills[1]->bottom, trills[0]->top + 256) << "the second trill stands half a space over the first";
}

// A line whose next line starts with a new clef shows that clef at its end,
// after its last note and before its end barline (it was missing).
TEST(MusicXmlLayout, ALineEndsWithTheClefTheNextLineChangesTo)
{
    const std::string bar = LayoutQuarter("C", 4) + LayoutQuarter("D", 4) + LayoutQuarter("E", 4) + LayoutQuarter("F", 4);
    const std::string bass = "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>";
    const std::string treble = "<attributes><clef><sign>G</sign><line>2</line></clef></attributes>";
    std::vector<std::string> measures{kStart + bar};
    for (int i = 1; i < 16; ++i)
        measures.push_back((i % 2 == 1 ? bass : treble) + bar);
    ImportedScore score(OnePart(measures));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_GE(layouts.size(), 2U);
    for (size_t i = 0; i + 1 < layouts.size(); ++i) {
        const CStaffLine* pLine = layouts[i]->GetLine(0);
        ASSERT_FALSE(pLine->m_measures.empty());
        const CMeasure* pLast = pLine->m_measures.back();
        const CMeasure* pNext = pLast->GetNextMeasureOfStaff();
        ASSERT_NE(pNext, nullptr);
        ASSERT_NE(pNext->GetStartClef(), nullptr);
        const ChunkGraphicEntry* pClef = LayoutEntryOf(pLine, pNext->GetStartClef());
        ASSERT_NE(pClef, nullptr) << "line " << i;
        const ChunkGraphicEntry* pLastNote = nullptr;
        for (const CMeasureChunk* pChunk : pLast->GetChunks()) {
            if (const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk)) {
                if (const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(0)))
                    pLastNote = pChord->FindDrawnItemOnLine(pLine);
            }
        }
        ASSERT_NE(pLastNote, nullptr);
        const ChunkGraphicEntry* pBarline = nullptr;
        for (int index : pLine->GetBarlineEntries()) {
            const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
            if (pEntry->chunk == pLast->GetSystem()->GetRightBarline())
                pBarline = pEntry;
        }
        ASSERT_NE(pBarline, nullptr);
        EXPECT_LT(pLastNote->right, pClef->left) << "line " << i;
        EXPECT_LT(pClef->right, pBarline->anchor) << "line " << i;
    }
}

// A clef inside a measure stands between the note before it and the note it
// belongs to, also when the spacing moves the notes before it far right.
TEST(MusicXmlLayout, AClefInsideAMeasureStandsBeforeItsOwnNote)
{
    const std::string sixteenths = LayoutNote("F", 4, 1, "16th") + LayoutNote("E", 4, 1, "16th") + LayoutNote("D", 4, 1, "16th")
                                   + LayoutNote("C", 4, 1, "16th");
    const std::string start = "<attributes><divisions>4</divisions><key><fifths>0</fifths></key>"
                              "<time><beats>4</beats><beat-type>4</beat-type></time>"
                              "<clef><sign>G</sign><line>2</line></clef></attributes>";
    ImportedScore score(OnePart({start + sixteenths + sixteenths + LayoutNote("B", 3, 4, "quarter")
                                 + "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>"
                                 + LayoutNote("G", 3, 4, "quarter")}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_FALSE(layouts.empty());
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    const CClefChunk* pChange = nullptr;
    for (const CMeasureChunk* pChunk : score.Measure(0, 0)->GetChunks()) {
        if (pChunk->GetTag() == TAG_CLEF && pChunk->GetPosition() != 0)
            pChange = static_cast<const CClefChunk*>(pChunk);
    }
    ASSERT_NE(pChange, nullptr);
    const auto events = score.Events(0, 0);
    ASSERT_EQ(events.size(), 10U);
    const ChunkGraphicEntry* pClef = LayoutEntryOf(pLine, pChange);
    const ChunkGraphicEntry* pBefore = score.Chord(0, 0, 8, 0)->FindDrawnItemOnLine(pLine);
    const ChunkGraphicEntry* pOwn = score.Chord(0, 0, 9, 0)->FindDrawnItemOnLine(pLine);
    ASSERT_NE(pClef, nullptr);
    ASSERT_NE(pBefore, nullptr);
    ASSERT_NE(pOwn, nullptr);
    EXPECT_GT(pChange->GetPosition(), events[8]->GetPosition());
    EXPECT_LT(pChange->GetPosition(), events[9]->GetPosition());
    EXPECT_GT(pClef->anchor, pBefore->anchor);
    EXPECT_LT(pClef->anchor, pOwn->anchor);
}

// A part's last line that its music fills by far less than the width keeps
// its own width; the lines before it fill the page.
TEST(MusicXmlLayout, AShortLastLineIsNotStretched)
{
    const std::string bar = LayoutQuarter("C", 5) + LayoutQuarter("D", 5) + LayoutQuarter("E", 5) + LayoutQuarter("F", 5);
    std::vector<std::string> measures{kStart + bar};
    ImportedScore one(OnePart(measures));
    ASSERT_TRUE(one.Result());
    const std::vector<CSystemLayout*> lone = LaidOutLines(one);
    ASSERT_EQ(lone.size(), 1U);
    EXPECT_LT(lone[0]->GetLine(0)->GetTotalWidth(), one.Score().GetScorePage(0)->GetPrintableWidth() / 2);

    // Enough measures for more than one line.
    measures.resize(40, bar);
    ImportedScore many(OnePart(measures));
    ASSERT_TRUE(many.Result());
    const std::vector<CSystemLayout*> lines = LaidOutLines(many);
    ASSERT_GE(lines.size(), 2U);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_NEAR(lines[i]->GetLine(0)->GetTotalWidth(), lines[i]->GetAvailableWidth(),
                    lines[i]->GetColumnCount() + 1)
            << "line " << i;
}

// The lines a file breaks (print new-system="yes") start where it says, as
// MuseScore keeps them; a stretch between two breaks that our spacing
// cannot set on one line is still split.
TEST(MusicXmlLayout, TheFilesOwnLineBreaksAreKept)
{
    const std::string bar = LayoutQuarter("C", 5) + LayoutQuarter("D", 5) + LayoutQuarter("E", 5) + LayoutQuarter("F", 5);
    const std::string newLine = "<print new-system=\"yes\"/>";
    std::vector<std::string> measures(30, bar);
    measures[0] = kStart + bar;
    measures[2] = newLine + bar;
    measures[5] = newLine + bar;
    for (const bool bKeep : {true, false}) {
        ImportedScore score(OnePart(measures), ImportedScore::kSpaced, bKeep);
        ASSERT_TRUE(score.Result());
        std::vector<int> shape;
        for (const CSystemLayout* pLine : LaidOutLines(score))
            shape.push_back(pLine->GetColumnCount());
        ASSERT_GE(shape.size(), 4U);
        if (bKeep) {
            EXPECT_EQ(shape[0], 2);
            EXPECT_EQ(shape[1], 3);
            // 24 measures do not fit one line.
            EXPECT_GT(shape.size(), 3U);
        } else {
            EXPECT_GT(shape[0], 3);
        }
    }
}

// However many measures a part has, its last line is not left nearly
// empty under full lines: when the lines would leave it less than a third
// full, the last lines share their measures out, as many lines as before,
// the lines before it still filling the page (one measure alone on the
// last line under lines of six read as music that ran short).
// A measure is spaced from its shortest time between notes, as engravers
// space: a measure of quarters stands about as tight as its notes allow
// (spaced by absolute durations, its quarters stood so far apart that a line
// held 8 short measures where MuseScore sets 14), and one where triplets
// meet sixteenths on the other staff gets room for its finest subdivision.
TEST(MusicXmlLayout, AMeasureIsSpacedFromItsShortestTime)
{
    const auto notes = [](int nStaff, int nCount, const std::string& strType, const std::string& strExtra) {
        std::string text;
        for (int i = 0; i < nCount; ++i)
            text += LayoutNote(i % 2 == 0 ? "C" : "E", nStaff == 1 ? 5 : 3, 48 / nCount, strType,
                               "<staff>" + std::to_string(nStaff) + "</staff>" + strExtra);
        return text;
    };
    const std::string triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                                "</time-modification>";
    const auto measure = [&](const std::string& strFirst, const std::string& strSecond) {
        return strFirst + "<backup><duration>48</duration></backup>" + strSecond;
    };
    const std::string sixteenths = measure(notes(1, 16, "16th", ""), notes(2, 16, "16th", ""));
    const std::string start = "<attributes><divisions>12</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                              "</time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                              "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    ImportedScore score(OnePart({start + sixteenths, sixteenths, measure(notes(1, 16, "16th", ""),
                                 notes(2, 12, "eighth", triplet)), measure(notes(1, 4, "quarter", ""),
                                 notes(2, 4, "quarter", ""))}));
    ASSERT_TRUE(score.Result());
    const double plain = score.Manager()->GetSystem(1)->GetWidth();
    const double mixed = score.Manager()->GetSystem(2)->GetWidth();
    const double quarters = score.Manager()->GetSystem(3)->GetWidth();
    const double space = score.Measure(0, 3)->GetStaffSpace();
    // Spaced by absolute durations: the mixed measure 0.8 times as wide as
    // the plain one, the quarters' 15.6 spaces.
    EXPECT_GT(mixed, plain * 1.1);
    EXPECT_LT(quarters, 14 * space);
}

TEST(MusicXmlLayout, TheLastLineIsNotLeftNearlyEmpty)
{
    const std::string bar = LayoutQuarter("C", 5) + LayoutQuarter("D", 5) + LayoutQuarter("E", 5) + LayoutQuarter("F", 5);
    for (size_t count = 12; count <= 19; ++count) {
        std::vector<std::string> measures(count, bar);
        measures.front() = kStart + bar;
        ImportedScore score(OnePart(measures));
        ASSERT_TRUE(score.Result());
        const std::vector<CSystemLayout*> lines = LaidOutLines(score);
        ASSERT_GE(lines.size(), 2U) << count << " measures";
        std::string shape;
        for (const CSystemLayout* pLine : lines)
            shape += std::to_string(pLine->GetColumnCount()) + " ";
        EXPECT_GE(lines.back()->GetUsedWidth() * 3, lines.back()->GetAvailableWidth())
            << count << " measures: " << shape;
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_NEAR(lines[i]->GetLine(0)->GetTotalWidth(), lines[i]->GetAvailableWidth(),
                        lines[i]->GetColumnCount() + 1)
                << count << " measures: " << shape << "line " << i;
    }
}

// The page and staff size the file was engraved for: its scaling turns
// tenths into millimetres, its page layout gives the paper (landscape when
// wider than high) and margins. A damaged page layout keeps the default.
TEST(MusicXmlLayout, ThePageAndStaffSizeOfTheFileAreKept)
{
    const auto withDefaults = [](const std::string& strDefaults) {
        std::string text = OnePart({kStart + LayoutQuarter("C", 5) + LayoutQuarter("D", 5) + LayoutQuarter("E", 5)
                                    + LayoutQuarter("F", 5)});
        text.insert(text.find("<part-list>"), "<defaults>" + strDefaults + "</defaults>");
        return text;
    };
    // 7 mm for 40 tenths: a space of 1.75 mm (630 units); an A4 page on its
    // side, 1697 x 1200 tenths (297 x 210 mm).
    ImportedScore landscape(withDefaults(
        "<scaling><millimeters>7</millimeters><tenths>40</tenths></scaling><page-layout>"
        "<page-height>1200</page-height><page-width>1697</page-width><page-margins type=\"both\">"
        "<left-margin>80</left-margin><right-margin>80</right-margin><top-margin>80</top-margin>"
        "<bottom-margin>80</bottom-margin></page-margins></page-layout>"));
    ASSERT_TRUE(landscape.Result());
    const CScorePage* pPage = landscape.Score().GetScorePage(0);
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->GetTemplate().orientation, ORIENTATION_LANDSCAPE);
    EXPECT_EQ(pPage->GetTemplate().paperKind, PAPER_A4);
    EXPECT_NEAR(pPage->GetTemplate().width, 297 * LAYOUT_UNITS_PER_MM, LAYOUT_UNITS_PER_MM);
    EXPECT_NEAR(pPage->GetTemplate().height, 210 * LAYOUT_UNITS_PER_MM, LAYOUT_UNITS_PER_MM);
    EXPECT_EQ(pPage->GetTemplate().leftMargin, 5040); // 80 tenths = 14 mm
    EXPECT_EQ(landscape.Measure(0, 0)->GetStaffSpace(), 630);

    // Without a scaling, tenths mean nothing; a page of no size is damaged.
    ImportedScore none(withDefaults(""));
    ASSERT_TRUE(none.Result());
    const CPageTemplate standard = none.Score().GetScorePage(0)->GetTemplate();
    for (const std::string& defaults :
         {std::string("<page-layout><page-height>1200</page-height><page-width>1697</page-width></page-layout>"),
          std::string("<scaling><millimeters>7</millimeters><tenths>40</tenths></scaling><page-layout>"
                      "<page-height>0</page-height><page-width>-5</page-width></page-layout>")}) {
        ImportedScore plain(withDefaults(defaults));
        ASSERT_TRUE(plain.Result());
        EXPECT_EQ(plain.Score().GetScorePage(0)->GetTemplate().width, standard.width) << defaults;
        EXPECT_EQ(plain.Score().GetScorePage(0)->GetTemplate().orientation, standard.orientation) << defaults;
    }
}

// A tempo word above the staff and a dynamics mark at the same time: the
// mark goes below the staff unless its direction places it above.
TEST(MusicXmlLayout, DynamicsStandBelowTheStaffAwayFromTheTempoWord)
{
    const auto direction = [](const std::string& strPlacement, const std::string& strType) {
        return "<direction" + strPlacement + "><direction-type>" + strType + "</direction-type></direction>";
    };
    ImportedScore score(OnePart({kStart + direction(" placement=\"above\"", "<words>Largo</words>")
                                     + direction(" placement=\"below\"", "<dynamics><fp/></dynamics>")
                                     + LayoutQuarter("F", 4) + direction("", "<dynamics><p/></dynamics>") + LayoutQuarter("G", 4)
                                     + direction(" placement=\"above\"", "<dynamics><f/></dynamics>")
                                     + LayoutQuarter("A", 4) + LayoutQuarter("B", 4)}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_FALSE(layouts.empty());
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    std::vector<const ChunkGraphicEntry*> dynamics;
    const ChunkGraphicEntry* pTempo = nullptr;
    for (int index : pLine->GetChunkEntries()) {
        const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
        if (pEntry->chunk != nullptr && pEntry->chunk->GetTag() == TAG_DYNAMICS_SYMBOL)
            dynamics.push_back(pEntry);
        else if (pEntry->chunk != nullptr && pEntry->chunk->GetTag() == TAG_TEMPO_WORD)
            pTempo = pEntry;
    }
    ASSERT_NE(pTempo, nullptr);
    ASSERT_EQ(dynamics.size(), 3U);
    std::sort(dynamics.begin(), dynamics.end(), [](auto* a, auto* b) { return a->anchor < b->anchor; });
    // Fine positions: the bottom line of the staff is 0x08800000.
    constexpr int kBottomLine = 0x08800000;
    EXPECT_LT(dynamics[0]->top, kBottomLine);
    EXPECT_LT(dynamics[0]->top, pTempo->bottom);
    EXPECT_LT(dynamics[1]->top, kBottomLine);
    EXPECT_GT(dynamics[2]->bottom, kBottomLine + 8 * 256);
}

// Two voices resting at the same time: the first voice's rest stands above
// the second's instead of on top of it; a voice alone keeps the middle.
TEST(MusicXmlLayout, RestsOfTwoVoicesStandApart)
{
    const auto rest = [](int nVoice) {
        return "<note><rest/><duration>1</duration><voice>" + std::to_string(nVoice)
               + "</voice><type>quarter</type></note>";
    };
    const auto note = [](const std::string& strStep, int nVoice) {
        return "<note><pitch><step>" + strStep + "</step><octave>4</octave></pitch><duration>1</duration><voice>"
               + std::to_string(nVoice) + "</voice><type>quarter</type></note>";
    };
    ImportedScore score(OnePart({kStart + rest(1) + note("E", 1) + note("F", 1) + note("G", 1)
                                     + "<backup><duration>4</duration></backup>" + rest(2) + note("C", 2)
                                     + note("D", 2) + note("E", 2),
                                 rest(1) + rest(1) + rest(1) + rest(1)}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_FALSE(layouts.empty());
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    const auto* pUpper = dynamic_cast<const CRestChunk*>(score.Events(0, 0)[0]->GetVoiceChunk(0));
    const auto* pLower = dynamic_cast<const CRestChunk*>(score.Events(0, 0)[0]->GetVoiceChunk(1));
    ASSERT_NE(pUpper, nullptr);
    ASSERT_NE(pLower, nullptr);
    const ChunkGraphicEntry* pUpperEntry = pUpper->FindDrawnItemOnLine(pLine);
    const ChunkGraphicEntry* pLowerEntry = pLower->FindDrawnItemOnLine(pLine);
    ASSERT_NE(pUpperEntry, nullptr);
    ASSERT_NE(pLowerEntry, nullptr);
    EXPECT_GE(pUpperEntry->bottom, pLowerEntry->top);
    const auto* pAlone = dynamic_cast<const CRestChunk*>(score.Events(0, 1)[0]->GetVoiceChunk(0));
    ASSERT_NE(pAlone, nullptr);
    EXPECT_EQ(pAlone->GetShownBasePitch(), CRestChunk::kDefaultBasePitch);
}

// Syllables under notes far below the staff: the line lowers its lyrics so
// that the first verse, one text line high, stays clear of the lowest head's
// lower edge (an up stem's chord reaches down only to that head's middle).
TEST(MusicXmlLayout, LyricsKeepClearOfLowNotes)
{
    const auto sung = [](const std::string& strStep, int nOctave, const std::string& strText) {
        return LayoutQuarter(strStep, nOctave, "<lyric number=\"1\"><syllabic>single</syllabic><text>" + strText
                                             + "</text></lyric>");
    };
    {
        const int octave = 3;
        ImportedScore score(OnePart({kStart + sung("E", octave, "la") + sung("D", octave, "la")
                                     + sung("C", octave, "la") + sung("D", octave, "la")}));
        ASSERT_TRUE(score.Result());
        const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
        ASSERT_FALSE(layouts.empty());
        const CStaffLine* pLine = layouts[0]->GetLine(0);
        long long lowest = LLONG_MAX;
        for (int index : pLine->GetChunkEntries()) {
            const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
            if (dynamic_cast<const CStemChunk*>(pEntry->chunk) != nullptr
                || dynamic_cast<const CNoteChunk*>(pEntry->chunk) != nullptr)
                lowest = std::min<long long>(lowest, pEntry->bottom);
        }
        ASSERT_NE(lowest, LLONG_MAX);
        const CTextLines empty(CString(), TEXT_STYLE_LYRIC);
        const long long h = CTextDataDrawer(nullptr, &empty, &score.Score().GetTextStyles(), 100.0, 0).GetLineHeight();
        const long long verseTop = pLine->GetDrawnLyricsPos() + (h + h / 8) * 512 / pLine->m_nSpace;
        EXPECT_LE(verseTop, lowest - 128) << "the first verse comes within a quarter space of the lowest head";
        EXPECT_LT(pLine->GetDrawnLyricsPos(), score.Measure(0, 0)->GetLyricsPos());
    }
}

// Notes far above and below the staff, and the lyrics under them, stay inside
// their system's distances, so that the systems of a page do not overprint
// one another.
TEST(MusicXmlLayout, LedgerLineNotesAndLyricsStayInsideTheirSystem)
{
    const std::string sung = "<lyric number=\"1\"><syllabic>single</syllabic><text>la</text></lyric>";
    ImportedScore score(OnePart({kStart + LayoutQuarter("C", 7) + LayoutQuarter("A", 6) + LayoutQuarter("C", 3, sung)
                                 + LayoutQuarter("A", 2, sung)}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_FALSE(layouts.empty());
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    const long long topFine = (long long)(PITCH_WORD_OWN_STAFF | DWORD(pLine->m_nTopLinePos & 0xFFFF)) * 256;
    const long long bottomFine = (long long)(PITCH_WORD_OWN_STAFF | DWORD(pLine->m_nBottomLinePos & 0xFFFF)) * 256;
    long long highest = LLONG_MIN;
    long long lowest = LLONG_MAX;
    for (int index : pLine->GetChunkEntries()) {
        const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
        if (dynamic_cast<const CStemChunk*>(pEntry->chunk) != nullptr) {
            highest = std::max<long long>(highest, pEntry->top);
            lowest = std::min<long long>(lowest, pEntry->bottom);
        }
    }
    ASSERT_NE(highest, LLONG_MIN);
    // Both reach farther than the distances a new staff has.
    EXPECT_GT((highest - topFine) * pLine->m_nSpace / 512, CMeasure::kDefaultSpace);
    EXPECT_GT((bottomFine - lowest) * pLine->m_nSpace / 512, CMeasure::kDefaultSpace);
    EXPECT_GE(pLine->m_nDistAbove, (highest - topFine) * pLine->m_nSpace / 512);
    // The verse stands under the lowest heads, and the distance below holds it.
    const CTextLines empty(CString(), TEXT_STYLE_LYRIC);
    const long long h = CTextDataDrawer(nullptr, &empty, &score.Score().GetTextStyles(), 100.0, 0).GetLineHeight();
    // (A verse's line ends an eighth of a text line above the lyric position.)
    const long long lyricBottom = (bottomFine - pLine->GetDrawnLyricsPos()) * pLine->m_nSpace / 512 - h / 8;
    EXPECT_GT(lyricBottom, (bottomFine - lowest) * pLine->m_nSpace / 512);
    EXPECT_GE(pLine->m_nDistBelow, (bottomFine - lowest) * pLine->m_nSpace / 512);
    EXPECT_GE(pLine->m_nDistBelow, lyricBottom);
}

// Long syllables on quarters push their notes apart: every syllable ends
// before the next one begins, and the column grows to hold them.
TEST(MusicXmlLayout, LyricsAreSpacedByTheirWidth)
{
    const auto sung = [](const std::string& strText) {
        return LayoutQuarter("G", 4, "<lyric number=\"1\"><syllabic>single</syllabic><text>" + strText
                                         + "</text></lyric>");
    };
    ImportedScore score(OnePart({kStart + sung("Wonderfully") + sung("extravagant") + sung("syllables")
                                 + sung("everywhere")}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_FALSE(layouts.empty());
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    std::vector<std::pair<int, int>> syllables; // anchor x, width
    for (int index : pLine->GetLyricEntries()) {
        const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
        const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pEntry->chunk);
        if (pEvent != nullptr && !pEvent->GetLyrics().empty())
            syllables.emplace_back(pEntry->anchor, pEvent->GetLyrics()[0].Width);
    }
    ASSERT_EQ(syllables.size(), 4u);
    for (size_t i = 0; i + 1 < syllables.size(); ++i) {
        EXPECT_GT(syllables[i].second, 0);
        EXPECT_LT(syllables[i].first + syllables[i].second / 2, syllables[i + 1].first - syllables[i + 1].second / 2)
            << i;
    }
    // The last one ends inside the line.
    EXPECT_LE(syllables.back().first + syllables.back().second / 2, pLine->GetTotalWidth());
}

// A dynamics mark under the staff stands between the heads and the verse:
// the verse goes below it.
TEST(MusicXmlLayout, LyricsGoBelowTheDynamicsUnderTheStaff)
{
    const std::string dynamic = "<direction placement=\"below\"><direction-type><dynamics><ff/></dynamics>"
                                "</direction-type></direction>";
    const std::string sung = "<lyric number=\"1\"><syllabic>single</syllabic><text>la</text></lyric>";
    ImportedScore score(OnePart({kStart + dynamic + LayoutQuarter("G", 4, sung) + LayoutQuarter("G", 4, sung)
                                 + LayoutQuarter("G", 4, sung) + LayoutQuarter("G", 4, sung)}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_FALSE(layouts.empty());
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    const ChunkGraphicEntry* pDynamic = nullptr;
    for (int index : pLine->GetChunkEntries()) {
        if (dynamic_cast<const CDynaSymbolChunk*>(pLine->GetEntry(index)->chunk) != nullptr)
            pDynamic = pLine->GetEntry(index);
    }
    ASSERT_NE(pDynamic, nullptr);
    // The top of the first verse (a text line above the lyric position, less
    // the eighth it rises) stays under the mark.
    const CTextLines empty(CString(), TEXT_STYLE_LYRIC);
    const long long h = CTextDataDrawer(nullptr, &empty, &score.Score().GetTextStyles(), 100.0, 0).GetLineHeight();
    const long long verseTop = pLine->GetDrawnLyricsPos() + (h + h / 8) * 512 / pLine->m_nSpace;
    EXPECT_LE(verseTop, (long long)pDynamic->bottom);
}

// Grace notes after a measure's last note (an ending turn written as grace
// notes) stand after that note, one after another, before the barline.
TEST(MusicXmlLayout, GraceNotesAfterTheLastNoteStandBeforeTheBarline)
{
    const std::string grace = "<grace/>";
    ImportedScore score(OnePart({kStart + LayoutNote("E", 5, 2, "half") + LayoutNote("E", 5, 2, "half")
                                 + "<note>" + grace + "<pitch><step>G</step><octave>5</octave></pitch><voice>1</voice>"
                                   "<type>16th</type></note>"
                                 + "<note>" + grace + "<pitch><step>A</step><octave>5</octave></pitch><voice>1</voice>"
                                   "<type>16th</type></note>"}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_EQ(layouts.size(), 1U);
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    const auto events = score.Events(0, 0);
    ASSERT_EQ(events.size(), 4U);
    std::vector<const ChunkGraphicEntry*> drawn;
    for (int i = 0; i < 4; ++i) {
        drawn.push_back(score.Chord(0, 0, i, 0)->FindDrawnItemOnLine(pLine));
        ASSERT_NE(drawn.back(), nullptr) << i;
    }
    EXPECT_GE(drawn[2]->left, drawn[1]->right);
    EXPECT_GE(drawn[3]->left, drawn[2]->right);
    EXPECT_LT(drawn[3]->right, pLine->GetTotalWidth());
}

// Metronome marks and a tempo word in one measure: a mark given with the
// word follows it on its line, and a mark wider than its beat's room does
// not overprint the next one.
TEST(MusicXmlLayout, TempoMarksOfOneMeasureStandApart)
{
    const auto metronome = [](const std::string& strUnit) {
        return "<metronome><beat-unit>" + strUnit + "</beat-unit><beat-unit-dot/><per-minute>100</per-minute></metronome>";
    };
    ImportedScore score(OnePart({kStart + "<direction><direction-type>" + metronome("quarter") + "</direction-type></direction>"
                                 + LayoutQuarter("C", 5) + LayoutQuarter("C", 5)
                                 + "<direction><direction-type><words>Adagio</words></direction-type><direction-type>"
                                 + metronome("half") + "</direction-type></direction>" + LayoutQuarter("C", 5)
                                 + LayoutQuarter("C", 5)}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_FALSE(layouts.empty());
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    std::vector<const ChunkGraphicEntry*> marks;
    const ChunkGraphicEntry* pWord = nullptr;
    for (int index : pLine->GetChunkEntries()) {
        const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
        if (pEntry->chunk != nullptr && pEntry->chunk->GetTag() == TAG_TEMPO_MARK)
            marks.push_back(pEntry);
        else if (pEntry->chunk != nullptr && pEntry->chunk->GetTag() == TAG_TEMPO_WORD)
            pWord = pEntry;
    }
    ASSERT_NE(pWord, nullptr);
    ASSERT_EQ(marks.size(), 2U);
    std::sort(marks.begin(), marks.end(), [](auto* a, auto* b) { return a->anchor < b->anchor; });
    EXPECT_GE(marks[1]->left, pWord->right);
    const std::vector<const ChunkGraphicEntry*> all{marks[0], pWord, marks[1]};
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            const bool bOverlap = all[i]->left < all[j]->right && all[j]->left < all[i]->right
                                  && all[i]->bottom < all[j]->top && all[j]->bottom < all[i]->top;
            EXPECT_FALSE(bOverlap) << i << " and " << j;
        }
    }
}

// Imported columns are as wide as their music needs, not the default
// width: a line holds about as many measures as an engraver sets (it held
// four whatever they held), and a measure of more or shorter notes is wider
// than one of fewer or longer ones.
TEST(MusicXmlLayout, ColumnsAreAsWideAsTheirMusicNeeds)
{
    const std::string start = Attributes(4);
    std::string sixteenths;
    for (int i = 0; i < 16; ++i)
        sixteenths += LayoutNote(i % 2 == 0 ? "C" : "E", 5, 1, "16th");
    const std::string quarters = LayoutNote("C", 5, 4, "quarter") + LayoutNote("D", 5, 4, "quarter")
                                 + LayoutNote("E", 5, 4, "quarter") + LayoutNote("F", 5, 4, "quarter");
    struct Case {
        const char* name;
        std::string bar;
        size_t minPerLine;
    };
    const Case cases[] = {
        {"whole notes", LayoutNote("C", 5, 16, "whole"), 8},
        {"bar rests", "<note><rest measure=\"yes\"/><duration>16</duration><voice>1</voice></note>", 8},
        {"quarters", quarters, 5},
        {"sixteenths", sixteenths, 2},
    };
    std::vector<int> widths;
    for (const Case& c : cases) {
        std::vector<std::string> measures(24, c.bar);
        measures.front() = start + c.bar;
        ImportedScore score(OnePart(measures));
        ASSERT_TRUE(score.Result()) << c.name;
        const std::vector<CSystemLayout*> lines = LaidOutLines(score);
        ASSERT_GE(lines.size(), 2U) << c.name;
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_GE(size_t(lines[i]->GetColumnCount()), c.minPerLine) << c.name << ", line " << i;
        // A column inside a line: no clef or key of a line start in it.
        widths.push_back(lines[0]->GetColumnSystem(1)->GetWidth());
    }
    EXPECT_LT(widths[0], widths[2]) << "whole notes against quarters";
    EXPECT_LT(widths[1], widths[2]) << "bar rests against quarters";
    EXPECT_LT(widths[2], widths[3]) << "quarters against sixteenths";
}

// A piano part's beams whose notes are written on both staves: one begun
// on the upper staff with notes moved to the staff below, one begun on the
// lower staff with notes moved up. Each stands in the room between the
// staves, the upper staff's stems pointing down to it and the lower
// staff's up, every stem ending at the beam and every head clear of it
// (the beam stood under or over both staves, or out beyond the page,
// with stems crossing a whole staff).
TEST(MusicXmlLayout, ABeamOfNotesOnBothStavesStandsBetweenThem)
{
    const std::string start = kGrandStaffStart;
    const auto eighth = BeamedEighth;
    ImportedScore score(OnePart({start + eighth("G", 4, 1, "begin") + eighth("C", 3, 2, "continue")
                                 + eighth("E", 4, 1, "continue") + eighth("A", 2, 2, "end")
                                 + eighth("C", 3, 2, "begin") + eighth("G", 4, 1, "continue")
                                 + eighth("A", 2, 2, "continue") + eighth("E", 4, 1, "end")}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_FALSE(layouts.empty());
    const CSystemLayout* pLayout = layouts[0];
    ASSERT_EQ(pLayout->GetLineCount(), 2);
    const SystemHeights heights(pLayout);
    const auto y = [&heights](int k, long long fine) { return heights.Y(k, fine); };
    const long long upperBottom = heights.Bottom(0);
    const long long lowerTop = heights.Top(1);
    const long long space = pLayout->GetLine(0)->m_nSpace;
    std::vector<const CBeamChunkData*> beams;
    for (int k = 0; k < 2; ++k) {
        for (const CMeasure* pMeasure : pLayout->GetLine(k)->m_measures) {
            for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                for (const CStemChunk* pChord : pMeasure->GetVoiceChords(slot)) {
                    const auto* pBeam = dynamic_cast<const CBeamChunkData*>(pChord->GetBeam());
                    ASSERT_NE(pBeam, nullptr);
                    const bool bOnUpper = y(k, (long long)pChord->GetTopPitch() * 256) < upperBottom + space;
                    const long long head = y(k, (long long)(bOnUpper ? pChord->GetBottomPitch() : pChord->GetTopPitch()) * 256);
                    const long long tip = y(k, bOnUpper ? pChord->GetBottomExtent(false) : pChord->GetTopExtent(false));
                    const long long beam = y(k, pBeam->GetStartPitch());
                    const std::string what = "staff " + std::to_string(k + 1) + " chord at " + std::to_string(pChord->GetX(-1));
                    EXPECT_EQ(pChord->IsStemDown(), bOnUpper) << what;
                    EXPECT_GT(beam, upperBottom) << what;
                    EXPECT_LT(beam, lowerTop) << what;
                    EXPECT_LE(std::abs(tip - beam), space / 2) << what;
                    EXPECT_GE(bOnUpper ? beam - head : head - beam, space) << what;
                    if (std::find(beams.begin(), beams.end(), pBeam) == beams.end())
                        beams.push_back(pBeam);
                }
            }
        }
    }
    ASSERT_EQ(beams.size(), 2U);
    for (const CBeamChunkData* pBeam : beams)
        EXPECT_EQ(pBeam->GetStemCount(), 4);
}

// A note sounding with the eighth before it, on the given staff.
std::string ChordEighth(const char* pszStep, int nOctave, int nStaff)
{
    return std::string("<note><chord/><pitch><step>") + pszStep + "</step><octave>" + std::to_string(nOctave)
           + "</octave></pitch><duration>1</duration><voice>1</voice><type>eighth</type><staff>"
           + std::to_string(nStaff) + "</staff></note>";
}

// Beamed chords of a bass voice, two of them with notes on both staves of
// the grand staff (C3-E3-G3 with C4 above, G3 with C4-E4-G4 above). The
// beam stands between the staves; a chord on one staff points to it, and
// a chord on both has one stem from its lowest head to its highest, which
// the beam crosses. (Such a beam was fitted as if on one staff: it hung
// under the bass staff, and the upper notes of those chords had no stem.)
TEST(MusicXmlLayout, ABeamCrossesTheStemsOfChordsOnBothStaves)
{
    const auto eighth = BeamedEighth;
    ImportedScore score(OnePart(
        {kGrandStaffStart + eighth("C", 3, 2, "begin") + ChordEighth("E", 3, 2) + ChordEighth("G", 3, 2)
         + ChordEighth("C", 4, 2) + eighth("C", 4, 1, "continue") + ChordEighth("E", 4, 1) + ChordEighth("G", 4, 1)
         + eighth("C", 3, 2, "continue") + ChordEighth("E", 3, 2) + ChordEighth("G", 3, 2) + ChordEighth("C", 4, 1)
         + eighth("G", 3, 2, "end") + ChordEighth("C", 4, 1) + ChordEighth("E", 4, 1) + ChordEighth("G", 4, 1)
         + "<note><rest/><duration>4</duration><voice>1</voice><type>half</type><staff>2</staff></note>"}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_FALSE(layouts.empty());
    ASSERT_EQ(layouts[0]->GetLineCount(), 2);
    const SystemHeights heights(layouts[0]);
    const CStaffLine* pBass = layouts[0]->GetLine(1);
    const long long space = pBass->m_nSpace;
    std::vector<const CStemChunk*> chords;
    for (int event = 0; event < 4; ++event)
        chords.push_back(score.Chord(1, 0, event, 0));
    ASSERT_TRUE(std::none_of(chords.begin(), chords.end(), [](const CStemChunk* p) { return p == nullptr; }));
    const auto* pBeam = dynamic_cast<const CBeamChunkData*>(chords[0]->GetBeam());
    ASSERT_NE(pBeam, nullptr);
    ASSERT_EQ(pBeam->GetStemCount(), 4);
    const long long beamStart = heights.Y(1, pBeam->GetStartPitch());
    const long long beamEnd = heights.Y(1, pBeam->GetEndPitch());
    for (size_t i = 0; i < chords.size(); ++i) {
        const CStemChunk* pChord = chords[i];
        const std::string what = "chord " + std::to_string(i + 1);
        const ChunkGraphicEntry* pEntry = LayoutEntryOf(pBass, pChord);
        ASSERT_NE(pEntry, nullptr) << what;
        const long long firstX = chords.front()->GetStemX(-1);
        const long long width = std::max(1LL, chords.back()->GetStemX(-1) - firstX);
        const long long beam = beamStart + (beamEnd - beamStart) * (pChord->GetStemX(-1) - firstX) / width;
        EXPECT_GT(beam, heights.Bottom(0)) << what;
        EXPECT_LT(beam, heights.Top(1)) << what;
        // The drawn chord reaches from its farthest head to the beam.
        const long long top = heights.Y(1, pEntry->top);
        const long long bottom = heights.Y(1, pEntry->bottom);
        EXPECT_LE(top, beam + space / 2) << what;
        EXPECT_GE(bottom, beam - space / 2) << what;
        EXPECT_LE(top, heights.Y(1, (long long)pChord->GetTopPitch() * 256)) << what;
        EXPECT_GE(bottom, heights.Y(1, (long long)pChord->GetBottomPitch() * 256)) << what;
        EXPECT_EQ(pChord->IsStemDown(), IsNaturalStemDown(pChord)) << what;
    }
    EXPECT_FALSE(chords[0]->IsStemDown());
    EXPECT_TRUE(chords[1]->IsStemDown());

    // On the printed page the stems of the chords on both staves run
    // unbroken from the bass heads to the treble heads.
    PrintedPage page(score.Score(), "MusicXmlLayout-ChordsOnBothStaves");
    const DrawPageEntry* pPageEntry = page.context.GetPageEntry(0);
    ASSERT_NE(pPageEntry, nullptr);
    ASSERT_GE(pPageEntry->staffEntries.size(), 2U);
    const DrawStaffEntry& treble = pPageEntry->staffEntries[0];
    const DrawStaffEntry& bass = pPageEntry->staffEntries[1];
    const auto pageY = [&page](const DrawStaffEntry& staff, int nPosition) {
        return (staff.topLinePos - nPosition) * staff.space / 2 + staff.top - page.rect.top;
    };
    for (size_t i = 2; i < chords.size(); ++i) {
        const ChunkGraphicEntry* pDrawn = chords[i]->GetFirstDrawnItem();
        ASSERT_NE(pDrawn, nullptr);
        const int x = page.context.ToPixels(pDrawn->anchor + bass.left) - page.rect.left;
        const int from = pageY(treble, int(PitchWordPosition(DWORD(chords[i]->GetTopPitch()))));
        const int to = pageY(bass, int(PitchWordPosition(DWORD(chords[i]->GetBottomPitch()))));
        int gaps = 0;
        for (int row = from; row <= to; ++row) {
            bool bInk = false;
            for (int dx = -1; dx <= 1; ++dx)
                bInk = bInk || qGray(page.image.pixel(x + dx, row)) < 128;
            gaps += bInk ? 0 : 1;
        }
        EXPECT_EQ(gaps, 0) << "chord " << i + 1 << " rows " << from << ".." << to;
    }
}

// A treble voice whose last eighths go down to the bass staff, one of them
// (B4) four ledger lines above it, beamed between the staves. Drawn as the
// page is printed, the bass staff gets that note's ledger lines (they were
// missing: the staff below draws them through the chord's visiting event,
// which the import never made), and no voicing line runs from the note
// before it across the beam's stems.
TEST(MusicXmlLayout, ANoteMovedToTheStaffBelowIsDrawnWithItsLedgerLines)
{
    const std::string start = kGrandStaffStart;
    const auto eighth = BeamedEighth;
    ImportedScore score(OnePart({start + eighth("C", 5, 1, "begin") + eighth("E", 4, 1, "continue")
                                 + eighth("A", 3, 2, "continue") + eighth("B", 4, 2, "end")
                                 + "<note><rest/><duration>4</duration><voice>1</voice><type>half</type>"
                                   "<staff>1</staff></note>"}));
    ASSERT_TRUE(score.Result());
    CStemChunk* pHigh = score.Chord(0, 0, 3, 0);
    ASSERT_NE(pHigh, nullptr);
    ASSERT_EQ(pHigh->GetTopPitch(), PITCH_WORD_STAFF_BELOW | 0x8010) << "B4 on the bass staff";

    PrintedPage page(score.Score(), "MusicXmlLayout-NoteOnTheStaffBelow");
    const CDrawContext& context = page.context;
    const CRect& rect = page.rect;
    const QImage& image = page.image;

    // The head's place on the page: x of its chord on its line, y on the
    // bass staff (the second staff entry of the page).
    const DrawPageEntry* pEntry = context.GetPageEntry(0);
    ASSERT_NE(pEntry, nullptr);
    ASSERT_GE(pEntry->staffEntries.size(), 2U);
    const DrawStaffEntry& bass = pEntry->staffEntries[1];
    const ChunkGraphicEntry* pDrawn = pHigh->GetFirstDrawnItem();
    ASSERT_NE(pDrawn, nullptr);
    const int stemX = context.ToPixels(pDrawn->anchor + bass.left) - rect.left;
    const auto y = [&](int nPosition) { return (bass.topLinePos - nPosition) * bass.space / 2 + bass.top - rect.top; };
    // Just left of the head (stem up, head left of the stem): the ledger
    // lines of C4, E4, G4 and through B4 reach past it.
    const int x = stemX - bass.space * 5 / 4;
    int runs = 0;
    bool bInk = false;
    for (int row = y(0x8010) - bass.space / 4; row < y(0x8008) - bass.space / 4; ++row) {
        const bool ink = qGray(image.pixel(x, row)) < 128;
        runs += ink && !bInk ? 1 : 0;
        bInk = ink;
    }
    EXPECT_EQ(runs, 4);
}

namespace {

// Ink in the page's rows [top, bottom) and columns [left, right).
int InkIn(const QImage& image, int left, int top, int right, int bottom)
{
    int ink = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x)
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
}

} // namespace

// The header's title stands centred over the first staff, the composer
// under it at the right, and the music moves down to make room for them.
// The work's title names the piece; the movement's title serves when the
// work has none (an empty work-title included), the page's credits when the
// file gives neither.
TEST(MusicXmlLayout, TheTitleAndComposerStandAboveTheFirstStaff)
{
    const std::string music = "<part-list><score-part id=\"P1\"><part-name>Music</part-name></score-part></part-list>"
                              "<part id=\"P1\"><measure number=\"1\">" + kStart + LayoutQuarter("C", 5)
                              + "</measure></part></score-partwise>";
    const auto file = [&](const std::string& strHeader) {
        return "<?xml version=\"1.0\"?><score-partwise version=\"3.1\">" + strHeader + music;
    };
    const struct {
        const char* pszHeader;
        const char* pszTitle;
        const char* pszComposer;
    } cases[] = {
        {"", "", ""},
        {"<work><work-title>Winter Song</work-title></work><movement-title>II. Slowly</movement-title>"
         "<identification><creator type=\"composer\">A. Writer</creator></identification>",
         "Winter Song", "A. Writer"},
        {"<work><work-title></work-title></work><movement-title>Only the movement</movement-title>",
         "Only the movement", ""},
        {"<credit page=\"1\"><credit-type>title</credit-type><credit-words>Printed title</credit-words></credit>"
         "<credit page=\"1\"><credit-type>composer</credit-type><credit-words>B. Maker</credit-words></credit>",
         "Printed title", "B. Maker"},
    };
    int plainTop = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszHeader);
        ImportedScore score(file(c.pszHeader));
        ASSERT_TRUE(score.Result());
        EXPECT_EQ(std::string(score.Score().GetTitle().GetString()), c.pszTitle);
        EXPECT_EQ(std::string(score.Score().GetComposer().GetString()), c.pszComposer);

        const bool bTitled = *c.pszTitle != 0;
        PrintedPage page(score.Score(), bTitled ? "MusicXmlLayout-Title" : "MusicXmlLayout-NoTitle");
        const int staffTop = page.Top();
        const int width = page.image.width();
        // Above the first staff (and clear of its notes and measure number).
        const int above = staffTop - 3 * page.FirstStaff().space;
        const int centreInk = InkIn(page.image, width / 3, 0, 2 * width / 3, above);
        const int rightInk = InkIn(page.image, 2 * width / 3, 0, width, above);
        if (bTitled) {
            EXPECT_GT(centreInk, 0) << "the title is drawn centred over the music";
            EXPECT_GT(staffTop, plainTop + 2 * page.FirstStaff().space) << "the music makes room for the title";
        } else {
            plainTop = staffTop;
            EXPECT_EQ(centreInk, 0);
        }
        EXPECT_EQ(rightInk > 0, *c.pszComposer != 0) << "the composer at the right";
    }
}

// A fermata of the file stands over its note or rest, or under it when the
// file turns it (inverted), outside the staff; a note without one has
// nothing over it.
TEST(MusicXmlLayout, FermatasStandOverOrUnderTheirNotesAndRests)
{
    const std::string upright = "<notations><fermata type=\"upright\"/></notations>";
    const std::string inverted = "<notations><fermata type=\"inverted\"/></notations>";
    ImportedScore score(OnePart({kStart + LayoutQuarter("G", 4, upright) + LayoutQuarter("G", 4)
                                 + LayoutQuarter("G", 4) + "<note><chord/><pitch><step>B</step><octave>4</octave>"
                                   "</pitch><duration>1</duration><voice>1</voice><type>quarter</type>"
                                 + inverted + "</note><note><rest/><duration>1</duration><voice>1</voice>"
                                   "<type>quarter</type><notations><fermata/></notations></note>",
                                 "<direction placement=\"above\"><direction-type><words>Largo</words>"
                                 "</direction-type></direction>" + LayoutNote("F", 4, 4, "whole", upright)}));
    ASSERT_TRUE(score.Result());
    const auto events = score.Events(0, 0);
    std::vector<CDurationChunk*> chords;
    for (CVerticalEventChunk* pEvent : events)
        if (auto* pChord = dynamic_cast<CDurationChunk*>(pEvent->GetVoiceChunk(0)))
            chords.push_back(pChord);
    ASSERT_EQ(chords.size(), 4U);
    EXPECT_EQ(chords[0]->GetFermata(), -1);
    EXPECT_EQ(chords[1]->GetFermata(), 0);
    EXPECT_EQ(chords[2]->GetFermata(), 1) << "a chord note's fermata is the chord's";
    EXPECT_EQ(chords[3]->GetFermata(), -1) << "a fermata with no type stands upright";

    PrintedPage page(score.Score(), "MusicXmlLayout-Fermatas");
    const int s = page.FirstStaff().space;
    const int top = page.Top();
    const int bottom = top + 4 * s;
    const auto inkOver = [&](const CDurationChunk* pChord, bool bAbove) {
        const ChunkGraphicEntry* pDrawn = pChord->GetFirstDrawnItem();
        if (pDrawn == nullptr)
            return -1;
        const int left = page.X(pDrawn->left);
        const int right = page.X(pDrawn->right);
        return bAbove ? InkIn(page.image, left, top - 4 * s, right, top - s / 4)
                      : InkIn(page.image, left, bottom + s / 4, right, bottom + 4 * s);
    };
    EXPECT_GT(inkOver(chords[0], true), 0);
    EXPECT_EQ(inkOver(chords[1], true), 0);
    EXPECT_GT(inkOver(chords[2], false), 0);
    EXPECT_EQ(inkOver(chords[2], true), 0);
    EXPECT_GT(inkOver(chords[3], true), 0);
    // Over a low note it stays clear of the staff lines, not among them,
    // and the tempo word over it makes room for it.
    CStemChunk* pLow = score.Chord(0, 1, 0, 0);
    ASSERT_NE(pLow, nullptr);
    EXPECT_GT(inkOver(pLow, true), 0);
    const ChunkGraphicEntry* pTempo = nullptr;
    for (const CSystemLayout* pLayout : LaidOutLines(score)) {
        const CStaffLine* pLine = pLayout->GetLine(0);
        for (int index : pLine->GetChunkEntries())
            if (pLine->GetEntry(index)->chunk != nullptr && pLine->GetEntry(index)->chunk->GetTag() == TAG_TEMPO_WORD)
                pTempo = pLine->GetEntry(index);
    }
    ASSERT_NE(pTempo, nullptr);
    EXPECT_GE(pTempo->bottom, kFermataClearAbove);
}

// Endings: the music plays the repeated measure and the ending for passes 1
// and 2 twice, then the repeated measure and the third ending; the endings'
// brackets stand over their measures and the file's barlines keep their
// style (an ending that just stops leaves a plain barline).
TEST(MusicXmlLayout, EndingsPlayInTurnUnderTheirBrackets)
{
    const std::string bar = LayoutNote("C", 5, 4, "whole");
    ImportedScore score(OnePart(
        {kStart + bar,
         "<barline location=\"left\"><ending number=\"1, 2\" type=\"start\"/></barline>" + bar
             + "<barline location=\"right\"><bar-style>light-heavy</bar-style><ending number=\"1, 2\" "
               "type=\"stop\"/><repeat direction=\"backward\" times=\"3\"/></barline>",
         "<barline location=\"left\"><ending number=\"3\" type=\"start\"/></barline>" + bar
             + "<barline location=\"right\"><ending number=\"3\" type=\"discontinue\"/></barline>",
         bar}));
    ASSERT_TRUE(score.Result());
    CSystemManager* pManager = score.Manager();
    EXPECT_EQ(pManager->GetSystem(1)->GetLeftBarline()->GetEndingNumbers(), 0b11);
    EXPECT_TRUE(pManager->GetSystem(1)->GetRightBarline()->GetEndingStops());
    EXPECT_EQ(pManager->GetSystem(1)->GetRightBarline()->GetType(), CBarlineChunk::TYPE_REPEAT_END);
    EXPECT_EQ(pManager->GetSystem(2)->GetLeftBarline()->GetEndingNumbers(), 0b100);
    EXPECT_TRUE(pManager->GetSystem(2)->GetRightBarline()->GetEndingStops());
    EXPECT_EQ(pManager->GetSystem(2)->GetRightBarline()->GetType(), CBarlineChunk::TYPE_SINGLE);

    CPlayOrder order;
    BuildPlayOrder(score.Importer().GetPart(), &order);
    std::vector<int> played;
    for (const CPlayOrderEntry& entry : order)
        played.push_back(entry.nIndex);
    EXPECT_EQ(played, (std::vector<int>{0, 1, 0, 1, 0, 2, 3}));

    PrintedPage page(score.Score(), "MusicXmlLayout-Endings");
    const int s = page.FirstStaff().space;
    const int top = page.Top();
    // The bracket's line runs 4 1/4 spaces over the staff from the barline
    // its ending starts at, to the right.
    const auto bracketInk = [&](const CBarlineChunk* pBarline) {
        const ChunkGraphicEntry* pDrawn = pBarline->GetFirstDrawnItem();
        if (pDrawn == nullptr)
            return -1;
        const int x = page.X(pDrawn->anchor);
        return InkIn(page.image, x + s, top - 9 * s / 2, x + 3 * s, top - 4 * s);
    };
    EXPECT_EQ(bracketInk(pManager->GetSystem(0)->GetLeftBarline()), 0) << "no ending over the first measure";
    EXPECT_GT(bracketInk(pManager->GetSystem(1)->GetLeftBarline()), 0);
    EXPECT_GT(bracketInk(pManager->GetSystem(2)->GetLeftBarline()), 0);
}

// Two endings, the second left open ("discontinue"): the line of each runs
// over its measures from the barline it starts at, the first ends with a
// closing hook and the second without one (the lines were two-space stubs at
// either end, with a gap between; an open ending got a hook).
TEST(MusicXmlLayout, EndingLinesRunOverTheirMeasuresAndAnOpenEndingHasNoHook)
{
    const std::string whole = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration>"
                              "<voice>1</voice><type>whole</type></note>";
    const auto barline = [](const char* pszLocation, const char* pszEnding, const char* pszNumber,
                            const std::string& strExtra = "") {
        return std::string("<barline location=\"") + pszLocation + "\"><ending number=\"" + pszNumber + "\" type=\""
               + pszEnding + "\"/>" + strExtra + "</barline>";
    };
    ImportedScore score(OnePart({kStart + whole,
                                 barline("left", "start", "1") + whole
                                     + barline("right", "stop", "1", "<repeat direction=\"backward\"/>"),
                                 barline("left", "start", "2") + whole, whole + barline("right", "discontinue", "2"),
                                 whole}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_EQ(layouts.size(), 1U);
    PrintedPage page(score.Score(), "MusicXmlLayout-EndingLines");
    const int space = page.FirstStaff().space;
    const int y = page.Top() - 17 * space / 4;
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    // The barlines' x on the page, left to right.
    std::vector<int> xs;
    for (int index : pLine->GetBarlineEntries()) {
        const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
        if (dynamic_cast<const CBarlineChunk*>(pEntry->chunk) != nullptr
            && (pEntry->entryFlags & ENTRY_REPEAT_START_COPY) == 0)
            xs.push_back(page.X(pEntry->anchor));
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    ASSERT_EQ(xs.size(), 6U);
    const auto ink = [&page](int x, int yFrom, int yTo) {
        for (int row = yFrom; row <= yTo; ++row) {
            if (qGray(page.image.pixel(x, row)) < 128)
                return true;
        }
        return false;
    };
    const int band = std::max(2, space / 4);
    // Along each ending, a third and two thirds of the way.
    for (const auto& [from, to] : {std::pair{1, 2}, std::pair{2, 4}}) {
        for (int k = 1; k <= 2; ++k) {
            const int x = xs[size_t(from)] + (xs[size_t(to)] - xs[size_t(from)]) * k / 3;
            EXPECT_TRUE(ink(x, y - band, y + band)) << "ending " << from << " at " << x;
        }
    }
    // Nothing over the measure after the open ending.
    EXPECT_FALSE(ink((xs[4] + xs[5]) / 2, y - band, y + band));
    // The first ending's hook comes down before its closing barline, the
    // open ending's does not.
    const auto hook = [&](int x) {
        for (int dx = -space; dx <= 0; ++dx) {
            if (ink(x + dx, y + space, y + space + 1))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(hook(xs[2]));
    EXPECT_FALSE(hook(xs[4]));
}

// Numbered every bar (a score without a document), the number at an ending's closing barline stands
// right of the hook the ending comes down with just left of that barline
// (it was centred on the barline, over the hook), and clear of the line.
TEST(MusicXmlLayout, AMeasureNumberStandsClearOfAnEndingsClosingHook)
{
    const std::string whole = LayoutNote("C", 5, 4, "whole");
    ImportedScore score(OnePart(
        {kStart + whole,
         "<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>" + whole
             + "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/></barline>",
         whole, whole}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_EQ(layouts.size(), 1U);
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    const CBarlineChunk* pClosing = score.Manager()->GetSystem(1)->GetRightBarline();
    const ChunkGraphicEntry* pEntry = pClosing->FindDrawnItemOnLine(pLine);
    ASSERT_NE(pEntry, nullptr);
    ASSERT_TRUE(pClosing->DrawsClosingHook(*pEntry));
    ASSERT_TRUE(pClosing->DrawsMeasureNumber(*pEntry));
    const CBarlineChunk::NumberPlace place = pClosing->GetMeasureNumberPlace(*pEntry);
    EXPECT_GT(pEntry->anchor + place.shift - place.halfWidth, pEntry->anchor);
    // On the printed page no ink of the number meets the hook's column.
    PrintedPage page(score.Score(), "MusicXmlLayout-NumberBesideClosingHook");
    const int s = page.FirstStaff().space;
    const int x = page.X(pEntry->anchor);
    EXPECT_GT(InkIn(page.image, x + 1, page.Top() - 3 * s / 2, x + 2 * s, page.Top() - s / 4), 0) << "the number";
}

// The bars of a two-chord tremolo as printed, each as thick as a beam:
// between two half notes they float between the stems, half a space clear
// of each; between two whole notes they span the room between the heads,
// longer than a space (the inner bars were hairlines half a space short of
// each end, which between whole notes left a sliver near the first head).
TEST(MusicXmlLayout, TwoChordTremoloBarsAreBeamsThickAndFloatBetweenStemsOrSpanTheHeads)
{
    const auto tremolo = [](const char* pszType, int nBars) {
        return std::string("<time-modification><actual-notes>2</actual-notes><normal-notes>1</normal-notes>"
                           "</time-modification><notations><ornaments><tremolo type=\"")
               + pszType + "\">" + std::to_string(nBars) + "</tremolo></ornaments></notations>";
    };
    ImportedScore score(OnePart({kStart + LayoutNote("C", 5, 2, "half", tremolo("start", 3))
                                     + LayoutNote("E", 5, 2, "half", tremolo("stop", 3)),
                                 LayoutNote("E", 4, 4, "whole", tremolo("start", 2))
                                     + LayoutNote("C", 5, 4, "whole", tremolo("stop", 2))}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_EQ(layouts.size(), 1U);
    PrintedPage page(score.Score(), "MusicXmlLayout-TwoChordTremolos");
    const int s = page.FirstStaff().space;
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    // The run of ink along a row that holds x.
    const auto runAlong = [&page](int x, int y) {
        int from = x;
        int to = x;
        while (from > 0 && qGray(page.image.pixel(from - 1, y)) < 128)
            --from;
        while (to + 1 < page.image.width() && qGray(page.image.pixel(to + 1, y)) < 128)
            ++to;
        return std::pair{from, to};
    };
    const auto staffLine = [&](int y) {
        for (int k = 0; k < 5; ++k) {
            if (std::abs(y - (page.Top() + k * s)) <= 1)
                return true;
        }
        return false;
    };
    struct Pair {
        int measure;
        int bars;
        bool bStems;
    };
    for (const Pair& pair : {Pair{0, 3, true}, Pair{1, 2, false}}) {
        const CStemChunk* pFirst = score.Chord(0, pair.measure, 0, 0);
        const CStemChunk* pSecond = score.Chord(0, pair.measure, 1, 0);
        ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr && pFirst->IsInTremolo());
        const ChunkGraphicEntry* pA = pFirst->FindDrawnItemOnLine(pLine);
        const ChunkGraphicEntry* pB = pSecond->FindDrawnItemOnLine(pLine);
        ASSERT_TRUE(pA != nullptr && pB != nullptr);
        // Between stemless heads, the room the bars have: a quarter space
        // clear of either head (the piece of the bars spans it).
        const ChunkGraphicEntry* pBars = nullptr;
        for (int index : pLine->GetChunkEntries()) {
            const auto* pPiece = dynamic_cast<const CLongTremoloChunk*>(pLine->GetEntry(index)->chunk);
            if (pPiece != nullptr && pPiece->GetKindData()->GetFirstStem() == pFirst)
                pBars = pLine->GetEntry(index);
        }
        ASSERT_NE(pBars, nullptr);
        const int left = page.X(pair.bStems ? pA->anchor : pBars->left - pLine->m_nSpace / 4);
        const int right = page.X(pair.bStems ? pB->anchor : pBars->right + pLine->m_nSpace / 4);
        const int middle = (left + right) / 2;
        std::vector<std::pair<int, int>> bars;
        for (const auto& run : test::InkRunsDownColumn(page.image, middle)) {
            if (!(run.second <= 2 && staffLine(run.first)))
                bars.push_back(run);
        }
        ASSERT_EQ(bars.size(), size_t(pair.bars)) << "measure " << pair.measure + 1;
        for (const auto& [y, height] : bars) {
            EXPECT_GE(height, s * 3 / 10) << "measure " << pair.measure + 1 << ": a bar as thick as a beam at " << y;
            if (pair.bStems) {
                const auto [from, to] = runAlong(middle, y + height / 2);
                EXPECT_GE(from, left + s / 3) << "a bar floats clear of the first stem";
                EXPECT_LE(to, right - s / 3) << "and of the second";
            }
        }
        if (!pair.bStems) {
            // Slanting from head to head, the bars reach across the room
            // between them, a quarter space clear of each.
            int from = right;
            int to = left;
            for (int x = left + 1; x < right; ++x) {
                for (const auto& [y, height] : test::InkRunsDownColumn(page.image, x)) {
                    if (!(height <= 2 && staffLine(y))) {
                        from = std::min(from, x);
                        to = std::max(to, x);
                    }
                }
            }
            EXPECT_GE(to - from, s) << "between the heads the bars are longer than a space";
            EXPECT_GE(from, left + s / 8);
            EXPECT_LE(to, right - s / 8);
            EXPECT_NEAR((from + to) / 2, middle, s / 4) << "centred between the heads";
        }
    }
}

// Two staves stand by their outlines: low notes of the upper staff in one
// column and high notes of the lower staff in another need not keep both
// reaches apart; in the same column they do. Never closer than the staff
// distance, nothing of one staff on the other.
TEST(MusicXmlLayout, NeighbouringStavesStandByTheirOutlines)
{
    const struct {
        const char* pszCase;
        std::vector<std::pair<const char*, int>> upper, lower;
        bool bSameColumn;
    } kCases[] = {
        {"low notes first, high notes last", {{"D", 3}, {"C", 3}, {"B", 4}, {"B", 4}},
         {{"B", 4}, {"B", 4}, {"A", 6}, {"C", 7}}, false},
        {"both in the first beats", {{"D", 3}, {"C", 3}, {"B", 4}, {"B", 4}}, {{"A", 6}, {"C", 7}, {"B", 4}, {"B", 4}},
         true},
    };
    for (const auto& c : kCases) {
        const auto measure = [](const std::vector<std::pair<const char*, int>>& notes) {
            std::string text = kStart;
            for (const auto& [pszStep, nOctave] : notes)
                text += LayoutQuarter(pszStep, nOctave);
            return "<measure number=\"1\">" + text + "</measure>";
        };
        const std::string xml = "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><part-list>"
                                "<score-part id=\"P1\"><part-name>A</part-name></score-part>"
                                "<score-part id=\"P2\"><part-name>B</part-name></score-part></part-list>"
                                "<part id=\"P1\">"
                                + measure(c.upper) + "</part><part id=\"P2\">" + measure(c.lower)
                                + "</part></score-partwise>";
        ImportedScore score(xml);
        ASSERT_TRUE(score.Result()) << c.pszCase;
        const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
        ASSERT_FALSE(layouts.empty()) << c.pszCase;
        const CSystemLayout* pLayout = layouts[0];
        ASSERT_EQ(pLayout->GetLineCount(), 2) << c.pszCase;
        const SystemHeights heights(pLayout);
        // Each staff's furthest reach toward the other, and the chords' boxes.
        struct Ink {
            long long left, right, top, bottom;
        };
        std::vector<Ink> inks[2];
        long long lowest = LLONG_MIN;
        long long highest = LLONG_MAX;
        for (int k = 0; k < 2; ++k) {
            const CStaffLine* pLine = pLayout->GetLine(k);
            for (int index : pLine->GetChunkEntries()) {
                const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
                if (dynamic_cast<const CStemChunk*>(pEntry->chunk) == nullptr)
                    continue;
                const Ink ink{pEntry->left, pEntry->right, heights.Y(k, pEntry->top), heights.Y(k, pEntry->bottom)};
                inks[k].push_back(ink);
                if (k == 0)
                    lowest = std::max(lowest, ink.bottom - heights.Bottom(0));
                else
                    highest = std::min(highest, ink.top - heights.Top(1));
            }
        }
        ASSERT_FALSE(inks[0].empty() || inks[1].empty()) << c.pszCase;
        const long long space = pLayout->GetLine(0)->m_nSpace;
        const long long gap = heights.Top(1) - heights.Bottom(0);
        const long long reaches = lowest - highest;
        // Both reach further than half the staff distance.
        ASSERT_GT(lowest, space * 13 / 4) << c.pszCase;
        ASSERT_GT(-highest, space * 13 / 4) << c.pszCase;
        EXPECT_GE(gap, space * 13 / 2) << c.pszCase;
        if (c.bSameColumn)
            EXPECT_GE(gap, reaches + space) << c.pszCase;
        else
            EXPECT_LT(gap, reaches) << c.pszCase;
        for (const Ink& upper : inks[0]) {
            for (const Ink& lower : inks[1]) {
                if (upper.left < lower.right && lower.left < upper.right)
                    EXPECT_LT(upper.bottom + space / 2, lower.top) << c.pszCase;
            }
        }
    }
}

// In a bar of every value from breve to sixty-fourth, each longer value
// gets more room, but the breve beside sixty-fourths not eighteen times
// their free room (the power of the time carried to 128 times the
// shortest); beyond eight times the shortest time the room grows by the
// logarithm of the time, as engravers space.
TEST(MusicXmlLayout, LongValuesBesideVeryShortOnesGrowByTheLogarithmOfTheirTime)
{
    const std::string start = "<attributes><divisions>16</divisions><time><beats>16</beats><beat-type>4</beat-type>"
                              "</time><clef><sign>G</sign><line>2</line></clef></attributes>";
    const std::pair<int, const char*> values[] = {{128, "breve"}, {64, "whole"}, {32, "half"}, {16, "quarter"},
                                                  {8, "eighth"},  {4, "16th"},   {2, "32nd"}, {1, "64th"},
                                                  {1, "64th"}};
    std::string measure = start;
    for (const auto& [nDuration, pszType] : values)
        measure += LayoutNote("B", 4, nDuration, pszType);
    ImportedScore score(OnePart({measure}));
    ASSERT_TRUE(score.Result());
    const std::vector<CSystemLayout*> layouts = LaidOutLines(score);
    ASSERT_FALSE(layouts.empty());
    const CStaffLine* pLine = layouts[0]->GetLine(0);
    std::vector<int> xs;
    for (int index : pLine->GetChunkEntries()) {
        const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
        const auto* pChord = dynamic_cast<const CStemChunk*>(pEntry->chunk);
        if (pChord != nullptr && pEntry == pChord->FindDrawnItemOnLine(pLine))
            xs.push_back(pEntry->anchor);
    }
    ASSERT_EQ(xs.size(), std::size(values));
    std::sort(xs.begin(), xs.end());
    for (size_t i = 1; i + 1 < xs.size(); ++i)
        EXPECT_GT(xs[i] - xs[i - 1], xs[i + 1] - xs[i]) << "value " << i;
    const double ratio = double(xs[1] - xs[0]) / double(xs[8] - xs[7]);
    // With the heads and flags: 6.6 when the power carried on, 3.6 now.
    EXPECT_LT(ratio, 5.0) << "breve's room over the sixty-fourth's";
}
