#include "engine/C3DFile.h"

#include "platform/Paths.h"

#include <QSaveFile>
#include <QString>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

static_assert(std::endian::native == std::endian::little, "the .c3d layout is read by memcpy");

namespace {

constexpr char Magic[3] = {'C', '3', 'D'};
// Smallest object entry: two empty names, four int32, seven singles.
constexpr std::size_t MinObjectEntrySize = 1 + 16 + 1 + 28;
constexpr std::size_t VertexSize = sizeof(TModelVertex);
constexpr std::size_t IndexSize = sizeof(std::uint32_t);
constexpr std::int64_t MaxCount = std::numeric_limits<std::int32_t>::max();

// Bytes already in memory.
class TMemorySource {
public:
    explicit TMemorySource(std::span<const std::uint8_t> Bytes) : Bytes(Bytes) {}
    std::size_t Size() const { return Bytes.size(); }
    std::size_t Left() const { return Bytes.size() - Pos; }
    void Read(void* To, std::size_t Count) {
        std::memcpy(To, Bytes.data() + Pos, Count);
        Pos += Count;
    }

private:
    std::span<const std::uint8_t> Bytes;
    std::size_t Pos = 0;
};

// An open file of known size, read front to back: the vertex and index blocks go straight
// into the model's arrays instead of through a copy of the whole file.
class TFileSource {
public:
    TFileSource(std::FILE* File, std::size_t Size) : File(File), Bytes(Size) {}
    std::size_t Size() const { return Bytes; }
    std::size_t Left() const { return Bytes - Pos; }
    void Read(void* To, std::size_t Count) {
        if (std::fread(To, 1, Count, File) != Count)
            throw TModelFileError("the file could not be read past byte " + std::to_string(Pos));
        Pos += Count;
    }

private:
    std::FILE* File;
    std::size_t Bytes;
    std::size_t Pos = 0;
};

// Reads the fields of the file; a field cut off by the end raises.
template <typename Source> class TFieldReader {
public:
    explicit TFieldReader(Source& In) : In(In) {}

    std::size_t Left() const { return In.Left(); }

    // A count read from the file: a negative one is no count (nothing); one whose items the
    // rest of the file cannot hold means the file ended early, which raises.
    std::optional<std::int32_t> Count(const char* What, std::size_t ItemSize, const char* Items) {
        const std::int32_t Result = Int32(What);
        if (Result < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(Result) > In.Left() / ItemSize)
            throw TModelFileError("the file ends at byte " + std::to_string(In.Size()) +
                                  ", inside the " + std::to_string(Result) + " " + Items +
                                  " it announces");
        return Result;
    }

    void Read(void* To, std::size_t Count, const char* What) {
        if (In.Left() < Count)
            throw TModelFileError("the file ends at byte " + std::to_string(In.Size()) +
                                  ", inside " + What);
        In.Read(To, Count);
    }
    std::int32_t Int32(const char* What) { return Value<std::int32_t>(What); }
    std::uint8_t Byte(const char* What) { return Value<std::uint8_t>(What); }
    float Single(const char* What) { return Value<float>(What); }
    std::string Text(std::size_t Count, const char* What) {
        std::string Result(Count, '\0');
        Read(Result.data(), Count, What);
        return Result;
    }

private:
    template <typename T> T Value(const char* What) {
        T Result;
        Read(&Result, sizeof(T), What);
        return Result;
    }

    Source& In;
};

// Appends the raw little-endian image of the fields.
class TByteWriter {
public:
    explicit TByteWriter(std::size_t Capacity) { Bytes.reserve(Capacity); }

    void Raw(const void* Data, std::size_t Count) {
        const auto* At = static_cast<const std::uint8_t*>(Data);
        Bytes.insert(Bytes.end(), At, At + Count);
    }
    template <typename T> void Value(T Field) { Raw(&Field, sizeof(T)); }
    void ShortString(const std::string& Text) {
        Value(static_cast<std::uint8_t>(Text.size()));
        Raw(Text.data(), Text.size());
    }

    std::vector<std::uint8_t> Bytes;
};

TC3DParseResult Refuse(std::string Why) {
    TC3DParseResult Result;
    Result.Refusal = std::move(Why);
    return Result;
}

bool RangeWithin(std::int64_t First, std::int64_t Count, std::int64_t Size) {
    return First >= 0 && Count >= 0 && First + Count <= Size;
}

// A 32-bit generator seeded by the block length, which the file stores just before the block.
class TIndexKeys {
public:
    explicit TIndexKeys(std::size_t Count)
        : State(0x6D2B79F5u ^ (static_cast<std::uint32_t>(Count) * 0x9E3779B9u)) {}
    std::uint32_t Next() {
        State = State * 1664525u + 1013904223u;
        return State ^ (State >> 15);
    }

private:
    std::uint32_t State;
};

constexpr std::uint32_t TopBit = 0x80000000u;

// Scrambles, or undoes the scramble of, one index block handed over front to back in one or
// more slices. The first stored value has its top bit set, which no index below 2^31 has.
class TIndexScrambler {
public:
    TIndexScrambler(std::size_t Count, bool Undo) : Keys(Count), Undo(Undo) {}
    void operator()(std::span<std::uint32_t> Slice) {
        for (std::uint32_t& Index : Slice) {
            Index ^= Keys.Next();
            if (First) {
                Index = Undo ? Index & ~TopBit : Index | TopBit;
                First = false;
            }
        }
    }

private:
    TIndexKeys Keys;
    bool Undo;
    bool First = true;
};

// The largest index of a slice. Sixteen running maxima let the compiler use vector instructions
// at -O2, where a single one is a chain of dependent steps; the unsigned maximum has no vector
// instruction before SSE4.1, so a copy for AVX2 is chosen at load time where the processor has it.
#if defined(__x86_64__) && defined(__linux__) && (!defined(__clang__) || __clang_major__ >= 14)
#define C3D_WITH_AVX2_COPY __attribute__((target_clones("avx2", "default")))
#else
#define C3D_WITH_AVX2_COPY
#endif
C3D_WITH_AVX2_COPY std::uint32_t HighestIndex(std::span<const std::uint32_t> Slice) {
    constexpr std::size_t Lanes = 16;
    std::uint32_t Lane[Lanes] = {};
    std::size_t At = 0;
    for (; At + Lanes <= Slice.size(); At += Lanes)
        for (std::size_t K = 0; K < Lanes; ++K)
            Lane[K] = Slice[At + K] > Lane[K] ? Slice[At + K] : Lane[K];
    std::uint32_t Highest = 0;
    for (const std::uint32_t Value : Lane)
        Highest = Value > Highest ? Value : Highest;
    for (; At < Slice.size(); ++At)
        Highest = Slice[At] > Highest ? Slice[At] : Highest;
    return Highest;
}
#undef C3D_WITH_AVX2_COPY

// A block goes straight from the file into its array, which is not zero-filled first. It is
// read in slices, each handed to OnSlice while it is still in the processor's cache.
constexpr std::size_t SliceBytes = 1 << 20;

template <typename TArray, typename Source, typename Visit>
void ReadBlock(TFieldReader<Source>& In, TArray& To, std::size_t Count, const char* What,
               Visit&& OnSlice) {
    using T = typename TArray::value_type;
    constexpr std::size_t SliceItems = SliceBytes / sizeof(T);
    To = UnfilledArray<TArray>(Count);
    for (std::size_t First = 0; First < Count; First += SliceItems) {
        const std::size_t Items = std::min(SliceItems, Count - First);
        In.Read(To.data() + First, Items * sizeof(T), What);
        OnSlice(std::span<T>(To.data() + First, Items));
    }
}

} // namespace

void ScrambleC3DIndices(std::span<std::uint32_t> Indices) {
    TIndexScrambler(Indices.size(), false)(Indices);
}

void UnscrambleC3DIndices(std::span<std::uint32_t> Indices) {
    TIndexScrambler(Indices.size(), true)(Indices);
}

namespace {

template <typename Source> TC3DParseResult ParseFrom(Source& Input, int IndexMode) {
    TFieldReader<Source> In(Input);
    TC3DParseResult Result;
    TC3DContent& C = Result.Content;

    char FileType[3];
    In.Read(FileType, 3, "the file type");
    if (std::memcmp(FileType, Magic, 3) != 0)
        return Refuse("not a C3D model file");

    const auto GroupCount = In.Count("the LOD group count", 8, "LOD groups");
    if (!GroupCount)
        return Refuse("negative LOD group count");
    C.LODGroups.resize(*GroupCount);
    for (TLODGroup& Group : C.LODGroups) {
        Group.First = In.Int32("a LOD group");
        Group.Count = In.Int32("a LOD group");
    }

    const auto Objects = In.Count("the object count", MinObjectEntrySize, "objects");
    if (!Objects)
        return Refuse("negative object count");
    const std::int32_t ObjectCount = *Objects;
    // Grown entry by entry: an object in memory is several times its entry in the file.
    C.Objects.reserve(std::min(ObjectCount, 4096));
    for (std::int32_t O = 0; O < ObjectCount; ++O) {
        TDX11Object& Object = C.Objects.emplace_back();
        const std::size_t NameLength = In.Byte("an object name");
        if (NameLength > MaxModelNameLength)
            return Refuse("object name of " + std::to_string(NameLength) + " characters");
        Object.Name = In.Text(NameLength, "an object name");
        Object.FirstVertex = In.Int32("an object entry");
        Object.VertexCount = In.Int32("an object entry");
        Object.FirstIndex = In.Int32("an object entry");
        Object.IndexCount = In.Int32("an object entry");
        TModelMaterial& M = Object.Material;
        const std::size_t TextureLength = In.Byte("a texture name");
        if (TextureLength > MaxModelNameLength)
            return Refuse("texture name of " + std::to_string(TextureLength) + " characters");
        M.TextureName = In.Text(TextureLength, "a texture name");
        M.Color.R = In.Single("a material");
        M.Color.G = In.Single("a material");
        M.Color.B = In.Single("a material");
        M.Color.A = In.Single("a material");
        M.SpecularStrength = In.Single("a material");
        M.SpecularShininess = In.Single("a material");
        M.EnvironmentalStrength = In.Single("a material");
        if (M.Color.A < 1) {
            Object.Transparent = true;
            C.HasTransparent = true;
        }
    }

    const auto Vertices = In.Count("the vertex count", VertexSize, "vertices");
    if (!Vertices)
        return Refuse("negative vertex count");
    const std::int32_t VertexCount = *Vertices;
    if (VertexCount == 0)
        return Refuse("no vertices");
    ReadBlock(In, C.Vertices, VertexCount, "the vertices", [](std::span<TModelVertex>) {});

    const auto Indices = In.Count("the index count", IndexSize, "indices");
    if (!Indices)
        return Refuse("negative index count");
    const std::int32_t IndexCount = *Indices;
    if (IndexCount == 0)
        return Refuse("no indices");
    // A scrambled block is told by its first value; it is undone only where IndexMode allows.
    const auto V = static_cast<std::uint32_t>(VertexCount);
    bool FirstSlice = true, Scrambled = false;
    std::uint32_t Highest = 0;
    TIndexScrambler Unscramble(IndexCount, true);
    ReadBlock(In, C.Indices, IndexCount, "the indices", [&](std::span<std::uint32_t> Slice) {
        if (FirstSlice)
            Scrambled = Slice[0] >= V;
        FirstSlice = false;
        if (Scrambled) {
            if (IndexMode != 2)
                return;
            Unscramble(Slice);
        }
        Highest = std::max(Highest, HighestIndex(Slice));
    });

    for (const TLODGroup& Group : C.LODGroups)
        if (!RangeWithin(Group.First, Group.Count, ObjectCount))
            return Refuse("a LOD group lies outside the object list");
    for (const TDX11Object& Object : C.Objects) {
        if (!RangeWithin(Object.FirstVertex, Object.VertexCount, VertexCount))
            return Refuse("object \"" + Object.Name + "\" lies outside the vertex block");
        if (!RangeWithin(Object.FirstIndex, Object.IndexCount, IndexCount))
            return Refuse("object \"" + Object.Name + "\" lies outside the index block");
    }
    if (Scrambled && IndexMode != 2)
        return Refuse("the index block is scrambled");
    if (Highest >= V)
        return Refuse("index " + std::to_string(Highest) + " is not below the vertex count " +
                      std::to_string(V));

    Result.Ok = true;
    return Result;
}

} // namespace

TC3DParseResult ParseC3D(std::span<const std::uint8_t> Bytes, int IndexMode) {
    TMemorySource In(Bytes);
    return ParseFrom(In, IndexMode);
}

namespace {

// Why a model cannot be written, or nothing; Size gets the length of the file image.
std::optional<std::string> WriteRefusal(const std::vector<TLODGroup>& LODGroups,
                                        const std::vector<TDX11Object>& Objects,
                                        const TVertexArray& Vertices, const TIndexArray& Indices,
                                        std::size_t& Size) {
    const auto V = static_cast<std::int64_t>(Vertices.size());
    const auto I = static_cast<std::int64_t>(Indices.size());
    const auto N = static_cast<std::int64_t>(Objects.size());
    if (V > MaxCount || I > MaxCount || N > MaxCount ||
        static_cast<std::int64_t>(LODGroups.size()) > MaxCount)
        return "the model is too large for the file format";
    // The reader refuses such a file, so it is never written.
    if (V == 0 || I == 0)
        return V == 0 ? "the model has no vertices" : "the model has no indices";
    for (const TLODGroup& Group : LODGroups)
        if (!RangeWithin(Group.First, Group.Count, N))
            return "a LOD group lies outside the object list";
    Size = 3 + 4 + LODGroups.size() * 8 + 4 + 4 + V * VertexSize + 4 + I * IndexSize;
    for (const TDX11Object& Object : Objects) {
        if (Object.Name.size() > MaxModelNameLength)
            return "object name \"" + Object.Name + "\" is longer than 128 characters";
        if (Object.Material.TextureName.size() > MaxModelNameLength)
            return "texture name \"" + Object.Material.TextureName +
                   "\" is longer than 128 characters";
        if (!RangeWithin(Object.FirstVertex, Object.VertexCount, V) ||
            !RangeWithin(Object.FirstIndex, Object.IndexCount, I))
            return "object \"" + Object.Name + "\" lies outside the model's arrays";
        Size += MinObjectEntrySize + Object.Name.size() + Object.Material.TextureName.size();
    }
    // The highest index first, in one pass the compiler vectorises; the first one too high is
    // looked for only when there is one.
    if (HighestIndex(Indices) >= V) {
        const auto Bad = std::find_if(Indices.begin(), Indices.end(),
                                      [V](std::uint32_t Index) { return Index >= V; });
        return "index " + std::to_string(*Bad) + " is not below the vertex count";
    }
    return std::nullopt;
}

// Everything before the vertex block: magic, groups, object entries and the vertex count.
void WriteHead(TByteWriter& Out, const std::vector<TLODGroup>& LODGroups,
               const std::vector<TDX11Object>& Objects, std::size_t VertexCount) {
    Out.Raw(Magic, 3);
    Out.Value(static_cast<std::int32_t>(LODGroups.size()));
    for (const TLODGroup& Group : LODGroups) {
        Out.Value<std::int32_t>(Group.First);
        Out.Value<std::int32_t>(Group.Count);
    }
    Out.Value(static_cast<std::int32_t>(Objects.size()));
    for (const TDX11Object& Object : Objects) {
        const TModelMaterial& M = Object.Material;
        Out.ShortString(Object.Name);
        Out.Value<std::int32_t>(Object.FirstVertex);
        Out.Value<std::int32_t>(Object.VertexCount);
        Out.Value<std::int32_t>(Object.FirstIndex);
        Out.Value<std::int32_t>(Object.IndexCount);
        Out.ShortString(M.TextureName);
        for (const float Field : {M.Color.R, M.Color.G, M.Color.B, M.Color.A, M.SpecularStrength,
                                  M.SpecularShininess, M.EnvironmentalStrength})
            Out.Value(Field);
    }
    Out.Value(static_cast<std::int32_t>(VertexCount));
}

// The scrambled index block, one slice at a time in a buffer that stays in the processor's
// cache.
template <typename Write> void WriteScrambled(const TIndexArray& Indices, Write&& Put) {
    constexpr std::size_t SliceItems = SliceBytes / IndexSize;
    TIndexScrambler Scramble(Indices.size(), false);
    std::vector<std::uint32_t> Slice(std::min(SliceItems, Indices.size()));
    for (std::size_t First = 0; First < Indices.size(); First += SliceItems) {
        const std::size_t Items = std::min(SliceItems, Indices.size() - First);
        std::copy_n(Indices.begin() + std::ptrdiff_t(First), Items, Slice.begin());
        Scramble(std::span<std::uint32_t>(Slice.data(), Items));
        Put(Slice.data(), Items * IndexSize);
    }
}

} // namespace

TC3DBuildResult BuildC3D(const std::vector<TLODGroup>& LODGroups,
                         const std::vector<TDX11Object>& Objects, const TVertexArray& Vertices,
                         const TIndexArray& Indices, bool Scramble) {
    TC3DBuildResult Result;
    std::size_t Size = 0;
    if (auto Refusal = WriteRefusal(LODGroups, Objects, Vertices, Indices, Size)) {
        Result.Refusal = std::move(*Refusal);
        return Result;
    }
    TByteWriter Out(Size);
    WriteHead(Out, LODGroups, Objects, Vertices.size());
    Out.Raw(Vertices.data(), Vertices.size() * VertexSize);
    Out.Value(static_cast<std::int32_t>(Indices.size()));
    if (Scramble)
        WriteScrambled(Indices,
                       [&Out](const void* Data, std::size_t Bytes) { Out.Raw(Data, Bytes); });
    else
        Out.Raw(Indices.data(), Indices.size() * IndexSize);
    Result.Ok = true;
    Result.Bytes = std::move(Out.Bytes);
    return Result;
}

namespace {

using TFileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

TFileHandle OpenModelFile(const std::string& FileName, std::size_t& Size) {
    const std::string Found = platform::paths::resolveExisting(FileName).value_or(FileName);
    TFileHandle File(std::fopen(Found.c_str(), "rb"), &std::fclose);
    if (!File)
        throw TModelFileError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
    struct stat Status {};
    if (::fstat(::fileno(File.get()), &Status) != 0 || !S_ISREG(Status.st_mode))
        throw TModelFileError("Cannot open file \"" + FileName + "\". Not a file");
    Size = static_cast<std::size_t>(Status.st_size);
    return File;
}

// A second file read into a model adds to what is there; its ranges and indices are moved past
// the existing ones so every object still points at its own geometry.
void AppendContent(TDX11File& Model, TC3DContent&& C) {
    const auto ObjectBase = static_cast<int>(Model.Objects.size());
    const auto VertexBase = static_cast<int>(Model.Vertices.size());
    const auto IndexBase = static_cast<int>(Model.Indices.size());
    for (TLODGroup& Group : C.LODGroups)
        Group.First += ObjectBase;
    for (TDX11Object& Object : C.Objects) {
        Object.FirstVertex += VertexBase;
        Object.FirstIndex += IndexBase;
    }
    if (VertexBase != 0)
        for (std::uint32_t& Index : C.Indices)
            Index += static_cast<std::uint32_t>(VertexBase);
    const auto Append = [](auto& To, auto&& From) {
        if (To.empty())
            To = std::move(From);
        else
            To.insert(To.end(), std::make_move_iterator(From.begin()),
                      std::make_move_iterator(From.end()));
    };
    Append(Model.LODGroups, std::move(C.LODGroups));
    Append(Model.Objects, std::move(C.Objects));
    Append(Model.Vertices, std::move(C.Vertices));
    Append(Model.Indices, std::move(C.Indices));
    Model.HasTransparent = Model.HasTransparent || C.HasTransparent;
}

} // namespace

bool TDX11File::ReadC3DFile(const std::string& FileName, int IndexMode) {
    std::size_t Size = 0;
    const TFileHandle File = OpenModelFile(FileName, Size);
    TFileSource Input(File.get(), Size);
    TC3DParseResult Parsed;
    try {
        Parsed = ParseFrom(Input, IndexMode);
    } catch (const TModelFileError& Error) {
        throw TModelFileError("Read error in \"" + FileName + "\": " + Error.what());
    }
    if (!Parsed.Ok)
        return false;
    if (Vertices.size() + Parsed.Content.Vertices.size() > static_cast<std::size_t>(MaxCount) ||
        Indices.size() + Parsed.Content.Indices.size() > static_cast<std::size_t>(MaxCount))
        return false;
    AppendContent(*this, std::move(Parsed.Content));
    return true;
}

bool TDX11File::WriteC3DFile(const std::string& FileName, bool Scramble) const {
    std::size_t Size = 0;
    if (WriteRefusal(LODGroups, Objects, Vertices, Indices, Size))
        return false;
    // Only the head is built in memory; the blocks go from the model's arrays to the file, so
    // the save costs little more than writing its bytes.
    TByteWriter Head(Size - Vertices.size() * VertexSize - 4 - Indices.size() * IndexSize);
    WriteHead(Head, LODGroups, Objects, Vertices.size());
    QSaveFile File(QString::fromStdString(platform::paths::resolveForWrite(FileName)));
    bool Written = File.open(QIODevice::WriteOnly);
    const auto Put = [&File, &Written](const void* Data, std::size_t Bytes) {
        const auto Count = static_cast<qint64>(Bytes);
        Written = Written && File.write(static_cast<const char*>(Data), Count) == Count;
    };
    Put(Head.Bytes.data(), Head.Bytes.size());
    Put(Vertices.data(), Vertices.size() * VertexSize);
    const auto IndexCount = static_cast<std::int32_t>(Indices.size());
    Put(&IndexCount, sizeof IndexCount);
    if (Scramble)
        WriteScrambled(Indices, Put);
    else
        Put(Indices.data(), Indices.size() * IndexSize);
    if (!Written || !File.commit())
        throw TModelFileError("Cannot create file \"" + FileName + "\". " +
                              File.errorString().toStdString());
    return true;
}
