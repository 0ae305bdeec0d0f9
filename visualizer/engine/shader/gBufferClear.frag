#version 330

layout(location = 0) out vec4 depthOut;
layout(location = 1) out vec4 normalOut;
layout(location = 2) out vec4 albedoOut;

void main()
{
    depthOut = vec4(1.0, 0.0, 0.0, 1.0);
    normalOut = vec4(0.5, 0.5, 0.5, 0.0);
    albedoOut = vec4(0.0);
}
