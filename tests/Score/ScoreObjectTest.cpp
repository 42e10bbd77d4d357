#include "Score/ScoreObject.h"
#include "Score/SmallIntVector.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// A MIDI-side object as the MIDI model will have them: only the link base.
class MidiPeer : public CMidiSyncObject {};

} // namespace

TEST(ScoreObjectTest, TagsAreStoredFirstCharacterHighest)
{
    EXPECT_EQ(MakeTag("part"), 0x70617274u);
    EXPECT_EQ(MakeTag("note"), 0x6E6F7465u);
    EXPECT_EQ(TagToString(MakeTag("acc[")), "acc[");
    EXPECT_EQ(TagToString(0x00410A5C), "\\x00A\\x0A\\x5C");
}

TEST(ScoreObjectTest, SelectionAndMarkFlags)
{
    CScoreObject object(MakeTag("meas"), 12);
    EXPECT_EQ(object.GetTag(), MakeTag("meas"));
    EXPECT_EQ(object.GetId(), 12u);
    EXPECT_FALSE(object.IsPendingSelected());
    EXPECT_FALSE(object.IsMarked());
    EXPECT_FALSE(object.IsSelected());

    object.SetPendingSelected();
    EXPECT_TRUE(object.CommitSelection());
    EXPECT_TRUE(object.IsSelected());
    object.ClearPendingSelected();
    EXPECT_FALSE(object.CommitSelection());
    EXPECT_FALSE(object.IsSelected());

    // SetSelected leaves the pending state alone; a commit then replaces it.
    object.SetSelected(true);
    EXPECT_TRUE(object.IsSelected());
    EXPECT_FALSE(object.IsPendingSelected());
    EXPECT_FALSE(object.CommitSelection());

    object.SetMarked();
    EXPECT_TRUE(object.IsMarked());
    EXPECT_FALSE(object.IsSelected());
    object.ClearMarked();
    EXPECT_FALSE(object.IsMarked());

    CScoreObjectList list;
    object.CollectObjects(&list);
    EXPECT_EQ(list, CScoreObjectList{&object});
    EXPECT_FALSE(object.DropIfIncomplete(nullptr));
    EXPECT_EQ(object.GetMidiEventKind(), 0);
}

TEST(ScoreObjectTest, LinkIdRows)
{
    CScoreObject object(MakeTag("staf"), 1);
    EXPECT_FALSE(object.IsLinkId(0, 5)); // no rows at all
    object.GetLinkIds() = {{}, {5, -1}};
    EXPECT_FALSE(object.IsLinkId(0, 5)); // an empty row
    EXPECT_TRUE(object.IsLinkId(1, 5));
    EXPECT_TRUE(object.IsLinkId(1, 0xFFFFFFFF));
    EXPECT_FALSE(object.IsLinkId(1, 6));
    EXPECT_FALSE(object.IsLinkId(2, 5));
}

namespace {

std::vector<std::vector<int>> RowsOf(const CLinkIdRows& rows)
{
    std::vector<std::vector<int>> copy;
    for (size_t row = 0; row < rows.size(); ++row)
        copy.emplace_back(rows[row].begin(), rows[row].end());
    return copy;
}

} // namespace

// The rows share one block: a row that grows or shrinks, and rows added or
// dropped, must leave every other row's ids where its readers find them.
TEST(ScoreObjectTest, LinkIdRowsKeepEachOthersIdsAsTheyChange)
{
    using Rows = std::vector<std::vector<int>>;
    CLinkIdRows rows;
    rows.resize(3);
    EXPECT_EQ(RowsOf(rows), (Rows{{}, {}, {}}));
    rows[0].resize(1, 0);
    rows[2].resize(2, 7);
    rows[1].push_back(4);
    rows[1].push_back(5);
    EXPECT_EQ(RowsOf(rows), (Rows{{0}, {4, 5}, {7, 7}}));
    rows[1].resize(1);
    rows[0].assign(3, 9);
    EXPECT_EQ(RowsOf(rows), (Rows{{9, 9, 9}, {4}, {7, 7}}));
    rows.resize(5);
    rows[4] = {1, 2};
    EXPECT_EQ(RowsOf(rows), (Rows{{9, 9, 9}, {4}, {7, 7}, {}, {1, 2}}));
    rows.resize(2);
    EXPECT_EQ(RowsOf(rows), (Rows{{9, 9, 9}, {4}}));
    rows[0].resize(0);
    EXPECT_EQ(RowsOf(rows), (Rows{{}, {4}}));
    rows.clear();
    EXPECT_TRUE(rows.empty());
    rows.resize(1);
    EXPECT_EQ(RowsOf(rows), (Rows{{}}));
}

// Ids and drawn items are kept inside the object up to a few, on the heap
// beyond: the values must survive the move out and every copy and move of
// either kind.
TEST(ScoreObjectTest, SmallIntVectorKeepsItsValuesInsideAndOnTheHeap)
{
    using Values = std::vector<int>;
    const auto values = [](const SmallIntVector<4>& v) { return Values(v.begin(), v.end()); };
    SmallIntVector<4> v{1, 2, 3};
    v.insert(1, 1, 9);
    EXPECT_EQ(values(v), (Values{1, 9, 2, 3}));
    EXPECT_EQ(v.capacity(), 4u);
    v.insert(0, 2, 7); // beyond the inside room
    EXPECT_EQ(values(v), (Values{7, 7, 1, 9, 2, 3}));
    EXPECT_GT(v.capacity(), 4u);
    v.erase(1, 3);
    v.erase_value(2);
    EXPECT_EQ(values(v), (Values{7, 9, 3}));
    for (const SmallIntVector<4>& source : {SmallIntVector<4>{5}, v}) {
        SmallIntVector<4> copy = source;
        SmallIntVector<4> assigned{8, 8, 8, 8};
        assigned.push_back(8);
        assigned = copy;
        EXPECT_EQ(values(assigned), values(source));
        SmallIntVector<4> moved = std::move(copy);
        EXPECT_EQ(values(moved), values(source));
        EXPECT_TRUE(copy.empty());
        assigned = std::move(moved);
        EXPECT_EQ(values(assigned), values(source));
        EXPECT_TRUE(assigned == source);
    }
    v.resize(1);
    v.resize(3, 4);
    EXPECT_EQ(values(v), (Values{7, 4, 4}));
    v.assign(2, 6);
    EXPECT_EQ(values(v), (Values{6, 6}));
}

TEST(ScoreObjectTest, DestroyingEitherSideClearsTheOtherOnlyWhenItPointsBack)
{
    MidiPeer midi;
    {
        CScoreObject score(MakeTag("meas"), 1);
        score.LinkMidiGroup(&midi);
        EXPECT_EQ(score.GetMidiPartner(), &midi);
        EXPECT_EQ(midi.GetScorePartner(), &score);
    }
    EXPECT_EQ(midi.GetScorePartner(), nullptr);

    // A MIDI object taken over by another score object is released by its
    // former one, which then cannot reach it once it is destroyed.
    CScoreObject other(MakeTag("meas"), 3);
    {
        CScoreObject first(MakeTag("meas"), 2);
        first.LinkMidiGroup(&midi);
        other.LinkMidiGroup(&midi);
        EXPECT_EQ(midi.GetScorePartner(), &other);
        EXPECT_EQ(first.GetMidiPartner(), nullptr);
    }
    EXPECT_EQ(midi.GetScorePartner(), &other);
    {
        CScoreObject third(MakeTag("meas"), 4);
        {
            MidiPeer shortLived;
            third.LinkMidiGroup(&shortLived);
            third.LinkMidiGroup(nullptr); // unpairs both sides
            EXPECT_EQ(shortLived.GetScorePartner(), nullptr);
            third.LinkMidiGroup(&shortLived);
            other.LinkMidiGroup(&shortLived);
            EXPECT_EQ(third.GetMidiPartner(), nullptr);
            EXPECT_EQ(midi.GetScorePartner(), nullptr);
            other.LinkMidiGroup(&midi);
        }
        EXPECT_EQ(third.GetMidiPartner(), nullptr);
    }
    EXPECT_EQ(midi.GetScorePartner(), &other);

    // Linking to a new partner releases the former one on both sides.
    MidiPeer second;
    other.LinkMidiGroup(&second);
    EXPECT_EQ(midi.GetScorePartner(), nullptr);
    EXPECT_EQ(second.GetScorePartner(), &other);
    EXPECT_EQ(other.Unlink(), &second);
    EXPECT_EQ(second.GetScorePartner(), nullptr);
    EXPECT_EQ(other.GetMidiPartner(), nullptr);
    EXPECT_EQ(other.Unlink(), nullptr);

    // The MIDI side going first clears the score side.
    {
        MidiPeer gone;
        other.LinkMidiGroup(&gone);
    }
    EXPECT_EQ(other.GetMidiPartner(), nullptr);
}
