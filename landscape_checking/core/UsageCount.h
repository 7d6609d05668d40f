#pragma once

#include <string>

#include "landscape_checking/core/CheckContext.h"

namespace checking {

// Scope "Utilisation objets": which model and texture files of the landscape are referenced.
void UsageCount(TCheckContext& ctx, const std::string& scene);

} // namespace checking
