#pragma once

// A small Direct3D 11-shaped device layer: what the model editor's renderer calls, nothing more.
// Objects are reference counted through shared_ptr; a failed call returns an error code and
// leaves its out-parameter empty.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gfx {

using HResult = std::int32_t;
constexpr HResult S_Ok = 0;
constexpr HResult E_Fail = static_cast<HResult>(0x80004005u);
constexpr HResult E_InvalidArg = static_cast<HResult>(0x80070057u);
constexpr HResult E_OutOfMemory = static_cast<HResult>(0x8007000Eu);
constexpr HResult DxgiErrorNotFound = static_cast<HResult>(0x887A0002u);
inline bool Failed(HResult hr) {
    return hr < 0;
}
inline bool Succeeded(HResult hr) {
    return hr >= 0;
}

// Values are the DXGI numbers, so code that compares formats keeps its constants.
enum class Format : std::uint32_t {
    Unknown = 0,
    R8G8B8A8_UNorm = 28,
    R32_Typeless = 39,
    D32_Float = 40,
    R32_Float = 41,
    R32_UInt = 42,
    R24G8_Typeless = 44,
    D24_UNorm_S8_UInt = 45,
    BC1_UNorm = 71,
    BC2_UNorm = 74,
    BC3_UNorm = 77,
    B8G8R8A8_UNorm = 87,
};

enum class Usage { Default, Immutable, Dynamic, Staging };

enum BindFlag : std::uint32_t {
    BindVertexBuffer = 0x1,
    BindIndexBuffer = 0x2,
    BindConstantBuffer = 0x4,
    BindShaderResource = 0x8,
    BindRenderTarget = 0x20,
    BindDepthStencil = 0x40,
};
enum CpuAccessFlag : std::uint32_t { CpuAccessWrite = 0x10000, CpuAccessRead = 0x20000 };
enum MiscFlag : std::uint32_t { MiscGenerateMips = 0x1, MiscTextureCube = 0x4 };
enum ClearFlag : std::uint32_t { ClearDepth = 0x1, ClearStencil = 0x2 };

struct Texture2DDesc {
    int width = 0, height = 0;
    int mipLevels = 1; // 0 = full chain
    int arraySize = 1; // 6 for a cube map
    Format format = Format::Unknown;
    int sampleCount = 1;
    Usage usage = Usage::Default;
    std::uint32_t bindFlags = 0, cpuAccessFlags = 0, miscFlags = 0;
};

struct BufferDesc {
    std::uint32_t byteWidth = 0;
    Usage usage = Usage::Default;
    std::uint32_t bindFlags = 0, cpuAccessFlags = 0, miscFlags = 0;
};

// Initial data of one sub-resource (mip level; for arrays, array slice major).
struct SubresourceData {
    const void* data = nullptr;
    std::uint32_t rowPitch = 0;
    std::uint32_t slicePitch = 0; // whole level size; needed for compressed formats
};

enum class ViewDimension { Texture2D, Texture2DMS, TextureCube };

struct ShaderResourceViewDesc {
    Format format = Format::Unknown;
    ViewDimension dimension = ViewDimension::Texture2D;
    int mostDetailedMip = 0, mipLevels = -1;
};
struct DepthStencilViewDesc {
    Format format = Format::Unknown;
    ViewDimension dimension = ViewDimension::Texture2D;
};

struct Viewport {
    float topLeftX = 0, topLeftY = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

enum class ComparisonFunc {
    Never,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};
struct DepthStencilDesc {
    bool depthEnable = true;
    bool depthWriteAll = true;
    ComparisonFunc depthFunc = ComparisonFunc::Less;
    bool stencilEnable = false;
    std::uint8_t stencilReadMask = 0xFF, stencilWriteMask = 0xFF;
};

enum class FillMode { Wireframe, Solid };
enum class CullMode { None, Front, Back };
struct RasterizerDesc {
    FillMode fillMode = FillMode::Solid;
    CullMode cullMode = CullMode::Back;
    bool frontCounterClockwise = false;
    int depthBias = 0;
    float depthBiasClamp = 0, slopeScaledDepthBias = 0;
    bool depthClipEnable = true, scissorEnable = false, multisampleEnable = false,
         antialiasedLineEnable = false;
};

enum class Blend { Zero, One, SrcAlpha, InvSrcAlpha };
enum class BlendOp { Add };
struct BlendDesc {
    bool alphaToCoverage = false, independentBlend = false;
    bool blendEnable = false;
    Blend srcBlend = Blend::One, destBlend = Blend::Zero;
    BlendOp blendOp = BlendOp::Add;
    Blend srcBlendAlpha = Blend::One, destBlendAlpha = Blend::Zero;
    BlendOp blendOpAlpha = BlendOp::Add;
    std::uint8_t writeMask = 0xF;
};

enum class Topology { Undefined, TriangleList };

struct InputElement {
    std::string semantic;
    int semanticIndex = 0;
    Format format = Format::Unknown; // only 32-bit float vectors: components given by count
    int components = 0;
    int inputSlot = 0;
    int alignedByteOffset = 0;
};

// Base of every device object; a name helps logs and tests tell states apart.
class DeviceChild {
public:
    virtual ~DeviceChild() = default;
    std::string debugName;
};

class Texture2D : public DeviceChild {
public:
    explicit Texture2D(const Texture2DDesc& d) : desc(d) {}
    const Texture2DDesc desc;
};
class Buffer : public DeviceChild {
public:
    explicit Buffer(const BufferDesc& d) : desc(d) {}
    const BufferDesc desc;
};
class ShaderResourceView : public DeviceChild {
public:
    ShaderResourceView(std::shared_ptr<Texture2D> t, const ShaderResourceViewDesc& d)
        : texture(std::move(t)), desc(d) {}
    const std::shared_ptr<Texture2D> texture;
    const ShaderResourceViewDesc desc;
    Format format() const { return desc.format; }
};
class RenderTargetView : public DeviceChild {
public:
    explicit RenderTargetView(std::shared_ptr<Texture2D> t) : texture(std::move(t)) {}
    const std::shared_ptr<Texture2D> texture;
};
class DepthStencilView : public DeviceChild {
public:
    DepthStencilView(std::shared_ptr<Texture2D> t, const DepthStencilViewDesc& d)
        : texture(std::move(t)), desc(d) {}
    const std::shared_ptr<Texture2D> texture;
    const DepthStencilViewDesc desc;
};
class InputLayout : public DeviceChild {
public:
    explicit InputLayout(std::vector<InputElement> e) : elements(std::move(e)) {}
    const std::vector<InputElement> elements;
};
class DepthStencilState : public DeviceChild {
public:
    explicit DepthStencilState(const DepthStencilDesc& d) : desc(d) {}
    const DepthStencilDesc desc;
};
class RasterizerState : public DeviceChild {
public:
    explicit RasterizerState(const RasterizerDesc& d) : desc(d) {}
    const RasterizerDesc desc;
};
class BlendState : public DeviceChild {
public:
    explicit BlendState(const BlendDesc& d) : desc(d) {}
    const BlendDesc desc;
};

class Effect;
class EffectTechnique;

class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    using Color = std::array<float, 4>;

    virtual void OMSetRenderTargets(const std::shared_ptr<RenderTargetView>& rtv,
                                    const std::shared_ptr<DepthStencilView>& dsv) = 0;
    virtual void RSSetViewports(const Viewport& vp) = 0;
    virtual void ClearRenderTargetView(const std::shared_ptr<RenderTargetView>& rtv,
                                       const Color& color) = 0;
    virtual void ClearDepthStencilView(const std::shared_ptr<DepthStencilView>& dsv,
                                       std::uint32_t flags, float depth, std::uint8_t stencil) = 0;
    virtual void OMSetDepthStencilState(const std::shared_ptr<DepthStencilState>& s,
                                        std::uint32_t stencilRef) = 0;
    virtual void RSSetState(const std::shared_ptr<RasterizerState>& s) = 0;
    virtual void OMSetBlendState(const std::shared_ptr<BlendState>& s, const Color& factor,
                                 std::uint32_t sampleMask) = 0;
    virtual void IASetInputLayout(const std::shared_ptr<InputLayout>& layout) = 0;
    virtual void IASetVertexBuffer(int slot, const std::shared_ptr<Buffer>& buffer,
                                   std::uint32_t stride, std::uint32_t offset) = 0;
    virtual void IASetIndexBuffer(const std::shared_ptr<Buffer>& buffer, Format format,
                                  std::uint32_t offset) = 0;
    virtual void IASetPrimitiveTopology(Topology t) = 0;
    virtual void Draw(std::uint32_t vertexCount, std::uint32_t startVertex) = 0;
    virtual void DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex,
                             std::int32_t baseVertex) = 0;
    // Replaces one mip level of a texture; rows are rowPitch bytes apart.
    virtual void UpdateSubresource(const std::shared_ptr<Texture2D>& texture, int mipLevel,
                                   const void* data, std::uint32_t rowPitch) = 0;
    virtual void ClearState() = 0;
    // Called by EffectPass::Apply: binds the technique's program and the effect's variables.
    virtual void ApplyEffectPass(const Effect& effect, const EffectTechnique& technique) = 0;
};

class Device {
public:
    virtual ~Device() = default;
    virtual HResult CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial,
                                    std::shared_ptr<Texture2D>& out) = 0;
    virtual HResult CreateBuffer(const BufferDesc& desc, const void* initial,
                                 std::shared_ptr<Buffer>& out) = 0;
    // desc nullptr: a view of the whole texture in its own format.
    virtual HResult CreateShaderResourceView(const std::shared_ptr<Texture2D>& texture,
                                             const ShaderResourceViewDesc* desc,
                                             std::shared_ptr<ShaderResourceView>& out) = 0;
    virtual HResult CreateRenderTargetView(const std::shared_ptr<Texture2D>& texture,
                                           std::shared_ptr<RenderTargetView>& out) = 0;
    virtual HResult CreateDepthStencilView(const std::shared_ptr<Texture2D>& texture,
                                           const DepthStencilViewDesc& desc,
                                           std::shared_ptr<DepthStencilView>& out) = 0;
    // The technique's pass 0 gives the shader's input signature the layout must match.
    virtual HResult CreateInputLayout(const std::vector<InputElement>& elements,
                                      const EffectTechnique& signature,
                                      std::shared_ptr<InputLayout>& out) = 0;
    virtual HResult CreateDepthStencilState(const DepthStencilDesc& desc,
                                            std::shared_ptr<DepthStencilState>& out) = 0;
    virtual HResult CreateRasterizerState(const RasterizerDesc& desc,
                                          std::shared_ptr<RasterizerState>& out) = 0;
    virtual HResult CreateBlendState(const BlendDesc& desc, std::shared_ptr<BlendState>& out) = 0;
    // Compiles effect source text (our own format, see EffectSource.h). On failure errors holds
    // the parser's or the shader compiler's log.
    virtual HResult CreateEffect(const std::string& source, std::shared_ptr<Effect>& out,
                                 std::string& errors) = 0;
};

// The window (or off-screen picture) a swap chain presents into.
class OutputWindow {
public:
    virtual ~OutputWindow() = default;
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
};

struct SwapChainDesc {
    int width = 0, height = 0;
    Format format = Format::R8G8B8A8_UNorm;
    int sampleCount = 1;
    int bufferCount = 1;
    OutputWindow* outputWindow = nullptr;
    bool windowed = true;
};

class SwapChain {
public:
    virtual ~SwapChain() = default;
    virtual HResult GetBuffer(int index, std::shared_ptr<Texture2D>& out) = 0;
    virtual HResult Present(int syncInterval, std::uint32_t flags) = 0;
    // width/height 0 keep nothing: the new size is taken as given. Views of the old buffer
    // must be released first.
    virtual HResult ResizeBuffers(int count, int width, int height, Format format) = 0;
    virtual HResult SetFullscreenState(bool fullscreen) = 0;
};

struct AdapterDesc {
    std::string description;
    std::uint64_t dedicatedVideoMemory = 0;
};
struct OutputDesc {
    std::string deviceName;
    int left = 0, top = 0, right = 0, bottom = 0;
};

class Adapter {
public:
    virtual ~Adapter() = default;
    virtual AdapterDesc GetDesc() const = 0;
    // DxgiErrorNotFound past the last output.
    virtual HResult EnumOutputs(int index, OutputDesc& out) const = 0;
};

// What a process sees of its graphics system: adapters, device creation, swap chains.
class Factory {
public:
    virtual ~Factory() = default;
    // DxgiErrorNotFound past the last adapter.
    virtual HResult EnumAdapters(int index, std::shared_ptr<Adapter>& out) = 0;
    // No adapter: fails, as a device needs one.
    virtual HResult CreateDevice(const std::shared_ptr<Adapter>& adapter,
                                 std::shared_ptr<Device>& device,
                                 std::shared_ptr<DeviceContext>& context) = 0;
    virtual HResult CreateSwapChain(const std::shared_ptr<Device>& device,
                                    const SwapChainDesc& desc, std::shared_ptr<SwapChain>& out) = 0;
};

// Mip levels of a full chain down to 1 x 1.
int FullMipCount(int width, int height);

} // namespace gfx
