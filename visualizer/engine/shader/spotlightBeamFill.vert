#version 330

in vec3 vertexPosition;

uniform mat4 g_modelViewProjectionMat;

// Covers exactly the pixels the beam's march at full size would.
invariant gl_Position;
uniform mat4 g_lightWorldMat;
uniform float g_beamLength;
uniform float g_beamAngle;
uniform vec2 g_bulbSize;

out vec4 clipPosition;

void main()
{
    // The unit volume stretched along the beam, never past 4095 units, and
    // widened with the beam's angle from the lamp's front.
    float y = min(4095.0, (vertexPosition.y + 0.5) * g_beamLength);
    float t = tan(g_beamAngle / 2.0) * y;
    vec4 p = vec4(vertexPosition.x * (g_bulbSize.x - 1.0 + 2.0 * t), y,
                  vertexPosition.z * (g_bulbSize.y - 1.0 + 2.0 * t), 1.0);
    gl_Position = g_modelViewProjectionMat * p;
    clipPosition = gl_Position;
}
