/*
 * Turns the scene rows of the shared class list into a constant table, checked while compiling,
 * and returns a view of it. Adding a scene class means adding its header here as well as its row.
 */
#include "core/family_factories.h"
#include "scene/camera.h"
#include "scene/draw_style.h"
#include "scene/drawing_families.h"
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

namespace {

// The row list is included inside the initialiser, so each scene row expands to one array element.
constexpr FamilyEntry kSceneClasses[] = {
#define QF_CLASS_Scene(id, Name) QF_FAMILY_ENTRY(Name)
#include "core/family_rows.h"
};
static_assert(coversFamily(kSceneClasses, Family::Scene),
              "the table holds every scene class of the class list once, and no other");

}  // namespace

// Nothing is copied or allocated; the view stays valid for the whole run.
std::span<const FamilyEntry> sceneClasses() {
    return kSceneClasses;
}

}  // namespace qf
