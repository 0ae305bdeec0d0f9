#version 330

in vec2 uv;

uniform sampler2D g_texture;
uniform int pass;
uniform vec4 g_pixelOffset[16];
uniform float g_bloomOffset[9];
uniform float g_bloomWeights[9];

out vec4 fragColor;

void main()
{
    if (pass == 1) {
        vec4 sum = vec4(0.0);
        for (int i = 0; i < 4; ++i)
            sum += texture(g_texture, uv + g_pixelOffset[i].xy);
        vec4 average = sum / 4.0;
        float brightness = max(average.r, max(average.g, average.b));
        fragColor = (brightness > 200.0 || brightness < 0.0) ? vec4(0.0, 0.0, 0.0, 1.0) : average;
    } else if (pass == 2) {
        vec4 sum = vec4(0.0);
        for (int i = 0; i < 16; ++i)
            sum += texture(g_texture, uv + g_pixelOffset[i].xy);
        fragColor = sum / 16.0;
    } else {
        vec2 axis = pass == 3 ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
        vec4 sum = vec4(0.0);
        for (int i = 0; i < 9; ++i)
            sum += texture(g_texture, uv + axis * g_bloomOffset[i] * 0.5) * g_bloomWeights[i];
        fragColor = vec4(sum.rgb, 1.0);
    }
}
