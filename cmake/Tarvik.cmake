# Small helpers so each directory's CMakeLists stays a few lines.
# Sources are globbed (CONFIGURE_DEPENDS) so adding a file needs no CMake edit.

# tarvik_library(<name> DIRS <dir>... [DEPS ...]): a static library of each <dir>/*.cpp.
function(tarvik_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
    set(sources)
    foreach(dir ${ARG_DIRS})
        file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
        list(APPEND sources ${found})
    endforeach()
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(sources)
        add_library(${name} STATIC ${sources})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        # A layer whose code has not landed yet still links through.
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# tarvik_app(<name> <dir> [DEPS ...]): an executable of <dir>/*.cpp, if it has any.
function(tarvik_app name dir)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    # Programs sit side by side in bin/ so each finds the others beside itself.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# What every suite and the shared precompiled header are built with; a header precompiled
# with other flags would be ignored. Test code builds at -O0: optimising it costs more than it
# saves, the code under test keeps the tree's level. No moc runs for test code: a test that
# declares a Q_OBJECT class turns AUTOMOC on for its suite.
function(tarvik_test_settings name)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main Qt6::Gui)
    target_compile_definitions(${name} PRIVATE
        TARVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARVIK_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # Unity batches include the test sources, so GCC takes each fixture in an anonymous
    # namespace for one declared in a header and warns about every TEST_F on it.
    target_compile_options(${name} PRIVATE -O0 -Wno-subobject-linkage)
    if(TARVIK_SANITIZE)
        # The sanitizers watch the code under test; instrumenting the test code too only
        # slows its build.
        target_compile_options(${name} PRIVATE -fno-sanitize=all)
    endif()
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# GoogleTest, the standard library, QtCore and QtGui parsed once for all suites.
if(TARVIK_TESTS)
    add_library(tarvik_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/TestPch.cpp)
    tarvik_test_settings(tarvik_test_pch)
    target_precompile_headers(tarvik_test_pch PRIVATE
        <gtest/gtest.h> <algorithm> <array> <cmath> <cstdint> <cstring> <filesystem> <fstream>
        <functional> <map> <memory> <optional> <set> <span> <sstream> <string> <string_view>
        <vector> <QDir> <QFile> <QImage> <QString> <QTemporaryDir>)
endif()

# tarvik_tests(<name> <dir> [DEPS ...] [LABELS ...]): one GoogleTest executable of
# <dir>/*.cpp, each test registered with CTest.
function(tarvik_tests name dir)
    if(NOT TARVIK_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    tarvik_test_settings(${name})
    target_precompile_headers(${name} REUSE_FROM tarvik_test_pch)
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_LABELS)
        list(APPEND props LABELS "${ARG_LABELS}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
