/*
 * Checks the light and dark themes against literal values: role colours, the application palette,
 * icon and picture ids, and generated style sheets. Most tests build both themes as locals and
 * query them directly, which needs no global set-up. CreateApplicationTheme() instead fills the
 * palette and installs the theme that GetTheme() and GetThemeColor() answer from, and its result
 * has to stay alive while those are used. Because the palette is shared by the whole program,
 * tests that change it put the earlier one back.
 */
#include "UI/Theme.h"

#include "Ids/CommandIds.h"
#include "Ids/ToolIds.h"
#include "UI/ProxyStyles.h"

#include "Mac/MacMFC/Document/Document.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <set>
#include <stdexcept>

namespace qv {
namespace {

// One role with its colour in each theme. The colours are compared as text with QColor::name(),
// which writes "#rrggbb" in lower case, so entries must be written the same way.
struct ThemeRoleCase {
    ThemeColorRole role;
    const char* light;
    const char* dark;
};

// Every role the two themes fix (23 and 24 keep the platform's colours).
const ThemeRoleCase kThemeRoleCases[] = {
    {0, "#ffffff", "#1e1e1e"},  {1, "#3a393a", "#dddddd"},  {2, "#ffffff", "#dddddd"},  {3, "#939393", "#777777"},
    {4, "#ececec", "#3a3a3a"},  {5, "#cccccc", "#757575"},  {6, "#0b74c3", "#494949"},  {7, "#ececec", "#dddddd"},
    {8, "#1f5074", "#424242"},  {9, "#0b74c3", "#dddddd"},  {10, "#78a5d6", "#777777"}, {11, "#ffffff", "#494949"},
    {12, "#ececec", "#3a3a3a"}, {13, "#d3d3d3", "#525252"}, {14, "#d4d4d4", "#000000"}, {15, "#b3b3b3", "#525252"},
    {16, "#0b74c3", "#0b74c3"}, {17, "#0b74c3", "#0b74c3"}, {18, "#ececec", "#303030"}, {19, "#ececec", "#303030"},
    {20, "#3a393a", "#4f4f4f"}, {21, "#ffffc0", "#ffffc0"}, {22, "#3a3a3a", "#3a3a3a"}, {25, "#ffff00", "#909000"},
    {26, "#00ff00", "#009900"}, {27, "#ffffff", "#999999"},
};

// The application palette is global: each test puts back the one it found.
class ThemePaletteFixture : public ::testing::Test {
protected:
    // Runs before the test body, so the palette kept is the one from before any theme was created.
    // TearDown() runs after a failed assertion too.
    void SetUp() override { m_savedPalette = QApplication::palette(); }
    void TearDown() override { QApplication::setPalette(m_savedPalette); }

private:
    QPalette m_savedPalette;
};

TEST_F(ThemePaletteFixture, RolesOfBothThemes)
{
    const CLightTheme light;
    const CDarkTheme dark;
    for (const ThemeRoleCase& c : kThemeRoleCases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(light.GetColor(c.role).name(), c.light);
        EXPECT_EQ(dark.GetColor(c.role).name(), c.dark);
    }
    // The highlight roles have no literal to compare with, as they depend on the desktop. Both
    // themes must give the active group's colours of the palette in force.
    const QPalette platform = QGuiApplication::palette();
    for (const CTheme* pTheme : {static_cast<const CTheme*>(&light), static_cast<const CTheme*>(&dark)}) {
        EXPECT_EQ(pTheme->GetColor(TCR_HIGHLIGHT), platform.color(QPalette::Active, QPalette::Highlight));
        EXPECT_EQ(pTheme->GetColor(TCR_HIGHLIGHTED_TEXT), platform.color(QPalette::Active, QPalette::HighlightedText));
    }
}

TEST_F(ThemePaletteFixture, RoleOutsideTheTableThrows)
{
    const CLightTheme light;
    // Tries the values on either side of the table, -1 and 28, and one far beyond it. The last
    // role is 27.
    for (const int role : {-1, 28, 1000}) {
        try {
            light.GetColor(role);
            // Reached only when GetColor() returned instead of throwing. The try block is written
            // out so that the exception's text can be checked as well as its type.
            ADD_FAILURE() << "role " << role << " gave a colour";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "invalid map<K, T> key");
        }
    }
}

TEST_F(ThemePaletteFixture, ApplicationThemeFillsThePalette)
{
    // Keeps the owner in a local: GetTheme() gives only a plain pointer to the same object and
    // goes back to null once the owner lets it go.
    const auto pTheme = CreateApplicationTheme();
    ASSERT_EQ(GetTheme(), pTheme.get());
    EXPECT_NE(dynamic_cast<CLightTheme*>(pTheme.get()), nullptr) << "the dark-mode query answers no";
    const QPalette palette = QApplication::palette();
    // Active and inactive windows share their colours. The disabled group is checked on its own
    // below, because its text is the grey #939393 and not #3a393a.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(palette.color(group, QPalette::Window).name(), "#ececec");
        EXPECT_EQ(palette.color(group, QPalette::Base).name(), "#ffffff");
        EXPECT_EQ(palette.color(group, QPalette::Text).name(), "#3a393a");
        EXPECT_EQ(palette.color(group, QPalette::Shadow).name(), "#cccccc");
        EXPECT_EQ(palette.color(group, QPalette::ToolTipBase).name(), "#ffffc0");
    }
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text).name(), "#939393");
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Button).name(), "#ececec");
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Dark).name(), "#3a393a");
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(palette.color(group, QPalette::Highlight), pTheme->GetColor(TCR_HIGHLIGHT));

    // These are COLORREF values with red in the lowest byte, so the order is the reverse of the
    // name: #0b74c3 becomes 0x00C3740B and #ffffc0 becomes 0x00C0FFFF.
    EXPECT_EQ(GetThemeColor(16), 0x00C3740Bu);
    EXPECT_EQ(GetThemeColor(21), 0x00C0FFFFu);
    EXPECT_THROW(GetThemeColor(28), std::out_of_range);

    // Document sub-windows get the sub-window style from now on.
    ASSERT_NE(AfxGetDocViewHooks().pfnNewSubWindowStyle, nullptr);
    // The hook hands over a newly made style, so the test takes ownership and deletes it.
    const std::unique_ptr<QStyle> pStyle(AfxGetDocViewHooks().pfnNewSubWindowStyle());
    EXPECT_NE(dynamic_cast<QVQtWindowStyle*>(pStyle.get()), nullptr);
    EXPECT_THROW(GetThemeColor(-1), std::out_of_range);
}

TEST_F(ThemePaletteFixture, DarkThemeWhenTheDesktopIsDark)
{
    // Passing true asks for the dark theme, so the result does not depend on the desktop the test
    // runs on.
    const auto pTheme = CreateApplicationTheme(true);
    EXPECT_NE(dynamic_cast<CDarkTheme*>(pTheme.get()), nullptr);
    EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window).name(), "#3a3a3a");
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Text).name(), "#777777");
    EXPECT_EQ(GetThemeColor(16), 0x00C3740Bu);
    EXPECT_EQ(GetThemeColor(21), 0x00C0FFFFu);
    // Roles 16 and 21 are equal in both themes, so this is the check that shows GetThemeColor()
    // reading the dark one: the light theme's text colour would give 0x003A393A.
    EXPECT_EQ(GetThemeColor(TCR_TEXT), 0x00DDDDDDu);
}

TEST(ThemeLifetime, NoThemeOnceTheApplicationsThemeIsGone)
{
    // This test does not use the fixture, so it saves and restores the palette itself.
    const QPalette saved = QApplication::palette();
    // Creates the application theme and destroys it at once, leaving the program in the state
    // after shutdown of the theme.
    CreateApplicationTheme().reset();
    EXPECT_EQ(GetTheme(), nullptr);
    // Role 0 is in the table, so the exception comes from there being no theme and not from the
    // role.
    EXPECT_THROW(GetThemeColor(0), std::logic_error);
    QApplication::setPalette(saved);
}

TEST(ThemeTables, IconStateColumns)
{
    const CLightTheme light;
    const CDarkTheme dark;
    // Pairs of state and light column. States 0 to 3 map to themselves, and others fall back to 0.
    // The dark columns follow the four light ones: state 2 gives 2 and 6, state 7 gives 0 and 4.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {7, 0}, {-1, 0}};
    for (const auto& [state, column] : cases) {
        EXPECT_EQ(light.GetIconStateIndex(state), column) << state;
        EXPECT_EQ(dark.GetIconStateIndex(state), column + 4) << state;
    }
}

TEST(ThemeTables, KaraokeColourProperties)
{
    const CLightTheme light;
    const CDarkTheme dark;
    // Each row is an index, then the light and the dark property id. Indices 0 to 2 count up from
    // 1445 and 8385; an index outside them, such as 5 or -3, uses the first id.
    const int cases[][3] = {{0, 1445, 8385}, {1, 1446, 8386}, {2, 1447, 8387}, {5, 1445, 8385}, {-3, 1445, 8385}};
    for (const auto& c : cases) {
        EXPECT_EQ(light.GetKaraokeColorPropertyId(c[0]), c[1]);
        EXPECT_EQ(dark.GetKaraokeColorPropertyId(c[0]), c[2]);
    }
    // The test program has no application property set.
    EXPECT_EQ(light.GetKaraokeColor(0), 0u);
    // With no property set to write to, the call has to return without failing; there is no stored
    // value to read back.
    light.SetKaraokeColor(0, 0x123456);
}

TEST(ThemeTables, SliderPictures)
{
    const CLightTheme light;
    const CDarkTheme dark;
    // For some pictures the themes share one id, as here; for the tempo slider's index 4 below
    // they differ.
    EXPECT_EQ(light.GetSliderImageId(647997, 0), 761);
    EXPECT_EQ(dark.GetSliderImageId(647997, 0), 761);
    EXPECT_EQ(light.GetSliderImageId(ID_TRANSPORT_TEMPO, 4), 64249);
    EXPECT_EQ(dark.GetSliderImageId(ID_TRANSPORT_TEMPO, 4), 647943);
    EXPECT_EQ(light.GetSliderImageId(ID_TRANSPORT_POSITION, 5), 64715);
    EXPECT_EQ(dark.GetSliderImageId(647969, 3), 647996);
    for (const int index : {0, 1})
        EXPECT_EQ(light.GetSliderImageId(ID_TRANSPORT_TEMPO, index) != 0, true);
    // An index outside the row, on either side, gives 0, and so does an unknown command. This
    // differs from GetColor(), which throws.
    EXPECT_EQ(light.GetSliderImageId(ID_TRANSPORT_TEMPO, 6), 0);
    EXPECT_EQ(light.GetSliderImageId(ID_TRANSPORT_TEMPO, -1), 0);
    EXPECT_EQ(dark.GetSliderImageId(12345, 0), 0);
}

// ---------------------------------------------------------------- command icons

TEST(CommandIcons, StatesOfBothThemes)
{
    const CLightTheme light;
    const CDarkTheme dark;
    // The position in each array is the state passed in. For ID_FILE_OPEN states 0 and 1 share an
    // icon within a theme, while command 647968 has a different one for each state.
    const int lightOpen[] = {521, 521, 520, 522};
    const int darkOpen[] = {520, 520, 520, 522};
    const int darkOption[] = {647955, 64266, 647954, 64267};
    for (int state = 0; state < 4; ++state) {
        EXPECT_EQ(light.GetCommandIconForState(ID_FILE_OPEN, state, 0, false), lightOpen[state]) << state;
        EXPECT_EQ(dark.GetCommandIconForState(ID_FILE_OPEN, state, 0, false), darkOpen[state]) << state;
        EXPECT_EQ(dark.GetCommandIconForState(647968, state, 0, false), darkOption[state]) << state;
    }
}

TEST(CommandIcons, VariantsAndThePaletteTable)
{
    const CLightTheme light;
    EXPECT_EQ(light.GetCommandIconForState(ID_SCAN, 0, 0, false), 553);
    // ID_SCAN has a second icon for variants other than 0: 1, 2 and 7 all give 41721. ID_FILE_OPEN
    // below has none, so variants 5 and -2 change nothing there.
    for (const int variant : {1, 2, 7})
        EXPECT_EQ(light.GetCommandIconForState(ID_SCAN, 0, variant, false), 41721) << variant;
    EXPECT_EQ(light.GetCommandIconForState(ID_FILE_OPEN, 2, 5, false), 520);
    EXPECT_EQ(light.GetCommandIconForState(ID_FILE_OPEN, 0, -2, false), 521);
    // The last argument picks the table: true looks in the palette table first, false goes to the
    // main one. The same command therefore has two icons, 64354 and 41397.
    EXPECT_EQ(light.GetCommandIconForState(ID_TOOL_REPEAT_LAST_MEASURE, 0, 0, true), 64354);
    EXPECT_EQ(light.GetCommandIconForState(ID_TOOL_REPEAT_LAST_MEASURE, 0, 0, false), 41397);
    EXPECT_EQ(light.GetCommandIconForState(ID_TOOL_TIME_6_8, 0, 0, true), 64695);
    EXPECT_EQ(light.GetCommandIconForState(ID_TOOL_TIME_6_8, 0, 0, false), 41305);
    // A palette command without an _ls row falls back to the main table.
    EXPECT_EQ(light.GetCommandIconForState(ID_TOOL_NOTE_BREVE, 0, 0, true),
              light.GetCommandIconForState(ID_TOOL_NOTE_BREVE, 0, 0, false));
    // The static function takes a column where the member takes a state. State 0 in the light
    // theme is column 0, so the two calls must agree.
    EXPECT_EQ(light.GetCommandIconForState(ID_TOOL_TEXT, 0, 1, false),
              CTheme::GetCommandIcon(ID_TOOL_TEXT, 0, 1, false));
    EXPECT_NE(CTheme::GetCommandIcon(ID_TOOL_TEXT, 0, 0, false), CTheme::GetCommandIcon(ID_TOOL_TEXT, 0, 1, false));
    for (const bool bStandardSize : {false, true}) {
        EXPECT_EQ(light.GetCommandIconForState(99999, 0, 0, bStandardSize), 0);
        EXPECT_EQ(light.GetCommandIconForState(0, 2, 0, bStandardSize), 0);
    }
    // Columns run from 0 to 7, so 8 is the first one past the end and gives 0.
    EXPECT_EQ(CTheme::GetCommandIcon(ID_FILE_OPEN, 8, 0, false), 0);
}

TEST(CommandIcons, TablesHoldEveryRow)
{
    const std::vector<int> mainRows = CTheme::GetIconTableCommands(false);
    // There are more rows than commands because a command with variants has several: 304 rows for
    // 277 commands leaves 27 extra rows. Adding or removing an icon row means changing these
    // counts.
    EXPECT_EQ(mainRows.size(), 304u);
    EXPECT_EQ(std::set<int>(mainRows.begin(), mainRows.end()).size(), 277u);
    const std::vector<int> paletteCommands = CTheme::GetIconTableCommands(true);
    EXPECT_EQ(paletteCommands.size(), 86u);
    const std::set<int> mainCommands(mainRows.begin(), mainRows.end());
    // Each palette command also has a row in the main table, so a lookup for it there finds an
    // entry.
    for (const int command : paletteCommands)
        EXPECT_TRUE(mainCommands.count(command)) << command;
    // A regular row's three files resolve: no column of a named row is 0.
    for (const int command : mainCommands) {
        // These two commands are exempt, so a 0 in their rows does not fail the test.
        if (command == 64271 || command == 64275)
            continue;
        // Goes through the four light columns and the four dark ones, so an icon absent from just
        // one theme or state is found and named in the output.
        for (int column = 0; column < 8; ++column)
            EXPECT_NE(CTheme::GetCommandIcon(command, column, 0, false), 0) << command << " column " << column;
    }
}

// ---------------------------------------------------------------- style sheets

TEST(ThemeStyleSheets, LightTheme)
{
    const CLightTheme light;
    // The width 2 and the height 44 each appear twice in the text, as minimum and as maximum,
    // which fixes the separator's size. The frame shape 5 is Qt's value for a vertical line.
    const QString separator = light.BuildRibbonSeparatorStyleSheet(2, 44);
    EXPECT_EQ(separator, "QFrame[frameShape=\"5\"] {    border: none;    background: #cccccc;    min-width: 2px;    "
                         "max-width: 2px;    min-height: 44px;    max-height: 44px; }");
    EXPECT_EQ(light.BuildRibbonBackgroundStyleSheet(), "QWidget {background: #0b74c3;}");
    EXPECT_EQ(light.BuildRibbonPageStyleSheet(), "QWidget {background: #ececec;}");
    EXPECT_EQ(light.BuildMenuTitleStyleSheet(),
              "QLabel { qproperty-alignment: AlignCenter; background: #0b74c3; center; font: bold; color: #ececec; }");
    EXPECT_EQ(light.BuildPaletteBarStyleSheet(),
              "QToolBar { border:none; background: #ececec; spacing: 2px; padding: 2px; }");
    EXPECT_EQ(light.BuildStatusBarStyleSheet(), "QStatusBar { background-color: #ececec; }");
    // The sheet is compared as a whole, so spacing counts, including the tab character before
    // min-width. The selected tab swaps the colours of the others: #0b74c3 on #ececec.
    EXPECT_EQ(light.BuildRibbonTabsStyleSheet(),
              "QTabWidget:pane { background: #0b74c3;}\n"
              "QTabWidget::tab-bar { height: 38px; left: 58px;}\n"
              "QTabBar::tab { background: #0b74c3; color: #ececec; border-top-left-radius: 5px; "
              "border-top-right-radius: 5px;\tmin-width: 144px; min-height: 38px;}\n"
              "QTabBar::tab:selected { background: #ececec; color: #0b74c3; }\n"
              "QTabBar::tab:hover:!selected { background: #1f5074;}\n"
              "QTabBar::tab:disabled { background: #0b74c3; color: #78a5d6;}");
}

TEST(ThemeStyleSheets, ColoredToolButtonHasFiveBlocks)
{
    const CLightTheme light;
    // The blocks are divided by line breaks, one for each button state. Empty parts are dropped,
    // so a break at the end does not add a sixth.
    const QStringList blocks = light.BuildColoredToolButtonStyleSheet().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(blocks.size(), 5);
    EXPECT_EQ(blocks[0], "QToolButton { color: #3a393a; border: 1px solid #d3d3d3; background-color: #ececec;}");
    EXPECT_EQ(blocks[1], "QToolButton:hover { color: #3a393a; border: 1px solid #b3b3b3; background-color: #d4d4d4;}");
    // Checked and pressed buttons must look alike. With the state name removed from each, the two
    // blocks have to be equal, so the colour check below is made on the checked one only.
    EXPECT_EQ(QString(blocks[2]).remove(":checked"), QString(blocks[3]).remove(":pressed"));
    EXPECT_TRUE(blocks[2].startsWith("QToolButton:checked { color: #ffffff;"));
    EXPECT_EQ(blocks[4], "QToolButton:disabled { color: #939393; border: 1px solid #d3d3d3; background-color: #ececec;}");
}

TEST(ThemeStyleSheets, DarkTheme)
{
    const CDarkTheme dark;
    EXPECT_EQ(dark.BuildPaletteBarStyleSheet(),
              "QToolBar { border:none; background: #3a3a3a; spacing: 2px; padding: 2px; }");
    // Only the parts that carry colours are searched for, as the light test already compares the
    // full layout. The sheet is printed if the first search fails.
    const QString tabs = dark.BuildRibbonTabsStyleSheet();
    EXPECT_TRUE(tabs.contains("QTabBar::tab { background: #494949; color: #dddddd;")) << tabs.toStdString();
    EXPECT_TRUE(tabs.contains("QTabBar::tab:selected { background: #3a3a3a; color: #dddddd; }"));
    EXPECT_TRUE(tabs.contains("QTabBar::tab:hover:!selected { background: #424242;}"));
    EXPECT_TRUE(tabs.contains("QTabBar::tab:disabled { background: #494949; color: #777777;}"));
    // The separator's colour must occur exactly once, as the background, with the dark theme's
    // #757575 in place of #cccccc.
    EXPECT_EQ(dark.BuildRibbonSeparatorStyleSheet(2, 44).count("#757575"), 1);
}

} // namespace
} // namespace qv
