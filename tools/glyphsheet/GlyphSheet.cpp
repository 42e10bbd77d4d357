// glyphsheet OUT.png [STAFF_SPACE]
//
// Draws every code of the music font through the score's drawing context into
// an image: one cell per glyph-table entry (its number and byte below it),
// then the two tempo-mark notes outside the table, each on a five-line staff
// so that placement against lines can be judged by eye. The staff space is in
// pixels (default 16, at least 6).

#include "Mac/MacMFC/GDI/DC.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/MusicFont.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qv;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: glyphsheet OUT.png [STAFF_SPACE]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int s = argc > 2 ? std::max(6, std::atoi(argv[2])) : 16;
    if (RegisterMusicFont().isEmpty()) {
        std::fprintf(stderr, "glyphsheet: the music font %s cannot be loaded\n", kMusicFontResource);
        return 1;
    }

    struct Entry {
        int byte;
        std::string label;
    };
    std::vector<Entry> entries;
    char label[32];
    for (int i = 0; i < MUSIC_GLYPH_COUNT; ++i) {
        std::snprintf(label, sizeof label, "%d: %02X", i, MusicGlyphByte(i));
        entries.push_back({MusicGlyphByte(i), label});
    }
    for (int byte : {int(MUSIC_BYTE_TEMPO_QUARTER), int(MUSIC_BYTE_TEMPO_HALF)}) {
        std::snprintf(label, sizeof label, "tempo: %02X", byte);
        entries.push_back({byte, label});
    }

    const int columns = 12;
    const int cellWidth = 8 * s;
    const int cellHeight = 12 * s;
    const int rows = (int(entries.size()) + columns - 1) / columns;
    QImage image(columns * cellWidth, rows * cellHeight, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);

    CETextStyleMgr styles;
    CDrawContext context(&styles);
    {
        CDC dc(nullptr, new QPainter(&image), nullptr);
        dc.m_hDC->setRenderHint(QPainter::Antialiasing, true);
        dc.m_hDC->setRenderHint(QPainter::TextAntialiasing, true);
        context.Begin(&dc, false, false);
        for (size_t n = 0; n < entries.size(); ++n) {
            const int left = int(n % columns) * cellWidth;
            const int top = int(n / columns) * cellHeight;
            // A staff whose middle line is the glyph's baseline.
            const int middle = top + 5 * s;
            context.PushColor(0xE0B080);
            for (int line = -2; line <= 2; ++line) {
                dc.MoveTo(left + s / 2, middle + line * s);
                dc.LineTo(left + cellWidth - s / 2, middle + line * s);
            }
            context.PopColor(1);
            context.PushColor(0x000000);
            context.PrepareFonts(&dc, s, s, 1.0);
            context.TextLeft(left + 2 * s, middle, 0, std::string(1, char(entries[n].byte)));
            context.PushColor(0x0000C0);
            context.PrepareFonts(&dc, s, s, 1.0);
            context.TextCentred(left + cellWidth / 2, top + cellHeight - s, 14, entries[n].label.c_str());
            context.PopColor(2);
            dc.MoveTo(left, top);
            dc.LineTo(left, top + cellHeight);
        }
        context.End();
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "glyphsheet: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("wrote %s: %zu codes at staff space %d\n", argv[1], entries.size(), s);
    return 0;
}
