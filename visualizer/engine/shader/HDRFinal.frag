#version 330

in vec2 uv;

uniform sampler2D g_bloom;
uniform sampler2D g_originalScene;
uniform float g_width;
uniform float g_height;

out vec4 fragColor;

void main()
{
    vec2 step = vec2(g_width, g_height);
    vec2 f = fract(uv / step) - 0.5;
    vec2 weight = abs(f);
    vec2 offset = sign(f) * step;
    vec4 here = texture(g_bloom, uv);
    vec4 besideX = texture(g_bloom, uv + vec2(offset.x, 0.0));
    vec4 besideY = texture(g_bloom, uv + vec2(0.0, offset.y));
    vec4 diagonal = texture(g_bloom, uv + offset);
    vec4 bloom = here * (1.0 - weight.x) * (1.0 - weight.y) + besideX * weight.x * (1.0 - weight.y)
                 + besideY * weight.y * (1.0 - weight.x) + diagonal * weight.x * weight.y;
    // The engine adds the glow to the scene itself.
    vec4 glow = vec4((bloom * 0.25 * 0.3).rgb, 1.0);
    fragColor = mix(glow, texture(g_originalScene, uv), 0.0);
}
