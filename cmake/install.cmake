include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Ombix)
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS ombix EXPORT OmbixTargets)
install(DIRECTORY src/ombix TYPE INCLUDE FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp" PATTERN capi EXCLUDE)

install(EXPORT OmbixTargets NAMESPACE Ombix:: DESTINATION ${package_dir})
write_basic_package_version_file(OmbixConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/OmbixConfig.cmake ${PROJECT_BINARY_DIR}/OmbixConfigVersion.cmake DESTINATION ${package_dir})

# The .pc file finds everything from its own place, so `cmake --install --prefix` needs no new configure.
file(RELATIVE_PATH pc_to_include ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/ombix.pc.in ombix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ombix.pc DESTINATION ${pkgconfig_dir})
