# `make package` (cpack -G DEB in the build folder): olgui_VERSION_ARCH.deb
# with what cmake --install puts under /usr. The libraries the programs
# link are found by dpkg-shlibdeps; the programs they run are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME olgui)
set(CPACK_PACKAGE_VENDOR "olgui developers")
set(CPACK_PACKAGE_CONTACT "olgui developers <olgui@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "stationary equilibrium of an overlapping-generations economy")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "olgui computes the stationary equilibrium of an overlapping-generations economy\n"
    "with heterogeneous households, runs sweeps of scenarios (locally, under MPI or\n"
    "Slurm) and draws the figures of the results. Its numerical toolbox comes as a\n"
    "library of its own, with headers, a CMake package and a pkg-config file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Open MPI's mpirun for olgui-sweep-mpi, matplotlib for olgui-plot.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "openmpi-bin, python3, python3-matplotlib")
# Building a model against the toolbox needs LAPACK's development files.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "liblapack-dev")
include(CPack)
