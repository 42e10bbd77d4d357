// The music font in the resource bundle: it registers under its face name,
// has a glyph for every code the renderer writes, and is what the generator
// script builds.

#include "MissingPrerequisite.h"
#include "MusicFontSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>

#include <set>

namespace qv::test {
namespace {

TEST(MusicFontResource, RegistersUnderItsFaceName)
{
    ASSERT_TRUE(QFile::exists(":/fonts/Velmar12.ttf"));
    EXPECT_EQ(LoadMusicFont(), "Velmar12");
}

TEST(MusicFontResource, HasAGlyphForEveryCode)
{
    ASSERT_EQ(LoadMusicFont(), "Velmar12");
    const auto& glyphs = MusicGlyphs();
    std::set<unsigned char> bytes;
    for (const auto& g : glyphs)
        bytes.insert(g.byte);
    // 177 codes, the 23 further head shapes and 12 fermatas of further shapes.
    ASSERT_EQ(glyphs.size(), 212u);
    ASSERT_EQ(bytes.size(), 212u) << "a code is listed twice";

    QFont font("Velmar12");
    font.setPixelSize(117);
    const QFontMetrics metrics(font);
    QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.familyName(), "Velmar12");
    for (const auto& g : glyphs) {
        const QChar c = MusicChar(g.byte);
        EXPECT_TRUE(metrics.inFont(c)) << "missing " << g.symbol << " at " << std::hex << int(g.byte);
        EXPECT_TRUE(raw.supportsCharacter(c)) << g.symbol;
        const auto indexes = raw.glyphIndexesForString(QString(c));
        ASSERT_EQ(indexes.size(), 1);
        EXPECT_FALSE(raw.pathForGlyph(indexes[0]).isEmpty()) << g.symbol << " has no outline";
    }
    // Codes the renderer never writes stay empty.
    EXPECT_FALSE(metrics.inFont(MusicChar(0x41)));
    EXPECT_FALSE(metrics.inFont(QChar('A')));
}

// The committed font must be exactly what tools/font/make_velmar12.py builds
// from the source font; without that font (or the system Python with
// fontTools) the check cannot run.
TEST(MusicFontResource, GeneratorScriptReproducesTheBundledFont)
{
    const QString python = QStringLiteral(QV_SYSTEM_PYTHON3);
    const QString script = QString::fromStdString(QV_FONT_SCRIPT);
    if (!QFileInfo(python).isExecutable())
        QV_MISSING_PREREQUISITE("no system python3 to run the font generator");

    QFile bundled(":/fonts/Velmar12.ttf");
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile copy(dir.filePath("Velmar12.ttf"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bundled.readAll());
    copy.close();

    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(python, {script, "--check", copy.fileName()});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString output = QString::fromUtf8(run.readAll());
    if (run.exitStatus() == QProcess::NormalExit && run.exitCode() == 77)
        QV_MISSING_PREREQUISITE(output.toStdString());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
}

} // namespace
} // namespace qv::test
