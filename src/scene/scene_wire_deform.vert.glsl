// Spline deform, vertex stage: each vertex is rebuilt around a point of the path spline read
// from a float data texture (4 columns: point, unit tangent, profile point, unused; one row per
// sample), with a twist and a scale that vary along the path, and lit per vertex by an
// emulation of fixed-function lights 0 and 1.
uniform sampler2D splineDataTexture2;
uniform mat4 mapAxisTObject;  // object space to axis space, whose y runs along the path
uniform vec3 upAxis;
uniform float uStart;
uniform float uLength;
uniform int resolution;  // rows of the data texture
uniform vec2 splineValueRange;
uniform float scale;
uniform float deltaScale;
uniform float rotation;       // radians
uniform float deltaRotation;  // radians per unit of spline parameter
uniform float deltaOrigin;
uniform mat4 matCameraTObject;
uniform mat4 matObjectTCamera;

varying vec4 Ambient;
varying vec4 Diffuse;
varying vec4 Specular;

// Column x of the data at t (0..1 over the rows), interpolated linearly between rows. Rows are
// read at their centres: at a row's lower edge rounding could pick the row below.
vec3 Y(float x, float t) {
    float rows = float(resolution);
    float pixelHeight = 1.0 / rows;
    float f = fract(t * rows);
    float row = t - f / rows;
    vec3 a = texture2DLod(splineDataTexture2, vec2(x, row + 0.5 * pixelHeight), 0.0).xyz;
    vec3 b = texture2DLod(splineDataTexture2, vec2(x, row + 1.5 * pixelHeight), 0.0).xyz;
    return mix(a, b, f);
}

vec3 unit(vec3 v) {
    float l = length(v);
    return l > 0.0 ? v / l : v;
}

// v turned by angle about axis, counter-clockwise seen from the axis tip. The part along the
// axis is measured with the unnormalised axis, as the CPU rotation does.
vec3 rotate(vec3 v, vec3 axis, float angle) {
    vec3 p = unit(axis) * dot(v, axis);
    vec3 r1 = v - p;
    float l = length(r1);
    if (0.001 > l) return v;
    vec3 r2 = unit(cross(axis, r1));
    return p + (r1 / l) * (l * cos(angle)) + r2 * (l * sin(angle));
}

void pointLight(gl_LightSourceParameters light, vec3 normal, vec3 eye, vec3 eyePosition) {
    vec3 toLight = light.position.xyz - eyePosition;
    float d = length(toLight);
    toLight = normalize(toLight);
    float attenuation = 1.0 / (light.constantAttenuation + light.linearAttenuation * d +
                               light.quadraticAttenuation * d * d);
    vec3 halfVector = normalize(toLight + eye);
    float nDotVP = max(0.0, dot(normal, toLight));
    float nDotHV = max(0.0, dot(normal, halfVector));
    float pf = nDotVP == 0.0 ? 0.0 : pow(nDotHV, gl_FrontMaterial.shininess);
    Ambient += light.ambient * attenuation;
    Diffuse += light.diffuse * nDotVP * attenuation;
    Specular += light.specular * pf * attenuation;
}

void main() {
    mat4 toAxis = mapAxisTObject * (matObjectTCamera * gl_ModelViewMatrix);
    vec4 mp = toAxis * gl_Vertex;
    vec4 mn = toAxis * vec4(gl_Normal, 0.0);

    float a = mp.y * uLength;
    float t = uStart + a;
    float s = scale + (a - deltaOrigin) * deltaScale;
    float r = rotation + (a - deltaOrigin) * deltaRotation;

    // The mesh does not extend the path: past its ends a vertex stays on the last half row.
    float pixelHeight = 1.0 / float(resolution);
    t = (t - splineValueRange.x) / (splineValueRange.y - splineValueRange.x);
    t = clamp(t, pixelHeight / 2.0, 1.0 - pixelHeight / 2.0);

    vec3 f1 = unit(Y(0.375, t));
    vec3 f2 = upAxis;
    vec3 f0 = unit(cross(f1, f2));
    f2 = cross(f0, f1);
    vec2 profile = Y(0.625, t).xy;
    f0 = (s + profile.x) * rotate(f0, f1, r);
    f2 = (s + profile.y) * rotate(f2, f1, r);
    mat4 frame = mat4(vec4(f0, 0.0), vec4(f1, 0.0), vec4(f2, 0.0), vec4(Y(0.125, t), 1.0));

    mp.y = 0.0;
    vec4 ec = matCameraTObject * (frame * mp);
    gl_FogFragCoord = abs(ec.z);
    gl_Position = gl_ProjectionMatrix * ec;
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_TextureMatrix[1] * gl_MultiTexCoord1;

    frame[3].w = 0.0;
    vec4 n = frame * mn;
    vec3 normal = (matCameraTObject * vec4(n.xyz, 0.0)).xyz;  // not normalised
    vec3 eyePosition = ec.xyz / ec.w;
    Ambient = vec4(0.0);
    Diffuse = vec4(0.0);
    Specular = vec4(0.0);
    vec3 eye = -normalize(eyePosition);
    pointLight(gl_LightSource[0], normal, eye, eyePosition);
    pointLight(gl_LightSource[1], normal, eye, eyePosition);
}
