#version 330

// Spreads a beam's coarse march over its full-size outline: the front faces
// that pass the scene's depth.

in vec4 clipPosition;

uniform sampler2D g_coarseTexture;

out vec4 fragColor;

void main()
{
    vec2 s = (clipPosition.xy / clipPosition.w + 1.0) / 2.0;
    // The coarse texels round this pixel that the march reached, each
    // written with alpha 1: their average is the light here. Where the
    // outline's edge passes between them, those a texel further on stand in.
    vec4 coarse = texture(g_coarseTexture, s);
    if (coarse.a <= 0.001) {
        vec2 step = 1.0 / vec2(textureSize(g_coarseTexture, 0));
        coarse = texture(g_coarseTexture, s + vec2(step.x, 0.0)) + texture(g_coarseTexture, s - vec2(step.x, 0.0))
                 + texture(g_coarseTexture, s + vec2(0.0, step.y)) + texture(g_coarseTexture, s - vec2(0.0, step.y));
    }
    if (coarse.a <= 0.001)
        discard;
    fragColor = vec4(coarse.rgb / coarse.a, 1.0);
}
