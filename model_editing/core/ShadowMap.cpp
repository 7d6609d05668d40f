/*
 * Owns the depth texture of the shadow pass and works out the light camera that fills it. A pass
 * runs BeginPass, then the caller's drawing, then EndPass; the shader view and LightViewProjection
 * are what a later pass needs to look depths up. Without a device or context the matrices are
 * still computed, but nothing is created or bound.
 */
#include "model_editing/core/ShadowMap.h"

#include "model_editing/core/KxDX11Windows.h"

#include <algorithm>
#include <cmath>

TShadowMap::TShadowMap(int Size, float Extent, float NormalOffset)
    : Viewport{0, 0, float(Size), float(Size), 0.0f, 1.0f}, Extent(Extent),
      NormalOffset(NormalOffset) {
    if (!D3D11Device)
        return;
    gfx::Texture2DDesc desc;
    desc.width = desc.height = Size;
    desc.mipLevels = 1;
    desc.arraySize = 1;
    // Typeless storage lets one texture be seen as D32_Float when depth is written and as
    // R32_Float when a shader reads it.
    desc.format = gfx::Format::R32_Typeless;
    desc.bindFlags = gfx::BindDepthStencil | gfx::BindShaderResource;
    if (gfx::Failed(D3D11Device->CreateTexture2D(desc, nullptr, DepthTexture)))
        return;
    if (gfx::Failed(D3D11Device->CreateDepthStencilView(
            DepthTexture, {gfx::Format::D32_Float, gfx::ViewDimension::Texture2D},
            DepthStencilView)))
        return;
    DepthStencilView->debugName = "ShadowMapDepth";
    gfx::ShaderResourceViewDesc view{gfx::Format::R32_Float, gfx::ViewDimension::Texture2D, 0, 1};
    D3D11Device->CreateShaderResourceView(DepthTexture, &view, DepthShaderView);
    if (DepthShaderView)
        DepthShaderView->debugName = "ShadowMapView";
}

void TShadowMap::SetLightMatrices(const TVector3& LightVector, const TVector3& Target,
                                  float ZNear) {
    const float length = std::sqrt(LightVector.x * LightVector.x + LightVector.y * LightVector.y +
                                   LightVector.z * LightVector.z);
    // A light vector of nearly zero length cannot be normalised, so the light is then placed
    // straight above.
    const TVector3 toLight =
        length > 1e-12f
            ? TVector3{LightVector.x / length, LightVector.y / length, LightVector.z / length}
            : TVector3{0, 0, 1};
    // The model fits in a sphere of half the extent around the target.
    const float radius = Extent / 2;
    const float margin = 0.01f * radius + 0.01f;
    const float eyeDistance = 1 + radius + margin;
    // For Extent 10 the radius is 5 and the margin 0.06, so the eye stands 6.06 away and the model
    // spans depths 1.06 to 11.06. A ZNear below 11.12 is raised to that.
    const float zNear = std::max(ZNear, eyeDistance + radius + margin);
    // The larger distance goes in as the near plane, which is what reverses the depth.
    LightProjection = MatrixOrthoLH(Extent, Extent, zNear, 1.0f);
    const TVector3 eye{Target.x + toLight.x * eyeDistance, Target.y + toLight.y * eyeDistance,
                       Target.z + toLight.z * eyeDistance};
    auto view = MatrixLookAtLH(eye, Target, {0, 0, 1});
    if (!view)
        view = MatrixLookAtLH(eye, Target, {0, 1, 0}); // light straight above or below
    LightView = view ? *view : MatrixIdentity();
    LightViewProjection = MatrixMultiply(LightView, LightProjection);
}

bool TShadowMap::BeginPass(const TVector3& LightVector, const TVector3& Target, float ZNear) {
    // Comes before the context test, so the matrices are current even when nothing can be drawn.
    SetLightMatrices(LightVector, Target, ZNear);
    if (!D3D11Context)
        return true;
    D3D11Context->OMSetRenderTargets(nullptr, DepthStencilView);
    D3D11Context->RSSetViewports(Viewport);
    D3D11Context->ClearDepthStencilView(DepthStencilView, gfx::ClearDepth, 0.0f, 0);
    return true;
}

void TShadowMap::EndPass() {
    if (!D3D11Context)
        return;
    // BeginPass leaves the Current globals alone, so they still name the window's targets here.
    D3D11Context->OMSetRenderTargets(CurrentRenderTargetView, CurrentDepthStencilView);
    D3D11Context->RSSetViewports(CurrentViewport);
}
