// Renders SVG pictures to PNG files for the picture generator
// (tools/icons/make_icons.py): one process for all of them. The argument is a
// file of lines "source.svg<TAB>target.png"; each target gets the source's
// own size, on a transparent background.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <cstdio>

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
        if (fields.size() != 2) {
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
        if (!image.save(fields[1], "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(fields[1]));
            return 1;
        }
        ++nRendered;
    }
    std::printf("%d pictures rendered\n", nRendered);
    return 0;
}
