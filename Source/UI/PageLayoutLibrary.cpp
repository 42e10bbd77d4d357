#include "UI/PageLayoutLibrary.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/RozStream.h"

#include <algorithm>

namespace qv {

namespace {

constexpr char kPageLayoutFolder[] = "Pages";
constexpr char kPageLayoutFileName[] = "pages.qvp";
constexpr char kPageLayoutHeader[] = "VER 008";
// The library file is read as a stream of this version: every field of a
// record is there, its name with an encoding byte.
constexpr WORD kPageLayoutStreamVersion = 586;

// Where the name's length stands in a record, and the size of a record
// without its name's bytes.
constexpr int kPageLayoutNameLengthOffset = 27;
constexpr int kPageLayoutRecordSizeWithoutName = 46;

// Whether the whole record at the reader's position is in the stream.
bool PageLayoutRecordFits(const CRozReader& reader)
{
    const int nStart = reader.GetPosition();
    const int nSize = reader.GetSize();
    if (nStart + kPageLayoutNameLengthOffset + 2 > nSize)
        return false;
    const BYTE* pLength = reader.GetBuffer() + nStart + kPageLayoutNameLengthOffset;
    const int nNameLength = (pLength[0] << 8) | pLength[1];
    return nStart + kPageLayoutRecordSizeWithoutName + nNameLength <= nSize;
}

} // namespace

CString GetPageLayoutsPath(bool bCreate)
{
    const CString strFolder = GetAppDataPath(kPageLayoutFolder);
    if (bCreate)
        CreateDirectoryPath(strFolder);
    return strFolder + "/" + kPageLayoutFileName;
}

void LoadDefaultPageLayouts(PageLayoutList& layouts)
{
    layouts.clear();
    CPageTemplate layout;
    for (int i = 0; i < BUILT_IN_TEMPLATE_COUNT; ++i) {
        layout.SetBuiltIn(i);
        layouts.push_back(layout);
    }
}

void LoadPageLayouts(PageLayoutList& layouts)
{
    CRozReader reader(GetPageLayoutsPath(true), nullptr);
    if (!reader.Load()) {
        LoadDefaultPageLayouts(layouts);
        return;
    }
    if (!ReadPageLayouts(&reader, layouts)) {
        LOG(INFO) << "Page-layout library without its header, the built-in layouts instead: "
                  << reader.GetFileName().GetString();
        LoadDefaultPageLayouts(layouts);
    }
}

bool ReadPageLayouts(CRozReader* pReader, PageLayoutList& layouts)
{
    pReader->SetVersion(kPageLayoutStreamVersion);
    CString strHeader;
    pReader->ReadCString(&strHeader, STREAM_ENCODING_UTF8);
    if (strHeader != kPageLayoutHeader)
        return false;
    layouts.clear();
    const int nCount = ReadScalar<BYTE>(pReader);
    for (int i = 0; i < nCount; ++i) {
        // A damaged file ends inside a record: what was read before it stays.
        if (!PageLayoutRecordFits(*pReader)) {
            LOG(WARNING) << "Page-layout library ends inside layout " << i + 1 << " of " << nCount;
            return true;
        }
        CPageTemplate layout;
        layout.Read(pReader, false);
        layouts.push_back(layout);
    }
    return true;
}

void WritePageLayouts(CRozWriter* pWriter, const PageLayoutList& layouts)
{
    pWriter->WriteCString(CString(kPageLayoutHeader), STREAM_ENCODING_UTF8);
    const int nCount = std::min<int>(int(layouts.size()), PAGE_LAYOUT_LIBRARY_MAX);
    WriteScalar(pWriter, BYTE(nCount));
    for (int i = 0; i < nCount; ++i)
        layouts[size_t(i)].Write(pWriter);
}

bool SavePageLayouts(const PageLayoutList& layouts, CString* pstrCause)
{
    CRozWriter writer(GetPageLayoutsPath(true));
    WritePageLayouts(&writer, layouts);
    CFileException error;
    if (writer.Save(&error))
        return true;
    char szCause[256] = "";
    error.GetErrorMessage(szCause, sizeof szCause);
    LOG(WARNING) << "Page-layout library not saved: " << writer.GetFileName().GetString() << ": " << szCause;
    if (pstrCause != nullptr)
        *pstrCause = szCause;
    return false;
}

int GetPageLayoutPreference(int nProperty, int nDefault)
{
    // The preferences pages keep these in the program's local set.
    CWinApp* pApp = AfxGetApp();
    const IPropertiesOwner* pOwner = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    const int nValue = pOwner != nullptr ? pOwner->GetLocalInt(PropertyId(nProperty)) : -1;
    return nValue < 0 ? nDefault : nValue;
}

int FindPageLayout(const PageLayoutList& layouts, const CString& strDescription)
{
    for (size_t i = 0; i < layouts.size(); ++i) {
        if (layouts[i].GetDisplayName() == strDescription)
            return int(i);
    }
    return -1;
}

} // namespace qv
