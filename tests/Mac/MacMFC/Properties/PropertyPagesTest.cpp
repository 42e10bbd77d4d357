/*
 * Declares a set of properties in code, binds it to a dialog built from Qt forms and checks what
 * reaches the widgets, the properties and the store. A property has a value and an edit value: the
 * dialog's data exchange moves data between the widgets and the edit values, and OK carries the
 * edit values over into the values. Some tests open the dialog with Create and inspect it without
 * a modal loop, calling ExchangeAll(FALSE) beforehand where the shown values matter. The others go
 * through RunPropertiesDialog, for which a test dialog has to be installed as the runner and a
 * callback queued before the call blocks.
 */
#include "Mac/MacMFC/Properties/PropertyPages.h"

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Dialogs/DialogHost.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ModalBoxDriver.h"
#include "PropertyStoreFixture.h"
#include "ui_PropertyPagesTestDialog.h"
#include "ui_PropertyPagesTestPage.h"

#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace qv {
namespace {

constexpr UINT kPropertyPagesIdd = 3210;
constexpr StringId kTitlePrinting = 50028; // "Page Type & Printing"
constexpr StringId kTitleUnits = 50000;    // "Units & zoom", the prepared test page
constexpr StringId kTitleSystems = 53002;  // "Systems"
constexpr StringId kTitleColours = 50001;  // "Color settings", a title no page has

// The properties on the test page.
constexpr PropertyId kGrid = 200;   // check box
constexpr PropertyId kBars = 210;   // edit with its spin button (211)
constexpr PropertyId kTitle = 220;  // text edit
constexpr PropertyId kZoom = 230;   // spin control
constexpr PropertyId kScale = 240;  // real spin control
constexpr PropertyId kSwing = 300;  // radio buttons 300, 301, 302
constexpr PropertyId kDevice = 310; // combo box
constexpr PropertyId kVolume = 320; // slider
// The two controls of this property have ids of their own: the button 330 and the swatch 330 +
// 0x4000 = 16714.
constexpr PropertyId kColour = 330; // swatch 0x4000 + 330, button 330
constexpr PropertyId kElsewhere = 400; // declared on a page without a form
constexpr PropertyId kLoose = 500;     // declared outside any group

// A COLORREF holds red in its low byte and blue in its third, so 0xFF0000 is blue and 0x0000FF is
// red.
constexpr COLORREF kPropertyPagesBlue = 0xFF0000;
constexpr COLORREF kPropertyPagesRed = 0x0000FF;

class PropertyPagesTest : public testing::PropertyStoreFixture {
protected:
    // The runner is static state of IPropertiesOwner and would outlast the test that installed it,
    // so it is reset here, whether or not the test installed one.
    void TearDown() override
    {
        IPropertiesOwner::SetPropertiesDialogRunner(nullptr);
        PropertyStoreFixture::TearDown();
    }
};

// Three pages; the second has two groups with every kind of control. A dialog
// opened without RunPropertiesDialog shows the edit values as they are: tests
// that open one directly copy the values into them first.
class TestOwner : public IPropertiesOwner {
public:
    // Declarations carry no property id: a control belongs to the property registered just before
    // it, and that property to the page and group added last. Moving a Declare call past the next
    // Register call would bind its control to another property.
    explicit TestOwner(BOOL bAutoSave = TRUE)
    {
        CreateLocalSet(bAutoSave);
        // This name becomes the title of the dialog window.
        SetLocalSetName(CString("Test preferences"));
        CPropertyRegistry& registry = GetPropertyRegistry();
        const CRect rect(0, 0, 80, 20);
        registry.AddPage(kTitlePrinting);
        // Registered after a page but before the first group, so the item's GetGroup() is null.
        // The release test depends on that.
        RegisterInt(kLoose, TRUE, 0);

        registry.AddPage(kTitleUnits);
        registry.AddGroup(CString("Display"), CRect(0, 0, 200, 120));
        RegisterBool(kGrid, TRUE, TRUE);
        registry.DeclareCheck(CString("Show grid"), rect, CPropertyRegistry::ROLE_EDIT);
        RegisterInt(kBars, TRUE, 4);
        // The range 1 to 16 ends up on the spin button that accompanies the edit, which has the
        // next id, 211.
        registry.DeclareEdit(rect, CPropertyRegistry::ROLE_EDIT, 7, 1, 16);
        RegisterString(kTitle, TRUE, CString("Untitled"), FALSE);
        registry.DeclareEdit(rect, CPropertyRegistry::ROLE_EDIT, 0, 0, 0);
        RegisterInt(kZoom, TRUE, 100);
        // 40000 is above 32767, the largest signed 16-bit number, so a range squeezed into that
        // width would show up in the binding test.
        registry.DeclareSpin(rect, CPropertyRegistry::ROLE_EDIT, 25, 40000);
        RegisterDouble(kScale, TRUE, 1.5);
        registry.DeclareRealSpin(rect, CPropertyRegistry::ROLE_EDIT, 0.5, 4.0);

        registry.AddGroup(CString("Playback"), CRect(0, 120, 200, 240));
        RegisterInt(kSwing, TRUE, 1);
        // Three controls for one property: they take the ids 300, 301 and 302, so no other
        // property may use 301 or 302.
        for (int index = 0; index < 3; ++index)
            registry.DeclareRadio(0, rect, CPropertyRegistry::ROLE_EDIT, index);
        RegisterInt(kDevice, TRUE, 0);
        registry.DeclareCombo(std::vector<CString>{CString("Synthesizer"), CString("MIDI port")}, rect,
                              CPropertyRegistry::ROLE_EDIT, 0);
        RegisterInt(kVolume, TRUE, 80);
        registry.DeclareSlider(rect, 0, 127, CPropertyRegistry::ROLE_EDIT, 0);
        RegisterDword(kColour, TRUE, kPropertyPagesBlue);
        // The swatch shows the value and does not edit it. Its dependent role is what makes the
        // set hand it to the dialog's UpdateDependent.
        registry.DeclareStatic(CString(), rect, CPropertyRegistry::ROLE_DEPENDENT, 0, 0);
        registry.DeclareButton(CString("Change"), rect, CPropertyRegistry::ROLE_EDIT);
        registry.DeclareButton(CString("Help"), rect, CPropertyRegistry::ROLE_OTHER); // id 0xFFFF

        registry.AddPage(kTitleSystems);
        registry.AddGroup(CString("Systems"), rect);
        // This page gets no prepared form, so the property has a declared control but no widget to
        // bind to.
        RegisterBool(kElsewhere, TRUE, FALSE);
        registry.DeclareCheck(CString("Justify"), rect, CPropertyRegistry::ROLE_EDIT);
    }

    CPropertySet& Set() { return *GetLocalSet(); }
    template <class Item>
    Item& ItemOf(PropertyId nId)
    {
        // The id has to name a registered property whose item is of type Item, as the result is
        // dereferenced at once.
        return *Set().FindTyped<Item>(nId);
    }
};

// Casts down by comparing the item's type tag with the one of the wanted class, and gives null on
// a mismatch. The item itself must not be null.
template <class Item>
Item* Typed(CPropertyItem* pItem)
{
    return pItem->GetType() == Item::kType ? static_cast<Item*>(pItem) : nullptr;
}

// A properties dialog over the test forms: the prepared page stands under
// "Units & zoom". Its data exchange is the plain one by primary control kind.
class CTestPropertiesDialog : public CPropertyPagesDialog {
public:
    CTestPropertiesDialog(CPropertySet& set, BOOL bReloadOnDefaults, int nInitialPage)
        : CPropertyPagesDialog(kPropertyPagesIdd, set, bReloadOnDefaults, nInitialPage)
    {
        // The factory runs when the dialog window is built, not in this constructor, so Form() and
        // Page() can be used only after Create has succeeded or while DoModal runs. It assigns the
        // control ids by which the declared properties find their widgets.
        RegisterFormFactory<Ui::PropertyPagesTestDialog>([this](Ui::PropertyPagesTestDialog& ui, QVQtDialog*) {
            m_pDialogForm = &ui;
            SetControlID(ui.listPages, kIdPageList, 0);
            SetControlID(ui.labelTitle, kIdPageTitle, 0);
            // Made without a parent; the page stack takes it over when the pages are filled.
            m_pPage = new QVQtFormWidget(new QVQtDialogUIImpl<Ui::PropertyPagesTestPage>(), nullptr);
            Ui::PropertyPagesTestPage& page = Page();
            SetControlID(page.checkGrid, kGrid, 0);
            SetControlID(page.editBars, kBars, 0);
            // The spin button has to have the id right after its edit, since both the binding and
            // DoDataExchange look for it there.
            SetControlID(page.spinBars, kBars + 1, 0);
            SetControlID(page.editTitle, kTitle, 0);
            SetControlID(page.spinZoom, kZoom, 0);
            SetControlID(page.spinScale, kScale, 0);
            SetControlID(page.radioStraight, kSwing, 0);
            SetControlID(page.radioSwing, kSwing + 1, 0);
            SetControlID(page.radioShuffle, kSwing + 2, 0);
            SetControlID(page.comboDevice, kDevice, 0);
            SetControlID(page.sliderVolume, kVolume, 0);
            SetControlID(page.swatchColour, kColour + CPropertyRegistry::kDependentIdBit, 0);
            SetControlID(page.buttonColour, kColour, 0);
            // Ties the form to its page by title id, not by position. Pages whose title is not in
            // this map get an empty widget.
            SetPageStack(ui.stackPages, {{kTitleUnits, m_pPage}});
        });
    }

    Ui::PropertyPagesTestPage& Page() { return *m_pPage->GetForm<Ui::PropertyPagesTestPage>(); }
    Ui::PropertyPagesTestDialog& Form() { return *m_pDialogForm; }
    QWidget* PageWidget() const { return m_pPage; }

    // Moves data between the widgets and the edit values, in the direction given by
    // m_bSaveAndValidate. The properties' real values are not touched here, which is why Cancel
    // has nothing to undo.
    void DoDataExchange(CDataExchange* pDX) override
    {
        const BOOL bSave = pDX->m_bSaveAndValidate;
        for (const auto& [id, pItem] : GetPropertySet().GetItems()) {
            const int nID = int(id);
            // Properties without a widget are passed over: 400 is on a page without a form, and
            // 500 has no declared control.
            if (FindDlgItem(GetSafeHwnd(), nID) == nullptr)
                continue;
            auto* pInt = Typed<CPropertyItem_int>(pItem.get());
            // The cases for whole numbers share this variable: on loading they pass it to the
            // control, on saving they fill it for the common write-back after the switch. It stays
            // 0 for items of other types.
            int value = pInt != nullptr ? pInt->GetEditValue() : 0;
            switch (pItem->GetPrimaryControlKind()) {
            case PROPERTY_CONTROL_CHECK:
                // The write-back runs in both directions; on loading it puts back the value just
                // read. The item is not an int, so the common write-back would not serve it.
                if (auto* pBool = Typed<CPropertyItem_bool>(pItem.get())) {
                    value = pBool->GetEditValue();
                    DDX_Check(pDX, nID, value);
                    pBool->SetEditValue(value);
                }
                continue;
            // The item reaches its buttons through its bound controls, so this needs a finished
            // binding. The value is the position in the group: 1 checks the button with id 301.
            case PROPERTY_CONTROL_RADIO:
                if (bSave)
                    value = pItem->GetRadio();
                else
                    pItem->SetRadio(value);
                break;
            case PROPERTY_CONTROL_EDIT:
                // The edit kind serves two types: kTitle exchanges text, while kBars goes to the
                // branch for whole numbers.
                if (auto* pText = Typed<CPropertyItem_string>(pItem.get())) {
                    CString text = pText->GetEditValue();
                    DDX_Text(pDX, nID, text);
                    pText->SetEditValue(text);
                } else if (pInt != nullptr) {
                    DDX_TextInt(pDX, nID, value);
                    // On loading, the spin button is brought to the same number as the text, so 6
                    // shows as "6" in the edit and as position 6 beside it. On saving, the edit's
                    // text alone decides.
                    auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItemFromMap(nID + 1));
                    if (pSpin != nullptr && !bSave)
                        pSpin->SetPos(value);
                }
                break;
            case PROPERTY_CONTROL_SPIN:
                if (auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(nID))) {
                    if (bSave)
                        value = pSpin->GetPos();
                    else
                        pSpin->SetPos(value);
                }
                break;
            // This goes straight to the Qt widget, because a real spin control normally has no
            // window class through which GetDlgItem could serve it. Being a double, the value also
            // skips the common write-back for whole numbers.
            case PROPERTY_CONTROL_REAL_SPIN: {
                auto* pReal = Typed<CPropertyItem_double>(pItem.get());
                auto* pBox = qobject_cast<QDoubleSpinBox*>(FindDlgItem(GetSafeHwnd(), nID));
                if (pReal != nullptr && pBox != nullptr) {
                    if (bSave)
                        pReal->SetEditValue(pBox->value());
                    else
                        pBox->setValue(pReal->GetEditValue());
                }
                continue;
            }
            case PROPERTY_CONTROL_COMBO:
                DDX_CBIndex(pDX, nID, value);
                break;
            case PROPERTY_CONTROL_SLIDER:
                DDX_Slider(pDX, nID, value);
                break;
            // The colour property ends up here: neither a static nor a button has a case of its
            // own, and the swatch is refreshed by UpdateDependent instead.
            default:
                continue;
            }
            // Common write-back for the radio, edit, spin, combo and slider cases. The type check
            // keeps the text edit out, which breaks from the switch as well but has stored its
            // text already.
            if (pInt != nullptr && bSave)
                pInt->SetEditValue(value);
        }
    }

    // A colour swatch shows the colour of its property.
    void UpdateDependent(CPropertyItem& item, const PropertyControl& control) override
    {
        // Recorded before the checks below, so that the log shows the calls that arrive, including
        // those for controls that are no swatch.
        m_dependentIds.push_back(control.m_nControlId);
        auto* pColour = Typed<CPropertyItem_dword>(&item);
        QWidget* pSwatch = FindDlgItem(GetSafeHwnd(), control.m_nControlId);
        // A missing widget needs no check of its own, since qobject_cast gives null for null.
        if (pColour == nullptr || control.m_nKind != PROPERTY_CONTROL_STATIC ||
            qobject_cast<QVQtStaticColor*>(pSwatch) == nullptr)
            return;
        // Without this, Qt need not paint the Window colour behind a child widget, and the new
        // colour could stay invisible.
        pSwatch->setAutoFillBackground(true);
        // Starts from the widget's own palette, so its other colour roles are kept.
        QPalette palette = pSwatch->palette();
        palette.setColor(QPalette::Window, FromCOLORREF(COLORREF(pColour->GetEditValue())));
        pSwatch->setPalette(palette);
    }

    // Converts the palette colour back to a COLORREF, so a test can compare it directly with the
    // value it gave the property.
    COLORREF SwatchColour() { return ToCOLORREF(Page().swatchColour->palette().color(QPalette::Window)); }

    // The control ids in the order of the calls. The list is not cleared between updates.
    std::vector<int> m_dependentIds;

private:
    Ui::PropertyPagesTestDialog* m_pDialogForm = nullptr;
    // Turns null by itself when the stack deletes the page widget, so no dangling pointer is left
    // here.
    QPointer<QVQtFormWidget> m_pPage;
};

std::vector<CString> ListEntries(CTestPropertiesDialog& dialog)
{
    std::vector<CString> entries;
    QListWidget* pList = dialog.Form().listPages;
    for (int row = 0; row < pList->count(); ++row)
        entries.emplace_back(pList->item(row)->text().toUtf8().constData());
    return entries;
}

// Runs fn once the dialog's modal loop is running; a dialog still open after
// it is ended, so that a failing test cannot hang.
void PropertyPagesWhileRunning(std::function<CTestPropertiesDialog*()> dialog, std::function<void(CTestPropertiesDialog&)> fn)
{
    // The timer has to be queued before the call that blocks in the modal loop, and it fires once
    // that loop handles events. The dialog does not exist yet at that moment, so a function that
    // fetches it is passed instead of a pointer.
    QTimer::singleShot(0, [dialog, fn] {
        CTestPropertiesDialog* pDialog = dialog();
        // A fatal assertion returns from this callback alone; the test around it goes on.
        ASSERT_NE(pDialog, nullptr);
        fn(*pDialog);
        if (QVQtDialog* pWidget = pDialog->GetDialogWidget(); pWidget != nullptr && pWidget->isVisible()) {
            ADD_FAILURE() << "dialog still open";
            // 99 is neither IDOK (1) nor IDCANCEL (2), so a test that compares the result fails on
            // that as well.
            pDialog->EndDialog(99);
        }
    });
}

// Makes the test dialog the properties dialog of every owner; the dialog
// that runs is reachable through the returned pointer.
std::shared_ptr<CTestPropertiesDialog*> InstallTestDialog()
{
    // The slot is shared by the installed runner and the calling test, so it stays valid whichever
    // of the two lets go first.
    auto pCurrent = std::make_shared<CTestPropertiesDialog*>(nullptr);
    IPropertiesOwner::SetPropertiesDialogRunner([pCurrent](CPropertySet& set, CView*, BOOL bReload, int nPage) {
        // The dialog is a local of the runner, so the slot points to it during DoModal and is set
        // back to null before the dialog is destroyed.
        CTestPropertiesDialog dialog(set, bReload, nPage);
        *pCurrent = &dialog;
        const int result = dialog.DoModal();
        *pCurrent = nullptr;
        return result;
    });
    return pCurrent;
}

// Qt gives null for a standard button the box does not contain, so the form has to include the one
// asked for.
QPushButton* PropertyPagesBoxButton(CTestPropertiesDialog& dialog, QDialogButtonBox::StandardButton button)
{
    return dialog.Form().buttonBox->button(button);
}

} // namespace

TEST_F(PropertyPagesTest, PagesFillTheListAndTheStackInDeclarationOrder)
{
    TestOwner owner;
    CTestPropertiesDialog dialog(owner.Set(), FALSE, -1);
    ASSERT_TRUE(dialog.Create(kPropertyPagesIdd));
    EXPECT_EQ(dialog.GetDialogWidget()->windowTitle(), "Test preferences");
    EXPECT_EQ(ListEntries(dialog),
              (std::vector<CString>{CString("Page Type & Printing"), CString("Units & zoom"), CString("Systems")}));
    QStackedWidget* pStack = dialog.Form().stackPages;
    // One widget for each declared page, with or without a form, so that a list row and the stack
    // index of its page are the same number.
    ASSERT_EQ(pStack->count(), 3);
    EXPECT_EQ(pStack->widget(1), dialog.PageWidget());
    // Pages without a prepared form are empty.
    EXPECT_TRUE(pStack->widget(0)->findChildren<QWidget*>().isEmpty());
    EXPECT_TRUE(pStack->widget(2)->findChildren<QWidget*>().isEmpty());

    EXPECT_EQ(pStack->currentIndex(), 0);
    EXPECT_EQ(dialog.Form().labelTitle->text(), "Page Type & Printing");
    // Selecting a row has to move the stack and the title along with it; neither is set by the
    // test.
    dialog.Form().listPages->setCurrentRow(1);
    EXPECT_EQ(pStack->currentIndex(), 1);
    EXPECT_EQ(dialog.Form().labelTitle->text(), "Units & zoom");
}

TEST_F(PropertyPagesTest, InitialPageIsTheOneWhoseTitleMatches)
{
    struct Case {
        int nInitialPage;
        int nRow;
    };
    // The initial page is given as a title id, not as an index: 53002 leads to row 2. The values
    // -1, 0 and 50001 match no title and fall back to the first row.
    const Case cases[] = {{-1, 0}, {0, 0}, {int(kTitleUnits), 1}, {int(kTitleSystems), 2}, {int(kTitleColours), 0}};
    TestOwner owner;
    for (const Case& c : cases) {
        // A new dialog binds the same set in each pass; the one before has been destroyed at the
        // end of its pass.
        CTestPropertiesDialog dialog(owner.Set(), FALSE, c.nInitialPage);
        ASSERT_TRUE(dialog.Create(kPropertyPagesIdd));
        EXPECT_EQ(dialog.Form().listPages->currentRow(), c.nRow) << c.nInitialPage;
        EXPECT_EQ(dialog.Form().stackPages->currentIndex(), c.nRow) << c.nInitialPage;
        EXPECT_EQ(dialog.Form().labelTitle->text(), dialog.Form().listPages->item(c.nRow)->text());
    }
}

// A list and a stack outside a dialog: a stack that brings a page of its own
// keeps it behind the filled pages, and a widget prepared for a title that two
// pages share serves only the first of them.
TEST_F(PropertyPagesTest, FillPagesKeepsRowsAndPagesAligned)
{
    CPropertySet set(FALSE);
    for (StringId title : {kTitleSystems, kTitleUnits, kTitleSystems})
        set.AddPage(title);

    QWidget host;
    auto* pListWidget = new QListWidget(&host);
    CWnd::SetControlID(pListWidget, CPropertyPagesDialog::kIdPageList, 0);
    auto* pStack = new QStackedWidget(&host);
    auto* pPlaceholder = new QWidget;
    // Added before the filling, so it starts at index 0 and has to be pushed back to index 3 by
    // the three pages.
    pStack->addWidget(pPlaceholder);
    auto* pSystems = new QWidget;
    CWnd window;
    // The list is looked up by id through a window, so the plain host widget is attached to one
    // first.
    ASSERT_TRUE(window.Attach(&host));
    auto* pList = dynamic_cast<CListBox*>(window.GetDlgItem(CPropertyPagesDialog::kIdPageList));
    ASSERT_NE(pList, nullptr);

    set.FillPages(pList, pStack, {{kTitleSystems, pSystems}});
    ASSERT_EQ(pList->GetCount(), 3);
    ASSERT_EQ(pStack->count(), 4);
    EXPECT_EQ(pStack->widget(0), pSystems);
    // Row 2 has the title Systems too, but a widget can stand at one place in a stack only. The
    // second page therefore gets a widget of its own, and the placeholder must not be taken for
    // it.
    EXPECT_NE(pStack->widget(1), pSystems);
    EXPECT_NE(pStack->widget(2), pSystems);
    EXPECT_NE(pStack->widget(2), pPlaceholder);
    EXPECT_EQ(pStack->widget(3), pPlaceholder);
    // The child windows made by GetDlgItem are cleared away while the window still has its handle.
    // Detach then separates it from host, a local widget that deletes its Qt children itself.
    window.DestroyChildWindows();
    window.Detach();
}

TEST_F(PropertyPagesTest, BindingConfiguresTheDeclaredControls)
{
    TestOwner owner;
    CTestPropertiesDialog dialog(owner.Set(), FALSE, -1);
    ASSERT_TRUE(dialog.Create(kPropertyPagesIdd));
    Ui::PropertyPagesTestPage& page = dialog.Page();

    // The edit's spin button: range and buddy.
    EXPECT_EQ(page.spinBars->minimum(), 1);
    EXPECT_EQ(page.spinBars->maximum(), 16);
    // Bound controls stand in the order edit, spin button, and the checks by index below rely on
    // it.
    const auto& barsControls = owner.Set().FindItem(kBars)->GetBoundControls();
    ASSERT_EQ(barsControls.size(), 2u);
    EXPECT_EQ(barsControls[0]->GetSafeHwnd(), page.editBars);
    auto* pBarsSpin = dynamic_cast<CSpinButtonCtrl*>(barsControls[1]);
    ASSERT_NE(pBarsSpin, nullptr);
    EXPECT_EQ(pBarsSpin->GetSafeHwnd(), page.spinBars);
    // The buddy is the same window object that is bound for the edit, not a second one for the
    // same widget.
    EXPECT_EQ(pBarsSpin->GetBuddy(), barsControls[0]);

    // A maximum beyond 16 bits stays what was declared.
    EXPECT_EQ(page.spinZoom->minimum(), 25);
    EXPECT_EQ(page.spinZoom->maximum(), 40000);
    ASSERT_EQ(page.comboDevice->count(), 2);
    EXPECT_EQ(page.comboDevice->itemText(0), "Synthesizer");
    EXPECT_EQ(page.comboDevice->itemText(1), "MIDI port");
    EXPECT_EQ(page.sliderVolume->minimum(), 0);
    EXPECT_EQ(page.sliderVolume->maximum(), 127);
    // One property is bound to three windows here, one for each radio button.
    EXPECT_EQ(owner.Set().FindItem(kSwing)->GetBoundControls().size(), 3u);

    // The swatch has no window class of its own yet and the decorative
    // button names no control: only the Change button is bound. Controls of
    // pages without a form are not found.
    const auto& colourControls = owner.Set().FindItem(kColour)->GetBoundControls();
    ASSERT_EQ(colourControls.size(), 1u);
    EXPECT_EQ(colourControls[0]->GetSafeHwnd(), page.buttonColour);
    EXPECT_TRUE(owner.Set().FindItem(kElsewhere)->GetBoundControls().empty());
    // Neither has the real spin control a window class of its own.
    EXPECT_TRUE(owner.Set().FindItem(kScale)->GetBoundControls().empty());
}

// Once the real spin control has a window class, its range is set.
TEST_F(PropertyPagesTest, RealSpinControlGetsItsRange)
{
    // Registers a window class for real spin controls and puts the previous factory back on
    // leaving the test, even when an assertion returns early. Left in place, it would break the
    // binding test, which expects no bound control for this property. Declared first, it is
    // destroyed after the dialog.
    struct WrapperGuard {
        ControlWrapperFactory pfnPrevious = AfxRegisterControlWrapper(kKindDoubleSpin, [] { return new CWnd; });
        ~WrapperGuard() { AfxRegisterControlWrapper(kKindDoubleSpin, pfnPrevious); }
    } guard;
    TestOwner owner;
    // Copies the values into the edit values; Create shows the latter, and the 1.5 checked below
    // comes from there.
    owner.Set().ExchangeAll(FALSE);
    CTestPropertiesDialog dialog(owner.Set(), FALSE, -1);
    ASSERT_TRUE(dialog.Create(kPropertyPagesIdd));
    EXPECT_DOUBLE_EQ(dialog.Page().spinScale->minimum(), 0.5);
    EXPECT_DOUBLE_EQ(dialog.Page().spinScale->maximum(), 4.0);
    EXPECT_DOUBLE_EQ(dialog.Page().spinScale->value(), 1.5);
    EXPECT_EQ(owner.Set().FindItem(kScale)->GetBoundControls().size(), 1u);
}

TEST_F(PropertyPagesTest, RadioButtonsAreNumberedInBindingOrder)
{
    TestOwner owner;
    // The valid positions are 0 to 2, so loading 7 into the group leaves the three buttons
    // unchecked.
    owner.SetLocalInt(kSwing, 7); // no button stands for it
    owner.Set().ExchangeAll(FALSE);
    CTestPropertiesDialog dialog(owner.Set(), FALSE, -1);
    ASSERT_TRUE(dialog.Create(kPropertyPagesIdd));
    Ui::PropertyPagesTestPage& page = dialog.Page();
    CPropertyItem& swing = *owner.Set().FindItem(kSwing);
    EXPECT_EQ(dialog.GetDlgItem(302)->GetSafeHwnd(), page.radioShuffle);

    EXPECT_FALSE(page.radioStraight->isChecked() || page.radioSwing->isChecked() || page.radioShuffle->isChecked());
    // The answer for an unchecked group is one past the last position, not -1 as with
    // GetCheckedRadioIndex.
    EXPECT_EQ(swing.GetRadio(), 3) << "none checked: the count of the radio buttons";

    swing.SetRadio(2);
    // Choosing a position also has to clear the other buttons, so the unchecked ones are tested
    // along with the checked one.
    EXPECT_FALSE(page.radioStraight->isChecked());
    EXPECT_FALSE(page.radioSwing->isChecked());
    EXPECT_TRUE(page.radioShuffle->isChecked());
    EXPECT_EQ(swing.GetRadio(), 2);
    swing.SetRadio(0);
    EXPECT_TRUE(page.radioStraight->isChecked());
    EXPECT_FALSE(page.radioShuffle->isChecked());
    EXPECT_EQ(swing.GetRadio(), 0);
}

TEST_F(PropertyPagesTest, OkAppliesTheControlsAndCancelDiscardsThem)
{
    for (const bool bOk : {true, false}) {
        SCOPED_TRACE(bOk ? "OK" : "Cancel");
        // The OK pass saves 9 and "Sonata"; without this the Cancel pass would begin with them in
        // the store.
        Store().Clear();
        TestOwner owner;
        // These values differ from the defaults 4 and 0, so seeing them in the dialog shows that
        // it starts from the current values. As the set saves by itself, the 6 is in the store
        // from here on.
        owner.SetLocalInt(kBars, 6);
        owner.SetLocalInt(kSwing, 1);
        owner.SetLocalInt(kDevice, 1);
        auto pDialog = InstallTestDialog();
        // Queued first and run from inside RunPropertiesDialog below, which does not return before
        // the click on OK or Cancel at the end of the callback.
        PropertyPagesWhileRunning([pDialog] { return *pDialog; }, [bOk](CTestPropertiesDialog& d) {
            Ui::PropertyPagesTestPage& page = d.Page();
            // The edit values are on show.
            EXPECT_TRUE(page.checkGrid->isChecked());
            EXPECT_EQ(page.editBars->text(), "6");
            EXPECT_EQ(page.spinBars->value(), 6);
            EXPECT_EQ(page.editTitle->text(), "Untitled");
            EXPECT_EQ(page.spinZoom->value(), 100);
            EXPECT_TRUE(page.radioSwing->isChecked());
            EXPECT_EQ(page.comboDevice->currentIndex(), 1);
            EXPECT_EQ(page.sliderVolume->value(), 80);

            page.checkGrid->setChecked(false);
            // The text alone is changed, since saving reads the edit and not the spin button.
            page.editBars->setText("9");
            page.editTitle->setText("Sonata");
            page.spinZoom->setValue(150);
            page.radioShuffle->setChecked(true);
            page.comboDevice->setCurrentIndex(0);
            page.sliderVolume->setValue(64);
            PropertyPagesBoxButton(d, bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        EXPECT_EQ(owner.RunPropertiesDialog(nullptr, FALSE, -1), bOk ? IDOK : IDCANCEL);

        if (bOk) {
            EXPECT_FALSE(owner.GetLocalBool(kGrid));
            EXPECT_EQ(owner.GetLocalInt(kBars), 9);
            EXPECT_EQ(owner.GetLocalString(kTitle), CString("Sonata"));
            EXPECT_EQ(owner.GetLocalInt(kZoom), 150);
            EXPECT_EQ(owner.GetLocalInt(kSwing), 2);
            EXPECT_EQ(owner.GetLocalInt(kDevice), 0);
            EXPECT_EQ(owner.GetLocalInt(kVolume), 64);
            // An auto-saving set saves what was applied.
            EXPECT_EQ(Store().GetInt("Settings", "d2", -1), 9);
            // An entry is named after its property id in hexadecimal: 210 is d2 and 220 is dc.
            EXPECT_EQ(Store().GetString("Settings", "dc", ""), CString("Sonata"));
        } else {
            EXPECT_TRUE(owner.GetLocalBool(kGrid));
            EXPECT_EQ(owner.GetLocalInt(kBars), 6);
            EXPECT_EQ(owner.GetLocalString(kTitle), CString("Untitled"));
            EXPECT_EQ(owner.GetLocalInt(kSwing), 1);
            // The 6 was saved when the test set it, before the dialog opened; Cancel leaves that
            // entry as it was.
            EXPECT_EQ(Store().GetInt("Settings", "d2", -1), 6);
        }
        // The dialog let go of its controls when it closed.
        for (const auto& [id, pItem] : owner.Set().GetItems())
            EXPECT_TRUE(pItem->GetBoundControls().empty()) << id;
    }
}

TEST_F(PropertyPagesTest, OkWithAnInvalidEntryKeepsTheDialogOpenAndAppliesNothing)
{
    TestOwner owner(FALSE);
    auto pDialog = InstallTestDialog();
    PropertyPagesWhileRunning([pDialog] { return *pDialog; }, [](CTestPropertiesDialog& d) {
        // A valid change beside the invalid one: it must not be applied on its own when the other
        // entry is refused.
        d.Page().editTitle->setText("Sonata");
        d.Page().editBars->setText("many");
        // Has to be in place before the click, because the message box is modal and the click does
        // not return until it is closed.
        testing::ModalBoxDriver box(QMessageBox::Ok);
        PropertyPagesBoxButton(d, QDialogButtonBox::Ok)->click();
        EXPECT_TRUE(box.m_bShown);
        EXPECT_TRUE(d.GetDialogWidget()->isVisible());
        // Closes the dialog that stayed open, so that the modal loop ends and the helper does not
        // report it.
        PropertyPagesBoxButton(d, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(owner.RunPropertiesDialog(nullptr, FALSE, -1), IDCANCEL);
    EXPECT_EQ(owner.GetLocalString(kTitle), CString("Untitled"));
    EXPECT_EQ(owner.GetLocalInt(kBars), 4);
}

TEST_F(PropertyPagesTest, DefaultsResetTheEditValuesAndReloadStoredOnesWhenAsked)
{
    for (const BOOL bReload : {FALSE, TRUE}) {
        SCOPED_TRACE(bReload ? "reload" : "defaults only");
        TestOwner owner(FALSE);
        // Three numbers tell the sources apart: 12 in the store, 6 as the current value and 4 as
        // the default. The set does not save by itself, so setting 6 leaves the 12 alone, and the
        // owner was built before the 12 was written.
        Store().WriteInt("Settings", "d2", 12); // bars, as the application keeps them
        owner.SetLocalInt(kBars, 6);
        owner.SetLocalDword(kColour, kPropertyPagesRed);
        owner.Set().ExchangeAll(FALSE);
        CTestPropertiesDialog dialog(owner.Set(), bReload, -1);
        ASSERT_TRUE(dialog.Create(kPropertyPagesIdd));
        EXPECT_EQ(dialog.Page().editBars->text(), "6");
        EXPECT_EQ(dialog.SwatchColour(), kPropertyPagesRed);

        PropertyPagesBoxButton(dialog, QDialogButtonBox::RestoreDefaults)->click();
        // Without reloading, the default 4 is shown; with it, the stored 12 takes the place of the
        // default.
        EXPECT_EQ(dialog.Page().editBars->text(), bReload ? "12" : "4");
        EXPECT_EQ(dialog.Page().spinBars->value(), bReload ? 12 : 4);
        // The store holds no colour, so the default blue comes back in both passes.
        EXPECT_EQ(dialog.SwatchColour(), kPropertyPagesBlue);
        EXPECT_EQ(owner.GetLocalInt(kBars), 6) << "nothing is applied before OK";
        // Removes the 12, so that the owner of the next pass is not registered with it in the
        // store.
        Store().Clear();
    }
}

TEST_F(PropertyPagesTest, OnlyDependentDeclarationsReachTheDialog)
{
    TestOwner owner;
    owner.SetLocalDword(kColour, kPropertyPagesRed);
    owner.Set().ExchangeAll(FALSE);
    CTestPropertiesDialog dialog(owner.Set(), FALSE, -1);
    ASSERT_TRUE(dialog.Create(kPropertyPagesIdd));
    // The decorative button's id 0xFFFF has the dependent bit as well.
    EXPECT_EQ(dialog.m_dependentIds, std::vector<int>{int(kColour) + 0x4000});
    EXPECT_EQ(dialog.SwatchColour(), kPropertyPagesRed);

    // The edit value is changed from code, not through the dialog, so the set is asked explicitly
    // to pass it on to the swatch.
    owner.ItemOf<CPropertyItem_dword>(kColour).SetEditValue(int(kPropertyPagesBlue));
    owner.Set().UpdateDependents(dialog);
    EXPECT_EQ(dialog.SwatchColour(), kPropertyPagesBlue);
}

TEST_F(PropertyPagesTest, ReleasingForgetsBoundControlsAndDeletesOwnedWindows)
{
    // Counts destructor runs, which shows that the windows were deleted and not just dropped from
    // the list.
    struct CTrackedWnd : CWnd {
        explicit CTrackedWnd(int* pDeleted) : m_pDeleted(pDeleted) {}
        ~CTrackedWnd() override { ++*m_pDeleted; }
        int* m_pDeleted;
    };
    TestOwner owner;
    CPropertySet& set = owner.Set();
    CPropertyItem* pLoose = set.FindItem(kLoose);
    // An item without a group would be missed by a release that walks through pages and groups, so
    // the test makes sure that it has one.
    ASSERT_EQ(pLoose->GetGroup(), nullptr);

    int nDeleted = 0;
    PropertyGroup& group = *set.GetPages().at(1)->m_groups.begin()->second;
    // The group deletes these windows when the bindings are released, so they have to come from
    // new.
    group.m_ownedWindows = {new CTrackedWnd(&nDeleted), new CTrackedWnd(&nDeleted)};
    {
        CTestPropertiesDialog dialog(set, FALSE, -1);
        ASSERT_TRUE(dialog.Create(kPropertyPagesIdd));
        CWnd stray;
        // A window on the stack: releasing must forget the pointer and not delete the object. It
        // is destroyed before the dialog, so DestroyWindow has to drop the pointer first.
        pLoose->GetBoundControls().push_back(&stray);
        EXPECT_FALSE(set.FindItem(kGrid)->GetBoundControls().empty());
        dialog.DestroyWindow();
        for (const auto& [id, pItem] : set.GetItems())
            EXPECT_TRUE(pItem->GetBoundControls().empty()) << id;
        EXPECT_EQ(nDeleted, 2);
        EXPECT_TRUE(group.m_ownedWindows.empty());
    }
    // The dialog has released the bindings already, so a second call must find nothing and delete
    // no window twice.
    set.ReleaseBindings(); // again: nothing left to release
    EXPECT_EQ(nDeleted, 2);
}

} // namespace qv
