#version 330

in vec2 uv;

uniform sampler2D g_sceneTexture;
uniform sampler2D g_albedoTexture;

out vec4 fragColor;

void main()
{
    vec4 g = clamp((texture(g_sceneTexture, uv) - 0.7) * 0.7, 0.0, 1.0) * 0.5;
    vec4 a = texture(g_albedoTexture, uv);
    g.rgb += a.rgb * a.a * 0.5;
    g.a = 0.0;
    fragColor = clamp(g, 0.0, 1.0);
}
