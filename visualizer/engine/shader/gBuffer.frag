#version 330
#extension GL_ARB_explicit_attrib_location: enable

in vec3 normal;
in vec3 world;
in vec2 uv;
in vec2 depthPair;

uniform sampler2D g_diffuseTexture;
uniform vec3 g_diffuseColor;
uniform float g_specularSingleColor;
uniform float g_emissive;

layout(location = 0) out vec4 depthOut;
layout(location = 1) out vec4 normalOut;
layout(location = 2) out vec4 albedoOut;

void main()
{
    vec4 colour = texture(g_diffuseTexture, uv) * vec4(g_diffuseColor, 1.0);
    // Cut-out textures (grating, foliage) leave the targets as cleared.
    if (colour.a < 0.5)
        discard;
    depthOut = vec4(depthPair.x / depthPair.y, 0.0, 0.0, 1.0);
    normalOut = vec4((normalize(normal) + 1.0) / 2.0, g_specularSingleColor);
    albedoOut = vec4(colour.rgb, g_emissive);
}
