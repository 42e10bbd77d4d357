// The insertion cursor: where over a staff it shows, the positions it
// reports, snapping on tablature staves, and the draws it is told to skip.

#include "Pagging/StaffDesk.h"
#include "ScoreGrid.h"
#include "Score/Pagging/DragFeedback.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::StaffDesk;

// The cursor on the desk's staff line, shown, 2000 units into the line.
struct Cursor {
    explicit Cursor(CStaff* pStaff = nullptr)
    {
        pLine = desk.lines.front().get();
        pLine->m_pStaff = pStaff;
        pLine->m_nBottomLinePos = 0x8000;
        pLine->m_nTopLinePos = 0x8008;
        cursor.drawContext = &desk.dc;
        cursor.Reset();
        cursor.shown = true;
        cursor.curSkip = 0;
    }
    ~Cursor() { pLine->m_pStaff = nullptr; }
    // Puts the mouse a fraction (of a half space) above the staff position.
    void MoveTo(int nPosition, double fAbove = 0)
    {
        const int y = desk.dc.PositionToY(POSITION_CURRENT_STAFF | nPosition) - int(fAbove * test::kDeskSpace / 2);
        cursor.curPixel = CPoint(100, y);
        cursor.curPoint = CPoint(kLineLeft + 2000, y * 25);
    }
    void Draw(bool bSnap = false) { cursor.DrawCurrent(kLineLeft, pLine, bSnap); }
    bool Inked()
    {
        const QImage& image = desk.Finish();
        // The cursor is grey.
        return !test::InkBox(image, image.rect(), 200).isNull();
    }
    static constexpr int kLineLeft = 300;
    StaffDesk desk;
    CDragFeedback cursor;
    CStaffLine* pLine = nullptr;
};

TEST(DragFeedbackTest, ShowsFromElevenPositionsBelowToElevenAboveTheStaff)
{
    struct Case {
        int position;
        bool drawn;
    };
    for (const Case& c : {Case{0x8000 - 11, true}, Case{0x8000 - 12, false}, Case{0x8004, true},
                          Case{0x8008 + 11, true}, Case{0x8008 + 12, false}}) {
        Cursor cursor;
        cursor.MoveTo(c.position);
        cursor.Draw();
        EXPECT_EQ(cursor.cursor.position, unsigned(POSITION_CURRENT_STAFF | c.position)) << std::hex << c.position;
        EXPECT_EQ(cursor.Inked(), c.drawn) << std::hex << c.position;
    }
    Cursor hidden;
    hidden.cursor.shown = false;
    hidden.MoveTo(0x8004);
    hidden.Draw();
    EXPECT_FALSE(hidden.Inked());
}

TEST(DragFeedbackTest, SkipsTheDrawsItIsToldToSkip)
{
    for (int draws : {2, 3}) {
        Cursor cursor;
        cursor.cursor.curSkip = 2;
        cursor.MoveTo(0x8004);
        for (int i = 0; i < draws; ++i)
            cursor.Draw();
        EXPECT_EQ(cursor.cursor.curSkip, 0);
        EXPECT_EQ(cursor.Inked(), draws == 3) << draws;
    }
    // After a reset the first draw at the previous point is skipped.
    Cursor cursor;
    cursor.cursor.prevPixel = CPoint(100, cursor.desk.dc.PositionToY(POSITION_CURRENT_STAFF | 0x8004));
    cursor.cursor.DrawPrevious(Cursor::kLineLeft, cursor.pLine, false);
    EXPECT_EQ(cursor.cursor.prevSkip, 0);
    EXPECT_FALSE(cursor.Inked());
}

TEST(DragFeedbackTest, OnATablatureStaffSnapsToTheLinesAndStaysBetweenThem)
{
    test::ScoreGrid grid(1, 1);
    grid.InsertClef(grid.Measure(0, 0), 0, CClefChunk::TYPE_TABLATURE);
    CStaff* pStaff = grid.Measure(0, 0)->GetStaff();
    ASSERT_TRUE(pStaff->IsTablature());
    struct Case {
        int position;
        double above;
        int snapped;
        bool drawn;
    };
    for (const Case& c : {Case{0x8003, 0.2, 0x8004, true}, Case{0x8003, -0.2, 0x8002, true},
                          Case{0x8000, 0, 0x8000, true}, Case{0x7FFE, 0, 0x7FFE, false},
                          Case{0x800A, 0, 0x800A, false}}) {
        Cursor cursor(pStaff);
        cursor.MoveTo(c.position, c.above);
        cursor.Draw(true);
        EXPECT_EQ(cursor.cursor.position, unsigned(POSITION_CURRENT_STAFF | c.snapped)) << std::hex << c.position;
        EXPECT_EQ(cursor.Inked(), c.drawn) << std::hex << c.position;
    }
}

} // namespace
} // namespace qv
