#version 330

in vec3 normal;
in vec3 world;
in vec2 uv;

uniform sampler2D g_diffuseTexture;
uniform vec3 g_diffuseColor;
uniform vec3 g_cameraPosition;
uniform vec3 g_lightDiffuseColor;
uniform vec3 g_lightSpecularColor;
uniform vec3 g_ambientLightColor;
uniform vec3 g_specularColor;
uniform float g_specularPower;
uniform float g_transparency;

out vec4 fragColor;

void main()
{
    vec3 n = normalize(normal);
    vec3 l = normalize(world - g_cameraPosition);
    float diffuse = clamp(dot(n, -l), 0.0, 1.0);
    float specular = pow(clamp(dot(n, reflect(l, n)), 0.0, 1.0), g_specularPower);
    vec4 texel = texture(g_diffuseTexture, uv);
    if (texel.a < 0.1)
        discard;
    vec3 colour = texel.rgb * g_diffuseColor * diffuse * g_lightDiffuseColor
                  + g_ambientLightColor * g_diffuseColor * texel.rgb
                  + g_specularColor * g_lightSpecularColor * specular * 0.5;
    colour *= texel.a;
    fragColor = vec4(colour, 1.0 - g_transparency);
}
