# rivo_runtime_library(<PREFIX> <pkg-config module> <library name>)
#
# A library that the program loads by its run-time name (the SONAME) when it
# first needs it, instead of linking it at start. Sets <PREFIX>_RUNTIME_NAME
# and <PREFIX>_INCLUDE_DIRS, and adds the Debian package that holds the
# library to the global property RIVO_RUNTIME_PACKAGES: dpkg-shlibdeps does
# not see such a library, so the package depends on it by name.
function(rivo_runtime_library prefix module name)
    pkg_check_modules(${prefix} REQUIRED ${module})
    find_library(${prefix}_LIBRARY NAMES ${name} HINTS ${${prefix}_LIBRARY_DIRS} REQUIRED)
    set(library ${${prefix}_LIBRARY})
    execute_process(COMMAND ${CMAKE_READELF} -d ${library} OUTPUT_VARIABLE dynamic)
    if(NOT dynamic MATCHES "soname: \\[([^]]+)\\]")
        message(FATAL_ERROR "no SONAME in ${library} (readelf: ${CMAKE_READELF})")
    endif()
    set(${prefix}_RUNTIME_NAME ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(${prefix}_INCLUDE_DIRS ${${prefix}_INCLUDE_DIRS} PARENT_SCOPE)

    file(REAL_PATH ${library} file)
    execute_process(COMMAND dpkg-query -S ${file} OUTPUT_VARIABLE owner ERROR_QUIET)
    if(owner MATCHES "^([^:,]+)")
        set_property(GLOBAL APPEND PROPERTY RIVO_RUNTIME_PACKAGES ${CMAKE_MATCH_1})
    endif()
endfunction()
