# tessaro_library(NAME [DIRS subdir...] [EXCLUDE file.cpp...] DEPS targets...)
# A static library of every .cpp in the current folder (and the listed
# sub-folders), with the repository root on the include path so that code
# includes "net/TSocket.h".
function(tessaro_library name)
    cmake_parse_arguments(A "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(d IN LISTS A_DIRS)
        file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
        list(APPEND srcs ${more})
    endforeach()
    foreach(x IN LISTS A_EXCLUDE)
        list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
    endforeach()
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${A_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${A_DEPS})
    endif()
endfunction()

# tessaro_own_unit(file.cpp...): files that a unity build (the sanitizer and
# fuzz presets) compiles each on its own, because a name of their unnamed
# namespace is also another file's of the same target. A target of another
# folder that compiles them too (a fuzz target) calls tessaro_own_units_for().
function(tessaro_own_unit)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    foreach(file IN LISTS ARGN)
        get_filename_component(path ${file} ABSOLUTE)
        set_property(GLOBAL APPEND PROPERTY TESSARO_OWN_UNITS ${path})
    endforeach()
endfunction()

# tessaro_own_units_for(target...): the files of tessaro_own_unit() on their own
# in these targets as well.
function(tessaro_own_units_for)
    get_property(files GLOBAL PROPERTY TESSARO_OWN_UNITS)
    if(files AND ARGN)
        set_source_files_properties(${files} TARGET_DIRECTORY ${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()

# tessaro_subdirs(): adds every sub-folder that has a CMakeLists.txt.
macro(tessaro_subdirs)
    file(GLOB _children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT _children)
    foreach(_child IN LISTS _children)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
            add_subdirectory(${_child})
        endif()
    endforeach()
endmacro()

# tessaro_test(NAME LABEL unit|loopback|scene|render|e2e SOURCES ... LIBS ...)
# One GoogleTest executable; every case is a CTest test with the label.
function(tessaro_test name)
    cmake_parse_arguments(A "" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name} PROPERTIES LABELS ${A_LABEL} DISCOVERY_TIMEOUT 120)
    set_property(GLOBAL APPEND PROPERTY TESSARO_TESTS_${A_LABEL} ${name})
endfunction()

# tessaro_test_groups(): one target per label ("tests_unit", "tests_loopback", ...)
# that builds just the executables of that label, so that a sanitizer build
# compiles only what it runs.
function(tessaro_test_groups)
    foreach(label unit loopback scene render e2e)
        get_property(targets GLOBAL PROPERTY TESSARO_TESTS_${label})
        add_custom_target(tests_${label})
        if(targets)
            add_dependencies(tests_${label} ${targets})
        endif()
    endforeach()
endfunction()
