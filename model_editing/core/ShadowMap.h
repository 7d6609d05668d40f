#pragma once

#include "engine/KxMatrix.h"
#include "engine/KxTypes.h"
#include "platform/gfx/Gfx.h"

#include <memory>

// The square depth target of the shadow pass with its orthographic light camera. Depth is
// reversed like the window's: cleared to 0.0, the surface nearest the light has the largest.
class TShadowMap {
public:
    // Each resource is made only when the one before it was; a failure leaves the rest empty.
    TShadowMap(int Size, float Extent, float NormalOffset);

    // Light matrices, then the map bound alone (no colour target), its viewport, depth cleared.
    bool BeginPass(const TVector3& LightVector, const TVector3& Target, float ZNear);
    // Binds the window's targets and viewport again.
    void EndPass();
    // The eye looks at Target from along LightVector (normalised) far enough that a model of
    // Extent around Target lies between view distance 1 and the near plane; ZNear is widened
    // when it would cut the model.
    void SetLightMatrices(const TVector3& LightVector, const TVector3& Target, float ZNear);

    std::shared_ptr<gfx::Texture2D> DepthTexture;
    std::shared_ptr<gfx::DepthStencilView> DepthStencilView;
    gfx::Viewport Viewport;
    float Extent = 0;
    float NormalOffset = 0;
    TMatrix44 LightProjection{}, LightView{}, LightViewProjection{};
    std::shared_ptr<gfx::ShaderResourceView> DepthShaderView;
};
