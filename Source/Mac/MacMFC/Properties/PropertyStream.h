// The byte stream that document property blocks travel in.
//
// Score files are written and read by the score library's ROZ stream, which is
// built on this class library; the property store belongs to the class
// library itself. So that the library does not depend on the score library,
// the property store sees the stream only through these two small interfaces,
// and the ROZ reader and writer implement them. They hold exactly what a
// property block needs: big-endian scalars, strings with their encoding byte,
// length-prefixed blobs, the stream's version and the read position.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

// Text encoding values of stream strings: 3 is UTF-8, the only encoding the
// program writes and the one every caller asks for when reading.
inline constexpr int STREAM_ENCODING_UTF8 = 3;

class IPropertyStreamReader {
public:
    virtual ~IPropertyStreamReader() = default;

    // Reads a big-endian scalar of nWidth bytes (1, 2 or 4) into native order.
    virtual void ReadRaw(void* pDestination, int nWidth) = 0;
    // Reads a string and converts it to nWantedEncoding; stores it in
    // *pResult when given and returns it.
    virtual CString ReadCString(CString* pResult, int nWantedEncoding) = 0;
    // Reads a u16 length L and L bytes; copies at most nCapacity of them to
    // pDestination and skips the rest. Returns L.
    virtual int ReadBlob(void* pDestination, int nCapacity) = 0;
    // The stream's format version; readers choose older layouts by it.
    virtual WORD GetVersion() const = 0;
    // The offset of the next byte to read, and moving it (a peeked byte is
    // given back by stepping one byte back).
    virtual int GetPosition() const = 0;
    virtual void SetPosition(int nPosition) = 0;
};

class IPropertyStreamWriter {
public:
    virtual ~IPropertyStreamWriter() = default;

    // Appends the nWidth-byte scalar at pSource, most significant byte first.
    virtual void WriteRaw(const void* pSource, int nWidth) = 0;
    // Appends text (given in nSourceEncoding) as a UTF-8 stream string.
    virtual void WriteCString(const CString& text, int nSourceEncoding) = 0;
};

} // namespace qv
