#version 330

// A light's image through its prism: copies of the image shrunk about the
// centre and laid round it, as many as the prism has facets. Facets 0 (and
// any value without a pattern) copy the image as it is.

in vec2 uv;

uniform sampler2D g_BeamTexture;
uniform vec2 g_Focus;
uniform int g_PrismFacet;
uniform float g_PrismRotation;

out vec4 fragColor;

const vec2 centre = vec2(0.5, 0.5);
const float pi = 3.14159265;

vec3 sampleAt(vec2 v, float radius, float angle)
{
    vec4 t = texture(g_BeamTexture, v + g_Focus + radius * vec2(cos(angle + g_PrismRotation), sin(angle + g_PrismRotation)));
    return t.rgb * t.a;
}

// count samples of the radius evenly round the circle.
vec3 ring(vec2 v, float radius, int count)
{
    vec3 sum = vec3(0.0);
    for (int k = 0; k < count; ++k)
        sum += sampleAt(v, radius, float(k) * 2.0 * pi / float(count));
    return sum;
}

void main()
{
    float zoom = 1.0;
    float divisor = 1.5;
    if (g_PrismFacet >= 2 && g_PrismFacet <= 5)
        zoom = 0.6;
    else if (g_PrismFacet == 6 || g_PrismFacet == 14)
        zoom = 0.4;
    else if (g_PrismFacet >= 7 && g_PrismFacet <= 9)
        zoom = 0.35;
    else if (g_PrismFacet == 10)
        zoom = 0.2;
    else if (g_PrismFacet == 11)
        zoom = 0.25;
    else if (g_PrismFacet == 12 || g_PrismFacet == 13)
        zoom = 0.15;
    if (g_PrismFacet >= 11)
        divisor = 2.0;
    vec2 v = (uv - centre) / zoom + centre;
    vec3 sum = vec3(0.0);
    if (g_PrismFacet >= 2 && g_PrismFacet <= 5) {
        sum = ring(v, 0.3, g_PrismFacet);
    } else if (g_PrismFacet == 6) {
        sum = sampleAt(v, 0.0, 0.0) + ring(v, 0.6, 4);
    } else if (g_PrismFacet == 7) {
        sum = sampleAt(v, 0.0, 0.0) + ring(v, 0.7, 2);
    } else if (g_PrismFacet == 8) {
        sum = sampleAt(v, 0.3, 0.0) + sampleAt(v, 0.3, pi) + sampleAt(v, 0.9, 0.0);
    } else if (g_PrismFacet == 9) {
        sum = ring(v, 0.3, 2) + ring(v, 0.9, 2);
    } else if (g_PrismFacet == 10) {
        sum = ring(v, 0.3, 2) + sampleAt(v, 0.9, 0.0) + sampleAt(v, 1.5, 0.0);
    } else if (g_PrismFacet == 11) {
        sum = sampleAt(v, 0.0, 0.0) + ring(v, 0.6, 2) + ring(v, 1.2, 2);
    } else if (g_PrismFacet == 12) {
        sum = sampleAt(v, 0.3, pi) + sampleAt(v, 0.3, 0.0) + sampleAt(v, 0.9, 0.0) + sampleAt(v, 1.5, 0.0)
              + sampleAt(v, 2.1, 0.0);
    } else if (g_PrismFacet == 13) {
        sum = ring(v, 0.3, 2) + ring(v, 0.9, 2) + ring(v, 1.5, 2);
    } else if (g_PrismFacet == 14) {
        sum = ring(v, 0.5, 8);
    } else {
        fragColor = texture(g_BeamTexture, uv);
        return;
    }
    fragColor = vec4(sum / divisor, 1.0);
}
