// CMirrorFile: the file documents save through. A save writes a mirror
// beside the target instead of the target itself, and the mirror takes the
// target's name only once all of it is safely on disk, so that a failed or
// interrupted save leaves the old file as it was, and a new file is either
// whole or not there at all.
#pragma once

#include "Mac/MacMFC/IO/File.h"

namespace qv {

class CMirrorFile : public CFile {
public:
    CMirrorFile() = default;
    // A mirror that was neither closed nor aborted is removed.
    ~CMirrorFile() override;

    // With modeCreate, the object writes a new mirror file in the target's
    // folder while naming the target, whether the target exists or not (a
    // link is followed to the file it names); any other open, and one whose
    // target is not a regular file, goes to the file itself.
    //
    // The mirror is made exclusively under a name no other file has. The
    // mirror of an existing file gets its permissions and, where the system
    // lets the user give them, its owner and group; with modeNoTruncate it
    // starts as a copy of the file. An existing file the user may not write
    // is refused (accessDenied), as writing to it would be. When no mirror
    // can be made (a folder the user cannot write to), the open fails: a file
    // is never written in place.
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

    // Removes the mirrors of the file that no save holds any more (left by a
    // save that was killed); one another save is writing stays.
    static void RemoveStaleMirrorsOf(const char* lpszFileName);

    // The mirror's path while one is written, else empty.
    const CString& GetMirrorName() const { return m_strMirrorName; }

protected:
    // Removes the mirror being written, if any, and closes it.
    void DiscardMirror();

    CString m_strMirrorName;
    CString m_strMirrorTarget; // the real file the mirror replaces
};

} // namespace qv
