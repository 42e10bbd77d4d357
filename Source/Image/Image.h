// CImage: the owner of one bilevel image with pixel access, for the text and
// symbol crops of recognition. Rows are addressed from the top (row 0); a set
// pixel is 1.
#pragma once

#include "Image/ImageDesc.h"
#include "Mac/MacMFC/Core/Geometry.h"

namespace qv {

class CImage {
public:
    CImage() = default;
    // Takes the descriptor over.
    explicit CImage(ImageDesc* pImage);
    // A new bilevel image; its pixels are not cleared.
    CImage(int nWidth, int nHeight);
    // A packed 1-bit DIB: the header, two palette entries, the rows.
    explicit CImage(const BITMAPINFOHEADER* pPackedDib);
    // Moves the other's descriptor.
    CImage(CImage&& other) noexcept;
    CImage& operator=(CImage&& other) noexcept;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    virtual ~CImage();

    ImageDesc* GetImage() const { return m_pImage; }
    int GetWidth() const;
    int GetHeight() const;
    // The caller keeps x and y inside the image.
    int GetPixel(int x, int y) const;
    void SetPixel(int x, int y, int nValue);
    BYTE* GetRow(int y) const;
    int GetRowStep() const;
    // Sets (nValue non-zero) or clears every pixel: SetPixelRun's result.
    int Fill(int nValue);
    // Copies the other's pixels with its top-left corner at (x0, y0), clipped
    // to this image.
    void Paste(int x0, int y0, const CImage& other);
    // The rectangle as a new image (clipped at the right and bottom); an
    // empty rectangle gives a copy of the whole image.
    CImage Crop(const CRect& rect) const;
    ImageDesc* Detach();
    void Attach(ImageDesc* pImage);

private:
    int RowBytes() const;

    ImageDesc* m_pImage = nullptr;
};

} // namespace qv
