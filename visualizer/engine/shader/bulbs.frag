#version 330

in vec2 uv;

uniform sampler2D g_colorTexture;
uniform vec3 g_lightColor;

out vec4 fragColor;

void main()
{
    fragColor = vec4(texture(g_colorTexture, uv).rgb * g_lightColor, 1.0);
}
