/*
 * Reorders a model's object list in place, one LOD group range at a time, and tells where each
 * object went. Both public sorts pass a comparison to one template, which sorts an array of
 * indices and moves the objects only once, at the end. A caller that holds object positions has to
 * correct them with the returned table, as TPlane::FollowSort does.
 */
#include "model_editing/core/ModelSort.h"

#include "platform/Codepage.h"

#include <algorithm>
#include <numeric>

namespace {

template <typename Less> std::vector<int> sortEachGroup(TDX11File& Model, Less less) {
    const int ObjectCount = int(Model.Objects.size());
    std::vector<int> Order(Model.Objects.size());
    std::iota(Order.begin(), Order.end(), 0);
    for (const TLODGroup& Group : Model.LODGroups) {
        const int First = std::clamp(Group.First, 0, ObjectCount);
        // A range reaching past the list is cut to it: with 10 objects, First 8 and Count 5 sort
        // positions 8 and 9. A negative Count sorts nothing.
        const int End = std::clamp(Group.First + std::max(Group.Count, 0), First, ObjectCount);
        std::stable_sort(Order.begin() + First, Order.begin() + End,
                         [&](int A, int B) { return less(Model.Objects[A], Model.Objects[B]); });
    }
    std::vector<TDX11Object> Sorted;
    Sorted.reserve(Model.Objects.size());
    std::vector<int> NewPosition(Model.Objects.size());
    for (int At = 0; At < ObjectCount; ++At) {
        Sorted.push_back(std::move(Model.Objects[Order[At]]));
        // The inverse of Order: {2, 0, 1} there gives {1, 2, 0} here.
        NewPosition[Order[At]] = At;
    }
    Model.Objects = std::move(Sorted);
    return NewPosition;
}

} // namespace

int RenderOrderClass(const std::string& Name) {
    if (Name == "CanopyE")
        return 3;
    if (Name == "DVpanel" || Name == "DVpanel_P2")
        return 2;
    if (Name == "HeadLenses" || Name == "HeadLenses_P2")
        return 1;
    return 0;
}

std::vector<int> SortObjectsByName(TDX11File& Model) {
    return sortEachGroup(Model, [](const TDX11Object& A, const TDX11Object& B) {
        return platform::codepage::compareCp1252(A.Name, B.Name) < 0;
    });
}

std::vector<int> SortObjectsByRenderOrder(TDX11File& Model) {
    return sortEachGroup(Model, [](const TDX11Object& A, const TDX11Object& B) {
        const int ClassA = RenderOrderClass(A.Name), ClassB = RenderOrderClass(B.Name);
        if (ClassA != ClassB)
            return ClassA < ClassB;
        return platform::codepage::compareCp1252(A.Name, B.Name) < 0;
    });
}
