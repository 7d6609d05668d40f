// Feeds arbitrary bytes to the .c3d parser in both index modes. A file it accepts must hold a
// model whose ranges and indices are valid, which the writer takes back unchanged.
#include "engine/C3DFile.h"

#include <cstdlib>

namespace {

// Unlike assert, this still stops the run in a build with NDEBUG.
void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

// Empties C at the end by moving its parts into a model, so the comparisons with the rebuilt file
// have to come first.
void Accepted(TC3DContent& C, int IndexMode) {
    const std::size_t V = C.Vertices.size();
    for (const std::uint32_t Index : C.Indices)
        Check(Index < V);
    for (const TDX11Object& O : C.Objects) {
        // The signs are tested first because a negative value would turn into a huge one in the
        // cast. Widening the start before adding keeps the sum from overflowing an int.
        Check(O.FirstVertex >= 0 && O.VertexCount >= 0 &&
              static_cast<std::size_t>(O.FirstVertex) + O.VertexCount <= V);
        Check(O.FirstIndex >= 0 && O.IndexCount >= 0 &&
              static_cast<std::size_t>(O.FirstIndex) + O.IndexCount <= C.Indices.size());
    }
    for (const bool Scramble : {false, true}) {
        const TC3DBuildResult Built =
            BuildC3D(C.LODGroups, C.Objects, C.Vertices, C.Indices, Scramble);
        Check(Built.Ok);
        // Scrambled output is read in index mode 2, plain output in the mode that accepted the
        // input.
        const TC3DParseResult Again = ParseC3D(Built.Bytes, Scramble ? 2 : IndexMode);
        Check(Again.Ok && Again.Content.Indices == C.Indices &&
              Again.Content.Objects.size() == C.Objects.size() &&
              Again.Content.LODGroups == C.LODGroups);
    }
    TDX11File Model(true);
    Model.LODGroups = std::move(C.LODGroups);
    Model.Objects = std::move(C.Objects);
    Model.Vertices = std::move(C.Vertices);
    Model.Indices = std::move(C.Indices);
    // Preparing the objects must also cope with whatever the parser accepted.
    Model.PrepareObjects();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    for (const int IndexMode : {0, 2}) {
        try {
            // TModelFileError is a permitted refusal; another exception escapes and ends the run.
            TC3DParseResult Parsed = ParseC3D({Data, Size}, IndexMode);
            if (Parsed.Ok)
                Accepted(Parsed.Content, IndexMode);
        } catch (const TModelFileError&) {
        }
    }
    return 0;
}
