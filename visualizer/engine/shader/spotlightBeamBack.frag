#version 330

in vec4 worldPosition;

out vec4 fragColor;

void main()
{
    fragColor = worldPosition;
}
