#include "model_editing/core/ObjExport.h"

#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <cerrno>
#include <cstring>

namespace {

// A single as the editor prints it: widened exactly, then 15 significant digits.
std::string objNumber(double Value) {
    return platform::numbers::formatGeneral(Value, 15);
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
    std::string take() { return std::move(Text_); }

private:
    std::string Text_;
};

void writeObjFace(TLineWriter& Out, std::uint32_t A, std::uint32_t B, std::uint32_t C) {
    const auto corner = [](std::uint32_t I) {
        const std::string N = std::to_string(std::uint64_t(I) + 1);
        return N + "/" + N + "/" + N;
    };
    Out << "f " << corner(A) << " " << corner(C) << " " << corner(B);
    Out.endLine();
}

} // namespace

TObjExportText BuildObjExport(const TDX11File& Model, const std::string& MtlName) {
    const std::size_t VertexCount = Model.Vertices.size();
    const std::size_t IndexCount = Model.Indices.size();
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
        Obj << "vt " << double(V.u) << " " << 1.0 - double(V.v);
        Obj.endLine();
    }
    for (const TModelVertex& V : Model.Vertices) {
        Obj << "vn " << double(V.ny) << " " << double(V.nx) << " " << double(V.nz);
        Obj.endLine();
    }
    for (const TDX11Object& Object : Model.Objects) {
        if (Object.FirstIndex < 0 || Object.IndexCount < 0 ||
            std::size_t(Object.FirstIndex) + std::size_t(Object.IndexCount) > IndexCount)
            throw TModelFileError("Object \"" + Object.Name +
                                  "\" lies outside the model's index array");
        Obj << "o " << Object.Name;
        Obj.endLine();
        Obj << "usemtl " << Object.Name;
        Obj.endLine();
        const std::size_t First = std::size_t(Object.FirstIndex);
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
        Mtl << "Ns " << 100.0 * double(M.SpecularShininess);
        Mtl.endLine();
        Mtl << "d " << double(M.Color.A);
        Mtl.endLine();
        Mtl << "illum 2";
        Mtl.endLine();
        for (const char* Key : {"Kd ", "Ka "}) {
            Mtl << Key << double(M.Color.R) << " " << double(M.Color.G) << " " << double(M.Color.B);
            Mtl.endLine();
        }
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
    // Built whole first: a model that cannot be written leaves both files as they were.
    const TObjExportText Text = BuildObjExport(*this, platform::paths::extractFileName(MtlFile));
    for (const auto& [Name, Bytes] :
         {std::pair{&FileName, &Text.Obj}, std::pair{&MtlFile, &Text.Mtl}}) {
        errno = 0;
        if (!platform::writeFileAtomically(platform::paths::resolveForWrite(*Name), *Bytes))
            throw TModelFileError("Cannot create file \"" + *Name + "\". " +
                                  (errno ? std::strerror(errno) : "Write error"));
    }
}
