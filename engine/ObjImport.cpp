#include "engine/ObjImport.h"

#include "platform/Paths.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

namespace {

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

// Calls Handle(LineNumber, Line) for each line of Text ending in CR, LF or CR LF, numbering on
// from Number; lines come trimmed. Line feeds are found with memchr; a text without carriage
// returns, the usual case, is not searched for them line by line.
template <class Fn> void forEachLine(std::string_view Text, int& Number, Fn&& Handle) {
    const char* At = Text.data();
    const char* const End = At + Text.size();
    const bool Returns = std::memchr(At, '\r', Text.size()) != nullptr;
    while (At < End) {
        const auto* Feed = static_cast<const char*>(std::memchr(At, '\n', std::size_t(End - At)));
        const char* LineEnd = Feed ? Feed : End;
        if (Returns)
            if (const auto* Return =
                    static_cast<const char*>(std::memchr(At, '\r', std::size_t(LineEnd - At))))
                LineEnd = Return;
        Handle(++Number, trim(std::string_view(At, std::size_t(LineEnd - At))));
        At = LineEnd;
        if (At < End && *At == '\r')
            ++At;
        if (At < End && *At == '\n')
            ++At;
    }
}

// A text file read line by line, front to back, in pieces that stay in the processor's cache
// rather than whole into memory. A piece ends after its last line feed, so no line break is
// cut (a line longer than a piece makes the piece grow). A leading UTF-8 byte order mark is
// skipped.
class TTextFile {
public:
    explicit TTextFile(const std::string& FileName) : FileName(FileName) {
        const std::string Found = platform::paths::resolveExisting(FileName).value_or(FileName);
        if (platform::paths::fileExists(Found))
            File.reset(std::fopen(Found.c_str(), "rb"));
        if (!File)
            throw TObjImportError("Cannot open file \"" + FileName + "\"");
    }

    // Each line with its number from 1, as forEachLine gives them; a second call starts over.
    template <class Fn> void ForEachLine(Fn&& Handle) {
        std::rewind(File.get());
        Buffer.resize(PieceSize);
        std::size_t Held = 0;
        int Number = 0;
        bool Start = true;
        for (;;) {
            if (Held == Buffer.size())
                Buffer.resize(2 * Buffer.size());
            const std::size_t Got =
                std::fread(Buffer.data() + Held, 1, Buffer.size() - Held, File.get());
            if (std::ferror(File.get()))
                throw TObjImportError("Read error in \"" + FileName + "\"");
            Held += Got;
            const bool Ended = Got == 0;
            std::string_view Text(Buffer.data(), Held);
            if (!Ended) {
                const std::size_t LastFeed = Text.rfind('\n');
                if (LastFeed == std::string_view::npos)
                    continue;
                Text = Text.substr(0, LastFeed + 1);
            }
            const std::size_t Used = Text.size();
            if (Start && Text.starts_with("\xEF\xBB\xBF"))
                Text.remove_prefix(3);
            Start = false;
            forEachLine(Text, Number, Handle);
            std::memmove(Buffer.data(), Buffer.data() + Used, Held - Used);
            Held -= Used;
            if (Ended)
                return;
        }
    }

private:
    static constexpr std::size_t PieceSize = 256 * 1024;
    const std::string& FileName;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> File{nullptr, &std::fclose};
    std::vector<char> Buffer;
};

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

// A plain decimal (digits, with at most one point among them and an optional minus) of at most
// 19 digits as a single, when it can be had exactly without the general parser: the digits as
// an integer M below 2^53 and F digits after the point, M / 10^F in double precision is the
// correctly rounded double (both operands are exact), and rounding that to a single is correct
// unless the double lies exactly halfway between two singles, where the true value may lie on
// either side. Nothing in every other case.
std::optional<float> plainDecimal(std::string_view W) {
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const bool Negative = !W.empty() && W.front() == '-';
    if (Negative)
        W.remove_prefix(1);
    if (W.empty() || W.size() > 20)
        return std::nullopt;
    std::uint64_t Digits = 0;
    std::size_t Point = W.size(), Count = 0;
    for (std::size_t K = 0; K < W.size(); ++K) {
        const unsigned Digit = static_cast<unsigned char>(W[K]) - '0';
        if (Digit <= 9) {
            Digits = Digits * 10 + Digit;
            ++Count;
        } else if (W[K] == '.' && Point == W.size() && K > 0 && K + 1 < W.size())
            Point = K;
        else
            return std::nullopt;
    }
    if (Count > 19 || Digits >= (std::uint64_t(1) << 53))
        return std::nullopt;
    const std::size_t Fraction = Point == W.size() ? 0 : W.size() - Point - 1;
    const double Value = double(Digits) / Powers[Fraction];
    const float Single = float(Value);
    // Halfway between two singles: the double keeps their last bit and one more, nothing after.
    if ((std::bit_cast<std::uint64_t>(Value) & 0x1FFFFFFF) == 0x10000000)
        return std::nullopt;
    return Negative ? -Single : Single;
}

// A finite decimal number, written in full ("1", "-2.5", "+.5e3"); no "nan", "inf" or hex.
bool toFloat(std::string_view W, float& Value) {
    if (!W.empty() && W.front() == '+')
        W.remove_prefix(1);
    if (W.empty() || !(std::isdigit(static_cast<unsigned char>(W.front())) || W.front() == '-' ||
                       W.front() == '.'))
        return false;
    if (const auto Plain = plainDecimal(W)) {
        Value = *Plain;
        return true;
    }
    const auto [End, Ec] = std::from_chars(W.data(), W.data() + W.size(), Value);
    return Ec == std::errc() && End == W.data() + W.size() && std::isfinite(Value);
}

bool toInt(std::string_view W, long& Value) {
    // Plain digits, as face corners have them, without the general parser.
    if (!W.empty() && W.size() <= 18) {
        long Digits = 0;
        std::size_t K = 0;
        for (; K < W.size(); ++K) {
            const unsigned Digit = static_cast<unsigned char>(W[K]) - '0';
            if (Digit > 9)
                break;
            Digits = Digits * 10 + long(Digit);
        }
        if (K == W.size()) {
            Value = Digits;
            return true;
        }
    }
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

// The vertices of the object being read, found by value for de-duplication: an open-addressing
// table of positions in the new vertex list. Two vertices are equal when every component is
// (so -0 equals 0); a vertex with a NaN component equals nothing and is never entered. A slot
// that holds a vertex of an earlier object counts as free, so a new object starts without
// clearing the table.
class TVertexTable {
public:
    static constexpr std::uint32_t None = 0xFFFFFFFFu;

    // Vertices[Position] for Position from First on is the object being read.
    void StartObject(std::size_t First) {
        ObjectFirst = static_cast<std::uint32_t>(First);
        ObjectCount = 0;
    }

    // The position of a vertex equal to V, or None after noting that V will be added at Next.
    std::uint32_t FindOrAdd(const TModelVertex& V, const TVertexArray& Vertices, std::size_t Next) {
        if (hasNaN(V))
            return None;
        if ((ObjectCount + 1) * 2 > Slots.size())
            Grow(Vertices);
        const std::size_t Mask = Slots.size() - 1;
        for (std::size_t At = hashOf(V) & Mask;; At = (At + 1) & Mask) {
            const std::uint32_t Held = Slots[At];
            if (Held == Free || Held < ObjectFirst) {
                Slots[At] = static_cast<std::uint32_t>(Next);
                ++ObjectCount;
                return None;
            }
            if (Vertices[Held] == V)
                return Held;
        }
    }

private:
    static constexpr std::uint32_t Free = 0xFFFFFFFFu;

    static bool hasNaN(const TModelVertex& V) {
        return std::isnan(V.x) || std::isnan(V.y) || std::isnan(V.z) || std::isnan(V.nx) ||
               std::isnan(V.ny) || std::isnan(V.nz) || std::isnan(V.u) || std::isnan(V.v);
    }

    // Of the components' bits, with -0 taken as 0 so that equal vertices hash alike.
    static std::size_t hashOf(const TModelVertex& V) {
        const float C[8] = {V.x, V.y, V.z, V.nx, V.ny, V.nz, V.u, V.v};
        std::uint64_t H = 0;
        for (int K = 0; K < 8; K += 2) {
            std::uint32_t Bits[2];
            for (int J = 0; J < 2; ++J) {
                const float F = C[K + J] == 0 ? 0.0f : C[K + J];
                std::memcpy(&Bits[J], &F, 4);
            }
            H = (H ^ (std::uint64_t(Bits[0]) << 32 | Bits[1])) * 0x9E3779B97F4A7C15ull;
            H ^= H >> 29;
        }
        return static_cast<std::size_t>(H);
    }

    // Twice the room, holding the current object's vertices again.
    void Grow(const TVertexArray& Vertices) {
        Slots.assign(std::max<std::size_t>(1024, Slots.size() * 2), Free);
        const std::size_t Mask = Slots.size() - 1;
        for (std::size_t Held = ObjectFirst; Held < Vertices.size(); ++Held) {
            if (hasNaN(Vertices[Held]))
                continue;
            std::size_t At = hashOf(Vertices[Held]) & Mask;
            while (Slots[At] != Free)
                At = (At + 1) & Mask;
            Slots[At] = static_cast<std::uint32_t>(Held);
        }
    }

    std::vector<std::uint32_t> Slots;
    std::uint32_t ObjectFirst = 0;
    std::size_t ObjectCount = 0;
};

// What an object has until a "usemtl" names a material that a library defines: opaque white.
TModelMaterial defaultMaterial() {
    TModelMaterial Out;
    Out.Color = {1, 1, 1, 1};
    return Out;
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

constexpr std::uint32_t NoItem = 0xFFFFFFFFu;

// The position, texture coordinate and normal (NoItem for none) that a face corner names.
struct TCornerItems {
    std::uint32_t Item[3];
};

// The corners of a face line as most files write it: three of plain positive numbers ("1/2/3",
// "1//3", "1/2/", "1") separated by blanks, each naming an item that exists (Sizes: positions,
// texture coordinates, normals), read in one pass. False for anything else, which the general
// reading takes instead, raising what is wrong.
bool plainFace(std::string_view Rest, const std::array<std::size_t, 3>& Sizes,
               std::array<TCornerItems, 3>& Corners) {
    const char* At = Rest.data();
    const char* const End = At + Rest.size();
    for (TCornerItems& Corner : Corners) {
        while (At < End && isBlank(*At))
            ++At;
        Corner = {{NoItem, NoItem, NoItem}};
        for (std::size_t Part = 0;; ++At) {
            const char* const Start = At;
            std::uint64_t Value = 0;
            while (At < End && At - Start < 10 && static_cast<unsigned char>(*At - '0') <= 9)
                Value = Value * 10 + std::uint64_t(*At++ - '0');
            if (At != Start) {
                if (Value == 0 || Value > Sizes[Part])
                    return false;
                Corner.Item[Part] = static_cast<std::uint32_t>(Value - 1);
            } else if (Part == 0)
                return false;
            if (At == End || *At != '/')
                break;
            if (++Part == 3)
                return false;
        }
        if (At < End && !isBlank(*At))
            return false;
    }
    while (At < End && isBlank(*At))
        ++At;
    return At == End;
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
    TTextFile Text(FileName);
    LineReader In(FileName);
    std::vector<TMtlMaterial> Read;
    Text.ForEachLine([&](int Line, std::string_view L) {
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

TObjMissingMaterials ImportObjFileReporting(TDX11File& Model, const std::string& FileName,
                                            bool Blender, bool Dedup) {
    TTextFile Text(FileName);
    ScratchGuard Guard(Model);
    TObjImportScratch& S = *Model.ObjImport;
    TObjMissingMaterials Missing;
    LineReader In(FileName);
    const auto Axes = [Blender](const std::array<float, 3>& A) {
        return Blender ? TVector3{A[1], A[0], A[2]} : TVector3{A[2], -A[0], A[1]};
    };

    // Positions, texture coordinates, normals and materials come first, so faces may name
    // items that stand further down the file.
    const std::string Folder = platform::paths::extractFilePath(FileName);
    std::size_t Faces = 0;
    Text.ForEachLine([&](int Line, std::string_view L) {
        if (L.size() < 2)
            return;
        switch (L[0]) {
        case 'f':
            Faces += L[1] == ' ';
            break;
        case 'v':
            if (L[1] == ' ')
                S.Positions.push_back(Axes(In.Numbers<3>(Line, L.substr(2))));
            else if (hasPrefix(L, "vt ")) {
                const auto T = In.Numbers<2>(Line, L.substr(3));
                S.TexCoords.push_back({T[0], 1 - T[1]});
            } else if (hasPrefix(L, "vn "))
                S.Normals.push_back(Axes(In.Numbers<3>(Line, L.substr(3))));
            break;
        case 'm':
            if (hasPrefix(L, "mtllib ")) {
                const std::string Library(trim(L.substr(7)));
                if (!Model.ImportMtlFile(Folder + Library))
                    Missing.Libraries.push_back(Library);
            }
            break;
        }
    });

    const int FirstObject = static_cast<int>(Model.Objects.size());
    const std::size_t VertexBase = Model.Vertices.size(), IndexBase = Model.Indices.size();
    std::vector<TDX11Object> NewObjects;
    TVertexArray NewVertices;
    TIndexArray NewIndices;
    // Every face adds three indices and at most three vertices. Memory reserved for vertices
    // that de-duplication saves is never touched, so it costs address space only.
    NewIndices.reserve(3 * Faces);
    NewVertices.reserve(3 * Faces);
    TVertexTable Seen;
    bool Transparent = false;
    std::size_t PositionsSeen = 0, TexCoordsSeen = 0, NormalsSeen = 0;
    const auto StartObject = [&](std::string_view Name) {
        TDX11Object O;
        O.Name = cut(Name);
        O.FirstVertex = static_cast<int>(VertexBase + NewVertices.size());
        O.FirstIndex = static_cast<int>(IndexBase + NewIndices.size());
        O.Material = defaultMaterial();
        NewObjects.push_back(std::move(O));
        Seen.StartObject(NewVertices.size());
    };
    // Faces and materials before any object line go to an object named after the file.
    const auto Current = [&]() -> TDX11Object& {
        if (NewObjects.empty())
            StartObject(
                platform::paths::extractFileName(platform::paths::changeFileExt(FileName, "")));
        return NewObjects.back();
    };
    // The list items that a corner names, read the general way; anything wrong raises.
    const auto Items = [&](int Line, std::string_view Token) {
        std::string_view Part[3];
        int Parts = 0;
        for (std::size_t Start = 0, At = 0;; ++At) {
            if (At < Token.size() && Token[At] != '/')
                continue;
            if (Parts == 3)
                In.Fail(Line, "bad face corner \"" + std::string(Token) + "\"");
            Part[Parts++] = Token.substr(Start, At - Start);
            if (At == Token.size())
                break;
            Start = At + 1;
        }
        // The list item that part K names; nothing for an empty texture or normal part.
        const auto Item = [&](int K, std::size_t SeenBefore, std::size_t Size,
                              const char* What) -> std::uint32_t {
            if (K >= Parts || (K > 0 && Part[K].empty()))
                return NoItem;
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
        return TCornerItems{Item(0, PositionsSeen, S.Positions.size(), "position"),
                            Item(1, TexCoordsSeen, S.TexCoords.size(), "texture"),
                            Item(2, NormalsSeen, S.Normals.size(), "normal")};
    };
    // The vertex of a corner: a new one, or with Dedup an equal one of the same object.
    const auto Corner = [&](int Line, const TCornerItems& C) -> std::uint32_t {
        const TVector3& P = S.Positions[C.Item[0]];
        TModelVertex V{P.x, P.y, P.z};
        if (C.Item[1] != NoItem) {
            V.u = S.TexCoords[C.Item[1]].u;
            V.v = S.TexCoords[C.Item[1]].v;
        }
        if (C.Item[2] != NoItem) {
            V.nx = S.Normals[C.Item[2]].x;
            V.ny = S.Normals[C.Item[2]].y;
            V.nz = S.Normals[C.Item[2]].z;
        }
        TDX11Object& O = NewObjects.back();
        const std::size_t Index = VertexBase + NewVertices.size();
        if (Dedup) {
            const std::uint32_t Equal = Seen.FindOrAdd(V, NewVertices, NewVertices.size());
            if (Equal != TVertexTable::None)
                return static_cast<std::uint32_t>(VertexBase + Equal);
        }
        if (Index >= 0x7FFFFFFF)
            In.Fail(Line, "too many vertices");
        NewVertices.push_back(V);
        ++O.VertexCount;
        return static_cast<std::uint32_t>(Index);
    };

    const auto Face = [&](int Line, std::string_view L) {
        Current();
        std::array<TCornerItems, 3> Corners;
        if (!plainFace(L.substr(2), {S.Positions.size(), S.TexCoords.size(), S.Normals.size()},
                       Corners)) {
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
            for (int K = 0; K < 3; ++K)
                Corners[std::size_t(K)] = Items(Line, Token[K]);
        }
        const std::uint32_t A = Corner(Line, Corners[0]);
        const std::uint32_t B = Corner(Line, Corners[1]);
        const std::uint32_t C = Corner(Line, Corners[2]);
        NewIndices.push_back(A);
        NewIndices.push_back(C);
        NewIndices.push_back(B);
        NewObjects.back().IndexCount += 3;
        if (IndexBase + NewIndices.size() >= 0x7FFFFFFF)
            In.Fail(Line, "too many indices");
    };

    Text.ForEachLine([&](int Line, std::string_view L) {
        if (L.size() < 2)
            return;
        // Every keyword but "f" is told apart by its first character, the common ones first.
        if (L[0] == 'v') {
            if (L[1] == ' ')
                ++PositionsSeen;
            else if (hasPrefix(L, "vt "))
                ++TexCoordsSeen;
            else if (hasPrefix(L, "vn "))
                ++NormalsSeen;
        } else if (L[0] == 'f' && L[1] == ' ') {
            Face(Line, L);
        } else if (hasPrefix(L, "o "))
            StartObject(L.substr(2));
        else if (hasPrefix(L, "# object"))
            StartObject(L.size() > 9 ? L.substr(9) : std::string_view());
        else if (hasPrefix(L, "usemtl ")) {
            TDX11Object& O = Current();
            const std::string_view Name = trim(L.substr(7));
            const auto Found = std::find_if(S.Materials.begin(), S.Materials.end(),
                                            [&](const TMtlMaterial& M) { return M.Name == Name; });
            // A material no library defines leaves the object visible, in the default material.
            O.Material = Found != S.Materials.end() ? materialOf(*Found) : defaultMaterial();
            if (Found == S.Materials.end() &&
                std::find(Missing.Materials.begin(), Missing.Materials.end(), Name) ==
                    Missing.Materials.end())
                Missing.Materials.emplace_back(Name);
            O.AlphaRef = 0;
            O.Transparent = O.Material.Color.A < 1;
            Transparent = Transparent || O.Transparent;
        }
    });

    // Only a file read to its end changes the model.
    Model.LODGroups.push_back({FirstObject, static_cast<int>(NewObjects.size())});
    if (Model.Vertices.empty())
        Model.Vertices = std::move(NewVertices);
    else
        Model.Vertices.insert(Model.Vertices.end(), NewVertices.begin(), NewVertices.end());
    if (Model.Indices.empty())
        Model.Indices = std::move(NewIndices);
    else
        Model.Indices.insert(Model.Indices.end(), NewIndices.begin(), NewIndices.end());
    Model.Objects.insert(Model.Objects.end(), std::make_move_iterator(NewObjects.begin()),
                         std::make_move_iterator(NewObjects.end()));
    Model.HasTransparent = Model.HasTransparent || Transparent;
    Guard.Succeeded = true;
    return Missing;
}

bool TDX11File::ImportObjFile(const std::string& FileName, bool Blender, bool Dedup) {
    ImportObjFileReporting(*this, FileName, Blender, Dedup);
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
