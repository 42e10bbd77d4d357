/*
 * Exercises the DDX and DDV functions on real Qt widgets through CWnd::UpdateData. The fixture
 * builds the controls under one root widget, gives them ids and attaches a window to the root;
 * each test then hands in its exchange as a function, which UpdateData reaches through
 * DoDataExchange. With FALSE the variables are loaded into the controls, with TRUE the controls
 * are read back and validated. A failed validation shows a message box, so tests that expect one
 * need a ModalBoxDriver in place before the exchange starts.
 */
#include "Mac/MacMFC/Controls/ListCtrl.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ModalBoxDriver.h"
#include "SignalCounter.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>

#include <functional>

namespace qv {
namespace {

using testing::ModalBoxDriver;

// kIdOther is given to no widget: it stands for an id that the exchange cannot find.
enum : int {
    kIdEdit = 10,
    kIdLabel,
    kIdGroup,
    kIdCheck,
    kIdRadioFirst,
    kIdCombo,
    kIdSlider,
    kIdScroll,
    kIdTable,
    kIdOther,
};

// A window whose exchange is given by each test.
class CExchangeWindow : public CWnd {
public:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // An empty function is skipped, so UpdateData also works before a test has set an
        // exchange.
        if (m_exchange)
            m_exchange(pDX);
    }
    std::function<void(CDataExchange*)> m_exchange;
};

class DataExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pEdit = new QLineEdit(&m_root);
        m_pLabel = new QLabel(&m_root);
        m_pGroup = new QGroupBox("old title", &m_root);
        m_pCheck = new QCheckBox(&m_root);
        // Needed for the value 2, which DDX_Check maps to the partially checked state.
        m_pCheck->setTristate(true);
        m_pRadioFirst = new QVQtRadioButtonG(&m_root);
        m_pRadioSecond = new QVQtRadioButtonG(&m_root);
        m_pRadioGroup = new QButtonGroup(&m_root);
        m_pRadioGroup->addButton(m_pRadioFirst);
        m_pRadioGroup->addButton(m_pRadioSecond);
        m_pCombo = new QComboBox(&m_root);
        m_pCombo->addItems({"zero", "one", "two"});
        m_pSlider = new QSlider(&m_root);
        m_pSlider->setRange(0, 100);
        m_pScroll = new QScrollBar(&m_root);
        m_pScroll->setRange(0, 100);
        m_pTable = new QTableWidget(0, 2, &m_root);
        CWnd::SetControlID(m_pEdit, kIdEdit, 0);
        CWnd::SetControlID(m_pLabel, kIdLabel, 0);
        CWnd::SetControlID(m_pGroup, kIdGroup, 0);
        CWnd::SetControlID(m_pCheck, kIdCheck, 0);
        // Only the first button of the group has an id. DDX_Radio works on the group this button
        // belongs to and exchanges the position of the checked button, so the second button is
        // value 1 without an id of its own.
        CWnd::SetControlID(m_pRadioFirst, kIdRadioFirst, 0);
        CWnd::SetControlID(m_pCombo, kIdCombo, 0);
        CWnd::SetControlID(m_pSlider, kIdSlider, 0);
        CWnd::SetControlID(m_pScroll, kIdScroll, 0);
        CWnd::SetControlID(m_pTable, kIdTable, 0);
        m_wnd.Attach(&m_root);
    }
    // The root widget is a member of the fixture, which destroys it, so the window lets go of it
    // first.
    void TearDown() override { m_wnd.Detach(); }

    BOOL Exchange(BOOL bSave, std::function<void(CDataExchange*)> exchange)
    {
        // The function stays stored until the next call replaces it. It usually captures a test's
        // local variables by reference, so UpdateData must not run again after those have gone out
        // of scope.
        m_wnd.m_exchange = std::move(exchange);
        return m_wnd.UpdateData(bSave);
    }

    // Saves the edit's text through the exchange; the message shown (empty
    // when none) goes to *pMessage.
    BOOL SaveEdit(const char* pszText, std::function<void(CDataExchange*)> exchange, QString* pMessage)
    {
        m_pEdit->setText(QString::fromUtf8(pszText));
        // Created before the exchange, because the message box opens inside UpdateData and would
        // otherwise wait for a user.
        ModalBoxDriver box(QMessageBox::Ok);
        const BOOL bSaved = Exchange(TRUE, std::move(exchange));
        *pMessage = box.m_bShown ? box.m_strText : QString();
        return bSaved;
    }

    QWidget m_root;
    QLineEdit* m_pEdit = nullptr;
    QLabel* m_pLabel = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QCheckBox* m_pCheck = nullptr;
    QVQtRadioButtonG* m_pRadioFirst = nullptr;
    QVQtRadioButtonG* m_pRadioSecond = nullptr;
    QButtonGroup* m_pRadioGroup = nullptr;
    QComboBox* m_pCombo = nullptr;
    QSlider* m_pSlider = nullptr;
    QScrollBar* m_pScroll = nullptr;
    QTableWidget* m_pTable = nullptr;
    CExchangeWindow m_wnd;
};

TEST_F(DataExchangeTest, IntegerFieldsAcceptDigitsWithinTheirRangeOnly)
{
    struct Case {
        const char* text;
        bool bSigned;
        bool bAccepted;
        long long value;
        const char* message;
    };
    // The limits are those of 32-bit integers: 2147483647 is accepted and one more is rejected,
    // and likewise 4294967295 for the unsigned field. An empty text counts as 0, while a plus
    // sign, a lone minus or a minus between digits is refused.
    const Case cases[] = {
        {"-12", true, true, -12, ""},
        {"", true, true, 0, ""},
        {"2147483647", true, true, 2147483647, ""},
        {"1-2", true, false, 0, "Please enter an integer"},
        {"+5", true, false, 0, "Please enter an integer"},
        {"-", true, false, 0, "Please enter an integer"},
        {"2147483648", true, false, 0, "Please enter an integer"},
        {"-2147483649", true, false, 0, "Please enter an integer"},
        {"4294967295", false, true, 4294967295LL, ""},
        {"-1", false, false, 0, "Please enter an unsigned integer"},
        {"4294967296", false, false, 0, "Please enter an unsigned integer"},
    };
    for (const Case& c : cases) {
        // 99 appears as the value of no case, so a variable that still holds it was not written.
        int nSigned = 99;
        UINT nUnsigned = 99;
        QString message;
        const BOOL bSaved = SaveEdit(c.text,
                                     [&](CDataExchange* pDX) {
                                         if (c.bSigned)
                                             DDX_TextInt(pDX, kIdEdit, nSigned);
                                         else
                                             DDX_TextUInt(pDX, kIdEdit, nUnsigned);
                                     },
                                     &message);
        EXPECT_EQ(bSaved != FALSE, c.bAccepted) << c.text;
        EXPECT_EQ(message, QString(c.message)) << c.text;
        // Both kinds are widened to long long before comparing, so that 4294967295 does not turn
        // into -1.
        const long long nStored = c.bSigned ? (long long)nSigned : (long long)nUnsigned;
        EXPECT_EQ(nStored, c.bAccepted ? c.value : 99) << c.text << ": a rejected text leaves the member alone";
    }
}

TEST_F(DataExchangeTest, RealFieldsShowTwoDecimalsAndAcceptEitherDecimalSeparator)
{
    double value = 3.14159;
    Exchange(FALSE, [&](CDataExchange* pDX) { DDX_TextDouble(pDX, kIdEdit, value); });
    // The separator shown may follow the locale, so both spellings of the rounded 3.14159 pass.
    EXPECT_TRUE(m_pEdit->text() == "3.14" || m_pEdit->text() == "3,14") << m_pEdit->text().toStdString();

    struct Case {
        const char* text;
        bool bAccepted;
        double value;
    };
    // Either separator works, but only one of them once: "1,2.3" has two. Exponents are refused,
    // so "1e3" is not read as 1000.
    const Case cases[] = {
        {"2,5", true, 2.5}, {"2.5", true, 2.5}, {"-0.25", true, -0.25}, {"", true, 0.0},
        {"1e3", false, 0},  {"1,2.3", false, 0}, {"-", false, 0},       {"2-", false, 0},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a rejected text can be seen to leave the 7.0 in place.
        value = 7.0;
        QString message;
        const BOOL bSaved =
            SaveEdit(c.text, [&](CDataExchange* pDX) { DDX_TextDouble(pDX, kIdEdit, value); }, &message);
        EXPECT_EQ(bSaved != FALSE, c.bAccepted) << c.text;
        EXPECT_DOUBLE_EQ(value, c.bAccepted ? c.value : 7.0) << c.text;
        EXPECT_EQ(message, c.bAccepted ? QString() : QString("Please enter an real value")) << c.text;
    }
}

TEST_F(DataExchangeTest, FailedValidationFocusesTheControlLastExchanged)
{
    int nValue = 0;
    // Focus starts on another control, so finding it on the edit afterwards proves that the
    // failure moved it. The root's focusWidget() names the child last given focus, even though the
    // window is never shown.
    m_pLabel->setFocus();
    QString message;
    SaveEdit("x", [&](CDataExchange* pDX) { DDX_TextInt(pDX, kIdEdit, nValue); }, &message);
    EXPECT_EQ(m_root.focusWidget(), m_pEdit);
}

TEST_F(DataExchangeTest, MaxCharsCountsBytesAndRangeCheckOnlyValidatesWhenSaving)
{
    CString text;
    QString message;
    // Ten one-byte characters are exactly at the limit and still pass.
    EXPECT_TRUE(SaveEdit("0123456789",
                         [&](CDataExchange* pDX) {
                             DDX_Text(pDX, kIdEdit, text);
                             DDV_MaxChars(pDX, text, 10);
                         },
                         &message));
    // Five umlauts of two UTF-8 bytes each plus one digit make 11 bytes, over the limit of 10
    // although the text has only 6 characters.
    EXPECT_FALSE(SaveEdit("äöüäö0",
                          [&](CDataExchange* pDX) {
                              DDX_Text(pDX, kIdEdit, text);
                              DDV_MaxChars(pDX, text, 10);
                          },
                          &message));
    EXPECT_EQ(message, "Please enter text shorter than 10 characters");

    // The check looks at the value it is given, not at a control: 5 lies outside 1 to 4 whatever
    // the edit holds.
    EXPECT_FALSE(SaveEdit("", [&](CDataExchange* pDX) { DDV_MinMaxInt(pDX, 5, 1, 4); }, &message));
    EXPECT_EQ(message, "Please enter an integer between 1 and 4.");
    // The same value passes when loading, so a variable outside its range does not stop a window
    // from being filled.
    EXPECT_TRUE(Exchange(FALSE, [&](CDataExchange* pDX) { DDV_MinMaxInt(pDX, 5, 1, 4); }));
}

TEST_F(DataExchangeTest, LoadingWritesControlsWithoutFiringTheirSignals)
{
    testing::SignalCounter<QString> editSpy(m_pEdit, &QLineEdit::textChanged);
    testing::SignalCounter<int> checkSpy(m_pCheck, &QCheckBox::stateChanged);
    testing::SignalCounter<bool> radioSpy(m_pRadioSecond, &QAbstractButton::toggled);
    // The group is an object of its own with its own signal, so keeping the buttons quiet is not
    // enough: the group must be silenced as well.
    testing::SignalCounter<QAbstractButton*, bool> groupSpy(m_pRadioGroup, &QButtonGroup::buttonToggled);
    testing::SignalCounter<int> comboSpy(m_pCombo, &QComboBox::currentIndexChanged);
    testing::SignalCounter<int> sliderSpy(m_pSlider, &QSlider::valueChanged);
    testing::SignalCounter<int> scrollSpy(m_pScroll, &QScrollBar::valueChanged);

    // These values differ from the state the fixture leaves in the controls. Each load is
    // therefore a real change that would fire a signal if it were not held back.
    CString text = "Flute";
    int nCheck = 2;
    int nRadio = 1;
    int nIndex = 2;
    int nSlider = 30;
    int nScroll = 40;
    EXPECT_TRUE(Exchange(FALSE, [&](CDataExchange* pDX) {
        DDX_Text(pDX, kIdEdit, text);
        DDX_Check(pDX, kIdCheck, nCheck);
        DDX_Radio(pDX, kIdRadioFirst, nRadio);
        DDX_CBIndex(pDX, kIdCombo, nIndex);
        DDX_Slider(pDX, kIdSlider, nSlider);
        DDX_Scroll(pDX, kIdScroll, nScroll);
    }));
    EXPECT_EQ(m_pEdit->text(), "Flute");
    EXPECT_EQ(m_pCheck->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(m_pRadioSecond->isChecked());
    EXPECT_EQ(m_pCombo->currentIndex(), 2);
    EXPECT_EQ(m_pSlider->value(), 30);
    EXPECT_EQ(m_pScroll->value(), 40);
    EXPECT_EQ(editSpy.count(), 0);
    EXPECT_EQ(checkSpy.count(), 0);
    EXPECT_EQ(radioSpy.count(), 0);
    EXPECT_EQ(groupSpy.count(), 0);
    EXPECT_EQ(comboSpy.count(), 0);
    EXPECT_EQ(sliderSpy.count(), 0);
    EXPECT_EQ(scrollSpy.count(), 0);
    // The blocking must end with the exchange, or the controls would stay mute for later user
    // input.
    EXPECT_FALSE(m_pEdit->signalsBlocked());

    CString item = "two";
    Exchange(FALSE, [&](CDataExchange* pDX) { DDX_CBString(pDX, kIdCombo, item); });
    EXPECT_EQ(m_pCombo->currentIndex(), 2);
    EXPECT_EQ(comboSpy.count(), 0);
    // This direct change does reach comboSpy, so its count is not checked from here on.
    m_pCombo->setCurrentIndex(0);
    Exchange(TRUE, [&](CDataExchange* pDX) { DDX_CBString(pDX, kIdCombo, item); });
    EXPECT_STREQ(item, "zero");

    // The way back: the controls get new values directly, and saving must replace what the
    // variables held, for example nSlider 30 by 70 and nRadio 1 by 0.
    m_pCombo->setCurrentIndex(1);
    m_pSlider->setValue(70);
    m_pScroll->setValue(80);
    m_pRadioFirst->setChecked(true);
    EXPECT_TRUE(Exchange(TRUE, [&](CDataExchange* pDX) {
        DDX_Radio(pDX, kIdRadioFirst, nRadio);
        DDX_CBIndex(pDX, kIdCombo, nIndex);
        DDX_Slider(pDX, kIdSlider, nSlider);
        DDX_Scroll(pDX, kIdScroll, nScroll);
    }));
    EXPECT_EQ(nRadio, 0);
    EXPECT_EQ(nIndex, 1);
    EXPECT_EQ(nSlider, 70);
    EXPECT_EQ(nScroll, 80);
}

TEST_F(DataExchangeTest, CheckAndRadioValuesOutsideTheirRangeAreHandled)
{
    // 7 is none of the states 0, 1 and 2. Loading then unchecks the box and also writes 0 back, so
    // a load can change the variable as well as the control.
    int nCheck = 7;
    Exchange(FALSE, [&](CDataExchange* pDX) { DDX_Check(pDX, kIdCheck, nCheck); });
    EXPECT_EQ(nCheck, 0);
    EXPECT_EQ(m_pCheck->checkState(), Qt::Unchecked);
    m_pCheck->setCheckState(Qt::PartiallyChecked);
    Exchange(TRUE, [&](CDataExchange* pDX) { DDX_Check(pDX, kIdCheck, nCheck); });
    EXPECT_EQ(nCheck, 2);

    // Starts from a stale 5 to show that saving overwrites it with -1 rather than leaving it
    // alone.
    int nRadio = 5;
    Exchange(TRUE, [&](CDataExchange* pDX) { DDX_Radio(pDX, kIdRadioFirst, nRadio); });
    EXPECT_EQ(nRadio, -1) << "no button of the group is checked";
    m_pRadioSecond->setChecked(true);
    nRadio = -1;
    Exchange(FALSE, [&](CDataExchange* pDX) { DDX_Radio(pDX, kIdRadioFirst, nRadio); });
    EXPECT_TRUE(m_pRadioSecond->isChecked()) << "-1 changes nothing";
}

TEST_F(DataExchangeTest, TextReachesLabelsAndGroupTitlesButOnlyEditsAndLabelsAreRead)
{
    CString title = "Voices";
    CString caption = "Caption";
    Exchange(FALSE, [&](CDataExchange* pDX) {
        DDX_Text(pDX, kIdGroup, title);
        DDX_Text(pDX, kIdLabel, caption);
    });
    EXPECT_EQ(m_pGroup->title(), "Voices");
    EXPECT_EQ(m_pLabel->text(), "Caption");

    // Only the label's new text is picked up by the save. The group title is written but never
    // read, so title keeps "Voices", and an id without a control leaves its variable as it was.
    m_pGroup->setTitle("typed");
    m_pLabel->setText("shown");
    CString unknown = "kept";
    Exchange(TRUE, [&](CDataExchange* pDX) {
        DDX_Text(pDX, kIdGroup, title);
        DDX_Text(pDX, kIdLabel, caption);
        DDX_Text(pDX, kIdOther, unknown);
    });
    EXPECT_STREQ(title, "Voices");
    EXPECT_STREQ(caption, "shown");
    EXPECT_STREQ(unknown, "kept");
}

TEST_F(DataExchangeTest, ControlExchangeAttachesTheWrapperOnEveryExchange)
{
    CListCtrl list;
    // The second round runs with the wrapper already attached to the table, so repeating the
    // exchange must keep the same widget, parent and lookup result.
    for (BOOL bSave : {FALSE, TRUE}) {
        EXPECT_TRUE(Exchange(bSave, [&](CDataExchange* pDX) { DDX_Control(pDX, kIdTable, list); }));
        EXPECT_EQ(list.GetSafeHwnd(), m_pTable);
        EXPECT_EQ(list.GetParent(), &m_wnd);
        EXPECT_EQ(m_wnd.GetDlgItem(kIdTable), &list);
    }
    // Inserting through the wrapper and counting rows on the widget shows that both work on the
    // same table.
    EXPECT_EQ(list.InsertItem(0, "row"), 0);
    EXPECT_EQ(m_pTable->rowCount(), 1);
    // The list is local while the window lives on in the fixture, so the window has to forget it
    // before it is destroyed. Detach then leaves the table to the root widget that owns it.
    m_wnd.RemoveChildWindow(&list);
    list.Detach();
}

} // namespace
} // namespace qv
