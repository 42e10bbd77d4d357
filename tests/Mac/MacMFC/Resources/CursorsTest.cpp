// Cursors by id: standard cursors, cursor files of the resource bundle (test
// stand-ins under the cursor map's paths) and the cache that keeps them.
#include "Mac/MacMFC/Resources/Cursors.h"

#include "Ids/ToolIds.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace qv {
namespace {

// Every test starts and ends with an empty cache.
class CursorsTest : public ::testing::Test {
protected:
    // Loaded cursors outlive a single test in a cache that all tests of the process share. Without
    // these calls a cursor built by an earlier test could answer a lookup that expects nothing.
    void SetUp() override { FreeCursorCache(); }
    void TearDown() override { FreeCursorCache(); }
};

TEST_F(CursorsTest, StandardIdsGiveTheirQtShapes)
{
    // Shapes repeat: 32640 and 32646 both give SizeAllCursor, and 32641 gives the arrow like
    // 32512. A shape therefore does not lead back to one id.
    const struct {
        int id;
        Qt::CursorShape shape;
    } cases[] = {
        {32512, Qt::ArrowCursor},   {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
        {32515, Qt::CrossCursor},   {32516, Qt::UpArrowCursor},   {32640, Qt::SizeAllCursor},
        {32641, Qt::ArrowCursor},   {32642, Qt::SizeFDiagCursor}, {32643, Qt::SizeBDiagCursor},
        {32644, Qt::SizeHorCursor}, {32645, Qt::SizeVerCursor},   {32646, Qt::SizeAllCursor},
        {32648, Qt::BlankCursor},   {32649, Qt::OpenHandCursor},  {32650, Qt::BusyCursor},
        {32651, Qt::WhatsThisCursor},
    };
    for (const auto& c : cases) {
        // The cast also checks the class: a null result or a cursor of another type becomes null
        // and stops the test before it is used.
        auto* pCursor = dynamic_cast<CThemeCursor*>(LoadCursorById(UINT(c.id)));
        ASSERT_NE(pCursor, nullptr) << c.id;
        EXPECT_EQ(pCursor->GetQCursor().shape(), c.shape) << c.id;
        EXPECT_EQ(pCursor->GetShape(), BYTE(c.shape));
    }
    // 32647 falls inside the run of ids above but has no shape, so creating it gives null.
    EXPECT_EQ(CreateStandardCursor(32647), nullptr);
    EXPECT_EQ(FindCachedCursor(32647), nullptr);
}

TEST_F(CursorsTest, EachIdIsBuiltOnceAndTheCacheCanBeFreed)
{
    CCursor* pArrow = LoadCursorById(32512);
    ASSERT_NE(pArrow, nullptr);
    EXPECT_EQ(LoadCursorById(32512), pArrow);
    // The sum is 98048, whose low 16 bits are 32512 again, so it must find the same entry.
    EXPECT_EQ(LoadCursorById(0x10000 + 32512), pArrow) << "ids are 16-bit";
    EXPECT_EQ(FindCachedCursor(32512), pArrow);

    FreeCursorCache();
    EXPECT_EQ(FindCachedCursor(32512), nullptr);
    // The new pointer is not compared with pArrow, since an allocator may hand out a released
    // address again.
    EXPECT_NE(LoadCursorById(32512), nullptr) << "a new cursor after the cache was freed";
}

TEST_F(CursorsTest, UnknownIdsGiveNoCursorAndLeaveNoEntry)
{
    EXPECT_EQ(LoadCursorById(40000), nullptr);
    EXPECT_EQ(FindCachedCursor(40000), nullptr);
    // This id has no entry in the cursor path map, so there is no file to read.
    EXPECT_EQ(CreateResourceCursor(ID_TOOL_GRACE_NOTE), nullptr);
}

TEST_F(CursorsTest, ResourceCursorsTakeImageAndHotSpotFromTheFile)
{
    auto* pCursor = dynamic_cast<CNamedPixMapCursor*>(LoadCursorById(20601));
    ASSERT_NE(pCursor, nullptr);
    EXPECT_EQ(pCursor->GetQCursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(pCursor->GetQCursor().pixmap().size(), QSize(32, 32));
    // The two coordinates differ, so a mix-up of x and y would show.
    EXPECT_EQ(pCursor->GetQCursor().hotSpot(), QPoint(3, 5));
    EXPECT_EQ(pCursor->GetHotSpot(), QPoint(3, 5));
    EXPECT_EQ(FindCachedCursor(20601), pCursor);

    auto* pCentred = dynamic_cast<CNamedPixMapCursor*>(LoadCursorById(20605));
    ASSERT_NE(pCentred, nullptr);
    // Read as unsigned, the value would be 65535. Qt takes -1 as a request for the middle of the
    // pixmap.
    EXPECT_EQ(pCentred->GetHotSpot(), QPoint(-1, -1)) << "0xFFFF is a signed 16-bit -1";
}

TEST_F(CursorsTest, CursorFilesOfTheWrongLengthAreRefused)
{
    // 70 bytes: the header and the palette, no image: accepted, shown as an arrow.
    CCursor* pHeaderOnly = CreateResourceCursor(20602);
    // The accepted length is 4 * 17 + 2 = 70. The 66 bytes below also fit that pattern (4 * 16 +
    // 2) and fail on the minimum alone, while 71 is long enough and fails on the pattern alone.
    ASSERT_NE(pHeaderOnly, nullptr);
    EXPECT_EQ(pHeaderOnly->GetQCursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(CreateResourceCursor(20603), nullptr) << "66 bytes: too short";
    EXPECT_EQ(CreateResourceCursor(20604), nullptr) << "71 bytes: not 2 more than a multiple of 4";
    EXPECT_EQ(FindCachedCursor(20603), nullptr);
    EXPECT_EQ(CreateResourceCursor(20606), nullptr) << "a path without a file";
}

TEST_F(CursorsTest, ApplyingSetsTheWidgetCursor)
{
    QWidget widget;
    CCursor* pCursor = LoadCursorById(32513);
    ASSERT_NE(pCursor, nullptr);
    EXPECT_TRUE(pCursor->Apply(&widget));
    EXPECT_EQ(widget.cursor().shape(), Qt::IBeamCursor);
    // A null widget counts as success, so callers cannot use the result to learn whether a widget
    // was there.
    EXPECT_TRUE(pCursor->Apply(nullptr));
}

} // namespace
} // namespace qv
