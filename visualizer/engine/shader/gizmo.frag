#version 330

in vec3 normal;
in vec3 world;
in float originDist;
in float dist;

uniform vec3 g_color;
uniform vec3 g_cameraPosition;
uniform int g_showHalf;

out vec4 fragColor;

void main()
{
    float diffuse = clamp(dot(normalize(normal), -normalize(world - g_cameraPosition)), 0.0, 1.0);
    // The half of a ring behind its centre fades out.
    float alpha = g_showHalf != 0 ? clamp((originDist + 0.5 - dist) / 0.5, 0.0, 1.0) : 1.0;
    fragColor = vec4((g_color * diffuse + g_color) * alpha, alpha);
}
