// The text engine's compiled-in data on its committed held-out characters,
// and the data file's form.
#include "Recognition/ocr/DigitItalicClassifiers.h"
#include "Recognition/ocr/OcrContext.h"
#include "Recognition/ocr/TextOcrData.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qv::test {
namespace {

struct HeldOutReading {
    int read = 0, correct = 0;             // the character flow, digit zero left out
    int digits = 0, digitsCorrect = 0;     // the digit classifier
};

// Reads a held-out file (a label, the italic flag and the 183 features a
// line) as the engine's character flow and its digit classifier read.
HeldOutReading ReadHeldOut(const std::string& path)
{
    HeldOutReading r;
    std::ifstream in(path);
    EXPECT_TRUE(in.is_open()) << path;
    OcrContext context;
    std::string label;
    int italic = 0;
    while (in >> label >> italic) {
        CVector x(kCharFeatureCount);
        for (int j = 0; j < kCharFeatureCount; ++j) {
            double v = 0;
            in >> v;
            x.Set(j, v);
        }
        if (label.size() == 1 && label[0] >= '0' && label[0] <= '9') {
            int best = -1, second = -1;
            ++r.digits;
            r.digitsCorrect += ClassifyDigitFeatures(textocr::TrainedData().digit, x, nullptr, best, second)
                == label[0] - '0';
        }
        if (label == "*" || label == "0")
            continue;
        CString read = ClassifyLabel(context, x);
        const bool bAccepted = read.GetLength() > 0 && read[0] != '*';
        const bool bSharpS = read.GetLength() == 1 && (unsigned char)read[0] == 0xA7;
        if (bAccepted && !bSharpS
            && (read.GetLength() == 1 ? IsOutsideClassRange(x, 0, read[0]) : IsOutsideClassRange(x, read[0], read[1])))
            read = "*";
        ++r.read;
        r.correct += bSharpS ? label == "gs" : label == read.GetString();
    }
    return r;
}

// Characters rendered in the fonts at sizes and print conditions training
// did not see, and characters cut from engraved pages training did not
// see: the character flow and the digit classifier (the music font's
// digits among them) read them as well as the manifest says, within one
// point.
TEST(TrainedTextDataTest, TheHeldOutCharactersReadAsTheManifestSays)
{
    if (!textocr::TrainedData().trained)
        GTEST_SKIP() << "built without trained text data";
    QFile manifestFile(QString::fromStdString(TEXTOCR_MANIFEST_FILE));
    ASSERT_TRUE(manifestFile.open(QIODevice::ReadOnly));
    const QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
    const std::filesystem::path folder = std::filesystem::path(TEXTOCR_HELDOUT_FILE).parent_path();
    for (const char* pszSet : {"ci_heldout", "ci_heldout_pages"}) {
        SCOPED_TRACE(pszSet);
        const QJsonObject set = manifest.value(pszSet).toObject();
        const double characters = set.value("characters").toDouble(-1), digits = set.value("digits").toDouble(-1);
        ASSERT_GE(characters, 0.0);
        ASSERT_GE(digits, 0.0);
        // The manifest names the file from the top of the checkout; the
        // committed sets lie side by side.
        const std::filesystem::path file = std::filesystem::path(set.value("file").toString().toStdString()).filename();
        const HeldOutReading r = ReadHeldOut((folder / file).string());
        ASSERT_GT(r.read, 500);
        ASSERT_GT(r.digits, 50);
        EXPECT_NEAR(double(r.correct) / r.read, characters, 0.01) << r.correct << " of " << r.read;
        EXPECT_NEAR(double(r.digitsCorrect) / r.digits, digits, 0.01) << r.digitsCorrect << " of " << r.digits;
    }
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
