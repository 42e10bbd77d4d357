// Renders SVG pictures to PNG files for the picture generator
// (tools/icons/make_icons.py): one process for all of them. The argument is a
// file of lines "source.svg<TAB>target.png"; each target gets the source's
// own size, on a transparent background. A line "source.svg<TAB>target.cur
// <TAB>x,y" writes a two-colour 32 x 32 cursor file with hot spot (x, y):
// pixels under half opacity are transparent, the others black or white by
// their brightness.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <QtCore/QByteArray>

#include <cstdio>

namespace {

void AppendCursorWord(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value & 0xFF)).append(char(value >> 8));
}

void AppendCursorLong(QByteArray& bytes, quint32 value)
{
    AppendCursorWord(bytes, quint16(value & 0xFFFF));
    AppendCursorWord(bytes, quint16(value >> 16));
}

// The cursor file of a 32 x 32 picture: header, one directory entry, the
// image header, a black and white palette, the colour rows and the
// transparency rows, both bottom up.
QByteArray CursorFileBytes(const QImage& picture, int nHotX, int nHotY)
{
    constexpr int kSide = 32;
    const QImage image = picture.scaled(kSide, kSide).convertToFormat(QImage::Format_ARGB32);
    QByteArray colour, mask;
    for (int y = kSide - 1; y >= 0; --y) {
        for (int byte = 0; byte < kSide / 8; ++byte) {
            unsigned char colourBits = 0, maskBits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const QRgb pixel = image.pixel(byte * 8 + bit, y);
                if (qAlpha(pixel) < 128)
                    maskBits |= 0x80 >> bit;
                else if (qGray(pixel) >= 128)
                    colourBits |= 0x80 >> bit;
            }
            colour.append(char(colourBits));
            mask.append(char(maskBits));
        }
    }
    QByteArray bytes;
    AppendCursorWord(bytes, 0);
    AppendCursorWord(bytes, 2); // cursor
    AppendCursorWord(bytes, 1);
    bytes.append(char(kSide)).append(char(kSide)).append(char(2)).append(char(0));
    AppendCursorWord(bytes, quint16(nHotX));
    AppendCursorWord(bytes, quint16(nHotY));
    AppendCursorLong(bytes, quint32(40 + 8 + colour.size() + mask.size()));
    AppendCursorLong(bytes, 22);
    AppendCursorLong(bytes, 40);
    AppendCursorLong(bytes, kSide);
    AppendCursorLong(bytes, kSide * 2); // colour and mask rows
    AppendCursorWord(bytes, 1);
    AppendCursorWord(bytes, 1);
    AppendCursorLong(bytes, 0);
    AppendCursorLong(bytes, quint32(colour.size() + mask.size()));
    for (int n = 0; n < 4; ++n)
        AppendCursorLong(bytes, 0);
    AppendCursorLong(bytes, 0x000000);
    AppendCursorLong(bytes, 0xFFFFFF);
    return bytes + colour + mask;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s JOBFILE\n", argv[0]);
        return 2;
    }
    QFile jobs(QString::fromLocal8Bit(argv[1]));
    if (!jobs.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QTextStream in(&jobs);
    int nRendered = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split('\t');
        if (fields.size() != 2 && fields.size() != 3) {
            std::fprintf(stderr, "bad job line: %s\n", qPrintable(line));
            return 1;
        }
        QSvgRenderer renderer(fields[0]);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "not a picture: %s\n", qPrintable(fields[0]));
            return 1;
        }
        QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        QDir().mkpath(QFileInfo(fields[1]).absolutePath());
        if (fields.size() == 3) {
            const QStringList hot = fields[2].split(',');
            QFile cursor(fields[1]);
            if (hot.size() != 2 || !cursor.open(QIODevice::WriteOnly) ||
                cursor.write(CursorFileBytes(image, hot[0].toInt(), hot[1].toInt())) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(fields[1]));
                return 1;
            }
        } else if (!image.save(fields[1], "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(fields[1]));
            return 1;
        }
        ++nRendered;
    }
    std::printf("%d pictures rendered\n", nRendered);
    return 0;
}
