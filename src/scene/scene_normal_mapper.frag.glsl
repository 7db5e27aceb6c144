// Tangent-space lighting, fragment stage: parallax-offset base and normal maps, up to three
// lights with attenuation and spot cones, material, fog and an optional vertex-colour tint.
// Built once per case: QF_LIGHTS (1 to 3) lights are lit, QF_SHADOWn says whether light n
// casts a shadow (then shadowEnabled[n] is 1 too).
#ifndef QF_LIGHTS
#define QF_LIGHTS 3
#define QF_SHADOW0 1
#define QF_SHADOW1 1
#define QF_SHADOW2 1
#endif
uniform sampler2D base;
uniform sampler2D normalMap;  // rgb: normal * 0.5 + 0.5; a: height
uniform vec2 parallaxScale;   // (p, p * width / height of the normal map)
uniform float vertexColorIntensity;
uniform mat4 lightProjTCamera[8];
uniform sampler2DShadow ShadowMap0;
uniform sampler2DShadow ShadowMap1;
uniform sampler2DShadow ShadowMap2;
uniform int shadowEnabled[8];

varying vec3 tbnTLightPosition0;
varying vec3 tbnTLightDir0;
varying vec3 tbnTLightPosition1;
varying vec3 tbnTLightDir1;
varying vec3 tbnTLightPosition2;
varying vec3 tbnTLightDir2;
varying vec3 tbnTCameraPosition;
varying vec4 objectTFragPosition;
varying vec4 vertexColor;

vec4 lightContribution(gl_LightSourceParameters light, vec3 position, vec3 direction,
                       vec3 norm, vec3 cameraVector, vec4 baseColor) {
    float dist = length(position);
    vec3 lightVector = normalize(position);
    float nDotL = max(0.0, dot(norm, lightVector));
    vec4 diffuse = light.diffuse * nDotL;
    float specularPower = 0.0;
    if (nDotL > 0.0) {
        vec3 halfVector = normalize(lightVector + cameraVector);
        specularPower = pow(max(0.0, dot(norm, halfVector)), gl_FrontMaterial.shininess);
    }
    float attenuation = 1.0 / (light.constantAttenuation + light.linearAttenuation * dist +
                               light.quadraticAttenuation * dist * dist);
    if (light.spotCutoff != 180.0) {
        float spotDot = dot(-lightVector, normalize(direction));
        attenuation *= spotDot > light.spotCosCutoff ? pow(spotDot, light.spotExponent) : 0.0;
    }
    return gl_FrontMaterial.ambient * light.ambient * attenuation +
           gl_FrontMaterial.diffuse * (diffuse * baseColor * attenuation) +
           gl_FrontMaterial.specular * light.specular * specularPower * attenuation;
}

// Four dithered percentage-closer taps, averaged.
float shadowFactor(sampler2DShadow map, mat4 lightProjection) {
    vec4 s = lightProjection * (gl_ModelViewMatrix * objectTFragPosition);
    s /= s.w;
    vec4 o = vec4(mod(floor(gl_FragCoord.xy), 2.0), 0.0, 0.0);
    float sum = shadow2DProj(map, s + (vec4(-1.5, 1.5, 0.0, 0.0) + o) * 0.0015).r;
    sum += shadow2DProj(map, s + (vec4(0.5, 1.5, 0.0, 0.0) + o) * 0.0015).r;
    sum += shadow2DProj(map, s + (vec4(-1.5, -0.5, 0.0, 0.0) + o) * 0.0015).r;
    sum += shadow2DProj(map, s + (vec4(0.5, -0.5, 0.0, 0.0) + o) * 0.0015).r;
    return 0.25 * sum;
}

void main() {
    vec3 cameraVector = normalize(tbnTCameraPosition);
    float height = texture2D(normalMap, gl_TexCoord[0].st).a;
    vec2 offset = vec2(height, height) * parallaxScale - parallaxScale * 0.5;
    vec2 uv = gl_TexCoord[0].st + cameraVector.xy * offset;
    vec3 norm = texture2D(normalMap, uv).rgb * 2.0 - 1.0;
    vec4 baseColor = texture2D(base, uv);

    vec4 colour = lightContribution(gl_LightSource[0], tbnTLightPosition0, tbnTLightDir0, norm,
                                    cameraVector, baseColor);
    if (QF_SHADOW0 == 1 && shadowEnabled[0] == 1 && gl_LightSource[0].spotCutoff != 180.0)
        colour.rgb *= shadowFactor(ShadowMap0, lightProjTCamera[0]);
    if (QF_LIGHTS > 1) {
        vec4 light = lightContribution(gl_LightSource[1], tbnTLightPosition1, tbnTLightDir1,
                                       norm, cameraVector, baseColor);
        if (QF_SHADOW1 == 1 && shadowEnabled[1] == 1 && gl_LightSource[1].spotCutoff != 180.0)
            light.rgb *= shadowFactor(ShadowMap1, lightProjTCamera[1]);
        colour += light;
    }
    if (QF_LIGHTS > 2) {
        vec4 light = lightContribution(gl_LightSource[2], tbnTLightPosition2, tbnTLightDir2,
                                       norm, cameraVector, baseColor);
        if (QF_SHADOW2 == 1 && shadowEnabled[2] == 1 && gl_LightSource[2].spotCutoff != 180.0)
            light.rgb *= shadowFactor(ShadowMap2, lightProjTCamera[2]);
        colour += light;
    }
    colour += gl_FrontMaterial.emission * baseColor;
    colour += gl_FrontMaterial.ambient * gl_LightModel.ambient;
    if (vertexColorIntensity > 0.0) colour.rgb *= vertexColorIntensity * vertexColor.rgb;

    float fog = clamp((gl_Fog.end - gl_FogFragCoord) * gl_Fog.scale, 0.0, 1.0);
    gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour.rgb, fog),
                        gl_FrontMaterial.diffuse.a * baseColor.a);
}
