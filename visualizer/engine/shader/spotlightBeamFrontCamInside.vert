#version 330

in vec3 vertexPosition;
in vec2 vertexTexCoord;

uniform mat4 g_transformMat;

out vec2 uv;

void main()
{
    uv = (g_transformMat * vec4(vertexTexCoord, 0.0, 1.0)).xy;
    gl_Position = vec4(vertexPosition.xy, 0.0, 1.0);
}
