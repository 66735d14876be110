include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Ombix)
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS ombix EXPORT OmbixTargets)

# The headers that ombix.hpp and ombix.h reach through their includes of "ombix/...", and no others. They are followed
# again whenever one of them changes.
set(pending ombix/ombix.hpp ombix/ombix.h)
set(public_headers "")
while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST public_headers)
        continue()
    endif()
    list(APPEND public_headers ${header})
    set(path ${PROJECT_SOURCE_DIR}/src/${header})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} includes REGEX "^#include \"ombix/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
        list(APPEND pending ${included})
    endforeach()
endwhile()
foreach(header IN LISTS public_headers)
    cmake_path(GET header PARENT_PATH directory)
    install(FILES src/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${directory})
endforeach()

install(EXPORT OmbixTargets NAMESPACE Ombix:: DESTINATION ${package_dir})
write_basic_package_version_file(OmbixConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/OmbixConfig.cmake ${PROJECT_BINARY_DIR}/OmbixConfigVersion.cmake DESTINATION ${package_dir})

# The .pc file finds everything from its own place, so `cmake --install --prefix` needs no new configure.
file(RELATIVE_PATH pc_to_include ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/ombix.pc.in ombix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ombix.pc DESTINATION ${pkgconfig_dir})
