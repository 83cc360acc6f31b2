# The include check refuses a relative include and passes a full path: run
# on a tree of two files made for it. Run as:
# cmake -DCHECK=<check_includes.cmake> -DWORK=<empty folder> -P include_rule_test.cmake
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/good/src/taxmgr/a.cpp "#include \"src/records/tax_keys.h\"\n")
file(WRITE ${WORK}/bad/src/declare/b.cpp "#include <vector>\n  #  include \"../taxmgr/current_data.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK}/good -DSTAMP=${WORK}/good.stamp -P ${CHECK}
                RESULT_VARIABLE good OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK}/bad -DSTAMP=${WORK}/bad.stamp -P ${CHECK}
                RESULT_VARIABLE bad OUTPUT_QUIET ERROR_VARIABLE said)
if(NOT good EQUAL 0)
  message(FATAL_ERROR "a full-path include was refused")
endif()
if(bad EQUAL 0 OR EXISTS ${WORK}/bad.stamp)
  message(FATAL_ERROR "a relative include was let through")
endif()
if(NOT said MATCHES "src/declare/b.cpp")
  message(FATAL_ERROR "the refusal does not name the file: ${said}")
endif()
file(REMOVE_RECURSE ${WORK})
