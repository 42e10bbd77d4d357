// Fuzz target: image files into page lists.
//
// The input is a file's bytes. It goes through the readers the program uses
// on every page it is given: as stored (a bitmap file, else TIFF), binarised
// for recognition, counted, and one page alone. The bytes live in an anonymous memory file
// that the readers open by path, as they open the user's files.
#include "Image/ImageFiles.h"
#include "Image/ImageOps.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace qv;

namespace {

// One memory file for the whole run, rewritten for every input.
const std::string& InputPath(int& nFile)
{
    static int s_nFile = -1;
    static std::string s_strPath;
    if (s_nFile < 0) {
        s_nFile = ::memfd_create("image-input", 0);
        s_strPath = "/proc/self/fd/" + std::to_string(s_nFile);
        // Pages far larger than any scan stay out of reach, so that libFuzzer
        // sees the readers' own work and not the allocator's.
        SetImageMemoryLimit(std::size_t(64) << 20);
    }
    nFile = s_nFile;
    return s_strPath;
}

void Exercise(ImageShell* pShell)
{
    if (pShell == nullptr)
        return;
    for (int i = 0; i < pShell->count; ++i) {
        ImageDesc* pImage = GetShellImage(pShell, i);
        if (GetImageType(pImage) == kImageGrey)
            ComputeGreyThreshold(pImage);
        else if (GetImageType(pImage) == kImageBilevel)
            BlackRatio(pImage);
    }
    FreeImageShell(pShell);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    int nFile = -1;
    const std::string& strPath = InputPath(nFile);
    if (nFile < 0 || ::ftruncate(nFile, 0) != 0 || ::pwrite(nFile, pData, nSize, 0) != ssize_t(nSize))
        return 0;
    std::uint16_t nCompression = 0;
    Exercise(LoadImagePages(strPath.c_str(), &nCompression));
    Exercise(LoadImagePagesBinarized(strPath.c_str(), &nCompression, 0));
    int nCount = 0;
    CountImagePages(strPath.c_str(), &nCount);
    // One page alone, as a page holder reads it.
    int nPages = 0;
    DeleteImage(LoadImagePageBinarized(strPath.c_str(), 2, &nPages, 0));
    return 0;
}
