#version 330

in vec3 vertexPosition;

uniform mat4 g_lightViewProjectMat;
uniform mat4 g_worldMat;

out vec4 vp;

void main()
{
    vp = g_lightViewProjectMat * g_worldMat * vec4(vertexPosition, 1.0);
    gl_Position = vp;
}
