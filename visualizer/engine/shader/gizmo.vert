#version 330
#extension GL_ARB_explicit_attrib_location: enable

layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec3 vertexNormal;

uniform mat4 g_worldMat;
uniform mat3 g_normaldMat;
uniform mat4 g_modelViewProjectionMat;

out vec3 normal;
out vec3 world;
out float originDist;
out float dist;

void main()
{
    originDist = length((g_modelViewProjectionMat * vec4(0.0, 0.0, 0.0, 1.0)).xyz);
    gl_Position = g_modelViewProjectionMat * vec4(vertexPosition, 1.0);
    dist = length(gl_Position.xyz);
    normal = g_normaldMat * vertexNormal;
    world = (g_worldMat * vec4(vertexPosition, 1.0)).xyz;
}
