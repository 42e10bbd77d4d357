// Saving a score as a MIDI file asks whether its articulations go into the
// file (for playback) or stay out (for notation programs), remembers the
// answer as the next default, and stops asking once told not to.
#include "AppTestSupport.h"

#include "Shell/DocumentFormats.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/ApplicationProperty.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <optional>

namespace qv {
namespace {

using qv::testing::TheApp;

constexpr PropertyId kKeepArticulations = 1442;
constexpr PropertyId kAskAboutArticulations = 1443;

// Writes no file: keeps what the document asked the writer for.
class RecordingFormats : public CDocumentFormats {
public:
    bool WriteMidiFile(CQuavermill4Doc*, const char*, int, bool bRemoveArticulations) override
    {
        m_removed = bRemoveArticulations;
        return true;
    }
    std::optional<bool> m_removed;
};

struct Box {
    bool bShown = false;
    QString message;
    QString defaultButton;
};

class MidiSaveArticulationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPrevious = CDocumentFormats::Install(&m_formats);
        m_document.SetScore(new CScore);
    }
    void TearDown() override
    {
        CDocumentFormats::Install(m_pPrevious);
        SetApplicationIntProperty(kKeepArticulations, 1);
        SetApplicationBoolProperty(kAskAboutArticulations, true);
    }

    // Saves as MIDI; when the question shows, ticks the box if asked and
    // presses the button whose caption starts with pszButton.
    Box Save(const char* pszButton, bool bTick, int nType = CQuavermill4Doc::kSaveMidiFormat1)
    {
        Box box;
        auto* pTimer = new QTimer;
        QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, &box, pszButton, bTick] {
            QWidget* pWindow = QApplication::activeModalWidget();
            if (pWindow == nullptr || !pWindow->isVisible() || pWindow->objectName() != "CCheckedMessageBox")
                return;
            pTimer->stop();
            box.bShown = true;
            if (auto* pLabel = pWindow->findChild<QLabel*>("label2"))
                box.message = pLabel->text();
            const QString artefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
            QDir().mkpath(artefacts);
            pWindow->grab().save(artefacts + "/MidiArticulationsQuestion.png");
            if (bTick)
                pWindow->findChild<QCheckBox*>("checkBox1")->setChecked(true);
            QPushButton* pChosen = nullptr;
            for (QPushButton* pButton : pWindow->findChildren<QPushButton*>()) {
                if (!pButton->isVisible())
                    continue;
                if (pButton->isDefault())
                    box.defaultButton = pButton->text();
                if (pButton->text().startsWith(QString::fromUtf8(pszButton)))
                    pChosen = pButton;
            }
            ASSERT_NE(pChosen, nullptr) << pszButton;
            pChosen->click();
        });
        pTimer->start(10);
        const QString path = testing::TestHome() + "/articulations.mid";
        EXPECT_TRUE(m_document.SaveByType(path.toUtf8().constData(), nType, false));
        delete pTimer;
        return box;
    }

    RecordingFormats m_formats;
    CDocumentFormats* m_pPrevious = nullptr;
    CQuavermill4Doc m_document;
};

TEST_F(MidiSaveArticulationsTest, TheAnswerChoosesTheFileAndIsTheNextDefault)
{
    SetApplicationIntProperty(kKeepArticulations, 1);
    SetApplicationBoolProperty(kAskAboutArticulations, true);

    // First time: leaving them in is the default; the user removes them.
    Box box = Save("Remove Articulations", false);
    ASSERT_TRUE(box.bShown);
    EXPECT_TRUE(box.message.startsWith("Articulations such as slurs, staccatos and legatos")) << box.message.toStdString();
    EXPECT_TRUE(box.defaultButton.startsWith("Leave Articulations")) << box.defaultButton.toStdString();
    ASSERT_TRUE(m_formats.m_removed.has_value());
    EXPECT_TRUE(*m_formats.m_removed);
    EXPECT_EQ(ApplicationIntProperty(kKeepArticulations, -1), 0);

    // Next time removing is the default; leaving them in writes them.
    box = Save("Leave Articulations", false, CQuavermill4Doc::kSaveMidiFormat0);
    ASSERT_TRUE(box.bShown);
    EXPECT_TRUE(box.defaultButton.startsWith("Remove Articulations")) << box.defaultButton.toStdString();
    EXPECT_FALSE(*m_formats.m_removed);
    EXPECT_EQ(ApplicationIntProperty(kKeepArticulations, -1), 1);
    EXPECT_TRUE(ApplicationBoolProperty(kAskAboutArticulations, false));
}

TEST_F(MidiSaveArticulationsTest, NotAskingAgainUsesTheLastAnswer)
{
    SetApplicationIntProperty(kKeepArticulations, 1);
    SetApplicationBoolProperty(kAskAboutArticulations, true);

    ASSERT_TRUE(Save("Remove Articulations", true).bShown);
    EXPECT_FALSE(ApplicationBoolProperty(kAskAboutArticulations, false));
    m_formats.m_removed.reset();
    EXPECT_FALSE(Save("Leave Articulations", false).bShown);
    ASSERT_TRUE(m_formats.m_removed.has_value());
    EXPECT_TRUE(*m_formats.m_removed) << "the remembered answer";

    // The caller that keeps articulations (or a MIDI document without a
    // score) is never asked and removes nothing.
    m_formats.m_removed.reset();
    SetApplicationBoolProperty(kAskAboutArticulations, true);
    EXPECT_TRUE(m_document.SaveByType((testing::TestHome() + "/kept.mid").toUtf8().constData(),
                                      CQuavermill4Doc::kSaveMidiFormat1, true));
    EXPECT_FALSE(*m_formats.m_removed);
}

} // namespace
} // namespace qv
