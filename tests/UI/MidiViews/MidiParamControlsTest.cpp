// The in-place editors of an event's parameters and the owner of their row:
// a list tells its owner of a committed value after its own handler has
// returned, by the editor's id, and the owner finds the parameter it holds
// under that id, or nothing when the row was closed in between.
#include "MIDI/Midi.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiParam.h"
#include "UI/MidiViews/MidiParamControls.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

namespace qv {
namespace {

constexpr UINT kPitchEditorId = 20804;

// An owner holding one open row, its parameters and editors under the
// editors' ids, as the event list holds the row being edited.
class ParamRowOwner : public IMidiParamOwner {
public:
    explicit ParamRowOwner(CMidiNote* pNote)
    {
        m_params[kPitchEditorId] = std::make_unique<CMidiPitchParam>(pNote->GetPitch(), pNote, 4);
        m_editors[kPitchEditorId].reset(
            CreateMidiParamEditor(m_params[kPitchEditorId].get(), &m_widget, kPitchEditorId, this));
    }

    QObject* GetParamOwnerContext() override { return m_pContext.get(); }
    void OnParamChanged(UINT nEditorId) override
    {
        const auto it = m_params.find(nEditorId);
        if (it == m_params.end()) {
            ++m_nUnknown;
            return;
        }
        m_committed.push_back(static_cast<CMidiPitchParam*>(it->second.get())->GetIntValue());
    }

    QComboBox* PitchList() const
    {
        const auto it = m_editors.find(kPitchEditorId);
        return it != m_editors.end() ? qobject_cast<QComboBox*>(it->second->GetSafeHwnd()) : nullptr;
    }
    CMidiPitchParam* PitchParam() const
    {
        return static_cast<CMidiPitchParam*>(m_params.at(kPitchEditorId).get());
    }
    // The row closes: editors first, then their parameters.
    void CloseRow()
    {
        m_editors.clear();
        m_params.clear();
    }
    void Destroy() { m_pContext.reset(); }

    std::vector<int> m_committed;
    int m_nUnknown = 0;

private:
    QWidget m_widget;
    std::unique_ptr<QObject> m_pContext = std::make_unique<QObject>();
    std::map<UINT, std::unique_ptr<CMidiParam>> m_params;
    std::map<UINT, std::unique_ptr<CWnd>> m_editors;
};

void PressKey(QWidget* pWidget, int nKey)
{
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &press);
}

// The pitch list runs from 127 down: the item of a pitch.
int PitchItem(int nPitch)
{
    return 127 - nPitch;
}

TEST(MidiParamControls, EnterInAListCommitsToTheOwnerAfterTheKeyWasHandled)
{
    CMidiNote note(1, 60, 85);
    ParamRowOwner owner(&note);
    ASSERT_NE(owner.PitchList(), nullptr);
    EXPECT_EQ(owner.PitchList()->currentIndex(), PitchItem(60));

    owner.PitchList()->setCurrentIndex(PitchItem(64));
    PressKey(owner.PitchList(), Qt::Key_Return);
    // Queued: the key's handler has returned before the owner hears of it.
    EXPECT_TRUE(owner.m_committed.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.m_committed, std::vector<int>{64});
    EXPECT_EQ(owner.m_nUnknown, 0);
    // The note itself changes only when the owner applies the row.
    EXPECT_EQ(note.GetPitch(), 60);
}

TEST(MidiParamControls, EscapeInAListGivesTheParameterTheEventsValueAgain)
{
    CMidiNote note(1, 60, 85);
    ParamRowOwner owner(&note);
    owner.PitchList()->setCurrentIndex(PitchItem(67));
    PressKey(owner.PitchList(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.PitchParam()->GetIntValue(), 67);

    PressKey(owner.PitchList(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.PitchParam()->GetIntValue(), 60);
    EXPECT_EQ(owner.m_committed, std::vector<int>{67});
}

// The notice used to carry the parameter itself: a row closed between the
// commit and the notice left the owner reading a freed parameter.
TEST(MidiParamControls, ACommitWhoseRowClosedFirstReachesNoFreedParameter)
{
    CMidiNote note(1, 60, 85);
    ParamRowOwner owner(&note);
    owner.PitchList()->setCurrentIndex(PitchItem(62));
    PressKey(owner.PitchList(), Qt::Key_Return);
    owner.CloseRow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.m_committed.empty());
    EXPECT_EQ(owner.m_nUnknown, 1);

    // An owner that is gone hears nothing at all.
    ParamRowOwner gone(&note);
    gone.PitchList()->setCurrentIndex(PitchItem(62));
    PressKey(gone.PitchList(), Qt::Key_Return);
    gone.Destroy();
    QCoreApplication::processEvents();
    EXPECT_TRUE(gone.m_committed.empty());
    EXPECT_EQ(gone.m_nUnknown, 0);
}

// An editor closed while it has the focus loses it on the way out: it used
// to read and refuse its value then, through its already deleted wrapper,
// and to take the focus back. Closed as a row closes, it reads nothing.
TEST(MidiParamControls, AFocusedEditorClosesWithoutReadingItsValue)
{
    CMidiNote note(1, 60, 85);
    CMidiNumericBoundParam velocity(85, 0, 127, &note, 5);
    QWidget window;
    window.resize(200, 40);
    CWnd* pEditor = CreateMidiParamEditor(&velocity, &window, 20805);
    ASSERT_NE(pEditor, nullptr);
    auto* pLine = qobject_cast<QLineEdit*>(pEditor->GetSafeHwnd());
    ASSERT_NE(pLine, nullptr);
    window.show();
    QApplication::setActiveWindow(&window);
    pLine->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(pLine->hasFocus());
    pLine->setText("x");
    DestroyMidiParamEditor(pEditor);
    QCoreApplication::processEvents();
    EXPECT_EQ(velocity.GetIntValue(), 85);
    EXPECT_TRUE(window.findChildren<QLineEdit*>().isEmpty());
}

// A letter typed into a time is refused on the spot; a time the parameter
// does not take (there is no bar 0) keeps the focus in the edit when the
// user tries to leave it, and a time it takes lets the user go.
TEST(MidiParamControls, AnEditKeepsTheFocusUntilItHoldsAValueItsParameterTakes)
{
    CMidi midi;
    CMidiPart* pPart = midi.InsertNewPart(0);
    auto* pTrack = new CMidiTrack(0, pPart, false);
    pPart->AppendTrack(pTrack);
    for (int i = 0; i < 2; ++i)
        pPart->AppendSystem(true);
    auto* pNote = new CMidiNote(1, 60, 85);
    ASSERT_TRUE(pTrack->MoveEventTo(pNote, 480 + 120, false));
    CMidiTimeParam time(pNote, 2);
    time.Reload();
    const int nTime = time.GetIntValue();
    ASSERT_EQ(nTime, 480 + 120);
    QWidget window;
    window.resize(200, 40);
    QLineEdit other(&window);
    CWnd* pEditor = CreateMidiParamEditor(&time, &window, 20802);
    ASSERT_NE(pEditor, nullptr);
    auto* pLine = qobject_cast<QLineEdit*>(pEditor->GetSafeHwnd());
    ASSERT_NE(pLine, nullptr);
    const QString strShown = pLine->text();
    window.show();
    QApplication::setActiveWindow(&window);
    pLine->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(pLine->hasFocus());

    pLine->selectAll();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(pLine, &letter);
    EXPECT_EQ(pLine->text(), strShown);

    pLine->setText("0:1:0000");
    other.setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pLine->hasFocus()) << "there is no bar 0";
    EXPECT_EQ(time.GetIntValue(), nTime);

    pLine->setText("1:2:0000");
    other.setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.hasFocus());
    EXPECT_EQ(time.GetIntValue(), 120);
    EXPECT_EQ(pNote->GetNominalTime(), nTime) << "the note moves when its row is applied";
    DestroyMidiParamEditor(pEditor);
}

} // namespace
} // namespace qv
