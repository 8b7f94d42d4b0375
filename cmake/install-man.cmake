# Installs the man page with its SEE ALSO naming the reference and the
# examples where they are installed (the page in the source tree names them
# in the tree). Run at install time, when the prefix is known:
#   KORVID_MAN_PAGE  the page in the source tree
#   KORVID_MAN_DIR   where it goes, relative to the prefix
#   KORVID_DOC_DIR   where the reference and the examples go, likewise
#   KORVID_STAGE     a directory of the build for the rewritten page
if(NOT EXISTS "${KORVID_MAN_PAGE}")
    return()
endif()
file(READ "${KORVID_MAN_PAGE}" page)
set(doc "${CMAKE_INSTALL_PREFIX}/${KORVID_DOC_DIR}")

macro(name_installed in_tree installed)
    string(REPLACE "\n.I ${in_tree}\n" "\n.I ${doc}/${installed}\n" changed "${page}")
    if(changed STREQUAL page)
        message(FATAL_ERROR "${KORVID_MAN_PAGE}: no line \".I ${in_tree}\" to rewrite")
    endif()
    set(page "${changed}")
endmacro()
name_installed(docs/functions.md functions.md)
name_installed(examples/ examples/)

file(WRITE "${KORVID_STAGE}/korvid.1" "${page}")
file(INSTALL "${KORVID_STAGE}/korvid.1" DESTINATION "${CMAKE_INSTALL_PREFIX}/${KORVID_MAN_DIR}")
