// CGear: the holder of one page image for windows, dialogs and recognition.
// It keeps the page (its source), a reduced bilevel copy that windows paint
// (its display image), a display scale and two rectangles. A holder's
// bilevel source has its set bits as the majority, which on a page of music
// is the paper: loading normalises every page so. The display image and the
// files it saves show ink as set bits.
#pragma once

#include "Image/ImageDesc.h"
#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

// Status codes of CGear::LoadPage besides 0 and -1 (file missing).
inline constexpr int kGearNoPages = -2010;
inline constexpr int kGearPageBeyondFile = -2006;

class CGear : public CObject {
public:
    CGear();
    ~CGear() override;
    CGear(const CGear&) = delete;
    CGear& operator=(const CGear&) = delete;

    // Deletes both images; 0.
    int Clear();
    // Loads page nPage (from 1) of an image file as a bilevel page: 0, -1
    // (no path, file missing or unreadable), -2010 (no pages in it), -2006
    // (the page is beyond the file's pages). A failed load leaves the holder
    // empty.
    int LoadPage(const char* lpszPath, int nPage, int bAsk);
    // The source becomes a full copy of the image: 0, or -1 for null.
    int SetImage(const ImageDesc* pImage);
    // Takes a copy of the other holder's image, its scale and rectangles.
    int CopyFrom(const CGear& other);
    // Fits the display rectangle into a window's client area of that size,
    // centred, keeping the page's proportions; sets the scale and rebuilds the
    // display. -1 without image or for an empty area.
    int FitToArea(const CSize& client, CRect* pRect, int* pScale);
    void UpdateRects();
    void BuildDisplayImage();
    // Rotates the page: with a mode, into a larger canvas; without one, in
    // place by shears. 0, -1 without image, or the rotation's code.
    int Rotate(double dAngle, int nMode);
    // Writes the page (ink as set bits) by format code; with bAppend > 0 it
    // becomes the last page of an existing TIFF file (a file that is there
    // but does not read is left as it is, with -1). 0 or -1.
    int Save(const char* lpszPath, int nFormat, int bAppend);
    int SetColours(int nMode, COLORREF crLight, COLORREF crDark);

    BITMAPINFOHEADER* GetDib() const;
    BYTE* GetBits() const;
    // Horizontal dots per inch, rounded; 0 without image.
    double GetDpi() const;
    void GetSize(CSize& size) const;
    // Bits per pixel, and the size when asked; 0 and (0, 0) without image.
    int GetBitCount(int* pWidth, int* pHeight);
    // 1 when the page is an uncompressed 1-bit image.
    int IsBilevel();
    bool HasImage() const { return m_pSource != nullptr && m_pSource->bits != nullptr; }

    int m_nStatus = 0;
    int m_nScale = 100;
    ImageDesc* m_pSource = nullptr;
    ImageDesc* m_pDisplay = nullptr;
    ImageDesc** m_ppImage;
    COLORREF m_crDark = 0x000000;
    COLORREF m_crLight = 0xFFFFFF;
    int m_nColourMode = 0;
    CRect m_rcDisplay;
    CRect m_rcImage;
    DWORD m_dwRop = 0x00CC0020; // SRCCOPY

private:
    void DeleteImages();
    // Takes a full copy of pImage (palette entries 0 and 1 included) as the
    // source: 0 or -1.
    int TakeCopy(const ImageDesc* pImage);
};

// A new image for a holder: from a packed DIB (header, palette, rows) when
// pHeader is given, else a blank bilevel image; a bilevel result is
// normalised. 0 or -1.
int NewGearImage(int nHeight, int nWidth, const BITMAPINFOHEADER* pHeader, ImageDesc** ppImage);
// With another image, copies its palette entries 0 and 1; without one,
// makes a bilevel image's set bits the majority and its palette white, black.
void NormaliseBilevel(ImageDesc* pImage, const ImageDesc* pOther);
// Dots per inch as pixels per metre, truncated.
LONG DpiToPixelsPerMetre(double dDpi);

} // namespace qv
