#version 330

in vec2 uv;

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

uniform vec3 g_cameraPosition;
uniform vec3 g_lightDiffuseColor;
uniform vec3 g_lightSpecularColor;

out vec4 fragColor;

void main()
{
    vec3 p = worldAt(uv);
    vec3 n = normalAt(uv);
    float w = texture(g_normalTexture, uv).a;
    vec4 texel = texture(g_albedoTexture, uv);
    vec3 l = normalize(p - g_cameraPosition);
    float diffuse = clamp(dot(n, -l), 0.0, 1.0);
    float specular = pow(clamp(dot(n, reflect(l, n)), 0.0, 1.0), 25.0);
    vec3 ambient = g_lightDiffuseColor * 0.5 * texel.rgb;
    vec3 colour = texel.rgb * diffuse * g_lightSpecularColor + ambient + g_lightSpecularColor * specular * 0.5 * w;
    // Emissive pixels keep their albedo.
    colour = mix(colour, texel.rgb, texel.a);
    fragColor = vec4(colour, 1.0);
}
