// Named staff presets the user can extend: tablature templates, each a
// string count with the open-string pitches, kept in "tab_templates.dat"
// (the built-in ones in the resource ":/tab_templates.dat", the user's in
// the application-data folder), and drum-set templates, each a whole
// percussion map, kept in "drumset_templates.dat" in the application-data
// folder. A library lives only as long as the dialog that shows it: each
// dialog reloads its own from disk, and saving goes through a fresh
// library (reload, set one entry, write), so the file always holds the
// user's complete set.
//
// Tablature file: text, tokens separated by white space; per template its
// file name, the string count and that many pitches (string 1 first). The
// writer puts one template a line.
//
// Drum-set file: text; three unsigned decimal numbers ("0", then the rows of a map,
// 5, and the positions of a row, 25), then for each template its file name
// as one token and the 125 bytes of its map row by row, each written as a
// blank and the byte itself as one raw character (46 is ".", an empty
// position a NUL byte). The reader takes each byte as the next character
// that is not white space, so keys 9 to 13 and 32 cannot be stored; real
// drum keys (35..81) and 0 are unaffected. Names are written with every
// blank as an underscore and shown with blanks.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/DrumSetMap.h"

#include <map>
#include <string>
#include <vector>

namespace qv {

// Underscores shown as blanks, and blanks written as underscores.
CString StaffTemplateDisplayName(const CString& strFileName);
CString StaffTemplateFileName(const CString& strDisplayName);

inline constexpr int TAB_TEMPLATE_MAX_STRINGS = 20;

struct TabTemplate {
    // The name as written in the file: blanks as underscores.
    CString strFileName;
    int nStrings = 0;
    // Open-string MIDI pitches, string 1 (the top line) first; nStrings of them.
    std::vector<int> pitches;
    // Read from the program's own resource; never written to the user's file.
    bool bBuiltIn = false;
};

class TabTemplates {
public:
    static constexpr const char* kUserFileName = "tab_templates.dat";
    static constexpr const char* kBuiltInPath = ":/tab_templates.dat";

    // Clears the library, then reads the built-in templates and the user's
    // (a user template of a built-in name replaces it).
    void Reload();
    // Adds the templates of one file (a resource path too), each marked
    // with the flag; a file that cannot be opened adds none. A value that is
    // not a number ends the reading, keeping the templates read before it
    // and dropping the one cut short. Counts and pitches are kept as read
    // (more than 20 strings, none, pitches outside 0..127), so that a
    // rewrite of the file loses nothing; users of a template clamp them.
    void Read(const CString& strPath, bool bBuiltIn);
    // Rewrites the user's file from the user templates in name order;
    // false, writing nothing, when it cannot be opened.
    bool Write() const;
    bool WriteTo(const CString& strPath) const;

    // The template of a display name; a missing one is inserted empty.
    TabTemplate& operator[](const CString& strDisplayName);
    // Null when there is no template of that name.
    const TabTemplate* Find(const CString& strDisplayName) const;
    // The display name of the first template in name order with exactly
    // these strings; empty when none has.
    CString FindNameByTuning(int nStrings, const int* pPitches) const;
    // Display names in order (plain byte order: upper case first).
    std::vector<CString> GetNames() const;
    int GetCount() const { return int(m_templates.size()); }
    void Clear() { m_templates.clear(); }

    static CString GetUserFilePath();

private:
    std::map<std::string, TabTemplate> m_templates;
};

struct DrumSetTemplate {
    // The name as written in the file: blanks as underscores.
    CString strFileName;
    CDrumSetMap map;
};

class DrumSetTemplates {
public:
    static constexpr const char* kUserFileName = "drumset_templates.dat";

    // Clears the library and reads the user's file.
    void Reload();
    // Adds the templates of one file. A file that cannot be opened, or
    // whose header is not "5" and "25" in places two and three, gives the
    // one template "<default>" with the default map instead; a good header
    // without templates gives none. Reading stops at the first value that
    // cannot be read; a template cut short there is dropped.
    void Read(const CString& strPath);
    // Rewrites the user's file from every template in name order; false,
    // writing nothing, when it cannot be opened (the folder is not made).
    bool Write() const;
    bool WriteTo(const CString& strPath) const;

    // The display name of the first template in name order whose map
    // equals the map byte for byte; empty when none does.
    CString FindNameByMap(const CDrumSetMap& map) const;
    // The template of a display name; a missing one is inserted with the
    // default map and an empty file name.
    DrumSetTemplate& operator[](const CString& strDisplayName);
    // Null when there is no template of that name.
    const DrumSetTemplate* Find(const CString& strDisplayName) const;
    // Display names in order (plain byte order: upper case first).
    std::vector<CString> GetNames() const;
    int GetCount() const { return int(m_templates.size()); }
    void Clear() { m_templates.clear(); }

    static CString DisplayNameOf(const CString& strFileName) { return StaffTemplateDisplayName(strFileName); }
    static CString FileNameOf(const CString& strDisplayName) { return StaffTemplateFileName(strDisplayName); }
    static CString GetUserFilePath();

private:
    void PutFallback();

    std::map<std::string, DrumSetTemplate> m_templates;
};

} // namespace qv
