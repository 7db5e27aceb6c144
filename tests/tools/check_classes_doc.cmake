# Fails when docs/classes.md is not what `quillfen classes --markdown` prints now: the class
# table changed and the checked-in reference was not made again.
#   cmake -DQUILLFEN=path/to/quillfen -DDOC=docs/classes.md -P check_classes_doc.cmake
execute_process(COMMAND ${QUILLFEN} classes --markdown OUTPUT_VARIABLE made RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quillfen classes --markdown failed (${status})")
endif()
file(READ ${DOC} checked_in)
if(NOT made STREQUAL checked_in)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/classes.md.new "${made}")
  message(FATAL_ERROR
    "${DOC} is out of date with the class table; make it again from the source folder:\n"
    "  ${QUILLFEN} classes --markdown > docs/classes.md\n"
    "(what it prints now is in ${CMAKE_CURRENT_BINARY_DIR}/classes.md.new)")
endif()
