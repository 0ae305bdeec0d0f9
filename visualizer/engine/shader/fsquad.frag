#version 330

in vec2 uv;

uniform sampler2D texture0;
uniform mat4 g_transformMat;

out vec4 fragColor;

void main()
{
    vec4 t = g_transformMat * vec4(uv, 0.0, 1.0);
    fragColor = texture(texture0, t.xy);
}
