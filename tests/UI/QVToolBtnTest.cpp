#include "UI/QVToolBtn.h"

#include "Ids/CommandIds.h"
#include "Ids/ToolIds.h"
#include "UI/ProxyStyles.h"
#include "UI/Theme.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace qv {
namespace {

using ToolButtonPictures = std::array<int, 4>;

TEST(CommandToolButton, ShowsItsCommandsPicturesByButtonSize)
{
    const QPalette savedPalette = QApplication::palette();
    const auto pTheme = CreateApplicationTheme();
    ASSERT_EQ(GetCommandRegistry().FindAction(ID_BURN_TO_CD), nullptr) << "the test needs a command without an action";
    {
        QWidget parent;
        // Only a 30 x 30 button takes the palette pictures.
        const CQVToolBtn palette(CSize(30, 30), ID_TOOL_REPEAT_LAST_MEASURE, &parent, 1, false);
        EXPECT_EQ(palette.GetCommandId(), ID_TOOL_REPEAT_LAST_MEASURE);
        EXPECT_EQ(palette.size(), QSize(30, 30));
        ASSERT_NE(palette.GetIconStyle(), nullptr);
        EXPECT_EQ(palette.GetIconStyle()->GetPictures(), (ToolButtonPictures{64354, 64354, 64355, 64356}));
        EXPECT_EQ(palette.defaultAction(), GetCommandRegistry().FindAction(ID_TOOL_REPEAT_LAST_MEASURE));
        const CQVToolBtn unregistered(CSize(44, 44), ID_BURN_TO_CD, &parent, 0, false);
        EXPECT_TRUE(unregistered.toolTip().isEmpty());
        EXPECT_EQ(unregistered.defaultAction(), nullptr) << "no action: the button triggers nothing";
        const CQVToolBtn wide(CSize(69, 31), ID_TOOL_REPEAT_LAST_MEASURE, &parent, 1, true);
        EXPECT_EQ(wide.GetIconStyle()->GetPictures(), (ToolButtonPictures{41397, 41397, 41398, 41399}));

        // A mode's other pictures; the button keeps its command.
        CQVToolBtn hidden(CSize(44, 44), ID_HIDDEN_SYMBOLS, &parent, 0, true);
        hidden.SetIcons(33162, false);
        EXPECT_EQ(hidden.GetCommandId(), ID_HIDDEN_SYMBOLS);
        EXPECT_EQ(hidden.GetIconStyle()->GetPictures(),
                  (ToolButtonPictures{CTheme::GetCommandIcon(33162, 0, 0, false), CTheme::GetCommandIcon(33162, 1, 0, false),
                                      CTheme::GetCommandIcon(33162, 2, 0, false), CTheme::GetCommandIcon(33162, 3, 0, false)}));
        EXPECT_EQ(hidden.style(), hidden.GetIconStyle());

        // An unbound button has no pictures until Setup binds it.
        CQVToolBtn unbound(&parent);
        EXPECT_EQ(unbound.GetIconStyle(), nullptr);
        EXPECT_TRUE(CQVToolBtn::Setup(&unbound, ID_FILE_OPEN, CSize(44, 44), true));
        EXPECT_EQ(unbound.GetIconStyle()->GetPictures(), (ToolButtonPictures{521, 521, 520, 522}));
    }
    QApplication::setPalette(savedPalette);
}

} // namespace
} // namespace qv
