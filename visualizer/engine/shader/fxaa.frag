#version 330

// Fast approximate anti-aliasing: find the pixels on a luma edge, follow the
// edge both ways to its ends, and shift the sample across the edge by how far
// the pixel sits from the nearer end; pixels on thin, sub-pixel features also
// blend with their neighbourhood. Green stands in for luma.

in vec2 uv;

uniform sampler2D g_texture;
uniform vec2 g_viewPortSize;

out vec4 fragColor;

const float subpixelQuality = 0.75;
const float edgeThreshold = 0.166;
const float edgeThresholdMin = 0.02;
const int searchSteps = 12;
const float stepSizes[12] = float[](1.0, 1.0, 1.0, 1.0, 1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0);

float lumaAt(vec2 at)
{
    return texture(g_texture, at).g;
}

float lumaOffset(vec2 at, vec2 pixels, vec2 texel)
{
    return texture(g_texture, at + pixels * texel).g;
}

void main()
{
    vec2 texel = 1.0 / g_viewPortSize;
    vec4 centre = texture(g_texture, uv);
    float lumaM = centre.g;
    float lumaN = lumaOffset(uv, vec2(0.0, 1.0), texel);
    float lumaS = lumaOffset(uv, vec2(0.0, -1.0), texel);
    float lumaE = lumaOffset(uv, vec2(1.0, 0.0), texel);
    float lumaW = lumaOffset(uv, vec2(-1.0, 0.0), texel);
    float highest = max(lumaM, max(max(lumaN, lumaS), max(lumaE, lumaW)));
    float lowest = min(lumaM, min(min(lumaN, lumaS), min(lumaE, lumaW)));
    float range = highest - lowest;
    if (range < max(edgeThresholdMin, highest * edgeThreshold)) {
        fragColor = centre;
        return;
    }

    float lumaNE = lumaOffset(uv, vec2(1.0, 1.0), texel);
    float lumaNW = lumaOffset(uv, vec2(-1.0, 1.0), texel);
    float lumaSE = lumaOffset(uv, vec2(1.0, -1.0), texel);
    float lumaSW = lumaOffset(uv, vec2(-1.0, -1.0), texel);

    // How far the pixel stands out of its 3 x 3 neighbourhood (weighted 2 for
    // the sides, 1 for the corners) gives the sub-pixel blend.
    float neighbourhood = (2.0 * (lumaN + lumaS + lumaE + lumaW) + lumaNE + lumaNW + lumaSE + lumaSW) / 12.0;
    float contrast = clamp(abs(neighbourhood - lumaM) / range, 0.0, 1.0);
    float smoothed = smoothstep(0.0, 1.0, contrast);
    float subpixelOffset = smoothed * smoothed * subpixelQuality;

    // The edge runs along the axis with the smaller second derivative.
    float horizontalChange = abs(lumaNW + lumaNE - 2.0 * lumaN) + 2.0 * abs(lumaW + lumaE - 2.0 * lumaM)
                             + abs(lumaSW + lumaSE - 2.0 * lumaS);
    float verticalChange = abs(lumaNW + lumaSW - 2.0 * lumaW) + 2.0 * abs(lumaN + lumaS - 2.0 * lumaM)
                           + abs(lumaNE + lumaSE - 2.0 * lumaE);
    bool horizontal = horizontalChange >= verticalChange;

    // Across the edge: towards the neighbour that differs most.
    float lumaBefore = horizontal ? lumaS : lumaW;
    float lumaAfter = horizontal ? lumaN : lumaE;
    float gradientBefore = abs(lumaBefore - lumaM);
    float gradientAfter = abs(lumaAfter - lumaM);
    float across = horizontal ? texel.y : texel.x;
    float edgeLuma;
    float gradient;
    if (gradientBefore >= gradientAfter) {
        across = -across;
        edgeLuma = (lumaBefore + lumaM) * 0.5;
        gradient = gradientBefore;
    } else {
        edgeLuma = (lumaAfter + lumaM) * 0.5;
        gradient = gradientAfter;
    }
    float gradientScaled = gradient * 0.25;

    // Walk along the edge, half a pixel over it, until its luma leaves the
    // edge's on both sides.
    vec2 onEdge = uv;
    if (horizontal)
        onEdge.y += across * 0.5;
    else
        onEdge.x += across * 0.5;
    vec2 along = horizontal ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
    vec2 ahead = onEdge + along * stepSizes[0];
    vec2 behind = onEdge - along * stepSizes[0];
    float deltaAhead = lumaAt(ahead) - edgeLuma;
    float deltaBehind = lumaAt(behind) - edgeLuma;
    bool aheadDone = abs(deltaAhead) >= gradientScaled;
    bool behindDone = abs(deltaBehind) >= gradientScaled;
    for (int i = 1; i < searchSteps && !(aheadDone && behindDone); ++i) {
        if (!aheadDone) {
            ahead += along * stepSizes[i];
            deltaAhead = lumaAt(ahead) - edgeLuma;
            aheadDone = abs(deltaAhead) >= gradientScaled;
        }
        if (!behindDone) {
            behind -= along * stepSizes[i];
            deltaBehind = lumaAt(behind) - edgeLuma;
            behindDone = abs(deltaBehind) >= gradientScaled;
        }
    }

    float distanceAhead = horizontal ? ahead.x - uv.x : ahead.y - uv.y;
    float distanceBehind = horizontal ? uv.x - behind.x : uv.y - behind.y;
    bool aheadNearer = distanceAhead < distanceBehind;
    float nearest = min(distanceAhead, distanceBehind);
    float edgeLength = distanceAhead + distanceBehind;
    // Only the end whose luma falls the other way from the centre's bends
    // the edge towards this pixel.
    bool centreBelow = lumaM < edgeLuma;
    bool endBelow = (aheadNearer ? deltaAhead : deltaBehind) < 0.0;
    float edgeOffset = endBelow != centreBelow ? 0.5 - nearest / edgeLength : 0.0;

    float offset = max(edgeOffset, subpixelOffset);
    vec2 sampleAt = uv;
    if (horizontal)
        sampleAt.y += offset * across;
    else
        sampleAt.x += offset * across;
    fragColor = vec4(texture(g_texture, sampleAt).rgb, centre.a);
}
