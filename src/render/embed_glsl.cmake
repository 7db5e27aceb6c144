# GLSL sources embedded as C++ strings at build time.
#
# Included, this file defines qf_embed_glsl(); run with `cmake -P`, it is the generator that
# function's build step calls.
#
# The .glsl file convention
#   - A file is named <name>.frag.glsl or <name>.vert.glsl; the middle suffix is its stage.
#   - It becomes qf::shaders::<name>_frag (or _vert): a std::span<const char* const> of source
#     strings, which ShaderProgram::build takes as it is.
#   - A file without separator lines is one string, line breaks and comments included.
#   - A file with lines that read exactly `//--` is an array source: the separator lines split it
#     into pieces and belong to none. A piece keeps the line breaks between its own lines but not
#     its last one, so GL joins the pieces with nothing in between, as a source given as an array
#     of strings is meant to be joined. An empty last piece is dropped.
#   - Because of that join, an array piece holds no `//` comment (it would swallow the pieces
#     after it) and no `#` except as a piece of one directive line (`#version 120`), which keeps
#     its line break. The generator refuses anything else.
#   - Every file of a list is also listed, with its file name, in qf::shaders::<LIST>, so a test
#     can compile each of them the way GL receives it.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(QF_EMBED_GLSL_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

  # qf_embed_glsl(<target> HEADER <include path> LIST <name> FILES <file.glsl>...)
  # Generates the header <include path> (e.g. scene/scene_shaders.h) in the build tree, makes it
  # part of <target> and puts its root on <target>'s public include path.
  function(qf_embed_glsl target)
    cmake_parse_arguments(ARG "" "HEADER;LIST" "FILES" ${ARGN})
    set(root ${CMAKE_CURRENT_BINARY_DIR}/generated)
    set(header ${root}/${ARG_HEADER})
    # The list travels as one argument; '|' never appears in a path we use.
    string(REPLACE ";" "|" files "${ARG_FILES}")
    add_custom_command(
      OUTPUT ${header}
      COMMAND ${CMAKE_COMMAND} -DOUTPUT=${header} -DLIST=${ARG_LIST} -DFILES=${files}
              -P ${QF_EMBED_GLSL_SCRIPT}
      DEPENDS ${ARG_FILES} ${QF_EMBED_GLSL_SCRIPT}
      COMMENT "Embedding GLSL into ${ARG_HEADER}"
      VERBATIM)
    target_sources(${target} PRIVATE ${header})
    target_include_directories(${target} PUBLIC ${root})
  endfunction()
  return()
endif()

# ---- generator mode: -DOUTPUT=<header> -DLIST=<name> -DFILES=<a.glsl|b.glsl|...> ----

# Raw string delimiter; a source holding it could not be embedded.
set(delim "qfglsl")

function(fail file message)
  message(FATAL_ERROR "${file}: ${message}")
endfunction()

# Sets out_var to `piece` as one C++ raw string literal line.
function(literal out_var piece)
  string(FIND "${piece}" ")${delim}\"" clash)
  if(NOT clash EQUAL -1)
    fail("${file}" "holds the embedding delimiter )${delim}\"")
  endif()
  set(${out_var} "    R\"${delim}(${piece})${delim}\",\n" PARENT_SCOPE)
endfunction()

# Checks an array piece and sets out_var to its literal; a directive piece keeps its line break.
function(array_literal out_var piece)
  string(FIND "${piece}" "//" line_comment)
  if(NOT line_comment EQUAL -1)
    fail("${file}" "an array piece holds a // comment, which would swallow the pieces after it")
  endif()
  string(FIND "${piece}" "#" hash)
  if(hash EQUAL 0)
    string(FIND "${piece}" "\n" newline)
    if(NOT newline EQUAL -1)
      fail("${file}" "a directive piece must be one line of its own")
    endif()
    string(APPEND piece "\n")
  elseif(NOT hash EQUAL -1)
    fail("${file}" "an array piece holds a # that is not a directive piece of its own")
  endif()
  literal(result "${piece}")
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" files "${FILES}")
set(body "")
set(table "")
set(spans "")
foreach(file IN LISTS files)
  get_filename_component(file_name "${file}" NAME)
  if(NOT file_name MATCHES "^([A-Za-z][A-Za-z0-9_]*)\\.(frag|vert)\\.glsl$")
    fail("${file}" "is not named <name>.frag.glsl or <name>.vert.glsl")
  endif()
  set(identifier "${CMAKE_MATCH_1}_${CMAKE_MATCH_2}")

  file(READ "${file}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  # Every line, the first included, is preceded by "\n" and the text ends with one.
  if(NOT text MATCHES "\n$")
    string(APPEND text "\n")
  endif()
  set(rest "\n${text}")
  set(pieces_cpp "")
  string(FIND "${rest}" "\n//--\n" separator)
  if(separator EQUAL -1)
    literal(piece_cpp "${text}")
    string(APPEND pieces_cpp "${piece_cpp}")
  else()
    while(NOT separator EQUAL -1)
      # The piece runs from after the leading "\n" to the "\n" before the separator line.
      set(piece "")
      if(separator GREATER 0)
        math(EXPR length "${separator} - 1")
        string(SUBSTRING "${rest}" 1 ${length} piece)
      endif()
      array_literal(piece_cpp "${piece}")
      string(APPEND pieces_cpp "${piece_cpp}")
      # What follows starts with the separator line's own "\n": the same shape as before.
      math(EXPR next "${separator} + 5")
      string(SUBSTRING "${rest}" ${next} -1 rest)
      string(FIND "${rest}" "\n//--\n" separator)
    endwhile()
    string(LENGTH "${rest}" length)
    if(length GREATER 2)
      math(EXPR length "${length} - 2")
      string(SUBSTRING "${rest}" 1 ${length} piece)
      array_literal(piece_cpp "${piece}")
      string(APPEND pieces_cpp "${piece_cpp}")
    endif()
  endif()

  string(APPEND body
    "// ${file_name}\n"
    "inline constexpr const char* const ${identifier}[] = {\n${pieces_cpp}};\n")
  string(APPEND table "    {\"${file_name}\", ${identifier}},\n")
  string(APPEND spans
    "inline constexpr std::span<const char* const> ${identifier}{detail::${identifier}};\n")
endforeach()

set(out "// Generated by src/render/embed_glsl.cmake from .glsl files; do not edit.\n")
string(APPEND out
  "#pragma once\n\n"
  "#include <span>\n\n"
  "#include \"render/embedded_shader.h\"\n\n"
  "namespace qf::shaders {\n\n"
  "namespace detail {\n${body}")
if(table)
  string(APPEND out "inline constexpr EmbeddedShader ${LIST}[] = {\n${table}};\n")
endif()
string(APPEND out "}  // namespace detail\n\n${spans}")
if(table)
  string(APPEND out "inline constexpr std::span<const EmbeddedShader> ${LIST}{detail::${LIST}};\n")
else()
  string(APPEND out "inline constexpr std::span<const EmbeddedShader> ${LIST}{};\n")
endif()
string(APPEND out "\n}  // namespace qf::shaders\n")

# Rewritten only on change, so an unchanged source recompiles nothing.
file(WRITE "${OUTPUT}.tmp" "${out}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
