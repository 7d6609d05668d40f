#pragma once

#include <string>
#include <vector>

// The model editor's command line: the file to open, chosen by the upper-cased extension of
// the first argument, and the window size.

enum class TOpenKind { None, Obj, X, C3D, Gau };

struct TCommandLine {
    TOpenKind Kind = TOpenKind::None;
    // Obj: every argument that names a file, in order; the others: the first argument.
    std::vector<std::string> Files;
    // Only a second argument of exactly "/fullscreen" keeps the design size.
    bool Maximized = true;
};

// Arguments without the program name. The switch "/fullscreen" (any case) is never taken as
// an OBJ file.
TCommandLine ParseCommandLine(const std::vector<std::string>& Arguments);

// Whether the first line of an OBJ file names Blender, which chooses its axis convention.
// Raises TModelFileError when the file cannot be read.
bool ObjFileIsFromBlender(const std::string& FileName);
