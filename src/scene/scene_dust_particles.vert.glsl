// Dust sprites, vertex stage: sway, wrap into a cube around the camera, a spherical shock
// wave, camera-facing corners, and an atlas cell chosen by variant (row) and by distance from
// the focus plane (column). The fragment stage is fixed-function texturing.
attribute vec2 vertexAdd;  // sprite corner offset, eye space
attribute float row;       // atlas row of the particle's variant

uniform float gridSize;  // edge of the wrap-around cube
uniform vec3 offset;
uniform vec3 waveOffset;
uniform vec3 waveFrequency;
uniform vec3 waveAmplitude;
uniform vec3 waveCenter;
uniform float focusDistance;
uniform float focusRange;
uniform float waveCenterDist;  // radius of the shock front
uniform float waveThickness;
uniform float waveIntensity;
uniform ivec2 textureCells;  // x: rows (variants), y: columns (blur levels)

void main() {
    vec4 camera = gl_ModelViewMatrixInverse[3];
    vec4 pos = gl_Vertex + vec4(offset, 0.0);
    pos += sin(pos + vec4(waveOffset * waveFrequency, 0.0)) * vec4(waveAmplitude, 1.0);

    // Wrapped around the camera, so the field never runs out as it moves.
    pos -= camera;
    pos = mod(pos, gridSize) - gridSize / 2.0;

    vec4 fromCenter = pos + camera;
    fromCenter.w = 0.0;
    fromCenter -= vec4(waveCenter, 0.0);
    float d = length(fromCenter);
    // A shell of no thickness pushes nothing (0 / 0 would take every particle away).
    float phase = waveThickness > 0.0
                      ? clamp(waveCenterDist - d, 0.0, waveThickness) * 2.0 * 3.1415 / waveThickness
                      : 0.0;
    float push = (0.5 - 0.5 * cos(phase)) * waveIntensity;
    // A particle exactly at the centre has no direction to be pushed in.
    if (d > 0.0) pos += (fromCenter / d) * push;

    pos.w = 1.0;
    mat4 rotation = gl_ModelViewMatrix;
    rotation[3] = vec4(0.0, 0.0, 0.0, 1.0);
    pos = rotation * pos;
    pos.xy += vertexAdd;
    gl_Position = gl_ProjectionMatrix * pos;
    gl_FogFragCoord = abs(pos.z);

    float columns = float(textureCells.y);
    float cw = 1.0 / columns;
    float k = floor(clamp(abs(focusDistance - gl_Position.z) / focusRange, 0.0, 1.0 - cw) * columns);
    float u = k * cw + cw / 2.0 + (cw / 2.0) * sign(vertexAdd.x);
    float rh = 1.0 / float(textureCells.x);
    float v = row * rh + rh / 2.0 + (rh / 2.0) * sign(vertexAdd.y);
    gl_TexCoord[0] = vec4(u, v, 0.0, 1.0);
    gl_FrontColor = vec4(1.0);
}
