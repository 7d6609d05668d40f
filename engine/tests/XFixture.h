/*
 * Builds .x files as strings: text() turns a Mesh into its block with number() and faces(),
 * material() makes a block for Children or for the top level, file() puts the header in front and
 * write() stores the result. Nothing is validated, so tests can also describe broken meshes.
 */
#pragma once

#include "engine/D3DFile.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Text .x files for the reader's tests, written piece by piece from the file layout.
namespace xfixture {

struct Mesh {
    std::string Name = "Box";
    std::vector<TVector3> Positions{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<std::vector<int>> Faces{{0, 1, 2}};
    std::string Children; // text of the mesh's child objects
    bool Coded = false;   // numbers stored in the .cx coding
};

// Nine significant digits bring a float back exactly. Only vertex coordinates are ever coded;
// counts, indices and materials stay plain.
inline std::string number(float V, bool Coded = false) {
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, "%.9g", EncodeCodedNumber(Coded, V));
    return Buf;
}

// The default triangle gives "1;" and then "3;0,1,2;" on the next line: the face count, then the
// corner count before each list.
inline std::string faces(const std::vector<std::vector<int>>& Faces) {
    std::string S = std::to_string(Faces.size()) + ";\n";
    for (const auto& F : Faces) {
        S += std::to_string(F.size()) + ";";
        for (std::size_t K = 0; K < F.size(); ++K)
            S += std::to_string(F[K]) + (K + 1 < F.size() ? "," : "");
        S += ";\n";
    }
    return S;
}

inline std::string text(const Mesh& M) {
    std::string S = "Mesh " + M.Name + " {\n" + std::to_string(M.Positions.size()) + ";\n";
    for (const TVector3& P : M.Positions)
        S +=
            number(P.x, M.Coded) + ";" + number(P.y, M.Coded) + ";" + number(P.z, M.Coded) + ";,\n";
    return S + faces(M.Faces) + M.Children + "}\n";
}

inline std::string material(float R, float G, float B, float A, const std::string& Texture = "",
                            const std::string& Name = "") {
    std::string S = "Material " + Name + " {\n" + number(R) + ";" + number(G) + ";" + number(B) +
                    ";" + number(A) + ";;\n 5.0;\n 0.1;0.2;0.3;;\n 0.4;0.5;0.6;;\n";
    if (!Texture.empty())
        S += " TextureFilename { \"" + Texture + "\"; }\n";
    return S + "}\n";
}

inline std::string file(const std::string& Body) {
    return "xof 0303txt 0032\n" + Body;
}

// The temporary stream closes at the end of the statement, so the file is complete when a loader
// opens it.
inline void write(const std::string& Path, const std::string& Content) {
    std::ofstream(Path, std::ios::binary) << Content;
}

} // namespace xfixture
