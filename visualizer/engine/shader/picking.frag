#version 330

in vec4 clipPosition;

uniform vec4 g_color;

layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 fragDepth;

void main()
{
    fragColor = g_color;
    float depth = clipPosition.z / clipPosition.w;
    fragDepth = vec4(depth, depth, depth, 1.0);
}
