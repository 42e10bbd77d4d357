#pragma once

// Helpers of the drawing tests: a white image with a device context drawing
// into it, a device context that also records every text it writes, and ink
// probes.

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/Font.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <string>
#include <vector>

namespace qv::test {

// One TextOut call as the device context saw it.
struct WrittenText {
    int x;
    int y;
    std::string bytes;
    UINT align;
    LOGFONT font;
};

// A device context on a painter over a white 96-DPI image. Every text it
// writes is drawn and recorded.
class ImageDC : public CDC {
public:
    ImageDC(int width, int height) : m_image(NewImage(width, height))
    {
        Attach(new QPainter(&m_image));
    }
    ~ImageDC() override { DeleteDC(); }

    BOOL TextOut(int x, int y, const char* lpszString, int nCount) override
    {
        WrittenText text{x, y, std::string(lpszString, size_t(std::max(nCount, 0))), GetTextAlign(), {}};
        if (GetCurrentFont() != nullptr)
            text.font = GetCurrentFont()->GetLogFontRef();
        m_written.push_back(text);
        return CDC::TextOut(x, y, lpszString, nCount);
    }
    using CDC::TextOut;

    // The image as drawn so far (the painter is flushed by ending it).
    const QImage& Image()
    {
        DeleteDC();
        return m_image;
    }
    std::vector<WrittenText>& Written() { return m_written; }

private:
    static QImage NewImage(int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        return image;
    }

    QImage m_image;
    std::vector<WrittenText> m_written;
};

inline bool IsInk(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// Bounding box of the dark pixels inside the area (null when there are none).
// A grey limit above 128 also counts light colours (tints, hidden symbols).
inline QRect InkBox(const QImage& image, const QRect& area, int nGrayLimit = 128)
{
    QRect box;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (qGray(image.pixel(x, y)) < nGrayLimit)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace qv::test
