// CSubRecord: the rectangle a recognised symbol covered on its scanned
// page, or none. In ROZ: an i16 marker (-1: absent, nothing follows), then
// left, right, top, bottom as i32.
#pragma once

namespace qv {

class CRozReader;
class CRozWriter;

struct CSubRecord {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    short marker = -1;

    bool IsPresent() const { return marker != -1; }
    // Bounds 0, no rectangle.
    void Init();
    void Read(CRozReader* pReader);
    void Write(CRozWriter* pWriter) const;
    // Takes the other rectangle when this one is absent, else the bounding
    // rectangle of both; an absent other changes nothing.
    void Merge(const CSubRecord& other);
};

} // namespace qv
