#version 330

in vec3 vertexPosition;

uniform mat4 g_modelViewProjectionMat;

out vec4 clipPosition;

void main()
{
    clipPosition = g_modelViewProjectionMat * vec4(vertexPosition, 1.0);
    gl_Position = clipPosition;
}
