// The page setup dialog: the modes a part offers, the layouts of the chosen
// paper and orientation, the built-in rows that cannot be edited, the page
// setup collected on OK, and the library file written on OK and Apply but
// not on Cancel, with a save that fails told to the user.
#include "UI/DialogDocumentPageSetup.h"

#include "Mac/MacMFC/App/AppState.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <string>
#include <vector>

namespace qv {
namespace {

// Finds a widget of the dialog by type and object name. ASSERT macros cannot be used in a function
// that returns a value, so a missing child is recorded with its name and null is returned.
template <typename T>
T* SetupChild(CDialogDocumentPageSetup& dialog, const char* pszName)
{
    T* pChild = dialog.GetSafeHwnd()->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// The items come in the order of the combo, so comparing the list checks their order as well as
// their texts.
QStringList PageSetupComboItems(QComboBox* pCombo)
{
    QStringList items;
    for (int i = 0; i < pCombo->count(); ++i)
        items << pCombo->itemText(i);
    return items;
}

QString PageSetupLibraryPath()
{
    return GetPageLayoutsPath(true).ToQString();
}

// The path can hold a file or, after the test of the failing save, a folder. removeRecursively()
// deals with the folder and remove() with the file; the call that does not apply changes nothing.
void RemovePageSetupLibrary()
{
    QDir(PageSetupLibraryPath()).removeRecursively();
    QFile::remove(PageSetupLibraryPath());
}

// A file that cannot be opened gives an empty array, so a missing library and an empty one look
// the same here.
QByteArray PageSetupLibraryBytes()
{
    QFile file(PageSetupLibraryPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the dialog without a modal loop, so the test goes on and works the widgets directly.
// m_pageSetup and m_nPartCount have to be set before this call, since the form is built from them.
void OpenPageSetup(CDialogDocumentPageSetup& dialog)
{
    ASSERT_TRUE(dialog.Create(CDialogDocumentPageSetup::IDD));
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
}

CPageTemplates LetterPortraitSetup()
{
    CPageTemplates setup;
    setup.SetDefaults(PAPER_LETTER, ORIENTATION_PORTRAIT);
    return setup;
}

// The list is static because the message box hook is a plain function pointer and its lambda can
// capture nothing.
std::vector<std::string>& PageSetupMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

// Keeps the message boxes the dialog would show.
struct PageSetupMessageScope {
    // Empties the list first, so that a test counts just its own messages, then puts the hook in
    // place. The destructor sets the hook to null and not to an earlier one, so these scopes must
    // not be nested.
    PageSetupMessageScope()
    {
        PageSetupMessages().clear();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            PageSetupMessages().emplace_back(pszText);
            // 1 is the value of IDOK, so the dialog goes on as if the user had pressed OK.
            return 1;
        };
    }
    ~PageSetupMessageScope() { AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr; }
};

TEST(DialogDocumentPageSetup, TheFirstOkWritesTheBuiltInLibraryAndTakesTheChosenLayouts)
{
    // Without a file the dialog starts from the built-in layouts, and whatever file exists at the
    // end was written by OK.
    RemovePageSetupLibrary();
    CDialogDocumentPageSetup dialog;
    dialog.m_pageSetup = LetterPortraitSetup();
    dialog.m_nPartCount = 1;
    OpenPageSetup(dialog);
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_EQ(pWindow->windowTitle(), QString("Document Page Setup"));
    // One part and no recognised pages leave these four modes; the next test shows what is added
    // otherwise.
    EXPECT_EQ(PageSetupComboItems(SetupChild<QComboBox>(dialog, "comboBoxMargins")),
              QStringList({"Loose Leaf", "Loose Leaf with Header Page", "Facing", "Facing with Header Page"}));
    EXPECT_EQ(SetupChild<QComboBox>(dialog, "comboBoxMargins")->currentText(), QString("Loose Leaf"));
    EXPECT_EQ(PageSetupComboItems(SetupChild<QComboBox>(dialog, "comboBoxTypes")),
              QStringList({"A4 (210 x 297 mm)", "Letter (8.5 x 11 in.)", "Legal (8.5 x 14 in.)", "Custom"}));
    EXPECT_EQ(SetupChild<QComboBox>(dialog, "comboBoxTypes")->currentText(), QString("Letter (8.5 x 11 in.)"));
    EXPECT_EQ(SetupChild<QGroupBox>(dialog, "groupBoxAvailableLayouts")->title(),
              QString("Available Letter (8.5 x 11 in.) Layouts"));
    auto* pList = SetupChild<QListWidget>(dialog, "listWidget");
    // The list shows the layouts of the chosen paper and orientation, here 4 of the library's 24.
    ASSERT_EQ(pList->count(), 4);
    EXPECT_EQ(pList->item(1)->text(), QString("Default Centered (Letter, Portrait)"));
    // Loose Leaf uses the general page only.
    EXPECT_FALSE(SetupChild<QComboBox>(dialog, "comboBoxCenter")->isHidden());
    EXPECT_EQ(SetupChild<QLabel>(dialog, "labelCenter")->text(), QString("Page Alignment"));
    EXPECT_TRUE(SetupChild<QComboBox>(dialog, "comboBoxFront")->isHidden());
    // With a single part there is no choice between this part and all parts. The next test sets
    // two parts and finds the box shown.
    EXPECT_TRUE(SetupChild<QCheckBox>(dialog, "checkBoxAllParts")->isHidden());
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    // The picture is kept to be looked at; the test does not depend on whether it could be saved.
    pWindow->grab().save(strFolder + "/DialogDocumentPageSetup.png");

    // Facing: the left and right pages.
    SetupChild<QComboBox>(dialog, "comboBoxMargins")->setCurrentText("Facing");
    EXPECT_FALSE(SetupChild<QComboBox>(dialog, "comboBoxLeft")->isHidden());
    EXPECT_TRUE(SetupChild<QComboBox>(dialog, "comboBoxCenter")->isHidden());
    // The change of orientation fills the page combos again, so the right page moves to the
    // landscape default without being chosen by the test.
    SetupChild<QComboBox>(dialog, "comboBoxOrientation")->setCurrentText("Landscape");
    EXPECT_EQ(SetupChild<QComboBox>(dialog, "comboBoxRight")->currentText(),
              QString("Default Right (Letter, Landscape)"));
    SetupChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();

    EXPECT_EQ(dialog.m_pageSetup.GetMode(), CPageTemplates::MODE_FACING);
    EXPECT_EQ(dialog.m_pageSetup.GetOrientation(), ORIENTATION_LANDSCAPE);
    // Slot 3 is the right page, and the layout taken into it is the one whose name the right combo
    // showed before OK.
    const CPageTemplate& right = dialog.m_pageSetup.GetTemplate(3);
    EXPECT_STREQ(right.GetDisplayName(false).GetString(), "Default Right (Letter, Landscape)");
    EXPECT_EQ(right.variant, 3);
    EXPECT_EQ(right.leftMargin, 13716);
    // The library as the dialog had it: the 24 built-in layouts.
    const QByteArray bytes = PageSetupLibraryBytes();
    // The size is checked first, so a missing or short file is reported as such and not as a wrong
    // beginning.
    ASSERT_GT(bytes.size(), 11);
    // The length 11 is given because the literal contains a zero byte, at which a plain C string
    // would end. The last byte, 0x18, is 24.
    EXPECT_EQ(bytes.left(11), QByteArray("\x03\x00\x07VER 008\x18", 11));
}

TEST(DialogDocumentPageSetup, RecognisedPagesAddTheirModesAndTheSeparatorCannotStaySelected)
{
    RemovePageSetupLibrary();
    CPageTemplates setup = LetterPortraitSetup();
    // A recognised page in the setup is what makes the dialog offer "From Recognition".
    setup.AddRecognizedPage(CPageTemplate());
    setup.SetMode(CPageTemplates::MODE_PAGE_LIST);
    // A copy made before the dialog runs, to compare slot 0 with after OK.
    const CPageTemplate before = setup.GetTemplate(0);
    CDialogDocumentPageSetup dialog;
    dialog.m_pageSetup = setup;
    dialog.m_nPartCount = 2;
    OpenPageSetup(dialog);
    auto* pModes = SetupChild<QComboBox>(dialog, "comboBoxMargins");
    // The four modes of the test above and three more: "From Recognition", the separator and
    // "Center on Page".
    EXPECT_EQ(pModes->count(), 7);
    EXPECT_EQ(pModes->currentText(), QString("From Recognition"));
    // Recognised pages bring their own sizes, so there is no paper to choose and the combo is
    // empty and disabled.
    EXPECT_EQ(SetupChild<QComboBox>(dialog, "comboBoxTypes")->count(), 0);
    EXPECT_FALSE(SetupChild<QComboBox>(dialog, "comboBoxTypes")->isEnabled());
    EXPECT_FALSE(SetupChild<QCheckBox>(dialog, "checkBoxAllParts")->isHidden());
    pModes->setCurrentText("----- Custom Layouts -----");
    // The separator is an ordinary item that can be picked, so the dialog has to go back to the
    // mode chosen before it.
    EXPECT_EQ(pModes->currentText(), QString("From Recognition"));
    pModes->setCurrentText("Center on Page");
    EXPECT_FALSE(PageSetupComboItems(SetupChild<QComboBox>(dialog, "comboBoxTypes")).contains("Custom"));
    EXPECT_FALSE(SetupChild<QListWidget>(dialog, "listWidget")->isEnabled());
    pModes->setCurrentText("From Recognition");
    // Back in the recognised mode, OK must keep the page list and must not collect layouts from
    // the page combos.
    dialog.OnOK();
    EXPECT_EQ(dialog.m_pageSetup.GetMode(), CPageTemplates::MODE_PAGE_LIST);
    EXPECT_TRUE(dialog.m_pageSetup.GetTemplate(0).Equals(before)) << "no slot layout is taken";
}

TEST(DialogDocumentPageSetup, BuiltInRowsCannotBeEditedOrRemovedOthersCan)
{
    PageLayoutList library;
    LoadDefaultPageLayouts(library);
    CPageTemplate mine;
    // The copy starts from a built-in layout and so shares its paper and orientation, which puts
    // it in the Letter portrait list. The new name makes it differ from its source.
    mine.SetBuiltIn(5);
    mine.name = "Mine";
    library.push_back(mine);
    // The same layout goes in twice, so that Remove has a duplicate to find.
    library.push_back(mine);
    // The dialog reads its library from the file, so the list has to be saved before it opens.
    ASSERT_TRUE(SavePageLayouts(library));
    CDialogDocumentPageSetup dialog;
    dialog.m_pageSetup = LetterPortraitSetup();
    OpenPageSetup(dialog);
    auto* pList = SetupChild<QListWidget>(dialog, "listWidget");
    // Four built-in layouts and the two copies of "Mine", which follow them as rows 4 and 5.
    ASSERT_EQ(pList->count(), 6);
    auto* pEdit = SetupChild<QPushButton>(dialog, "btnEdit");
    auto* pRemove = SetupChild<QPushButton>(dialog, "btnRemove");
    EXPECT_FALSE(pEdit->isEnabled());
    pList->setCurrentRow(2);
    EXPECT_FALSE(pEdit->isEnabled());
    EXPECT_FALSE(pRemove->isEnabled());
    pList->setCurrentRow(4);
    EXPECT_TRUE(pEdit->isEnabled());
    EXPECT_TRUE(pRemove->isEnabled());

    // Remove takes every layout equal to the one found, after the question.
    PageSetupMessageScope messages;
    // The click on Remove can block in a modal question, so the answer is queued beforehand and
    // runs in the question's own event loop. The null checks let the timer pass when no such
    // window is up.
    QTimer::singleShot(0, [] {
        if (auto* pBox = QApplication::activeModalWidget()) {
            if (auto* pButtons = pBox->findChild<QDialogButtonBox*>())
                pButtons->button(QDialogButtonBox::Ok)->click();
        }
    });
    pRemove->click();
    // 26 layouts less both copies leave 24, although just row 4 was selected.
    EXPECT_EQ(dialog.m_library.size(), 24u);
    EXPECT_EQ(pList->count(), 4);
}

TEST(DialogDocumentPageSetup, CancelAfterAddLeavesTheFileAndApplyWritesIt)
{
    RemovePageSetupLibrary();
    PageLayoutList library;
    LoadDefaultPageLayouts(library);
    ASSERT_TRUE(SavePageLayouts(library));
    const QByteArray before = PageSetupLibraryBytes();
    // Cancel has to come first: it compares the file with the bytes read above, and Apply then
    // rewrites that file.
    for (bool bApply : {false, true}) {
        SCOPED_TRACE(bApply ? "Apply" : "Cancel");
        CDialogDocumentPageSetup dialog;
        dialog.m_pageSetup = LetterPortraitSetup();
        // Add opens the editor, whose OK adds "Wide"; then Cancel or Apply.
        int nResult = 0;
        // Queued before DoModal(), which blocks, and run by its event loop once the dialog is up.
        QTimer::singleShot(0, [&dialog, bApply] {
            auto* pWindow = dialog.GetSafeHwnd();
            // A second timer for the same reason: the click on Add blocks until the editor has
            // closed, so its user must be queued first.
            QTimer::singleShot(0, [pWindow] {
                auto* pEditor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                // If the editor did not open, the active modal window is the page setup itself,
                // which must not be taken for it.
                if (pEditor != nullptr && pEditor != pWindow) {
                    pEditor->findChild<QLineEdit*>("lineEditName")->setText("Wide");
                    pEditor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                }
            });
            pWindow->findChild<QPushButton*>("btnAdd")->click();
            // The four built-in rows and "Wide", which is in the dialog's list already but not yet
            // in the file.
            EXPECT_EQ(pWindow->findChild<QListWidget*>("listWidget")->count(), 5);
            auto* pButtons = pWindow->findChild<QDialogButtonBox*>("buttonBox");
            pButtons->button(bApply ? QDialogButtonBox::Apply : QDialogButtonBox::Cancel)->click();
        });
        nResult = dialog.DoModal();
        if (bApply) {
            // Apply closes the dialog as well, with a result of its own that tells the caller it
            // was not OK.
            EXPECT_EQ(nResult, CDialogDocumentPageSetup::kResultApply);
            PageLayoutList saved;
            LoadPageLayouts(saved);
            // Read back from the file: 24 built-in layouts and one new. A layout left behind by
            // the Cancel round would make it 26.
            ASSERT_EQ(saved.size(), 25u);
            EXPECT_STREQ(saved.back().name.GetString(), "Wide");
        } else {
            EXPECT_EQ(nResult, IDCANCEL);
            EXPECT_EQ(PageSetupLibraryBytes(), before);
        }
    }
}

TEST(DialogDocumentPageSetup, ALibraryThatCannotBeSavedIsToldAndOkStillEnds)
{
    RemovePageSetupLibrary();
    // A folder in the place of the file makes opening it for writing fail, without depending on
    // access rights.
    ASSERT_TRUE(QDir().mkpath(PageSetupLibraryPath()));
    PageSetupMessageScope messages;
    CDialogDocumentPageSetup dialog;
    dialog.m_pageSetup = LetterPortraitSetup();
    OpenPageSetup(dialog);
    SetupChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    // The failed save is reported but does not hold the dialog open.
    EXPECT_FALSE(dialog.GetSafeHwnd()->isVisible());
    // Fatal if it fails, because the lines below read the first message.
    ASSERT_EQ(PageSetupMessages().size(), 1u);
    // rfind() with position 0 can match just at the start, so a result of 0 means that the message
    // begins with this text.
    EXPECT_EQ(PageSetupMessages()[0].rfind("Warning: File save failed\n", 0), 0u) << PageSetupMessages()[0];
    EXPECT_NE(PageSetupMessages()[0].find("pages.qvp"), std::string::npos);
    // The folder must go, or the tests that save a library after this one would fail too.
    RemovePageSetupLibrary();
}

} // namespace
} // namespace qv
