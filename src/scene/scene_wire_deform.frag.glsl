// Spline deform, fragment stage: the per-vertex lighting applied to the colour map, with an
// optional gloss map (GLOSS_MAP) scaling the specular term, and linear fog.
uniform sampler2D colorMap;
uniform sampler2D glossMap;  // red: specular strength

varying vec4 Ambient;
varying vec4 Diffuse;
varying vec4 Specular;

void main() {
    vec4 texColor = texture2D(colorMap, gl_TexCoord[0].st);
    vec4 specular = Specular * gl_FrontMaterial.specular;
#ifdef GLOSS_MAP
    specular *= texture2D(glossMap, gl_TexCoord[0].st).r;
#endif
    vec4 colour = gl_FrontMaterial.ambient * gl_LightModel.ambient +
                  Ambient * gl_FrontMaterial.ambient +
                  Diffuse * gl_FrontMaterial.diffuse * texColor + specular;
    colour += gl_FrontMaterial.emission * texColor;
    float fog = clamp((gl_Fog.end - gl_FogFragCoord) * gl_Fog.scale, 0.0, 1.0);
    gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour.rgb, fog), colour.a);
}
