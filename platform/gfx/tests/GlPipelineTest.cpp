/*
 * Draws flat-coloured triangles through the GL device and reads colour and depth back to pin down
 * depth order, culling, blending, bias, viewport and texture rules. SetUp builds the effect and
 * its input layout, sets the reversed depth test and clears to blue, so a blue pixel means nothing
 * was drawn there. Tests then change the state they are about and call draw, which uses the
 * effect, technique and layout members; a test with another effect has to replace all three.
 */
#include "GlFixture.h"

#include <cmath>

// Pipeline behaviour that the model renderer relies on, checked on real pixels.

namespace {

// Positions arrive in clip space with the original device's depth (0..1); Tint is the colour.
const char* kEffect = R"(@effect 1
@variable vector Tint
@variable matrix World
@vertex VS
in vec3 in_POSITION0;
void main() { gl_Position = ClipFromD3D(World * vec4(in_POSITION0, 1.0)); }
@fragment PS
out vec4 colour;
void main() { colour = Tint; }
@technique Flat VS PS
)";

// Three packed floats; draw passes sizeof(Vertex), 12 bytes, as the stride.
struct Vertex {
    float x, y, z;
};

class GlPipelineTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        std::string errors;
        ASSERT_EQ(device->CreateEffect(kEffect, effect, errors), gfx::S_Ok) << errors;
        technique = effect->GetTechniqueByName("Flat");
        ASSERT_EQ(device->CreateInputLayout({{"POSITION", 0, gfx::Format::Unknown, 3, 0, 0}},
                                            *technique, layout),
                  gfx::S_Ok);
        // The identity reads the same by rows or by columns, so these tests do not depend on the
        // matrix order.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        effect->GetVariableByName("World")->AsMatrix()->SetMatrix(identity);
        // Reversed depth: the larger value is nearer, and an equal one fails the test.
        makeState(gfx::DepthStencilDesc{true, true, gfx::ComparisonFunc::Greater});
        clear();
    }

    void makeState(const gfx::DepthStencilDesc& d) {
        std::shared_ptr<gfx::DepthStencilState> s;
        ASSERT_EQ(device->CreateDepthStencilState(d, s), gfx::S_Ok);
        context->OMSetDepthStencilState(s, 0);
    }
    void clear() {
        context->ClearRenderTargetView(rtv, {0, 0, 1, 1});
        // Zero is the far end here. Cleared to 1, the target would reject everything, as no depth
        // in 0..1 is greater than 1.
        context->ClearDepthStencilView(dsv, gfx::ClearDepth | gfx::ClearStencil, 0.0f, 0);
    }
    // SetUp sets no rasterizer state, so tests that do not call this run with the context's
    // default.
    void setRasterizer(gfx::RasterizerDesc r) {
        std::shared_ptr<gfx::RasterizerState> s;
        ASSERT_EQ(device->CreateRasterizerState(r, s), gfx::S_Ok);
        context->RSSetState(s);
    }

    // Draws triangles given clockwise as seen on screen (the front side by default).
    void draw(const std::vector<Vertex>& vertices, std::array<float, 4> tint) {
        std::shared_ptr<gfx::Buffer> vb;
        gfx::BufferDesc d;
        d.byteWidth = std::uint32_t(vertices.size() * sizeof(Vertex));
        d.bindFlags = gfx::BindVertexBuffer;
        ASSERT_EQ(device->CreateBuffer(d, vertices.data(), vb), gfx::S_Ok);
        effect->GetVariableByName("Tint")->AsVector()->SetFloatVector(tint.data());
        context->IASetInputLayout(layout);
        context->IASetVertexBuffer(0, vb, sizeof(Vertex), 0);
        context->IASetPrimitiveTopology(gfx::Topology::TriangleList);
        // The tint is set before Apply and Apply comes before Draw, so each call draws in its own
        // colour.
        technique->GetPassByIndex(0)->Apply(0, *context);
        context->Draw(std::uint32_t(vertices.size()), 0);
    }

    // The two triangles share the diagonal from (x0, y1) to (x1, y0). Clip space y grows upwards,
    // so y1 is the top edge.
    static std::vector<Vertex> quad(float x0, float y0, float x1, float y1, float z) {
        // Clockwise on screen: top-left, top-right, bottom-right, ...
        return {{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y1, z}, {x1, y0, z}, {x0, y0, z}};
    }

    std::shared_ptr<gfx::Effect> effect;
    // Raw pointer obtained from effect, so it has to be replaced along with it.
    gfx::EffectTechnique* technique = nullptr;
    std::shared_ptr<gfx::InputLayout> layout;
};

using Rgba = std::array<std::uint8_t, 4>;
const Rgba kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

TEST_F(GlPipelineTest, ClearColourReadsBack) {
    context->ClearRenderTargetView(rtv, {1, 0.5f, 0, 1});
    const Rgba p = pixel(10, 50);
    EXPECT_EQ(p[0], 255);
    // Half of 255 is 127.5, which may be stored as 127 or 128.
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_EQ(p[2], 0);
}

TEST_F(GlPipelineTest, NearerQuadWinsWithReversedDepthInEitherOrder) {
    for (bool nearFirst : {true, false}) {
        // Without this clear the second round would start with depth 0.8 and a red picture: both
        // quads would fail the depth test and the checks would pass on leftovers.
        clear();
        const auto nearQuad = quad(-1, -1, 1, 1, 0.8f), farQuad = quad(-1, -1, 1, 1, 0.2f);
        if (nearFirst) {
            draw(nearQuad, {1, 0, 0, 1});
            draw(farQuad, {0, 1, 0, 1});
        } else {
            draw(farQuad, {0, 1, 0, 1});
            draw(nearQuad, {1, 0, 0, 1});
        }
        EXPECT_EQ(pixel(32, 32), kRed) << "near drawn first: " << nearFirst;
        const auto depth = gfx::ReadDepthPixels(*device, *depthTexture);
        // The z given must be the depth stored. Taken as GL's -1..1 range without conversion, 0.8
        // would be stored as (0.8 + 1) / 2 = 0.9.
        EXPECT_NEAR(depth[32 * kSize + 32], 0.8f, 1e-3f) << "same depth values as computed";
    }
}

TEST_F(GlPipelineTest, ClearedDepthZeroRejectsNothingInFront) {
    // About 1678 steps of a 24-bit depth, so it does not round down to the cleared zero.
    draw(quad(-1, -1, 1, 1, 0.0001f), {1, 0, 0, 1});
    EXPECT_EQ(pixel(32, 32), kRed);
}

TEST_F(GlPipelineTest, BackFaceIsCulledFrontFaceDrawn) {
    // A default description culls back faces and takes clockwise as the front.
    setRasterizer({});
    // Left half clockwise on screen, right half counter-clockwise.
    draw({{-1, 1, 0.5f}, {0, 1, 0.5f}, {0, -1, 0.5f}}, {1, 0, 0, 1});
    draw({{0, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}}, {0, 1, 0, 1});
    EXPECT_EQ(pixel(20, 10), kRed);
    // This pixel centre, about (0.89, 0.83) in clip space, lies inside the second triangle, so
    // blue means culled and not missed.
    EXPECT_EQ(pixel(60, 5), kBlue);
}

TEST_F(GlPipelineTest, WireframeLeavesTriangleInsideAtClearColour) {
    gfx::RasterizerDesc r;
    r.fillMode = gfx::FillMode::Wireframe;
    setRasterizer(r);
    draw(quad(-0.8f, -0.8f, 0.8f, 0.8f, 0.5f), {0, 1, 0, 1});
    // Inside the lower left triangle, well away from the diagonal, which wireframe draws too.
    EXPECT_EQ(pixel(16, 40), kBlue);
    // The top edge at y = 0.8 falls at (1 - 0.8) * 32 = 6.4, so rows 6 and 7 are both accepted. It
    // spans about 51 pixels, from 6.4 to 57.6; asking for more than 40 leaves room for differences
    // in line rasterization.
    int green = 0;
    for (int x = 0; x < kSize; ++x)
        green += pixel(x, 6) == kGreen || pixel(x, 7) == kGreen;
    EXPECT_GT(green, 40) << "the top edge is drawn";
}

TEST_F(GlPipelineTest, HalfAlphaBlendsOverWhatIsBelow) {
    gfx::BlendDesc b;
    b.blendEnable = true;
    b.srcBlend = gfx::Blend::SrcAlpha;
    b.destBlend = gfx::Blend::InvSrcAlpha;
    // Both alpha factors are zero, so the stored alpha becomes 0 whatever the source and target
    // hold.
    b.srcBlendAlpha = gfx::Blend::Zero;
    b.destBlendAlpha = gfx::Blend::Zero;
    std::shared_ptr<gfx::BlendState> s;
    ASSERT_EQ(device->CreateBlendState(b, s), gfx::S_Ok);
    context->OMSetBlendState(s, {1, 1, 1, 1}, 0xFFFFFFFF);
    // Over the blue clear this gives red 0.5 * 255 and blue (1 - 0.5) * 255, both 127.5, hence the
    // tolerance below.
    draw(quad(-1, -1, 1, 1, 0.5f), {1, 0, 0, 0.5f});
    const Rgba p = pixel(32, 32);
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[2], 128, 2);
    EXPECT_EQ(p[3], 0) << "written alpha is zero";
}

TEST_F(GlPipelineTest, DepthBiasPullsCoplanarSurfaceTowardsViewer) {
    draw(quad(-1, -1, 1, 1, 0.5f), {0, 1, 0, 1});
    gfx::RasterizerDesc r;
    // At equal depth the second quad would fail the Greater test. A positive bias raises its
    // depth, which is nearer when reversed; the quad has no slope, so only this constant part
    // moves it.
    r.depthBias = 10;
    r.slopeScaledDepthBias = 1;
    setRasterizer(r);
    draw(quad(-1, -1, 1, 1, 0.5f), {1, 0, 0, 1});
    EXPECT_EQ(pixel(32, 32), kRed);
}

TEST_F(GlPipelineTest, ViewportTopLeftIsTopOfPicture) {
    // Covers rows 0 to 31 counted from the top. With GL's bottom-left origin left unconverted, the
    // red would land around row 56 instead.
    context->RSSetViewports({0, 0, float(kSize), float(kSize / 2), 0, 1});
    draw(quad(-1, -1, 1, 1, 0.5f), {1, 0, 0, 1});
    EXPECT_EQ(pixel(32, 8), kRed);
    EXPECT_EQ(pixel(32, 56), kBlue);
}

TEST_F(GlPipelineTest, BadShaderFailsWithCompilerLog) {
    std::shared_ptr<gfx::Effect> bad;
    std::string errors;
    // The good technique Flat stays in the text, so this also shows that one broken technique
    // fails the whole effect.
    const std::string source = std::string(kEffect) +
                               "@fragment Broken\nvoid main() { nonsense; }\n"
                               "@technique T VS Broken\n";
    EXPECT_NE(device->CreateEffect(source, bad, errors), gfx::S_Ok);
    EXPECT_EQ(bad, nullptr);
    // The message has to name the technique and carry the compiler's own words, here the unknown
    // identifier.
    EXPECT_NE(errors.find("technique T"), std::string::npos) << errors;
    EXPECT_NE(errors.find("nonsense"), std::string::npos) << errors;
}

TEST_F(GlPipelineTest, TextureSampledWithUpdatedTopLevel) {
    // The shader maps the top of the picture (y = 1) to v = 0, so the first texel row should
    // appear at the top.
    const char* textured = R"(@effect 1
@variable texture2d tx clamp
@vertex VS
in vec3 in_POSITION0;
out vec2 uv;
void main() { uv = vec2(in_POSITION0.x * 0.5 + 0.5, 0.5 - in_POSITION0.y * 0.5); gl_Position = ClipFromD3D(vec4(in_POSITION0, 1.0)); }
@fragment PS
in vec2 uv;
out vec4 colour;
void main() { colour = texture(tx, uv); }
@technique T VS PS
)";
    std::string errors;
    std::shared_ptr<gfx::Effect> e;
    ASSERT_EQ(device->CreateEffect(textured, e, errors), gfx::S_Ok) << errors;
    gfx::Texture2DDesc d;
    d.width = 1;
    d.height = 2;
    d.format = gfx::Format::R8G8B8A8_UNorm;
    d.bindFlags = gfx::BindShaderResource;
    std::shared_ptr<gfx::Texture2D> t;
    ASSERT_EQ(device->CreateTexture2D(d, nullptr, t), gfx::S_Ok);
    const std::uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255}; // top red, bottom green
    // The row pitch is 4 bytes: one RGBA texel to a row.
    context->UpdateSubresource(t, 0, texels, 4);
    std::shared_ptr<gfx::ShaderResourceView> view;
    ASSERT_EQ(device->CreateShaderResourceView(t, nullptr, view), gfx::S_Ok);
    e->GetVariableByName("tx")->AsShaderResource()->SetResource(view);
    std::shared_ptr<gfx::InputLayout> l;
    ASSERT_EQ(device->CreateInputLayout({{"POSITION", 0, gfx::Format::Unknown, 3, 0, 0}},
                                        *e->GetTechniqueByName("T"), l),
              gfx::S_Ok);
    // draw works on the fixture's members, so technique, layout and effect are swapped together.
    technique = e->GetTechniqueByName("T");
    layout = l;
    effect = e;
    // This effect has no Tint: the lookup in draw gives an invalid handle and the write does
    // nothing.
    draw(quad(-1, -1, 1, 1, 0.5f), {0, 0, 0, 0});
    // Row 4 samples v at about 0.07 and row 60 at about 0.95, beyond the texel centres at 0.25 and
    // 0.75, so with clamping the two colours do not mix even under linear filtering.
    EXPECT_EQ(pixel(32, 4), kRed);
    EXPECT_EQ(pixel(32, 60), kGreen);
}

} // namespace
