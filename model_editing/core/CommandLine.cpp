/*
 * Turns the program's arguments into a kind of model, its files and the window size, and looks
 * into an OBJ file for its origin. Only the extension of the first argument decides the kind.
 */
#include "model_editing/core/CommandLine.h"

#include "engine/DX11File.h"
#include "platform/Paths.h"
#include "platform/SameText.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {
constexpr const char* kFullscreenSwitch = "/fullscreen";
}

TCommandLine ParseCommandLine(const std::vector<std::string>& Arguments) {
    TCommandLine Line;
    // The case matters here but not in the file list below: "/FULLSCREEN" as second argument
    // leaves the window maximised, yet is still not taken as a file.
    Line.Maximized = !(Arguments.size() >= 2 && Arguments[1] == kFullscreenSwitch);
    if (Arguments.empty())
        return Line;
    const std::string Extension =
        platform::upperAscii(platform::paths::extractFileExt(Arguments[0]));
    if (Extension == ".OBJ") {
        Line.Kind = TOpenKind::Obj;
        for (const std::string& Argument : Arguments)
            if (!platform::sameText(Argument, kFullscreenSwitch))
                Line.Files.push_back(Argument);
        return Line;
    }
    if (Extension == ".X" || Extension == ".CX")
        Line.Kind = TOpenKind::X;
    else if (Extension == ".C3D")
        Line.Kind = TOpenKind::C3D;
    else if (Extension == ".GAU")
        Line.Kind = TOpenKind::Gau;
    if (Line.Kind != TOpenKind::None)
        Line.Files = {Arguments[0]};
    return Line;
}

bool ObjFileIsFromBlender(const std::string& FileName) {
    // When nothing is found the name is tried as given, and the open below fails with the error.
    const std::string Found = platform::paths::resolveExisting(FileName).value_or(FileName);
    std::ifstream In(Found, std::ios::binary);
    if (!In)
        throw TModelFileError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
    std::string First;
    std::getline(In, First);
    // An empty file gives an empty line, hence false.
    return First.find("Blender") != std::string::npos;
}
