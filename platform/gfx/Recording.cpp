/*
 * Calls on the fake device objects become lines of text in one shared RecordingLog, so a test can
 * compare the sequence or look at what is still bound. The factory hands its log to the device,
 * context and swap chain it makes, which keeps their entries in a single call order. Names put in
 * the log's failing set make the creation calls, GetBuffer and ResizeBuffers fail. Of the
 * successful creations, only CreateBuffer leaves an entry. Bound state and back buffers are held
 * by shared pointer, so views must be released before a swap chain can be resized.
 */
#include "platform/gfx/Recording.h"

#include <cstring>

namespace gfx {

// Gives the texts in call order and leaves out the values and resources of effect applies, so two
// applies of one technique with different variables compare equal here.
std::vector<std::string> RecordingLog::texts() const {
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(e.text);
    return out;
}

// The name is read when the call is logged, so debugName must be set before the object is used; a
// later change does not alter old entries. Objects without a name cannot be told apart in the log.
std::string NameOf(const DeviceChild* object) {
    if (!object)
        return "null";
    return object->debugName.empty() ? "unnamed" : object->debugName;
}

// The members share ownership, so a bound view lives until another is set or ClearState runs.
// Binding null is valid and logs "null" in that place.
void RecordingContext::OMSetRenderTargets(const std::shared_ptr<RenderTargetView>& rtv,
                                          const std::shared_ptr<DepthStencilView>& dsv) {
    renderTarget = rtv;
    depthTarget = dsv;
    log_->add("OMSetRenderTargets " + NameOf(rtv.get()) + " " + NameOf(dsv.get()));
}

// The text has just the size, cut to whole numbers: a width of 800.9 reads 800. Tests that need
// the exact viewport must read the member.
void RecordingContext::RSSetViewports(const Viewport& vp) {
    viewport = vp;
    log_->add("RSSetViewports " + std::to_string(int(vp.width)) + "x" +
              std::to_string(int(vp.height)));
}

// The colour is not logged, so clears to different colours give the same text.
void RecordingContext::ClearRenderTargetView(const std::shared_ptr<RenderTargetView>& rtv,
                                             const Color&) {
    log_->add("ClearRenderTargetView " + NameOf(rtv.get()));
}

// std::to_string writes a float with six decimals, so a clear to 0 with flags 1 ends in "1
// 0.000000". The stencil value is left out.
void RecordingContext::ClearDepthStencilView(const std::shared_ptr<DepthStencilView>& dsv,
                                             std::uint32_t flags, float depth, std::uint8_t) {
    log_->add("ClearDepthStencilView " + NameOf(dsv.get()) + " " + std::to_string(flags) + " " +
              std::to_string(depth));
}

void RecordingContext::OMSetDepthStencilState(const std::shared_ptr<DepthStencilState>& s,
                                              std::uint32_t) {
    depth = s;
    log_->add("OMSetDepthStencilState " + NameOf(s.get()));
}

void RecordingContext::RSSetState(const std::shared_ptr<RasterizerState>& s) {
    rasterizer = s;
    log_->add("RSSetState " + NameOf(s.get()));
}

// Blend factor and sample mask are neither kept nor logged.
void RecordingContext::OMSetBlendState(const std::shared_ptr<BlendState>& s, const Color&,
                                       std::uint32_t) {
    blend = s;
    log_->add("OMSetBlendState " + NameOf(s.get()));
}

// Input layout, buffers and topology have no member; the log is the one place where they can be
// checked.
void RecordingContext::IASetInputLayout(const std::shared_ptr<InputLayout>& layout) {
    log_->add("IASetInputLayout " + NameOf(layout.get()));
}

void RecordingContext::IASetVertexBuffer(int slot, const std::shared_ptr<Buffer>& buffer,
                                         std::uint32_t stride, std::uint32_t offset) {
    log_->add("IASetVertexBuffer " + std::to_string(slot) + " " + NameOf(buffer.get()) + " " +
              std::to_string(stride) + " " + std::to_string(offset));
}

// The format appears as its enum number, so renumbering Format changes the expected texts.
void RecordingContext::IASetIndexBuffer(const std::shared_ptr<Buffer>& buffer, Format format,
                                        std::uint32_t offset) {
    log_->add("IASetIndexBuffer " + NameOf(buffer.get()) + " " +
              std::to_string(static_cast<int>(format)) + " " + std::to_string(offset));
}

void RecordingContext::IASetPrimitiveTopology(Topology t) {
    log_->add(t == Topology::TriangleList ? "IASetPrimitiveTopology TriangleList"
                                          : "IASetPrimitiveTopology Undefined");
}

void RecordingContext::Draw(std::uint32_t vertexCount, std::uint32_t startVertex) {
    log_->add("Draw " + std::to_string(vertexCount) + " " + std::to_string(startVertex));
}

// A negative baseVertex keeps its sign: 6 indices from 12 with base -4 log "DrawIndexed 6 12 -4".
void RecordingContext::DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex,
                                   std::int32_t baseVertex) {
    log_->add("DrawIndexed " + std::to_string(indexCount) + " " + std::to_string(startIndex) + " " +
              std::to_string(baseVertex));
}

// Pixel data and row pitch are ignored, so a test can see that an upload happened but not its
// content.
void RecordingContext::UpdateSubresource(const std::shared_ptr<Texture2D>& texture, int mipLevel,
                                         const void*, std::uint32_t) {
    log_->add("UpdateSubresource " + NameOf(texture.get()) + " " + std::to_string(mipLevel));
}

// Drops the context's references, which may be the last ones holding a back buffer view before
// ResizeBuffers. The viewport member keeps its value.
void RecordingContext::ClearState() {
    rasterizer.reset();
    blend.reset();
    depth.reset();
    renderTarget.reset();
    depthTarget.reset();
    log_->add("ClearState");
}

// Values are copied, so setting a variable for the next draw does not change this event. Views are
// kept by pointer: the event shows which one was bound and keeps it alive.
void RecordingContext::ApplyEffectPass(const Effect& effect, const EffectTechnique& technique) {
    RecordedEvent e{"Apply " + technique.decl.name, {}, {}};
    for (const auto& v : effect.variables) {
        e.values[v->decl.name] = v->values;
        // A variable without a view gets no entry, so look names up with find or count, not by
        // expecting a null.
        if (v->resource)
            e.resources[v->decl.name] = v->resource;
    }
    log_->events.push_back(std::move(e));
}

// The name must match the set's entry exactly. It stays in the set, so the call fails each time
// until the name is removed, and each refusal is logged, as in "CreateBuffer failed".
bool RecordingDevice::refuse(const std::string& call) {
    if (!log_->fails(call))
        return false;
    log_->add(call + " failed");
    return true;
}

HResult RecordingDevice::CreateTexture2D(const Texture2DDesc& desc, const SubresourceData*,
                                         std::shared_ptr<Texture2D>& out) {
    out.reset();
    // Refusal comes before the size check: a forced failure is logged and gives E_Fail, while a
    // bad size gives E_InvalidArg with no entry.
    if (refuse("CreateTexture2D"))
        return E_Fail;
    if (desc.width <= 0 || desc.height <= 0)
        return E_InvalidArg;
    auto d = desc;
    // Works on a copy so that the texture's desc holds the real level count in place of 0.
    if (d.mipLevels == 0)
        d.mipLevels = FullMipCount(d.width, d.height);
    out = std::make_shared<Texture2D>(d);
    return S_Ok;
}

HResult RecordingDevice::CreateBuffer(const BufferDesc& desc, const void* initial,
                                      std::shared_ptr<Buffer>& out) {
    out.reset();
    if (refuse("CreateBuffer"))
        return E_Fail;
    if (desc.byteWidth == 0)
        return E_InvalidArg;
    out = std::make_shared<Buffer>(desc);
    // The bytes are copied, so the caller may free them afterwards; initial must point to at least
    // byteWidth bytes. A buffer made without data gets no entry in bufferData.
    if (initial) {
        auto& bytes = bufferData[out.get()];
        bytes.resize(desc.byteWidth);
        std::memcpy(bytes.data(), initial, desc.byteWidth);
    }
    log_->add("CreateBuffer " + std::to_string(desc.byteWidth) + " " +
              std::to_string(desc.bindFlags));
    return S_Ok;
}

HResult RecordingDevice::CreateShaderResourceView(const std::shared_ptr<Texture2D>& texture,
                                                  const ShaderResourceViewDesc* desc,
                                                  std::shared_ptr<ShaderResourceView>& out) {
    out.reset();
    // A null texture fails before refuse is asked, so that failure leaves no log entry.
    if (!texture || refuse("CreateShaderResourceView"))
        return E_Fail;
    ShaderResourceViewDesc d;
    if (desc)
        d = *desc;
    else {
        // Without a desc the view takes the texture's format, and the cube flag picks the
        // dimension. A desc that is given is used as it stands, even if it disagrees with the
        // texture.
        d.format = texture->desc.format;
        d.dimension = (texture->desc.miscFlags & MiscTextureCube) ? ViewDimension::TextureCube
                                                                  : ViewDimension::Texture2D;
    }
    out = std::make_shared<ShaderResourceView>(texture, d);
    return S_Ok;
}

HResult RecordingDevice::CreateRenderTargetView(const std::shared_ptr<Texture2D>& texture,
                                                std::shared_ptr<RenderTargetView>& out) {
    out.reset();
    if (!texture || refuse("CreateRenderTargetView"))
        return E_Fail;
    out = std::make_shared<RenderTargetView>(texture);
    return S_Ok;
}

HResult RecordingDevice::CreateDepthStencilView(const std::shared_ptr<Texture2D>& texture,
                                                const DepthStencilViewDesc& desc,
                                                std::shared_ptr<DepthStencilView>& out) {
    out.reset();
    if (!texture || refuse("CreateDepthStencilView"))
        return E_Fail;
    out = std::make_shared<DepthStencilView>(texture, desc);
    return S_Ok;
}

// The technique must be valid, but the elements are not matched against its inputs.
HResult RecordingDevice::CreateInputLayout(const std::vector<InputElement>& elements,
                                           const EffectTechnique& signature,
                                           std::shared_ptr<InputLayout>& out) {
    out.reset();
    if (!signature.IsValid() || refuse("CreateInputLayout"))
        return E_Fail;
    out = std::make_shared<InputLayout>(elements);
    return S_Ok;
}

HResult RecordingDevice::CreateDepthStencilState(const DepthStencilDesc& desc,
                                                 std::shared_ptr<DepthStencilState>& out) {
    out.reset();
    if (refuse("CreateDepthStencilState"))
        return E_Fail;
    out = std::make_shared<DepthStencilState>(desc);
    return S_Ok;
}

HResult RecordingDevice::CreateRasterizerState(const RasterizerDesc& desc,
                                               std::shared_ptr<RasterizerState>& out) {
    out.reset();
    if (refuse("CreateRasterizerState"))
        return E_Fail;
    out = std::make_shared<RasterizerState>(desc);
    return S_Ok;
}

HResult RecordingDevice::CreateBlendState(const BlendDesc& desc, std::shared_ptr<BlendState>& out) {
    out.reset();
    if (refuse("CreateBlendState"))
        return E_Fail;
    out = std::make_shared<BlendState>(desc);
    return S_Ok;
}

HResult RecordingDevice::CreateEffect(const std::string& source, std::shared_ptr<Effect>& out,
                                      std::string& errors) {
    out.reset();
    // Cleared first so that a forced failure leaves errors empty, while a parse failure carries
    // the parser's message.
    errors.clear();
    if (refuse("CreateEffect"))
        return E_Fail;
    auto parsed = ParseEffectSource(source);
    if (!parsed.source) {
        errors = parsed.error;
        return E_Fail;
    }
    out = std::make_shared<Effect>(*parsed.source);
    return S_Ok;
}

namespace {

// Holds its own copy of the list entry, so later edits to the factory's adapters do not reach it.
class RecAdapter : public Adapter {
public:
    explicit RecAdapter(RecordedAdapter a) : a_(std::move(a)) {}
    AdapterDesc GetDesc() const override { return a_.desc; }
    HResult EnumOutputs(int index, OutputDesc& out) const override {
        // With outputs at 2, indices 0 and 1 succeed and 2 ends the caller's loop; with 0 the
        // first call already finds nothing.
        if (index < 0 || index >= a_.outputs)
            return DxgiErrorNotFound;
        out = OutputDesc{"Output" + std::to_string(index), 0, 0, 1920, 1080};
        return S_Ok;
    }

private:
    RecordedAdapter a_;
};

class RecSwapChain : public SwapChain {
public:
    RecSwapChain(std::shared_ptr<RecordingLog> log, SwapChainDesc desc)
        : log_(std::move(log)), desc_(desc) {
        makeBuffer();
    }
    HResult GetBuffer(int index, std::shared_ptr<Texture2D>& out) override {
        // There is one buffer, at index 0. Other indices and a forced failure set out to null, and
        // neither is logged.
        out = index == 0 && !log_->fails("GetBuffer") ? buffer_ : nullptr;
        return out ? S_Ok : E_Fail;
    }
    HResult Present(int syncInterval, std::uint32_t) override {
        log_->add("Present " + std::to_string(syncInterval));
        return S_Ok;
    }
    HResult ResizeBuffers(int, int width, int height, Format) override {
        if (log_->fails("ResizeBuffers") || width <= 0 || height <= 0)
            return E_Fail;
        // A count of 1 is the chain's own reference. The test runs before anything changes, so a
        // failed resize leaves the old buffer and size in place.
        if (buffer_.use_count() > 1)
            return E_InvalidArg; // views of the old buffer still held
        desc_.width = width;
        desc_.height = height;
        makeBuffer();
        log_->add("ResizeBuffers " + std::to_string(width) + "x" + std::to_string(height));
        return S_Ok;
    }
    HResult SetFullscreenState(bool fullscreen) override {
        log_->add(std::string("SetFullscreenState ") + (fullscreen ? "1" : "0"));
        return S_Ok;
    }

private:
    // Reads the size from desc_, so that must be updated first. Assigning buffer_ lets go of the
    // previous texture.
    void makeBuffer() {
        Texture2DDesc d;
        d.width = desc_.width;
        d.height = desc_.height;
        d.format = desc_.format;
        d.sampleCount = desc_.sampleCount;
        d.bindFlags = BindRenderTarget;
        buffer_ = std::make_shared<Texture2D>(d);
        buffer_->debugName = "BackBuffer";
    }
    std::shared_ptr<RecordingLog> log_;
    SwapChainDesc desc_;
    std::shared_ptr<Texture2D> buffer_;
};

} // namespace

HResult RecordingFactory::EnumAdapters(int index, std::shared_ptr<Adapter>& out) {
    out.reset();
    if (index < 0 || index >= static_cast<int>(adapters.size()))
        return DxgiErrorNotFound;
    // Makes a new object on each call, so asking for index 0 twice gives different pointers;
    // compare adapters by their desc.
    out = std::make_shared<RecAdapter>(adapters[index]);
    return S_Ok;
}

HResult RecordingFactory::CreateDevice(const std::shared_ptr<Adapter>& adapter,
                                       std::shared_ptr<Device>& device,
                                       std::shared_ptr<DeviceContext>& context) {
    device.reset();
    context.reset();
    // Asks fails directly, so unlike the device's refusals this one is not logged.
    if (!adapter || log->fails("CreateDevice"))
        return E_Fail;
    device = std::make_shared<RecordingDevice>(log);
    context = std::make_shared<RecordingContext>(log);
    return S_Ok;
}

HResult RecordingFactory::CreateSwapChain(const std::shared_ptr<Device>& device,
                                          const SwapChainDesc& desc,
                                          std::shared_ptr<SwapChain>& out) {
    out.reset();
    // The output window just has to be present: the size comes from the desc, and zero is
    // rejected, not replaced by the window's size.
    if (!device || !desc.outputWindow || log->fails("CreateSwapChain") || desc.width <= 0 ||
        desc.height <= 0)
        return E_Fail;
    out = std::make_shared<RecSwapChain>(log, desc);
    return S_Ok;
}

} // namespace gfx
