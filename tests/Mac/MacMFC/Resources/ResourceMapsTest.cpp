// The resource-id maps (icons and cursors) and the key-code maps.
#include "Mac/MacMFC/Resources/ResourceMaps.h"

#include "Ids/ToolIds.h"

#include <gtest/gtest.h>

#include <Qt>

#include <set>
#include <string>

namespace qv {
namespace {

std::string IconPath(int id)
{
    const char* path = FindIconPath(id);
    return path != nullptr ? path : "<none>";
}

std::string CursorPath(int id)
{
    const char* path = FindCursorPath(id);
    return path != nullptr ? path : "<none>";
}

TEST(ResourceMapsTest, MapsAreCompleteBeforeFirstUse)
{
    // The totals are exact, so adding or removing a single map entry means changing the number
    // here as well.
    const ResourcePathMaps& maps = GetResourcePathMaps();
    EXPECT_EQ(maps.icons.size(), 1355u);
    EXPECT_EQ(maps.cursors.size(), 427u);
    BuildResourcePathMaps();
    EXPECT_EQ(GetResourcePathMaps().icons.size(), 1355u) << "building again adds nothing";
}

TEST(ResourceMapsTest, IconPathsJoinFolderNameStateAndExtension)
{
    // The table picks irregular entries on purpose of coverage: 668 and 669 share one file, 64255
    // and 647983 have no slash after the colon, and 64220 and 749 are two states of one picture
    // with ids far apart. Ids such as 647895 do not fit in 16 bits, so the key must stay wider
    // than that.
    const struct {
        int id;
        const char* path;
    } cases[] = {
        {132, ":/icons/guch/MOUSE.PNG"},
        {149, ":/icons/PBComBtM.png"},
        {500, ":/icons/toolbars/Console_white.png"},
        {502, ":/icons/toolbars/Console_grey.png"},
        {509, ":/icons/toolbars/Cut_color.svg"},
        {564, ":/icons/toolbars/tools/Undo_white.svg"},
        {566, ":/icons/toolbars/note_editor/Undo_grey.svg"},
        {628, ":/icons/toolbars/tools/Voice 1 Overide_down_LM.svg"},
        {631, ":/icons/toolbars/tools/Voice 1 Overide_up_over_LM.svg"},
        {646, ":/icons/toolbars/tools/Show Voices_grey_LM.svg"},
        {663, ":/icons/miniconsole/rewind_over.svg"},
        {668, ":/icons/miniconsole/faderBar.svg"},
        {669, ":/icons/miniconsole/faderBar.svg"},
        {672, ":/icons/miniconsole/faderKnob_grey.svg"},
        {856, ":/icons/toolbars/input_output/Send to Notation App_color.svg"},
        {1045, ":/icons/guch/guch_paste_white.svg"},
        {40902, ":/icons/statusbar/NewPage_down.png"},
        {41069, ":/icons/palettes/Notes/nuta19_white.svg"},
        {41712, ":/icons/task_window/Task_OpenRecent_color.svg"},
        {41722, ":/icons/task_window/Task_Scan_white.svg"},
        {64220, ":/icons/toolbars/tools/Page Setup_color.svg"},
        {749, ":/icons/toolbars/tools/Page Setup_white.svg"},
        {64248, ":/icons/task_window/Task_CloseWindow_grey.svg"},
        {64255, ":icons/midiconsole/btnRestoreDefaults_down.svg"},
        {64308, ":/icons/task_window/Task_Help_grey.svg"},
        {64716, ":/icons/miniconsole/roundKnob_down.svg"},
        {64737, ":/icons/sub_window/maximize_window_up.svg"},
        {64790, ":/icons/toolbars/tools/Voice 4 Overide_down_DM.svg"},
        {647895, ":/icons/toolbars/tools/Show Voices_grey_DM.svg"},
        {647897, ":/icons/statusbar/NewPage_up_over.svg"},
        {647953, ":/icons/miniconsole/faderBarDM.svg"},
        {647977, ":/icons/palettes/Clefs/c13_ls_color.svg"},
        {647983, ":icons/midiconsole/btnLock_grey.svg"},
        {648005, ":/icons/midiconsole/faderKnob_ChannelSlotDM_over.svg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IconPath(c.id), c.path) << c.id;
}

TEST(ResourceMapsTest, IdsBetweenImagesHaveNoPath)
{
    // Several of these sit right beside a mapped id: 131 before 132, 503 after 502, 567 after 566,
    // 41723 after 41722, 64309 after 64308 and 648006 after 648005. An id range that runs one too
    // far would show here.
    for (int id : {0, 131, 503, 567, 1027, 41714, 41723, 64309, 648006, -1})
        EXPECT_EQ(FindIconPath(id), nullptr) << id;
}

TEST(ResourceMapsTest, CursorPathsNameInsertAndDeleteFiles)
{
    // Several ids may name one file, as ID_TOOL_TEXT, ID_TOOL_REHEARSAL_MARK and 16833 do. The
    // _ins or _del ending follows from the id, so both kinds are sampled.
    const struct {
        int id;
        const char* file;
    } cases[] = {
        {ID_TOOL_NOTE_BREVE, "1NN000_ins.cur"},
        {16912, "1NN000_del.cur"},
        {ID_TOOL_TEXT, "1EText_ins.cur"},
        {ID_TOOL_REHEARSAL_MARK, "1EText_ins.cur"},
        {16833, "1EText_ins.cur"},
        {17041, "1EText_del.cur"},
        {17089, "1EText_del.cur"},
        {ID_TOOL_GLISSANDO, "1AGlissndo_ins.cur"},
        {ID_TOOL_FORTEPIANO, "id_ins1__ins.cur"},
        {17070, "1Dfp_del.cur"},
        {17304, "4NN128_ins.cur"},
        {17816, "4NN128_del.cur"},
        {18456, "5NN128_ins.cur"},
        {20001, "1ECIRC_A_del.cur"},
        {20020, "1ecirc_j_ins.cur"},
        {1024, "BUT_D.cur"},
        {ID_TOOL_PROGRAM_CHANGE, "ProgramChange_insUP.cur"},
        {17088, "ProgramChange_delUP.cur"},
        {20607, "HidSym.cur"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CursorPath(c.id), std::string(":/cursors/palettes/") + c.file) << c.id;
    // In the table above 17304 and 17816 are an insert and delete pair 512 apart. The same step
    // from 18456 leads to 18968, which has no entry.
    EXPECT_EQ(FindCursorPath(18968), nullptr) << "insert-only cursors have no delete partner";
    EXPECT_EQ(FindCursorPath(ID_TOOL_GRACE_NOTE), nullptr);
    // If both kinds shared one map, the two lookups of 1024 would return the same path.
    EXPECT_NE(IconPath(1024), CursorPath(1024)) << "icons and cursors are separate id spaces";
}

TEST(ResourceMapsTest, EveryPathHasItsFolderAndExtension)
{
    for (const auto& [id, path] : GetResourcePathMaps().icons) {
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // prefix test. The second prefix admits the entries without a slash after the colon.
        EXPECT_TRUE(path.rfind(":/icons/", 0) == 0 || path.rfind(":icons/midiconsole/", 0) == 0) << id;
        // For a path shorter than four characters the subtraction wraps round and substr throws,
        // which also fails the test. The comparison is case-sensitive, hence both .png and .PNG in
        // the set.
        const std::string extension = path.substr(path.size() - 4);
        EXPECT_TRUE(std::set<std::string>({".png", ".PNG", ".svg"}).count(extension)) << id << " " << path;
    }
    for (const auto& [id, path] : GetResourcePathMaps().cursors)
        EXPECT_TRUE(path.rfind(":/cursors/palettes/", 0) == 0 && path.ends_with(".cur")) << id;
}

TEST(ResourceMapsTest, VirtualKeysTranslateToQtKeys)
{
    EXPECT_EQ(VirtualKeyToQtKey(68), 0x44);
    EXPECT_EQ(VirtualKeyToQtKey(223), 0);
    EXPECT_EQ(VirtualKeyToQtKey(0), 0);
    // The two directions are not inverses: Key_Return and Key_Enter both become 13, but 13 only
    // comes back as Key_Enter. The keypad is lost in the same way, since 99 gives Key_3 while
    // Key_7 gives 55, the code of the main row.
    EXPECT_EQ(VirtualKeyToQtKey(13), Qt::Key_Enter);
    EXPECT_EQ(VirtualKeyToQtKey(99), Qt::Key_3) << "keypad digits give the digit keys";
    EXPECT_EQ(VirtualKeyToQtKey(126), Qt::Key_F15);
    EXPECT_EQ(VirtualKeyToQtKey(219), Qt::Key_BracketLeft);
    EXPECT_EQ(VirtualKeyToQtKey(222), Qt::Key_QuoteLeft);
    // Counted after the misses on 223 and 0, so an entry added by a failed lookup would be noticed
    // too.
    EXPECT_EQ(GetVirtualKeyMap().size(), 90u);
}

TEST(ResourceMapsTest, QtKeysTranslateToVirtualKeys)
{
    // 0x5B is the Key_BracketLeft that 219 translates to, yet it gives 0 on the way back. The
    // brace 0x7B is what leads to 219.
    EXPECT_EQ(QtKeyToVirtualKey(0x5B), 0);
    EXPECT_EQ(QtKeyToVirtualKey(0x7B), 219);
    EXPECT_EQ(QtKeyToVirtualKey(0x7D), 221);
    EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Return), 13);
    EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Enter), 13);
    EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Asterisk), 106);
    EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Equal), 146);
    EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_7), 55);
    EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Down), 40);
    // Values without an entry, whether large or negative, give 0, the same answer as for an
    // unknown virtual key.
    EXPECT_EQ(QtKeyToVirtualKey(0x2000000), 0);
    EXPECT_EQ(QtKeyToVirtualKey(-1), 0);
    EXPECT_EQ(GetQtKeyMap().size(), 83u);
}

TEST(ResourceMapsTest, BuildingAFilledKeyMapChangesNothing)
{
    // These two lookups make sure that both maps are filled before the copies are taken.
    VirtualKeyToQtKey(65);
    QtKeyToVirtualKey(Qt::Key_A);
    // Plain auto makes a copy. A reference would compare the map with itself below and could not
    // reveal a change.
    const auto virtualKeys = GetVirtualKeyMap();
    const auto qtKeys = GetQtKeyMap();
    // A build that finds its map already filled still reports success.
    EXPECT_TRUE(BuildVirtualKeyMap());
    EXPECT_TRUE(BuildQtKeyMap());
    EXPECT_EQ(GetVirtualKeyMap(), virtualKeys);
    EXPECT_EQ(GetQtKeyMap(), qtKeys);
}

} // namespace
} // namespace qv
