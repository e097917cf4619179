#include "engine/sendengine.h"

namespace {

std::function<void(SendEngine &)> &engineBinding()
{
    static std::function<void(SendEngine &)> bind;
    return bind;
}

} // namespace

void setEngineBinding(std::function<void(SendEngine &)> bind)
{
    engineBinding() = std::move(bind);
}

void bindEngine(SendEngine &engine)
{
    if (engineBinding())
        engineBinding()(engine);
}
