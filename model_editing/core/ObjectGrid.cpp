/*
 * Translates between a model's objects and the text cells of a grid, in both directions.
 * GridCellText makes the text of a cell, and ApplyGridCell compares new text with that same result
 * before it parses or stores anything. Both reach the numeric columns through materialValue, so a
 * column cannot show one field and write another. ApplyGridCellByTexture repeats the write for the
 * objects that share the row's texture name.
 */
#include "model_editing/core/ObjectGrid.h"

#include "model_editing/core/ModelNames.h"
#include "platform/Numbers.h"

#include <cmath>

namespace {

// The material value a number column shows, or null for the other columns.
template <typename Object>
auto materialValue(Object& O, int Column) -> decltype(&O.Material.Color.R) {
    // The return type follows Object: a const object gives a pointer to const for display, any
    // other a pointer that can be written through.
    auto& M = O.Material;
    switch (Column) {
    case GridSpec:
        return &M.SpecularStrength;
    case GridShiny:
        return &M.SpecularShininess;
    case GridEnv:
        return &M.EnvironmentalStrength;
    case GridRed:
        return &M.Color.R;
    case GridGreen:
        return &M.Color.G;
    case GridBlue:
        return &M.Color.B;
    case GridAlpha:
        return &M.Color.A;
    default:
        return nullptr;
    }
}

} // namespace

// Indexed by GridColumn, so the entries have to stay in the order of that enum.
const std::array<TGridColumnInfo, GridColumnCount> GridColumns = {{
    {"Name", 120},
    {"Vertex", 45},
    {"LOD", 30},
    {"Texture", 180},
    {"Spec", 45},
    {"Shiny", 45},
    {"Env", 45},
    {"Red", 45},
    {"Green", 45},
    {"Blue", 45},
    {"Alpha", 45},
}};

std::string GridCellText(const TDX11Object& Object, int Column) {
    switch (Column) {
    case GridName:
        return ModelNameText(Object.Name);
    case GridVertex:
        return std::to_string(Object.VertexCount);
    case GridLOD:
        return std::to_string(Object.LODGroup);
    case GridTexture:
        return ModelNameText(Object.Material.TextureName);
    default:
        break;
    }
    if (const float* Value = materialValue(Object, Column))
        return platform::numbers::formatFixed(*Value, 2);
    // A column number outside the enum ends here as well and gives an empty text.
    return {};
}

// Row N belongs to Model.Objects[N], so a row number can be passed to ApplyGridCell as its index.
std::vector<std::array<std::string, GridColumnCount>> GridRows(const TDX11File& Model) {
    std::vector<std::array<std::string, GridColumnCount>> Rows;
    Rows.reserve(Model.Objects.size());
    for (const TDX11Object& Object : Model.Objects) {
        auto& Row = Rows.emplace_back();
        for (int Column = 0; Column < GridColumnCount; ++Column)
            Row[Column] = GridCellText(Object, Column);
    }
    return Rows;
}

TGridWrite ApplyGridCell(TDX11File& Model, int Index, int Column, const std::string& Text) {
    if (Index < 0 || Index >= int(Model.Objects.size()))
        return TGridWrite::Unchanged;
    TDX11Object& Object = Model.Objects[Index];
    // The comparison is with the rounded text, which protects the hidden decimals: a stored 0.123
    // shows "0.12", and entering "0.12" leaves 0.123 in the model.
    if (Text == GridCellText(Object, Column))
        return TGridWrite::Unchanged;
    if (Column == GridName) {
        Object.Name = ModelNameBytes(Text, Object.Name);
        return TGridWrite::Written;
    }
    if (Column == GridTexture) {
        Object.Material.TextureName = ModelNameBytes(Text, Object.Material.TextureName);
        return TGridWrite::Written;
    }
    float* Value = materialValue(Object, Column);
    // The vertex count and LOD columns end here: they are shown but cannot be edited.
    if (!Value)
        return TGridWrite::Unchanged;
    // The model holds Singles: a number beyond their range would be stored as infinity.
    const auto Number = platform::numbers::parseFloat(Text);
    if (!Number || !std::isfinite(float(*Number)))
        return TGridWrite::Invalid;
    *Value = float(*Number);
    if (Column == GridAlpha) {
        // Tests the value just stored, so it has to follow the assignment. The old flag is kept in
        // the condition, so raising alpha from 0.5 back to 1 does not clear it.
        Object.Transparent = Object.Transparent || Object.Material.Color.A < 1;
        Model.HasTransparent = Model.HasTransparent || Object.Transparent;
    }
    return TGridWrite::Written;
}

TGridWrite ApplyGridCellByTexture(TDX11File& Model, int Row, int Column, const std::string& Text,
                                  bool AllObjects) {
    if (Row < 0 || Row >= int(Model.Objects.size()))
        return TGridWrite::Unchanged;
    // The row first: its value is refused before any object takes it, and an edited texture
    // name is the one the others are matched against.
    TGridWrite Result = ApplyGridCell(Model, Row, Column, Text);
    if (Result == TGridWrite::Invalid || !AllObjects)
        return Result;
    // An unchanged row does not end the work: if it already shows 0.50 and another object with its
    // texture shows 0.30, that object is written and the result is Written.
    const std::string Texture = Model.Objects[std::size_t(Row)].Material.TextureName;
    for (int I = 0; I < int(Model.Objects.size()); ++I)
        if (I != Row && Model.Objects[std::size_t(I)].Material.TextureName == Texture &&
            ApplyGridCell(Model, I, Column, Text) == TGridWrite::Written)
            Result = TGridWrite::Written;
    return Result;
}
