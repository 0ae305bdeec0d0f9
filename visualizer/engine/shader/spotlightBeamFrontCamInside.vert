#version 330

in vec3 vertexPosition;

uniform mat4 g_camViewMat;

out vec4 worldPosition;
out vec4 clipPosition;

void main()
{
    // The ray starts at the eye's side of the screen corner.
    clipPosition = vec4(vertexPosition.xy, 0.0, 1.0);
    vec4 near = g_camViewMat * vec4(vertexPosition.xy, 0.0, 1.0);
    worldPosition = vec4(near.xyz, 1.0);
    gl_Position = clipPosition;
}
