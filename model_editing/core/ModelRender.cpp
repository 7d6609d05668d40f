/*
 * Draws one LOD group of a model through the shared effect. Neither method binds render targets or
 * a viewport, so the caller does that first: the shadow map's for RenderShadowMap, the window's
 * for Render. When shadows are wanted RenderShadowMap has to come first, because Render samples
 * the depth it leaves. Both depend on the context and blend states that InitDX11Device sets up.
 */
#include "model_editing/core/ModelRender.h"

#include "engine/EffectDX11File.h"
#include "engine/KxMatrix.h"
#include "engine/Textures11.h"
#include "model_editing/core/KxDX11Windows.h"
#include "model_editing/core/ShadowMap.h"

#include <algorithm>

// The two passes that draw a model with the shared effect: into the shadow map, and into the
// bound window (opaque objects, then the transparent ones blended).

namespace {

constexpr gfx::DeviceContext::Color kBlendFactor = {1, 1, 1, 1};
constexpr std::uint32_t kAllSamples = 0xFFFFFFFF;

void bindGeometry(const TDX11File& Model) {
    // The stride is the size of TModelVertex, so a change to that struct must be matched by the
    // vertex buffer and the input layout.
    D3D11Context->IASetVertexBuffer(0, Model.VertexBuffer, sizeof(TModelVertex), 0);
    D3D11Context->IASetIndexBuffer(Model.IndexBuffer, gfx::Format::R32_UInt, 0);
    D3D11Context->IASetPrimitiveTopology(gfx::Topology::TriangleList);
}

void setColor(gfx::EffectVariable* Variable, const TColorRGBA& C) {
    const float v[4] = {C.R, C.G, C.B, C.A};
    Variable->SetFloatVector(v);
}

} // namespace

TColorRGBA ColorProduct(const TColorRGBA& A, const TColorRGBA& B) {
    return {A.R * B.R, A.G * B.G, A.B * B.B, A.A * B.A};
}

// With three groups, a LOD of 5 gives the last one and -1 the first. The pointer leads into the
// model's own list and holds only while that list is unchanged.
const TLODGroup* RenderedLODGroup(const TDX11File& Model, int LOD) {
    if (Model.LODGroups.empty())
        return nullptr;
    return &Model.LODGroups[std::clamp(LOD, 0, int(Model.LODGroups.size()) - 1)];
}

void TDX11File::RenderShadowMap(const TShadowMap& ShadowMap, int LOD) {
    const TLODGroup* group = RenderedLODGroup(*this, LOD);
    if (!Effect || !D3D11Context || !group)
        return;
    Effect->World->SetMatrix(World.data());
    // Render must be given the same light matrix later, or its lookups will not line up with the
    // depths drawn here.
    Effect->ViewProjLight->SetMatrix(ShadowMap.LightViewProjection.data());
    bindGeometry(*this);
    D3D11Context->OMSetBlendState(BlendOpaque, kBlendFactor, kAllSamples);
    // Limits the group to objects that exist: First -2 with Count 5 leaves objects 0 to 2.
    const int end = std::min(group->First + group->Count, int(Objects.size()));
    for (int i = std::max(group->First, 0); i < end; ++i) {
        const TDX11Object& object = Objects[i];
        // Transparent objects cast no shadow; nor does what has no indices to draw.
        if (object.Transparent || !object.Visible || object.IndexCount <= 0)
            continue;
        Effect->Render_ShadowMap_Solid->GetPassByIndex(0)->Apply(0, *D3D11Context);
        D3D11Context->IASetInputLayout(InputLayout);
        D3D11Context->DrawIndexed(object.IndexCount, object.FirstIndex, 0);
    }
}

void TDX11File::Render(const TShadowMap* ShadowMap, int LOD, bool KeepRasterizerState) {
    const TLODGroup* group = RenderedLODGroup(*this, LOD);
    if (!Effect || !D3D11Context || !group)
        return;
    TEffectDX11File& fx = *Effect;
    const TMatrix44 identity = MatrixIdentity();
    // Effect variables keep their values between draws, so movement, flex and flutter are set to
    // neutral here in case an earlier user of the effect changed them.
    fx.LWMatrix->SetMatrix(identity.data());
    fx.World->SetMatrix(World.data());
    fx.Move->SetMatrix(identity.data());
    fx.Flex->SetFloat(0.0f);
    fx.Flutter->SetFloat(0.0f);
    if (ShadowMap) {
        fx.ViewProjLight->SetMatrix(ShadowMap->LightViewProjection.data());
        fx.txDiffuseShadow->SetResource(ShadowMap->DepthShaderView);
        fx.NormalOffset->SetFloat(ShadowMap->NormalOffset);
    }
    const auto white = Textures ? Textures->WhiteView : nullptr;
    fx.txCubeMap->SetResource(Textures ? Textures->CubeMapView : nullptr);
    bindGeometry(*this);
    D3D11Context->IASetInputLayout(InputLayout);
    D3D11Context->OMSetBlendState(BlendOpaque, kBlendFactor, kAllSamples);
    // Without a shadow map the shadow variables keep their old values, which is why a separate
    // technique is chosen.
    gfx::EffectTechnique* technique = ShadowMap ? fx.Render_Solid_SampleShadowMap : fx.Render_Solid;

    const int first = std::max(group->First, 0);
    const int end = std::min(group->First + group->Count, int(Objects.size()));
    auto shown = [this](const TDX11Object& o) { return o.Visible && (!o.NameFlagP2 || ShowP2); };
    // The model's colour counts as well: a model alpha of 0.5 moves an object with material alpha
    // 1.0 into the blended pass.
    auto blended = [this](const TDX11Object& o) {
        return o.Transparent || ColorProduct(Color, o.Material.Color).A < 1.0f;
    };
    // Opaque objects come first so that the blended ones mix with what is already behind them. The
    // indices are collected before drawing so that the look-ahead below sees only objects that are
    // really drawn.
    for (int pass = 1; pass <= 2; ++pass) {
        std::vector<int> drawn;
        for (int i = first; i < end; ++i)
            if (shown(Objects[i]) && blended(Objects[i]) == (pass == 2))
                drawn.push_back(i);
        // Objects blended only by their alpha are drawn even when no object is marked
        // transparent.
        if (pass == 2) {
            if (drawn.empty() && !HasTransparent)
                continue;
            // BlendAlpha stays bound after Render returns; both methods here set BlendOpaque again
            // at their start.
            D3D11Context->OMSetBlendState(BlendAlpha, kBlendFactor, kAllSamples);
        }
        bool biased = false;
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            const TDX11Object& object = Objects[drawn[k]];
            const TColorRGBA material = ColorProduct(Color, object.Material.Color);
            // Takes the material's own alpha, not the product with the model's colour.
            fx.WrapScale->SetFloat(object.NameFlagWR ? object.Material.Color.A : 1.0f);
            fx.AlphaRef->SetFloat(object.AlphaRef);
            // With KeepRasterizerState the caller's state, such as wireframe, is never replaced,
            // and biased stays false so nothing is restored either.
            if (object.NameFlagZB && !biased && !KeepRasterizerState) {
                D3D11Context->RSSetState(RasterizerDepthBiased);
                biased = true;
            }
            fx.txDiffuse->SetResource(object.DiffuseView ? object.DiffuseView : white);
            setColor(fx.MaterialColor, material);
            fx.txAO->SetResource(object.AOView ? object.AOView : white);
            fx.SpecularStrength->SetFloat(object.Material.SpecularStrength);
            fx.SpecularShininess->SetFloat(object.Material.SpecularShininess);
            fx.EnvironmentalStrength->SetFloat(object.Material.EnvironmentalStrength);
            // Apply sends the variables to the context, so every one must be set before it.
            technique->GetPassByIndex(0)->Apply(0, *D3D11Context);
            D3D11Context->IASetPrimitiveTopology(gfx::Topology::TriangleList);
            // An object without indices is drawn straight from its vertex range.
            if (object.IndexCount > 0)
                D3D11Context->DrawIndexed(object.IndexCount, object.FirstIndex, 0);
            else
                D3D11Context->Draw(object.VertexCount, object.FirstVertex);
            // Back to the plain state unless the next object drawn in this pass is biased too.
            const bool nextBiased = k + 1 < drawn.size() && Objects[drawn[k + 1]].NameFlagZB;
            // For two biased objects followed by a plain one, the state is set once before the
            // first and restored after the second. The last object has no successor, so a pass
            // never ends biased.
            if (biased && !KeepRasterizerState && !nextBiased) {
                D3D11Context->RSSetState(RasterizerSolid);
                biased = false;
            }
        }
    }
}
