// The VST device's page of the playback set-up on its own: the known
// plug-ins listed, the one in use highlighted; an added library listed by
// its instrument's name and highlighted, or refused with the message; Save
// making the highlighted instrument the top of the in-use list, which the
// host loads; Remove and Reset.
#include "MIDI/NativeSounds/Vst/VstPluginsManageWidget.h"

#include "Ids/PropertyIds.h"
#include "MIDI/NativeSounds/Vst/VstHost.h"
#include "MIDI/NativeSounds/Vst/VstPlugin.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"

#include "Mac/MacMFC/ModalBoxDriver.h"

#include "VstTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <string>
#include <vector>

namespace qv {
namespace {

class VstPluginsManageWidgetTest : public ::testing::Test, public IPropertiesOwner {
protected:
    void SetUp() override
    {
        CreateOwnerSet(FALSE);
        RegisterString(PROP_VST_PLUGINS_IN_USE, TRUE, CString(), FALSE);
        RegisterString(PROP_VST_PLUGINS_KNOWN, TRUE, CString(), FALSE);
        m_pPrevious = GetAppPointerSlot();
        GetAppPointerSlot() = this;
        m_previousRunner = QVQtFileDialog::SetRunner([this](FileDialogRequest& request) {
            m_filters.push_back(request.filter);
            return m_strChosen.isEmpty() ? QStringList() : QStringList{m_strChosen};
        });
        vsttest::LogLines().clear();
        logging::SetLogMessageHandler(&vsttest::CaptureLog);
    }
    void TearDown() override
    {
        logging::SetLogMessageHandler(nullptr);
        QVQtFileDialog::SetRunner(m_previousRunner);
        GetAppPointerSlot() = m_pPrevious;
    }
    // The page loaded from the two properties.
    CVstPluginsManageWidget& Open(const char* pszKnown, const char* pszInUse)
    {
        SetString(PROP_VST_PLUGINS_KNOWN, CString(pszKnown));
        SetString(PROP_VST_PLUGINS_IN_USE, CString(pszInUse));
        m_pPage = std::make_unique<CVstPluginsManageWidget>();
        m_pPage->Load();
        m_pPage->show();
        QCoreApplication::processEvents();
        return *m_pPage;
    }
    QListView* List() const { return m_pPage->findChild<QListView*>("listViewLibrary"); }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < List()->model()->rowCount(); ++i)
            names.push_back(List()->model()->index(i, 0).data().toString());
        return names;
    }
    QString Current() const { return List()->currentIndex().data().toString(); }
    void Highlight(const char* pszName) const
    {
        const QStringList names = Names();
        List()->setCurrentIndex(List()->model()->index(int(names.indexOf(pszName)), 0));
    }
    // Clicks the button and answers the message box it opens; its text, or
    // empty when none opened.
    QString Click(const char* pszButton) const
    {
        qv::testing::ModalBoxDriver box(QMessageBox::Ok);
        m_pPage->findChild<QPushButton*>(pszButton)->click();
        return box.m_strText;
    }
    std::string Stored(PropertyId nId) const { return GetString(nId).ToStdString(); }

    IPropertiesOwner* m_pPrevious = nullptr;
    FileDialogRunner m_previousRunner;
    QString m_strChosen;
    std::vector<QString> m_filters;
    std::unique_ptr<CVstPluginsManageWidget> m_pPage;
};

TEST_F(VstPluginsManageWidgetTest, AnAddedInstrumentIsHighlightedAndSaveMakesItTheOneThatPlays)
{
    const std::string strSine = vsttest::TestPluginPath("Sine");
    Open("Organ|/vst/organ.so|2", "Organ|/vst/organ.so|3");
    EXPECT_EQ(Names(), QStringList{"Organ"});
    EXPECT_EQ(Current(), "Organ") << "the plug-in in use";

    m_strChosen = QString::fromStdString(strSine);
    EXPECT_EQ(Click("btnAdd"), "");
    ASSERT_EQ(m_filters.size(), 1u);
    EXPECT_EQ(m_filters[0], "VST plugins (*.so)");
    EXPECT_EQ(Names(), (QStringList{"Organ", "Quavermill Test Sine"}));
    EXPECT_EQ(Current(), "Quavermill Test Sine");
    // An effect, a file that is no plug-in and a name already listed are
    // refused with the message; nothing is listed twice.
    for (const char* pszRefused : {"Effect", "Missing", "Sine"}) {
        SCOPED_TRACE(pszRefused);
        m_strChosen = QString::fromStdString(vsttest::TestPluginPath(pszRefused));
        EXPECT_EQ(Click("btnAdd"), "Your selection wasn\u2019t added. Only valid VST instrument plug-ins are accepted.");
        EXPECT_EQ(Names(), (QStringList{"Organ", "Quavermill Test Sine"}));
    }
    // A cancelled choice changes nothing.
    m_strChosen.clear();
    EXPECT_EQ(Click("btnAdd"), "");
    EXPECT_EQ(Stored(PROP_VST_PLUGINS_IN_USE), "Organ|/vst/organ.so|3") << "nothing stored before Save";

    m_pPage->Save();
    EXPECT_EQ(Stored(PROP_VST_PLUGINS_IN_USE), "Quavermill Test Sine|" + strSine + "|3");
    EXPECT_EQ(Stored(PROP_VST_PLUGINS_KNOWN), "Organ|/vst/organ.so|2;Quavermill Test Sine|" + strSine + "|2");
    vsttest::ExpectTheHostPlays("Quavermill Test Sine");
}

TEST_F(VstPluginsManageWidgetTest, SaveTakesTheHighlightedEntryToTheTopOfTheInUseList)
{
    const char* pszKnown = "Echo|/vst/echo.so|0;Harp|/vst/harp.so|2;Organ|/vst/organ.so|2";
    const struct {
        const char* pszInUse;
        const char* pszHighlight;
        const char* pszStored;
        bool bWarned;
    } kCases[] = {
        // Chosen after another one: the other gives up the top.
        {"Harp|/vst/harp.so|3", "Organ", "Organ|/vst/organ.so|3", false},
        // Already in the list below the top: it moves up, else the device
        // would go on playing the harp.
        {"Harp|/vst/harp.so|3;Organ|/vst/organ.so|2", "Organ", "Organ|/vst/organ.so|3", false},
        // An effect joins the list unmarked, with a warning.
        {"Harp|/vst/harp.so|3", "Echo", "Harp|/vst/harp.so|3;Echo|/vst/echo.so|0", true},
        // Nothing highlighted: the list stays.
        {"Harp|/vst/harp.so|3;Organ|/vst/organ.so|2", nullptr, "Harp|/vst/harp.so|3;Organ|/vst/organ.so|2", false},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.pszInUse + std::string(" + ") + (entry.pszHighlight ? entry.pszHighlight : "(none)"));
        vsttest::LogLines().clear();
        Open(pszKnown, entry.pszInUse);
        EXPECT_EQ(Current(), "Harp");
        if (entry.pszHighlight != nullptr)
            Highlight(entry.pszHighlight);
        else
            List()->setCurrentIndex(QModelIndex());
        m_pPage->Save();
        EXPECT_EQ(Stored(PROP_VST_PLUGINS_IN_USE), entry.pszStored);
        EXPECT_EQ(Stored(PROP_VST_PLUGINS_KNOWN), pszKnown);
        const bool bWarned = std::any_of(vsttest::LogLines().begin(), vsttest::LogLines().end(), [](const std::string& strLine) {
            return strLine.find("Adding plugin of type effect is not allowed") != std::string::npos;
        });
        EXPECT_EQ(bWarned, entry.bWarned);
    }
}

TEST_F(VstPluginsManageWidgetTest, RemoveChoosesNothingAndResetPutsBackTheDefaults)
{
    Open("Harp|/vst/harp.so|2;Organ|/vst/organ.so|2", "Harp|/vst/harp.so|3");
    Click("btnRemove");
    EXPECT_EQ(Names(), QStringList{"Organ"});
    EXPECT_FALSE(List()->currentIndex().isValid()) << "the neighbour is not chosen";
    m_pPage->Save();
    EXPECT_EQ(Stored(PROP_VST_PLUGINS_KNOWN), "Organ|/vst/organ.so|2");
    EXPECT_EQ(Stored(PROP_VST_PLUGINS_IN_USE), "Harp|/vst/harp.so|3");
    // No sample player is installed here: the default lists are empty.
    Click("btnReset");
    EXPECT_EQ(Names(), QStringList());
    m_pPage->Save();
    EXPECT_EQ(Stored(PROP_VST_PLUGINS_KNOWN), "");
    EXPECT_EQ(Stored(PROP_VST_PLUGINS_IN_USE), "");
}

} // namespace
} // namespace qv
