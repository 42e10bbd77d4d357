// A MIDI file opened as it is, in the overview or the event list, tells once
// how it becomes a score ("Convert MIDI to ROZ information"), with the box
// "Got it! Never show this dialog again" ticked; left ticked it never comes
// again, unticked it does. A score's MIDI windows never show it.
#include "AppTestSupport.h"

#include "Ids/PropertyIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/ApplicationProperty.h"
#include "UI/MidiViews/MidiNewView.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <string>
#include <utility>

namespace qv {
namespace {

using qv::testing::RunPostedTasks;
using qv::testing::TheApp;

// Answers every notice that shows: notes its caption, text and whether its
// box came ticked, then leaves the box as asked and presses OK.
class NoticeAnswer {
public:
    // Polls for the notice while it lives, so it must be created before the document is opened.
    // The notice is modal and holds up the code that showed it; only a timer gets a turn to answer
    // it.
    explicit NoticeAnswer(bool bLeaveTicked, QString strShot = "MidiFileNotice") : m_strShot(std::move(strShot))
    {
        // The lambda holds a bare this. That works because m_timer is a member: it is destroyed
        // with the object, and no tick can come afterwards.
        QObject::connect(&m_timer, &QTimer::timeout, [this, bLeaveTicked] {
            auto* pBox = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Most ticks find no modal window, and a different dialog may be up; both are left
            // alone. qobject_cast passes a null through as null.
            if (pBox == nullptr || !pBox->isVisible() || pBox->objectName() != "CCheckedMessageBox")
                return;
            // The picture is taken of the first notice alone, before the box is changed, so a
            // second one would not overwrite it. The count rises on each tick that finds the
            // notice visible, which equals the number of notices as long as OK closes it.
            if (++m_nShown == 1) {
                const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
                QDir().mkpath(strFolder);
                pBox->grab().save(strFolder + "/" + m_strShot + ".png");
            }
            m_strCaption = pBox->windowTitle();
            m_strText = pBox->findChild<QLabel*>("label2")->text();
            auto* pCheck = pBox->findChild<QCheckBox*>("checkBox1");
            m_strCheck = pCheck->text();
            // Read before setChecked below, or it would report the test's own choice instead of
            // the state the notice came with.
            m_bCameTicked = pCheck->isChecked();
            pCheck->setChecked(bLeaveTicked);
            // If no visible button read "OK", the notice would stay open and the next tick would
            // count it again.
            for (QPushButton* pButton : pBox->findChildren<QPushButton*>())
                if (pButton->isVisible() && pButton->text() == "OK")
                    pButton->click();
        });
        m_timer.start(5);
    }

    // File name without folder or extension: "MidiFileNotice" is saved as
    // artefacts/MidiFileNotice.png.
    QString m_strShot;
    QTimer m_timer;
    int m_nShown = 0;
    QString m_strCaption, m_strText, m_strCheck;
    bool m_bCameTicked = false;
};

class MidiFileNoticeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The tests leave the property false when the box stays ticked, so it is switched on again
        // for whatever runs next.
        SetApplicationBoolProperty(PROP_MIDI_FILE_NOTICE, true);
        TheApp().CloseAllDocuments(FALSE);
        RunPostedTasks();
    }

    // Returns null if the file did not open or gave another kind of document, so callers assert on
    // it first.
    static CQuavermill4Doc* OpenMidiFile()
    {
        const std::string path = std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid";
        auto* pDocument = dynamic_cast<CQuavermill4Doc*>(TheApp().OpenDocumentFile(path.c_str()));
        RunPostedTasks();
        return pDocument;
    }
};

TEST_F(MidiFileNoticeTest, AMidiFilesWindowTellsHowItBecomesAScoreUntilTheBoxIsLeftTicked)
{
    SetApplicationBoolProperty(PROP_MIDI_FILE_NOTICE, true);
    {
        // The block ends this answerer before the second round makes its own; two live timers
        // would compete for the same notice, one unticking and one ticking.
        NoticeAnswer answer(false);
        CQuavermill4Doc* pDocument = OpenMidiFile();
        ASSERT_NE(pDocument, nullptr);
        ASSERT_FALSE(pDocument->OwnsScore());
        pDocument->OpenChosenMidiView(CMidiNewView::kEventList, pDocument->GetMidi()->GetPart(0)->GetTrack(1));
        RunPostedTasks();
        EXPECT_EQ(answer.m_nShown, 1) << "the event list's window; the piano roll's shows none";
        EXPECT_EQ(answer.m_strCaption, QString("Convert MIDI to ROZ information"));
        EXPECT_EQ(answer.m_strText, QString("Convert MIDI data to a Quavermill document.\nOr select EDIT > Convert MIDI to ROZ"));
        EXPECT_EQ(answer.m_strCheck, QString("Got it! Never show this dialog again"));
        EXPECT_TRUE(answer.m_bCameTicked);
        // The fallback passed in is the opposite of the expected value, here and in the second
        // round, so a property that is not stored cannot pass by accident.
        EXPECT_TRUE(ApplicationBoolProperty(PROP_MIDI_FILE_NOTICE, false)) << "unticked: it comes again";
    }
    // The first round's document goes, so that the second round opens the file afresh.
    TheApp().CloseAllDocuments(FALSE);
    RunPostedTasks();
    {
        NoticeAnswer answer(true);
        CQuavermill4Doc* pDocument = OpenMidiFile();
        ASSERT_NE(pDocument, nullptr);
        pDocument->OpenChosenMidiView(CMidiNewView::kEventList, pDocument->GetMidi()->GetPart(0)->GetTrack(1));
        RunPostedTasks();
        EXPECT_EQ(answer.m_nShown, 1) << "shown again, then ticked away";
        EXPECT_FALSE(ApplicationBoolProperty(PROP_MIDI_FILE_NOTICE, true));
    }
}

TEST_F(MidiFileNoticeTest, AScoresMidiWindowsNeverShowIt)
{
    SetApplicationBoolProperty(PROP_MIDI_FILE_NOTICE, true);
    // Would answer a notice if one came, so a failure shows up as a count instead of a test that
    // hangs.
    NoticeAnswer answer(true);
    const std::string path = std::string(QV_SHARED_DATA_DIR) + "/musicxml-suite/01a-Pitches-Pitches.xml";
    auto* pDocument = dynamic_cast<CQuavermill4Doc*>(TheApp().OpenDocumentFile(path.c_str()));
    ASSERT_NE(pDocument, nullptr);
    pDocument->OpenChosenMidiView(CMidiNewView::kEventList, pDocument->GetMidi()->GetPart(0)->GetTrack(1));
    pDocument->OpenChosenMidiView(CMidiNewView::kOverview, nullptr);
    RunPostedTasks();
    // Checked only after the posted tasks have run, since a notice shown from one of them would
    // otherwise be missed.
    EXPECT_EQ(answer.m_nShown, 0);
}

TEST_F(MidiFileNoticeTest, TheNoticeSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    // Installed before the file is opened, because the notice takes its texts when it is built. It
    // is removed again at the end, before the local translator goes out of scope.
    QCoreApplication::installTranslator(&translator);
    SetApplicationBoolProperty(PROP_MIDI_FILE_NOTICE, true);
    {
        NoticeAnswer answer(true, "MidiFileNotice_de");
        CQuavermill4Doc* pDocument = OpenMidiFile();
        ASSERT_NE(pDocument, nullptr);
        pDocument->OpenChosenMidiView(CMidiNewView::kEventList, pDocument->GetMidi()->GetPart(0)->GetTrack(1));
        RunPostedTasks();
        EXPECT_EQ(answer.m_nShown, 1);
        EXPECT_EQ(answer.m_strCaption, QString("Hinweis zum Umwandeln von MIDI in ROZ"));
        EXPECT_EQ(answer.m_strCheck, QString("Verstanden! Diesen Hinweis nie wieder zeigen"));
    }
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
