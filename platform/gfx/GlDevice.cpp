/*
 * Implements the gfx device interfaces on OpenGL 3.3 core through Qt, keeping Direct3D conventions
 * for clip depth, viewports and result codes. A factory owns or borrows a Qt context and hands one
 * shared record to the device, the context and the GL objects they make, which use it to make that
 * context current and to reach the GL functions. The setters on the context just record state; a
 * draw turns the record into GL calls. Uniforms and textures go to GL in ApplyEffectPass instead,
 * so that call has to follow the last change to an effect's variables and precede the draw.
 */
#include "platform/gfx/GlDevice.h"

#include "platform/gfx/Effect.h"
#include "platform/image/Dds.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLWidget>
#include <QPointer>
#include <QStringList>
#include <QSurfaceFormat>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace gfx {

namespace {

namespace image = platform::image;

using ClipControlFn = void (*)(GLenum, GLenum);
// glClipControl entered core GL with 4.5, so the 3.3 function class does not offer it. Its pointer
// type and the two arguments passed to it are therefore declared here.
constexpr GLenum kLowerLeft = 0x8CA1;
constexpr GLenum kZeroToOne = 0x935F;

// What every GL object needs to delete itself: the context and a way to make it current.
struct GlShared {
    // QPointer turns null when Qt destroys the context, so an object that outlives the context
    // finds out in current() instead of using a dangling pointer.
    QPointer<QOpenGLContext> context;
    std::function<void()> makeCurrent;
    // Stays null until initShared has run; CreateDevice tests it to decide whether that setup is
    // still due.
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    bool clipControl = false;
    // A missing attachment counts as 0, a name GL never gives to a texture, so colour texture 5
    // without depth is cached under (5, 0). Entries are filled by bindTargets and dropped by
    // forgetTexture.
    std::map<std::pair<GLuint, GLuint>, GLuint> framebuffers; // (colour, depth) -> fbo
    // A core profile refuses to draw without a bound vertex array. One is enough, because
    // prepareDraw rewrites its attribute setup for every draw.
    GLuint vao = 0;
    GLuint samplers[4] = {}; // [clamp][mips]
    // Cleared by the factory that owns the context when it goes away. From then on current()
    // fails, and destructors of leftover objects skip their GL calls.
    bool alive = true;

    // Returns true when GL calls may be made on this context. The dead and null tests come first
    // because makeCurrent may hold raw pointers to things that died with the context. The final
    // comparison catches a makeCurrent that did not succeed.
    bool current() {
        if (!alive || !context)
            return false;
        if (QOpenGLContext::currentContext() != context)
            makeCurrent();
        return QOpenGLContext::currentContext() == context;
    }
    // Has to run before the texture is deleted: GL may hand the same name to a later texture, and
    // a stale cache entry would then match it and yield a framebuffer for the old one. A texture
    // can sit in several entries, as colour or depth, hence the full walk. The context must be
    // current.
    void forgetTexture(GLuint id) {
        for (auto it = framebuffers.begin(); it != framebuffers.end();) {
            if (it->first.first == id || it->first.second == id) {
                gl->glDeleteFramebuffers(1, &it->second);
                it = framebuffers.erase(it);
            } else {
                ++it;
            }
        }
    }
};

// How a Format is stored and uploaded. An internal format of 0 marks one that is not supported,
// and CreateTexture2D rejects it.
struct GlFormat {
    GLenum internal, format, type;
    bool compressed = false;
    bool depth = false, stencil = false;
};

// The bind flags matter for R32_Typeless alone: with BindDepthStencil it becomes a depth texture,
// otherwise a single red float channel. Callers that already hold a depth view pass
// BindDepthStencil to get the depth reading.
GlFormat glFormatOf(Format f, std::uint32_t bind) {
    switch (f) {
    case Format::R8G8B8A8_UNorm:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case Format::B8G8R8A8_UNorm:
        // Storage is the same as for R8G8B8A8; GL_BGRA makes GL swap red and blue during the
        // upload, so shaders and read-back see plain RGBA.
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case Format::BC1_UNorm:
    case Format::BC2_UNorm:
    case Format::BC3_UNorm:
        // Block formats are unpacked on the CPU before upload, so the GL texture is ordinary RGBA8
        // and no compression extension is needed. The flag tells CreateTexture2D to decode and
        // UpdateSubresource to refuse.
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true};
    case Format::R24G8_Typeless:
    case Format::D24_UNorm_S8_UInt:
        return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, false, true, true};
    case Format::R32_Typeless:
    case Format::D32_Float:
        if (bind & BindDepthStencil || f == Format::D32_Float)
            return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, false, true};
        return {GL_R32F, GL_RED, GL_FLOAT};
    case Format::R32_Float:
        return {GL_R32F, GL_RED, GL_FLOAT};
    default:
        return {0, 0, 0};
    }
}

// Anything other than BC1 or BC2 is taken as BC3, so call it just for formats that glFormatOf
// marks as compressed.
image::DdsFormat blockFormat(Format f) {
    return f == Format::BC1_UNorm   ? image::DdsFormat::Bc1
           : f == Format::BC2_UNorm ? image::DdsFormat::Bc2
                                    : image::DdsFormat::Bc3;
}

class GlTexture : public Texture2D {
public:
    GlTexture(const Texture2DDesc& d, std::shared_ptr<GlShared> s)
        : Texture2D(d), shared(std::move(s)) {}
    // An id of 0 means creation never reached GL. Cached framebuffers go first, while the name
    // still belongs to this texture.
    ~GlTexture() override {
        if (id && shared->current()) {
            shared->forgetTexture(id);
            shared->gl->glDeleteTextures(1, &id);
        }
    }
    std::shared_ptr<GlShared> shared;
    GLuint id = 0;
    GLenum target = GL_TEXTURE_2D;
};

class GlBuffer : public Buffer {
public:
    GlBuffer(const BufferDesc& d, std::shared_ptr<GlShared> s) : Buffer(d), shared(std::move(s)) {}
    ~GlBuffer() override {
        if (id && shared->current())
            shared->gl->glDeleteBuffers(1, &id);
    }
    std::shared_ptr<GlShared> shared;
    GLuint id = 0;
};

// A linked program together with the lookups that connect it to an effect. The two vectors run
// parallel to the effect's variable list, so index i means the same variable in all three.
class GlProgram : public DeviceChild {
public:
    explicit GlProgram(std::shared_ptr<GlShared> s) : shared(std::move(s)) {}
    ~GlProgram() override {
        if (id && shared->current())
            shared->gl->glDeleteProgram(id);
    }
    std::shared_ptr<GlShared> shared;
    GLuint id = 0;
    std::vector<GLint> uniforms;   // per effect variable
    std::vector<int> textureUnits; // per effect variable, -1 for non-textures
    // Keyed by the shader input's name without its "in_" prefix, so an input in_POSITION0 is found
    // as POSITION0, the form that semantic plus index gives.
    std::map<std::string, GLint> attributes;
};

// Unchecked cast: the texture has to come from this backend's device. Null passes through as null.
GlTexture* asGl(Texture2D* t) {
    return static_cast<GlTexture*>(t);
}

// Writes the GLSL uniform lines for the effect's variables, so shader text need not declare them
// and the names match those CreateEffect looks up later. A Matrix named World gives "uniform mat4
// World;". Kinds not listed fall through to sampler2D.
std::string uniformDeclarations(const EffectSource& src) {
    std::string out;
    for (const auto& v : src.variables) {
        const char* type = v.kind == VariableKind::Matrix        ? "mat4"
                           : v.kind == VariableKind::Vector      ? "vec4"
                           : v.kind == VariableKind::Scalar      ? "float"
                           : v.kind == VariableKind::TextureCube ? "samplerCube"
                                                                 : "sampler2D";
        out += "uniform " + std::string(type) + " " + v.name + ";\n";
    }
    return out;
}

class GlContext;

class GlDevice : public Device {
public:
    explicit GlDevice(std::shared_ptr<GlShared> s) : shared(std::move(s)) {}
    HResult CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial,
                            std::shared_ptr<Texture2D>& out) override;
    HResult CreateBuffer(const BufferDesc& desc, const void* initial,
                         std::shared_ptr<Buffer>& out) override;
    HResult CreateShaderResourceView(const std::shared_ptr<Texture2D>& texture,
                                     const ShaderResourceViewDesc* desc,
                                     std::shared_ptr<ShaderResourceView>& out) override {
        out.reset();
        if (!texture || !(texture->desc.bindFlags & BindShaderResource))
            return E_InvalidArg;
        // Without a description the view takes the texture's own format, and its dimension follows
        // the GL target chosen at creation.
        ShaderResourceViewDesc d;
        if (desc)
            d = *desc;
        else {
            d.format = texture->desc.format;
            d.dimension = asGl(texture.get())->target == GL_TEXTURE_CUBE_MAP
                              ? ViewDimension::TextureCube
                              : ViewDimension::Texture2D;
        }
        out = std::make_shared<ShaderResourceView>(texture, d);
        return S_Ok;
    }
    HResult CreateRenderTargetView(const std::shared_ptr<Texture2D>& texture,
                                   std::shared_ptr<RenderTargetView>& out) override {
        out.reset();
        if (!texture || !(texture->desc.bindFlags & BindRenderTarget))
            return E_InvalidArg;
        out = std::make_shared<RenderTargetView>(texture);
        return S_Ok;
    }
    HResult CreateDepthStencilView(const std::shared_ptr<Texture2D>& texture,
                                   const DepthStencilViewDesc& desc,
                                   std::shared_ptr<DepthStencilView>& out) override {
        out.reset();
        if (!texture || !(texture->desc.bindFlags & BindDepthStencil))
            return E_InvalidArg;
        out = std::make_shared<DepthStencilView>(texture, desc);
        return S_Ok;
    }
    HResult CreateInputLayout(const std::vector<InputElement>& elements,
                              const EffectTechnique& signature,
                              std::shared_ptr<InputLayout>& out) override {
        out.reset();
        if (!signature.IsValid() || !signature.program)
            return E_InvalidArg;
        // Element names are checked against the program's active inputs, so the technique must
        // already carry its linked program. An input that the linker removed because the shader
        // does not use it is absent from the map, and an element naming it is refused as well.
        auto* program = static_cast<GlProgram*>(signature.program.get());
        for (const auto& e : elements)
            if (e.components < 1 || e.components > 4 ||
                !program->attributes.count(e.semantic + std::to_string(e.semanticIndex)))
                return E_InvalidArg;
        out = std::make_shared<InputLayout>(elements);
        return S_Ok;
    }
    HResult CreateDepthStencilState(const DepthStencilDesc& desc,
                                    std::shared_ptr<DepthStencilState>& out) override {
        out = std::make_shared<DepthStencilState>(desc);
        return S_Ok;
    }
    HResult CreateRasterizerState(const RasterizerDesc& desc,
                                  std::shared_ptr<RasterizerState>& out) override {
        out = std::make_shared<RasterizerState>(desc);
        return S_Ok;
    }
    HResult CreateBlendState(const BlendDesc& desc, std::shared_ptr<BlendState>& out) override {
        out = std::make_shared<BlendState>(desc);
        return S_Ok;
    }
    HResult CreateEffect(const std::string& source, std::shared_ptr<Effect>& out,
                         std::string& errors) override;

    std::shared_ptr<GlShared> shared;

private:
    GLuint compile(GLenum stage, const std::string& text, std::string& errors);
};

// Allocates each face and level with glTexImage2D, filling it when initial data is given. Initial
// data is an array with one entry per face and level; an entry whose data is null reserves the
// level without filling it. Multisampling and arrays other than the six cube faces are refused.
HResult GlDevice::CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial,
                                  std::shared_ptr<Texture2D>& out) {
    out.reset();
    const bool cube = desc.miscFlags & MiscTextureCube;
    const GlFormat f = glFormatOf(desc.format, desc.bindFlags);
    if (desc.width <= 0 || desc.height <= 0 || !f.internal || (cube && desc.arraySize != 6) ||
        (!cube && desc.arraySize != 1) || desc.sampleCount != 1)
        return E_InvalidArg;
    if (!shared->current())
        return E_Fail;
    auto* gl = shared->gl;
    // The copy carries the resolved mip count, so the texture's desc reports the real number of
    // levels even when the caller asked for a full chain with 0.
    Texture2DDesc d = desc;
    if (d.mipLevels <= 0)
        d.mipLevels = FullMipCount(d.width, d.height);
    auto tex = std::make_shared<GlTexture>(d, shared);
    tex->target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // GL errors stay queued until read. Draining old ones first lets the check at the end speak
    // for this texture alone.
    while (gl->glGetError() != GL_NO_ERROR) {
    }
    gl->glGenTextures(1, &tex->id);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(tex->target, tex->id);
    gl->glTexParameteri(tex->target, GL_TEXTURE_BASE_LEVEL, 0);
    // GL expects a mip chain down to 1x1 unless told otherwise. Without this limit a texture with
    // fewer levels would be incomplete and could not be sampled with a mipmap filter.
    gl->glTexParameteri(tex->target, GL_TEXTURE_MAX_LEVEL, d.mipLevels - 1);
    // Rows are taken as tightly packed; the default alignment of 4 would assume padding that the
    // data need not have.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> decoded;
    const int faces = cube ? 6 : 1;
    for (int face = 0; face < faces; ++face) {
        const GLenum target = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        for (int level = 0; level < d.mipLevels; ++level) {
            // Each level halves the size and stops at 1: a 256x64 texture has 2x1 at level 7,
            // since 64 >> 7 is 0.
            const int w = std::max(1, d.width >> level), h = std::max(1, d.height >> level);
            // Entries are ordered by face, then by level. For a cube with 3 levels, face 2 level 1
            // is entry 2 * 3 + 1 = 7. When mipLevels was 0 the index uses the full chain, so the
            // array has to cover it.
            const SubresourceData* sub = initial ? &initial[face * d.mipLevels + level] : nullptr;
            const void* pixels = sub ? sub->data : nullptr;
            int rowLength = 0;
            // The decoder's output is tightly packed at four bytes per pixel, so the row length
            // stays 0 and the caller's pitch plays no part.
            if (pixels && f.compressed) {
                decoded.assign(std::size_t(w) * h * 4, 0);
                image::decodeBlockLevel(static_cast<const std::uint8_t*>(pixels), w, h,
                                        blockFormat(d.format), decoded.data());
                pixels = decoded.data();
            } else if (pixels && sub->rowPitch && f.type == GL_UNSIGNED_BYTE) {
                // GL counts the row length in pixels, the caller in bytes. These formats take 4
                // bytes per pixel, so a pitch of 1024 becomes 256.
                rowLength = int(sub->rowPitch / 4);
            }
            gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
            gl->glTexImage2D(target, level, f.internal, w, h, 0, f.format, f.type, pixels);
        }
    }
    // Pixel-store settings belong to the context, not the texture; a leftover row length would
    // skew the next upload.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Builds the levels above the base from level 0, replacing whatever was uploaded to them.
    // Without initial data there is nothing to filter yet.
    if ((d.miscFlags & MiscGenerateMips) && initial && d.mipLevels > 1 && !f.depth)
        gl->glGenerateMipmap(tex->target);
    // Leaves texture unit 0 empty for this target. A pass applied earlier may have used that unit,
    // so create textures before ApplyEffectPass rather than between it and the draw.
    gl->glBindTexture(tex->target, 0);
    if (gl->glGetError() != GL_NO_ERROR)
        return E_OutOfMemory; // tex frees its name
    out = std::move(tex);
    return S_Ok;
}

// Reserves byteWidth bytes and copies the initial data when given; with null the contents are
// undefined until written. Vertex and index buffers are made alike, as GL fixes the role at
// binding time.
HResult GlDevice::CreateBuffer(const BufferDesc& desc, const void* initial,
                               std::shared_ptr<Buffer>& out) {
    out.reset();
    if (desc.byteWidth == 0)
        return E_InvalidArg;
    if (!shared->current())
        return E_Fail;
    auto* gl = shared->gl;
    auto buf = std::make_shared<GlBuffer>(desc, shared);
    while (gl->glGetError() != GL_NO_ERROR) {
    }
    gl->glGenBuffers(1, &buf->id);
    // Binding as a copy target keeps the vertex array's element binding untouched.
    gl->glBindBuffer(GL_COPY_WRITE_BUFFER, buf->id);
    gl->glBufferData(GL_COPY_WRITE_BUFFER, desc.byteWidth, initial,
                     desc.usage == Usage::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    gl->glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    // On failure the local buffer object goes out of scope and its destructor deletes the GL name.
    if (gl->glGetError() != GL_NO_ERROR)
        return E_OutOfMemory;
    out = std::move(buf);
    return S_Ok;
}

// Returns the shader name, or 0 after appending the compiler's log to errors. Appending rather
// than assigning lets the caller collect the logs of both stages. The context must be current, and
// the caller deletes the shader.
GLuint GlDevice::compile(GLenum stage, const std::string& text, std::string& errors) {
    auto* gl = shared->gl;
    GLuint s = gl->glCreateShader(stage);
    const char* p = text.c_str();
    gl->glShaderSource(s, 1, &p, nullptr);
    gl->glCompileShader(s);
    GLint ok = 0;
    gl->glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl->glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one character keeps the buffer valid when the driver reports an empty log.
        // Appending through c_str() stops at the terminator and drops the padding.
        std::string log(std::max(len, 1), '\0');
        gl->glGetShaderInfoLog(s, len, nullptr, log.data());
        errors += log.c_str();
        gl->glDeleteShader(s);
        return 0;
    }
    return s;
}

// Parses the source, then builds a program for each distinct pair of vertex and fragment stages
// and records where its uniforms and inputs live. The out pointer is set at the very end, so a
// failure in any technique leaves it null, and the programs built so far are released by their
// destructors.
HResult GlDevice::CreateEffect(const std::string& text, std::shared_ptr<Effect>& out,
                               std::string& errors) {
    out.reset();
    errors.clear();
    auto parsed = ParseEffectSource(text);
    if (!parsed.source) {
        errors = parsed.error;
        return E_Fail;
    }
    if (!shared->current()) {
        errors = "no OpenGL context";
        return E_Fail;
    }
    auto* gl = shared->gl;
    auto effect = std::make_shared<Effect>(*parsed.source);
    // Refers to the copy inside the effect, which stays alive through the loop below.
    const EffectSource& src = effect->source;
    // Shaders pass their Direct3D-style clip position through this function. Direct3D keeps z
    // between 0 and w, GL by default between -w and w, so without clip control z becomes 2z - w:
    // with w = 1, depths 0, 0.5 and 1 turn into -1, 0 and 1. GL's own mapping to window depth then
    // brings them back to 0, 0.5 and 1.
    const std::string clip =
        shared->clipControl
            ? "vec4 ClipFromD3D(vec4 p) { return p; }\n"
            : "vec4 ClipFromD3D(vec4 p) { return vec4(p.xy, 2.0 * p.z - p.w, p.w); }\n";
    // The #line directive restarts numbering after the generated declarations, so compiler
    // messages count from the first line of the effect's common block.
    const std::string body = uniformDeclarations(src) + clip + "#line 1\n" + src.common;
    // GLSL wants #version ahead of everything else, so it opens the text, before the generated
    // uniforms. The define lets common code tell which stage it is compiled for.
    const std::string vertexHead = "#version 330 core\n#define VERTEX_STAGE 1\n" + body;
    const std::string fragmentHead = "#version 330 core\n#define FRAGMENT_STAGE 1\n" + body;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<GlProgram>> programs;
    for (auto& t : effect->techniques) {
        const auto key = std::make_pair(t->decl.vertexStage, t->decl.fragmentStage);
        // Techniques naming the same two stages share one program, and therefore its uniform
        // values too. The first technique with a given pair finds an empty slot and fills it.
        auto& program = programs[key];
        if (!program) {
            std::string log;
            // Both stages are compiled before either result is tested, so one failed attempt
            // reports the errors of both. The lookup with at() throws when a stage is missing, so
            // the parsed source has to contain each stage its techniques name.
            GLuint vs = compile(GL_VERTEX_SHADER, vertexHead + src.vertexStages.at(key.first), log);
            GLuint fs =
                compile(GL_FRAGMENT_SHADER, fragmentHead + src.fragmentStages.at(key.second), log);
            if (!vs || !fs) {
                if (vs)
                    gl->glDeleteShader(vs);
                if (fs)
                    gl->glDeleteShader(fs);
                errors = "technique " + t->decl.name + ":\n" + log;
                return E_Fail;
            }
            program = std::make_shared<GlProgram>(shared);
            // From here the GlProgram owns the name, so the early return after a failed link still
            // deletes it.
            program->id = gl->glCreateProgram();
            gl->glAttachShader(program->id, vs);
            gl->glAttachShader(program->id, fs);
            gl->glLinkProgram(program->id);
            // The shaders are still attached, so GL merely marks them here and frees them together
            // with the program.
            gl->glDeleteShader(vs);
            gl->glDeleteShader(fs);
            GLint ok = 0;
            gl->glGetProgramiv(program->id, GL_LINK_STATUS, &ok);
            if (!ok) {
                GLint len = 0;
                gl->glGetProgramiv(program->id, GL_LINK_STATUS, &len);
                std::string linkLog(4096, '\0');
                gl->glGetProgramInfoLog(program->id, GLsizei(linkLog.size()), nullptr,
                                        linkLog.data());
                errors = "technique " + t->decl.name + ":\n" + linkLog.c_str();
                return E_Fail;
            }
            // glUniform1i writes to the program in use, so it has to be current while the sampler
            // units are assigned.
            gl->glUseProgram(program->id);
            int unit = 0;
            for (const auto& v : src.variables) {
                // A variable the shader does not use gets location -1. It is stored all the same
                // to keep the indices aligned, and GL ignores uniform calls on -1.
                program->uniforms.push_back(gl->glGetUniformLocation(program->id, v.name.c_str()));
                const bool texture =
                    v.kind == VariableKind::Texture2D || v.kind == VariableKind::TextureCube;
                // Units are numbered over textures alone: a matrix, a texture, a scalar and a cube
                // texture get -1, 0, -1 and 1. The number is written once into the sampler uniform
                // and later tells ApplyEffectPass where to bind.
                program->textureUnits.push_back(texture ? unit : -1);
                if (texture)
                    gl->glUniform1i(program->uniforms.back(), unit++);
            }
            gl->glUseProgram(0);
            GLint count = 0;
            // Lists the inputs that survived linking. Names without the "in_" prefix, such as GLSL
            // built-ins, are passed over.
            gl->glGetProgramiv(program->id, GL_ACTIVE_ATTRIBUTES, &count);
            for (GLint i = 0; i < count; ++i) {
                char name[256] = {};
                GLint size = 0;
                GLenum type = 0;
                gl->glGetActiveAttrib(program->id, GLuint(i), sizeof name, nullptr, &size, &type,
                                      name);
                std::string n = name;
                if (n.rfind("in_", 0) == 0)
                    program->attributes[n.substr(3)] = gl->glGetAttribLocation(program->id, name);
            }
        }
        t->program = program;
    }
    out = std::move(effect);
    return S_Ok;
}

// Indexes the table by the enum's numeric value, so the enumerators have to count from zero in the
// order shown. Adding or moving one means changing the table as well.
GLenum compareOf(ComparisonFunc f) {
    static const GLenum map[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return map[static_cast<int>(f)];
}
GLenum blendOf(Blend b) {
    switch (b) {
    case Blend::Zero:
        return GL_ZERO;
    case Blend::One:
        return GL_ONE;
    case Blend::SrcAlpha:
        return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

// Records pipeline state and replays it in full for every draw. The clears change GL masks and
// bindings without restoring them, which works because prepareDraw sets what a draw relies on
// again.
class GlContext : public DeviceContext {
public:
    explicit GlContext(std::shared_ptr<GlShared> s) : shared(std::move(s)) {}

    void OMSetRenderTargets(const std::shared_ptr<RenderTargetView>& rtv,
                            const std::shared_ptr<DepthStencilView>& dsv) override {
        rtv_ = rtv;
        dsv_ = dsv;
    }
    void RSSetViewports(const Viewport& vp) override { viewport_ = vp; }
    void ClearRenderTargetView(const std::shared_ptr<RenderTargetView>& rtv,
                               const Color& c) override {
        // Binds a colour-only framebuffer, whatever targets are currently set for drawing;
        // prepareDraw binds the recorded ones again.
        if (!rtv || !bindTargets(rtv.get(), nullptr))
            return;
        auto* gl = shared->gl;
        // glClear obeys the scissor test and the colour mask, so what an earlier draw left would
        // limit the clear.
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl->glClearColor(c[0], c[1], c[2], c[3]);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    void ClearDepthStencilView(const std::shared_ptr<DepthStencilView>& dsv, std::uint32_t flags,
                               float depth, std::uint8_t stencil) override {
        if (!dsv || !bindTargets(nullptr, dsv.get()))
            return;
        auto* gl = shared->gl;
        gl->glDisable(GL_SCISSOR_TEST);
        GLbitfield bits = 0;
        // The write mask has to be open, or a preceding draw with depth writes off would turn this
        // clear into nothing.
        if (flags & ClearDepth) {
            gl->glDepthMask(GL_TRUE);
            gl->glClearDepth(depth);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        // A depth-only format has no stencil plane, so a stencil request on it is dropped and the
        // depth part still goes ahead.
        if ((flags & ClearStencil) &&
            glFormatOf(dsv->texture->desc.format, BindDepthStencil).stencil) {
            gl->glStencilMask(0xFF);
            gl->glClearStencil(stencil);
            bits |= GL_STENCIL_BUFFER_BIT;
        }
        if (bits)
            gl->glClear(bits);
    }
    // The stencil reference is not kept, as draws run with the stencil test off. OMSetBlendState
    // likewise ignores its factor and sample mask.
    void OMSetDepthStencilState(const std::shared_ptr<DepthStencilState>& s,
                                std::uint32_t) override {
        depth_ = s;
    }
    void RSSetState(const std::shared_ptr<RasterizerState>& s) override { raster_ = s; }
    void OMSetBlendState(const std::shared_ptr<BlendState>& s, const Color&,
                         std::uint32_t) override {
        blend_ = s;
    }
    void IASetInputLayout(const std::shared_ptr<InputLayout>& layout) override { layout_ = layout; }
    void IASetVertexBuffer(int slot, const std::shared_ptr<Buffer>& buffer, std::uint32_t stride,
                           std::uint32_t offset) override {
        // A single vertex stream is supported; buffers for other slots are ignored without an
        // error.
        if (slot != 0)
            return;
        vertexBuffer_ = buffer;
        stride_ = stride;
        vertexOffset_ = offset;
    }
    void IASetIndexBuffer(const std::shared_ptr<Buffer>& buffer, Format format,
                          std::uint32_t offset) override {
        // DrawIndexed reads 32-bit indices. Any other format stores null, which makes later
        // indexed draws do nothing instead of misreading the data.
        indexBuffer_ = format == Format::R32_UInt ? buffer : nullptr;
        indexOffset_ = offset;
    }
    void IASetPrimitiveTopology(Topology t) override { topology_ = t; }
    void Draw(std::uint32_t vertexCount, std::uint32_t startVertex) override {
        if (vertexCount && prepareDraw())
            shared->gl->glDrawArrays(GL_TRIANGLES, GLint(startVertex), GLsizei(vertexCount));
    }
    void DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex,
                     std::int32_t baseVertex) override {
        if (!indexCount || !indexBuffer_ || !prepareDraw())
            return;
        auto* gl = shared->gl;
        // The element buffer binding is part of the vertex array, so it has to come after
        // prepareDraw has bound that array.
        gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GlBuffer*>(indexBuffer_.get())->id);
        // Byte position of the first index, at 4 bytes each: an offset of 12 with start index 6
        // gives 12 + 24 = 36.
        const auto offset = std::uintptr_t(indexOffset_) + std::uintptr_t(startIndex) * 4;
        gl->glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_INT,
                                     reinterpret_cast<const void*>(offset), baseVertex);
    }
    // Replaces a whole mip level of an uncompressed, non-depth 2D colour texture; other requests
    // return without effect. Data must hold every row of that level at the given pitch. Other
    // levels are not rebuilt.
    void UpdateSubresource(const std::shared_ptr<Texture2D>& texture, int mipLevel,
                           const void* data, std::uint32_t rowPitch) override {
        if (!texture || !data || mipLevel < 0 || mipLevel >= texture->desc.mipLevels ||
            !shared->current())
            return;
        const GlFormat f = glFormatOf(texture->desc.format, texture->desc.bindFlags);
        if (f.compressed || f.depth || asGl(texture.get())->target != GL_TEXTURE_2D)
            return;
        auto* gl = shared->gl;
        const int w = std::max(1, texture->desc.width >> mipLevel);
        const int h = std::max(1, texture->desc.height >> mipLevel);
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, asGl(texture.get())->id);
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The pitch is honoured for the 4-byte colour formats. For float formats the length stays
        // 0, which means the rows must be tightly packed.
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH,
                          f.type == GL_UNSIGNED_BYTE ? GLint(rowPitch / 4) : 0);
        gl->glTexSubImage2D(GL_TEXTURE_2D, mipLevel, 0, 0, w, h, f.format, f.type, data);
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // Unit 0 is left empty, so apply the effect pass again before a draw that samples through
        // it.
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Drops the references held here, among them those to render target and texture views. Call it
    // before resizing a swap chain, whose ResizeBuffers refuses while anything else still holds
    // the back buffer. Draws do nothing until state is set again.
    void ClearState() override {
        rtv_.reset();
        dsv_.reset();
        depth_.reset();
        raster_.reset();
        blend_.reset();
        layout_.reset();
        vertexBuffer_.reset();
        indexBuffer_.reset();
        program_.reset();
        bound_.clear();
        viewport_ = {};
        topology_ = Topology::Undefined;
    }
    // Copies the variables' present values into the technique's program and binds its textures.
    // Values changed afterwards reach GL with the next call. The effect must be the one the
    // technique was built with, since the program's tables are indexed by its variable order.
    void ApplyEffectPass(const Effect& effect, const EffectTechnique& technique) override {
        auto program = std::static_pointer_cast<GlProgram>(technique.program);
        if (!program || !shared->current())
            return;
        auto* gl = shared->gl;
        program_ = program;
        gl->glUseProgram(program->id);
        bound_.assign(effect.variables.size(), nullptr);
        for (std::size_t i = 0; i < effect.variables.size(); ++i) {
            const EffectVariable& v = *effect.variables[i];
            const GLint loc = program->uniforms[i];
            switch (v.decl.kind) {
            case VariableKind::Matrix:
                // GL_FALSE sends the sixteen floats as stored, and GL takes the first four as the
                // first column.
                gl->glUniformMatrix4fv(loc, 1, GL_FALSE, v.values.data());
                break;
            case VariableKind::Vector:
                gl->glUniform4fv(loc, 1, v.values.data());
                break;
            case VariableKind::Scalar:
                gl->glUniform1f(loc, v.values[0]);
                break;
            case VariableKind::Texture2D:
            case VariableKind::TextureCube: {
                const int unit = program->textureUnits[i];
                gl->glActiveTexture(GL_TEXTURE0 + unit);
                const GLenum target =
                    v.decl.kind == VariableKind::TextureCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
                auto* tex = v.resource ? asGl(v.resource->texture.get()) : nullptr;
                // A 2D texture cannot be bound to the cube target or the reverse; a mismatch is
                // treated like an unset texture and clears the unit.
                if (tex && tex->target != target)
                    tex = nullptr;
                gl->glBindTexture(target, tex ? tex->id : 0);
                const bool mips = tex && tex->desc.mipLevels > 1;
                // The index is 2 for clamping plus 1 for mipmaps, matching the order initShared
                // creates them in: a clamped texture with several levels uses sampler 3. A mipmap
                // filter on a texture that has one level is thus avoided.
                gl->glBindSampler(unit,
                                  shared->samplers[(v.decl.clampSampler ? 2 : 0) + (mips ? 1 : 0)]);
                // Kept alive while bound: a view released by its owner mid-frame stays valid.
                bound_[i] = v.resource;
                break;
            }
            default:
                break;
            }
        }
    }

    std::shared_ptr<GlShared> shared;

private:
    // Binds a framebuffer for the given views, building it on first use and taking it from the
    // shared cache afterwards. Returns false when there is no context, no view at all, or GL finds
    // the combination incomplete. Mip level 0 is what gets attached.
    bool bindTargets(const RenderTargetView* rtv, const DepthStencilView* dsv) {
        if (!shared->current())
            return false;
        auto* gl = shared->gl;
        auto* colour = rtv ? asGl(rtv->texture.get()) : nullptr;
        auto* depth = dsv ? asGl(dsv->texture.get()) : nullptr;
        if (!colour && !depth)
            return false;
        const auto key = std::make_pair(colour ? colour->id : 0u, depth ? depth->id : 0u);
        auto it = shared->framebuffers.find(key);
        if (it == shared->framebuffers.end()) {
            GLuint fbo = 0;
            gl->glGenFramebuffers(1, &fbo);
            gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            if (colour) {
                gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                           colour->id, 0);
                gl->glDrawBuffer(GL_COLOR_ATTACHMENT0);
                gl->glReadBuffer(GL_COLOR_ATTACHMENT0);
            } else {
                // Without a colour attachment the draw and read buffers are switched off;
                // otherwise they would name a missing attachment, which GL 3.3 may report as an
                // incomplete framebuffer.
                gl->glDrawBuffer(GL_NONE);
                gl->glReadBuffer(GL_NONE);
            }
            if (depth) {
                const bool stencil = glFormatOf(depth->desc.format, BindDepthStencil).stencil;
                gl->glFramebufferTexture2D(
                    GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                    GL_TEXTURE_2D, depth->id, 0);
            }
            if (gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                // Failed combinations are not cached, so the next attempt builds and tests them
                // anew.
                gl->glDeleteFramebuffers(1, &fbo);
                return false;
            }
            it = shared->framebuffers.emplace(key, fbo).first;
        }
        gl->glBindFramebuffer(GL_FRAMEBUFFER, it->second);
        // Remembered for applyStates, which needs the height to turn the viewport over.
        targetHeight_ = (colour ? colour : depth)->desc.height;
        return true;
    }

    // Sends the recorded state to GL, with default descriptions standing in for states that are
    // not set. Must follow bindTargets, which supplies targetHeight_.
    void applyStates() {
        auto* gl = shared->gl;
        const DepthStencilDesc d = depth_ ? depth_->desc : DepthStencilDesc{};
        if (d.depthEnable && dsv_) {
            gl->glEnable(GL_DEPTH_TEST);
            gl->glDepthFunc(compareOf(d.depthFunc));
            gl->glDepthMask(d.depthWriteAll ? GL_TRUE : GL_FALSE);
        } else {
            // GL writes no depth while the depth test is off, so the write mask can be left as it
            // is.
            gl->glDisable(GL_DEPTH_TEST);
        }
        gl->glDisable(GL_STENCIL_TEST);
        const RasterizerDesc r = raster_ ? raster_->desc : RasterizerDesc{};
        gl->glPolygonMode(GL_FRONT_AND_BACK, r.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
        if (r.cullMode == CullMode::None) {
            gl->glDisable(GL_CULL_FACE);
        } else {
            gl->glEnable(GL_CULL_FACE);
            gl->glCullFace(r.cullMode == CullMode::Back ? GL_BACK : GL_FRONT);
        }
        // Winding as seen on the picture, the same in both conventions.
        gl->glFrontFace(r.frontCounterClockwise ? GL_CCW : GL_CW);
        if (r.depthBias != 0 || r.slopeScaledDepthBias != 0) {
            gl->glEnable(GL_POLYGON_OFFSET_FILL);
            gl->glEnable(GL_POLYGON_OFFSET_LINE);
            // GL takes the slope factor first and the constant bias second.
            gl->glPolygonOffset(r.slopeScaledDepthBias, float(r.depthBias));
        } else {
            gl->glDisable(GL_POLYGON_OFFSET_FILL);
            gl->glDisable(GL_POLYGON_OFFSET_LINE);
        }
        // GL has no switch for depth clipping itself; turning on depth clamping is what stops the
        // near and far planes from cutting geometry.
        if (r.depthClipEnable)
            gl->glDisable(GL_DEPTH_CLAMP);
        else
            gl->glEnable(GL_DEPTH_CLAMP);
        gl->glDisable(GL_SCISSOR_TEST);
        const BlendDesc b = blend_ ? blend_->desc : BlendDesc{};
        if (b.blendEnable) {
            gl->glEnable(GL_BLEND);
            gl->glBlendEquation(GL_FUNC_ADD);
            gl->glBlendFuncSeparate(blendOf(b.srcBlend), blendOf(b.destBlend),
                                    blendOf(b.srcBlendAlpha), blendOf(b.destBlendAlpha));
        } else {
            gl->glDisable(GL_BLEND);
        }
        // The mask bits 1, 2, 4 and 8 stand for red, green, blue and alpha.
        gl->glColorMask(b.writeMask & 1, b.writeMask & 2, b.writeMask & 4, b.writeMask & 8);
        // Viewports arrive measured from the top edge, while GL measures from the bottom. In a
        // target 600 high, a viewport at top 0 with height 400 starts at y = 200.
        const int y = targetHeight_ - int(viewport_.topLeftY + viewport_.height);
        gl->glViewport(int(viewport_.topLeftX), y, int(viewport_.width), int(viewport_.height));
        gl->glDepthRange(viewport_.minDepth, viewport_.maxDepth);
    }

    // Checks that a draw has all it needs and brings GL in line with the record. Returns false,
    // and the draw is dropped without an error, when the topology is not a triangle list, when the
    // program, vertex buffer or layout is missing, or when no target can be bound.
    bool prepareDraw() {
        if (topology_ != Topology::TriangleList || !program_ || !vertexBuffer_ || !layout_)
            return false;
        if (!bindTargets(rtv_.get(), dsv_.get()))
            return false;
        auto* gl = shared->gl;
        applyStates();
        gl->glUseProgram(program_->id);
        // Attribute pointers are stored in the bound vertex array and remember the buffer bound to
        // GL_ARRAY_BUFFER at the moment they are set, so both bindings come before the loops.
        gl->glBindVertexArray(shared->vao);
        gl->glBindBuffer(GL_ARRAY_BUFFER, static_cast<GlBuffer*>(vertexBuffer_.get())->id);
        // The vertex array is shared by all draws, so inputs enabled for an earlier layout would
        // otherwise stay on and read from old buffers. GL guarantees at least 16 attributes.
        for (GLuint i = 0; i < 16; ++i)
            gl->glDisableVertexAttribArray(i);
        for (const auto& e : layout_->elements) {
            // Looked up per draw because the applied program need not be the one the layout was
            // checked against. Elements this program does not read are skipped.
            auto it = program_->attributes.find(e.semantic + std::to_string(e.semanticIndex));
            if (it == program_->attributes.end() || it->second < 0)
                continue;
            gl->glEnableVertexAttribArray(GLuint(it->second));
            // With a buffer bound, GL reads the pointer argument as a byte offset into it: a
            // vertex offset of 64 and an element at byte 12 give 76.
            const auto offset = std::uintptr_t(vertexOffset_) + std::uintptr_t(e.alignedByteOffset);
            gl->glVertexAttribPointer(GLuint(it->second), e.components, GL_FLOAT, GL_FALSE,
                                      GLsizei(stride_), reinterpret_cast<const void*>(offset));
        }
        return true;
    }

    std::shared_ptr<RenderTargetView> rtv_;
    std::shared_ptr<DepthStencilView> dsv_;
    std::shared_ptr<DepthStencilState> depth_;
    std::shared_ptr<RasterizerState> raster_;
    std::shared_ptr<BlendState> blend_;
    std::shared_ptr<InputLayout> layout_;
    std::shared_ptr<Buffer> vertexBuffer_, indexBuffer_;
    std::shared_ptr<GlProgram> program_;
    // One slot per effect variable, empty for non-textures, replaced as a whole by the next
    // ApplyEffectPass.
    std::vector<std::shared_ptr<ShaderResourceView>> bound_;
    std::uint32_t stride_ = 0, vertexOffset_ = 0, indexOffset_ = 0;
    Viewport viewport_;
    Topology topology_ = Topology::Undefined;
    int targetHeight_ = 0;
};

// Sets up what a fresh context needs once: functions, clip control, a vertex array, samplers.
bool initShared(GlShared& s) {
    if (!s.current())
        return false;
    const QSurfaceFormat f = s.context->format();
    if (f.profile() != QSurfaceFormat::CoreProfile && f.version() < qMakePair(3, 3))
        return false;
    if (f.version() < qMakePair(3, 3))
        return false;
    // Null when the context cannot supply the 3.3 core functions.
    s.gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(s.context);
    if (!s.gl || !s.gl->initializeOpenGLFunctions())
        return false;
    if (f.version() >= qMakePair(4, 5) || s.context->hasExtension("GL_ARB_clip_control")) {
        auto clip = reinterpret_cast<ClipControlFn>(s.context->getProcAddress("glClipControl"));
        if (clip) {
            // Keeps GL's lower-left origin and changes the depth range alone, so the viewport flip
            // in applyStates holds either way. The flag must be set before effects are compiled,
            // since CreateEffect picks its ClipFromD3D by it.
            clip(kLowerLeft, kZeroToOne);
            s.clipControl = true;
        }
    }
    s.gl->glGenVertexArrays(1, &s.vao);
    s.gl->glGenSamplers(4, s.samplers);
    for (int i = 0; i < 4; ++i) {
        // Samplers 0 and 1 repeat, 2 and 3 clamp; the odd ones filter across mip levels.
        const bool clamp = i >= 2, mips = i % 2;
        const GLint wrap = clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        s.gl->glSamplerParameteri(s.samplers[i], GL_TEXTURE_WRAP_S, wrap);
        s.gl->glSamplerParameteri(s.samplers[i], GL_TEXTURE_WRAP_T, wrap);
        s.gl->glSamplerParameteri(s.samplers[i], GL_TEXTURE_WRAP_R, wrap);
        s.gl->glSamplerParameteri(s.samplers[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        s.gl->glSamplerParameteri(s.samplers[i], GL_TEXTURE_MIN_FILTER,
                                  mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    }
    s.gl->glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    return true;
}

class GlAdapter : public Adapter {
public:
    explicit GlAdapter(std::string name) : name_(std::move(name)) {}
    AdapterDesc GetDesc() const override { return {name_, 0}; }
    HResult EnumOutputs(int index, OutputDesc& out) const override {
        if (index != 0)
            return DxgiErrorNotFound;
        out = {"Output0", 0, 0, 0, 0};
        return S_Ok;
    }

private:
    std::string name_;
};

// Back buffer is a plain texture; presenting copies it to the given framebuffer, if any.
class GlSwapChain : public SwapChain {
public:
    GlSwapChain(std::shared_ptr<GlDevice> device, SwapChainDesc desc,
                std::function<GLuint()> presentTarget)
        : device_(std::move(device)), desc_(desc), presentTarget_(std::move(presentTarget)) {}
    // Creates the back buffer at the recorded size, at least 1x1 so that a collapsed window still
    // gets a valid texture. On failure buffer_ ends up null, and GetBuffer reports that.
    HResult makeBuffer() {
        Texture2DDesc d;
        d.width = std::max(1, desc_.width);
        d.height = std::max(1, desc_.height);
        d.format = Format::R8G8B8A8_UNorm;
        d.bindFlags = BindRenderTarget | BindShaderResource;
        std::shared_ptr<Texture2D> t;
        HResult hr = device_->CreateTexture2D(d, nullptr, t);
        buffer_ = std::static_pointer_cast<GlTexture>(t);
        return hr;
    }
    HResult GetBuffer(int index, std::shared_ptr<Texture2D>& out) override {
        out = index == 0 ? buffer_ : nullptr;
        return out ? S_Ok : E_Fail;
    }
    // Copies the back buffer pixel for pixel, without scaling. With no target, as off-screen, it
    // reports success and does nothing. The interval and flags are ignored.
    HResult Present(int, std::uint32_t) override {
        if (!presentTarget_ || !buffer_ || !device_->shared->current())
            return S_Ok;
        auto* gl = device_->shared->gl;
        GLuint read = 0;
        gl->glGenFramebuffers(1, &read);
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
        gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   buffer_->id, 0);
        // The target is asked for at each present because a QOpenGLWidget may replace its
        // framebuffer, for instance when it is resized.
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, presentTarget_());
        gl->glDisable(GL_SCISSOR_TEST);
        const int w = buffer_->desc.width, h = buffer_->desc.height;
        gl->glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Leaves the target's framebuffer bound for whoever draws into the widget next.
        gl->glBindFramebuffer(GL_FRAMEBUFFER, presentTarget_());
        gl->glDeleteFramebuffers(1, &read);
        return S_Ok;
    }
    HResult ResizeBuffers(int, int width, int height, Format) override {
        // The count is 1 when the swap chain is the sole owner. A texture from GetBuffer or a view
        // made from it raises it, also when the reference sits in the device context, so release
        // those and call ClearState first.
        if (buffer_.use_count() > 1)
            return E_InvalidArg; // views of the old buffer are still held
        desc_.width = width > 0 ? width : desc_.outputWindow->clientWidth();
        desc_.height = height > 0 ? height : desc_.outputWindow->clientHeight();
        // The old texture is released before the new one is made, so the two never take up memory
        // together.
        buffer_.reset();
        return makeBuffer();
    }
    HResult SetFullscreenState(bool) override { return S_Ok; }

private:
    std::shared_ptr<GlDevice> device_;
    SwapChainDesc desc_;
    std::function<GLuint()> presentTarget_;
    std::shared_ptr<GlTexture> buffer_;
};

// Entry point that hands out the adapter, devices and swap chains. A factory built with a null
// shared record stands for "no GL here": it lists no adapters and creates no device, so callers
// need no null check on the factory itself.
class GlFactory : public Factory {
public:
    GlFactory(std::shared_ptr<GlShared> shared, std::function<GLuint()> presentTarget)
        : shared_(std::move(shared)), presentTarget_(std::move(presentTarget)) {}
    HResult EnumAdapters(int index, std::shared_ptr<Adapter>& out) override {
        out.reset();
        if (index != 0 || !shared_)
            return DxgiErrorNotFound;
        out = std::make_shared<GlAdapter>(name_);
        return S_Ok;
    }
    HResult CreateDevice(const std::shared_ptr<Adapter>& adapter, std::shared_ptr<Device>& device,
                         std::shared_ptr<DeviceContext>& context) override {
        device.reset();
        context.reset();
        if (!adapter || !shared_)
            return E_Fail;
        // The off-screen factory has done this setup already; a widget factory reaches it with its
        // first device. Later devices share the same record.
        if (!shared_->gl && !initShared(*shared_))
            return E_Fail;
        device = std::make_shared<GlDevice>(shared_);
        context = std::make_shared<GlContext>(shared_);
        return S_Ok;
    }
    HResult CreateSwapChain(const std::shared_ptr<Device>& device, const SwapChainDesc& desc,
                            std::shared_ptr<SwapChain>& out) override {
        out.reset();
        // A device from another backend fails the cast and is refused.
        auto gl = std::dynamic_pointer_cast<GlDevice>(device);
        if (!gl || !desc.outputWindow || desc.sampleCount != 1)
            return E_InvalidArg;
        SwapChainDesc d = desc;
        if (d.width <= 0)
            d.width = desc.outputWindow->clientWidth();
        if (d.height <= 0)
            d.height = desc.outputWindow->clientHeight();
        auto chain = std::make_shared<GlSwapChain>(gl, d, presentTarget_);
        HResult hr = chain->makeBuffer();
        if (Failed(hr))
            return hr;
        out = std::move(chain);
        return S_Ok;
    }
    void setName(std::string n) { name_ = std::move(n); }

    // Set for the off-screen factory; a widget's context belongs to the widget, and both stay
    // empty. Members are destroyed in reverse order, so the context goes before the surface it was
    // made current on.
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;

    // Deletes the cached framebuffers while the context can still be made current. For a widget
    // the context lives on, and bindTargets rebuilds an entry if an object that outlived the
    // factory needs it.
    ~GlFactory() override {
        if (shared_ && shared_->current() && shared_->gl) {
            for (auto& f : shared_->framebuffers)
                shared_->gl->glDeleteFramebuffers(1, &f.second);
            shared_->framebuffers.clear();
        }
        // Objects still alive after their context went away must not touch it.
        if (shared_ && context)
            shared_->alive = false;
    }

private:
    std::shared_ptr<GlShared> shared_;
    std::function<GLuint()> presentTarget_;
    std::string name_ = "OpenGL";
};

// Null for a device of another backend; the public helpers below turn that into an empty or false
// result.
GlShared* sharedOf(Device& device) {
    auto* gl = dynamic_cast<GlDevice*>(&device);
    return gl ? gl->shared.get() : nullptr;
}

} // namespace

namespace {

// An OpenGL 4.5 core context where the driver gives one, else a 3.3 core one; null when the
// platform gives neither (no display, no GL on it, or a platform plugin without GL).
std::unique_ptr<QOpenGLContext> createCoreContext() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setVersion(4, 5);
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    // create() may succeed with a lower version than requested, so the version obtained is checked
    // too. The second attempt asks for 3.3 outright, for drivers that refuse 4.5.
    if (!context->create() || context->format().version() < qMakePair(3, 3)) {
        format.setVersion(3, 3);
        context->setFormat(format);
        if (!context->create() || context->format().version() < qMakePair(3, 3))
            return nullptr;
    }
    return context;
}

} // namespace

bool WidgetGlAvailable() {
    // These platforms draw widgets without GL. Some give a context all the same (offscreen
    // on an X display), but a GL widget is not composed there, and asking offscreen for one
    // on a display without GLX ends the process.
    static const QStringList WithoutGlWidgets = {"offscreen", "minimal", "minimalegl",
                                                 "vnc",       "linuxfb", "vkkhrdisplay"};
    // The platform name is tested first so that no context is attempted on the listed ones. The
    // context made here is a probe and is destroyed at once.
    return !WithoutGlWidgets.contains(QGuiApplication::platformName()) &&
           createCoreContext() != nullptr;
}

// Owns its context and a hidden surface to make it current on. Setup runs here already, since the
// renderer name is needed for the adapter's name. Failure yields a factory without adapters, not
// null.
std::shared_ptr<Factory> CreateOffscreenGlFactory() {
    auto context = createCoreContext();
    if (!context)
        return std::make_shared<GlFactory>(nullptr, nullptr);
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(context->format());
    surface->create();
    auto shared = std::make_shared<GlShared>();
    // The shared record and the lambda below hold non-owning pointers; ownership passes to the
    // factory further down.
    shared->context = context.get();
    QOpenGLContext* ctx = context.get();
    QOffscreenSurface* surf = surface.get();
    shared->makeCurrent = [ctx, surf] { ctx->makeCurrent(surf); };
    if (!initShared(*shared))
        return std::make_shared<GlFactory>(nullptr, nullptr);
    auto factory = std::make_shared<GlFactory>(shared, nullptr);
    factory->setName("OpenGL off-screen: " + std::string(reinterpret_cast<const char*>(
                                                 shared->gl->glGetString(GL_RENDERER))));
    factory->surface = std::move(surface);
    factory->context = std::move(context);
    return factory;
}

// The widget must already have its context, which QOpenGLWidget creates when it is first shown.
// Otherwise the result is a factory without adapters. The widget is held by raw pointer and has to
// outlive the use of the factory's objects.
std::shared_ptr<Factory> CreateWidgetGlFactory(QOpenGLWidget* widget) {
    if (!widget || !widget->context())
        return std::make_shared<GlFactory>(nullptr, nullptr);
    auto shared = std::make_shared<GlShared>();
    shared->context = widget->context();
    shared->makeCurrent = [widget] { widget->makeCurrent(); };
    auto factory = std::make_shared<GlFactory>(
        shared, [widget] { return widget->defaultFramebufferObject(); });
    factory->setName("OpenGL");
    return factory;
}

namespace {
class WidgetWindow : public OutputWindow {
public:
    explicit WidgetWindow(QOpenGLWidget* w) : w_(w) {}
    // Qt reports widget sizes in logical units, GL works in device pixels: 400 units at a ratio of
    // 1.5 are 600 pixels.
    int clientWidth() const override { return int(w_->width() * w_->devicePixelRatioF()); }
    int clientHeight() const override { return int(w_->height() * w_->devicePixelRatioF()); }

private:
    QOpenGLWidget* w_;
};

template <typename T>
std::vector<T> readPixels(Device& device, const Texture2D& texture, GLenum attachment,
                          GLenum format, GLenum type, int channels) {
    GlShared* s = sharedOf(device);
    if (!s || !s->current())
        return {};
    auto* gl = s->gl;
    const auto& tex = static_cast<const GlTexture&>(texture);
    const int w = tex.desc.width, h = tex.desc.height;
    GLuint fbo = 0;
    gl->glGenFramebuffers(1, &fbo);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, tex.id, 0);
    if (attachment == GL_COLOR_ATTACHMENT0)
        gl->glReadBuffer(GL_COLOR_ATTACHMENT0);
    else
        gl->glReadBuffer(GL_NONE);
    std::vector<T> pixels(std::size_t(w) * h * channels);
    // With the default alignment of 4, GL could pad rows and write past the tightly sized vector.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(0, 0, w, h, format, type, pixels.data());
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl->glDeleteFramebuffers(1, &fbo);
    std::vector<T> flipped(pixels.size());
    const std::size_t row = std::size_t(w) * channels;
    // GL delivers the bottom row first. With a height of 4, output row 0 comes from row 3 and
    // output row 3 from row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.begin() + std::ptrdiff_t((h - 1 - y) * row), row,
                    flipped.begin() + std::ptrdiff_t(y * row));
    return flipped;
}
} // namespace

std::unique_ptr<OutputWindow> WidgetOutputWindow(QOpenGLWidget* widget) {
    return std::make_unique<WidgetWindow>(widget);
}

// Four bytes per pixel in RGBA order, also for textures created as B8G8R8A8.
std::vector<std::uint8_t> ReadTexturePixels(Device& device, const Texture2D& texture) {
    return readPixels<std::uint8_t>(device, texture, GL_COLOR_ATTACHMENT0, GL_RGBA,
                                    GL_UNSIGNED_BYTE, 4);
}

// One float per pixel, from 0 to 1 for the normalised 24-bit format. The attachment point has to
// match the format, as in bindTargets.
std::vector<float> ReadDepthPixels(Device& device, const Texture2D& texture) {
    const bool stencil = glFormatOf(texture.desc.format, BindDepthStencil).stencil;
    return readPixels<float>(device, texture,
                             stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                             GL_DEPTH_COMPONENT, GL_FLOAT, 1);
}

std::string GlDescription(Device& device) {
    GlShared* s = sharedOf(device);
    if (!s || !s->current())
        return {};
    return std::string(reinterpret_cast<const char*>(s->gl->glGetString(GL_RENDERER))) + ", " +
           reinterpret_cast<const char*>(s->gl->glGetString(GL_VERSION));
}

// Reads a flag set during setup, so the context need not be current.
bool GlUsesClipControl(Device& device) {
    GlShared* s = sharedOf(device);
    return s && s->clipControl;
}

// Blocks until GL has carried out all commands issued so far.
void GlFinish(Device& device) {
    GlShared* s = sharedOf(device);
    if (s && s->current())
        s->gl->glFinish();
}

} // namespace gfx
