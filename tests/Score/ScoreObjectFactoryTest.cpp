#include "Score/ScoreObjectFactory.h"

#include "RozFixtures.h"
#include "Score/DurationChunk.h"
#include "Score/Note.h"
#include "Score/RozStream.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

constexpr DWORD kProbeTag = MakeTag("Tprb");

// The probe kind of the fixtures: a u32 value and one row of link ids; it
// remembers every object Link gives it.
class CProbeObject : public CScoreObject {
public:
    CProbeObject(DWORD nTag, DWORD nId)
        : CScoreObject(nTag, nId)
    {
    }
    void Read(CRozReader* pReader) override
    {
        pReader->ReadRaw(&m_nValue, 4);
        m_linkIds.resize(1);
        pReader->ReadIdVector(m_linkIds[0]);
    }
    void Link(CScoreObject* pObject) override { m_linked.push_back(pObject); }

    DWORD m_nValue = 0;
    std::vector<CScoreObject*> m_linked;
};

class ScoreObjectFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CScoreObjectFactory::Instance().Register(
            kProbeTag, [](DWORD nTag, DWORD nId) -> CScoreObject* { return new CProbeObject(nTag, nId); },
            "CProbeObject");
    }
    void TearDown() override
    {
        CScoreObjectFactory::Instance().Unregister(kProbeTag);
        DeleteScoreObjects(&m_objects);
    }

    // Reads the fixture's records; the result of the record loop.
    bool Load(const std::string& name)
    {
        m_pReader = FixtureReader(name);
        if (m_pReader == nullptr) {
            ADD_FAILURE() << "missing fixture " << name;
            return false;
        }
        return CreateScoreObjects(&m_objects, m_pReader.get());
    }
    CProbeObject* Probe(size_t i) { return static_cast<CProbeObject*>(m_objects.at(i)); }

    std::unique_ptr<CRozReader> m_pReader;
    CScoreObjectList m_objects;
};

} // namespace

TEST_F(ScoreObjectFactoryTest, KnownTagsBecomeObjectsAndOthersAreSkipped)
{
    const CScoreObjectFactory& factory = CScoreObjectFactory::Instance();
    EXPECT_STREQ(factory.GetClassName(kProbeTag), "CProbeObject");
    EXPECT_EQ(factory.GetClassName(MakeTag("zzzz")), nullptr);
    EXPECT_EQ(factory.Create(MakeTag("zzzz"), 1), nullptr);
    // The score record is never a kind.
    CScoreObjectFactory::Instance().Register(MakeTag("scor"), [](DWORD, DWORD) -> CScoreObject* { return nullptr; }, "x");
    EXPECT_FALSE(factory.IsKnown(MakeTag("scor")));

    ASSERT_TRUE(Load("probes"));
    ASSERT_EQ(m_objects.size(), 3u);
    EXPECT_EQ(Probe(0)->GetId(), 10u);
    EXPECT_EQ(Probe(0)->m_nValue, 111u);
    // The second probe left five bytes of its body unread: the third is still found.
    EXPECT_EQ(Probe(1)->m_nValue, 222u);
    EXPECT_EQ(Probe(2)->GetId(), 30u);
    EXPECT_EQ(Probe(2)->m_nValue, 333u);
    EXPECT_EQ(m_pReader->GetPosition(), m_pReader->GetSize());
}

TEST_F(ScoreObjectFactoryTest, RecordLoopEndings)
{
    // Only unknown tags ('scor' among them): nothing, and true.
    EXPECT_TRUE(Load("unknown-tags"));
    EXPECT_TRUE(m_objects.empty());

    // A zero length ends the loop with false; what was read stays in the list.
    EXPECT_FALSE(Load("zero-length"));
    ASSERT_EQ(m_objects.size(), 1u);
    EXPECT_EQ(Probe(0)->GetId(), 1u);
    DeleteScoreObjects(&m_objects);

    // A length past the end leaves the position at the end: true, and the
    // object of that record is in the list.
    EXPECT_TRUE(Load("past-the-end"));
    ASSERT_EQ(m_objects.size(), 2u);
    EXPECT_EQ(Probe(1)->m_nValue, 2u);
    EXPECT_EQ(m_pReader->GetPosition(), m_pReader->GetSize());
}

TEST_F(ScoreObjectFactoryTest, LinksResolveByStoredIdsThenIdsAreRenumbered)
{
    ASSERT_TRUE(Load("probes"));
    CScoreObjectIdMap idMap;
    BuildIdMap(m_objects, &idMap);
    ResolveAllLinks(m_objects, idMap);
    // 10 -> 20; 20 -> 10 and 30; 30 -> 10 twice (two calls), 77 names nothing.
    EXPECT_EQ(Probe(0)->m_linked, (std::vector<CScoreObject*>{Probe(1)}));
    EXPECT_EQ(Probe(1)->m_linked, (std::vector<CScoreObject*>{Probe(0), Probe(2)}));
    EXPECT_EQ(Probe(2)->m_linked, (std::vector<CScoreObject*>{Probe(0), Probe(0)}));
    EXPECT_TRUE(Probe(2)->IsLinkId(0, 77));

    DWORD counter = 500;
    RenumberIds(&counter, m_objects);
    EXPECT_EQ(Probe(0)->GetId(), 501u);
    EXPECT_EQ(Probe(1)->GetId(), 502u);
    EXPECT_EQ(Probe(2)->GetId(), 503u);
    EXPECT_EQ(counter, 503u);
}

TEST_F(ScoreObjectFactoryTest, TheLaterOfTwoObjectsWithOneIdIsLinked)
{
    ASSERT_TRUE(Load("duplicate-ids"));
    ASSERT_EQ(m_objects.size(), 3u);
    CScoreObjectIdMap idMap;
    BuildIdMap(m_objects, &idMap);
    EXPECT_EQ(idMap.at(5), Probe(1));
    ResolveAllLinks(m_objects, idMap);
    EXPECT_EQ(Probe(2)->m_linked, (std::vector<CScoreObject*>{Probe(1)}));
}

// Ids of a saved file run densely from 1; a damaged or hand-made file may
// spread them to the top of the range, where a table by index would be huge.
TEST_F(ScoreObjectFactoryTest, IdsFarApartAreFoundAsWellAsDenseOnes)
{
    CProbeObject low(kProbeTag, 3), high(kProbeTag, 0xFFFFFFF0u), later(kProbeTag, 3);
    for (const CScoreObjectList& objects : {CScoreObjectList{&low, &later}, CScoreObjectList{&low, &high, &later}}) {
        CScoreObjectIdMap idMap;
        BuildIdMap(objects, &idMap);
        EXPECT_EQ(idMap.Find(3), &later);
        EXPECT_EQ(idMap.Find(4), nullptr);
        EXPECT_EQ(idMap.Find(0xFFFFFFF0u), objects.size() == 3 ? &high : nullptr);
        EXPECT_THROW(idMap.at(5), std::out_of_range);
    }
}

TEST_F(ScoreObjectFactoryTest, RecordsAfterAHeader)
{
    m_pReader = FixtureReader("file-with-header", 0);
    ASSERT_NE(m_pReader, nullptr);
    m_pReader->ReadHeader();
    EXPECT_EQ(m_pReader->GetFormatTag(), ROZ_FORMAT_TAG);
    EXPECT_EQ(m_pReader->GetVersion(), 586);
    ASSERT_TRUE(CreateScoreObjects(&m_objects, m_pReader.get()));
    EXPECT_EQ(m_objects.size(), 2u);
}

// The load asks only what may drop to drop (it collects all an object owns
// first). Bare parts, systems, measures and chords, without any of their
// links, stay, and so does an event that holds its chord; a bare note and a
// bare event beside them are dropped.
TEST(ScoreObjectDropTest, OnlyWhatLacksItsOwnerOrContentsIsDropped)
{
    const CScoreObjectFactory& factory = CScoreObjectFactory::Instance();
    const std::vector<std::pair<DWORD, bool>> kinds = {
        {MakeTag("part"), true}, {MakeTag("syst"), true}, {MakeTag("meas"), true}, {TAG_CHORD, true},
        {TAG_VERTICAL_EVENT, true}, {TAG_NOTE, false}, {TAG_VERTICAL_EVENT, false}};
    CScoreObjectList objects;
    for (const auto& [nTag, bStays] : kinds)
        objects.push_back(factory.Create(nTag, DWORD(objects.size() + 1)));
    // The first event holds the chord in its first voice.
    CScoreObject* pChord = objects[3];
    CScoreObject* pEvent = objects[4];
    pEvent->GetLinkIds().resize(3);
    pEvent->GetLinkIds()[2] = {int(pChord->GetId())};
    pEvent->Link(pChord);
    const CScoreObjectList loaded = objects;
    DropIncompleteObjects(&objects);
    ASSERT_EQ(objects.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(objects[i], kinds[i].second ? loaded[i] : nullptr) << i;
    ASSERT_EQ(static_cast<CVerticalEventChunk*>(pEvent)->CountVoiceChunks(), 1);
    // The event destroys its chord.
    objects[3] = nullptr;
    DeleteScoreObjects(&objects);
}
