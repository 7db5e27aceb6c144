/*
 * Expands the shared class list into a compile-time table of render classes and hands it out as a
 * span. A row's class must be declared by one of the headers included here.
 */
#include "core/family_factories.h"
#include "render/bitmap_to_render.h"
#include "render/channel_mixer.h"
#include "render/depth_of_field.h"
#include "render/fx_detect_edges_sobel.h"
#include "render/fx_ps2_blur.h"
#include "render/fx_resize.h"
#include "render/layer_2d.h"
#include "render/render_extract_texture_fifo.h"
#include "render/render_merge.h"
#include "render/render_radial_blur.h"
#include "render/render_target.h"
#include "render/render_texture_fifo.h"
#include "scene/drawing_families.h"
#include "scene/scene_to_render.h"

namespace qf {

namespace {

// QF_CLASS_Render has to be defined before the row list is included, since that is what turns its
// rows into entries.
constexpr FamilyEntry kRenderClasses[] = {
#define QF_CLASS_Render(id, Name) QF_FAMILY_ENTRY(Name)
#include "core/family_rows.h"
};
static_assert(coversFamily(kRenderClasses, Family::Render),
              "the table holds every render class of the class list once, and no other");

}  // namespace

// The span views static storage, so callers may keep it.
std::span<const FamilyEntry> renderClasses() {
    return kRenderClasses;
}

}  // namespace qf
