// Blends the sharp picture with the blurred one by the distance of each pixel from the focus.
uniform sampler2D inputTexture;
uniform sampler2D blurTexture;
uniform sampler2D depthTexture;
// focusDistance, focusRange, near clip plane, far / (far - near)
uniform vec4 params;

void main()
{
    vec2 t = gl_TexCoord[0].st;
    // The channels read as the three bytes of a 24-bit depth; a luminance depth texture gives
    // the same value in all three.
    vec3 depthTexel = texture2D(depthTexture, t).xyz;
    float depth = depthTexel.x * (255.0 / 256.0) + depthTexel.y * (255.0 / 65536.0) +
                  depthTexel.z * (255.0 / 16777216.0);
    // Window depth back to the distance from the eye.
    float sceneZ = (-params.z * params.w) / (depth - params.w);
    float blurFactor = clamp(abs(sceneZ - params.x) / params.y, 0.0, 1.0);
    vec4 sharp = texture2D(inputTexture, t);
    vec4 blurred = texture2D(blurTexture, t);
    gl_FragColor = vec4(mix(sharp, blurred, blurFactor).rgb, 1.0);
}
