// The rows of core/class_list.h for one family: define QF_CLASS_<Family>(id, Name) for the
// family wanted (QF_CLASS_Scalar, QF_CLASS_Bitmap, ...) before including; the rows of the other
// families expand to nothing. No include guard; every QF_CLASS_ macro is undefined at the end.

#ifndef QF_CLASS_Scalar
#define QF_CLASS_Scalar(id, Name)
#endif
#ifndef QF_CLASS_Array
#define QF_CLASS_Array(id, Name)
#endif
#ifndef QF_CLASS_Bitmap
#define QF_CLASS_Bitmap(id, Name)
#endif
#ifndef QF_CLASS_Mesh
#define QF_CLASS_Mesh(id, Name)
#endif
#ifndef QF_CLASS_Scene
#define QF_CLASS_Scene(id, Name)
#endif
#ifndef QF_CLASS_Render
#define QF_CLASS_Render(id, Name)
#endif
#ifndef QF_CLASS_Spline
#define QF_CLASS_Spline(id, Name)
#endif

#define QF_CLASS(id, Name, InFamily) QF_CLASS_##InFamily(id, Name)
#include "core/class_list.h"

#undef QF_CLASS_Scalar
#undef QF_CLASS_Array
#undef QF_CLASS_Bitmap
#undef QF_CLASS_Mesh
#undef QF_CLASS_Scene
#undef QF_CLASS_Render
#undef QF_CLASS_Spline
