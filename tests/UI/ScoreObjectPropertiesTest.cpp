// The Properties tool on key and time signatures, tuplets, trills and
// arpeggios: each opens its dialog filled from the object, Cancel leaves
// the score and the history alone, and OK is one undo step that undo takes
// back byte for byte.
#include "ScoreWindowKit.h"

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Arpeggio.h"
#include "Score/ArticulationSet.h"
#include "Score/Barline.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbol.h"
#include "Score/GuchLibrary.h"
#include "Score/GuitarChord.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpTempo.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/SpannerTools.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/Slur.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/TempoSymbol.h"
#include "Score/TimeSignature.h"
#include "Score/Trill.h"
#include "Score/Tuplet.h"
#include "UI/AltEndRepDlg.h"
#include "UI/ArpeggioPropDlg.h"
#include "UI/DynaChunkPropDlg.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/StemPropDlg.h"
#include "UI/TimeSignaturePropertiesDlg.h"
#include "UI/TrillPropDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>

#include <algorithm>
#include <functional>
#include <list>
#include <string>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreRozBytes;
using qv::testing::SuiteFile;

// The placed entries of the tag in the first part, left to right.
std::vector<ChunkGraphicEntry*> ObjPropsEntries(CScore* pScore, DWORD nTag)
{
    // The result holds pointers into the score's record pool, not copies. The tests call this
    // again after an edit or undo and find their object by its chunk, because drawing the score
    // anew can give that chunk another entry.
    std::vector<ChunkGraphicEntry*> entries;
    CGraphicEntryPool& pool = pScore->GetRecordPools()->entries;
    for (int i = 0; i < pool.GetCapacity(); ++i) {
        ChunkGraphicEntry& entry = pool[i];
        // Free slots have no pool pointer, and a used entry may have no chunk; both are passed
        // over before the tag is read.
        if (entry.pool != nullptr && entry.chunk != nullptr && entry.chunk->GetTag() == nTag)
            entries.push_back(&entry);
    }
    // Entries with the same left edge keep their pool order, so the same pool contents give the
    // same list.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ChunkGraphicEntry* a, const ChunkGraphicEntry* b) { return a->left < b->left; });
    return entries;
}

// Answers a dialog by clicking its real button, so the dialog's own OK or Cancel code runs. It is
// the last call in a user callback, because the click ends the dialog and its controls should have
// been read and set by then.
void ObjPropsPress(QWidget* pDialog, bool bOk)
{
    auto* pBox = pDialog->findChild<QDialogButtonBox*>("buttonBox");
    pBox->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
}

// Gives the tests two ways into a properties dialog. EditWithDialog names the object directly,
// while PressWithDialog goes through hovering and clicking and so also tests that the object can
// be hit. In both, the callback runs while the dialog is open and has finished when the helper
// returns, so it may capture the caller's locals by reference.
class ScoreObjectPropertiesTest : public qv::testing::EditedScoreWindowTest {
protected:
    // Takes a bare suite file name and hides the base method of the same name; a test with a file
    // of its own has to call the base method with the full path.
    void Open(const char* pszSuiteFile) { EditedScoreWindowTest::Open(SuiteFile(pszSuiteFile)); }
    // The Properties tool on the entry, the dialog answered by the user.
    void EditWithDialog(ChunkGraphicEntry* pEntry, const char* pszDialog, std::function<void(QWidget*)> user)
    {
        UseTool(PM_PROPERTIES, 0);
        m_pContext->MakeItemCurrent(pEntry);
        // The answer is set up before the tool runs, because the call below comes back only when
        // the dialog has been closed.
        qv::testing::WhenDialogShows(pszDialog, std::move(user));
        EXPECT_TRUE(m_pContext->EditPropertiesAt(ScorePointerRecord{}));
        Repaint();
    }
    // The Properties tool pressed on the entry's middle in the score
    // window, the dialog answered by the user; false when the press picked
    // another object.
    bool PressWithDialog(ChunkGraphicEntry* pEntry, const char* pszDialog, std::function<void(QWidget*)> user)
    {
        UseTool(PM_PROPERTIES, 0);
        const CPoint at = ClientAt(pEntry);
        // The chunk is noted before the mouse moves, and the hovered item is compared by chunk,
        // which identifies the object whichever of its entries is hot.
        CChunk* pChunk = pEntry->chunk;
        m_pView->OnMouseMove(0, at);
        // Leaves before an answer is set up, so none stays waiting for a dialog that this press
        // would not open.
        if (m_pContext->GetHotItem() == nullptr || m_pContext->GetHotItem()->chunk != pChunk)
            return false;
        qv::testing::WhenDialogShows(pszDialog, std::move(user));
        ClickOnScore(at);
        return true;
    }
    // A spanner or arpeggio tool on the first chords of the second measure.
    void InsertOnChords(int nTool, int nChords)
    {
        // Collects the chords from left to right and stops at nChords, so the first one is also
        // the leftmost. A measure with too few chords fails the check below. That check leaves
        // only this helper, which is why callers test that the object they wanted was really
        // placed.
        std::vector<ChunkGraphicEntry*> chords;
        CMeasure* pMeasure = m_pScore->GetPart(0)->GetSystemManager()->GetSystem(1)->GetMeasure(0);
        for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, TAG_CHORD)) {
            auto* pChord = dynamic_cast<CDurationChunk*>(pEntry->chunk);
            if (pChord != nullptr && pChord->GetMeasure() == pMeasure && int(chords.size()) < nChords)
                chords.push_back(pEntry);
        }
        ASSERT_EQ(int(chords.size()), nChords);
        UseTool(PM_INSERT, nTool);
        // Builds by hand what a rubber band drag would deliver: the drawn entries, the chunks
        // behind them, and a rectangle dragged from upper left to lower right. The spanner code is
        // then called without any mouse events.
        CScoreSelection selection;
        CSelectionRect rect;
        for (ChunkGraphicEntry* pEntry : chords) {
            selection.AddDrawnItem(pEntry);
            selection.AddObject(pEntry->chunk);
            // The arpeggio tool spans the picked heads.
            if (auto* pStem = dynamic_cast<CStemChunk*>(pEntry->chunk))
                for (CNoteChunk* pNote : pStem->GetNotes())
                    selection.AddObject(pNote);
        }
        rect.Start(CPoint(10, 100), CPoint(0, 0));
        rect.MoveTo(CPoint(400, 300), CPoint(0, 0));
        rect.UpdateDirection();
        selection.SetRect(&rect);
        // The leftmost chord is made the current item before the insertion, as if the pointer
        // rested on it.
        m_pContext->MakeItemCurrent(chords.front());
        m_pContext->Spanners().InsertRubberBandSpanner(&selection);
        Repaint();
    }
};

TEST(TimeSignaturePropertiesDlg, ReadsMetersAndKeepsTheNumbersOfTextThatIsNone)
{
    // Accepted texts show three rules: blanks around the text are ignored, "C" and "c|" give
    // denominator 0, which marks the sign instead of a fraction, and a lone "4" means 4/4. A lone
    // "3" is refused, as are a zero numerator and the denominators 12 and 256, while 128 still
    // passes.
    const struct {
        const char* pszText;
        int nNumerator, nDenominator; // 0, 0: kept
    } kTimePropsCases[] = {
        {" 6/8 ", 6, 8}, {"C", 4, 0}, {"c|", 2, 0}, {"4", 4, 4}, {"3/128", 3, 128},
        {"7/12", 0, 0},  {"3", 0, 0}, {"/4", 0, 0}, {"0/4", 0, 0}, {"5/256", 0, 0},
    };
    for (const auto& entry : kTimePropsCases) {
        // No row expects 9, so a 9 found afterwards proves that the number was left untouched.
        int nNumerator = 9;
        int nDenominator = 9;
        const bool bRead = CTimeSignaturePropertiesDlg::ReadMeter(entry.pszText, &nNumerator, &nDenominator);
        // Success is told from the expected numerator, not the denominator, because "C" and "c|"
        // are good meters with denominator 0.
        EXPECT_EQ(bRead, entry.nNumerator != 0) << entry.pszText;
        EXPECT_EQ(nNumerator, bRead ? entry.nNumerator : 9) << entry.pszText;
        EXPECT_EQ(nDenominator, bRead ? entry.nDenominator : 9) << entry.pszText;
    }
    // The way back from numbers to text: denominator 0 gives the sign, written with a capital C
    // even though "c|" is read as well. Any other denominator here gives the plain fraction.
    EXPECT_EQ(CTimeSignaturePropertiesDlg::TextOfMeter(4, 0), CString("C"));
    EXPECT_EQ(CTimeSignaturePropertiesDlg::TextOfMeter(2, 0), CString("C|"));
    EXPECT_EQ(CTimeSignaturePropertiesDlg::TextOfMeter(5, 4), CString("5/4"));
}

TEST(TrillPropDlg, ShowsTheSubnotesOfTheLevelForEachNoteValue)
{
    // The expected counts are 4, 2, 1, 1/2 and 1/4 times the level, each raised to the next even
    // number. Level 5 gives 20, 10, 5, 2.5 and 1.25, shown as 20, 10, 6, 4 and 2; level 32 needs
    // no rounding and gives 128, 64, 32, 16 and 8.
    const struct {
        int nLevel;
        int nCounts[5];
    } kTrillPropsCases[] = {
        {1, {4, 2, 2, 2, 2}}, {5, {20, 10, 6, 4, 2}}, {7, {28, 14, 8, 4, 2}}, {32, {128, 64, 32, 16, 8}}};
    for (const auto& entry : kTrillPropsCases) {
        // The dialog is created without running modally, so the test can move the slider and read
        // the labels itself. A new one is made for each level, so no row depends on the one before
        // it.
        CTrillPropDlg dialog;
        ASSERT_TRUE(dialog.Create(CTrillPropDlg::IDD));
        QWidget* pWindow = dialog.GetSafeHwnd();
        pWindow->show();
        // The level comes from the slider as the user moves it.
        pWindow->findChild<QSlider*>("slider1")->setValue(entry.nLevel);
        // Runs whatever the slider change has queued before the spin box and the labels are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(pWindow->findChild<QSpinBox*>("spinBox")->value(), entry.nLevel);
        for (int i = 0; i < 5; ++i) {
            const QString strName = QString("example%1").arg(i + 1);
            EXPECT_EQ(pWindow->findChild<QLabel*>(strName)->text(), QString::number(entry.nCounts[i]))
                << entry.nLevel << " " << strName.toStdString();
        }
        if (entry.nLevel == 7)
            qv::testing::KeepWindowShot(pWindow, "TrillPropDlg");
    }
}

TEST(ArpeggioPropDlg, StoredSpreadsBetweenTheStepsOpenAtTheMiddle)
{
    // The slider's five steps stand for multiples of 32. A stored spread that is no exact multiple
    // opens at step 2 instead of the nearest step: 50 goes there, and so does 127, although 128
    // lies just beside it.
    const int kArpPropsPositions[][2] = {{0, 0}, {32, 1}, {64, 2}, {96, 3}, {128, 4}, {50, 2}, {127, 2}};
    for (const auto& pair : kArpPropsPositions) {
        EXPECT_EQ(CArpeggioPropDlg::PositionOfValue(pair[0]), pair[1]) << pair[0];
    }
    // The way back is exact for each step: position 3 gives 96, which the table above turns into 3
    // again.
    for (int nPosition = 0; nPosition < CArpeggioPropDlg::kPositions; ++nPosition)
        EXPECT_EQ(CArpeggioPropDlg::ValueOfPosition(nPosition), nPosition * 32);
}

TEST_F(ScoreObjectPropertiesTest, ATimeSignatureOpensAsItsTextAndOkWritesTheChosenMeter)
{
    Open("11a-TimeSignatures.xml");
    // The tests hold on to the chunk, which stays the same object through the edits and undos,
    // while its drawn entry is looked up each time.
    auto* pTime = static_cast<CTimeSignatureChunk*>(ObjPropsEntries(m_pScore, TAG_TIME_SIGNATURE).front()->chunk);
    // Finds the current entry of this one signature before each dialog. If it is no longer drawn,
    // the failure is reported here and the callback never runs.
    const auto editTime = [this, pTime](std::function<void(QWidget*)> user) {
        for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, TAG_TIME_SIGNATURE))
            if (pEntry->chunk == pTime) {
                EditWithDialog(pEntry, "CTimeSignaturePropertiesDlg", std::move(user));
                return;
            }
        ADD_FAILURE() << "the time signature is not placed";
    };
    // The whole score as bytes serves as the measure of "unchanged": it also catches side effects
    // that the getters for numerator and denominator would not show.
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    int nSteps = Steps();
    QString strShown;
    editTime([&strShown](QWidget* pDialog) {
        strShown = pDialog->findChild<QComboBox*>("combo1")->currentText();
        ObjPropsPress(pDialog, false);
    });
    EXPECT_EQ(strShown, CTimeSignaturePropertiesDlg::TextOfMeter(pTime->GetNumerator(), pTime->GetDenominator()).ToQString());
    EXPECT_EQ(Steps(), nSteps);
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);

    // Cut time chosen, then opened again as "C|": OK writes it back unchanged.
    editTime([](QWidget* pDialog) {
        pDialog->findChild<QComboBox*>("combo1")->setCurrentText("C|");
        ObjPropsPress(pDialog, true);
    });
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_PROPERTIES);
    EXPECT_EQ(pTime->GetNumerator(), 2);
    // Cut time is stored as 2 with denominator 0, the pair that TextOfMeter turns back into "C|".
    EXPECT_EQ(pTime->GetDenominator(), 0);
    // A second reference state, taken after the first OK. The two steps that follow must leave
    // exactly these bytes, though the signature no longer matches the state at opening.
    const std::vector<BYTE> cut = ScoreRozBytes(m_pScore);
    editTime([&strShown](QWidget* pDialog) {
        strShown = pDialog->findChild<QComboBox*>("combo1")->currentText();
        qv::testing::KeepWindowShot(pDialog, "TimeSignaturePropertiesDlg");
        ObjPropsPress(pDialog, true);
    });
    EXPECT_EQ(strShown, QString("C|"));
    EXPECT_EQ(ScoreRozBytes(m_pScore), cut);

    // A typed meter that is no meter keeps the old one; 6/8 is written.
    for (const char* pszTyped : {"7/12", "6/8"}) {
        editTime([pszTyped](QWidget* pDialog) {
            pDialog->findChild<QComboBox*>("combo1")->setCurrentText(pszTyped);
            ObjPropsPress(pDialog, true);
        });
        if (std::string(pszTyped) == "7/12")
            EXPECT_EQ(ScoreRozBytes(m_pScore), cut);
    }
    EXPECT_EQ(pTime->GetNumerator(), 6);
    EXPECT_EQ(pTime->GetDenominator(), 8);
    // Undoes until nothing is left, since the number of steps is not fixed here: the test does not
    // check whether an OK that changes nothing is recorded.
    while (m_pContext->Undo()) {
    }
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

TEST_F(ScoreObjectPropertiesTest, AKeySignatureOpensOnItsKeyAndNoAccidentalsAreWrittenAsSharps)
{
    Open("13a-KeySignatures.xml");
    // Takes the leftmost signature with three flats, so the dialog must show "3b", and the change
    // below has to alter both the count and the kind.
    ChunkGraphicEntry* pThreeFlats = nullptr;
    for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, TAG_KEY_SIGNATURE)) {
        auto* pKey = static_cast<CKeySignatureChunk*>(pEntry->chunk);
        if (pThreeFlats == nullptr && pKey->GetAccidentalCount() == 3
            && pKey->GetAccidentalKind() == CKeySignatureChunk::KIND_FLATS)
            pThreeFlats = pEntry;
    }
    ASSERT_NE(pThreeFlats, nullptr);
    auto* pKey = static_cast<CKeySignatureChunk*>(pThreeFlats->chunk);
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    const int nSteps = Steps();
    QString strShown;
    EditWithDialog(pThreeFlats, "CKeySignaturePropertiesDlg", [&strShown](QWidget* pDialog) {
        auto* pList = pDialog->findChild<QComboBox*>("combo1");
        strShown = pList->currentText();
        qv::testing::KeepWindowShot(pDialog, "KeySignaturePropertiesDlg");
        // The list entry "-" stands for no accidentals.
        pList->setCurrentText("-");
        ObjPropsPress(pDialog, true);
    });
    EXPECT_EQ(strShown, QString("3b"));
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_PROPERTIES);
    EXPECT_EQ(pKey->GetAccidentalCount(), 0);
    // With no accidentals the flats cannot stay as the kind: the key ends as zero sharps, not zero
    // flats. Code that compares keys by count and kind therefore meets one form of the empty key
    // from this dialog.
    EXPECT_EQ(pKey->GetAccidentalKind(), int(CKeySignatureChunk::KIND_SHARPS));
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

TEST_F(ScoreObjectPropertiesTest, TupletNumbersBelowTwoBecomeOneAndAllSymbolsTakeTheText)
{
    Open("01a-Pitches-Pitches.xml");
    // A tuplet of three on the first chords of the second measure.
    InsertOnChords(ID_TOOL_TRIPLET, 3);
    // What is drawn are pieces, and the tuplet itself is the data behind them. The test keeps the
    // data pointer across edits and fetches the piece again for each dialog.
    const std::vector<ChunkGraphicEntry*> pieces = ObjPropsEntries(m_pScore, MakeTag("tup~"));
    ASSERT_EQ(pieces.size(), 1u);
    auto* pTuplet = static_cast<CTupletChunkData*>(static_cast<CLongChunk*>(pieces[0]->chunk)->GetData());
    EXPECT_EQ(pTuplet->GetText(), CString("3"));
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);

    // Opened on 3 and 2 with the value hidden ("3" has no ':').
    struct {
        // These start with values the dialog must not show, so a callback that never ran cannot
        // pass the checks below.
        int nDivision = 0, nValue = 0;
        bool bHidden = false;
    } seen;
    EditWithDialog(pieces[0], "CTupletPropertiesDlg", [&seen](QWidget* pDialog) {
        seen.nDivision = pDialog->findChild<QSpinBox*>("spin1")->value();
        seen.nValue = pDialog->findChild<QSpinBox*>("spin2")->value();
        seen.bHidden = pDialog->findChild<QCheckBox*>("check1")->isChecked();
        qv::testing::KeepWindowShot(pDialog, "TupletPropertiesDlg");
        // The value shown from now on, for every tuplet of these numbers.
        pDialog->findChild<QCheckBox*>("check1")->setChecked(false);
        pDialog->findChild<QComboBox*>("combo1")->setCurrentIndex(1);
        ObjPropsPress(pDialog, true);
    });
    EXPECT_EQ(seen.nDivision, 3);
    EXPECT_EQ(seen.nValue, 2);
    EXPECT_TRUE(seen.bHidden);
    // With the hidden box cleared, the text gains the second number and changes from "3" to "3:2".
    EXPECT_EQ(pTuplet->GetText(), CString("3:2"));
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_PROPERTIES);

    // A value of 1 typed: written as 1.
    EditWithDialog(ObjPropsEntries(m_pScore, MakeTag("tup~")).front(), "CTupletPropertiesDlg", [](QWidget* pDialog) {
        pDialog->findChild<QSpinBox*>("spin2")->setValue(1);
        ObjPropsPress(pDialog, true);
    });
    EXPECT_EQ(pTuplet->GetActualNotes(), 3);
    // A 1 typed for the second number is kept and shows as "3:1"; it is neither raised to 2 nor
    // dropped.
    EXPECT_EQ(pTuplet->GetNormalNotes(), 1);
    EXPECT_EQ(pTuplet->GetText(), CString("3:1"));
    // Two dialogs were closed with OK, so two undos lead back to the state after the insertion,
    // where the snapshot was taken.
    ASSERT_TRUE(m_pContext->Undo());
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

// "All subsequent symbols" hides the tuplet and the later ones of its
// numbers on the staff (23a: the two 3:2 of the first bar and the 3:2 of the
// second), not the others (4:2, 4:1, 7:3, 6:2); "Only this symbol" hides it
// alone. One step each, which undo takes back.
TEST_F(ScoreObjectPropertiesTest, AHiddenTupletHidesTheFollowingOnesOfItsNumbersWhenAskedTo)
{
    Open("23a-Tuplets.xml");
    // One tuplet may be drawn in more than one piece sharing the same data. Each data pointer is
    // therefore entered once, and the seven counted below are tuplets, not pieces.
    std::vector<CTupletChunkData*> tuplets;
    ChunkGraphicEntry* pFirst = nullptr;
    for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, MakeTag("tup~"))) {
        auto* pData = static_cast<CTupletChunkData*>(static_cast<CLongChunk*>(pEntry->chunk)->GetData());
        if (std::find(tuplets.begin(), tuplets.end(), pData) == tuplets.end())
            tuplets.push_back(pData);
    }
    ASSERT_EQ(tuplets.size(), 7u);
    // Gives the pair of bar index and position in the bar. Pairs compare by bar first, so a tuplet
    // late in bar 0 comes before one at the start of bar 1. Sorting by the drawn left edge would
    // not do, as a later line of the page starts at the left again.
    const auto startOf = [](const CTupletChunkData* pData) {
        const CMeasure* pMeasure = pData->GetStartMeasure();
        const auto* pStart = dynamic_cast<const CMeasureChunk*>(pData->GetStart());
        return std::pair{pMeasure != nullptr ? pMeasure->GetIndexInStaff() : -1,
                         pStart != nullptr ? pStart->GetPosition() : 0};
    };
    std::sort(tuplets.begin(), tuplets.end(),
              [&startOf](const CTupletChunkData* a, const CTupletChunkData* b) { return startOf(a) < startOf(b); });
    // After sorting, the dialog needs a drawn piece of the earliest tuplet, so that all the others
    // count as later ones.
    for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, MakeTag("tup~")))
        if (pFirst == nullptr && static_cast<CLongChunk*>(pEntry->chunk)->GetData() == tuplets.front())
            pFirst = pEntry;
    ASSERT_NE(pFirst, nullptr);
    // The expectations below hold only if the clicked tuplet is a 3:2, so this is made sure of
    // first.
    ASSERT_EQ(tuplets.front()->GetActualNotes(), 3);
    ASSERT_EQ(tuplets.front()->GetNormalNotes(), 2);
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    // Turns the state of all seven into readable words such as "3:2 hidden", so a failing
    // comparison shows which tuplet went wrong.
    const auto hidden = [&tuplets] {
        std::vector<std::string> shown;
        for (const CTupletChunkData* pData : tuplets)
            shown.push_back(std::to_string(pData->GetActualNotes()) + ":" + std::to_string(pData->GetNormalNotes())
                            + (pData->IsHidden() ? " hidden" : ""));
        return shown;
    };
    // The scope is the row chosen in the dialog's list: 0 changes only the clicked tuplet, 1 also
    // the two later ones with the numbers 3 and 2. The strings are in playing order.
    const struct {
        int nScope;
        std::vector<std::string> after;
    } kScopes[] = {
        {0, {"3:2 hidden", "3:2", "3:2", "4:2", "4:1", "7:3", "6:2"}},
        {1, {"3:2 hidden", "3:2 hidden", "3:2 hidden", "4:2", "4:1", "7:3", "6:2"}},
    };
    for (const auto& scope : kScopes) {
        SCOPED_TRACE(scope.nScope);
        const int nSteps = Steps();
        EditWithDialog(pFirst, "CTupletPropertiesDlg", [&scope](QWidget* pDialog) {
            pDialog->findChild<QCheckBox*>("check2")->setChecked(true);
            pDialog->findChild<QComboBox*>("combo6")->setCurrentIndex(scope.nScope);
            ObjPropsPress(pDialog, true);
        });
        EXPECT_EQ(Steps(), nSteps + 1);
        // Ordered by bar and place; the 4:2 follows the 3:2 in the second bar.
        EXPECT_EQ(hidden(), scope.after);
        // One undo must bring back all the tuplets changed together. It also gives the second
        // scope the same starting point as the first.
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(ScoreRozBytes(m_pScore), before);
        Repaint();
        // The undo and repaint may have placed the tuplet in another entry, so the pointer is
        // renewed before the next round uses it.
        for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, MakeTag("tup~")))
            if (static_cast<CLongChunk*>(pEntry->chunk)->GetData() == tuplets.front())
                pFirst = pEntry;
    }
}

TEST_F(ScoreObjectPropertiesTest, ATrillLevelIsOneStepAndCancelRecordsNothing)
{
    Open("01a-Pitches-Pitches.xml");
    InsertOnChords(ID_TOOL_TRILL, 1);
    const std::vector<ChunkGraphicEntry*> pieces = ObjPropsEntries(m_pScore, MakeTag("tri~"));
    ASSERT_FALSE(pieces.empty());
    auto* pTrill = static_cast<CTrillChunkData*>(static_cast<CLongChunk*>(pieces[0]->chunk)->GetData());
    const int nLevel = pTrill->GetSpeed();
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    // Cancel comes first and OK second, with the same slider change in both. In the second round
    // the dialog must still open on the old level, which shows that the cancelled 7 was not
    // written anywhere.
    for (const bool bOk : {false, true}) {
        const int nSteps = Steps();
        int nShown = 0;
        EditWithDialog(ObjPropsEntries(m_pScore, MakeTag("tri~")).front(), "CTrillPropDlg",
                       [&nShown, bOk](QWidget* pDialog) {
                           nShown = pDialog->findChild<QSlider*>("slider1")->value();
                           pDialog->findChild<QSlider*>("slider1")->setValue(7);
                           ObjPropsPress(pDialog, bOk);
                       });
        EXPECT_EQ(nShown, nLevel);
        EXPECT_EQ(Steps(), nSteps + (bOk ? 1 : 0));
    }
    EXPECT_EQ(pTrill->GetSpeed(), 7);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_TRILL_PROPERTIES);
    // A single undo is enough, since only the second round recorded a step.
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

TEST_F(ScoreObjectPropertiesTest, AnArpeggioSilencedIsOneStep)
{
    Open("01a-Pitches-Pitches.xml");
    InsertOnChords(ID_TOOL_ARPEGGIO, 1);
    const std::vector<ChunkGraphicEntry*> arpeggios = ObjPropsEntries(m_pScore, TAG_ARPEGGIO);
    ASSERT_FALSE(arpeggios.empty());
    auto* pArpeggio = static_cast<CArpeggioChunk*>(arpeggios[0]->chunk);
    const int nSpread = pArpeggio->GetPlaybackSpread();
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    const int nSteps = Steps();
    // No slider position is negative, so -1 cannot match if the callback does not run.
    int nShown = -1;
    EditWithDialog(arpeggios[0], "CArpeggioPropDlg", [&nShown](QWidget* pDialog) {
        nShown = pDialog->findChild<QSlider*>("slider1")->value();
        qv::testing::KeepWindowShot(pDialog, "ArpeggioPropDlg");
        // Position 0 is a spread of 0, which is how a silent arpeggio is stored.
        pDialog->findChild<QSlider*>("slider1")->setValue(0);
        ObjPropsPress(pDialog, true);
    });
    // The inserted arpeggio's spread is not assumed: it is read from the object and turned into a
    // slider position by the dialog's own rule, so another default spread would not break the
    // test.
    EXPECT_EQ(nShown, CArpeggioPropDlg::PositionOfValue(nSpread));
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_ARPEGGIO_PROPERTIES);
    EXPECT_EQ(pArpeggio->GetPlaybackSpread(), 0);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

TEST_F(ScoreObjectPropertiesTest, AStaccatoSwitchedOffIsStoredWithTheDontUseBit)
{
    Open("01a-Pitches-Pitches.xml");
    CMeasure* pMeasure = m_pScore->GetPart(0)->GetSystemManager()->GetSystem(1)->GetMeasure(0);
    CStemChunk* pStem = nullptr;
    for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, TAG_CHORD)) {
        auto* pChord = dynamic_cast<CStemChunk*>(pEntry->chunk);
        if (pStem == nullptr && pChord != nullptr && pChord->GetMeasure() == pMeasure)
            pStem = pChord;
    }
    ASSERT_NE(pStem, nullptr);
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    // The articulation is added in a transaction of its own before the snapshot. The single undo
    // at the end therefore takes back the dialog's change and leaves the articulation in place.
    pTransaction->Begin(IDS_UNDO_PROPERTIES);
    pStem->ChangeArticulationUndoable(pTransaction, 1, true);
    pTransaction->End();
    Repaint();
    // The dialog belongs to the chord, but what the user hits is a note head. So a drawn head is
    // searched for whose stem is the wanted chord, and the press goes there.
    const auto editChord = [this, pStem](std::function<void(QWidget*)> user) {
        for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, TAG_NOTE))
            if (static_cast<CNoteChunk*>(pEntry->chunk)->GetStem() == pStem) {
                EXPECT_TRUE(PressWithDialog(pEntry, "CStemPropDlg", std::move(user)));
                return;
            }
        ADD_FAILURE() << "the chord's head is not placed";
    };
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    const int nSteps = Steps();

    // The Staccato tab opens first; the tenuto the chord lacks cannot be set.
    QStringList tabs;
    bool bTenutoEnabled = true;
    editChord([&](QWidget* pDialog) {
        auto* pTabs = pDialog->findChild<QTabWidget*>("tabWidget");
        for (int i = 0; i < pTabs->count(); ++i)
            tabs << pTabs->tabText(i);
        EXPECT_EQ(pTabs->currentIndex(), 0);
        // The tab is changed before the slider is read and changed back before anything is set.
        // The value 60 and the tick therefore go to the first tab, and the second is only looked
        // at.
        pTabs->setCurrentIndex(1);
        bTenutoEnabled = pDialog->findChild<QSlider*>("slider1")->isEnabled();
        pTabs->setCurrentIndex(0);
        pDialog->findChild<QSpinBox*>("spinBox")->setValue(60);
        pDialog->findChild<QCheckBox*>("dontuse")->click();
        qv::testing::KeepWindowShot(pDialog, "StemPropDlg");
        ObjPropsPress(pDialog, true);
    });
    EXPECT_EQ(tabs, QStringList({"Staccato", "Tenuto", "Accents", "Fermata"}));
    EXPECT_FALSE(bTenutoEnabled);
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_PROPERTIES);
    // The low byte holds the value and the switch together: 60 is 0x3C, and the "don't use" bit
    // 0x80 on top gives 0xBC. The value survives being switched off.
    EXPECT_EQ(pStem->GetParam(CStemChunk::PARAM_ARTICULATION_10) & 0xFF, 0xBC);

    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

// "Apply to all similar note values" gives the head type to every note of
// the staff written as the clicked one (four C5 quarters), not to the same
// pitch of another value (the two halves); "Apply to selected notes" to the
// notes of the selected chords; without either only the clicked note
// changes. One step each, which undo takes back.
TEST_F(ScoreObjectPropertiesTest, AHeadTypeGoesToTheSimilarOrSelectedNotesWhenAskedTo)
{
    Open("03c-Rhythm-DivisionChange.xml");
    // Ordered from left to right: indexes 0 to 3 are the four quarters and 4 and 5 the halves. The
    // lists of head kinds below follow this order.
    std::vector<CNoteChunk*> notes;
    for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, TAG_NOTE))
        notes.push_back(static_cast<CNoteChunk*>(pEntry->chunk));
    ASSERT_EQ(notes.size(), 6u);
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    // Read from one note and used as the old head of all six, which the expected lists below rely
    // on.
    const int nHead = notes[1]->GetHeadKind();
    const auto heads = [&notes] {
        std::vector<int> kinds;
        for (const CNoteChunk* pNote : notes)
            kinds.push_back(pNote->GetHeadKind());
        return kinds;
    };
    for (const bool bSimilar : {false, true}) {
        SCOPED_TRACE(bSimilar ? "similar" : "this note");
        const int nSteps = Steps();
        int nChosen = -1;
        ChunkGraphicEntry* pEntry = nullptr;
        for (ChunkGraphicEntry* pEach : ObjPropsEntries(m_pScore, TAG_NOTE))
            if (pEach->chunk == notes[1])
                pEntry = pEach;
        ASSERT_NE(pEntry, nullptr);
        ASSERT_TRUE(PressWithDialog(pEntry, "CStemPropDlg", [&nChosen, bSimilar](QWidget* pDialog) {
            auto* pHeads = pDialog->findChild<QComboBox*>("combo1");
            // Picks a row that differs from the current one: row 1 becomes 2, anything else
            // becomes 1. OK therefore always has a change to record.
            pHeads->setCurrentIndex(pHeads->currentIndex() == 1 ? 2 : 1);
            nChosen = pHeads->currentIndex();
            pDialog->findChild<QCheckBox*>("check1")->setChecked(bSimilar);
            ObjPropsPress(pDialog, true);
        }));
        ASSERT_EQ(Steps(), nSteps + 1);
        // The new kind is read back from the clicked note, not taken from the list row, so the
        // test needs no knowledge of how rows map to kinds. It must only differ from the old one,
        // and the other notes are compared with it.
        const int nKind = notes[1]->GetHeadKind();
        EXPECT_NE(nKind, nHead) << nChosen;
        // With the box ticked, the four quarters change and the halves keep their head. Without
        // it, only index 1 changes.
        EXPECT_EQ(heads(), bSimilar ? (std::vector<int>{nKind, nKind, nKind, nKind, nHead, nHead})
                                    : (std::vector<int>{nHead, nKind, nHead, nHead, nHead, nHead}));
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(ScoreRozBytes(m_pScore), before);
        Repaint();
    }

    // A selected note starts with "Apply to selected notes" ticked: the
    // notes of every selected chord take the head type; an unselected note
    // cannot ask for it.
    for (CNoteChunk* pClicked : {notes[0], notes[1]}) {
        const bool bSelected = pClicked == notes[1];
        SCOPED_TRACE(bSelected ? "selected" : "not selected");
        // Undo clears the selection: it is made again each time.
        for (CNoteChunk* pSelected : {notes[1], notes[4], notes[5]})
            pSelected->GetStem()->SetPendingSelected();
        ChunkGraphicEntry* pEntry = nullptr;
        for (ChunkGraphicEntry* pEach : ObjPropsEntries(m_pScore, TAG_NOTE))
            if (pEach->chunk == pClicked)
                pEntry = pEach;
        ASSERT_NE(pEntry, nullptr);
        bool bOffered = false;
        bool bTicked = false;
        EditWithDialog(pEntry, "CStemPropDlg", [&](QWidget* pDialog) {
            auto* pHeads = pDialog->findChild<QComboBox*>("combo1");
            pHeads->setCurrentIndex(pHeads->currentIndex() == 1 ? 2 : 1);
            // The box is only read, never set: the tick comes from the dialog itself, and it alone
            // decides whether OK reaches the other selected chords.
            auto* pSelectedBox = pDialog->findChild<QCheckBox*>("check2");
            bOffered = pSelectedBox->isEnabled();
            bTicked = pSelectedBox->isChecked();
            ObjPropsPress(pDialog, true);
        });
        EXPECT_EQ(bOffered, bSelected);
        EXPECT_EQ(bTicked, bSelected);
        const int nKind = pClicked->GetHeadKind();
        EXPECT_NE(nKind, nHead);
        // From the selected note the change reaches indexes 1, 4 and 5, so it crosses from a
        // quarter to the halves, which the "similar" choice would not do. From note 0 it stays at
        // index 0 in spite of the selection.
        EXPECT_EQ(heads(), bSelected ? (std::vector<int>{nHead, nKind, nHead, nHead, nKind, nKind})
                                     : (std::vector<int>{nKind, nHead, nHead, nHead, nHead, nHead}));
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(ScoreRozBytes(m_pScore), before);
        Repaint();
    }
}

TEST_F(ScoreObjectPropertiesTest, APressOnARestOpensItsDurationAndOkIsOneStep)
{
    Open("03d-Rhythm-DottedDurations-Factors.xml");
    const std::vector<ChunkGraphicEntry*> rests = ObjPropsEntries(m_pScore, TAG_REST);
    ASSERT_FALSE(rests.empty());
    auto* pRest = static_cast<CDurationChunk*>(rests.front()->chunk);
    const int nCode = pRest->GetDurationCode();
    const int nDots = pRest->GetDots();
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    // The same edit is first cancelled and then confirmed. The second dialog must open on the
    // original duration and dots, which also proves that the first left no trace.
    for (const bool bOk : {false, true}) {
        const int nSteps = Steps();
        struct {
            // The start values are the opposite of what is expected, so a value that was not read
            // fails the checks.
            int nDuration = -1, nDots = -1;
            bool bHeadShown = true;
        } seen;
        ChunkGraphicEntry* pEntry = nullptr;
        for (ChunkGraphicEntry* pEach : ObjPropsEntries(m_pScore, TAG_REST))
            if (pEach->chunk == pRest)
                pEntry = pEach;
        ASSERT_NE(pEntry, nullptr);
        ASSERT_TRUE(PressWithDialog(pEntry, "CStemPropDlg", [&seen, bOk](QWidget* pDialog) {
            seen.nDuration = pDialog->findChild<QComboBox*>("combo7")->currentIndex();
            seen.nDots = pDialog->findChild<QComboBox*>("combo8")->currentIndex();
            // A rest has no head to shape.
            seen.bHeadShown = pDialog->findChild<QComboBox*>("combo1")->isVisible();
            // Always a real change: one dot becomes none, and any other number becomes one. The
            // check after the loop repeats this rule.
            pDialog->findChild<QComboBox*>("combo8")->setCurrentIndex(seen.nDots == 1 ? 0 : 1);
            if (bOk)
                qv::testing::KeepWindowShot(pDialog, "StemPropDlg_Rest");
            ObjPropsPress(pDialog, bOk);
        }));
        // For this rest the row in the list equals the stored duration code, so the two can be
        // compared without a table.
        EXPECT_EQ(seen.nDuration, nCode) << "the list starts with the longa";
        EXPECT_EQ(seen.nDots, nDots);
        EXPECT_FALSE(seen.bHeadShown);
        EXPECT_EQ(Steps(), nSteps + (bOk ? 1 : 0)) << bOk;
        if (!bOk)
            EXPECT_EQ(ScoreRozBytes(m_pScore), before);
    }
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_PROPERTIES);
    EXPECT_EQ(pRest->GetDots(), nDots == 1 ? 0 : 1);
    // Only the dots were touched, so OK must write the duration back as it was.
    EXPECT_EQ(pRest->GetDurationCode(), nCode);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

// A longa's dialog opens on "Longa", the first value of the list: OK with
// its dots changed keeps it a longa (the list began with the double whole
// note, and OK set the code 0 of nothing, which lasts no time), and the
// breve after it becomes a longa when the list's first value is chosen.
TEST_F(ScoreObjectPropertiesTest, ALongaOpensAsALongaAndTheFirstValueOfTheListMakesOne)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath("longa.xml");
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One division is a quarter, so the durations 16 and 8 fill the 24/4 bar exactly and the two
    // notes need no rests or ties.
    file.write("<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><part-list><score-part id=\"P1\">"
               "<part-name>Music</part-name></score-part></part-list><part id=\"P1\"><measure number=\"1\">"
               "<attributes><divisions>1</divisions><time><beats>24</beats><beat-type>4</beat-type></time>"
               "<clef><sign>G</sign><line>2</line></clef></attributes>"
               "<note><pitch><step>G</step><octave>4</octave></pitch><duration>16</duration><type>long</type></note>"
               "<note><pitch><step>A</step><octave>4</octave></pitch><duration>8</duration><type>breve</type></note>"
               "</measure></part></score-partwise>");
    file.close();
    // The base method is named on purpose: the fixture's own Open would look for the name among
    // the suite files, while this is a full path.
    EditedScoreWindowTest::Open(strPath.toStdString());
    std::vector<CNoteChunk*> notes;
    for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, TAG_NOTE))
        notes.push_back(static_cast<CNoteChunk*>(pEntry->chunk));
    ASSERT_EQ(notes.size(), 2u);
    // The drawn entry of the note now (each edit lays the score out again).
    const auto entryOf = [this](const CNoteChunk* pNote) -> ChunkGraphicEntry* {
        for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, TAG_NOTE))
            if (pEntry->chunk == pNote)
                return pEntry;
        return nullptr;
    };
    ASSERT_EQ(notes[0]->GetStem()->GetDurationCode(), kLongaCode);
    int nShown = -1;
    ASSERT_TRUE(PressWithDialog(entryOf(notes[0]), "CStemPropDlg", [&nShown](QWidget* pDialog) {
        auto* pDurations = pDialog->findChild<QComboBox*>("combo7");
        nShown = pDurations->currentIndex();
        EXPECT_EQ(pDurations->currentText(), "Longa");
        // Row 1 of the dots list is a single dot, which makes the longa half as long again.
        pDialog->findChild<QComboBox*>("combo8")->setCurrentIndex(1);
        ObjPropsPress(pDialog, true);
    }));
    EXPECT_EQ(nShown, 0);
    EXPECT_EQ(notes[0]->GetStem()->GetDurationCode(), kLongaCode);
    // A longa is 16 quarters and its dot adds 8, giving 24 quarters of 43008 ticks each, or
    // 1032192. A note whose code had been lost would fail here by its length.
    EXPECT_EQ(notes[0]->GetStem()->GetTicks(true), 24 * 43008);
    // The second note is found again after the first edit, since that edit may have moved it to
    // another entry.
    ASSERT_TRUE(PressWithDialog(entryOf(notes[1]), "CStemPropDlg", [](QWidget* pDialog) {
        pDialog->findChild<QComboBox*>("combo7")->setCurrentIndex(0);
        ObjPropsPress(pDialog, true);
    }));
    EXPECT_EQ(notes[1]->GetStem()->GetDurationCode(), kLongaCode);
}

// The texts of a shown dialog that are cut: a label, box or button
// narrower than its text needs.
QStringList ObjPropsCutTexts(QWidget* pDialog)
{
    // Looks at labels and buttons of every depth; check boxes and radio buttons count as buttons.
    // The dialog must be laid out and showing when this is called, because the real widths are
    // compared.
    QStringList cut;
    for (QWidget* pWidget : pDialog->findChildren<QWidget*>()) {
        // Some dialogs hide the rows that do not apply to the object. Such rows have no final
        // width and are left out.
        if (!pWidget->isVisibleTo(pDialog))
            continue;
        QString strText;
        // A label that wraps may rightly be narrower than its text in one line. It fails this
        // condition, is no button either, and so keeps an empty text and is not reported.
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget); pLabel != nullptr && !pLabel->wordWrap())
            strText = pLabel->text();
        else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
            strText = pButton->text();
        // The minimum size hint is the room the widget asks for with its present text and font, so
        // the check follows the language without any fixed widths.
        if (!strText.isEmpty() && pWidget->width() < pWidget->minimumSizeHint().width())
            cut << strText;
    }
    return cut;
}

// In English and with the German catalogue every property dialog of a
// picked object has its title and shows its texts whole; German pictures
// kept, each dialog cancelled.
TEST_F(ScoreObjectPropertiesTest, ThePropertyDialogsShowTheirTextsWholeInEnglishAndGerman)
{
    Open("01a-Pitches-Pitches.xml");
    // The file has no slur, tuplet, trill or arpeggio for the table below, so one of each is put
    // in. All of them start at the same chord.
    InsertOnChords(ID_TOOL_LEGATO, 2);
    InsertOnChords(ID_TOOL_TRIPLET, 3);
    InsertOnChords(ID_TOOL_TRILL, 1);
    InsertOnChords(ID_TOOL_ARPEGGIO, 1);
    QTranslator translator;
    // The catalogue is loaded from beside the test program. Without it the German round would show
    // English texts, so the test ends here if it is missing.
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    const struct {
        DWORD nTag;
        const char* pszDialog;
        const char* pszTitle;
        const char* pszGermanTitle;
    } kDialogs[] = {
        {TAG_NOTE, "CStemPropDlg", "Properties", "Eigenschaften"},
        {TAG_BARLINE, "CBarlinePropertiesDlg", "Measure Properties", "Takteigenschaften"},
        {TAG_TIME_SIGNATURE, "CTimeSignaturePropertiesDlg", "Time Signature properties", "Eigenschaften der Taktart"},
        {TAG_KEY_SIGNATURE, "CKeySignaturePropertiesDlg", "Key Signature properties", "Eigenschaften der Tonart"},
        {MakeTag("slu~"), "CDynaChunkPropDlg", "Slur Properties", "Eigenschaften des Bogens"},
        {MakeTag("tup~"), "CTupletPropertiesDlg", "Tuplet Properties", "Eigenschaften der N-tole"},
        {MakeTag("tri~"), "CTrillPropDlg", "Trill Properties", "Triller-Eigenschaften"},
        {TAG_ARPEGGIO, "CArpeggioPropDlg", "Arpeggio properties", "Arpeggio-Eigenschaften"},
    };
    const int nSteps = Steps();
    // English runs first, while no translator is installed. The German round installs it before
    // its dialogs are created, so their texts are looked up in the catalogue.
    for (const bool bGerman : {false, true}) {
        if (bGerman)
            QCoreApplication::installTranslator(&translator);
        for (const auto& each : kDialogs) {
            const std::vector<ChunkGraphicEntry*> entries = ObjPropsEntries(m_pScore, each.nTag);
            ASSERT_FALSE(entries.empty()) << each.pszDialog;
            QString strTitle;
            QStringList cut;
            EditWithDialog(entries[entries.size() > 1 ? 1 : 0], each.pszDialog, [&](QWidget* pDialog) {
                strTitle = pDialog->windowTitle();
                // The widths are taken inside the callback, while the dialog is on the screen;
                // after the Cancel below there would be nothing to measure.
                cut = ObjPropsCutTexts(pDialog);
                if (bGerman)
                    qv::testing::KeepWindowShot(pDialog, QString(each.pszDialog) + "_de");
                ObjPropsPress(pDialog, false);
            });
            // The titles are read as UTF-8 in both languages, so a title with an umlaut could be
            // added to the table as it is.
            EXPECT_EQ(strTitle, QString::fromUtf8(bGerman ? each.pszGermanTitle : each.pszTitle)) << each.pszDialog;
            EXPECT_TRUE(cut.isEmpty()) << each.pszDialog << ": " << cut.join(" | ").toStdString();
        }
    }
    // The translator is taken out again so that later tests find the English titles and labels
    // they compare with.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(Steps(), nSteps) << "every dialog was cancelled";
}

TEST(AltEndRepDlg, TheBoxesAreTheLowEightBitsOfTheMask)
{
    CAltEndRepDlg dialog;
    // The mask starts with one bit inside the eight boxes (0x2, the second box) and one above them
    // (0x100), which no box shows.
    dialog.m_nMask = 0x100 | 0x2;
    ASSERT_TRUE(dialog.Create(CAltEndRepDlg::IDD));
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_TRUE(pWindow->findChild<QCheckBox*>("checkBox2")->isChecked());
    pWindow->findChild<QCheckBox*>("checkBox2")->setChecked(false);
    pWindow->findChild<QCheckBox*>("checkBox1")->setChecked(true);
    pWindow->findChild<QCheckBox*>("checkBox3")->setChecked(true);
    // Copies the controls into the members. Clearing box 2 and ticking 1 and 3 gives 1 + 4 = 5 in
    // the low bits, and the bit above them must come through unharmed, so the mask ends as 0x105.
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_nMask, DWORD(0x100 | 0x5));
}

TEST_F(ScoreObjectPropertiesTest, AnEndingStartAsksForItsPassesAndTheNextClickClosesIt)
{
    Open("01a-Pitches-Pitches.xml");
    const std::vector<ChunkGraphicEntry*> barlines = ObjPropsEntries(m_pScore, TAG_BARLINE);
    ASSERT_GE(barlines.size(), 2u);
    auto* pBarline = static_cast<CBarlineChunk*>(barlines[1]->chunk);
    ASSERT_EQ(pBarline->GetEndingNumbers(), 0);
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    for (const bool bOk : {false, true}) {
        // The tool is chosen anew in each round, because the round before ended with the
        // ending-end tool selected.
        UseTool(PM_INSERT, ID_TOOL_ENDING_START);
        // The barline is recognised by its chunk, and its entry of the moment is made the current
        // item, which is where the insertion takes place.
        for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, TAG_BARLINE))
            if (pEntry->chunk == pBarline)
                m_pContext->MakeItemCurrent(pEntry);
        ASSERT_NE(m_pContext->GetHotItem(), nullptr);
        const int nSteps = Steps();
        qv::testing::WhenDialogShows("CAltEndRepDlg", [bOk](QWidget* pDialog) {
            pDialog->findChild<QCheckBox*>("checkBox1")->setChecked(true);
            pDialog->findChild<QCheckBox*>("checkBox3")->setChecked(true);
            if (bOk)
                qv::testing::KeepWindowShot(pDialog, "AltEndRepDlg");
            ObjPropsPress(pDialog, bOk);
        });
        m_pContext->InsertFromPalette(ScorePointerRecord{}, true);
        Repaint();
        // Either way the ending-end tool is next.
        EXPECT_NE(GetToolFlags(ID_TOOL_ENDING_END) & TOOL_SELECTED, 0) << bOk;
        EXPECT_EQ(Steps(), nSteps + (bOk ? 1 : 0));
        // Each ticked box is one bit: passes 1 and 3 give 1 + 4 = 5. After Cancel the barline
        // still has no ending, though the tool has moved on.
        EXPECT_EQ(pBarline->GetEndingNumbers(), bOk ? 5 : 0);
    }
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_INSERT_ALT_REPEAT);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

TEST_F(ScoreObjectPropertiesTest, ABarlineMadeInvisibleAndBreakingThePageIsOneStep)
{
    Open("01a-Pitches-Pitches.xml");
    auto* pBarline = static_cast<CBarlineChunk*>(ObjPropsEntries(m_pScore, TAG_BARLINE)[1]->chunk);
    ASSERT_FALSE(pBarline->IsHidden());
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    for (const bool bOk : {false, true}) {
        const int nSteps = Steps();
        // Both start as true, the opposite of what a plain barline should show, so they fail if
        // the dialog is never read.
        bool bRepeatEnabled = true;
        bool bSplitEnabled = true;
        for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, TAG_BARLINE)) {
            if (pEntry->chunk != pBarline)
                continue;
            EXPECT_TRUE(PressWithDialog(pEntry, "CBarlinePropertiesDlg", [&, bOk](QWidget* pDialog) {
                bRepeatEnabled = pDialog->findChild<QComboBox*>("combo2")->isEnabled();
                bSplitEnabled = pDialog->findChild<QCheckBox*>("check2")->isEnabled();
                pDialog->findChild<QCheckBox*>("check1")->setChecked(true);
                pDialog->findChild<QComboBox*>("combo6")->setCurrentIndex(1);
                if (bOk)
                    qv::testing::KeepWindowShot(pDialog, "BarlinePropertiesDlg");
                ObjPropsPress(pDialog, bOk);
            }));
            // The list was made before the press. Leaving now means that none of its other entries
            // is used after the edit.
            break;
        }
        // A plain barline repeats nothing.
        EXPECT_FALSE(bRepeatEnabled);
        EXPECT_FALSE(bSplitEnabled);
        EXPECT_EQ(Steps(), nSteps + (bOk ? 1 : 0));
        EXPECT_EQ(pBarline->IsHidden(), bOk);
        // The row chosen in the list is stored as it is: row 1 becomes layout break 1.
        EXPECT_EQ(pBarline->GetLayoutBreak(), bOk ? 1 : 0);
        // The count is 2 even on a barline that does not repeat, and OK must not overwrite it from
        // the disabled box.
        EXPECT_EQ(pBarline->GetRepeatCount(), 2);
    }
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_PROPERTIES);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

TEST(DynaChunkPropDlg, ARangeThatMayNotTurnPullsTheOtherValueAlong)
{
    // Runs the rule in both directions. Rising: 70 to 130 with the end never below the start.
    // Falling: 130 to 70 with the end never above the start. The limits 10 and 200 are wide enough
    // not to interfere.
    for (const bool bCrescendo : {true, false}) {
        CDynaChunkPropDlg dialog;
        dialog.m_nMinimum = 10;
        dialog.m_nMaximum = 200;
        dialog.m_nStart = bCrescendo ? 70 : 130;
        dialog.m_nEnd = bCrescendo ? 130 : 70;
        dialog.m_bEndAtLeastStart = bCrescendo;
        dialog.m_bEndAtMostStart = !bCrescendo;
        ASSERT_TRUE(dialog.Create(CDynaChunkPropDlg::IDD));
        QWidget* pWindow = dialog.GetSafeHwnd();
        auto* pStart = pWindow->findChild<QSlider*>("slider1");
        auto* pEnd = pWindow->findChild<QSlider*>("slider2");
        // Crescendo: the end moved below the start; decrescendo: the start
        // moved below the end.
        if (bCrescendo)
            pEnd->setValue(50);
        else
            pStart->setValue(40);
        // Rising, the end goes to 50, below the start of 70, and takes the start down to 50.
        // Falling, the start goes to 40, below the end of 70, and takes the end down to 40. In
        // both cases the two meet at the value the user chose.
        EXPECT_EQ(pStart->value(), bCrescendo ? 50 : 40) << bCrescendo;
        EXPECT_EQ(pEnd->value(), bCrescendo ? 50 : 40) << bCrescendo;
        // The spin box must follow even when its slider was moved by the rule and not by the user.
        EXPECT_EQ(pWindow->findChild<QSpinBox*>("spinBoxStart")->value(), pStart->value());
        // Moving the other way within the range leaves the partner alone.
        pStart->setValue(bCrescendo ? 30 : 45);
        EXPECT_EQ(pEnd->value(), bCrescendo ? 50 : 40) << bCrescendo;
    }
}

TEST_F(ScoreObjectPropertiesTest, ASlurWithoutLegatoIsOneStepWithItsExtensionKept)
{
    Open("01a-Pitches-Pitches.xml");
    InsertOnChords(ID_TOOL_LEGATO, 2);
    const std::vector<ChunkGraphicEntry*> pieces = ObjPropsEntries(m_pScore, MakeTag("slu~"));
    ASSERT_FALSE(pieces.empty());
    auto* pSlur = static_cast<CSlurChunkData*>(static_cast<CLongChunk*>(pieces[0]->chunk)->GetData());
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    for (const bool bOk : {false, true}) {
        const int nSteps = Steps();
        QString strTitle;
        bool bApplyToAll = false;
        // The slur's piece is looked up in each round, while the slur data found at the start is
        // used for the checks after both.
        EditWithDialog(ObjPropsEntries(m_pScore, MakeTag("slu~")).front(), "CDynaChunkPropDlg",
                       [&, bOk](QWidget* pDialog) {
                           strTitle = pDialog->windowTitle();
                           bApplyToAll = pDialog->findChild<QCheckBox*>("check1")->isChecked();
                           // The number is entered before the "none" box is ticked, and both must
                           // be stored: the slur keeps 30 next to the switch that turns it off, so
                           // switching it on later can find the value again.
                           pDialog->findChild<QSpinBox*>("spinBoxEnd")->setValue(30);
                           pDialog->findChild<QCheckBox*>("none")->setChecked(true);
                           pDialog->findChild<QCheckBox*>("applyToLib")->setChecked(true);
                           if (bOk)
                               qv::testing::KeepWindowShot(pDialog, "DynaChunkPropDlg_Slur");
                           ObjPropsPress(pDialog, bOk);
                       });
        EXPECT_EQ(strTitle, QString("Slur Properties"));
        EXPECT_TRUE(bApplyToAll);
        EXPECT_EQ(Steps(), nSteps + (bOk ? 1 : 0));
    }
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_SLUR_PROPERTIES);
    EXPECT_EQ(pSlur->GetLegatoExtension(), 30);
    EXPECT_TRUE(pSlur->IsLegatoExtensionOff());
    // The undo follows an OK with "applyToLib" ticked, and the score's bytes must still match
    // completely.
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

TEST_F(ScoreObjectPropertiesTest, TempoWordsAndMetronomeMarksAreOneStepEach)
{
    Open("01a-Pitches-Pitches.xml");
    CMeasure* pMeasure = m_pScore->GetPart(0)->GetSystemManager()->GetSystem(1)->GetMeasure(0);
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    // Both marks are put in within one transaction, before the snapshot and the step count. They
    // are part of the state that the test returns to.
    pTransaction->Begin(IDS_UNDO_PROPERTIES);
    CTempoSymbolChunk* pATempo = pTransaction->InsertTempoWord(pMeasure, TEMPO_A_TEMPO, 100, pTransaction->NewObjectId());
    CTempoMarkChunk* pMark = pTransaction->InsertTempoMark(pMeasure, 400, pTransaction->NewObjectId());
    pTransaction->End();
    ASSERT_NE(pATempo, nullptr);
    ASSERT_NE(pMark, nullptr);
    // New objects need places in the layout before the repaint can give them drawn entries, and
    // the dialogs are opened through those entries.
    m_pScore->RelayoutParts();
    Repaint();
    ASSERT_FALSE(ObjPropsEntries(m_pScore, TAG_TEMPO_WORD).empty());
    ASSERT_FALSE(ObjPropsEntries(m_pScore, TAG_TEMPO_MARK).empty());
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    const int nSteps = Steps();

    // "a tempo" without a tempo of its own opens on the score's tempo with
    // the follow-the-score box checked; OK keeps 0.
    ASSERT_EQ(pATempo->GetTempo(), 0);
    struct {
        int nTempo = 0;
        bool bNone = false;
        QString strNone;
    } seen;
    EditWithDialog(ObjPropsEntries(m_pScore, TAG_TEMPO_WORD).front(), "CDynaChunkPropDlg", [&seen](QWidget* pDialog) {
        seen.nTempo = pDialog->findChild<QSpinBox*>("spinBoxEnd")->value();
        seen.bNone = pDialog->findChild<QCheckBox*>("none")->isChecked();
        seen.strNone = pDialog->findChild<QCheckBox*>("none")->text();
        pDialog->findChild<QCheckBox*>("applyToLib")->setChecked(true);
        qv::testing::KeepWindowShot(pDialog, "DynaChunkPropDlg_TempoWord");
        ObjPropsPress(pDialog, true);
    });
    EXPECT_EQ(seen.nTempo, m_pScore->GetDefaultTempoValue());
    EXPECT_TRUE(seen.bNone);
    EXPECT_EQ(seen.strNone, QString("Back to default"));
    EXPECT_EQ(pATempo->GetTempo(), 0);
    // OK records a step here although the word's tempo stays 0.
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_TEMPO_PROPERTIES);

    // A tempo of its own, 132, with a name.
    EditWithDialog(ObjPropsEntries(m_pScore, TAG_TEMPO_WORD).front(), "CDynaChunkPropDlg", [](QWidget* pDialog) {
        // The box is cleared along with setting the number. Left ticked, it would ask for the
        // default again instead of the 132.
        pDialog->findChild<QCheckBox*>("none")->setChecked(false);
        pDialog->findChild<QSpinBox*>("spinBoxEnd")->setValue(132);
        pDialog->findChild<QLineEdit*>("edit1")->setText("  Tempo primo ");
        ObjPropsPress(pDialog, true);
    });
    EXPECT_EQ(pATempo->GetTempo(), 132);
    // The blanks typed around the name are removed, while the one between the words stays.
    EXPECT_EQ(pATempo->GetUncommonName(), CString("Tempo primo"));
    EXPECT_EQ(Steps(), nSteps + 2);

    // The metronome mark: Cancel nothing, OK the dialog's beat and speed.
    for (const bool bOk : {false, true}) {
        const int nBefore = Steps();
        EditWithDialog(ObjPropsEntries(m_pScore, TAG_TEMPO_MARK).front(), "CTempoDlg", [bOk](QWidget* pDialog) {
            pDialog->findChild<QComboBox*>("comboBox")->setCurrentIndex(3);
            pDialog->findChild<QSpinBox*>("spinBox")->setValue(72);
            ObjPropsPress(pDialog, bOk);
        });
        EXPECT_EQ(Steps(), nBefore + (bOk ? 1 : 0));
    }
    // The mark is asked for its data once, after both rounds. Row 3 of the beat list is stored as
    // beat 3, without dots, at a speed of 72.
    int nBeat = 0, nDots = 0, nBpm = 0;
    pMark->GetData(&nBeat, &nDots, &nBpm);
    EXPECT_EQ(nBeat, 3);
    EXPECT_EQ(nDots, 0);
    EXPECT_EQ(nBpm, 72);
    EXPECT_TRUE(pMark->IsShown());
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_TEMPO_MARK_PROPERTIES);
    // Goes back by count, not until the history is empty: the three confirmed dialogs are undone,
    // and the transaction that inserted the two marks must stay, as the snapshot contains them.
    while (Steps() > nSteps)
        ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

// The Properties tool on an expression and on a guitar chord opens the
// dialog of their tools: Cancel records nothing, OK changes the words or
// the chord in one step and leaves the object unselected; undo gives the
// bytes back.
TEST_F(ScoreObjectPropertiesTest, ExpressionsAndGuitarChordsOpenTheDialogsOfTheirTools)
{
    Open("01a-Pitches-Pitches.xml");
    // The last guitar chord is remembered outside the document, and the dialog may change it. It
    // is saved here and put back at the end, so later tests do not start from this test's G7.
    const CGuitarChunkData lastChord = LastGuitarChord().GetChordData();
    CGuchLibrary library;
    library.LoadDefault();
    // The first library chord is inserted and also gives the label expected in the dialog, so an
    // empty library must end the test here.
    ASSERT_GT(library.GetSize(), 0);
    CMeasure* pMeasure = m_pScore->GetPart(0)->GetSystemManager()->GetSystem(1)->GetMeasure(0);
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    pTransaction->Begin(IDS_UNDO_PROPERTIES);
    CExpressionChunk* pExpression = pTransaction->InsertExpression(pMeasure, 200);
    ASSERT_NE(pExpression, nullptr);
    pExpression->SetUncommonNameUndoable(pTransaction, "dolce");
    CGuitarChordChunk* pChord = CGuitarChordChunk::InsertUndoable(pTransaction, pMeasure, 600, library[0], 0);
    ASSERT_NE(pChord, nullptr);
    pTransaction->End();
    m_pScore->RelayoutParts();
    Repaint();
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    const int nSteps = Steps();

    // Each dialog opens on the object pressed on; its text box is read, the
    // user's change made.
    const struct {
        DWORD nTag;
        const char* pszDialog;
        const char* pszOpened;
        QString strOpenedOn;
        std::function<void(QWidget*)> change;
        int nLabel;
        std::function<bool()> done;
    } kinds[] = {
        {TAG_EXPRESSION, "CExpressionDlg", "combo1", "dolce",
         [](QWidget* pDialog) { pDialog->findChild<QComboBox*>("combo1")->setEditText("dolce e cantabile"); },
         IDS_UNDO_CHANGE_EXPRESSION,
         [pExpression] { return pExpression->GetUncommonName() == CString("dolce e cantabile"); }},
        {TAG_GUITAR_CHORD, "CGuchMainDlg", "lineEditPreview",
         QString::fromStdString(GetChordLabel(library[0], true)),
         [](QWidget* pDialog) {
             pDialog->findChild<QComboBox*>("comboBoxRoot")->setCurrentIndex(4); // G
             // The root, an empty tonality, the extension "7" and the first row for the bass
             // together give the label "G7" that this row's check expects.
             pDialog->findChild<QComboBox*>("comboBoxTonality")->setEditText("");
             pDialog->findChild<QComboBox*>("comboBoxExtension")->setEditText("7");
             pDialog->findChild<QComboBox*>("comboBoxBass")->setCurrentIndex(0);
         },
         IDS_UNDO_INSERT_GUITAR_CHORD, [pChord] { return GetChordLabel(pChord->GetChordData(), true) == "G7"; }},
    };
    // Counts the kinds whose OK has gone through. The expected number of steps is the starting
    // count plus these, plus one if this round presses OK: for the second kind, closing expects
    // one step and OK two.
    int nDone = 0;
    for (const auto& kind : kinds) {
        for (const bool bOk : {false, true}) {
            QString strOpenedOn;
            const std::vector<ChunkGraphicEntry*> entries = ObjPropsEntries(m_pScore, kind.nTag);
            ASSERT_FALSE(entries.empty());
            ASSERT_TRUE(PressWithDialog(entries.front(), kind.pszDialog, [&](QWidget* pDialog) {
                // The named control is a list in one dialog and a text field in the other, so both
                // types are asked for and the one that exists is read.
                auto* pCombo = pDialog->findChild<QComboBox*>(kind.pszOpened);
                auto* pEdit = pDialog->findChild<QLineEdit*>(kind.pszOpened);
                strOpenedOn = pCombo != nullptr ? pCombo->currentText() : pEdit != nullptr ? pEdit->text() : QString();
                kind.change(pDialog);
                if (bOk) {
                    // The leading "C" of the class name is dropped, giving a picture name such as
                    // "ExpressionDlg_Properties".
                    qv::testing::KeepWindowShot(pDialog, QString(kind.pszDialog).mid(1) + "_Properties");
                    ObjPropsPress(pDialog, true);
                } else {
                    // Giving up is done by closing the window, which must record as little as a
                    // Cancel button would.
                    pDialog->close();
                }
            }));
            EXPECT_EQ(strOpenedOn, kind.strOpenedOn) << kind.pszDialog;
            EXPECT_EQ(Steps(), nSteps + nDone + (bOk ? 1 : 0)) << kind.pszDialog << bOk;
            // Compared for the first kind only: from the second on, the confirmed change of the
            // first is still in the score.
            if (!bOk && nDone == 0)
                EXPECT_EQ(ScoreRozBytes(m_pScore), before);
            EXPECT_TRUE(m_pContext->GetSelection()->IsEmpty()) << "a dialog opened: nothing is picked as well";
        }
        ++nDone;
        EXPECT_EQ(LastUndoLabel(), kind.nLabel) << kind.pszDialog;
        EXPECT_TRUE(kind.done()) << kind.pszDialog;
    }
    EXPECT_FALSE(pChord->IsHidden());
    // One undo for the chord and one for the expression. The insertion of both remains, since the
    // snapshot was taken after it.
    ASSERT_TRUE(m_pContext->Undo());
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
    LastGuitarChord().SetChordData(lastChord);
}

// A press on an object without a dialog of its own (an ottava line) picks
// it as the selection and records nothing; like every press that opens no
// dialog, it lets each measure column hand its last metronome mark on to
// the next.
TEST_F(ScoreObjectPropertiesTest, APressOnAnOttavaSelectsItAndPassesTheTempoOn)
{
    Open("01a-Pitches-Pitches.xml");
    InsertOnChords(ID_TOOL_OTTAVA_ALTA, 3);
    CSystemManager* pManager = m_pScore->GetPart(0)->GetSystemManager();
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    pTransaction->Begin(IDS_UNDO_PROPERTIES);
    CTempoMarkChunk* pMark = pTransaction->InsertTempoMark(pManager->GetSystem(1)->GetMeasure(0), 200,
                                                           pTransaction->NewObjectId());
    ASSERT_NE(pMark, nullptr);
    // Gives the inserted mark the speed 72, which is the number looked for in the next system
    // after the press.
    pTransaction->Execute(new COpTempoMarkData(pMark, 4, 0, 72, true));
    pTransaction->End();
    m_pScore->RelayoutParts();
    Repaint();
    // The next system must not have this tempo yet. Otherwise the same check at the end would pass
    // without the press having done anything.
    ASSERT_NE(pManager->GetSystem(2)->GetStartTempo(), 72) << "the mark is passed on already";
    const int nSteps = Steps();
    UseTool(PM_PROPERTIES, 0);
    CChunk* pOttava = nullptr;
    CPoint at;
    // The middle of a drawn piece need not hit the ottava, as something else may lie there. The
    // pieces are tried in turn until hovering finds the line itself, and the point that worked is
    // kept for the click.
    for (ChunkGraphicEntry* pEntry : ObjPropsEntries(m_pScore, MakeTag("al8~"))) {
        at = ClientAt(pEntry);
        m_pView->OnMouseMove(0, at);
        const ChunkGraphicEntry* pHot = m_pContext->GetHotItem();
        if (pHot != nullptr && pHot->chunk == pEntry->chunk) {
            pOttava = pHot->chunk;
            break;
        }
    }
    ASSERT_NE(pOttava, nullptr);
    ClickOnScore(at);
    EXPECT_EQ(Steps(), nSteps);
    const std::list<CChunk*>& picked = m_pContext->GetSelection()->GetChunks();
    EXPECT_EQ(picked.size(), 1U);
    // The size and the search together show that the ottava is selected and that nothing else was
    // picked with it.
    EXPECT_TRUE(std::find(picked.begin(), picked.end(), pOttava) != picked.end());
    EXPECT_EQ(pManager->GetSystem(2)->GetStartTempo(), 72);
}

// The dialogs of a ritenuto and of an mf mark start from their kinds'
// values: "Reset defaults" then "Back to default" shows 100 to 50 % for the
// ritenuto and velocity 80 for mf; OK is one step, which undo takes back.
TEST_F(ScoreObjectPropertiesTest, TheTempoChangeAndDynamicsDialogsStartFromTheirKindsDefaults)
{
    Open("01a-Pitches-Pitches.xml");
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    CMeasure* pMeasure = m_pScore->GetPart(0)->GetSystemManager()->GetSystem(2)->GetMeasure(0);
    pTransaction->Begin(IDS_UNDO_INSERT_RITARDANDO);
    // Both objects are put into the same measure in one transaction, before any snapshot, so
    // undoing a dialog never removes them.
    CLongChunkData* pRitenuto = m_pContext->Spanners().CreateSpanner(MakeTag("acc-"), MakeTag("acc["), MakeTag("acc]"), pMeasure,
                                                          100, pMeasure, 0x6000, 9);
    ASSERT_NE(pRitenuto, nullptr);
    pRitenuto->SetPitchesUndoable(pTransaction, 0x8801000);
    CDynaSymbolChunk* pMark = pTransaction->InsertDynamicsSymbol(pMeasure, 7, 0x4000);
    ASSERT_NE(pMark, nullptr);
    pMark->SetPitchPosUndoable(pTransaction, 0x87FFA00);
    pTransaction->End();
    m_pScore->RelayoutParts();
    Repaint();
    // Row by row: how the object is found, the title its dialog must have, and the values after
    // both buttons. The mf mark has a single value, so its start is -1.
    const struct {
        DWORD nTag;
        const char* pszTitle;
        int nStart; // -1: no start row
        int nEnd;
        int nLabel;
    } kinds[] = {
        {MakeTag("acc~"), "Ritenuto Properties", 100, 50, IDS_UNDO_ACCELERANDO_PROPERTIES},
        {MakeTag("dyns"), "Dynamic Marking Properties", -1, 80, IDS_UNDO_DYNAMIC_SYMBOL_PROPERTIES},
    };
    for (const auto& kind : kinds) {
        const std::vector<ChunkGraphicEntry*> entries = ObjPropsEntries(m_pScore, kind.nTag);
        ASSERT_FALSE(entries.empty()) << kind.pszTitle;
        // Taken anew for each kind. Each round ends with an undo, so the second kind starts from a
        // score that the first has left as it was.
        const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
        const int nSteps = Steps();
        QString strTitle;
        int nStart = -1;
        int nEnd = -1;
        ASSERT_TRUE(PressWithDialog(entries.front(), "CDynaChunkPropDlg", [&](QWidget* pDialog) {
            strTitle = pDialog->windowTitle();
            // The order matters: the stored defaults are reset first, and only then are the
            // defaults loaded into the controls. The other way round, the sliders could show
            // values from before the reset.
            pDialog->findChild<QPushButton*>("btnResetDefaults")->click();
            pDialog->findChild<QPushButton*>("btnDefault")->click();
            auto* pStart = pDialog->findChild<QSlider*>("slider1");
            // A slider in a hidden row still has a value, so its visibility decides whether the
            // number counts. This must be asked while the dialog is open.
            nStart = pStart->isVisible() ? pStart->value() : -1;
            nEnd = pDialog->findChild<QSlider*>("slider2")->value();
            ObjPropsPress(pDialog, true);
        })) << kind.pszTitle;
        EXPECT_EQ(strTitle, QString(kind.pszTitle));
        EXPECT_EQ(nStart, kind.nStart) << kind.pszTitle;
        EXPECT_EQ(nEnd, kind.nEnd) << kind.pszTitle;
        ASSERT_EQ(Steps(), nSteps + 1) << kind.pszTitle;
        EXPECT_EQ(LastUndoLabel(), kind.nLabel);
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(ScoreRozBytes(m_pScore), before) << kind.pszTitle;
        Repaint();
    }
}

} // namespace
} // namespace qv
