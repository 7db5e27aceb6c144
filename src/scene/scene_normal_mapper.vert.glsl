// Tangent-space lighting, vertex stage: light, spot and eye vectors into tangent space.
attribute vec3 tangent;
attribute vec3 binormal;

uniform vec3 scale;  // product of the enclosing SceneTransform scales
uniform int numLights;

varying vec3 tbnTLightPosition0;
varying vec3 tbnTLightDir0;
varying vec3 tbnTLightPosition1;
varying vec3 tbnTLightDir1;
varying vec3 tbnTLightPosition2;
varying vec3 tbnTLightDir2;
varying vec3 tbnTCameraPosition;
varying vec4 objectTFragPosition;
varying vec4 vertexColor;

// The tangent frame, orthonormal about the vertex normal. Tangents come per face while the
// normal may be smoothed: left as they are, a light's tangent-space length changes from face
// to face and every face's edge shows as a step in the shading.
vec3 frameTangent;
vec3 frameBinormal;

// A vector of no length (a face without a UV gradient) stays zero.
vec3 unitOrZero(vec3 v) {
    float len = length(v);
    return len > 1e-6 ? v / len : vec3(0.0);
}

void makeFrame() {
    frameTangent = unitOrZero(tangent - gl_Normal * dot(gl_Normal, tangent));
    vec3 b = binormal - gl_Normal * dot(gl_Normal, binormal);
    frameBinormal = unitOrZero(b - frameTangent * dot(frameTangent, b));
}

// Rows tangent, binormal, normal.
vec3 toTangentSpace(vec3 v) {
    return vec3(dot(frameTangent, v), dot(frameBinormal, v), dot(gl_Normal, v));
}

// The light's position relative to the vertex, in object space.
vec3 lightOffset(vec4 eyePosition) {
    return ((gl_ModelViewMatrixInverse * eyePosition) - gl_Vertex).xyz;
}

void main() {
    makeFrame();
    gl_Position = ftransform();
    gl_FogFragCoord = abs((gl_ModelViewMatrix * gl_Vertex).z / gl_Vertex.w);
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;

    mat3 eyeToObject = mat3(gl_ModelViewMatrixInverse[0].xyz, gl_ModelViewMatrixInverse[1].xyz,
                            gl_ModelViewMatrixInverse[2].xyz);

    // Only light 0 follows the object's scale.
    tbnTLightPosition0 = toTangentSpace(scale * lightOffset(gl_LightSource[0].position));
    tbnTLightDir0 = toTangentSpace(eyeToObject * gl_LightSource[0].spotDirection);
    tbnTLightPosition1 = vec3(0.0);
    tbnTLightDir1 = vec3(0.0);
    tbnTLightPosition2 = vec3(0.0);
    tbnTLightDir2 = vec3(0.0);
    if (numLights > 1) {
        tbnTLightPosition1 = toTangentSpace(lightOffset(gl_LightSource[1].position));
        tbnTLightDir1 = toTangentSpace(eyeToObject * gl_LightSource[1].spotDirection);
    }
    if (numLights > 2) {
        tbnTLightPosition2 = toTangentSpace(lightOffset(gl_LightSource[2].position));
        tbnTLightDir2 = toTangentSpace(eyeToObject * gl_LightSource[2].spotDirection);
    }

    tbnTCameraPosition = toTangentSpace(gl_ModelViewMatrixInverse[3].xyz - gl_Vertex.xyz);
    vertexColor = gl_Color;
    objectTFragPosition = gl_Vertex;
}
