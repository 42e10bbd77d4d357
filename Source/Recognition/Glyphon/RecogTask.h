// Base of the engine's page tasks (the vertical scanner and the text-symbol
// grouping): a task over the shared page image, run once.
#pragma once

#include "Recognition/Glyphon/Image.h"

#include <memory>

namespace glyphon {

class RecogTask {
public:
    explicit RecogTask(std::shared_ptr<Image> image) : image_(std::move(image)) {}
    virtual ~RecogTask() = default;
    virtual bool Run() = 0;
    virtual void SetContext(void* context) { context_ = context; }
    virtual void* GetContext() const { return context_; }

protected:
    std::shared_ptr<Image> image_;
    void* context_ = nullptr;
};

} // namespace glyphon
