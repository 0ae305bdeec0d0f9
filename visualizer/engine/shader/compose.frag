#version 330

// The frame's layers in one pass: the lit scene, the build handles added,
// the lenses laid over by their alpha, their glow added, and the beams
// added. Each step is held to 0..1 as blending into the 8-bit image held it.

in vec2 uv;

uniform sampler2D g_scene;
uniform sampler2D g_gizmo;
uniform sampler2D g_lenses;
uniform sampler2D g_glow;
uniform sampler2D g_beamsFront;
uniform sampler2D g_beamsInside;
uniform bool g_withGizmo;
uniform bool g_withBeamsFront;
uniform bool g_withBeamsInside;

out vec4 fragColor;

void main()
{
    vec4 colour = clamp(vec4(0.0, 0.0, 0.0, 1.0) + texture(g_scene, uv), 0.0, 1.0);
    if (g_withGizmo)
        colour = clamp(colour + texture(g_gizmo, uv), 0.0, 1.0);
    vec4 lens = texture(g_lenses, uv);
    colour = clamp(lens * lens.a + colour * (1.0 - lens.a), 0.0, 1.0);
    colour = clamp(colour + texture(g_glow, uv), 0.0, 1.0);
    if (g_withBeamsFront)
        colour = clamp(colour + texture(g_beamsFront, uv), 0.0, 1.0);
    if (g_withBeamsInside)
        colour = clamp(colour + texture(g_beamsInside, uv), 0.0, 1.0);
    fragColor = colour;
}
