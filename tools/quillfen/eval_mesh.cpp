// quillfen eval for the mesh family: a summary (counts, bounds, checksum of the vertex bytes)
// as text or JSON, or the mesh written as a Wavefront OBJ file with --out.

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "atomic_file.h"
#include "eval_printers.h"
#include "mesh/mesh_operator.h"
#include "standard_streams.h"
#include "stream_source.h"

namespace qf::cli {

namespace {

// FNV-1a 64 over the vertex records, byte for byte as the GL draw reads them.
uint64_t vertexChecksum(const Mesh& mesh) {
    return fnv1a64(mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
}

struct Bounds {
    bool empty = true;
    Vec3 lo, hi;
};

// Smallest box holding every position; NaN coordinates are skipped.
Bounds boundsOf(const Mesh& mesh) {
    Bounds b;
    for (const MeshVertex& v : mesh.vertices) {
        const Vec3& p = v.position;
        if (b.empty) {
            b = {false, p, p};
            continue;
        }
        if (p.x < b.lo.x) b.lo.x = p.x;
        if (p.y < b.lo.y) b.lo.y = p.y;
        if (p.z < b.lo.z) b.lo.z = p.z;
        if (p.x > b.hi.x) b.hi.x = p.x;
        if (p.y > b.hi.y) b.hi.y = p.y;
        if (p.z > b.hi.z) b.hi.z = p.z;
    }
    return b;
}

nlohmann::json jsonVec3(const Vec3& v) {
    return {jsonNumber(v.x), jsonNumber(v.y), jsonNumber(v.z)};
}

// printf-style text added to the end of out.
[[gnu::format(printf, 2, 3)]] void appendf(std::string& out, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0) out.append(line, std::min(static_cast<size_t>(n), sizeof line - 1));
}

// The OBJ text: one v, vt and vn line per vertex (the mesh is unindexed, so element i uses
// index i + 1 of all three), then points as p, lines as l, triangles and quads as f.
std::string objText(const Mesh& mesh, const std::string& label) {
    std::string out = "# quillfen eval: " + label + "\n";
    appendf(out, "# %d points, %d lines, %d triangles, %d quads\n", mesh.pointCount, mesh.lineCount,
            mesh.triangleCount, mesh.quadCount);
    for (const MeshVertex& v : mesh.vertices)
        appendf(out, "v %.9g %.9g %.9g\n", v.position.x, v.position.y, v.position.z);
    for (const MeshVertex& v : mesh.vertices) appendf(out, "vt %.9g %.9g\n", v.uv0.x, v.uv0.y);
    for (const MeshVertex& v : mesh.vertices)
        appendf(out, "vn %.9g %.9g %.9g\n", v.normal.x, v.normal.y, v.normal.z);
    int32_t index = 1;
    for (int32_t i = 0; i < mesh.pointCount; ++i) appendf(out, "p %d\n", index++);
    for (int32_t i = 0; i < mesh.lineCount; ++i, index += 2)
        appendf(out, "l %d %d\n", index, index + 1);
    auto face = [&](int32_t corners) {
        out += 'f';
        for (int32_t k = 0; k < corners; ++k, ++index)
            appendf(out, " %d/%d/%d", index, index, index);
        out += '\n';
    };
    for (int32_t i = 0; i < mesh.triangleCount; ++i) face(3);
    for (int32_t i = 0; i < mesh.quadCount; ++i) face(4);
    return out;
}

}  // namespace

bool printMesh(Operator* op, EvalRequest& request) {
    MeshOperator* meshOp = asMesh(op);
    if (!meshOp) return false;
    const EvalOptions& options = request.options;
    if (meshOp->isDirty()) meshOp->process();
    const Mesh& mesh = meshOp->getMesh();
    if (!options.out.empty()) {
        const std::string obj = objText(mesh, request.label);
        writeOutput(options.out, {reinterpret_cast<const uint8_t*>(obj.data()), obj.size()});
    }

    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016" PRIx64, vertexChecksum(mesh));
    const Bounds bounds = boundsOf(mesh);
    nlohmann::json& r = request.result;
    r["points"] = mesh.pointCount;
    r["lines"] = mesh.lineCount;
    r["triangles"] = mesh.triangleCount;
    r["quads"] = mesh.quadCount;
    r["vertices"] = mesh.vertexCount();
    r["bounds"] = bounds.empty
                      ? nlohmann::json(nullptr)
                      : nlohmann::json{{"min", jsonVec3(bounds.lo)}, {"max", jsonVec3(bounds.hi)}};
    r["checksum"] = checksum;  // FNV-1a 64 of the vertex bytes
    if (!options.out.empty()) r["out"] = options.out;

    if (options.json) {
        std::fprintf(request.report, "%s\n", r.dump().c_str());
        return true;
    }
    std::fprintf(request.report, "%s: %d vertices: %d points, %d lines, %d triangles, %d quads\n",
                 request.label.c_str(), mesh.vertexCount(), mesh.pointCount, mesh.lineCount,
                 mesh.triangleCount, mesh.quadCount);
    if (bounds.empty) {
        std::fprintf(request.report, "  bounds: empty\n");
    } else {
        std::fprintf(request.report, "  bounds: (%.9g, %.9g, %.9g) to (%.9g, %.9g, %.9g)\n",
                     bounds.lo.x, bounds.lo.y, bounds.lo.z, bounds.hi.x, bounds.hi.y, bounds.hi.z);
    }
    std::fprintf(request.report, "  checksum (FNV-1a 64 of the vertex bytes): %s\n", checksum);
    if (!options.out.empty())
        std::fprintf(request.report, "  wrote %s\n", outputName(options.out).c_str());
    return true;
}

}  // namespace qf::cli
