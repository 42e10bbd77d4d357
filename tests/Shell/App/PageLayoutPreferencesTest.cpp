// The page preferences as the user sets them: centimetres in the layout
// editor and millimetres in the layout descriptions, and the default paper
// taken by a page setup whose paper is not set.
#include "AppTestSupport.h"

#include "Ids/PropertyIds.h"
#include "Shell/Quavermill4.h"
#include "UI/DialogDocumentPageSetup.h"
#include "UI/PageTemplateSettings.h"

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

namespace qv {
namespace {

using qv::testing::TheApp;

TEST(PageLayoutPreferences, TheDisplayUnitAndTheDefaultPaperAreTheUsers)
{
    const int nUnit = TheApp().GetLocalInt(PROP_DISPLAY_UNIT);
    const int nPaper = TheApp().GetLocalInt(PROP_DEFAULT_PAPER);
    TheApp().SetLocalInt(PROP_DISPLAY_UNIT, 1);
    TheApp().SetLocalInt(PROP_DEFAULT_PAPER, PAPER_A4);

    CPageTemplate a4Size;
    a4Size.paperKind = PAPER_CUSTOM;
    a4Size.orientation = ORIENTATION_PORTRAIT;
    a4Size.width = 75600;
    a4Size.height = 106920;
    a4Size.name = "Hymns";
    EXPECT_STREQ(a4Size.GetDisplayName().GetString(), "Hymns (210 x 297 mm, Portrait)");
    CPageTemplateSettings editor;
    editor.m_layout = a4Size;
    ASSERT_TRUE(editor.Create(CPageTemplateSettings::IDD));
    EXPECT_TRUE(editor.m_bMetric);
    EXPECT_EQ(editor.GetSafeHwnd()->findChild<QLabel*>("labelUnitPageWidth")->text(), QString("cm"));

    CDialogDocumentPageSetup setup;
    setup.m_pageSetup.SetPaperKind(PAPER_NONE);
    ASSERT_TRUE(setup.Create(CDialogDocumentPageSetup::IDD));
    EXPECT_EQ(setup.GetSafeHwnd()->findChild<QComboBox*>("comboBoxTypes")->currentText(),
              QString("A4 (210 x 297 mm)"));
    setup.OnOK();
    EXPECT_EQ(setup.m_pageSetup.GetPaperKind(), PAPER_A4);

    TheApp().SetLocalInt(PROP_DISPLAY_UNIT, nUnit);
    TheApp().SetLocalInt(PROP_DEFAULT_PAPER, nPaper);
}

} // namespace
} // namespace qv
