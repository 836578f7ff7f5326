#include "DevConfig.h"

#include "PluginContext.h"

namespace quensdk {

bool ReadDevConfig(PluginContext&, const ConfigRead&)
{
    return false;
}

bool WriteDevConfig(PluginContext&, const ConfigWrite&)
{
    return false;
}

} // namespace quensdk
