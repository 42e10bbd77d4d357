/*
 * Moves text styles between memory and a library file. Construction empties the standard table and
 * loads the user's file or, failing that, the program's; destruction writes the table to the
 * user's file. Loading and saving share one format, an eight-byte header followed by raw style
 * records, and a flag set by a failed load holds back the later save.
 */
#include "Score/ETextStyleLib.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Mac/MacMFC/IO/WholeFile.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"

#include <cstring>
#include <string>

namespace qv {

IMPLEMENT_DYNAMIC(CETextStyleLib, CETextStyleMgr)

namespace {

constexpr char kLibraryName[] = "Quavmill.tsl";
constexpr char kHeader[8] = {'Q', 'T', 'S', 'L', 0, 0, 0, 1};
// A library of a million styles is no library.
constexpr size_t kLargestLibrary = size_t(356) << 20;

} // namespace

CETextStyleLib::CETextStyleLib()
{
    // The base constructor has already made six standard records; without this they would stand
    // before the loaded ones, since Load appends.
    RemoveAll();
    Load();
}

CETextStyleLib::~CETextStyleLib()
{
    // The base part still holds the records here.
    Save();
}

CString CETextStyleLib::GetUserLibraryPath()
{
    return GetAppDataPath() + kLibraryName;
}

CString CETextStyleLib::GetModuleLibraryPath()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof(path));
    const CString module(path);
    // Without a slash ReverseFind gives -1, so Left(0) leaves the bare file name.
    return module.Left(module.ReverseFind('/') + 1) + kLibraryName;
}

bool CETextStyleLib::Load()
{
    std::string content;
    const bool fromUser = ReadWholeFile(GetUserLibraryPath().GetString(), &content, kLargestLibrary);
    if (!fromUser && !ReadWholeFile(GetModuleLibraryPath().GetString(), &content, kLargestLibrary))
        return false;
    if (content.size() < sizeof(kHeader) || std::memcmp(content.data(), kHeader, sizeof(kHeader)) != 0) {
        if (fromUser) {
            LOG(WARNING) << "Text-style library is not one; it is kept as it is: " << GetUserLibraryPath().GetString();
            m_bUserFileUnreadable = true;
        }
        return false;
    }
    size_t position = sizeof(kHeader);
    // A file of 820 bytes has records at 8 and 364; the one at 720 would end at 1076, so two are
    // kept and the result is false.
    for (; position + sizeof(tagETextStyle) <= content.size(); position += sizeof(tagETextStyle)) {
        tagETextStyle style;
        std::memcpy(&style, content.data() + position, sizeof(style));
        style.TerminateTexts();
        Add(style);
    }
    return position == content.size();
}

bool CETextStyleLib::Save()
{
    if (m_bUserFileUnreadable)
        return false;
    std::string content(kHeader, sizeof(kHeader));
    content.append(reinterpret_cast<const char*>(GetData()), sizeof(tagETextStyle) * size_t(GetSize()));
    return WriteWholeFile(GetUserLibraryPath().GetString(), content.data(), content.size());
}

} // namespace qv
