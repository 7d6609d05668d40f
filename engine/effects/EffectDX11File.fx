@effect 1
// The shared model effect: GLSL stages per technique. Matrices take row vectors on the host
// (v' = v M); uploaded unchanged they arrive transposed, so here M * v applies them.
// Depth follows the original device: clip z runs 0..1, nearer surfaces get the larger depth.
@variable matrix View
@variable matrix Projection
@variable matrix ViewProjLight
@variable matrix ViewProjLight1
@variable matrix World
@variable matrix LWMatrix
@variable vector CameraPos
@variable matrix Move
@variable vector LightDir
@variable vector LightColor
@variable vector AmbientDir
@variable vector AmbientColor
@variable vector FogColor
@variable scalar Flex
@variable scalar Flutter
@variable texture2d txDiffuse
@variable texture2d txDiffuseShadow clamp
@variable texture2d txDiffuseShadow1 clamp
@variable texture2d txAO
@variable texture2d txReflectionOrDetail
@variable texture2d txCloudShadow
@variable scalar NormalOffset
@variable texturecube txCubeMap
@variable vector MaterialColor
@variable scalar AlphaRef
@variable scalar ShadeFactor
@variable scalar SpecularStrength
@variable scalar SpecularShininess
@variable scalar EnvironmentalStrength
@variable scalar Weight1
@variable scalar Weight2
@variable scalar Weight3
@variable scalar Weight4
@variable scalar ShadowMapFactor
@variable scalar CockpitView
@variable scalar WrapScale
@variable scalar ScaleX
@variable scalar ScaleY

@common
// Darkening of surfaces the light does not reach.
const float ShadowDarkness = 0.45;
#ifdef FRAGMENT_STAGE
// Lit = 1 in full light, lower in shadow.
vec4 shade(vec2 uv, vec3 worldNormal, vec3 worldPos, float lit)
{
    vec4 diffuse = texture(txDiffuse, uv) * MaterialColor;
    if (diffuse.a < AlphaRef)
        discard;
    vec3 n = normalize(worldNormal);
    vec3 toLight = -normalize(LightDir.xyz);
    float lambert = max(dot(n, toLight), 0.0) * lit;
    vec3 ao = texture(txAO, uv).rgb;
    vec3 light = AmbientColor.rgb * ao * (1.0 - ShadowDarkness * (1.0 - lit)) + LightColor.rgb * lambert;
    vec3 toEye = normalize(CameraPos.xyz - worldPos);
    vec3 halfway = normalize(toLight + toEye);
    float specular = SpecularStrength * pow(max(dot(n, halfway), 0.0), max(SpecularShininess, 1.0)) * lit;
    vec3 env = texture(txCubeMap, reflect(-toEye, n)).rgb * EnvironmentalStrength;
    vec3 rgb = (diffuse.rgb * light + env) * ShadeFactor + LightColor.rgb * specular;
    return vec4(rgb, diffuse.a);
}
#endif

@vertex VS_Solid
in vec3 in_POSITION0;
in vec3 in_NORMAL0;
in vec2 in_TEXCOORD0;
out vec3 worldPos;
out vec3 worldNormal;
out vec2 uv;
out vec4 lightPos;
void main()
{
    vec4 w = World * vec4(in_POSITION0, 1.0);
    worldPos = w.xyz;
    worldNormal = normalize(mat3(World) * in_NORMAL0);
    uv = in_TEXCOORD0 * (WrapScale > 0.0 ? WrapScale : 1.0);
    // Pushed along the normal so a lit surface does not shadow itself.
    lightPos = ViewProjLight * vec4(w.xyz + worldNormal * NormalOffset, 1.0);
    gl_Position = ClipFromD3D(Projection * (View * w));
}

@vertex VS_ShadowMap
in vec3 in_POSITION0;
void main()
{
    gl_Position = ClipFromD3D(ViewProjLight * (World * vec4(in_POSITION0, 1.0)));
}

@fragment PS_ShadowMap
void main()
{
}

@fragment PS_Solid
in vec3 worldPos;
in vec3 worldNormal;
in vec2 uv;
in vec4 lightPos;
out vec4 colour;
void main()
{
    colour = shade(uv, worldNormal, worldPos, 1.0);
}

@fragment PS_Solid_SampleShadowMap
in vec3 worldPos;
in vec3 worldNormal;
in vec2 uv;
in vec4 lightPos;
out vec4 colour;
void main()
{
    vec3 p = lightPos.xyz / lightPos.w;
    vec2 at = p.xy * 0.5 + 0.5;
    float lit = 1.0;
    if (all(greaterThanEqual(at, vec2(0.0))) && all(lessThanEqual(at, vec2(1.0))) && p.z > 0.0 && p.z < 1.0) {
        // Reversed depth: the stored surface is nearer the light when its depth is larger.
        float nearest = texture(txDiffuseShadow, at).r;
        lit = nearest > p.z + 0.0005 ? 0.0 : 1.0;
    }
    colour = shade(uv, worldNormal, worldPos, lit);
}

// The programs apply the first three; the others share them.
@technique Render_Solid VS_Solid PS_Solid
@technique Render_Solid_SampleShadowMap VS_Solid PS_Solid_SampleShadowMap
@technique Render_ShadowMap_Solid VS_ShadowMap PS_ShadowMap
@technique Render_Moving_Flexing VS_Solid PS_Solid
@technique Render_Moving_Flexing_SampleShadowMap VS_Solid PS_Solid_SampleShadowMap
@technique Render_Solid_GroundShadow VS_Solid PS_Solid
@technique Render_Moving_Flexing_GroundShadow VS_Solid PS_Solid
@technique Render_ShadowMap_Moving_Flexing VS_ShadowMap PS_ShadowMap
@technique Render_AirportSurface VS_Solid PS_Solid
@technique Render_GroundObject VS_Solid PS_Solid
@technique Render_Canopy VS_Solid PS_Solid
@technique Render_Lightning VS_Solid PS_Solid
@technique Render_AnimationPos2x VS_Solid PS_Solid
@technique Render_ShadowMap_AnimationPos2x VS_ShadowMap PS_ShadowMap
@technique Render_AnimationPos3x VS_Solid PS_Solid
@technique Render_ShadowMap_AnimationPos3x VS_ShadowMap PS_ShadowMap
@technique Render_AnimationPos4x VS_Solid PS_Solid
@technique Render_ShadowMap_AnimationPos4x VS_ShadowMap PS_ShadowMap
@technique Render_AnimationPos6x VS_Solid PS_Solid
@technique Render_ShadowMap_AnimationPos6x VS_ShadowMap PS_ShadowMap
