// The text engine's compiled-in data on its committed held-out characters
// (rendered in the text fonts at sizes and print conditions that training
// did not see): the character flow reads them as well as the data's
// manifest says, within one point.
#include "Recognition/ocr/OcrContext.h"
#include "Recognition/ocr/TextOcrData.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace qv::test {
namespace {

TEST(TrainedTextDataTest, TheHeldOutCharactersReadAsTheManifestSays)
{
    if (!textocr::TrainedData().trained)
        GTEST_SKIP() << "built without trained text data";
    QFile manifestFile(QString::fromStdString(TEXTOCR_MANIFEST_FILE));
    ASSERT_TRUE(manifestFile.open(QIODevice::ReadOnly));
    const QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
    const double expected = manifest.value("ci_heldout").toObject().value("characters").toDouble(-1);
    ASSERT_GE(expected, 0.0);

    std::ifstream in(TEXTOCR_HELDOUT_FILE);
    ASSERT_TRUE(in.is_open());
    OcrContext context;
    int nRead = 0, nCorrect = 0;
    std::string label;
    int italic = 0;
    while (in >> label >> italic) {
        CVector x(kCharFeatureCount);
        for (int j = 0; j < kCharFeatureCount; ++j) {
            double v = 0;
            in >> v;
            x.Set(j, v);
        }
        if (label == "*" || label == "0")
            continue;
        CString read = ClassifyLabel(context, x);
        const bool bAccepted = read.GetLength() > 0 && read[0] != '*';
        const bool bSharpS = read.GetLength() == 1 && (unsigned char)read[0] == 0xA7;
        if (bAccepted && !bSharpS
            && (read.GetLength() == 1 ? IsOutsideClassRange(x, 0, read[0]) : IsOutsideClassRange(x, read[0], read[1])))
            read = "*";
        ++nRead;
        nCorrect += bSharpS ? label == "gs" : label == read.GetString();
    }
    ASSERT_GT(nRead, 500);
    EXPECT_NEAR(double(nCorrect) / nRead, expected, 0.01) << nCorrect << " of " << nRead;
}

} // namespace
} // namespace qv::test
