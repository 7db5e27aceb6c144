/* Sobel edge magnitude over the 3x3 neighbourhood rx apart, scaled by intens. */
//--
uniform sampler2D inputTexture;
//--
uniform vec4 params;
//--
void main()
//--
{
//--
float intens = params[0];
//--
float rx = params[1];
//--
vec2 t = gl_TexCoord[0].st;
//--
vec4 mx = vec4(0.0);
//--
vec4 my = vec4(0.0);
//--
vec4 s;
//--
s = texture2D(inputTexture, t + vec2(-rx, -rx));
//--
mx += s * -1.0; my += s * 1.0;
//--
s = texture2D(inputTexture, t + vec2(0.0, -rx));
//--
my += s * 2.0;
//--
s = texture2D(inputTexture, t + vec2(rx, -rx));
//--
mx += s * 1.0; my += s * 1.0;
//--
s = texture2D(inputTexture, t + vec2(-rx, 0.0));
//--
mx += s * -2.0;
//--
s = texture2D(inputTexture, t + vec2(rx, 0.0));
//--
mx += s * 2.0;
//--
s = texture2D(inputTexture, t + vec2(-rx, rx));
//--
mx += s * -1.0; my += s * -1.0;
//--
s = texture2D(inputTexture, t + vec2(0.0, rx));
//--
my += s * -2.0;
//--
s = texture2D(inputTexture, t + vec2(rx, rx));
//--
mx += s * 1.0; my += s * -1.0;
//--
gl_FragColor = vec4((abs(mx) + abs(my)).rgb * intens, 1.0);
//--
}
