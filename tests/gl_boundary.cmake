# Fails when code outside the drawing side touches GL. The CPU families, the show compiler and
# their tests must build and run without a display; everything that draws calls GL through the
# entry-point table from render, scene, platform and playback. Run as
#   cmake -DQF_ROOT=<source root> -P gl_boundary.cmake

cmake_minimum_required(VERSION 3.20)

# Folders that must stay free of GL, windows and the drawing families.
set(cpu_side
  src/core src/base src/scalar src/array src/bitmap src/mesh src/spline src/content
  tools/authoring tools/soundtrack
  tests/core tests/base tests/scalar tests/array tests/bitmap tests/mesh tests/spline
  tests/fuzz)
# Folders where GL belongs (the editor draws its panels and previews), and the tool's commands
# that draw and read pictures back.
set(gl_side src/render src/scene src/platform src/playback tools/editor)
set(gl_tool_files
  tools/quillfen/gl_errors.h tools/quillfen/eval_command.cpp tools/quillfen/eval_render.cpp
  tools/quillfen/render_command.cpp tools/quillfen/bench_command.cpp)

set(gl_include "#include [<\"](GL/|EGL/|SDL|platform/|render/|scene/)")
set(gl_call "(^|[^A-Za-z0-9_.>])gl\\.[A-Z][A-Za-z0-9]*\\(")

set(offences "")
foreach(folder ${cpu_side})
  file(GLOB_RECURSE files "${QF_ROOT}/${folder}/*.h" "${QF_ROOT}/${folder}/*.cpp")
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "${gl_include}|${gl_call}")
    foreach(line ${lines})
      file(RELATIVE_PATH name "${QF_ROOT}" "${file}")
      string(APPEND offences "  ${name}: ${line}\n")
    endforeach()
  endforeach()
endforeach()

# Elsewhere in src/ and tools/, GL calls only where drawing lives.
file(GLOB_RECURSE files "${QF_ROOT}/src/*.h" "${QF_ROOT}/src/*.cpp" "${QF_ROOT}/tools/*.h"
  "${QF_ROOT}/tools/*.cpp")
foreach(file ${files})
  file(RELATIVE_PATH name "${QF_ROOT}" "${file}")
  set(allowed FALSE)
  foreach(folder ${gl_side} ${cpu_side})  # the CPU side was checked above
    if(name MATCHES "^${folder}/")
      set(allowed TRUE)
    endif()
  endforeach()
  if(name IN_LIST gl_tool_files)
    set(allowed TRUE)
  endif()
  if(NOT allowed)
    file(STRINGS "${file}" lines REGEX "${gl_call}")
    foreach(line ${lines})
      string(APPEND offences "  ${name}: ${line}\n")
    endforeach()
  endif()
endforeach()

if(offences)
  message(FATAL_ERROR "GL outside the drawing side:\n${offences}")
endif()
