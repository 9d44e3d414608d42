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
pkg_check_modules(FONTCONFIG IMPORTED_TARGET fontconfig)
pkg_check_modules(SDL2 IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_IMAGE IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_MIXER IMPORTED_TARGET SDL2_mixer)

add_library(dep_asio INTERFACE)
target_compile_definitions(dep_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(dep_asio INTERFACE Threads::Threads)

add_library(dep_tweeny INTERFACE)
target_include_directories(dep_tweeny SYSTEM INTERFACE /usr/include/tweeny)

find_library(LAME_LIBRARY mp3lame REQUIRED)
add_library(dep_lame INTERFACE)
target_link_libraries(dep_lame INTERFACE ${LAME_LIBRARY})

if(TESSARO_TESTS OR TESSARO_BENCH)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(TESSARO_BENCH)
    find_package(benchmark REQUIRED)
endif()
