# Python test suites (unittest modules run by CTest).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# glyphrain_python_test(<name> DIRECTORY <folder of the modules> MODULES <module>...
#                       [ENVIRONMENT <VAR=value>...] [PROPERTIES <test property> <value>...])
# Each suite gets the build folder and writes no byte-code caches beside the sources;
# ENVIRONMENT adds what its platform's harness reads. A suite whose tests skipped
# (they need root, or a file another build makes) is reported as skipped, not passed.
function(glyphrain_python_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY" "MODULES;ENVIRONMENT;PROPERTIES")
  add_test(NAME ${name}
           COMMAND ${Python3_EXECUTABLE} -m unittest -v ${arg_MODULES}
           WORKING_DIRECTORY ${arg_DIRECTORY})
  set(environment PYTHONDONTWRITEBYTECODE=1 GLYPHRAIN_BUILD=${CMAKE_BINARY_DIR} ${arg_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    SKIP_REGULAR_EXPRESSION "OK \\(skipped="
    ${arg_PROPERTIES})
endfunction()
