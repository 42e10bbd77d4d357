#include "Mac/MacMFC/Properties/MacPreferences.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/IntegerFunctions.h"
#include "Mac/MacMFC/WinApi/LastError.h"
#include "Mac/MacMFC/WinApi/Memory.h"
#include "Mac/MacMFC/WinApi/Multimedia.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/Registry.h"
#include "Mac/MacMFC/WinApi/Resources.h"
#include "Mac/MacMFC/WinApi/TimeFunctions.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include "ModalBoxDriver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTranslator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace qv {
namespace {

using testing::ModalBoxDriver;

// Sets QV_NOT_IMPLEMENTED for the life of the object and restores it after.
class NotImplementedSetting {
public:
    // Null removes the variable, which is a different setting from an empty string; the tests
    // below use both.
    explicit NotImplementedSetting(const char* pszValue)
    {
        // The old value is copied before the variable changes, since setenv and unsetenv may
        // invalidate the pointer from getenv.
        if (const char* pszOld = std::getenv("QV_NOT_IMPLEMENTED"))
            m_old = pszOld;
        if (pszValue != nullptr)
            setenv("QV_NOT_IMPLEMENTED", pszValue, 1);
        else
            unsetenv("QV_NOT_IMPLEMENTED");
    }
    ~NotImplementedSetting()
    {
        if (m_old)
            setenv("QV_NOT_IMPLEMENTED", m_old->c_str(), 1);
        else
            unsetenv("QV_NOT_IMPLEMENTED");
    }

private:
    // Without a value the variable was not set before, so the destructor removes it and does not
    // leave an empty one behind.
    std::optional<std::string> m_old;
};

// Whether a captured warning is the one line "NOT_IMPLEMENTED_WARN: <head><file
// name>:<line>", the file named without its folders.
bool IsWarningLine(const std::string& output, const std::string& head, const std::string& fileName)
{
    const std::string prefix = "NOT_IMPLEMENTED_WARN: " + head + fileName + ":";
    // rfind with position 0 looks at the start alone, so this is a starts-with test. The two extra
    // characters are the least that can follow the prefix: one digit and the line break.
    if (output.rfind(prefix, 0) != 0 || output.size() < prefix.size() + 2 || output.back() != '\n')
        return false;
    // Drops the prefix and the final line break, so "Registry.cpp:42" leaves "42". A second
    // warning in the same output would leave characters that are not digits and fail.
    const std::string line = output.substr(prefix.size(), output.size() - prefix.size() - 1);
    return line.find_first_not_of("0123456789") == std::string::npos;
}

// The counter and random number of a temporary name "<folder>/<prefix><n>_<r>".
std::optional<std::pair<int, int>> TempNameParts(const std::string& name, const std::string& folderAndPrefix)
{
    if (name.rfind(folderAndPrefix, 0) != 0)
        return std::nullopt;
    const std::string rest = name.substr(folderAndPrefix.size());
    const size_t nUnderscore = rest.find('_');
    // Both numbers must be present, because std::stoi throws on an empty string. A rest of
    // "12_345" gives 12 and 345.
    if (nUnderscore == 0 || nUnderscore == std::string::npos || nUnderscore + 1 == rest.size()
        || rest.find_first_not_of("0123456789_") != std::string::npos)
        return std::nullopt;
    return std::pair{std::stoi(rest.substr(0, nUnderscore)), std::stoi(rest.substr(nUnderscore + 1))};
}

// ------------------------------------------------------ not-implemented reports

TEST(NotImplementedTest, WarningNamesDescriptionSourceAndLineUnlessSilenced)
{
    // The cast gives the list elements one type; a bare nullptr beside string literals would leave
    // the list type undeducible. "IGNORE" still warns, so the setting is compared with its case.
    for (const char* pszSetting : {static_cast<const char*>(nullptr), "", "assert", "IGNORE"}) {
        NotImplementedSetting setting(pszSetting);
        // Without the reset, a place that has already reported would stay silent from the second
        // round on.
        ResetNotImplementedReportsForTesting();
        ::testing::internal::CaptureStderr();
        HKEY hResult = nullptr;
        EXPECT_EQ(RegOpenKeyExA(nullptr, "Software", 0, 0, &hResult), 110);
        const std::string output = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(IsWarningLine(output, "TODO: implement at ", "Registry.cpp")) << output;
        EXPECT_EQ(hResult, nullptr);
    }
    for (const char* pszSetting : {"ignore", "ignore_assert"}) {
        NotImplementedSetting setting(pszSetting);
        ResetNotImplementedReportsForTesting();
        ::testing::internal::CaptureStderr();
        // The result pointer may be null; the call answers 110 without needing it.
        EXPECT_EQ(RegOpenKeyExA(nullptr, "Software", 0, 0, nullptr), 110);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << pszSetting;
    }
}

TEST(NotImplementedTest, EachPlaceWarnsOnceAndASilencedCallDoesNotCount)
{
    ResetNotImplementedReportsForTesting();
    {
        // Lives in its own block so that the variable is restored before the next setting object
        // reads it.
        NotImplementedSetting setting("ignore");
        EXPECT_EQ(RegOpenKeyExA(nullptr, "Software", 0, 0, nullptr), 110);
    }
    NotImplementedSetting setting(nullptr);
    ::testing::internal::CaptureStderr();
    // A place is the spot inside the implementation that reports, not the caller, so three calls
    // here yield one line naming Registry.cpp.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RegOpenKeyExA(nullptr, "Software", 0, 0, nullptr), 110);
    char szName[MAX_PATH] = "junk";
    // A second place has a warning of its own, whatever the first one has used up; its repeated
    // call adds nothing.
    EXPECT_EQ(GetModuleFileNameA(nullptr, szName, MAX_PATH), 0u);
    EXPECT_EQ(GetModuleFileNameA(nullptr, szName, MAX_PATH), 0u);
    const std::string output = ::testing::internal::GetCapturedStderr();
    const size_t nBreak = output.find('\n');
    ASSERT_NE(nBreak, std::string::npos) << output;
    // The substring keeps its line break, which IsWarningLine requires. The remainder must again
    // be a single line, so a repeated warning would fail the second check.
    EXPECT_TRUE(IsWarningLine(output.substr(0, nBreak + 1), "TODO: implement at ", "Registry.cpp")) << output;
    EXPECT_TRUE(IsWarningLine(output.substr(nBreak + 1), "", "FileFunctions.cpp")) << output;
}

TEST(NotImplementedTest, WarningWithoutDescriptionNamesOnlyTheSourceAndLine)
{
    NotImplementedSetting setting(nullptr);
    ResetNotImplementedReportsForTesting();
    ::testing::internal::CaptureStderr();
    char szName[MAX_PATH] = "junk";
    EXPECT_EQ(GetModuleFileNameA(nullptr, szName, MAX_PATH), 0u);
    const std::string output = ::testing::internal::GetCapturedStderr();
    // The failed call still empties the buffer, so a caller that ignores the result does not read
    // the old "junk".
    EXPECT_STREQ(szName, "");
    EXPECT_TRUE(IsWarningLine(output, "", "FileFunctions.cpp")) << output;
}

TEST(NotImplementedTest, BoxIsShownWhateverTheSetting)
{
    NotImplementedSetting setting("ignore");
    // Made before the call, because the call does not return until the box has been answered.
    ModalBoxDriver driver(QMessageBox::Ok);
    // The setting silences warnings on the error stream but not the box, and the given value is
    // passed through as the result.
    EXPECT_EQ(ShowNotImplementedBoxReturning(5), 5);
    ASSERT_TRUE(driver.m_bShown);
    EXPECT_EQ(driver.m_strText, QString("Not implemented yet. "));
    EXPECT_EQ(driver.m_icon, QMessageBox::Warning);
    EXPECT_EQ(driver.m_pParent, nullptr);
}

// ---------------------------------------------------------------- message box

TEST(WinMessageBoxTest, TypeChoosesIconAndButtonsAndResultNamesThePressedButton)
{
    {
        ModalBoxDriver driver(QMessageBox::Yes);
        // The bytes C3 A4 are one character in UTF-8, and the box has to show it as such. The
        // escape ends before the "n", which is no hex digit.
        EXPECT_EQ(MessageBoxA(nullptr, "Save \xC3\xA4nderungen?", "Quavermill", MB_YESNO | MB_ICONQUESTION), IDYES);
        EXPECT_EQ(driver.m_icon, QMessageBox::Question);
        EXPECT_EQ(driver.m_buttons.size(), 2u);
        EXPECT_TRUE(driver.HasButton(QMessageBox::No));
        EXPECT_EQ(driver.m_strText, QString::fromUtf8("Save änderungen?"));
        EXPECT_EQ(driver.m_strTitle, QString("Quavermill"));
        EXPECT_TRUE(driver.m_bWindowModal);
    }
    {
        ModalBoxDriver driver(QMessageBox::No);
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", 0x24), IDNO);
    }
    {
        ModalBoxDriver driver(QMessageBox::Ok);
        // The type may also come as a plain number; 0x30 gives the warning icon and a single Ok
        // button.
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", 0x30), IDOK);
        EXPECT_EQ(driver.m_icon, QMessageBox::Warning);
        EXPECT_EQ(driver.m_buttons, (std::vector<QMessageBox::StandardButton>{QMessageBox::Ok}));
    }
    const std::pair<UINT, QMessageBox::StandardButton> answers[] = {
        {MB_ABORTRETRYIGNORE, QMessageBox::Ignore},
        {MB_RETRYCANCEL, QMessageBox::Retry},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, QMessageBox::Cancel},
        {MB_OKCANCEL | MB_ICONERROR, QMessageBox::Ok},
    };
    // Matched with answers by position, so an entry added to one list needs its partner at the
    // same place in the other.
    const int expected[] = {IDIGNORE, IDRETRY, IDCANCEL, IDOK};
    for (size_t i = 0; i < std::size(answers); ++i) {
        ModalBoxDriver driver(answers[i].second);
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", answers[i].first), expected[i]) << answers[i].first;
    }
}

TEST(WinMessageBoxTest, BoxEndedWithoutAButtonAnswersZero)
{
    // NoButton makes the box end without a press, which gives 0 and not the code of one of the
    // offered buttons.
    ModalBoxDriver driver(QMessageBox::NoButton);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO), 0);
}

// ------------------------------------------------------------- memory, integers

TEST(WinMemoryTest, ReAllocKeepsContentAndClearsAGrownTailWhenAsked)
{
    HGLOBAL hMem = GlobalAlloc(GMEM_ZEROINIT, 4);
    ASSERT_NE(hMem, nullptr);
    EXPECT_EQ(GlobalSize(hMem), 4u);
    auto* pBytes = static_cast<unsigned char*>(GlobalLock(hMem));
    EXPECT_EQ(std::count(pBytes, pBytes + 4, 0), 4);
    std::memcpy(pBytes, "abcd", 4);

    EXPECT_EQ(GlobalReAlloc(hMem, 4, GMEM_ZEROINIT), hMem);
    // Locking again must give the old address, which shows that a request for the same size moves
    // nothing.
    EXPECT_EQ(GlobalLock(hMem), pBytes) << "same size: the block stays";

    EXPECT_EQ(GlobalReAlloc(hMem, 8, GMEM_ZEROINIT), hMem);
    EXPECT_EQ(GlobalSize(hMem), 8u);
    // A growing block may move, so the address has to be fetched again; the handle stays the same.
    // The new half reads as zero because GMEM_ZEROINIT was given.
    pBytes = static_cast<unsigned char*>(GlobalLock(hMem));
    EXPECT_EQ(std::memcmp(pBytes, "abcd\0\0\0\0", 8), 0);

    // Shrinking keeps the bytes that still fit, here the first two.
    EXPECT_EQ(GlobalReAlloc(hMem, 2, 0), hMem);
    EXPECT_EQ(std::memcmp(GlobalLock(hMem), "ab", 2), 0);
    // Null is the success result of GlobalFree.
    EXPECT_EQ(GlobalFree(hMem), nullptr);

    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
}

TEST(WinIntegerTest, MulDivRoundsToNearestAndRefusesWhatItCannotAnswer)
{
    struct Case {
        int a, b, c, expected;
    };
    // Halves round away from zero: 5/2 gives 3, -5/2 gives -3 and 7/-2 gives -4, while 10/3 goes
    // down to 3 and 11/3 up to 4. The product may exceed an int as long as the quotient fits, as
    // with INT_MAX three times. A zero divisor gives -1, and so does a quotient that does not fit,
    // such as INT_MAX * 2 or INT_MIN / -1.
    const Case cases[] = {
        {12, 96, 72, 16},   {1, 1, 0, -1},      {5, 1, 2, 3},   {-5, 1, 2, -3}, {7, 1, -2, -4},
        {10, 1, 3, 3},      {11, 1, 3, 4},      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX, 2, 1, -1}, {INT_MIN, 1, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

// ------------------------------------------------------------- string resources

constexpr UINT kIdThirtyCharacters = 60; // "Do not show this message again"
// The German text of this string has a two-byte character just where the test's buffer ends.
constexpr UINT kIdOpenThisDocument = 57616;

TEST(WinResourcesTest, LoadStringCutsToTheBufferAndLeavesItAloneWithoutText)
{
    char buffer[16];
    // Sixteen bytes hold 15 characters and the terminating zero, and the result does not count the
    // zero.
    EXPECT_EQ(LoadStringA(nullptr, kIdThirtyCharacters, buffer, sizeof buffer), 15);
    EXPECT_STREQ(buffer, "Do not show thi");

    char large[64];
    EXPECT_EQ(LoadStringA(nullptr, kIdThirtyCharacters, large, sizeof large), 30);
    std::strcpy(large, "untouched");
    // No text belongs to this number, so the result is 0 and the buffer keeps what it held.
    EXPECT_EQ(LoadStringA(nullptr, 500, large, sizeof large), 0);
    EXPECT_STREQ(large, "untouched");
}

TEST(WinResourcesTest, LoadStringNeverCutsACharacterInTwo)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(":/test/translations/macmfc_test_de.qm"));
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    char buffer[18]; // room for "Dieses Dokument " and the first byte of 'ö'
    const int nCopied = LoadStringA(nullptr, kIdOpenThisDocument, buffer, sizeof buffer);
    // Taken out before the checks, so that later tests get the untranslated strings again.
    QCoreApplication::removeTranslator(&translator);
    // An 18-byte buffer leaves 17 bytes for text. The 17th would hold half of the 'ö', so the copy
    // ends after 16.
    EXPECT_EQ(nCopied, 16);
    EXPECT_STREQ(buffer, "Dieses Dokument ");
}

// ---------------------------------------------------------------- last error

TEST(WinLastErrorTest, ErrnoMapsToTheWin32CodeOfTheSameMeaning)
{
    // Several errno values may share one code, as EACCES and EPERM do, so the mapping cannot be
    // turned round.
    const std::pair<int, DWORD> cases[] = {
        {0, ERROR_SUCCESS},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {EIO, ERROR_IO_DEVICE},
        {EBADF, ERROR_INVALID_HANDLE},
        {EINVAL, ERROR_INVALID_PARAMETER},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ENOSPC, ERROR_HANDLE_DISK_FULL},
        {EDEADLK, ERROR_LOCK_VIOLATION},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {EEXIST, ERROR_FILE_EXISTS},
        {ERANGE, ERROR_INVALID_FUNCTION},
    };
    for (const auto& [nErrno, dwError] : cases) {
        // GetLastError translates the current errno and keeps no value of its own, so a call in
        // between that changes errno would change the answer.
        errno = nErrno;
        EXPECT_EQ(GetLastError(), dwError) << "errno " << nErrno;
    }
    // Goes through the numbers from 1 to 133, named in the table or not: a failure mapped to
    // ERROR_SUCCESS would look to the caller like a call that worked.
    for (int nErrno = 1; nErrno < 134; ++nErrno)
        EXPECT_NE(Win32ErrorFromErrno(nErrno), ERROR_SUCCESS) << "errno " << nErrno << " is a failure";
}

// ------------------------------------------------------------ files and folders

class WinFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string Path(const char* pszName) const { return (m_dir.path() + QStringLiteral("/") + QString::fromUtf8(pszName)).toStdString(); }
    // Writes nBytes characters, none by default. The file is closed on leaving the function, so
    // its size is settled for the test. A failed ASSERT here ends this helper alone, not the
    // calling test.
    void Touch(const char* pszName, int nBytes = 0) const
    {
        QFile file(QString::fromStdString(Path(pszName)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(nBytes, 'x'));
    }

    // Made anew for each test and deleted with its contents afterwards, so names cannot clash
    // between tests.
    QTemporaryDir m_dir;
};

TEST_F(WinFileTest, FindListsMatchingEntriesOnce)
{
    Touch("a.roz");
    Touch("b.txt");
    // The pattern is compared with its case, so this file is not among the three matches.
    Touch("A.ROZ");
    Touch(".hidden.roz", 5);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.roz"));

    WIN32_FIND_DATAA data{};
    // The first match arrives with the handle itself, so the loop must use the data before asking
    // for the next entry.
    HANDLE hFind = FindFirstFileA(Path("*.roz").c_str(), &data);
    ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
    std::map<std::string, DWORD> found;
    do {
        found[data.cFileName] = data.dwFileAttributes;
        EXPECT_STREQ(data.cAlternateFileName, "");
        EXPECT_TRUE(data.ftLastWriteTime.isValid());
        EXPECT_EQ(data.ftLastWriteTime.timeSpec(), Qt::UTC);
        // A leading dot does not keep a file from matching the star, unlike in a shell.
        if (std::string(data.cFileName) == ".hidden.roz") {
            EXPECT_EQ(data.nFileSize, 5u);
        }
    } while (FindNextFileA(hFind, &data));
    // Asking again after the end still answers false, and the handle has to be closed all the
    // same.
    EXPECT_FALSE(FindNextFileA(hFind, &data));
    EXPECT_TRUE(FindClose(hFind));

    // Counted before the lookups below, since operator[] of a map adds a missing name and would
    // hide a lost entry.
    EXPECT_EQ(found.size(), 3u);
    // The read-only bit is masked out, so the comparison holds with or without it.
    EXPECT_EQ(found["a.roz"] & ~FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(found[".hidden.roz"] & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(found["folder.roz"] & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(WinFileTest, FindPatternsAndRefusals)
{
    Touch("a.roz");
    Touch("b.txt");
    Touch("ab.roz");
    WIN32_FIND_DATAA data{};

    // The question mark stands for exactly one character, so ab.roz does not match.
    HANDLE hFind = FindFirstFileA(Path("?.roz").c_str(), &data);
    ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "a.roz");
    EXPECT_FALSE(FindNextFileA(hFind, &data));
    FindClose(hFind);

    std::set<std::string> all;
    hFind = FindFirstFileA(Path("*").c_str(), &data);
    ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
    do
        all.insert(data.cFileName);
    while (FindNextFileA(hFind, &data));
    FindClose(hFind);
    EXPECT_EQ(all, (std::set<std::string>{"a.roz", "ab.roz", "b.txt"})) << "never . or ..";

    // A pattern without a folder, a null pattern and one without matches are all answered by the
    // same invalid handle, not by null.
    EXPECT_EQ(FindFirstFileA("*.roz", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFileA(Path("*.mid").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(FindClose(nullptr));
}

TEST_F(WinFileTest, FindPassesOverEntriesRemovedDuringTheSearch)
{
    Touch("1.roz");
    Touch("2.roz");
    Touch("3.roz");
    WIN32_FIND_DATAA data{};
    HANDLE hFind = FindFirstFileA(Path("*.roz").c_str(), &data);
    ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
    // The order of the results is not fixed, so the test takes whichever file came first and
    // removes one of the other two.
    std::set<std::string> seen{data.cFileName};
    std::set<std::string> rest{"1.roz", "2.roz", "3.roz"};
    rest.erase(data.cFileName);
    const std::string removed = *rest.begin();
    // Removed while the search is open: FindNextFileA has to skip a name that no longer exists and
    // still deliver the remaining file.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Path(removed.c_str()))));
    while (FindNextFileA(hFind, &data))
        seen.insert(data.cFileName);
    FindClose(hFind);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.count(removed), 0u);
}

TEST_F(WinFileTest, CreateAndDeleteReportWhatHappened)
{
    const std::string folder = Path("new");
    EXPECT_TRUE(CreateDirectoryA(folder.c_str()));
    EXPECT_FALSE(CreateDirectoryA(folder.c_str()));
    // The code comes from errno, so it has to be read straight after the failed call.
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // Just the last folder of a path is created; a missing parent makes the call fail with "file
    // not found".
    EXPECT_FALSE(CreateDirectoryA(Path("missing/new").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CreateDirectoryA(nullptr));

    // Keeps the folder from being empty, and a folder with contents cannot be removed.
    Touch("new/inside.roz");
    Touch("gone.roz");
    EXPECT_TRUE(DeleteFileA(Path("gone.roz").c_str()));
    EXPECT_FALSE(DeleteFileA(Path("gone.roz").c_str()));
    EXPECT_FALSE(DeleteFileA(nullptr));
    // This failure arrives as an exception, while an absent file or a null name merely gives
    // false, so a caller cannot rely on the result alone.
    EXPECT_THROW(DeleteFileA(folder.c_str()), std::filesystem::filesystem_error);
}

TEST_F(WinFileTest, AttributesAndSizeOfFiles)
{
    Touch("score.roz", 1234);
    // An ordinary file has attributes 0 here, whereas the search functions report
    // FILE_ATTRIBUTE_NORMAL for one.
    EXPECT_EQ(GetFileAttributesA(Path("score.roz").c_str()), 0u);
    EXPECT_EQ(GetFileAttributesA(Path("absent.roz").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);

    std::FILE* pFile = std::fopen(Path("score.roz").c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    // Moved away from the start, so a size query that failed to restore the position would be
    // noticed.
    std::fseek(pFile, 10, SEEK_SET);
    // Starts at a value other than zero to show that the call writes the high part.
    DWORD dwHigh = 99;
    EXPECT_EQ(GetFileSize(pFile, &dwHigh), 1234u);
    EXPECT_EQ(dwHigh, 0u);
    EXPECT_EQ(std::ftell(pFile), 10) << "the position is kept";
    std::fclose(pFile);
    EXPECT_EQ(GetFileSize(nullptr, &dwHigh), INVALID_FILE_SIZE);
}

TEST_F(WinFileTest, TempNamesCountUpAndSkipTakenNames)
{
    const std::string folder = m_dir.path().toStdString();
    char szName[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA(folder.c_str(), "x", 0, szName), 1u);
    const auto first = TempNameParts(szName, folder + "/x");
    ASSERT_TRUE(first) << szName;
    EXPECT_EQ(GetTempFileNameA(folder.c_str(), "x", 0, szName), 1u);
    const auto second = TempNameParts(szName, folder + "/x");
    ASSERT_TRUE(second) << szName;
    // The counter carries on from call to call, so two names differ even if their random parts
    // happen to agree.
    EXPECT_EQ(second->first, first->first + 1);

    // With a unique value the random part repeats, so a name already taken
    // is passed over.
    ASSERT_EQ(GetTempFileNameA(folder.c_str(), "u", 7, szName), 1u);
    const auto seeded = TempNameParts(szName, folder + "/u");
    ASSERT_TRUE(seeded) << szName;
    const std::string random = std::to_string(seeded->second);
    // Foretells the next name: the counter goes up by one and the random part repeats. After
    // u5_123, for instance, u6_123 is taken here, so the next call has to answer u7_123.
    const std::string taken = "u" + std::to_string(seeded->first + 1) + "_" + random;
    Touch(taken.c_str());
    ASSERT_EQ(GetTempFileNameA(folder.c_str(), "u", 7, szName), 1u);
    EXPECT_EQ(std::string(szName), folder + "/u" + std::to_string(seeded->first + 2) + "_" + random);

    // The folder name alone already fills MAX_PATH, so no temporary name in it could fit the
    // buffer.
    const std::string deep = folder + "/" + std::string(MAX_PATH, 'd');
    EXPECT_EQ(GetTempFileNameA(deep.c_str(), "x", 0, szName), 0u) << "a name that does not fit is refused";
}

TEST(WinTempPathTest, TempPathIsTheProgramsFolderAndIsNeverCut)
{
    char szPath[MAX_PATH];
    const DWORD nLength = GetTempPathA(MAX_PATH, szPath);
    ASSERT_GT(nLength, 0u);
    EXPECT_EQ(std::strlen(szPath), nLength);
    const QString strPath = QString::fromUtf8(szPath);
    EXPECT_TRUE(strPath.endsWith(QStringLiteral("/") + QCoreApplication::applicationName()));
    // The folder exists once the path has been handed out, so a caller can write to it straight
    // away.
    EXPECT_TRUE(QFileInfo(strPath).isDir());

    char szShort[4] = "abc";
    // A path that does not fit gives 0 and leaves the buffer alone; a shortened path could name a
    // different folder.
    EXPECT_EQ(GetTempPathA(sizeof szShort, szShort), 0u);
    EXPECT_STREQ(szShort, "abc");
    EXPECT_EQ(GetTempPathA(nLength, szPath), 0u) << "no room for the terminating zero";
}

TEST(WinPathTest, ItemListCopiesWholePathsOnly)
{
    char szPath[MAX_PATH];
    // The item list is a plain path string here, not a shell structure.
    EXPECT_TRUE(SHGetPathFromIDListA("/home/user/scores", szPath));
    EXPECT_STREQ(szPath, "/home/user/scores");
    // MAX_PATH characters would fill the buffer and leave no room for the terminating zero.
    const std::string tooLong(MAX_PATH, 'p');
    EXPECT_FALSE(SHGetPathFromIDListA(tooLong.c_str(), szPath));
    EXPECT_FALSE(SHGetPathFromIDListA(nullptr, szPath));
}

// ------------------------------------------------------------------- time

TEST(WinTimeTest, SystemTimeFieldsCountSundayAsZero)
{
    // Qt numbers the days from Monday as 1 to Sunday as 7, while SYSTEMTIME starts with Sunday as
    // 0. Sunday is therefore the day on which a missing conversion shows; Monday is 1 in both.
    const QDateTime sunday(QDate(2024, 3, 10), QTime(13, 45, 30, 250), Qt::UTC);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&sunday, &st));
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 10);
    EXPECT_EQ(st.wDayOfWeek, 0);
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wMinute, 45);
    EXPECT_EQ(st.wSecond, 30);
    EXPECT_EQ(st.wMilliseconds, 250);

    const QDateTime monday = sunday.addDays(1);
    ASSERT_TRUE(FileTimeToSystemTime(&monday, &st));
    EXPECT_EQ(st.wDayOfWeek, 1);
    EXPECT_FALSE(FileTimeToSystemTime(nullptr, &st));
    EXPECT_FALSE(FileTimeToSystemTime(&monday, nullptr));

    QDateTime local;
    ASSERT_TRUE(FileTimeToLocalFileTime(&sunday, &local));
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    // QDateTime compares moments, not clock readings, so this holds in whatever time zone the test
    // runs.
    EXPECT_EQ(local, sunday);
    EXPECT_FALSE(FileTimeToLocalFileTime(&sunday, nullptr));
}

TEST(WinTimeTest, FileTimesOfPresentAndMissingFiles)
{
    QTemporaryDir dir;
    const QString strFile = dir.path() + "/t.roz";
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // Closed first, so that the buffered byte is written and the modification time no longer
    // changes.
    file.close();

    QDateTime creation;
    QDateTime access;
    QDateTime write;
    // The file is named by its path here, whereas GetFileSize takes an open file.
    EXPECT_TRUE(GetFileTime(strFile.toUtf8().constData(), &creation, &access, &write));
    EXPECT_TRUE(creation.isValid());
    EXPECT_EQ(write, QFileInfo(strFile).lastModified());
    EXPECT_EQ(write.timeSpec(), Qt::UTC);

    // A missing file still counts as success and shows itself by invalid times, so a caller has to
    // test isValid. Times that are not wanted may be passed as null.
    EXPECT_TRUE(GetFileTime((strFile + "-missing").toUtf8().constData(), &creation, nullptr, &write));
    EXPECT_FALSE(creation.isValid());
    EXPECT_FALSE(write.isValid());
}

TEST(WinTimeTest, TickCountFollowsTheSteadyClock)
{
    const DWORD dwTicks = GetTickCount();
    const DWORD dwTime = timeGetTime();
    Sleep(20);
    // There is no upper limit, because Sleep may last longer than asked. The unsigned difference
    // stays right even when the counter wraps in between.
    EXPECT_GE(GetTickCount() - dwTicks, 20u);
    EXPECT_GE(timeGetTime() - dwTime, 20u);
}

// ---------------------------------------------------------------- registry

TEST(WinRegistryTest, OnlyClosingAKeyDoesAnything)
{
    EXPECT_EQ(RegCloseKey(nullptr), 6);
    // The key is a preferences object that passes to RegCloseKey, so the test does not delete it.
    EXPECT_EQ(RegCloseKey(new CMacPreferences("CadorixTests", "QuavermillTests")), 0);

    HKEY hResult = nullptr;
    EXPECT_EQ(RegCreateKeyExA(nullptr, "Software", 0, nullptr, 0, 0, nullptr, &hResult, nullptr), 110);
    EXPECT_EQ(hResult, nullptr);
    EXPECT_EQ(RegDeleteKeyA(nullptr, "Software"), 110);
    EXPECT_EQ(RegEnumKeyExA(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 110);
    EXPECT_EQ(RegSetValueExA(nullptr, "v", 0, 1, nullptr, 0), 110);

    DWORD dwType = 77;
    BYTE data[4] = {1, 2, 3, 4};
    DWORD cbData = 4;
    // Answers 0, which means success, yet writes neither type, data nor size. Callers have to give
    // these variables usable values beforehand.
    EXPECT_EQ(RegQueryValueExA(nullptr, "v", nullptr, &dwType, data, &cbData), 0);
    EXPECT_EQ(dwType, 77u);
    EXPECT_EQ(cbData, 4u);
    EXPECT_EQ(data[0], 1);
}

// --------------------------------------------------------------- clipboard

// Stands in for the window layer's clipboard access.
class CFakeClipboard : public IClipboardAccess {
public:
    BOOL IsOpen() override { return m_bOpen; }
    // A second opening is refused, which lets the tests show that OpenClipboard itself turns
    // "already open" into success.
    BOOL Open() override
    {
        if (m_bOpen)
            return FALSE;
        m_bOpen = TRUE;
        return TRUE;
    }
    BOOL Empty() override
    {
        m_text.reset();
        m_image.reset();
        return TRUE;
    }
    BOOL HasText() override { return m_text.has_value(); }
    BOOL HasImage() override { return m_image.has_value(); }
    // Gives out a new object that the caller must delete, or null when there is no text; GetImage
    // follows the same rule.
    QString* GetText() override { return m_text ? new QString(*m_text) : nullptr; }
    QPixmap* GetImage() override { return m_image ? new QPixmap(*m_image) : nullptr; }
    // Leaves a stored image in place, unlike the system clipboard, where new text replaces it.
    BOOL SetText(const QString* pText) override
    {
        if (pText == nullptr)
            return FALSE;
        m_text = *pText;
        return TRUE;
    }
    BOOL SetImage(const QPixmap& image) override
    {
        m_image = image;
        return TRUE;
    }

    BOOL m_bOpen = FALSE;
    std::optional<QString> m_text;
    std::optional<QPixmap> m_image;
};

class WinClipboardTest : public ::testing::Test {
protected:
    // The clipboard functions hold a pointer to a member of the fixture, so TearDown must clear it
    // before the fixture is destroyed.
    void SetUp() override { SetClipboardAccess(&m_clipboard); }
    void TearDown() override { SetClipboardAccess(nullptr); }
    CFakeClipboard m_clipboard;
};

TEST_F(WinClipboardTest, ClosedClipboardRefusesEverythingButOpening)
{
    HGLOBAL hText = GlobalAlloc(0, 3);
    std::memcpy(GlobalLock(hText), "ab", 3);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    // The refusal shows as null, and the block stays usable: it is handed in again once the
    // clipboard is open.
    EXPECT_EQ(SetClipboardData(CF_TEXT, hText), nullptr);
    EXPECT_FALSE(m_clipboard.m_text.has_value());

    EXPECT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(OpenClipboard(nullptr)) << "already open";
    EXPECT_EQ(SetClipboardData(CF_TEXT, hText), hText);
    EXPECT_EQ(m_clipboard.m_text, QString("ab"));
    EXPECT_TRUE(CloseClipboard());
    GlobalFree(hText);

    // Without an access object even opening fails, and a query answers that there is nothing.
    SetClipboardAccess(nullptr);
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(WinClipboardTest, TextTravelsAsUtf8MemoryBlocks)
{
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)); // opens the clipboard on the way
    EXPECT_TRUE(m_clipboard.m_bOpen);

    const char szText[] = "Fl\xC3\xB6te";
    // The four extra bytes are filled with 'z', so a text measured by the size of its block would
    // end in them.
    HGLOBAL hText = GlobalAlloc(0, sizeof szText + 4); // the text ends at its zero
    std::memset(GlobalLock(hText), 'z', sizeof szText + 4);
    std::memcpy(GlobalLock(hText), szText, sizeof szText);
    EXPECT_EQ(SetClipboardData(CF_TEXT, hText), hText);
    EXPECT_EQ(m_clipboard.m_text, QString::fromUtf8("Flöte"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_FALSE(IsClipboardFormatAvailable(2));
    GlobalFree(hText);

    auto hCopy = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
    ASSERT_NE(hCopy, nullptr);
    // The copy is as large as its text with the zero, 7 bytes here, and not the 11 bytes of the
    // block that was put in.
    EXPECT_EQ(GlobalSize(hCopy), sizeof szText);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(hCopy)), szText);
    GlobalFree(hCopy);

    // A block without a zero byte ends at its size.
    HGLOBAL hUnterminated = GlobalAlloc(0, 2);
    std::memcpy(GlobalLock(hUnterminated), "ab", 2);
    EXPECT_EQ(SetClipboardData(CF_TEXT, hUnterminated), hUnterminated);
    EXPECT_EQ(m_clipboard.m_text, QString("ab"));
    GlobalFree(hUnterminated);

    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
}

TEST_F(WinClipboardTest, ImagesTravelAsPixmaps)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
    // The pixmap is not filled, so its pixels are undefined and the test compares sizes alone.
    QPixmap image(3, 2);
    // For CF_BITMAP the handle is the address of a QPixmap, not a memory block.
    EXPECT_EQ(SetClipboardData(CF_BITMAP, &image), &image);
    // Arrives as an untyped pointer to a new pixmap. It must be cast back before the delete below,
    // so that the right destructor runs.
    auto* pCopy = static_cast<QPixmap*>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->size(), QSize(3, 2));
    delete pCopy;
    // Format 2 is not supported: setting and reading it both give null, even while an image is on
    // the clipboard.
    EXPECT_EQ(SetClipboardData(2, &image), nullptr);
    EXPECT_EQ(GetClipboardData(2), nullptr);
}

// -------------------------------------------------------------- multimedia

// Stands in for the program's MIDI ports, recording what reaches it.
class CFakeMidiPorts : public IMidiPortSystem {
public:
    // Hands out the address of m_nOutput as the handle and stores the device number there, so a
    // test can see which device was asked for.
    MMRESULT OpenOutput(HMIDIOUT* phmo, UINT uDeviceID, DWORD) override
    {
        *phmo = &m_nOutput;
        m_nOutput = int(uDeviceID);
        return MMSYSERR_NOERROR;
    }
    MMRESULT OpenInput(HMIDIIN* phmi, UINT, DWORD_PTR, DWORD_PTR, DWORD fdwOpen) override
    {
        // Accepts this one flag value, so the two opens in the test show whether the flags arrive
        // unchanged.
        if (fdwOpen != 0x30000)
            return MMSYSERR_INVALPARAM;
        *phmi = &m_nInput;
        return MMSYSERR_NOERROR;
    }
    MMRESULT ClosePort(void* hPort) override
    {
        m_closed.push_back(hPort);
        return MMSYSERR_NOERROR;
    }
    MMRESULT SendShortMessage(HMIDIOUT, DWORD dwMsg) override
    {
        m_sent.push_back(dwMsg);
        return MMSYSERR_NOERROR;
    }
    UINT GetOutputCount() override { return 3; }
    MMRESULT GetOutputCaps(UINT_PTR, MIDIOUTCAPSA* pmoc, UINT cbmoc) override
    {
        if (pmoc == nullptr || cbmoc > sizeof(MIDIOUTCAPSA))
            return MMSYSERR_INVALPARAM;
        std::strcpy(pmoc->szPname, "ZARARAPort 1");
        return MMSYSERR_NOERROR;
    }
    MMRESULT StartInput(HMIDIIN) override { return MMSYSERR_NOERROR; }
    MMRESULT StopInput(HMIDIIN) override { return MMSYSERR_NOERROR; }

    // Starts at -1, which no opened device number in these tests equals.
    int m_nOutput = -1;
    int m_nInput = 0;
    // Both kinds of port are closed through ClosePort, so this list shows the handles and their
    // order.
    std::vector<void*> m_closed;
    std::vector<DWORD> m_sent;
};

TEST(WinMultimediaTest, WithoutMidiEverythingFailsAndNothingIsCounted)
{
    // The test needs a process without ports, so tests that install some have to remove them
    // again.
    ASSERT_EQ(GetMidiPortSystem(), nullptr);
    HMIDIOUT hOut = nullptr;
    HMIDIIN hIn = nullptr;
    MIDIOUTCAPSA caps{};
    DWORD dwVolume = 0;
    // Its address serves as a handle that is not null, so the failures below come from the absent
    // ports.
    int nPort = 0;
    EXPECT_EQ(midiOutOpen(&hOut, 0, 0, 0, 0), 1u);
    EXPECT_EQ(midiOutClose(&nPort), 1u);
    EXPECT_EQ(midiOutReset(&nPort), 1u);
    EXPECT_EQ(midiOutShortMsg(&nPort, 0x403C90), 1u);
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    EXPECT_EQ(midiOutGetDevCaps(0, &caps, sizeof caps), 1u);
    EXPECT_EQ(midiOutGetVolume(&nPort, &dwVolume), 1u);
    EXPECT_EQ(midiOutSetVolume(&nPort, 0), 1u);
    EXPECT_EQ(midiInOpen(&hIn, 0, 0, 0, 0x30000), 1u);
    EXPECT_EQ(midiInStart(&nPort), 1u);
    EXPECT_EQ(midiInStop(&nPort), 1u);
    EXPECT_EQ(midiInClose(&nPort), 1u);
    EXPECT_EQ(midiInGetNumDevs(), 0u);
    EXPECT_EQ(hOut, nullptr);
}

TEST(WinMultimediaTest, WithMidiCallsReachThePorts)
{
    CFakeMidiPorts ports;
    SetMidiPortSystem(&ports);
    HMIDIOUT hOut = nullptr;
    EXPECT_EQ(midiOutOpen(&hOut, 2, 0, 0, 0), 0u);
    EXPECT_EQ(ports.m_nOutput, 2);
    EXPECT_EQ(midiOutShortMsg(hOut, 0x403C90), 0u);
    // A null handle is stopped before it reaches the ports, which the list on the next line
    // confirms: it holds the first message alone.
    EXPECT_EQ(midiOutShortMsg(nullptr, 0x403C80), 1u) << "no port";
    EXPECT_EQ(ports.m_sent, (std::vector<DWORD>{0x403C90}));
    DWORD dwVolume = 0;
    // Volume is refused with 8 even when ports are there, in contrast to the 1 given without any.
    EXPECT_EQ(midiOutGetVolume(hOut, &dwVolume), 8u);
    EXPECT_EQ(midiOutSetVolume(hOut, 0xFFFF), 8u);
    EXPECT_EQ(midiOutReset(hOut), 0u);
    EXPECT_EQ(midiOutGetNumDevs(), 3u);
    MIDIOUTCAPSA caps{};
    EXPECT_EQ(midiOutGetDevCaps(0, &caps, sizeof caps), 0u);
    EXPECT_STREQ(caps.szPname, "ZARARAPort 1");
    EXPECT_EQ(midiOutClose(hOut), 0u);

    HMIDIIN hIn = nullptr;
    EXPECT_EQ(midiInOpen(&hIn, 0, 0, 0, 0), 11u);
    EXPECT_EQ(midiInOpen(&hIn, 0, 0, 0, 0x30000), 0u);
    EXPECT_EQ(midiInStart(hIn), 0u);
    EXPECT_EQ(midiInStop(hIn), 0u);
    EXPECT_EQ(midiInClose(hIn), 0u);
    EXPECT_EQ(ports.m_closed, (std::vector<void*>{hOut, hIn}));
    // The ports are a local object, so the global pointer must be cleared before the test ends.
    SetMidiPortSystem(nullptr);
}

TEST(WinMultimediaTest, TimerCapabilitiesReportThemselves)
{
    NotImplementedSetting setting(nullptr);
    ResetNotImplementedReportsForTesting();
    TIMECAPS caps{};
    ::testing::internal::CaptureStderr();
    // Fills in fixed limits and answers success, but still reports itself as not implemented.
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), 0u);
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(caps.wPeriodMin, 10u);
    EXPECT_EQ(caps.wPeriodMax, 0xFFFFFFFFu);
    EXPECT_NE(output.find("NOT_IMPLEMENTED_WARN: Audio Time at "), std::string::npos) << output;
}

TEST(WinMultimediaTest, TimersComeFromTheTimerServiceWhenThereIsOne)
{
    // With no timer service installed the timer number is 0, which stands for failure; killing 0
    // is refused with and without a service.
    EXPECT_EQ(timeSetEvent(10, 5, nullptr, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeKillEvent(0), 11u);

    // Static because the hooks are plain function pointers and a lambda that captures a local
    // would not convert to one. It outlives the test, hence the clear.
    static std::vector<UINT_PTR> s_destroyed;
    s_destroyed.clear();
    MultimediaTimerHooks& hooks = GetMultimediaTimerHooks();
    // Returns the user value as the timer number, so 0x1234 coming back proves that the arguments
    // arrived. Without the periodic flag it gives 0, which timeSetEvent passes on as a failure.
    hooks.pfnCreate = [](UINT, UINT, LPTIMECALLBACK, DWORD_PTR dwUser, UINT fuEvent) -> UINT_PTR {
        return fuEvent == TIME_PERIODIC ? dwUser : 0;
    };
    hooks.pfnDestroy = [](UINT_PTR uTimerID) { s_destroyed.push_back(uTimerID); };
    EXPECT_EQ(timeSetEvent(10, 5, nullptr, 0x1234, TIME_PERIODIC), 0x1234u);
    EXPECT_EQ(timeSetEvent(10, 5, nullptr, 0x1234, 0), 0u);
    EXPECT_EQ(timeKillEvent(0x1234), 0u);
    EXPECT_EQ(timeKillEvent(0), 11u);
    // Holds one number, so killing timer 0 did not reach the service.
    EXPECT_EQ(s_destroyed, (std::vector<UINT_PTR>{0x1234}));
    // The hooks are shared by the whole process; default ones bring back the state without a
    // service for tests that follow.
    hooks = MultimediaTimerHooks{};
}

} // namespace
} // namespace qv
