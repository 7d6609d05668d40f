/*
 * Checks reading, writing and index scrambling of .c3d model files. Most tests build a small file
 * image from C3DFixture, alter it if needed, put it into a temporary folder, read it into a
 * TDX11File and compare the model or the bytes written back. Two kinds of failure are kept apart
 * throughout: content that breaks a rule makes the call return false, while a file that cannot be
 * opened, ends early or cannot be created raises TModelFileError. Either way the model must keep
 * what it held before.
 */
#include "engine/C3DFile.h"
#include "engine/DX11File.h"
#include "engine/tests/C3DFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Every test gets a folder of its own, which QTemporaryDir removes with its contents when the test
// object dies.
class C3DFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;

    std::string PathOf(const char* Name) const { return Dir.filePath(Name).toStdString(); }

    // Returns the full path so that a call can be nested inside ReadC3DFile. Loops reuse one name
    // and so replace the file each round.
    std::string Put(const char* Name, const std::vector<std::uint8_t>& Bytes) const {
        WriteBytes(Dir.filePath(Name), Bytes);
        return PathOf(Name);
    }
};

// What a file contributes to a model, as comparable values.
struct Snapshot {
    // The lists from Names to Transparent run in parallel, one element per object in model order.
    std::vector<TLODGroup> Groups;
    std::vector<std::string> Names;
    std::vector<TModelMaterial> Materials;
    // First vertex, vertex count, first index and index count, in that order.
    std::vector<std::array<int, 4>> Ranges;
    std::vector<bool> Transparent;
    TVertexArray Vertices;
    TIndexArray Indices;
    bool HasTransparent = false;
    // Compares every member, floats exactly, so a new member takes part without further work.
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot Take(const TDX11File& Model) {
    // Filled by position: the four empty lists stand for Names, Materials, Ranges and Transparent.
    // Reordering the members of Snapshot means reordering this too.
    Snapshot S{Model.LODGroups,     {}, {}, {}, {}, Model.Vertices, Model.Indices,
               Model.HasTransparent};
    for (const TDX11Object& O : Model.Objects) {
        S.Names.push_back(O.Name);
        S.Materials.push_back(O.Material);
        S.Ranges.push_back({O.FirstVertex, O.VertexCount, O.FirstIndex, O.IndexCount});
        S.Transparent.push_back(O.Transparent);
    }
    return S;
}

// Two objects in two groups, one of them half transparent.
C3DFixture TwoObjects() {
    // Starts from the fixture's single object "Wing", with three vertices and the indices 0, 2, 1.
    C3DFixture F;
    F.Groups = {{0, 1}, {1, 1}};
    C3DFixture::Object Glass;
    Glass.Name = "Canopy_zb";
    Glass.Texture = "";
    // Vertices 1 to 3 overlap Wing's 0 to 2, so objects may share vertices. The fourth vertex is
    // the one added below.
    Glass.FirstVertex = 1;
    Glass.VertexCount = 3;
    Glass.FirstIndex = 3;
    Glass.IndexCount = 3;
    // An alpha below 1 is what makes the reader mark the object, and with it the model, as
    // transparent.
    Glass.Color[3] = 0.5f;
    F.Objects.push_back(Glass);
    F.Vertices.push_back({0, 0, 10, 0, 0, 1, 1, 1});
    // Indices count from the start of the file's vertices, not from the object's FirstVertex, so
    // the values are 1, 2, 3 and not 0, 1, 2.
    F.Indices.insert(F.Indices.end(), {1, 2, 3});
    return F;
}

// The bytes of TwoObjects after Change.
template <typename TChange> std::vector<std::uint8_t> Broken(TChange Change) {
    // Change works on the fixture before it is turned into bytes, so it can alter the data or set
    // a count such as GroupCount that disagrees with the lists.
    C3DFixture F = TwoObjects();
    Change(F);
    return F.Bytes();
}

TEST_F(C3DFileTest, ReadsEveryFieldOfTheLayout) {
    TDX11File Model(true);
    // Fatal on purpose: the lines below index into arrays that a failed read would leave empty.
    ASSERT_TRUE(Model.ReadC3DFile(Put("m.c3d", TwoObjects().Bytes()), 0));

    EXPECT_EQ(Model.LODGroups, (std::vector<TLODGroup>{{0, 1}, {1, 1}}));
    ASSERT_EQ(Model.Objects.size(), 2u);
    const TDX11Object& Wing = Model.Objects[0];
    EXPECT_EQ(Wing.Name, "Wing");
    EXPECT_EQ(Wing.Material.TextureName, "Textures\\wing.dds");
    EXPECT_EQ(Wing.Material.Color, (TColorRGBA{0.8f, 0.6f, 0.4f, 1.0f}));
    EXPECT_EQ(Wing.Material.SpecularStrength, 0.5f);
    EXPECT_EQ(Wing.Material.SpecularShininess, 8.0f);
    EXPECT_EQ(Wing.Material.EnvironmentalStrength, 0.25f);
    EXPECT_FALSE(Wing.Transparent);
    const TDX11Object& Canopy = Model.Objects[1];
    EXPECT_EQ(
        (std::array{Canopy.FirstVertex, Canopy.VertexCount, Canopy.FirstIndex, Canopy.IndexCount}),
        (std::array{1, 3, 3, 3}));
    EXPECT_TRUE(Canopy.Transparent);
    EXPECT_TRUE(Model.HasTransparent);
    ASSERT_EQ(Model.Vertices.size(), 4u);
    EXPECT_EQ(Model.Vertices[2], (TModelVertex{7, -8, 9, 1, 0, 0, 0.5f, 1}));
    // The indices arrive unchanged because the model was empty;
    // SecondFileIsAddedWithItsOwnGeometry covers the shifted case.
    EXPECT_EQ(Model.Indices, (TIndexArray{0, 2, 1, 1, 2, 3}));
}

TEST_F(C3DFileTest, OneGroupOneObjectComesBackByteForByte) {
    const std::vector<std::uint8_t> Original = C3DFixture().Bytes();
    TDX11File Model(true);
    ASSERT_TRUE(Model.ReadC3DFile(Put("in.c3d", Original), 0));
    ASSERT_TRUE(Model.WriteC3DFile(PathOf("out.c3d"), false));
    const std::vector<std::uint8_t> Written = ReadBytes(Dir.filePath("out.c3d"));
    EXPECT_EQ(Written, Original);

    // The offsets other readers patch at: N at 15, first name length at 19, the texture name
    // length 17 bytes after the name, the next name 29 bytes after the texture name.
    ASSERT_GT(Written.size(), 19u);
    // Copied bytewise because offset 15 is not aligned for a 32-bit read.
    std::int32_t N = 0;
    std::memcpy(&N, &Written[15], 4);
    EXPECT_EQ(N, 1);
    EXPECT_EQ(Written[19], 4); // "Wing"
    // The length takes one byte at 19 and the four letters follow at 20 to 23, so the texture
    // name's length sits at 23 + 17 = 40. That the texture name is also 17 characters long is a
    // coincidence.
    const std::size_t LastNameChar = 19 + 4;
    EXPECT_EQ(Written[LastNameChar + 17], std::string("Textures\\wing.dds").size());
}

// A model of three LOD groups and seven objects with names of every kind, whose blocks span
// many megabytes' worth of slices: what the writer makes of it, plain and scrambled, has the
// digests of the files it has always written, and equals the file image BuildC3D gives.
TEST_F(C3DFileTest, WrittenBytesKeepTheirKnownDigests) {
    TDX11File Model(true);
    // A fixed seed with wrapping 32-bit arithmetic gives the same model on every run. Adding,
    // dropping or reordering a call of Next changes the digests.
    std::uint32_t Seed = 12345;
    const auto Next = [&Seed] { return Seed = Seed * 1103515245u + 12345u; };
    constexpr std::uint32_t Vertices = 70001;
    // Braces evaluate their elements from left to right, so the two Next calls of a vertex have a
    // defined order.
    for (std::uint32_t V = 0; V < Vertices; ++V)
        Model.Vertices.push_back({float(V), float(Next() % 1000) / 7, -float(V) / 3, 0, 0, 1,
                                  float(Next() % 64) / 64, 0.5f});
    // Covers an empty name, one of exactly the 128 bytes allowed, one in UTF-8 and one whose byte
    // E9 is not valid UTF-8. The digests hold only if names are written byte for byte.
    const std::string Names[] = {"Fuselage",      "",           std::string(128, 'n'),
                                 "Fl\xC3\xBCgel", "Caf\xE9_wr", "CanopyE",
                                 "LOD1 Wing"};
    for (int O = 0; O < 7; ++O) {
        TDX11Object Object;
        Object.Name = Names[O];
        // Odd objects get a texture and even ones an empty name; only object 5 has an alpha below
        // 1.
        Object.Material = {O % 2 ? "Textures\\part" + std::to_string(O) + ".dds" : "",
                           {0.1f * float(O), 0.5f, 1, O == 5 ? 0.35f : 1},
                           0.4f,
                           0.3f * float(O),
                           0.12f};
        Object.FirstVertex = O * 10000;
        Object.VertexCount = 10000;
        Object.FirstIndex = int(Model.Indices.size());
        // Object O gets 60000 + 3 * O indices, 420063 in all, so no two objects have equal counts.
        // They are drawn from all vertices, not just the object's own range, and the writer must
        // accept that.
        for (int K = 0; K < 3 * (20000 + O); ++K)
            Model.Indices.push_back(Next() % Vertices);
        Object.IndexCount = int(Model.Indices.size()) - Object.FirstIndex;
        Model.Objects.push_back(Object);
    }
    Model.LODGroups = {{0, 3}, {3, 3}, {6, 1}};
    // Plain first, then scrambled, because the bool Scramble serves as the array index.
    const char* Digests[] = {"29376b26345ffdfa1dbf34bdaeba1cb836c4ddb251b6a54af6593e5832a1ba32",
                             "90baff2a33d45f61550ee8988391efaf36ee1194104c8dd91055b906dca45bcf"};
    for (const bool Scramble : {false, true}) {
        ASSERT_TRUE(Model.WriteC3DFile(PathOf("golden.c3d"), Scramble));
        const auto Bytes = ReadBytes(Dir.filePath("golden.c3d"));
        const QByteArray Digest =
            QCryptographicHash::hash(QByteArrayView(Bytes.data(), qsizetype(Bytes.size())),
                                     QCryptographicHash::Sha256)
                .toHex();
        EXPECT_EQ(Digest.toStdString(), Digests[Scramble]) << "scrambled: " << Scramble;
        // Compares the writer with the in-memory builder. If only the digest fails, both still
        // agree and the format itself has changed.
        EXPECT_EQ(
            BuildC3D(Model.LODGroups, Model.Objects, Model.Vertices, Model.Indices, Scramble).Bytes,
            Bytes)
            << "scrambled: " << Scramble;
    }
}

TEST_F(C3DFileTest, NextObjectEntryFollowsTheTextureNameAt29Bytes) {
    C3DFixture F = TwoObjects();
    F.Groups = {{0, 2}}; // the offsets hold for a file with one group
    const std::vector<std::uint8_t> Bytes = F.Bytes();
    // The length byte at 40 holds 17, so the texture name ends at 57 and the next name's length is
    // at 57 + 29 = 86, where 9 is expected for "Canopy_zb".
    const std::size_t TextureLength = 19 + 4 + 17;
    const std::size_t LastTextureChar = TextureLength + Bytes[TextureLength];
    EXPECT_EQ(Bytes[LastTextureChar + 29], std::string("Canopy_zb").size());
    TDX11File Model(true);
    ASSERT_TRUE(Model.ReadC3DFile(Put("m.c3d", Bytes), 0));
    ASSERT_TRUE(Model.WriteC3DFile(PathOf("out.c3d"), false));
    EXPECT_EQ(ReadBytes(Dir.filePath("out.c3d")), Bytes);
}

TEST_F(C3DFileTest, ScrambledTwinLoadsOnlyInIndexMode2AndGivesTheSameModel) {
    TDX11File Plain(true);
    ASSERT_TRUE(Plain.ReadC3DFile(Put("plain.c3d", TwoObjects().Bytes()), 0));
    ASSERT_TRUE(Plain.WriteC3DFile(PathOf("twin.c3d"), true));
    EXPECT_EQ(Plain.Indices, (TIndexArray{0, 2, 1, 1, 2, 3})) << "writing must not scramble";

    const std::vector<std::uint8_t> Twin = ReadBytes(Dir.filePath("twin.c3d"));
    const std::vector<std::uint8_t> PlainBytes = TwoObjects().Bytes();
    ASSERT_EQ(Twin.size(), PlainBytes.size());
    // The index block comes last: six indices of 4 bytes. Everything in front of it must match the
    // plain file.
    const std::size_t IndexBlock = Twin.size() - 6 * 4;
    EXPECT_TRUE(std::equal(PlainBytes.begin(), PlainBytes.begin() + IndexBlock, Twin.begin()));
    EXPECT_FALSE(
        std::equal(PlainBytes.begin() + IndexBlock, PlainBytes.end(), Twin.begin() + IndexBlock));

    TDX11File Scrambled(true);
    ASSERT_TRUE(Scrambled.ReadC3DFile(PathOf("twin.c3d"), 2));
    EXPECT_EQ(Take(Scrambled), Take(Plain));

    TDX11File Strict(true);
    // Index mode 0 takes stored values as they are, and the first one of a scrambled block is too
    // large to be an index, so the file is refused.
    EXPECT_FALSE(Strict.ReadC3DFile(PathOf("twin.c3d"), 0));
    EXPECT_TRUE(Strict.Objects.empty());
    EXPECT_TRUE(Strict.Indices.empty());
}

// Large blocks are read and checked piece by piece: a model of a few megabytes comes back whole,
// its scrambled twin too, and a bad index near the end of the block is still found.
TEST_F(C3DFileTest, LargeBlocksAreReadCheckedAndUnscrambledToTheirEnd) {
    C3DFixture F;
    // At 32 bytes a vertex and 4 an index, both blocks pass one megabyte.
    constexpr std::uint32_t V = 40000, I = 3 * 100000;
    F.Vertices.clear();
    for (std::uint32_t K = 0; K < V; ++K)
        F.Vertices.push_back({float(K), 1, 2, 0, 0, 1, 0.5f, float(K % 7)});
    F.Indices.clear();
    // The largest product, 299999 * 7919, is about 2.38 billion and still fits in 32 unsigned
    // bits.
    for (std::uint32_t K = 0; K < I; ++K)
        F.Indices.push_back((K * 7919u) % V);
    // The object's ranges must grow with the data, as the fixture's own cover only three vertices
    // and three indices.
    F.Objects[0].VertexCount = V;
    F.Objects[0].IndexCount = I;

    TDX11File Plain(true);
    ASSERT_TRUE(Plain.ReadC3DFile(Put("large.c3d", F.Bytes()), 0));
    // Passing both ends of both arrays makes a difference in length fail too.
    EXPECT_TRUE(std::equal(F.Vertices.begin(), F.Vertices.end(), Plain.Vertices.begin(),
                           Plain.Vertices.end()));
    EXPECT_TRUE(
        std::equal(F.Indices.begin(), F.Indices.end(), Plain.Indices.begin(), Plain.Indices.end()));

    ASSERT_TRUE(Plain.WriteC3DFile(PathOf("twin.c3d"), true));
    TDX11File Scrambled(true);
    ASSERT_TRUE(Scrambled.ReadC3DFile(PathOf("twin.c3d"), 2));
    EXPECT_EQ(Take(Scrambled), Take(Plain));

    // The last stored value of the twin, changed, undoes to an index far outside the model.
    std::vector<std::uint8_t> Twin = ReadBytes(Dir.filePath("twin.c3d"));
    // This is the high byte of the last little-endian value, so bit 30 flips.
    Twin[Twin.size() - 1] ^= 0x40;
    TDX11File Model(true);
    EXPECT_FALSE(Model.ReadC3DFile(Put("bad-twin.c3d", Twin), 2));

    // Valid indices run from 0 to 39999, so 40000 is the smallest bad one. It sits next to last,
    // where a check that stops early would miss it, and both index modes must find it.
    F.Indices[I - 2] = V;
    for (const int IndexMode : {0, 2})
        EXPECT_FALSE(Model.ReadC3DFile(Put("bad.c3d", F.Bytes()), IndexMode)) << IndexMode;
    EXPECT_TRUE(Model.Objects.empty());
    EXPECT_TRUE(Model.Vertices.empty());
}

TEST(C3DScrambleTest, FirstStoredValueIsNeverAValidIndexAndTheTransformReverses) {
    const std::uint32_t MaxV = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::uint32_t V;
        TIndexArray Indices;
    };
    // V is the vertex count the indices belong to. The cases go from a single index to MaxV - 1,
    // the largest index that the largest signed 32-bit count allows.
    const Case Cases[] = {
        {1, {0}},
        {3, {0, 0, 0}},
        {3, {2, 1, 0, 2, 2, 2}},
        {1000, {999, 0, 500, 1, 2, 3, 998, 997, 996}},
        {MaxV, {MaxV - 1, 0, MaxV - 1}},
        {MaxV, {0, 1, 2}},
    };
    for (const Case& C : Cases) {
        TIndexArray Stored = C.Indices;
        ScrambleC3DIndices(Stored);
        // A first value of V or more is what makes a plain read refuse the block at once.
        EXPECT_GE(Stored[0], C.V) << "V " << C.V;
        EXPECT_NE(Stored, C.Indices);
        UnscrambleC3DIndices(Stored);
        EXPECT_EQ(Stored, C.Indices) << "V " << C.V;
    }
}

TEST(C3DScrambleTest, EveryFirstIndexOfALongBlockIsHidden) {
    // The first stored value depends on the first index and the block length only.
    for (std::size_t Length : {1u, 2u, 3u, 6u, 300u, 100000u})
        for (std::uint32_t First : {0u, 1u, 65535u, 65536u, 0x7FFFFFFEu}) {
            // Zeros are enough for the rest of the block, since they have no influence on the
            // first stored value.
            TIndexArray Block(Length, 0);
            Block[0] = First;
            ScrambleC3DIndices(Block);
            // 0x80000000 lies above every signed 32-bit vertex count, so the value is out of range
            // for a model of any size.
            EXPECT_GE(Block[0], 0x80000000u) << Length << " " << First;
            UnscrambleC3DIndices(Block);
            EXPECT_EQ(Block[0], First);
        }
}

// Each broken file is refused with False, and the model it was read into keeps what it held.
TEST_F(C3DFileTest, BrokenFilesAreRefusedAndLeaveTheModelAsItWas) {
    struct Case {
        const char* What;
        std::vector<std::uint8_t> Bytes;
        int IndexMode = 0;
    };
    // Most values lie just past a limit of TwoObjects, which has 4 vertices, 6 indices and 2
    // objects: vertices 1 + 4 = 5, indices 4 + 3 = 7, an index equal to 4. Only the last case uses
    // index mode 2.
    const Case Cases[] = {
        {"wrong magic", Broken([](C3DFixture& F) { F.Magic = "C3E"; })},
        {"no vertices", Broken([](C3DFixture& F) {
             // Objects and groups go as well, so that their range checks cannot be what refuses
             // the file.
             F.Vertices.clear();
             F.Objects.resize(0);
             F.Groups.clear();
         })},
        {"no indices", Broken([](C3DFixture& F) {
             // Empty ranges still fit an empty block, which leaves the missing indices as the
             // reason for the refusal.
             F.Indices.clear();
             for (auto& O : F.Objects)
                 O.FirstIndex = O.IndexCount = 0;
         })},
        {"name of 129 characters",
         Broken([](C3DFixture& F) { F.Objects[0].Name.assign(129, 'n'); })},
        {"texture name of 200 characters",
         Broken([](C3DFixture& F) { F.Objects[1].Texture.assign(200, 't'); })},
        {"negative group count", Broken([](C3DFixture& F) { F.GroupCount = -1; })},
        {"negative object count", Broken([](C3DFixture& F) { F.ObjectCount = -2; })},
        {"negative vertex count", Broken([](C3DFixture& F) { F.VertexCount = -1; })},
        {"negative index count", Broken([](C3DFixture& F) { F.IndexCount = -3; })},
        {"group past the object list", Broken([](C3DFixture& F) {
             // Start 1 plus count 2 reaches 3, but there are only two objects.
             F.Groups[1] = {1, 2};
         })},
        {"negative group start", Broken([](C3DFixture& F) {
             F.Groups[0] = {-1, 1};
         })},
        {"object past the vertices", Broken([](C3DFixture& F) { F.Objects[1].VertexCount = 4; })},
        {"object before the vertices",
         Broken([](C3DFixture& F) { F.Objects[0].FirstVertex = -1; })},
        {"object past the indices", Broken([](C3DFixture& F) { F.Objects[1].FirstIndex = 4; })},
        {"huge index range", Broken([](C3DFixture& F) {
             // Adding the object's count of 3 to this start would overflow 32 bits, so the range
             // check has to be made without wrapping.
             F.Objects[0].FirstIndex = std::numeric_limits<std::int32_t>::max();
         })},
        {"later index not below V", Broken([](C3DFixture& F) { F.Indices[4] = 4; })},
        {"scrambled block in index mode 0", Broken([](C3DFixture& F) { F.Indices[0] = 4; })},
        {"scrambled block whose indices undo out of range",
         Broken([](C3DFixture& F) { F.Indices[0] = 0xFFFFFFFFu; }), 2},
    };
    TDX11File Model(true);
    // The model already holds a good file, so the comparison also catches a refusal that clears or
    // truncates older content.
    ASSERT_TRUE(Model.ReadC3DFile(Put("good.c3d", C3DFixture().Bytes()), 0));
    const Snapshot Before = Take(Model);
    for (const Case& C : Cases) {
        EXPECT_FALSE(Model.ReadC3DFile(Put("bad.c3d", C.Bytes), C.IndexMode)) << C.What;
        EXPECT_EQ(Take(Model), Before) << C.What;
    }
}

// A file cut at any byte raises the read error naming the file; nothing is half read into the
// model, and the sanitizer build sees no read past the buffer.
TEST_F(C3DFileTest, FileCutAtEveryByteRaisesTheReadErrorCleanly) {
    const std::vector<std::uint8_t> Whole = TwoObjects().Bytes();
    TDX11File Model(true);
    // Length 0 is included: an empty file is a read error as well.
    for (std::size_t Length = 0; Length < Whole.size(); ++Length) {
        const std::string File =
            Put("cut.c3d", std::vector<std::uint8_t>(Whole.begin(), Whole.begin() + Length));
        try {
            // The result is ignored because returning at all is wrong here, even with false.
            Model.ReadC3DFile(File, 2);
            ADD_FAILURE() << "no read error when cut at " << Length;
        } catch (const TModelFileError& Error) {
            EXPECT_NE(std::string(Error.what()).find("cut.c3d"), std::string::npos);
        }
        EXPECT_TRUE(Model.Objects.empty() && Model.LODGroups.empty() && Model.Vertices.empty())
            << "cut at " << Length;
    }
    // The same model still loads the complete file after all the failures. The block is plain, so
    // index mode 2 accepts unscrambled files too.
    EXPECT_TRUE(Model.ReadC3DFile(Put("whole.c3d", Whole), 2));
}

// A count whose items the rest of the file cannot hold means the file ended early: the read
// error, naming the file and the block, not a quiet refusal.
TEST_F(C3DFileTest, CountRunningPastTheEndRaisesTheReadError) {
    // Unlike the negative counts above, which are refused, these are legal numbers with too little
    // data behind them. A group is two ints, so 1 << 30 of them need 2^33 bytes, more than a
    // 32-bit size can hold; an index count of 7 is just one more than the file has.
    const struct {
        const char* What;
        std::vector<std::uint8_t> Bytes;
        const char* Block;
    } Cases[] = {
        {"group count", Broken([](C3DFixture& F) { F.GroupCount = 1 << 30; }), "LOD group"},
        {"object count", Broken([](C3DFixture& F) { F.ObjectCount = 1000000; }), "object"},
        {"vertex count",
         Broken([](C3DFixture& F) { F.VertexCount = std::numeric_limits<std::int32_t>::max(); }),
         "vertices"},
        {"index count", Broken([](C3DFixture& F) { F.IndexCount = 7; }), "indices"},
    };
    TDX11File Model(true);
    for (const auto& C : Cases) {
        try {
            Model.ReadC3DFile(Put("long.c3d", C.Bytes), 0);
            ADD_FAILURE() << C.What << ": no read error";
        } catch (const TModelFileError& Error) {
            const std::string Text = Error.what();
            EXPECT_NE(Text.find("long.c3d"), std::string::npos) << Text;
            // The message must name the block whose data ran out, not merely the file.
            EXPECT_NE(Text.find(C.Block), std::string::npos) << Text;
        }
        EXPECT_TRUE(Model.Objects.empty() && Model.Vertices.empty()) << C.What;
    }
}

TEST_F(C3DFileTest, FieldCutOffByTheEndRaisesAReadErrorNamingTheFile) {
    std::vector<std::uint8_t> Bytes = C3DFixture().Bytes();
    // Keeps bytes 0 to 68. The texture name ends at 57 and the next entry would start at 86, so
    // the cut falls between them.
    Bytes.resize(19 + 50); // inside the first object's material
    TDX11File Model(true);
    try {
        Model.ReadC3DFile(Put("short.c3d", Bytes), 0);
        FAIL() << "no read error";
    } catch (const TModelFileError& Error) {
        EXPECT_NE(std::string(Error.what()).find("short.c3d"), std::string::npos);
        EXPECT_NE(std::string(Error.what()).find("material"), std::string::npos);
    }
}

TEST_F(C3DFileTest, MissingFileRaisesTheOpenError) {
    TDX11File Model(true);
    EXPECT_THROW(Model.ReadC3DFile(PathOf("none.c3d"), 0), TModelFileError);
    // A folder of that name exists but cannot be read as a file, so mere existence must not be
    // enough.
    QDir(Dir.path()).mkdir("folder.c3d");
    EXPECT_THROW(Model.ReadC3DFile(PathOf("folder.c3d"), 0), TModelFileError);
}

TEST_F(C3DFileTest, RetryAfterARefusedFileHoldsOnlyTheGoodFile) {
    C3DFixture Bad = TwoObjects();
    // The last index is the bad one, with 4 vertices in the file, so everything before it has been
    // parsed by the time of the refusal.
    Bad.Indices[5] = 9;
    TDX11File Model(true);
    EXPECT_FALSE(Model.ReadC3DFile(Put("bad.c3d", Bad.Bytes()), 0));
    ASSERT_TRUE(Model.ReadC3DFile(Put("good.c3d", TwoObjects().Bytes()), 0));
    // A model that never saw the bad file serves as the reference for leftovers.
    TDX11File Fresh(true);
    ASSERT_TRUE(Fresh.ReadC3DFile(PathOf("good.c3d"), 0));
    EXPECT_EQ(Take(Model), Take(Fresh));
}

TEST_F(C3DFileTest, SecondFileIsAddedWithItsOwnGeometry) {
    TDX11File Model(true);
    ASSERT_TRUE(Model.ReadC3DFile(Put("a.c3d", C3DFixture().Bytes()), 0));
    ASSERT_TRUE(Model.ReadC3DFile(Put("b.c3d", TwoObjects().Bytes()), 0));
    // The second file's groups move up by the one object already present: {0, 1} becomes {1, 1}
    // and {1, 1} becomes {2, 1}.
    EXPECT_EQ(Model.LODGroups, (std::vector<TLODGroup>{{0, 1}, {1, 1}, {2, 1}}));
    ASSERT_EQ(Model.Objects.size(), 3u);
    EXPECT_EQ(Model.Objects[2].FirstVertex, 3 + 1);
    EXPECT_EQ(Model.Objects[2].FirstIndex, 3 + 3);
    // The second file's 0, 2, 1, 1, 2, 3 are raised by the first file's three vertices to 3, 5, 4,
    // 4, 5, 6.
    EXPECT_EQ(Model.Indices, (TIndexArray{0, 2, 1, 3, 5, 4, 4, 5, 6}));
    EXPECT_TRUE(Model.HasTransparent);
    // Still a valid model: it writes and reads back.
    ASSERT_TRUE(Model.WriteC3DFile(PathOf("ab.c3d"), false));
    TDX11File Again(true);
    ASSERT_TRUE(Again.ReadC3DFile(PathOf("ab.c3d"), 0));
    EXPECT_EQ(Take(Again), Take(Model));
}

TEST_F(C3DFileTest, WriterRefusesAModelBreakingItsLimits) {
    struct Case {
        const char* What;
        void (*Change)(TDX11File&);
    };
    // Each change oversteps a limit of the fixture's one object, three vertices and three indices;
    // a FirstIndex of 1, for instance, makes the range end at 1 + 3 = 4.
    const Case Cases[] = {
        {"name over 128", [](TDX11File& M) { M.Objects[0].Name.assign(129, 'n'); }},
        {"texture over 128",
         [](TDX11File& M) { M.Objects[0].Material.TextureName.assign(300, 't'); }},
        {"index not below V", [](TDX11File& M) { M.Indices[1] = 3; }},
        {"object past the vertices", [](TDX11File& M) { M.Objects[0].VertexCount = 4; }},
        {"object past the indices", [](TDX11File& M) { M.Objects[0].FirstIndex = 1; }},
        {"group past the objects",
         [](TDX11File& M) {
             M.LODGroups.push_back({1, 1});
         }},
    };
    for (const Case& C : Cases) {
        // A new model for each case, since Change spoils it for the next.
        TDX11File Model(true);
        ASSERT_TRUE(Model.ReadC3DFile(Put("m.c3d", C3DFixture().Bytes()), 0));
        C.Change(Model);
        EXPECT_FALSE(Model.WriteC3DFile(PathOf("out.c3d"), false)) << C.What;
        EXPECT_FALSE(Model.WriteC3DFile(PathOf("out.c3d"), true)) << C.What;
        // The limits have to be checked before the output is created, or a refused model would
        // leave a file behind.
        EXPECT_FALSE(QFile::exists(Dir.filePath("out.c3d"))) << C.What;
    }
    TDX11File Fits(true);
    ASSERT_TRUE(Fits.ReadC3DFile(Put("m.c3d", C3DFixture().Bytes()), 0));
    // Exactly 128 is still allowed for both names, which pins the limit from the other side.
    Fits.Objects[0].Name.assign(128, 'n');
    Fits.Objects[0].Material.TextureName.assign(128, 't');
    EXPECT_TRUE(Fits.WriteC3DFile(PathOf("out.c3d"), false));
}

// A model with no vertices or no indices would give a file that no load accepts: it is not
// written, whatever made it (nothing loaded, an OBJ without geometry, geometry taken away).
TEST_F(C3DFileTest, ModelWithoutVerticesOrIndicesIsNotWritten) {
    const auto Obj = [this](const std::string& Content) {
        auto Model = std::make_unique<TDX11File>(true);
        const std::string File = Dir.filePath("in.obj").toStdString();
        WriteBytes(QString::fromStdString(File), {Content.begin(), Content.end()});
        // The import itself succeeds even without geometry, so it is left to the writer to refuse
        // such a model.
        EXPECT_TRUE(Model->ImportObjFile(File, true, false));
        return Model;
    };
    const auto Loaded = [this](void (*Change)(TDX11File&)) {
        auto Model = std::make_unique<TDX11File>(true);
        EXPECT_TRUE(Model->ReadC3DFile(Put("m.c3d", C3DFixture().Bytes()), 0));
        Change(*Model);
        return Model;
    };
    // A triangle saved as UTF-16: no line starts with "v " or "f ".
    const std::string Triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // Starts with the little-endian byte order mark; the loop then adds a zero byte after each
    // character.
    std::string Utf16 = "\xFF\xFE";
    for (const char C : Triangle)
        Utf16 += std::string{C, '\0'};
    struct Case {
        const char* What;
        std::unique_ptr<TDX11File> Model;
    };
    Case Cases[] = {
        {"nothing loaded", std::make_unique<TDX11File>(true)},
        {"empty OBJ", Obj("")},
        {"OBJ of objects without faces", Obj("o A\no B\n")},
        {"UTF-16 OBJ", Obj(Utf16)},
        {"no indices", Loaded([](TDX11File& M) {
             // The object's range is emptied along with the block, so the refusal cannot come from
             // a range running past the end.
             M.Indices.clear();
             M.Objects[0].IndexCount = 0;
         })},
        {"no vertices", Loaded([](TDX11File& M) {
             M.Vertices.clear();
             M.Indices.clear();
             M.Objects[0].VertexCount = M.Objects[0].IndexCount = 0;
         })},
    };
    for (const Case& C : Cases) {
        EXPECT_FALSE(C.Model->WriteC3DFile(PathOf("out.c3d"), false)) << C.What;
        EXPECT_FALSE(QFile::exists(Dir.filePath("out.c3d"))) << C.What;
    }
}

TEST_F(C3DFileTest, WriteReplacesAnExistingFileAndRaisesWhenItCannotCreate) {
    TDX11File Model(true);
    ASSERT_TRUE(Model.ReadC3DFile(Put("m.c3d", C3DFixture().Bytes()), 0));
    // The old content is longer than the new file, so any tail left over from it would show in the
    // comparison.
    Put("out.c3d", std::vector<std::uint8_t>(5000, 0xAB));
    ASSERT_TRUE(Model.WriteC3DFile(PathOf("out.c3d"), false));
    EXPECT_EQ(ReadBytes(Dir.filePath("out.c3d")), C3DFixture().Bytes());
    // Just m.c3d and out.c3d may remain.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";

    // A target that cannot be created raises, whereas false is kept for a model that breaks the
    // format's limits.
    EXPECT_THROW(Model.WriteC3DFile(PathOf("no/such/folder/out.c3d"), false), TModelFileError);
}

TEST(C3DParseTest, RefusalSaysWhy) {
    C3DFixture F;
    // The fixture has three vertices, so 3 is the first index out of range, and the refusal text
    // must quote that value. ParseC3D works on bytes alone, with no file or model involved.
    F.Indices[2] = 3;
    const TC3DParseResult Result = ParseC3D(F.Bytes(), 0);
    EXPECT_FALSE(Result.Ok);
    EXPECT_NE(Result.Refusal.find("index 3"), std::string::npos) << Result.Refusal;
}

} // namespace
