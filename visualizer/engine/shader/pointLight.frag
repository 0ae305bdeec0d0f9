#version 330

in vec4 clip;

uniform sampler2D g_depthTexture;
uniform sampler2D g_normalTexture;
uniform sampler2D g_albedoTexture;
uniform mat4 g_invertViewProjMat;

vec3 worldAt(vec2 s)
{
    float depth = texture(g_depthTexture, s).r;
    vec4 p = g_invertViewProjMat * vec4(2.0 * s.x - 1.0, 2.0 * s.y - 1.0, depth, 1.0);
    return p.xyz / p.w;
}

vec3 normalAt(vec2 s)
{
    return normalize(2.0 * texture(g_normalTexture, s).rgb - 1.0);
}

uniform vec3 g_lightPos;
uniform vec3 g_lightDiffuseColor;

out vec4 fragColor;

void main()
{
    vec2 s = clip.xy / clip.w * 0.5 + 0.5;
    vec3 d = worldAt(s) - g_lightPos;
    vec3 n = normalAt(s);
    vec4 texel = texture(g_albedoTexture, s);
    float fade = 1.0 - min(length(d) / 200.0, 1.0);
    float diffuse = 2.0 * clamp(dot(n, -normalize(d)), 0.0, 1.0);
    vec3 colour = mix(texel.rgb * diffuse * g_lightDiffuseColor, texel.rgb, texel.a);
    fragColor = vec4(colour, 1.0) * fade * fade;
}
