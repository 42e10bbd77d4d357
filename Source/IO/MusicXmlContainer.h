// Compressed MusicXML (.mxl): a zip archive whose META-INF/container.xml
// names the score inside it, the form most programs and score libraries hand
// MusicXML out in. The archive is read and written through libzip; the score
// is streamed from it into the element tree without a copy of its text.
#pragma once

#include "IO/MusicXML_Import/XmlTree.h"

#include <cstddef>

namespace qv {

// Whether the file begins as a zip archive does (the bytes "PK\3\4"), the
// way a compressed MusicXML file is told from a plain one whatever its name.
bool IsZipArchiveFile(const char* pszFileName);
// Loads the score of a compressed MusicXML file into the empty tree: the
// first root file container.xml names (one of a MusicXML media type, or of
// none, before any other), or, in an archive without a container, its only
// entry outside META-INF whose name ends in .xml or .musicxml. False, with
// the cause in the error, when the archive, its container or the score
// cannot be read or the score is not well-formed XML (the error's line and
// column are then the score's).
bool LoadMusicXmlArchive(CQVXmlDocument* pTree, const char* pszFileName, XmlLoadError* pError = nullptr);
// The same from the bytes of an archive in memory.
bool LoadMusicXmlArchiveFromMemory(CQVXmlDocument* pTree, const void* pData, size_t nSize,
                                   XmlLoadError* pError = nullptr);
// A MusicXML file, compressed or plain (told by its first bytes).
bool LoadMusicXmlTree(CQVXmlDocument* pTree, const char* pszFileName, XmlLoadError* pError = nullptr);
// Whether the name ends in ".mxl" (any case): the export compresses such a file.
bool IsMusicXmlArchiveName(const char* pszFileName);
// Writes a new compressed MusicXML file holding the document's bytes as its
// score, named after the file (NAME.musicxml), with the uncompressed
// mimetype entry first and the container that names the score. libzip writes
// the archive beside its name and moves it there whole: a failed write leaves
// an old file as it was. False when it could not be written.
bool WriteMusicXmlArchive(const char* pszFileName, const char* pData, size_t nSize);

} // namespace qv
