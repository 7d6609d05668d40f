#include "engine/ModelDeviceResources.h"
#include "engine/D3D11Device.h"
#include "engine/DX11File.h"
#include "engine/EffectDX11File.h"
#include "engine/KxTextUtils.h"
#include "engine/Textures11.h"
#include "platform/Codepage.h"
#include "platform/Paths.h"
#include "platform/SameText.h"

// The device side of a model: texture views per object, the input layout and the buffers.

TEffectDX11File* TDX11File::AcquireSharedEffect() {
    if (!Effects)
        throw std::logic_error("A model with a device needs the program's effect holder");
    return &Effects->GetEffect();
}

// "AO/" + the texture's file name with its extension replaced by "AO.dds".
std::string AmbientOcclusionTextureName(const std::string& TextureName) {
    return "AO/" +
           platform::paths::changeFileExt(platform::paths::extractFileName(TextureName), "AO.dds");
}

void TDX11File::CreateDeviceResources() {
    if (!D3D11Device || !Effect)
        throw std::logic_error("Device resources need the program's device and the shared effect");
    if (Textures) {
        Textures->SetSearchFolder(ExtractPathPart(ModelName));
        for (TDX11Object& Object : Objects) {
            // The stored name is Windows-1252, or UTF-8 from other modellers' .mtl files; file
            // names on disk are UTF-8.
            const std::string Name =
                platform::codepage::storedNameToUtf8(Object.Material.TextureName);
            Textures->FindOrLoadTexture(Name, Object.DiffuseView, true, false);
            Textures->FindOrLoadTexture(AmbientOcclusionTextureName(Name), Object.AOView, true,
                                        false);
            if (Object.DiffuseView) {
                // A .bmp's alpha channel is not meant as transparency.
                const bool Bmp =
                    platform::upperAscii(platform::paths::extractFileExt(Name)) == ".BMP";
                Object.Transparent =
                    Object.Transparent ||
                    (TTextures11::TextureHasAlpha(Object.DiffuseView.get()) && !Bmp);
            }
            HasTransparent = HasTransparent || Object.Transparent;
        }
    }
    const std::vector<gfx::InputElement> Layout = {
        {"POSITION", 0, gfx::Format::Unknown, 3, 0, 0},
        {"NORMAL", 0, gfx::Format::Unknown, 3, 0, 12},
        {"TEXCOORD", 0, gfx::Format::Unknown, 2, 0, 24},
    };
    D3D11Device->CreateInputLayout(Layout, *Effect->Render_Solid, InputLayout);
    VertexBuffer.reset();
    IndexBuffer.reset();
    if (!Vertices.empty()) {
        gfx::BufferDesc Desc;
        Desc.byteWidth = static_cast<std::uint32_t>(sizeof(TModelVertex) * Vertices.size());
        Desc.bindFlags = gfx::BindVertexBuffer;
        D3D11Device->CreateBuffer(Desc, Vertices.data(), VertexBuffer);
    }
    if (!Indices.empty()) {
        gfx::BufferDesc Desc;
        Desc.byteWidth = static_cast<std::uint32_t>(sizeof(std::uint32_t) * Indices.size());
        Desc.bindFlags = gfx::BindIndexBuffer;
        D3D11Device->CreateBuffer(Desc, Indices.data(), IndexBuffer);
    }
}
