#version 330

in vec4 worldPosition;

// Marks the texels as this beam's: the march reads back only its own.
uniform float g_beamId;

out vec4 fragColor;

void main()
{
    fragColor = vec4(worldPosition.xyz, g_beamId);
}
