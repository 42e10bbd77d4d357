/*
 * Checks how the user's text style library is read from its file when a library object is made,
 * and written back by the time the object is gone. The tests put chosen bytes in the file, let an
 * object live in an inner block and then compare the file. The file is an 8-byte header followed
 * by style records of 356 bytes each. All tests share the one path in the user's folder, so the
 * fixture removes the file before and after each of them.
 */
#include "Score/ETextStyleLib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace qv;

namespace {

QString UserPath()
{
    return QString::fromUtf8(CETextStyleLib::GetUserLibraryPath().GetString());
}

QByteArray ReadUserFile()
{
    QFile file(UserPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteUserFile(const QByteArray& bytes)
{
    QFile file(UserPath());
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

class ETextStyleLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder the library lies beside exists once the program has started.
        QDir().mkpath(QFileInfo(UserPath()).path());
        QFile::remove(UserPath());
    }
    void TearDown() override { QFile::remove(UserPath()); }
};

// The length is given because the header contains zero bytes, at the first of which a plain string
// would end.
const QByteArray kHeader("QTSL\0\0\0\1", 8);

} // namespace

TEST_F(ETextStyleLibTest, AMissingLibraryIsEmptyAndIsWrittenWithItsHeader)
{
    {
        CETextStyleLib library;
        EXPECT_EQ(library.GetSize(), 0);
    }
    EXPECT_EQ(ReadUserFile(), kHeader);
}

TEST_F(ETextStyleLibTest, AStyleTableSavedAndReadBackIsEqual)
{
    const CETextStyleMgr standard;
    {
        CETextStyleLib library;
        for (int i = 0; i < standard.GetSize(); ++i)
            library.Add(standard.GetAt(i));
    }
    const QByteArray bytes = ReadUserFile();
    ASSERT_EQ(bytes.size(), 8 + 356 * 6);
    EXPECT_EQ(std::memcmp(bytes.constData() + 8 + 356 * 5, &standard.GetAt(5), 356), 0);
    CETextStyleLib library;
    ASSERT_EQ(library.GetSize(), 6);
    EXPECT_EQ(std::memcmp(library.GetData(), standard.GetData(), 6 * sizeof(tagETextStyle)), 0);
}

TEST_F(ETextStyleLibTest, APartialLastRecordIsDroppedAndTheNextSaveWritesWholeRecords)
{
    const CETextStyleMgr standard;
    QByteArray bytes = kHeader;
    bytes.append(reinterpret_cast<const char*>(&standard.GetAt(2)), 356);
    // One whole record and 100 bytes of a second. The next save leaves 8 + 356 bytes, without the
    // remainder.
    bytes.append(QByteArray(100, 'x'));
    WriteUserFile(bytes);
    {
        CETextStyleLib library;
        EXPECT_EQ(library.GetSize(), 1);
    }
    EXPECT_EQ(ReadUserFile().size(), 8 + 356);
}

TEST_F(ETextStyleLibTest, AForeignFileLoadsNothingAndIsNotReplaced)
{
    // Only the last byte differs from kHeader, which is enough for the file to count as foreign
    // and to be left as it is.
    QByteArray bytes("QTSL\0\0\0\2", 8);
    bytes.append(QByteArray(356, 'y'));
    WriteUserFile(bytes);
    {
        CETextStyleLib library;
        EXPECT_EQ(library.GetSize(), 0);
    }
    EXPECT_EQ(ReadUserFile(), bytes);
}

TEST_F(ETextStyleLibTest, UnterminatedTextsAreEndedInTheirFields)
{
    // No field holds a terminator. The last byte of each text gives way to one, leaving 63
    // characters of the name and 255 of the face name.
    QByteArray record(356, 'n');
    WriteUserFile(kHeader + record);
    CETextStyleLib library;
    ASSERT_EQ(library.GetSize(), 1);
    EXPECT_EQ(std::strlen(library.GetAt(0).name), 63u);
    EXPECT_EQ(std::strlen(library.GetAt(0).font.lfFaceName), 255u);
}
