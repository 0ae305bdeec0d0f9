#version 330

in vec3 normal;
in vec2 uv;

uniform sampler2D g_diffuseTexture;
uniform vec3 g_diffuseColor;
uniform vec3 g_ambientLightColor;
uniform float g_alpha;

out vec4 fragColor;

void main()
{
    vec4 texel = texture(g_diffuseTexture, uv);
    float facing = abs(normalize(normal).z);
    fragColor = vec4(texel.rgb * g_diffuseColor * (g_ambientLightColor + vec3(facing)), texel.a * g_alpha);
}
