#version 330

in vec4 clip;

uniform sampler2D g_depthTexture;
uniform sampler2D g_normalTexture;
uniform sampler2D g_albedoTexture;
uniform sampler2D g_lightTexture;
uniform sampler2D g_shadowTexture;
uniform mat4 g_invertViewProjMat;
uniform mat4 g_invertViewMat;
uniform mat4 g_lightTextureMat;
uniform bool g_shadowEnable;
uniform float g_nearClip;
uniform vec3 g_lightPos;
uniform vec4 g_lightColor;

out vec4 fragColor;

void main()
{
    vec2 s = (clip.xy / clip.w + 1.0) / 2.0;
    float depth = texture(g_depthTexture, s).r;
    vec4 p = g_invertViewProjMat * vec4(2.0 * s.x - 1.0, 2.0 * s.y - 1.0, depth, 1.0);
    vec3 P = p.xyz / p.w;

    vec4 T = g_lightTextureMat * vec4(P, 1.0);
    if (T.w < 0.0)
        discard;
    vec2 t = T.xy / T.w;

    float shadow = 1.0;
    if (g_shadowEnable) {
        float stored = texture(g_shadowTexture, t).r;
        // One unit of slack keeps a surface from shadowing itself.
        shadow = stored == 0.0 ? 1.0 : (T.z - 1.0 > stored ? 0.0 : 1.0);
    }

    vec4 normalTexel = texture(g_normalTexture, s);
    vec3 N = normalize(2.0 * normalTexel.rgb - 1.0);
    float specularWeight = normalTexel.a;
    vec4 albedo = texture(g_albedoTexture, s);

    vec3 toSurface = P - g_lightPos;
    vec3 L = normalize(toSurface);
    float d = length(toSurface);
    float nearFactor = T.w >= g_nearClip ? 1.0 : 0.0;
    // Deliberately unclamped: close surfaces burn out as real ones do.
    float attenuation = 1.0 / (0.001 * 0.6 * d);
    vec4 texel = texture(g_lightTexture, t);
    vec3 E = g_invertViewMat[3].xyz;
    vec3 V = normalize(E - P);
    vec3 H = normalize(V - L);
    float facing = dot(-L, N);
    float lambert = max(0.0, facing);
    float specular = facing > 0.0 ? pow(max(0.0, dot(H, N)), 25.0) : 0.0;

    vec4 light = texel * lambert * vec4(g_lightColor.rgb, 1.0) * nearFactor;
    light = light + specular * 10.0 * light * specularWeight;
    vec4 result = light * attenuation * g_lightColor.a;
    fragColor = albedo * result * shadow;
}
