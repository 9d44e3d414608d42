# Every third-party library comes from Debian (scripts/packages.txt) and is
# exposed here as one target, so that all translation units see the same flags.
find_package(PkgConfig REQUIRED)
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)

# simdjson's pkg-config adds SIMDJSON_THREADS_ENABLED; it is used through this
# target only, never by hand.
pkg_check_modules(SIMDJSON REQUIRED IMPORTED_TARGET simdjson)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)

# The client's window, text, sound and font lookup. A build without them is
# asked for (TESSARO_SDL=OFF), never the silent result of a missing package.
if(TESSARO_SDL)
    foreach(dep IN ITEMS "SDL2;sdl2;libsdl2-dev" "SDL2_TTF;SDL2_ttf;libsdl2-ttf-dev"
                         "SDL2_MIXER;SDL2_mixer;libsdl2-mixer-dev" "FONTCONFIG;fontconfig;libfontconfig-dev")
        list(GET dep 0 prefix)
        list(GET dep 1 module)
        list(GET dep 2 package)
        pkg_check_modules(${prefix} IMPORTED_TARGET ${module})
        if(NOT ${prefix}_FOUND)
            message(FATAL_ERROR "The client needs ${module} (Debian package ${package}, see scripts/packages.txt); "
                                "configure with -DTESSARO_SDL=OFF to build only the server, the console and the tests "
                                "that need no window.")
        endif()
    endforeach()
endif()

# Header-only libraries: found by their headers, so that a missing package
# stops the configure with its name instead of failing the compile.
find_path(ASIO_INCLUDE_DIR asio.hpp)
if(NOT ASIO_INCLUDE_DIR)
    message(FATAL_ERROR "asio (standalone) not found: asio.hpp is missing (Debian package libasio-dev)")
endif()
add_library(dep_asio INTERFACE)
target_include_directories(dep_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(dep_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(dep_asio INTERFACE Threads::Threads)

find_path(TWEENY_INCLUDE_DIR tweeny.h PATH_SUFFIXES tweeny)
if(NOT TWEENY_INCLUDE_DIR)
    message(FATAL_ERROR "Tweeny not found: tweeny/tweeny.h is missing (Debian package libtweeny-dev)")
endif()
add_library(dep_tweeny INTERFACE)
target_include_directories(dep_tweeny SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})

# The option parser of the three programs (header-only).
find_package(CLI11 CONFIG QUIET)
if(NOT CLI11_FOUND)
    message(FATAL_ERROR "CLI11 not found (Debian package libcli11-dev)")
endif()

find_library(LAME_LIBRARY mp3lame)
if(NOT LAME_LIBRARY)
    message(FATAL_ERROR "LAME not found: libmp3lame is missing (Debian package libmp3lame-dev)")
endif()
add_library(dep_lame INTERFACE)
target_link_libraries(dep_lame INTERFACE ${LAME_LIBRARY})

if(TESSARO_TESTS OR TESSARO_BENCH)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(TESSARO_BENCH)
    find_package(benchmark REQUIRED)
endif()
