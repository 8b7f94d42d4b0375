# A short run of the REXX fuzzer with a fixed seed: generated programs call
# every function of the table with hostile arguments through korvid; any
# crash, hang, sanitizer report (in a -DKORVID_SANITIZE=ON build), valgrind
# report (KORVID_VALGRIND=1) or unexpected REXX error fails the test, and
# the failing programs are kept in fuzz-failures/ of this directory.
# A longer run: fuzz/run-fuzz --korvid <build>/korvid --programs 500 --seed 7
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME fuzz.rexx-programs
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/fuzz/run-fuzz
            --korvid $<TARGET_FILE:korvid> --programs 16 --seed 1 --jobs 4 --quiet
            --save-dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz-failures)
set_tests_properties(fuzz.rexx-programs PROPERTIES LABELS fuzz TIMEOUT 3600)

# Every generated program also fills a palette image of one index, from its
# top row, with a colour whose low byte is that index (rexxgen.py,
# readback_fill). Before GdImageFill took only colours that read back as
# themselves, korvid never returned from any such program: each has a minute.
add_test(NAME fuzz.rexx-fills-that-read-back
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/fuzz/run-fuzz
            --korvid $<TARGET_FILE:korvid> --seed 17 --programs 4 --jobs 4
            --timeout 60 --quiet --save-dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz-failures)
set_tests_properties(fuzz.rexx-fills-that-read-back PROPERTIES LABELS fuzz TIMEOUT 600)
