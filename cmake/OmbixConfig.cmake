# Defines the target Ombix::ombix. The C interface needs nothing else; the classes need Qt and C++20.
if(TARGET Ombix::ombix)
    return()
endif()

if(CMAKE_CXX_COMPILER_LOADED)
    include(CMakeFindDependencyMacro)
    find_dependency(Qt6 COMPONENTS Core Xml)
endif()

include("${CMAKE_CURRENT_LIST_DIR}/OmbixTargets.cmake")

if(CMAKE_CXX_COMPILER_LOADED)
    target_link_libraries(Ombix::ombix INTERFACE Qt6::Core Qt6::Xml)
    target_compile_features(Ombix::ombix INTERFACE cxx_std_20)
endif()
