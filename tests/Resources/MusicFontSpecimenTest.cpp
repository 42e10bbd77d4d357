// Writes "Velmar12-specimen.png" among the test artefacts: every glyph of the
// music font on a grid, with its byte and what it stands for, for people to
// look at. Each cell shows the glyph's baseline point (blue cross) and the
// staff lines it would sit on (light blue, one staff space apart).

#include "MusicFontSupport.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QPainter>

namespace qv::test {
namespace {

TEST(MusicFontSpecimen, EveryGlyphDrawsInkAroundItsPoint)
{
    ASSERT_EQ(LoadMusicFont(), "Velmar12");
    const int space = 20;
    const int cellWidth = 9 * space, cellHeight = 14 * space, columns = 12;
    const auto& glyphs = MusicGlyphs();
    const int rows = int(glyphs.size() + columns - 1) / columns;
    QImage image = NewCanvas(columns * cellWidth, rows * cellHeight);
    QImage blank = NewCanvas(1, 1);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    GlyphWriter writer(painter, space);
    QFont label("Sans");
    label.setPixelSize(11);

    std::vector<QRect> cells;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const int cx = int(i % columns) * cellWidth, cy = int(i / columns) * cellHeight;
        const QPoint origin(cx + 3 * space, cy + 9 * space);
        for (int line = -4; line <= 4; ++line)
            painter.fillRect(cx, origin.y() - line * space, cellWidth, 1, QColor(200, 220, 255));
        painter.fillRect(origin.x() - space / 2, origin.y(), space, 1, kGuideColor);
        painter.fillRect(origin.x(), origin.y() - space / 2, 1, space, kGuideColor);
        painter.setPen(QColor(120, 120, 120));
        painter.setFont(label);
        painter.drawText(cx + 3, cy + 12, QString("%1 %2").arg(glyphs[i].byte, 2, 16, QChar('0')).toUpper()
                                              .arg(glyphs[i].symbol));
        painter.drawRect(cx, cy, cellWidth - 1, cellHeight - 1);
        writer.Write(glyphs[i].byte, origin.x(), origin.y());
        cells.push_back(QRect(cx + 1, cy + 16, cellWidth - 2, cellHeight - 17));
    }
    painter.end();
    ASSERT_TRUE(image.save(ArtefactPath("Velmar12-specimen.png")));

    for (size_t i = 0; i < glyphs.size(); ++i)
        EXPECT_FALSE(InkBox(image, cells[i]).isNull()) << glyphs[i].symbol << " draws nothing";
}

} // namespace
} // namespace qv::test
