/*
 * Loads a model with a recording device present and checks that buffers are made and that the CPU
 * geometry is freed on request. The fixture prepares the effects, the textures and one installed
 * model before the test builds its own TDX11File.
 */
#include "RecordingDeviceFixture.h"

#include "engine/DX11File.h"
#include "engine/tests/C3DFixture.h"

namespace {

class DX11FileDevice : public RecordingDeviceFixture {
protected:
    void SetUp() override {
        RecordingDeviceFixture::SetUp();
        installEffectSource();
        Effects = std::make_unique<TEffects>();
        Textures = std::make_unique<TTextures11>(install.str() + "/");
        C3DFixture F;
        F.Objects[0].Texture = "";
        // Both temporary vectors live until the end of this full expression, so the view stays
        // valid during the write.
        install.write(
            "Models/glider.c3d",
            std::string_view(reinterpret_cast<const char*>(F.Bytes().data()), F.Bytes().size()));
    }
    // LoadModel takes the name without its extension.
    std::string Base() const { return install.str() + "/Models/glider"; }
};

// With a device the buffers are made before the CPU copy may go; without one it always stays.
TEST_F(DX11FileDevice, LoadMakesBuffersAndFreesGeometryOnlyWhenAsked) {
    // Each round uses a new model, so buffers or freed arrays from the first cannot affect the
    // second.
    for (const bool FreeAfterLoad : {false, true}) {
        TDX11File Model(false);
        EXPECT_NE(Model.Effect, nullptr);
        ASSERT_TRUE(Model.LoadModel(Base(), false, FreeAfterLoad, 0));
        EXPECT_NE(Model.VertexBuffer, nullptr);
        EXPECT_NE(Model.IndexBuffer, nullptr);
        EXPECT_EQ(Model.Vertices.empty(), FreeAfterLoad);
        EXPECT_EQ(Model.Indices.empty(), FreeAfterLoad);
        EXPECT_EQ(Model.BoundsMax, (TVector3{7, 5, 9})) << "bounds come before the geometry goes";
        EXPECT_EQ(Model.World, IdentityMatrix4);
    }
}

} // namespace
