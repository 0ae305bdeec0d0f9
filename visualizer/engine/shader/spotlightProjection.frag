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

    // Most of the pyramid's pixels add nothing: the tests that say so come
    // first, each before the reads the rest needs, so that a block of
    // pixels all of them fail skips the reads.
    vec4 T = g_lightTextureMat * vec4(P, 1.0);
    // Behind the lamp, or nearer than its lens: unlit.
    if (T.w < 0.0 || T.w < g_nearClip)
        discard;
    vec2 t = T.xy / T.w;
    // Past half a texel outside the picture its black border is all the
    // filter sees.
    vec2 margin = 0.5 / vec2(textureSize(g_lightTexture, 0));
    if (any(lessThan(t, -margin)) || any(greaterThan(t, 1.0 + margin)))
        discard;
    vec4 texel = texture(g_lightTexture, t);
    if (texel == vec4(0.0))
        discard;

    if (g_shadowEnable) {
        float stored = texture(g_shadowTexture, t).r;
        // One unit of slack keeps a surface from shadowing itself.
        if (stored != 0.0 && T.z - 1.0 > stored)
            discard;
    }

    vec4 normalTexel = texture(g_normalTexture, s);
    vec3 N = normalize(2.0 * normalTexel.rgb - 1.0);
    vec3 toSurface = P - g_lightPos;
    vec3 L = normalize(toSurface);
    float facing = dot(-L, N);
    // Turned away from the lamp: neither diffuse nor specular light.
    if (facing <= 0.0)
        discard;
    float specularWeight = normalTexel.a;
    vec4 albedo = texture(g_albedoTexture, s);

    float d = length(toSurface);
    // Deliberately unclamped: close surfaces burn out as real ones do.
    float attenuation = 1.0 / (0.001 * 0.6 * d);
    vec3 E = g_invertViewMat[3].xyz;
    vec3 V = normalize(E - P);
    vec3 H = normalize(V - L);
    float specular = pow(max(0.0, dot(H, N)), 25.0);

    vec4 light = texel * facing * vec4(g_lightColor.rgb, 1.0);
    light = light + specular * 10.0 * light * specularWeight;
    fragColor = albedo * light * attenuation * g_lightColor.a;
}
