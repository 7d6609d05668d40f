/*
 * Turns a model into OBJ and MTL text in memory, then writes the two files together.
 * BuildObjExport first refuses numbers that are not finite, then lists positions, texture
 * coordinates and normals for the whole model, and after them the faces and the material of each
 * object. Ranges and indices are checked while the faces are being written, so an exception can
 * come late, but nothing has reached the disk by then because ExportObjFile writes only finished
 * text.
 */
#include "model_editing/core/ObjExport.h"

#include "model_editing/core/ModelNames.h"
#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A single as the editor prints it: widened exactly, then 15 significant digits; the exponent
// form only below 0.00001, so the general form's exponent -5 is written out in full.
std::string objNumber(double Value) {
    std::string Text = platform::numbers::formatGeneral(Value, 15);
    const std::size_t E = Text.find("E-5");
    // The text has to end right after "E-5": a number such as 1E-50 also contains it but keeps its
    // exponent form.
    if (E == std::string::npos || E + 3 != Text.size())
        return Text;
    const bool Negative = Text.front() == '-';
    std::string Digits = Text.substr(Negative ? 1 : 0, E - (Negative ? 1 : 0));
    std::erase(Digits, '.');
    // With the point removed, the digits follow four zeros: "1.5E-5" becomes "15" and then
    // "0.000015". The sign was set aside so that it stays in front.
    return (Negative ? "-0.0000" : "0.0000") + Digits;
}

class TLineWriter {
public:
    TLineWriter& operator<<(const std::string& Text) {
        Text_ += Text;
        return *this;
    }
    TLineWriter& operator<<(const char* Text) {
        Text_ += Text;
        return *this;
    }
    TLineWriter& operator<<(double Value) {
        Text_ += objNumber(Value);
        return *this;
    }
    void endLine() { Text_ += "\r\n"; }
    // Moves the text out, so it is called once, after the last line.
    std::string take() { return std::move(Text_); }

private:
    std::string Text_;
};

// Covers the eight values BuildObjExport writes for a vertex; a vertex field added to the export
// has to be tested here too.
bool finite(const TModelVertex& V) {
    for (const float C : {V.x, V.y, V.z, V.nx, V.ny, V.nz, V.u, V.v})
        if (!std::isfinite(C))
            return false;
    return true;
}

// The same test for the seven material values that go into the MTL text.
bool finite(const TModelMaterial& M) {
    for (const float C : {M.Color.R, M.Color.G, M.Color.B, M.Color.A, M.SpecularStrength,
                          M.SpecularShininess, M.EnvironmentalStrength})
        if (!std::isfinite(C))
            return false;
    return true;
}

[[noreturn]] void refuse(const std::string& What) {
    throw TObjExportRefused("The model cannot be saved as OBJ: " + What +
                            " holds a number that is not finite (NaN or infinity), which OBJ "
                            "readers refuse.");
}

// NaN and infinities have no OBJ text any reader takes: a model that holds one is refused,
// naming the object whose triangles or vertex range hold the vertex, or whose material it is.
void refuseNonFinite(const TDX11File& Model) {
    // Only the first bad vertex is looked for, since one is enough to refuse the model.
    const auto Bad = std::find_if(Model.Vertices.begin(), Model.Vertices.end(),
                                  [](const TModelVertex& V) { return !finite(V); });
    const auto Name = [](const TDX11Object& O) {
        return "object \"" + ModelNameText(O.Name) + "\"";
    };
    if (Bad != Model.Vertices.end()) {
        const std::size_t I = std::size_t(Bad - Model.Vertices.begin());
        const auto Holds = [&](const TDX11Object& O) {
            // This runs before BuildObjExport has checked the object ranges, so a negative start
            // or count is taken as 0 and the end is cut to the index array.
            const std::size_t First = std::size_t(std::max(O.FirstIndex, 0));
            const std::size_t End =
                std::min(First + std::size_t(std::max(O.IndexCount, 0)), Model.Indices.size());
            for (std::size_t K = First; K < End; ++K)
                if (Model.Indices[K] == I)
                    return true;
            // A vertex can lie in an object's vertex range without any triangle naming it. It is
            // still written as a "v" line, so the object is still named in the message.
            return O.FirstVertex >= 0 && I >= std::size_t(O.FirstVertex) &&
                   I < std::size_t(O.FirstVertex) + std::size_t(std::max(O.VertexCount, 0));
        };
        const auto Owner = std::find_if(Model.Objects.begin(), Model.Objects.end(), Holds);
        // Without an owner the message gives the vertex number counted from 1, as OBJ counts:
        // index 0 is "vertex 1".
        refuse(Owner != Model.Objects.end()
                   ? "a vertex of " + Name(*Owner)
                   : "vertex " + std::to_string(I + 1) + ", which no object uses,");
    }
    for (const TDX11Object& O : Model.Objects)
        if (!finite(O.Material))
            refuse("the material of " + Name(O));
}

void writeObjFace(TLineWriter& Out, std::uint32_t A, std::uint32_t B, std::uint32_t C) {
    const auto corner = [](std::uint32_t I) {
        // OBJ counts from 1. One number serves position, texture coordinate and normal because
        // BuildObjExport writes one of each per vertex, in the same order.
        const std::string N = std::to_string(std::uint64_t(I) + 1);
        return N + "/" + N + "/" + N;
    };
    // Exchanging x and y mirrors the model, which would turn its triangles inside out; exchanging
    // the last two corners turns them back. Indices 0, 1, 2 give "f 1/1/1 3/3/3 2/2/2".
    Out << "f " << corner(A) << " " << corner(C) << " " << corner(B);
    Out.endLine();
}

} // namespace

TObjExportText BuildObjExport(const TDX11File& Model, const std::string& MtlName) {
    const std::size_t VertexCount = Model.Vertices.size();
    const std::size_t IndexCount = Model.Indices.size();
    // Has to come before the first number is formatted, as the lines below write values without
    // testing them.
    refuseNonFinite(Model);
    TLineWriter Obj, Mtl;
    Obj << "# Exported from Tarvik Ystren";
    Obj.endLine();
    Obj << "mtllib " << MtlName;
    Obj.endLine();
    for (const TModelVertex& V : Model.Vertices) {
        Obj << "v " << double(V.y) << " " << double(V.x) << " " << double(V.z);
        Obj.endLine();
    }
    for (const TModelVertex& V : Model.Vertices) {
        // OBJ measures v from the bottom of the image, so it is turned over: 0.25 is written as
        // 0.75.
        Obj << "vt " << double(V.u) << " " << 1.0 - double(V.v);
        Obj.endLine();
    }
    for (const TModelVertex& V : Model.Vertices) {
        // Normals get the same exchange of x and y as the positions, or the lighting would no
        // longer fit the shape.
        Obj << "vn " << double(V.ny) << " " << double(V.nx) << " " << double(V.nz);
        Obj.endLine();
    }
    for (const TDX11Object& Object : Model.Objects) {
        // Negative values are ruled out before the conversion to size_t, where they would become
        // huge; the sum is then taken in the wider type.
        if (Object.FirstIndex < 0 || Object.IndexCount < 0 ||
            std::size_t(Object.FirstIndex) + std::size_t(Object.IndexCount) > IndexCount)
            throw TModelFileError("Object \"" + Object.Name +
                                  "\" lies outside the model's index array");
        Obj << "o " << Object.Name;
        Obj.endLine();
        Obj << "usemtl " << Object.Name;
        Obj.endLine();
        const std::size_t First = std::size_t(Object.FirstIndex);
        // With FirstIndex 6 and IndexCount 7 the end is 13: the triangles at 6 and 9 are written
        // and index 12 is left out.
        const std::size_t End = First + std::size_t(Object.IndexCount);
        // Complete triangles only: a trailing one or two indices make no face.
        for (std::size_t K = First; K + 3 <= End; K += 3) {
            const std::uint32_t A = Model.Indices[K], B = Model.Indices[K + 1],
                                C = Model.Indices[K + 2];
            for (const std::uint32_t I : {A, B, C})
                if (I >= VertexCount)
                    throw TModelFileError("Object \"" + Object.Name + "\" names vertex " +
                                          std::to_string(I) + " of a model of " +
                                          std::to_string(VertexCount) + " vertices");
            writeObjFace(Obj, A, B, C);
        }

        const TModelMaterial& M = Object.Material;
        Mtl << "newmtl " << Object.Name;
        Mtl.endLine();
        // The shininess is scaled by 100 for the MTL exponent: 0.5 becomes 50.
        Mtl << "Ns " << 100.0 * double(M.SpecularShininess);
        Mtl.endLine();
        Mtl << "d " << double(M.Color.A);
        Mtl.endLine();
        Mtl << "illum 2";
        Mtl.endLine();
        // Diffuse and ambient colour are both the material's one colour.
        for (const char* Key : {"Kd ", "Ka "}) {
            Mtl << Key << double(M.Color.R) << " " << double(M.Color.G) << " " << double(M.Color.B);
            Mtl.endLine();
        }
        // The model has a single strength for each of these, so it is repeated as a grey: 0.3
        // fills all three channels.
        for (const auto& [Key, Value] :
             {std::pair{"Ks ", M.SpecularStrength}, std::pair{"Ke ", M.EnvironmentalStrength}}) {
            Mtl << Key << double(Value) << " " << double(Value) << " " << double(Value);
            Mtl.endLine();
        }
        Mtl << "map_Kd " << M.TextureName;
        Mtl.endLine();
        Mtl.endLine();
    }
    return {Obj.take(), Mtl.take()};
}

void TDX11File::ExportObjFile(const std::string& FileName) const {
    const std::string MtlFile = platform::paths::changeFileExt(FileName, ".mtl");
    // Built whole first, and the two files replaced together: a model that cannot be written,
    // or a file that cannot, leaves both files as they were.
    const TObjExportText Text = BuildObjExport(*this, platform::paths::extractFileName(MtlFile));
    // In the order of the list passed to writeFilesTogether, because Written.failed is used as an
    // index into it.
    const std::string* Names[] = {&FileName, &MtlFile};
    const platform::TogetherResult Written =
        platform::writeFilesTogether({{platform::paths::resolveForWrite(FileName), Text.Obj},
                                      {platform::paths::resolveForWrite(MtlFile), Text.Mtl}});
    if (!Written)
        throw TModelFileError("Cannot create file \"" + *Names[Written.failed] + "\". " +
                              Written.reason());
}
