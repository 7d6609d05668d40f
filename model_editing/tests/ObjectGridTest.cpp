/*
 * Checks how model objects are shown as grid rows and how edited cell text is written back to
 * them. GridRows turns a model into text cells, ApplyGridCell writes one cell to one object, and
 * ApplyGridCellByTexture can also carry the value to other objects with the same texture name. The
 * write tests are tables of cases: a new model is built for every case, one cell is applied, then
 * the returned TGridWrite and the model itself are compared. Names and texture names appear in
 * both Windows-1252 and UTF-8 bytes, because the grid shows UTF-8 while an object keeps the
 * encoding it came with.
 */
#include "ModelFixtures.h"

#include "model_editing/core/ObjectGrid.h"

#include <gtest/gtest.h>

namespace {

using Row = std::array<std::string, GridColumnCount>;

// Two groups of two objects, so indices 0 and 1 lie in group 0 and indices 2 and 3 in group 1.
// Tests refer to the objects by these indices, so adding or reordering names here shifts their
// expectations.
std::unique_ptr<TDX11File> gridModel() {
    // The last name as a UTF-8 OBJ file holds it.
    auto m = TriangleModel({{"Hull", "Wing"}, {"Far", "Fl\xC3\xBCgel"}});
    // The three colour components differ, so swapped columns would show. 0.125 needs three
    // decimals, which makes the cell text differ from the stored value.
    m->Objects[0].Material = {"Textures\\hull.dds", {1, 0.5f, 0.25f, 1}, 0.125f, 20, 0.3f};
    m->Objects[1].Material = {"Textures\\hull.dds", {0.3f, 0.3f, 0.3f, 1}, 0, 0, 0};
    m->Objects[2].Material = {"Caf\xE9.dds", {0.3f, 0.3f, 0.3f, 1}, 0, 0, 0};
    // A lone 0xE9 at the end of a string is not valid UTF-8, so these bytes can be told apart from
    // the UTF-8 name of object 3.
    m->Objects[2].Name = "Caf\xE9";                                // Windows-1252 e acute
    m->Objects[3].Material.TextureName = "Stoffbez\xC3\xBCge.dds"; // from a UTF-8 .mtl
    return m;
}

TEST(ObjectGrid, RowsShowTheObjectsWithTwoDecimals) {
    // The temporary model lives until the end of this statement, so the rows must own their text,
    // as std::string cells do.
    const auto rows = GridRows(*gridModel());
    ASSERT_EQ(rows.size(), 4u);
    // 0.125 is exact in binary and lies halfway between 0.12 and 0.13. The grid rounds it up,
    // where rounding half to even would give 0.12.
    EXPECT_EQ(rows[0], (Row{"Hull", "3", "0", "Textures\\hull.dds", "0.13", "20.00", "0.30", "1.00",
                            "0.50", "0.25", "1.00"}));
    // Byte E9 is U+00E9, which UTF-8 writes as the two bytes C3 A9.
    EXPECT_EQ(rows[2][GridName], "Caf\xC3\xA9") << "Windows-1252 shown as UTF-8";
    EXPECT_EQ(rows[3][GridName], "Fl\xC3\xBCgel") << "UTF-8 shown as it is";
    EXPECT_EQ(rows[2][GridTexture], "Caf\xC3\xA9.dds") << "Windows-1252 shown as UTF-8";
    EXPECT_EQ(rows[3][GridTexture], "Stoffbez\xC3\xBCge.dds") << "UTF-8 shown as it is";
    // Groups count from 0, and object 2 is the first object of the second one.
    EXPECT_EQ(rows[2][GridLOD], "1");
    std::vector<std::string> headers;
    // The header order has to match the cell order compared in rows[0] above, since both follow
    // the column index.
    for (const auto& c : GridColumns)
        headers.push_back(c.Header);
    EXPECT_EQ(headers, (std::vector<std::string>{"Name", "Vertex", "LOD", "Texture", "Spec",
                                                 "Shiny", "Env", "Red", "Green", "Blue", "Alpha"}));
}

TEST(ObjectGrid, EditedCellsAreWrittenBack) {
    // 140 characters, 12 more than the 128 that the name case expects to be kept.
    const std::string longName(140, 'n');
    // The numeric limits follow from a 32-bit float, whose largest value is about 3.4028e38:
    // 3.4e38 is written, while 1e39 and -3.5e38 are refused. 1e400 does not even fit a double and
    // must be refused as well, not stored as infinity.
    const struct {
        const char* name;
        int index, column;
        std::string text;
        // Unchanged covers text equal to what the cell shows, a count column and an index past the
        // end. Invalid means the text was refused and the old value stays.
        TGridWrite result;
        // Looks at the model after the write, so a correct return value with a wrong or missing
        // change still fails.
        std::function<bool(const TDX11File&)> holds;
    } cases[] = {
        {"visiting a cell changes nothing", 0, GridSpec, "0.13", TGridWrite::Unchanged,
         [](const TDX11File& m) { return m.Objects[0].Material.SpecularStrength == 0.125f; }},
        {"an edited number", 0, GridSpec, "0.5", TGridWrite::Written,
         [](const TDX11File& m) { return m.Objects[0].Material.SpecularStrength == 0.5f; }},
        {"a decimal comma is no number", 0, GridSpec, "0,5", TGridWrite::Invalid,
         [](const TDX11File& m) { return m.Objects[0].Material.SpecularStrength == 0.125f; }},
        {"an empty number", 1, GridRed, "", TGridWrite::Invalid,
         [](const TDX11File& m) { return m.Objects[1].Material.Color.R == 0.3f; }},
        {"beyond the Single range", 0, GridShiny, "1e39", TGridWrite::Invalid,
         [](const TDX11File& m) { return m.Objects[0].Material.SpecularShininess == 20; }},
        {"below the Single range", 1, GridAlpha, "-3.5e38", TGridWrite::Invalid,
         [](const TDX11File& m) { return m.Objects[1].Material.Color.A == 1; }},
        {"beyond the double range", 1, GridRed, "1e400", TGridWrite::Invalid,
         [](const TDX11File& m) { return m.Objects[1].Material.Color.R == 0.3f; }},
        {"the largest Single", 1, GridGreen, "3.4e38", TGridWrite::Written,
         [](const TDX11File& m) { return m.Objects[1].Material.Color.G == 3.4e38f; }},
        {"each colour column", 1, GridBlue, "0.75", TGridWrite::Written,
         [](const TDX11File& m) { return m.Objects[1].Material.Color.B == 0.75f; }},
        {"a long name is cut", 0, GridName, longName, TGridWrite::Written,
         [](const TDX11File& m) { return m.Objects[0].Name == std::string(128, 'n'); }},
        {"a name is stored as Windows-1252", 1, GridName, "Ail\xC3\xA9ron", TGridWrite::Written,
         [](const TDX11File& m) { return m.Objects[1].Name == "Ail\xE9ron"; }},
        {"a UTF-8 name stays UTF-8", 3, GridName, "Fl\xC3\xBCgel 2", TGridWrite::Written,
         [](const TDX11File& m) { return m.Objects[3].Name == "Fl\xC3\xBCgel 2"; }},
        {"a UTF-8 name visited", 3, GridName, "Fl\xC3\xBCgel", TGridWrite::Unchanged,
         [](const TDX11File& m) { return m.Objects[3].Name == "Fl\xC3\xBCgel"; }},
        {"a texture name", 1, GridTexture, "T_wing.dds", TGridWrite::Written,
         [](const TDX11File& m) { return m.Objects[1].Material.TextureName == "T_wing.dds"; }},
        {"a texture name is stored as Windows-1252", 2, GridTexture, "Caf\xC3\xA9 2.dds",
         TGridWrite::Written,
         [](const TDX11File& m) { return m.Objects[2].Material.TextureName == "Caf\xE9 2.dds"; }},
        {"a UTF-8 texture name stays UTF-8", 3, GridTexture, "Stoffbez\xC3\xBCge 2.dds",
         TGridWrite::Written,
         [](const TDX11File& m) {
             // The u umlaut stays the two bytes C3 BC. Stored as Windows-1252 it would be the
             // single byte FC.
             return m.Objects[3].Material.TextureName == "Stoffbez\xC3\xBCge 2.dds";
         }},
        {"a UTF-8 texture name visited", 3, GridTexture, "Stoffbez\xC3\xBCge.dds",
         TGridWrite::Unchanged,
         [](const TDX11File& m) {
             // Visiting the cell must not convert the name either, although its text passes
             // through the grid's encoding and back.
             return m.Objects[3].Material.TextureName == "Stoffbez\xC3\xBCge.dds";
         }},
        {"counts are not written", 1, GridVertex, "99", TGridWrite::Unchanged,
         [](const TDX11File& m) { return m.Objects[1].VertexCount == 3; }},
        {"an object that is not there", 7, GridSpec, "1", TGridWrite::Unchanged,
         [](const TDX11File&) { return true; }},
    };
    for (const auto& c : cases) {
        // A new model for every case keeps one case's write from becoming the next one's starting
        // value.
        auto m = gridModel();
        EXPECT_EQ(ApplyGridCell(*m, c.index, c.column, c.text), c.result) << c.name;
        EXPECT_TRUE(c.holds(*m)) << c.name;
    }
}

TEST(ObjectGrid, AlphaBelowOneMakesTheObjectTransparentForGood) {
    auto m = gridModel();
    ASSERT_FALSE(m->HasTransparent);
    // An alpha below 1 sets two flags, one on the object and one on the model.
    EXPECT_EQ(ApplyGridCell(*m, 1, GridAlpha, "0.4"), TGridWrite::Written);
    EXPECT_TRUE(m->Objects[1].Transparent);
    EXPECT_TRUE(m->HasTransparent);
    // The number goes back to 1, but neither the write nor the value clears the object's flag.
    EXPECT_EQ(ApplyGridCell(*m, 1, GridAlpha, "1"), TGridWrite::Written);
    EXPECT_EQ(m->Objects[1].Material.Color.A, 1.0f);
    EXPECT_TRUE(m->Objects[1].Transparent) << "setting it back leaves it transparent";
    EXPECT_FALSE(m->Objects[0].Transparent);
}

// Enter copies the cell into the row's object; Shift+Enter also into every other object that
// uses the row's texture. A refused value reaches none of them.
TEST(ObjectGrid, EnterWritesTheCellToObjectsOfTheSameTexture) {
    // Objects 0, 1 and 3 share a texture name. Object 4 differs from them in the case of one
    // letter and must be left alone.
    const auto model = [] {
        auto m = TriangleModel({{"a", "b", "c", "d", "e"}});
        for (int i : {0, 1, 3})
            m->Objects[i].Material.TextureName = "shared.dds";
        m->Objects[2].Material.TextureName = "other.dds";
        m->Objects[4].Material.TextureName = "Shared.dds"; // the comparison is exact
        return m;
    };
    const struct {
        const char* name;
        bool shift;
        int row, column;
        std::string text;
        TGridWrite result;
        // Expected red of the five objects after the write. It starts at 1 everywhere, so an
        // object reached by the write shows as 0.5.
        std::vector<float> red;
        // Left empty where the case does not compare texture names.
        std::vector<std::string> textures;
    } cases[] = {
        {"Shift+Enter",
         true,
         1,
         GridRed,
         "0.50",
         TGridWrite::Written,
         {0.5f, 0.5f, 1, 0.5f, 1},
         {}},
        {"Enter", false, 1, GridRed, "0.50", TGridWrite::Written, {1, 0.5f, 1, 1, 1}, {}},
        {"Shift+Enter on a texture of its own",
         true,
         2,
         GridRed,
         "0.50",
         TGridWrite::Written,
         {1, 1, 0.5f, 1, 1},
         {}},
        {"a refused value with Shift",
         true,
         1,
         GridRed,
         "1e39",
         TGridWrite::Invalid,
         {1, 1, 1, 1, 1},
         {}},
        {"a refused value", false, 0, GridRed, "red", TGridWrite::Invalid, {1, 1, 1, 1, 1}, {}},
        {"the value the row shows",
         true,
         1,
         GridRed,
         "1.00",
         TGridWrite::Unchanged,
         {1, 1, 1, 1, 1},
         {}},
        {"a texture name, with Shift: the row takes it, and no other uses it yet",
         true,
         1,
         GridTexture,
         "new.dds",
         TGridWrite::Written,
         {1, 1, 1, 1, 1},
         {"shared.dds", "new.dds", "other.dds", "shared.dds", "Shared.dds"}},
    };
    for (const auto& c : cases) {
        auto m = model();
        // For row 1 with Shift, red "0.50" reaches objects 0, 1 and 3. With "1.00", the text the
        // row already shows, the result is Unchanged and nothing is copied.
        EXPECT_EQ(ApplyGridCellByTexture(*m, c.row, c.column, c.text, c.shift), c.result) << c.name;
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(m->Objects[i].Material.Color.R, c.red[i]) << c.name << ", object " << i;
            if (!c.textures.empty()) {
                EXPECT_EQ(m->Objects[i].Material.TextureName, c.textures[i]) << c.name;
            }
        }
    }

    // Texture names are matched by their bytes, whatever their encoding.
    auto m = model();
    // Object 1 keeps "shared.dds", so it is the one that must not follow row 0 below.
    for (int i : {0, 2})
        m->Objects[i].Material.TextureName = "Stoffbez\xC3\xBCge.dds";
    EXPECT_EQ(ApplyGridCellByTexture(*m, 0, GridRed, "0.25", true), TGridWrite::Written);
    EXPECT_EQ(m->Objects[2].Material.Color.R, 0.25f);
    EXPECT_EQ(m->Objects[1].Material.Color.R, 1.0f);
}

} // namespace
