// The file an image is written to, for libtiff and the bitmap writer. The
// bytes go to a mirror file beside the user's file, which takes the file's
// name only when all of it was written: a failed write leaves the name as it
// was before (the old file, or none).
#pragma once

#include "Mac/MacMFC/IO/MirrorFile.h"

#include <cstddef>
#include <cstdint>

namespace qv {

class CImageFileWriter {
public:
    CImageFileWriter() = default;
    CImageFileWriter(const CImageFileWriter&) = delete;
    CImageFileWriter& operator=(const CImageFileWriter&) = delete;
    // An open writer that was not committed is discarded.
    ~CImageFileWriter();

    // Opens the file for writing (and reading back, as libtiff needs); false
    // when it cannot be created.
    bool Open(const char* lpszPath);
    bool IsOpen() const { return m_bOpen; }

    // The file operations; a failure marks the writer failed and reports
    // false (or -1), it never throws.
    bool Write(const void* pData, std::size_t nBytes);
    std::size_t Read(void* pData, std::size_t nBytes);
    std::int64_t Seek(std::int64_t nOffset, int nWhence);
    std::int64_t GetLength();

    // Marks the write as failed: Commit will then discard it.
    void Fail() { m_bFailed = true; }
    bool HasFailed() const { return m_bFailed; }

    // Puts the written file under the user's name; false, with nothing left
    // behind, when any write failed or the file cannot be completed.
    bool Commit();
    // Drops what was written.
    void Discard();

private:
    CMirrorFile m_file;
    bool m_bOpen = false;
    bool m_bFailed = false;
};

} // namespace qv
