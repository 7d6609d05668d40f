/*
 * Checks how TD3DFile turns .x and .cx text into a tree of frames and meshes. The tests compose
 * the text from fixture meshes and materials or write it out by hand, load it from memory, and
 * look at the nodes, vertices, indices and materials that result. Failures come in two forms:
 * unreadable input gives a return code, while a mesh with impossible contents raises
 * TD3DFileError. The reader owns the tree, so it has to outlive the node references the helpers
 * hand out.
 */
#include "engine/D3DFile.h"
#include "engine/tests/XFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

using namespace xfixture;

namespace {

// Reads a text .x image; the name only matters for .cx and messages.
TD3DFile load(const std::string& Body, const std::string& Name = "model.x") {
    TD3DFile Reader;
    const std::string Image = file(Body);
    const int Rc =
        Reader.LoadXData({reinterpret_cast<const std::uint8_t*>(Image.data()), Image.size()}, Name);
    // This check does not stop the test, so after a failed load the reader is still returned and
    // the caller may find no Root in it.
    EXPECT_EQ(Rc, D3DFileOK) << Reader.LastError;
    return Reader;
}

// Follows first children only and never looks at siblings, so the wanted mesh must lie on that
// chain. The reference points into the tree of Reader, which is why callers keep the loaded file
// in a named variable instead of passing a temporary.
const TD3DFileObject& firstMesh(const TD3DFile& Reader) {
    const TD3DFileObject* N = Reader.Root->FirstChild.get();
    while (N && !N->IsMesh)
        N = N->FirstChild.get();
    if (!N)
        throw std::runtime_error("no mesh");
    return *N;
}

// Lists direct children in sibling order and does not go down into grandchildren.
std::vector<std::string> childNames(const TD3DFileObject& Node) {
    std::vector<std::string> Names;
    for (auto* C = Node.FirstChild.get(); C; C = C->NextSibling.get())
        Names.push_back(C->Name);
    return Names;
}

TVector3 normal(const TModelVertex& V) {
    return {V.nx, V.ny, V.nz};
}

} // namespace

TEST(D3DFile, FramesAndMeshesFormTheTreeUnderTheRoot) {
    Mesh A, B;
    A.Name = "HullMesh";
    B.Name = "TopMesh";
    const TD3DFile R =
        load("template Dummy { <1-2-3-4-5> DWORD d; }\n"
             "AnimTicksPerSecond { 24; }\n"
             "Frame Hull {\n FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n" +
             text(A) + "Frame Inner { }\n}\n" + text(B));
    ASSERT_TRUE(R.Root);
    EXPECT_EQ(R.Root->Name, "D3DFile_Root");
    // The template and the AnimTicksPerSecond block leave no node behind, so the root holds just
    // the frame and the mesh that stands outside it.
    EXPECT_EQ(childNames(*R.Root), (std::vector<std::string>{"Hull", "TopMesh"}));
    const TD3DFileObject& Hull = *R.Root->FirstChild;
    EXPECT_FALSE(Hull.IsMesh);
    EXPECT_EQ(childNames(Hull), (std::vector<std::string>{"HullMesh", "Inner"}));
    EXPECT_TRUE(Hull.FirstChild->IsMesh);
    EXPECT_EQ(Hull.FirstChild->VertexCount, 3);
    EXPECT_EQ(Hull.FirstChild->IndexCount, 3);
}

TEST(D3DFile, FacesBecomeFansAndShortFacesAreSkipped) {
    struct Case {
        const char* What;
        std::vector<std::vector<int>> Faces;
        std::vector<std::uint32_t> Indices;
    } Cases[] = {
        {"triangle", {{0, 1, 2}}, {0, 1, 2}},
        {"quad", {{0, 1, 2, 3}}, {0, 1, 2, 0, 2, 3}},
        {"pentagon", {{4, 0, 1, 2, 3}}, {4, 0, 1, 4, 1, 2, 4, 2, 3}},
        {"point and edge skipped", {{0}, {1, 2}, {3, 2, 1}, {}}, {3, 2, 1}},
    };
    for (const Case& C : Cases) {
        Mesh M;
        M.Positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 0, 0}};
        M.Faces = C.Faces;
        const TD3DFile R = load(text(M));
        const TD3DFileObject& Node = firstMesh(R);
        EXPECT_EQ(Node.Indices, C.Indices) << C.What;
        // With no material list, the single default material has to cover the whole index list.
        EXPECT_EQ(Node.IndexCount, int(C.Indices.size())) << C.What;
        EXPECT_EQ(Node.Materials.at(0).IndexCount, int(C.Indices.size())) << C.What;
    }
}

TEST(D3DFile, MeshWithoutTrianglesRaisesTheIndexCountError) {
    Mesh M;
    M.Name = "Flat";
    // An edge and a point give no triangle, so the mesh ends up with no indices at all, which is
    // an error and not an empty mesh.
    M.Faces = {{0, 1}, {2}};
    const std::string Image = file(text(M));
    TD3DFile Reader;
    try {
        Reader.LoadXData({reinterpret_cast<const std::uint8_t*>(Image.data()), Image.size()},
                         "dir/plane.x");
        FAIL() << "no error raised";
    } catch (const TD3DFileError& E) {
        // The quotation marks are part of the message, and the file name appears with its folder
        // just as it was passed in.
        EXPECT_STREQ(E.what(), "\"Indices count = 0. File: dir/plane.x. Object: Flat\"");
    }
    // The exception must not leave a half-built tree in the reader.
    EXPECT_FALSE(Reader.Root);
}

TEST(D3DFile, TrianglesAreGroupedByMaterialAndEveryMaterialIsKept) {
    Mesh M;
    M.Positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    M.Faces = {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}};
    // Face 1 uses material 0, faces 0 and 2 material 1; a third material is used by no face.
    M.Children = "MeshMaterialList { 3; 3; 1, 0, 1;;\n" + material(1, 0, 0, 1, "red.tga") +
                 "{ Green }\n" + material(0, 0, 1, 0.5f) + "}\n";
    // Green is defined at the top level ahead of the mesh, and the list inside the mesh refers to
    // it by name. It adds no node to the tree, or firstMesh would not reach the mesh.
    const TD3DFile R = load(material(0, 1, 0, 1, "", "Green") + text(M));
    const TD3DFileObject& Node = firstMesh(R);
    // Material 0 comes first, so face 1 (0,2,3) moves to the front. Faces 0 and 2 follow for
    // material 1 in their file order, giving index counts of 3, 6 and 0.
    EXPECT_EQ(Node.Indices, (std::vector<std::uint32_t>{0, 2, 3, 0, 1, 2, 1, 2, 3}));
    ASSERT_EQ(Node.Materials.size(), 3u);
    EXPECT_EQ(Node.Materials[0].IndexCount, 3);
    EXPECT_EQ(Node.Materials[1].IndexCount, 6);
    EXPECT_EQ(Node.Materials[2].IndexCount, 0);
    EXPECT_EQ(Node.Materials[0].TextureName, "red.tga");
    EXPECT_EQ(Node.Materials[1].Material.Diffuse[1], 1.0f) << "referenced material";
    EXPECT_EQ(Node.Materials[2].Material.Diffuse[3], 0.5f);
    const TD3DMaterial& Red = Node.Materials[0].Material;
    EXPECT_EQ(Red.Ambient[0], 1.0f);
    // The call to material() passes only a color and a texture name, so the power, specular and
    // emissive values checked here are the ones that helper writes. A change there has to be
    // matched here.
    EXPECT_EQ(Red.Power, 5.0f);
    EXPECT_EQ(Red.Specular[2], 0.3f);
    EXPECT_EQ(Red.Emissive[0], 0.4f);
}

// In these cases the faces keep their file order and material 0 takes all six indices. The 7 in
// the first list is harmless because there is just one material; with two materials an index past
// the end is an error, as the table of broken files further down shows.
TEST(D3DFile, MaterialListsThatDoNotSplitFacesGiveMaterialZero) {
    const char* Lists[] = {
        "MeshMaterialList { 1; 2; 0, 7;; }\n", // one material: indices are not looked at
        "MeshMaterialList { 2; 1; 1;; }\n",    // fewer indices than faces
        "MeshMaterialList { 2; 2; 0, 0;; }\n", // every face on material 0
    };
    for (const char* List : Lists) {
        Mesh M;
        M.Positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        M.Faces = {{0, 1, 2}, {0, 2, 3}};
        M.Children = List;
        const TD3DFile RNode = load(text(M));
        const TD3DFileObject& Node = firstMesh(RNode);
        EXPECT_EQ(Node.Indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3})) << List;
        EXPECT_EQ(Node.Materials.at(0).IndexCount, 6) << List;
    }
}

TEST(D3DFile, NewNodesHaveOneWhiteMaterialAndLongTextureNamesAreCut) {
    const TD3DFileObject Fresh("x");
    ASSERT_EQ(Fresh.Materials.size(), 1u);
    EXPECT_EQ(Fresh.Materials[0].Material.Diffuse[0], 1.0f);
    EXPECT_EQ(Fresh.Materials[0].Material.Ambient[3], 1.0f);
    EXPECT_TRUE(Fresh.Materials[0].TextureName.empty());

    Mesh M;
    const std::string Long(100, 't');
    M.Children = "MeshMaterialList { 1; 1; 0;;\n" + material(1, 1, 1, 1, Long) + "}\n";
    const TD3DFile RNode = load(text(M));
    const TD3DFileObject& Node = firstMesh(RNode);
    // Texture names stop at 80 characters, unlike frame and mesh names, which are kept whole.
    EXPECT_EQ(Node.Materials[0].TextureName, Long.substr(0, 80));
}

TEST(D3DFile, NormalsComeFromTheFileWhenTheyFitTheFaces) {
    Mesh M;
    M.Positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    M.Faces = {{0, 1, 2}, {0, 2, 3}};
    // Vertex 0 and 2 are used by both faces and keep the second face's normals.
    M.Children = "MeshNormals { 4; 1;0;0;, 0;1;0;, 0;0;1;, 0;0;-1;;\n"
                 " 2; 3;0,0,0;, 3;1,2,3;; }\n";
    const TD3DFile RNode = load(text(M));
    const TD3DFileObject& Node = firstMesh(RNode);
    // The first face gives vertex 0 normal 0, which is (1,0,0). The second face then gives it
    // normal 1, and the later write stays: (0,1,0).
    EXPECT_EQ(normal(Node.Vertices[0]), (TVector3{0, 1, 0}));
    EXPECT_EQ(normal(Node.Vertices[1]), (TVector3{1, 0, 0}));
    EXPECT_EQ(normal(Node.Vertices[2]), (TVector3{0, 0, 1}));
    EXPECT_EQ(normal(Node.Vertices[3]), (TVector3{0, 0, -1}));

    // The walk stops at the first face whose corner count differs.
    M.Children = "MeshNormals { 2; 1;0;0;, 0;1;0;;\n 2; 3;0,0,0;, 4;1,1,1,1;; }\n";
    const TD3DFile RPartial = load(text(M));
    const TD3DFileObject& Partial = firstMesh(RPartial);
    EXPECT_EQ(normal(Partial.Vertices[2]), (TVector3{1, 0, 0}));
    // Vertex 3 belongs only to the second face, where four normals meet three corners. It stays at
    // zero, so normals are not computed to fill the gap once the file's normals are in use.
    EXPECT_EQ(normal(Partial.Vertices[3]), (TVector3{0, 0, 0}));
}

// Computed normals follow the winding: the edges (0,1,0) and (0,0,1) have the cross product
// (1,0,0). Vertices that get no usable direction from a triangle fall back to (0,0,1), so no
// zero-length normal is left. In the second case the block announces five faces against the mesh's
// two and is dropped without an error, although it holds data for one face only.
TEST(D3DFile, NormalsAreComputedWithoutUsableMeshNormals) {
    const char* Children[] = {
        "",
        "MeshNormals { 1; 1;0;0;; 5; 3;0,0,0;; }\n", // face count does not match: ignored
    };
    for (const char* C : Children) {
        Mesh M;
        // A triangle facing +x, a degenerate one and an unused vertex.
        M.Positions = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}, {7, 7, 7}};
        M.Faces = {{0, 1, 2}, {4, 4, 4}};
        M.Children = C;
        const TD3DFile RNode = load(text(M));
        const TD3DFileObject& Node = firstMesh(RNode);
        for (int K = 0; K < 3; ++K) {
            EXPECT_NEAR(Node.Vertices[K].nx, 1.0f, 1e-6) << C;
            EXPECT_NEAR(Node.Vertices[K].nz, 0.0f, 1e-6) << C;
        }
        EXPECT_EQ(normal(Node.Vertices[3]), (TVector3{0, 0, 1})) << "unused vertex";
        EXPECT_EQ(normal(Node.Vertices[4]), (TVector3{0, 0, 1})) << "degenerate triangle";
    }
}

TEST(D3DFile, TextureCoordinatesAreTakenOnlyForEveryVertex) {
    Mesh M;
    M.Children = "MeshTextureCoords { 3; 0.25;0.5;, 1;0;, 0;1;; }\n";
    const TD3DFile RNode = load(text(M));
    const TD3DFileObject& Node = firstMesh(RNode);
    EXPECT_EQ(Node.Vertices[0].u, 0.25f);
    EXPECT_EQ(Node.Vertices[0].v, 0.5f);
    EXPECT_EQ(Node.Vertices[2].v, 1.0f);

    // Two pairs for three vertices do not match, so the block is ignored as a whole and even
    // vertex 0 keeps u = 0.
    M.Children = "MeshTextureCoords { 2; 0.25;0.5;, 1;0;; }\n";
    const TD3DFile RIgnored = load(text(M));
    const TD3DFileObject& Ignored = firstMesh(RIgnored);
    EXPECT_EQ(Ignored.Vertices[0].u, 0.0f);
}

// Each row breaks one number in an otherwise small mesh and names a part of the message it must
// cause. Counts that cannot fit are told apart from data that runs out: nine vertices need 27
// numbers where only 14 follow, so the count itself is refused, while two announced faces with
// data for one fail during reading.
TEST(D3DFile, CountsAndIndicesOutsideTheDataFailWithAClearError) {
    struct Case {
        const char* What;
        std::string Mesh;
        const char* Message;
    } Cases[] = {
        {"face index", "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }",
         "Face index out of range"},
        {"negative index", "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,-1,2;; }", "Face index"},
        {"vertex count", "Mesh M { 9; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", "Count larger"},
        {"face data short", "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;; }", "ends early"},
        {"corner count", "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 900;0,1,2;; }", "Count larger"},
        {"fractional count", "Mesh M { 2.5; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", "Bad count"},
        {"normal index",
         "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } "
         "}",
         "Normal index out of range"},
        {"normal count",
         "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 5; 0;0;1;; 1; 3;0,0,0;; } "
         "}",
         "Count larger"},
        {"material index",
         "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,1;; MeshMaterialList { 2; 2; "
         "0,2;; } }",
         "Material index out of range"},
        {"no materials",
         "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,1;; MeshMaterialList { 0; 2; "
         "0,0;; } }",
         "Material index out of range"},
        {"material data short",
         "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; Material { "
         "1;1;1;1;; } } }",
         "ends early"},
        {"texture coordinate count",
         "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshTextureCoords { 3; 0;0;, 1;1;; } }",
         "Count larger"},
    };
    for (const Case& C : Cases) {
        const std::string Image = file(C.Mesh);
        TD3DFile Reader;
        try {
            Reader.LoadXData({reinterpret_cast<const std::uint8_t*>(Image.data()), Image.size()},
                             "bad.x");
            // ADD_FAILURE records the problem and lets the loop go on to the remaining rows, where
            // FAIL would leave the test.
            ADD_FAILURE() << C.What << ": no error";
        } catch (const TD3DFileError& E) {
            const std::string Message = E.what();
            EXPECT_NE(Message.find(C.Message), std::string::npos) << C.What << ": " << Message;
            // The object name is part of the message too, which is why the meshes in the table are
            // all called M.
            EXPECT_NE(Message.find("File: bad.x. Object: M"), std::string::npos) << Message;
        }
    }
}

TEST(D3DFile, LongNamesAreKeptWhole) {
    const std::string Frame(200, 'F'), MeshName(150, 'm');
    Mesh M;
    M.Name = MeshName;
    const TD3DFile R = load("Frame " + Frame + " {\n" + text(M) + "}\n");
    ASSERT_TRUE(R.Root->FirstChild);
    EXPECT_EQ(R.Root->FirstChild->Name, Frame);
    EXPECT_EQ(firstMesh(R).Name, MeshName);
}

TEST(D3DFile, FrameWithAnUnreadableMatrixIsLeftOut) {
    Mesh M;
    // The matrix has three numbers instead of sixteen. The load still succeeds, but the frame goes
    // together with the mesh inside it, and reading carries on with the next frame.
    const TD3DFile R =
        load("Frame Bad { FrameTransformMatrix { 1,0,0;; }\n" + text(M) +
             "}\nFrame Good { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }\n");
    EXPECT_EQ(childNames(*R.Root), std::vector<std::string>{"Good"});
}

// Guards against 16-bit indices, where 69998 would wrap to 4462. Vertices 0 and 69998 share a
// position, so the triangle has no area and must still be kept.
TEST(D3DFile, IndicesAbove65535AreKept) {
    Mesh M;
    M.Positions.assign(70000, TVector3{1, 2, 3});
    M.Positions[69999] = {0, 1, 0};
    M.Faces = {{0, 69998, 69999}};
    const TD3DFile RNode = load(text(M));
    const TD3DFileObject& Node = firstMesh(RNode);
    EXPECT_EQ(Node.Indices, (std::vector<std::uint32_t>{0, 69998, 69999}));
}

TEST(D3DFile, UnreadableFilesGiveACodeAndNoTree) {
    TD3DFile Reader;
    EXPECT_EQ(Reader.LoadXFile("/nonexistent/model.x"), D3DFileErrorOpen);
    EXPECT_FALSE(Reader.Root);
    // The text breaks off inside the mesh, so it cannot be parsed. That is reported through the
    // return code and LastError, not by an exception.
    const std::string Broken = "xof 0303txt 0032 Frame A { Mesh B { 1; ";
    EXPECT_EQ(
        Reader.LoadXData({reinterpret_cast<const std::uint8_t*>(Broken.data()), Broken.size()},
                         "broken.x"),
        D3DFileErrorParse);
    EXPECT_FALSE(Reader.Root);
    EXPECT_FALSE(Reader.LastError.empty());
}

TEST(D3DFile, CxFilesHoldCodedNumbers) {
    Mesh M;
    M.Positions = {{0.5f, -2, 3}, {100, 0, 1e-3f}, {0, 0, -7}};
    M.Coded = true;
    // Coded covers the mesh's own numbers, so the texture coordinates in this hand-written block
    // have to be coded one by one. Only vertex 0 is checked, so the plain zeros after it do not
    // matter.
    M.Children = "MeshTextureCoords { 3; " + number(0.25f, true) + ";" + number(0.75f, true) +
                 ";, 0;0;, 0;0;; }\n";
    // The extension alone decides whether numbers are decoded, and its case must not matter.
    for (const char* Name : {"plane.cx", "PLANE.CX"}) {
        const TD3DFile RNode = load(text(M), Name);
        const TD3DFileObject& Node = firstMesh(RNode);
        EXPECT_EQ(Node.Vertices[0].x, 0.5f) << Name;
        EXPECT_EQ(Node.Vertices[0].y, -2.0f) << Name;
        EXPECT_EQ(Node.Vertices[1].z, 1e-3f) << Name;
        EXPECT_EQ(Node.Vertices[0].u, 0.25f) << Name;
        EXPECT_EQ(Node.Vertices[0].v, 0.75f) << Name;
    }
    // The same text read as .x is taken as it stands.
    const TD3DFile AsX = load(text(M), "plane.x");
    EXPECT_NE(firstMesh(AsX).Vertices[0].x, 0.5f);
}

TEST(D3DFile, CodedNumbersRoundTripAndStayFinite) {
    // The fixed seed makes a failure repeatable. Random bit patterns also reach infinities, NaNs
    // and very small values that ordinary numbers would miss.
    std::mt19937 Random(7);
    for (int K = 0; K < 200000; ++K) {
        const float V = std::bit_cast<float>(std::uint32_t(Random()));
        const float X = DecodeCodedNumber(false, V);
        // Bits are compared instead of floats because a NaN is not equal to itself, and 0 and -0
        // compare equal. With false as the first argument the value must pass through unchanged.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(X), std::bit_cast<std::uint32_t>(V));
        const float C = EncodeCodedNumber(true, V);
        ASSERT_EQ(std::isfinite(C), std::isfinite(V)) << V;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(DecodeCodedNumber(true, C)),
                  std::bit_cast<std::uint32_t>(V));
    }
    // Without this check, a coding that changes nothing would pass the whole loop.
    EXPECT_NE(EncodeCodedNumber(true, 1.0f), 1.0f);
}

// Nodes own the next sibling through a smart pointer, so plain destruction would nest one call per
// sibling, 150000 deep here.
TEST(D3DFile, LongSiblingChainsAreFreedWithoutDeepRecursion) {
    auto Root = std::make_unique<TD3DFileObject>("root");
    for (int K = 0; K < 150000; ++K)
        Root->AddChild(std::make_unique<TD3DFileObject>("n"));
    int Count = 0;
    for (auto* C = Root->FirstChild.get(); C; C = C->NextSibling.get())
        ++Count;
    EXPECT_EQ(Count, 150000);
    // This is the real check: if freeing recursed along the chain, the stack would overflow and
    // end the test program.
    Root.reset();
}
