# The include rule cannot be got round: an include that starts with ".."
# would resolve beside the including file and pass by the layer's view.
# Run as: cmake -DROOT=<source dir> -DSTAMP=<file> -P check_includes.cmake
file(GLOB_RECURSE sources
  ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/base/*.cpp ${ROOT}/include/*.h ${ROOT}/platform/*.cpp
  ${ROOT}/platform/*.h ${ROOT}/host/*.cpp ${ROOT}/host/*.h ${ROOT}/bureau/*.cpp ${ROOT}/bureau/*.h
  ${ROOT}/app/*.cpp ${ROOT}/app/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h ${ROOT}/bench/*.cpp
  ${ROOT}/bench/*.h ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h)
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][.][.]")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${ROOT} ${source})
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "An include may not start with \"..\"; give its full path from the top of the tree:${found}")
endif()
file(TOUCH ${STAMP})
