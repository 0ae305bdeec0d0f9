#version 330

// The aperture of a spot light: its intensity profile, cut by the iris and
// by four framing shutter blades.

in vec2 clipXY;

uniform float g_Iris;
uniform int g_IntensityType;
uniform vec4 g_FrameADepths;
uniform vec4 g_FrameBDepths;
uniform float g_FramesAngle;
uniform vec2 g_BulbSize;
uniform float g_UseIris;
uniform float g_UseFrames;
uniform float g_FramesResFactor;

out vec4 fragColor;

const vec2 centre = vec2(0.5, 0.5);
const float degrees = 0.017453292;

float profile(vec2 u, float r)
{
    if (g_IntensityType == 1)
        return 1.0 - pow(r, 8.0);
    if (g_IntensityType == 2)
        return 1.0 - smoothstep(0.2, 0.99, r);
    if (g_IntensityType == 3)
        return 1.0 - pow(r, 2.1);
    if (g_IntensityType == 4)
        return clamp(cos(3.5 * r - 0.5) / 2.0 + 0.5, 0.0, 1.0) * (1.0 - smoothstep(0.98, 0.99, r));
    if (g_IntensityType == 8)
        return smoothstep(0.0, 0.3, u.x) * (1.0 - smoothstep(0.7, 1.0, u.x)) * smoothstep(0.0, 0.3, u.y)
               * (1.0 - smoothstep(0.7, 1.0, u.y));
    return 1.0;
}

// One blade, turned by its angle about the centre: depth a at one end of its
// edge, b at the other.
float blade(vec2 u, float a, float b, float angle)
{
    float c = cos(angle * degrees);
    float s = sin(angle * degrees);
    vec2 v = u - centre;
    vec2 p = centre + vec2(v.x * c - v.y * s, v.x * s + v.y * c);
    float cut = 1.0 - 0.5 * (b + (a - b) * p.x);
    return 1.0 - smoothstep(cut, cut + g_FramesResFactor, p.y);
}

void main()
{
    vec2 u = (clipXY + 1.0) / 2.0;
    float r = min(2.0 * length(u - centre), 1.0);
    float iris = 1.0 - smoothstep(0.98 * g_Iris, 0.99 * g_Iris, r);
    float frames = blade(u, g_FrameADepths.x, g_FrameBDepths.x, 180.0 - g_FramesAngle)
                   * blade(u, g_FrameADepths.y, g_FrameBDepths.y, 270.0 - g_FramesAngle)
                   * blade(u, g_FrameADepths.z, g_FrameBDepths.z, 0.0 - g_FramesAngle)
                   * blade(u, g_FrameADepths.w, g_FrameBDepths.w, 90.0 - g_FramesAngle);
    fragColor = vec4(1.0) * profile(u, r) * mix(1.0, frames, g_UseFrames) * mix(1.0, iris, g_UseIris);
}
