# Run by ctest when it reads the tests: writes the resource file that says
# how many cores the tests may fill, from the cores this process may use.
# Written under a name of its own and renamed, so that a ctest starting at
# the same time in this build directory reads a whole file.
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT cores MATCHES "^[0-9]+$" OR cores LESS 3)
  set(cores 3)
endif()
string(RANDOM LENGTH 12 unique)
file(WRITE ${CTEST_RESOURCE_SPEC_FILE}.${unique}
     "{\"version\": {\"major\": 1, \"minor\": 0},\n"
     " \"local\": [{\"cores\": [{\"id\": \"0\", \"slots\": ${cores}}]}]}\n")
file(RENAME ${CTEST_RESOURCE_SPEC_FILE}.${unique} ${CTEST_RESOURCE_SPEC_FILE})
