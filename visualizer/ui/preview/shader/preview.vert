#version 330
uniform mat4 g_modelViewProjectionMat;
uniform mat4 g_worldMat;
uniform mat3 g_normaldMat;
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec3 vertexNormal;
layout(location = 2) in vec2 vertexTexCoord;
out vec3 normal;
out vec3 position;
void main()
{
    gl_Position = g_modelViewProjectionMat * vec4(vertexPosition, 1.0);
    normal = g_normaldMat * vertexNormal;
    position = (g_worldMat * vec4(vertexPosition, 1.0)).xyz;
}
