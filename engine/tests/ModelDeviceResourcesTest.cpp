/*
 * Checks what a model creates on the graphics device: buffers, input layout, textures and
 * transparency flags. SetUp puts a new effect holder and texture cache on top of the recording
 * device. Tests write pictures into the install folder, build a small model with one object per
 * texture name and call CreateDeviceResources. The results are read from the model, the shared
 * Textures cache and the recorded buffer data.
 */
#include "RecordingDeviceFixture.h"

#include "engine/DX11File.h"
#include "engine/ModelDeviceResources.h"

#include "platform/image/Dds.h"

#include <QImage>

namespace {

class ModelDeviceResources : public RecordingDeviceFixture {
protected:
    // Effects must exist before model() runs, because constructing TDX11File(false) without it
    // throws std::logic_error.
    void SetUp() override {
        RecordingDeviceFixture::SetUp();
        installEffectSource();
        Effects = std::make_unique<TEffects>();
        Textures = std::make_unique<TTextures11>(install.str() + "/");
    }
    // The suffix of the name picks the file format, so the same half-transparent pixels can be
    // saved as .png or .bmp.
    void picture(const std::string& relative) {
        const auto path = install.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(QColor(10, 20, 30, 128));
        ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
    }
    // Objects follow the order of textures, so Objects[i] belongs to textures[i]. The folder part
    // of ModelName matters, since textures are also looked up beside the model.
    std::unique_ptr<TDX11File> model(int vertices, int indices, std::vector<std::string> textures) {
        auto m = std::make_unique<TDX11File>(false);
        m->ModelName = install.str() + "/Models/glider";
        m->Vertices.resize(vertices);
        m->Indices.resize(indices);
        for (const auto& t : textures) {
            TDX11Object o;
            o.Name = "o";
            o.Material.TextureName = t;
            o.Material.Color = {1, 1, 1, 1};
            m->Objects.push_back(o);
        }
        return m;
    }
    std::size_t bufferBytes(const std::shared_ptr<gfx::Buffer>& b) {
        return b ? device->bufferData.at(b.get()).size() : 0;
    }
};

TEST_F(ModelDeviceResources, AmbientOcclusionNames) {
    // Folders with either kind of slash and the extension are dropped before AO is added:
    // "Textures\\wing.dds" becomes wing, then AO/wingAO.dds.
    const struct {
        const char* texture;
        const char* ao;
    } cases[] = {
        {"Textures\\wing.dds", "AO/wingAO.dds"},
        {"", "AO/AO.dds"},
        {"fuselage.tga", "AO/fuselageAO.dds"},
        {"a/b/noext", "AO/noextAO.dds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmbientOcclusionTextureName(c.texture), c.ao) << c.texture;
}

TEST_F(ModelDeviceResources, BufferSizesAndNoIndexBufferWithoutIndices) {
    auto m = model(5, 9, {""});
    m->CreateDeviceResources();
    // A vertex is eight floats, 8 * 4 = 32 bytes. Position and normal fill the first 6 * 4 = 24,
    // so the third layout element starts at 24.
    EXPECT_EQ(bufferBytes(m->VertexBuffer), 32u * 5);
    EXPECT_EQ(bufferBytes(m->IndexBuffer), 4u * 9);
    ASSERT_TRUE(m->InputLayout);
    ASSERT_EQ(m->InputLayout->elements.size(), 3u);
    EXPECT_EQ(m->InputLayout->elements[2].alignedByteOffset, 24);

    auto plain = model(3, 0, {""});
    plain->CreateDeviceResources();
    EXPECT_EQ(bufferBytes(plain->VertexBuffer), 32u * 3);
    EXPECT_EQ(plain->IndexBuffer, nullptr);
}

// Texture names in a model are Windows-1252 bytes, or UTF-8 from other modellers' .mtl files;
// the files on disk have UTF-8 names. One texture named in three spellings is found and loaded
// once.
TEST_F(ModelDeviceResources, CodePageTextureNamesFindTheFileAndShareOneEntry) {
    picture("Models/Fl\xC3\xBCgel.png");
    // In Windows-1252, FC and DC are the small and capital form of one letter, so matching these
    // names takes case folding beyond ASCII.
    auto m = model(3, 3, {"Fl\xFCgel.png", "FL\xDCGEL.PNG", "Fl\xC3\xBCgel.png"});
    // The cache may already hold entries, so only the growth is compared.
    const std::size_t before = Textures->Count();
    m->CreateDeviceResources();
    ASSERT_NE(m->Objects[0].DiffuseView, nullptr);
    EXPECT_EQ(m->Objects[1].DiffuseView, m->Objects[0].DiffuseView);
    EXPECT_EQ(m->Objects[2].DiffuseView, m->Objects[0].DiffuseView) << "UTF-8";
    EXPECT_EQ(Textures->Count(), before + 1);
    EXPECT_EQ(m->Objects[0].Material.TextureName, "Fl\xFCgel.png") << "the stored bytes stay";
}

TEST_F(ModelDeviceResources, TexturesBesideTheModelAndAlphaRule) {
    picture("Models/skin.png");
    picture("Models/panel.bmp");
    picture("Models/AO/skinAO.dds.png"); // not the AO name: stays without AO view
    auto m = model(3, 3, {"skin.png", "panel.bmp", "missing.png"});
    m->Objects[2].Material.Color.A = 0.5f; // transparency from the material survives
    m->Objects[2].Transparent = true;
    m->CreateDeviceResources();
    EXPECT_NE(m->Objects[0].DiffuseView, nullptr) << "found through the model's own folder";
    EXPECT_TRUE(m->Objects[0].Transparent) << "a format with alpha";
    EXPECT_NE(m->Objects[1].DiffuseView, nullptr);
    EXPECT_FALSE(m->Objects[1].Transparent) << "a .bmp's alpha is ignored";
    EXPECT_EQ(m->Objects[2].DiffuseView, nullptr);
    EXPECT_TRUE(m->Objects[2].Transparent);
    EXPECT_EQ(m->Objects[0].AOView, nullptr);
    EXPECT_TRUE(m->HasTransparent);
    // This is ModelName without its last part, glider, and with the slash kept.
    EXPECT_EQ(Textures->SearchFolder3, install.str() + "/Models/");
}

TEST_F(ModelDeviceResources, CompressedDdsWithAlphaMakesTheObjectTransparent) {
    using platform::image::DdsFormat;
    const struct {
        const char* name;
        DdsFormat format;
        bool transparent;
    } cases[] = {{"dxt5.dds", DdsFormat::Bc3, true},
                 {"dxt3.dds", DdsFormat::Bc2, true},
                 {"dxt1.dds", DdsFormat::Bc1, false}};
    std::vector<std::string> names;
    for (const auto& c : cases) {
        platform::image::DdsImage dds;
        dds.format = c.format;
        // Sizes 4, 2 and 1 make the three mip levels expected below. The images are built alike
        // for each format, so the transparent flag has to come from the format, not from the
        // pixels.
        dds.faces = {{platform::image::RgbaImage(4, 4), platform::image::RgbaImage(2, 2),
                      platform::image::RgbaImage(1, 1)}};
        const auto bytes = platform::image::writeDds(dds);
        ASSERT_TRUE(bytes) << bytes.error;
        install.write(std::string("Models/") + c.name,
                      std::string(bytes.value->begin(), bytes.value->end()));
        names.push_back(c.name);
    }
    auto m = model(3, 3, names);
    m->CreateDeviceResources();
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_NE(m->Objects[i].DiffuseView, nullptr) << names[i];
        EXPECT_EQ(m->Objects[i].DiffuseView->texture->desc.mipLevels, 3) << "levels of the file";
        EXPECT_EQ(m->Objects[i].Transparent, cases[i].transparent) << names[i];
    }
}

TEST_F(ModelDeviceResources, FailedDeviceCallsLeaveNothingHalfMade) {
    auto m = model(3, 3, {""});
    // The failures are set up before the call. CreateDeviceResources must return normally and
    // leave null pointers that callers can test.
    log->failing = {"CreateBuffer", "CreateInputLayout"};
    m->CreateDeviceResources();
    EXPECT_EQ(m->VertexBuffer, nullptr);
    EXPECT_EQ(m->IndexBuffer, nullptr);
    EXPECT_EQ(m->InputLayout, nullptr);
}

TEST_F(ModelDeviceResources, DeviceModelWithoutEffectHolderFailsClearly) {
    Effects.reset();
    // The flag true builds a model that needs no effect holder, which is how models can be
    // imported without a device.
    EXPECT_THROW(TDX11File(false), std::logic_error);
    EXPECT_NO_THROW(TDX11File(true));
}

} // namespace
