#include "landscape_checking/core/CheckContext.h"

#include "landscape_checking/core/PathKey.h"

namespace checking {

std::string trimSeparators(std::string_view dir) {
    std::string out = slashes(dir);
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

void TCheckContext::setBaseDir(std::string_view dir) {
    baseDir_ = trimSeparators(dir);
    files.forget();
}

std::string TCheckContext::landscape(std::string_view scene) const {
    return joinPath(joinPath(baseDir_, "Landscapes"), scene);
}

} // namespace checking
