/*
 * Checks the control wrappers against real Qt widgets, which are either made by Create under a
 * parent window or attached as a form's widgets would be. The base fixture provides that parent
 * over a plain widget, and derived fixtures add a combo box, a list widget or a table. Tests act
 * on the wrapper and read the widget, or the other way round, so that both sides must agree.
 * Signal counters show that changes made through a wrapper stay silent. The list fixtures detach
 * their wrapper before the base fixture destroys the child windows, and that order has to be kept.
 */
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ListCtrl.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/SliderStyle.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include "SignalCounter.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>

#include <cstring>
#include <vector>

namespace qv {
namespace {

// Shared by the Create calls. Its height of 200 matters to the combo box test, which expects it to
// be cut down.
const RECT kRect{0, 0, 100, 200};

// A parent window over a plain widget, for controls made with Create and for
// wrappers of form widgets.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { m_parent.Attach(&m_root); }
    // The children are destroyed while m_parent is still attached to m_root, since after Detach it
    // would have no widget to look for them under.
    void TearDown() override
    {
        m_parent.DestroyChildWindows();
        m_parent.Detach();
    }

    // Gives the widget a parent, which then owns it, and the control id by which GetDlgItem and
    // SubclassDlgItem find it later. The concrete type is returned so that a test can go on using
    // the Qt interface.
    template <typename TWidget>
    TWidget* AddFormWidget(int nID, TWidget* pWidget)
    {
        pWidget->setParent(&m_root);
        CWnd::SetControlID(pWidget, nID, 0);
        return pWidget;
    }

    // Declared before m_parent, so the widget outlives the wrapper attached to it.
    QWidget m_root;
    CWnd m_parent;
};

// ------------------------------------------------------------ buttons

TEST_F(ControlsTest, ButtonCreateBuildsTheWidgetOfItsStyle)
{
    // The class name is compared with the one in Qt's meta object, so the widget must be of
    // exactly that class; a subclass would not pass.
    struct Case {
        UINT style;
        const char* className;
        DWORD kind;
    };
    const Case cases[] = {
        {BS_PUSHBUTTON, "QPushButton", kKindButton},
        {BS_AUTOCHECKBOX, "QCheckBox", kKindCheckBox},
        {BS_GROUPBOX, "QGroupBox", kKindStatic},
        {BS_AUTORADIOBUTTON, "QRadioButton", kKindRadioButton},
        {BS_GROUPRADIOBUTTON, "qv::QVQtRadioButtonG", kKindGroupRadioButton},
    };
    int nID = 100;
    for (const Case& c : cases) {
        CButton button;
        ASSERT_TRUE(button.Create("Caption", c.style, kRect, &m_parent, UINT(++nID))) << c.className;
        EXPECT_STREQ(button.GetSafeHwnd()->metaObject()->className(), c.className);
        EXPECT_EQ(button.GetControlKind(), c.kind);
        EXPECT_EQ(button.GetButtonStyle(), c.style);
    }
    // An owner-drawn button is not supported: Create fails and leaves the wrapper without a
    // widget.
    CButton ownerDrawn;
    EXPECT_FALSE(ownerDrawn.Create("x", BS_OWNERDRAW, kRect, &m_parent, 120));
    EXPECT_EQ(ownerDrawn.GetSafeHwnd(), nullptr);
}

TEST_F(ControlsTest, SetCheckChecksQuietlyAndGroupChecksFollowTheButtonGroup)
{
    CButton check;
    ASSERT_TRUE(check.Create("x", BS_AUTOCHECKBOX, kRect, &m_parent, 101));
    testing::SignalCounter<bool> toggled(static_cast<QCheckBox*>(check.GetSafeHwnd()), &QAbstractButton::toggled);
    // A check box here has two states, so the indeterminate value reads back as checked.
    check.SetCheck(BST_INDETERMINATE);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    check.SetCheck(BST_UNCHECKED);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(toggled.count(), 0);

    // Only the first button gets a control id. The wrapper found for it reaches the second through
    // the button group, by its index there.
    auto* pFirst = AddFormWidget(102, new QVQtRadioButtonG);
    auto* pSecond = new QVQtRadioButtonG(&m_root);
    QButtonGroup group;
    group.addButton(pFirst);
    group.addButton(pSecond);
    testing::SignalCounter<QAbstractButton*, bool> groupToggled(&group, &QButtonGroup::buttonToggled);
    auto* pGrouped = dynamic_cast<CButton*>(m_parent.GetDlgItem(102));
    ASSERT_NE(pGrouped, nullptr);
    // No button of the group is checked yet, which is reported as -1.
    EXPECT_EQ(pGrouped->GetGroupCheck(), -1);
    pGrouped->SetGroupCheck(1);
    EXPECT_TRUE(pSecond->isChecked());
    EXPECT_EQ(pGrouped->GetGroupCheck(), 1);
    pGrouped->SetGroupCheck(5);
    EXPECT_TRUE(pSecond->isChecked()) << "an index outside the group changes nothing";
    EXPECT_EQ(groupToggled.count(), 0);
}

// The ids are tried in ascending order and the first checked one is returned, or 0 when none is.
// Starting at 100 stops at once, because no widget has that id, even though 102 is the button
// really checked.
TEST_F(ControlsTest, CheckedRadioButtonIsTheFirstCheckedIdOfTheRange)
{
    std::vector<QRadioButton*> radios;
    for (int nID = 101; nID <= 103; ++nID)
        radios.push_back(AddFormWidget(nID, new QRadioButton));
    EXPECT_EQ(m_parent.GetCheckedRadioButton(101, 103), 0);
    radios[1]->setChecked(true);
    EXPECT_EQ(m_parent.GetCheckedRadioButton(101, 103), 102);
    EXPECT_EQ(m_parent.GetCheckedRadioButton(100, 103), 100) << "an id without a button counts as checked";
}

// ------------------------------------------------------------ combo boxes

// Records what Create hands to the window creation.
class CRecordingComboBox : public CComboBox {
public:
    // Runs inside Create, so both values are known as soon as SetUp is done. Returning TRUE lets
    // the creation go on.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        m_nHeight = cs.cy;
        m_dwStyle = DWORD(cs.style);
        return TRUE;
    }
    int m_nHeight = 0;
    DWORD m_dwStyle = 0;
};

class ComboBoxTest : public ControlsTest {
protected:
    // The base fixture comes first because Create needs a parent that is already attached.
    void SetUp() override
    {
        ControlsTest::SetUp();
        ASSERT_TRUE(m_combo.Create(0, kRect, &m_parent, 200));
        m_pWidget = static_cast<QComboBox*>(m_combo.GetSafeHwnd());
    }
    // Goes through the wrapper's AddString, so the items get the indexes 0, 1, 2 in the order
    // given.
    void Fill(std::initializer_list<const char*> items)
    {
        for (const char* item : items)
            m_combo.AddString(item);
    }
    CRecordingComboBox m_combo;
    QComboBox* m_pWidget = nullptr;
};

TEST_F(ComboBoxTest, CreateLimitsTheHeightAndKeepsStrings)
{
    // The rectangle asks for a height of 200, but the window is created with 20. The string style
    // is set as well, although SetUp passed 0 as the style.
    EXPECT_EQ(m_combo.m_nHeight, 20);
    EXPECT_TRUE(m_combo.m_dwStyle & CBS_HASSTRINGS);
    EXPECT_FALSE(m_pWidget->isEditable());
    EXPECT_EQ(m_combo.GetControlKind(), kKindComboBox);

    CComboBox orphan;
    EXPECT_FALSE(orphan.Create(0, kRect, nullptr, 201)) << "a combo box needs a parent";
}

TEST_F(ComboBoxTest, SelectionChangesAreQuietAndBadIndexesGiveCbErr)
{
    Fill({"a", "b", "c"});
    testing::SignalCounter<int> changed(m_pWidget, &QComboBox::currentIndexChanged);
    EXPECT_EQ(m_combo.SetCurSel(1), 1);
    EXPECT_EQ(m_combo.GetCurSel(), 1);
    EXPECT_EQ(m_combo.SetCurSel(3), CB_ERR);
    EXPECT_EQ(m_combo.GetCurSel(), 1);
    // Index -1 is valid and clears the selection. Its result equals CB_ERR in value, so GetCurSel
    // is needed to see that it worked.
    EXPECT_EQ(m_combo.SetCurSel(-1), -1);
    EXPECT_EQ(m_combo.GetCurSel(), -1);
    EXPECT_EQ(m_combo.SetCurSel(-2), CB_ERR);
    EXPECT_EQ(changed.count(), 0);

    // With three items, 3 would be the end and 4 is past it. Unlike in the list box, -1 does not
    // mean append here.
    EXPECT_EQ(m_combo.InsertString(4, "x"), CB_ERR);
    EXPECT_EQ(m_combo.InsertString(-1, "x"), CB_ERR);
    EXPECT_EQ(m_combo.DeleteString(UINT(-1)), CB_ERR);
    // A successful deletion returns the number of items left, here two of three.
    EXPECT_EQ(m_combo.DeleteString(0), 2);
    m_combo.ResetContent();
    EXPECT_EQ(m_combo.GetCount(), 0);
    EXPECT_EQ(m_combo.DeleteString(7), 0) << "an empty combo box removes nothing";
    // Checked again because inserting, deleting and clearing must be as quiet as selecting.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ComboBoxTest, FindAndSelectSearchAfterTheStartAndSelectWrapsAround)
{
    Fill({"a", "b", "a"});
    struct Case {
        int start;
        const char* text;
        int found;
        int selected;
    };
    // The search begins after the start index: from 0 it finds the "a" at 2, and -1 is needed to
    // reach the one at 0. From 2 nothing follows, so the find fails while the selection wraps
    // round to 0. Case matters, and start indexes below -1 or past the last item fail for both
    // calls.
    const Case cases[] = {
        {0, "a", 2, 2}, {-1, "a", 0, 0}, {1, "a", 2, 2}, {2, "a", CB_ERR, 0},
        {-1, "A", CB_ERR, CB_ERR}, {-2, "a", CB_ERR, CB_ERR}, {3, "a", CB_ERR, CB_ERR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_combo.FindStringExact(c.start, c.text), c.found) << c.start << c.text;
        EXPECT_EQ(m_combo.SelectString(c.start, c.text), c.selected) << c.start << c.text;
    }
    EXPECT_EQ(m_combo.FindStringExact(0, nullptr), CB_ERR);
}

TEST_F(ComboBoxTest, ItemTextIsCopiedWithinTheCallersBuffer)
{
    Fill({"abcdef", "Flöte"});
    char buffer[8];
    // The filler makes any byte written beyond the given size visible.
    std::memset(buffer, '#', sizeof buffer);
    // The size includes the terminating null, so 4 leaves room for three bytes. The result counts
    // the bytes copied without the null.
    EXPECT_EQ(m_combo.GetLBText(0, buffer, 4), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#') << "nothing is written past the buffer";

    // In UTF-8 "Flöte" takes six bytes, with ö as the third and fourth. Three usable bytes would
    // split it, so the copy stops after two; with a size of 5 it fits.
    EXPECT_EQ(m_combo.GetLBText(1, buffer, 4), 2) << "the two bytes of ö stay together";
    EXPECT_STREQ(buffer, "Fl");
    EXPECT_EQ(m_combo.GetLBText(1, buffer, 5), 4);
    EXPECT_STREQ(buffer, "Flö");
    EXPECT_EQ(m_combo.GetLBText(1, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "Flöte");

    EXPECT_EQ(m_combo.GetLBText(2, buffer, sizeof buffer), CB_ERR);
    EXPECT_EQ(m_combo.GetLBText(0, nullptr, 10), CB_ERR);
    EXPECT_EQ(m_combo.GetLBText(0, buffer, 0), CB_ERR);
    CString text = "old";
    // A bad index empties the string, whereas the list box's GetText leaves it as it was.
    m_combo.GetLBText(5, text);
    EXPECT_TRUE(text.IsEmpty());
    m_combo.GetLBText(1, text);
    EXPECT_STREQ(text, "Flöte");
}

TEST_F(ComboBoxTest, ItemDataIsKeptByIndex)
{
    Fill({"a", "b", "c"});
    EXPECT_EQ(m_combo.GetItemData(1), kComboNoItemData);
    // Index 2 holds "c" at this point. Deleting "a" moves "c" to index 1, but the value does not
    // move with it.
    EXPECT_EQ(m_combo.SetItemData(2, 0x1234), 1);
    EXPECT_EQ(m_combo.DeleteString(0), 2);
    EXPECT_EQ(m_combo.GetItemData(2), kComboNoItemData) << "index 2 no longer exists";
    // The new item lands on index 2 and so shows the value left there, although none was ever set
    // for "d".
    m_combo.AddString("d");
    EXPECT_EQ(m_combo.GetItemData(2), DWORD_PTR(0x1234)) << "data stays with the index, not the item";
    EXPECT_EQ(m_combo.SetItemData(3, 7), 1) << "the index equal to the count is accepted";
    // The count is 3 by now, so 3 was just accepted while 5 is too far beyond the end.
    EXPECT_EQ(m_combo.SetItemData(5, 7), CB_ERR);
    EXPECT_EQ(m_combo.GetItemData(-1), kComboNoItemData);
}

// An item of a combo box without strings: it inserts itself.
class CColourItem : public CComboBoxItem {
public:
    explicit CColourItem(const char* pszName) : m_strName(pszName) {}
    // The item adds itself at the index it is given, so the wrapper needs to know nothing about
    // its content.
    void InsertInto(QComboBox* pComboBox, int nIndex) override { pComboBox->insertItem(nIndex, m_strName); }
    QString m_strName;
};

TEST_F(ComboBoxTest, WithoutStringsItemsInsertThemselvesAndBecomeTheirData)
{
    // Both flags are changed: without strings but owner-drawn is the combination in which an
    // inserted value is taken for an item object instead of a text.
    SetWindowLongA(m_pWidget, GWL_STYLE, LONG((m_combo.GetStyle() & ~CBS_HASSTRINGS) | CBS_OWNERDRAWFIXED));
    CColourItem red("red");
    // The pointer travels in the text parameter and is kept as the item's data, so red has to
    // outlive its use in the combo box. A null pointer is refused.
    EXPECT_EQ(m_combo.InsertString(0, reinterpret_cast<LPCSTR>(&red)), 0);
    EXPECT_EQ(m_pWidget->itemText(0), "red");
    EXPECT_EQ(m_combo.GetItemData(0), reinterpret_cast<DWORD_PTR>(&red));
    EXPECT_EQ(m_combo.InsertString(0, nullptr), CB_ERR);
}

// A form's combo box attached without a control id has no style; a text
// added to it used to be taken for an item object and called through.
TEST_F(ComboBoxTest, AComboWithoutStyleTakesTextsUnlessOwnerDrawn)
{
    QComboBox bare(m_parent.GetSafeHwnd());
    CComboBox wrapper;
    ASSERT_TRUE(wrapper.Attach(&bare));
    // Asserted first, because with any of these flags set the rest would test a different case.
    ASSERT_EQ(wrapper.GetStyle() & (CBS_HASSTRINGS | CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE), 0u);
    EXPECT_EQ(wrapper.AddString("Piano"), 0);
    EXPECT_EQ(wrapper.InsertString(0, "Organ"), 0);
    EXPECT_EQ(bare.itemText(0), "Organ");
    EXPECT_EQ(bare.itemText(1), "Piano");
    wrapper.Detach();

    // The fixed owner-draw style is covered by the test before; this is the variable one.
    SetWindowLongA(m_pWidget, GWL_STYLE, LONG((m_combo.GetStyle() & ~CBS_HASSTRINGS) | CBS_OWNERDRAWVARIABLE));
    CColourItem blue("blue");
    EXPECT_EQ(m_combo.AddString(reinterpret_cast<LPCSTR>(&blue)), 0);
    EXPECT_EQ(m_pWidget->itemText(0), "blue") << "owner-drawn without strings: the value is the item";
}

TEST_F(ComboBoxTest, EditableComboAnswersItsStoredSelection)
{
    auto* pEditable = AddFormWidget(210, new QVQtEditComboBox);
    pEditable->setEditable(true);
    pEditable->addItems({"a", "b"});
    pEditable->setCurrentIndex(1);
    auto* pWrapper = dynamic_cast<CComboBox*>(m_parent.GetDlgItem(210));
    ASSERT_NE(pWrapper, nullptr);
    EXPECT_EQ(pWrapper->GetControlKind(), kKindEditComboBox);
    // The index was set directly on the Qt widget, which the wrapper's stored selection does not
    // follow. Hence -1 and not 1.
    EXPECT_EQ(pWrapper->GetCurSel(), -1);
    EXPECT_TRUE(pWrapper->LimitText(5));
    EXPECT_EQ(pEditable->lineEdit()->maxLength(), 5);
    EXPECT_FALSE(m_combo.LimitText(5)) << "a non-editable combo box has no line edit";
}

// ------------------------------------------------------------ edits and statics

TEST_F(ControlsTest, EditAndStaticAlignTheirTextByStyle)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(1, kRect, &m_parent, 300));
    auto* pEdit = static_cast<QLineEdit*>(edit.GetSafeHwnd());
    EXPECT_TRUE(pEdit->alignment() & Qt::AlignHCenter);

    pEdit->setText("score");
    testing::SignalCounter<> selection(pEdit, &QLineEdit::selectionChanged);
    // An end of -1 selects up to the end of the text. Otherwise the end is exclusive, so 1 to 3 in
    // "score" is "co", and a start of -1 removes the selection.
    edit.SetSel(0, -1);
    EXPECT_EQ(pEdit->selectedText(), "score");
    edit.SetSel(1, 3);
    EXPECT_EQ(pEdit->selectedText(), "co");
    edit.SetSel(-1, 0);
    EXPECT_FALSE(pEdit->hasSelectedText());
    // Three changes of the selection went through the wrapper, and none of them was signalled.
    EXPECT_EQ(selection.count(), 0);

    CStatic label;
    ASSERT_TRUE(label.Create("Title", SS_RIGHT, kRect, &m_parent, 301));
    auto* pLabel = qobject_cast<QLabel*>(label.GetSafeHwnd());
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->text(), "Title");
    EXPECT_TRUE(pLabel->alignment() & Qt::AlignRight);
}

TEST_F(ControlsTest, BlackFrameStaticDrawsItsOutline)
{
    for (DWORD dwStyle : {SS_BLACKFRAME, SS_LEFT}) {
        CStatic frame;
        ASSERT_TRUE(frame.Create("", dwStyle, kRect, &m_parent, 302));
        // The control gets the size of the image, so its outline must reach the last pixel at (9,
        // 7).
        frame.GetSafeHwnd()->resize(10, 8);
        QImage image(10, 8, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the device context before the pixels are read.
            CDC dc(nullptr, new QPainter(&image), nullptr);
            frame.OnDraw(&dc);
        }
        const bool bFramed = dwStyle == SS_BLACKFRAME;
        EXPECT_EQ(image.pixelColor(0, 0) == Qt::black, bFramed);
        EXPECT_EQ(image.pixelColor(9, 7) == Qt::black, bFramed);
        // The middle stays white for both styles: the frame is an outline and is not filled.
        EXPECT_EQ(image.pixelColor(5, 4), QColor(Qt::white));
    }
}

// GetDlgItem picks the wrapper class from the kind of widget it finds under the id. A table or a
// progress bar gets none this way and has to be attached by hand.
TEST_F(ControlsTest, WrappersFollowTheKindOfTheFormWidget)
{
    AddFormWidget(400, new QGroupBox("Group"));
    AddFormWidget(401, new QTabWidget);
    AddFormWidget(402, new QTableWidget);
    AddFormWidget(403, new QProgressBar);

    CWnd* pGroup = m_parent.GetDlgItem(400);
    ASSERT_NE(dynamic_cast<CStatic*>(pGroup), nullptr);
    EXPECT_EQ(pGroup->GetControlKind(), kKindGroupBox);
    EXPECT_EQ(m_parent.GetDlgItem(400), pGroup) << "the same wrapper the second time";
    CWnd* pTabs = m_parent.GetDlgItem(401);
    ASSERT_NE(dynamic_cast<CTabCtrl*>(pTabs), nullptr);
    EXPECT_EQ(pTabs->GetControlKind(), kKindTabCtrl);
    EXPECT_EQ(m_parent.GetDlgItem(402), nullptr);
    EXPECT_EQ(m_parent.GetDlgItem(403), nullptr);

    // These five controls cannot be built with Create. Other tests use list boxes, list controls
    // and progress bars by attaching them to existing widgets.
    CTabCtrl tabs;
    EXPECT_FALSE(tabs.Create(0, kRect, &m_parent, 404));
    EXPECT_EQ(tabs.GetSafeHwnd(), nullptr);
    CTreeCtrl tree;
    EXPECT_FALSE(tree.CreateEx(0, 0, kRect, &m_parent, 405));
    CListCtrl list;
    EXPECT_FALSE(list.Create(0, kRect, &m_parent, 406));
    CProgressCtrl progress;
    EXPECT_FALSE(progress.Create(0, kRect, &m_parent, 407));
    CListBox plainList;
    EXPECT_FALSE(plainList.Create(0, kRect, &m_parent, 408));
}

// ------------------------------------------------------------ list boxes

class ListBoxTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The id has to be in place before SubclassDlgItem looks for it.
        m_pWidget = AddFormWidget(500, new QListWidget);
        m_list.SubclassDlgItem(500, &m_parent);
    }
    // The wrapper lets go first, since the base fixture then destroys the child windows, this list
    // widget among them.
    void TearDown() override
    {
        m_list.Detach();
        ControlsTest::TearDown();
    }
    // Reads the rows from the Qt widget, so their order is checked without relying on the wrapper.
    QStringList Texts() const
    {
        QStringList texts;
        for (int i = 0; i < m_pWidget->count(); ++i)
            texts << m_pWidget->item(i)->text();
        return texts;
    }
    QListWidget* m_pWidget = nullptr;
    CListBox m_list;
};

// Bytes are compared, so the capital "B" (0x42) comes before "a" (0x61) and "b" (0x62).
TEST_F(ListBoxTest, SortedListsOrderByBytesAndKeepEqualTextsInArrivalOrder)
{
    SetWindowLongA(m_pWidget, GWL_STYLE, LONG(LBS_HASSTRINGS | LBS_SORT));
    for (const char* text : {"b", "B", "a"})
        m_list.AddString(text);
    EXPECT_EQ(Texts(), QStringList({"B", "a", "b"}));
    // Marks the existing "a", because equal texts could not be told apart otherwise. The second
    // "a" goes to row 2, behind it.
    m_pWidget->item(1)->setData(Qt::UserRole + 1, "first a");
    EXPECT_EQ(m_list.AddString("a"), 2);
    EXPECT_EQ(m_pWidget->item(1)->data(Qt::UserRole + 1).toString(), "first a");
}

TEST_F(ListBoxTest, InsertFindAndDeleteReportBadIndexesWithLbErr)
{
    EXPECT_EQ(m_list.DeleteString(0), LB_ERR);
    m_list.ResetContent();
    EXPECT_EQ(m_list.SetCurSel(0), LB_ERR) << "an empty list";
    // Here -1 appends: "x" becomes row 0 and "y" row 1. "s" is then put in front, which makes
    // three rows, so 4 is past the end.
    EXPECT_EQ(m_list.InsertString(-1, "x"), 0);
    EXPECT_EQ(m_list.InsertString(-1, "y"), 1);
    EXPECT_EQ(m_list.InsertString(0, "s"), 0);
    EXPECT_EQ(m_list.InsertString(4, "z"), LB_ERR);
    EXPECT_EQ(Texts(), QStringList({"s", "x", "y"}));
    EXPECT_EQ(m_list.FindStringExact(1, "x"), 1) << "the start row itself is searched";
    EXPECT_EQ(m_list.FindStringExact(-1, "s"), 0);
    // The search does not wrap: "s" is in row 0 and is missed when starting from row 2.
    EXPECT_EQ(m_list.FindStringExact(2, "s"), LB_ERR);
    EXPECT_EQ(m_list.FindStringExact(4, "s"), LB_ERR);
    EXPECT_EQ(m_list.DeleteString(3), LB_ERR);
    EXPECT_EQ(m_list.DeleteString(0), 2);
    CString text = "unchanged";
    m_list.GetText(5, text);
    EXPECT_STREQ(text, "unchanged");
    m_list.GetText(1, text);
    EXPECT_STREQ(text, "y");
    // The list holds strings, so the overload taking a number refuses it. The data test below
    // switches m_bHasStrings off first.
    EXPECT_EQ(m_list.InsertString(0, DWORD_PTR(0x1234)), LB_ERR) << "a number is no text";
}

TEST_F(ListBoxTest, SelectionOperationsFollowTheirTable)
{
    m_pWidget->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const char* text : {"a", "b", "c", "d"})
        m_list.AddString(text);
    testing::SignalCounter<> selection(m_pWidget, &QListWidget::itemSelectionChanged);

    // The first row lies after the last, so the range is empty and nothing is selected.
    EXPECT_EQ(m_list.SelItemRange(TRUE, 5, 2), 0);
    EXPECT_EQ(m_list.GetSelCount(), 0);
    // Only rows 0 and 1 exist in this range and get selected, yet the result is the length as
    // asked for: 1 - (-3) + 1 = 5.
    EXPECT_EQ(m_list.SelItemRange(TRUE, -3, 1), 5);
    EXPECT_EQ(m_list.GetSelCount(), 2);
    int rows[4] = {-1, -1, -1, -1};
    EXPECT_EQ(m_list.GetSelItems(4, rows), 2);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[1], 1);
    // The caller's limit counts, so one row is returned although two are selected.
    EXPECT_EQ(m_list.GetSelItems(1, rows), 1);
    EXPECT_EQ(m_list.GetCurSel(), LB_ERR) << "two rows are selected";
    // Row -1 stands for all rows, so this clears the whole selection.
    EXPECT_EQ(m_list.SetSel(-1, FALSE), 1);
    EXPECT_EQ(m_list.GetSelCount(), 0);
    EXPECT_EQ(m_list.SetSel(4, TRUE), LB_ERR);
    EXPECT_EQ(m_list.GetSel(4), LB_ERR);
    EXPECT_EQ(m_list.SetSel(2, TRUE), 1);
    EXPECT_EQ(m_list.GetSel(2), 1);
    EXPECT_EQ(selection.count(), 0);

    m_pWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    EXPECT_EQ(m_list.SetCurSel(3), 0);
    EXPECT_EQ(m_list.GetCurSel(), 3);
    // Called on the widget itself and therefore signalled. It also proves that the counter would
    // have noticed the earlier changes.
    m_pWidget->clearSelection();
    EXPECT_EQ(m_list.GetCurSel(), LB_ERR) << "a current row without selection";
    EXPECT_EQ(selection.count(), 1) << "only the direct change above";

    // The caret index is stored as given and reads back as 4, although the last row is 3.
    EXPECT_EQ(m_list.SetCaretIndex(4), 0);
    EXPECT_EQ(m_list.GetCaretIndex(), 4);
}

TEST_F(ListBoxTest, ItemDataAndTabStops)
{
    // Without strings a row carries just a number: it becomes the item data and the row's text
    // stays empty.
    m_list.m_bHasStrings = false;
    EXPECT_EQ(m_list.InsertString(0, DWORD_PTR(0x1234)), 0);
    EXPECT_TRUE(m_pWidget->item(0)->text().isEmpty());
    EXPECT_EQ(m_list.GetItemData(0), DWORD_PTR(0x1234));
    EXPECT_EQ(m_list.SetItemData(0, 0x99), 0);
    EXPECT_EQ(m_list.GetItemData(0), DWORD_PTR(0x99));
    EXPECT_EQ(m_list.GetItemData(1), kListNoItemData);
    EXPECT_EQ(m_list.SetItemData(1, 5), LB_ERR);

    // Starts with ones so that the change is visible. A missing row gives 0 and an edge of -1 on
    // the right and at the bottom.
    RECT rect{1, 1, 1, 1};
    EXPECT_EQ(m_list.GetItemRect(3, &rect), 0);
    EXPECT_EQ(rect.right, -1);
    EXPECT_EQ(rect.bottom, -1);
    EXPECT_EQ(m_list.SetItemHeight(3, 20), LB_ERR);
    EXPECT_EQ(m_list.SetItemHeight(0, 20), 1);

    const int stops[] = {10, 20, 30};
    m_list.SetTabStops(3, stops);
    EXPECT_EQ(m_list.GetTabStopCount(), 3);
    int copied[3] = {};
    m_list.CopyTabStops(2, copied);
    EXPECT_EQ(copied[1], 20);
    // Three stops are stored and four are asked for, so nothing is copied. The last element keeps
    // its 0 from before instead of becoming 30.
    m_list.CopyTabStops(4, copied);
    EXPECT_EQ(copied[2], 0) << "more stops than stored copies nothing";
}

// The owner of an owner-drawn list box: fills every row it is asked to draw.
class COwnerWindow : public CWnd {
public:
    void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* pDraw) override
    {
        // Stores a copy, because the test looks at the values after painting has finished.
        m_draws.push_back(*pDraw);
        m_nIDCtl = nIDCtl;
        if (CDC* pDC = CDC::FromHandle(pDraw->hDC)) {
            // The item rectangle includes its right and bottom edges while a filled rectangle
            // excludes them, so both grow by one to cover the last row and column of pixels.
            CRect rect(pDraw->rcItem);
            rect.right += 1;
            rect.bottom += 1;
            pDC->FillSolidRect(&rect, pDraw->itemState & ODS_SELECTED ? RGB(255, 0, 0) : RGB(0, 0, 255));
        }
    }
    std::vector<DRAWITEMSTRUCT> m_draws;
    int m_nIDCtl = 0;
};

TEST(ListBoxOwnerDrawTest, RowsArePaintedByTheOwnerThroughTheDelegate)
{
    QWidget root;
    root.resize(120, 100);
    auto* pWidget = new QListWidget(&root);
    pWidget->setGeometry(0, 0, 120, 100);
    CWnd::SetControlID(pWidget, 600, 0);
    COwnerWindow owner;
    owner.Attach(&root);
    {
        CListBox list;
        ASSERT_TRUE(list.SubclassDlgItem(600, &owner));
        list.m_bHasStrings = false;
        list.AddString(DWORD_PTR(0xA));
        list.AddString(DWORD_PTR(0xB));
        // Two rows of 20 pixels cover 0 to 19 and 20 to 39, which is why the colours are sampled
        // at heights 10 and 30.
        list.SetItemHeight(0, 20);
        list.SetItemHeight(1, 20);
        list.SetSel(1, TRUE);
        // Switched on after the rows and the selection are in place; the grab below is what makes
        // the widget paint.
        list.EnableOwnerDraw();

        // Paints the widget into an image at once, without showing it on screen, and thereby calls
        // the owner for each row.
        const QImage image = pWidget->grab().toImage();
        ASSERT_GE(owner.m_draws.size(), 2u);
        EXPECT_EQ(owner.m_nIDCtl, 600);
        // Refers into the vector, so nothing may paint until it has been read for the last time:
        // another draw could move the elements.
        const DRAWITEMSTRUCT& second = owner.m_draws[1];
        EXPECT_EQ(second.CtlType, ODT_LISTBOX);
        EXPECT_EQ(second.CtlID, 600u);
        EXPECT_EQ(second.itemID, 1u);
        EXPECT_EQ(second.itemAction, ODA_DRAWENTIRE);
        EXPECT_EQ(second.itemState, ODS_SELECTED);
        EXPECT_EQ(second.itemData, DWORD_PTR(0xB));
        EXPECT_EQ(second.rcItem.bottom - second.rcItem.top, 19) << "bottom is inclusive";
        EXPECT_EQ(owner.m_draws[0].itemState, 0u);

        // The image shows the whole widget with its frame while rows are placed in the viewport,
        // so the points are mapped first. The factor turns them into image pixels on dense
        // screens.
        const QPoint inFirst = pWidget->viewport()->mapTo(pWidget, QPoint(10, 10));
        const QPoint inSecond = pWidget->viewport()->mapTo(pWidget, QPoint(10, 30));
        EXPECT_EQ(image.pixelColor(inFirst * image.devicePixelRatio()), QColor(0, 0, 255));
        EXPECT_EQ(image.pixelColor(inSecond * image.devicePixelRatio()), QColor(255, 0, 0));
        list.Detach();
    }
    // Cleared so that a draw recorded from here on can only come from the grab after Detach.
    owner.m_draws.clear();
    pWidget->grab();
    EXPECT_TRUE(owner.m_draws.empty()) << "the widget outlives its wrapper and paints on its own";
    owner.DestroyChildWindows();
    owner.Detach();
}

// ------------------------------------------------------------ list controls

class ListCtrlTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        m_pTable = new QTableWidget(0, 2, &m_root);
        // Whole rows are selected, so the selection can be counted by row although the table has
        // two columns.
        m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_pTable->setSelectionMode(QAbstractItemView::MultiSelection);
        m_list.Attach(m_pTable);
    }
    void TearDown() override
    {
        m_list.Detach();
        ControlsTest::TearDown();
    }
    QTableWidget* m_pTable = nullptr;
    CListCtrl m_list;
};

TEST_F(ListCtrlTest, RowsCellsAndNumbers)
{
    // Rows can be inserted from 0 up to the current count. Here -1 does not append, and 1 is too
    // far for an empty table.
    EXPECT_EQ(m_list.InsertItem(-1, "x"), -1);
    EXPECT_EQ(m_list.GetItemCount(), 0);
    EXPECT_EQ(m_list.InsertItem(1, "x"), -1);
    EXPECT_EQ(m_list.InsertItem(0, "abc"), 0);
    EXPECT_EQ(m_list.InsertItem(1, "Flöte"), 1);
    EXPECT_TRUE(m_list.SetItemText(0, 1, "42"));
    // A text that reads as a whole number is stored as an integer, while "4x" stays a string.
    EXPECT_EQ(m_pTable->item(0, 1)->data(Qt::DisplayRole).typeId(), QMetaType::Int);
    EXPECT_TRUE(m_list.SetItemText(1, 1, "4x"));
    EXPECT_EQ(m_pTable->item(1, 1)->data(Qt::DisplayRole).typeId(), QMetaType::QString);
    EXPECT_FALSE(m_list.SetItemText(2, 0, "x"));
    EXPECT_FALSE(m_list.SetItemText(0, 5, "x"));

    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(m_list.GetItemText(1, 0, buffer, 4), 2) << "never part of a character";
    EXPECT_STREQ(buffer, "Fl");
    EXPECT_EQ(buffer[4], '#') << "nothing is written past the buffer";
    EXPECT_EQ(m_list.GetItemText(1, 0, buffer, 5), 4);
    EXPECT_STREQ(buffer, "Flö");
    // Without a buffer the call just reports the length, six bytes for "Flöte".
    EXPECT_EQ(m_list.GetItemText(1, 0, nullptr, 0), 6);
    EXPECT_EQ(m_list.GetItemText(5, 0, buffer, 8), 0);
    EXPECT_STREQ(m_list.GetItemText(0, 1), "42");

    LVFINDINFO find;
    find.psz = "b";
    // Without flags the whole text must match. The partial flag finds "b" in the middle of "abc",
    // so it is not limited to the beginning.
    EXPECT_EQ(m_list.FindItem(&find), -1);
    find.flags = LVFI_PARTIAL;
    EXPECT_EQ(m_list.FindItem(&find), 0);
    // The search starts after the given row, so row 0 is skipped, and "Flöte" has no "b".
    EXPECT_EQ(m_list.FindItem(&find, 0), -1);

    EXPECT_EQ(m_list.GetItemData(0), 0u);
    EXPECT_TRUE(m_list.SetItemData(0, 77));
    EXPECT_EQ(m_list.GetItemData(0), 77u);
    EXPECT_FALSE(m_list.DeleteItem(2));
    EXPECT_TRUE(m_list.DeleteItem(0));
    EXPECT_EQ(m_list.GetItemCount(), 1);
    EXPECT_FALSE(m_list.SortItems(nullptr, 0));
}

TEST_F(ListCtrlTest, SelectedRowsAreVisitedOnceEachIncludingTheLast)
{
    for (const char* text : {"a", "b", "c", "d"})
        m_list.InsertItem(m_list.GetItemCount(), text);
    EXPECT_EQ(m_list.GetFirstSelectedItemPosition(), nullptr);
    m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    // The last argument is the mask. With 0 no state bit is applied, so row 2 stays unselected.
    m_list.SetItemState(2, LVIS_SELECTED, 0);
    EXPECT_EQ(m_list.GetSelectedCount(), 2u);
    std::vector<int> visited;
    // The loop has no step of its own: GetNextSelectedItem moves the position on and sets it to
    // null after the last selected row.
    for (POSITION pos = m_list.GetFirstSelectedItemPosition(); pos != nullptr;)
        visited.push_back(m_list.GetNextSelectedItem(pos));
    EXPECT_EQ(visited, std::vector<int>({1, 3}));
    EXPECT_EQ(m_list.GetNextItem(1, LVNI_SELECTED), 3);
    EXPECT_EQ(m_list.GetNextItem(3, LVNI_SELECTED), -1);
    // Without the selected flag no row is searched for, so the result is -1 even at the start.
    EXPECT_EQ(m_list.GetNextItem(-1, 0), -1);
    EXPECT_FALSE(m_list.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED));
}

// ------------------------------------------------------------ scroll bars, sliders, spins

TEST_F(ControlsTest, ScrollInfoCountsThePageIntoTheRange)
{
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(SBS_VERT, kRect, &m_parent, 700));
    auto* pWidget = static_cast<QScrollBar*>(bar.GetSafeHwnd());
    EXPECT_EQ(pWidget->orientation(), Qt::Vertical);

    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = 0;
    info.nMax = 99;
    bar.SetScrollInfo(&info);
    // The widget's maximum is nMax - nPage + 1, so 99 - 100 + 1 gives 0.
    EXPECT_EQ(pWidget->maximum(), 0) << "a new bar's page is 100";

    info.fMask = SIF_RANGE | SIF_PAGE | SIF_LINESTEP;
    info.nPage = 10;
    info.nLineStep = 3;
    bar.SetScrollInfo(&info);
    EXPECT_EQ(pWidget->minimum(), 0);
    // Now 99 - 10 + 1 = 90, the last position at which a page of ten still fits. Reading back
    // reverses this: 90 + 10 - 1 = 99.
    EXPECT_EQ(pWidget->maximum(), 90);
    EXPECT_EQ(pWidget->pageStep(), 10);
    SCROLLINFO read;
    bar.GetScrollInfo(&read, SIF_RANGE | SIF_PAGE | SIF_LINESTEP);
    EXPECT_EQ(read.nMin, 0);
    EXPECT_EQ(read.nMax, 99);
    EXPECT_EQ(read.nPage, 10u);
    EXPECT_EQ(read.nLineStep, 3);

    testing::SignalCounter<int> valueChanged(pWidget, &QScrollBar::valueChanged);
    // The result is 1, not the previous position.
    EXPECT_EQ(bar.SetScrollPos(40), 1);
    EXPECT_EQ(bar.GetScrollPos(), 40);
    EXPECT_EQ(valueChanged.count(), 0);
    int nMin = -1;
    // Either end of the range may be left out by passing null.
    bar.GetScrollRange(&nMin, nullptr);
    EXPECT_EQ(nMin, 0);
}

TEST_F(ControlsTest, ScrollBarReportsUserActionsInWin32Codes)
{
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(0, kRect, &m_parent, 701));
    auto* pWidget = static_cast<QScrollBar*>(bar.GetSafeHwnd());
    EXPECT_EQ(pWidget->orientation(), Qt::Horizontal);
    pWidget->setRange(0, 100);
    testing::SignalCounter<UINT, UINT, CScrollBar*> actions(&bar, &CScrollBar::scrollActionTriggered);

    pWidget->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Pressing the handle reports nothing by itself. Moving it gives the tracking code and letting
    // go the final position, which makes three reports together with the line step.
    pWidget->setSliderDown(true);
    pWidget->setSliderPosition(30);
    pWidget->setSliderDown(false);
    // Asserted because the entries are accessed by index right after.
    ASSERT_EQ(actions.count(), 3);
    EXPECT_EQ(std::get<0>(actions[0]), SB_LINEDOWN);
    EXPECT_EQ(std::get<0>(actions[1]), SB_THUMBTRACK);
    EXPECT_EQ(std::get<1>(actions[1]), 30u);
    EXPECT_EQ(std::get<0>(actions[2]), SB_THUMBPOSITION);
    EXPECT_EQ(std::get<1>(actions[2]), 30u);
    EXPECT_EQ(std::get<2>(actions[2]), &bar);

    EXPECT_EQ(ScrollCodeOfSliderAction(QAbstractSlider::SliderToMaximum), SB_BOTTOM);
    EXPECT_EQ(ScrollCodeOfSliderAction(QAbstractSlider::SliderNoAction), SB_ENDSCROLL);
}

// The fifth number goes into a style sheet comment, so all five end up in the text and a mixed-up
// order would be noticed.
QString TestSliderStyleSheet(int a, int b, int c, int d, int e)
{
    return QString("QSlider { margin: %1px %2px %3px %4px; } /* %5 */").arg(a).arg(b).arg(c).arg(d).arg(e);
}

TEST_F(ControlsTest, SliderStyleComesFromTheThemeAndOnlyForSliders)
{
    QSlider slider(&m_root);
    QScrollBar scrollBar(&m_root);
    // Starts with a style sheet of its own, so that the call's effect on something other than a
    // slider can be seen: the sheet is removed.
    scrollBar.setStyleSheet("QScrollBar { width: 3px; }");
    CScrollBar onSlider;
    CScrollBar onScrollBar;
    onSlider.Attach(&slider);
    onScrollBar.Attach(&scrollBar);

    onSlider.SetSliderStyle(1, 2, 3, 4, 5);
    EXPECT_TRUE(slider.styleSheet().isEmpty()) << "no theme: no style sheet";
    SetSliderStyleSheetBuilder(&TestSliderStyleSheet);
    onSlider.SetSliderStyle(1, 2, 3, 4, 5);
    onScrollBar.SetSliderStyle(1, 2, 3, 4, 5);
    // The builder is set globally, so it is taken back before another test can meet it.
    SetSliderStyleSheetBuilder(nullptr);
    EXPECT_EQ(slider.styleSheet(), TestSliderStyleSheet(1, 2, 3, 4, 5));
    EXPECT_TRUE(scrollBar.styleSheet().isEmpty());
    onSlider.Detach();
    onScrollBar.Detach();
}

TEST_F(ControlsTest, SliderFollowsTheHandleBeforeItReports)
{
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(0, kRect, &m_parent, 710));
    auto* pWidget = static_cast<QSlider*>(slider.GetSafeHwnd());
    // With style 0 a slider is vertical, while a scroll bar created with 0 is horizontal.
    EXPECT_EQ(pWidget->orientation(), Qt::Vertical);
    EXPECT_EQ(slider.GetRangeMin(), 0);
    EXPECT_EQ(slider.GetRangeMax(), 100);
    EXPECT_EQ(slider.GetPos(), 50);

    slider.SetPageSize(10);
    testing::SignalCounter<int> valueChanged(pWidget, &QSlider::valueChanged);
    int nValueWhenReported = -1;
    UINT nCode = 99;
    QObject::connect(&slider, &CSliderCtrl::sliderActionTriggered,
                     [&](UINT nSBCode, UINT, CSliderCtrl* pSlider) {
                         nCode = nSBCode;
                         // Read inside the handler on purpose. Qt announces an action when the
                         // slider position has moved but the value has not, and the wrapper must
                         // already answer 50 + 10 = 60.
                         nValueWhenReported = pSlider->GetPos();
                     });
    pWidget->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(nCode, SB_PAGEDOWN);
    EXPECT_EQ(nValueWhenReported, 60);
    slider.SetPos(20);
    slider.SetRange(10, 30);
    EXPECT_EQ(slider.GetPos(), 20);
    // Neither the page step nor the later calls emit valueChanged; the wrapper's own signal is the
    // one that reports the action.
    EXPECT_EQ(valueChanged.count(), 0);
}

TEST_F(ControlsTest, SpinControlKeepsItsBuddyInStepAndStepsDownAnInvertedRange)
{
    auto* pSpin = AddFormWidget(720, new QVQtSpinBox);
    auto* pBuddyEdit = AddFormWidget(721, new QLineEdit);
    auto* pSpinWrapper = dynamic_cast<CSpinButtonCtrl*>(m_parent.GetDlgItem(720));
    ASSERT_NE(pSpinWrapper, nullptr);

    // The bounds are given upside down. They read back in ascending order, and the inversion
    // survives in the direction of the arrows: a step up takes 5 to 4.
    pSpinWrapper->SetRange32(10, 0);
    int lower = -1;
    int upper = -1;
    pSpinWrapper->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 10);
    pSpin->setValue(5);
    pSpin->stepUp();
    EXPECT_EQ(pSpin->value(), 4) << "the up arrow lowers the value";

    // Returns the previous buddy, and there was none.
    EXPECT_EQ(pSpinWrapper->SetBuddy(m_parent.GetDlgItem(721)), nullptr);
    pBuddyEdit->setText("12abc");
    // The position comes from the digits at the start of the buddy's text. It is returned
    // unclamped as 12, while the spin box takes it over and stops at its maximum of 10.
    EXPECT_EQ(pSpinWrapper->GetPos(), 12);
    EXPECT_EQ(pSpin->value(), 10) << "the spin box clamps what it takes over";
    // A text that does not begin with a number counts as 0.
    pBuddyEdit->setText("abc");
    EXPECT_EQ(pSpinWrapper->GetPos(), 0);

    // Both sides are set to 7 beforehand, so that SetPos(7) finds nothing to do and the edit emits
    // no change.
    pSpin->setValue(7);
    pBuddyEdit->setText("7");
    testing::SignalCounter<QString> edits(pBuddyEdit, &QLineEdit::textChanged);
    EXPECT_EQ(pSpinWrapper->SetPos(7), 7);
    EXPECT_EQ(edits.count(), 0) << "nothing to change";
    // The result is the previous position; the new one shows up in the edit and the spin box
    // alike.
    EXPECT_EQ(pSpinWrapper->SetPos(3), 7);
    EXPECT_EQ(pBuddyEdit->text(), "3");
    EXPECT_EQ(pSpin->value(), 3);
}

TEST_F(ControlsTest, SpinAndProgressBuiltOrAttached)
{
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(0, kRect, &m_parent, 730));
    auto* pSpin = static_cast<QSpinBox*>(spin.GetSafeHwnd());
    EXPECT_EQ(pSpin->minimum(), 0);
    EXPECT_EQ(pSpin->maximum(), 100);
    // The spin control returns its previous position, here the initial 0. The progress bar below
    // returns 1 instead, whatever its earlier value.
    EXPECT_EQ(spin.SetPos(30), 0);
    EXPECT_EQ(spin.GetPos(), 30);

    QProgressBar bar(&m_root);
    CProgressCtrl progress;
    progress.Attach(&bar);
    progress.SetRange(0, 10);
    EXPECT_EQ(progress.SetPos(4), 1);
    EXPECT_EQ(bar.value(), 4);
    progress.Detach();
}

} // namespace
} // namespace qv
