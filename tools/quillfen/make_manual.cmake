# Writes the manual page of quillfen from its own --help (help2man), with each command's help as a
# section, so the page never falls behind the options, and the sections that --help does not
# hold (exit status, environment, files, keys, examples) from SECTIONS; then the page gzipped
# without a name or a time in it (OUT.gz), as Debian installs it. Run as
#   cmake -DQUILLFEN=<program> -DHELP2MAN=<help2man> -DGZIP=<gzip> -DSECTIONS=<manual.h2m>
#         -DOUT=<quillfen.1> -P make_manual.cmake
cmake_minimum_required(VERSION 3.20)

# The commands, as the tool's own help lists them.
execute_process(COMMAND ${QUILLFEN} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${QUILLFEN} --help failed")
endif()
string(REGEX REPLACE ".*\nSubcommands:\n" "" listed "${help}")
string(REGEX MATCHALL "(^|\n)  [a-z]+ " names "${listed}")
set(commands)
foreach(name ${names})
  string(STRIP "${name}" name)
  list(APPEND commands ${name})
endforeach()
if(NOT commands)
  message(FATAL_ERROR "no commands in the help of ${QUILLFEN}")
endif()
set(include "[COMMANDS]\n")
foreach(command ${commands})
  execute_process(COMMAND ${QUILLFEN} ${command} --help OUTPUT_VARIABLE help
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${QUILLFEN} ${command} --help failed")
  endif()
  # troff reads lines that open with a dot or a quote as requests, and backslashes as escapes.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND include ".SS ${command}\n.nf\n${help}.fi\n")
endforeach()
file(READ ${SECTIONS} sections)
file(WRITE ${OUT}.h2m "${include}\n${sections}")

execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section 1
          --name "play, render, inspect and author procedural demo shows"
          --include ${OUT}.h2m --output ${OUT}.tmp ${QUILLFEN}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed")
endif()
file(RENAME ${OUT}.tmp ${OUT})
file(REMOVE ${OUT}.h2m)
execute_process(COMMAND ${GZIP} -9nc ${OUT} OUTPUT_FILE ${OUT}.gz.tmp RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed")
endif()
file(RENAME ${OUT}.gz.tmp ${OUT}.gz)
