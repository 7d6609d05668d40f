#include "model_editing/core/ModelSort.h"

#include "platform/Codepage.h"

#include <algorithm>

namespace {

template <typename Less> void sortEachGroup(TDX11File& Model, Less less) {
    const int ObjectCount = int(Model.Objects.size());
    for (const TLODGroup& Group : Model.LODGroups) {
        const int First = std::clamp(Group.First, 0, ObjectCount);
        const int End = std::clamp(Group.First + std::max(Group.Count, 0), First, ObjectCount);
        std::stable_sort(Model.Objects.begin() + First, Model.Objects.begin() + End, less);
    }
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

void SortObjectsByName(TDX11File& Model) {
    sortEachGroup(Model, [](const TDX11Object& A, const TDX11Object& B) {
        return platform::codepage::compareCp1252(A.Name, B.Name) < 0;
    });
}

void SortObjectsByRenderOrder(TDX11File& Model) {
    sortEachGroup(Model, [](const TDX11Object& A, const TDX11Object& B) {
        const int ClassA = RenderOrderClass(A.Name), ClassB = RenderOrderClass(B.Name);
        if (ClassA != ClassB)
            return ClassA < ClassB;
        return platform::codepage::compareCp1252(A.Name, B.Name) < 0;
    });
}
