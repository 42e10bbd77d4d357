// The class library's serialisable classes load by name in a program that
// never names them: nothing here refers to their class records, so only the
// library's own registration can make them known to the archive.
#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/Archive.h"
#include "Mac/MacMFC/IO/File.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <string>

namespace qv {
namespace {

// The record of a new class: u16 0xFFFF, schema 0, the name's length and bytes.
QByteArray ClassRecord(const char* pszName)
{
    QByteArray bytes("\xFF\xFF\x00\x00", 4);
    bytes.append(char(std::strlen(pszName)));
    bytes.append('\0');
    return bytes + pszName;
}

TEST(SerialRegistrationTest, TheLibraryClassesLoadByNameAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/archive.bin").toStdString();
    // A list and a string array of no elements, and a dock state.
    QFile stored(QString::fromStdString(path));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write(ClassRecord("CObList") + QByteArray(2, '\0') + ClassRecord("CStringArray") + ClassRecord("CDockState"));
    stored.close();

    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    for (const char* pszName : {"CObList", "CStringArray", "CDockState"}) {
        SCOPED_TRACE(pszName);
        std::unique_ptr<CObject> pObject;
        try {
            pObject.reset(ar.ReadObject(nullptr));
        } catch (CArchiveException* e) {
            ADD_FAILURE() << "archive failure " << e->m_cause;
            e->Delete();
            return;
        }
        ASSERT_NE(pObject, nullptr);
        EXPECT_STREQ(pObject->GetRuntimeClass()->m_lpszClassName, pszName);
    }
}

} // namespace
} // namespace qv
