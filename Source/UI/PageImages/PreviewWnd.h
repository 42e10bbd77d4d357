// CPreviewWnd: a small grey picture of a bilevel page inside a dialog. The
// page is reduced by the smallest whole factor that fits the control, each
// block of pixels becoming one grey level (light blocks spread out by a tone
// curve so that thin staff lines stay visible), centred in the control, with
// an optional frame rectangle and a line of text drawn over it.
#pragma once

#include "Image/Gear.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <vector>

namespace qv {

struct ImageDesc;

// The reduction of an image of nWidth x nHeight into a client area of
// nClientWidth x nClientHeight: at least 1, and nothing larger than the area.
int PreviewFactor(int nWidth, int nHeight, int nClientWidth, int nClientHeight);
// The picture of a bilevel image reduced by the factor, top row first: 0 for
// the densest block, 255 for blocks without ink. Ink is the set bits of a
// page of the image library, the clear bits of a holder's page (bInkClear).
std::vector<BYTE> BuildPreviewPicture(const ImageDesc* pImage, int nFactor, int* pWidth, int* pHeight,
                                      bool bInkClear = false);
// The content of a holder's bilevel page (paper as set bits) without its
// margins: columns (in steps of 8 pixels) and runs of at least seven rows
// that are neither almost all paper nor almost all ink, widened by a 32nd of
// the page's smaller side and kept inside the page. Empty for a blank page.
CRect FindPageContent(const ImageDesc* pImage);

class CPreviewWnd : public CStatic {
    DECLARE_DYNAMIC(CPreviewWnd)
public:
    CPreviewWnd();
    ~CPreviewWnd() override;

    // Shows a bilevel page (ink as set bits), reduced to fit the control (or,
    // before the control is laid out, its minimum size). FALSE, and nothing
    // shown, for a null image or one that is not bilevel.
    BOOL SetImage(const ImageDesc* pImage);
    // Shows a holder's bilevel page (paper as set bits). With bKeepCopy the
    // window keeps a copy of it, fitted to the control, for FindContentRect.
    // FALSE, and nothing shown, when the holder has no bilevel page.
    BOOL SetGear(CGear* pGear, BOOL bKeepCopy);
    // SetGear for a bare page in the holder's form; the page stays the caller's.
    BOOL SetImageHandle(ImageDesc* pImage, BOOL bKeepCopy);
    // Loads page nPage (from 1) of an image file and shows it; an empty
    // path, or a page that does not load, clears the preview (FALSE).
    BOOL ShowFilePage(const CString& strPath, int nPage);
    // The content of the kept copy (see FindPageContent) in picture
    // coordinates; TRUE when it is not empty.
    BOOL FindContentRect(CRect* pRect) const;
    // Text drawn centred along the top of the control, over the page if one
    // is shown; an empty text draws nothing. The control is a drawn frame,
    // so the window text a label would carry is kept here.
    void SetText(const CString& strText);
    const CString& GetText() const { return m_strText; }

    int GetFactor() const { return m_nFactor; }
    CSize GetPictureSize() const { return CSize(m_nPictureWidth, m_nPictureHeight); }
    // The top-left corner of the picture in the control, centred.
    CPoint GetOrigin() const;
    BOOL HasPicture() const { return m_bBitmapValid; }

    void OnDraw(CDC* pDC) override;

    CRect m_rcFrame{0, 0, 0, 0}; // in picture coordinates; empty: none
    BYTE m_bInverted = 0;

private:
    BOOL ShowPicture(const ImageDesc* pImage, bool bInkClear);

    CBitmap m_bitmap;
    CString m_strText;
    CGear m_imageCopy;
    int m_bHasCopy = 0;
    int m_nPictureWidth = 0;
    int m_nPictureHeight = 0;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    int m_nFactor = 1;
    BYTE m_bBitmapValid = 0;
};

} // namespace qv
