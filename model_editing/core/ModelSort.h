#pragma once

#include "engine/DX11File.h"

#include <string>
#include <vector>

// The two object orders of the model editor. Each LOD group is sorted within its own range of
// the object list, so every object stays in its group and the groups stay valid whatever
// their number; objects of no group keep their places. Equal keys keep their order. Each gives
// the new position of every object by its old one.

// By name in the locale order that respects case.
std::vector<int> SortObjectsByName(TDX11File& Model);
// Ordinary objects first, then "HeadLenses", then the panel display "DVpanel", the outer
// canopy "CanopyE" last; by name within each class.
std::vector<int> SortObjectsByRenderOrder(TDX11File& Model);

// 3 for "CanopyE", 2 for "DVpanel" and "DVpanel_P2", 1 for "HeadLenses" and "HeadLenses_P2",
// 0 for every other name (exact comparisons).
int RenderOrderClass(const std::string& Name);
