#version 120
// 19 taps along the line from the centre point through the pixel. The weight table is an array
// constructor, which GLSL 1.10 lacks: hence the version line.
uniform sampler2D inputTexture;
uniform float glowFactor;
uniform float stepV;
uniform vec2 center;
uniform float scale;
uniform float bias;

const int NUMWT = 9;
const float Gauss[NUMWT] = float[NUMWT](0.93, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1);
// 1 / (1 + 2 * sum of the weights): the taps add up to 1.
const float N = 1.0 / 10.06;

void main()
{
    vec2 t = gl_TexCoord[0].st;
    vec4 c = texture2D(inputTexture, t) * N;
    vec2 dir = (t - center) * stepV * scale;
    vec2 offset = dir * bias;
    vec2 stepDir = dir;
    for (int i = 0; i < NUMWT; i++) {
        c += texture2D(inputTexture, t + dir + offset) * Gauss[i] * N;
        c += texture2D(inputTexture, t - dir + offset) * Gauss[i] * N;
        dir += stepDir;
    }
    gl_FragColor = vec4(c.rgb * glowFactor, 1.0);
}
