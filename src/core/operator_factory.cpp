#include "core/operator_factory.h"

#include "core/family_factories.h"
#include "core/operator.h"
#include "core/operator_schema.h"
#include "core/placeholder_operator.h"

namespace qf {

namespace {
// Scene and render classes draw with GL, which this library may not include; the library that
// builds them registers its creators here.
FamilyCreator gSceneCreator = nullptr;
FamilyCreator gRenderCreator = nullptr;
}  // namespace

void registerGlFamilies(FamilyCreator scene, FamilyCreator render) {
    gSceneCreator = scene;
    gRenderCreator = render;
}

std::unique_ptr<Operator> createFromTable(std::span<const FamilyEntry> table, int32_t typeId) {
    for (const FamilyEntry& entry : table) {
        if (entry.typeId == typeId) return entry.create();
    }
    return nullptr;
}

std::unique_ptr<Operator> createOperator(int32_t typeId) {
    const ClassSchema* schema = findClass(typeId);
    if (!schema) return nullptr;
    std::unique_ptr<Operator> op;
    switch (schema->family) {
        case Family::Scalar:
            op = createScalarOperator(typeId);
            break;
        case Family::Array:
            op = createArrayOperator(typeId);
            break;
        case Family::Bitmap:
            op = createBitmapOperator(typeId);
            break;
        case Family::Mesh:
            op = createMeshOperator(typeId);
            break;
        case Family::Spline:
            op = createSplineOperator(typeId);
            break;
        case Family::Scene:
            if (gSceneCreator) op = gSceneCreator(typeId);
            break;
        case Family::Render:
            if (gRenderCreator) op = gRenderCreator(typeId);
            break;
    }
    if (!op) op = std::make_unique<PlaceholderOperator>(*schema);
    return op;
}

}  // namespace qf
