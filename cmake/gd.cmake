# Provides the target korvid::gd.
#
# By default: a static gd built from Debian's source package with the GD and
# GD2 formats on (Debian's libgd has them off), cached outside the build tree
# so that it is built once per machine and per set of compiler flags.
# With KORVID_SYSTEM_GD: the system's libgd through pkg-config.

if(KORVID_SYSTEM_GD)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(GDLIB REQUIRED IMPORTED_TARGET gdlib)
    add_library(korvid::gd ALIAS PkgConfig::GDLIB)
    return()
endif()

if(DEFINED ENV{KORVID_CACHE})
    set(_korvid_cache_default "$ENV{KORVID_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_korvid_cache_default "$ENV{XDG_CACHE_HOME}/korvid")
else()
    set(_korvid_cache_default "$ENV{HOME}/.cache/korvid")
endif()
set(KORVID_GD_CACHE "${_korvid_cache_default}" CACHE PATH "Where the bundled gd is built and kept")

set(_gd_cflags "-O2 -g ${KORVID_SANITIZE_FLAGS}")
if(KORVID_SANITIZE)
    # gd packs bytes into ints with shifts such as byte << 24 (a GD2 file's
    # alpha byte above 127, for one), which is undefined for a signed int
    # but gives the bits gd wants on every compiler; that one check is left
    # out of gd. Everything else, and all of korvid, is checked.
    string(APPEND _gd_cflags " -fno-sanitize=shift-base")
endif()
# The key: compiler, flags and the build script's content (not its path, so
# that every clone on the machine shares one build).
string(MD5 _gd_key "${CMAKE_C_COMPILER}|${CMAKE_C_COMPILER_VERSION}|${_gd_cflags}")
file(MD5 "${CMAKE_CURRENT_LIST_DIR}/../tools/build-gd" _gd_script_key)
string(SUBSTRING "${_gd_key}${_gd_script_key}" 0 12 _gd_key)
set(KORVID_GD_PREFIX "${KORVID_GD_CACHE}/gd-2.3.3-${_gd_key}")

if(NOT EXISTS "${KORVID_GD_PREFIX}/lib/libgd.a")
    message(STATUS "Building gd into ${KORVID_GD_PREFIX}")
    execute_process(
        COMMAND "${CMAKE_CURRENT_LIST_DIR}/../tools/build-gd" "${KORVID_GD_PREFIX}"
                "${CMAKE_C_COMPILER}" "${_gd_cflags}"
        RESULT_VARIABLE _gd_result)
    if(NOT _gd_result EQUAL 0)
        message(FATAL_ERROR "Building gd failed; configure with -DKORVID_SYSTEM_GD=ON to use the system's libgd")
    endif()
endif()

find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(ZLIB REQUIRED)
add_library(korvid_gd STATIC IMPORTED)
set_target_properties(korvid_gd PROPERTIES
    IMPORTED_LOCATION "${KORVID_GD_PREFIX}/lib/libgd.a"
    INTERFACE_INCLUDE_DIRECTORIES "${KORVID_GD_PREFIX}/include"
    INTERFACE_LINK_LIBRARIES "PNG::PNG;JPEG::JPEG;Freetype::Freetype;ZLIB::ZLIB;m")
add_library(korvid::gd ALIAS korvid_gd)
