#include "Recognition/ocr/OcrContext.h"

namespace qv {

OcrContext::OcrContext()
{
    BuildClassifierTree(*this);
    extractor.SetPicture(&picture);
}

OcrContext::~OcrContext()
{
    DestroyClassifierTree(*this);
}

} // namespace qv
