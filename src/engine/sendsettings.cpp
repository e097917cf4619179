#include "engine/sendsettings.h"

namespace {

SendSettings &current()
{
    static SendSettings settings;
    return settings;
}

} // namespace

const SendSettings &sendSettings()
{
    return current();
}

void setSendSettings(const SendSettings &settings)
{
    current() = settings;
}
