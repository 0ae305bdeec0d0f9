#version 330

// Drawn over the full-screen quad: the light's square image.
in vec3 vertexPosition;

out vec2 clipXY;

void main()
{
    clipXY = vertexPosition.xy;
    gl_Position = vec4(vertexPosition.xy, 0.0, 1.0);
}
