#version 440
// One pass of a separable Gaussian blur along `texelStep` (one item pixel in texture
// coordinates), out to three sigmas with at most 16 taps each side. Each tap reads two
// neighbouring pixels at once through the texture's linear filtering, at the point between them
// that their Gaussian weights pick: up to sigma 10 that is the exact kernel; beyond, the taps
// spread wider. The source must be filtered smoothly (a ShaderEffectSource, or
// a layer with layer.smooth): with nearest filtering a tap sees one pixel of its two.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texelStep;
    float sigma;
};
layout(binding = 1) uniform sampler2D source;

const int maxTaps = 16; // each side of the centre

void main() {
    vec4 sum = texture(source, qt_TexCoord0);
    if (sigma > 0.01) {
        float unit = max(1.0, 1.5 * sigma / float(maxTaps));
        // Small sigmas (a digit coming into focus) need fewer taps: the loop ends early.
        int taps = int(ceil(1.5 * sigma / unit));
        float falloff = -0.5 / (sigma * sigma);
        float total = 1.0;
        for (int i = 1; i <= maxTaps; ++i) {
            if (i > taps)
                break;
            float near = float(2 * i - 1) * unit;
            float far = near + unit;
            float wNear = exp(near * near * falloff);
            float wFar = exp(far * far * falloff);
            float w = wNear + wFar;
            // Far out both weights vanish: the position no longer matters then.
            float x = (near * wNear + far * wFar) / max(w, 1e-4);
            vec2 d = texelStep * x;
            sum += w * (texture(source, qt_TexCoord0 + d) + texture(source, qt_TexCoord0 - d));
            total += 2.0 * w;
        }
        sum /= total;
    }
    fragColor = sum * qt_Opacity;
}
