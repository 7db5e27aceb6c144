#version 120
//--
/* One pass of the separable 19-tap blur, along (stepH, stepV): one of them is 0. The weight table is an array constructor, which GLSL 1.10 lacks. */
//--
uniform sampler2D inputTexture;
//--
uniform float glowFactor;
//--
uniform float stepH;
//--
uniform float stepV;
//--
const int NUMWT = 9;
//--
const float Gauss[NUMWT] = float[NUMWT](0.93, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1);
//--
const float N = 1.0 / 10.06;
//--
void main()
//--
{
//--
vec2 t = gl_TexCoord[0].st;
//--
vec2 stepDir = vec2(stepH, stepV);
//--
vec4 c = texture2D(inputTexture, t) * N;
//--
vec2 dir = stepDir;
//--
for (int i = 0; i < NUMWT; i++)
//--
{
//--
c += texture2D(inputTexture, t + dir) * Gauss[i] * N;
//--
c += texture2D(inputTexture, t - dir) * Gauss[i] * N;
//--
dir += stepDir;
//--
}
//--
gl_FragColor = c * glowFactor;
//--
}
