# Provides the target korvid::gd.
#
# By default: a static gd built from Debian's source package with the GD and
# GD2 formats on (Debian's libgd has them off), PNG through the shared
# libpng, JPEG, TIFF, WebP, AVIF, HEIF, XPM, TrueType text and font names
# through shared libraries loaded on first use, cached outside the build
# tree so that it is built once per machine and per set of compiler flags.
# With KORVID_SYSTEM_GD: the system's libgd through pkg-config.

if(DEFINED ENV{KORVID_CACHE})
    set(_korvid_cache_default "$ENV{KORVID_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_korvid_cache_default "$ENV{XDG_CACHE_HOME}/korvid")
else()
    set(_korvid_cache_default "$ENV{HOME}/.cache/korvid")
endif()
set(KORVID_GD_CACHE "${_korvid_cache_default}" CACHE PATH "Where the bundled gd is built and kept")

# The libraries loaded on first use (lazy/lazy.h): libjpeg, libtiff (with
# libLerc and the shared C++ runtime behind it), libwebp, libavif and
# libheif (with their AV1 and HEVC codecs), libXpm (with libX11), FreeType
# (with brotli) and fontconfig. The bundled gd calls their functions in
# korvid_lazy instead, which loads each library on its first call, so that
# a program loads none of them before it reads or writes an image of
# their formats, draws TrueType text or looks a font up by name.
# KORVID_LAZY_PACKAGES are the Debian packages that hold them (for the
# package's Depends, which dpkg-shlibdeps cannot see).
function(korvid_lazy_libraries)
    if(KORVID_SYSTEM_GD)
        # The system's libgd links them itself.
        add_library(korvid_lazy STATIC ${PROJECT_SOURCE_DIR}/lazy/system.cpp)
        target_include_directories(korvid_lazy PUBLIC ${PROJECT_SOURCE_DIR}/lazy)
        target_link_libraries(korvid_lazy PRIVATE korvid_warnings)
        return()
    endif()
    find_package(JPEG REQUIRED)
    find_package(TIFF REQUIRED)
    find_package(Freetype REQUIRED)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(WEBP REQUIRED libwebp)
    pkg_check_modules(AVIF REQUIRED libavif)
    pkg_check_modules(HEIF REQUIRED libheif)
    pkg_check_modules(XPM REQUIRED xpm)
    pkg_check_modules(FONTCONFIG REQUIRED fontconfig)
    set(units dlopen jpeg tiff webp avif heif xpm freetype fontconfig)
    list(TRANSFORM units PREPEND ${PROJECT_SOURCE_DIR}/lazy/)
    list(TRANSFORM units APPEND .cpp)
    add_library(korvid_lazy STATIC ${units})
    target_include_directories(korvid_lazy PUBLIC ${PROJECT_SOURCE_DIR}/lazy)
    # Their headers only: nothing of them is linked.
    target_include_directories(korvid_lazy PRIVATE
        ${JPEG_INCLUDE_DIRS} ${TIFF_INCLUDE_DIR} ${FREETYPE_INCLUDE_DIRS} ${WEBP_INCLUDE_DIRS}
        ${AVIF_INCLUDE_DIRS} ${HEIF_INCLUDE_DIRS} ${XPM_INCLUDE_DIRS} ${FONTCONFIG_INCLUDE_DIRS})
    target_link_libraries(korvid_lazy PRIVATE korvid_warnings PUBLIC ${CMAKE_DL_LIBS})
    set(packages "")
    foreach(lazy "LIBJPEG;${JPEG_LIBRARIES}" "LIBTIFF;${TIFF_LIBRARIES}"
                 "LIBWEBP;${WEBP_LINK_LIBRARIES}" "LIBAVIF;${AVIF_LINK_LIBRARIES}"
                 "LIBHEIF;${HEIF_LINK_LIBRARIES}" "LIBXPM;${XPM_LINK_LIBRARIES}"
                 "LIBFREETYPE;${FREETYPE_LIBRARIES}"
                 "LIBFONTCONFIG;${FONTCONFIG_LINK_LIBRARIES}")
        list(GET lazy 0 name)
        list(GET lazy 1 library)
        get_filename_component(library "${library}" REALPATH)
        execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${library}" OUTPUT_VARIABLE dump ERROR_QUIET)
        if(NOT dump MATCHES "SONAME +([^ \n]+)")
            message(FATAL_ERROR "cannot read the SONAME of ${library}")
        endif()
        set(soname "${CMAKE_MATCH_1}")
        target_compile_definitions(korvid_lazy PRIVATE "KORVID_${name}=\"${soname}\"")
        get_filename_component(dir "${library}" DIRECTORY)
        execute_process(COMMAND dpkg-query -S "${dir}/${soname}" OUTPUT_VARIABLE owner ERROR_QUIET)
        string(REGEX REPLACE "[:,].*" "" owner "${owner}")
        string(STRIP "${owner}" owner)
        if(owner)
            list(APPEND packages "${owner}")
        endif()
    endforeach()
    set(KORVID_LAZY_PACKAGES "${packages}" PARENT_SCOPE)
endfunction()

# korvid_bundled_gd(TARGET CFLAGS): the imported static library TARGET, a gd
# built with CFLAGS by tools/build-gd into the cache, unless it is there. The
# key is the compilers, the flags and the script's content (not its path,
# so that every clone on the machine shares one build).
function(korvid_bundled_gd target cflags)
    set(script "${PROJECT_SOURCE_DIR}/tools/build-gd")
    file(MD5 "${script}" script_key)
    string(MD5 key "${CMAKE_C_COMPILER}|${CMAKE_C_COMPILER_VERSION}|${CMAKE_CXX_COMPILER}|${cflags}|${script_key}")
    string(SUBSTRING "${key}" 0 12 key)
    set(prefix "${KORVID_GD_CACHE}/gd-2.3.3-${key}")
    if(NOT EXISTS "${prefix}/lib/libgd.a")
        message(STATUS "Building gd into ${prefix}")
        # gd's own programs link with the C++ compiler: it gets the flags too.
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env "CXX=${CMAKE_CXX_COMPILER}" "CXXFLAGS=${cflags}"
                    "${script}" "${prefix}" "${CMAKE_C_COMPILER}" "${cflags}"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "Building gd failed; configure with -DKORVID_SYSTEM_GD=ON to use the system's libgd")
        endif()
    endif()
    # The image libraries stay shared, so that Debian's security updates
    # reach them.
    find_package(PNG REQUIRED)
    find_package(ZLIB REQUIRED)
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES
        IMPORTED_LOCATION "${prefix}/lib/libgd.a"
        INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include"
        INTERFACE_LINK_LIBRARIES
            "PNG::PNG;korvid_lazy;ZLIB::ZLIB;m")
endfunction()

korvid_lazy_libraries()

if(KORVID_SYSTEM_GD)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(GDLIB REQUIRED IMPORTED_TARGET GLOBAL gdlib)
    add_library(korvid::gd ALIAS PkgConfig::GDLIB)
    return()
endif()

set(_gd_cflags "-O2 -g ${KORVID_SANITIZE_FLAGS}")
if(KORVID_SANITIZE)
    # gd packs bytes into ints with shifts such as byte << 24 (a GD2 file's
    # alpha byte above 127, for one), which is undefined for a signed int
    # but gives the bits gd wants on every compiler; that one check is left
    # out of gd. Everything else, and all of korvid, is checked.
    string(APPEND _gd_cflags " -fno-sanitize=shift-base")
endif()
korvid_bundled_gd(korvid_gd "${_gd_cflags}")
add_library(korvid::gd ALIAS korvid_gd)
