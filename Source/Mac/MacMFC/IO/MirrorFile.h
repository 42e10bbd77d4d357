// CMirrorFile: the file documents save through. Rewriting an existing file
// writes a mirror beside it instead, and the mirror replaces the file only
// once all of it is safely on disk, so that a failed or interrupted save
// leaves the old file as it was.
#pragma once

#include "Mac/MacMFC/IO/File.h"

namespace qv {

class CMirrorFile : public CFile {
public:
    CMirrorFile() = default;
    // A mirror that was neither closed nor aborted is removed.
    ~CMirrorFile() override;

    // With modeCreate over an existing regular file (a link is followed to the
    // file it names), the object writes a new mirror file in that file's
    // folder while naming the target; any other open goes to the file itself.
    // The mirror is made exclusively under a name no other file has, with the
    // target's permissions; with modeNoTruncate it starts as a copy of the
    // target. When no mirror can be made (a folder the user cannot write to),
    // the open fails: an existing file is never rewritten in place.
    //
    // Mirrors are named ".<target name>.mirror-XXXXXX" and locked while in
    // use. One left behind by a save that never finished (the program was
    // killed) is removed when the next save to the same target starts.
    BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    // Removes the mirror; the target is untouched.
    void Abort() override;
    // Writes out and syncs the mirror, then puts it in the target's place in
    // one step (the target is never removed first). Any failure throws, removes
    // the mirror and leaves the target as it was.
    void Close() override;

    // The mirror's path while one is written, else empty.
    const CString& GetMirrorName() const { return m_strMirrorName; }

protected:
    // Removes the mirror being written, if any, and closes it.
    void DiscardMirror();

    CString m_strMirrorName;
    CString m_strMirrorTarget; // the real file the mirror replaces
};

} // namespace qv
