#version 330
#extension GL_ARB_explicit_attrib_location: enable

layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec3 vertexNormal;
layout(location = 2) in vec2 vertexTexCoord;

uniform mat4 g_worldMat;
uniform mat3 g_normaldMat;
uniform mat4 g_modelViewProjectionMat;
uniform vec4 g_uvAdjust;
uniform int g_backSide;

out vec3 normal;
out vec3 world;
out vec2 uv;
out vec2 depthPair;

void main()
{
    gl_Position = g_modelViewProjectionMat * vec4(vertexPosition, 1.0);
    uv = (vertexTexCoord + g_uvAdjust.zw) * g_uvAdjust.xy;
    normal = g_normaldMat * vertexNormal;
    if (g_backSide == 1)
        normal = -normal;
    world = (g_worldMat * vec4(vertexPosition, 1.0)).xyz;
    depthPair = gl_Position.zw;
}
