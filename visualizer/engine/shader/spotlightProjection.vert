#version 330

in vec3 vertexPosition;

uniform mat4 g_modelViewProjectionMat;

out vec4 clip;

void main()
{
    clip = g_modelViewProjectionMat * vec4(vertexPosition, 1.0);
    gl_Position = clip;
}
