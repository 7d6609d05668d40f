/*
 * Checks which objects of a model each render pass draws, in what order, and with which states and
 * effect variables. The RenderPasses tests build a model in memory from short Spec lists, render
 * it through a recording device, and boil the log down to a story of draws and state changes or a
 * list of applied techniques. The ShadowMapSetup tests create shadow maps and look at their
 * formats, their binding order, a failed creation and the light matrices. Events accumulate in the
 * shared log, so tests clear it before each recording they compare as a whole.
 */
#include "FrameworkFixture.h"

#include "model_editing/core/ModelRender.h"
#include "model_editing/core/ShadowMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Fields left out of a brace list keep these defaults, so {"hull"} is an opaque, visible object
// with one triangle.
struct Spec {
    std::string name;
    // Separate from alpha on purpose: an object can be blended because of the flag or because of
    // its alpha, and the tests use each alone.
    bool transparent = false;
    float alpha = 1.0f;
    bool visible = true;
    int indices = 3; // 0: drawn from vertices
};

class RenderPasses : public RecordingFramework {
protected:
    void SetUp() override {
        RecordingFramework::SetUp();
        start();
    }

    // Object i uses indices from 3 i and vertices from 10 i, so draws name their object.
    std::unique_ptr<TDX11File> model(const std::vector<Spec>& specs,
                                     std::vector<TLODGroup> groups = {}) {
        auto m = std::make_unique<TDX11File>(false);
        // Room for one object more than asked for, so neither buffer is empty even when an object
        // has no indices.
        m->Vertices.resize(10 * specs.size() + 10);
        m->Indices.resize(3 * specs.size() + 3);
        for (std::size_t i = 0; i < specs.size(); ++i) {
            TDX11Object o;
            o.Name = specs[i].name;
            o.Transparent = specs[i].transparent;
            o.Visible = specs[i].visible;
            // Red differs from the other components, which makes the product with the model's
            // colour visible.
            o.Material.Color = {0.5f, 1, 1, specs[i].alpha};
            o.Material.SpecularStrength = 0.25f;
            o.FirstIndex = int(3 * i);
            o.IndexCount = specs[i].indices;
            o.FirstVertex = int(10 * i);
            o.VertexCount = 6;
            m->Objects.push_back(o);
        }
        // Without groups given, one group covers every object.
        m->LODGroups = groups.empty() ? std::vector<TLODGroup>{{0, int(specs.size())}} : groups;
        // Comes after the objects and groups are filled in, since both calls work from them.
        m->PrepareObjects();
        m->CreateDeviceResources();
        // Follows the transparent flag alone. A model whose objects are merely faded by alpha
        // therefore starts with false.
        m->HasTransparent =
            std::any_of(specs.begin(), specs.end(), [](const Spec& s) { return s.transparent; });
        m->World = IdentityMatrix4;
        // Buffer creation is recorded too and would otherwise stand at the head of the log.
        log->clear();
        return m;
    }

    // The draws and the state changes between them, in order: "draw 2" is object 2.
    std::vector<std::string> story() const {
        std::vector<std::string> out;
        for (const auto& e : log->events) {
            // Draw events give count before first: "DrawIndexed 3 6" becomes "draw 2" and "Draw 6
            // 10" becomes "vertices 1". State events lose their call name, and other events are
            // dropped.
            int first = 0, count = 0;
            if (std::sscanf(e.text.c_str(), "DrawIndexed %d %d", &count, &first) == 2)
                out.push_back("draw " + std::to_string(first / 3));
            else if (std::sscanf(e.text.c_str(), "Draw %d %d", &count, &first) == 2)
                out.push_back("vertices " + std::to_string(first / 10));
            else if (e.text.rfind("RSSetState", 0) == 0 || e.text.rfind("OMSetBlendState", 0) == 0)
                out.push_back(e.text.substr(e.text.find(' ') + 1));
        }
        return out;
    }
    // The pointers refer into log->events and end with the next log->clear().
    std::vector<const gfx::RecordedEvent*> applies() const {
        std::vector<const gfx::RecordedEvent*> out;
        for (const auto& e : log->events)
            if (e.text.rfind("Apply ", 0) == 0)
                out.push_back(&e);
        return out;
    }
    using Story = std::vector<std::string>;
};

TEST_F(RenderPasses, OpaqueThenBlendedObjectsAndWhatIsSkipped) {
    auto m = model({{"hull"},
                    {"glass", true},
                    {"faded", false, 0.5f},
                    {"hidden", false, 1, false},
                    {"pilot_P2"}});
    // Opaque objects come first, then the blended ones in object order: glass by its flag, faded
    // by its alpha. The P2 object is missing because ShowP2 is off.
    m->Render(nullptr, 0, false);
    EXPECT_EQ(story(), (Story{"BlendOpaque", "draw 0", "BlendAlpha", "draw 1", "draw 2"}));
    EXPECT_EQ(m->Objects[4].NameFlagP2, true);
    log->clear();
    m->ShowP2 = true;
    m->Render(nullptr, 0, false);
    EXPECT_EQ(story(),
              (Story{"BlendOpaque", "draw 0", "draw 4", "BlendAlpha", "draw 1", "draw 2"}));
}

TEST_F(RenderPasses, HalfAlphaObjectIsDrawnEvenWithoutTransparentObjects) {
    auto m = model({{"hull"}, {"faded", false, 0.5f}});
    ASSERT_FALSE(m->HasTransparent);
    // The blended pass may not be skipped just because HasTransparent is false.
    m->Render(nullptr, 0, false);
    EXPECT_EQ(story(), (Story{"BlendOpaque", "draw 0", "BlendAlpha", "draw 1"}));
}

TEST_F(RenderPasses, ModelColourWithAlphaBlendsEveryObject) {
    auto m = model({{"a"}, {"b"}});
    // The model's alpha multiplies the object's: 1 * 0.5 is below 1, so both objects move to the
    // blended pass. The opaque state is still set, with nothing drawn under it.
    m->Color.A = 0.5f;
    m->Render(nullptr, 0, false);
    EXPECT_EQ(story(), (Story{"BlendOpaque", "BlendAlpha", "draw 0", "draw 1"}));
}

TEST_F(RenderPasses, DepthBiasSwitchesOncePerRunOfBiasedObjects) {
    auto m = model({{"a"}, {"d1_zb"}, {"d2_zb"}, {"d3_zb"}, {"b"}});
    // Three biased objects in a row cost one switch there and one back.
    m->Render(nullptr, 0, false);
    EXPECT_EQ(story(), (Story{"BlendOpaque", "draw 0", "RasterizerDepthBiased", "draw 1", "draw 2",
                              "draw 3", "RasterizerSolid", "draw 4"}));
    log->clear();
    m->Render(nullptr, 0, true);
    EXPECT_EQ(story(), (Story{"BlendOpaque", "draw 0", "draw 1", "draw 2", "draw 3", "draw 4"}))
        << "wireframe keeps its rasterizer state";
}

TEST_F(RenderPasses, DepthBiasSwitchBackFollowsTheNextObjectDrawn) {
    // A biased object followed by a biased one that this pass skips, then a plain one.
    auto m =
        model({{"d1_zb"}, {"d2_zb", false, 1, false}, {"plain"}, {"d3_zb"}, {"glass_zb", true}});
    // The hidden object 1 causes no switch; the change back comes with object 2, the next one
    // drawn. A pass that ends on a biased object restores the solid state itself, so the blended
    // pass starts from a known one.
    m->Render(nullptr, 0, false);
    EXPECT_EQ(story(), (Story{"BlendOpaque", "RasterizerDepthBiased", "draw 0", "RasterizerSolid",
                              "draw 2", "RasterizerDepthBiased", "draw 3", "RasterizerSolid",
                              "BlendAlpha", "RasterizerDepthBiased", "draw 4", "RasterizerSolid"}));
}

TEST_F(RenderPasses, LodBeyondTheLastGroupUsesTheLastGroup) {
    // Each group has one object, so the draw tells which group was used. Level 3 falls back to
    // group 1 here, and to group 0 in the model with a single group.
    auto two = model({{"near"}, {"far"}}, {{0, 1}, {1, 1}});
    const struct {
        int lod;
        Story drawn;
    } cases[] = {{0, {"BlendOpaque", "draw 0"}},
                 {1, {"BlendOpaque", "draw 1"}},
                 {3, {"BlendOpaque", "draw 1"}}};
    for (const auto& c : cases) {
        log->clear();
        two->Render(nullptr, c.lod, false);
        EXPECT_EQ(story(), c.drawn) << c.lod;
    }
    auto one = model({{"only"}});
    one->Render(nullptr, 3, false);
    EXPECT_EQ(story(), (Story{"BlendOpaque", "draw 0"}));
}

TEST_F(RenderPasses, ObjectWithoutIndicesIsDrawnFromItsVertices) {
    // An index count of 0 selects the non-indexed draw, which starts at the object's first vertex.
    auto m = model({{"strip", false, 1, true, 0}});
    m->Render(nullptr, 0, false);
    EXPECT_EQ(story(), (Story{"BlendOpaque", "vertices 0"}));
    // The arguments are the size in pixels, the extent covered and the normal offset.
    TShadowMap map(16, 2, 0.03f);
    log->clear();
    m->RenderShadowMap(map, 0);
    EXPECT_EQ(story(), (Story{"BlendOpaque"})) << "casts no shadow";
}

TEST_F(RenderPasses, ShadowPassDrawsSolidVisibleObjectsIncludingP2) {
    auto m = model({{"hull"},
                    {"glass", true},
                    {"hidden", false, 1, false},
                    {"pilot_P2"},
                    {"faded", false, 0.5f}});
    TShadowMap map(16, 2, 0.03f);
    // ShowP2 is off, yet pilot_P2 casts a shadow. The faded object does too, as its flag and not
    // its alpha decides here; glass, which has the flag, casts none.
    m->RenderShadowMap(map, 0);
    EXPECT_EQ(story(), (Story{"BlendOpaque", "draw 0", "draw 3", "draw 4"}));
    for (const auto* apply : applies()) {
        EXPECT_EQ(apply->text, "Apply Render_ShadowMap_Solid");
        // The light matrix has to be set again for every object drawn, not just for the first.
        EXPECT_EQ(apply->values.at("ViewProjLight"), map.LightViewProjection);
    }
}

TEST_F(RenderPasses, EffectVariablesPerObject) {
    auto m = model({{"plain"}, {"decal_wr", false, 1}});
    m->Objects[1].Material.Color.A = 1.0f;
    m->Objects[1].AlphaRef = 0.3f;
    // Times the object's {0.5, 1, 1, 1} this gives {0.5, 0.5, 1, 1}, so the check fails if either
    // colour is ignored.
    m->Color = {1, 0.5f, 1, 1};
    TShadowMap map(16, 2, 0.002f);
    m->Render(&map, 0, false);
    const auto a = applies();
    ASSERT_EQ(a.size(), 2u);
    for (const auto* apply : a)
        EXPECT_EQ(apply->text, "Apply Render_Solid_SampleShadowMap");
    EXPECT_EQ(a[1]->values.at("AlphaRef")[0], 0.3f);
    EXPECT_EQ(a[0]->values.at("WrapScale")[0], 1.0f);
    const auto colour = a[0]->values.at("MaterialColor");
    // The recorded value may hold more floats than the colour has, so the first four are cut out.
    EXPECT_EQ(std::vector<float>(colour.begin(), colour.begin() + 4),
              (std::vector<float>{0.5f, 0.5f, 1, 1}));
    EXPECT_EQ(a[0]->values.at("SpecularStrength")[0], 0.25f);
    EXPECT_EQ(a[0]->values.at("NormalOffset")[0], 0.002f);
    EXPECT_EQ(a[0]->resources.at("txDiffuse"), Textures->WhiteView) << "white stands in";
    EXPECT_EQ(a[0]->resources.at("txAO"), Textures->WhiteView);
    EXPECT_EQ(a[0]->resources.at("txDiffuseShadow"), map.DepthShaderView);
    EXPECT_EQ(a[0]->values.at("Flex")[0], 0.0f);
}

TEST_F(RenderPasses, WrapScaleIsTheObjectsOwnAlpha) {
    // An alpha of 0.25 goes to WrapScale as it is. With no shadow map passed, the technique is the
    // one that does not sample it.
    auto m = model({{"net_wr", false, 0.25f}});
    m->Render(nullptr, 0, false);
    const auto a = applies();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]->text, "Apply Render_Solid");
    EXPECT_EQ(a[0]->values.at("WrapScale")[0], 0.25f);
}

TEST(ColorProduct, MultipliesEachComponent) {
    // 0.25 * 4 = 1: a factor above 1 is multiplied like the others.
    const TColorRGBA p = ColorProduct({0.5f, 1, 0.25f, 0.5f}, {0.5f, 0.5f, 4, 1});
    EXPECT_EQ(p, (TColorRGBA{0.25f, 0.5f, 1, 0.5f}));
}

using ShadowMapSetup = RecordingFramework;

TEST_F(ShadowMapSetup, PassBindsDepthOnlyAndEndRestoresTheWindow) {
    start();
    // Binds the window's targets, which EndPass has to bring back.
    DX11Windows->BeginFrame();
    TShadowMap map(2048, 10, 0.03f);
    // A depth view and a shader view need different formats over the same texture, which Direct3D
    // 11 allows for a typeless one.
    EXPECT_EQ(map.DepthTexture->desc.format, gfx::Format::R32_Typeless);
    EXPECT_EQ(map.DepthShaderView->format(), gfx::Format::R32_Float);
    log->clear();
    EXPECT_TRUE(map.BeginPass({1, 0, 15}, {0, 0, 0}, 45));
    map.EndPass();
    // No colour target is bound. Depth is cleared to 0, the far end, because nearer points have
    // larger depth. The last two events restore the window's targets and its 64 by 48 viewport.
    EXPECT_EQ(log->texts(),
              (std::vector<std::string>{
                  "OMSetRenderTargets null ShadowMapDepth", "RSSetViewports 2048x2048",
                  "ClearDepthStencilView ShadowMapDepth 1 0.000000",
                  "OMSetRenderTargets WindowTarget WindowDepth", "RSSetViewports 64x48"}));
}

TEST_F(ShadowMapSetup, FailedCreationLeavesLaterViewsEmpty) {
    start();
    // The texture is created, then its first view fails, and the shader view after it is not
    // created either. BeginPass still returns true.
    log->failing = {"CreateDepthStencilView"};
    TShadowMap map(64, 2, 0.03f);
    EXPECT_NE(map.DepthTexture, nullptr);
    EXPECT_EQ(map.DepthStencilView, nullptr);
    EXPECT_EQ(map.DepthShaderView, nullptr);
    EXPECT_TRUE(map.BeginPass({0, 0, 1}, {0, 0, 0}, 45));
}

TEST_F(ShadowMapSetup, WholeModelStaysInsideTheLightDepthRange) {
    const struct {
        TVector3 light;
        float radius;
    } cases[] = {{{1, 0, 15}, 9},
                 {{1, 0, 15}, 30},
                 {{0.3f, -0.2f, 0.9f}, 0.2f},
                 {{0, 0, 1}, 5},
                 {{-2, 1, -0.5f}, 12}};
    for (const auto& c : cases) {
        TShadowMap map(16, 2 * c.radius, 0.03f);
        // Away from the origin, so a light matrix that ignored the target would fail.
        const TVector3 target{3, -1, 0.5f};
        map.SetLightMatrices(c.light, target, 45);
        for (float x : {-1.f, 1.f})
            for (float y : {-1.f, 1.f})
                for (float z : {-1.f, 1.f}) {
                    // Corners of the cube inside the sphere of the model around the target.
                    const float k = c.radius / std::sqrt(3.0f);
                    const auto p =
                        TransformPoint({target.x + x * k, target.y + y * k, target.z + z * k},
                                       map.LightViewProjection);
                    EXPECT_GT(p[2], 0.0f) << c.radius;
                    EXPECT_LT(p[2], 1.0f) << c.radius;
                    // A corner may touch the edge of the map, so rounding gets a small allowance.
                    // Depth above has none and must stay strictly inside.
                    EXPECT_LE(std::abs(p[0]), 1.0f + 1e-5f);
                    EXPECT_LE(std::abs(p[1]), 1.0f + 1e-5f);
                }
        // The point towards the light is the nearest: largest depth.
        const float len =
            std::sqrt(c.light.x * c.light.x + c.light.y * c.light.y + c.light.z * c.light.z);
        // The light vectors are not of unit length, so this scales them to 0.9 of the radius. For
        // light (0, 0, 1) and radius 5 the two points lie at z = 5 and z = -4.
        const float r = 0.9f * c.radius / len;
        const auto towards = TransformPoint(
            {target.x + c.light.x * r, target.y + c.light.y * r, target.z + c.light.z * r},
            map.LightViewProjection);
        const auto away = TransformPoint(
            {target.x - c.light.x * r, target.y - c.light.y * r, target.z - c.light.z * r},
            map.LightViewProjection);
        EXPECT_GT(towards[2], away[2]);
    }
}

} // namespace
