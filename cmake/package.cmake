# `make package` (cpack -G DEB in the build folder): the Debian packages of
# what cmake --install puts under /usr, split as Debian splits a library:
#   olgui                  the programs, their manual pages, the guides
#   libolgui-toolbox<N>    the shared library, N its soname's number
#   libolgui-toolbox-dev   headers, static library, CMake package, pkg-config file
#   python3-olgui          the Python module olgui
# packaging/ holds what Debian's policy adds to each: the copyright file,
# the changelog and the lintian overrides (each with its reason).
set(OLGUI_DEB_SOURCE ${PROJECT_SOURCE_DIR}/packaging)
set(OLGUI_DEB_BUILD ${PROJECT_BINARY_DIR}/packaging)
set(OLGUI_LIBRARY_PACKAGE libolgui-toolbox${PROJECT_VERSION_MAJOR})
set(OLGUI_PACKAGES programs olgui library ${OLGUI_LIBRARY_PACKAGE}
                   development libolgui-toolbox-dev)
if(OLGUI_PYTHON)
  list(APPEND OLGUI_PACKAGES python python3-olgui)
endif()

# A release adds its changelog entry first; the entry's signer is the
# packages' maintainer.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${OLGUI_DEB_SOURCE}/changelog)
file(STRINGS ${OLGUI_DEB_SOURCE}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^olgui \\(([^)]*)\\) " OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: the newest entry is not for ${PROJECT_VERSION}: "
                      "${changelog_head}")
endif()
file(STRINGS ${OLGUI_DEB_SOURCE}/changelog changelog_signed REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_signed MATCHES "^ -- ([^<]+<[^>]+>)  ")
  message(FATAL_ERROR "packaging/changelog: no signature line ' -- NAME <ADDRESS>  DATE'")
endif()
set(OLGUI_PACKAGE_MAINTAINER ${CMAKE_MATCH_1})
# Compressed as policy wants it, without a time stamp, so that one
# changelog gives one file.
file(MAKE_DIRECTORY ${OLGUI_DEB_BUILD})
execute_process(COMMAND gzip -9 -n -c ${OLGUI_DEB_SOURCE}/changelog
                OUTPUT_FILE ${OLGUI_DEB_BUILD}/changelog.gz RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip packaging/changelog failed: ${failed}")
endif()

# Each package's copyright file, changelog and lintian overrides; left out
# of `make install`, which is not Debian's.
set(packages ${OLGUI_PACKAGES})
while(packages)
  list(POP_FRONT packages component package)
  install(FILES ${OLGUI_DEB_SOURCE}/copyright ${OLGUI_DEB_BUILD}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  if(EXISTS ${OLGUI_DEB_SOURCE}/lintian/${package})
    install(FILES ${OLGUI_DEB_SOURCE}/lintian/${package}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endwhile()

# The library package: its shlibs file tells dpkg-shlibdeps which package
# a program linked against the soname needs (a later minor version only
# adds, so this version or later), and its trigger runs ldconfig.
file(WRITE ${OLGUI_DEB_BUILD}/shlibs
     "libolgui_toolbox ${PROJECT_VERSION_MAJOR} ${OLGUI_LIBRARY_PACKAGE} (>= ${PROJECT_VERSION})\n")
file(WRITE ${OLGUI_DEB_BUILD}/triggers "activate-noawait ldconfig\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME olgui)
set(CPACK_PACKAGE_VENDOR "olgui developers")
set(CPACK_PACKAGE_CONTACT ${OLGUI_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${OLGUI_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs library development)
if(OLGUI_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# No symbol table in what is shipped: a Release build has no debugging
# information to ship apart.
set(CPACK_STRIP_FILES ON)
# CPack also calls ldconfig from maintainer scripts, which the trigger
# makes redundant; this takes them out again.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_ldconfig_trigger.cmake)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME olgui)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION science)
# The libraries the programs link are found by dpkg-shlibdeps; the
# programs they run are named here: matplotlib for olgui-plot, Open MPI's
# mpirun for olgui-sweep-mpi.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "python3, python3-matplotlib")
if(TARGET olgui-sweep-mpi)
  string(APPEND CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS ", openmpi-bin")
endif()
# Building a model against the toolbox.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SUGGESTS libolgui-toolbox-dev)
string(CONCAT CPACK_DEBIAN_PROGRAMS_DESCRIPTION
  "stationary equilibrium of an overlapping-generations economy\n"
  "olgui computes the stationary equilibrium of an overlapping-generations\n"
  "economy with heterogeneous households from a parameter file and a\n"
  "productivity profile, runs sweeps of scenarios (locally, under MPI or as\n"
  "a Slurm array job), compares two economies with the welfare gain of the\n"
  "reform, and draws the figures of the results (olgui-plot).")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${OLGUI_LIBRARY_PACKAGE})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${OLGUI_DEB_BUILD}/shlibs ${OLGUI_DEB_BUILD}/triggers)
set(OLGUI_TOOLBOX_TEXT
  "The numerical toolbox of olgui for models of one's own: a root finder for\n"
  "one equation in an interval and a damped Newton solver for square systems\n"
  "in a box, the Hodrick-Prescott filter, standard deviations and\n"
  "correlations of several series, and Markov chains (Tauchen's\n"
  "approximation of an AR(1) process, simulated paths). Written to give the\n"
  "same bits on every run.\n")
string(CONCAT CPACK_DEBIAN_LIBRARY_DESCRIPTION
  "numerical routines of olgui (shared library)\n" ${OLGUI_TOOLBOX_TEXT}
  "This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libolgui-toolbox-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The CMake package and the pkg-config file both find LAPACK's.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${OLGUI_LIBRARY_PACKAGE} (= ${PROJECT_VERSION}), liblapack-dev")
string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "numerical routines of olgui (development files)\n" ${OLGUI_TOOLBOX_TEXT}
  "This package holds the headers, the static library, the CMake package\n"
  "olgui_toolbox and the pkg-config file olgui_toolbox.")
# The module is built for one Python 3 version, which its file name says.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-olgui)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
math(EXPR olgui_python_next "${Python_VERSION_MINOR} + 1")
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}~), python3 (<< ${Python_VERSION_MAJOR}.${olgui_python_next}), python3-numpy, python3-pandas")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-matplotlib, python3-tqdm")
string(CONCAT CPACK_DEBIAN_PYTHON_DESCRIPTION
  "overlapping-generations economies from Python (olgui)\n"
  "The Python module olgui: the steady state of an overlapping-generations\n"
  "economy with heterogeneous households, the comparison of two economies,\n"
  "the transition after a reform and the calibration to targets, computed\n"
  "as the program olgui computes them, with the same numbers, and their\n"
  "results as pandas tables and NumPy arrays.")
include(CPack)
