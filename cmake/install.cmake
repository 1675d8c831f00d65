# What `cmake --install` puts under the prefix: the programs, the manual
# pages, the guides and examples, the toolbox as a library with its
# headers, a CMake package and a pkg-config file, and the Python package.
# Each file belongs to one of four components, which cmake/package.cmake
# makes the Debian packages olgui (programs), libolgui-toolbox<soname>
# (library), libolgui-toolbox-dev (development) and python3-olgui (python).

# Libraries in the multiarch folder (lib/x86_64-linux-gnu) wherever the
# compiler names one, as Debian lays out /usr, so that `make install` and
# the packages lay out one tree; /usr/local/lib/<multiarch> is on the
# loader's path there too. -DCMAKE_INSTALL_LIBDIR=... on the first
# configure chooses another; a build folder configured before this rule
# holds GNUInstallDirs' "lib" and moves to the multiarch folder once.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT OLGUI_MULTIARCH_CHOSEN)
  get_property(libdir_help CACHE CMAKE_INSTALL_LIBDIR PROPERTY HELPSTRING)
  if(NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR} OR libdir_help STREQUAL "Object code libraries (lib)")
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}
        CACHE PATH "Object code libraries (lib/${CMAKE_LIBRARY_ARCHITECTURE})" FORCE)
  endif()
endif()
set(OLGUI_MULTIARCH_CHOSEN ON CACHE INTERNAL "")
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The programs. The wait policy library is olgui's own, beside the others.
set(OLGUI_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/olgui)
set_target_properties(olgui PROPERTIES INSTALL_RPATH "$ORIGIN/../${OLGUI_PRIVATE_LIBDIR}")
install(TARGETS olgui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(TARGETS olgui_wait_policy LIBRARY DESTINATION ${OLGUI_PRIVATE_LIBDIR} COMPONENT programs)
set(OLGUI_PROGRAMS olgui olgui-plot)
if(TARGET olgui-sweep-mpi)
  install(TARGETS olgui-sweep-mpi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  list(APPEND OLGUI_PROGRAMS olgui-sweep-mpi)
endif()
# olgui-plot runs on the Python the build was configured with, named in
# its first line; build/olgui-plot runs the source tree's on it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/olgui-plot)
file(READ ${PROJECT_SOURCE_DIR}/tools/olgui-plot olgui_plot_text)
string(REGEX REPLACE "^#![^\n]*" "#!${Python_EXECUTABLE}" olgui_plot_text "${olgui_plot_text}")
file(WRITE ${PROJECT_BINARY_DIR}/installed/olgui-plot "${olgui_plot_text}")
file(WRITE ${PROJECT_BINARY_DIR}/olgui-plot
     "#!/bin/sh\nexec '${Python_EXECUTABLE}' '${PROJECT_SOURCE_DIR}/tools/olgui-plot' \"$@\"\n")
file(CHMOD ${PROJECT_BINARY_DIR}/olgui-plot PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(PROGRAMS ${PROJECT_BINARY_DIR}/installed/olgui-plot DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT programs)
# olgui-plot's modules, where it looks for them from bin/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tools/olgui_plot
        DESTINATION ${CMAKE_INSTALL_DATADIR}/olgui/python COMPONENT programs
        FILES_MATCHING PATTERN "*.py")

# A manual page for every program, from the program's own option table,
# compressed as man expects it.
foreach(program IN LISTS OLGUI_PROGRAMS)
  if(TARGET ${program})
    set(command $<TARGET_FILE:${program}>)
    set(built ${program})
  else()
    set(command ${PROJECT_SOURCE_DIR}/tools/${program})
    file(GLOB built ${command} ${PROJECT_SOURCE_DIR}/tools/olgui_plot/*.py)
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=${command} -DOUT=${page}
            -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS ${built} ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake VERBATIM)
  list(APPEND OLGUI_MAN_PAGES ${page}.gz)
endforeach()
add_custom_target(olgui_man_pages ALL DEPENDS ${OLGUI_MAN_PAGES})
install(FILES ${OLGUI_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)

# The guides keep their places beside the README, whose links reach them.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT programs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs ${PROJECT_SOURCE_DIR}/examples
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)

# The toolbox: the shared library alone in the library component, its
# link name, the static library and every header of the folder (the
# version header made at build time too, under include/olgui) in the
# development component.
set(OLGUI_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/olgui)
install(TARGETS olgui_toolbox_shared EXPORT olgui_toolbox
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development)
install(TARGETS olgui_toolbox EXPORT olgui_toolbox
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/toolbox DESTINATION ${OLGUI_INCLUDEDIR}
        COMPONENT development FILES_MATCHING PATTERN "*.hpp")
install(FILES ${OLGUI_GENERATED}/olgui_revision.h DESTINATION ${OLGUI_INCLUDEDIR}
        COMPONENT development)

# Within one major version (the soname) a later minor version only adds:
# a model built against 0.1 builds against 0.2 (docs/toolbox.md).
set(OLGUI_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/olgui_toolbox)
install(EXPORT olgui_toolbox NAMESPACE olgui:: FILE olgui_toolboxTargets.cmake
        DESTINATION ${OLGUI_CMAKEDIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/olgui_toolboxConfig.cmake.in
  ${PROJECT_BINARY_DIR}/olgui_toolboxConfig.cmake INSTALL_DESTINATION ${OLGUI_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/olgui_toolboxConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/olgui_toolboxConfig.cmake
              ${PROJECT_BINARY_DIR}/olgui_toolboxConfigVersion.cmake
        DESTINATION ${OLGUI_CMAKEDIR} COMPONENT development)

# The pkg-config file finds the prefix from its own place, so that it
# holds wherever the tree is installed.
file(RELATIVE_PATH OLGUI_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
list(JOIN OLGUI_EXACT_FLAGS " " OLGUI_EXACT_FLAGS_TEXT)
configure_file(${PROJECT_SOURCE_DIR}/cmake/olgui_toolbox.pc.in
               ${PROJECT_BINARY_DIR}/olgui_toolbox.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/olgui_toolbox.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# The Python package, where Debian keeps the packages of its Python 3
# (lib/python3/dist-packages under the prefix): the compiled part is named
# for the Python it was built for, as Debian's layout needs.
if(OLGUI_PYTHON)
  set(OLGUI_PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE PATH
      "Where the Python package olgui is installed, under the prefix")
  install(TARGETS olgui_python LIBRARY DESTINATION ${OLGUI_PYTHON_INSTALL_DIR}/olgui
          COMPONENT python)
  install(FILES ${OLGUI_PYTHON_FILES} DESTINATION ${OLGUI_PYTHON_INSTALL_DIR}/olgui
          COMPONENT python)
endif()
