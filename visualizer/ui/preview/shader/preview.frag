#version 330
uniform vec3 g_cameraPosition;
uniform vec3 g_ambientLightColor;
uniform vec3 g_diffuseColor;
in vec3 normal;
in vec3 position;
out vec4 fragColor;
void main()
{
    vec3 N = normalize(normal);
    vec3 L = normalize(position - g_cameraPosition);
    float d = clamp(dot(N, -L), 0.0, 1.0);
    fragColor = vec4(vec3(0.39, 0.39, 0.39) * d + vec3(0.06, 0.06, 0.06), 1.0);
}
