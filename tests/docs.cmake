# The function reference: every REXX example in docs/functions.md runs and
# prints what the reference shows, through korvid and through the plain
# interpreter loading the library (not in a sanitizer build: the plain
# interpreter cannot load an instrumented library).
# tests/unit/docs_test.cpp checks the reference against the function table.
add_test(NAME docs.examples
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/docs_examples.py
            --korvid $<TARGET_FILE:korvid> ${PROJECT_SOURCE_DIR}/docs/functions.md)
set_tests_properties(docs.examples PROPERTIES LABELS docs)

find_program(REGINA_COMMAND regina)
if(REGINA_COMMAND AND TARGET korvid_library AND NOT KORVID_SANITIZE)
    add_test(NAME docs.examples-in-regina
        COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/docs_examples.py
                --regina ${REGINA_COMMAND} --addon-dir $<TARGET_FILE_DIR:korvid_library>
                ${PROJECT_SOURCE_DIR}/docs/functions.md)
    set_tests_properties(docs.examples-in-regina PROPERTIES LABELS docs)
endif()
