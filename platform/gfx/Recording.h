#pragma once

// A device that draws nothing and logs what is asked of it: state changes, effect applies
// (with a copy of every variable at that moment) and draws. Calls can be made to fail.

#include "platform/gfx/Effect.h"
#include "platform/gfx/Gfx.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace gfx {

struct RecordedEvent {
    std::string
        text; // "RSSetState RasterizerSolid", "Apply Render_Solid", "DrawIndexed 6 0 0", ...
    // For "Apply": every variable's value and bound view as they were when applied.
    std::map<std::string, std::array<float, 16>> values;
    std::map<std::string, std::shared_ptr<ShaderResourceView>> resources;
};

struct RecordingLog {
    std::vector<RecordedEvent> events;
    std::set<std::string> failing; // names of calls that return E_Fail ("CreateBuffer", ...)

    bool fails(const std::string& call) const { return failing.count(call) != 0; }
    void add(std::string text) { events.push_back({std::move(text), {}, {}}); }
    // Only the texts, for comparing whole sequences.
    std::vector<std::string> texts() const;
    void clear() { events.clear(); }
};

// The log names an object by its debugName, or "null" for none.
std::string NameOf(const DeviceChild* object);

class RecordingContext : public DeviceContext {
public:
    explicit RecordingContext(std::shared_ptr<RecordingLog> log) : log_(std::move(log)) {}
    void OMSetRenderTargets(const std::shared_ptr<RenderTargetView>& rtv,
                            const std::shared_ptr<DepthStencilView>& dsv) override;
    void RSSetViewports(const Viewport& vp) override;
    void ClearRenderTargetView(const std::shared_ptr<RenderTargetView>& rtv,
                               const Color& color) override;
    void ClearDepthStencilView(const std::shared_ptr<DepthStencilView>& dsv, std::uint32_t flags,
                               float depth, std::uint8_t stencil) override;
    void OMSetDepthStencilState(const std::shared_ptr<DepthStencilState>& s,
                                std::uint32_t stencilRef) override;
    void RSSetState(const std::shared_ptr<RasterizerState>& s) override;
    void OMSetBlendState(const std::shared_ptr<BlendState>& s, const Color& factor,
                         std::uint32_t sampleMask) override;
    void IASetInputLayout(const std::shared_ptr<InputLayout>& layout) override;
    void IASetVertexBuffer(int slot, const std::shared_ptr<Buffer>& buffer, std::uint32_t stride,
                           std::uint32_t offset) override;
    void IASetIndexBuffer(const std::shared_ptr<Buffer>& buffer, Format format,
                          std::uint32_t offset) override;
    void IASetPrimitiveTopology(Topology t) override;
    void Draw(std::uint32_t vertexCount, std::uint32_t startVertex) override;
    void DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex,
                     std::int32_t baseVertex) override;
    void UpdateSubresource(const std::shared_ptr<Texture2D>& texture, int mipLevel,
                           const void* data, std::uint32_t rowPitch) override;
    void ClearState() override;
    void ApplyEffectPass(const Effect& effect, const EffectTechnique& technique) override;

    // What is bound now, for tests that look at the end state.
    std::shared_ptr<RasterizerState> rasterizer;
    std::shared_ptr<BlendState> blend;
    std::shared_ptr<DepthStencilState> depth;
    std::shared_ptr<RenderTargetView> renderTarget;
    std::shared_ptr<DepthStencilView> depthTarget;
    Viewport viewport;

private:
    std::shared_ptr<RecordingLog> log_;
};

class RecordingDevice : public Device {
public:
    explicit RecordingDevice(std::shared_ptr<RecordingLog> log) : log_(std::move(log)) {}
    HResult CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial,
                            std::shared_ptr<Texture2D>& out) override;
    HResult CreateBuffer(const BufferDesc& desc, const void* initial,
                         std::shared_ptr<Buffer>& out) override;
    HResult CreateShaderResourceView(const std::shared_ptr<Texture2D>& texture,
                                     const ShaderResourceViewDesc* desc,
                                     std::shared_ptr<ShaderResourceView>& out) override;
    HResult CreateRenderTargetView(const std::shared_ptr<Texture2D>& texture,
                                   std::shared_ptr<RenderTargetView>& out) override;
    HResult CreateDepthStencilView(const std::shared_ptr<Texture2D>& texture,
                                   const DepthStencilViewDesc& desc,
                                   std::shared_ptr<DepthStencilView>& out) override;
    HResult CreateInputLayout(const std::vector<InputElement>& elements,
                              const EffectTechnique& signature,
                              std::shared_ptr<InputLayout>& out) override;
    HResult CreateDepthStencilState(const DepthStencilDesc& desc,
                                    std::shared_ptr<DepthStencilState>& out) override;
    HResult CreateRasterizerState(const RasterizerDesc& desc,
                                  std::shared_ptr<RasterizerState>& out) override;
    HResult CreateBlendState(const BlendDesc& desc, std::shared_ptr<BlendState>& out) override;
    HResult CreateEffect(const std::string& source, std::shared_ptr<Effect>& out,
                         std::string& errors) override;

    // Initial data given to CreateBuffer, by buffer, for tests of what was uploaded.
    std::map<const Buffer*, std::vector<std::uint8_t>> bufferData;

private:
    bool refuse(const std::string& call);
    std::shared_ptr<RecordingLog> log_;
};

struct RecordedAdapter {
    AdapterDesc desc;
    int outputs = 1;
};

// Adapters as listed; swap chains whose buffers are plain recorded textures.
class RecordingFactory : public Factory {
public:
    explicit RecordingFactory(std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>())
        : log(std::move(log)) {}
    HResult EnumAdapters(int index, std::shared_ptr<Adapter>& out) override;
    HResult CreateDevice(const std::shared_ptr<Adapter>& adapter, std::shared_ptr<Device>& device,
                         std::shared_ptr<DeviceContext>& context) override;
    HResult CreateSwapChain(const std::shared_ptr<Device>& device, const SwapChainDesc& desc,
                            std::shared_ptr<SwapChain>& out) override;

    std::vector<RecordedAdapter> adapters;
    std::shared_ptr<RecordingLog> log;
};

} // namespace gfx
