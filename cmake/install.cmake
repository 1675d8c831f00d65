# What `cmake --install` puts under the prefix: the programs, the manual
# page, the guides and examples, and the toolbox as a library with its
# headers, a CMake package and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The programs. The wait policy library is olgui's own, beside the others.
set(OLGUI_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/olgui)
set_target_properties(olgui PROPERTIES INSTALL_RPATH "$ORIGIN/../${OLGUI_PRIVATE_LIBDIR}")
install(TARGETS olgui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS olgui_wait_policy LIBRARY DESTINATION ${OLGUI_PRIVATE_LIBDIR})
if(TARGET olgui-sweep-mpi)
  install(TARGETS olgui-sweep-mpi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/olgui-plot DESTINATION ${CMAKE_INSTALL_BINDIR})
# olgui-plot's modules, where it looks for them from bin/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tools/olgui_plot
        DESTINATION ${CMAKE_INSTALL_DATADIR}/olgui/python FILES_MATCHING PATTERN "*.py")

# The manual page, from the built program's own option table.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/olgui.1
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:olgui> -DOUT=${PROJECT_BINARY_DIR}/olgui.1
          -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
  DEPENDS olgui ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake VERBATIM)
add_custom_target(olgui_man_page ALL DEPENDS ${PROJECT_BINARY_DIR}/olgui.1)
install(FILES ${PROJECT_BINARY_DIR}/olgui.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The guides keep their places beside the README, whose links reach them.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs ${PROJECT_SOURCE_DIR}/examples
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The toolbox: every header of the folder, and the version header made at
# build time, under include/olgui.
set(OLGUI_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/olgui)
install(TARGETS olgui_toolbox olgui_toolbox_shared EXPORT olgui_toolbox
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/toolbox DESTINATION ${OLGUI_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.hpp")
install(FILES ${OLGUI_GENERATED}/olgui_revision.h DESTINATION ${OLGUI_INCLUDEDIR})

set(OLGUI_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/olgui_toolbox)
install(EXPORT olgui_toolbox NAMESPACE olgui:: FILE olgui_toolboxTargets.cmake
        DESTINATION ${OLGUI_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/olgui_toolboxConfig.cmake.in
  ${PROJECT_BINARY_DIR}/olgui_toolboxConfig.cmake INSTALL_DESTINATION ${OLGUI_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/olgui_toolboxConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/olgui_toolboxConfig.cmake
              ${PROJECT_BINARY_DIR}/olgui_toolboxConfigVersion.cmake
        DESTINATION ${OLGUI_CMAKEDIR})

# The pkg-config file finds the prefix from its own place, so that it
# holds wherever the tree is installed.
file(RELATIVE_PATH OLGUI_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/olgui_toolbox.pc.in
               ${PROJECT_BINARY_DIR}/olgui_toolbox.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/olgui_toolbox.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
