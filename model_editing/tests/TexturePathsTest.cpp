/*
 * Checks the two tools that rewrite texture names in a model, without a window. Each table row
 * gives the names before and after: a model is built with one object per name, the tool changes it
 * in place, and the names are read back in object order.
 */
#include "ModelFixtures.h"

#include "model_editing/core/TexturePaths.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

Names textures(const TDX11File& m) {
    Names out;
    for (const TDX11Object& o : m.Objects)
        out.push_back(o.Material.TextureName);
    return out;
}

std::unique_ptr<TDX11File> texturedModel(const Names& names) {
    // The loop below indexes Objects by name position, so the model needs at least as many objects
    // as names.
    auto m = TriangleModel({Names(names.size(), "o")});
    for (std::size_t i = 0; i < names.size(); ++i)
        m->Objects[i].Material.TextureName = names[i];
    return m;
}

TEST(TexturePaths, ReplaceOrPutInFront) {
    // This name has 9 + 110 + 4 = 123 characters; the longer folder makes it 131, so the cut to
    // 128 drops "dds" and keeps the dot.
    const std::string longName = "Textures\\" + std::string(110, 'a') + ".dds";
    const struct {
        const char* name;
        std::string replace, with;
        Names before, after;
    } cases[] = {
        {"the match ignores case, the replacement is written as typed",
         "textures",
         "tex",
         {"Planes\\Textures\\a.dds", "TEXTURES\\textures.dds"},
         {"Planes\\tex\\a.dds", "tex\\tex.dds"}},
        {"empty Replace puts the folder in front of non-empty names",
         "",
         "Planes\\ASK21\\",
         {"wing.dds", "", "T_x.dds"},
         {"Planes\\ASK21\\wing.dds", "", "Planes\\ASK21\\T_x.dds"}},
        {"cut to 128 characters",
         "Textures",
         "LongerFolderName",
         {longName},
         {("LongerFolderName\\" + std::string(110, 'a') + ".dds").substr(0, 128)}},
        {"nothing found", "xyz", "abc", {"a.dds"}, {"a.dds"}},
    };
    for (const auto& c : cases) {
        auto m = texturedModel(c.before);
        ReplaceTexturePaths(*m, c.replace, c.with);
        // Comparing whole lists also catches changes to names that should stay, such as empty
        // ones.
        EXPECT_EQ(textures(*m), c.after) << c.name;
    }
}

// The prefix picks the folder in either case: P_ gives the model's own folder, T_ the shared
// textures one.
TEST(TexturePaths, AutoAddTakesTheFolderOfTheModelsPath) {
    const struct {
        std::string model;
        Names before, after;
    } cases[] = {
        {"D:\\Sim\\Planes\\ASK21\\ASK21.c3d",
         {"p_wing.dds", "T_x.dds", "wood.dds", "", "P_", "t_Y.dds"},
         {"planes\\ASK21\\wing.dds", "planes\\textures\\x.dds", "wood.dds", "", "planes\\ASK21\\",
          "planes\\textures\\Y.dds"}},
        {"/home/me/Tarvik/Planes/Ka 6.v2/Ka6.obj", {"p_seat.dds"}, {"planes\\Ka 6.v2\\seat.dds"}},
        {"Lonely.c3d", {"P_a.dds"}, {"planes\\\\a.dds"}},
    };
    for (const auto& c : cases) {
        auto m = texturedModel(c.before);
        AutoAddTexturePaths(*m, c.model);
        EXPECT_EQ(textures(*m), c.after) << c.model;
    }
}

} // namespace
