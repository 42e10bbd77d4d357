// The page layout editor: values shown in tenths of the display unit, a
// typed value kept at full precision and a spin step bringing it to a whole
// tenth, the paper type and orientation arranging the size, and the margin
// lines dragged in the preview.
#include "UI/PageTemplateSettings.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace qv {
namespace {

// Opens the page layout editor as a real window, works its controls and reads the outcome from the
// dialog's m_layout. OpenEditor sets the layout and the unit and creates the window; only then can
// the widgets be fetched here by type and object name. Sizes, margins and paper choices are
// checked in m_layout right after each change, while the typed name is checked after OK. The last
// test skips the widgets and calls the preview's mouse handlers directly.
template <typename T>
T* EditorChild(CPageTemplateSettings& dialog, const char* pszName)
{
    T* pChild = dialog.GetSafeHwnd()->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// Built-in layout 5 is Letter upright, 77724 x 100584 with margins of 6858 all round, the numbers
// the tests below count on. The blanks around the name are there to be trimmed.
CPageTemplate LetterPortraitLayout()
{
    CPageTemplate layout;
    layout.SetBuiltIn(5);
    layout.name = "  Choir  ";
    return layout;
}

void OpenEditor(CPageTemplateSettings& dialog, const CPageTemplate& layout, bool bMetric = false)
{
    // Layout and unit are set before Create, so that the controls can be filled from them when the
    // window comes up.
    dialog.m_layout = layout;
    dialog.m_bMetric = bMetric;
    ASSERT_TRUE(dialog.Create(CPageTemplateSettings::IDD));
    // A fixed size and a round of events give the preview its final area, which the dragging test
    // measures in pixels.
    dialog.GetSafeHwnd()->resize(640, 330);
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
}

TEST(PageTemplateSettings, ValuesShowInTenthsOfTheUnitAndTheNameTrimmed)
{
    CPageTemplateSettings dialog;
    OpenEditor(dialog, LetterPortraitLayout());
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_EQ(pWindow->windowTitle(), QString("Page Margins"));
    EXPECT_EQ(EditorChild<QLineEdit>(dialog, "lineEditPageWidth")->text(), QString("8.5"));
    // The spin box counts whole tenths, so 8.5 inches is 85.
    EXPECT_EQ(EditorChild<QSpinBox>(dialog, "spinBoxPageWidth")->value(), 85);
    // The margin is 6858 / 9144 = 0.75 inch and shows as 0.8.
    EXPECT_EQ(EditorChild<QLineEdit>(dialog, "lineEditTopMargin")->text(), QString("0.8"));
    EXPECT_EQ(EditorChild<QLabel>(dialog, "labelUnitTopMargin")->text(), QString("inches"));
    EXPECT_EQ(EditorChild<QLineEdit>(dialog, "lineEditName")->text(), QString("Choir"));
    EXPECT_EQ(EditorChild<QComboBox>(dialog, "comboBoxType")->currentIndex(), PAPER_LETTER);
    // A named paper fixes the size, so the size fields are locked; the custom kind opens them in
    // the next test.
    EXPECT_FALSE(EditorChild<QLineEdit>(dialog, "lineEditPageWidth")->isEnabled());
    EXPECT_FALSE(EditorChild<QSpinBox>(dialog, "spinBoxPageHeight")->isEnabled());
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    pWindow->grab().save(strFolder + "/PageTemplateSettings.png");

    CPageTemplateSettings metric;
    OpenEditor(metric, LetterPortraitLayout(), true);
    // 77724 units are 215.9 mm, or 21.59 cm, shown as 21.6 and counted as 216 by the spin box.
    EXPECT_EQ(EditorChild<QLineEdit>(metric, "lineEditPageWidth")->text(), QString("21.6"));
    EXPECT_EQ(EditorChild<QSpinBox>(metric, "spinBoxPageWidth")->value(), 216);
    EXPECT_EQ(EditorChild<QLabel>(metric, "labelUnitPageWidth")->text(), QString("cm"));
}

TEST(PageTemplateSettings, ATypedValueKeepsItsPrecisionAndASpinStepGoesToATenth)
{
    CPageTemplate custom = LetterPortraitLayout();
    custom.paperKind = PAPER_CUSTOM;
    CPageTemplateSettings dialog;
    OpenEditor(dialog, custom);
    auto* pWidth = EditorChild<QLineEdit>(dialog, "lineEditPageWidth");
    EXPECT_TRUE(pWidth->isEnabled());
    pWidth->setText("8.53");
    // 8.53 x 9144 = 77998.3, stored as 77998: the layout keeps the second decimal that the spin
    // box cannot show.
    EXPECT_EQ(dialog.m_layout.width, 77998);
    EditorChild<QSpinBox>(dialog, "spinBoxPageWidth")->stepUp();
    EXPECT_EQ(pWidth->text(), QString("8.6"));
    // The step goes from 85 tenths to 86, not from 8.53 to 8.63, and 8.6 x 9144 = 78638.4 is
    // stored as 78638.
    EXPECT_EQ(dialog.m_layout.width, 78638);
    // Text that is no number reads as 0.
    EditorChild<QLineEdit>(dialog, "lineEditLeftMargin")->setText("x");
    EXPECT_EQ(dialog.m_layout.leftMargin, 0);
}

TEST(PageTemplateSettings, PaperTypeAndOrientationArrangeTheSizeAndKeepTheMargins)
{
    CPageTemplateSettings dialog;
    OpenEditor(dialog, LetterPortraitLayout());
    auto* pOrientation = EditorChild<QComboBox>(dialog, "comboBoxOrientation");
    pOrientation->setCurrentIndex(ORIENTATION_LANDSCAPE);
    // Turning the page exchanges width and height; turning it back below restores them.
    EXPECT_EQ(std::make_pair(dialog.m_layout.width, dialog.m_layout.height), std::make_pair(100584, 77724));
    EXPECT_EQ(dialog.m_layout.topMargin, 6858);
    pOrientation->setCurrentIndex(ORIENTATION_PORTRAIT);
    EXPECT_EQ(std::make_pair(dialog.m_layout.width, dialog.m_layout.height), std::make_pair(77724, 100584));

    auto* pType = EditorChild<QComboBox>(dialog, "comboBoxType");
    pType->setCurrentIndex(PAPER_LEGAL);
    EXPECT_EQ(std::make_pair(dialog.m_layout.width, dialog.m_layout.height), std::make_pair(77724, 128016));
    EXPECT_FALSE(EditorChild<QLineEdit>(dialog, "lineEditPageHeight")->isEnabled());
    pType->setCurrentIndex(PAPER_CUSTOM);
    // Choosing the custom kind keeps the size of Legal as a starting point and only unlocks the
    // fields.
    EXPECT_EQ(std::make_pair(dialog.m_layout.width, dialog.m_layout.height), std::make_pair(77724, 128016));
    EXPECT_TRUE(EditorChild<QLineEdit>(dialog, "lineEditPageHeight")->isEnabled());
    EXPECT_EQ(dialog.m_layout.paperKind, PAPER_CUSTOM);

    // A name typed before OK is what the layout gets, leading blanks and all.
    EditorChild<QLineEdit>(dialog, "lineEditName")->setText("  Hymns");
    EditorChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_STREQ(dialog.m_layout.name.GetString(), "  Hymns");
}

TEST(PageTemplateSettings, ALayoutWithoutPaperOrOrientationLeavesTheListsAsTheyWere)
{
    CPageTemplate unset; // paper kind 4, orientation 2
    CPageTemplateSettings dialog;
    OpenEditor(dialog, unset);
    // The list shows its first entry although the layout has no paper. Opening the editor must not
    // write that entry back, as the check of paperKind below confirms.
    EXPECT_EQ(EditorChild<QComboBox>(dialog, "comboBoxType")->currentIndex(), 0);
    EXPECT_EQ(EditorChild<QComboBox>(dialog, "comboBoxOrientation")->currentIndex(), 0);
    EXPECT_EQ(dialog.m_layout.paperKind, PAPER_NONE);
    EXPECT_FALSE(EditorChild<QLineEdit>(dialog, "lineEditPageWidth")->isEnabled());
}

TEST(PageTemplateSettings, DraggingNearTheTopLeftCornerMovesBothMargins)
{
    CPageTemplateSettings dialog;
    OpenEditor(dialog, LetterPortraitLayout());
    CPagePreviewWnd& preview = dialog.m_preview;
    CRect client;
    preview.GetClientRect(&client);
    // Stops the test if the preview has not been laid out, since the pixel positions below would
    // mean nothing.
    ASSERT_GT(client.Width(), 50);
    // The corner of the margin lines, in the preview's pixels.
    const double dScale = std::min(double(client.Width()) / 77724, double(client.Height()) / 100584) * 0.95;
    const int nPageLeft = (client.Width() - int(77724 * dScale)) / 2;
    const int nPageTop = (client.Height() - int(100584 * dScale)) / 2;
    const CPoint corner(nPageLeft + int(6858 * dScale) + 1, nPageTop + int(6858 * dScale) + 1);
    // With the button up, a move only finds out which lines are near. Close to a corner it finds
    // two, and their flags are combined.
    dialog.PreviewMouseMove(corner, false);
    EXPECT_EQ(dialog.m_nDragState, CPageTemplateSettings::DRAG_LEFT | CPageTemplateSettings::DRAG_TOP);
    EXPECT_EQ(dialog.DragCursor(), Qt::SizeFDiagCursor);
    dialog.PreviewButtonDown(corner);
    const CPoint moved(corner.x + 10, corner.y + 20);
    // With the button held, the lines found before follow the pointer. Left and top margins are
    // measured from the page's corner, so they equal the pointer's page coordinates.
    dialog.PreviewMouseMove(moved, true);
    const CPoint target = preview.ClientToPage(moved);
    EXPECT_EQ(dialog.m_layout.leftMargin, target.x);
    EXPECT_EQ(dialog.m_layout.topMargin, target.y);
    EXPECT_GT(dialog.m_layout.leftMargin, 6858);
    // The opposite margin was not near the pointer and stays as it was.
    EXPECT_EQ(dialog.m_layout.rightMargin, 6858);
    // Ends the drag, so that the next move looks for near lines again and does not pull the
    // margins along.
    dialog.PreviewButtonUp(moved);
    // In the middle of the page no line is near.
    dialog.PreviewMouseMove(CPoint(client.Width() / 2, client.Height() / 2), false);
    EXPECT_EQ(dialog.m_nDragState, 0);
    EXPECT_EQ(dialog.DragCursor(), Qt::ArrowCursor);
}

} // namespace
} // namespace qv
