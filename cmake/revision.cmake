# Writes OUT, a header defining OLGUI_VERSION as VERSION and OLGUI_REVISION
# as REVISION when given, else `git describe` of the checkout SOURCE_DIR,
# with a hash of the changes when the tree differs from it, so that two
# different edited trees never share a revision; "unknown" outside a
# checkout. OUT is rewritten only when that
# changes, so an unchanged tree rebuilds nothing.
if(NOT REVISION)
  set(REVISION unknown)
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} describe --always --dirty
                    OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND described)
      set(REVISION ${described})
      if(described MATCHES "-dirty$")
        execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} diff HEAD
                        OUTPUT_VARIABLE changes ERROR_QUIET)
        string(SHA1 changes_hash "${changes}")
        string(SUBSTRING ${changes_hash} 0 8 changes_hash)
        string(APPEND REVISION "-${changes_hash}")
      endif()
    endif()
  endif()
endif()
string(CONCAT content "#ifndef OLGUI_VERSION\n#define OLGUI_VERSION \"${VERSION}\"\n#endif\n"
       "#define OLGUI_REVISION \"${REVISION}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUT} "${content}")
endif()
