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
uniform sampler2D g_projectedTexture;
uniform sampler2D g_depthTexture;
uniform bool g_fogEnable;
uniform vec3 g_fogMove;
uniform float g_fogStructure;
uniform float g_fogScale;
uniform sampler3D g_fogTexture;
uniform bool g_shadowEnable;
uniform sampler2D g_shadowTexture;
uniform mat4 g_camInverseViewProjectionMat;
// The beam volume's outward face planes in world space (normal, offset): the
// sides as the mesh splits them, and both ends.
uniform vec4 g_volumePlanes[42];
uniform int g_volumePlaneCount;
// 0: march every pixel; 1: march into the coarse grid (a fraction of the
// size each way); 2: fill the beam's full-size outline from it.
uniform int g_pass;
uniform sampler2D g_coarseTexture;

out vec4 fragColor;

// Where the screen ray through ndc runs: its point on the near plane and its
// direction, for perspective and orthographic views alike.
void screenRay(vec2 ndc, out vec3 origin, out vec3 direction)
{
    vec4 near = g_camInverseViewProjectionMat * vec4(ndc, -1.0, 1.0);
    vec4 far = g_camInverseViewProjectionMat * vec4(ndc, 1.0, 1.0);
    origin = near.xyz / near.w;
    direction = normalize(far.xyz / far.w - origin);
}

// How far along direction from origin the ray enters (x) and leaves (y) the
// beam's volume; it misses where x >= y.
vec2 volumeSpan(vec3 origin, vec3 direction)
{
    float enter = -1.0e30;
    float leave = 1.0e30;
    for (int i = 0; i < g_volumePlaneCount; ++i) {
        float facing = dot(g_volumePlanes[i].xyz, direction);
        float height = dot(g_volumePlanes[i].xyz, origin) + g_volumePlanes[i].w;
        if (facing > 0.0)
            leave = min(leave, -height / facing);
        else if (facing < 0.0)
            enter = max(enter, -height / facing);
        else if (height > 0.0)
            return vec2(1.0, 0.0);
    }
    return vec2(enter, leave);
}

vec3 march(vec4 back, vec4 front, float sceneDepth)
{
    int n = g_beamQuality;
    vec3 sum = vec3(0.0);
    // Every product below is linear in the sample's place on the ray, so
    // each is taken at both ends once and blended per sample.
    vec4 pBack = g_lightProjectionMat * back;
    vec4 pStep = g_lightProjectionMat * front - pBack;
    float zBack = (g_lightViewProjectMat * back).z;
    float zStep = (g_lightViewProjectMat * front).z - zBack;
    vec4 cBack = g_camViewProjectionMat * back;
    vec4 cStep = g_camViewProjectionMat * front - cBack;
    // The light's image, its shadow map and the fog are bound for the
    // nearest texel: eight or more samples per ray, summed, smooth them as
    // much as filtering did, at a fraction of the reads.
    //
    // From the entry point inwards: the camera depth only grows along the
    // ray, so the first sample behind the scene ends the march, and the
    // samples hidden behind it cost no texture reads.
    for (int i = n - 1; i >= 0; --i) {
        float a = float(i) / float(n - 1);
        vec4 c = cBack + cStep * a;
        if (c.z / c.w >= sceneDepth)
            break;
        vec4 p = pBack + pStep * a;
        vec2 t = p.xy / p.w;
        float shadow = 1.0;
        if (g_shadowEnable) {
            float lightZ = zBack + zStep * a;
            float stored = texture(g_shadowTexture, t).r;
            shadow = stored == 0.0 || lightZ < stored ? 1.0 : 0.0;
        }
        float fog = 0.25;
        if (g_fogEnable) {
            vec3 w = (back + (front - back) * a).xyz;
            float f = texture(g_fogTexture, (w + g_fogMove) * 0.002 * g_fogScale).r;
            fog = 0.25 + (f - 0.25) * g_fogStructure;
        }
        sum += texture(g_projectedTexture, t).rgb * shadow * fog * K;
    }
    sum /= float(n);
    float d = distance(back.xyz, g_lightPos);
    float att = min(1.0 / (0.01 * d), 1.0);
    return sum * att * g_haze * g_lightColor.rgb * 4.0;
}

void main()
{
    vec2 s = (clipPosition.xy / clipPosition.w + 1.0) / 2.0;
    // The full-size buffers' texel under this pixel, whichever target it is.
    ivec2 pixel = ivec2(s * vec2(textureSize(g_depthTexture, 0)));
    float sceneDepth = texelFetch(g_depthTexture, pixel, 0).r;
    // The ray from the near plane: where it leaves the volume ahead of the
    // camera the march ends; a ray that misses it, or leaves it behind the
    // camera, draws nothing.
    vec3 origin;
    vec3 direction;
    screenRay(clipPosition.xy / clipPosition.w, origin, direction);
    vec2 span = volumeSpan(origin, direction);
    if (!(span.y > 0.0 && span.x < span.y))
        discard;
    if (g_pass == 2) {
        // The coarse texels round this pixel that the march reached, each
        // written with alpha 1: their average is the light here. Where the
        // outline's edge passes between them, those a texel further on
        // stand in. The branch is the same for every pixel of the draw, so
        // the march below costs the fill nothing.
        vec4 coarse = texture(g_coarseTexture, s);
        if (coarse.a <= 0.001) {
            vec2 step = 1.0 / vec2(textureSize(g_coarseTexture, 0));
            coarse = texture(g_coarseTexture, s + vec2(step.x, 0.0)) + texture(g_coarseTexture, s - vec2(step.x, 0.0))
                     + texture(g_coarseTexture, s + vec2(0.0, step.y)) + texture(g_coarseTexture, s - vec2(0.0, step.y));
        }
        if (coarse.a <= 0.001)
            discard;
        fragColor = vec4(coarse.rgb / coarse.a, 1.0);
    } else {
        vec4 back = vec4(origin + direction * span.y, 1.0);
        fragColor = vec4(march(back, vec4(worldPosition.xyz, 1.0), sceneDepth), 1.0);
    }
}
