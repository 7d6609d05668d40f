#pragma once

#include "engine/DX11File.h"

#include <array>
#include <string>
#include <vector>

// The object grid of the model editor without its widget: one row per object, the texts of
// its cells, and the write-back of edited cells into the model. Texts are UTF-8; names and
// texture names in the model keep the bytes their file held (see ModelNames.h).

enum GridColumn {
    GridName,
    GridVertex,
    GridLOD,
    GridTexture,
    GridSpec,
    GridShiny,
    GridEnv,
    GridRed,
    GridGreen,
    GridBlue,
    GridAlpha,
    GridColumnCount
};

struct TGridColumnInfo {
    const char* Header;
    int Width; // pixels
};
extern const std::array<TGridColumnInfo, GridColumnCount> GridColumns;

// What a cell shows: names as they are, counts in decimal, material values with two decimals
// and ".".
std::string GridCellText(const TDX11Object& Object, int Column);
// Every object's row, in list order.
std::vector<std::array<std::string, GridColumnCount>> GridRows(const TDX11File& Model);

enum class TGridWrite {
    Unchanged, // the text is what the cell shows, or the column is not written back
    Written,
    Invalid // not a finite Single in a number column; the model keeps its value
};

// Writes Text of Column into object Index, but only when it differs from what the cell
// shows, so visiting a cell and leaving it changes nothing. Names and texture names are cut
// to 128 characters. An alpha below 1 makes the object, and so the model, transparent for
// good. An index outside the object list writes nothing.
TGridWrite ApplyGridCell(TDX11File& Model, int Index, int Column, const std::string& Text);

// Enter in a cell: Text of Column goes to the row's own object (Row, 0-based) and, with
// AllObjects (Shift held), then to every other object whose texture name is that object's.
// The row's own object is written first, so a refused value changes no object at all.
TGridWrite ApplyGridCellByTexture(TDX11File& Model, int Row, int Column, const std::string& Text,
                                  bool AllObjects);
