#version 330

in vec2 uv;

uniform sampler2D g_texture;
uniform float g_ratioX;
uniform float g_ratioY;
uniform float g_opacity;

out vec4 fragColor;

void main()
{
    vec2 t = vec2((uv.x - 0.5) * g_ratioX, uv.y * g_ratioY);
    fragColor = texture(g_texture, t) * g_opacity;
}
