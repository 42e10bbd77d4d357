// The user's text-style library: a style table that fills itself from the
// file "Quavmill.tsl" when it is made and writes itself back when it goes.
// The text-style dialogs hold one for the length of an import or a save.
#pragma once

#include "Score/ETextStyleMgr.h"

namespace qv {

class CETextStyleLib : public CETextStyleMgr {
    DECLARE_DYNAMIC(CETextStyleLib)
public:
    // An empty table, then Load.
    CETextStyleLib();
    // Save, then the records go.
    ~CETextStyleLib() override;

    // Reads the user's file, or failing that the program's, into the empty
    // table: the records up to the end or up to a partial last record. False
    // for no file, a foreign file or a partial last record.
    bool Load();
    // Writes the whole table to the user's file. False when it cannot be
    // written, and when the user's file was there but could not be read: a
    // file that is not a library is never replaced by an empty one.
    bool Save();

    // The user's file: beside the application-data folder, its name followed
    // directly by "Quavmill.tsl".
    static CString GetUserLibraryPath();
    // The program's file: the program's folder followed by "Quavmill.tsl".
    static CString GetModuleLibraryPath();

private:
    bool m_bUserFileUnreadable = false;
};

} // namespace qv
