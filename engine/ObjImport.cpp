#include "engine/ObjImport.h"

#include "platform/Paths.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>

namespace {

std::string readText(const std::string& FileName) {
    const std::string Found = platform::paths::resolveExisting(FileName).value_or(FileName);
    if (!platform::paths::fileExists(Found))
        throw TObjImportError("Cannot open file \"" + FileName + "\"");
    std::ifstream In(Found, std::ios::binary | std::ios::ate);
    if (!In)
        throw TObjImportError("Cannot open file \"" + FileName + "\"");
    std::string Text(static_cast<std::size_t>(In.tellg()), '\0');
    In.seekg(0);
    if (!In.read(Text.data(), static_cast<std::streamsize>(Text.size())))
        throw TObjImportError("Read error in \"" + FileName + "\"");
    if (Text.starts_with("\xEF\xBB\xBF"))
        Text.erase(0, 3);
    return Text;
}

bool isBlank(char C) {
    return static_cast<unsigned char>(C) <= ' ';
}

std::string_view trim(std::string_view S) {
    while (!S.empty() && isBlank(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && isBlank(S.back()))
        S.remove_suffix(1);
    return S;
}

// Calls Fn(LineNumber, Line) for each line ending in CR, LF or CR LF; lines come trimmed.
template <class Fn> void forEachLine(std::string_view Text, Fn&& Handle) {
    int Number = 0;
    std::size_t At = 0;
    while (At < Text.size()) {
        std::size_t End = At;
        while (End < Text.size() && Text[End] != '\n' && Text[End] != '\r')
            ++End;
        Handle(++Number, trim(Text.substr(At, End - At)));
        At = End;
        if (At < Text.size() && Text[At] == '\r')
            ++At;
        if (At < Text.size() && Text[At] == '\n')
            ++At;
    }
}

// Blank-separated words of a line.
class Words {
public:
    explicit Words(std::string_view S) : S(S) {}
    bool Next(std::string_view& Word) {
        while (At < S.size() && isBlank(S[At]))
            ++At;
        if (At == S.size())
            return false;
        const std::size_t Start = At;
        while (At < S.size() && !isBlank(S[At]))
            ++At;
        Word = S.substr(Start, At - Start);
        return true;
    }

private:
    std::string_view S;
    std::size_t At = 0;
};

// A finite decimal number, written in full ("1", "-2.5", "+.5e3"); no "nan", "inf" or hex.
bool toFloat(std::string_view W, float& Value) {
    if (!W.empty() && W.front() == '+')
        W.remove_prefix(1);
    if (W.empty() || !(std::isdigit(static_cast<unsigned char>(W.front())) || W.front() == '-' ||
                       W.front() == '.'))
        return false;
    const auto [End, Ec] = std::from_chars(W.data(), W.data() + W.size(), Value);
    return Ec == std::errc() && End == W.data() + W.size() && std::isfinite(Value);
}

bool toInt(std::string_view W, long& Value) {
    if (!W.empty() && W.front() == '+')
        W.remove_prefix(1);
    const auto [End, Ec] = std::from_chars(W.data(), W.data() + W.size(), Value);
    return !W.empty() && Ec == std::errc() && End == W.data() + W.size();
}

class LineReader {
public:
    LineReader(const std::string& FileName) : FileName(FileName) {}

    [[noreturn]] void Fail(int Line, const std::string& What) const {
        throw TObjImportError(FileName + ", line " + std::to_string(Line) + ": " + What);
    }

    // The first N numbers of a line; more numbers after them are ignored.
    template <std::size_t N> std::array<float, N> Numbers(int Line, std::string_view Rest) {
        std::array<float, N> Out{};
        Words W(Rest);
        std::string_view Word;
        std::size_t Got = 0;
        while (W.Next(Word)) {
            float Value;
            if (!toFloat(Word, Value))
                Fail(Line, "\"" + std::string(Word) + "\" is not a number");
            if (Got < N)
                Out[Got] = Value;
            ++Got;
        }
        if (Got < N)
            Fail(Line, "expected " + std::to_string(N) + " numbers");
        return Out;
    }

    float Number(int Line, std::string_view Rest) {
        float Value;
        if (!toFloat(trim(Rest), Value))
            Fail(Line, "\"" + std::string(trim(Rest)) + "\" is not a number");
        return Value;
    }

    const std::string& FileName;
};

std::string cut(std::string_view S) {
    return std::string(S.substr(0, MaxModelNameLength));
}

bool hasPrefix(std::string_view Line, std::string_view Prefix) {
    return Line.starts_with(Prefix);
}

// Exact-bit key of a vertex for de-duplication; -0 counts as 0.
struct VertexKey {
    std::array<std::uint32_t, 8> Bits;
    bool operator==(const VertexKey&) const = default;
};

struct VertexKeyHash {
    std::size_t operator()(const VertexKey& K) const {
        std::uint64_t H = 0xcbf29ce484222325ull;
        for (std::uint32_t B : K.Bits)
            H = (H ^ B) * 0x100000001b3ull;
        return static_cast<std::size_t>(H ^ (H >> 29));
    }
};

// False for a vertex with a NaN component, which equals nothing.
bool keyOf(const TModelVertex& V, VertexKey& Key) {
    const float C[8] = {V.x, V.y, V.z, V.nx, V.ny, V.nz, V.u, V.v};
    for (int K = 0; K < 8; ++K) {
        if (std::isnan(C[K]))
            return false;
        const float F = C[K] == 0 ? 0.0f : C[K];
        std::memcpy(&Key.Bits[K], &F, 4);
    }
    return true;
}

TModelMaterial materialOf(const TMtlMaterial& M) {
    TModelMaterial Out;
    Out.TextureName = M.map_Kd;
    Out.Color = {M.Kd[0], M.Kd[1], M.Kd[2], M.d};
    Out.SpecularStrength = M.Ks[0];
    Out.SpecularShininess = M.Ns;
    Out.EnvironmentalStrength = M.Ke[0];
    return Out;
}

// A 1-based index of a face corner, or a negative one counted back from the Seen items read
// before the face line; Size items exist in the whole file.
std::uint32_t resolveIndex(long I, std::size_t Seen, std::size_t Size, bool& Ok) {
    long long R = I > 0 ? static_cast<long long>(I) - 1 : static_cast<long long>(Seen) + I;
    Ok = I != 0 && R >= 0 && static_cast<std::size_t>(R) < Size;
    return Ok ? static_cast<std::uint32_t>(R) : 0;
}

// Empties the scratch lists when the import ends, however it ends; MTL materials that were
// there before a failed import stay.
class ScratchGuard {
public:
    ScratchGuard(TDX11File& Model) : Model(Model) {
        if (!Model.ObjImport)
            Model.ObjImport = std::make_shared<TObjImportScratch>();
        MaterialsBefore = Model.ObjImport->Materials.size();
    }
    ~ScratchGuard() {
        if (Succeeded || MaterialsBefore == 0) {
            Model.ObjImport.reset();
            return;
        }
        TObjImportScratch& S = *Model.ObjImport;
        S.Positions.clear();
        S.TexCoords.clear();
        S.Normals.clear();
        S.Materials.resize(MaterialsBefore);
    }
    ScratchGuard(const ScratchGuard&) = delete;
    ScratchGuard& operator=(const ScratchGuard&) = delete;
    bool Succeeded = false;

private:
    TDX11File& Model;
    std::size_t MaterialsBefore = 0;
};

} // namespace

bool TDX11File::ImportMtlFile(const std::string& FileName) {
    if (!platform::paths::fileExists(FileName))
        return false;
    const std::string Text = readText(FileName);
    LineReader In(FileName);
    std::vector<TMtlMaterial> Read;
    forEachLine(Text, [&](int Line, std::string_view L) {
        if (hasPrefix(L, "newmtl ")) {
            Read.emplace_back();
            Read.back().Name = cut(trim(L.substr(7)));
            return;
        }
        if (Read.empty())
            return; // values before the first material belong to none
        TMtlMaterial& M = Read.back();
        const auto Colour = [&](std::array<float, 4>& C) {
            const auto RGB = In.Numbers<3>(Line, L.substr(3));
            C = {RGB[0], RGB[1], RGB[2], M.d};
        };
        if (hasPrefix(L, "Ns "))
            M.Ns = In.Number(Line, L.substr(3));
        else if (hasPrefix(L, "d "))
            M.d = In.Number(Line, L.substr(2));
        else if (hasPrefix(L, "illum ")) {
            long V;
            if (!toInt(trim(L.substr(6)), V) || V < INT16_MIN || V > INT16_MAX)
                In.Fail(Line, "bad illum value");
            M.illum = static_cast<std::int16_t>(V);
        } else if (hasPrefix(L, "Kd "))
            Colour(M.Kd);
        else if (hasPrefix(L, "Ka "))
            Colour(M.Ka);
        else if (hasPrefix(L, "Ks "))
            Colour(M.Ks);
        else if (hasPrefix(L, "Ke "))
            Colour(M.Ke);
        else if (hasPrefix(L, "map_Kd "))
            M.map_Kd = cut(trim(L.substr(7)));
        else if (hasPrefix(L, "map_Ka "))
            M.map_Ka = cut(trim(L.substr(7)));
        else if (hasPrefix(L, "map_Ks "))
            M.map_Ks = cut(trim(L.substr(7)));
        else if (hasPrefix(L, "map_Ke "))
            M.map_Ke = cut(trim(L.substr(7)));
    });
    if (!ObjImport)
        ObjImport = std::make_shared<TObjImportScratch>();
    auto& Materials = ObjImport->Materials;
    Materials.insert(Materials.end(), std::make_move_iterator(Read.begin()),
                     std::make_move_iterator(Read.end()));
    return true;
}

bool TDX11File::ImportObjFile(const std::string& FileName, bool Blender, bool Dedup) {
    const std::string Text = readText(FileName);
    ScratchGuard Guard(*this);
    TObjImportScratch& S = *ObjImport;
    LineReader In(FileName);
    const auto Axes = [Blender](const std::array<float, 3>& A) {
        return Blender ? TVector3{A[1], A[0], A[2]} : TVector3{A[2], -A[0], A[1]};
    };

    // Positions, texture coordinates, normals and materials come first, so faces may name
    // items that stand further down the file.
    const std::string Folder = platform::paths::extractFilePath(FileName);
    std::size_t Faces = 0;
    forEachLine(Text, [&](int Line, std::string_view L) {
        if (L.size() < 2)
            return;
        if (hasPrefix(L, "f "))
            ++Faces;
        else if (hasPrefix(L, "v "))
            S.Positions.push_back(Axes(In.Numbers<3>(Line, L.substr(2))));
        else if (hasPrefix(L, "vt ")) {
            const auto T = In.Numbers<2>(Line, L.substr(3));
            S.TexCoords.push_back({T[0], 1 - T[1]});
        } else if (hasPrefix(L, "vn "))
            S.Normals.push_back(Axes(In.Numbers<3>(Line, L.substr(3))));
        else if (hasPrefix(L, "mtllib "))
            ImportMtlFile(Folder + std::string(trim(L.substr(7))));
    });

    const int FirstObject = static_cast<int>(Objects.size());
    const std::size_t VertexBase = Vertices.size(), IndexBase = Indices.size();
    std::vector<TDX11Object> NewObjects;
    TVertexArray NewVertices;
    TIndexArray NewIndices;
    NewIndices.reserve(3 * Faces);
    if (!Dedup)
        NewVertices.reserve(3 * Faces);
    std::unordered_map<VertexKey, std::uint32_t, VertexKeyHash> Seen;
    TModelMaterial Found; // what the last "usemtl" that named a known material gave
    bool Transparent = false;
    std::size_t PositionsSeen = 0, TexCoordsSeen = 0, NormalsSeen = 0;
    const auto StartObject = [&](std::string_view Name) {
        TDX11Object O;
        O.Name = cut(Name);
        O.FirstVertex = static_cast<int>(VertexBase + NewVertices.size());
        O.FirstIndex = static_cast<int>(IndexBase + NewIndices.size());
        O.Material.Color = {1, 1, 1, 1};
        NewObjects.push_back(std::move(O));
        Seen.clear();
    };
    // Faces and materials before any object line go to an object named after the file.
    const auto Current = [&]() -> TDX11Object& {
        if (NewObjects.empty())
            StartObject(
                platform::paths::extractFileName(platform::paths::changeFileExt(FileName, "")));
        return NewObjects.back();
    };
    const auto Corner = [&](int Line, std::string_view Token) -> std::uint32_t {
        std::string_view Part[3];
        int Parts = 0;
        for (std::size_t At = 0;; ++Parts) {
            const std::size_t Slash = Token.find('/', At);
            if (Parts == 3)
                In.Fail(Line, "bad face corner \"" + std::string(Token) + "\"");
            Part[Parts] = Token.substr(At, Slash == std::string_view::npos ? Slash : Slash - At);
            if (Slash == std::string_view::npos) {
                ++Parts;
                break;
            }
            At = Slash + 1;
        }
        // The list item that part K names; nothing for an empty texture or normal part.
        const auto Item = [&](int K, std::size_t SeenBefore, std::size_t Size,
                              const char* What) -> std::optional<std::uint32_t> {
            if (K >= Parts || (K > 0 && Part[K].empty()))
                return std::nullopt;
            long I;
            if (!toInt(Part[K], I))
                In.Fail(Line, "bad face corner \"" + std::string(Token) + "\"");
            bool Ok;
            const std::uint32_t R = resolveIndex(I, SeenBefore, Size, Ok);
            if (!Ok)
                In.Fail(Line, std::string(What) + " index out of range in \"" + std::string(Token) +
                                  "\"");
            return R;
        };
        const TVector3& P = S.Positions[*Item(0, PositionsSeen, S.Positions.size(), "position")];
        TModelVertex V{P.x, P.y, P.z};
        if (const auto T = Item(1, TexCoordsSeen, S.TexCoords.size(), "texture")) {
            V.u = S.TexCoords[*T].u;
            V.v = S.TexCoords[*T].v;
        }
        if (const auto N = Item(2, NormalsSeen, S.Normals.size(), "normal")) {
            V.nx = S.Normals[*N].x;
            V.ny = S.Normals[*N].y;
            V.nz = S.Normals[*N].z;
        }
        TDX11Object& O = NewObjects.back();
        const std::size_t Index = VertexBase + NewVertices.size();
        VertexKey Key;
        if (Dedup && keyOf(V, Key)) {
            const auto [It, Added] = Seen.try_emplace(Key, static_cast<std::uint32_t>(Index));
            if (!Added)
                return It->second;
        }
        if (Index >= 0x7FFFFFFF)
            In.Fail(Line, "too many vertices");
        NewVertices.push_back(V);
        ++O.VertexCount;
        return static_cast<std::uint32_t>(Index);
    };

    forEachLine(Text, [&](int Line, std::string_view L) {
        if (L.size() < 2)
            return;
        if (hasPrefix(L, "v "))
            ++PositionsSeen;
        else if (hasPrefix(L, "vt "))
            ++TexCoordsSeen;
        else if (hasPrefix(L, "vn "))
            ++NormalsSeen;
        else if (hasPrefix(L, "o "))
            StartObject(L.substr(2));
        else if (hasPrefix(L, "# object"))
            StartObject(L.size() > 9 ? L.substr(9) : std::string_view());
        else if (hasPrefix(L, "usemtl ")) {
            TDX11Object& O = Current();
            const std::string_view Name = trim(L.substr(7));
            for (const TMtlMaterial& M : S.Materials)
                if (M.Name == Name) {
                    Found = materialOf(M);
                    break;
                }
            O.Material = Found;
            O.AlphaRef = 0;
            O.Transparent = O.Material.Color.A < 1;
            Transparent = Transparent || O.Transparent;
        } else if (hasPrefix(L, "f ")) {
            Current();
            Words W(L.substr(2));
            std::string_view Token[3], Extra;
            int Count = 0;
            while (Count < 3 && W.Next(Token[Count]))
                ++Count;
            if (Count < 3 || W.Next(Extra)) {
                int Total = Count;
                while (Count == 3 && W.Next(Extra))
                    ++Total;
                In.Fail(Line, "a face of " + std::to_string(Count < 3 ? Count : Total + 1) +
                                  " corners; only triangles can be imported");
            }
            const std::uint32_t A = Corner(Line, Token[0]);
            const std::uint32_t B = Corner(Line, Token[1]);
            const std::uint32_t C = Corner(Line, Token[2]);
            NewIndices.insert(NewIndices.end(), {A, C, B});
            NewObjects.back().IndexCount += 3;
            if (IndexBase + NewIndices.size() >= 0x7FFFFFFF)
                In.Fail(Line, "too many indices");
        }
    });

    // Only a file read to its end changes the model.
    LODGroups.push_back({FirstObject, static_cast<int>(NewObjects.size())});
    if (Vertices.empty())
        Vertices = std::move(NewVertices);
    else
        Vertices.insert(Vertices.end(), NewVertices.begin(), NewVertices.end());
    if (Indices.empty())
        Indices = std::move(NewIndices);
    else
        Indices.insert(Indices.end(), NewIndices.begin(), NewIndices.end());
    Objects.insert(Objects.end(), std::make_move_iterator(NewObjects.begin()),
                   std::make_move_iterator(NewObjects.end()));
    HasTransparent = HasTransparent || Transparent;
    Guard.Succeeded = true;
    return true;
}

int TDX11File::FindVertex(const TModelVertex& Vertex, int Start) const {
    const auto Near = [](float A, float B) { return std::fabs(double(A) - double(B)) <= 1e-12; };
    for (std::size_t I = static_cast<std::size_t>(std::max(Start, 0)); I < Vertices.size(); ++I) {
        const TModelVertex& V = Vertices[I];
        if (Near(V.x, Vertex.x) && Near(V.y, Vertex.y) && Near(V.z, Vertex.z) &&
            Near(V.nx, Vertex.nx) && Near(V.ny, Vertex.ny) && Near(V.nz, Vertex.nz) &&
            Near(V.u, Vertex.u) && Near(V.v, Vertex.v))
            return static_cast<int>(I);
    }
    return -1;
}
