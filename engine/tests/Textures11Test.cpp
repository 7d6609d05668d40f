/*
 * Drives TTextures11 through a recording graphics device and real picture files in the fixture's
 * install folder, then checks the views it hands out. Tests that load a file write it first, build
 * the cache on root(), look the name up and compare view pointers, descriptors, entry counts or
 * keys. Keys of files are built with TextureCacheKey from the full path, so these tests do not
 * depend on how a key is spelled. Failure cases are made with a missing file, a broken file or a
 * device call listed in log->failing.
 */
#include "RecordingDeviceFixture.h"

#include "platform/image/Dds.h"

#include <QImage>

namespace {

class Textures11 : public RecordingDeviceFixture {
protected:
    // A small picture file; Format_ARGB32 keeps an alpha channel where the format has one.
    std::string picture(const std::string& relative, QColor colour = Qt::red) {
        // QImage::save does not create folders, so the parents have to exist before it runs.
        const auto path = install.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        QImage image(4, 2, QImage::Format_ARGB32);
        image.fill(colour);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a string.
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path.string();
    }
    // The slash at the end matters: callers append file and folder names directly.
    std::string root() const { return install.str() + "/"; }
};

TEST_F(Textures11, BuiltInTexturesAreCachedAndFilled) {
    TTextures11 cache(root());
    EXPECT_TRUE(cache.HasKey("TEXTURAWHITE"));
    EXPECT_TRUE(cache.HasKey("TEXTURAGRAY"));
    ASSERT_TRUE(cache.WhiteView && cache.GrayView);
    EXPECT_EQ(cache.WhiteView->format(), gfx::Format::R8G8B8A8_UNorm);
    EXPECT_EQ(cache.CubeMapView, nullptr) << "no cube map file in this install";
    // Both uploads log the same text, so they are counted: one for white and one for gray.
    const auto texts = log->texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "UpdateSubresource unnamed 0"), 2);
}

TEST_F(Textures11, CubeMapComesFromTheInstall) {
    platform::image::DdsImage dds;
    dds.format = platform::image::DdsFormat::Bc1;
    dds.cubeMap = true;
    // One 4x4 picture per face is exactly one BC1 block and gives the face a single mip level.
    dds.faces.assign(platform::image::kCubeFaces, {platform::image::RgbaImage(4, 4)});
    const auto bytes = platform::image::writeDds(dds);
    ASSERT_TRUE(bytes) << bytes.error;
    // The file must be there before the cache is constructed, since the view is expected straight
    // after construction with no load call between.
    install.write("World/Textures/CubeMap.dds",
                  std::string(bytes.value->begin(), bytes.value->end()));
    TTextures11 cache(root());
    ASSERT_NE(cache.CubeMapView, nullptr);
    EXPECT_EQ(cache.CubeMapView->desc.dimension, gfx::ViewDimension::TextureCube);
    EXPECT_EQ(cache.CubeMapView->texture->desc.arraySize, 6);
    EXPECT_EQ(cache.CubeMapView->format(), gfx::Format::BC1_UNorm);
}

TEST_F(Textures11, NamesDifferingInCaseAndSeparatorShareOneEntry) {
    const struct {
        const char *file, *other;
    } cases[] = {
        {"World/Textures/Wing.png", "WORLD\\TEXTURES\\wing.PNG"},
        {"World/Fl\xC3\xBCgel.png", "world\\FL\xC3\x9CGEL.PNG"}, // u diaeresis, UTF-8 on disk
    };
    for (const auto& c : cases) {
        picture(c.file);
        TTextures11 cache(root());
        cache.SetSearchFolders(root(), "");
        // Counted after construction because the built-in textures already hold entries.
        const std::size_t before = cache.Count();
        std::shared_ptr<gfx::ShaderResourceView> a, b;
        ASSERT_TRUE(cache.FindOrLoadTexture(c.file, a, true, false)) << c.file;
        // The picture was saved under the first spelling only, so this lookup has to end at the
        // entry made by the first one: same view pointer, and one entry more than before.
        ASSERT_TRUE(cache.FindOrLoadTexture(c.other, b, true, false)) << c.other;
        EXPECT_EQ(a, b) << c.file;
        EXPECT_EQ(cache.Count(), before + 1) << c.file;
        // The entry is kept under the full path, although the lookup used a name relative to the
        // search folder.
        EXPECT_TRUE(cache.HasKey(TextureCacheKey(root() + c.file))) << c.file;
    }
}

// Texture names in model files are Windows-1252 bytes: their letters fold in that code page.
// Names that are UTF-8 (files and folders found on disk) fold as Unicode, and no two different
// letters ever meet.
TEST_F(Textures11, KeysFoldTheLettersOfTheNamesCodePage) {
    // The pairs rule out simple byte folding. F7 and D7 lie 0x20 apart just as E0 and C0 do, yet
    // they are signs and must stay apart. 9A and 8A are one letter in Windows-1252, but after C3
    // or D0 they are the second byte of two different UTF-8 letters, so the encoding of the whole
    // name has to be settled before its letters are folded.
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"fl\xFCgel.dds", "FL\xDCGEL.DDS", true},             // u diaeresis, Windows-1252
        {"\x9Cuvre\xE9.dds", "\x8CUVRE\xC9.dds", true},       // oe ligature, e acute
        {"\x9A\x9E\xFF.dds", "\x8A\x8E\x9F.dds", true},       // s caron, z caron, y diaeresis
        {"\xF7.dds", "\xD7.dds", false},                      // division and multiplication signs
        {"\xE0.dds", "\xC0.dds", true},                       // a grave
        {"fl\xC3\xBCgel/x.dds", "FL\xC3\x9CGEL/X.DDS", true}, // u diaeresis, UTF-8
        {"\xC3\x9A.dds", "\xC3\x8A.dds", false},              // U acute and E circumflex, UTF-8
        {"\xD0\x9A.dds", "\xD0\x8A.dds", false},              // two Cyrillic capitals, UTF-8
        {"\xD0\xBA.dds", "\xD0\x9A.dds", true},               // Cyrillic ka, UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextureCacheKey(c.a) == TextureCacheKey(c.b), c.same) << c.a << " / " << c.b;
}

// The order is the two folders of SetSearchFolders, then the one of SetSearchFolder. With the
// first left empty, t.png comes from two/ although three/ has one as well, and only3.png falls
// through to three/. The key shows which file was taken; the colours are not read back.
TEST_F(Textures11, SearchFoldersAreTriedInOrder) {
    picture("one/t.png", Qt::red);
    picture("two/t.png", Qt::green);
    picture("three/t.png", Qt::blue);
    picture("three/only3.png");
    TTextures11 cache(root());
    cache.SetSearchFolders("", root() + "two/");
    cache.SetSearchFolder(root() + "three/");
    std::shared_ptr<gfx::ShaderResourceView> view;
    ASSERT_TRUE(cache.FindOrLoadTexture("t.png", view, false, false));
    EXPECT_TRUE(cache.HasKey(TextureCacheKey(root() + "two/t.png")));
    EXPECT_FALSE(cache.HasKey(TextureCacheKey(root() + "three/t.png")));
    ASSERT_TRUE(cache.FindOrLoadTexture("only3.png", view, false, false));
    // t.png is already cached from two/, but one/ now comes first and its file must be loaded. A
    // cache that remembered the short name would return the old picture here.
    cache.SetSearchFolders(root() + "one/", root() + "two/");
    ASSERT_TRUE(cache.FindOrLoadTexture("t.png", view, false, false));
    EXPECT_TRUE(cache.HasKey(TextureCacheKey(root() + "one/t.png")));
}

TEST_F(Textures11, MissingOrUnreadableFileGivesFalseAndNoEntry) {
    install.write("bad.png", "not a picture");
    TTextures11 cache(root());
    const std::size_t before = cache.Count();
    // The view starts out non-null so that the two failures can be told apart: a missing file
    // leaves it as it was, an unreadable one sets it to null.
    auto kept = cache.WhiteView;
    std::shared_ptr<gfx::ShaderResourceView> view = kept;
    EXPECT_FALSE(cache.FindOrLoadTexture(root() + "missing.png", view, false, false));
    EXPECT_EQ(view, kept) << "a name that finds no file leaves the view alone";
    EXPECT_FALSE(cache.FindOrLoadTexture(root() + "bad.png", view, false, false));
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(cache.Count(), before);
}

TEST_F(Textures11, RefusedTextureIsNotReportedAsLoaded) {
    picture("a.png");
    TTextures11 cache(root());
    // Set only after the cache has made its built-in textures, so that the refusal hits just the
    // load below. Once it is cleared the same name loads, which shows that a failure is not
    // remembered.
    log->failing = {"CreateTexture2D"};
    std::shared_ptr<gfx::ShaderResourceView> view;
    EXPECT_FALSE(cache.FindOrLoadTexture(root() + "a.png", view, false, false));
    log->failing.clear();
    EXPECT_TRUE(cache.FindOrLoadTexture(root() + "a.png", view, false, false)) << "tried again";
    EXPECT_NE(view, nullptr);
}

TEST_F(Textures11, ScreenTexturesAreJudgedByTheirFileName) {
    // Only the part after the last slash or backslash counts, in any case: LCD as a folder name
    // does not make a screen texture, and LCD_MM in the file name rules it out.
    const struct {
        const char* name;
        bool screen;
    } cases[] = {
        {"Panel/lcd_speed.png", true},     {"Panel/IPAQSCREEN.bmp", true},
        {"Panel/LCD_MM_speed.png", false}, {"LCD/needle.png", false},
        {"lcdpanel\\needle.png", false},   {"needle_lcd.dds", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsScreenTexture(c.name), c.screen) << c.name;

    picture("lcdfolder/needle.png");
    picture("panel/lcd.png");
    TTextures11 cache(root());
    std::shared_ptr<gfx::ShaderResourceView> needle, lcd;
    ASSERT_TRUE(cache.FindOrLoadTexture(root() + "lcdfolder/needle.png", needle, true, false));
    ASSERT_TRUE(cache.FindOrLoadTexture(root() + "panel/lcd.png", lcd, true, false));
    // The 4x2 picture has three levels: 4x2, 2x1 and 1x1. A screen texture is written by the CPU,
    // and a dynamic texture in Direct3D 11 can have one level only.
    EXPECT_EQ(needle->texture->desc.usage, gfx::Usage::Default);
    EXPECT_EQ(needle->texture->desc.mipLevels, 3);
    EXPECT_EQ(lcd->texture->desc.usage, gfx::Usage::Dynamic);
    EXPECT_EQ(lcd->texture->desc.mipLevels, 1);
    EXPECT_EQ(lcd->texture->desc.cpuAccessFlags, gfx::CpuAccessWrite);
}

TEST_F(Textures11, FormatsWithAlpha) {
    const struct {
        gfx::Format format;
        bool alpha;
    } cases[] = {
        {gfx::Format::BC1_UNorm, false},      {gfx::Format::BC2_UNorm, true},
        {gfx::Format::BC3_UNorm, true},       {gfx::Format::R8G8B8A8_UNorm, true},
        {gfx::Format::B8G8R8A8_UNorm, false},
    };
    for (const auto& c : cases) {
        // The view has no texture behind it, so the answer must come from the view's format alone.
        // B8G8R8A8 counts as having no alpha in spite of its fourth channel.
        gfx::ShaderResourceView view(nullptr, {c.format});
        EXPECT_EQ(TTextures11::TextureHasAlpha(&view), c.alpha) << int(c.format);
    }
    EXPECT_FALSE(TTextures11::TextureHasAlpha(nullptr));
}

TEST_F(Textures11, CreateTextureCountsMipsByWidthAndRegisters) {
    TTextures11 cache(root());
    const auto view = cache.CreateTexture("Render/Target", 256, 16, true, true);
    ASSERT_TRUE(view);
    // Halving the width 256 down to 1 gives 9 levels; the height 16 would give only 5.
    EXPECT_EQ(view->texture->desc.mipLevels, 9);
    EXPECT_TRUE(view->texture->desc.bindFlags & gfx::BindRenderTarget);
    // A created texture is registered under its folded name, in capitals and with a backslash,
    // though no file stands behind it.
    EXPECT_TRUE(cache.HasKey("RENDER\\TARGET"));
}

} // namespace
