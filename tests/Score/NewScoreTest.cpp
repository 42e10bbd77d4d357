/*
 * Makes new scores from the system templates built into the program and checks their staves,
 * clefs, track names, texts, title, tempo and pages. One test opens the template files directly
 * with a reader, while the others go through CreateFromSystemTemplate as a whole. Each creation
 * starts from a fresh document, and its settings name a row of the template table by index, so
 * table and settings must belong together. A creation that succeeds leaves nothing to undo, and
 * one that fails leaves the requested title and tempo unapplied.
 */
#include "Score/NewScore.h"

#include "Shell/Quavermill4Doc.h"
#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffSetup.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplates.h"
#include "Score/Text.h"
#include "Score/TextLines.h"

#include <QtCore/QString>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace qv;

namespace {

// A new document with an empty score, as the new-document command makes it.
struct NewDocument {
    // The struct never deletes the score: pScore is only a shortcut to what was handed to the
    // document, and it is to be used no longer than the document lives.
    NewDocument()
    {
        pScore = new CScore;
        document.SetScore(pScore);
        document.CreateTransaction();
    }
    CQuavermill4Doc document;
    CScore* pScore = nullptr;
};

// The system type is an index into the table passed in, found by the row's name, so the same table
// has to go to the creation call. The title and the rate of 66 are the marks by which the tests
// below tell whether the settings were applied.
CNewScoreInfo Settings(const SystemTemplateTable& table, const char* pszType)
{
    CNewScoreInfo settings;
    settings.systemType = FindSystemTemplate(table, pszType);
    settings.title = "Nocturne";
    settings.composer = "A. Composer";
    settings.tempoUnit = 3;
    settings.tempoDots = 1;
    settings.tempo = 66;
    return settings;
}

CPageTemplates A4Templates()
{
    CPageTemplates templates;
    templates.SetMode(CPageTemplates::MODE_FIRST_PAGE);
    templates.SetPaperKind(PAPER_A4);
    return templates;
}

// Looks through the first measure only, in the order it holds its chunks, and gives null if none
// is of the class. Through dynamic_cast a chunk of a derived class matches as well.
template <typename T>
T* FirstChunkOf(const CStaff* pStaff)
{
    for (CMeasureChunk* pChunk : pStaff->GetMeasure(0)->GetChunks())
        if (auto* p = dynamic_cast<T*>(pChunk))
            return p;
    return nullptr;
}

// Text lines are UTF-32. They are turned into UTF-8 so that they can be compared with plain string
// literals and printed when a test fails.
std::string Utf8(const std::u32string& text)
{
    return QString::fromStdU32String(text).toStdString();
}

// Reads the first part only, so the score must have one. The list borrows its pointers and is of
// no use once the score is gone.
std::vector<CStaff*> Staves(const CScore* pScore)
{
    std::vector<CStaff*> staves;
    const CSystemManager* pManager = pScore->GetPart(0)->GetSystemManager();
    for (int i = 0; i < pManager->GetStaffCount(); ++i)
        staves.push_back(pManager->GetStaff(i));
    return staves;
}

} // namespace

// Every template the program carries, also those of system types the
// new-score dialog does not offer, opens as a score of its row's staves,
// each with its clef, key, track name and controllers at the start.
TEST(NewScoreTest, EveryTemplateLoadsWithItsRowsStaves)
{
    SystemTemplateTable table;
    // INT_MAX as the limit keeps no row out of the table.
    ParseSystemTemplates(&table, ":/SysTempl.dat", INT_MAX);
    ASSERT_EQ(table.count, 18);
    int templates = 0;
    for (int i = 0; i < table.count; ++i) {
        const SystemTemplate& row = table.templates[size_t(i)];
        // The custom row names no template file that could be opened. It is the one row skipped,
        // so 18 rows give the 17 templates counted at the end; that count also fails if the loop
        // ever skips more.
        if (row.file == "custom")
            continue;
        SCOPED_TRACE(row.file.GetString());
        ++templates;
        NewDocument fresh;
        // The template is opened as it stands, without CreateFromSystemTemplate and its settings,
        // which is why the title is still "Untitled".
        CRozReader reader(CString(":/templates/") + row.file, &fresh.document);
        ASSERT_TRUE(reader.Load());
        ASSERT_TRUE(fresh.pScore->OpenRoz(&fresh.document, &reader));
        ASSERT_EQ(fresh.pScore->GetPartCount(), 1);
        EXPECT_EQ(fresh.pScore->GetTitle(), "Untitled");
        const CSystemManager* pManager = fresh.pScore->GetPart(0)->GetSystemManager();
        ASSERT_EQ(pManager->GetStaffCount(), row.staffCount);
        EXPECT_GE(pManager->GetSystemCount(), 44);
        for (int s = 0; s < row.staffCount; ++s) {
            const CStaff* pStaff = pManager->GetStaff(s);
            // The table and the template file both describe the staves and have to agree. Whoever
            // changes a staff's template or flags in one must change the other too.
            EXPECT_EQ(pStaff->GetTemplate(), row.staves[size_t(s)].instrumentTemplate);
            EXPECT_EQ(pStaff->GetFlags(), row.staves[size_t(s)].groupFlags);
            const CMetaEvChunk* pName = FirstChunkOf<CMetaEvChunk>(pStaff);
            ASSERT_NE(pName, nullptr);
            EXPECT_EQ(pName->GetText(), pStaff->GetName());
            EXPECT_FALSE(pStaff->GetName().IsEmpty());
            int controllers = 0;
            // The comparison is worked out first, then the choice of 1 or 0, and the sum last.
            // Controllers are counted by their tag, not by their class.
            for (CMeasureChunk* pChunk : pStaff->GetMeasure(0)->GetChunks())
                controllers += pChunk->GetTag() == MakeTag("ctrl") ? 1 : 0;
            EXPECT_EQ(controllers, 4);
        }
        // Percussion is read from the first staff and tablature from the last, so a row with
        // notation above its tablature still counts as tablature. With a single staff both lines
        // look at the same one.
        EXPECT_EQ(pManager->GetStaff(0)->IsPercussion(), row.percussion);
        EXPECT_EQ(pManager->GetStaff(row.staffCount - 1)->IsTablature(), row.tablature);
    }
    EXPECT_EQ(templates, 17);
}

TEST(NewScoreTest, PianoTakesTheDialogsTitleComposerTempoAndPages)
{
    SystemTemplateTable table;
    LoadSystemTemplates(&table);
    NewDocument fresh;
    const CPageTemplates pages = A4Templates();
    // The setup is left empty, since the piano's two staves come from its template. A staff count
    // from the setup matters for the custom type, tested further down.
    ASSERT_TRUE(fresh.pScore->CreateFromSystemTemplate(&fresh.document, CPageTemplate(),
                                                       Settings(table, "IDR_ST_SYSTEM_PIANO"), StaffSetup(), pages,
                                                       table));
    EXPECT_EQ(fresh.pScore->GetTitle(), "Nocturne");
    EXPECT_EQ(fresh.pScore->GetComposer(), "A. Composer");
    // Starting from zero, none of the three can match its expected value unless the score fills it
    // in.
    int unit = 0, dots = 0, rate = 0;
    fresh.pScore->GetDefaultTempo(&unit, &dots, &rate);
    EXPECT_EQ(unit, 3);
    EXPECT_EQ(dots, 1);
    EXPECT_EQ(rate, 66);
    ASSERT_EQ(fresh.pScore->GetPartCount(), 1);
    EXPECT_EQ(fresh.pScore->GetPart(0)->GetPageTemplates().GetPaperKind(), PAPER_A4);
    const std::vector<CStaff*> staves = Staves(fresh.pScore);
    ASSERT_EQ(staves.size(), 2u);
    EXPECT_EQ(FirstChunkOf<CClefChunk>(staves[0])->GetType(), CClefChunk::TYPE_TREBLE);
    EXPECT_EQ(FirstChunkOf<CClefChunk>(staves[1])->GetType(), CClefChunk::TYPE_BASS);
    // The track names follow the built-in templates the score now has.
    for (const CStaff* pStaff : staves)
        EXPECT_EQ(FirstChunkOf<CMetaEvChunk>(pStaff)->GetText(), pStaff->GetName());
    // Nothing of it is undoable.
    EXPECT_FALSE(fresh.document.GetHistory().CanUndo());
}

TEST(NewScoreTest, DrumScoreStartsWithTheInstructionsUnderTheNextId)
{
    SystemTemplateTable table;
    LoadSystemTemplates(&table);
    NewDocument fresh;
    ASSERT_TRUE(fresh.pScore->CreateFromSystemTemplate(&fresh.document, CPageTemplate(),
                                                       Settings(table, "IDR_ST_SYSTEM_DRUM"), StaffSetup(),
                                                       CPageTemplates(), table));
    // The vector is a temporary that ends with this line, but the staff belongs to the score, so
    // the pointer stays good.
    const CStaff* pStaff = Staves(fresh.pScore)[0];
    const CTextChunk* pText = FirstChunkOf<CTextChunk>(pStaff);
    ASSERT_NE(pText, nullptr);
    const std::vector<std::string> expected = {
        "To create a new drum accompaniment style:",
        "1) Build your new rhythmic pattern here (Pay attention to the time signature).",
        "2) Push \"Open Map\" to reassign drum sounds. Hit spacebar to test. Push \"Save Pattern\" when done.",
        "3) Give your new pattern a name in the \"Name\" field. Push \"Generate\" to save.",
        "",
        "You will then be able to select it from the Automatic Drum Pattern Library."};
    // The empty line counts too, which makes six. The count is an ASSERT so that the loop never
    // asks for a line that is not there.
    ASSERT_EQ(pText->GetText().GetLineCount(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Utf8(pText->GetText().GetLine(int(i))), expected[i]);
    EXPECT_EQ(pText->GetPitchPos(), 0x08803800);
    EXPECT_LT(pText->GetX(), 0); // left of the measure area
    // The id follows those the template's objects were given while loading.
    CScoreObjectList objects;
    fresh.pScore->CollectObjects(&objects);
    // The text is left out because its id cannot be less than itself. Every other object's id has
    // to be lower, which makes the text's the highest in the score.
    for (CScoreObject* pObject : objects)
        if (pObject != pText)
            EXPECT_LT(pObject->GetId(), pText->GetId());
}

TEST(NewScoreTest, CustomSetupTakesTheRowOfItsStaffCount)
{
    SystemTemplateTable table;
    LoadSystemTemplates(&table);
    struct Case {
        int staves;            // of the dialog's setup
        size_t expectedStaves; // of the new part
        int firstTemplate;
    };
    // Three staves take the vocal-piano row; five keep the custom row.
    const Case cases[] = {{3, 3, 60}, {5, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.staves);
        NewDocument fresh;
        CNewScoreInfo settings = Settings(table, "IDR_ST_SYSTEM_CUSTOM");
        // Two systems of three measures make the six that GetSystemCount gives below: the manager
        // counts one system for each measure column, not for each line on the page.
        settings.systems = 2;
        settings.measuresPerSystem = 3;
        StaffSetup system;
        InitStaffSetup(&system);
        // Set after InitStaffSetup, so that the call cannot overwrite it.
        system.staffCount = WORD(c.staves);
        ASSERT_TRUE(fresh.pScore->CreateFromSystemTemplate(&fresh.document, CPageTemplate(), settings, system,
                                                           CPageTemplates(), table));
        EXPECT_EQ(fresh.pScore->GetTitle(), "Nocturne");
        const std::vector<CStaff*> staves = Staves(fresh.pScore);
        ASSERT_EQ(staves.size(), c.expectedStaves);
        EXPECT_EQ(staves[0]->GetTemplate(), c.firstTemplate);
        EXPECT_EQ(fresh.pScore->GetPart(0)->GetSystemManager()->GetSystemCount(), 6);
        EXPECT_FALSE(fresh.document.GetHistory().CanUndo());
    }
}

TEST(NewScoreTest, NoRowOrNoTemplateFailsBeforeAnySettingApplies)
{
    SystemTemplateTable table;
    LoadSystemTemplates(&table);
    {
        NewDocument fresh;
        CNewScoreInfo settings = Settings(table, "IDR_ST_SYSTEM_PIANO");
        // The valid index is replaced by one that names no row. The creation must stop before it
        // makes a part, hence the part count of 0.
        settings.systemType = -1;
        EXPECT_FALSE(fresh.pScore->CreateFromSystemTemplate(&fresh.document, CPageTemplate(), settings,
                                                            StaffSetup(), CPageTemplates(), table));
        EXPECT_EQ(fresh.pScore->GetPartCount(), 0);
    }
    {
        // A row whose template the program does not carry.
        SystemTemplateTable broken = table;
        // Only the copy is changed. Row 1 has to be the piano's, the row asked for below;
        // otherwise its template would be found and the creation would succeed.
        broken.templates[1].file = "Missing.tpl";
        NewDocument fresh;
        EXPECT_FALSE(fresh.pScore->CreateFromSystemTemplate(&fresh.document, CPageTemplate(),
                                                            Settings(broken, "IDR_ST_SYSTEM_PIANO"), StaffSetup(),
                                                            CPageTemplates(), broken));
        // This and the rate check below say only that the requested values did not arrive, not
        // what the score holds after the failure.
        EXPECT_NE(fresh.pScore->GetTitle(), "Nocturne");
        int unit = 0, dots = 0, rate = 0;
        fresh.pScore->GetDefaultTempo(&unit, &dots, &rate);
        EXPECT_NE(rate, 66);
    }
}
