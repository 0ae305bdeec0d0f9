#version 330

// The frame's layers in one pass: the lit scene, the build handles added,
// the lenses laid over by their alpha, their glow added, and the beams
// added. Each step is held to 0..1 as blending into the 8-bit image held it.
// At the layers' own size each pixel reads its own texel, which a filtered
// read would only give back at many times the cost; stretched to the widget,
// each layer is read filtered.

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
// Below the top quality the lenses' glow is the lenses themselves.
uniform bool g_glowIsLenses;
uniform bool g_stretched;

out vec4 fragColor;

vec4 layer(sampler2D image)
{
    return g_stretched ? texture(image, uv) : texelFetch(image, ivec2(gl_FragCoord.xy), 0);
}

void main()
{
    vec4 colour = clamp(vec4(0.0, 0.0, 0.0, 1.0) + layer(g_scene), 0.0, 1.0);
    if (g_withGizmo)
        colour = clamp(colour + layer(g_gizmo), 0.0, 1.0);
    vec4 lens = layer(g_lenses);
    colour = clamp(lens * lens.a + colour * (1.0 - lens.a), 0.0, 1.0);
    colour = clamp(colour + (g_glowIsLenses ? lens : layer(g_glow)), 0.0, 1.0);
    if (g_withBeamsFront)
        colour = clamp(colour + layer(g_beamsFront), 0.0, 1.0);
    if (g_withBeamsInside)
        colour = clamp(colour + layer(g_beamsInside), 0.0, 1.0);
    fragColor = colour;
}
