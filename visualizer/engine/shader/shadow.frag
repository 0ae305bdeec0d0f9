#version 330

in vec4 vp;

out vec4 fragColor;

void main()
{
    // Surfaces right at the lamp would shadow the whole beam: they count as
    // no occluder at all.
    float d = vp.z;
    if (d < 1.0)
        d = 0.0;
    fragColor = vec4(d, 0.0, 0.0, 1.0);
}
