#version 330

// The frame's layers in one pass: the lit scene, the build handles added,
// the lenses laid over by their alpha, their glow added, and the beams
// added. Each step is held to 0..1 as blending into the 8-bit image held it.
// Every layer has the picture's size: each pixel reads its own texel, which a
// filtered read would only give back at many times the cost.

uniform sampler2D g_scene;
uniform sampler2D g_gizmo;
uniform sampler2D g_lenses;
uniform sampler2D g_glow;
uniform sampler2D g_beamsFront;
uniform sampler2D g_beamsInside;
uniform bool g_withGizmo;
uniform bool g_withBeamsFront;
uniform bool g_withBeamsInside;
// Below the top quality the lenses' glow is the lenses themselves.
uniform bool g_glowIsLenses;

out vec4 fragColor;

void main()
{
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec4 colour = clamp(vec4(0.0, 0.0, 0.0, 1.0) + texelFetch(g_scene, at, 0), 0.0, 1.0);
    if (g_withGizmo)
        colour = clamp(colour + texelFetch(g_gizmo, at, 0), 0.0, 1.0);
    vec4 lens = texelFetch(g_lenses, at, 0);
    colour = clamp(lens * lens.a + colour * (1.0 - lens.a), 0.0, 1.0);
    colour = clamp(colour + (g_glowIsLenses ? lens : texelFetch(g_glow, at, 0)), 0.0, 1.0);
    if (g_withBeamsFront)
        colour = clamp(colour + texelFetch(g_beamsFront, at, 0), 0.0, 1.0);
    if (g_withBeamsInside)
        colour = clamp(colour + texelFetch(g_beamsInside, at, 0), 0.0, 1.0);
    fragColor = colour;
}
