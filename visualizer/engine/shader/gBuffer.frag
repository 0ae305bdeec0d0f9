#version 330
#extension GL_ARB_explicit_attrib_location: enable

in vec3 normal;
in vec2 uv;
in float depth;

uniform sampler2D g_diffuseTexture;
uniform vec3 g_diffuseColor;
uniform float g_specular;
uniform float g_emissive;
uniform float g_alpha;

layout(location = 0) out vec4 depthOut;
layout(location = 1) out vec4 normalOut;
layout(location = 2) out vec4 albedoOut;

void main()
{
    vec4 texel = texture(g_diffuseTexture, uv);
    // Cut-out textures (grating, foliage) leave the targets as cleared.
    if (texel.a * g_alpha < 0.5)
        discard;
    depthOut = vec4(depth, 0.0, 0.0, 1.0);
    normalOut = vec4(normalize(normal) * 0.5 + 0.5, g_specular);
    albedoOut = vec4(texel.rgb * g_diffuseColor, g_emissive);
}
