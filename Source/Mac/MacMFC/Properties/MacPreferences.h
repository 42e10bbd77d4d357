// Access to the per-user settings store (QSettings) of one organisation and
// application. Values are addressed by section (a settings group) and entry
// (a key in it); every operation opens the store afresh and writes end with a
// sync, so each operation sees what the previous one wrote.
//
// The store may not keep a value's type (on Linux it is an INI file), so a
// value is read back as the type the caller asks for: a number written as text
// reads as that number, and a number reads as its text. Byte blocks keep their
// type and are neither numbers nor text. A missing or unconvertible value
// gives the caller's default.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class QSettings;

namespace qv {

class CMacPreferences {
public:
    // kind is kept but has no effect.
    CMacPreferences(const char* organisation, const char* application, int kind = 0);
    CMacPreferences(const CMacPreferences&) = delete;
    CMacPreferences& operator=(const CMacPreferences&) = delete;
    ~CMacPreferences();

    // Opens the store at the section; FALSE without an application name or a section.
    BOOL OpenSection(const char* section);

    int GetInt(const char* section, const char* entry, int nDefault);
    CString GetString(const char* section, const char* entry, const char* lpszDefault);
    // On TRUE, *bytes is the block's length and *data a new block the caller
    // frees with delete[] (null for an empty block).
    BOOL GetBinary(const char* section, const char* entry, BYTE** data, UINT* bytes);

    // Writes need a section, an entry and a value (a string, or at least one
    // byte); they answer whether the store took the value.
    BOOL WriteInt(const char* section, const char* entry, int nValue);
    BOOL WriteString(const char* section, const char* entry, const char* lpszValue);
    BOOL WriteBinary(const char* section, const char* entry, const BYTE* data, UINT bytes);

    BOOL DeleteEntry(const char* section, const char* entry);
    // Removes every entry of the section.
    BOOL DeleteSection(const char* section);
    // Removes every entry of the application.
    void Clear();

private:
    std::unique_ptr<QSettings> NewSettings() const;
    QVariant ReadValue(const char* section, const char* entry);
    BOOL WriteValue(const char* section, const char* entry, const QVariant& value);
    BOOL SyncAndClose();

    QString m_strOrganisation;
    QString m_strApplication;
    int m_nKind;
    std::unique_ptr<QSettings> m_pSettings; // open only during an operation
};

} // namespace qv
