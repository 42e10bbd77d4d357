/*
 * Tests the class records that the DECLARE and IMPLEMENT macros attach to CObject classes: kind
 * checks along the base chain, the contents of the records, and creating objects through them. The
 * small classes below differ in which macro they use and in how their constructors behave.
 * CreateObject yields an object, yields null when the record has no creation function or the
 * constructor throws a library exception, and lets foreign exceptions through.
 */
#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Core/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace qv {
namespace {

// The dynamic macro alone gives a record without a creation function, so this class answers kind
// checks but can't be created by its record.
class CInstrument : public CObject {
    DECLARE_DYNAMIC(CInstrument)
};
IMPLEMENT_DYNAMIC(CInstrument, CObject)

class CViolin : public CInstrument {
    DECLARE_DYNCREATE(CViolin)
public:
    // The value 4 lets a test see that creation really ran the constructor.
    int m_nStrings = 4;
};
IMPLEMENT_DYNCREATE(CViolin, CInstrument)

class CMetronome : public CObject {
    DECLARE_DYNCREATE(CMetronome)
};
IMPLEMENT_DYNCREATE(CMetronome, CObject)

// Construction fails the way file-backed objects report it.
class CBrokenScore : public CObject {
    DECLARE_DYNCREATE(CBrokenScore)
public:
    CBrokenScore() { AfxThrowFileException(CFileException::fileNotFound, 2, "score.roz"); }
};
IMPLEMENT_DYNCREATE(CBrokenScore, CObject)

class CForeignFailure : public CObject {
    DECLARE_DYNCREATE(CForeignFailure)
public:
    // This is no CException pointer, so the library's own handling must not take it.
    CForeignFailure() { throw std::runtime_error("not ours"); }
};
IMPLEMENT_DYNCREATE(CForeignFailure, CObject)

class CSerialFirst : public CObject {
    DECLARE_SERIAL(CSerialFirst)
};
IMPLEMENT_SERIAL(CSerialFirst, CObject, 0)

class CSerialSecond : public CSerialFirst {
    DECLARE_SERIAL(CSerialSecond)
};
// Objects in one source file are initialised in order of definition, so this class is linked after
// CSerialFirst. Swapping the two, or putting another serial class between them, would break the
// m_pNextClass check below.
IMPLEMENT_SERIAL(CSerialSecond, CSerialFirst, 3)

TEST(RuntimeClass, KindTestsWalkTheBaseChainByIdentity)
{
    CViolin violin;
    CMetronome metronome;
    // A record with the same name as CViolin's but another identity.
    CRuntimeClass lookalike = *RUNTIME_CLASS(CViolin);

    struct Case {
        const CObject* pObject;
        const CRuntimeClass* pClass;
        BOOL expected;
    };
    // The chain of CViolin runs through CInstrument to CObject, whose base pointer is null. A null
    // class must not be taken for a match at that end.
    const Case cases[] = {
        {&violin, RUNTIME_CLASS(CViolin), TRUE},
        {&violin, RUNTIME_CLASS(CInstrument), TRUE},
        {&violin, RUNTIME_CLASS(CObject), TRUE},
        {&violin, RUNTIME_CLASS(CMetronome), FALSE},
        {&violin, &lookalike, FALSE},
        {&violin, nullptr, FALSE},
        {&metronome, RUNTIME_CLASS(CInstrument), FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pClass ? c.pClass->m_lpszClassName : "null");
        EXPECT_EQ(c.pObject->IsKindOf(c.pClass), c.expected);
        // Asking the object and asking its record must give the same answer.
        EXPECT_EQ(c.pObject->GetRuntimeClass()->IsDerivedFrom(c.pClass), c.expected);
    }
}

TEST(RuntimeClass, DynamicDownCastGivesTheObjectOnlyForItsKinds)
{
    CViolin violin;
    // A match returns the same object; a wrong kind, a null class and a null object all give null.
    EXPECT_EQ(AfxDynamicDownCast(RUNTIME_CLASS(CInstrument), &violin), &violin);
    EXPECT_EQ(AfxDynamicDownCast(RUNTIME_CLASS(CMetronome), &violin), nullptr);
    EXPECT_EQ(AfxDynamicDownCast(nullptr, &violin), nullptr);
    EXPECT_EQ(AfxDynamicDownCast(RUNTIME_CLASS(CInstrument), nullptr), nullptr);
}

TEST(RuntimeClass, RecordsDescribeTheirClasses)
{
    const CRuntimeClass* pRoot = RUNTIME_CLASS(CObject);
    EXPECT_STREQ(pRoot->m_lpszClassName, "CObject");
    EXPECT_EQ(pRoot->m_pBaseClass, nullptr);
    EXPECT_EQ(pRoot->m_pfnCreateObject, nullptr);

    const CRuntimeClass* pViolin = RUNTIME_CLASS(CViolin);
    EXPECT_STREQ(pViolin->m_lpszClassName, "CViolin");
    EXPECT_EQ(pViolin->m_nObjectSize, int(sizeof(CViolin)));
    // A class without the serial macro carries 0xFFFF, which keeps it apart from a real schema
    // number such as 0.
    EXPECT_EQ(pViolin->m_wSchema, 0xFFFFu);
    EXPECT_EQ(pViolin->m_pBaseClass, RUNTIME_CLASS(CInstrument));
    EXPECT_EQ(RUNTIME_CLASS(CInstrument)->m_pfnCreateObject, nullptr);

    EXPECT_EQ(RUNTIME_CLASS(CSerialFirst)->m_wSchema, 0u);
    EXPECT_EQ(RUNTIME_CLASS(CSerialSecond)->m_wSchema, 3u);
    EXPECT_NE(RUNTIME_CLASS(CSerialSecond)->m_pfnCreateObject, nullptr);
    // Serialisable classes are linked at start-up, newest first.
    EXPECT_EQ(RUNTIME_CLASS(CSerialSecond)->m_pNextClass, RUNTIME_CLASS(CSerialFirst));
    // Creatable but not serialisable, so it was never linked into the list.
    EXPECT_EQ(RUNTIME_CLASS(CViolin)->m_pNextClass, nullptr);

    CMetronome metronome;
    EXPECT_FALSE(metronome.IsView());
}

TEST(RuntimeClass, CreateObjectBuildsADefaultConstructedInstance)
{
    // The caller owns the created object, hence the unique_ptr.
    std::unique_ptr<CObject> pObject(RUNTIME_CLASS(CViolin)->CreateObject());
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetRuntimeClass(), RUNTIME_CLASS(CViolin));
    // The cast relies on the exact class having been checked just above.
    EXPECT_EQ(static_cast<CViolin*>(pObject.get())->m_nStrings, 4);

    std::unique_ptr<CObject> pSerial(RUNTIME_CLASS(CSerialSecond)->CreateObject());
    ASSERT_NE(pSerial, nullptr);
    EXPECT_TRUE(pSerial->IsKindOf(RUNTIME_CLASS(CSerialFirst)));
}

TEST(RuntimeClass, CreateObjectGivesNullWithoutCreationFunction)
{
    EXPECT_EQ(RUNTIME_CLASS(CInstrument)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(RuntimeClass, CreateObjectSwallowsLibraryExceptionsOnly)
{
    // The file exception is deleted inside; the leak checker of sanitised
    // builds reports it otherwise.
    EXPECT_EQ(RUNTIME_CLASS(CBrokenScore)->CreateObject(), nullptr);
    // A null top shows that CreateObject closed its own record after swallowing the exception.
    EXPECT_EQ(AfxGetExceptionContext()->m_pLinkTop, nullptr);

    EXPECT_THROW(RUNTIME_CLASS(CForeignFailure)->CreateObject(), std::runtime_error);
    // The record must also be gone when a foreign exception unwinds through CreateObject.
    EXPECT_EQ(AfxGetExceptionContext()->m_pLinkTop, nullptr);
}

} // namespace
} // namespace qv
