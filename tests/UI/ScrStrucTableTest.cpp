// The score-structure table: inserting, duplicating, removing, moving,
// arranging, joining score parts and the validation codes.
#include "UI/ScrStrucTable.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

using C = CScrStrucTable;

// Appends an item standing for itself (source key = own key) with one name.
int AddStrucItem(CScrStrucTable& table, int nColumn, int nParentKey, int nLine, const char* pszName,
                 DWORD nColour = 0)
{
    CScrStrucItem item;
    item.m_nParentKey = short(nParentKey);
    item.m_nLine = short(nLine);
    item.m_names = {CString(pszName)};
    item.m_nColour = nColour;
    // The table assigns the key while appending, so the source key can be set only afterwards,
    // through the index that comes back. Until then the item has a name but stands for nothing.
    const int nIndex = table.AppendItem(nColumn, item);
    CScrStrucItem& added = table.Items(nColumn)[size_t(nIndex)];
    added.m_sourceKeys = {added.m_nKey};
    return added.m_nKey;
}

std::string StrucNames(const CScrStrucItem& item)
{
    // The text is copied before the temporary joined name dies at the end of the statement;
    // handing out the bare pointer would leave it dangling.
    return std::string(item.GetJoinedName().GetString());
}

const CScrStrucItem& StrucItemByKey(const CScrStrucTable& table, int nColumn, int nKey)
{
    // Keys stay with an item while its position may change, so tests look items up again by key
    // after an operation. The key must be present in the column, because the result is
    // dereferenced without a check.
    return *table.GetItem(table.FindByKey(nColumn, nKey));
}

// One document with a score part holding the given parts, each with one voice.
struct StrucScene {
    // Must stay declared before nDocument, whose initialiser already appends to it. The scene
    // holds just the document; each test adds the score parts, parts and voices it needs.
    CScrStrucTable table;
    int nDocument = AddStrucItem(table, C::COLUMN_DOCUMENTS, -1, 0, "Doc");
};

TEST(ScrStrucTable, InsertMakesRoomUnderACoveringItemAndRefusesLinesBeyondTheGrid)
{
    CScrStrucTable table;
    const int nKey = AddStrucItem(table, C::COLUMN_PARTS, -1, 3, "Piano");
    table.Items(C::COLUMN_PARTS)[0].m_names.push_back("Bass");
    table.Items(C::COLUMN_PARTS)[0].m_sourceKeys.push_back(5);
    const int nNew = table.InsertItem(C::COLUMN_PARTS, 3);
    ASSERT_GE(nNew, 0);
    EXPECT_EQ(StrucItemByKey(table, C::COLUMN_PARTS, nKey).m_nLine, 4);
    // InsertItem answers an index into the column, not a key, so the item is fetched by position
    // here.
    const CScrStrucItem& inserted = table.Items(C::COLUMN_PARTS)[size_t(nNew)];
    EXPECT_EQ(inserted.m_nLine, 3);
    EXPECT_EQ(inserted.m_nKey, 1);
    // A freshly inserted item stands for no source yet, which a single source key of -1 expresses.
    EXPECT_EQ(inserted.m_sourceKeys, std::vector<short>{-1});
    // Lines run from 0 to 16383, so 16384 is the first one refused, while the last call of this
    // test still succeeds on 16383.
    EXPECT_EQ(table.InsertItem(C::COLUMN_PARTS, 16384), -1);
    // The columns are numbered 0 to 3, so 4 lies just past the last.
    EXPECT_EQ(table.InsertItem(4, 0), -1);
    EXPECT_GE(table.InsertItem(C::COLUMN_PARTS, 16383), 0);
}

TEST(ScrStrucTable, DuplicateCopiesDescendantsOneLineBelowAndRemoveTakesThemAlong)
{
    StrucScene scene;
    CScrStrucTable& table = scene.table;
    const int nScorePart = AddStrucItem(table, C::COLUMN_SCORE_PARTS, scene.nDocument, 0, "Score");
    const int nPart = AddStrucItem(table, C::COLUMN_PARTS, nScorePart, 0, "Piano");
    AddStrucItem(table, C::COLUMN_VOICES, nPart, 0, "Voice 1", 0xFF);
    AddStrucItem(table, C::COLUMN_VOICES, nPart, 1, "Voice 2", 0xFF00);

    const int nCopy = table.DuplicateItem(table.FindByKey(C::COLUMN_SCORE_PARTS, nScorePart), C::COLUMN_SCORE_PARTS, 1);
    ASSERT_GE(nCopy, 0);
    const CScrStrucItem& copy = table.Items(C::COLUMN_SCORE_PARTS)[size_t(nCopy)];
    // The top item of a copied branch is left without a parent, while the copies below it hang on
    // their copied parents. This is why removing the document later spares the copy.
    EXPECT_EQ(copy.m_nParentKey, -1);
    // The copy gets a key of its own but still refers to the original as its source.
    EXPECT_EQ(copy.m_sourceKeys, std::vector<short>{short(nScorePart)});
    ASSERT_EQ(table.Items(C::COLUMN_PARTS).size(), 2u);
    // The copy was appended behind the original, so it has index 1 among the parts.
    const CScrStrucItem& partCopy = table.Items(C::COLUMN_PARTS)[1];
    EXPECT_EQ(partCopy.m_nParentKey, copy.m_nKey);
    EXPECT_EQ(StrucNames(partCopy), "Piano");
    EXPECT_EQ(partCopy.m_nLine, 1);
    ASSERT_EQ(table.Items(C::COLUMN_VOICES).size(), 4u);
    // Voices 0 and 1 are the originals, 2 and 3 their copies in the same order, so index 3 must
    // carry the colour of "Voice 2".
    EXPECT_EQ(table.Items(C::COLUMN_VOICES)[2].m_nParentKey, partCopy.m_nKey);
    EXPECT_EQ(table.Items(C::COLUMN_VOICES)[3].m_nColour, 0xFF00u);

    // The count covers the item and its descendants: one document, one score part, one part and
    // two voices make 5. The references taken above must not be used after this call, since the
    // columns they point into shrink.
    EXPECT_EQ(table.RemoveItem(table.FindByKey(C::COLUMN_DOCUMENTS, scene.nDocument)), 1 + 1 + 1 + 2);
    EXPECT_TRUE(table.Items(C::COLUMN_DOCUMENTS).empty());
    EXPECT_EQ(table.Items(C::COLUMN_SCORE_PARTS).size(), 1u); // the parentless copy stays
    EXPECT_EQ(table.Items(C::COLUMN_PARTS).size(), 1u);
}

TEST(ScrStrucTable, MoveSelectedSwapsOneLineAtATimeAndStopsAtTheTop)
{
    CScrStrucTable table;
    const int a = AddStrucItem(table, C::COLUMN_SCORE_PARTS, 0, 0, "A");
    const int b = AddStrucItem(table, C::COLUMN_SCORE_PARTS, 0, 1, "B");
    table.UpdateLineCount();
    table.Items(C::COLUMN_SCORE_PARTS)[0].SetSelected(true);
    // Refused moves answer false: A has no line above it, a distance of 0 is no move, and 16384 is
    // beyond the grid.
    EXPECT_FALSE(table.MoveSelected(C::COLUMN_SCORE_PARTS, -1));
    EXPECT_FALSE(table.MoveSelected(C::COLUMN_SCORE_PARTS, 0));
    EXPECT_FALSE(table.MoveSelected(C::COLUMN_SCORE_PARTS, 16384));
    EXPECT_TRUE(table.MoveSelected(C::COLUMN_SCORE_PARTS, 5));
    EXPECT_EQ(StrucItemByKey(table, C::COLUMN_SCORE_PARTS, a).m_nLine, 1);
    EXPECT_EQ(StrucItemByKey(table, C::COLUMN_SCORE_PARTS, b).m_nLine, 0);
    EXPECT_TRUE(table.MoveSelected(C::COLUMN_SCORE_PARTS, -3));
    EXPECT_EQ(StrucItemByKey(table, C::COLUMN_SCORE_PARTS, a).m_nLine, 0);
    EXPECT_FALSE(table.MoveSelected(C::COLUMN_VOICES, 1)); // voices hidden
}

TEST(ScrStrucTable, ArrangeStacksChildrenAndCentresParents)
{
    StrucScene scene;
    CScrStrucTable& table = scene.table;
    table.SetVisibleColumns(4);
    // The starting lines are deliberately useless, 9 here and 7 for all three parts, so correct
    // lines afterwards can come only from Arrange.
    const int nScorePart = AddStrucItem(table, C::COLUMN_SCORE_PARTS, scene.nDocument, 9, "Score");
    for (const char* pszName : {"P1", "P2", "P3"})
        AddStrucItem(table, C::COLUMN_PARTS, nScorePart, 7, pszName);
    table.Arrange();
    // No voices: the parts go on lines 1, 2, 3 and the parents centre on them.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(table.Items(C::COLUMN_PARTS)[size_t(i)].m_nLine, i + 1);
    EXPECT_EQ(table.Items(C::COLUMN_SCORE_PARTS)[0].m_nLine, 2);
    EXPECT_EQ(table.Items(C::COLUMN_DOCUMENTS)[0].m_nLine, 2);
    // The count is one more than the last line in use, which is 3.
    EXPECT_EQ(table.GetLineCount(), 4);

    // With voices hidden the parts keep their stacked lines.
    table.SetVisibleColumns(3);
    table.Arrange();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(table.Items(C::COLUMN_PARTS)[size_t(i)].m_nLine, i);
    EXPECT_EQ(table.Items(C::COLUMN_SCORE_PARTS)[0].m_nLine, 1);
}

TEST(ScrStrucTable, JoiningTwoScorePartsMergesPartsByNameAndPadsTheRest)
{
    StrucScene scene;
    CScrStrucTable& table = scene.table;
    const int a = AddStrucItem(table, C::COLUMN_SCORE_PARTS, scene.nDocument, 0, "A");
    const int b = AddStrucItem(table, C::COLUMN_SCORE_PARTS, scene.nDocument, 1, "B");
    const int aPiano = AddStrucItem(table, C::COLUMN_PARTS, a, 0, "Piano");
    const int aBass = AddStrucItem(table, C::COLUMN_PARTS, a, 1, "Bass");
    const int bPiano = AddStrucItem(table, C::COLUMN_PARTS, b, 2, "Piano");
    AddStrucItem(table, C::COLUMN_PARTS, b, 3, "Flute");
    table.Items(C::COLUMN_SCORE_PARTS)[0].SetSelected(true);
    // Join works on the selected items, here A and B, and must find both in the same column.
    table.Items(C::COLUMN_SCORE_PARTS)[1].SetSelected(true);

    table.Join();
    ASSERT_EQ(table.Items(C::COLUMN_SCORE_PARTS).size(), 1u);
    // The first score part survives with its key and B is absorbed into it. The references are
    // taken after Join because it removes items from the columns.
    const CScrStrucItem& joined = StrucItemByKey(table, C::COLUMN_SCORE_PARTS, a);
    EXPECT_EQ(joined.m_sourceKeys, (std::vector<short>{short(a), short(b)}));
    EXPECT_EQ(StrucNames(joined), "A / B");
    const CScrStrucItem& piano = StrucItemByKey(table, C::COLUMN_PARTS, aPiano);
    EXPECT_EQ(piano.m_sourceKeys, (std::vector<short>{short(aPiano), short(bPiano)}));
    const CScrStrucItem& bass = StrucItemByKey(table, C::COLUMN_PARTS, aBass);
    EXPECT_EQ(StrucNames(bass), "Bass / ---");
    // Bass has no partner in B, so B's slot is filled with the name "---" and the source key -1.
    // The slots thus stay aligned with those of the joined score part.
    EXPECT_EQ(bass.m_sourceKeys, (std::vector<short>{short(aBass), -1}));
    // Four parts become three: the two Pianos merge, while Bass and Flute stay single and are
    // padded.
    ASSERT_EQ(table.Items(C::COLUMN_PARTS).size(), 3u);
    // Flute is searched by its name in the second slot, as the first holds the filler. The span is
    // tested first so that m_names[1] exists when it is read.
    const auto flute = std::find_if(table.Items(C::COLUMN_PARTS).begin(), table.Items(C::COLUMN_PARTS).end(),
                                    [](const CScrStrucItem& item) { return item.GetSpan() == 2 && item.m_names[1] == "Flute"; });
    ASSERT_NE(flute, table.Items(C::COLUMN_PARTS).end());
    EXPECT_EQ(StrucNames(*flute), "--- / Flute");
    // Flute belonged to b, which is gone, so it must now hang on a.
    EXPECT_EQ(flute->m_nParentKey, a);
    EXPECT_EQ(table.SelectedCount(), 0);
}

TEST(ScrStrucTable, ValidationReportsEachCodeWithItsItemSelected)
{
    struct Case {
        const char* pszName;
        int nScoreParts; // under the document
        int nParts;      // under the first score part
        int nVoices;     // under the first part
        bool bOrphanVoice;
        int nCode;
        int nColumn;
    };
    // The offender depends on the kind of code. A missing parent or child points to the item
    // itself, while too many children point to the parent: 33 score parts blame the document, five
    // voices blame the part.
    const Case cases[] = {
        {"valid", 1, 1, 1, false, C::VALID, -1},
        {"orphan voice", 1, 1, 1, true, C::NO_PARENT, C::COLUMN_VOICES},
        {"score part without parts", 1, 0, 0, false, C::NO_CHILD, C::COLUMN_SCORE_PARTS},
        {"33 score parts", 33, 1, 1, false, C::TOO_MANY_SCORE_PARTS, C::COLUMN_DOCUMENTS},
        {"four parts", 1, 4, 1, false, C::TOO_MANY_PARTS, C::COLUMN_SCORE_PARTS},
        {"five voices", 1, 1, 5, false, C::TOO_MANY_VOICES, C::COLUMN_PARTS},
    };
    // Each case builds a new scene, because Validate changes the selection and the trees differ.
    for (const Case& c : cases) {
        StrucScene scene;
        CScrStrucTable& table = scene.table;
        int nFirstScorePart = -1;
        for (int s = 0; s < c.nScoreParts; ++s) {
            const int nScorePart = AddStrucItem(table, C::COLUMN_SCORE_PARTS, scene.nDocument, s, "S");
            if (s == 0)
                nFirstScorePart = nScorePart;
            else
                AddStrucItem(table, C::COLUMN_PARTS, nScorePart, s, "P"); // every other one valid
        }
        // Stays -1 for the row without parts. That row must therefore ask for no voices, or they
        // would be orphans and bring up another code.
        int nFirstPart = -1;
        for (int p = 0; p < c.nParts; ++p) {
            // Voices go under the first part only, so three of the four parts in the "four parts"
            // row have none.
            const int nPart = AddStrucItem(table, C::COLUMN_PARTS, nFirstScorePart, p, "P");
            if (p == 0)
                nFirstPart = nPart;
        }
        for (int v = 0; v < c.nVoices; ++v)
            AddStrucItem(table, C::COLUMN_VOICES, nFirstPart, v, "V");
        if (c.bOrphanVoice)
            AddStrucItem(table, C::COLUMN_VOICES, -1, 9, "V");
        ScrStrucPos offender;
        EXPECT_EQ(table.Validate(&offender), c.nCode) << c.pszName;
        EXPECT_EQ(offender.nColumn, c.nColumn) << c.pszName;
        if (c.nCode != C::VALID) {
            // The orphan lies in the voices column, so all four columns are shown before the
            // selection is read.
            table.SetVisibleColumns(4);
            EXPECT_EQ(table.FirstSelected(), offender) << c.pszName;
            EXPECT_EQ(table.SelectedCount(), 1) << c.pszName;
        }
    }
}

TEST(ScrStrucTable, VoicesFromTwoSourceStavesFailWithCodeSix)
{
    CScrStrucTable initial;
    const int nDocument = AddStrucItem(initial, C::COLUMN_DOCUMENTS, -1, 0, "Doc");
    const int nScorePart = AddStrucItem(initial, C::COLUMN_SCORE_PARTS, nDocument, 0, "S");
    const int nStaff1 = AddStrucItem(initial, C::COLUMN_PARTS, nScorePart, 0, "Piano");
    const int nStaff2 = AddStrucItem(initial, C::COLUMN_PARTS, nScorePart, 4, "Bass");
    const int v1 = AddStrucItem(initial, C::COLUMN_VOICES, nStaff1, 0, "V1");
    const int v2 = AddStrucItem(initial, C::COLUMN_VOICES, nStaff1, 1, "V2");
    // Keys here count from 0 in the order of appending, so v3 is 2 and can serve below as an index
    // into the voices.
    const int v3 = AddStrucItem(initial, C::COLUMN_VOICES, nStaff2, 2, "V3");

    // The working copy is edited while the initial table stays as it was, as the record of which
    // staff each voice came from.
    CScrStrucTable working(initial);
    EXPECT_EQ(working.CheckVoiceSources(initial, nullptr), C::VALID);
    // Voice 3 dropped onto the first staff: two source staves now.
    working.Items(C::COLUMN_VOICES)[size_t(v3)].m_nParentKey = short(nStaff1);
    ScrStrucPos offender;
    EXPECT_EQ(working.CheckVoiceSources(initial, &offender), C::MIXED_VOICE_SOURCES);
    // The staff that received the voice is reported, index 0 among the parts: it now holds V1 and
    // V2 from the first staff and V3 from the second.
    EXPECT_EQ(offender, (ScrStrucPos{C::COLUMN_PARTS, 0}));
    (void)v1;
    (void)v2;
}

} // namespace
} // namespace qv
