#version 330

in vec3 vertexPosition;

uniform mat4 g_modelViewProjectionMat;

void main()
{
    gl_Position = g_modelViewProjectionMat * vec4(vertexPosition, 1.0);
}
