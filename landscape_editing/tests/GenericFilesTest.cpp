/*
 * Checks the generic airport models in the source tree in two ways. The first test parses each .x
 * file and walks the number list of its mesh, so that a bad count or index shows up; the second
 * loads the same models with the engine's TDX11File and expects face indices from each.
 */
#include "RecordBuilders.h"
#include "engine/DX11File.h"
#include "platform/xfile/XFile.h"

#include <gtest/gtest.h>

namespace {

// The generic airport models that "Use generic files" copies: each a frame holding one mesh
// whose face indices stay inside its vertex list.
TEST(GenericFiles, AirportModelsAreMeshes) {
    for (const char* name : {"GenericG", "GenericGa", "GenericO", "GenericS", "GenericSa"}) {
        const Bytes bytes = ReadFile(std::string(TARVIK_SOURCE_DIR) +
                                     "/landscape_editing/GenericFiles/Airport/" + name + ".x");
        const platform::XParseResult parsed = platform::parseXFile(bytes);
        ASSERT_TRUE(parsed.document) << name << ": " << parsed.error;
        const platform::XObject* mesh = nullptr;
        for (const auto& top : parsed.document->objects)
            if (top->type == "Frame")
                for (const auto& child : top->children)
                    if (child.get() && child.get()->type == "Mesh")
                        mesh = child.get();
        ASSERT_TRUE(mesh) << name;
        const std::vector<double>& n = mesh->numbers;
        ASSERT_FALSE(n.empty());
        const std::size_t vertices = std::size_t(n[0]);
        // The list holds the vertex count, three coordinates per vertex, then the face count: with
        // 8 vertices that stands at 1 + 3 * 8 = 25.
        std::size_t at = 1 + 3 * vertices;
        ASSERT_LT(at, n.size()) << name;
        const std::size_t faces = std::size_t(n[at++]);
        EXPECT_GT(faces, 0u) << name;
        for (std::size_t f = 0; f < faces; ++f) {
            // A face takes four numbers, the corner count 3 and three indices from 0 to vertices -
            // 1; at() throws if the list ends early.
            ASSERT_EQ(n.at(at), 3) << name;
            for (int k = 1; k <= 3; ++k)
                EXPECT_LT(n.at(at + k), double(vertices)) << name;
            at += 4;
        }
    }
}

TEST(GenericFiles, AirportModelsConvert) {
    for (const char* name : {"GenericG", "GenericGa", "GenericO", "GenericS", "GenericSa"}) {
        TDX11File model(true);
        // ForceConvert: the .x is read and no .c3d is written into the source tree.
        ASSERT_TRUE(model.LoadModel(std::string(TARVIK_SOURCE_DIR) +
                                        "/landscape_editing/GenericFiles/Airport/" + name,
                                    true, false, 0))
            << name;
        EXPECT_FALSE(model.Indices.empty()) << name;
    }
}

} // namespace
