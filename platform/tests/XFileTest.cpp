/*
 * Parses file images and compares the resulting object trees. One model exists as text and as
 * binary tokens, and describe flattens a tree into a string, so that plain, binary and packed
 * forms can be compared as strings. Further tests take up number precision, lexical details,
 * references and malformed input. The last group reads sample files from an installed package and
 * is skipped where that is absent.
 */
#include "platform/xfile/XFile.h"

#include "platform/tests/XFileBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;
using namespace xfile_test;

namespace {

// A canonical dump, so the same content in two encodings compares equal; numbers are printed
// with `digits` significant digits.
void describe(const XObject& o, std::string& out, int digits) {
    char num[32];
    out += o.type + " '" + o.name + "' [";
    for (double d : o.numbers) {
        std::snprintf(num, sizeof num, "%.*g ", digits, d);
        out += num;
    }
    for (const auto& s : o.strings)
        out += "\"" + s + "\" ";
    out += "] {";
    // A child is either a nested object or a reference by name, whose target may be null. Of a
    // target only the type is printed; it is not descended into, so references cannot make the
    // dump repeat or loop.
    for (const XChild& c : o.children) {
        if (c.object)
            describe(*c.object, out, digits);
        else
            out += "ref " + c.reference + "->" + (c.target ? c.target->type : "none") + " ";
    }
    out += "} ";
}

// Nine significant digits are enough to tell any two 32-bit floats apart. A failed parse comes
// back as "error: " and its reason, so it shows up as a mismatch in the comparison.
std::string describe(const XParseResult& r, int digits = 9) {
    if (!r.document)
        return "error: " + r.error;
    std::string out;
    for (const auto& o : r.document->objects)
        describe(*o, out, digits);
    return out;
}

XParseResult parse(const Bytes& b) {
    return parseXFile(b);
}

// The braces in the comments are unbalanced on purpose: a reader that counted them would lose its
// nesting. Templates, the GUID in Box and the separators leave no trace in the dump.
const char* const TextModel = R"(xof 0303txt 0032
template Vector {
 <3d82ab5e-62da-11cf-ab39-0020af71e433>
 FLOAT x; FLOAT y; FLOAT z;
}
// a comment { with a brace
# another comment }
Material Grey {
 0.5;0.5;0.5;1.0;;
 10.0;
 0.125;0.25;0.375;;
 0.0;0.0;0.0;;
 TextureFilename { "tex\\a.tga"; }
}
Frame Root {
  FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }
  Mesh Box {
    <01020304-0506-0708-090a-0b0c0d0e0f10>
    3;
    0.0;0.0;0.0;,
    1.5;0.0;-2.0;,
    0.0;1.0;0.0;;
    1;
    3;0,1,2;;
    MeshMaterialList { 1; 1; 0;; { Grey } }
  }
}
)";

// The same model, token by token, in the binary encoding.
BinaryX binaryModel(std::string_view floatSize = "0032") {
    // Names, strings and the order of numbers must match TextModel. The template may differ, and
    // declares one member here instead of three, because templates yield no objects.
    BinaryX b(floatSize);
    b.token(31).name("Vector").open().guid().token(42).name("x").semicolon().close();
    b.name("Material").name("Grey").open();
    // The text splits these eleven numbers into groups; here they form one list, since only their
    // order counts.
    b.floats({0.5, 0.5, 0.5, 1.0, 10.0, 0.125, 0.25, 0.375, 0, 0, 0});
    // The string holds two backslashes, as in the raw text above. The reader keeps both in either
    // encoding.
    b.name("TextureFilename").open().str("tex\\\\a.tga").close().close();
    b.name("Frame").name("Root").open();
    b.name("FrameTransformMatrix").open();
    b.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).close();
    // The integer, the float list and the integer list end up in one row of numbers: 3, then nine
    // coordinates, then 1 3 0 1 2.
    b.name("Mesh").name("Box").open().guid().integer(3);
    b.floats({0, 0, 0, 1.5, 0, -2, 0, 1, 0}).ints({1, 3, 0, 1, 2});
    b.name("MeshMaterialList").open().ints({1, 1, 0}).open().name("Grey").close().close();
    b.close().close();
    return b;
}

} // namespace

TEST(XFile, EveryEncodingGivesTheSameObjects) {
    const std::string expected = describe(parse(bytesOf(TextModel)));
    // Checked before the comparisons, which would also hold if two encodings failed with the same
    // error.
    ASSERT_EQ(expected.rfind("Material 'Grey' [0.5 0.5 0.5 1 10 0.125", 0), 0u) << expected;
    EXPECT_NE(expected.find("TextureFilename '' [\"tex\\\\a.tga\" ]"), std::string::npos);
    EXPECT_NE(expected.find("Mesh 'Box' [3 0 0 0 1.5 0 -2 0 1 0 1 3 0 1 2 ]"), std::string::npos)
        << expected;
    EXPECT_NE(expected.find("ref Grey->Material"), std::string::npos);

    // The model is far shorter than the default block size and so packs into a single block. Only
    // the 40-byte blocks make the reader carry earlier output over as dictionary.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"binary", binaryModel().bytes()},
        {"binary, 64-bit floats", binaryModel("0064").bytes()},
        {"compressed text", compress(bytesOf(TextModel))},
        {"compressed binary", compress(binaryModel().bytes())},
        {"compressed text, small blocks", compress(bytesOf(TextModel), 40)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(parse(c.file)), expected) << c.what;
}

TEST(XFile, KeepsDoublePrecisionOf64BitFloats) {
    BinaryX b("0064");
    b.name("Vector").open().floats({0.1, 1e300}).close();
    auto r = parse(b.bytes());
    ASSERT_TRUE(r.document) << r.error;
    EXPECT_EQ(r.document->floatBits, 64);
    // Compared exactly: a detour through 32-bit floats would alter 0.1 and overflow on 1e300.
    EXPECT_EQ(r.document->objects[0]->numbers, (std::vector<double>{0.1, 1e300}));
}

TEST(XFile, VersionTwoAndCrLfAndCommentsRead) {
    const std::string text = "xof 0302txt 0064\r\n"
                             "Header { 1; 0; 1; }\r\n"
                             "Frame F_1.a-b { # name with dots and dashes\r\n"
                             "  // nothing here\r\n"
                             "  +2; -3.5e1, .25;\r\n"
                             "}\r\n";
    auto r = parse(bytesOf(text));
    ASSERT_TRUE(r.document) << r.error;
    ASSERT_EQ(r.document->objects.size(), 2u);
    EXPECT_EQ(r.document->objects[1]->name, "F_1.a-b");
    // A plus sign, an exponent and a missing leading digit are accepted, and a comma separates as
    // well as a semicolon.
    EXPECT_EQ(r.document->objects[1]->numbers, (std::vector<double>{2, -35, 0.25}));
}

TEST(XFile, ReferencesPreferTopLevelObjectsAndMayNameNothing) {
    const std::string text = "xof 0303txt 0032\n"
                             "Frame A { Material M { 2; } }\n"
                             "Material M { 1; }\n"
                             "Mesh B { { M } { <1-2-3> } {Missing <1-2>} }\n";
    auto r = parse(bytesOf(text));
    ASSERT_TRUE(r.document) << r.error;
    // Index 2 is B, after A and the outer M.
    const auto& kids = r.document->objects[2]->children;
    ASSERT_EQ(kids.size(), 3u);
    ASSERT_TRUE(kids[0].get());
    // The M inside A comes first in the file and holds 2, yet the top-level M with 1 is chosen.
    EXPECT_EQ(kids[0].get()->numbers, std::vector<double>{1});
    // A reference by GUID alone still counts as a child, but has no target.
    EXPECT_EQ(kids[1].get(), nullptr);
    // An unmatched name is kept as written and does not fail the parse.
    EXPECT_EQ(kids[2].reference, "Missing");
    EXPECT_EQ(kids[2].get(), nullptr);
}

TEST(XFile, MalformedInputFailsWithAReason) {
    // The header is complete, so a failure must come from the body, which starts with a blank of
    // its own where one is needed.
    auto text = [](const std::string& body) { return bytesOf("xof 0303txt 0032" + body); };
    // Announces 0x40000000 numbers with none following. Reserving memory by that count first would
    // ask for 4 GiB of 32-bit floats.
    Bytes hugeList = BinaryX().name("Mesh").open().bytes();
    putLE(hugeList, 7, 2);
    putLE(hugeList, 0x40000000, 4);
    // In a packed file the stated size is at byte 16, the two block lengths at 20 and 22, "CK" at
    // 24 and the deflate data from 26. The changes at 24, 16 and 30 thus hit the signature, the
    // size and the data in turn.
    Bytes noSignature = compress(bytesOf(TextModel));
    noSignature[24] = 'X';
    Bytes wrongTotal = compress(bytesOf(TextModel));
    wrongTotal[16] += 1;
    Bytes corrupt = compress(bytesOf(TextModel));
    corrupt[30] ^= 0xff;
    Bytes truncated = compress(bytesOf(TextModel));
    // The last block's stated length now runs past the end of the file.
    truncated.resize(truncated.size() - 5);
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "Frame {";

    // In the case of the binary name past the end, integer() writes its own token first, so the
    // length is read from the bytes 03 00 e8 03, which is 65536003, with two bytes left.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"short header", bytesOf("xof 0303txt")},
        {"bad magic", bytesOf("xog 0303txt 0032 Frame {}")},
        {"bad version", bytesOf("xof 0201txt 0032 Frame {}")},
        {"bad format", bytesOf("xof 0303abc 0032 Frame {}")},
        {"bad float size", bytesOf("xof 0303txt 0016 Frame {}")},
        {"unterminated object", text(" Frame A { 1; 2;")},
        {"unterminated string", text(" Frame A { \"abc; }")},
        {"unterminated template", text(" template T { <1> DWORD a;")},
        {"number at top level", text(" 12; Frame A {}")},
        {"name without brace", text(" Frame A B C {}")},
        {"word in data", text(" Frame A { 1.#QNAN; }")},
        {"bad reference", text(" Frame A { { 1 } }")},
        {"nested too deeply", text(deep)},
        {"binary list past the end", hugeList},
        {"binary unknown token", BinaryX().token(99).bytes()},
        {"binary name past the end", BinaryX().token(1).integer(1000).bytes()},
        {"compressed block without CK", noSignature},
        {"compressed stated size wrong", wrongTotal},
        {"compressed block corrupt", corrupt},
        {"compressed block truncated", truncated},
    };
    // Only the presence of a reason is required, so its wording may change freely.
    for (const auto& c : cases) {
        auto r = parse(c.file);
        EXPECT_FALSE(r.document) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

// Sample files of Debian's assimp-testmodels package, read in place.
class XFileSamples : public ::testing::Test {
protected:
    static constexpr const char* Dir = "/usr/share/assimp/models/";
    // One probe file stands for the whole package. Skipping in SetUp keeps the test body from
    // running.
    void SetUp() override {
        if (!std::filesystem::exists(std::string(Dir) + "X/test_cube_text.x"))
            GTEST_SKIP() << "assimp-testmodels not installed";
    }
    // A file that cannot be opened yields no bytes and reaches the parser as empty input, which
    // comes back as an error.
    static XParseResult read(const std::string& name) {
        std::ifstream f(std::string(Dir) + name, std::ios::binary);
        Bytes b((std::istreambuf_iterator<char>(f)), {});
        return parseXFile(b);
    }
};

TEST_F(XFileSamples, CubeReadsAlikeInTextBinaryAndCompressedForm) {
    // The text file was written with six decimals, the binary ones hold the exact singles.
    const std::string text = describe(read("X/test_cube_text.x"), 5);
    // Without this, three files failing with the same message would compare as equal.
    ASSERT_EQ(text.find("error"), std::string::npos) << text;
    EXPECT_EQ(describe(read("X/test_cube_binary.x"), 5), text);
    EXPECT_EQ(describe(read("X/test_cube_compressed.x"), 5), text);
}

TEST_F(XFileSamples, OthersReadOrFail) {
    // The second read runs only when the check fails, to fetch the reason for the message.
    for (const char* ok : {"X/fromtruespace_bin32.x", "X/BCN_Epileptic.X", "X/Testwuson.X",
                           "X/anim_test.x", "X/kwxport_test_cubewithvcolors.x", "X/test.x"})
        EXPECT_TRUE(read(ok).document) << ok << ": " << read(ok).error;
    // A damaged compressed file and an empty one.
    for (const char* bad : {"X/OV_GetNextToken", "invalid/empty.x"})
        EXPECT_FALSE(read(bad).document) << bad;
}
