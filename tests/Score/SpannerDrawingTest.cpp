// What slur, tie and tuplet pieces draw: the whole spanner placed on the
// piece's line and clipped to the piece, in the slur colour for slurs, and
// a tuplet's number in the document's bracket style.

#include "Pagging/StaffDesk.h"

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
    Data data{1};
    std::unique_ptr<Piece> piece;

    PlacedPiece(int nBefore, int nAfter)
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

} // namespace
} // namespace qv
