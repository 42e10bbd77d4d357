/*
 * Keeps one context for the whole process, replaced as a unit and handed out as a raw pointer.
 */
#include "Recognition/Glyphon/EngineContext.h"

#include <cstdlib>
#include <ctime>
#include <memory>

namespace glyphon {

namespace {

std::unique_ptr<EngineContext>& ProcessContext()
{
    static std::unique_ptr<EngineContext> context;
    return context;
}

} // namespace

void CreateEngineContext(const std::string& folder)
{
    auto context = std::make_unique<EngineContext>();
    context->dataFolder = folder + "/";
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Destroys the previous context, so a pointer fetched earlier must not be used after this.
    ProcessContext() = std::move(context);
}

const EngineContext* GetEngineContext()
{
    return ProcessContext().get();
}

} // namespace glyphon
