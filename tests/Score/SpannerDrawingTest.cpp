// What slur, tie and tuplet pieces draw: the whole spanner placed on the
// piece's line and clipped to the piece, in the slur colour for slurs, and
// a tuplet's number in the document's bracket style.

#include "Pagging/StaffDesk.h"

#include "Score/Crescendo.h"
#include "Score/DynaSymbol.h"
#include "Score/Slur.h"
#include "Score/Tie.h"
#include "Score/Tuplet.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

using test::StaffDesk;

// A piece of a spanner from 2000 to 5000 on its line, with lengths of the
// spanner before and after it.
template <class Data, class Piece>
struct PlacedPiece {
    CGraphicEntryPool pool;
    Data data;
    std::unique_ptr<Piece> piece;

    template <class... DataArgs>
    PlacedPiece(int nBefore, int nAfter, DataArgs... args) : data(1, args...)
    {
        piece = std::make_unique<Piece>(2, &data);
        piece->SetExtent(2000, 5000);
        piece->SetLengths(nBefore, nAfter);
    }
    ~PlacedPiece() { piece.reset(); }
    void Draw(StaffDesk& desk)
    {
        const int index = TakeGraphicEntry(&pool);
        pool[index].Set(piece.get(), 2000, 0x8800000, 5000, 0x8801000, 2000);
        piece->Draw(&desk.dc, &pool[index], DRAW_ACTIVE, 0);
    }
};

TEST(SlurDraw, TheCurveStopsAtThePieceEdgeInTheSlurColour)
{
    // The slur goes on 3000 units into the next system: this piece shows its
    // first part up to its own right edge.
    PlacedPiece<CSlurChunkData, CSlurChunk> slur(0, 3000);
    slur.data.SetPoint(0, {0, test::FinePos(0x800A)});
    slur.data.SetPoint(1, {1500, 1024});
    slur.data.SetPoint(2, {1500, 1024});
    slur.data.SetPoint(3, {0, test::FinePos(0x800A)});
    StaffDesk desk;
    slur.Draw(desk);
    const QImage& image = desk.Finish();
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 250)
                ink = ink.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(ink.isNull());
    EXPECT_EQ(ink.right(), desk.X(5000) - 1) << "cut at the piece's edge";
    EXPECT_GE(ink.left(), desk.X(2000)) << "nothing left of the piece";
    // The slur colour, not black.
    const COLORREF slurColor = desk.dc.GetColor(COLOR_SLURS);
    bool found = false;
    for (int y = ink.top(); y <= ink.bottom() && !found; ++y) {
        const QRgb p = image.pixel(desk.X(4000), y);
        found = std::abs(qRed(p) - int(GetRValue(slurColor))) < 8 && std::abs(qBlue(p) - int(GetBValue(slurColor))) < 8;
    }
    EXPECT_TRUE(found);
}

TEST(TieDraw, ALaterPieceShowsTheEndOfTheCurve)
{
    PlacedPiece<CTieChunkData, CTieChunk> tie(3000, 0);
    tie.data.SetPoint(0, {0, test::FinePos(0x7FFE)});
    tie.data.SetPoint(1, {2000, -512});
    tie.data.SetPoint(2, {2000, -512});
    tie.data.SetPoint(3, {0, test::FinePos(0x7FFE)});
    StaffDesk desk;
    tie.Draw(desk);
    const QImage& image = desk.Finish();
    const QRect ink = test::InkBox(image, image.rect());
    ASSERT_FALSE(ink.isNull());
    EXPECT_EQ(ink.left(), desk.X(2000)) << "the curve comes in from the previous system";
    EXPECT_NEAR(ink.right(), desk.X(5000), 2);
}

TEST(TupletDraw, NumberAndLevelBracketWithoutADocument)
{
    PlacedPiece<CTupletChunkData, CTupletChunk> tuplet(0, 0);
    tuplet.data.SetBracketPitch(0, DWORD(test::FinePos(0x800E)));
    tuplet.data.SetBracketPitch(1, DWORD(test::FinePos(0x8012)));
    StaffDesk desk;
    tuplet.Draw(desk);
    ASSERT_EQ(desk.CountWritten("3"), 1);
    const QImage& image = desk.Finish();
    // Style 0: a level bracket at the start height over the piece.
    const int y = desk.dc.FinePositionToY(test::FinePos(0x800E));
    const auto runs = test::InkRunsInRow(image, y + 1, desk.X(2100), desk.X(4900));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_GT(runs[0].second, desk.X(4900) - desk.X(2100) - 4);
}

TEST(DynamicsSpannerDraw, AHairpinOpensOnItsLoudSideAndTheWordComesOnce)
{
    for (const int subtype : {DYNAMICS_LOUDER, DYNAMICS_SOFTER}) {
        PlacedPiece<CHairpinChunkData, CHarpinChunk> hairpin(0, 0, subtype);
        StaffDesk desk;
        hairpin.Draw(desk);
        const QImage& image = desk.Finish();
        const int nearStart = test::InkRunsInColumn(image, desk.X(2200), 0, image.height());
        const int nearEnd = test::InkRunsInColumn(image, desk.X(4800), 0, image.height());
        EXPECT_EQ(subtype == DYNAMICS_LOUDER ? nearEnd : nearStart, 2) << subtype;
        EXPECT_EQ(subtype == DYNAMICS_LOUDER ? nearStart : nearEnd, 1) << subtype;
    }

    PlacedPiece<CCrescendoChunkData, CCrescendoChunk> first(0, 4000, DYNAMICS_SOFTER);
    StaffDesk start;
    first.Draw(start);
    EXPECT_EQ(start.CountWritten("decrescendo"), 1);
    PlacedPiece<CCrescendoChunkData, CCrescendoChunk> later(3000, 0, DYNAMICS_SOFTER);
    StaffDesk next;
    later.Draw(next);
    EXPECT_TRUE(next.Written().empty()) << "the word only where the spanner starts";
}

TEST(SymbolDraw, DynamicsLettersOrWordsAndExpressions)
{
    CGraphicEntryPool pool;
    const auto place = [&](CChunk* pChunk) -> ChunkGraphicEntry* {
        const int index = TakeGraphicEntry(&pool);
        pool[index].Set(pChunk, 2000, 0x8800000, 3000, 0x8801000, 2000);
        return &pool[index];
    };
    CDynaSymbolChunk mf(1, 7);
    StaffDesk desk;
    mf.Draw(&desk.dc, place(&mf), DRAW_ACTIVE, 0);
    CDynaSymbolChunk words(2, 7);
    words.SetUncommonName("più f");
    words.Draw(&desk.dc, place(&words), DRAW_ACTIVE, 0);
    CExpressionChunk dolce(3);
    dolce.SetUncommonName("dolce");
    dolce.Draw(&desk.dc, place(&dolce), DRAW_ACTIVE, 0);
    ASSERT_EQ(desk.Written().size(), 3u);
    EXPECT_EQ(desk.Written()[0].bytes, "mf");
    EXPECT_EQ(desk.Written()[1].bytes, "più f");
    EXPECT_EQ(desk.Written()[2].bytes, "dolce");
    EXPECT_EQ(desk.Written()[0].x, desk.X(2000));
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// The boxes of the pieces of ink (8-connected) in an area of the image.
std::vector<QRect> InkPieces(const QImage& image, const QRect& area)
{
    std::vector<QRect> pieces;
    std::vector<bool> seen(size_t(image.width()) * size_t(image.height()), false);
    const auto ink = [&](int x, int y) { return area.contains(x, y) && qGray(image.pixel(x, y)) < 128; };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!ink(x, y) || seen[size_t(y) * size_t(image.width()) + size_t(x)])
                continue;
            QRect box;
            std::vector<QPoint> stack{{x, y}};
            seen[size_t(y) * size_t(image.width()) + size_t(x)] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                box = box.united(QRect(p, QSize(1, 1)));
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x() + dx;
                        const int ny = p.y() + dy;
                        if (!ink(nx, ny) || seen[size_t(ny) * size_t(image.width()) + size_t(nx)])
                            continue;
                        seen[size_t(ny) * size_t(image.width()) + size_t(nx)] = true;
                        stack.push_back({nx, ny});
                    }
                }
            }
            pieces.push_back(box);
        }
    }
    return pieces;
}

// A dashed slur is drawn in dashes and a dotted one in dots, both along
// the solid slur's curve: the solid curve is one piece of ink, the dashed
// several pieces longer than a dot, the dotted more pieces, each a dot.
TEST(SlurDraw, ADashedOrDottedSlurIsDrawnInDashesOrDots)
{
    std::vector<std::vector<QRect>> pieces;
    std::vector<QRect> boxes;
    for (const auto type : {CSlurChunkData::LINE_SOLID, CSlurChunkData::LINE_DASHED, CSlurChunkData::LINE_DOTTED}) {
        PlacedPiece<CSlurChunkData, CSlurChunk> slur(0, 0);
        slur.data.SetPoint(0, {0, test::FinePos(0x800A)});
        slur.data.SetPoint(1, {800, 1024});
        slur.data.SetPoint(2, {800, 1024});
        slur.data.SetPoint(3, {0, test::FinePos(0x800A)});
        slur.data.SetLineType(type);
        StaffDesk desk;
        slur.Draw(desk);
        const QImage& image = desk.Finish();
        // Above the staff's top line, where only the curve is drawn.
        const QRect above(0, 0, image.width(), desk.dc.PositionToY(POSITION_CURRENT_STAFF | 0x8008) - 2);
        const QRect ink = test::InkBox(image, above);
        ASSERT_FALSE(ink.isNull()) << type;
        boxes.push_back(ink);
        pieces.push_back(InkPieces(image, above));
    }
    // The same curve: the same reach, within a dot's size.
    for (size_t i = 1; i < boxes.size(); ++i) {
        EXPECT_NEAR(boxes[i].left(), boxes[0].left(), test::kDeskSpace / 4) << i;
        EXPECT_NEAR(boxes[i].right(), boxes[0].right(), test::kDeskSpace / 4) << i;
        EXPECT_NEAR(boxes[i].top(), boxes[0].top(), test::kDeskSpace / 4) << i;
    }
    EXPECT_EQ(pieces[0].size(), 1u) << "solid";
    EXPECT_GE(pieces[1].size(), 4u) << "dashed";
    EXPECT_GT(pieces[2].size(), pieces[1].size()) << "dotted";
    const auto widest = [](const std::vector<QRect>& boxes) {
        int most = 0;
        for (const QRect& box : boxes)
            most = std::max({most, box.width(), box.height()});
        return most;
    };
    EXPECT_GT(widest(pieces[1]), test::kDeskSpace * 2 / 5) << "dashes, not dots";
    EXPECT_LE(widest(pieces[2]), test::kDeskSpace * 2 / 5) << "dots";
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// A dynamics mark's placement holds the ink of its letters, so that the
// line keeps other marks (an accent under a chord, another dynamic at the
// same place) clear of what is printed: the placement was a space tall,
// while the letters with the f's tail reach nearly two.
TEST(SymbolDraw, ADynamicsMarksPlacementHoldsItsLetters)
{
    for (const int level : {3, 5, 7, 8, 10, 12, 15}) { // ppp, p, mf, f, fff, sfz, fp
        CGraphicEntryPool pool; // outlives the mark, which gives its entries back
        CDynaSymbolChunk mark(1, level);
        mark.SetPitchPos(test::FinePos(0x7FFA));
        const int index = TakeGraphicEntry(&pool);
        const int pitch = int(mark.GetPitchPos());
        pool[index].Set(&mark, 2000, pitch - mark.GetStepsBelow() * 256, 3000, pitch + mark.GetStepsAbove() * 256,
                        2000);
        StaffDesk desk;
        desk.dc.ComputeTextStaffSpace();
        mark.Draw(&desk.dc, &pool[index], DRAW_ACTIVE, 0);
        const QImage& image = desk.Finish();
        const int bottomLine = desk.dc.PositionToY(POSITION_CURRENT_STAFF | 0x8000);
        const QRect ink = test::InkBox(image, QRect(0, bottomLine + 2, image.width(), image.height() - bottomLine - 2));
        ASSERT_FALSE(ink.isNull()) << level;
        EXPECT_GE(ink.top(), desk.dc.FinePositionToY(pool[index].top) - 1) << level;
        EXPECT_LE(ink.bottom(), desk.dc.FinePositionToY(pool[index].bottom) + 1) << level;
        // And not much more: a box far taller would push marks away for nothing.
        EXPECT_LE(desk.dc.FinePositionToY(pool[index].bottom) - desk.dc.FinePositionToY(pool[index].top),
                  ink.height() * 3 / 2)
            << level;
    }
}

} // namespace
} // namespace qv
