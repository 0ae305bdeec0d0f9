#version 330

// Samples weigh five from inside the beam.
const float K = 5.0;

in vec4 worldPosition;
in vec4 clipPosition;

uniform mat4 g_camViewProjectionMat;
uniform mat4 g_lightProjectionMat;
uniform mat4 g_lightViewProjectMat;
uniform vec3 g_lightPos;
uniform int g_beamQuality;
uniform float g_haze;
uniform vec4 g_lightColor;
uniform sampler2D g_texture0;
uniform sampler2D g_projectedTexture;
uniform sampler2D g_depthTexture;
uniform bool g_fogEnable;
uniform vec3 g_fogMove;
uniform float g_fogStructure;
uniform float g_fogScale;
uniform sampler3D g_fogTexture;
uniform bool g_shadowEnable;
uniform sampler2D g_shadowTexture;

out vec4 fragColor;

void main()
{
    vec2 s = (clipPosition.xy / clipPosition.w + 1.0) / 2.0;
    vec4 back = texture(g_texture0, s);
    // No back face of this beam behind the pixel: the ray never leaves it.
    if (back.x == 0.0 || back.y == 0.0 || back.z == 0.0 || back.w == 0.0)
        discard;
    back.w = 1.0;
    vec4 front = vec4(worldPosition.xyz, 1.0);
    int n = g_beamQuality;
    vec3 sum = vec3(0.0);
    float sceneDepth = texture(g_depthTexture, s).r;
    // Every product below is linear in the sample's place on the ray, so
    // each is taken at both ends once and blended per sample.
    vec4 pBack = g_lightProjectionMat * back;
    vec4 pStep = g_lightProjectionMat * front - pBack;
    float zBack = (g_lightViewProjectMat * back).z;
    float zStep = (g_lightViewProjectMat * front).z - zBack;
    vec4 cBack = g_camViewProjectionMat * back;
    vec4 cStep = g_camViewProjectionMat * front - cBack;
    // From the entry point inwards: the camera depth only grows along the
    // ray, so the first sample behind the scene ends the march, and the
    // samples hidden behind it cost no texture reads.
    for (int i = n - 1; i >= 0; --i) {
        float a = float(i) / float(n - 1);
        vec4 c = cBack + cStep * a;
        if (c.z / c.w >= sceneDepth)
            break;
        vec4 w = back + (front - back) * a;
        vec4 p = pBack + pStep * a;
        float shadow = 1.0;
        if (g_shadowEnable) {
            float lightZ = zBack + zStep * a;
            float stored = texture(g_shadowTexture, p.xy / p.w).r;
            shadow = stored == 0.0 || lightZ < stored ? 1.0 : 0.0;
        }
        float fog = 0.25;
        if (g_fogEnable) {
            float f = texture(g_fogTexture, (w.xyz + g_fogMove) * 0.002 * g_fogScale).r;
            fog = 0.25 + (f - 0.25) * g_fogStructure;
        }
        sum += textureProj(g_projectedTexture, p).rgb * shadow * fog * K;
    }
    sum /= float(n);
    float d = distance(back.xyz, g_lightPos);
    float att = min(1.0 / (0.01 * d), 1.0);
    fragColor = vec4(sum * att * g_haze * g_lightColor.rgb * 4.0, 1.0);
}
