#pragma once

#include <optional>
#include <string>
#include <vector>

// The model file of object type file name fileName ("<type>.c3d"): the chosen landscape's
// World/Objects first, then the installation's World/Objects. Nothing when neither holds it, or
// when a name would lead out of those folders.
std::optional<std::string> ObjectModelPath(const std::string& installFolder,
                                           const std::string& landscapeName,
                                           const std::string& fileName);

// The model editor beside korvel in programFolder ("ystren", letter case ignored), or nothing.
std::optional<std::string> FindYstren(const std::string& programFolder);

// The arguments that open model in the model editor at its design size.
std::vector<std::string> YstrenArguments(const std::string& model);
