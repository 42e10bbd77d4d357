/*
 * Turns one glyph image into a bilevel picture, extracts its character features, and either prints
 * them raw or runs the label, digit and italic classifiers. Both commands share the path up to the
 * feature vector, which is kept in the OcrContext for the classifiers to read. The picture is set
 * first, then the features are updated, then assembled.
 */
#include "GlyphFeatures.h"

#include "Image/Image.h"
#include "Image/QImageConversion.h"
#include "Recognition/ocr/DigitItalicClassifiers.h"
#include "Recognition/ocr/OcrContext.h"

#include <QtGui/QImage>

#include <cstdio>
#include <cstring>

namespace omrdev {

using namespace qv;

int RunGlyphCommand(int argc, char** argv)
{
    const bool classify = std::strcmp(argv[1], "classify") == 0;
    if (argc != 3) {
        std::fprintf(stderr, "usage: omrdev %s GLYPH.png\n", argv[1]);
        return 2;
    }
    QImage source(QString::fromLocal8Bit(argv[2]));
    if (source.isNull()) {
        std::fprintf(stderr, "omrdev: cannot read %s\n", argv[2]);
        return 2;
    }
    // Going through grey first leaves one brightness per pixel; ThresholdDither then cuts each
    // pixel on its own, so no dither pattern is added to the glyph's shape.
    QImage mono = source.convertToFormat(QImage::Format_Grayscale8)
                      .convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    CImage image(ImageFromQImage(&mono));
    if (!image.GetImage()) {
        std::fprintf(stderr, "omrdev: %s cannot be made bilevel\n", argv[2]);
        return 2;
    }
    OcrContext context;
    const CRect rect(0, 0, image.GetWidth(), image.GetHeight());
    // The size test applies to classify only. A label of * is an answer here, not an error, so the
    // exit status is 0.
    if (classify && !OcrContext::IsReadableGlyph(rect)) {
        std::printf("label: * (a glyph %d x %d pixels is not read)\n", rect.Width(), rect.Height());
        return 0;
    }
    context.picture.SetImage(&image, rect, 0, 0);
    context.extractor.UpdateFeatures();
    int width = 0, height = 0;
    context.extractor.AssembleFeatures(kCharFeatureCount, context.features, width, height);
    if (!classify) {
        for (int j = 0; j < kCharFeatureCount; ++j)
            std::printf("%s%g", j ? " " : "", context.features[j]);
        std::printf("\n");
        return 0;
    }
    const CString label = ClassifyLabel(context, context.features);
    const bool rejected = label.GetLength() > 0 && label[0] == '*';
    // A rejected label and 0xA7, printed as "gs", skip the range test. A one-character label is
    // tested with 0 in the first place, a longer one with its first two characters. The unsigned
    // cast matters because a signed char would hold 0xA7 as -89.
    const bool outside = !rejected && (unsigned char)label[0] != 0xA7
        && (label.GetLength() == 1 ? IsOutsideClassRange(context.features, 0, label[0])
                                   : IsOutsideClassRange(context.features, label[0], label[1]));
    DigitVectors vectors;
    MakeDigitVectors(vectors);
    int best = -1;
    // The vectors are needed only for this call and are freed right after it; best is a second
    // result, printed beside digit.
    const int digit = ClassifyDigit(vectors, context.extractor, rect, context, best);
    FreeDigitVectors(vectors);
    std::printf("label: %s%s\ndigit: %s (best %s)\nitalic: %d\n", (unsigned char)label[0] == 0xA7 ? "gs" : label.GetString(),
                outside ? " (outside its class's ranges)" : "", DigitLabel(digit).GetString(),
                DigitLabel(best).GetString(), IsItalic(context.features));
    return 0;
}

} // namespace omrdev
