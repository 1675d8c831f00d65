# Run by cpack after the packages are built (CPACK_POST_BUILD_SCRIPTS):
# CPack's DEB generator writes a postinst and a postrm that call ldconfig
# into every package with a library under /usr/lib. A package that
# declares the ldconfig trigger has it run by dpkg instead, so the two
# scripts are taken out of it: unpacked with dpkg-deb, built again.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND dpkg-deb --info ${deb} triggers OUTPUT_VARIABLE triggers
                  ERROR_QUIET)
  if(NOT triggers MATCHES "activate-noawait ldconfig")
    continue()
  endif()
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  # umask 022: the tree keeps the modes the package gives its files.
  execute_process(COMMAND sh -c "umask 022 && dpkg-deb --raw-extract \"$0\" \"$1\"" ${deb} ${tree}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb --raw-extract ${deb} failed")
  endif()
  foreach(script postinst postrm)
    if(EXISTS ${tree}/DEBIAN/${script})
      file(READ ${tree}/DEBIAN/${script} text)
      string(REGEX REPLACE "[^\n]*ldconfig[^\n]*\n" "" rest "${text}")
      if(NOT rest MATCHES "^#!/bin/sh\n+set -e\n+if \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n+fi\n*$")
        message(FATAL_ERROR "${deb}: ${script} does more than call ldconfig:\n${text}")
      endif()
      file(REMOVE ${tree}/DEBIAN/${script})
    endif()
  endforeach()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build ${tree} ${deb}
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb --build ${tree} failed")
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
