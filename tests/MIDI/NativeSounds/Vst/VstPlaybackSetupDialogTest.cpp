// The "VST Playback Setup" dialog: the stored plug-ins listed by name, the
// one that plays on top; a chosen library added by its instrument's name or
// refused with the message when it is no instrument; the list arranged; OK
// storing it in the form the host reads, so that the top entry is the
// plug-in the device loads. The form in German, its screenshot kept.
#include "MIDI/NativeSounds/Vst/VstPlaybackSetupDialog.h"

#include "Ids/PropertyIds.h"
#include "MIDI/NativeSounds/Vst/VstHost.h"
#include "MIDI/NativeSounds/Vst/VstPlugin.h"
#include "MIDI/NativeSounds/Vst/VstPluginsModel.h"

#include "Mac/MacMFC/Dialogs/FileDialog.h"

#include "VstTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace qv {
namespace {

class VstPlaybackSetupDialogTest : public ::testing::Test, public IPropertiesOwner {
protected:
    void SetUp() override
    {
        CreateOwnerSet(FALSE);
        RegisterString(PROP_VST_PLUGINS_IN_USE, TRUE, CString(), FALSE);
        m_pPrevious = GetAppPointerSlot();
        GetAppPointerSlot() = this;
        m_previousRunner = QVQtFileDialog::SetRunner([this](FileDialogRequest& request) {
            m_filters.push_back(request.filter);
            return m_strChosen.isEmpty() ? QStringList() : QStringList{m_strChosen};
        });
    }
    void TearDown() override
    {
        QVQtFileDialog::SetRunner(m_previousRunner);
        GetAppPointerSlot() = m_pPrevious;
    }
    QListWidget* Open(CVstPlaybackSetupDialog& dialog)
    {
        EXPECT_TRUE(dialog.Create(0));
        dialog.GetSafeHwnd()->show();
        QCoreApplication::processEvents();
        return dialog.GetSafeHwnd()->findChild<QListWidget*>("listWidget");
    }
    static QPushButton* Button(CVstPlaybackSetupDialog& dialog, const char* pszName)
    {
        return dialog.GetSafeHwnd()->findChild<QPushButton*>(pszName);
    }
    static QStringList Texts(const QListWidget* pList)
    {
        QStringList texts;
        for (int i = 0; i < pList->count(); ++i)
            texts.push_back(pList->item(i)->text());
        return texts;
    }
    // Clicks the button and answers the message box it opens; its text, or
    // empty when none opened.
    static QString ClickAndReadBox(QPushButton* pButton)
    {
        QString strText;
        // Fires only inside the box's own loop; gone with the click.
        QTimer answer;
        answer.setSingleShot(true);
        QObject::connect(&answer, &QTimer::timeout, [&strText] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                strText = pBox->text();
                pBox->close();
            }
        });
        answer.start(0);
        pButton->click();
        return strText;
    }
    std::string Stored() const { return GetString(PROP_VST_PLUGINS_IN_USE).ToStdString(); }

    IPropertiesOwner* m_pPrevious = nullptr;
    FileDialogRunner m_previousRunner;
    QString m_strChosen;
    std::vector<QString> m_filters;
};

TEST_F(VstPlaybackSetupDialogTest, OkStoresTheListSoThatTheHostPlaysItsTopEntry)
{
    const std::string strSine = vsttest::TestPluginPath("Sine");
    SetString(PROP_VST_PLUGINS_IN_USE, CString("Organ|/vst/organ.so|3;/legacy/bare.so;Harp|/vst/harp.so|2"));
    CVstPlaybackSetupDialog dialog;
    QListWidget* pList = Open(dialog);
    ASSERT_NE(pList, nullptr);
    // The stored default on top; a bare path from an older version is kept.
    EXPECT_EQ(Texts(pList), (QStringList{"Organ", "Harp", "/legacy/bare.so"}));
    EXPECT_EQ(pList->item(0)->toolTip(), "/vst/organ.so");

    m_strChosen = QString::fromStdString(strSine);
    EXPECT_EQ(ClickAndReadBox(Button(dialog, "btnAdd")), "");
    ASSERT_EQ(m_filters.size(), 1u);
    EXPECT_EQ(m_filters[0], "VST plugins (*.so)");
    EXPECT_EQ(Texts(pList), (QStringList{"Organ", "Harp", "/legacy/bare.so", "Quavermill Test Sine"}));
    // An effect, and a file that is no plug-in, are refused with the message.
    for (const char* pszRefused : {"Effect", "Missing"}) {
        m_strChosen = QString::fromStdString(vsttest::TestPluginPath(pszRefused));
        EXPECT_EQ(ClickAndReadBox(Button(dialog, "btnAdd")),
                  "Your selection wasn\u2019t added. Only valid VST instrument plug-ins are accepted.");
    }
    EXPECT_EQ(pList->count(), 4);
    // A cancelled choice changes nothing.
    m_strChosen.clear();
    Button(dialog, "btnAdd")->click();
    EXPECT_EQ(pList->count(), 4);

    // The sine to the top; Move up there, and Move down on the last row, do
    // nothing.
    ASSERT_EQ(pList->currentRow(), 3);
    for (int i = 0; i < 4; ++i)
        Button(dialog, "btnMoveUp")->click();
    EXPECT_EQ(Texts(pList), (QStringList{"Quavermill Test Sine", "Organ", "Harp", "/legacy/bare.so"}));
    EXPECT_EQ(pList->currentRow(), 0);
    pList->setCurrentRow(3);
    Button(dialog, "btnMoveDown")->click();
    EXPECT_EQ(pList->currentRow(), 3);
    Button(dialog, "btnMoveUp")->click();
    EXPECT_EQ(Texts(pList), (QStringList{"Quavermill Test Sine", "Organ", "/legacy/bare.so", "Harp"}));
    pList->setCurrentRow(3);
    Button(dialog, "btnRemove")->click();
    EXPECT_EQ(Stored(), "Organ|/vst/organ.so|3;/legacy/bare.so;Harp|/vst/harp.so|2") << "stored before OK";

    dialog.OnOK();
    EXPECT_EQ(Stored(), "Quavermill Test Sine|" + strSine + "|3;Organ|/vst/organ.so|2;/legacy/bare.so");
    // The host loads the top entry.
    vsttest::ExpectTheHostPlays("Quavermill Test Sine");
}

TEST_F(VstPlaybackSetupDialogTest, ChangeReplacesTheCurrentEntryAndCancelKeepsTheStoredList)
{
    SetString(PROP_VST_PLUGINS_IN_USE, CString("Organ|/vst/organ.so|3;Harp|/vst/harp.so|2"));
    CVstPlaybackSetupDialog dialog;
    QListWidget* pList = Open(dialog);
    ASSERT_NE(pList, nullptr);
    pList->setCurrentRow(1);
    m_strChosen = QString::fromStdString(vsttest::TestPluginPath("Probe"));
    Button(dialog, "btnChange")->click();
    EXPECT_EQ(Texts(pList),
              (QStringList{"Organ", "Quavermill Probe Instrument, its name running to 63 characters."}));
    EXPECT_EQ(pList->currentRow(), 1);
    dialog.OnCancel();
    EXPECT_EQ(Stored(), "Organ|/vst/organ.so|3;Harp|/vst/harp.so|2");
}

TEST_F(VstPlaybackSetupDialogTest, TheFormSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    SetString(PROP_VST_PLUGINS_IN_USE,
              CString("Konzertflügel|/usr/lib/vst/piano.so|3;Streicher|/usr/lib/vst/strings.so|2"));
    {
        CVstPlaybackSetupDialog dialog;
        QListWidget* pList = Open(dialog);
        ASSERT_NE(pList, nullptr);
        QWidget* pWindow = dialog.GetSafeHwnd();
        EXPECT_EQ(pWindow->windowTitle(), "VST-Wiedergabe einrichten");
        // The form's room for instruments' long names.
        EXPECT_GE(pWindow->width(), 582);
        EXPECT_GE(pWindow->height(), 327);
        const std::pair<const char*, const char*> buttons[] = {
            {"btnAdd", "Hinzufügen"},        {"btnChange", "Ändern"},    {"btnMoveUp", "Nach oben"},
            {"btnMoveDown", "Nach unten"},   {"btnRemove", "Entfernen"}, {"btnDefaultPlugins", "Standard-Plug-ins"},
        };
        for (const auto& [pszName, pszText] : buttons)
            EXPECT_EQ(Button(dialog, pszName)->text(), QString::fromUtf8(pszText)) << pszName;
        EXPECT_EQ(Texts(pList), (QStringList{QString::fromUtf8("Konzertflügel"), "Streicher"}));
        EXPECT_EQ(CVstPluginsModel::RefusedText(),
                  QString::fromUtf8("Ihre Auswahl wurde nicht hinzugefügt. Nur gültige VST-Instrumenten-Plug-ins "
                                    "werden angenommen."));
        const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(strFolder);
        EXPECT_TRUE(pWindow->grab().save(strFolder + "/VstPlaybackSetupDialog.png"));
    }
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
