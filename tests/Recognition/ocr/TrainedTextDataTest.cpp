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
#include <vector>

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

TEST(TrainedTextDataTest, TheDataFileRoundTripsAndAShortOrAlteredFileIsRefused)
{
    textocr::Data data;
    for (int k = 0; k < textocr::kMachineCount; ++k) {
        textocr::MachineData machine;
        machine.name = "CSVM" + std::to_string(k);
        machine.l = 2;
        machine.vectorCounts[0] = machine.vectorCounts[1] = 1;
        machine.rho = 0.25 * k;
        machine.supportVectors.assign(2 * kCharFeatureCount, double(k));
        machine.coefficients = {1.5, -0.5};
        data.machines.push_back(machine);
    }
    data.classRanges.assign(133 * kCharFeatureCount, 7);
    data.digit.scale.assign(69, 0.5);
    data.digit.offset.assign(69, -0.5);
    data.digit.weights.assign(690, 2.0);
    data.digit.bias.assign(10, 1.0);
    data.digit.aspectRanges.assign(20 * kCharFeatureCount, 3);
    data.italic.scale.assign(182, 1.0);
    data.italic.offset.assign(182, 0.0);
    data.italic.weights.assign(182, -1.0);
    data.italic.bias = 4.0;
    std::vector<unsigned char> bytes = textocr::SerializeData(data);

    textocr::Data parsed;
    ASSERT_TRUE(textocr::ParseData(bytes.data(), bytes.size(), parsed));
    EXPECT_TRUE(parsed.trained);
    const textocr::MachineData* pMachine = parsed.FindMachine("CSVM132");
    ASSERT_NE(pMachine, nullptr);
    EXPECT_EQ(pMachine->l, 2);
    EXPECT_DOUBLE_EQ(pMachine->rho, 33.0);
    EXPECT_EQ(pMachine->coefficients, (std::vector<double>{1.5, -0.5}));
    EXPECT_EQ(parsed.classRanges, data.classRanges);
    EXPECT_DOUBLE_EQ(parsed.italic.bias, 4.0);

    EXPECT_FALSE(textocr::ParseData(bytes.data(), bytes.size() - 1, parsed));
    EXPECT_FALSE(parsed.trained);
    EXPECT_FALSE(textocr::ParseData(bytes.data(), 0, parsed));
    std::vector<unsigned char> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(textocr::ParseData(longer.data(), longer.size(), parsed));
    // A machine whose counts do not add up to its vectors.
    data.machines[5].vectorCounts[1] = 2;
    bytes = textocr::SerializeData(data);
    EXPECT_FALSE(textocr::ParseData(bytes.data(), bytes.size(), parsed));
}

} // namespace
} // namespace qv::test
