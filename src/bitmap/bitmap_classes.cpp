/*
 * Expands the shared class rows into a constant table and registers it under the bitmap family.
 * The table is checked against the class list at compile time, so a mismatch stops the build.
 */
#include "bitmap/bitmap_classes.h"

#include "bitmap/adjust_level_2d.h"
#include "bitmap/blur.h"
#include "bitmap/canvas.h"
#include "bitmap/canvas_size.h"
#include "bitmap/displace.h"
#include "bitmap/external_bitmap_raw.h"
#include "bitmap/gradient.h"
#include "bitmap/merge.h"
#include "bitmap/normal_map.h"
#include "bitmap/perlin_noise.h"
#include "bitmap/radial.h"
#include "bitmap/rect.h"
#include "bitmap/text.h"
#include "bitmap/transform_2d.h"
#include "core/family_factories.h"
#include "core/operator_factory.h"

namespace qf {

namespace {

// Each row becomes an entry made from its Name; the id is dropped here.
constexpr FamilyEntry kBitmapClasses[] = {
#define QF_CLASS_Bitmap(id, Name) QF_FAMILY_ENTRY(Name)
#include "core/family_rows.h"
};
static_assert(coversFamily(kBitmapClasses, Family::Bitmap),
              "the table holds every bitmap class of the class list once, and no other");

}  // namespace

void registerBitmapFamily() {
    registerFamily(Family::Bitmap, kBitmapClasses);
}

}  // namespace qf
