#include "render/drawing_families.h"
#include "scene/camera.h"
#include "scene/draw_style.h"
#include "scene/fog.h"
#include "scene/material.h"
#include "scene/mesh_to_scene.h"
#include "scene/point_light.h"
#include "scene/scene_add.h"
#include "scene/scene_dust_particles.h"
#include "scene/scene_multiply.h"
#include "scene/scene_normal_mapper.h"
#include "scene/scene_transform.h"
#include "scene/scene_transform_uv.h"
#include "scene/scene_wire_deform.h"
#include "scene/set_texture.h"
#include "scene/spot_light.h"
#include "scene/z_buffer.h"

namespace qf {

std::unique_ptr<Operator> createSceneOperator(int32_t typeId) {
    switch (typeId) {
        case 29:
            return std::make_unique<Camera>();
        case 30:
            return std::make_unique<SceneAdd>();
        case 31:
            return std::make_unique<SceneTransformUV>();
        case 32:
            return std::make_unique<Fog>();
        case 33:
            return std::make_unique<Material>();
        case 34:
            return std::make_unique<SetTexture>();
        case 35:
            return std::make_unique<SceneWireDeform>();
        case 36:
            return std::make_unique<SceneTransform>();
        case 37:
            return std::make_unique<MeshToScene>();
        case 41:
            return std::make_unique<SceneMultiply>();
        case 42:
            return std::make_unique<DrawStyle>();
        case 43:
            return std::make_unique<PointLight>();
        case 44:
            return std::make_unique<ZBuffer>();
        case 45:
            return std::make_unique<SceneDustParticles>();
        case 68:
            return std::make_unique<SceneNormalMapper>();
        case 81:
            return std::make_unique<SpotLight>();
        default:
            return nullptr;
    }
}

}  // namespace qf
