#version 330
#extension GL_ARB_explicit_attrib_location: enable

layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec3 vertexNormal;
layout(location = 2) in vec2 vertexTexCoord;

uniform mat4 g_worldMat;
uniform mat3 g_normaldMat;
uniform mat4 g_modelViewProjectionMat;
uniform vec4 g_uvAdjust;

out vec3 normal;
out vec2 uv;
out float depth;

void main()
{
    normal = normalize(g_normaldMat * vertexNormal);
    uv = (vertexTexCoord + g_uvAdjust.zw) * g_uvAdjust.xy;
    gl_Position = g_modelViewProjectionMat * vec4(vertexPosition, 1.0);
    depth = gl_Position.z / gl_Position.w * 0.5 + 0.5;
}
