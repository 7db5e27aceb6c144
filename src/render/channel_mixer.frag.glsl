// Each output channel is the input colour dotted with its own vector, plus an offset.
uniform sampler2D inputTexture;
uniform vec4 mulR;
uniform vec4 mulG;
uniform vec4 mulB;
uniform vec4 mulA;
uniform vec4 add;

void main()
{
    vec4 col = texture2D(inputTexture, gl_TexCoord[0].st);
    gl_FragColor = vec4(dot(col, mulR) + add.r, dot(col, mulG) + add.g,
                        dot(col, mulB) + add.b, dot(col, mulA) + add.a);
}
