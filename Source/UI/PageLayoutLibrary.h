// The user's page-layout library: named page layouts (paper, orientation
// and margins) kept in one file, "pages.qvp" in the folder "Pages" of the
// user's application-data folder. The page setup dialog loads it when it
// opens and writes it back on OK and Apply; there is no library object
// besides the list it holds while it is open.
//
// The file: the header string "VER 008" (encoding byte, u16 length, bytes),
// one byte with the number of layouts, then that many page-layout records
// (CPageTemplate::Write). A missing file, or one with another header, gives
// the 24 built-in layouts.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/Pagging/PageTemplates.h"

#include <vector>

namespace qv {

using PageLayoutList = std::vector<CPageTemplate>;

// The count is one byte: a library file holds at most this many layouts.
inline constexpr int PAGE_LAYOUT_LIBRARY_MAX = 255;

// The full path of the library file; with bCreate the folders along it are
// made first.
CString GetPageLayoutsPath(bool bCreate);
// Replaces the list with the library file's layouts, or with the built-in
// layouts when the file cannot be opened or its header is not "VER 008".
// A file that ends inside a record keeps the layouts read before it.
void LoadPageLayouts(PageLayoutList& layouts);
// The same over a library file's bytes already loaded into the reader (its
// version is set here); false, with the list untouched, for another header.
bool ReadPageLayouts(CRozReader* pReader, PageLayoutList& layouts);
// Replaces the list with the 24 built-in layouts, in their table order.
void LoadDefaultPageLayouts(PageLayoutList& layouts);
// Writes the list to the library file, replacing it; only the first 255
// layouts fit the file. False when the file cannot be written, which keeps
// its previous contents; *pstrCause then says why, when given.
bool SavePageLayouts(const PageLayoutList& layouts, CString* pstrCause = nullptr);
// The library file's bytes of the list, as SavePageLayouts writes them.
void WritePageLayouts(CRozWriter* pWriter, const PageLayoutList& layouts);
// A page preference of the program (display unit 48, default paper 50,
// default orientation 51): the user's setting, or nDefault when the program
// has none.
int GetPageLayoutPreference(int nProperty, int nDefault);
// The index of the first layout whose description (its display name) is
// the text, byte for byte; -1 when none is.
int FindPageLayout(const PageLayoutList& layouts, const CString& strDescription);

} // namespace qv
