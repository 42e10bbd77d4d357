// A test fixture that loads and links the records of a ROZ fixture as the
// loader does, finds the objects by id and writes the surviving trees again.
#pragma once

#include "RozFixtures.h"
#include "Score/ScoreObjectFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace qv::test {

class LoadedRecordsTest : public ::testing::Test {
protected:
    void TearDown() override { DeleteRecordTrees(&m_objects); }

    // Reads and links the fixture's records (after its header, when it has one).
    void Load(const std::string& name, WORD nVersion = ROZ_CURRENT_VERSION, bool bHeader = false)
    {
        m_pReader = FixtureReader(name, nVersion);
        ASSERT_NE(m_pReader, nullptr) << name;
        if (bHeader)
            m_pReader->ReadHeader();
        ASSERT_TRUE(CreateScoreObjects(&m_objects, m_pReader.get()));
        LinkLoadedObjects(&m_objects);
    }
    template <class T>
    T* Find(DWORD nId) const
    {
        for (CScoreObject* pObject : m_objects) {
            if (pObject != nullptr && pObject->GetId() == nId)
                return dynamic_cast<T*>(pObject);
        }
        return nullptr;
    }
    int Alive() const { return int(std::count_if(m_objects.begin(), m_objects.end(), [](auto* p) { return p; })); }
    Bytes WriteRoots(bool bSelectionOnly = false)
    {
        CRozWriter writer;
        for (CScoreObject* pObject : m_objects) {
            if (pObject != nullptr && IsRecordTreeRoot(pObject))
                WriteRecordTree(pObject, &writer, bSelectionOnly);
        }
        return WrittenBytes(writer);
    }

    std::unique_ptr<CRozReader> m_pReader;
    CScoreObjectList m_objects;
};

} // namespace qv::test
