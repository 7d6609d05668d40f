/*
 * Turns the parsed objects of an .x or .cx file into a tree of frame and mesh nodes. LoadXFile
 * reads the bytes and hands them to LoadXData, which parses them and lets a TreeReader walk the
 * top-level frames and meshes. For each data object a Cursor takes the numbers in file order, so
 * the order of the read calls is the file layout. A mesh reads vertices and faces first, because
 * materials, normals and texture coordinates are checked against them. Root is set only when the
 * whole tree is built.
 */
#include "engine/D3DFile.h"

#include "platform/Paths.h"
#include "platform/SameText.h"
#include "platform/xfile/XFile.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>

using platform::XChild;
using platform::XObject;

namespace {

// The .cx coding flips sign and mantissa bits by a fixed pattern and leaves the exponent alone,
// so a finite value stays finite (and NaN stays NaN); the mapping is its own inverse.
constexpr std::uint32_t CXMask = 0x805A3C96u;
static_assert((CXMask & 0x7F800000u) == 0, "the exponent must not change");

// Converting a double beyond the float range is undefined, so such values become infinities first:
// 1e39 gives +infinity. NaN fails both tests and stays NaN.
float toSingle(double D) {
    if (D > FLT_MAX)
        return INFINITY;
    if (D < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(D);
}

// Operand order sets the direction: (1, 0, 0) by (0, 1, 0) gives (0, 0, 1), and swapping them
// negates it.
TVector3 cross(const TVector3& A, const TVector3& B) {
    return {A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x};
}

float length(const TVector3& V) {
    return std::sqrt(V.x * V.x + V.y * V.y + V.z * V.z);
}

// Unit vector; a vector shorter than 1e-6 gives (0, 0, 1e-6).
TVector3 normalised(const TVector3& V) {
    const float L = length(V);
    if (L < 1e-6f)
        return {0, 0, 1e-6f};
    return {V.x / L, V.y / L, V.z / L};
}

TVector3 position(const TModelVertex& V) {
    return {V.x, V.y, V.z};
}

// Sequential reader of one data object's numbers; every read is checked against what the
// object holds.
class Cursor {
public:
    // Keeps references only, so both the data object and the Where string must outlive the cursor.
    Cursor(const XObject& Object, const std::string& Where) : N(Object.numbers), Where(Where) {}

    double Next() {
        if (At >= N.size())
            Fail("Data ends early");
        return N[At++];
    }
    // A count or an index: a whole number in 0 .. Limit - 1.
    std::uint32_t Whole(std::uint32_t Limit, const char* What) {
        const double D = Next();
        // The negated form also refuses NaN, and the test comes before the cast, which would be
        // undefined out of range. With Limit 8, 7 passes while 8, -1 and 2.5 fail; Limit 0 refuses
        // every value.
        if (!(D >= 0 && D < double(Limit)) || D != std::floor(D))
            Fail(What);
        return static_cast<std::uint32_t>(D);
    }
    // A count of items of Width numbers each that must still be in the data.
    std::uint32_t Count(std::size_t Width) {
        const std::uint32_t C = Whole(0x7FFFFFFF, "Bad count");
        // Checked before callers size their arrays by the count. Dividing avoids an overflowing
        // product: with 10 numbers left and Width 3, a count of 3 passes and 4 fails.
        if (C > (N.size() - At) / Width)
            Fail("Count larger than the data");
        return C;
    }
    // The coding works on 32-bit patterns, so the number is narrowed before it is decoded. Counts
    // and indices go through Whole and are never decoded, even for .cx.
    float Single(bool IsCX) { return DecodeCodedNumber(IsCX, toSingle(Next())); }

    [[noreturn]] void Fail(const std::string& What) const {
        throw TD3DFileError("\"" + What + Where + "\"");
    }

private:
    const std::vector<double>& N;
    std::size_t At = 0;
    const std::string& Where;
};

struct Face {
    // An offset rather than a pointer, since the corner array still grows while faces are read.
    std::size_t First; // into the mesh's flat face indices
    std::uint32_t Count;
};

class TreeReader {
public:
    TreeReader(const std::string& FileName, bool IsCX) : FileName(FileName), IsCX(IsCX) {}

    // Recurses once per nested frame. The node joins Parent only at the end, so an early return or
    // an exception frees it with everything already read below it.
    void LoadFrame(const XObject& Data, TD3DFileObject& Parent) {
        auto Node = std::make_unique<TD3DFileObject>(Data.name);
        for (const XChild& Child : Data.children) {
            if (!Child.object)
                continue;
            const XObject& C = *Child.object;
            // Only the amount of matrix numbers is tested; the matrix is not applied, so vertices
            // keep the coordinates written in their mesh.
            if (platform::sameText(C.type, "Frame"))
                LoadFrame(C, *Node);
            else if (platform::sameText(C.type, "Mesh"))
                LoadMesh(C, *Node);
            else if (platform::sameText(C.type, "FrameTransformMatrix") && C.numbers.size() < 16)
                return; // unreadable matrix: the frame is left out
        }
        Parent.AddChild(std::move(Node));
    }

    void LoadMesh(const XObject& Data, TD3DFileObject& Parent) {
        const std::string Where = ". File: " + FileName + ". Object: " + Data.name;
        auto Node = std::make_unique<TD3DFileObject>(Data.name);
        Cursor In(Data, Where);
        const std::uint32_t V = In.Count(3);
        Node->Vertices.resize(V);
        for (TModelVertex& P : Node->Vertices) {
            P.x = In.Single(IsCX);
            P.y = In.Single(IsCX);
            P.z = In.Single(IsCX);
        }
        // Width 1 because each face takes at least one number, its own corner count.
        const std::uint32_t F = In.Count(1);
        std::vector<Face> Faces(F);
        std::vector<std::uint32_t> Corners;
        std::uint64_t IndexCount = 0;
        for (Face& Fc : Faces) {
            Fc.Count = In.Count(1);
            Fc.First = Corners.size();
            // Corners of faces with fewer than three are stored too, so First and Count describe
            // each face exactly as written, which ReadNormals compares against.
            for (std::uint32_t K = 0; K < Fc.Count; ++K)
                Corners.push_back(In.Whole(V, "Face index out of range"));
            if (Fc.Count >= 3) // fewer corners make no triangle
                IndexCount += 3 * std::uint64_t(Fc.Count - 2);
        }
        if (IndexCount == 0)
            throw TD3DFileError("\"Indices count = 0" + Where + "\"");
        if (IndexCount > 0x7FFFFFFF)
            In.Fail("Too many indices");
        Node->VertexCount = int(V);
        Node->IndexCount = int(IndexCount);
        Node->Indices.reserve(IndexCount);

        // Splits a face into a fan around its first corner: corners 4, 5, 6, 7 give (4, 5, 6) and
        // (4, 6, 7). Materials[M] must exist already, and faces must arrive grouped by material,
        // as each entry records only a length within Indices.
        const auto AddFace = [&](const Face& Fc, std::size_t M) {
            const std::uint32_t* I = &Corners[Fc.First];
            for (std::uint32_t K = 1; K + 1 < Fc.Count; ++K) {
                Node->Indices.insert(Node->Indices.end(), {I[0], I[K], I[K + 1]});
                Node->Materials[M].IndexCount += 3;
            }
        };
        bool HasMaterials = false, HasNormals = false;
        for (const XChild& Child : Data.children) {
            if (!Child.object)
                continue;
            const XObject& C = *Child.object;
            // Only the first list counts; a second one would append all the triangles again.
            if (platform::sameText(C.type, "MeshMaterialList") && !HasMaterials) {
                HasMaterials = true;
                ReadMaterialList(C, Where, *Node, Faces, AddFace);
            } else if (platform::sameText(C.type, "MeshNormals")) {
                // ReadNormals stands first in the expression so that a later block is still read
                // when an earlier one has succeeded.
                HasNormals = ReadNormals(C, Where, *Node, Faces, Corners) || HasNormals;
            } else if (platform::sameText(C.type, "MeshTextureCoords")) {
                Cursor T(C, Where);
                // Coordinates are matched to vertices by position, so a block with another count
                // is ignored and u and v stay as they were.
                if (T.Count(2) == V)
                    for (TModelVertex& P : Node->Vertices) {
                        P.u = T.Single(IsCX);
                        P.v = T.Single(IsCX);
                    }
            }
        }
        // Without a material list all faces go to the default entry 0. This must come before
        // ComputeNormals, which walks the triangles in Indices.
        if (!HasMaterials)
            for (const Face& Fc : Faces)
                AddFace(Fc, 0);
        if (!HasNormals)
            ComputeNormals(*Node);
        Node->IsMesh = true;
        Parent.AddChild(std::move(Node));
    }

private:
    template <class AddFaceFn>
    void ReadMaterialList(const XObject& List, const std::string& Where, TD3DFileObject& Node,
                          const std::vector<Face>& Faces, const AddFaceFn& AddFace) {
        Cursor In(List, Where);
        // Read with Whole, not Count, because the number of materials does not announce that many
        // numbers in this object.
        const std::uint32_t M = In.Whole(0x7FFFFFFF, "Bad count");
        const std::uint32_t Listed = In.Count(1);
        // With one material, or a list that does not cover the faces one for one, the per-face
        // indices are not read and everything goes to entry 0.
        if (M == 1 || Listed != Faces.size()) {
            for (const Face& Fc : Faces)
                AddFace(Fc, 0);
        } else {
            std::vector<std::uint32_t> Of(Listed);
            for (std::uint32_t& Index : Of)
                Index = In.Whole(M, "Material index out of range");
            // Faces grouped by material, in file order within each.
            std::vector<std::uint32_t> Order(Listed);
            for (std::uint32_t K = 0; K < Listed; ++K)
                Order[K] = K;
            // Sorts face numbers, not faces: material indices 1, 0, 1 give the order 1, 0, 2. The
            // stable sort is what keeps file order within a material.
            std::stable_sort(Order.begin(), Order.end(),
                             [&Of](std::uint32_t A, std::uint32_t B) { return Of[A] < Of[B]; });
            if (!Order.empty())
                Node.Materials.resize(std::max<std::size_t>(1, Of[Order.back()] + 1));
            for (std::uint32_t K : Order)
                AddFace(Faces[K], Of[K]);
        }
        // Every material written in the list fills the next entry; the entries grow to hold
        // materials that no face uses.
        std::size_t Next = 0;
        for (const XChild& Child : List.children) {
            const XObject* C = Child.get();
            if (!C || !platform::sameText(C->type, "Material"))
                continue;
            if (Next == Node.Materials.size())
                Node.Materials.emplace_back();
            ReadMaterial(*C, Where, Node.Materials[Next++]);
        }
    }

    // Reads 11 numbers in fixed order: four diffuse, power, three specular, three emissive. The
    // alpha of specular and emissive keeps its default 0.
    void ReadMaterial(const XObject& Data, const std::string& Where, TD3DFileMaterial& Entry) {
        Cursor In(Data, Where);
        TD3DMaterial& M = Entry.Material;
        for (float& C : M.Diffuse)
            C = In.Single(IsCX);
        // The data has no ambient colour, so the diffuse one is used, alpha included.
        std::copy(std::begin(M.Diffuse), std::end(M.Diffuse), M.Ambient);
        M.Power = In.Single(IsCX);
        for (int K = 0; K < 3; ++K)
            M.Specular[K] = In.Single(IsCX);
        for (int K = 0; K < 3; ++K)
            M.Emissive[K] = In.Single(IsCX);
        // Only the first child is looked at for a texture name; a longer name is cut to the limit.
        const XObject* First = Data.children.empty() ? nullptr : Data.children.front().get();
        if (First && platform::sameText(First->type, "TextureFilename") && !First->strings.empty())
            Entry.TextureName = First->strings.front().substr(0, MaxD3DTextureNameLength);
    }

    // Returns false when the face count differs from the mesh, which leaves the normals to
    // ComputeNormals if no other block supplies them.
    bool ReadNormals(const XObject& Data, const std::string& Where, TD3DFileObject& Node,
                     const std::vector<Face>& Faces, const std::vector<std::uint32_t>& Corners) {
        Cursor In(Data, Where);
        const std::uint32_t Count = In.Count(3);
        std::vector<TVector3> Normals(Count);
        // Braces guarantee left-to-right evaluation, so the three reads land in x, y, z order.
        for (TVector3& N : Normals)
            N = {In.Single(IsCX), In.Single(IsCX), In.Single(IsCX)};
        if (In.Whole(0x7FFFFFFF, "Bad count") != Faces.size())
            return false;
        for (const Face& Fc : Faces) {
            if (In.Whole(0x7FFFFFFF, "Bad count") != Fc.Count)
                break; // the walk ends at the first face that does not match
            for (std::uint32_t K = 0; K < Fc.Count; ++K) {
                const TVector3& N = Normals[In.Whole(Count, "Normal index out of range")];
                // Normals are given per face corner but stored per vertex, so where faces share a
                // vertex the last one read wins.
                TModelVertex& P = Node.Vertices[Corners[Fc.First + K]];
                P.nx = N.x;
                P.ny = N.y;
                P.nz = N.z;
            }
        }
        return true;
    }

    // Gives each vertex the normalised sum of the unit normals of its triangles, so a large
    // triangle weighs no more than a small one.
    static void ComputeNormals(TD3DFileObject& Node) {
        std::vector<TVector3> Sum(Node.Vertices.size());
        const auto& I = Node.Indices;
        for (std::size_t T = 0; T + 2 < I.size(); T += 3) {
            const TVector3 A = position(Node.Vertices[I[T]]);
            const TVector3 B = position(Node.Vertices[I[T + 1]]);
            const TVector3 C = position(Node.Vertices[I[T + 2]]);
            const TVector3 E1{B.x - A.x, B.y - A.y, B.z - A.z};
            const TVector3 E2{C.x - B.x, C.y - B.y, C.z - B.z};
            // For A (0, 0, 0), B (1, 0, 0), C (0, 1, 0) the edges are (1, 0, 0) and (-1, 1, 0),
            // and the normal is (0, 0, 1). A triangle without area adds only 1e-6 to z.
            const TVector3 N = normalised(cross(E1, E2));
            for (std::size_t K = 0; K < 3; ++K) {
                TVector3& S = Sum[I[T + K]];
                S = {S.x + N.x, S.y + N.y, S.z + N.z};
            }
        }
        for (std::size_t K = 0; K < Sum.size(); ++K) {
            // Vertices in no triangle, or whose normals nearly cancel out, have no usable
            // direction and get +z.
            TVector3 N = length(Sum[K]) < 0.1f ? TVector3{0, 0, 1} : Sum[K];
            N = normalised(N);
            Node.Vertices[K].nx = N.x;
            Node.Vertices[K].ny = N.y;
            Node.Vertices[K].nz = N.z;
        }
    }

    // A reference, so the string must outlive the reader.
    const std::string& FileName;
    const bool IsCX;
};

} // namespace

TD3DFileObject::TD3DFileObject(std::string Name) : Name(std::move(Name)) {}

TD3DFileObject::~TD3DFileObject() {
    // Siblings are freed one after another, not recursively, so a long chain cannot exhaust
    // the stack.
    std::unique_ptr<TD3DFileObject> Next = std::move(NextSibling);
    while (Next) {
        // Detached first, so the node freed by the next assignment has no sibling left to follow.
        // Children are still freed recursively, one level per depth of the tree.
        std::unique_ptr<TD3DFileObject> After = std::move(Next->NextSibling);
        Next = std::move(After);
    }
}

void TD3DFileObject::AddChild(std::unique_ptr<TD3DFileObject> Node) {
    if (!Node)
        return;
    TD3DFileObject* Added = Node.get();
    // Node may bring siblings of its own; LastChild must be the end of that chain, or the next
    // append would cut it off.
    while (Added->NextSibling)
        Added = Added->NextSibling.get();
    if (!FirstChild)
        FirstChild = std::move(Node);
    else
        LastChild->NextSibling = std::move(Node);
    LastChild = Added;
}

int TD3DFile::LoadXFile(const std::string& FileName) {
    Root.reset();
    std::ifstream In(FileName, std::ios::binary);
    if (!In) {
        this->FileName = FileName;
        LastError = "cannot open " + FileName;
        return D3DFileErrorOpen;
    }
    const std::vector<std::uint8_t> Bytes((std::istreambuf_iterator<char>(In)),
                                          std::istreambuf_iterator<char>());
    if (In.bad()) {
        this->FileName = FileName;
        LastError = "cannot read " + FileName;
        return D3DFileErrorOpen;
    }
    return LoadXData(Bytes, FileName);
}

// A mesh error leaves by exception with Root null and LastError empty, the text being in the
// exception. A file without frames or meshes still succeeds, with a childless root.
int TD3DFile::LoadXData(std::span<const std::uint8_t> Bytes, const std::string& FileName) {
    Root.reset();
    this->FileName = FileName;
    LastError.clear();
    const bool IsCX = platform::upperAscii(platform::paths::extractFileExt(FileName)) == ".CX";
    platform::XParseResult Parsed = platform::parseXFile(Bytes);
    if (!Parsed.document) {
        LastError = Parsed.error;
        return D3DFileErrorParse;
    }
    auto NewRoot = std::make_unique<TD3DFileObject>("D3DFile_Root");
    TreeReader Reader(FileName, IsCX);
    for (const auto& Object : Parsed.document->objects) {
        if (platform::sameText(Object->type, "Frame"))
            Reader.LoadFrame(*Object, *NewRoot);
        else if (platform::sameText(Object->type, "Mesh"))
            Reader.LoadMesh(*Object, *NewRoot);
    }
    Root = std::move(NewRoot);
    return D3DFileOK;
}

float DecodeCodedNumber(bool IsCX, float Stored) {
    if (!IsCX)
        return Stored;
    // Exclusive or with the same mask undoes itself: 1.0 is 0x3F800000, becomes 0xBFDA3C96 (about
    // -1.705), and turns back into 1.0 when coded again.
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(Stored) ^ CXMask);
}

float EncodeCodedNumber(bool IsCX, float Value) {
    return DecodeCodedNumber(IsCX, Value);
}
